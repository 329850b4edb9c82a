#pragma once
#include "Dialog.h"

#include <cstdint>

// Sent by a property-sheet page to its sheet after each command it handled (wParam: the
// page's window): the sheet's data may have changed.
constexpr uint32_t PSM_CHANGED = WM_USER + 104;

// A dialog that edits a record through bound controls. Each WM_COMMAND goes: routing to
// the controls, the dialog's own command, then (once initialised, and only for a live
// dialog) the read-back of every control but the lists when a control reports a user
// change, the redraw of the lists, and PSM_CHANGED to the sheet for a page.
class cBoundDialog : public cDialog {
public:
    using cDialog::cDialog;

    void OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Clears the initialised flag; a derived dialog sets it last in its own initialisation.
    void OnInitDialog() override;

    // 0 from construction to the end of the initialisation: notifications sent while the
    // controls are filled change nothing.
    int32_t m_bInitialized = 0;
    // 1: each change is read back into the record at once (pages and list dialogs);
    // 0: only "OK" reads the controls (modal parameter dialogs).
    int32_t m_bLiveReadBack = 1;

protected:
    // The dialog's own commands (buttons, sub-dialogs, list selections).
    virtual void OnOwnCommand(WPARAM wParam, LPARAM lParam) {}
    // Set by OnOwnCommand for a command that ends there: no read-back, redraw or PSM_CHANGED.
    int32_t m_bEndedEarly = 0;
    // A user change of control `id` after the initialisation (after the read-back when live).
    virtual void OnCtrlChanged(uint16_t id) {}
};
