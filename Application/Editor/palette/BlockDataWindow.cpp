/*
 * Shows and edits one block definition in a modeless dialog. The sheet owns the page and decides
 * on apply and close; the page holds a working copy, binds its controls to the fields of that copy
 * and writes nothing to the project until the sheet applies it. A change in a control runs a
 * handler that adjusts ranges, name lists and greyed controls, and groups marked as inherited are
 * greyed last. Loading a record follows a fixed order: data into controls, groups enabled, change
 * handlers run, and only then the page marked as initialized. The condition list has its own
 * command path, whose free functions take the list as a parameter.
 */
#include "palette/BlockDataWindow.h"

#include "data/CommandKinds.h"
#include "framework/MessageBox.h"
#include "lists/ListResources.h"
#include "palette/ConditionDialogs.h"
#include "palette/DataMoveDialog.h"
#include "palette/DefinitionHolder.h"
#include "palette/PaletteRules.h"
#include "palette/PaletteWindows.h"
#include "stage/StageDraw.h"
#include "view/EditorImages.h"
#include "text/ConditionRow.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <new>

namespace {

// The condition list's control number, on which ConditionListCommand recognises its notifications.
constexpr uint16_t kCondList = 1044;
const char* const kDistancePaste =
    "\x81\x75\x8B\x97\x97\xA3\x8F\xF0\x8C\x8F\x81\x76\x82\xCC\x93\x5C\x82\xE8\x95\x74\x82\xAF\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x49";  // 「距離条件」の貼り付けはできません！
const char* const kError = "\x83G\x83\x89\x81\x5B";  // エラー

// One line of the dialog. The label of a check box becomes its own text, while other types get a
// separate static control if the label is not empty. A spin of 0 means no up-down control.
struct Row {
    uint16_t id;
    CtrlType type;
    const char* label;
    uint16_t spin;
    int8_t inheritFlag;  // the "継承→" box of the group this row starts, -1 none
};

// The order here is the order on screen. The inheritFlag numbers index m_bbInherit,
// m_InheritChecks and BlockInheritGroupCtrls alike, so renumbering one means renumbering the
// others.
const Row kRows[] = {
    {1268, CtrlType::ComboBox, "\x8C\x70\x8F\xB3\x83p\x83\x8C\x83\x62\x83g" /* 継承パレット */, 0, -1},
    {1269, CtrlType::ComboBox, "\x8C\x70\x8F\xB3\x83\x66\x81\x5B\x83\x5E" /* 継承データ */, 0, -1},
    {1002, CtrlType::Edit, "\x83u\x83\x8D\x83\x62\x83N\x96\xBC" /* ブロック名 */, 0, 0},
    {1044, CtrlType::ListBox, "\x8F\x6F\x8C\xBB\x8F\xF0\x8C\x8F" /* 出現条件 */, 0, 1},
    {1255, CtrlType::ComboBox, "\x94\xBB\x92\xE8\x83\x5E\x83\x43\x83\x76" /* 判定タイプ */, 0, -1},
    {1051, CtrlType::CheckBox, "\x88\xEA\x93\x78\x8F\xF0\x8C\x8F\x82\xAA\x90\xAC\x97\xA7\x82\xB7\x82\xE9\x82\xC6\x81\x41\x88\xC8\x8C\xE3\x96\xB3\x8F\xF0\x8C\x8F\x82\xC5\x90\xAC\x97\xA7" /* 一度条件が成立すると、以後無条件で成立 */, 0, -1},
    {1254, CtrlType::ComboBox, "\x83O\x83\x89\x83t\x83\x42\x83\x62\x83N" /* グラフィック */, 0, 2},
    {1036, CtrlType::Edit, "", 1037, -1},
    {1038, CtrlType::Edit, "\x83R\x83}" /* コマ */, 1039, -1},
    {1181, CtrlType::CheckBox, "\x83L\x83\x83\x83\x89\x82\xE6\x82\xE8\x8E\xE8\x91\x4F\x82\xC9\x95\x5C\x8E\xA6" /* キャラより手前に表示 */, 0, 3},
    {1258, CtrlType::ComboBox, "\x93\xA7\x96\xBE" /* 透明 */, 0, 4},
    {1260, CtrlType::ComboBox, "\x83}\x81\x5B\x83N" /* マーク */, 0, 5},
    {11040, CtrlType::Edit, "", 1047, -1},
    {1259, CtrlType::ComboBox, "\x83\x75\x83\x8D\x83\x62\x83\x4E\x83\x5E\x83\x43\x83\x76" /* ブロックタイプ */, 0, 6},
    {1262, CtrlType::ComboBox, "\x96\xB3\x8C\xF8\x90\xA8\x97\xCD" /* 無効勢力 */, 0, 7},
    {1263, CtrlType::ComboBox, "\x83\x41\x83N\x83V\x83\x87\x83\x93" /* アクション */, 0, 8},
    {1130, CtrlType::Edit, "X = ", 1087, -1},
    {1270, CtrlType::ComboBox, "\x8E\xE6\x93\xBE\x83\x41\x83\x43\x83\x65\x83\x80" /* 取得アイテム */, 0, 9},
    {12640, CtrlType::ComboBox, "", 0, -1},
    {1182, CtrlType::CheckBox, "\x83u\x83\x8D\x83\x62\x83N\x8F\xA2\x8A\xAB\x82\xF0\x96\xB3\x8C\xF8\x89\xBB" /* ブロック召喚を無効化 */, 0, 10},
};

}  // namespace

