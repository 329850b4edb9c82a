/*
 * Lays out and runs the dialog that edits one key condition of a flow. The layout is built once in
 * code, with key labels, combo ids and key states sharing one index. The constructor binds
 * controls straight to fields of the list's element, opening loads them, and OK writes them back;
 * cancel and closing the window skip that step. The allowed range of the second press time depends
 * on the first, so it is recomputed on each control change.
 */
#include "commands/KeyCondDialog.h"

#include "data/CommandKinds.h"

#include <new>

namespace {

constexpr uint16_t kOk = 1000;
constexpr uint16_t kCancel = 1001;

// The order is the key order of m_keyStates and KeyCondComboIds; moving one label would attach it
// to another key's combo.
const char* const kKeyLabels[cEdKeyCond::kKeyCount] = {
    "\x95\xFB\x8C\xFC\x83L\x81[\x83j\x83\x85\x81[\x83g\x83\x89\x83\x8B" /* 方向キーニュートラル */, "\x81\xA9" /* ← */, "\x81\xA8" /* → */, "\x81\xAA" /* ↑ */, "\x81\xAB" /* ↓ */, "\x81\xA9\x81\xAA" /* ←↑ */, "\x81\xA9\x81\xAB" /* ←↓ */, "\x81\xA8\x81\xAA" /* →↑ */, "\x81\xA8\x81\xAB" /* →↓ */,
    "\x95\xFB\x8C\xFC\x83L\x81[\x82\xCC\x82\xA2\x82\xB8\x82\xEA\x82\xA9" /* 方向キーのいずれか */, "\x83" "A\x83N\x83V\x83\x87\x83\x93\x83L\x81[\x83j\x83\x85\x81[\x83g\x83\x89\x83\x8B" /* アクションキーニュートラル */, "Z", "X", "C", "V", "A", "S", "D", "F"};

}  // namespace

void RegisterKeyCondTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_KEY_COND;
    dialog.caption = "\x83L\x81[\x8F\xF0\x8C\x8F" /* キー条件 */;
    // With UDS_AUTOBUDDY an up-down takes the control before it as its partner, so each one is
    // pushed directly after its edit.
    const uint32_t spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
    for (int key = 0; key < cEdKeyCond::kKeyCount; ++key) {
        const int column = key < 10 ? 0 : 1;
        const int line = key < 10 ? key : key - 10;
        const int x = 8 + column * 290;
        const int y = 8 + line * 28;
        dialog.controls.push_back({0xFFFF, CtrlType::Static, x, y + 3, 190, 20, kKeyLabels[key], WS_VISIBLE});
        dialog.controls.push_back({KeyCondComboIds[key], CtrlType::ComboBox, x + 192, y, 80, 24, "", WS_VISIBLE});
    }
    // Starts below the ten lines of the longer column: 8 + 280 + 8 = 296.
    int y = 8 + 10 * 28 + 8;
    dialog.controls.push_back({0xFFFF, CtrlType::Static, 8, y + 3, 190, 20, "\x81u\x89\x9F\x81v\x82\xCC\x93\xFC\x97\xCD\x8E\x9E\x8A\xD4(1/60s)" /* 「押」の入力時間(1/60s) */, WS_VISIBLE});
    dialog.controls.push_back({1038, CtrlType::Edit, 200, y, 70, 24, "", WS_VISIBLE});
    dialog.controls.push_back({1039, CtrlType::UpDown, 270, y, 16, 24, "", WS_VISIBLE | spin});
    dialog.controls.push_back({0xFFFF, CtrlType::Static, 292, y + 3, 20, 20, "\x81`" /* ～ */, WS_VISIBLE});
    dialog.controls.push_back({1109, CtrlType::Edit, 314, y, 70, 24, "", WS_VISIBLE});
    dialog.controls.push_back({1110, CtrlType::UpDown, 384, y, 16, 24, "", WS_VISIBLE | spin});
    dialog.controls.push_back({1111, CtrlType::CheckBox, 410, y, 160, 24, "1\x81`\x81\x87" /* 1～∞ */, WS_VISIBLE});
    y += 28;
    dialog.controls.push_back({0xFFFF, CtrlType::Static, 8, y + 3, 560, 20, "\x81\xA6\x81u\x97\xA3\x81v\x82\xCD\x81u1\x81`\x81\x87\x81v\x82\xC5\x8C\xC5\x92\xE8\x82\xB3\x82\xEA\x82\xE9" /* ※「離」は「1～∞」で固定される */, WS_VISIBLE});
    y += 28;
    dialog.controls.push_back({1108, CtrlType::CheckBox, 8, y, 560, 24,
                               "\x81u\x81\xA8\x81v\x82\xF0\x81u\x91O\x81v\x81" "A\x81u\x81\xA9\x81v\x82\xF0\x81u\x8C\xE3\x82\xEB\x81v\x82\xC9\x92u\x82\xAB\x8A\xB7\x82\xA6\x82\xE9" /* 「→」を「前」、「←」を「後ろ」に置き換える */, WS_VISIBLE});
    y += 28;
    dialog.controls.push_back({0xFFFF, CtrlType::Static, 8, y + 3, 120, 20, "\x94\xBB\x92\xE8\x83^\x83" "C\x83v" /* 判定タイプ */, WS_VISIBLE});
    dialog.controls.push_back({1112, CtrlType::ComboBox, 130, y, 260, 24, "", WS_VISIBLE});
    y += 36;
    dialog.controls.push_back({kOk, CtrlType::DefaultButton, 400, y, 80, 26, "OK", WS_VISIBLE});
    dialog.controls.push_back({kCancel, CtrlType::Button, 488, y, 80, 26, "\xB7\xAC\xDD\xBE\xD9" /* ｷｬﾝｾﾙ */, WS_VISIBLE});
    dialog.width = 580;
    // Leaves room for the 26 pixel high buttons: y has reached 416 here, which makes the height
    // 452.
    dialog.height = y + 36;
    RegisterDialogTemplate(dialog);
}

