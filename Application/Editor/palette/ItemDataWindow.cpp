/*
 * Lays out, shows and reads back the two pages on which one item definition is edited. Each page
 * keeps a whole cEdItem in m_Work and binds its controls to fields of that copy; ReadBack moves
 * control contents into it and ShowData moves them out again. Thirteen inheritance flags are split
 * over the pages, and a ticked box locks its group of controls. Constructors bind, OnInitDialog
 * attaches, and SetRecord does both again when the record changes while the window exists. The
 * sheet passes the record across when a page is left, so that page 1 holds the complete result
 * when Apply hands it on.
 */
#include "palette/ItemDataWindow.h"

#include "commands/ItemCommandDialogs.h"
#include "data/Block.h"
#include "data/Chara.h"
#include "data/CommandKinds.h"
#include "data/Database.h"
#include "data/Inherit.h"
#include "data/ValidationSetup.h"
#include "framework/MessageBox.h"
#include "lists/ListInstances.h"
#include "lists/ListResources.h"
#include "palette/BlockDataWindow.h"
#include "palette/ConditionDialogs.h"
#include "palette/DataMoveDialog.h"
#include "palette/DefinitionHolder.h"
#include "palette/PaletteRules.h"
#include "text/ComboLists.h"
#include "text/CommandSummary.h"
#include "text/ConditionRow.h"
#include "view/EditorImages.h"

#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>

#include <new>

namespace {

// Both list ids also select the extra buttons that RegisterPage puts below a list. Inheritance
// boxes count upwards from kFirstBox on each page, so 1024 is flag 0 on page 1 but flag 8 on page
// 2.
constexpr uint16_t kCondList = 1044;
constexpr uint16_t kCommandList = 1095;
constexpr uint16_t kFirstBox = 1024;
// UDS_AUTOBUDDY ties a spin to the control created just before it, so RegisterPage must push the
// spin directly after its edit field.
constexpr uint32_t kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;

// The controls of the thirteen inherited groups (flags 0 to 7 on page 1, 8 to 12 on page 2).
const std::vector<uint16_t> kGroups[cEdItem::kInheritGroupCount] = {
    {1002}, {1044, 1041, 1042, 1043, 1255, 1051}, {1040}, {1048}, {1254, 1036, 1446, 1038}, {1256}, {1258},
    {1260, 11040, 1445}, {1266}, {1265}, {1177}, {1131}, {1068, 1070, 1069, 1095},
};

// One line of a page, from top to bottom. A spin of 0 means no spin, and an empty label leaves the
// caption column blank.
struct Row {
    uint16_t id;
    CtrlType type;
    const char* label;
    uint16_t spin;
    // Counted within the page, not over the thirteen flags: 0 on page 2 stands for flag 8.
    int8_t box;  // the "継承→" box (offset from 1024) of the group this row starts, -1 none
};

// Both pages start with the same header ids, which lets the base class handle stepping (1021 and
// 1022), the number (1023) and the picture (1060) for either page.
void AddHeader(DialogTemplate& page)
{
    page.controls.push_back({1021, CtrlType::Button, 8, 8, 30, 24, "\x81\xA9" /* ← */, WS_VISIBLE});
    page.controls.push_back({1022, CtrlType::Button, 42, 8, 30, 24, "\x81\xA8" /* → */, WS_VISIBLE});
    page.controls.push_back({1023, CtrlType::Static, 80, 12, 80, 20, "No.999", WS_VISIBLE});
    page.controls.push_back({1060, CtrlType::Picture, 420, 4, 32, 32, "", WS_VISIBLE});
    // Created without WS_VISIBLE, and AttachAll hides it as well.
    page.controls.push_back({1006, CtrlType::Picture, 0, 0, 4, 4, "", 0});
}

// Stacks the rows downwards from y 44, each taking its height plus a gap of 4. On page 1 the rows
// at 44, 72 and 100 are followed by the condition list at 128; its height of 130 puts the three
// buttons at 262 and the next row at 290.
void RegisterPage(uint16_t id, const char* caption, const std::vector<Row>& rows, const char* boxLabel)
{
    DialogTemplate page;
    page.id = id;
    page.caption = caption;
    page.style = WS_CHILD;
    AddHeader(page);
    int y = 44;
    for (const Row& row : rows) {
        // Check boxes and statics carry their own text and start at the left edge; other types get
        // a separate label there and start at 140.
        const bool wide = row.type == CtrlType::CheckBox || row.type == CtrlType::Static;
        const int height = row.type == CtrlType::ListBox ? 130 : 24;
        if (!wide && *row.label)
            page.controls.push_back({0xFFFF, CtrlType::Static, 8, y + 3, 130, 20, row.label, WS_VISIBLE});
        const int left = wide ? 8 : 140;
        // The widest control, a list of 340 from x 140, ends at 480 and so stays clear of the
        // inheritance boxes at x 500.
        const int width = wide ? 330 : row.type == CtrlType::Edit ? 80 : row.type == CtrlType::ListBox ? 340 : 220;
        page.controls.push_back({row.id, row.type, left, y, width, height, wide ? row.label : "", WS_VISIBLE});
        if (row.spin)
            page.controls.push_back({row.spin, CtrlType::UpDown, left + width, y, 16, 24, "", WS_VISIBLE | kSpin});
        // The list of commands gets a caption with a down arrow instead of the page's usual box
        // caption.
        if (row.box >= 0)
            page.controls.push_back({static_cast<uint16_t>(kFirstBox + row.box), CtrlType::CheckBox, 500, y, 80, 24,
                                     row.id == kCommandList ? "\x8Cp\x8F\xB3\x81\xAB" /* 継承↓ */ : boxLabel, WS_VISIBLE});
        // From here on y is already the top of the next row. Additions to the current row of
        // height 24 must therefore use y - 28, while the list buttons use y itself and advance it.
        y += height + 4;
        auto buttons = [&](uint16_t insert, uint16_t edit, uint16_t erase) {
            const uint16_t ids[3] = {insert, edit, erase};
            const char* const labels[3] = {"\x91\x7D\x93\xFC" /* 挿入 */, "\x95\xD2\x8FW" /* 編集 */, "\x8D\xED\x8F\x9C" /* 削除 */};
            for (int i = 0; i < 3; ++i)
                page.controls.push_back({ids[i], CtrlType::Button, 140 + i * 74, y, 70, 24, labels[i], WS_VISIBLE});
            y += 28;
        };
        if (row.id == kCondList && id == IDD_PAGE_ITEM1)
            buttons(1041, 1042, 1043);
        if (row.id == kCommandList)
            buttons(1068, 1070, 1069);
        // The spin of this field ends at 140 + 80 + 16 = 236, which is why the button can start at
        // 240 on the same line.
        if (row.id == 1036) {
            page.controls.push_back({1446, CtrlType::Button, 240, y - 28, 50, 24, "\x88\xEA\x97\x97" /* 一覧 */, WS_VISIBLE});
            // Id 1070 is a picture on page 1 and the edit button on page 2. Control ids are unique
            // only within a page.
            page.controls.push_back({1070, CtrlType::Picture, 420, y - 28, 32, 32, "", WS_VISIBLE});
        }
        if (row.id == 11040)
            page.controls.push_back({1445, CtrlType::Button, 240, y - 28, 50, 24, "\x88\xEA\x97\x97" /* 一覧 */, WS_VISIBLE});
        if (row.id == 1256)
            page.controls.push_back({0xFFFF, CtrlType::Static, 240, y - 25, 250, 20,
                                     "\x81\xA6\x92l\x82\xAA\x91\xE5\x82\xAB\x82\xA2\x82\xD9\x82\xC7\x8E\xE8\x91O\x82\xC9\x95\x5C\x8E\xA6\x82\xB3\x82\xEA\x82\xDC\x82\xB7" /* ※値が大きいほど手前に表示されます */, WS_VISIBLE});
    }
    // This is box 1024 + 8, one past the eight that page 1 binds. It is created invisible, and
    // InheritBoxChanged does not accept its id.
    if (id == IDD_PAGE_ITEM1)
        page.controls.push_back({1032, CtrlType::CheckBox, 500, y, 80, 24, boxLabel, 0});
    page.width = 600;
    page.height = y + 8;
    RegisterDialogTemplate(page);
}

}  // namespace