// Builds the dialog template from kRows once per run. The accelerators and popups are registered
// first, since the page's condition list refers to table 108 and menu 115.
void RegisterBlockTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterListResources();
    DialogTemplate page;
    page.id = IDD_PAGE_BLOCK;
    page.caption = "\x83u\x83\x8D\x83\x62\x83N\x83\x66\x81\x5B\x83^";  // ブロックデータ
    // In Win32, UDS_AUTOBUDDY pairs an up-down with the control before it in the template, so the
    // loop adds each one directly after its edit field.
    const uint32_t spin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
    int y = 40;
    page.controls.push_back({1021, CtrlType::Button, 8, 8, 30, 24, "\x81\xA9" /* ← */, WS_VISIBLE});
    page.controls.push_back({1022, CtrlType::Button, 42, 8, 30, 24, "\x81\xA8" /* → */, WS_VISIBLE});
    page.controls.push_back({1023, CtrlType::Static, 80, 12, 80, 20, "No.999", WS_VISIBLE});
    page.controls.push_back({1060, CtrlType::Picture, 400, 4, 32, 32, "", WS_VISIBLE});
    // y runs down the page, 28 per ordinary row: 1268 sits at 40, 1269 at 68, 1002 at 96 and the
    // condition list at 124.
    for (const Row& row : kRows) {
        const bool box = row.type == CtrlType::CheckBox;
        const int height = row.type == CtrlType::ListBox ? 120 : 24;
        // Labels share the id 0xFFFF because no code has to look them up.
        if (!box && *row.label)
            page.controls.push_back({0xFFFF, CtrlType::Static, 8, y + 3, 100, 20, row.label, WS_VISIBLE});
        const int x = box ? 8 : 110;
        const int width = box ? 330 : 220;
        page.controls.push_back({row.id, row.type, x, y, width, height, box ? row.label : "", WS_VISIBLE});
        if (row.spin)
            page.controls.push_back({row.spin, CtrlType::UpDown, x + width, y, 16, 24, "", WS_VISIBLE | spin});
        if (row.inheritFlag >= 0)
            page.controls.push_back({static_cast<uint16_t>(kBlockInheritFirstCheck + row.inheritFlag), CtrlType::CheckBox,
                                     370, y, 70, 24, "\x8C\x70\x8F\xB3\x81\xA8" /* 継承→ */, WS_VISIBLE});
        // The three buttons go under the list, which needs 28 more: with the list at 124 and 120
        // high they sit at 246, and the next row starts at 124 + 28 + 120 + 4 = 276.
        if (row.id == 1044) {
            const char* const labels[3] = {"\x91\x7D\x93\xFC" /* 挿入 */, "\x95\xD2\x8F\x57" /* 編集 */, "\x8D\xED\x8F\x9C" /* 削除 */};
            for (int i = 0; i < 3; ++i)
                page.controls.push_back({static_cast<uint16_t>(1041 + i), CtrlType::Button, 110 + i * 74, y + height + 2, 70,
                                         24, labels[i], WS_VISIBLE});
            y += 28;
        }
        if (row.id == 1036) {
            page.controls.push_back({1446, CtrlType::Button, 350 - 4, y, 0, 0, "", 0});
            page.controls.back() = {1446, CtrlType::Button, 370 + 74, y, 50, 24, "\x88\xEA\x97\x97" /* 一覧 */, WS_VISIBLE};
            page.controls.push_back({1070, CtrlType::Picture, 370, y, 32, 32, "", WS_VISIBLE});
        }
        if (row.id == 11040)
            page.controls.push_back({1445, CtrlType::Button, 370 + 74, y, 50, 24, "\x88\xEA\x97\x97" /* 一覧 */, WS_VISIBLE});
        y += height + 4;
    }
    page.controls.push_back({ID_SHEET_OK, CtrlType::DefaultButton, 200, y + 8, 80, 26, "OK", WS_VISIBLE});
    page.controls.push_back({ID_SHEET_CANCEL, CtrlType::Button, 286, y + 8, 80, 26, "\xB7\xAC\xDD\xBE\xD9" /* ｷｬﾝｾﾙ */, WS_VISIBLE});
    page.controls.push_back({ID_SHEET_APPLY, CtrlType::Button, 372, y + 8, 80, 26, "\x93\x4B\x97\x70(&A)" /* 適用(&A) */, WS_VISIBLE});
    page.width = 510;
    // The sheet buttons end at y + 8 + 26 = y + 34, which leaves a margin of 10 below them.
    page.height = y + 44;
    page.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RegisterDialogTemplate(page);
}

