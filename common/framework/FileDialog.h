#pragma once
#include "framework/MessageBox.h"

#include <deque>
#include <list>
#include <string>
#include <vector>

// The open and save dialogs, the folder browser and the exit question. A filter is
// the classic list of pairs "description\0pattern;pattern\0...\0\0"; chosen paths are
// Shift-JIS as the path helpers take them.

struct FileDialogRequest {
    WindowRef owner = nullptr;
    std::vector<std::pair<std::string, std::string>> filter;  // description, patterns
    std::string initialFolder;
    std::string title;
    std::string defaultExtension;
    std::string proposedName;  // save: the name the dialog starts with
    bool multiSelect = false;
};

// Shows the dialogs; false when the user cancelled.
class IFileDialogs {
public:
    virtual ~IFileDialogs() = default;
    // Several chosen files come as the folder followed by the names; one as its path.
    virtual bool Open(const FileDialogRequest& request, std::vector<std::string>& chosen) = 0;
    virtual bool Save(const FileDialogRequest& request, std::string& chosen) = 0;
    virtual bool Folder(WindowRef owner, const std::string& initialFolder, const std::string& title,
                        std::string& chosen) = 0;
};

// Installs the dialogs (null: every dialog answers "cancelled"). The caller keeps ownership.
void SetFileDialogs(IFileDialogs* dialogs);

// Answers from a script: each dialog takes the next answer; an empty list means cancel.
class ScriptedFileDialogs : public IFileDialogs {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    void Answer(std::vector<std::string> chosen) { answers_.push_back(std::move(chosen)); }
    void Answer(const std::string& path) { answers_.push_back({path}); }
    void Cancel() { answers_.push_back({}); }

    bool Open(const FileDialogRequest& request, std::vector<std::string>& chosen) override;
    bool Save(const FileDialogRequest& request, std::string& chosen) override;
    bool Folder(WindowRef owner, const std::string& initialFolder, const std::string& title,
                std::string& chosen) override;

    const std::vector<FileDialogRequest>& Requests() const { return requests_; }

private:
    bool Next(std::vector<std::string>& chosen);
    IFileDialogs* previous_;
    std::deque<std::vector<std::string>> answers_;
    std::vector<FileDialogRequest> requests_;
};

// Splits a classic filter list into its pairs.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const char* filter);

// The chosen path comes whole, however long; 1 when chosen, 0 when cancelled (`name`
// then empty). The save dialog starts with `name` when `keepName` is set.
int OpenFileDialog(WindowRef owner, std::string& name, const char* filter, const char* initialFolder,
                   const char* title, const char* defaultExtension, int multiSelect,
                   std::list<std::string>* names = nullptr);
int SaveFileDialog(WindowRef owner, std::string& name, const char* initialFolder, const char* title,
                   const char* filter, const char* defaultExtension, int keepName);
int BrowseFolder(WindowRef owner, std::string& folder, const char* initialFolder, const char* title);
int ConfirmExit(WindowRef owner);

// 選んだファイルのパスが長すぎます！
extern const char* const kChosenPathTooLong;
// 1 when a chosen path fits a stored field of `maxBytes` bytes; else the error box above and 0:
// a path is refused, never cut.
int ChosenPathFits(WindowRef owner, const std::string& path, size_t maxBytes);