// Runs from the base page's constructor, inside the argument that passes the template id on, so
// the templates exist before the base dialog class receives that id. The static flag makes later
// calls return at once.
void RegisterItemTemplates()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterListResources();
    const char* const inherit = "\x8Cp\x8F\xB3\x81\xA8" /* 継承→ */;
    // The order here is the order on screen. A row with box -1 that follows a boxed row usually
    // shares its group, as 1255 and 1051 do with the condition list; the two source combos at the
    // top belong to no group. Keep the boxes in step with kGroups, which decides what gets locked.
    RegisterPage(IDD_PAGE_ITEM1, "1",
                 {{1268, CtrlType::ComboBox, "\x8Cp\x8F\xB3\x83p\x83\x8C\x83" "b\x83g" /* 継承パレット */, 0, -1},
                  {1269, CtrlType::ComboBox, "\x8Cp\x8F\xB3\x83" "f\x81[\x83\x5E" /* 継承データ */, 0, -1},
                  {1002, CtrlType::Edit, "\x83" "A\x83" "C\x83" "e\x83\x80\x96\xBC" /* アイテム名 */, 0, 0},
                  {kCondList, CtrlType::ListBox, "\x8Fo\x8C\xBB\x8F\xF0\x8C\x8F" /* 出現条件 */, 0, 1},
                  {1255, CtrlType::ComboBox, "\x94\xBB\x92\xE8\x83\x5E\x83" "C\x83v" /* 判定タイプ */, 0, -1},
                  {1051, CtrlType::CheckBox, "\x88\xEA\x93x\x8F\xF0\x8C\x8F\x82\xAA\x90\xAC\x97\xA7\x82\xB7\x82\xE9\x82\xC6\x81" "A\x88\xC8\x8C\xE3\x96\xB3\x8F\xF0\x8C\x8F\x82\xC5\x90\xAC\x97\xA7" /* 一度条件が成立すると、以後無条件で成立 */, 0, -1},
                  {1040, CtrlType::Edit, "\x8F\x89\x8A\xFA\x88\xCA\x92u\x82\xCC\x83Y\x83\x8CX(dot)" /* 初期位置のズレX(dot) */, 1045, 2},
                  {1048, CtrlType::Edit, "\x8F\x89\x8A\xFA\x88\xCA\x92u\x82\xCC\x83Y\x83\x8CY(dot)" /* 初期位置のズレY(dot) */, 1049, 3},
                  {1254, CtrlType::ComboBox, "\x83O\x83\x89\x83t\x83" "B\x83" "b\x83N" /* グラフィック */, 0, 4},
                  {1036, CtrlType::Edit, "", 1037, -1},
                  {1038, CtrlType::Edit, "\x83R\x83\x7D" /* コマ */, 1039, -1},
                  {1256, CtrlType::Edit, "Z\x8D\xC0\x95W" /* Z座標 */, 1257, 5},
                  {1258, CtrlType::ComboBox, "\x93\xA7\x96\xBE" /* 透明 */, 0, 6},
                  {1260, CtrlType::ComboBox, "\x83\x7D\x81[\x83N" /* マーク */, 0, 7},
                  {11040, CtrlType::Edit, "", 1047, -1}},
                 inherit);
    // Boxes 0 to 4 here stand for flags 8 to 12, through the first flag that cPageItem2 gives its
    // base.
    RegisterPage(IDD_PAGE_ITEM2, "2",
                 {{1266, CtrlType::ComboBox, "\x8B\x90\x91\xE5\x89\xBB [\x8F\xF3\x91\xD4]" /* 巨大化 [状態] */, 0, 0},
                  {1265, CtrlType::ComboBox, "\x8E\xE6\x93\xBE\x83\x5E\x83" "C\x83v [\x8E\xE6\x93\xBE]" /* 取得タイプ [取得] */, 0, 1},
                  {1177, CtrlType::CheckBox, "\x8E\xE6\x93\xBE\x8E\x9E\x81" "A\x83L\x83\x83\x83\x89\x82\xCC\x93\xAA\x8F\xE3\x82\xC9\x83" "A\x83" "C\x83" "e\x83\x80\x82\xF0\x95\x5C\x8E\xA6" /* 取得時、キャラの頭上にアイテムを表示 */, 0, 2},
                  {1131, CtrlType::ComboBox, "\x8C\xF8\x89\xCA\x89\xB9" /* 効果音 */, 0, 3},
                  {kCommandList, CtrlType::ListBox, "[\x8C\xF8\x89\xCA]" /* [効果] */, 0, 4}},
                 inherit);
}

