/*
 * Gives the editor its dialogs for making a new stage and for setting the undo count and wheel
 * direction, and routes the stage and project option commands. A command reaches
 * StageDialogsEntry, which opens a modal dialog or a modeless sheet; after a modal dialog was
 * confirmed it calls the context's callbacks so that the main window can follow. Both dialogs bind
 * their controls to fields of the shared project, fill them in OnInitDialog and write them back
 * with ControlsToData on OK. Their templates must exist before the base constructor asks for one,
 * which the constructors see to themselves. The template and text helpers also serve the stage
 * sheet.
 */
#include "stagewin/StageDialogs.h"

#include "stage/StageSettings.h"
#include "stagewin/ProjectOptions.h"
#include "stagewin/StageSheet.h"

#include "app/EditorStartup.h"
#include "framework/FileDialog.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"

#include "QtDialogs.h"
#include "QtWin.h"

#include <deque>
#include <new>

namespace {

// Shared by the labels that no code looks up, so many controls of one dialog may carry it.
constexpr uint16_t kStatic = 0xFFFF;
constexpr uint32_t kSpin = UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;
constexpr uint16_t kCmdNewStage = 40079, kCmdNewStageKey = 40003, kCmdStageOptions = 40085,
                   kCmdStageSettings = 40013, kCmdProjectOptions = 40062;

// New stage.
constexpr uint16_t kTemplate = 1247, kTemplateBrowse = 1248, kChoice = 1310, kPaletteFile = 1311,
                   kPaletteBrowse = 1312;
// Stage options.
constexpr uint16_t kUndoCount = 1036, kUndoSpin = 1037, kWheel = 1288;

// The position in this list is the value of m_nPaletteChoice that BuildNewStage receives, so the
// order of the entries is part of the stored configuration.
const std::vector<std::string>& PaletteChoices()
{
    static const std::vector<std::string> items = {
        StageText("上記ステージのパレットをそのまま使用"), StageText("データなし"), StageText("コモンパレットをコピー"),
        StageText("ステージパレットファイルからコピー")};
    return items;
}

// The position goes straight into the stage's m_nWheelDirection: 0 horizontal, 1 vertical.
const std::vector<std::string>& WheelDirections()
{
    static const std::vector<std::string> items = {StageText("水平方向"), StageText("垂直方向")};
    return items;
}

// Takes caption and control texts that are already Shift-JIS, while DlgPage converts its caption
// itself.
void Register(uint16_t id, const char* caption, int width, int height, std::vector<ControlTemplate> controls)
{
    DialogTemplate dialog;
    dialog.id = id;
    dialog.caption = caption;
    dialog.width = width;
    dialog.height = height;
    dialog.controls = std::move(controls);
    RegisterDialogTemplate(dialog);
}

}  // namespace

void RegisterStageDialogTemplates()
{
    // Each dialog constructor calls this function, so the flag keeps the templates from being
    // entered again.
    static bool done = false;
    if (done)
        return;
    done = true;
    Register(IDD_NEW_STAGE, StageText("ステージの新規作成"), 760, 250, {
        DlgControl(kStatic, CtrlType::Static, 10, 8, 740, 54,
          StageText("コピーするステージファイルのパス（テンプレート）\n※実際に読み込まれるファイルは、最も新しいバージョン"
                    "（同名ファイルの中で拡張子の最後の番号が最も大きいもの）になります。")),
        DlgControl(kTemplate, CtrlType::Edit, 10, 66, 660, 22),
        DlgControl(kTemplateBrowse, CtrlType::Button, 680, 65, 70, 24, StageText("参照")),
        DlgControl(kStatic, CtrlType::Static, 10, 104, 120, 18, StageText("ステージパレット")),
        DlgControl(kChoice, CtrlType::ComboBox, 140, 100, 290, 24),
        DlgControl(kStatic, CtrlType::Static, 10, 138, 300, 18, StageText("ステージパレットファイルのパス")),
        DlgControl(kPaletteFile, CtrlType::Edit, 10, 160, 660, 22),
        DlgControl(kPaletteBrowse, CtrlType::Button, 680, 159, 70, 24, StageText("参照")),
        DlgControl(1000, CtrlType::DefaultButton, 570, 212, 85, 26, "OK"),
        DlgControl(1001, CtrlType::Button, 665, 212, 85, 26, StageText("ｷｬﾝｾﾙ")),
    });
    Register(IDD_STAGE_OPTION, StageText("ステージオプション"), 360, 130, {
        DlgControl(kStatic, CtrlType::Static, 10, 14, 200, 18, StageText("元に戻せる回数")),
        DlgControl(kUndoCount, CtrlType::Edit, 240, 10, 60, 22, "", ES_RIGHT),
        DlgControl(kUndoSpin, CtrlType::UpDown, 300, 10, 16, 22, "", kSpin),
        DlgControl(kStatic, CtrlType::Static, 10, 50, 220, 18, StageText("マウスホイールによるスクロール方向")),
        DlgControl(kWheel, CtrlType::ComboBox, 240, 46, 110, 24),
        DlgControl(1000, CtrlType::DefaultButton, 170, 92, 85, 26, "OK"),
        DlgControl(1001, CtrlType::Button, 265, 92, 85, 26, StageText("ｷｬﾝｾﾙ")),
    });
}

