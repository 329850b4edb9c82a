#pragma once
#include "game/DialogModule.h"

#include <atomic>
#include <memory>
#include <mutex>

// The game's dialogs, file dialogs and message boxes from the dialog library, loaded
// when the first of them is shown where there is a display. Message boxes go to the
// toolkit first, to `fallback` where it cannot show them.
class cDialogLoader : public IGameDialogs, public IFileDialogs, public IMessageBoxes {
public:
    // Made on the window thread.
    explicit cDialogLoader(IMessageBoxes& fallback);
    ~cDialogLoader() override;
    cDialogLoader(const cDialogLoader&) = delete;
    cDialogLoader& operator=(const cDialogLoader&) = delete;

    int RunStartDialog(BootSettings& settings, const std::string& sjisTitle) override;
    int RunNameEntry() override;
    bool Open(const FileDialogRequest& request, std::vector<std::string>& chosen) override;
    bool Save(const FileDialogRequest& request, std::string& chosen) override;
    bool Folder(WindowRef owner, const std::string& initialFolder, const std::string& title,
                std::string& chosen) override;
    int Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type) override;

private:
    // False (and a log line) where the toolkit could not make the threads it needs to start.
    bool ToolkitCanStart();
    // The module, loaded on first use; null without a display or when it cannot load.
    IGameDialogModule* Module();
    // `run` with the module, and the game's window active again afterwards; `none`
    // without the module.
    template <typename Result, typename Run>
    Result Shown(Result none, Run run);

    IMessageBoxes& m_Fallback;
    std::atomic<bool> m_bShownOnce{false};
    std::thread::id m_WindowThread;
    std::once_flag m_Loaded;
    std::unique_ptr<IGameDialogModule> m_pModule;
};
