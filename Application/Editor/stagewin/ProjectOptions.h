#pragma once
#include "PropSheet.h"
#include "app/EditorWindows.h"
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "stagewin/EditorSheet.h"

#include <functional>

constexpr uint16_t IDD_PRJ_GENERAL = 193;
constexpr uint16_t IDD_PRJ_INHERIT = 146;

class cSheetPrjOption;

// "全般": the game program for test play, the old-version policy and the default definitions.
class cPagePrjGeneral : public cBoundDialog {
public:
    cPagePrjGeneral(cWindowRegistry* registry, cSheetPrjOption* sheet);
    void OnInitDialog() override;
    void UpdateEnables();

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t) override { UpdateEnables(); }

private:
    cSheetPrjOption* m_pPrjSheet;
    cCtrlEntry<cCtrlCheck<int32_t>, CheckBind<int32_t>> m_cgAuto;
    cCtrlEntry<cTextEdit, TextBind> m_cgPath;
    cCtrlEntry<cCtrlCombo<int32_t>, ComboBind<int32_t>> m_cgPolicy;
};

// "継承のデフォルト": per class and situation the source and the ticked field groups.
class cPagePrjInherit : public cBoundDialog {
public:
    cPagePrjInherit(cWindowRegistry* registry, cSheetPrjOption* sheet);
    void OnInitDialog() override;
    // The controls into the options; the "ステージ→配置" boxes through their own values.
    void Apply();

private:
    cSheetPrjOption* m_pPrjSheet;
    // Position in the "ステージ→配置" boxes: 0 "継承しない", 1 "ステージパレット", -1 another
    // stored value (no selection).
    int32_t m_StageToPlaced[3] = {};
    cCtrlEntryVector<cCtrlCombo<int32_t>, ComboBind<int32_t>> m_Combos;
    cCtrlEntryVector<cCtrlCheck<uint8_t>, CheckBind<uint8_t>> m_Checks;
};

// The modeless "プロジェクトオプション" sheet over the project options; Apply and OK write
// "data\PrjOption.dat".
class cSheetPrjOption : public cEditorSheet {
public:
    cSheetPrjOption(QWidget* parent, EditorContext& context, std::function<void()> closed);
    ~cSheetPrjOption() override;

    void CreatePages();
    // Both pages into the options and the file; false (after a box) when it was not written.
    bool Apply() override;

    EditorProject& m_Project;
};

extern cSheetPrjOption* lpSheetPrjOption;

void OpenProjectOptions(EditorContext& context, std::function<void()> closed);

// Enters the window's control tables (done before it opens).
void RegisterProjectOptionTemplates();