ControlTemplate DlgControl(uint16_t id, CtrlType type, int x, int y, int w, int h, const char* text, uint32_t style)
{
    return ControlTemplate{id, type, x, y, w, h, text, WS_VISIBLE | style};
}

// The caption must be plain UTF-8: one that has been through StageText would be converted twice.
// The caller adds the controls and registers the page.
DialogTemplate DlgPage(uint16_t id, const char* caption, int width, int height)
{
    DialogTemplate page;
    page.id = id;
    page.caption = StageText(caption);
    page.width = width;
    page.height = height;
    page.style = WS_CHILD;
    return page;
}

const char* StageText(const char* utf8)
{
    // A deque keeps its elements in place when one is appended, so pointers handed out earlier
    // stay valid. In a vector the strings would move as it grows, and the pointers would dangle.
    // Each call stores a new copy, even of a text seen before.
    static std::deque<std::string> texts;
    texts.push_back(Utf8ToSjis(utf8));
    return texts.back().c_str();
}

// For example, selection -1 (nothing chosen) with current true gives true, while selection 0 gives
// false unless it equals kNewPaletteFile.
bool NewStagePaletteFileEnabled(int32_t selection, bool current)
{
    if (selection < 0 || selection > 3)
        return current;
    return selection == kNewPaletteFile;
}

LRESULT cStageModalDialog::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Answered here without passing the message to the base class, so the title bar's close ends
    // in the same result as the cancel button.
    if (message == WM_CLOSE) {
        Close(0);
        return 1;
    }
    return cBoundDialog::DialogProc(window, message, wParam, lParam);
}

// Notifications other than a click are dropped, so OnButton can assume that its button was really
// pressed.
void cStageModalDialog::OnOwnCommand(WPARAM wParam, LPARAM)
{
    if (HiWord(wParam) != BN_CLICKED)
        return;
    const uint16_t id = LoWord(wParam);
    if (id == 1000)
        Ok();
    else if (id == 1001)
        Close(0);
    else
        OnButton(id);
}

// ---------------------------------------------------------------- new stage

cDlgNewStage::cDlgNewStage(QWidget* parent, cWindowRegistry* registry, EditorProject& project)
    : cStageModalDialog((RegisterStageDialogTemplates(), IDD_NEW_STAGE), nullptr, 1, registry), m_Project(project)
{
    // The owner is a plain widget and no cDialog, so the base constructor gets a null parent and
    // the owner is set here, before DoModal runs.
    m_hParentWnd = parent;
    m_bLiveReadBack = 0;
    cEditConfig& config = project.config;
    m_cgTemplate.m_Bind.Set(kTemplate, &config.m_strTemplateStage, kMaxPath, 0);
    m_cgChoice.m_Bind.Set(kChoice, &config.m_nPaletteChoice, &PaletteChoices(), 0);
    m_cgPaletteFile.m_Bind.Set(kPaletteFile, &config.m_strPaletteFile, kMaxPath, 0);
}

