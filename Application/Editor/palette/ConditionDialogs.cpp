/*
 * Lets the user pick one of seven condition kinds and then edit a condition of that kind. The
 * chooser turns a button into a kind number, stores it in the condition and runs the matching
 * dialog modally; that dialog's result, 1 for OK and 0 for cancel, becomes its own. Layouts come
 * from row tables registered once as templates, and the kind dialog's constructor binds fields of
 * the condition to the same control ids. Variable names are reached through a shared environment,
 * whose pointers may be null. In the two status kinds, one choice decides the rows, ranges or
 * enabled state of other controls.
 */
#include "palette/ConditionDialogs.h"

#include "data/CommandKinds.h"
#include "dialogs/InputDialogs.h"
#include "framework/MessageBox.h"
#include "palette/EditModel.h"
#include "palette/PaletteRules.h"
#include "text/OptionText.h"

#include <QApplication>

#include <new>

namespace {

constexpr uint16_t kOk = 1000;
constexpr uint16_t kCancel = 1001;
// The buttons for kinds 1 to 7 have consecutive ids, so kind 4 is button 1270, and OnOwnCommand
// reverses the sum.
constexpr uint16_t kFirstKindButton = 1267;
// Indexed by kind. Slot 0 is a filler, because kinds start at 1.
const uint16_t kKindDialogs[8] = {0, 196, 197, 218, 269, 274, 275, 219};
const char* const kRenameCaption = "\x95\xCF\x90\x94\x96\xBC\x82\xCC\x93\xFC\x97\xCD";  // 変数名の入力

// One line of a kind dialog. The label becomes a static text to the left of the control, except
// for buttons and check boxes, which carry it as their own text.
struct Row {
    uint16_t id;
    CtrlType type;
    const char* label;
    uint16_t spin;  // the up-down of an edit, 0 none
};

const Row kRows1[] = {{1045, CtrlType::ComboBox, "\x95\xCF\x90\x94" /* 変数 */, 0}, {1050, CtrlType::Button, "_", 0},
                      {1046, CtrlType::Edit, "\x82\xAA" /* が */, 1047}, {1048, CtrlType::ComboBox, "", 0}};
const Row kRows2[] = {{1049, CtrlType::ComboBox, "\x95\xCF\x90\x94" /* 変数 */, 0}, {1050, CtrlType::Button, "_", 0},
                      {1046, CtrlType::Edit, "\x82\xAA" /* が */, 1047}, {1048, CtrlType::ComboBox, "", 0}};
const Row kRows3[] = {{1429, CtrlType::ComboBox, "\x83L\x83\x83\x83\x89\x95\xCF\x90\x94" /* キャラ変数 */, 0},
                      {1046, CtrlType::Edit, "\x82\xAA" /* が */, 1047}, {1048, CtrlType::ComboBox, "", 0}};
// Id 1048 is an edit here but a combo box in the other kinds, so an id has a meaning only within
// one dialog. The ids must match those bound in the cDlgCond constructor.
const Row kRows4[] = {{11175, CtrlType::ComboBox, "", 0},        {1400, CtrlType::ComboBox, "", 0},
                      {1401, CtrlType::ComboBox, "\x82\xCC" /* の */, 0}, {11176, CtrlType::ComboBox, "", 0},
                      {1402, CtrlType::ComboBox, "\x82\xCC" /* の */, 0}, {1405, CtrlType::Button, "_", 0},
                      {1407, CtrlType::ComboBox, "", 0},         {11177, CtrlType::ComboBox, "", 0},
                      {1403, CtrlType::Edit, "", 1404},          {1048, CtrlType::Edit, "", 1053},
                      {1054, CtrlType::Edit, "\x81\x60" /* ～ */, 1055}, {11178, CtrlType::ComboBox, "", 0},
                      {1176, CtrlType::ComboBox, "\x82\xCC" /* の */, 0}, {11179, CtrlType::ComboBox, "", 0},
                      {1051, CtrlType::ComboBox, "\x82\xCC" /* の */, 0}, {1052, CtrlType::Button, "_", 0},
                      {1175, CtrlType::CheckBox, "\x81\x93\x82\xC5\x8E\x77\x92\xE8" /* ％で指定 */, 0}};
const Row kRows5[] = {{11174, CtrlType::ComboBox, "", 0},
                      {1173, CtrlType::ComboBox, "\x82\xCC" /* の */, 0},
                      {1397, CtrlType::ComboBox, "\x82\xAA" /* が */, 0},
                      {1048, CtrlType::ComboBox, "", 0}};
const Row kRows6[] = {{11174, CtrlType::ComboBox, "", 0},
                      {1173, CtrlType::ComboBox, "\x82\xAA" /* が */, 0},
                      {1048, CtrlType::ComboBox, "", 0}};
const Row kRows7[] = {{1464, CtrlType::ComboBox, "", 0},
                      {1049, CtrlType::ComboBox, "\x82\xDC\x82\xC5\x82\xCC\x8B\x97\x97\xA3\x82\xAA" /* までの距離が */, 0},
                      {1183, CtrlType::Edit, "(hbl)", 1184},
                      {1048, CtrlType::ComboBox, "", 0}};

// Builds the template for one kind by stacking its rows 28 units apart and placing OK and cancel
// below the last one. Four rows end at y = 8 + 4 * 28 = 120, which puts the buttons at 126 and
// makes the dialog 164 high.
template <size_t N>
void RegisterKind(int32_t kind, const Row (&rows)[N])
{
    DialogTemplate dialog;
    dialog.id = kKindDialogs[kind];
    dialog.caption = ConditionKindNames[kind];
    const uint32_t spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
    int y = 8;
    for (const Row& row : rows) {
        const int x = 90;
        const bool captioned = row.type == CtrlType::Button || row.type == CtrlType::CheckBox;
        if (row.label && *row.label && !captioned)
            dialog.controls.push_back(ControlTemplate{0xFFFF, CtrlType::Static, 8, y + 3, 80, 20, row.label, WS_VISIBLE});
        const int width = row.type == CtrlType::Button ? 30 : 250;
        dialog.controls.push_back(ControlTemplate{row.id, row.type, x, y, width, 24, "", WS_VISIBLE});
        if (captioned)
            dialog.controls.back().text = row.label;
        // UDS_AUTOBUDDY takes the preceding control as the buddy, so the up-down must be added
        // directly after its edit.
        if (row.spin)
            dialog.controls.push_back(ControlTemplate{row.spin, CtrlType::UpDown, x + width, y, 16, 24, "", WS_VISIBLE | spin});
        y += 28;
    }
    dialog.controls.push_back(ControlTemplate{kOk, CtrlType::DefaultButton, 110, y + 6, 80, 26, "OK", WS_VISIBLE});
    dialog.controls.push_back(
        ControlTemplate{kCancel, CtrlType::Button, 200, y + 6, 80, 26, "\xB7\xAC\xDD\xBE\xD9" /* ｷｬﾝｾﾙ */, WS_VISIBLE});
    dialog.width = 370;
    dialog.height = y + 44;
    RegisterDialogTemplate(dialog);
}

}  // namespace

