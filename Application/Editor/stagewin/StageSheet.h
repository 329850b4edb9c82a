#pragma once
#include "PropSheet.h"
#include "app/EditorWindows.h"
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "stagewin/EditorSheet.h"
#include "data/Stage.h"
#include "lists/CtrlList.h"
#include "stagewin/StageDialogs.h"

#include <functional>
#include <string>
#include <vector>

class cBgmManager;

constexpr uint16_t IDD_STAGE1 = 144;
constexpr uint16_t IDD_STAGE2 = 241;
constexpr uint16_t IDD_STAGE3 = 242;
constexpr uint16_t IDD_BACKGROUND = 136;

using StValEntry = cCtrlEntry<cCtrlEditVal<int32_t>, EditValBind<int32_t>>;
using StRealEntry = cCtrlEntry<cCtrlEditVal<double>, EditValBind<double>>;
using StComboEntry = cCtrlEntry<cCtrlCombo<int32_t>, ComboBind<int32_t>>;
using StCheckEntry = cCtrlEntry<cCtrlCheck<int32_t>, CheckBind<int32_t>>;
using StTextEntry = cCtrlEntry<cTextEdit, TextBind>;

class cSheetStage;

// A page of the stage settings: its controls are bound to the stage itself and read
// back only when the sheet is applied.
class cPageStageBase : public cBoundDialog {
public:
    cPageStageBase(uint16_t templateId, cWindowRegistry* registry, cSheetStage* sheet);
    void OnInitDialog() override;
    virtual void UpdateEnables() = 0;
    virtual void Apply() { ControlsToData(); }

protected:
    virtual void AttachPage() = 0;
    void OnCtrlChanged(uint16_t) override { UpdateEnables(); }
    bool Checked(uint16_t id) const;
    void EnableItem(uint16_t id, bool on);
    cSheetStage* m_pStageSheet;
};

// "基本設定": size, scroll limits, scroll modes, time, gravity, music, backgrounds, texts.
class cPageStage1 : public cPageStageBase {
public:
    cPageStage1(cWindowRegistry* registry, cSheetStage* sheet);
    ~cPageStage1() override;
    void OnInitDialog() override;
    void UpdateEnables() override;
    void Apply() override;
    void UpdateHiddenWidths();
    void UpdateMemory();

    int32_t m_nWorkWidth = 0;  // the size the sheet will give the stage
    int32_t m_nWorkHeight = 0;
    cCtrlEntry<cCtrlList<cStageBackground>, ListBind<cStageBackground>> m_cgBackgrounds;

protected:
    void AttachPage() override;
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCtrlChanged(uint16_t id) override;

private:
    void PlayMusic();
    void RememberLimits();
    std::vector<std::string> m_BgmNames;
    int32_t m_Ranking[kRankingFlagCount] = {};  // written into the stage's list on apply
    // Each scroll limit as the stage held it when its field was last filled.
    int32_t m_StoredLimits[4] = {};
    StTextEntry m_cgName;
    cCtrlEntryVector<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_Values;
    cCtrlEntryVector<cCtrlCheck<int32_t>, CheckBind<int32_t>> m_Checks;
    cCtrlEntryVector<cCtrlCombo<int32_t>, ComboBind<int32_t>> m_Combos;
    StRealEntry m_cgGravity;
};

// "高度な設定": frame rate, hit level and accuracy, Z order, removal far off screen.
class cPageStage2 : public cPageStageBase {
public:
    cPageStage2(cWindowRegistry* registry, cSheetStage* sheet);
    void UpdateEnables() override;
    void Apply() override;

protected:
    void AttachPage() override;

private:
    cCtrlEntryVector<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_Values;
    cCtrlEntryVector<cCtrlCheck<int32_t>, CheckBind<int32_t>> m_Checks;
    cCtrlEntryVector<cCtrlCombo<int32_t>, ComboBind<int32_t>> m_Combos;
};

// "高度な設定2": the hit ranges and their display in test play.
class cPageStage3 : public cPageStageBase {
public:
    cPageStage3(cWindowRegistry* registry, cSheetStage* sheet);
    void OnInitDialog() override;
    void UpdateEnables() override;

protected:
    void AttachPage() override;

private:
    cCtrlEntryVector<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_Values;
    cCtrlEntryVector<cCtrlCombo<int32_t>, ComboBind<int32_t>> m_Combos;
};

// The modeless "ステージの設定" sheet over the current stage.
class cSheetStage : public cEditorSheet {
public:
    cSheetStage(QWidget* parent, cWindowRegistry* registry, EditorProject& project, std::function<void()> closed,
                std::function<void()> applied);
    ~cSheetStage() override;

    void CreatePages();
    // Every page's controls into the stage; the stage marked modified.
    bool Apply() override;

    EditorProject& m_Project;
    IProgressHost* m_pProgress = nullptr;  // shows the notice while the stage is resized

private:
    std::function<void()> m_Applied;
};

// "背景": one background entry of the stage, edited in place on OK.
class cBackgroundDlg : public cStageModalDialog {
public:
    cBackgroundDlg(cDialog* parent, cWindowRegistry* registry, cStageBackground* background);
    void OnInitDialog() override;
    void UpdateEnables();
    void Ok() override;

protected:
    void OnButton(uint16_t id) override;
    void OnCtrlChanged(uint16_t) override { UpdateEnables(); }

private:
    void ShowColour();
    cStageBackground* m_pBackground;
    cCtrlEntryVector<cCtrlCheck<int32_t>, CheckBind<int32_t>> m_Checks;
    StTextEntry m_cgPath;
    StValEntry m_cgColour;
    cCtrlEntryVector<cCtrlEditVal<double>, EditValBind<double>> m_Speeds;
};

// The open sheet, if any.
extern cSheetStage* lpSheetStage;

// The music the page's "再生" button plays (the program's BGM manager).
void SetStageSheetMusic(cBgmManager* music);
// Opens the sheet (a previous one is deleted first); `applied` runs after each apply,
// `closed` when it goes.
void OpenStageSheet(EditorContext& context, std::function<void()> closed, std::function<void()> applied);

// Enters the window's control tables (done before it opens).
void RegisterStageTemplates();
