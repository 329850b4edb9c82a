/*
 * Turns Qt events of a window's widget into numbered messages and handles them in cWindow, which
 * keeps the frame, bar and drawing-area geometry. A host widget sends each message to the target
 * set by AttachWidget; WindowProc refreshes the mouse state and then calls the matching handler.
 * SetFrameParams must run before Place, because Place works with the sizes that CalcFrame derives.
 * The free functions at the end place top-level windows by their outer frame, fit large dialogs
 * into the screen and undo minimising. The button latches are shared by all windows.
 */
#include "Window.h"

#include "Ctrl.h"
#include "PropSheet.h"
#include "WindowRegistry.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QResizeEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <qdrawutil.h>

#include <algorithm>
#include <map>

int32_t cWindow::ToolbarRowHeight = 28;
int32_t cWindow::StatusBarHeight = 20;

namespace {

// Kept outside cMouseState so that every window shares them: a button still held while the mouse
// passes from one window to another is not a new press there.
int32_t g_leftLatch = 0;
int32_t g_rightLatch = 0;

// Packs the held buttons and keys into the wParam layout of mouse messages: the left button with
// Ctrl gives 0x0001 | 0x0008 = 0x0009.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= 0x0001;
    if (buttons & Qt::RightButton)
        keys |= 0x0002;
    if (modifiers & Qt::ShiftModifier)
        keys |= 0x0004;
    if (modifiers & Qt::ControlModifier)
        keys |= 0x0008;
    return keys;
}

// Esc, or the close box of a dialog that leaves WM_CLOSE alone: a click on the dialog's
// cancel button when its table has one under another id, else IDCANCEL.
void SendCancel(QWidget* dialog)
{
    // The dialog's objectName is its template number; a name that is not a number leaves no
    // layout, and the dialog then gets plain IDCANCEL.
    bool numbered = false;
    const int id = dialog->objectName().toInt(&numbered);
    const DialogTemplate* layout = numbered ? FindDialogTemplate(static_cast<uint16_t>(id)) : nullptr;
    const uint16_t cancel = layout ? CancelButtonId(*layout) : 0;
    auto* button = cancel && cancel != IDCANCEL ? qobject_cast<QAbstractButton*>(GetDlgItem(dialog, cancel)) : nullptr;
    // A disabled button would swallow the click, so Esc would do nothing; IDCANCEL is sent
    // instead. isVisibleTo asks about the button itself, even while the dialog is hidden.
    if (button && button->isEnabled() && button->isVisibleTo(dialog))
        button->click();
    else
        SendMessage(dialog, WM_COMMAND, MakeWParam(IDCANCEL, 0), 0);
}

// A window's widget: Qt events become the window's messages.
template <typename Base>
class HostWidget : public Base {
public:
    explicit HostWidget(QWidget* parent) : Base(parent)
    {
        // Closing never deletes the widget by itself; closeEvent or the owning cWindow decides
        // that.
        this->setAttribute(Qt::WA_DeleteOnClose, false);
        // Without tracking, Qt reports moves only while a button is held, and WM_MOUSEMOVE would
        // be missing for plain hovering.
        this->setMouseTracking(true);
    }
    // Sent from this destructor because the QWidget part, with the property that names the target,
    // still exists here. A cWindow that is still attached clears its handle in answer.
    ~HostWidget() override { SendMessage(this, WM_DESTROY, 0, 0); }

protected:
    // The message goes out before Qt's own handling, and its result is ignored: Qt still sees each
    // of these events.
    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Resize:
            SendMessage(this, WM_SIZE, 0, MakeLParam(this->width(), this->height()));
            break;
        case QEvent::Move:
            SendMessage(this, WM_MOVE, 0, MakeLParam(this->x(), this->y()));
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            Mouse(static_cast<QMouseEvent*>(e));
            break;
        // Only a change of the minimised state is reported. Maximising, or any change that leaves
        // that state as it was, sends nothing.
        case QEvent::WindowStateChange: {
            const bool was = (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) != 0;
            const bool is = this->isMinimized();
            if (is != was)
                SendMessage(this, WM_SYSCOMMAND, is ? SC_MINIMIZE : SC_RESTORE, 0);
            break;
        }
        default:
            break;
        }
        return Base::event(e);
    }

    void paintEvent(QPaintEvent* e) override
    {
        // The base paints first so that the window's drawing lands on top. WM_PAINT has to be sent
        // from inside paintEvent, since WindowProc opens a QPainter on the widget.
        Base::paintEvent(e);
        SendMessage(this, WM_PAINT, 0, 0);
    }

    void closeEvent(QCloseEvent* e) override
    {
        // The event is refused in every case, so Qt never hides the window on its own. A nonzero
        // answer to WM_CLOSE means the window dealt with it; otherwise a dialog is cancelled and
        // another window deleted. deleteLater is needed because this widget's own event is still
        // running.
        e->ignore();
        if (SendMessage(this, WM_CLOSE, 0, 0))
            return;
        if (qobject_cast<QDialog*>(this))
            SendCancel(this);
        else
            this->deleteLater();
    }

    // A status bar, toolbar or menu bar keeps its clicks: they reach the window only because
    // the bar ignores them.
    bool OverBar(QPoint p) const
    {
        // childAt returns the innermost child, for example a label inside the status bar, so the
        // walk goes up through the parents until it meets a bar or this widget.
        for (QWidget* w = this->childAt(p); w && w != this; w = w->parentWidget())
            if (qobject_cast<QStatusBar*>(w) || qobject_cast<QToolBar*>(w) || qobject_cast<QMenuBar*>(w))
                return true;
        return false;
    }

    void Mouse(QMouseEvent* e)
    {
        bool left = e->button() == Qt::LeftButton;
        uint32_t message = WM_MOUSEMOVE;
        switch (e->type()) {
        case QEvent::MouseButtonPress: message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN; break;
        case QEvent::MouseButtonRelease: message = left ? WM_LBUTTONUP : WM_RBUTTONUP; break;
        case QEvent::MouseButtonDblClick: message = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK; break;
        default: break;
        }
        QPoint p = e->position().toPoint();
        if (message != WM_MOUSEMOVE) {
            // The release of a press the bar kept is the bar's too.
            const Qt::MouseButton button = e->button();
            // The press is remembered per button: a left press on the toolbar that is released
            // over the drawing area sends no WM_LBUTTONUP. Moves skip this test and always reach
            // the window.
            if (e->type() != QEvent::MouseButtonRelease && OverBar(p)) {
                barButtons_ |= button;
                return;
            }
            if (e->type() == QEvent::MouseButtonRelease && (barButtons_ & button)) {
                barButtons_ &= ~button;
                return;
            }
        }
        // For a release, Qt has already taken the button out of buttons(), so the wParam of
        // WM_LBUTTONUP has no left-button bit.
        SendMessage(this, message, MouseKeys(e->buttons(), e->modifiers()), MakeLParam(p.x(), p.y()));
    }

    Qt::MouseButtons barButtons_;
};

