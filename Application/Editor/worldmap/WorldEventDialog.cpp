/*
 * Edits one world map event in a modal dialog that works on copies. The event's name is bound to
 * m_Work, while the other fields are bound to m_Page, the page being edited, which is stored back
 * into the page list after each change. Control messages pass through DialogProc to the base
 * class, and then the enabling rule and the preview are refreshed from m_Page. OK collects the
 * controls, stores the page, runs onAccept and only then overwrites the caller's event; Cancel and
 * closing the window leave it alone. The window's template has to be registered before the base
 * class is constructed.
 */
#include "worldmap/WorldEventDialog.h"

#include "controls/DialogTemplates.h"
#include "data/CommandKinds.h"
#include "dialogs/InputDialogs.h"
#include "framework/DataRecord.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "lists/ListInstances.h"
#include "lists/ListResources.h"
#include "worldmap/WorldEventRules.h"

namespace {

constexpr uint16_t kOk = 1000;
constexpr uint16_t kCancel = 1001;
constexpr uint16_t kName = 1002;
constexpr uint16_t kInsert = 1066;
constexpr uint16_t kDelete = 1067;
constexpr uint16_t kPreview = 1070;
constexpr uint16_t kGraphic = 1032;
constexpr uint16_t kType = 1033;
constexpr uint16_t kPassable = 1036;
constexpr uint16_t kReplayable = 1037;
constexpr uint16_t kCondWorld = 1242;
constexpr uint16_t kClearAction = 1244;
constexpr uint16_t kWorld = 1245;
constexpr uint16_t kStage = 1247;
constexpr uint16_t kBrowse = 1248;
constexpr uint16_t kCondVar = 1249;
constexpr uint16_t kRename = 1250;
constexpr uint16_t kCondValue = 1251;
constexpr uint16_t kCondCompare = 1253;
constexpr uint16_t kPages = 1254;
constexpr uint16_t kWorldName = 1255;
constexpr uint16_t kScore = 1256;
// Limit in both directions for the variable's comparison value and the total score.
constexpr int32_t kBig = 999999;

// The texts are Shift-JIS bytes. A literal is split wherever the next character is itself a hex
// digit, as in "\x83" "C", because a \x escape takes in every hex digit that follows it.
const char* const kCaption = "\x83" "C\x83x\x83\x93\x83g";  // イベント
const char* const kStageTitle =
    "\x83X\x83" "e\x81[\x83W\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x91I\x91\xF0";  // ステージファイルの選択
// Description and pattern are separated by a zero byte and the list ends with an empty string, so
// this must stay an array and not pass through anything that stops at the first zero.
const char kStageFilter[] = "StageFile ( *.vekm_* )\0*.vekm_*\0\0";
const char* const kRenameCaption = "\x95\xCF\x90\x94\x96\xBC\x82\xCC\x93\xFC\x97\xCD";  // 変数名の入力

// Labels share the id 0xFFFF, as none of them is looked up later. The 2 added to y lowers the
// text, so a label can be given the same y as the field beside it.
ControlTemplate Label(int x, int y, int w, const char* text)
{
    return Control(0xFFFF, CtrlType::Static, x, y + 2, w, 18, text);
}

}  // namespace

