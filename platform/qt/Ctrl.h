#pragma once
#include "QtWin.h"
#include "Window.h"
#include "framework/TextField.h"

#include <cstdint>
#include <string>

// Base of the controls that dialogs bind to data. Kinds: 1 reports a change with
// notification 0, 2 and 3 edits, 4 picture, 5 reports a change with any notification,
// 7 combo box, 8 list, 11 scroll bar.
class cCtrl {
public:
    explicit cCtrl(int32_t kind = 0) : m_nKind(kind) {}
    virtual ~cCtrl() = default;
    cCtrl(const cCtrl&) = delete;
    cCtrl& operator=(const cCtrl&) = delete;

    virtual void Enable(int32_t enable);
    virtual void DataToCtrl() {}
    virtual void CtrlToData() {}
    virtual void OnChange() {}
    virtual int32_t OnNotify(WPARAM wParam, LPARAM lParam) { return 0; }
    virtual int32_t OnScroll(uint32_t message, WPARAM wParam, LPARAM lParam) { return 0; }
    virtual void RedrawRows() {}
    virtual void OnKillFocus() {}
    virtual void RefreshAfterCommand() {}
    virtual void OnKey(uint32_t key, LPARAM lParam, int32_t ctrlHeld) {}

    void Attach(cWindow* owner, uint16_t id);
    void StorePos();
    void Resize(int32_t width, int32_t height);
    bool HitTest(POINT screen) const;
    void Show(int32_t show);
    void RemoveStyle(uint32_t bits);
    bool HasStyle(uint32_t bits) const;
    bool IsEnabled() const;
    void SetTextString(const std::string& text);
    void SetText(const char* text);
    void SetTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int32_t m_nKind;
    HWND m_hWnd = nullptr;
    cWindow* m_pOwner = nullptr;
    HWND m_hOwnerWnd = nullptr;
    uint16_t m_wId = 0;
    int32_t m_nScreenLeft = 0, m_nScreenTop = 0;
    int32_t m_nX = 0, m_nY = 0;
    int32_t m_bBusy = 0;
};

// Text of a dialog item through a 5120-byte buffer, at most maximum - 1 bytes.
void GetDlgItemString(HWND window, int id, std::string& text, int maximum);
void SetDlgItemString(HWND window, int id, const std::string& text);

// Binding entry of a text field.
struct TextBinding {
    uint16_t id = 0;
    std::string* target = nullptr;
    int32_t maxLength = 0;   // 0: 4096
    int32_t lineWidth = 0;   // 0: 1024
    int32_t lineCount = 0;   // 0: 32
    int32_t doubleByte = 0;
    int32_t kept[4] = {};
};

// The multi-line text field: wraps long lines and refuses extra lines as it is edited.
class cCtrlText : public cCtrl {
public:
    cCtrlText() : cCtrl(3) {}
    void Attach(cWindow* owner, const TextBinding& binding);
    void DataToCtrl() override;
    void CtrlToData() override;
    void OnChange() override;

    std::string* m_pString = nullptr;
    int32_t m_nMaxLength = 0;
    int32_t m_bDoubleByte = 0;
    int32_t m_nLineWidth = 0;
    int32_t m_nLineCount = 0;
    int32_t m_bAttaching = 0;
    std::string m_strPrevious;
    int32_t m_nSelStart = 0, m_nSelEnd = 0;
    int32_t m_nKept[4] = {};

private:
    TextFieldLimits Limits() const;
};

// Scroll bar of a dialog: its own control, or a bar of an owner window.
struct ScrollDescriptor {
    uint16_t id = 0;
    HWND* ownerWindow = nullptr;  // null: the control's own bar
    int32_t bar = SB_CTL;
    int32_t value = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t page = 0;
    int32_t redraw = 1;
};

class cCtrlScroll : public cCtrl {
public:
    cCtrlScroll() : cCtrl(11) {}
    void Attach(cWindow* dialog, const ScrollDescriptor& descriptor);
    int32_t GetPos() const;
    void SetRange(int32_t minimum, int32_t maximum);
    void SetPage(int32_t page);
    int32_t ScrollBy(int32_t delta);
    // The position of the owner's bar when there is an owner, else of the control's own.
    void SetPos(int32_t position);
    // Moves the control's own bar by `delta`; 1 when the bar took a new position.
    int32_t NewPos(int32_t delta);

    HWND* m_pOwnerWnd = nullptr;
    int32_t m_nBar = SB_CTL;
    int32_t m_nValue = 0;
    int32_t m_nMin = 0, m_nMax = 0, m_nPage = 0;
    int32_t m_bRedraw = 1;

private:
    HWND BarWindow() const;
    int BarKind() const;
};