// Dialogs: Esc asks the dialog to cancel instead of closing it. One without a title bar
// (its template has no caption) draws its own raised frame.
class DialogHostWidget : public HostWidget<QDialog> {
public:
    using HostWidget<QDialog>::HostWidget;
    // QDialog's own reject would hide the dialog without asking its window, so the request is
    // turned into a cancel command.
    void reject() override { SendCancel(this); }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        HostWidget<QDialog>::paintEvent(e);
        if (windowFlags() & Qt::FramelessWindowHint) {
            QPainter painter(this);
            qDrawWinPanel(&painter, rect(), palette());
        }
    }
};

// The row of push buttons kept in sight under a dialog's scrolling part. Where the window
// is narrower than the table, the row keeps its distance from the right edge as far as its
// left end allows, and is narrowed as a whole where it is wider than the window.
class ButtonStrip : public QWidget {
public:
    ButtonStrip(QWidget* parent, int tableWidth) : QWidget(parent), tableWidth_(tableWidth) {}

    void Add(QWidget* button)
    {
        // The geometry at this moment is the reference for every later layout, so a button must be
        // at its final place in the strip before it is added.
        placed_.push_back({button, button->geometry()});
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        Arrange();
    }

private:
    // Works from the recorded places, not the current ones, so repeated resizing adds up no shifts
    // or rounding. With a table 400 wide, a button at 300 to 380 and a strip 350 wide, the shift
    // is 380 - 350 + 20 = 50: the button ends at 330 and keeps its 20 pixels from the right edge.
    void Arrange()
    {
        if (placed_.empty())
            return;
        int left = tableWidth_, right = 0;
        for (const auto& [button, at] : placed_) {
            left = std::min(left, at.left());
            right = std::max(right, at.right() + 1);
        }
        // The margin is never more than the row's own left distance, which keeps the upper bound
        // of the clamp from falling below 0, as std::clamp requires.
        const int margin = std::min(left, 8);
        const int shift = std::clamp(right - width() + std::max(tableWidth_ - right, 0), 0, left - margin);
        const int room = width() - 2 * margin;
        // Scaling starts only when shifting was not enough. A row from 10 to 410 in a strip 200
        // wide has a margin of 8 and room for 184: 10 maps to 8 and 410 to 192. The test right >
        // left keeps the division from having a zero divisor.
        const bool narrowed = right - shift > width() && room > 0 && right > left;
        for (const auto& [button, at] : placed_) {
            // The QPointer turns null when a button is deleted, and its entry is then passed over.
            if (!button)
                continue;
            QRect to = at.translated(-shift, 0);
            if (narrowed) {
                const auto scaled = [&](int x) { return margin + (x - left) * room / (right - left); };
                to.setLeft(scaled(at.left()));
                // QRect's right edge is inclusive, so the edge one past it is scaled and 1 taken
                // off again; buttons that touch still touch after narrowing.
                to.setRight(scaled(at.right() + 1) - 1);
            }
            button->setGeometry(to);
        }
    }

    int tableWidth_;
    std::vector<std::pair<QPointer<QWidget>, QRect>> placed_;
};

QIcon StandardToolIcon(int index)
{
    static const QStyle::StandardPixmap kStandard[] = {
        QStyle::SP_DialogDiscardButton,  // cut
        QStyle::SP_FileIcon,             // copy
        QStyle::SP_DialogApplyButton,    // paste
        QStyle::SP_ArrowBack,            // undo
        QStyle::SP_ArrowForward,         // redo
        QStyle::SP_TrashIcon,            // delete
        QStyle::SP_FileIcon,             // new
        QStyle::SP_DialogOpenButton,     // open
        QStyle::SP_DialogSaveButton,     // save
        QStyle::SP_FileDialogContentsView,  // print preview
        QStyle::SP_FileDialogDetailedView,  // properties
        QStyle::SP_DialogHelpButton,     // help
        QStyle::SP_FileDialogContentsView,  // find
        QStyle::SP_BrowserReload,        // replace
        QStyle::SP_DriveHDIcon,          // print
    };
    int count = static_cast<int>(sizeof kStandard / sizeof kStandard[0]);
    // The table holds indexes 0 to 14; any other index gets the first picture rather than reading
    // past the end.
    return QApplication::style()->standardIcon(kStandard[index >= 0 && index < count ? index : 0]);
}