namespace {

// The result is dereferenced without a test, so the pair of ids must name a list that has been
// registered.
const ListInstance& Instance(uint16_t dialogId, uint16_t listId) { return *FindListInstance(dialogId, listId); }

}  // namespace

// The static vector lasts as long as the program. The command list takes its clipboard from here
// in OnInitDialog, and StoreClipboards puts it back, so copied commands carry over to the next
// window.
CheckedVector<cEdCommand>& SharedItemCommandClipboard()
{
    static CheckedVector<cEdCommand> clipboard;
    return clipboard;
}

// ---------------------------------------------------------------- both pages

cPageItemBase::cPageItemBase(uint16_t templateId, int32_t firstFlag, int32_t flagCount, cSheetItemData& sheet,
                             PaletteProject& project, cWindowRegistry* registry)
    : cDefinitionPage((RegisterItemTemplates(), templateId), nullptr, 2, registry, project), m_Sheet(sheet),
      m_nFirstFlag(firstFlag), m_nFlagCount(flagCount)
{
}

// Takes the flag number over both pages and gives null for a flag of the other page. On page 2,
// flag 9 gives index 1, while flag 3 gives -5 and therefore null.
cCtrlCheck<uint8_t>* cPageItemBase::InheritBox(int32_t flag)
{
    const int32_t index = flag - m_nFirstFlag;
    return index >= 0 && index < m_nFlagCount ? &m_InheritChecks[static_cast<size_t>(index)].m_Ctrl : nullptr;
}

// The bindings point into m_Work, so they are rebuilt after the record is replaced. Derived
// constructors call this rather than the base constructor, because Bind is pure virtual there and
// the derived version can't be reached yet.
void cPageItemBase::SetRecord(const cEdItem& item)
{
    m_Work = item;
    // Must come before the flags are bound: growing the vector can move its elements, and the
    // boxes keep their addresses. Page 2 binds up to index 8 + 4 = 12, which needs all thirteen
    // entries.
    if (m_Work.m_bbInherit.size() < static_cast<size_t>(cEdItem::kInheritGroupCount))
        m_Work.m_bbInherit.resize(cEdItem::kInheritGroupCount, 0);
    // Bind appends its entries, so the old ones have to go first or a second SetRecord would leave
    // every control bound twice.
    m_Combos8.resize(0);
    m_Combos16.resize(0);
    m_Values16.resize(0);
    m_Values8.resize(0);
    m_Checks.resize(0);
    m_InheritChecks.resize(static_cast<size_t>(m_nFlagCount));
    for (int32_t i = 0; i < m_nFlagCount; ++i)
        m_InheritChecks[static_cast<size_t>(i)].m_Bind.Set(static_cast<uint16_t>(kFirstBox + i),
                                                           &m_Work.m_bbInherit[static_cast<size_t>(m_nFirstFlag + i)]);
    // Also drops the buttons a former Bind added; the page's own ones are appended again after
    // these three common ones.
    m_Buttons.resize(3);
    const uint16_t buttons[3] = {1021, 1022, 1023};
    for (size_t i = 0; i < 3; ++i)
        m_Buttons[i].m_Bind.Set(buttons[i]);
    Bind();
    // With the window already open, the fresh entries have to be attached to the existing
    // controls. Before that, during construction, OnInitDialog does this later.
    if (m_hWnd) {
        m_bInitialized = 0;
        m_Controls.clear();
        AttachAll();
    }
}