// Both dialog constructors call this before they name a template, so the guard keeps the second
// and later calls from registering everything again.
void RegisterConditionTemplates()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate chooser;
    chooser.id = IDD_COND_SELECT;
    chooser.caption = "\x8F\xF0\x8C\x8F";  // 条件
    chooser.width = 200;
    chooser.height = 7 * 30 + 16;
    // The buttons are created without text; the chooser's OnInitDialog sets their captions from
    // the kind names.
    for (int32_t kind = 1; kind <= 7; ++kind)
        chooser.controls.push_back(ControlTemplate{static_cast<uint16_t>(kFirstKindButton + kind - 1), CtrlType::Button,
                                                   8, 8 + (kind - 1) * 30, 184, 26, "", WS_VISIBLE});
    RegisterDialogTemplate(chooser);
    RegisterKind(1, kRows1);
    RegisterKind(2, kRows2);
    RegisterKind(3, kRows3);
    RegisterKind(4, kRows4);
    RegisterKind(5, kRows5);
    RegisterKind(6, kRows6);
    RegisterKind(7, kRows7);
}

namespace {

// Keeps the table's order, so a row's position equals the status index stored in the condition.
template <typename Table, size_t N>
std::vector<std::string> StatusRows(const Table (&table)[N])
{
    std::vector<std::string> rows;
    for (const auto& status : table)
        rows.emplace_back(status.text);
    return rows;
}

// Decides which wording the subject lists use. It is true while a character definition is being
// edited, or while the item window is on page 1 with its command chooser open.
bool SubjectIsSelf()
{
    if (lpCurCharaData)
        return true;
    return lpCurItemData && lpCurItemData->CurrentPage() == 1 && lpCurItemData->ItemCommandChooserOpen();
}

}  // namespace