// The application's style, but for its standard icons: the style reads an icon's files
// each time it is asked, and every window built asks again (a menu bar and a toolbar for
// their extension buttons, a toolbar for its buttons). Each icon is read once, for each
// direction of layout.
class IconCachingStyle : public QProxyStyle {
public:
    explicit IconCachingStyle(QStyle* base) : QProxyStyle(base) {}

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        const Qt::LayoutDirection direction = option ? option->direction
                                              : widget ? widget->layoutDirection()
                                                       : QGuiApplication::layoutDirection();
        // A first request creates a null icon in the map, which is then filled. An icon the style
        // cannot supply stays null and is asked for again each time. The map is mutable because Qt
        // declares this method const.
        QIcon& cached = m_icons[{icon, direction}];
        if (cached.isNull())
            cached = QProxyStyle::standardIcon(icon, option, widget);
        return cached;
    }

private:
    mutable std::map<std::pair<StandardPixmap, Qt::LayoutDirection>, QIcon> m_icons;
};

}  // namespace

void UseIconCachingStyle()
{
    // A style of the kind in use (the user may have named one), not the desktop's default.
    QApplication::setStyle(new IconCachingStyle(QStyleFactory::create(QApplication::style()->name())));
}

HWND CreateHostWindow(HWND parent, bool dialog)
{
    if (dialog)
        return new DialogHostWidget(parent);
    return new HostWidget<QWidget>(parent);
}

void cMouseState::ResetLatches()
{
    g_leftLatch = g_rightLatch = 0;
}

// Bit 1 reads the buttons, bit 2 works out new presses and bit 4 releases; 7 does all three. The
// old states are taken before the read, so without bit 1 no release can be found.
void cMouseState::Update(int32_t flags)
{
    int32_t wasLeft = leftDown;
    int32_t wasRight = rightDown;
    if (flags & 1) {
        MouseButtons buttons = GetMouseButtons();
        leftDown = buttons.left ? 1 : 0;
        rightDown = buttons.right ? 1 : 0;
    }
    if (flags & 2) {
        // A press is reported once for as long as the button stays down: the states down, down,
        // up, down give pressed 1, 0, 0, 1.
        auto edge = [](int32_t down, int32_t& latch, int32_t& pressed) {
            if (!down) {
                latch = 0;
                pressed = 0;
            } else if (latch) {
                pressed = 0;
            } else {
                latch = 1;
                pressed = 1;
            }
        };
        edge(leftDown, g_leftLatch, leftPressed);
        edge(rightDown, g_rightLatch, rightPressed);
    }
    if (flags & 4) {
        leftReleased = wasLeft == 1 && !leftDown ? 1 : 0;
        rightReleased = wasRight == 1 && !rightDown ? 1 : 0;
    }
}

cWindow::cWindow() = default;

cWindow::cWindow(cWindow* parent, int32_t centre) : m_pParentObject(parent), m_bCentre(centre) {}

cWindow::cWindow(cCtrl* owner, int32_t centre) : m_pOwnerObject(owner), m_bCentre(centre) {}

// The widget is detached before it is deleted, because its destructor sends WM_DESTROY and must
// not call into an object that is itself being destroyed. DetachWidget clears m_hWnd, hence the
// local copy.
cWindow::~cWindow()
{
    if (m_hWnd) {
        HWND window = m_hWnd;
        DetachWidget();
        delete window;
    }
}

// The handle and the message target are set together here and cleared together in DetachWidget.
// The widget holds a bare pointer to this object, so it must not outlive the object while
// attached.
void cWindow::AttachWidget(HWND window)
{
    m_hWnd = window;
    SetMessageTarget(window, this);
}

void cWindow::DetachWidget()
{
    if (m_hWnd)
        SetMessageTarget(m_hWnd, nullptr);
    m_hWnd = nullptr;
}

LRESULT cWindow::ReceiveMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(window, message, wParam, lParam);
}

void cWindow::Setup(uint16_t templateId, HWND parent, cWindowRegistry* registry)
{
    m_wTemplateId = templateId;
    m_hParentWnd = parent;
    m_pWindowRegistry = registry;
}

// The sizes passed in are those of the drawing area; the bars inside the client area are added to
// them. With a status bar of kind 1, one toolbar row, no menu and no scroll bars, 320 x 200
// becomes a client area of 320 x (200 + 20 + 28) = 320 x 248 at the default bar heights.
void cWindow::SetFrameParams(int32_t clientWidth, int32_t clientHeight, int32_t minWidth, int32_t minHeight,
                             int32_t maxWidth, int32_t maxHeight, uint32_t style, int32_t menuBar, int32_t toolbarRows,
                             int32_t statusBarKind, int32_t scrollBarFlags)
{
    m_nClientWidth = clientWidth;
    m_nClientHeight = clientHeight;
    m_nMinWidth = minWidth;
    m_nMinHeight = minHeight;
    m_nMaxWidth = maxWidth;
    m_nMaxHeight = maxHeight;
    m_dwStyle = style;
    m_bMenuBar = menuBar;
    m_nToolbarRows = toolbarRows;
    m_nStatusBarKind = statusBarKind;
    m_nScrollBarFlags = scrollBarFlags;
    // MenuBarHeight reads m_bMenuBar, so this must come after that field is set.
    m_nDrawTop = MenuBarHeight() + toolbarRows * ToolbarRowHeight;
    m_nDrawLeft = 0;

    // Bit 2 stands for a vertical bar, which takes width, and bit 1 for a horizontal one, which
    // takes height.
    int32_t extraWidth = (scrollBarFlags & 2) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    int32_t extraHeight = (scrollBarFlags & 1) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    if (statusBarKind == 1 || statusBarKind == 2)
        extraHeight += StatusBarHeight;
    extraHeight += m_nDrawTop;

    m_rcMinSize = {0, 0, minWidth + extraWidth, minHeight + extraHeight};
    m_rcMaxSize = {0, 0, maxWidth + extraWidth, maxHeight + extraHeight};
    m_rcInitClient = {0, 0, clientWidth + extraWidth, clientHeight + extraHeight};
    m_rcClient = m_rcInitClient;
    CalcFrame();
}