// Indexed by key, not sorted: key 9 has id 1107 and key 10 has 1090, so an id cannot be computed
// from the key number.
const uint16_t KeyCondComboIds[cEdKeyCond::kKeyCount] = {1089, 1091, 1092, 1093, 1094, 1095, 1096, 1097, 1098, 1107,
                                                         1090, 1099, 1100, 1101, 1102, 1103, 1104, 1105, 1106};

// The comma expression registers the layout before the base class receives its id. m_KeyCond
// refers to the list's own element, so the element must outlive the dialog.
cDlgKeyCond::cDlgKeyCond(cDialog* parent, const cListEditContext& target, cWindowRegistry* registry, cCtrl* owner,
                         int32_t centre)
    : cBoundDialog((RegisterKeyCondTemplate(), IDD_KEY_COND), parent, 1, registry, owner, centre), m_Target(target),
      m_KeyCond(*static_cast<cEdKeyCond*>(target.m_pElement))
{
    // The bindings point into the element itself, so cancel can leave it unchanged only while
    // control changes are not written to it before OK.
    m_bLiveReadBack = 0;
    // Growing the list must come before the bindings below, because a resize can move the values
    // and leave earlier pointers dangling. Added keys start at state 0.
    if (m_KeyCond.m_keyStates.size() < static_cast<size_t>(cEdKeyCond::kKeyCount))
        m_KeyCond.m_keyStates.resize(cEdKeyCond::kKeyCount, 0);
    m_Keys.resize(cEdKeyCond::kKeyCount);
    for (int key = 0; key < cEdKeyCond::kKeyCount; ++key)
        m_Keys[static_cast<size_t>(key)].m_Bind.Set(KeyCondComboIds[key], &m_KeyCond.m_keyStates[static_cast<size_t>(key)],
                                                    KeyStateNames, 0);
    m_Times.resize(2);
    // The held times run from 1 to 999; 1039 and 1110 are the up-downs belonging to the two edits.
    m_Times[0].m_Bind.Set(1038, &m_KeyCond.m_wHeldMin, 1, 999, 1039, 1);
    m_Times[1].m_Bind.Set(1109, &m_KeyCond.m_wHeldMax, 1, 999, 1110, 1);
    m_cgUnlimited.m_Bind.Set(1111, &m_KeyCond.m_bUnlimited);
    m_cgForwardSwap.m_Bind.Set(1108, &m_KeyCond.m_cForwardSwap);
    m_cgJudge.m_Bind.Set(1112, &m_KeyCond.m_cJudge, KeyJudgeNames, 0);
}

void cDlgKeyCond::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachCtrls(this, m_Keys);
    AttachCtrls(this, m_Times);
    AttachCtrl(this, m_cgUnlimited);
    AttachCtrl(this, m_cgForwardSwap);
    AttachCtrl(this, m_cgJudge);
    // The data must be in the controls before UpdateCtrls, which takes the lower bound of the
    // second time from the first edit. The initialized flag is raised last, when both are done.
    DataToControls();
    UpdateCtrls();
    m_bInitialized = 1;
}

void cDlgKeyCond::UpdateCtrls()
{
    auto& first = m_Times[0].m_Ctrl;
    auto& second = m_Times[1].m_Ctrl;
    // The second time may not lie below the first: with 30 in the first edit it ranges from 30 to
    // 999. The value is shown again afterwards because its range has moved.
    second.SetRange(first.GetValue(), 999);
    second.ShowValue(second.GetValue(), 1);
    // With no upper limit ticked neither time matters, so both edits are greyed; their values are
    // kept.
    const bool timed = m_cgUnlimited.m_Ctrl.GetCheck() == 0;
    first.Enable(timed);
    second.Enable(timed);
}

void cDlgKeyCond::OnOwnCommand(WPARAM wParam, LPARAM)
{
    switch (LoWord(wParam)) {
    case kOk:
        // The controls have to be read before Close; result 1 reports that the element was
        // changed, 0 a cancel.
        ControlsToData();
        Close(1);
        break;
    case kCancel: Close(0); break;
    default: break;
    }
}

LRESULT cDlgKeyCond::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Closing the window counts as cancel: result 0, and nothing is read back.
    if (message == WM_CLOSE) {
        Close(0);
        return 1;
    }
    return cBoundDialog::DialogProc(window, message, wParam, lParam);
}

cDialog* MakeKeyCondDialog(const cListEditorArgs& args)
{
    // The dialog needs the context for the element it edits, so no context means no dialog.
    if (!args.m_pContext)
        return nullptr;
    // The nothrow form returns null when memory runs out, so a caller has to expect null here as
    // well. Otherwise it receives a newly allocated dialog.
    return new (std::nothrow) cDlgKeyCond(args.m_pParent, *args.m_pContext, args.m_pRegistry, args.m_pAnchor,
                                          args.m_bCentre);
}