// One clipboard for the whole run. A page takes it over when its dialog is set up and writes its
// own back on WM_DESTROY, so copied conditions survive closing the window.
CheckedVector<cEdCondition>& SharedConditionClipboard()
{
    static CheckedVector<cEdCondition> clipboard;
    return clipboard;
}

bool HasDistanceCondition(const CheckedVector<cEdCondition>& conditions)
{
    for (const cEdCondition& condition : conditions)
        if (condition.m_cKind == COND_DISTANCE)
            return true;
    return false;
}

// ---------------------------------------------------------------- page

cPageBlock::cPageBlock(cSheetBlockData& sheet, PaletteProject& project, cWindowRegistry* registry)
    : cDefinitionPage((RegisterBlockTemplate(), IDD_PAGE_BLOCK), nullptr, 1, registry, project), m_Sheet(sheet)
{
    // The template is already registered here: the comma expression in the initializer list does
    // that before the base class gets its id.
    TakeEntryList(m_ListCopy);
    // There is no window yet, so this only fills the working copy and binds the controls. Without
    // a current block the page starts from a default one.
    SetRecord(lpEditBlock ? *lpEditBlock : cEdBlock());
}

cPageBlock::~cPageBlock()
{
    DeleteDialog(m_pChooser);
}

// Replaces the working copy and binds the controls to its fields by address, so m_Work must stay
// in place while the page lives. Other methods pick the controls by their index in these arrays,
// for example m_Combos8[6] for the action, so the order must not change alone.
void cPageBlock::SetRecord(const cEdBlock& block)
{
    m_Work = block;
    // A shorter flag list is padded with zeros, meaning not inherited. This must come before the
    // loop below takes the address of each flag, since resizing may move the elements.
    if (m_Work.m_bbInherit.size() < static_cast<size_t>(cEdBlock::kInheritGroupCount))
        m_Work.m_bbInherit.resize(cEdBlock::kInheritGroupCount, 0);
    // The place the block is edited from decides which inheritance sources the combo offers.
    const int32_t origin = nEditSource;
    const char* const* kinds = origin == kEditPlaced          ? InheritSourceNames
                               : origin == kEditStagePalette ? InheritSourceNamesCommon
                                                             : InheritSourceNamesNone;
    constexpr int32_t kBig = 999;
    m_Combos8.resize(9);
    m_Combos8[0].m_Bind.Set(1268, &m_Work.m_cInheritKind, kinds, 0);
    m_Combos8[1].m_Bind.Set(1255, &m_Work.m_cJudge, ConditionJudgeNames, 0);
    m_Combos8[2].m_Bind.Set(1254, &m_Work.m_cGraphicKind, GraphicKindNames, 0);
    m_Combos8[3].m_Bind.Set(1260, &m_Work.m_cMarkDisplay, MarkDisplayNames, 0);
    m_Combos8[4].m_Bind.Set(1259, &m_Work.m_cBlockType, BlockTypeNames, 0);
    m_Combos8[5].m_Bind.Set(1262, &m_Work.m_cExemptFaction, FactionNames, -1);
    m_Combos8[6].m_Bind.Set(1263, &m_Work.m_cAction, BlockActionNames, 0);
    m_Combos8[7].m_Bind.Set(1270, &m_Work.m_cItemSource,
                            origin == kEditPlaced || origin == kEditStagePalette ? ItemSourceNames : ItemSourceNamesCommon, 0);
    // The combo writes one byte through this cast, so the field must stay one byte wide.
    m_Combos8[8].m_Bind.Set(1258, reinterpret_cast<int8_t*>(&m_Work.m_bTransparent), TransparentNames, 0);
    m_Combos16.resize(2);
    // The name lists are bound by address while still unfilled; FillSourceNames fills them at the
    // end.
    m_Combos16[0].m_Bind.Set(1269, &m_Work.m_wInheritIndex, &m_SourceNames, 1);
    m_Combos16[1].m_Bind.Set(12640, &m_Work.m_wItem, &m_ItemNames, 1);
    m_Values16.resize(3);
    m_Values16[0].m_Bind.Set(1036, &m_Work.m_wGraphic, 1, kBig, 1037, 1);
    m_Values16[1].m_Bind.Set(1038, &m_Work.m_wFrame, 0, kBig, 1039, 1);
    m_Values16[2].m_Bind.Set(11040, &m_Work.m_wMark, 0, 119, 1047, 1);
    // These are only the widest bounds; OnActionChanged narrows them to the rule of the chosen
    // action.
    m_cgActionX.m_Bind.Set(1130, &m_Work.m_nActionX, -kBig, kBig, 1087, 1);
    m_Checks.resize(3);
    m_Checks[0].m_Bind.Set(1051, &m_Work.m_bLatch);
    m_Checks[1].m_Bind.Set(1181, &m_Work.m_bFront);
    m_Checks[2].m_Bind.Set(1182, &m_Work.m_bNoSummonChange);
    m_InheritChecks.resize(cEdBlock::kInheritGroupCount);
    for (int32_t i = 0; i < cEdBlock::kInheritGroupCount; ++i)
        m_InheritChecks[static_cast<size_t>(i)].m_Bind.Set(static_cast<uint16_t>(kBlockInheritFirstCheck + i),
                                                            &m_Work.m_bbInherit[static_cast<size_t>(i)]);
    m_cgName.m_Bind.Set(1002, &m_Work.m_strName, 20, 0);
    m_cgConditions.m_Bind.Set(kCondList, &m_Work.m_conditions, &m_WorkConditions, &m_EditCondition, 1,
                              [this](std::string& text, int32_t row, const cEdCondition* condition) {
                                  // Takes the place of a variable list that the environment does
                                  // not have.
                                  static GValInfoList none;
                                  const ConditionEnv& env = ConditionEnvironment();
                                  ConditionRowContext context{0, env.commonVariables ? *env.commonVariables : none,
                                                              env.stageVariables ? *env.stageVariables : none};
                                  FormatConditionRow(text, row, *condition, context);
                              },
                              0, 0, 99, 0, 1, 0);
    m_Buttons.resize(8);
    const uint16_t buttons[8] = {1041, 1042, 1043, 1446, 1445, 1021, 1022, 1023};
    for (size_t i = 0; i < 8; ++i)
        m_Buttons[i].m_Bind.Set(buttons[i]);
    FillSourceNames();
    // With a window already open, the old attachments are dropped and the dialog is set up again
    // on the new bindings.
    if (m_hWnd) {
        m_Controls.clear();
        OnInitDialog();
    }
}

