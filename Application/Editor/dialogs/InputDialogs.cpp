/*
 * Builds and runs three small dialogs from templates made in code: a number prompt, a text prompt
 * and a progress notice. The prompts are modal: RunInput creates one in its global slot, waits for
 * it, deletes it and returns 1 or 0. The caller's variable is bound to the edit field and is
 * written only when OK is clicked. The notice is modeless instead: OpenProgress leaves it in its
 * slot and returns at once, and it stays there until CloseProgress or the next notice deletes it.
 * The public overloads differ only in how they fill the DialogPlace.
 */
#include "dialogs/InputDialogs.h"

#include "QtDialogs.h"
#include "framework/MessageBox.h"

#include <QCoreApplication>

#include <new>

cDlgInputValue* lpDlgInputValue = nullptr;
cDlgInputString* lpDlgInputString = nullptr;
cDlgProgress* lpDlgProgress = nullptr;

namespace {

// One dialog unit of the templates is about 1.5 dots each way.
int Du(int units)
{
    // Integer arithmetic drops the half: 160 units give 240 dots, while 7 give 10 and 111 give
    // 166.
    return units * 3 / 2;
}

ControlTemplate Control(uint16_t id, CtrlType type, int x, int y, int w, int h, const char* text, uint32_t style = 0)
{
    // WS_VISIBLE is added here, so callers pass only the styles special to a control.
    return ControlTemplate{id, type, Du(x), Du(y), Du(w), Du(h), text, WS_VISIBLE | style};
}

const char* const kOk = "OK";
const char* const kCancel = "\xB7\xAC\xDD\xBE\xD9";  // ｷｬﾝｾﾙ

// Window and control stay null, which leaves the position as the only placement.
DialogPlace At(int32_t x, int32_t y)
{
    DialogPlace place;
    place.x = x;
    place.y = y;
    return place;
}

// x and y keep their default of -1000, since the window decides the place.
DialogPlace Over(cWindow* window, int32_t centre)
{
    DialogPlace place;
    place.window = window;
    place.centre = centre;
    return place;
}

DialogPlace OverControl(cCtrl* control, int32_t centre)
{
    DialogPlace place;
    place.control = control;
    place.centre = centre;
    return place;
}

// Copies all five fields, unused ones included. The constructors call it so that the placement is
// known before the window is created.
void ApplyPlace(cWindow& dialog, const DialogPlace& place)
{
    dialog.m_nReqX = place.x;
    dialog.m_nReqY = place.y;
    dialog.m_pParentObject = place.window;
    dialog.m_pOwnerObject = place.control;
    dialog.m_bCentre = place.centre;
}

// Closing the window closes the dialog with 0.
LRESULT CloseOnRequest(cDialog& dialog, uint32_t message, LRESULT result)
{
    // The base procedure has already handled the message. Its result is passed on for all but
    // WM_CLOSE, which returns 1 instead.
    if (message != WM_CLOSE)
        return result;
    dialog.Close(0);
    return 1;
}

// Runs a value or string dialog in the one slot of its kind.
template <typename Dialog, typename... Args>
int32_t RunInput(Dialog*& slot, Args&&... args)
{
    // The slot may still hold a dialog of this kind; it is deleted before its pointer is
    // overwritten.
    DeleteDialog(slot);
    slot = new (std::nothrow) Dialog(std::forward<Args>(args)...);
    if (!slot) {
        ReportOutOfMemory();
        return 0;
    }
    // Blocks until the dialog closes. On OK the field has been copied to the caller's variable by
    // then, so deleting the dialog loses nothing.
    int32_t result = slot->DoModal(0);
    DeleteDialog(slot);
    // Any result other than 1 counts as not confirmed.
    return result == 1 ? 1 : 0;
}

}  // namespace