// One instance is shared by all condition dialogs. It is returned by reference so that callers can
// set its pointers, which are tested for null wherever they are used here.
ConditionEnv& ConditionEnvironment()
{
    static ConditionEnv env;
    return env;
}

// A kind outside 1 to 7 gives 0, the same as the filler slot, and the table is not read out of
// bounds.
uint16_t ConditionDialogId(int32_t kind)
{
    return kind >= 1 && kind <= 7 ? kKindDialogs[kind] : 0;
}

// Picks one of four name tables. Each must end with an empty string, because that is what stops
// the loop.
std::vector<std::string> SubjectRows(bool self, bool withSystem)
{
    const char* const* names = withSystem ? (self ? SubjectSystemNames : HeroSubjectSystemNames)
                                          : (self ? SubjectNames : HeroSubjectNames);
    std::vector<std::string> rows;
    for (int i = 0; names[i][0]; ++i)
        rows.emplace_back(names[i]);
    return rows;
}

// Entry 0 of the list is skipped, so row 0 stands for variable 1. A list of four entries gives
// rows for variables 1, 2 and 3, and an empty list gives none. The combo boxes showing these rows
// are therefore bound with 1 as their first value.
std::vector<std::string> VariableRows(const GValInfoList& names)
{
    std::vector<std::string> rows;
    for (size_t i = 1; i < names.size(); ++i)
        rows.push_back(NumberedName(static_cast<int32_t>(i), names[i].m_strName));
    return rows;
}

// ---------------------------------------------------------------- chooser

cDlgCondSelect::cDlgCondSelect(cDialog* parent, const cListEditContext& target, cWindowRegistry* registry)
    : cBoundDialog((RegisterConditionTemplates(), IDD_COND_SELECT), parent, 1, registry), m_Target(target)
{
    m_bLiveReadBack = 0;
}

void cDlgCondSelect::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    for (int32_t kind = 1; kind <= 7; ++kind)
        SetWindowTextSjis(GetDlgItem(m_hWnd, kFirstKindButton + kind - 1), ConditionKindNames[kind]);
    const ConditionEnv& env = ConditionEnvironment();
    // The distance button, kind 7, is enabled when the target's first value is nonzero or the
    // environment's layer is 1. A null layer pointer counts as not being on that layer.
    const bool distance = m_Target.m_nValue[0] != 0 || (env.layer && *env.layer == 1);
    EnableWindow(GetDlgItem(m_hWnd, kFirstKindButton + 6), distance);
    m_bInitialized = 1;
    auto* condition = static_cast<cEdCondition*>(m_Target.m_pElement);
    if (!m_Target.m_bNew && condition && condition->m_cKind >= 1 && condition->m_cKind <= 7) {
        // The kind's dialog opens at once; the chooser runs modally but is never mapped.
        m_hWnd->setAttribute(Qt::WA_DontShowOnScreen);
        // An existing condition skips the choice by faking a click on its kind's button. The
        // message is posted, not sent, so this function finishes before the kind dialog starts.
        // Kind 3 posts id 1269, which OnOwnCommand turns back into 3.
        PostMessage(m_hWnd, WM_COMMAND, MakeWParam(kFirstKindButton + condition->m_cKind - 1, BN_CLICKED), 0);
    }
}

// Runs the kind dialog modally and returns its result. Callers cannot tell a cancel from a missing
// definition window or failed allocation, as all of them give 0.
int32_t cDlgCondSelect::Launch(int32_t kind)
{
    // Without a definition window there is no list to work for: the list removes a new
    // condition again.
    if (!lpCurBlockData && !lpCurCharaData && !lpCurItemData)
        return 0;
    auto* dialog = new (std::nothrow) cDlgCond(this, m_Target, m_pWindowRegistry, kind);
    if (!dialog) {
        ReportOutOfMemory();
        return 0;
    }
    const int32_t result = dialog->DoModal(0);
    DeleteDialog(dialog);
    return result;
}