// Reads the sources from m_Work and not from the combos, so a caller that reacts to a combo must
// store its value first. A source without lists passes null on to MakeEntryNames.
void cPageBlock::FillSourceNames()
{
    const PaletteLists* source = InheritSourceLists(m_Work.m_cInheritKind);
    MakeEntryNames(m_SourceNames, source ? source->blocks : nullptr);
    const PaletteLists* items = InheritSourceLists(m_Work.m_cItemSource);
    MakeEntryNames(m_ItemNames, items ? items->items : nullptr);
}

// The controls must be attached before data goes into them, and the data must be there before the
// handlers, which read the controls. m_bInitialized comes last: until then OnPaint draws nothing
// and OnCommand does not enable the apply button.
void cPageBlock::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    SetWindowTextSjis(m_hWnd, "\x83u\x83\x8D\x83\x62\x83N\x83\x66\x81\x5B\x83^");  // ブロックデータ
    AttachCtrls(this, m_Combos8);
    AttachCtrls(this, m_Combos16);
    AttachCtrls(this, m_Values16);
    AttachCtrl(this, m_cgActionX);
    AttachCtrls(this, m_Checks);
    AttachCtrls(this, m_InheritChecks);
    AttachCtrl(this, m_cgName);
    AttachCtrls(this, m_Buttons);
    // Without a context there is no element to edit and so no dialog. The nothrow form makes a
    // failed allocation return null as well.
    m_cgConditions.m_Ctrl.SetEditorFactory([](const cListEditorArgs& args) -> cDialog* {
        return args.m_pContext ? new (std::nothrow) cDlgCondSelect(args.m_pParent, *args.m_pContext, args.m_pRegistry)
                               : nullptr;
    });
    AttachCtrl(this, m_cgConditions);
    m_cgConditions.m_Ctrl.SetAccel(108, {40009, 40001, 40007, 0, 0, 0, 40032});
    // The same for popup 115: cut, copy, paste and delete. Its insert command 40042 also goes to
    // ConditionListCommand.
    m_cgConditions.m_Ctrl.SetPopupMenu(115, {40038, 40039, 40040, 0, 0, 0, 40043});
    m_cgConditions.m_Ctrl.m_Clipboard = SharedConditionClipboard();
    m_cgConditions.m_Ctrl.SetCurSel(0, 1);
    if (nEditSource == kEditCommonPalette || nEditSource == kEditDefault) {
        EnableId(1268, false);
        EnableId(1269, false);
    }
    ShowStepping();
    ShowNumber();
    // DrawPreview paints a picture of 32 by 32, and the label is made to match.
    if (QWidget* label = GetDlgItem(m_hWnd, 1070))
        label->resize(32, 32);
    DataToControls();
    EnableGroups();
    RunChangeHandlers();
    EnableWindow(GetDlgItem(m_hWnd, ID_SHEET_APPLY), false);
    m_bInitialized = 1;
}

