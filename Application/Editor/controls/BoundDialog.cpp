/*
 * Takes each command from routing to sheet notification, with change handling shut off until a
 * derived dialog has filled its controls.
 */
#include "controls/BoundDialog.h"

void cBoundDialog::OnInitDialog()
{
    m_bInitialized = 0;
    cDialog::OnInitDialog();
}

void cBoundDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    cDialog::OnCommand(wParam, lParam);
    // Cleared after the routing, so that the OnOwnCommand call below decides alone.
    m_bEndedEarly = 0;
    OnOwnCommand(wParam, lParam);
    if (m_bEndedEarly) {
        m_bEndedEarly = 0;
        return;
    }
    uint16_t changed = m_bInitialized ? GetChangedControlId(wParam) : 0;
    if (changed) {
        if (m_bLiveReadBack)
            for (cCtrl* control : m_Controls)
                if (control->m_nKind != 8)
                    control->CtrlToData();
        OnCtrlChanged(changed);
    }
    RedrawList();
    if (m_pSheet && m_hSheetWnd && m_hWnd)
        SendMessage(m_hSheetWnd, PSM_CHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}
