/*
 * Opens dialogs from numbered templates in three ways: modal, modeless, or as a page inside a
 * container. All three go through BuildWindow, which makes the widgets, attaches this object and
 * sends WM_INITDIALOG, whose handler rebuilds the control list and sets up scroll bars and the
 * keyboard hook. Messages then pass through the base class first and DialogProc second, which
 * hands them on to the controls in m_Controls. The open flags decide whether the registry's
 * windows are hidden or disabled meanwhile, and WM_DESTROY brings them back.
 */
#include "Dialog.h"

#include "PropSheet.h"
#include "framework/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QScrollBar>

// Shared by all dialogs and read in OnInitDialog, so a change affects dialogs opened afterwards.
uint16_t cDialog::HScrollId = 1008;
uint16_t cDialog::VScrollId = 1009;

namespace {
// One count for each edge, shared by all dialogs, of the DragScroll calls made with the pointer
// beyond that edge.
int32_t g_dragTicks[4] = {0, 0, 0, 0};  // left, top, right, bottom
}

// The cast picks the base constructor that takes a window; a bare nullptr would fit the one taking
// a control as well.
cDialog::cDialog(uint16_t templateId, cDialog* parent, int32_t kind, cWindowRegistry* registry)
    : cWindow(static_cast<cWindow*>(nullptr), 0)
{
    m_nKind = kind;
    Setup(templateId, parent, registry);
}

cDialog::cDialog(uint16_t templateId, cDialog* parent, int32_t kind, cWindowRegistry* registry, cCtrl* owner,
                 int32_t centre)
    : cWindow(owner, centre)
{
    m_nKind = kind;
    Setup(templateId, parent, registry);
}

// Destroy deals with a modeless dialog that is still open. Whatever window is left after that is
// detached before it is deleted, with its handle kept in a local so that the delete does not
// depend on m_hWnd.
cDialog::~cDialog()
{
    Destroy();
    // A window whose widget went first (a page of a closed sheet) leaves the registry too.
    if (m_pRegistryEntry && m_pWindowRegistry)
        m_pWindowRegistry->RemoveDialog(this);
    m_pRegistryEntry = nullptr;
    if (m_hWnd) {
        HWND window = m_hWnd;
        DetachWidget();
        delete window;
    }
}

// Closes a modeless dialog while the object is still whole, derived parts included. The
// destructor's own call to Destroy then finds no window and returns.
void DialogDeleter::operator()(cDialog* dialog) const
{
    if (!dialog)
        return;
    dialog->Destroy();
    delete dialog;
}

void cDialog::Setup(uint16_t templateId, cDialog* parent, cWindowRegistry* registry)
{
    m_pParentDialog = parent;
    m_bAttached = 0;
    // The parent's handle is taken at this moment, so a parent whose window is not open yet counts
    // as none.
    cWindow::Setup(templateId, parent ? parent->m_hWnd : nullptr, registry);
}

void cDialog::SetDialogScrollIds(uint16_t horizontal, uint16_t vertical)
{
    HScrollId = horizontal;
    VScrollId = vertical;
}

void cDialog::ReportResourceShortage()
{
    DebugMesBoxF("\x83V\x83X\x83""e\x83\x80\x83\x8A\x83\\\x81[\x83X\x95s\x91\xAB\x82\xC5\x82\xB7\x81I");  // システムリソース不足です！
    Beep();
    RequestFatalClose();
}

HWND cDialog::BuildWindow(HWND parent, bool dialog)
{
    const DialogTemplate* layout = FindDialogTemplate(m_wTemplateId);
    if (!layout)
        return nullptr;
    HWND window = CreateHostWindow(parent, dialog);
    if (!dialog)
        window->setParent(parent);
    window->setObjectName(QString::number(m_wTemplateId));
    window->setWindowTitle(SjisToQString(layout->caption));
    window->resize(layout->width, layout->height);
    SetWindowStyle(window, layout->style);
    // A dialog without a caption has no title bar: the window manager leaves it bare and
    // the dialog draws its frame. A modal one of fixed size has a close button only.
    if (dialog && (layout->style & WS_CAPTION) != WS_CAPTION)
        window->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    else if (dialog && !m_bModeless && HasFixedSize(layout->style))
        ShowOnlyCloseButton(window);
    // A dialog up in place of the hidden others is never minimised out of reach.
    if (dialog && (m_nOpenFlags & 2))
        ComeBackWhenMinimised(window);
    BuildControlsInsideScreen(window, *layout);
    AttachWidget(window);
    // Sent last because OnInitDialog looks up the scroll bars among the controls and works on the
    // attached window.
    SendMessage(window, WM_INITDIALOG, 0, 0);
    return window;
}