// Controls and lists are attached before ShowData fills them. The flag is set only after that, and
// the closing OnPaint makes up for the painting that was skipped while it was 0.
void cPageItemBase::AttachAll()
{
    AttachCtrls(this, m_Combos8);
    AttachCtrls(this, m_Combos16);
    AttachCtrls(this, m_Values16);
    AttachCtrls(this, m_Values8);
    AttachCtrls(this, m_Checks);
    AttachCtrls(this, m_InheritChecks);
    AttachCtrls(this, m_Buttons);
    AttachLists();
    ShowWindow(GetDlgItem(m_hWnd, 1006), false);
    ShowStepping();
    ShowData();
    m_bInitialized = 1;
    OnPaint();
}

// Clears m_bInitialized while the controls are filled, so OnPaint returns early and no half-filled
// state is drawn, then restores the former value. EnableGroups goes before Refresh because Refresh
// narrows its result, for instance by locking the mark number when no mark is chosen.
void cPageItemBase::ShowData()
{
    const bool was = m_bInitialized != 0;
    m_bInitialized = 0;
    DataToControls();
    ShowNumber();
    EnableGroups();
    Refresh();
    m_bInitialized = was ? 1 : 0;
}

void cPageItemBase::ReadBack()
{
    ControlsToData();
    ListsToData();
}

// Number fields are switched through their control objects, looked up first among the 16-bit and
// then among the 8-bit values; other ids fall back to the plain window.
void cPageItemBase::EnableId(uint16_t id, bool enable)
{
    if (cCtrlEditVal<int16_t>* value = Value16(id))
        value->Enable(enable);
    else if (auto* value8 = CtrlWithId(m_Values8, id))
        value8->Enable(enable);
    else
        EnableWindow(GetDlgItem(m_hWnd, id), enable);
}

void cPageItemBase::EnableGroups()
{
    if (!m_hWnd)
        return;
    for (int32_t i = 0; i < m_nFlagCount; ++i) {
        // The box is indexed within the page but the group by the overall flag. On page 2, box 4
        // reads kGroups[12] and locks the command list with its three buttons.
        const bool inherited = m_InheritChecks[static_cast<size_t>(i)].m_Ctrl.GetCheck() != 0;
        for (uint16_t id : kGroups[m_nFirstFlag + i])
            EnableId(id, !inherited);
    }
}

void cPageItemBase::DrawItem(uint16_t pictureId, const cEdItem& shown)
{
    auto* label = m_hWnd ? qobject_cast<QLabel*>(GetDlgItem(m_hWnd, pictureId)) : nullptr;
    if (!label)
        return;
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    {
        // The inner block ends the painter before the image is passed on to the label.
        QPainter painter(&picture);
        DrawItemImage(painter, 0, 0, shown, false);
    }
    label->resize(32, 32);
    ShowImageOnLabel(label, picture);
}

// Reads the controls first; otherwise ApplyInherit would work on an outdated copy and ShowData
// would overwrite what the user has just typed.
void cPageItemBase::ReapplyInherit()
{
    ReadBack();
    m_Work.ApplyInherit();
    ShowData();
}

// Both pages step through the list copy held by page 1, since page 2 has none. Edits are read back
// before StepEdit sees the record, and when it returns false the page keeps showing the same item.
void cPageItemBase::Step(int32_t step)
{
    ReadBack();
    cPageItem1* first = m_Sheet.Page1();
    if (!first || !StepEdit(m_Project, m_Work, first->m_ListCopy, step))
        return;
    SetRecord(m_Work);
    OnPaint();
}

bool cPageItemBase::CommonCommand(uint16_t id)
{
    switch (id) {
    case 1021:
    case 1022: Step(id == 1021 ? -1 : +1); return true;
    default: return false;
    }
}

// Ticking a box takes the values from the source at once. Clearing it leaves the present values in
// place and merely unlocks the group, so they become a starting point for editing.
bool cPageItemBase::InheritBoxChanged(uint16_t id)
{
    if (id < kFirstBox || id >= kFirstBox + m_nFlagCount)
        return false;
    if (m_InheritChecks[id - kFirstBox].m_Ctrl.GetCheck())
        ReapplyInherit();
    EnableGroups();
    // On page 1 this also repaints the pictures, which ShowData suppressed during ReapplyInherit.
    Refresh();
    return true;
}

// ---------------------------------------------------------------- page 1

cPageItem1::cPageItem1(cSheetItemData& sheet, PaletteProject& project, cWindowRegistry* registry)
    : cPageItemBase(IDD_PAGE_ITEM1, 0, 8, sheet, project, registry)
{
    TakeEntryList(m_ListCopy);
    // Without a database the count keeps its initial 1. It is passed to FollowGraphicKind whenever
    // the graphic ranges are set.
    if (project.database)
        m_nSpecialCount = static_cast<int32_t>(project.database->m_BmpCharaExcs.size());
    // With no item to edit, the page starts from a default one.
    SetRecord(lpEditItem ? *lpEditItem : cEdItem());
}

cPageItem1::~cPageItem1() { DeleteDialog(m_pChooser); }