// The controls are attached before DataToControls can fill them, and UpdateEnables comes after
// that because it reads the combo's selection from the control.
void cDlgNewStage::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachCtrl(this, m_cgTemplate);
    AttachCtrl(this, m_cgChoice);
    AttachCtrl(this, m_cgPaletteFile);
    DataToControls();
    UpdateEnables();
    m_bInitialized = 1;
}

void cDlgNewStage::UpdateEnables()
{
    HWND file = GetDlgItem(m_hWnd, kPaletteFile);
    HWND browse = GetDlgItem(m_hWnd, kPaletteBrowse);
    if (!file || !browse)
        return;
    // The text field's present state stands for both controls, so a combo without a selection
    // leaves the pair as it was.
    const bool on = NewStagePaletteFileEnabled(GetComboSel(GetDlgItem(m_hWnd, kChoice)), file->isEnabled());
    EnableWindow(file, on);
    EnableWindow(browse, on);
}

void cDlgNewStage::Browse(uint16_t textId, const char* folder, const char* title, const char* filter,
                          const char* pattern)
{
    std::string path;
    // The steps run in this order and stop at the first that fails: choose, turn into a project
    // path, check the length. On a cancel or a refusal the field keeps its old text. The length is
    // tested against one less than the kMaxPath given to the text bindings.
    if (!OpenFileDialog(m_hWnd, path, filter, folder, title, pattern, 0) || !MakeProjectPath(path) ||
        !ChosenPathFits(m_hWnd, path, kMaxPath - 1))
        return;
    SetWindowTextSjis(GetDlgItem(m_hWnd, textId), path);
}

// Ok hands the result to Close, so a 0 ends the dialog as well, and OnCommand then leaves the main
// window untouched. The question is asked just when a stage is open.
int32_t cDlgNewStage::Create()
{
    if (m_Project.state.m_bStageOpen &&
        MesBoxTo(m_hWnd, StageText("現在のステージは破棄されます。\n新規作成しますか？\n"), StageText("新規作成の確認"),
                 MB_YESNO) != IDYES)
        return 0;
    // Writes the input into the project's configuration, from which the request is copied. The
    // configuration file follows at the end, once the stage has been made.
    ControlsToData();
    const cEditConfig& config = m_Project.config;
    NewStageRequest request{config.m_strTemplateStage, config.m_nPaletteChoice, config.m_strPaletteFile};
    auto made = std::make_unique<cStage>(StageForm::Editor);
    // The wheel direction is carried over from the edited stage before building, so it does not
    // come from a fresh cStage.
    made->m_nWheelDirection = m_Project.stage.m_nWheelDirection;
    if (!BuildNewStage(request, m_Project.commonPalette, m_Project.options, m_Project.stageLoader, *made, m_pProgress))
        return 0;
    // From here on the old stage is given up. Its undo steps go first, since they belong to
    // content that is about to be replaced. The path is emptied because the new stage has no file
    // yet.
    m_Project.state.ClearUndo();
    m_Project.stage.TakeLoaded(std::move(*made));
    m_Project.stage.Validate();
    m_Project.state.m_bStageOpen = 1;
    m_Project.state.m_strStagePath.clear();
    SaveEditConfig(m_Project.config);
    return 1;
}