// The chooser closes with whatever the kind dialog returned, so cancelling there ends the chooser
// too and does not lead back to the buttons.
void cDlgCondSelect::Choose(int32_t kind)
{
    auto* condition = static_cast<cEdCondition*>(m_Target.m_pElement);
    if (!condition) {
        Close(0);
        return;
    }
    condition->m_cKind = static_cast<int8_t>(kind);
    Close(Launch(kind));
}

void cDlgCondSelect::OnOwnCommand(WPARAM wParam, LPARAM)
{
    // The subtraction is done in signed arithmetic, so ids below the first button give zero or a
    // negative kind and fail the range test.
    const int32_t kind = LoWord(wParam) - kFirstKindButton + 1;
    if (HiWord(wParam) == BN_CLICKED && kind >= 1 && kind <= 7)
        Choose(kind);
    else if (LoWord(wParam) == IDCANCEL)
        Close(0);  // Escape: the chooser has no cancel button
}

LRESULT cDlgCondSelect::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        Close(0);
        return 1;
    }
    LRESULT result = cBoundDialog::DialogProc(window, message, wParam, lParam);
    // The parent's list is redrawn after every message that gets this far, so it follows changes
    // made to the condition while the chooser is open.
    if (m_pParentDialog)
        m_pParentDialog->RedrawList();
    return result;
}

// ---------------------------------------------------------------- kind dialogs