// Derives the outer size and the drawing area from m_rcClient, the style and the bars, and moves
// nothing. In the 320 x 248 example the drawing area comes out as 320 x 200 again, starting at y =
// 28. Call it after any change to those inputs.
void cWindow::CalcFrame()
{
    m_rcWindowSize = m_rcClient;
    m_nFrameLeft = m_nFrameTop = m_nFrameRight = m_nFrameBottom = 0;
    if (m_dwStyle & WS_CAPTION)
        m_nFrameTop += GetSystemMetrics(SM_CYCAPTION);
    // The thick frame is tested first and wins. WS_CAPTION contains the WS_DLGFRAME bit, so a
    // captioned window without a thick frame gets the dialog frame.
    if (m_dwStyle & WS_THICKFRAME) {
        m_nFrameLeft += GetSystemMetrics(SM_CXFRAME);
        m_nFrameRight += GetSystemMetrics(SM_CXFRAME);
        m_nFrameTop += GetSystemMetrics(SM_CYFRAME);
        m_nFrameBottom += GetSystemMetrics(SM_CYFRAME);
    } else if (m_dwStyle & WS_DLGFRAME) {
        m_nFrameLeft += GetSystemMetrics(SM_CXDLGFRAME);
        m_nFrameRight += GetSystemMetrics(SM_CXDLGFRAME);
        m_nFrameTop += GetSystemMetrics(SM_CYDLGFRAME);
        m_nFrameBottom += GetSystemMetrics(SM_CYDLGFRAME);
    }
    // Scroll bars given by the style lie outside the client area and count as frame; those in
    // m_nScrollBarFlags lie inside it and reduce the drawing area below.
    if (m_dwStyle & WS_HSCROLL)
        m_nFrameBottom += GetSystemMetrics(SM_CYHSCROLL);
    if (m_dwStyle & WS_VSCROLL)
        m_nFrameRight += GetSystemMetrics(SM_CXVSCROLL);

    int32_t clientWidth = m_rcClient.right - m_rcClient.left;
    int32_t clientHeight = m_rcClient.bottom - m_rcClient.top;
    m_rcWindowSize = {0, 0, clientWidth + m_nFrameLeft + m_nFrameRight, clientHeight + m_nFrameTop + m_nFrameBottom};

    m_nDrawLeft = 0;
    m_nDrawTop = MenuBarHeight() + m_nToolbarRows * ToolbarRowHeight;
    m_nDrawWidth = clientWidth;
    m_nDrawHeight = clientHeight - m_nDrawTop;
    if (m_nScrollBarFlags & 1)
        m_nDrawHeight -= GetSystemMetrics(SM_CYHSCROLL);
    if (m_nScrollBarFlags & 2)
        m_nDrawWidth -= GetSystemMetrics(SM_CXVSCROLL);
    if (m_nStatusBarKind == 1)
        m_nDrawHeight -= StatusBarHeight;

    // Qt's size limits leave out the frame, so the client rectangles are used. A maximum is set
    // only when both sides are positive, since a limit of 0 would collapse the widget.
    if (m_hWnd) {
        if (m_rcMinSize.right > 0 || m_rcMinSize.bottom > 0)
            m_hWnd->setMinimumSize(std::max(0, m_rcMinSize.right), std::max(0, m_rcMinSize.bottom));
        if (m_rcMaxSize.right > 0 && m_rcMaxSize.bottom > 0)
            m_hWnd->setMaximumSize(m_rcMaxSize.right, m_rcMaxSize.bottom);
    }
}

int32_t cWindow::MenuBarHeight() const
{
    return m_bMenuBar ? GetSystemMetrics(SM_CYMENU) : 0;
}

// Takes the style and client size from the live widget, which the user or Qt may have changed.
// Without a widget the stored values are used.
void cWindow::RecalcLayout()
{
    if (m_hWnd) {
        m_dwStyle = GetWindowStyle(m_hWnd);
        m_rcClient = GetClientRect();
    }
    CalcFrame();
}

void cWindow::SetClientSize(int32_t width, int32_t height)
{
    m_rcClient = {0, 0, width, height};
    if (m_hWnd)
        m_hWnd->resize(width, height);
    // The resize can send WM_SIZE at once, and RecalcLayout then overwrites m_rcClient with the
    // widget's size. Setting it again makes CalcFrame work with the size asked for.
    m_rcClient = {0, 0, width, height};
    CalcFrame();
}

void cWindow::AddStyle(uint32_t bits)
{
    if (m_hWnd)
        SetWindowStyle(m_hWnd, GetWindowStyle(m_hWnd) | bits);
    // Reads the style back from the widget, so m_dwStyle and the frame sizes follow the change.
    RecalcLayout();
}

