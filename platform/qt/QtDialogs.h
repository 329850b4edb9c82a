#pragma once
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"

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

// The Qt form of a classic filter list: "desc (*.a *.b);;desc2 (*.c)".
std::string QtFilterOf(const std::vector<std::pair<std::string, std::string>>& filter);

void SetWaitCursor();
void SetArrowCursor();