// Every dialog constructor calls this, so the static flag limits the registration to the first
// call.
void RegisterWorldEventTemplate()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    DialogTemplate dialog;
    dialog.id = IDD_WORLD_EVENT;
    dialog.caption = kCaption;
    dialog.width = 600;
    dialog.height = 424;
    dialog.controls = {
        Label(10, 10, 80, "\x83" "C\x83x\x83\x93\x83g\x96\xBC"),  // イベント名
        Control(kName, CtrlType::Edit, 90, 10, 200, 22, ""),
        Control(kPages, CtrlType::ListBox, 10, 44, 170, 300, ""),
        Control(kInsert, CtrlType::Button, 10, 350, 80, 24, "\x91}\x93\xFC"),   // 挿入
        Control(kDelete, CtrlType::Button, 100, 350, 80, 24, "\x8D\xED\x8F\x9C"),  // 削除
        Label(195, 44, 100, "\x83" "C\x83x\x83\x93\x83g\x83^\x83" "C\x83v"),  // イベントタイプ
        Control(kType, CtrlType::ComboBox, 300, 44, 120, 24, ""),
        Label(195, 74, 100, "\x83O\x83\x89\x83t\x83" "B\x83" "b\x83N"),  // グラフィック
        Control(kGraphic, CtrlType::ComboBox, 300, 74, 80, 24, ""),
        Control(kPreview, CtrlType::Picture, 400, 70, 32, 32, ""),
        Label(195, 108, 100, "\x83\x8F\x81[\x83\x8B\x83h\x94\xD4\x8D\x86"),  // ワールド番号
        Control(kWorld, CtrlType::Edit, 300, 108, 70, 22, "", ES_RIGHT),
        Control(1246, CtrlType::UpDown, 370, 108, 16, 22, "", kBuddySpin),
        // ※「0」なら番号なし（最初からクリアされた状態）
        Label(195, 132, 390,
              "\x81\xA6\x81u0\x81v\x82\xC8\x82\xE7\x94\xD4\x8D\x86\x82\xC8\x82\xB5\x81i\x8D\xC5\x8F\x89\x82\xA9\x82\xE7"
              "\x83N\x83\x8A\x83" "A\x82\xB3\x82\xEA\x82\xBD\x8F\xF3\x91\xD4\x81j"),
        Label(195, 156, 100, "\x83\x8F\x81[\x83\x8B\x83h\x96\xBC"),  // ワールド名
        Control(kWorldName, CtrlType::Edit, 300, 156, 200, 22, ""),
        Label(195, 182, 100, "\x8AJ\x8En\x83X\x83" "e\x81[\x83W"),  // 開始ステージ
        Control(kStage, CtrlType::Edit, 300, 182, 200, 22, ""),
        Control(kBrowse, CtrlType::Button, 505, 181, 60, 24, "\x8EQ\x8F\xC6"),  // 参照
        Control(kPassable, CtrlType::CheckBox, 195, 210, 250, 20,
                "\x83N\x83\x8A\x83" "A\x82\xB5\x82\xC8\x82\xAD\x82\xC4\x82\xE0\x92\xCA\x8Ds\x89\xC2\x94\x5C"),  // クリアしなくても通行可能
        Control(kReplayable, CtrlType::CheckBox, 195, 232, 250, 20,
                "\x83N\x83\x8A\x83" "A\x8C\xE3\x82\xC5\x82\xE0\x83v\x83\x8C\x83" "C\x89\xC2\x94\x5C"),  // クリア後でもプレイ可能
        Label(195, 258, 100, "\x83Q\x81[\x83\x80\x83N\x83\x8A\x83" "A"),  // ゲームクリア
        Control(kClearAction, CtrlType::ComboBox, 300, 258, 140, 24, ""),
        Label(195, 292, 60, "\x83\x8F\x81[\x83\x8B\x83h"),  // ワールド
        Control(kCondWorld, CtrlType::Edit, 255, 292, 60, 22, "", ES_RIGHT),
        Control(1243, CtrlType::UpDown, 315, 292, 16, 22, "", kBuddySpin),
        // をクリアする　※「0」なら常に出現
        Label(335, 292, 260,
              "\x82\xF0\x83N\x83\x8A\x83" "A\x82\xB7\x82\xE9\x81@\x81\xA6\x81u0\x81v\x82\xC8\x82\xE7\x8F\xED\x82\xC9"
              "\x8Fo\x8C\xBB"),
        Control(kCondVar, CtrlType::ComboBox, 195, 322, 170, 24, ""),
        Control(kRename, CtrlType::Button, 368, 322, 20, 22, "_"),
        Label(392, 322, 16, "\x82\xAA"),  // が
        Control(kCondValue, CtrlType::Edit, 410, 322, 80, 22, "", ES_RIGHT),
        Control(1252, CtrlType::UpDown, 490, 322, 16, 22, "", kBuddySpin),
        Control(kCondCompare, CtrlType::ComboBox, 510, 322, 80, 24, ""),
        Label(195, 352, 110, "\x83g\x81[\x83^\x83\x8B\x83X\x83R\x83" "A\x82\xAA"),  // トータルスコアが
        Control(kScore, CtrlType::Edit, 305, 352, 80, 22, "", ES_RIGHT),
        Control(1257, CtrlType::UpDown, 385, 352, 16, 22, "", kBuddySpin),
        Label(405, 352, 40, "\x88\xC8\x8F\xE3"),  // 以上
        Control(kOk, CtrlType::DefaultButton, 400, 388, 90, 26, "OK"),
        Control(kCancel, CtrlType::Button, 500, 388, 90, 26, "\xB7\xAC\xDD\xBE\xD9"),  // ｷｬﾝｾﾙ
    };
    RegisterDialogTemplate(dialog);
}