void cPageItem1::Bind()
{
    // The origin decides which sources are offered: a placed item gets the full name table, a
    // stage palette item the common one, and anything else the table without sources.
    const int32_t origin = nEditSource;
    const char* const* kinds = origin == kEditPlaced          ? InheritSourceNames
                               : origin == kEditStagePalette ? InheritSourceNamesCommon
                                                             : InheritSourceNamesNone;
    AddEntry(m_Combos8).Set(1268, &m_Work.m_cInheritKind, kinds, 0);
    AddEntry(m_Combos8).Set(1255, &m_Work.m_cJudge, ConditionJudgeNames, 0);
    AddEntry(m_Combos8).Set(1254, &m_Work.m_cGraphicKind, GraphicKindNames, 0);
    AddEntry(m_Combos8).Set(1258, reinterpret_cast<int8_t*>(&m_Work.m_bTransparent), TransparentNames, 0);
    AddEntry(m_Combos8).Set(1260, &m_Work.m_cMarkDisplay, MarkDisplayNames, 0);
    AddEntry(m_Combos16).Set(1269, &m_Work.m_wInheritIndex, &m_SourceNames, 1);
    // The numbers are the lowest value, the highest value and the id of the spin beside the field.
    // Those for the graphic are starting limits, as OnGraphicKindChanged adapts them to the kind.
    AddEntry(m_Values16).Set(1040, &m_Work.m_wOffsetX, -640, 640, 1045, 1);
    AddEntry(m_Values16).Set(1048, &m_Work.m_wOffsetY, -640, 640, 1049, 1);
    AddEntry(m_Values16).Set(1036, &m_Work.m_wGraphic, 1, 999, 1037, 1);
    AddEntry(m_Values16).Set(1038, &m_Work.m_wFrame, 0, 999, 1039, 1);
    AddEntry(m_Values16).Set(11040, &m_Work.m_wMark, 0, 119, 1047, 1);
    AddEntry(m_Values8).Set(1256, &m_Work.m_cZ, 0, 7, 1257, int8_t(1));
    AddEntry(m_Checks).Set(1051, &m_Work.m_bLatch);
    m_cgName.m_Bind.Set(1002, &m_Work.m_strName, 20, 0);
    SetListBinding<cEdCondition>(m_cgConditions.m_Bind, Instance(IDD_PAGE_ITEM1, kCondList), &m_Work.m_conditions,
                                 &m_WorkConditions, &m_EditCondition,
                                 [](std::string& text, int32_t row, const cEdCondition* condition) {
                                     static GValInfoList none;
                                     const ConditionEnv& env = ConditionEnvironment();
                                     // Variable lists that are not set are replaced by an empty
                                     // one, so rows can be formatted without them.
                                     ConditionRowContext context{0, env.commonVariables ? *env.commonVariables : none,
                                                                 env.stageVariables ? *env.stageVariables : none};
                                     FormatConditionRow(text, row, *condition, context);
                                 });
    for (uint16_t id : {uint16_t(1041), uint16_t(1042), uint16_t(1043), uint16_t(1446), uint16_t(1445)})
        AddEntry(m_Buttons).Set(id);
    // The source combo was bound to m_SourceNames above; filling it here has the names ready
    // before AttachAll connects the combo.
    FillSourceNames();
}

// Goes by the kind in m_Work, so a newly chosen kind must be stored there before this is called.
// Without a source, a null list is passed on.
void cPageItem1::FillSourceNames()
{
    const PaletteLists* source = InheritSourceLists(m_Work.m_cInheritKind);
    MakeEntryNames(m_SourceNames, source ? source->items : nullptr);
}

void cPageItem1::AttachLists()
{
    AttachCtrl(this, m_cgName);
    // Gives null when there is no context or when memory runs out, so no editor is created in
    // those cases.
    m_cgConditions.m_Ctrl.SetEditorFactory([](const cListEditorArgs& args) -> cDialog* {
        return args.m_pContext ? new (std::nothrow) cDlgCondSelect(args.m_pParent, *args.m_pContext, args.m_pRegistry)
                               : nullptr;
    });
    AttachCtrl(this, m_cgConditions);
    ConfigureListCommands(m_cgConditions.m_Ctrl, Instance(IDD_PAGE_ITEM1, kCondList));
    // The template's ninth box belongs to no group.
    ShowWindow(GetDlgItem(m_hWnd, 1032), false);
    m_cgConditions.m_Ctrl.SetCurSel(0, 1);
    // Items of the common palette and the default item have nothing to inherit from. Nothing else
    // on the page enables 1268 again, but OnInheritKindChanged does enable 1269 and therefore
    // repeats this test.
    if (nEditSource == kEditCommonPalette || nEditSource == kEditDefault) {
        EnableId(1268, false);
        EnableId(1269, false);
    }
}

void cPageItem1::ListsToData() { m_cgConditions.m_Ctrl.CtrlToData(); }

void cPageItem1::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    m_cgConditions.m_Ctrl.m_Clipboard = SharedConditionClipboard();
    AttachAll();
}

// The mark number and its button are usable only with a mark chosen, and an inherited mark group
// stays locked whatever the combo says. This has to follow OnInheritKindChanged, which can clear
// the boxes and unlock the whole group through EnableGroups.
void cPageItem1::Refresh()
{
    OnInheritKindChanged();
    OnGraphicKindChanged();
    const bool mark = Combo8(1260) && Combo8(1260)->GetSelData() != 0;
    if (!InheritBox(7) || !InheritBox(7)->GetCheck()) {
        EnableId(11040, mark);
        EnableId(1445, mark);
    }
    OnPaint();
}

