#pragma once

// The notice window of a long task (creating, loading, saving or resizing a stage).
class IProgressHost {
public:
    virtual ~IProgressHost() = default;
    virtual void ShowProgress(const char* text, const char* title) {}
    virtual void CloseProgress() {}
};

// Shows the notice while it lives; Close ends it early, before a box is shown.
class cProgressNotice {
public:
    cProgressNotice(IProgressHost* host, const char* text, const char* title) : m_pHost(host)
    {
        if (m_pHost)
            m_pHost->ShowProgress(text, title);
    }
    ~cProgressNotice() { Close(); }
    cProgressNotice(const cProgressNotice&) = delete;
    cProgressNotice& operator=(const cProgressNotice&) = delete;

    void Close()
    {
        if (m_pHost)
            m_pHost->CloseProgress();
        m_pHost = nullptr;
    }

private:
    IProgressHost* m_pHost;
};
