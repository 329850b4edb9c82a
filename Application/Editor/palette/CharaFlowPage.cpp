/*
 * Edits the flows of a character definition, or of a flow-change command when the page runs as a
 * modal dialog. A flow passes through three stages: the definition's own list, the flow list's
 * working copy, and one edit buffer to which the single controls and the three inner lists are
 * bound. Selecting a flow loads its row into the buffer, and each change is written back into that
 * row, inner lists first. The enabled states are derived again after a load or a control change.
 * Clipboards are copied in from program-wide ones at the first attach and copied back on
 * destruction.
 */
#include "palette/CharaDataWindow.h"

#include "commands/CommandDialogs.h"
#include "commands/ItemCommandDialogs.h"
#include "commands/KeyCondDialog.h"
#include "data/CommandKinds.h"
#include "data/Database.h"
#include "data/ValidationSetup.h"
#include "framework/MessageBox.h"
#include "palette/ConditionDialogs.h"
#include "text/CommandSummary.h"
#include "text/ConditionRow.h"

#include <new>

namespace {

// These control ids serve twice: they find a list's instance data and select the notification
// branch in PageCommand.
constexpr uint16_t kFlowList = 1082;
constexpr uint16_t kCondList = 1086;
constexpr uint16_t kKeyCondList = 1094;
constexpr uint16_t kCommandList = 1095;

constexpr int32_t kFlowChangeReplace = 1;  // the flow-change operation "変更"

// The lookup result is dereferenced at once, so `listId` must have an entry under this page's
// template.
const ListInstance& Instance(uint16_t listId)
{
    return *FindListInstance(IDD_PAGE_CHARA4, listId);
}

ValidationContext ContextOf(const PaletteProject& project)
{
    // Used when the project has no database; being static, it still exists after the context has
    // been returned.
    static const cDatabase kEmpty;
    ValidationContext context;
    FillValidationContext(context, project.database ? *project.database : kEmpty, project.common.Lists(),
                          project.stage.Palette());
    return context;
}

// Copies only the block, character and item lists of the stage; the rest of the palette keeps its
// defaults.
cPalette StagePaletteOf(const PaletteProject& project)
{
    cPalette palette;
    palette.m_Blocks = project.stage.m_PaletteBlocks;
    palette.m_Charas = project.stage.m_PaletteCharas;
    palette.m_Items = project.stage.m_PaletteItems;
    return palette;
}

}  // namespace

// Index 3 is the fourth page, counted from 0. Without a definition in lpEditChara the page starts
// on a default one.
cPageChara4::cPageChara4(cSheetCharaData& sheet, PaletteProject& project, cWindowRegistry* registry)
    : cPageCharaBase(IDD_PAGE_CHARA4, 3, &sheet, project, registry)
{
    // Filled before Refresh, because the command rows are formatted with this palette.
    m_StagePalette = StagePaletteOf(project);
    Refresh(lpEditChara ? *lpEditChara : cEdChara());
}

// The command's flows are put into an otherwise default character, so the same bindings and list
// code serve both modes. This is a copy: the command's own flows change only on "OK".
cPageChara4::cPageChara4(cDialog* host, PaletteProject& project, cWindowRegistry* registry)
    : cPageCharaBase(IDD_PAGE_CHARA4, 3, nullptr, project, registry, host), m_Mode(Mode::ItemFlow)
{
    m_StagePalette = StagePaletteOf(project);
    cEdChara holder;
    if (const CheckedVector<cEdFlow>* flows = FlowChangeEdit().flows)
        holder.m_flows = *flows;
    // With a locked id, every copied flow takes the chosen one here, including flows the user
    // never selects.
    if (FlowIdLocked())
        for (cEdFlow& flow : holder.m_flows)
            flow.m_cId = static_cast<int8_t>(FlowChangeEdit().flowId);
    Refresh(holder);
}

