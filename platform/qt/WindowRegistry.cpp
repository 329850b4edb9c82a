/*
 * Routes input to the program's windows ahead of the toolkit's own handling, through two event
 * filters on the application. One turns key events into virtual keys for `cHook::HookProc`, which
 * posts them to the hooked active window and never consumes them. The other packs key presses,
 * button events and posted-message events into an `MSG` for `cWindowRegistry::PreTranslate`, which
 * runs accelerators and retires sheets without a current page; a nonzero answer swallows the
 * event. Ctrl and composition state is shared by all hooks. The application object must exist
 * before either filter can be installed.
 */
#include "WindowRegistry.h"

#include "PropSheet.h"
#include "framework/MessageBox.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace {

QObject* g_hookFilter = nullptr;
// Set and cleared by `HookProc`, so it follows Ctrl only while a hooked window is active.
int32_t g_ctrlState = 0;
bool g_composing = false;

// A key event goes to the focused widget, then up through its parents while they pass it
// on, and the application's filters see it at each stop: these take it once, at its first
// widget. The toolkit builds its key events on the stack, so the next key often comes at
// the same address: that alone does not make it the same event.
class KeyStops {
public:
    // False for the first widget stop of a key event; true for the others.
    bool Seen(QObject* object, QEvent* event)
    {
        // An open menu holds the keyboard: its keys (also those it hands to its menu bar)
        // are its own, not the window's below it.
        if (!object->isWidgetType() || qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            return true;
        auto* key = static_cast<QKeyEvent*>(event);
        // A repeat needs the same address, type and timestamp, and a stop above the last one. For
        // an edit inside a dialog, the edit gives false and the dialog then gives true.
        bool again = event == last_ && event->type() == type_ && key->timestamp() == time_ && IsBelow(lastStop_, object);
        if (!again) {
            last_ = event;
            type_ = event->type();
            time_ = key->timestamp();
        }
        lastStop_ = object;
        return again;
    }

private:
    // Strict: an object is not below itself, and a null child is below nothing.
    static bool IsBelow(const QObject* child, const QObject* ancestor)
    {
        for (const QObject* p = child ? child->parent() : nullptr; p; p = p->parent())
            if (p == ancestor)
                return true;
        return false;
    }

    // Only compared, never dereferenced: the event may be long gone by the next call.
    const QEvent* last_ = nullptr;
    QEvent::Type type_ = QEvent::None;
    quint64 time_ = 0;
    // Becomes null if the widget dies, and the next stop then counts as a first one.
    QPointer<QObject> lastStop_;
};

// The thread keyboard hook: sees every key before the focused control does.
class KeyboardHookFilter : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::InputMethod) {
            auto* ime = static_cast<QInputMethodEvent*>(event);
            // Committing or cancelling the text sends an empty preedit string, which ends the
            // composing state.
            cHook::SetComposing(!ime->preeditString().isEmpty());
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        if (stops_.Seen(object, event))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        uint32_t vk = VirtualKeyFromQt(key->key());
        if (!vk)
            return false;
        // The flags follow the Win32 key layout, with a repeat count of 1: a first press gives
        // 0x00000001, an auto-repeat 0x40000001 and a release 0xC0000001.
        uint32_t flags = 1;
        if (event->type() == QEvent::KeyRelease)
            flags |= 0xC0000000u;
        else if (key->isAutoRepeat())
            flags |= 0x40000000u;
        cHook::HookProc(0, vk, flags);
        return false;
    }

private:
    KeyStops stops_;
};

// Gives the toolkit's input to the registry first; consumed input goes no further.
class PreTranslateFilter : public QObject {
public:
    explicit PreTranslateFilter(cWindowRegistry* registry) : registry_(registry) {}
    bool eventFilter(QObject* object, QEvent* event) override
    {
        MSG message;
        message.hwnd = qobject_cast<QWidget*>(object);
        switch (event->type()) {
        case QEvent::KeyPress: {
            if (stops_.Seen(object, event))
                return false;
            auto* key = static_cast<QKeyEvent*>(event);
            message.message = key->modifiers() & Qt::AltModifier ? WM_SYSKEYDOWN : WM_KEYDOWN;
            message.wParam = VirtualKeyFromQt(key->key());
            message.modifiers = key->modifiers();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
            // These events carry no key, but still give `PreTranslate` a turn to find sheets that
            // have closed.
            message.message = WM_NULL;
            break;
        default:
            if (!IsPostedMessageEvent(event))
                return false;
            message.message = WM_NULL;
            break;
        }
        return registry_->PreTranslate(message) != 0;
    }

private:
    cWindowRegistry* registry_;
    // Kept apart from the hook filter's tracker: with a shared one, the second filter to ask at a
    // parent widget would find that stop already recorded and take the event as new.
    KeyStops stops_;
};

}  // namespace

