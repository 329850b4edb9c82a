#pragma once
#include "WindowRegistry.h"
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"

#include <cstdint>
#include <string>

// The editor's small dialogs: a whole number within limits (101), a short text (102), and
// the notice shown while a long task runs (132). At most one of each exists: opening one
// deletes the one left over.

constexpr uint16_t IDD_INPUT_VALUE = 101;
constexpr uint16_t IDD_INPUT_STRING = 102;
constexpr uint16_t IDD_PROGRESS = 132;

// Registers the three templates (once).
void RegisterInputDialogTemplates();

// Where a dialog goes: at a screen position, or over a window (centred with `centre`),
// or over a dialog's control (centred with `centre`); always within the work area.
struct DialogPlace {
    int32_t x = -1000, y = -1000;
    cWindow* window = nullptr;
    cCtrl* control = nullptr;
    int32_t centre = 0;
};

// Base of the value and string dialogs: "OK" (1000) reads the field back and closes with 1;
// "ｷｬﾝｾﾙ" (1001) and closing the window close with 0 and leave the caller's data alone.
class cDlgInput : public cBoundDialog {
public:
    cDlgInput(uint16_t templateId, cDialog* owner, cWindowRegistry* registry, const char* caption,
              const DialogPlace& place);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    std::string m_strCaption;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual void AttachField() = 0;
};

class cDlgInputValue : public cDlgInput {
public:
    cDlgInputValue(cDialog* owner, cWindowRegistry* registry, int32_t* value, int32_t minimum, int32_t maximum,
                   const char* caption, const DialogPlace& place);

    int32_t* m_pValue;
    cCtrlEntry<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_cgValue;

protected:
    void AttachField() override;
};

class cDlgInputString : public cDlgInput {
public:
    cDlgInputString(cDialog* owner, cWindowRegistry* registry, std::string* text, int32_t maxLength,
                    int32_t multiLine, const char* caption, const DialogPlace& place);

    std::string* m_pText;
    cCtrlEntry<cTextEdit, TextBind> m_cgText;

protected:
    void AttachField() override;
};

// The notice window: no buttons; it stays until CloseProgress.
class cDlgProgress : public cBoundDialog {
public:
    cDlgProgress(cDialog* owner, cWindowRegistry* registry, const char* notice, const char* caption,
                 const DialogPlace& place);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;

    std::string m_strNotice;
    std::string m_strCaption;
    cCtrlEntry<cCtrlPlain, ItemBind> m_cgNotice;
};

extern cDlgInputValue* lpDlgInputValue;
extern cDlgInputString* lpDlgInputString;
extern cDlgProgress* lpDlgProgress;

// Asks for a whole number in minimum..maximum; 1 when the user confirmed (only then is
// `value` written), else 0.
int32_t InputValue(cDialog* owner, cWindowRegistry* registry, int32_t* value, int32_t minimum, int32_t maximum,
                   const char* caption, int32_t x, int32_t y);
int32_t InputValue(cDialog* owner, cWindowRegistry* registry, int32_t* value, int32_t minimum, int32_t maximum,
                   const char* caption, cWindow* window, int32_t centre);
// Centred over a control of a dialog (a list's "データ数" button).
int32_t InputValueOverControl(cDialog* owner, cWindowRegistry* registry, int32_t* value, int32_t minimum,
                              int32_t maximum, const char* caption, cCtrl* control, int32_t centre);

// Asks for a text of at most `maxLength` characters (`multiLine`: a double-byte character
// counts as one); 1 when the user confirmed (only then is `text` written), else 0.
int32_t InputString(cDialog* owner, cWindowRegistry* registry, std::string* text, int32_t maxLength,
                    int32_t multiLine, const char* caption, int32_t x, int32_t y);
int32_t InputString(cDialog* owner, cWindowRegistry* registry, std::string* text, int32_t maxLength,
                    int32_t multiLine, const char* caption, cWindow* window, int32_t centre);

// Opens the notice window without waiting (every registered window is disabled while it
// is open); `waitCursor` shows the hourglass until CloseProgress.
void ShowProgress(cDialog* owner, cWindowRegistry* registry, const char* notice, const char* caption, int32_t x,
                  int32_t y, int32_t waitCursor);
void ShowProgress(cDialog* owner, cWindowRegistry* registry, const char* notice, const char* caption,
                  cWindow* window, int32_t centre, int32_t waitCursor);
void ShowProgress(cDialog* owner, cWindowRegistry* registry, const char* notice, const char* caption,
                  cCtrl* control, int32_t centre, int32_t waitCursor);
// Deletes the notice window, if any, and brings the arrow cursor back.
void CloseProgress();