void RegisterInputDialogTemplates()
{
    // Both dialog base constructors call this function each time, so the flag keeps the templates
    // from being registered again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    DialogTemplate value;
    value.id = IDD_INPUT_VALUE;
    value.caption = "\x92l\x82\xCC\x93\xFC\x97\xCD";  // 値の入力
    value.width = Du(160);
    value.height = Du(62);
    // The up-down control must directly follow the edit field: UDS_AUTOBUDDY takes the preceding
    // control as its buddy. The ids 1003, 1000 and 1001 are those that OnInitDialog and
    // OnOwnCommand look for.
    value.controls = {
        Control(1075, CtrlType::Picture, 7, 7, 20, 20, ""),
        Control(1003, CtrlType::Edit, 40, 10, 100, 14, "", ES_NUMBER | ES_RIGHT),
        Control(1011, CtrlType::UpDown, 140, 10, 11, 14, "",
                UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS),
        Control(1000, CtrlType::DefaultButton, 27, 38, 50, 16, kOk),
        Control(1001, CtrlType::Button, 87, 38, 50, 16, kCancel),
    };
    RegisterDialogTemplate(value);

    DialogTemplate text;
    text.id = IDD_INPUT_STRING;
    text.caption = "\x95\xB6\x8E\x9A\x97\xF1\x82\xCC\x93\xFC\x97\xCD";  // 文字列の入力
    text.width = Du(160);
    text.height = Du(62);
    // With no up-down control the field is 111 units wide instead of 100, so it ends at 151, the
    // same right edge as 140 + 11 in the value dialog.
    text.controls = {
        Control(1075, CtrlType::Picture, 7, 7, 20, 20, ""),
        Control(1003, CtrlType::Edit, 40, 10, 111, 14, ""),
        Control(1000, CtrlType::DefaultButton, 27, 38, 50, 16, kOk),
        Control(1001, CtrlType::Button, 87, 38, 50, 16, kCancel),
    };
    RegisterDialogTemplate(text);

    // It has no caption of its own; OnInitDialog sets the title from the caller's text.
    DialogTemplate progress;
    progress.id = IDD_PROGRESS;
    progress.width = Du(180);
    progress.height = Du(36);
    progress.controls = {
        Control(1017, CtrlType::Static, 8, 12, 164, 12, "", SS_CENTER),
    };
    RegisterDialogTemplate(progress);
}

// The comma expression registers the templates before the base constructor receives the id. A null
// caption becomes an empty one, because a std::string must not be built from null.
cDlgInput::cDlgInput(uint16_t templateId, cDialog* owner, cWindowRegistry* registry, const char* caption,
                     const DialogPlace& place)
    : cBoundDialog((RegisterInputDialogTemplates(), templateId), owner, 1, registry), m_strCaption(caption ? caption : "")
{
    // Typing must not reach the caller's variable before OK, or Cancel could not leave it
    // unchanged.
    m_bLiveReadBack = 0;
    ApplyPlace(*this, place);
}

void cDlgInput::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    SetWindowTextSjis(m_hWnd, m_strCaption);
    // The field has to be attached before DataToControls can put the starting value into it.
    AttachField();
    DataToControls();
    if (HWND field = GetDlgItem(m_hWnd, 1003)) {
        field->setFocus();
        // Selects the starting text, up to 99 characters, so that typing replaces it.
        SetEditSelection(field, 0, 99);
    }
    m_bInitialized = 1;
}

void cDlgInput::OnOwnCommand(WPARAM wParam, LPARAM)
{
    // Other notifications, such as those the edit field sends while typing, are ignored.
    if (HiWord(wParam) != BN_CLICKED)
        return;
    if (LoWord(wParam) == 1000) {
        // Read back before closing, while the controls still exist.
        ControlsToData();
        Close(1);
    } else if (LoWord(wParam) == 1001) {
        Close(0);
    }
}

LRESULT cDlgInput::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return CloseOnRequest(*this, message, cBoundDialog::DialogProc(window, message, wParam, lParam));
}

// The pointer is kept, not the number, so the variable must stay valid until the dialog has
// closed.
cDlgInputValue::cDlgInputValue(cDialog* owner, cWindowRegistry* registry, int32_t* value, int32_t minimum,
                               int32_t maximum, const char* caption, const DialogPlace& place)
    : cDlgInput(IDD_INPUT_VALUE, owner, registry, caption, place), m_pValue(value)
{
    // Ties the variable, its limits and the up-down control 1011 to the edit field 1003.
    m_cgValue.m_Bind.Set(1003, value, minimum, maximum, 1011, 1);
}

// Called from OnInitDialog and not from the base constructor, where a virtual call would not reach
// this class.
void cDlgInputValue::AttachField()
{
    AttachCtrl(this, m_cgValue);
}

cDlgInputString::cDlgInputString(cDialog* owner, cWindowRegistry* registry, std::string* text, int32_t maxLength,
                                 int32_t multiLine, const char* caption, const DialogPlace& place)
    : cDlgInput(IDD_INPUT_STRING, owner, registry, caption, place), m_pText(text)
{
    // Binds the caller's string to edit field 1003 with its length limit; it too must outlive the
    // dialog.
    m_cgText.m_Bind.Set(1003, text, maxLength, multiLine);
}

void cDlgInputString::AttachField()
{
    AttachCtrl(this, m_cgText);
}

