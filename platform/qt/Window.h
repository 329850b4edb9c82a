#pragma once
#include "Bitmap.h"
#include "QtWin.h"

#include <QMenu>
#include <QPainter>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cWindowRegistry;
class cCtrl;

// A rectangle whose width and height count both edges.
struct cRect : RECT {
    int32_t Width() const { return right - left + 1; }
    int32_t Height() const { return bottom - top + 1; }
};

struct POINT {
    int32_t x = 0, y = 0;
};

struct MINMAXINFO {
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

// The mouse over one window's drawing area.
class cMouseState {
public:
    int32_t x = 0, y = 0;
    int32_t updateFlags = 7;
    int32_t leftDown = 0, rightDown = 0;
    int32_t leftPressed = 0, rightPressed = 0;
    int32_t leftReleased = 0, rightReleased = 0;

    // Flag 1: read the buttons; 2: pressed edges (each press reported by one record's
    // update only); 4: released edges of this record.
    void Update(int32_t flags);
    static void ResetLatches();
};

// A toolbar button description.
constexpr uint8_t TBSTATE_CHECKED = 0x01;
constexpr uint8_t TBSTATE_ENABLED = 0x04;
constexpr uint8_t TBSTYLE_BUTTON = 0x00;
constexpr uint8_t TBSTYLE_SEP = 0x01;
constexpr uint8_t TBSTYLE_CHECK = 0x02;
struct ToolButton {
    int32_t iBitmap = 0;
    int32_t idCommand = 0;
    uint8_t fsState = 0;
    uint8_t fsStyle = 0;
    std::string text;  // tooltip, Shift-JIS
    void Set(int32_t bitmap, int32_t command, uint8_t state, uint8_t style, const char* tip)
    {
        *this = ToolButton();
        iBitmap = bitmap;
        idCommand = command;
        fsState = state;
        fsStyle = style;
        text = tip ? tip : "";
    }
};

// Base of every window and dialog object: the widget it wraps, its frame geometry,
// toolbar and status bar, accelerators and the mouse over its drawing area. The
// widget's messages arrive at WindowProc, which calls the virtual handlers.
class cWindow : public cMessageTarget {
public:
    struct AccelEntry {
        HACCEL table = nullptr;
        HWND target = nullptr;
    };

    cWindow();
    cWindow(cWindow* parent, int32_t centre);
    cWindow(cCtrl* owner, int32_t centre);
    ~cWindow() override;
    cWindow(const cWindow&) = delete;
    cWindow& operator=(const cWindow&) = delete;

