#pragma once
#include "app/EditorWindows.h"
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "data/EditConfig.h"
#include "stage/NewStage.h"

#include <functional>
#include <string>
#include <vector>

constexpr uint16_t IDD_NEW_STAGE = 247;
constexpr uint16_t IDD_STAGE_OPTION = 195;

// The text of the string constant in Shift-JIS, kept for the program's life.
const char* StageText(const char* utf8);

// A visible control of a dialog template, and a page template (caption in UTF-8).
ControlTemplate DlgControl(uint16_t id, CtrlType type, int x, int y, int w, int h, const char* text = "",
                           uint32_t style = 0);
DialogTemplate DlgPage(uint16_t id, const char* caption, int width, int height);

// A modal dialog of the stage: OK (1000) runs Ok, "ｷｬﾝｾﾙ" (1001) and closing the window
// answer 0; other buttons go to OnButton.
class cStageModalDialog : public cBoundDialog {
public:
    using cBoundDialog::cBoundDialog;
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    virtual void Ok() = 0;

protected:
    void OnOwnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual void OnButton(uint16_t id) {}
};

// "ステージの新規作成": the template stage and how its stage palette is made. The new
// stage is built apart and takes the edited stage's place only when it is complete.
class cDlgNewStage : public cStageModalDialog {
public:
    cDlgNewStage(QWidget* parent, cWindowRegistry* registry, EditorProject& project);
    void OnInitDialog() override;
    void UpdateEnables();
    // 1 when the new stage replaced the old one.
    int32_t Create();
    void Ok() override { Close(Create()); }

    IProgressHost* m_pProgress = nullptr;  // shows the notice while the stage is made

protected:
    void OnButton(uint16_t id) override;
    void OnCtrlChanged(uint16_t) override { UpdateEnables(); }

private:
    void Browse(uint16_t textId, const char* folder, const char* title, const char* filter, const char* pattern);

    EditorProject& m_Project;
    cCtrlEntry<cTextEdit, TextBind> m_cgTemplate, m_cgPaletteFile;
    cCtrlEntry<cCtrlCombo<int32_t>, ComboBind<int32_t>> m_cgChoice;
};

// The enabled state of the palette file's text and button for a combo selection; a
// selection outside 0 to 3 keeps `current`.
bool NewStagePaletteFileEnabled(int32_t selection, bool current);

// "ステージオプション": the stage's undo count and the wheel's direction.
class cDlgStageOption : public cStageModalDialog {
public:
    cDlgStageOption(QWidget* parent, cWindowRegistry* registry, EditorProject& project);
    void OnInitDialog() override;
    void Ok() override;

private:
    EditorProject& m_Project;
    cCtrlEntry<cCtrlEditVal<int32_t>, EditValBind<int32_t>> m_cgUndo;
    cCtrlEntry<cCtrlCombo<int32_t>, ComboBind<int32_t>> m_cgWheel;
};

// What the main window does when the stage settings are applied or closed.
struct StageDialogHooks {
    std::function<void()> settingsApplied;
    std::function<void()> settingsClosed;
    std::function<void()> optionsClosed;
};
void RegisterStageDialogs(cEditorWindows& windows, StageDialogHooks hooks);

// Enters the window's control tables (done before it opens).
void RegisterStageDialogTemplates();