void cWindow::RemoveStyle(uint32_t bits)
{
    if (m_hWnd)
        SetWindowStyle(m_hWnd, GetWindowStyle(m_hWnd) & ~bits);
    RecalcLayout();
}

void cWindow::Show(int32_t show)
{
    ShowWindow(m_hWnd, show != 0);
}

void cWindow::Enable(int32_t enable)
{
    if (enable)
        RemoveStyle(WS_DISABLED);
    else
        AddStyle(WS_DISABLED);
}

// Screen coordinates in both cases: a top-level window gives the corner of its frame, a child the
// corner of its own area.
POINT cWindow::GetPos() const
{
    POINT p;
    if (m_hWnd) {
        QPoint at = m_hWnd->isWindow() ? m_hWnd->frameGeometry().topLeft() : m_hWnd->mapToGlobal(QPoint(0, 0));
        p.x = at.x();
        p.y = at.y();
    }
    return p;
}

// For a top-level window x and y are screen coordinates of the frame corner; for a child they are
// relative to its parent widget. They are stored after the move because a WM_MOVE sent during it
// writes the same fields.
void cWindow::MoveTo(int32_t x, int32_t y)
{
    if (m_hWnd && m_hWnd->isWindow())
        MoveFrameTo(m_hWnd, QPoint(x, y));
    else if (m_hWnd)
        m_hWnd->move(x, y);
    m_nPosX = x;
    m_nPosY = y;
    CalcFrame();
}

// A parent window decides the place first, then an owner control that has a widget, then the
// requested position. Centring uses client sizes: a window 300 wide over a parent 800 wide moves
// right by 400 - 150 = 250.
void cWindow::Place()
{
    int32_t x, y;
    auto centreOn = [this](const cWindow& other, int32_t& px, int32_t& py) {
        RECT client = other.GetClientRect();
        px += (client.right - client.left) / 2 - (m_rcClient.right - m_rcClient.left) / 2;
        py += (client.bottom - client.top) / 2 - (m_rcClient.bottom - m_rcClient.top) / 2;
    };
    if (m_pParentObject) {
        POINT p = m_pParentObject->GetPos();
        x = p.x;
        y = p.y;
        if (m_bCentre)
            centreOn(*m_pParentObject, x, y);
    } else if (m_pOwnerObject && m_pOwnerObject->m_hWnd) {
        QPoint p = m_pOwnerObject->m_hWnd->mapToGlobal(QPoint(0, 0));
        x = p.x();
        y = p.y();
        if (m_bCentre) {
            x += m_pOwnerObject->m_hWnd->width() / 2 - (m_rcClient.right - m_rcClient.left) / 2;
            y += m_pOwnerObject->m_hWnd->height() / 2 - (m_rcClient.bottom - m_rcClient.top) / 2;
        }
    } else {
        // -1000 in either coordinate means that no position was requested. With no owner window
        // either, the window stays where it is.
        if (m_nReqX == -1000 || m_nReqY == -1000) {
            // No place asked for: a window with an owner opens over it.
            if (m_hWnd && m_hParentWnd)
                CentreOver(m_hWnd, m_hParentWnd);
            return;
        }
        x = m_nReqX;
        y = m_nReqY;
    }
    QRect work = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                  : QRect(0, 0, 640, 480);
    int32_t width = m_rcWindowSize.right - m_rcWindowSize.left;
    int32_t height = m_rcWindowSize.bottom - m_rcWindowSize.top;
    int32_t right = work.x() + work.width();
    int32_t bottom = work.y() + work.height();
    // The right and bottom edges are corrected first and negative positions last, so a window
    // larger than the screen keeps its upper left corner in view. With a right limit of 1024, a
    // window 300 wide at x = 900 moves to 724.
    if (x + width > right)
        x = right - width;
    if (y + height > bottom)
        y = bottom - height;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    MoveTo(x, y);
}

RECT cWindow::GetClientRect() const
{
    if (!m_hWnd)
        return m_rcClient;
    return {0, 0, m_hWnd->width(), m_hWnd->height()};
}

void cWindow::GetMinMaxInfo(MINMAXINFO& info) const
{
    info.ptMinTrackSize.x = m_nMinWidth + m_nFrameLeft + m_nFrameRight;
    info.ptMinTrackSize.y = m_nMinHeight + m_nFrameTop + m_nFrameBottom;
    info.ptMaxTrackSize.x = m_nMaxWidth + m_nFrameLeft + m_nFrameRight;
    info.ptMaxTrackSize.y = m_nMaxHeight + m_nFrameTop + m_nFrameBottom;
}

// Only the pointer to the registered table is kept, so the table has to stay in place as long as
// this window uses it.
void cWindow::AddAccelerator(HWND target, int resourceId)
{
    HACCEL table = LoadAccelerators(resourceId);
    m_Accelerators.push_back({table, target});
}

void cWindow::AddButtons(const ToolButton* buttons, int count, const std::function<QIcon(int)>& icon)
{
    auto* toolbar = qobject_cast<QToolBar*>(m_hToolbar);
    if (!toolbar || !buttons)
        return;
    for (int i = 0; i < count; ++i) {
        if (buttons[i].fsStyle & TBSTYLE_SEP) {
            toolbar->addSeparator();
            continue;
        }
        // The icon is asked for only here, so separators need no picture. The action's objectName
        // is the command number, as with controls.
        QAction* action = toolbar->addAction(icon(buttons[i].iBitmap), QString());
        action->setObjectName(QString::number(buttons[i].idCommand));
        action->setCheckable(buttons[i].fsStyle & TBSTYLE_CHECK);
        action->setChecked(buttons[i].fsState & TBSTATE_CHECKED);
        action->setEnabled(buttons[i].fsState & TBSTATE_ENABLED);
        HWND window = m_hWnd;
        int command = buttons[i].idCommand;
        // The toolbar is the context object, so the connection ends with it. triggered comes from
        // the user and not from setChecked, so code can set a button's state without sending a
        // command.
        QObject::connect(action, &QAction::triggered, toolbar,
                         [window, command] { SendMessage(window, WM_COMMAND, MakeWParam(command, 0), 0); });
        AddToolTip(buttons[i], -1);
    }
}