void cDlgNewStage::OnButton(uint16_t id)
{
    switch (id) {
    case kTemplateBrowse:
        // The filter holds pairs of label and pattern separated by null characters and ended by
        // two of them. It has to travel as a plain pointer, as a conversion to std::string would
        // stop at the first null.
        Browse(kTemplate, "data\\vekm\\", StageText("ステージの選択"), "StageFile ( *.vekm_* )\0*.vekm_*\0\0", "vekm_*");
        break;
    case kPaletteBrowse:
        Browse(kPaletteFile, "data\\vekp\\", StageText("ステージパレットの選択"), "PaletteFile ( *.vekp )\0*.vekp\0\0",
               "vekp");
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- stage options

cDlgStageOption::cDlgStageOption(QWidget* parent, cWindowRegistry* registry, EditorProject& project)
    : cStageModalDialog((RegisterStageDialogTemplates(), IDD_STAGE_OPTION), nullptr, 1, registry), m_Project(project)
{
    m_hParentWnd = parent;
    m_bLiveReadBack = 0;
    m_cgUndo.m_Bind.Set(kUndoCount, &project.stage.m_nUndoCount, 0, 9, kUndoSpin, 1);
    m_cgWheel.m_Bind.Set(kWheel, &project.stage.m_nWheelDirection, &WheelDirections(), 0);
}

void cDlgStageOption::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachCtrl(this, m_cgUndo);
    AttachCtrl(this, m_cgWheel);
    DataToControls();
    m_bInitialized = 1;
}

// The undo count is bound directly to the stage, so the old value must be read before
// ControlsToData overwrites it. ChangeUndoCount needs both, for example 3 as old and 5 in the
// stage. Free memory comes from the project's own function where one is set, otherwise from the
// system.
void cDlgStageOption::Ok()
{
    const int32_t old = m_Project.stage.m_nUndoCount;
    ControlsToData();
    m_Project.state.bStageModified = 1;
    ChangeUndoCount(m_Project.stage, m_Project.state, old,
                    m_Project.state.freeMemory ? m_Project.state.freeMemory() : GetFreePhysMemory());
    Close(1);
}


// ---------------------------------------------------------------- commands

namespace {

class StageDialogsEntry : public IEditorWindow {
public:
    explicit StageDialogsEntry(StageDialogHooks hooks) : hooks_(std::move(hooks)) {}

    bool Handles(uint16_t command) const override
    {
        // OnCommand treats a command without a branch of its own as a new stage, so one added here
        // needs its branch there.
        return command == kCmdNewStage || command == kCmdNewStageKey || command == kCmdStageOptions ||
               command == kCmdStageSettings || command == kCmdProjectOptions;
    }

    bool OnClose(EditorContext&) override
    {
        // Deleting a null pointer does nothing, so it does not matter whether the sheets are open.
        delete lpSheetStage;
        delete lpSheetPrjOption;
        return true;
    }

    // The sheet's pages hold pointers to fields of the stage, so the sheet is closed when the
    // stage changes.
    void OnStageChanged(EditorContext&) override { delete lpSheetStage; }

    void OnCommand(uint16_t command, EditorContext& context) override
    {
        if (!context.project)
            return;
        if (command == kCmdStageSettings) {
            OpenStageSheet(context, hooks_.settingsClosed, hooks_.settingsApplied);
            return;
        }
        if (command == kCmdProjectOptions) {
            OpenProjectOptions(context, hooks_.optionsClosed);
            return;
        }
        EditorProject& project = *context.project;
        QWidget* owner = static_cast<QWidget*>(context.mainWindow);
        if (command == kCmdStageOptions) {
            if (!project.state.m_bStageOpen)
                return;
            cDlgStageOption dialog(owner, context.registry, project);
            if (dialog.DoModal(4) != 1)
                return;
            if (context.stageModified)
                context.stageModified();
            if (context.undoChanged)
                context.undoChanged();
            return;
        }
        // The other windows must agree to close before the stage can be replaced under them. If
        // one refuses, the dialog does not open.
        if (!EditorWindows().CloseAll(context))
            return;
        int32_t made = 0;
        {
            // The inner block destroys the dialog before stageReplaced is called.
            cDlgNewStage dialog(owner, context.registry, project);
            dialog.m_pProgress = context.progress;
            made = dialog.DoModal(4);
        }
        if (made != 1)
            return;
        // A stage just made counts as unmodified, in contrast to the options above, whose OK marks
        // it as modified.
        project.state.bStageModified = 0;
        if (context.stageReplaced)
            context.stageReplaced();
    }

private:
    StageDialogHooks hooks_;
};

} // namespace

void RegisterStageDialogs(cEditorWindows& windows, StageDialogHooks hooks)
{
    windows.Register(std::make_unique<StageDialogsEntry>(std::move(hooks)));
}
