#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Message boxes of both programs. Every box goes through one handler: the Qt one in
// the editor and in dialogs, a scripted one in tests. While the game's drawing layer
// runs a full-screen device, boxes switch it into its dialog-box mode first.

using WindowRef = void*;  // the system window a box belongs to (a QWidget* in the Qt layer)

constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_TYPEMASK = 0xF;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box and answers with the button pressed.
class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    virtual int Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type) = 0;
    // The window that owns boxes shown without an owner (none by default).
    virtual WindowRef ActiveWindow() { return nullptr; }
};

// Installs the handler (null: the fallback, which writes the box to stderr and the
// report log and answers as no one could: SafeButton). The caller keeps ownership.
void SetMessageBoxes(IMessageBoxes* boxes);
IMessageBoxes& MessageBoxes();
// The fallback itself, for a handler that could not show a box.
IMessageBoxes& UnshownMessageBoxes();

// The first button of a box type: IDOK, or IDYES for the yes/no types.
int FirstButton(uint32_t type);
// The answer of a box that cannot be shown: never yes to a question, never OK over a
// cancel (IDNO, IDCANCEL; IDOK for a plain box).
int SafeButton(uint32_t type);

// A program's test hook: every box becomes one UTF-8 line "caption<TAB>text" (line
// feeds in the text written as "\n") appended to a file, and is answered with a fixed
// button, or with SafeButton when none is given.
class FileRecordedMessageBoxes : public IMessageBoxes {
public:
    FileRecordedMessageBoxes(std::string path, int answer) : path_(std::move(path)), answer_(answer) {}
    int Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type) override;

private:
    std::string path_;
    int answer_;  // 0: the safe answer
};

// The hook named by the environment: PELLICOR_MESSAGE_BOX_LOG (the file) and
// PELLICOR_MESSAGE_BOX_ANSWER ("yes", "no", "ok" or "cancel"). Null without the file.
std::unique_ptr<IMessageBoxes> MessageBoxHookFromEnvironment();
constexpr const char* kMessageBoxLogVariable = "PELLICOR_MESSAGE_BOX_LOG";
constexpr const char* kMessageBoxAnswerVariable = "PELLICOR_MESSAGE_BOX_ANSWER";

// Answers from a script and records every box.
class ScriptedMessageBoxes : public IMessageBoxes {
public:
    struct Shown {
        WindowRef owner;
        std::string caption;
        std::string text;
        uint32_t type;
    };
    // Installs itself; the previous handler comes back on destruction.
    ScriptedMessageBoxes();
    ~ScriptedMessageBoxes() override;
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    // The next boxes answer these buttons in order; then every box its first button.
    void Answer(int button) { answers_.push_back(button); }
    int Show(WindowRef owner, const std::string& text, const std::string& caption, uint32_t type) override;

    const std::vector<Shown>& Boxes() const { return shown_; }
    void Clear() { shown_.clear(); }

private:
    IMessageBoxes* previous_;
    std::deque<int> answers_;
    std::vector<Shown> shown_;
};

// The drawing layer's device as far as dialog-box mode concerns it (game only).
class IDialogBoxDevice {
public:
    virtual ~IDialogBoxDevice() = default;
    virtual bool IsDirect3D() const = 0;
    virtual void EndScene() = 0;                  // Direct3D: end the open scene
    virtual bool SetDialogBoxMode(bool on) = 0;   // Direct3D
    virtual bool FlipToGDISurface() = 0;          // DirectDraw
    virtual int ShowCursor(bool show) = 0;        // the new display count
    virtual int BitsPerPixel() const = 0;
    virtual uint32_t GetPaletteEntry(int index) = 0;  // 8-bit display palette, 0x00BBGGRR
    virtual void SetPaletteEntry(int index, uint32_t colour) = 0;
};

// Filled by the game's drawing layer; empty in the editor.
struct DisplayState {
    int32_t active = 0;
    WindowRef window = nullptr;
    int32_t windowed = 0;
    int32_t inScene = 0;  // Direct3D context's in-scene flag
    IDialogBoxDevice* device = nullptr;
};
DisplayState& GetDisplayState();

// How many boxes this thread has shown through MesBoxTo and the calls below: a caller whose
// own box would repeat what a reader it called already told compares the count before and after.
uint64_t BoxesShownOnThread();
// The error box with `text` unless this thread has shown a box since the count was `shownBefore`.
void ErrMesBoxUnlessTold(uint64_t shownBefore, const std::string& text);

int MesBoxTo(WindowRef owner, const char* text, const char* title, uint32_t type);
int MesBox(const char* text, const char* title, uint32_t type);
int ErrMesBox(const char* text);
int ErrMesBoxF(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ErrMesBoxToF(WindowRef owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
int DebugMesBoxF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportOutOfMemory();

int DDMesBox(const char* text, const char* title, uint32_t type);
int DDSetDialogBoxMode(int on);
void DDEndScene();

extern const char* const kErrorTitle;  // "エラー"