// The comma expression registers the template before the base constructor receives its id.
// m_Target refers to the caller's event, which must outlive the dialog, and m_Work is the copy
// that gets edited.
cDlgWorldEvent::cDlgWorldEvent(cDialog* parent, cWorldMapEvent& event, const WorldEventDialogEnv& env,
                               cWindowRegistry* registry)
    : cBoundDialog((RegisterWorldEventTemplate(), IDD_WORLD_EVENT), parent, 1, registry), m_Target(event), m_Env(env),
      m_Work(event)
{
    // Both row lists are filled before the combos are bound, since the bindings take their
    // addresses. Without an image the height counts as 0 and the graphic combo has no rows.
    m_GraphicRows = WorldEventGraphicRows(m_Env.eventImage ? m_Env.eventImage->Height() : 0);
    // Stands in when no variables are supplied, which leaves only the "no condition" row.
    static const GValInfoList kNoNames;
    m_VariableRows = WorldEventVariableRows(m_Env.commonVariables ? *m_Env.commonVariables : kNoNames);

    // The name belongs to the whole event and goes straight to m_Work; the bindings after it point
    // into m_Page, the current page.
    m_cgName.m_Bind.Set(kName, &m_Work.m_strName, 20, 1);
    m_cgWorldName.m_Bind.Set(kWorldName, &m_Page.m_strWorldName, 20, 1);
    m_cgStage.m_Bind.Set(kStage, &m_Page.m_strStartStage, kMaxPath, 1);
    m_Combos.resize(5);
    m_Combos[0].m_Bind.Set(kType, &m_Page.m_nType, WorldEventTypeNames, 0);
    m_Combos[1].m_Bind.Set(kGraphic, &m_Page.m_nGraphic, &m_GraphicRows, 0);
    m_Combos[2].m_Bind.Set(kClearAction, &m_Page.m_nClearAction, WorldClearActionNames, 0);
    m_Combos[3].m_Bind.Set(kCondVar, &m_Page.m_nCondVar, &m_VariableRows, 0);
    m_Combos[4].m_Bind.Set(kCondCompare, &m_Page.m_nCondCompare, CompareOpNames, 0);
    // World numbers run from 0 to 999. The literal ids are the spin controls beside each field and
    // must match the template above.
    m_Values.resize(4);
    m_Values[0].m_Bind.Set(kWorld, &m_Page.m_nWorld, 0, 999, 1246, 1);
    m_Values[1].m_Bind.Set(kCondWorld, &m_Page.m_nCondWorld, 0, 999, 1243, 1);
    m_Values[2].m_Bind.Set(kCondValue, &m_Page.m_nCondValue, -kBig, kBig, 1252, 1);
    m_Values[3].m_Bind.Set(kScore, &m_Page.m_nCondScore, -kBig, kBig, 1257, 1);
    // UpdateEnables reaches the two checks by index, so their order here matters.
    m_Checks.resize(2);
    m_Checks[0].m_Bind.Set(kPassable, &m_Page.m_bPassable);
    m_Checks[1].m_Bind.Set(kReplayable, &m_Page.m_bReplayable);
    m_cgPreview.m_Bind.Set(kPreview, 32, 32);
    // Ties the list to the working pages, its own working vector and m_Page, so a row can be
    // loaded into m_Page and stored back from it.
    if (const ListInstance* instance = FindListInstance(IDD_WORLD_EVENT, kPages))
        SetListBinding<cWorldMapEventPage>(m_cgPages.m_Bind, *instance, &m_Work.m_Pages, &m_WorkPages, &m_Page,
                                           WorldMapEventPageRowText);
}

// The controls are attached first, then a row is selected, and only then are the fields filled and
// enabled, because both of those steps depend on the current page.
void cDlgWorldEvent::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    RegisterListResources();
    AttachCtrl(this, m_cgPages);
    AttachCtrl(this, m_cgName);
    AttachCtrls(this, m_Combos);
    AttachCtrls(this, m_Values);
    AttachCtrls(this, m_Checks);
    AttachCtrl(this, m_cgWorldName);
    AttachCtrl(this, m_cgStage);
    AttachCtrl(this, m_cgPreview);
    if (const ListInstance* instance = FindListInstance(IDD_WORLD_EVENT, kPages))
        ConfigureListCommands(Pages(), *instance);
    // Popup commands change the list without going through the branches of OnOwnCommand, so they
    // need their own route to ShowPage.
    ConnectPopup(Pages(), [this] { ShowPage(); });
    Pages().SetCurSel(0, 1);
    DataToControls();
    UpdateEnables();
    // Set only now: DialogProc skips the enabling rule and the preview until this flag is up, so
    // commands arriving during the set-up do not touch half-prepared controls.
    m_bInitialized = 1;
    DrawPreview();
}