cDlgCond::cDlgCond(cDialog* parent, const cListEditContext& target, cWindowRegistry* registry, int32_t kind)
    : cBoundDialog((RegisterConditionTemplates(), ConditionDialogId(kind)), parent, 1, registry), m_Target(target),
      m_Cond(*static_cast<cEdCondition*>(target.m_pElement)), m_nKind(kind)
{
    m_bLiveReadBack = 0;
    // Defaults have to be in place before the switch below, which reads the condition's subjects
    // to pick the status rows and first values.
    if (m_Target.m_bNew)
        SetNewConditionDefaults(m_Cond, kind);
    m_bSubjectIsSelf = SubjectIsSelf();
    m_Subjects = SubjectRows(m_bSubjectIsSelf, true);
    m_SubjectsNoSystem = SubjectRows(m_bSubjectIsSelf, false);
    const ConditionEnv& env = ConditionEnvironment();
    // Stands in for a variable list the environment does not provide, so the combo box simply gets
    // no rows.
    static const GValInfoList kNone;
    const GValInfoList& common = env.commonVariables ? *env.commonVariables : kNone;
    const GValInfoList& stage = env.stageVariables ? *env.stageVariables : kNone;
    constexpr int32_t kBig = 999999;
    // Shorthand for combo boxes with a fixed name table. Those whose rows are built at run time
    // are bound directly to a vector member.
    auto combo8 = [this](size_t i, uint16_t id, int8_t* field, const char* const* items, int32_t first) {
        m_Combos8[i].m_Bind.Set(id, field, items, first);
    };
    switch (kind) {
    case COND_COMMON_VAR:
    case COND_STAGE_VAR:
        // Common and stage variables share one layout and differ in the name list and in the combo
        // box id, 1045 or 1049.
        m_LeftVariables = VariableRows(kind == COND_COMMON_VAR ? common : stage);
        m_Combos16.resize(1);
        m_Combos16[0].m_Bind.Set(kind == COND_COMMON_VAR ? 1045 : 1049, &m_Cond.m_wLeftNumber, &m_LeftVariables, 1);
        m_Buttons.resize(1);
        m_Buttons[0].m_Bind.Set(1050);
        m_Values.resize(1);
        m_Values[0].m_Bind.Set(1046, &m_Cond.m_nValue, -kBig, kBig, 1047, 1);
        m_Combos8.resize(1);
        combo8(0, 1048, &m_Cond.m_cComparison, CompareOpNames, 0);
        break;
    case COND_CHARA_VAR:
        m_Combos16.resize(1);
        m_Combos16[0].m_Bind.Set(1429, &m_Cond.m_wLeftNumber, CharaVarNames, 1);
        m_Values.resize(1);
        m_Values[0].m_Bind.Set(1046, &m_Cond.m_nValue, -kBig, kBig, 1047, 1);
        m_Combos8.resize(1);
        combo8(0, 1048, &m_Cond.m_cComparison, CompareOpNames, 0);
        break;
    case COND_STATUS:
        // The system subject has its own status table, so each side's rows depend on the subject
        // stored for that side. UpdateCtrls swaps them when the shown subject changes.
        m_LeftStatuses = m_Cond.m_cSubject == kSubjectSystem ? StatusRows(SystemStatusTable) : StatusRows(CharaStatusTable);
        m_RightStatuses =
            m_Cond.m_cRightSubject == kSubjectSystem ? StatusRows(SystemStatusTable) : StatusRows(CharaStatusTable);
        m_Combos8.resize(9);
        combo8(0, 11175, &m_Cond.m_cLeftOperandKind, OperandKindNames, 0);
        m_Combos8[1].m_Bind.Set(1400, &m_Cond.m_cSubject, &m_Subjects, 0);
        m_Combos8[2].m_Bind.Set(1401, &m_Cond.m_cLeftIndex, &m_LeftStatuses, 0);
        combo8(3, 11176, &m_Cond.m_cLeftVariableKind, VariableKindNames, 0);
        combo8(4, 1407, &m_Cond.m_cComparison, CompareOpNames, 0);
        combo8(5, 11177, &m_Cond.m_cRightOperandKind, ValueKindNames, 0);
        m_Combos8[6].m_Bind.Set(11178, &m_Cond.m_cRightSubject, &m_Subjects, 0);
        m_Combos8[7].m_Bind.Set(1176, &m_Cond.m_cRightIndex, &m_RightStatuses, 0);
        combo8(8, 11179, &m_Cond.m_cRightVariableKind, VariableKindNames, 0);
        m_Combos16.resize(2);
        m_Combos16[0].m_Bind.Set(1402, &m_Cond.m_wLeftNumber, CharaVarNames, 1);
        m_Combos16[1].m_Bind.Set(1051, &m_Cond.m_wRightNumber, CharaVarNames, 1);
        m_Buttons.resize(2);
        m_Buttons[0].m_Bind.Set(1405);
        m_Buttons[1].m_Bind.Set(1052);
        m_Values.resize(3);
        m_Values[0].m_Bind.Set(1403, &m_Cond.m_nValue, -kBig, kBig, 1404, 1);
        m_Values[1].m_Bind.Set(1048, &m_Cond.m_nRandomMin, -kBig, kBig, 1053, 1);
        m_Values[2].m_Bind.Set(1054, &m_Cond.m_nRandomMax, -kBig, kBig, 1055, 1);
        m_Checks.resize(1);
        m_Checks[0].m_Bind.Set(1175, &m_Cond.m_bPercent);
        break;
    case COND_STATUS2:
        m_Combos8.resize(3);
        m_Combos8[0].m_Bind.Set(11174, &m_Cond.m_cSubject, &m_Subjects, 0);
        // m_States and m_StateValues have not been filled at this point; FillState2Lists does that
        // once the controls are attached.
        m_Combos8[1].m_Bind.Set(1173, &m_Cond.m_cLeftIndex, &m_States, m_Cond.m_cSubject == kSubjectSystem ? 0 : 1);
        combo8(2, 1048, &m_Cond.m_cComparison, CompareOpNames, 0);
        m_Combos16.resize(1);
        m_Combos16[0].m_Bind.Set(1397, &m_Cond.m_wLeftNumber, &m_StateValues, 0);
        break;
    case COND_STATUS3:
        m_Combos8.resize(3);
        m_Combos8[0].m_Bind.Set(11174, &m_Cond.m_cSubject, &m_SubjectsNoSystem, 0);
        combo8(1, 1173, &m_Cond.m_cLeftIndex, StateConditionNames, 0);
        combo8(2, 1048, &m_Cond.m_cComparison, TruthNames, 0);
        break;
    case COND_DISTANCE:
        m_Combos8.resize(3);
        combo8(0, 1464, &m_Cond.m_cSubject, DistanceTargetNames, 0);
        combo8(1, 1049, &m_Cond.m_cDistanceAxis, DistanceAxisNames, 0);
        combo8(2, 1048, &m_Cond.m_cComparison, WithinNames, 0);
        m_Values.resize(1);
        m_Values[0].m_Bind.Set(1183, &m_Cond.m_nValue, 0, 40, 1184, 1);
        break;
    default: break;
    }
}

