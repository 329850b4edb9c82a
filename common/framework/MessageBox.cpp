/*
 * Sends message boxes to one installed handler, or to a fallback that logs them and gives a
 * cautious answer. The MesBox family ends in MesBoxTo, which counts the box for the calling
 * thread, notes the text of error boxes and picks a route. With an active full-screen device the
 * box goes through DDMesBox, which puts the device into dialog-box mode and back around the
 * handler's call; otherwise the handler is called directly. The handler pointer and the display
 * state are globals that other code fills in.
 */
#include "framework/MessageBox.h"

#include "framework/CheckedVector.h"
#include "framework/Log.h"
#include "framework/ProgramEnd.h"
#include "framework/ShiftJis.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const kErrorTitle = "\x83G\x83\x89\x81[";  // エラー

namespace {

const char* const kOutOfMemory =  // メモリが不足しています！
    "\x83\x81\x83\x82\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81I";

class FallbackMessageBoxes : public IMessageBoxes {
public:
    int Show(WindowRef, const std::string& text, const std::string& caption, uint32_t type) override
    {
        std::fprintf(stderr, "[%s] %s\n", SjisToUtf8(caption).c_str(), SjisToUtf8(text).c_str());
        WriteLog("%s : %s", caption.c_str(), text.c_str());
        return SafeButton(type);
    }
};

FallbackMessageBoxes g_fallback;
// Not owned; null sends boxes to g_fallback.
IMessageBoxes* g_boxes = nullptr;
DisplayState g_display;
thread_local uint64_t t_boxesShown = 0;

std::string FormatBox(const char* format, va_list args)
{
    // Longer text is cut at 1023 bytes, and vsnprintf adds the terminator.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

// Hides the cursor completely: ShowCursor(FALSE) until the display count is below 0.
void HideCursorCompletely(IDialogBoxDevice& device)
{
    // ShowCursor works on a count, and the cursor disappears below 0; the guard ends the loop for
    // a device whose count does not fall.
    for (int guard = 0; guard < 1024 && device.ShowCursor(false) >= 0; ++guard) {
    }
}

}  // namespace

void SetMessageBoxes(IMessageBoxes* boxes)
{
    g_boxes = boxes;
}

IMessageBoxes& MessageBoxes()
{
    return g_boxes ? *g_boxes : g_fallback;
}

IMessageBoxes& UnshownMessageBoxes()
{
    return g_fallback;
}

int FirstButton(uint32_t type)
{
    uint32_t buttons = type & MB_TYPEMASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
}

int SafeButton(uint32_t type)
{
    // The mask drops the icon bits: MB_YESNO with MB_ICONQUESTION is 0x24, which leaves 4 and
    // answers IDNO.
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

int FileRecordedMessageBoxes::Show(WindowRef, const std::string& text, const std::string& caption, uint32_t type)
{
    std::string line = SjisToUtf8(caption) + "\t";
    for (char c : SjisToUtf8(text))
        line += c == '\n' ? std::string("\\n") : std::string(1, c);
    line += '\n';
    // If the file cannot be opened, the line is dropped and the box is still answered.
    if (std::FILE* file = std::fopen(path_.c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
    return answer_ != 0 ? answer_ : SafeButton(type);
}

std::unique_ptr<IMessageBoxes> MessageBoxHookFromEnvironment()
{
    const char* path = std::getenv(kMessageBoxLogVariable);
    if (!path || !*path)
        return nullptr;
    const char* answer = std::getenv(kMessageBoxAnswerVariable);
    const std::string name = answer ? answer : "";
    // An unset or unknown word gives 0, which Show turns into SafeButton.
    const int button = name == "yes" ? IDYES : name == "no" ? IDNO : name == "ok" ? IDOK : name == "cancel" ? IDCANCEL : 0;
    return std::make_unique<FileRecordedMessageBoxes>(path, button);
}

ScriptedMessageBoxes::ScriptedMessageBoxes() : previous_(g_boxes)
{
    g_boxes = this;
}

ScriptedMessageBoxes::~ScriptedMessageBoxes()
{
    // A handler installed later stays in place when this one is destroyed first.
    if (g_boxes == this)
        g_boxes = previous_;
}

int ScriptedMessageBoxes::Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type)
{
    shown_.push_back({owner, caption, text, type});
    if (answers_.empty())
        return FirstButton(type);
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

DisplayState& GetDisplayState()
{
    return g_display;
}

uint64_t BoxesShownOnThread()
{
    return t_boxesShown;
}

void ErrMesBoxUnlessTold(uint64_t shownBefore, const std::string& text)
{
    // The caller takes shownBefore from BoxesShownOnThread() before the work that may report its
    // own error; an equal count means nothing was told.
    if (t_boxesShown == shownBefore)
        ErrMesBox(text.c_str());
}

int MesBoxTo(WindowRef owner, const char* text, const char* title, uint32_t type)
{
    // Counted before the route is chosen, so boxes that end in the fallback count as well.
    ++t_boxesShown;
    if (text && title && std::strcmp(title, kErrorTitle) == 0)
        NoteFailure(text);
    // A box goes straight to the handler unless an active full-screen device has to change mode
    // first.
    if (!g_display.active || g_display.windowed || !g_display.device)
        return MessageBoxes().Show(owner, text ? text : "", title ? title : "", type);
    return DDMesBox(text, title, type);
}

int MesBox(const char* text, const char* title, uint32_t type)
{
    return MesBoxTo(MessageBoxes().ActiveWindow(), text, title, type);
}

int ErrMesBox(const char* text)
{
    return MesBox(text, kErrorTitle, MB_OK);
}

int ErrMesBoxF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatBox(format, args);
    va_end(args);
    return ErrMesBox(text.c_str());
}

int ErrMesBoxToF(WindowRef owner, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatBox(format, args);
    va_end(args);
    return MesBoxTo(owner, text.c_str(), kErrorTitle, MB_OK);
}

int DebugMesBoxF(const char* format, ...)
{
    if (!IsECLogEnabled())
        return 0;
    va_list args;
    va_start(args, format);
    std::string text = FormatBox(format, args);
    va_end(args);
    return ErrMesBox(text.c_str());
}

void ReportOutOfMemory()
{
    ErrMesBox(kOutOfMemory);
    RequestFatalClose();
}

int DDMesBox(const char* text, const char* title, uint32_t type)
{
    // Without the mode switch no box is put up; the text goes to the log and 0 comes back.
    if (!DDSetDialogBoxMode(1)) {
        WriteECLogF("DDMesBox \x8E\xB8\x94s! %s, %s", text ? text : "", title ? title : "");  // 失敗
        return 0;
    }
    MessageBoxes().Show(g_display.window, text ? text : "", title ? title : "", type);
    DDSetDialogBoxMode(0);
    return 1;
}

int DDSetDialogBoxMode(int on)
{
    IDialogBoxDevice* device = g_display.device;
    // Without a full-screen device there is nothing to switch, which counts as success.
    if (!device || g_display.windowed)
        return 1;
    if (device->IsDirect3D()) {
        if (on) {
            // DDEndScene clears inScene, and nothing here opens the scene again after the box.
            DDEndScene();
            if (!device->SetDialogBoxMode(true)) {
                WriteECLog("D3D_OK != lpDevice->SetDialogBoxMode(TRUE)");
                return 0;
            }
            device->ShowCursor(true);
            return 1;
        }
        // Leaving undoes the steps in reverse: the cursor first, then the mode.
        HideCursorCompletely(*device);
        return device->SetDialogBoxMode(false) ? 1 : 0;
    }
    if (on) {
        // A system box is drawn by GDI, so the GDI surface has to be the visible one before it
        // opens.
        if (!device->FlipToGDISurface())
            return 0;
        device->ShowCursor(true);
        return 1;
    }
    HideCursorCompletely(*device);
    return 1;
}

void DDEndScene()
{
    IDialogBoxDevice* device = g_display.device;
    if (device && device->IsDirect3D() && g_display.inScene) {
        device->EndScene();
        g_display.inScene = 0;
    }
}