// A result of 0 also covers the cases where there are no flows to edit or the page could not be
// allocated.
int32_t RunItemFlowPage(cDialog* host, PaletteProject& project, cWindowRegistry* registry)
{
    if (!FlowChangeEdit().flows)
        return 0;
    auto* page = new (std::nothrow) cPageChara4(host, project, registry);
    if (!page) {
        ReportOutOfMemory();
        return 0;
    }
    // The result is the value PageCommand gives to Close, 1 for button 1000 and 0 for 1001; it is
    // kept before the page is deleted.
    const int32_t result = page->DoModal(0);
    DeleteDialog(page);
    return result;
}

void cPageChara4::OnInitDialog()
{
    cPageCharaBase::OnInitDialog();
    if (m_Mode != Mode::ItemFlow)
        return;
    SetWindowTextSjis(m_hWnd, "\x83t\x83\x8D\x81[\x83" "f\x81[\x83^" /* フローデータ */);
    // As a dialog the page has no sheet around it: the inheritance and picture controls go, and
    // its own "OK" and cancel buttons appear instead.
    for (uint16_t id : {uint16_t(1023), uint16_t(1021), uint16_t(1022), uint16_t(1060), uint16_t(1024)})
        ShowWindow(GetDlgItem(m_hWnd, id), false);
    for (uint16_t id : {uint16_t(1000), uint16_t(1001)})
        ShowWindow(GetDlgItem(m_hWnd, id), true);
    Derive();
}

// The mode is tested first, so an operation left in FlowChangeEdit cannot lock the id on the
// character window's page.
bool cPageChara4::FlowIdLocked() const
{
    return m_Mode == Mode::ItemFlow && FlowChangeEdit().operation == kFlowChangeReplace;
}

cPageChara4::~cPageChara4()
{
    // Must happen in the destructor body, while the list members holding the clipboards still
    // exist.
    StoreClipboards();
    DeleteDialog(m_pEditor);
}

// The single controls point into m_EditFlow, not into the flow list. Changing flows therefore
// replaces the buffer's contents while the bound addresses stay the same.
void cPageChara4::Bind()
{
    Combo(1096, &m_EditFlow.m_cId, FlowIdNames);
    Text(1468, &m_EditFlow.m_strMemo, 200);
    CheckBox(1416, &m_EditFlow.m_bTestPlayOnly);
    Combo(1089, &m_EditFlow.m_cTrigger, TriggerKindNames);
    Combo(1097, &m_EditFlow.m_cGroup, FlowGroupNames);
    Combo(1087, &m_EditFlow.m_cJudge, ConditionJudgeNames);
    CheckBox(1088, &m_EditFlow.m_bLatch);
    Value(1081, &m_EditFlow.m_cKeySlack, 0, 15, 1090);
    CheckBox(1433, &m_EditFlow.m_bHoldRepeat);
    Buttons({1066, 1067, 1083, 1084, 1085, 1091, 1092, 1093, 1068, 1070, 1069, 1046});
    // The three pointers are the stages of a flow: the definition's list, the working copy the
    // list control shows, and the buffer for the current row.
    SetListBinding<cEdFlow>(m_cgFlowList.m_Bind, Instance(kFlowList), &m_Work.m_flows, &m_WorkFlows, &m_EditFlow,
                            [](std::string& text, int32_t row, const cEdFlow* flow) { FormatFlowRow(text, row, *flow); });
    // The inner lists take their data from vectors inside m_EditFlow, so they belong to whichever
    // flow is loaded.
    SetListBinding<cEdCondition>(m_cgCondList.m_Bind, Instance(kCondList), &m_EditFlow.m_conditions,
                                 &m_WorkConditions, &m_EditCondition,
                                 [](std::string& text, int32_t row, const cEdCondition* condition) {
                                     static GValInfoList none;
                                     // Fetched again for each row, so the text uses the variable
                                     // lists set at that moment, or an empty list where none is
                                     // set.
                                     const ConditionEnv& env = ConditionEnvironment();
                                     ConditionRowContext context{1, env.commonVariables ? *env.commonVariables : none,
                                                                 env.stageVariables ? *env.stageVariables : none};
                                     FormatConditionRow(text, row, *condition, context);
                                 });
    SetListBinding<cEdKeyCond>(m_cgKeyCondList.m_Bind, Instance(kKeyCondList), &m_EditFlow.m_keyConds,
                               &m_WorkKeyConds, &m_EditKeyCond,
                               [](std::string& text, int32_t row, const cEdKeyCond* keyCond) {
                                   FormatKeyCondRow(text, row, *keyCond);
                               });
    // Captures `this` for the project and the stage palette, so the binding must not outlive the
    // page.
    SetListBinding<cEdCommand>(m_cgCommandList.m_Bind, Instance(kCommandList), &m_EditFlow.m_commands,
                               &m_WorkCommands, &m_EditCommand,
                               [this](std::string& text, int32_t, const cEdCommand* command) {
                                   static const cDatabase kEmpty;
                                   static const GValInfoList kNone;
                                   const ConditionEnv& env = ConditionEnvironment();
                                   const CommandSummaryContext context{
                                       m_Project.database ? *m_Project.database : kEmpty, m_Project.common,
                                       m_StagePalette, env.commonVariables ? *env.commonVariables : kNone,
                                       env.stageVariables ? *env.stageVariables : kNone};
                                   FormatCommandSummary(text, *command, 0, context);
                               });
}