cDlgProgress::cDlgProgress(cDialog* owner, cWindowRegistry* registry, const char* notice, const char* caption,
                           const DialogPlace& place)
    : cBoundDialog((RegisterInputDialogTemplates(), IDD_PROGRESS), owner, 1, registry),
      m_strNotice(notice ? notice : ""), m_strCaption(caption ? caption : "")
{
    ApplyPlace(*this, place);
    // Only the control id is bound, with no variable behind it, so OnInitDialog sets the text
    // itself.
    m_cgNotice.m_Bind.Set(1017);
}

void cDlgProgress::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    SetWindowTextSjis(m_hWnd, m_strCaption);
    AttachCtrl(this, m_cgNotice);
    m_cgNotice.m_Ctrl.SetTextString(m_strNotice);
    m_bInitialized = 1;
}

LRESULT cDlgProgress::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return CloseOnRequest(*this, message, cBoundDialog::DialogProc(window, message, wParam, lParam));
}

// The placement is passed as a temporary, which is enough because the dialog copies its fields
// during construction.
int32_t InputValue(cDialog* owner, cWindowRegistry* registry, int32_t* value, int32_t minimum, int32_t maximum,
                   const char* caption, int32_t x, int32_t y)
{
    return RunInput(lpDlgInputValue, owner, registry, value, minimum, maximum, caption, At(x, y));
}

int32_t InputValue(cDialog* owner, cWindowRegistry* registry, int32_t* value, int32_t minimum, int32_t maximum,
                   const char* caption, cWindow* window, int32_t centre)
{
    return RunInput(lpDlgInputValue, owner, registry, value, minimum, maximum, caption, Over(window, centre));
}

int32_t InputValueOverControl(cDialog* owner, cWindowRegistry* registry, int32_t* value, int32_t minimum,
                              int32_t maximum, const char* caption, cCtrl* control, int32_t centre)
{
    return RunInput(lpDlgInputValue, owner, registry, value, minimum, maximum, caption, OverControl(control, centre));
}

int32_t InputString(cDialog* owner, cWindowRegistry* registry, std::string* text, int32_t maxLength,
                    int32_t multiLine, const char* caption, int32_t x, int32_t y)
{
    return RunInput(lpDlgInputString, owner, registry, text, maxLength, multiLine, caption, At(x, y));
}

int32_t InputString(cDialog* owner, cWindowRegistry* registry, std::string* text, int32_t maxLength,
                    int32_t multiLine, const char* caption, cWindow* window, int32_t centre)
{
    return RunInput(lpDlgInputString, owner, registry, text, maxLength, multiLine, caption, Over(window, centre));
}

namespace {

void OpenProgress(cDialog* owner, cWindowRegistry* registry, const char* notice, const char* caption,
                  const DialogPlace& place, int32_t waitCursor)
{
    // A second notice replaces the first, so notices do not nest and one CloseProgress ends them.
    DeleteDialog(lpDlgProgress);
    lpDlgProgress = new (std::nothrow) cDlgProgress(owner, registry, notice, caption, place);
    // Returns before the cursor is changed, so a failed creation leaves no hourglass behind.
    if (!lpDlgProgress) {
        ReportOutOfMemory();
        return;
    }
    // Only the value 1 turns the hourglass on; other nonzero values do not.
    if (waitCursor == 1)
        SetWaitCursor();
    lpDlgProgress->Create(4, 1);
    // The caller works without a message loop until CloseProgress: paint the notice now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

// Returns while the notice is still open, so each caller needs a CloseProgress on every path out
// of its task.
void ShowProgress(cDialog* owner, cWindowRegistry* registry, const char* notice, const char* caption, int32_t x,
                  int32_t y, int32_t waitCursor)
{
    OpenProgress(owner, registry, notice, caption, At(x, y), waitCursor);
}

void ShowProgress(cDialog* owner, cWindowRegistry* registry, const char* notice, const char* caption,
                  cWindow* window, int32_t centre, int32_t waitCursor)
{
    OpenProgress(owner, registry, notice, caption, Over(window, centre), waitCursor);
}

void ShowProgress(cDialog* owner, cWindowRegistry* registry, const char* notice, const char* caption,
                  cCtrl* control, int32_t centre, int32_t waitCursor)
{
    OpenProgress(owner, registry, notice, caption, OverControl(control, centre), waitCursor);
}

void CloseProgress()
{
    DeleteDialog(lpDlgProgress);
    // Runs whether or not the hourglass was requested, and even when no notice was open.
    SetArrowCursor();
}