// A limit counts only when its right member is above 0, so a dialog without a sizing border and
// with both limits at 0 is of fixed size.
bool cDialog::HasFixedSize(uint32_t style) const
{
    return !(style & WS_THICKFRAME) && m_rcMinSize.right <= 0 && m_rcMaxSize.right <= 0;
}

// The flags are bits: 2 hides, 4 disables, and 6 does both. RestoreOwners reads the same
// m_nOpenFlags, so they must not change while the dialog is up.
void cDialog::HideOrDisableOwners()
{
    if (!m_pWindowRegistry)
        return;
    if (m_nOpenFlags & 2)
        m_pWindowRegistry->ShowAll(0);
    if (m_nOpenFlags & 4)
        m_pWindowRegistry->EnableAll(0);
}

void cDialog::RestoreOwners()
{
    if (!m_pWindowRegistry)
        return;
    if (m_nOpenFlags & 2)
        m_pWindowRegistry->ShowAll(1);
    if (m_nOpenFlags & 4)
        m_pWindowRegistry->EnableAll(1);
}

// Blocks until the dialog is closed and returns the result given to Close, or -1 when no window
// could be built. A call while the window is already open returns 0 at once.
int32_t cDialog::DoModal(int32_t flags)
{
    if (m_hWnd)
        return 0;
    Close(0);
    m_bModeless = 0;
    m_nOpenFlags = flags;
    HideOrDisableOwners();
    HWND window = BuildWindow(m_hParentWnd, true);
    if (window) {
        auto* dialog = static_cast<QDialog*>(window);
        dialog->setModal(true);
        // Without a sizing border (and sizes of its own) the dialog keeps the size it was
        // laid out in: the window manager offers no maximise for it either.
        if (HasFixedSize(GetWindowStyle(window)))
            dialog->setFixedSize(dialog->size());
        // When the handle no longer matches, the widget was let go during its setup and there is
        // nothing to run.
        if (m_hWnd == window)
            dialog->exec();
        delete window;  // WM_DESTROY brings the owners back
    } else {
        m_nResult = -1;
    }
    m_hWnd = nullptr;
    // Needed here too for a failed build, where no window existed to send WM_DESTROY.
    RestoreOwners();
    return m_nResult;
}

void cDialog::Create(int32_t flags, int32_t show)
{
    Close(0);
    // Close ends an earlier modeless window at once, but a running modal one keeps its handle
    // until DoModal returns, so it cannot be replaced from here.
    if (m_hWnd)
        return;
    m_bModeless = 1;
    m_nOpenFlags = flags;
    // Comes before BuildWindow because OnInitDialog adds this dialog to the registry, and it must
    // not be hidden or disabled along with the others.
    HideOrDisableOwners();
    if (!BuildWindow(m_hParentWnd, true)) {
        if (m_pWindowRegistry && (m_nOpenFlags & 4))
            m_pWindowRegistry->EnableAll(1);
        ReportResourceShortage();
        return;
    }
    Show(show);
}

// Makes a child of the container instead of a window of its own, leaving the open flags and
// m_bModeless as they are.
void cDialog::CreatePage(HWND container)
{
    if (m_hWnd)
        return;
    BuildWindow(container, false);
}

// Stores the result and empties the control list even without a window. A modeless window is
// destroyed on the spot; for a modal one done() only ends the loop in DoModal, which then deletes
// the widget.
void cDialog::Close(int32_t result)
{
    m_nResult = result;
    m_Controls.clear();
    if (!m_hWnd)
        return;
    if (m_bModeless) {
        DestroyWindow(m_hWnd);  // WM_DESTROY clears the handle
        m_hWnd = nullptr;
    } else if (auto* dialog = qobject_cast<QDialog*>(m_hWnd)) {
        dialog->done(result);
    }
}