// Attaches the bound controls, fills the lists that depend on the condition and then shows its
// data. The order matters: a value can be selected only in a list that already has its row.
void cDlgCond::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    SetWindowTextSjis(m_hWnd, ConditionKindNames[std::clamp(m_nKind, 0, 7)]);
    AttachCtrls(this, m_Combos8);
    AttachCtrls(this, m_Combos16);
    AttachCtrls(this, m_Values);
    AttachCtrls(this, m_Checks);
    AttachCtrls(this, m_Buttons);
    if (m_nKind == COND_STATUS2)
        FillState2Lists();
    DataToControls();
    // The first DataToControls ran with the wide limits of -999999 to 999999. Once the shown
    // status has narrowed them, the edits are filled from the condition again, because
    // OnStatusChanged does not show values itself before m_bInitialized is set.
    if (m_nKind == COND_STATUS) {
        UpdateCtrls();
        OnStatusChanged(true);
        OnStatusChanged(false);
        for (size_t i = 0; i < m_Values.size(); ++i)
            m_Values[i].m_Ctrl.DataToCtrl();  // within the status's range
    }
    // Set last, because FillState2Lists and OnStatusChanged take it to mean that the controls
    // already show the condition's values.
    m_bInitialized = 1;
}

// Finds a bound edit by its control id, or returns null when this kind has none. UpdateCtrls
// relies on the null to tell edits from other controls.
cCtrlEditVal<int32_t>* cDlgCond::Value(uint16_t id)
{
    for (size_t i = 0; i < m_Values.size(); ++i)
        if (m_Values[i].m_Ctrl.m_wId == id)
            return &m_Values[i].m_Ctrl;
    return nullptr;
}

cCtrlCombo<int16_t>* cDlgCond::Combo16(uint16_t id)
{
    for (size_t i = 0; i < m_Combos16.size(); ++i)
        if (m_Combos16[i].m_Ctrl.m_wId == id)
            return &m_Combos16[i].m_Ctrl;
    return nullptr;
}

cCtrlCombo<int8_t>* cDlgCond::Combo8(uint16_t id)
{
    for (size_t i = 0; i < m_Combos8.size(); ++i)
        if (m_Combos8[i].m_Ctrl.m_wId == id)
            return &m_Combos8[i].m_Ctrl;
    return nullptr;
}

// A control that this kind's dialog does not have counts as disabled.
bool cDlgCond::IsEnabled(uint16_t id) const
{
    HWND control = GetDlgItem(m_hWnd, id);
    return control && control->isEnabled();
}

// Gives a variable combo box the rows of the chosen list. Character variables come from a fixed
// table and leave the names vector untouched; the other two lists are rebuilt into it, and a list
// absent from the environment leaves it empty.
void cDlgCond::FillVariables(std::vector<std::string>& names, uint16_t comboId, int32_t list)
{
    cCtrlCombo<int16_t>* combo = Combo16(comboId);
    if (!combo)
        return;
    const ConditionEnv& env = ConditionEnvironment();
    if (list == kVarListChara) {
        combo->SetItems(CharaVarNames);
        return;
    }
    const GValInfoList* source = list == kVarListCommon ? env.commonVariables : env.stageVariables;
    names = source ? VariableRows(*source) : std::vector<std::string>();
    combo->SetItemList(&names);
}