void cPageChara4::AttachLists()
{
    // The condition editor needs a context and is not created without one; EditInner supplies it.
    m_cgCondList.m_Ctrl.SetEditorFactory([](const cListEditorArgs& args) -> cDialog* {
        return args.m_pContext ? new (std::nothrow) cDlgCondSelect(args.m_pParent, *args.m_pContext, args.m_pRegistry)
                               : nullptr;
    });
    m_cgKeyCondList.m_Ctrl.SetEditorFactory(MakeKeyCondDialog);
    m_cgCommandList.m_Ctrl.SetEditorFactory(MakeCommandChooser);
    AttachCtrl(this, m_cgFlowList);
    AttachCtrl(this, m_cgCondList);
    AttachCtrl(this, m_cgKeyCondList);
    AttachCtrl(this, m_cgCommandList);
    ConfigureListCommands(m_cgFlowList.m_Ctrl, Instance(kFlowList));
    ConfigureListCommands(m_cgCondList.m_Ctrl, Instance(kCondList));
    ConfigureListCommands(m_cgKeyCondList.m_Ctrl, Instance(kKeyCondList));
    ConfigureListCommands(m_cgCommandList.m_Ctrl, Instance(kCommandList));
    // The lists can be attached more than once. Loading the clipboards again would overwrite what
    // the user has copied on this page since.
    if (m_bClipboardsLoaded)
        return;
    m_bClipboardsLoaded = true;
    m_cgFlowList.m_Ctrl.m_Clipboard = SharedFlowClipboard();
    m_cgCondList.m_Ctrl.m_Clipboard = SharedFlowConditionClipboard();
    m_cgKeyCondList.m_Ctrl.m_Clipboard = SharedKeyCondClipboard();
    m_cgCommandList.m_Ctrl.m_Clipboard = SharedCommandClipboard();
}

void cPageChara4::StoreClipboards()
{
    // A page whose lists were never attached holds empty clipboards; storing them would wipe the
    // shared ones.
    if (!m_bClipboardsLoaded)
        return;
    SharedFlowClipboard() = m_cgFlowList.m_Ctrl.m_Clipboard;
    SharedFlowConditionClipboard() = m_cgCondList.m_Ctrl.m_Clipboard;
    SharedKeyCondClipboard() = m_cgKeyCondList.m_Ctrl.m_Clipboard;
    SharedCommandClipboard() = m_cgCommandList.m_Ctrl.m_Clipboard;
}

// Works from the inside out. With flow row 2 current, a new command goes from m_WorkCommands to
// m_EditFlow.m_commands, then to m_WorkFlows[2], and last to m_Work.m_flows[2]. In another order
// the flow would be saved without it.
void cPageChara4::ListsToData()
{
    m_cgCondList.m_Ctrl.CtrlToData();
    m_cgKeyCondList.m_Ctrl.CtrlToData();
    m_cgCommandList.m_Ctrl.CtrlToData();
    // Without a current row the buffer belongs to no flow and is not stored.
    if (m_cgFlowList.m_Ctrl.GetCurIndex() >= 0)
        m_WorkFlows.CheckedAt(m_cgFlowList.m_Ctrl.GetCurIndex()) = m_EditFlow;
    m_cgFlowList.m_Ctrl.CtrlToData();
}