// Looks a number field up by control id. UpdateEnables uses the result unchecked, so an id passed
// there must be one bound in the constructor.
cCtrlEditVal<int32_t>* cDlgWorldEvent::Value(uint16_t id)
{
    for (size_t i = 0; i < m_Values.size(); ++i)
        if (m_Values[i].m_Ctrl.m_wId == id)
            return &m_Values[i].m_Ctrl;
    return nullptr;
}

cCtrlCombo<int32_t>* cDlgWorldEvent::Combo(uint16_t id)
{
    for (size_t i = 0; i < m_Combos.size(); ++i)
        if (m_Combos[i].m_Ctrl.m_wId == id)
            return &m_Combos[i].m_Ctrl;
    return nullptr;
}

// A control that does not exist counts as disabled.
bool cDlgWorldEvent::IsEnabled(uint16_t id) const
{
    HWND control = GetDlgItem(m_hWnd, id);
    return control && control->isEnabled();
}

void cDlgWorldEvent::UpdateEnables()
{
    // When a page stops being a world but still holds a number, say 12, the rule zeroes it in
    // m_Page. The field must then show 0 and the list must take the page over, or both would keep
    // the 12.
    if (ApplyWorldEventType(m_Page)) {
        Value(kWorld)->SetValue(0);
        Pages().StoreCurrent();
    }
    // Read after the type rule, so the enables describe the corrected page.
    const WorldEventPageEnables enables = WorldEventEnablesOf(m_Page);
    Value(kCondValue)->Enable(enables.condition);
    Combo(kCondCompare)->Enable(enables.condition);
    Value(kWorld)->Enable(enables.world);
    // Everything that describes a world is switched together, by the page type alone.
    for (cCtrl* control : {static_cast<cCtrl*>(&m_cgWorldName.m_Ctrl), static_cast<cCtrl*>(&m_cgStage.m_Ctrl),
                           static_cast<cCtrl*>(&m_Checks[0].m_Ctrl), static_cast<cCtrl*>(&m_Checks[1].m_Ctrl),
                           static_cast<cCtrl*>(Combo(kClearAction))})
        control->Enable(enables.world);
}

void cDlgWorldEvent::DrawPreview()
{
    cCtrlPicture& picture = m_cgPreview.m_Ctrl;
    // Before the picture has a window and a back bitmap there is nothing to draw on.
    if (!picture.m_hWnd || picture.m_bmpBack.IsEmpty())
        return;
    // Cleared first, so that no earlier cell stays visible when there is no event image.
    picture.m_bmpBack.Fill(0, 0, 0);
    if (m_Env.eventImage && !m_Env.eventImage->IsEmpty()) {
        const WorldEventImageCell cell = WorldEventPreviewCell(m_Page);
        picture.m_bmpBack.Blt(0, 0, 32, 32, *m_Env.eventImage, cell.x, cell.y);
    }
    picture.Present();
}

void cDlgWorldEvent::OnPaint()
{
    DrawPreview();
}

// Works on the shared variable names, not on the dialog's copy, so a rename stays in force even if
// the dialog is cancelled afterwards.
bool cDlgWorldEvent::RenameVariable()
{
    cCtrlCombo<int32_t>* combo = Combo(kCondVar);
    // With nothing selected the number becomes 0, which is refused below just like the "no
    // condition" row. With 10 names, only 1 to 9 can be renamed.
    const int32_t number = GetComboSel(combo->m_hWnd) >= 0 ? combo->GetSelData() : 0;
    GValInfoList* names = m_Env.commonVariables;
    if (number <= 0 || !names || static_cast<size_t>(number) >= names->size()) {
        Beep();
        return false;
    }
    // The input box edits a copy, so cancelling it leaves the list as it was.
    std::string name = (*names)[static_cast<size_t>(number)].m_strName;
    if (InputString(this, m_pWindowRegistry, &name, 12, 1, kRenameCaption, this, 1) != 1)
        return false;
    (*names)[static_cast<size_t>(number)].m_strName = name;
    // The combo shows texts built from the names, so they are rebuilt and handed over again, and
    // the same variable is then selected in the new list.
    m_VariableRows = WorldEventVariableRows(*names);
    combo->SetItemList(&m_VariableRows);
    combo->SelectData(number);
    // A failed save is reported, but the new name stays in memory and the result is still true.
    if (!SaveGValInfoFile(*names, m_Env.commonVariableFile))
        ErrMesBoxF("%s\n%s", m_Env.commonVariableFile, LastDataFileError().c_str());
    return true;
}

