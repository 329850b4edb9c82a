#pragma once
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "data/KeyCond.h"
#include "lists/CtrlList.h"

#include <cstdint>

constexpr uint16_t IDD_KEY_COND = 204;

// The combo box of each key, in key order.
extern const uint16_t KeyCondComboIds[cEdKeyCond::kKeyCount];

// The key condition dialog: the 19 key states, the press time, "1～∞", the judgement
// and the forward swap. "OK" reads the controls back; cancel leaves the key condition.
class cDlgKeyCond : public cBoundDialog {
public:
    cDlgKeyCond(cDialog* parent, const cListEditContext& target, cWindowRegistry* registry, cCtrl* owner,
                int32_t centre);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // The second time's range follows the first; both off while "1～∞" is ticked.
    void UpdateCtrls();

    cListEditContext m_Target;
    cEdKeyCond& m_KeyCond;
    cCtrlEntryVector<cCtrlCombo<uint8_t>, ComboBind<uint8_t>> m_Keys;
    cCtrlEntryVector<cCtrlEditVal<int16_t>, EditValBind<int16_t>> m_Times;
    cCtrlEntry<cCtrlCheck<uint8_t>, CheckBind<uint8_t>> m_cgUnlimited;
    cCtrlEntry<cCtrlCheck<int8_t>, CheckBind<int8_t>> m_cgForwardSwap;
    cCtrlEntry<cCtrlCombo<int8_t>, ComboBind<int8_t>> m_cgJudge;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override { UpdateCtrls(); }
};

// The element editor of a flow's key-condition list.
cDialog* MakeKeyCondDialog(const cListEditorArgs& args);

// Enters the window's control tables (done before it opens).
void RegisterKeyCondTemplate();
