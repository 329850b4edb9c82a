/*
 * Ties dialog controls to program data over Qt widgets. Attach finds the widget by its id in the
 * owner's window, and the other methods work through the handles it stores, so it has to run
 * first. A text field checks each reported change against the last accepted text, while its bound
 * string is written when CtrlToData runs. A scroll bar control passes its calls to its own widget
 * or to a bar of another window, as its descriptor says.
 */
#include "Ctrl.h"

#include <QMouseEvent>

#include <cstdarg>
#include <cstdio>

void cCtrl::Enable(int32_t enable)
{
    EnableWindow(m_hWnd, enable != 0);
}

void cCtrl::Attach(cWindow* owner, uint16_t id)
{
    m_pOwner = owner;
    m_hOwnerWnd = owner ? owner->m_hWnd : nullptr;
    m_wId = id;
    m_hWnd = GetDlgItem(m_hOwnerWnd, id);
    StorePos();
}

void cCtrl::StorePos()
{
    if (!m_hWnd)
        return;
    QPoint screen = m_hWnd->mapToGlobal(QPoint(0, 0));
    m_nScreenLeft = screen.x();
    m_nScreenTop = screen.y();
    if (m_hOwnerWnd) {
        // The position within the owner's client area.
        QPoint client = m_hWnd->mapTo(m_hOwnerWnd, QPoint(0, 0));
        m_nX = client.x();
        m_nY = client.y();
    }
}

// StorePos runs first so that the control keeps its present place and only its size changes.
// setGeometry counts from the parent widget while m_nX and m_nY count from the owner, so the point
// is converted for a control nested in another widget.
void cCtrl::Resize(int32_t width, int32_t height)
{
    if (!m_hWnd)
        return;
    StorePos();
    QPoint at(m_nX, m_nY);
    if (m_hOwnerWnd && m_hWnd->parentWidget() && m_hWnd->parentWidget() != m_hOwnerWnd)
        at = m_hWnd->parentWidget()->mapFrom(m_hOwnerWnd, at);
    m_hWnd->setGeometry(at.x(), at.y(), width, height);
}

bool cCtrl::HitTest(POINT screen) const
{
    if (!m_hWnd)
        return false;
    QPoint topLeft = m_hWnd->mapToGlobal(QPoint(0, 0));
    return screen.x >= topLeft.x() && screen.x <= topLeft.x() + m_hWnd->width() && screen.y >= topLeft.y() &&
           screen.y <= topLeft.y() + m_hWnd->height();
}

void cCtrl::Show(int32_t show)
{
    ShowWindow(m_hWnd, show != 0);
}

void cCtrl::RemoveStyle(uint32_t bits)
{
    if (m_hWnd)
        SetWindowStyle(m_hWnd, GetWindowStyle(m_hWnd) & ~bits);
}

// True only when all the given bits are set, which matters for a style made of several bits, such
// as WS_CAPTION.
bool cCtrl::HasStyle(uint32_t bits) const
{
    return (GetWindowStyle(m_hWnd) & bits) == bits;
}

bool cCtrl::IsEnabled() const
{
    return !(GetWindowStyle(m_hWnd) & WS_DISABLED);
}

void cCtrl::SetTextString(const std::string& text)
{
    SetDlgItemString(m_hOwnerWnd, m_wId, text);
}

void cCtrl::SetText(const char* text)
{
    SetWindowTextSjis(m_hWnd, text ? text : "");
}

void cCtrl::SetTextF(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    SetText(buffer);
}

// One byte of `maximum` is set aside as for a terminator. With maximum 6 the limit is 5, so three
// double-byte characters (6 bytes) are cut to two (4 bytes) rather than through the third.
void GetDlgItemString(HWND window, int id, std::string& text, int maximum)
{
    std::string value = GetWindowTextSjis(GetDlgItem(window, id));
    size_t limit = static_cast<size_t>(std::clamp(maximum - 1, 0, 5119));
    if (value.size() > limit) {
        // Cut on a character boundary.
        size_t end = 0;
        while (end < value.size()) {
            size_t width = IsDoubleByteChar(value.c_str() + end) ? 2 : 1;
            if (end + width > limit)
                break;
            end += width;
        }
        value.resize(end);
    }
    text = value;
}

void SetDlgItemString(HWND window, int id, const std::string& text)
{
    SetWindowTextSjis(GetDlgItem(window, id), text);
}

TextFieldLimits cCtrlText::Limits() const
{
    TextFieldLimits limits;
    limits.maxLength = m_nMaxLength;
    limits.lineWidth = m_nLineWidth;
    limits.lineCount = m_nLineCount;
    limits.doubleByte = m_bDoubleByte != 0;
    return limits;
}