void cDialog::Destroy()
{
    if (!m_bModeless || !m_hWnd)
        return;
    Close(0);
    // Cleared so that the destructor does not remove the dialog from the registry a second time.
    m_pRegistryEntry = nullptr;
    if (!m_pWindowRegistry || !m_pWindowRegistry->RemoveDialog(this))
        ErrMesBoxF("\x83""E\x83""C\x83\x93\x83h\x83""E\x82\xCC\x94j\x8A\xFC\x82\xC9\x8E\xB8\x94s\x81I");  // ウインドウの破棄に失敗！
}

void cDialog::DataToControls()
{
    for (cCtrl* control : m_Controls)
        control->DataToCtrl();
}

// Leaves out the control being edited, so that its text and caret are not overwritten by its own
// change. Controls are compared by id, and null refreshes them all.
void cDialog::DataToControlsExcept(const cCtrl* control)
{
    for (cCtrl* other : m_Controls)
        if (!control || other->m_wId != control->m_wId)
            other->DataToCtrl();
}

void cDialog::OnDataChanged(int32_t)
{
    DataToControls();
}

void cDialog::OnControlChanged(const cCtrl* control)
{
    DataToControlsExcept(control);
}

void cDialog::ControlsToData()
{
    for (cCtrl* control : m_Controls)
        control->CtrlToData();
}

// Returns the id of the control whose data changed, or 0 when the notification is not a change.
// The low word holds the id and the high word the code: 0x040003E9 is EN_UPDATE (0x0400) from
// control 1001, which counts if that control is of kind 2 or 3.
uint16_t cDialog::GetChangedControlId(WPARAM wParam) const
{
    uint32_t id = LoWord(wParam);
    uint32_t code = HiWord(wParam);
    for (const cCtrl* control : m_Controls) {
        if (control->m_wId != id)
            continue;
        bool change = (control->m_nKind == 1 && code == 0) ||
                      ((control->m_nKind == 2 || control->m_nKind == 3) && code == EN_UPDATE) ||
                      control->m_nKind == 5 || (control->m_nKind == 7 && code == CBN_SELCHANGE);
        if (change)
            return control->m_wId;
    }
    return 0;
}

// Gives the notification to the first control with a matching id, kind and code. Afterwards all
// lists are refreshed, whichever control sent the command.
void cDialog::OnCommand(WPARAM wParam, LPARAM)
{
    uint32_t id = LoWord(wParam);
    uint32_t code = HiWord(wParam);
    for (cCtrl* control : m_Controls) {
        if (control->m_wId != id)
            continue;
        int32_t kind = control->m_nKind;
        if ((kind == 2 || kind == 3) && code == EN_UPDATE) {
            control->OnChange();
            break;
        }
        if ((kind == 2 || kind == 3) && code == EN_KILLFOCUS) {
            control->OnKillFocus();
            break;
        }
        if ((kind == 7 && code == CBN_SELCHANGE) || (kind == 8 && code == LBN_SELCHANGE)) {
            control->OnChange();
            break;
        }
        if (kind == 8 && code == LBN_KILLFOCUS) {
            control->OnKillFocus();
            break;
        }
    }
    for (cCtrl* control : m_Controls)
        if (control->m_nKind == 8) {
            // Qt paints nothing of the list until updates are enabled again, which this loop
            // leaves to RefreshAfterCommand.
            if (control->m_hWnd)
                control->m_hWnd->setUpdatesEnabled(false);
            control->RefreshAfterCommand();
        }
}

void cDialog::RedrawList()
{
    for (cCtrl* control : m_Controls)
        if (control->m_nKind == 8)
            control->RedrawRows();
}

// The bars lie just outside the drawing area. With the area at 10, 20 and 300 by 200 in size, the
// horizontal bar starts at y 220 and the vertical one at x 310. WM_SIZE can come before a bar is
// attached, hence the handle tests.
void cDialog::PlaceScrollBars()
{
    if ((m_nScrollBarFlags & 1) && m_HScroll.m_hWnd)
        m_HScroll.m_hWnd->setGeometry(m_nDrawLeft, m_nDrawTop + m_nDrawHeight, m_nDrawWidth,
                                      GetSystemMetrics(SM_CYHSCROLL));
    if ((m_nScrollBarFlags & 2) && m_VScroll.m_hWnd)
        m_VScroll.m_hWnd->setGeometry(m_nDrawLeft + m_nDrawWidth, m_nDrawTop, GetSystemMetrics(SM_CXVSCROLL),
                                      m_nDrawHeight);
}