void cDlgWorldEvent::BrowseStage()
{
    std::string path;
    if (!OpenFileDialog(m_hWnd, path, kStageFilter, "data\\vekm", kStageTitle, "vekm_*", 0))
        return;
    // A file outside the project cannot be reached from it, like one on another drive.
    if (!MakeProjectPath(path) || !ChosenPathFits(m_hWnd, path, kMaxPath - 1) || !IsProjectPath(path))
        return;
    // The text is set by code, so the path is carried on by hand: from the field into m_Page, then
    // from m_Page into the list.
    m_cgStage.m_Ctrl.SetText(path);
    m_cgStage.m_Ctrl.CtrlToData();
    Pages().StoreCurrent();
}

// Common step after the current page may have changed: insert, delete, a new selection, and popup,
// menu or accelerator commands all end here.
void cDlgWorldEvent::ShowPage()
{
    OnControlChanged(&Pages());
}

// The dialog's own buttons are matched first; whatever is left is offered to the list as an
// accelerator or menu command.
void cDlgWorldEvent::OnOwnCommand(WPARAM wParam, LPARAM)
{
    const uint16_t id = LoWord(wParam);
    const uint16_t code = HiWord(wParam);
    cCtrlList<cWorldMapEventPage>& pages = Pages();
    if (id == kOk && code == 0) {
        // The fields are written out before the list is, because StoreCurrent takes the page from
        // m_Page and would otherwise miss the latest input.
        for (cCtrl* control : m_Controls)
            if (control->m_nKind != 8)
                control->CtrlToData();
        pages.StoreCurrent();
        pages.CtrlToData();
        // Must run before the assignment below: the caller takes its undo step here, and the event
        // still has its old contents.
        if (m_Env.onAccept)
            m_Env.onAccept();
        m_Target = m_Work;
        Close(1);
    } else if (id == kCancel && code == 0) {
        Close(0);
    } else if (id == kInsert && code == 0) {
        // The page is shown again only if the list really changed.
        if (pages.InsertNew())
            ShowPage();
    } else if (id == kDelete && code == 0) {
        if (pages.Delete(-1, 0))
            ShowPage();
    } else if (id == kPages && code == LBN_SELCHANGE) {
        ShowPage();
    } else if (id == kBrowse && code == 0) {
        BrowseStage();
    } else if (id == kRename && code == 0) {
        RenameVariable();
    } else if (pages.OnAccelCommand(wParam) || pages.OnMenuCommand(wParam)) {
        // The command may have replaced the current row, so m_Page is loaded from the list again
        // before the fields show it.
        pages.LoadCurrent();
        ShowPage();
    }
}

// Each edit goes into the list at once, so switching rows does not lose it.
void cDlgWorldEvent::OnCtrlChanged(uint16_t)
{
    Pages().StoreCurrent();
}

LRESULT cDlgWorldEvent::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Closing the window counts as Cancel and does not reach the base class.
    if (message == WM_CLOSE) {
        Close(0);
        return 1;
    }
    LRESULT result = cBoundDialog::DialogProc(window, message, wParam, lParam);
    // Tested after the base class has handled the message, since an OK or Cancel in it may already
    // have closed the window.
    if (message == WM_COMMAND && m_bInitialized && m_hWnd) {
        // Typing a world number affects neither the page type nor the chosen variable, so the rule
        // is skipped for that field. The preview is still redrawn, because its column depends on
        // whether the number is 0.
        if (LoWord(wParam) != kWorld)
            UpdateEnables();
        DrawPreview();
    }
    return result;
}

int32_t RunWorldEventDialog(cDialog* parent, cWorldMapEvent& event, const WorldEventDialogEnv& env,
                            cWindowRegistry* registry, int32_t flags)
{
    cDlgWorldEvent dialog(parent, event, env, registry);
    // Any result other than 1 becomes 0, and in that case the event has not been written.
    return dialog.DoModal(flags) == 1 ? 1 : 0;
}
