#pragma once
#include "commands/ObjectCommandDialogs.h"
#include "data/Flow.h"

#include <cstdint>
#include <functional>
#include <vector>

constexpr uint16_t IDD_ITEM_CMD_SELECT = 216;
constexpr uint16_t IDD_CMD_FLOW_CHANGE = 217;

// The flows of the flow-change command whose flow page is open, with its operation and
// flow id; `flows` is null while no such page is open.
struct FlowChangeEditState {
    CheckedVector<cEdFlow>* flows = nullptr;
    int32_t operation = 0;
    int32_t flowId = 0;
};
FlowChangeEditState& FlowChangeEdit();

// The flow page that edits a flow-change command's flows (run modally with the parent
// disabled); unset while the editor has none, and "フローの設定" is then not offered.
std::function<int32_t(cDialog* parent)>& FlowChangePageRunner();

// The dialog of an item command kind: 1 the flow change, 2 to 21 the dialog of the
// character command kind it runs as; none for a kind outside the table or not built.
CommandDialogEntry ItemCommandDialogOf(int32_t kind);

// The item command chooser: the command chooser over the item command kinds. Without an
// item data window current a chosen kind opens nothing and the chooser closes with 0.
class cDlgItemCmdSelect : public cDlgCmdSelect {
public:
    cDlgItemCmdSelect(cDialog* parent, const cListEditContext& target, cWindowRegistry* registry, cCtrl* owner);
};

// "フローの変更": the operation, the flow id, and the command's own flows.
class cDlgCmdFlowChange : public cDlgCmdObject {
public:
    cDlgCmdFlowChange(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                      cCtrl* owner);
    void OnInitDialog() override;
    // "フローの設定": the flow page on the command's flows (one default flow first when
    // it has none).
    void EditFlows();

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

// Enters the window's control tables (done before it opens).
void RegisterItemCommandTemplates();