// Enables the apply button after a command, other than the sheet's own three. The initialized
// state is taken before the base class runs, because Step clears and sets it again.
// PasteConditions sets m_bNothingChanged when it refuses, and then the button stays as it was.
void cPageBlock::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const uint16_t id = LoWord(wParam);
    const bool initialized = m_bInitialized;
    m_bNothingChanged = false;
    cBoundDialog::OnCommand(wParam, lParam);
    if (initialized && m_hWnd && !m_bNothingChanged && id != ID_SHEET_OK && id != ID_SHEET_CANCEL &&
        id != ID_SHEET_APPLY)
        EnableWindow(GetDlgItem(m_hWnd, ID_SHEET_APPLY), true);
}

// Number fields are switched through their own control object and the rest through the window.
// 1130 needs its own branch because it is not one of m_Values16.
void cPageBlock::EnableId(uint16_t id, bool enable)
{
    if (cCtrlEditVal<int16_t>* value = Value16(id))
        value->Enable(enable);
    else if (id == 1130)
        m_cgActionX.m_Ctrl.Enable(enable);
    else
        EnableWindow(GetDlgItem(m_hWnd, id), enable);
}

// Greys the controls of each inherited group and enables those of the others, whatever their own
// rules say. Callers therefore run the change handlers afterwards, which grey again what the
// current choices do not allow. Zeros in the group table are skipped.
void cPageBlock::EnableGroups()
{
    for (int32_t flag = 0; flag < cEdBlock::kInheritGroupCount; ++flag) {
        const bool inherited = m_InheritChecks[static_cast<size_t>(flag)].m_Ctrl.GetCheck() != 0;
        for (uint16_t id : BlockInheritGroupCtrls[flag])
            if (id)
                EnableId(id, !inherited);
    }
}

// Passing 1268 leaves out OnInheritKindChanged, which itself calls this method and would otherwise
// call itself without end.
void cPageBlock::RunChangeHandlers(uint16_t except)
{
    if (except != 1268)
        OnInheritKindChanged();
    OnGraphicKindChanged();
    OnMarkKindChanged();
    OnActionChanged();
    OnItemSourceChanged();
    // An inherited group stays greyed whatever its own rules say.
    for (int32_t flag = 0; flag < cEdBlock::kInheritGroupCount; ++flag)
        if (m_InheritChecks[static_cast<size_t>(flag)].m_Ctrl.GetCheck())
            for (uint16_t id : BlockInheritGroupCtrls[flag])
                if (id)
                    EnableId(id, false);
}

// The controls are stored first, so edits not yet applied survive when the record is written back
// to the screen together with the inherited values.
void cPageBlock::ReapplyInherit()
{
    ControlsToData();
    m_Work.ApplyInherit();
    DataToControls();
}

void cPageBlock::OnInheritKindChanged()
{
    auto& kind = m_Combos8[0].m_Ctrl;
    const int8_t value = kind.GetSelData();
    const bool fixed = nEditSource == kEditCommonPalette || nEditSource == kEditDefault;
    if (value == kInheritCommon || value == kInheritStage) {
        // FillSourceNames reads the kind from the working copy, so it has to be stored before the
        // names are rebuilt.
        m_Work.m_cInheritKind = value;
        FillSourceNames();
        m_Combos16[0].m_Ctrl.SetItemList(&m_SourceNames);
        EnableId(1269, !fixed);
        for (size_t i = 0; i < m_InheritChecks.size(); ++i)
            m_InheritChecks[i].m_Ctrl.Enable(1);
    } else {
        EnableId(1269, false);
        // Without a source nothing can be inherited, so every box is cleared and greyed.
        for (size_t i = 0; i < m_InheritChecks.size(); ++i) {
            m_InheritChecks[i].m_Ctrl.SetCheck(0);
            m_InheritChecks[i].m_Ctrl.Enable(0);
        }
        // While a record is being loaded, the caller is already inside RunChangeHandlers and goes
        // on to the other handlers by itself. Only a later change has to start them here.
        if (m_bInitialized) {
            EnableGroups();
            RunChangeHandlers(1268);
        }
    }
}