void cPageChara4::DataToLists()
{
    // A row that is already current stays selected; the first is taken only when there is none.
    if (m_cgFlowList.m_Ctrl.GetCurIndex() < 0)
        m_cgFlowList.m_Ctrl.SetCurSel(0, 1);
    LoadFlow(true);
}

void cPageChara4::LoadFlow(bool firstRows)
{
    if (!m_hWnd)
        return;
    // The flow list's working copy is the newest: the showing below starts from it.
    m_cgFlowList.m_Ctrl.CtrlToData();
    // Overwrites the buffer, so changes to the previous flow must already have been stored in its
    // row.
    m_cgFlowList.m_Ctrl.LoadCurrent();
    if (FlowIdLocked()) {
        // "変更" works on the chosen flow id: every flow edited here carries it.
        m_EditFlow.m_cId = static_cast<int8_t>(FlowChangeEdit().flowId);
        // The row gets the id too, not just the buffer, so the list and the controls agree.
        m_cgFlowList.m_Ctrl.StoreCurrent();
    }
    // The flag is down while the controls and inner lists are filled. Its former value is put back
    // rather than 1, so a load during initialisation leaves it at 0.
    const int32_t initialized = m_bInitialized;
    m_bInitialized = 0;
    DataToControls();
    // Row numbers from the flow shown before mean nothing in the new one.
    if (firstRows) {
        m_cgCondList.m_Ctrl.SetCurSel(0, 1);
        m_cgKeyCondList.m_Ctrl.SetCurSel(0, 1);
        m_cgCommandList.m_Ctrl.SetCurSel(0, 1);
    }
    m_bInitialized = initialized;
    Derive();
}

// Unlike ListsToData, this stops at the flow list's working copy; m_Work.m_flows is not brought up
// to date here.
void cPageChara4::StoreFlow()
{
    m_cgCondList.m_Ctrl.CtrlToData();
    m_cgKeyCondList.m_Ctrl.CtrlToData();
    m_cgCommandList.m_Ctrl.CtrlToData();
    m_cgFlowList.m_Ctrl.StoreCurrent();
}

void cPageChara4::Rules()
{
    const bool sourced = m_Work.m_cInheritKind != 0;
    EnableId(1024, sourced);
    // The box may be null, which counts as not inherited. When it is ticked the flows come from
    // the source, so everything that edits them is disabled.
    cCtrlCheck<uint8_t>* box = InheritBox(36);
    const bool inherited = box && box->GetCheck();
    for (uint16_t id : {uint16_t(1082), uint16_t(1066), uint16_t(1067), uint16_t(1096), uint16_t(1468),
                        uint16_t(1416), uint16_t(1089), uint16_t(1097), uint16_t(1086), uint16_t(1083),
                        uint16_t(1084), uint16_t(1085), uint16_t(1087), uint16_t(1088), uint16_t(1094),
                        uint16_t(1091), uint16_t(1092), uint16_t(1093), uint16_t(1081), uint16_t(1433),
                        uint16_t(1095), uint16_t(1068), uint16_t(1070), uint16_t(1069)})
        EnableId(id, !inherited);
    // Has to follow the loop, which would enable the id combo again.
    if (FlowIdLocked())
        EnableId(1096, false);
    // Last for the same reason: the loop enables the group combo 1097, which the timing may have
    // to disable.
    OnTimingChanged();
}

void cPageChara4::OnRightButtonUp()
{
    // The right click may have moved the selection to another flow, so the buffer and inner lists
    // are loaded again. The first list found under the cursor ends the search.
    if (PopupOver(m_cgFlowList.m_Ctrl))
        LoadFlow(true);
    else if (!PopupOver(m_cgCondList.m_Ctrl) && !PopupOver(m_cgKeyCondList.m_Ctrl))
        PopupOver(m_cgCommandList.m_Ctrl);
}

