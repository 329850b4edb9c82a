#pragma once
#include "framework/WinMessages.h"

#include <QEvent>
#include <QLabel>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The window layer over Qt Widgets: a window handle is a QWidget, messages are
// delivered to the object kept in the widget's "WND_TARGET" property, and dialogs are
// built from tables of their controls keyed by resource number. Every control's
// objectName is its id.

using HWND = QWidget*;

struct MSG {
    HWND hwnd = nullptr;
    uint32_t message = WM_NULL;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;  // keys held when the message came
};

// Receives the messages of a widget.
class cMessageTarget {
public:
    virtual ~cMessageTarget() = default;
    virtual LRESULT ReceiveMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
};

void SetMessageTarget(HWND window, cMessageTarget* target);
cMessageTarget* GetMessageTarget(HWND window);
LRESULT SendMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
bool PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// True for the event that carries a posted message.
bool IsPostedMessageEvent(const QEvent* event);
// Delivers the posted messages (the message loop does this on its own).
void DeliverPostedMessages();

// Window properties (SetProp / GetProp).
void SetProp(HWND window, const char* name, void* value);
void* GetProp(HWND window, const char* name);
void RemoveProp(HWND window, const char* name);

// Window styles.
constexpr uint32_t WS_OVERLAPPED = 0x00000000;
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_DLGFRAME = 0x00400000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t WS_OVERLAPPEDWINDOW = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// The style bits of a window; WS_VISIBLE and WS_DISABLED follow the widget.
uint32_t GetWindowStyle(HWND window);
void SetWindowStyle(HWND window, uint32_t style);

// System metrics used by the frame geometry.
enum SystemMetric {
    SM_CXVSCROLL = 2,
    SM_CYHSCROLL = 3,
    SM_CYCAPTION = 4,
    SM_CXDLGFRAME = 7,
    SM_CYDLGFRAME = 8,
    SM_CYMENU = 15,
    SM_CXFRAME = 32,
    SM_CYFRAME = 33,
};
int GetSystemMetrics(int metric);

// The window that has the keyboard focus's top level, and the focus itself.
HWND GetActiveWindow();
HWND GetFocus();
bool ShowWindow(HWND window, bool show);
bool EnableWindow(HWND window, bool enable);
bool IsWindowEnabled(HWND window);
bool IsWindowVisible(HWND window);
void DestroyWindow(HWND window);

// Keys held right now as the key filter saw them (GetAsyncKeyState); tests may set them.
bool IsAsyncKeyDown(uint32_t virtualKey);
void SetAsyncKeyDown(uint32_t virtualKey, bool down);
// Mouse buttons held right now; tests may replace the source.
struct MouseButtons {
    bool left = false;
    bool right = false;
};
using MouseButtonSource = MouseButtons (*)();
void SetMouseButtonSource(MouseButtonSource source);
MouseButtons GetMouseButtons();
// The mouse position on the screen (QCursor::pos); tests may replace the source.
using CursorPosSource = QPoint (*)();
void SetCursorPosSource(CursorPosSource source);
QPoint GetCursorPos();

// The warning sound; a test hook may take it instead.
void Beep();
void SetBeepHook(std::function<void()> hook);

// Every program the editor starts (the game for a test play) is reported here with its
// argument vector just before it starts; a test hook may watch.
void ReportProgramStart(const std::vector<std::string>& argv);
void SetProgramStartHook(std::function<void(const std::vector<std::string>&)> hook);

// Qt key to virtual key (0 when there is none).
uint32_t VirtualKeyFromQt(int qtKey);
int QtKeyFromVirtual(uint32_t virtualKey);

// Shift-JIS bytes to and from the toolkit's text; CR LF becomes a line feed and back.
QString SjisToQString(const std::string& sjis);
bool QStringToSjis(const QString& text, std::string& sjis);  // false when Shift-JIS cannot hold it
std::string QStringToSjisLossy(const QString& text);
// Byte position in the Shift-JIS form (CR LF line breaks) of a position in the text, and back.
int SjisOffsetOf(const QString& text, int position);
int QStringPositionOf(const QString& text, int sjisOffset);

// A picture control: its picture keeps its colours while the window is disabled (a modal window
// runs), where a plain label would grey it.
class PictureLabel : public QLabel {
public:
    explicit PictureLabel(QWidget* parent) : QLabel(parent) {}

protected:
    void paintEvent(QPaintEvent* e) override;
};

// Dialog resources: each dialog is a table of its controls keyed by its number.
enum class CtrlType {
    Button,
    DefaultButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Static,
    Edit,
    MultiLineEdit,
    ComboBox,
    ListBox,
    HScrollBar,
    VScrollBar,
    Picture,
    UpDown,
    Trackbar,
};