// With a source, unlocks the boxes and refills the name list if the kind has changed. Without one,
// clears and locks the boxes and makes all fields editable again.
void cPageItem1::OnInheritKindChanged()
{
    cCtrlCombo<int8_t>* kind = Combo8(1268);
    if (!kind || !m_hWnd)
        return;
    const int8_t value = kind->GetSelData();
    const bool fixed = nEditSource == kEditCommonPalette || nEditSource == kEditDefault;
    if (value == kInheritCommon || value == kInheritStage) {
        if (value != m_Work.m_cInheritKind) {
            // Stored ahead of ReadBack because FillSourceNames chooses its list by this field.
            m_Work.m_cInheritKind = value;
            FillSourceNames();
            if (auto* source = CtrlWithId(m_Combos16, 1269))
                source->SetItemList(&m_SourceNames);
        }
        EnableId(1269, !fixed);
        for (size_t i = 0; i < m_InheritChecks.size(); ++i)
            m_InheritChecks[i].m_Ctrl.Enable(1);
        return;
    }
    EnableId(1269, false);
    for (size_t i = 0; i < m_InheritChecks.size(); ++i) {
        m_InheritChecks[i].m_Ctrl.SetCheck(0);
        m_InheritChecks[i].m_Ctrl.Enable(0);
    }
    // No source: every flag goes, the five of page 2 as well.
    for (uint8_t& flag : m_Work.m_bbInherit)
        flag = 0;
    // The boxes were cleared in code, so the groups they had locked are released here.
    EnableGroups();
}

void cPageItem1::OnGraphicKindChanged()
{
    cCtrlCombo<int8_t>* kind = Combo8(1254);
    if (!kind)
        return;
    // The ranges follow the kind only while the graphic is not inherited.
    if (InheritBox(4) && !InheritBox(4)->GetCheck()) {
        FollowGraphicKind(kind->GetSelData(), m_nSpecialCount);
    }
    OnPaint();
}

// Overlays the graphic and mark controls on a copy of the record, so the pictures follow unsaved
// input while m_Work stays untouched. Bind adds these five controls together, so testing two of
// them is enough.
cEdItem cPageItem1::Shown()
{
    cEdItem shown = m_Work;
    if (Combo8(1254) && Value16(1036)) {
        shown.m_cGraphicKind = Combo8(1254)->GetSelData();
        shown.m_wGraphic = Value16(1036)->GetValue();
        shown.m_wFrame = Value16(1038)->GetValue();
        shown.m_cMarkDisplay = Combo8(1260)->GetSelData();
        shown.m_wMark = Value16(11040)->GetValue();
    }
    return shown;
}

void cPageItem1::OnPaint()
{
    // Calls that arrive before AttachAll is done, or while ShowData fills the controls, are
    // ignored.
    if (!m_hWnd || !m_bInitialized)
        return;
    const cEdItem shown = Shown();
    DrawItem(1070, shown);
    DrawItem(1060, shown);
}

void cPageItem1::EditCondition(int32_t isNew)
{
    EditConditionRow(m_cgConditions.m_Ctrl, m_WorkConditions, &m_pChooser, m_pWindowRegistry, isNew, 0);
}

// Commands are tried in order: stepping, the condition list's own, the two picture choosers, then
// the list's shortcuts and menu. The first that accepts ends the search.
void cPageItem1::OnOwnCommand(WPARAM wParam, LPARAM)
{
    const uint16_t id = LoWord(wParam);
    auto& list = m_cgConditions.m_Ctrl;
    if (CommonCommand(id))
        return;
    if (ConditionListCommand(
            list, id, HiWord(wParam), [this](int32_t isNew) { EditCondition(isNew); },
            [this, &list] { PasteWithoutDistance(list, m_hWnd); }))
        return;
    switch (id) {
    case 1446: {
        // The chooser works on a local value, so cancelling leaves the field as it was.
        int16_t cell = Value16(1036)->GetValue();
        if (SelectGraphicCellByKind(&cell, Combo8(1254)->GetSelData(), this, nullptr) == IDOK)
            Value16(1036)->SetValue(cell);
        OnPaint();
        return;
    }
    case 1445: {
        int16_t cell = Value16(11040)->GetValue();
        if (SelectGraphicCell(&cell, 4, this, nullptr) == IDOK)
            Value16(11040)->SetValue(cell);
        OnPaint();
        return;
    }
    default: break;
    }
    // Shortcut and menu commands change the list's working rows; CtrlToData carries them into the
    // record.
    if (list.OnAccelCommand(wParam) || list.OnMenuCommand(wParam))
        list.CtrlToData();
}

void cPageItem1::OnCtrlChanged(uint16_t id)
{
    if (InheritBoxChanged(id))
        return;
    switch (id) {
    case 1268:
        // Must run before ReapplyInherit. If the source was set to none, the flags are then
        // already cleared when inheritance is applied, including those of page 2, which have no
        // boxes here.
        OnInheritKindChanged();
        ReapplyInherit();
        break;
    case 1269: ReapplyInherit(); break;
    case 1254: OnGraphicKindChanged(); break;
    case 1260: Refresh(); break;
    default: OnPaint(); break;
    }
}

LRESULT cPageItem1::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Closing concerns the whole sheet, so the message goes to Finish and does not reach the base
    // procedure.
    if (message == WM_CLOSE) {
        m_Sheet.Finish(false);
        return 1;
    }
    LRESULT result = cBoundDialog::DialogProc(window, message, wParam, lParam);
    if (message == WM_RBUTTONUP && m_cgConditions.m_Ctrl.CursorOver())
        TrackPopup(m_cgConditions.m_Ctrl.PopupMenu());
    return result;
}

// ---------------------------------------------------------------- page 2