void cPageChara4::OnTimingChanged()
{
    if (!m_hWnd)
        return;
    // Read from the combo itself, so the result does not depend on the buffer having been updated.
    const int8_t timing = Combo8(1089)->GetSelData();
    const char* note = timing == TRG_DIED         ? "\x81\xA6\x8E\xC0\x8Ds\x8E\x9E\x8A\xD4" "0\x82\xCC\x95\xC0\x97\xF1\x8E\xC0\x8Ds\x83R\x83}\x83\x93\x83h\x81iP-0\x81j\x82\xCC\x82\xDD\x8E\xC0\x8Ds\x89\xC2" /* ※実行時間0の並列実行コマンド（P-0）のみ実行可 */
                       : timing == TRG_BEFORE_STAGE ? "\x81\xA6\x88\xDA\x93\xAE\x81" "E\x83" "A\x83N\x83V\x83\x87\x83\x93\x8Cn\x88\xC8\x8AO\x82\xCC\x95\xC0\x97\xF1\x8E\xC0\x8Ds\x83R\x83}\x83\x93\x83h\x81iP-\x81j\x82\xCC\x82\xDD\x8E\xC0\x8Ds\x89\xC2" /* ※移動・アクション系以外の並列実行コマンド（P-）のみ実行可 */
                                                    : " ";
    SetWindowTextSjis(GetDlgItem(m_hWnd, 1417), note);
    cCtrlCheck<uint8_t>* box = InheritBox(36);
    // An inherited flow keeps its group, and the combo stays disabled as Rules left it.
    if (box && box->GetCheck())
        return;
    // Only TRG_ALWAYS allows a group. A flow in group 3 switched to TRG_DIED drops to 0 in both
    // combo and buffer; switching back enables the combo, but the 3 is gone.
    if (timing != TRG_ALWAYS) {
        Combo8(1097)->SelectData(0);
        m_EditFlow.m_cGroup = 0;
    }
    EnableId(1097, timing == TRG_ALWAYS);
}

template <typename T>
void cPageChara4::EditInner(cCtrlEntry<cCtrlList<T>, ListBind<T>>& entry, int32_t isNew)
{
    auto& list = entry.m_Ctrl;
    const ListInstance& instance = Instance(static_cast<uint16_t>(entry.m_Bind.m_nId));
    cListEditContext context;
    context.m_nValue[0] = 1;  // the flow's conditions may ask for the distance
    if (isNew)
        list.InsertAndEditAs(instance, &m_pEditor, m_pWindowRegistry, &context);
    else
        list.EditCurrentAs(instance, &m_pEditor, m_pWindowRegistry, &context);
    AfterInnerCommand();
}

// Carries an inner change on into the current flow's row. Without it, selecting another flow would
// reload the buffer and lose the change.
void cPageChara4::AfterInnerCommand()
{
    for (cCtrl* list : {static_cast<cCtrl*>(&m_cgCondList.m_Ctrl), static_cast<cCtrl*>(&m_cgKeyCondList.m_Ctrl),
                        static_cast<cCtrl*>(&m_cgCommandList.m_Ctrl)})
        list->RedrawRows();
    StoreFlow();
}

void cPageChara4::PageChanged(uint16_t id)
{
    // Comes before StoreFlow, so a group reset by the new timing is stored in the row together
    // with it.
    if (id == 1089)
        OnTimingChanged();
    StoreFlow();
    Derive();
}