void cPageBlock::OnGraphicKindChanged()
{
    FollowGraphicKind(m_Combos8[2].m_Ctrl.GetSelData(), m_nSpecialCount);
    OnPaint();
}

void cPageBlock::OnMarkKindChanged()
{
    // Mark kind 0 shows no mark, so the mark's number and its picker are greyed.
    const bool shown = m_Combos8[3].m_Ctrl.GetSelData() != 0;
    EnableId(11040, shown);
    EnableId(1445, shown);
    OnPaint();
}

// Sets range and state of the X value by the action's rule. An m_nLastAction of 255 means that a
// record was just loaded: its value stays and is only shown again. When the user then picks a
// different action, the old value has no meaning for it and the rule's default replaces it.
void cPageBlock::OnActionChanged()
{
    const int8_t action = m_Combos8[6].m_Ctrl.GetSelData();
    const BlockActionRule rule = BlockActionRuleOf(action);
    m_cgActionX.m_Ctrl.SetRange(rule.minimum, rule.maximum);
    m_cgActionX.m_Ctrl.Enable(rule.Enabled());
    if (m_nLastAction != 255 && action != m_nLastAction)
        m_cgActionX.m_Ctrl.SetValue(rule.defaultValue);
    else
        m_cgActionX.m_Ctrl.ShowValue(m_cgActionX.m_Ctrl.GetValue(), 1);
    m_nLastAction = action;
}

// Offers the items of the chosen palette. Any other source has no list to pick from, so the item
// combo is greyed.
void cPageBlock::OnItemSourceChanged()
{
    const int8_t source = m_Combos8[7].m_Ctrl.GetSelData();
    if (source == kInheritCommon || source == kInheritStage) {
        const PaletteLists* lists = InheritSourceLists(source);
        MakeEntryNames(m_ItemNames, lists ? lists->items : nullptr);
        m_Combos16[1].m_Ctrl.SetItemList(&m_ItemNames);
        EnableId(12640, true);
    } else {
        EnableId(12640, false);
    }
}

// Moves to the neighbouring entry. The controls and the condition list are stored first, because
// StepEdit works on m_Work. If it refuses, the page stays as it is.
void cPageBlock::Step(int32_t step)
{
    ControlsToData();
    m_cgConditions.m_Ctrl.CtrlToData();
    if (!StepEdit(m_Project, m_Work, m_ListCopy, step))
        return;
    // Marks the action as freshly loaded; otherwise the new block's X value would be overwritten
    // with a default whenever its action differs from the previous block's.
    m_nLastAction = 255;
    // Holds back the previews and the nested handler run while the controls still show parts of
    // the old block. OnPaint at the end draws once for all.
    m_bInitialized = 0;
    FillSourceNames();
    DataToControls();
    m_cgConditions.m_Ctrl.SetCurSel(0, 1);
    EnableGroups();
    RunChangeHandlers();
    ShowNumber();
    m_bInitialized = 1;
    OnPaint();
}

// Handles the condition list's commands and returns whether the id was one of them. Cut, copy and
// delete from keys or popup give false, and OnOwnCommand then offers them to the list itself.
bool ConditionListCommand(cCtrlList<cEdCondition>& list, uint16_t id, uint16_t code,
                          const std::function<void(int32_t)>& edit, const std::function<void()>& paste)
{
    switch (id) {
    // Every notification of the list counts as handled, though only a double click opens the
    // editor.
    case kCondList:
        if (code == LBN_DBLCLK)
            edit(0);
        return true;
    case 1042: edit(0); return true;
    case 1043:
        list.Delete(list.m_nCurRow, 0);
        list.CtrlToData();
        return true;
    case 1041:
    case 40042:
    case 40033: edit(1); return true;
    case 40007:
    case 40040:
        paste();
        list.CtrlToData();
        return true;
    default: return false;
    }
}

// A single distance condition in the clipboard refuses the whole paste with a message; the other
// conditions are not pasted either.
bool PasteWithoutDistance(cCtrlList<cEdCondition>& list, HWND owner)
{
    if (HasDistanceCondition(list.m_Clipboard)) {
        MesBoxTo(owner, kDistancePaste, kError, MB_OK);
        return false;
    }
    list.Paste();
    return true;
}