void cDialog::OnInitDialog()
{
    m_Controls.clear();
    if (m_bModeless && m_pWindowRegistry) {
        m_pRegistryEntry = this;
        m_pWindowRegistry->AddDialog(this);
    }
    if (!m_bAttached) {
        SetProp(m_hWnd, "DLG_CLASS", this);
        m_bAttached = 1;
    }
    RecalcLayout();
    if (m_rcInitClient.right > 0)
        SetClientSize(m_rcInitClient.right, m_rcInitClient.bottom);
    if (m_nScrollBarFlags & 1) {
        m_HScrollDesc.id = HScrollId;
        m_HScroll.Attach(this, m_HScrollDesc);
        // The range starts empty, so the bar has nowhere to move until a real range is set.
        m_HScroll.SetRange(0, 0);
        m_Controls.push_back(&m_HScroll);
        PlaceScrollBars();
        SetScrollPos(m_HScroll.m_hWnd, SB_CTL, 0);
    }
    if (m_nScrollBarFlags & 2) {
        m_VScrollDesc.id = VScrollId;
        m_VScroll.Attach(this, m_VScrollDesc);
        m_VScroll.SetRange(0, 0);
        m_Controls.push_back(&m_VScroll);
        PlaceScrollBars();
        SetScrollPos(m_VScroll.m_hWnd, SB_CTL, 0);
    }
    // Only a top-level window is placed; a page stays where its container puts it.
    if (m_hWnd && m_hWnd->isWindow())
        Place();
    if (!m_Hook.KeyboardHook(m_hWnd->window(), m_bModeless))
        ErrMesBoxF("KeyboardHook\x82\xC9\x8E\xB8\x94s!");  // KeyboardHookに失敗!
    UpdateMouse(0, 7);
    m_MouseAtOpen = m_Mouse;
    // A right button already down when the dialog opens leaves clicks unarmed, so that press is
    // not mistaken for one made in this dialog.
    m_bClickArmed = m_Mouse.rightDown ? 0 : 1;
}

// Returns 1 when the bar really moved. The new position is not limited here but read back: a line
// up at minimum 0 asks for -1, the bar stays at 0, and the result is 0, which saves the caller a
// repaint.
int32_t cDialog::ScrollOwnBar(cCtrlScroll& bar, uint32_t request, int32_t track)
{
    ScrollInfo info = GetScrollInfo(bar.m_hWnd, SB_CTL);
    int32_t position = info.position;
    switch (request) {
    case SB_LINEUP: position -= 1; break;
    case SB_LINEDOWN: position += 1; break;
    case SB_PAGEUP: position -= info.page; break;
    case SB_PAGEDOWN: position += info.page; break;
    case SB_THUMBTRACK: position = track; break;
    case SB_TOP: position = info.minimum; break;
    case SB_BOTTOM: position = info.maximum; break;
    default: break;
    }
    SetScrollPos(bar.m_hWnd, SB_CTL, position);
    return GetScrollPos(bar.m_hWnd, SB_CTL) != info.position;
}

LRESULT cDialog::WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return DialogProc(window, message, wParam, lParam);
}

