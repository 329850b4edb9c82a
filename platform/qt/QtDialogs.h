#pragma once
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"

#include <functional>

class QFont;
class QString;

// Test hooks of the editor's script drive: while one is set, it answers the boxes or the
// file dialogs, which are then never shown.
enum class FileDialogKind { Open, Save, Folder };
struct DialogTestHooks {
    std::function<int(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type)> messageBox;
    // A folder request carries the owner, the initial folder and the title only.
    std::function<bool(FileDialogKind kind, const FileDialogRequest& request, std::vector<std::string>& chosen)>
        fileDialog;
};
DialogTestHooks& GetDialogTestHooks();

// Message boxes, file dialogs and cursors shown with Qt.
class QtMessageBoxes : public IMessageBoxes {
public:
    int Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type) override;
    WindowRef ActiveWindow() override;
};

class QtFileDialogs : public IFileDialogs {
public:
    bool Open(const FileDialogRequest& request, std::vector<std::string>& chosen) override;
    bool Save(const FileDialogRequest& request, std::string& chosen) override;
    bool Folder(WindowRef owner, const std::string& initialFolder, const std::string& title,
                std::string& chosen) override;
};

// The outer width a window needs for `title` to show whole in a title bar `captionHeight`
// pixels high, the title in `font` (the window manager's own font is not known).
int TitleBarWidth(const QString& title, QFont font, int captionHeight);

// The Qt form of a classic filter list: "desc (*.a *.b);;desc2 (*.c)".
std::string QtFilterOf(const std::vector<std::pair<std::string, std::string>>& filter);

void SetWaitCursor();
void SetArrowCursor();