void cDlgCond::UpdateCtrls()
{
    if (m_nKind != COND_STATUS)
        return;
    // A copy of the condition is overlaid with the shown selections, so the enable rules follow
    // what is on screen while the condition itself stays unchanged.
    cEdCondition live = m_Cond;
    live.m_cLeftOperandKind = Combo8(11175)->GetSelData();
    live.m_cSubject = Combo8(1400)->GetSelData();
    live.m_cLeftIndex = Combo8(1401)->GetSelData();
    live.m_cLeftVariableKind = Combo8(11176)->GetSelData();
    live.m_cRightOperandKind = Combo8(11177)->GetSelData();
    live.m_cRightSubject = Combo8(11178)->GetSelData();
    live.m_cRightIndex = Combo8(1176)->GetSelData();
    live.m_cRightVariableKind = Combo8(11179)->GetSelData();
    const StatusCondEnables e = StatusCondEnablesOf(live);

    auto statuses = [](std::vector<std::string>& rows, cCtrlCombo<int8_t>* combo, bool system) {
        std::vector<std::string> wanted = system ? StatusRows(SystemStatusTable) : StatusRows(CharaStatusTable);
        // The rows are replaced only when they differ, that is, when the subject has moved between
        // the system and any other.
        if (wanted != rows) {
            rows = wanted;
            combo->SetItemList(&rows);
        }
    };
    statuses(m_LeftStatuses, Combo8(1401), live.m_cSubject == kSubjectSystem);
    statuses(m_RightStatuses, Combo8(1176), live.m_cRightSubject == kSubjectSystem);
    FillVariables(m_LeftVariables, 1402, e.left.list);
    FillVariables(m_RightVariables, 1051, e.right.list);

    const std::pair<uint16_t, bool> enables[] = {
        {1400, e.leftSubject},          {1401, e.leftStatus},           {11176, e.leftVarKind},
        {1402, e.left.comboEnabled},    {1405, e.left.renameEnabled},   {1403, e.value},
        {1048, e.randomLow},            {1054, e.randomHigh},           {11178, e.rightSubject},
        {1176, e.rightStatus},          {11179, e.rightVarKind},        {1051, e.right.comboEnabled},
        {1052, e.right.renameEnabled},
    };
    for (const auto& [id, enabled] : enables) {
        // Edits are switched through their own control object, and the remaining ids directly by
        // window. Value(1403) finds an edit, for example, while Value(1400) gives null.
        if (cCtrlEditVal<int32_t>* value = Value(id))
            value->Enable(enabled);
        else
            EnableWindow(GetDlgItem(m_hWnd, id), enabled);
    }
}

// A change on the right side only updates lists and enabled states. One on the left also sets the
// number ranges and the percent box from the chosen status, provided the left operand kind is its
// first row, 0.
void cDlgCond::OnStatusChanged(bool left)
{
    if (m_nKind != COND_STATUS)
        return;
    if (!left) {
        UpdateCtrls();
        return;
    }
    if (Combo8(11175)->GetSelData() != 0)
        return;
    UpdateCtrls();
    const StatusRule rule =
        ConditionStatusRule(Combo8(1400)->GetSelData() == kSubjectSystem, Combo8(1401)->GetSelData());
    const int8_t right = Combo8(11177)->GetSelData();
    for (uint16_t id : {uint16_t(1403), uint16_t(1048), uint16_t(1054)}) {
        // With right operand kind 0, only the single value 1403 gets the status's range. With any
        // other kind, 1403 is skipped and the two random limits, 1048 and 1054, get it.
        if ((id == 1403) != (right == 0) && !(id != 1403 && right == 1))
            continue;
        cCtrlEditVal<int32_t>* value = Value(id);
        value->SetRange(rule.range.minimum, rule.range.maximum);
        if (m_bInitialized)
            value->ShowValue(value->GetValue(), 1);
    }
    auto& percent = m_Checks[0].m_Ctrl;
    // The tick is cleared before the box is disabled, so that one made for an earlier status does
    // not stay behind where the user cannot remove it.
    if (!rule.percent)
        percent.SetCheck(0);
    percent.Enable(rule.percent);
}

// Rebuilds both lists of the second status kind: the states the subject can have, then the values
// the selected state can take. The second depends on the first, so the states must be in place
// before the selection is read.
void cDlgCond::FillState2Lists()
{
    // The lists follow the shown choices, and the condition's own before they are shown.
    const bool shown = m_bInitialized != 0;
    const bool system = (shown ? Combo8(11174)->GetSelData() : m_Cond.m_cSubject) == kSubjectSystem;
    m_States.clear();
    if (system)
        for (const StateDescriptor& state : ScrollStateTable)
            m_States.push_back(state.text);
    else
        for (size_t i = 1; i < CharaStateTable.size(); ++i)
            m_States.push_back(CharaStateTable[i].text);
    cCtrlCombo<int8_t>* states = Combo8(1173);
    states->SetMin(system ? 0 : 1);
    states->SetItemList(&m_States);
    const int32_t index = shown ? states->GetSelData() : m_Cond.m_cLeftIndex;
    // The clamp keeps the table access in bounds when the index does not fit the subject. A stored
    // index of 0 with a character subject, for example, uses state 1.
    const StateDescriptor& state = system ? ScrollStateTable[static_cast<size_t>(std::clamp(index, 0, 1))]
                                          : CharaStateTable[static_cast<size_t>(std::clamp(index, 1, 6))];
    m_StateValues.assign(state.options.begin(), state.options.end());
    cCtrlCombo<int16_t>* values = Combo16(1397);
    // Row 0 stands for the state's own minimum, so the values need not start at 0.
    values->SetMin(state.nMin);
    values->SetItemList(&m_StateValues);
}