cPageItem2::cPageItem2(cSheetItemData& sheet, PaletteProject& project, cWindowRegistry* registry)
    : cPageItemBase(IDD_PAGE_ITEM2, 8, 5, sheet, project, registry)
{
    // Gathers the stage's three palette lists into one cPalette, the form in which CommandRowText
    // passes them on beside the common palette.
    m_StagePalette.m_Blocks = project.stage.m_PaletteBlocks;
    m_StagePalette.m_Charas = project.stage.m_PaletteCharas;
    m_StagePalette.m_Items = project.stage.m_PaletteItems;
    SetRecord(lpEditItem ? *lpEditItem : cEdItem());
}

cPageItem2::~cPageItem2() { DeleteDialog(m_pChooser); }

void cPageItem2::Bind()
{
    AddEntry(m_Combos8).Set(1266, &m_Work.m_cGiant, GiantNames, 1);
    AddEntry(m_Combos8).Set(1265, &m_Work.m_cPickup, PickupNames, 0);
    AddEntry(m_Checks).Set(1177, &m_Work.m_bOverHead);
    AddEntry(m_Combos16).Set(1131, &m_Work.m_wSound, &m_SoundNames, 0);
    // The formatter captures the page, because command rows need the project's database and
    // palettes; the condition rows of page 1 manage without it.
    SetListBinding<cEdCommand>(m_cgCommands.m_Bind, Instance(IDD_PAGE_ITEM2, kCommandList), &m_Work.m_commands,
                               &m_WorkCommands, &m_EditCommand,
                               [this](std::string& text, int32_t, const cEdCommand* command) {
                                   CommandRowText(text, *command);
                               });
    for (uint16_t id : {uint16_t(1068), uint16_t(1070), uint16_t(1069)})
        AddEntry(m_Buttons).Set(id);
    FillSoundNames();
}

// Without a database the list is built from an empty one, so the combo still gets its entry for no
// sound.
void cPageItem2::FillSoundNames()
{
    static const cDatabase kEmpty;
    MakeDbNameList(m_SoundNames, m_Project.database ? m_Project.database->m_Sounds : kEmpty.m_Sounds, "\x82\xC8\x82\xB5" /* なし */, 0, 2,
                   0);
}

void cPageItem2::CommandRowText(std::string& text, const cEdCommand& command)
{
    static const cDatabase kEmpty;
    static const GValInfoList kNone;
    const ConditionEnv& env = ConditionEnvironment();
    const CommandSummaryContext context{m_Project.database ? *m_Project.database : kEmpty, m_Project.common,
                                       m_StagePalette, env.commonVariables ? *env.commonVariables : kNone,
                                       env.stageVariables ? *env.stageVariables : kNone};
    // The caller's string may still hold another row's text; clearing it keeps that from showing
    // up here.
    text.clear();
    FormatCommandSummary(text, command, 1, context);
}

void cPageItem2::AttachLists()
{
    m_cgCommands.m_Ctrl.SetEditorFactory([](const cListEditorArgs& args) -> cDialog* {
        return args.m_pContext ? new (std::nothrow) cDlgItemCmdSelect(args.m_pParent, *args.m_pContext,
                                                                      args.m_pRegistry, args.m_pAnchor)
                               : nullptr;
    });
    AttachCtrl(this, m_cgCommands);
    ConfigureListCommands(m_cgCommands.m_Ctrl, Instance(IDD_PAGE_ITEM2, kCommandList));
    m_cgCommands.m_Ctrl.SetCurSel(0, 1);
}

void cPageItem2::ListsToData() { m_cgCommands.m_Ctrl.CtrlToData(); }

void cPageItem2::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    m_cgCommands.m_Ctrl.m_Clipboard = SharedItemCommandClipboard();
    AttachAll();
}

void cPageItem2::Refresh()
{
    // Page 2 has no source combo: its boxes follow the copy's source kind.
    const bool source = m_Work.m_cInheritKind != 0;
    // Only the boxes are switched here. The kind arrives with the record from page 1 when that
    // page is left, and the groups themselves are handled by EnableGroups.
    for (size_t i = 0; i < m_InheritChecks.size(); ++i)
        m_InheritChecks[i].m_Ctrl.Enable(source);
}

// Nothing on this page changes the graphic, so the record is drawn directly, and only in the
// header: 1070 is a button here.
void cPageItem2::OnPaint()
{
    if (m_hWnd && m_bInitialized)
        DrawItem(1060, m_Work);
}

// The chooser pointer handed to the list is the one that ItemCommandChooserOpen tests and the
// destructor deletes.
void cPageItem2::EditCommand(int32_t isNew)
{
    auto& list = m_cgCommands.m_Ctrl;
    cListEditContext context;
    if (isNew)
        list.InsertAndEditAs(Instance(IDD_PAGE_ITEM2, kCommandList), &m_pChooser, m_pWindowRegistry, &context);
    else
        list.EditCurrentAs(Instance(IDD_PAGE_ITEM2, kCommandList), &m_pChooser, m_pWindowRegistry, &context);
    list.CtrlToData();
}

