/*
 * Routes each dialog call to one replaceable IFileDialogs object and turns its answer into the
 * callers' 1 or 0 and output strings. The free functions pack their arguments into a request,
 * treating null text as empty, and ask whatever Dialogs() returns at that moment. Open and save
 * also hold a DisplayAdjustment for as long as the dialog runs. ScriptedFileDialogs installs
 * itself in the same slot, so the code above it runs unchanged against prepared answers.
 */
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
// Not owned: an installed object must stay alive until another one, or null, takes its place.
IFileDialogs* g_dialogs = nullptr;

IFileDialogs& Dialogs()
{
    return g_dialogs ? *g_dialogs : g_cancelled;
}

std::string Text(const char* text)
{
    return text ? text : "";
}

// Dialogs over the 8-bit DirectDraw display: palette entry 0 is black while they are open.
class DisplayAdjustment {
public:
    DisplayAdjustment()
    {
        IDialogBoxDevice* device = GetDisplayState().device;
        // In any other display mode device_ stays null, which tells the destructor that there is
        // no palette entry to put back.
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
    // If other dialogs were installed during this object's life, they stay; only its own
    // installation is undone.
    if (g_dialogs == this)
        g_dialogs = previous_;
}

// Consumes one answer per dialog. With no answers left, `chosen` is untouched and the result is a
// cancel; a queued empty list is also a cancel but uses up its turn.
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
    // Recorded before the answer is taken, so cancelled dialogs appear in Requests() too.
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
    // Next returned true, so the answer has at least one element; further ones are ignored.
    chosen = answer.front();
    return true;
}

std::vector<std::pair<std::string, std::string>> ParseFileFilter(const char* filter)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!filter)
        return pairs;
    const char* p = filter;
    // The list must end with an extra zero byte. "Text\0*.txt\0\0" gives one pair: p skips 5 bytes
    // to the pattern, then 6 to the final zero. A description without patterns is kept with an
    // empty string, and p stays on the zero instead of stepping past the list.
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

int OpenFileDialog(WindowRef owner, std::string& name, const char* filter, const char* initialFolder,
                   const char* title, const char* defaultExtension, int multiSelect, std::list<std::string>* names)
{
    name.clear();
    FileDialogRequest request = MakeRequest(owner, filter, initialFolder, title, defaultExtension);
    request.multiSelect = multiSelect != 0;
    std::vector<std::string> chosen;
    {
        // The inner block restores the palette before the chosen names are handled.
        DisplayAdjustment adjustment;
        if (!Dialogs().Open(request, chosen) || chosen.empty())
            return 0;
    }
    name = chosen.front();
    if (names) {
        if (chosen.size() == 1) {
            names->push_back(chosen.front());
        } else {
            // The answer {"C:\dir", "a.txt", "b.txt"} adds C:\dir\a.txt and C:\dir\b.txt, while
            // `name` holds just the folder. Entries already in `names` are kept.
            for (size_t i = 1; i < chosen.size(); ++i)
                names->push_back(chosen.front() + "\\" + chosen[i]);
        }
    }
    return 1;
}

int SaveFileDialog(WindowRef owner, std::string& name, const char* initialFolder, const char* title,
                   const char* filter, const char* defaultExtension, int keepName)
{
    FileDialogRequest request = MakeRequest(owner, filter, initialFolder, title, defaultExtension);
    // Must be read before the clear below, which empties the same string.
    if (keepName)
        request.proposedName = name;
    name.clear();
    std::string chosen;
    DisplayAdjustment adjustment;
    if (!Dialogs().Save(request, chosen))
        return 0;
    name = chosen;
    return 1;
}

int BrowseFolder(WindowRef owner, std::string& folder, const char* initialFolder, const char* title)
{
    folder.clear();
    std::string initial = Text(initialFolder);
    MakeAbsolutePath(initial);
    std::string chosen;
    if (!Dialogs().Folder(owner, initial, Text(title), chosen))
        return 0;
    folder = chosen;
    return 1;
}

// The literal is broken before "C" because a hex escape would otherwise take that letter as
// another digit.
const char* const kChosenPathTooLong = "\x91I\x82\xF1\x82\xBE\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x83p\x83X\x82\xAA"
                                       "\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81I";

int ChosenPathFits(WindowRef owner, const std::string& path, size_t maxBytes)
{
    // Counts bytes without a terminator, so a two-byte Shift-JIS character counts as two; a path
    // of exactly maxBytes passes.
    if (path.size() <= maxBytes)
        return 1;
    WriteLog("%s: refused, the path is longer than %zu bytes", path.c_str(), maxBytes);
    MesBoxTo(owner, kChosenPathTooLong, kErrorTitle, MB_OK);
    return 0;
}

int ConfirmExit(WindowRef owner)
{
    // 終了しますか？ / 終了確認
    return MessageBoxes().Show(owner, "\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n",
                               "\x8FI\x97\xB9\x8Am\x94""F", MB_YESNO) == IDYES
               ? 1
               : 0;
}
