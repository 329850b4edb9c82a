#include "framework/FileDialog.h"

#include "framework/Log.h"
#include "framework/Path.h"

#include <cstring>

namespace {

class CancelledFileDialogs : public IFileDialogs {
public:
    bool Open(const FileDialogRequest&, std::vector<std::string>&) override { return false; }
    bool Save(const FileDialogRequest&, std::string&) override { return false; }
    bool Folder(WindowRef, const std::string&, const std::string&, std::string&) override { return false; }
};

CancelledFileDialogs g_cancelled;
IFileDialogs* g_dialogs = nullptr;

IFileDialogs& Dialogs()
{
    return g_dialogs ? *g_dialogs : g_cancelled;
}

std::string Text(const char* text)
{
    return text ? text : "";
}

// Copies into a caller's buffer of `length` bytes, always ending it.
void CopyOut(char* buffer, int length, const std::string& text)
{
    if (!buffer || length <= 0)
        return;
    size_t n = std::min(text.size(), static_cast<size_t>(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

// Dialogs over the 8-bit DirectDraw display: palette entry 0 is black while they are open.
class DisplayAdjustment {
public:
    DisplayAdjustment()
    {
        IDialogBoxDevice* device = GetDisplayState().device;
        if (GetDisplayState().active && device && !device->IsDirect3D() && device->BitsPerPixel() == 8) {
            device_ = device;
            saved_ = device->GetPaletteEntry(0);
            device->SetPaletteEntry(0, 0);
        }
    }
    ~DisplayAdjustment()
    {
        if (device_)
            device_->SetPaletteEntry(0, saved_);
    }
    DisplayAdjustment(const DisplayAdjustment&) = delete;
    DisplayAdjustment& operator=(const DisplayAdjustment&) = delete;

private:
    IDialogBoxDevice* device_ = nullptr;
    uint32_t saved_ = 0;
};

FileDialogRequest MakeRequest(WindowRef owner, const char* filter, const char* initialFolder, const char* title,
                              const char* defaultExtension)
{
    FileDialogRequest request;
    request.owner = owner;
    request.filter = ParseFileFilter(filter);
    request.initialFolder = Text(initialFolder);
    request.title = Text(title);
    request.defaultExtension = Text(defaultExtension);
    return request;
}

}  // namespace

void SetFileDialogs(IFileDialogs* dialogs)
{
    g_dialogs = dialogs;
}

ScriptedFileDialogs::ScriptedFileDialogs() : previous_(g_dialogs)
{
    g_dialogs = this;
}

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    if (g_dialogs == this)
        g_dialogs = previous_;
}

bool ScriptedFileDialogs::Next(std::vector<std::string>& chosen)
{
    if (answers_.empty())
        return false;
    chosen = std::move(answers_.front());
    answers_.pop_front();
    return !chosen.empty();
}

bool ScriptedFileDialogs::Open(const FileDialogRequest& request, std::vector<std::string>& chosen)
{
    requests_.push_back(request);
    return Next(chosen);
}

bool ScriptedFileDialogs::Save(const FileDialogRequest& request, std::string& chosen)
{
    requests_.push_back(request);
    std::vector<std::string> answer;
    if (!Next(answer))
        return false;
    chosen = answer.front();
    return true;
}

bool ScriptedFileDialogs::Folder(WindowRef owner, const std::string& initialFolder, const std::string& title,
                                 std::string& chosen)
{
    FileDialogRequest request;
    request.owner = owner;
    request.initialFolder = initialFolder;
    request.title = title;
    requests_.push_back(request);
    std::vector<std::string> answer;
    if (!Next(answer))
        return false;
    chosen = answer.front();
    return true;
}

std::vector<std::pair<std::string, std::string>> ParseFileFilter(const char* filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!filter)
        return pairs;
    const char* p = filter;
    while (*p) {
        std::string description = p;
        p += description.size() + 1;
        std::string patterns = p;
        p += patterns.size() + (*p ? 1 : 0);
        pairs.emplace_back(description, patterns);
        if (patterns.empty())
            break;
    }
    return pairs;
}

int OpenFileDialog(WindowRef owner, char* name, int nameLength, const char* filter, const char* initialFolder,
                   const char* title, const char* defaultExtension, int multiSelect, std::list<std::string>* names)
{
    if (name && nameLength > 0)
        std::memset(name, 0, static_cast<size_t>(nameLength));
    FileDialogRequest request = MakeRequest(owner, filter, initialFolder, title, defaultExtension);
    request.multiSelect = multiSelect != 0;
    std::vector<std::string> chosen;
    {
        DisplayAdjustment adjustment;
        if (!Dialogs().Open(request, chosen) || chosen.empty())
            return 0;
    }
    CopyOut(name, nameLength, chosen.front());
    if (names) {
        if (chosen.size() == 1) {
            names->push_back(chosen.front());
        } else {
            for (size_t i = 1; i < chosen.size(); ++i)
                names->push_back(chosen.front() + "\\" + chosen[i]);
        }
    }
    return 1;
}

int SaveFileDialog(WindowRef owner, char* name, const char* initialFolder, const char* title, const char* filter,
                   const char* defaultExtension, int keepName)
{
    FileDialogRequest request = MakeRequest(owner, filter, initialFolder, title, defaultExtension);
    if (keepName && name)
        request.proposedName = std::string(name, strnlen(name, kMaxPath));
    else
        CopyOut(name, kMaxPath, "");
    std::string chosen;
    DisplayAdjustment adjustment;
    if (!Dialogs().Save(request, chosen))
        return 0;
    CopyOut(name, kMaxPath, chosen);
    return 1;
}

int BrowseFolder(WindowRef owner, char* folder, const char* initialFolder, const char* title)
{
    CopyOut(folder, kMaxPath, "");
    std::string initial = Text(initialFolder);
    MakeAbsolutePath(initial);
    std::string chosen;
    if (!Dialogs().Folder(owner, initial, Text(title), chosen))
        return 0;
    CopyOut(folder, kMaxPath, chosen);
    return 1;
}

int ConfirmExit(WindowRef owner)
{
    // 終了しますか？ / 終了確認
    return MessageBoxes().Show(owner, "\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n",
                               "\x8FI\x97\xB9\x8Am\x94""F", MB_YESNO) == IDYES
               ? 1
               : 0;
}
