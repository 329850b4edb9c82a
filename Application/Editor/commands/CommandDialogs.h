#pragma once
#include "commands/CommandRules.h"
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "lists/CtrlList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class cDatabase;

constexpr uint16_t IDD_CMD_SELECT = 205;

// What the command dialogs read of the project: the database for the animation and
// sound rows, and the editor's sound preview (false when the file could not be played).
struct CommandEnv {
    const cDatabase* database = nullptr;
    std::function<bool(const std::string& path)> playSound;
};
CommandEnv& CommandEnvironment();

class cDlgCmd;

// Builds the parameter dialog of one kind.
using CommandDialogFactory = cDlgCmd* (*)(uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                                          cWindowRegistry* registry, cCtrl* owner);

// The dialog of a character command kind: its template, its chooser button and its
// builder, null while the kind's dialog is not built (the chooser then does not offer it).
struct CommandDialogEntry {
    uint16_t dialogId = 0;
    uint16_t buttonId = 0;
    CommandDialogFactory create = nullptr;
};
const CommandDialogEntry& CommandDialogOf(int32_t kind);

// The chooser's rows: 0 empty, 1 to 32 the buttons 1267 to 1298, 33 to 45 the buttons
// 1300 to 1312; rows 1 to 36 stand for the kinds.
constexpr int32_t kCmdSelectRows = 46;
uint16_t CommandButtonOfRow(int32_t row);
// A chooser template: one button per row in three columns of fifteen.
void RegisterChooserTemplate(uint16_t id);

// What a command chooser offers: its template, the command table its kinds belong to, the
// dialog and the button name of each kind, whether a chosen kind's dialog may open now
// (null: always) and whether the parent page redraws its lists after every message.
struct CommandChooserKinds {
    uint16_t dialogId;
    void (*registerTemplates)();
    int32_t table;
    CommandDialogEntry (*dialogOf)(int32_t kind);
    const char* (*nameOf)(int32_t kind);
    bool (*canOpen)();
    bool redrawParent;
};

// A command chooser: one button per kind with a built dialog. A new command takes the
// chosen kind; an existing one opens its kind's dialog at once, the chooser unseen. A
// stored command of another table, or of a kind no dialog edits, is chosen again as for
// a new command.
class cDlgCmdSelect : public cBoundDialog {
public:
    // The character command chooser.
    cDlgCmdSelect(cDialog* parent, const cListEditContext& target, cWindowRegistry* registry, cCtrl* owner,
                  int32_t centre);
    cDlgCmdSelect(const CommandChooserKinds& kinds, cDialog* parent, const cListEditContext& target,
                  cWindowRegistry* registry, cCtrl* owner, int32_t centre);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // Writes the table and the kind into the command, runs its dialog and closes with its result.
    void Choose(int32_t kind);
    // Runs the dialog of a kind modally: its result; 0 when it may not open now.
    int32_t OpenCmdDlg(int32_t kind);

    const CommandChooserKinds& m_Kinds;
    cListEditContext m_Target;
    cCtrl* m_pOwnerList = nullptr;
    std::vector<DlgButtonEntry> m_Rows;
    cCtrlEntryVector<cCtrlButton, ItemBind> m_ButtonCtrls;
    cDialog* m_pKindDialog = nullptr;
    bool m_bUnseen = false;  // opened for an existing command

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void HideUnseen();
};

// The element editor of a flow's command list (the list's editor factory).
cDialog* MakeCommandChooser(const cListEditorArgs& args);

// Base of the parameter dialogs: sizes the parameter list to the kind, binds nothing
// itself; "OK" reads every control back (when OkAllowed), cancel and the close box read
// nothing back. UpdateCtrls runs after the initialisation and after every user change.
class cDlgCmd : public cBoundDialog {
public:
    cDlgCmd(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
            cCtrl* owner);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    virtual void UpdateCtrls() {}
    // Checks before "OK" closes; false keeps the dialog open.
    virtual bool OkAllowed() { return true; }

    bool IsEnabled(uint16_t id) const;
    bool IsShown(uint16_t id) const;
    cCtrlEditVal<int16_t>* Value16(uint16_t id);
    cCtrlEditVal<int32_t>* Value32(uint16_t id);
    cCtrlCombo<int8_t>* Combo8(uint16_t id);
    cCtrlCombo<int16_t>* Combo16(uint16_t id);
    cCtrlCombo<int32_t>* Combo32(uint16_t id);
    cCtrlCheck<uint8_t>* Check(uint16_t id);

    cListEditContext m_Target;
    cEdCommand& m_Cmd;
    std::vector<std::string> m_AnimeNames, m_SoundNames;