bool cPageBlock::PasteConditions()
{
    const bool pasted = PasteWithoutDistance(m_cgConditions.m_Ctrl, m_hWnd);
    m_bNothingChanged = !pasted;
    return pasted;
}

void cPageBlock::EditCondition(int32_t isNew)
{
    EditConditionRow(m_cgConditions.m_Ctrl, m_WorkConditions, &m_pChooser, m_pWindowRegistry, isNew, 0);
}

// Edits the current row, or inserts a row first and edits that. A new row is taken out again if
// the dialog is not confirmed; if it is, the selection moves on by one. An existing row stays in
// place either way.
void EditConditionRow(cCtrlList<cEdCondition>& list, CheckedVector<cEdCondition>& work, cDialog** chooser,
                      cWindowRegistry* registry, int32_t isNew, int32_t centred)
{
    // Nothing has changed when the insert fails, so there is nothing to undo or write back.
    if (isNew && !list.InsertNew())
        return;
    const int32_t index = list.GetCurIndex();
    if (index < 0) {
        return;
    }
    cListEditContext context;
    // The address is taken only after the insert, which may have moved the elements. The vector
    // must not grow or shrink while the dialog uses it.
    context.m_pElement = &work.CheckedAt(index);
    context.m_bNew = isNew;
    const int32_t result = list.EditCurrent(chooser, IDD_COND_SELECT, &context, registry, 0, centred, nullptr);
    if (isNew) {
        if (!result)
            list.Delete(list.m_nCurRow, 1);
        else
            list.SelectNext(1);
    }
    list.CtrlToData();
}

// The condition list gets the command first, then the page's own buttons, and what is left goes to
// the list's accelerators and popup.
void cPageBlock::OnOwnCommand(WPARAM wParam, LPARAM)
{
    const uint16_t id = LoWord(wParam);
    const uint16_t code = HiWord(wParam);
    auto& list = m_cgConditions.m_Ctrl;
    if (ConditionListCommand(
            list, id, code, [this](int32_t isNew) { EditCondition(isNew); }, [this] { PasteConditions(); }))
        return;
    switch (id) {
    case ID_SHEET_OK: m_Sheet.Finish(true); return;
    case ID_SHEET_CANCEL: m_Sheet.Finish(false); return;
    case ID_SHEET_APPLY:
        m_Sheet.Apply();
        // OnCommand leaves the button alone for this id, so it stays greyed until the next change.
        EnableWindow(GetDlgItem(m_hWnd, ID_SHEET_APPLY), false);
        return;
    case 1021:
    case 1022: Step(id == 1021 ? -1 : +1); return;
    // The picker works on a local copy, so cancelling changes nothing. The result goes into the
    // control and reaches m_Work when the controls are next stored.
    case 1446: {
        int16_t cell = m_Work.m_wGraphic;
        if (SelectGraphicCellByKind(&cell, m_Combos8[2].m_Ctrl.GetSelData(), this, nullptr) == IDOK)
            Value16(1036)->SetValue(cell);
        return;
    }
    case 1445: {
        int16_t cell = m_Work.m_wMark;
        if (SelectGraphicCell(&cell, 4, this, nullptr) == IDOK)
            Value16(11040)->SetValue(cell);
        return;
    }
    default: break;
    }
    if (list.OnAccelCommand(wParam) || list.OnMenuCommand(wParam))
        list.CtrlToData();
}

// Reacts to a changed control. Checking an inherit box pulls in the source's values; clearing it
// keeps the values now shown and only makes them editable again.
void cPageBlock::OnCtrlChanged(uint16_t id)
{
    if (id >= kBlockInheritFirstCheck && id < kBlockInheritFirstCheck + cEdBlock::kInheritGroupCount) {
        if (m_InheritChecks[id - kBlockInheritFirstCheck].m_Ctrl.GetCheck())
            ReapplyInherit();
        EnableGroups();
        RunChangeHandlers();
        return;
    }
    switch (id) {
    case 1268:
        // This goes first because it may clear the inherit boxes, and ReapplyInherit stores their
        // state before applying it.
        OnInheritKindChanged();
        ReapplyInherit();
        EnableGroups();
        RunChangeHandlers();
        break;
    case 1269:
        // A different source entry changes values but no box, so the groups need no new pass here.
        ReapplyInherit();
        RunChangeHandlers();
        break;
    case 1254: OnGraphicKindChanged(); break;
    case 1036:
    case 1038:
    case 11040: OnPaint(); break;
    case 1260: OnMarkKindChanged(); break;
    case 1263: OnActionChanged(); break;
    case 1270: OnItemSourceChanged(); break;
    default: break;
    }
}