// The base class handles each message first, and its result is returned whatever the switch does.
// Focus that lands on a scroll bar of an interactive dialog is passed to the page picture.
LRESULT cDialog::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = cWindow::WindowProc(window, message, wParam, lParam);
    if (m_bInteractive && m_PagePicture.m_hWnd) {
        HWND focus = GetFocus();
        if (focus && ((m_HScroll.m_hWnd && focus == m_HScroll.m_hWnd) || (m_VScroll.m_hWnd && focus == m_VScroll.m_hWnd)))
            m_PagePicture.m_hWnd->setFocus();
    }
    switch (message) {
    case WM_DESTROY:
        // These widgets go with the window. PlaceScrollBars and DragScroll test the handles, so
        // clearing them keeps later calls off deleted widgets.
        m_HScroll.m_hWnd = m_VScroll.m_hWnd = m_PagePicture.m_hWnd = nullptr;
        m_Hook.m_hWnd = nullptr;
        RestoreOwners();
        break;
    case WM_SIZE:
        PlaceScrollBars();
        break;
    case WM_NOTIFY:
        for (cCtrl* control : m_Controls)
            if (control->OnNotify(wParam, lParam))
                break;
        break;
    // Keys become posted scroll messages carrying the bar's handle, so they take the same path as
    // the bar itself; Home and End page sideways. Only a modal dialog also offers the key to its
    // controls.
    case WM_KEYDOWN: {
        uint32_t key = static_cast<uint32_t>(wParam);
        LPARAM vbar = reinterpret_cast<LPARAM>(m_VScroll.m_hWnd);
        LPARAM hbar = reinterpret_cast<LPARAM>(m_HScroll.m_hWnd);
        switch (key) {
        case VK_PRIOR: PostMessage(m_hWnd, WM_VSCROLL, SB_PAGEUP, vbar); break;
        case VK_NEXT: PostMessage(m_hWnd, WM_VSCROLL, SB_PAGEDOWN, vbar); break;
        case VK_UP: PostMessage(m_hWnd, WM_VSCROLL, SB_LINEUP, vbar); break;
        case VK_DOWN: PostMessage(m_hWnd, WM_VSCROLL, SB_LINEDOWN, vbar); break;
        case VK_HOME: PostMessage(m_hWnd, WM_HSCROLL, SB_PAGEUP, hbar); break;
        case VK_END: PostMessage(m_hWnd, WM_HSCROLL, SB_PAGEDOWN, hbar); break;
        case VK_LEFT: PostMessage(m_hWnd, WM_HSCROLL, SB_LINEUP, hbar); break;
        case VK_RIGHT: PostMessage(m_hWnd, WM_HSCROLL, SB_LINEDOWN, hbar); break;
        default: break;
        }
        if (!m_bModeless)
            for (cCtrl* control : m_Controls)
                control->OnKey(key, lParam, (lParam & cHook::kCtrlHeld) ? 1 : 0);
        break;
    }
    case WM_INITDIALOG:
        OnInitDialog();
        break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        cCtrlScroll& bar = message == WM_HSCROLL ? m_HScroll : m_VScroll;
        // Only messages from the dialog's own bar move it, though the controls are offered the
        // others too. The track position is a signed 16-bit value: a high word of 0xFFFB means -5.
        if (bar.m_hWnd && lParam == reinterpret_cast<LPARAM>(bar.m_hWnd) &&
            ScrollOwnBar(bar, LoWord(wParam), static_cast<int32_t>(static_cast<int16_t>(HiWord(wParam)))))
            OnPaint();
        for (cCtrl* control : m_Controls)
            if (control->OnScroll(message, wParam, lParam))
                break;
        break;
    }
    case WM_HOOKED_KEY:
        // Sent to the window again so that a hooked key goes through the base class and the key
        // handling above, with its Ctrl bit intact.
        SendMessage(m_hWnd, WM_KEYDOWN, wParam, lParam);
        break;
    default:
        break;
    }
    return result;
}

// Meant to be called repeatedly during a drag. Up to 32 pixels beyond an edge it scrolls one step
// on every eighth call, farther out on each call. With a width of 300 the last inside pixel is
// 299, so x 310 is 11 beyond and waits, while x 340 is 41 beyond and scrolls at once. The outputs
// may be null and are written only when a step is due.
void cDialog::DragScroll(int32_t* horizontal, int32_t* vertical)
{
    int32_t beyond[4] = {-m_Mouse.x, -m_Mouse.y, m_Mouse.x - (m_nDrawWidth - 1), m_Mouse.y - (m_nDrawHeight - 1)};
    for (int edge = 0; edge < 4; ++edge) {
        if (beyond[edge] <= 0)
            continue;
        ++g_dragTicks[edge];
        if (beyond[edge] <= 32 && g_dragTicks[edge] < 8)
            continue;
        g_dragTicks[edge] = 0;
        int32_t delta = edge < 2 ? -1 : 1;
        // Even edges are left and right, odd ones top and bottom; the first two scroll back and
        // the last two forward.
        if (edge % 2 == 0) {
            int32_t position = m_HScroll.m_hWnd ? m_HScroll.ScrollBy(delta) : 0;
            if (horizontal)
                *horizontal = position;
        } else {
            int32_t position = m_VScroll.m_hWnd ? m_VScroll.ScrollBy(delta) : 0;
            if (vertical)
                *vertical = position;
        }
    }
}