// Styles of statics, edits, check boxes, up-down controls and trackbars that the layer honours.
constexpr uint32_t SS_CENTER = 0x0001;        // a static's text is centred
constexpr uint32_t ES_RIGHT = 0x0002;         // an edit's text is right-aligned
constexpr uint32_t ES_NUMBER = 0x2000;        // an edit takes digits only
constexpr uint32_t UDS_SETBUDDYINT = 0x0002;  // the up-down writes its position into its buddy
constexpr uint32_t UDS_ALIGNRIGHT = 0x0004;   // the up-down sits at its buddy's right edge
constexpr uint32_t UDS_AUTOBUDDY = 0x0010;    // the control before it in the template is its buddy
constexpr uint32_t UDS_ARROWKEYS = 0x0020;    // the up and down keys in the buddy step it
constexpr uint32_t TBS_VERT = 0x0002;         // a vertical trackbar
constexpr uint32_t BS_MULTILINE = 0x2000;     // a check box's text wraps onto further lines

// The header of a WM_NOTIFY message (lParam points to it).
struct NMHDR {
    HWND hwndFrom = nullptr;
    uintptr_t idFrom = 0;
    uint32_t code = 0;
};

// UDN_DELTAPOS: an up-down control is about to move by iDelta from iPos.
constexpr uint32_t UDN_DELTAPOS = static_cast<uint32_t>(-722);
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};

// Up-down control (UDM_SETRANGE32). A click or, with UDS_ARROWKEYS, an up or down key in
// its buddy sends UDN_DELTAPOS to the dialog; the position then moves within the range.
void SetUpDownRange(HWND control, int minimum, int maximum);
int GetUpDownPos(HWND control);

// Trackbar (TBM_SETRANGE, TBM_SETPAGESIZE, TBM_SETLINESIZE, TBM_SETPOS, TBM_GETPOS). The
// user's moves reach the dialog as WM_HSCROLL (WM_VSCROLL when vertical) with the request
// in the low word, the position in the high word and the trackbar in lParam.
void SetTrackbarRange(HWND control, int minimum, int maximum);
void SetTrackbarPageSize(HWND control, int size);
void SetTrackbarLineSize(HWND control, int size);
void SetTrackbarPos(HWND control, int position);
int GetTrackbarPos(HWND control);

struct ControlTemplate {
    uint16_t id = 0xFFFF;
    CtrlType type = CtrlType::Static;
    int x = 0, y = 0, width = 0, height = 0;  // pixels in the client area
    std::string text;                         // Shift-JIS
    uint32_t style = 0;                       // WS_DISABLED, WS_VISIBLE are honoured
};

struct DialogTemplate {
    uint16_t id = 0;
    std::string caption;  // Shift-JIS
    int width = 0, height = 0;
    uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    std::vector<ControlTemplate> controls;
};

void RegisterDialogTemplate(const DialogTemplate& dialog);
const DialogTemplate* FindDialogTemplate(uint16_t id);
// The control that cancels the dialog: IDCANCEL when the table has it, else its push
// button captioned "ｷｬﾝｾﾙ" (or "キャンセル"); 0 when it has none.
uint16_t CancelButtonId(const DialogTemplate& dialog);

// Builds the controls of a template into a window. Their changes reach `notify` as
// WM_COMMAND (and WM_HSCROLL / WM_VSCROLL for scroll bars), for user changes only.
void BuildControls(HWND window, const DialogTemplate& dialog, HWND notify);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
uint16_t ControlIdOf(HWND control);

// The text of a control in Shift-JIS, and setting it without any change notification.
std::string GetWindowTextSjis(HWND control);
void SetWindowTextSjis(HWND control, const std::string& text);

// Selection of an edit control in Shift-JIS byte offsets (EM_GETSEL / EM_SETSEL).
void GetEditSelection(HWND control, int& start, int& end);
void SetEditSelection(HWND control, int start, int end);

// Scroll bars: a control's own bar (SB_CTL) or a window's bar (SB_HORZ, SB_VERT).
struct ScrollInfo {
    int minimum = 0;
    int maximum = 0;
    int page = 0;
    int position = 0;
};
HWND GetScrollBarWidget(HWND window, int bar);
void SetScrollRange(HWND window, int bar, int minimum, int maximum);
void SetScrollPage(HWND window, int bar, int page);
int SetScrollPos(HWND window, int bar, int position);
int GetScrollPos(HWND window, int bar);
ScrollInfo GetScrollInfo(HWND window, int bar);

// Accelerator tables keyed by resource number.
constexpr uint8_t FVIRTKEY = 0x01;
constexpr uint8_t FSHIFT = 0x04;
constexpr uint8_t FCONTROL = 0x08;
constexpr uint8_t FALT = 0x10;
struct Accel {
    uint8_t flags = FVIRTKEY;
    uint16_t key = 0;
    uint16_t command = 0;
};
using AcceleratorTable = std::vector<Accel>;
using HACCEL = const AcceleratorTable*;
void RegisterAcceleratorTable(int id, const AcceleratorTable& table);
HACCEL LoadAccelerators(int id);
// Sends WM_COMMAND (high word 1) for a key down that the table holds; 1 when it did.
int TranslateAccelerator(HWND window, HACCEL table, const MSG& message);