void cWindow::AddStdToolButtons(const ToolButton* buttons, int count)
{
    AddButtons(buttons, count, StandardToolIcon);
}

void cWindow::AddToolButtons(const ToolButton* buttons, int count, const char* bitmapFile)
{
    // The strip holds one 16 x 15 image per button. Without the file the buttons show
    // their tooltip as text: a missing picture never stops a window.
    cBitmap strip;
    const bool present = bitmapFile && !ResolveProjectFile(bitmapFile).empty();
    if (!present)
        WriteLog("%s: no toolbar picture", bitmapFile ? bitmapFile : "");
    bool loaded = m_hToolbar && present && strip.Load(bitmapFile, 24, 0, 0, 0) != 0;
    // Counted before the new buttons are added, so that a toolbar filled in several calls gets
    // fallback texts only on the buttons of this call.
    const int first = m_hToolbar ? static_cast<int>(m_hToolbar->actions().size()) : 0;
    AddButtons(buttons, count, [&](int index) {
        // Images lie side by side in the strip: index 3 is cut from x = 48 to 63.
        return loaded ? QIcon(QPixmap::fromImage(strip.Image().copy(16 * index, 0, 16, 15))) : QIcon();
    });
    if (!loaded && m_hToolbar) {
        const QList<QAction*> actions = m_hToolbar->actions();
        for (int i = first; i < actions.size(); ++i)
            if (!actions[i]->isSeparator())
                actions[i]->setText(actions[i]->toolTip());
    }
}

// A negative index means the action added last, which is how AddButtons uses it. Other indexes
// count separators too, and one past the end is ignored.
void cWindow::AddToolTip(const ToolButton& button, int index)
{
    auto* toolbar = qobject_cast<QToolBar*>(m_hToolbar);
    if (!toolbar || toolbar->actions().isEmpty())
        return;
    QList<QAction*> actions = toolbar->actions();
    int at = index < 0 ? static_cast<int>(actions.size()) - 1 : index;
    if (at < actions.size())
        actions[at]->setToolTip(SjisToQString(button.text));
}

// Stores the mouse position relative to the drawing area. Outside it, nothing is updated unless
// force is set: with the area starting at y = 28, a mouse at y = 20 gives -8 and the result 0. The
// old button states then remain, so a release made outside is reported at the next update inside.
int32_t cWindow::UpdateMouse(int32_t force, int32_t flags)
{
    QPoint p = GetCursorPos();
    if (m_hWnd)
        p = m_hWnd->mapFromGlobal(p);
    int32_t x = p.x() - m_nDrawLeft;
    int32_t y = p.y() - m_nDrawTop;
    if (!force && (x < 0 || y < 0 || x >= m_nDrawWidth || y >= m_nDrawHeight))
        return 0;
    m_Mouse.x = x;
    m_Mouse.y = y;
    POINT at = GetPos();
    m_nPopupX = at.x + x;
    m_nPopupY = at.y + y + m_nFrameTop + m_nDrawTop;
    m_Mouse.Update(flags);
    return 1;
}

bool cWindow::IsActive() const
{
    if (!m_hWnd)
        return false;
    // Kind 2 is a page of a property sheet: the sheet must be the active window and this page the
    // one it shows.
    if (m_nKind == 2)
        return m_hSheetWnd && GetActiveWindow() == m_hSheetWnd && PropSheetCurrentPage(m_hSheetWnd) == m_hWnd;
    // Compares top-level windows, so a child window counts as active together with the window that
    // holds it.
    return GetActiveWindow() == m_hWnd->window();
}

// Arms itself at the first call that finds the right button up, and that call still returns 0. A
// right button held since before then therefore does not count as a click when it is released.
// Afterwards a right release counts only with the left button up and the window active.
int32_t cWindow::IsClickActive()
{
    if (!m_bInteractive)
        return 0;
    if (!m_bClickArmed) {
        if (!m_Mouse.rightDown)
            m_bClickArmed = 1;
        return 0;
    }
    return !m_Mouse.leftDown && m_Mouse.rightReleased && IsActive() ? 1 : 0;
}

// Opens at the place stored by the last successful UpdateMouse, even if the mouse has moved since.
// exec returns only once the menu has closed.
void cWindow::TrackPopup(QMenu* menu)
{
    if (menu)
        menu->exec(QPoint(m_nPopupX, m_nPopupY));
}

void cWindow::CheckMenu(int id, int32_t check)
{
    if (!m_hMenu)
        return;
    // Several actions may carry the same number, for instance in different submenus, and all of
    // them are kept in step.
    for (QAction* action : m_hMenu->findChildren<QAction*>(QString::number(id))) {
        action->setCheckable(true);
        action->setChecked(check != 0);
    }
}

int32_t cWindow::IsShiftDown()
{
    // Either source is enough: the state Qt reports, or the one from the key filter, which tests
    // can set.
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) || IsAsyncKeyDown(VK_SHIFT) ? 1 : 0;
}