    virtual void OnCommand(WPARAM wParam, LPARAM lParam) {}
    virtual void OnMouseMove(WPARAM wParam, LPARAM lParam) {}
    virtual void OnLButtonDown(WPARAM wParam, LPARAM lParam) {}
    virtual void OnRButtonDown(WPARAM wParam, LPARAM lParam) {}
    virtual void OnLButtonDblClk(WPARAM wParam, LPARAM lParam) {}
    virtual void OnRButtonDblClk(WPARAM wParam, LPARAM lParam) {}
    virtual void OnLButtonUp(WPARAM wParam, LPARAM lParam) {}
    virtual void OnRButtonUp(WPARAM wParam, LPARAM lParam) {}
    virtual LRESULT OnNotify(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual LRESULT WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
    virtual void RedrawList() {}
    virtual void OnPaint() {}

    LRESULT ReceiveMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    void Setup(uint16_t templateId, HWND parent, cWindowRegistry* registry);
    void SetFrameParams(int32_t clientWidth, int32_t clientHeight, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                        int32_t maxHeight, uint32_t style, int32_t menuBar, int32_t toolbarRows, int32_t statusBarKind,
                        int32_t scrollBarFlags);
    void CalcFrame();
    // The menu bar sits inside the window above the toolbar (the drawing area below both).
    int32_t MenuBarHeight() const;
    void RecalcLayout();
    void SetClientSize(int32_t width, int32_t height);
    void AddStyle(uint32_t bits);
    void RemoveStyle(uint32_t bits);
    void Show(int32_t show);
    void Enable(int32_t enable);
    POINT GetPos() const;
    void MoveTo(int32_t x, int32_t y);
    void Place();
    RECT GetClientRect() const;
    void GetMinMaxInfo(MINMAXINFO& info) const;
    void AddAccelerator(HWND target, int resourceId);
    void AddStdToolButtons(const ToolButton* buttons, int count);
    void AddToolButtons(const ToolButton* buttons, int count, const char* bitmapFile);
    void AddToolTip(const ToolButton& button, int index = -1);
    int32_t UpdateMouse(int32_t force, int32_t flags);
    int32_t IsClickActive();
    void TrackPopup(QMenu* menu);
    void CheckMenu(int id, int32_t check);
    static int32_t IsShiftDown();
    void EndCommand() { m_bCommandBusy = 0; }

    HWND GetHandle() const { return m_hWnd; }
    const std::vector<AccelEntry>& Accelerators() const { return m_Accelerators; }
    // The painter of the paint in progress (valid inside OnPaint).
    QPainter* Painter() const { return m_pPainter; }

    // Program-wide metrics (the editor replaces them with its recorded heights).
    static int32_t ToolbarRowHeight;
    static int32_t StatusBarHeight;

    int32_t m_nKind = 0;
    HWND m_hWnd = nullptr;
    uint16_t m_wTemplateId = 0;
    HWND m_hParentWnd = nullptr;
    HWND m_hSheetWnd = nullptr;
    void* m_pRegistryEntry = nullptr;
    cWindowRegistry* m_pWindowRegistry = nullptr;
    cBitmap m_Bitmap[2];
    int32_t m_nPosX = 0, m_nPosY = 0;
    int32_t m_nDrawLeft = 0, m_nDrawTop = 0, m_nDrawWidth = 0, m_nDrawHeight = 0;
    cMouseState m_Mouse;
    int32_t m_nPopupX = 0, m_nPopupY = 0;
    cMouseState m_MouseAtOpen;
    int32_t m_bClickArmed = 0;
    RECT m_rcInitClient, m_rcClient;
    RECT m_rcMinSize, m_rcMaxSize;
    int32_t m_nClientWidth = 0, m_nClientHeight = 0, m_nMinWidth = 0, m_nMinHeight = 0, m_nMaxWidth = 0,
            m_nMaxHeight = 0;
    RECT m_rcWindowSize;
    uint32_t m_dwStyle = 0;
    int32_t m_bMenuBar = 0;
    int32_t m_nToolbarRows = 0;
    int32_t m_nStatusBarKind = 0;
    int32_t m_nScrollBarFlags = 0;
    HWND m_hToolbar = nullptr;
    HWND m_hStatusBar = nullptr;
    int32_t m_nFrameLeft = 0, m_nFrameTop = 0, m_nFrameRight = 0, m_nFrameBottom = 0;
    QWidget* m_hMenu = nullptr;
    std::vector<AccelEntry> m_Accelerators;
    int32_t m_bInteractive = 0;
    int32_t m_bCommandBusy = 0;
    std::string m_strTitle;
    int32_t m_bMessageDump = 0;
    int32_t m_nReqX = -1000, m_nReqY = -1000;
    cCtrl* m_pOwnerObject = nullptr;
    cWindow* m_pParentObject = nullptr;
    int32_t m_bCentre = 0;

protected:
    void AddButtons(const ToolButton* buttons, int count, const std::function<QIcon(int)>& icon);
    // Wraps a new widget: messages go to this object from now on.
    void AttachWidget(HWND window);
    // Lets the widget go without destroying it (the object is going away first).
    void DetachWidget();
    bool IsActive() const;

    QPainter* m_pPainter = nullptr;
};

// The widget of a window object: its events arrive as messages.
HWND CreateHostWindow(HWND parent, bool dialog);
// Makes the application's style keep the standard icons it reads; after the application is made.
void UseIconCachingStyle();

// The title bar and borders of a top-level window; until the window system has framed it,
// those of a framed window on screen, else those of the system metrics.
QMargins FrameMarginsOf(const QWidget* window);
// The outer rectangle of a top-level window, its frame included (estimated as above).
QRect OuterRectOf(const QWidget* window);
// Moves a top-level window's outer rectangle (title bar and borders included) to `corner`.
void MoveFrameTo(QWidget* window, QPoint corner);
// Moves a top-level window so that its outer rectangle is centred over `owner`'s (over
// the work area without one) and lies inside the work area, title bar first.
void CentreOver(QWidget* window, const QWidget* owner);
// Moves a top-level window beside `owner`: right of its outer rectangle (left of it when
// the screen has no room on the right), `below` pixels under its top, inside the work area.
void PlaceBeside(QWidget* window, const QWidget* owner, int32_t below);
// Builds a window's controls from its table. A top-level window that with its frame is
// larger than the work area is made as large as the room allows and its controls scroll
// inside it, but for the push buttons below all of them, which stay in sight at its bottom.
void BuildControlsInsideScreen(QWidget* window, const DialogTemplate& layout);
// Leaves a top-level dialog only the close button in its title bar, as a utility window
// with no minimise or maximise hints: a modal box is never minimised out of reach.
void ShowOnlyCloseButton(QWidget* window);
// A window minimised (by the window manager's button or keys) is shown again at once: one
// that hides the editor's other windows while it is up would leave the screen empty.
void ComeBackWhenMinimised(QWidget* window);
// Keeps the top-level `window` above `owner`'s window, as a window manager keeps a window
// that belongs to another, without the toolkit taking it over (its owner does not delete it).
void KeepAboveOwner(QWidget* window, QWidget* owner);
