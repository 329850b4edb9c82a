/*
 * Builds the item command chooser and the dialog that changes an item's flows. The chooser is the
 * general command chooser fed with a table of item kinds; most kinds are mapped to the matching
 * character command dialog, and only the flow change has its own window. That dialog hands its
 * flows to an external flow page through one shared edit state, filled before the page runs and
 * reset after it. The page runner has to be set before the dialog opens for its button to be
 * shown.
 */
#include "commands/ItemCommandDialogs.h"

#include "data/ItemCommands.h"
#include "palette/EditModel.h"

namespace {

constexpr uint16_t kFlowSetting = 1179;

const char* ItemKindName(int32_t kind)
{
    // Index 0 names no kind, so 0 and numbers outside the table give an empty text instead of an
    // out-of-range read.
    return kind > 0 && kind < kFlowCommandKindCount ? ItemCommandNames[kind]->text : "";
}

}  // namespace

void RegisterItemCommandTemplates()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterChooserTemplate(IDD_ITEM_CMD_SELECT);

    DialogTemplate flowChange;
    flowChange.id = IDD_CMD_FLOW_CHANGE;
    flowChange.caption = ItemKindName(FCMD_FLOW_CHANGE);
    flowChange.controls = {
        {0xFFFF, CtrlType::Static, 12, 15, 80, 20, "\x91\x80\x8D\xEC" /* 操作 */, WS_VISIBLE},
        {1178, CtrlType::ComboBox, 96, 12, 150, 23, "", WS_VISIBLE},
        {0xFFFF, CtrlType::Static, 12, 47, 80, 20, "\x8D\xED\x8F\x9CID" /* 削除ID */, WS_VISIBLE},
        {1096, CtrlType::ComboBox, 96, 44, 150, 23, "", WS_VISIBLE},
        {kFlowSetting, CtrlType::Button, 12, 80, 234, 26, "\x83t\x83\x8D\x81[\x82\xCC\x90\xDD\x92\xE8" /* フローの設定 */, WS_VISIBLE},
        {1000, CtrlType::DefaultButton, 76, 120, 80, 26, "OK", WS_VISIBLE},
        {1001, CtrlType::Button, 166, 120, 80, 26, "\xB7\xAC\xDD\xBE\xD9" /* ｷｬﾝｾﾙ */, WS_VISIBLE},
    };
    flowChange.width = 260;
    flowChange.height = 156;
    RegisterDialogTemplate(flowChange);
}

FlowChangeEditState& FlowChangeEdit()
{
    static FlowChangeEditState state;
    return state;
}

std::function<int32_t(cDialog* parent)>& FlowChangePageRunner()
{
    static std::function<int32_t(cDialog*)> runner;
    return runner;
}

CommandDialogEntry ItemCommandDialogOf(int32_t kind)
{
    // Must be tested before the range check below, which starts at 2 and would reject the flow
    // change.
    if (kind == FCMD_FLOW_CHANGE)
        return {IDD_CMD_FLOW_CHANGE, CommandButtonOfRow(1), MakeObjectCommandDialog<cDlgCmdFlowChange>};
    if (kind < 2 || kind >= kFlowCommandKindCount)
        return {};
    // Item kinds 2 to 21 run as character kinds 17 to 36, hence the offset of 15. The button id is
    // replaced afterwards because the row in this chooser is the item kind, not the character
    // kind.
    CommandDialogEntry entry = CommandDialogOf(kind + 15);
    entry.buttonId = CommandButtonOfRow(kind);
    return entry;
}

// ---------------------------------------------------------------- chooser

namespace {

// 1 here would keep a new command whose parameters no dialog sized to its kind.
const CommandChooserKinds kItemKinds{IDD_ITEM_CMD_SELECT,
                                     RegisterItemCommandTemplates,
                                     1,
                                     ItemCommandDialogOf,
                                     ItemKindName,
                                     [] { return lpCurItemData != nullptr; },
                                     false};

}  // namespace

cDlgItemCmdSelect::cDlgItemCmdSelect(cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                                     cCtrl* owner)
    : cDlgCmdSelect(kItemKinds, parent, target, registry, owner, 1)
{
}

// ---------------------------------------------------------------- flow change

cDlgCmdFlowChange::cDlgCmdFlowChange(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                     cWindowRegistry* registry, cCtrl* owner)
    : cDlgCmdObject((RegisterItemCommandTemplates(), dialogId), parent, target, registry, owner)
{
    // With fewer than two parameters the combos stay unbound, since binding them would take
    // addresses past the end of the list.
    if (m_Cmd.m_params.size() < 2)
        return;
    BindCombo(1178, &m_Cmd.m_params[0], FlowChangeOpNames);
    BindCombo(1096, &m_Cmd.m_params[1], FlowDeleteTargetNames);
}

void cDlgCmdFlowChange::OnInitDialog()
{
    cDlgCmdObject::OnInitDialog();
    SetWindowTextSjis(m_hWnd, ItemKindName(FCMD_FLOW_CHANGE));
    // Without a page runner the button could do nothing, so it is hidden. The runner is looked at
    // only here, when the dialog opens.
    if (!FlowChangePageRunner())
        ShowWindow(GetDlgItem(m_hWnd, kFlowSetting), 0);
}

void cDlgCmdFlowChange::EditFlows()
{
    std::function<int32_t(cDialog*)>& runner = FlowChangePageRunner();
    if (!runner)
        return;
    FlowChangeEditState& edit = FlowChangeEdit();
    // The page works directly on this dialog's command, so its edits need no copying back. The
    // pointer refers to the list object, not its elements, and stays valid when a flow is added
    // below.
    edit.flows = &m_Cmd.m_flows;
    edit.operation = CtrlValue(1178);
    edit.flowId = CtrlValue(1096);
    // The page gets at least one flow to edit. This default flow stays in the dialog's command
    // after the page closes.
    if (m_Cmd.m_flows.empty())
        m_Cmd.m_flows.push_back(cEdFlow());
    // The parent is disabled around the call so that the command cannot change or close while the
    // page holds a pointer into it.
    EnableWindow(m_hWnd, false);
    runner(this);
    // Resetting puts flows back to null, which is how other code sees that no page is open.
    edit = FlowChangeEditState();
    EnableWindow(m_hWnd, true);
}

void cDlgCmdFlowChange::OnOwnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LoWord(wParam) == kFlowSetting) {
        EditFlows();
        return;
    }
    cDlgCmdObject::OnOwnCommand(wParam, lParam);
}