    cCtrlEntryVector<cCtrlEditVal<int16_t>, EditValBind<int16_t>> m_Values16;
    cCtrlEntryVector<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_Values32;
    cCtrlEntryVector<cCtrlEditVal<double>, EditValBind<double>> m_Reals;
    cCtrlEntryVector<cCtrlCombo<int8_t>, ComboBind<int8_t>> m_Combos8;
    cCtrlEntryVector<cCtrlCombo<int16_t>, ComboBind<int16_t>> m_Combos16;
    cCtrlEntryVector<cCtrlCombo<int32_t>, ComboBind<int32_t>> m_Combos32;
    cCtrlEntryVector<cCtrlCheck<uint8_t>, CheckBind<uint8_t>> m_Checks;
    cCtrlEntryVector<cCtrlCheck<int8_t>, CheckBind<int8_t>> m_ChecksSigned;
    cCtrlEntryVector<cCtrlPlain, ItemBind> m_Texts;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override { UpdateCtrls(); }
    // A derived dialog's own control vectors, attached before the record is shown.
    virtual void AttachMoreCtrls() {}
    void EnableId(uint16_t id, bool enable);
    // Binding helpers: each adds one entry.
    void BindValue(uint16_t id, int16_t* field, int16_t minimum, int16_t maximum, uint16_t spin);
    void BindValue(uint16_t id, int32_t* field, int32_t minimum, int32_t maximum, uint16_t spin);
    void BindCheck(uint16_t id, uint8_t* field);
    void BindCheck(uint16_t id, int8_t* field);
    void BindCombo(uint16_t id, int8_t* field, const char* const* items);
    void BindCombo(uint16_t id, int32_t* field, const char* const* items);
    void BindDbCombo(uint16_t id, int16_t* field, std::vector<std::string>& rows, bool sounds);
    void BindText(uint16_t id);
    // Run time, its clone factor and "並列実行".
    void BindRunTime(bool parallel);
};

// "ウエイト" and the seven movement kinds: one class, the controls chosen by the kind.
class cDlgCmdMove : public cDlgCmd {
public:
    cDlgCmdMove(int32_t kind, uint16_t dialogId, cDialog* parent, const cListEditContext& target,
                cWindowRegistry* registry, cCtrl* owner);
    void UpdateCtrls() override;
    bool OkAllowed() override;
    // The distance-by-speed ratio of the controls; 0 without the speed and distance controls.
    double CurrentRatio();

    int32_t m_nKind;
};

#define PELLICOR_MOVE_DIALOG(name, kind)                                                                        \
    class name : public cDlgCmdMove {                                                                         \
    public:                                                                                                   \
        name(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,   \
             cCtrl* owner)                                                                                    \
            : cDlgCmdMove(kind, dialogId, parent, target, registry, owner)                                    \
        {                                                                                                     \
        }                                                                                                     \
    };
PELLICOR_MOVE_DIALOG(cDlgCmdWait, CMD_WAIT)
PELLICOR_MOVE_DIALOG(cDlgCmdMoveStraight, CMD_MOVE_STRAIGHT)
PELLICOR_MOVE_DIALOG(cDlgCmdMoveGroundTurn, CMD_MOVE_GROUND_TURN)
PELLICOR_MOVE_DIALOG(cDlgCmdMoveCircle, CMD_MOVE_CIRCLE)
PELLICOR_MOVE_DIALOG(cDlgCmdMoveCharge, CMD_MOVE_CHARGE)
PELLICOR_MOVE_DIALOG(cDlgCmdMoveHoming, CMD_MOVE_HOMING)
PELLICOR_MOVE_DIALOG(cDlgCmdMoveAvoidOffscreen, CMD_MOVE_AVOID_OFFSCREEN)
PELLICOR_MOVE_DIALOG(cDlgCmdMoveDisable, CMD_MOVE_DISABLE)
#undef PELLICOR_MOVE_DIALOG

// "向き変更".
class cDlgCmdTurn : public cDlgCmd {
public:
    cDlgCmdTurn(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                cCtrl* owner);

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

// "ジャンプ".
class cDlgCmdJump : public cDlgCmd {
public:
    cDlgCmdJump(uint16_t dialogId, cDialog* parent, const cListEditContext& target, cWindowRegistry* registry,
                cCtrl* owner);
    void UpdateCtrls() override;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

// Plays the sound entry selected in the combo box `id`: 1 when it started; 0 for "なし"
// or an index outside the table (silently) or a file that could not be played ("読み込み失敗！").
int32_t PreviewSound(HWND owner, cCtrlEntryVector<cCtrlCombo<int16_t>, ComboBind<int16_t>>& combos, uint16_t id);

// Enters the window's control tables (done before it opens).
void RegisterCommandTemplates();