LRESULT cWindow::WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Each message but the last one takes over its sender as the window. WM_DESTROY must not, or
    // the object would adopt a widget that is going away.
    if (message != WM_DESTROY)
        m_hWnd = window;
    if (message == WM_COMMAND) {
        // OnCommand may run a modal dialog with its own event loop. Commands that arrive meanwhile
        // are dropped with 0, and the flag is cleared only when the first one returns.
        if (m_bCommandBusy)
            return 0;
        m_bCommandBusy = 1;
    }
    if (m_bMessageDump && message != WM_GETTEXT)
        WriteECLogF("%s | msg:%s | wp:%u(%u,%u) | lp:%d(%d,%d)", m_strTitle.c_str(), GetMessageName(message),
                    static_cast<unsigned>(wParam), HiWord(wParam), LoWord(wParam), static_cast<int>(lParam),
                    static_cast<int>(static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam)))),
                    static_cast<int>(static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam)))));
    // Runs before the handlers so that they find m_Mouse current. A press therefore shows as
    // pressed only until the next message that updates it.
    if (message != WM_DESTROY)
        UpdateMouse(0, 7);

    switch (message) {
    case WM_DESTROY:
        // The late end of an earlier widget must not clear the handle of one attached since.
        if (m_hWnd == window)
            m_hWnd = nullptr;
        return 1;
    case WM_MOVE:
        if (window && window->isWindow()) {
            m_nPosX = window->x();
            m_nPosY = window->y();
        }
        return 1;
    case WM_SIZE:
        // The bars below are placed from m_rcClient, m_nDrawTop and m_nDrawWidth, so these must be
        // brought up to date first.
        RecalcLayout();
        if (m_hMenu && m_bMenuBar && !m_hMenu->isWindow())
            m_hMenu->setGeometry(0, 0, m_rcClient.right, MenuBarHeight());
        // The height left between the menu bar and the drawing area is that of the toolbar rows:
        // two rows of 28 give 56.
        if (m_hToolbar)
            m_hToolbar->setGeometry(0, MenuBarHeight(), m_rcClient.right, m_nDrawTop - MenuBarHeight());
        if (m_hStatusBar)
            m_hStatusBar->setGeometry(0, m_rcClient.bottom - StatusBarHeight, m_nDrawWidth, StatusBarHeight);
        return 1;
    case WM_PAINT: {
        if (!window)
            return 1;
        QPainter painter(window);
        // The painter lives only for this call, so drawing code can use m_pPainter inside OnPaint
        // and finds it null at other times.
        m_pPainter = &painter;
        OnPaint();
        m_pPainter = nullptr;
        return 1;
    }
    case WM_GETMINMAXINFO:
        if (lParam)
            GetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
        return 1;
    case WM_COMMAND:
        OnCommand(wParam, lParam);
        m_bCommandBusy = 0;
        return 1;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); return 1;
    case WM_LBUTTONDOWN: OnLButtonDown(wParam, lParam); return 1;
    case WM_LBUTTONUP: OnLButtonUp(wParam, lParam); return 1;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(wParam, lParam); return 1;
    case WM_RBUTTONDOWN: OnRButtonDown(wParam, lParam); return 1;
    case WM_RBUTTONUP: OnRButtonUp(wParam, lParam); return 1;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(wParam, lParam); return 1;
    case WM_ACTIVATEAPP: return 1;
    // 0 tells the sender that the message was not handled. WM_CLOSE ends here unless a derived
    // class takes it, and closeEvent then cancels or deletes the window.
    default: return 0;
    }
}

// Tries the window's own frame, then that of another visible top-level window, then the last one
// seen, and at last the system metrics. This gives a usable estimate for a window that has not
// been shown yet.
QMargins FrameMarginsOf(const QWidget* window)
{
    const auto framed = [](const QWidget* w) {
        const QRect outer = w->frameGeometry(), inner = w->geometry();
        const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                               outer.bottom() - inner.bottom());
        // A negative side means that the two rectangles do not fit together; the window then
        // counts as having no frame.
        const bool whole = margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 && margins.bottom() >= 0;
        return whole ? margins : QMargins();
    };
    // The last frame seen stands in while no shown window has one (all hidden for a sheet).
    static QMargins seen;
    if (window && !framed(window).isNull())
        return seen = framed(window);
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->isVisible() && !framed(other).isNull())
            return seen = framed(other);
    if (!seen.isNull())
        return seen;
    const int32_t border = GetSystemMetrics(SM_CXFRAME);
    return QMargins(border, GetSystemMetrics(SM_CYCAPTION) + border, border, border);
}

QRect OuterRectOf(const QWidget* window)
{
    return window->geometry().marginsAdded(FrameMarginsOf(window));
}

void MoveFrameTo(QWidget* window, QPoint corner)
{
    // Qt places a window that has no native window yet by its frame, and one that has by
    // its client area until the window system has framed it.
    const bool unframed =
        window->testAttribute(Qt::WA_WState_Created) && window->frameGeometry() == window->geometry();
    // With a frame 4 wide at the left and 28 high at the top, a corner of (100, 100) needs the
    // client area at (104, 128). In the other cases move() itself takes the frame corner.
    const QMargins margins = unframed ? FrameMarginsOf(window) : QMargins();
    window->move(corner + QPoint(margins.left(), margins.top()));
}

