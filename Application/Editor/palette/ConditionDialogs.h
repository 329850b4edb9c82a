#pragma once
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "data/Condition.h"
#include "data/GValInfo.h"
#include "lists/CtrlList.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t IDD_COND_SELECT = 170;

// What the condition dialogs read of the project: the variable names and the layer.
struct ConditionEnv {
    GValInfoList* commonVariables = nullptr;
    GValInfoList* stageVariables = nullptr;
    const int32_t* layer = nullptr;
    const char* commonVariableFile = "data\\GValInfo.dat";
};
ConditionEnv& ConditionEnvironment();

// The condition dialog of a kind (1 .. 7): the template id.
uint16_t ConditionDialogId(int32_t kind);

// The chooser: seven buttons, one per kind; an existing condition opens its kind's
// dialog at once. m_nValue[0] of the edit context allows the distance condition.
class cDlgCondSelect : public cBoundDialog {
public:
    cDlgCondSelect(cDialog* parent, const cListEditContext& target, cWindowRegistry* registry);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // Writes the kind into the condition, runs its dialog, closes with its result.
    void Choose(int32_t kind);
    // Runs the kind's dialog; 0 when no definition window is open to work for.
    int32_t Launch(int32_t kind);

    cListEditContext m_Target;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The dialog of one condition kind, editing the condition in place on OK.
class cDlgCond : public cBoundDialog {
public:
    cDlgCond(cDialog* parent, const cListEditContext& target, cWindowRegistry* registry, int32_t kind);
    void OnInitDialog() override;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    void UpdateCtrls();
    // "_": renames the variable chosen in the combo; false when nothing was renamed.
    bool RenameVariable(uint16_t comboId);
    bool IsEnabled(uint16_t id) const;
    cCtrlEditVal<int32_t>* Value(uint16_t id);
    cCtrlCombo<int16_t>* Combo16(uint16_t id);
    cCtrlCombo<int8_t>* Combo8(uint16_t id);

    cListEditContext m_Target;
    cEdCondition& m_Cond;
    int32_t m_nKind;
    bool m_bSubjectIsSelf = false;
    std::vector<std::string> m_Subjects, m_SubjectsNoSystem, m_LeftStatuses, m_RightStatuses, m_LeftVariables,
        m_RightVariables, m_StateValues, m_States;

    cCtrlEntryVector<cCtrlCombo<int8_t>, ComboBind<int8_t>> m_Combos8;
    cCtrlEntryVector<cCtrlCombo<int16_t>, ComboBind<int16_t>> m_Combos16;
    cCtrlEntryVector<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_Values;
    cCtrlEntryVector<cCtrlCheck<uint8_t>, CheckBind<uint8_t>> m_Checks;
    cCtrlEntryVector<cCtrlButton, ItemBind> m_Buttons;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;

private:
    void FillVariables(std::vector<std::string>& names, uint16_t comboId, int32_t list);
    void OnStatusChanged(bool left);
    void FillState2Lists();
};

// The subject rows: with "システム" or without, for a character (自分) or the hero.
std::vector<std::string> SubjectRows(bool self, bool withSystem);
// "%03d name" rows of a variable list from entry 1.
std::vector<std::string> VariableRows(const GValInfoList& names);

// Enters the window's control tables (done before it opens).
void RegisterConditionTemplates();