cWindowRegistry::~cWindowRegistry()
{
    // The filter holds a plain pointer to this registry, so it must not outlive it. Qt drops a
    // destroyed filter from the application's list.
    delete filter_;
}

void cWindowRegistry::AddDialog(cWindow* window)
{
    // A window initialised again stays in once, so that one removal takes it out.
    if (std::find(windows_.begin(), windows_.end(), window) == windows_.end())
        windows_.push_back(window);
}

int cWindowRegistry::RemoveDialog(cWindow* window)
{
    return windows_.remove(window) != 0 ? 1 : 0;
}

// `release` must be callable: `PreTranslate` calls it once the sheet's window is destroyed. Unlike
// `AddDialog`, this does not look for duplicates.
void cWindowRegistry::AddSheetEntry(cPropSheet* sheet, std::function<void()> release)
{
    sheets_.push_back({sheet, std::move(release)});
}

int cWindowRegistry::RemoveSheet(cPropSheet* sheet)
{
    for (auto it = sheets_.begin(); it != sheets_.end(); ++it)
        if (it->sheet == sheet) {
            // The erase invalidates the iterator, so the loop must end here.
            sheets_.erase(it);
            return 1;
        }
    return 0;
}

int cWindowRegistry::PreTranslate(const MSG& message)
{
    HWND active = GetActiveWindow();
    HWND focus = GetFocus();
    for (cWindow* window : windows_) {
        for (const cWindow::AccelEntry& entry : window->Accelerators()) {
            // A window disabled while another has the user (a data window open) takes no keys.
            if (!entry.table || !window->m_hWnd || !window->m_hWnd->isEnabled())
                continue;
            // A window is concerned when it is active itself or, for kind 2, when it is the
            // current page of the active sheet.
            bool concerned = window->m_hWnd == active ||
                             (window->m_nKind == 2 && window->m_hSheetWnd && window->m_hSheetWnd == active &&
                              PropSheetCurrentPage(window->m_hSheetWnd) == window->m_hWnd);
            if (!concerned)
                continue;
            // An entry aimed at another widget, such as a control, works only while that widget
            // has the focus. One with no target, or aimed at the window itself, needs no
            // particular focus.
            if (entry.target && entry.target != window->m_hWnd && entry.target != focus)
                continue;
            if (TranslateAccelerator(window->m_hWnd, entry.table, message))
                return 1;
        }
    }
    for (const SheetEntry& entry : sheets_) {
        HWND sheetWindow = entry.sheet ? entry.sheet->m_hSheetWnd : nullptr;
        if (sheetWindow && !PropSheetCurrentPage(sheetWindow)) {
            entry.sheet->DestroySheetWindow();
            // Copied first, because `release` may call `RemoveSheet` and so destroy the stored
            // function while it runs. The return afterwards avoids stepping on through a changed
            // list.
            std::function<void()> release = entry.release;
            release();
            return 1;
        }
    }
    // Keyboard navigation inside the registered windows and sheets is the toolkit's own.
    return 0;
}

void cWindowRegistry::ShowAll(int32_t show)
{
    for (cWindow* window : windows_)
        if (window->m_hWnd && window->m_hWnd->isWindow())  // pages show with their sheet
            ShowWindow(window->m_hWnd, show != 0);
    for (const SheetEntry& entry : sheets_)
        if (entry.sheet && entry.sheet->m_hSheetWnd)
            ShowWindow(entry.sheet->m_hSheetWnd, show != 0);
}

void cWindowRegistry::EnableAll(int32_t enable)
{
    for (cWindow* window : windows_) {
        if (enable)
            window->RemoveStyle(WS_DISABLED);
        else
            window->AddStyle(WS_DISABLED);
    }
    for (const SheetEntry& entry : sheets_)
        if (entry.sheet && entry.sheet->m_hSheetWnd) {
            if (enable)
                entry.sheet->RemoveStyle(WS_DISABLED);
            else
                entry.sheet->AddStyle(WS_DISABLED);
        }
}

void cWindowRegistry::InstallMessageHook()
{
    // Repeated calls are harmless, and a call made before the application exists can simply be
    // made again later.
    if (filter_ || !qApp)
        return;
    filter_ = new PreTranslateFilter(this);
    qApp->installEventFilter(filter_);
}