// Zero limits in the binding take the defaults. m_strPrevious must hold the text before OnChange
// runs, as that is what the check compares with; m_bAttaching tells the check that this is the
// first fill and leaves the selection alone.
void cCtrlText::Attach(cWindow* owner, const TextBinding& binding)
{
    cCtrl::Attach(owner, binding.id);
    m_pString = binding.target;
    m_nMaxLength = binding.maxLength ? binding.maxLength : 4096;
    m_nLineWidth = binding.lineWidth ? binding.lineWidth : 1024;
    m_nLineCount = binding.lineCount ? binding.lineCount : 32;
    m_bDoubleByte = binding.doubleByte;
    for (int i = 0; i < 4; ++i)
        m_nKept[i] = binding.kept[i];
    std::string text = m_pString ? *m_pString : std::string();
    SetDlgItemString(m_hOwnerWnd, m_wId, text);
    m_strPrevious = text;
    m_bAttaching = 1;
    OnChange();
    m_bAttaching = 0;
}

void cCtrlText::DataToCtrl()
{
    SetDlgItemString(m_hOwnerWnd, m_wId, m_pString ? *m_pString : std::string());
}

void cCtrlText::CtrlToData()
{
    // The 1 added makes up for the byte GetDlgItemString sets aside, so a text of exactly the
    // limit is read whole.
    if (m_pString)
        GetDlgItemString(m_hOwnerWnd, m_wId, *m_pString, TextFieldReadLimit(Limits()) + 1);
}

// Reads the field, lets CheckTextChange accept or correct it, and writes the outcome back. m_bBusy
// turns away a change reported by that write, which would otherwise start the check again from
// inside itself.
void cCtrlText::OnChange()
{
    if (m_bBusy)
        return;
    m_bBusy = 1;
    TextFieldState current;
    GetDlgItemString(m_hOwnerWnd, m_wId, current.text, TextFieldReadLimit(Limits()) + 1);
    GetEditSelection(m_hWnd, current.selStart, current.selEnd);
    m_nSelStart = current.selStart;
    m_nSelEnd = current.selEnd;
    TextFieldState result =
        CheckTextChange(m_strPrevious, current, Limits(), IsAsyncKeyDown(VK_BACK), m_bAttaching != 0);
    SetDlgItemString(m_hOwnerWnd, m_wId, result.text);
    if (!m_bAttaching)
        SetEditSelection(m_hWnd, result.selStart, result.selEnd);
    m_strPrevious = result.text;
    m_bBusy = 0;
}

namespace {

// Swallows right-button releases (and the context menu they would open) on a scroll bar.
class RightClickEater : public QObject {
public:
    using QObject::QObject;
    // Returning true keeps the event from the bar. The type is tested before the cast because only
    // mouse events have a button.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu)
            return true;
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress)
            return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        return false;
    }
};

}  // namespace

// The owner's handle is read through the pointer at each call, so a window recreated there is
// followed; the variable pointed to must outlive its use here.
HWND cCtrlScroll::BarWindow() const
{
    return m_pOwnerWnd ? *m_pOwnerWnd : m_hWnd;
}

int cCtrlScroll::BarKind() const
{
    return m_pOwnerWnd ? m_nBar : SB_CTL;
}

void cCtrlScroll::Attach(cWindow* dialog, const ScrollDescriptor& descriptor)
{
    cCtrl::Attach(dialog, descriptor.id);
    m_pOwnerWnd = descriptor.ownerWindow;
    m_nBar = descriptor.bar;
    m_nValue = descriptor.value;
    m_nMin = descriptor.minimum;
    m_nMax = descriptor.maximum;
    m_nPage = descriptor.page;
    m_bRedraw = descriptor.redraw;
    SetScrollRange(BarWindow(), BarKind(), m_nMin, m_nMax);
    SetScrollPage(BarWindow(), BarKind(), m_nPage);
    if (m_hWnd) {
        SetProp(m_hWnd, "CTRL_SCROLL_CLASS", this);
        // The filter is a child of the widget, so Qt deletes the two together.
        m_hWnd->installEventFilter(new RightClickEater(m_hWnd));
    }
}

int32_t cCtrlScroll::GetPos() const
{
    return GetScrollPos(BarWindow(), BarKind());
}

void cCtrlScroll::SetRange(int32_t minimum, int32_t maximum)
{
    m_nMin = minimum;
    m_nMax = maximum;
    SetScrollRange(BarWindow(), BarKind(), minimum, maximum);
}

void cCtrlScroll::SetPage(int32_t page)
{
    m_nPage = page;
    SetScrollPage(BarWindow(), BarKind(), page);
}

// Reads the position back, since the bar may not take the one asked for at the end of its range.
int32_t cCtrlScroll::ScrollBy(int32_t delta)
{
    SetScrollPos(BarWindow(), BarKind(), GetPos() + delta);
    return GetPos();
}

void cCtrlScroll::SetPos(int32_t position)
{
    SetScrollPos(BarWindow(), BarKind(), position);
}

int32_t cCtrlScroll::NewPos(int32_t delta)
{
    int32_t old = GetScrollPos(m_hWnd, SB_CTL);
    SetScrollPos(m_hWnd, SB_CTL, old + delta);
    return GetScrollPos(m_hWnd, SB_CTL) != old ? 1 : 0;
}