// Draws the block as the controls show it now, so choices not yet stored are visible. Fields
// without a line below come from the working copy. Both pictures on the page get the same image.
void cPageBlock::DrawPreview(uint16_t pictureId)
{
    auto* label = qobject_cast<QLabel*>(GetDlgItem(m_hWnd, pictureId));
    if (!label)
        return;
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    // From the controls, not from the working copy.
    cEdBlock shown = m_Work;
    shown.m_cGraphicKind = m_Combos8[2].m_Ctrl.GetSelData();
    shown.m_wGraphic = Value16(1036)->GetValue();
    shown.m_wFrame = Value16(1038)->GetValue();
    shown.m_cMarkDisplay = m_Combos8[3].m_Ctrl.GetSelData();
    shown.m_wMark = Value16(11040)->GetValue();
    // "専用bmp" without a special bitmap draws nothing.
    if (!(shown.m_cGraphicKind == 4 && m_nSpecialCount < 2)) {
        QPainter painter(&picture);
        DrawBlockImage(painter, 0, 0, shown, false);
    }
    ShowImageOnLabel(label, picture);
}

void cPageBlock::OnPaint()
{
    if (!m_hWnd || !m_bInitialized)
        return;
    DrawPreview(1070);
    DrawPreview(1060);
}

LRESULT cPageBlock::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Closing by the title bar counts as cancel. The base class does not see the message, because
    // the sheet takes care of closing.
    if (message == WM_CLOSE) {
        m_Sheet.Finish(false);
        return 1;
    }
    // Saved before the base class handles the destruction, while the list still has its clipboard.
    if (message == WM_DESTROY)
        SharedConditionClipboard() = m_cgConditions.m_Ctrl.m_Clipboard;
    LRESULT result = cBoundDialog::DialogProc(window, message, wParam, lParam);
    // The popup opens only if the cursor is over the condition list; the position in the message
    // is not used.
    if (message == WM_RBUTTONUP && m_cgConditions.m_Ctrl.CursorOver())
        TrackPopup(m_cgConditions.m_Ctrl.PopupMenu());
    return result;
}

// ---------------------------------------------------------------- sheet

cSheetBlockData::cSheetBlockData(PaletteProject& project, cWindowRegistry* registry, std::function<void()> onClosed)
    : m_Project(project), m_pRegistry(registry), m_OnClosed(std::move(onClosed))
{
    SetCurrentDefinitionWindow(this, kPaletteBlocks);
}

cSheetBlockData::~cSheetBlockData()
{
    ClearCurrentDefinitionWindow(this);
    // The page holds a reference to this sheet, so it is destroyed here, while the sheet's members
    // still exist.
    m_pPage.reset();
}

void cSheetBlockData::CreatePages()
{
    m_pPage.reset(new cPageBlock(*this, m_Project, m_pRegistry));
    // Set before Create, because the handlers run during the dialog's setup already pass this
    // count to FollowGraphicKind. Without a database it keeps its former value.
    if (m_Project.database)
        m_pPage->m_nSpecialCount = static_cast<int32_t>(m_Project.database->m_BmpCharaExcs.size());
    m_pPage->Create(0, 1);
}

// Stores the controls and the condition list in the working copy, then hands it to the project
// together with the page's copy of the entry list. The window stays open.
void cSheetBlockData::Apply()
{
    if (!m_pPage)
        return;
    m_pPage->ControlsToData();
    m_pPage->m_cgConditions.m_Ctrl.CtrlToData();
    ApplyEdit(m_Project, m_pPage->m_Work, m_pPage->m_ListCopy);
}

// Ends the sheet on OK, cancel or the title bar. The flag lets only the first call through, so a
// further close message neither applies nor closes again. Applying comes first, as it needs the
// page.
void cSheetBlockData::Finish(bool apply)
{
    if (m_bClosed)
        return;
    if (apply)
        Apply();
    m_bClosed = true;
    if (m_pPage && m_pPage->m_hWnd)
        m_pPage->m_hWnd->hide();
    CloseHeldDefinitionWindow(this, BlockWindowHolder, m_pRegistry, lpEditBlock, m_OnClosed);
}

// Owns the one block sheet that can be held at a time. The open and close helpers get this
// function and not the sheet, so both work on the same holder.
std::unique_ptr<cSheetBlockData>& BlockWindowHolder()
{
    static std::unique_ptr<cSheetBlockData> holder;
    return holder;
}

cSheetBlockData* OpenBlockWindow(PaletteProject& project, cWindowRegistry* registry, std::function<void()> onClosed)
{
    // The registry goes in twice: first for the helper itself, then among the arguments that match
    // the sheet's constructor.
    return OpenHeldDefinitionWindow(BlockWindowHolder, registry, project, registry, std::move(onClosed));
}