// Asks for a new name for the variable selected in the given combo box and shows it in the list.
// It beeps and returns false when no variable is selected or its list cannot be renamed, and also
// returns false when the input is cancelled.
bool cDlgCond::RenameVariable(uint16_t comboId)
{
    cCtrlCombo<int16_t>* combo = Combo16(comboId);
    // Without a selection the number becomes 0, which is not a usable variable and is rejected
    // below.
    const int32_t number = combo && GetComboSel(combo->m_hWnd) >= 0 ? combo->GetSelData() : 0;
    if (number <= 0) {
        QApplication::beep();
        return false;
    }
    ConditionEnv& env = ConditionEnvironment();
    int32_t kindOfList = m_nKind == COND_COMMON_VAR ? 0 : m_nKind == COND_STAGE_VAR ? 1 : -1;
    // For a status condition, the variable kind shown on the same side picks the list: 0 is common
    // and 1 is stage. Any other kind has no editable names and ends in the beep.
    if (m_nKind == COND_STATUS)
        kindOfList = Combo8(comboId == 1402 ? 11176 : 11179)->GetSelData();
    GValInfoList* names = kindOfList == 0 ? env.commonVariables : kindOfList == 1 ? env.stageVariables : nullptr;
    if (!names || number >= static_cast<int32_t>(names->size())) {
        QApplication::beep();
        return false;
    }
    // The input works on a copy, so cancelling leaves the shared list as it was.
    std::string name = (*names)[static_cast<size_t>(number)].m_strName;
    if (InputString(this, m_pWindowRegistry, &name, 12, 1, kRenameCaption, this, 1) != 1)
        return false;
    (*names)[static_cast<size_t>(number)].m_strName = name;
    // Each side has its own rows, and only combo box 1051 belongs to the right one.
    std::vector<std::string>& rows = comboId == 1051 ? m_RightVariables : m_LeftVariables;
    rows = VariableRows(*names);
    combo->SetItemList(&rows);
    // The rows have just been replaced, so the same variable is selected again by its number.
    combo->SelectData(static_cast<int16_t>(number));
    if (m_nKind == COND_COMMON_VAR && !SaveGValInfoFile(*names, env.commonVariableFile))
        ErrMesBoxF("%s\n%s", env.commonVariableFile, LastDataFileError().c_str());
    return true;
}

// Routes a changed selection to the code that updates its dependants. Kinds other than the two
// status kinds fall through to functions that return at once for them.
void cDlgCond::OnCtrlChanged(uint16_t id)
{
    if (m_nKind == COND_STATUS2) {
        if (id == 11174 || id == 1173)
            FillState2Lists();
        return;
    }
    if (id == 1401)
        OnStatusChanged(true);
    else if (id == 1176)
        OnStatusChanged(false);
    else
        UpdateCtrls();
}

void cDlgCond::OnOwnCommand(WPARAM wParam, LPARAM)
{
    const uint16_t id = LoWord(wParam);
    if (HiWord(wParam) != BN_CLICKED)
        return;
    if (id == kOk) {
        // The controls are read into the bound fields before closing, and only on OK. Cancel and
        // WM_CLOSE end with 0 without this step.
        ControlsToData();
        Close(1);
    } else if (id == kCancel) {
        Close(0);
    } else if (id == 1050) {
        // Kinds 1 and 2 share the rename button id 1050, but their variable combo boxes have
        // different ids.
        RenameVariable(m_nKind == COND_COMMON_VAR ? 1045 : 1049);
    } else if (id == 1405) {
        RenameVariable(1402);
    } else if (id == 1052) {
        RenameVariable(1051);
    }
}

LRESULT cDlgCond::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Closing the window counts as a cancel and is answered here, before the base class sees the
    // message.
    if (message == WM_CLOSE) {
        Close(0);
        return 1;
    }
    return cBoundDialog::DialogProc(window, message, wParam, lParam);
}
