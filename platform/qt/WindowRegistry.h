#pragma once
#include "QtWin.h"
#include "Window.h"

#include <QPointer>

#include <functional>
#include <list>

class cPropSheet;

// The open modeless windows and property sheets of a program, consulted before a
// message is dispatched.
class cWindowRegistry {
public:
    struct SheetEntry {
        cPropSheet* sheet = nullptr;
        std::function<void()> release;  // deletes the sheet through its opener's variable
    };

    cWindowRegistry() = default;
    ~cWindowRegistry();
    cWindowRegistry(const cWindowRegistry&) = delete;
    cWindowRegistry& operator=(const cWindowRegistry&) = delete;

    void AddDialog(cWindow* window);
    int RemoveDialog(cWindow* window);
    // Enters a sheet with the opener's variable that holds it.
    template <typename Sheet>
    void AddSheet(cPropSheet* sheet, Sheet*& variable)
    {
        Sheet** holder = &variable;
        AddSheetEntry(sheet, [holder] {
            Sheet* sheet = *holder;
            *holder = nullptr;
            delete sheet;
        });
    }
    void AddSheetEntry(cPropSheet* sheet, std::function<void()> release);
    int RemoveSheet(cPropSheet* sheet);

    int PreTranslate(const MSG& message);
    void ShowAll(int32_t show);
    void EnableAll(int32_t enable);

    // Routes the toolkit's input through PreTranslate from now on (the editor's loop).
    void InstallMessageHook();

    const std::list<cWindow*>& Windows() const { return windows_; }
    const std::list<SheetEntry>& Sheets() const { return sheets_; }

private:
    std::list<cWindow*> windows_;
    std::list<SheetEntry> sheets_;
    QObject* filter_ = nullptr;
};

// Brings the keys of the active dialog to its object.
class cHook {
public:
    virtual ~cHook();
    int KeyboardHook(HWND window, int32_t modeless);
    // Hook code 0 or more; flags with bit 31 set for a key going up. Always passes the key on (0).
    static LRESULT HookProc(int code, uint32_t key, uint32_t flags);
    static int IsDialogKey(uint32_t key);
    static void UnhookAll();
    static int32_t CtrlState();
    // Set in the flags of a posted key when Ctrl was held as it went down (a bit key
    // messages leave unused): Ctrl may be up again before the message runs.
    static constexpr LPARAM kCtrlHeld = 0x02000000;
    // Composition of the input method in progress (set by the hook from the toolkit's events).
    static bool Composing();
    static void SetComposing(bool composing);

    HWND m_hWnd = nullptr;
    int32_t m_bModeless = 0;

private:
    QPointer<QWidget> m_Hooked;  // the window may go before the hook does
};

// Base of the programs' top-level windows.
class cAppWindow : public cWindow {
public:
    cAppWindow() { m_nKind = 0; }
    virtual void OnCreate(WPARAM wParam, LPARAM lParam) {}
    LRESULT WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void Setup(uint16_t templateId, HWND parent, cWindowRegistry* registry) { cWindow::Setup(templateId, parent, registry); }
    // Creates the window with the client size of the frame parameters; WM_CREATE reaches OnCreate.
    int CreateAppWindow(const char* caption);

    int32_t m_nAppState = 0;
};