// Button and list ids are matched first. What remains is offered to the flow, command, condition
// and key condition lists in turn, and the first to accept it ends the search; false means nobody
// did.
bool cPageChara4::PageCommand(uint16_t id, uint16_t code)
{
    auto& flows = m_cgFlowList.m_Ctrl;
    auto& commands = m_cgCommandList.m_Ctrl;
    const WPARAM wParam = MakeWParam(id, code);
    switch (id) {
    case kFlowList:
        if (code == LBN_SELCHANGE)
            LoadFlow(true);
        return true;
    case kCondList:
    case kKeyCondList:
    case kCommandList:
        if (code == LBN_DBLCLK) {
            if (id == kCondList)
                EditInner(m_cgCondList, 0);
            else if (id == kKeyCondList)
                EditInner(m_cgKeyCondList, 0);
            else
                EditInner(m_cgCommandList, 0);
        }
        return true;
    // Inserting or deleting changes the current row, so the buffer must be loaded from the new
    // one.
    case 1066:
        flows.InsertNew();
        LoadFlow(true);
        return true;
    case 1067:
        flows.Delete(flows.m_nCurRow, 0);
        LoadFlow(true);
        return true;
    // The two command ids share the button's branch, so they open the editor here before the
    // list's own menu handling sees them.
    case 1083:
    case 40106:
    case 40034: EditInner(m_cgCondList, 1); return true;
    case 1084: EditInner(m_cgCondList, 0); return true;
    case 1085:
        m_cgCondList.m_Ctrl.Delete(m_cgCondList.m_Ctrl.m_nCurRow, 0);
        AfterInnerCommand();
        return true;
    case 1091:
    case 40111:
    case 40036: EditInner(m_cgKeyCondList, 1); return true;
    case 1092: EditInner(m_cgKeyCondList, 0); return true;
    case 1093:
        m_cgKeyCondList.m_Ctrl.Delete(m_cgKeyCondList.m_Ctrl.m_nCurRow, 0);
        AfterInnerCommand();
        return true;
    case 1068:
    case 40119:
    case 40101:
        // -1 means no row is selected; a command is inserted only relative to a selected row.
        if (commands.GetCurSel() != -1)
            EditInner(m_cgCommandList, 1);
        return true;
    case 1070: EditInner(m_cgCommandList, 0); return true;
    case 1069:
        commands.Delete(commands.m_nCurRow, 0);
        AfterInnerCommand();
        return true;
    case 1000:
    case 1001:
        // On the character window's page these ids are not handled here and are passed on.
        if (m_Mode != Mode::ItemFlow)
            return false;
        if (id == 1000) {
            // Brings the newest control and list contents into m_Work first; copying
            // m_Work.m_flows before that would hand over older flows. Cancel skips both steps and
            // leaves the command's flows as they were.
            ReadBack();
            if (CheckedVector<cEdFlow>* target = FlowChangeEdit().flows)
                *target = m_Work.m_flows;
        }
        Close(id == 1000 ? 1 : 0);
        m_bEndedEarly = 1;
        return true;
    case 1046:
        DebugMesBoxF("m_cgKeyCondList.m_Ctrl.GetCurSel() = %d", m_cgKeyCondList.m_Ctrl.GetCurSel());
        return true;
    default: break;
    }
    if (flows.OnAccelCommand(wParam) || flows.OnMenuCommand(wParam)) {
        // After these two commands the current flow's commands are validated against this
        // project's database, common lists and stage palette. The rows are then rebuilt, and
        // LoadFlow brings the validated flow into the buffer.
        if (id == 40007 || id == 40040) {
            const ValidationContext context = ContextOf(m_Project);
            if (flows.GetCurIndex() >= 0)
                m_WorkFlows.CheckedAt(flows.GetCurIndex()).ValidateCommands(context);
            flows.Fill();
        }
        LoadFlow(true);
        return true;
    }
    if (commands.OnAccelCommand(wParam) || commands.OnMenuCommand(wParam)) {
        // The same check for a single command, made on the working copy; AfterInnerCommand then
        // stores the validated command in its flow.
        if (id == 40096 || id == 40117) {
            const ValidationContext context = ContextOf(m_Project);
            if (commands.GetCurIndex() >= 0)
                m_WorkCommands.CheckedAt(commands.GetCurIndex()).Validate(context);
            commands.Fill();
        }
        AfterInnerCommand();
        return true;
    }
    if (m_cgCondList.m_Ctrl.OnAccelCommand(wParam) || m_cgCondList.m_Ctrl.OnMenuCommand(wParam)) {
        AfterInnerCommand();
        return true;
    }
    if (m_cgKeyCondList.m_Ctrl.OnAccelCommand(wParam) || m_cgKeyCondList.m_Ctrl.OnMenuCommand(wParam)) {
        AfterInnerCommand();
        return true;
    }
    return false;
}