// Centres by outer rectangles, over the owner's top-level window or, with a null owner, over the
// free screen area.
void CentreOver(QWidget* window, const QWidget* owner)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    const QRect outer = OuterRectOf(window);
    const QPoint centre = owner ? OuterRectOf(owner->window()).center() : work.center();
    int x = centre.x() - outer.width() / 2, y = centre.y() - outer.height() / 2;
    // The lower bound is applied last, so a window wider than the screen starts at its left edge.
    // right() is inclusive, hence the + 1.
    x = std::max(std::min(x, work.right() + 1 - outer.width()), work.left());
    y = std::max(std::min(y, work.bottom() + 1 - outer.height()), work.top());
    MoveFrameTo(window, QPoint(x, y));
}

// Prefers the right side and takes the left only if the window does not fit at the right but does
// there. On a screen 1024 wide, a window 200 wide beside an owner from 600 to 899 would end at
// 1100, so it goes to 400. If neither side has room it is pushed inside the screen and may cover
// the owner. The owner must not be null.
void PlaceBeside(QWidget* window, const QWidget* owner, int32_t below)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    const QRect outer = OuterRectOf(window), next = OuterRectOf(owner->window());
    int x = next.right() + 1;
    if (x + outer.width() > work.right() + 1 && next.left() - outer.width() >= work.left())
        x = next.left() - outer.width();
    x = std::max(std::min(x, work.right() + 1 - outer.width()), work.left());
    const int y = std::max(std::min(next.top() + below, work.bottom() + 1 - outer.height()), work.top());
    MoveFrameTo(window, QPoint(x, y));
}

void BuildControlsInsideScreen(QWidget* window, const DialogTemplate& layout)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    const QSize size(layout.width, layout.height);
    const QSize room = work.size().shrunkBy(FrameMarginsOf(window));
    // A child window, or a table that fits inside the frame, is built directly. In both branches
    // the window itself is the one notified, so its commands arrive the same way.
    if (!window->isWindow() || (size.width() <= room.width() && size.height() <= room.height())) {
        BuildControls(window, layout, window);
        return;
    }
    // Has no parent at first; setWidget below hands it to the scroll area.
    auto* page = new QWidget;
    BuildControls(page, layout, window);
    // The push buttons below every other control stay in sight under the part that scrolls.
    QList<QWidget*> row;
    int above = 0;  // the bottom of the other controls
    for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QPushButton*>(control))
            row.push_back(control);
        else
            above = std::max(above, control->geometry().bottom() + 1);
    // Only buttons that start below every other control are kept; one beside a list, for example,
    // scrolls with the list.
    row.removeIf([above](const QWidget* button) { return button->y() < above; });
    // The strip takes everything below the other controls. With a table 500 high whose controls
    // end at 460, the page is 460 high and the strip 40; a button at y = 466 moves to y = 6 in the
    // strip.
    const int pinned = row.isEmpty() ? 0 : std::max(size.height() - above, 0);
    page->setFixedSize(size.width(), size.height() - pinned);

    auto* layoutOfWindow = new QVBoxLayout(window);
    layoutOfWindow->setContentsMargins(0, 0, 0, 0);
    layoutOfWindow->setSpacing(0);
    auto* scroller = new QScrollArea(window);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(page);
    layoutOfWindow->addWidget(scroller, 1);
    if (pinned) {
        auto* strip = new ButtonStrip(window, size.width());
        strip->setFixedHeight(pinned);
        for (QWidget* button : row) {
            // setParent hides a widget, so its own hidden state is read before and restored after.
            // The button is moved before Add, which records its place.
            const bool shown = !button->isHidden();
            button->setParent(strip);
            button->move(button->x(), button->y() - (size.height() - pinned));
            button->setVisible(shown);
            strip->Add(button);
        }
        layoutOfWindow->addWidget(strip);
    }
    // Room for the bar across the side that does not scroll, where the screen has it.
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QSize fitted = size;
    // A table that is too high gets a vertical bar, which takes width, and the reverse for one too
    // wide. With a bar of 15, a 400 x 900 table in a room of 1000 x 700 gives a window of 415 x
    // 700.
    if (size.height() > room.height())
        fitted.rwidth() += bar;
    if (size.width() > room.width())
        fitted.rheight() += bar;
    window->resize(fitted.boundedTo(room));
}

namespace {

// Shows a window again at once when the window manager minimised it all the same.
class ComesBackWhenMinimised : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowStateChange && window && window->isMinimized())
            QTimer::singleShot(0, window, [window] {
                window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
                window->show();
                window->raise();
                window->activateWindow();
            });
        // The event is only watched; the window still receives it and reports the minimising as
        // usual.
        return false;
    }
};

}  // namespace

void ShowOnlyCloseButton(QWidget* window)
{
    // A utility window (_NET_WM_WINDOW_TYPE_UTILITY) is one that window managers neither
    // minimise nor maximise; the hints ask the same of those that read only them. One that
    // offers minimise all the same gets the window back at once.
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ComeBackWhenMinimised(window);
}

void KeepAboveOwner(QWidget* window, QWidget* owner)
{
    if (!window || !owner || !window->isWindow())
        return;
    // windowHandle() is null until a native window exists, and winId() creates one. Without it
    // there would be nothing to join.
    window->winId();  // the native windows the hint joins
    owner->window()->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTransientParent(owner->window()->windowHandle());
}

void ComeBackWhenMinimised(QWidget* window)
{
    const QObjectList& children = window->children();
    // The filter is a child of the window, so it goes with it and can be found here again; a
    // second one would restore the window twice. dynamic_cast is used because the class has no
    // Q_OBJECT, which qobject_cast needs.
    if (std::none_of(children.begin(), children.end(),
                     [](const QObject* child) { return dynamic_cast<const ComesBackWhenMinimised*>(child); }))
        window->installEventFilter(new ComesBackWhenMinimised(window));
}