cHook::~cHook()
{
    // A later hook on the same window replaces the property, and that one must stay.
    if (m_Hooked && GetProp(m_Hooked, "cHook") == this)
        RemoveProp(m_Hooked, "cHook");
}

int cHook::KeyboardHook(HWND window, int32_t modeless)
{
    m_hWnd = window;
    m_Hooked = window;
    m_bModeless = modeless;
    // `HookProc` finds the hook object through this property of the active window; the one filter
    // serves all hooks.
    SetProp(window, "cHook", this);
    if (!g_hookFilter) {
        if (!qApp)
            return 0;
        g_hookFilter = new KeyboardHookFilter;
        g_hookFilter->setParent(qApp);
        qApp->installEventFilter(g_hookFilter);
    }
    return 1;
}

LRESULT cHook::HookProc(int code, uint32_t key, uint32_t flags)
{
    if (code < 0)
        return 0;
    HWND active = GetActiveWindow();
    auto* hook = static_cast<cHook*>(GetProp(active, "cHook"));
    if (!hook || hook->m_hWnd != active)
        return 0;
    bool modelessCtrl = hook->m_bModeless && g_ctrlState;
    if (flags & 0x80000000u) {
        // Cleared before the test below, so a modeless window still gets the release of Ctrl
        // itself, but not that of a letter let go while Ctrl is down.
        if (key == VK_CONTROL)
            g_ctrlState = 0;
        if (!(hook->m_bModeless && g_ctrlState))
            PostMessage(hook->m_hWnd, WM_KEYUP, key, static_cast<LPARAM>(flags));
        return 0;
    }
    // Enter confirms the text being composed here, so the window must not take it as a command.
    if (key == VK_RETURN && g_composing)
        return 0;
    if (key == VK_TAB)
        return 0;
    if (key == VK_CONTROL)
        g_ctrlState = 1;
    // The Ctrl state travels with the message, as the key may be up again by the time the posted
    // message is handled.
    LPARAM down = static_cast<LPARAM>(flags) | (g_ctrlState ? kCtrlHeld : 0);
    // During composition these keys serve the input method, so they go on as plain `WM_KEYDOWN`.
    if (!g_composing && IsDialogKey(key)) {
        PostMessage(hook->m_hWnd, WM_HOOKED_KEY, key, down);
        return 0;
    }
    // Read again because this press may be Ctrl itself. In a modeless window neither Ctrl nor
    // Ctrl+S is posted, while Ctrl+F1 has already gone out above as `WM_HOOKED_KEY`.
    modelessCtrl = hook->m_bModeless && g_ctrlState;
    if (!modelessCtrl)
        PostMessage(hook->m_hWnd, WM_KEYDOWN, key, down);
    return 0;
}

int cHook::IsDialogKey(uint32_t key)
{
    return key == VK_SPACE || key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN ||
                   key == VK_DELETE || (key >= VK_F1 && key <= VK_F8)
               ? 1
               : 0;
}

void cHook::UnhookAll()
{
    if (g_hookFilter) {
        if (qApp)
            qApp->removeEventFilter(g_hookFilter);
        delete g_hookFilter;
        g_hookFilter = nullptr;
    }
    // With the filter gone no release would be seen, and Ctrl would seem held at the next
    // `KeyboardHook`.
    g_ctrlState = 0;
}

int32_t cHook::CtrlState()
{
    return g_ctrlState;
}

bool cHook::Composing()
{
    return g_composing;
}

void cHook::SetComposing(bool composing)
{
    g_composing = composing;
}

LRESULT cAppWindow::WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles creation first, so `OnCreate` runs on a window it has already
    // processed.
    LRESULT result = cWindow::WindowProc(window, message, wParam, lParam);
    if (message == WM_CREATE)
        OnCreate(wParam, lParam);
    return result;
}

int cAppWindow::CreateAppWindow(const char* caption)
{
    if (m_hWnd)
        return 0;
    HWND window = CreateHostWindow(m_hParentWnd, false);
    SetWindowStyle(window, m_dwStyle);
    window->setWindowTitle(SjisToQString(caption ? caption : ""));
    // Must come before `WM_CREATE` is sent, or the message would not reach this object and
    // `OnCreate` would not run.
    AttachWidget(window);
    SendMessage(window, WM_CREATE, 0, 0);
    // Done after `OnCreate`, so a size set there is still honoured. `right` and `bottom` serve as
    // width and height, and one positive value is enough.
    if (m_rcInitClient.right > 0 || m_rcInitClient.bottom > 0)
        SetClientSize(m_rcInitClient.right, m_rcInitClient.bottom);
    return 1;
}
