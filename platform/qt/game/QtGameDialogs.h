#pragma once
#include "game/DialogModule.h"

#include <cstdint>
#include <string>
#include <thread>

class cWindowRegistry;
class PlayScene;
class cOptionData;

// The string the name-entry dialog edits: the option record's registered name while the
// options scene runs (game mode 5), else the running play scene's ranking name, else none.
std::string* NameEntryBinding(int32_t gameMode, cOptionData& options, PlayScene* play);

// The game's start and name-entry dialogs on the toolkit. The toolkit's application
// object is made on first use, on the window thread.
class cQtGameDialogs : public IGameDialogs {
public:
    explicit cQtGameDialogs(cWindowRegistry* registry) : m_pRegistry(registry) {}
    ~cQtGameDialogs() override;
    cQtGameDialogs(const cQtGameDialogs&) = delete;
    cQtGameDialogs& operator=(const cQtGameDialogs&) = delete;

    int RunStartDialog(BootSettings& settings, const std::string& sjisTitle) override;
    int RunNameEntry() override;
    // Makes the toolkit's application object when there is a display; false without one.
    bool EnsureToolkit();

private:
    cWindowRegistry* m_pRegistry;
    bool m_bOwnApp = false;
};

// Message boxes on the toolkit, shown on the window thread whichever thread asks. A box
// that cannot be shown (no display, the window closing) is answered 0.
class cQtGameMessageBoxes : public IMessageBoxes {
public:
    cQtGameMessageBoxes(cQtGameDialogs& toolkit, std::thread::id windowThread)
        : m_Toolkit(toolkit), m_WindowThread(windowThread) {}
    int Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type) override;

private:
    cQtGameDialogs& m_Toolkit;
    std::thread::id m_WindowThread;
};

// The open and save dialogs on the toolkit (the window thread's requests); without a
// display every dialog is cancelled.
class cQtGameFileDialogs : public IFileDialogs {
public:
    explicit cQtGameFileDialogs(cQtGameDialogs& toolkit) : m_Toolkit(toolkit) {}
    bool Open(const FileDialogRequest& request, std::vector<std::string>& chosen) override;
    bool Save(const FileDialogRequest& request, std::string& chosen) override;
    bool Folder(WindowRef owner, const std::string& initialFolder, const std::string& title,
                std::string& chosen) override;

private:
    cQtGameDialogs& m_Toolkit;
};
