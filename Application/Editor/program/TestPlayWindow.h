#pragma once
#include "app/EditorWindows.h"
#include "app/TestPlay.h"

#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

// The main window's test play commands over the game program as a child process: the
// notice socket in a private folder, the child started with an argument vector, its
// exit watched.
class cTestPlayWindow : public IEditorWindow, public ITestPlayHost, public ITestPlayLauncher {
public:
    cTestPlayWindow();
    ~cTestPlayWindow() override;

    bool Handles(uint16_t command) const override;
    void OnCommand(uint16_t command, EditorContext& context) override;

    // ITestPlayHost.
    bool StageOpen() override;
    bool HasHero() override;
    bool SaveStage() override;
    bool SaveCommonPalette() override;
    void ClearUndo() override;
    void GameEnded() override;
    void Deactivate() override;
    std::string MissingGameHint() override;
    WindowRef MainOwner() override;
    WindowRef FrameOwner() override;

    // ITestPlayLauncher.
    bool Launch(const std::string& program, const std::vector<std::string>& arguments, int32_t& pid) override;

    // The socket's path; empty until the first start made it.
    const std::string& SocketPath() const { return m_strSocketPath; }

private:
    bool OpenSocket();
    void CloseSocket();
    void ReadNotices();
    void ReapChildren();

    EditorProject* m_pProject = nullptr;
    std::unique_ptr<cTestPlay> m_pTestPlay;
    int m_nSocket = -1;
    std::string m_strFolder;
    std::string m_strSocketPath;
    QSocketNotifier* m_pNotifier = nullptr;
    QTimer* m_pReaper = nullptr;
    std::vector<int32_t> m_Children;  // started and not yet reaped
};

void RegisterTestPlayWindow(cEditorWindows& windows);