void cPageItem2::OnOwnCommand(WPARAM wParam, LPARAM)
{
    const uint16_t id = LoWord(wParam);
    auto& list = m_cgCommands.m_Ctrl;
    if (CommonCommand(id))
        return;
    switch (id) {
    // A double click on a row does the same as the edit button; the list's other notifications are
    // ignored.
    case kCommandList:
        if (HiWord(wParam) == LBN_DBLCLK)
            EditCommand(0);
        return;
    case 1070: EditCommand(0); return;
    case 1068:
    case 40042:
    case 40033: EditCommand(1); return;
    case 1069:
        list.Delete(list.m_nCurRow, 0);
        list.CtrlToData();
        return;
    case 1131:
        // Plays the sound only when the selection changes, not on the combo's other notifications
        // such as opening or losing focus.
        if (HiWord(wParam) == CBN_SELCHANGE)
            PreviewSound(m_hWnd, m_Combos16, 1131);
        return;
    default: break;
    }
    if (list.OnAccelCommand(wParam) || list.OnMenuCommand(wParam)) {
        // A pasted command is checked against the palettes and the database.
        if ((id == 40007 || id == 40040) && list.GetCurIndex() >= 0) {
            static const cDatabase kEmpty;
            ValidationContext context;
            // As elsewhere on this page, an empty database stands in when the project has none.
            FillValidationContext(context, m_Project.database ? *m_Project.database : kEmpty, m_Project.common.Lists(),
                                  m_Project.stage.Palette());
            m_WorkCommands.CheckedAt(list.GetCurIndex()).Validate(context);
        }
        // Validation may have altered the pasted command, so the row texts are built again before
        // the rows go into the record.
        list.Fill();
        list.CtrlToData();
    }
}

void cPageItem2::OnCtrlChanged(uint16_t id)
{
    if (InheritBoxChanged(id))
        return;
    OnPaint();
}

LRESULT cPageItem2::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        m_Sheet.Finish(false);
        return 1;
    }
    LRESULT result = cBoundDialog::DialogProc(window, message, wParam, lParam);
    if (message == WM_RBUTTONUP && m_cgCommands.m_Ctrl.CursorOver())
        TrackPopup(m_cgCommands.m_Ctrl.PopupMenu());
    return result;
}

// ---------------------------------------------------------------- sheet

bool cSheetItemData::ItemCommandChooserOpen() const { return Page2() && Page2()->m_pChooser; }

void cSheetItemData::CreatePages()
{
    // The order matters: Page1 and Page2 cast the entries at index 0 and 1 to these very types.
    // The window is opened only if TakePages accepts both.
    if (TakePages({new (std::nothrow) cPageItem1(*this, m_Project, m_pWindowRegistry),
                   new (std::nothrow) cPageItem2(*this, m_Project, m_pWindowRegistry)}))
        Open("\x83" "A\x83" "C\x83" "e\x83\x80\x83" "f\x81[\x83\x5E" /* アイテムデータ */);
}

void cSheetItemData::ShowPage(int32_t index)
{
    cPageItemBase* shown = index == 0 ? static_cast<cPageItemBase*>(Page1()) : Page2();
    // A page without a window is skipped; its own OnInitDialog fills the controls once the window
    // is created.
    if (shown && shown->m_hWnd)
        shown->ShowData();
}

// Gives null until the pages have been taken over, so callers test the result.
cPageItem1* cSheetItemData::Page1() const
{
    return m_Pages.size() > 0 ? static_cast<cPageItem1*>(m_Pages[0]) : nullptr;
}

cPageItem2* cSheetItemData::Page2() const
{
    return m_Pages.size() > 1 ? static_cast<cPageItem2*>(m_Pages[1]) : nullptr;
}

void cSheetItemData::SetPageCopy(const cEdItem& item, int32_t page)
{
    // The argument is not a page index: 1 means page 1, and any other value page 2.
    cPageItemBase* target = page == 1 ? static_cast<cPageItemBase*>(Page1()) : Page2();
    if (target)
        target->SetRecord(item);
}

// Because the entire record is handed over, the other page receives these edits along with its own
// fields and is bound to them anew.
void cSheetItemData::LeavePage(int32_t index)
{
    cPageItemBase* left = index == 0 ? static_cast<cPageItemBase*>(Page1()) : Page2();
    if (!left || !left->m_hWnd)
        return;
    left->ReadBack();
    // The index of the page being left happens to select the opposite page: leaving index 0 passes
    // 0, which SetPageCopy takes as page 2, and leaving index 1 passes 1 for page 1.
    SetPageCopy(left->m_Work, index == 0 ? 0 : 1);
}

// Page 1's copy is the one applied. If page 2 is showing, LeavePage first brings its edits over;
// without that step they would be missing from the result.
void cSheetItemData::Apply()
{
    cPageItem1* first = Page1();
    if (!first)
        return;
    LeavePage(m_nShownPage);
    if (m_nShownPage == 0)
        first->ReadBack();
    // The caller's variable is optional and is written only when the edit is applied.
    if (m_pLastPage)
        *m_pLastPage = m_nShownPage;
    ApplyEdit(m_Project, first->m_Work, first->m_ListCopy);
}

// A page that does not exist leaves its shared clipboard unchanged.
void cSheetItemData::StoreClipboards()
{
    if (Page1())
        SharedConditionClipboard() = Page1()->m_cgConditions.m_Ctrl.m_Clipboard;
    if (Page2())
        SharedItemCommandClipboard() = Page2()->m_cgCommands.m_Ctrl.m_Clipboard;
}

// Owns the item window through a single static pointer. The sheet class takes this function as a
// template argument and OpenItemWindow passes the same one, so both refer to one window.
std::unique_ptr<cSheetItemData>& ItemWindowHolder()
{
    static std::unique_ptr<cSheetItemData> holder;
    return holder;
}

// The edit source and item must be set before this call, since the page constructors read them to
// choose the source names and the starting record.
cSheetItemData* OpenItemWindow(PaletteProject& project, cWindowRegistry* registry, int32_t* lastPage,
                               std::function<void()> onClosed)
{
    return OpenHeldDefinitionWindow(ItemWindowHolder, registry, project, registry, lastPage, std::move(onClosed));
}
