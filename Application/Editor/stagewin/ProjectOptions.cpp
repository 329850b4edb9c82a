/*
 * Lets the user edit the project's options on a two-page sheet: general settings, and the default
 * inheritance of blocks, characters and items. OpenProjectOptions hides the other windows, makes
 * the single sheet and has it create its pages, whose constructors register the dialog templates
 * and bind controls to the project's cPrjOption. OK and Apply reach cSheetPrjOption::Apply, which
 * reads the controls back and saves the option file. The id and name tables at the top drive both
 * the layout and the bindings of the inheritance page, so their orders must agree.
 */
#include "stagewin/ProjectOptions.h"

#include "palette/BlockDataWindow.h"
#include "palette/CharaDataWindow.h"
#include "palette/ItemDataWindow.h"
#include "palette/EditModel.h"
#include "stagewin/StageDialogs.h"

#include "QtWin.h"
#include "data/Inherit.h"
#include "data/PrjOption.h"
#include "framework/DataRecord.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"

#include <QApplication>

#include <new>
#include <vector>

// The sheet now open, or null. OpenProjectOptions sets it and the sheet's destructor clears it.
cSheetPrjOption* lpSheetPrjOption = nullptr;

namespace {

// Shared by labels and group boxes, which nothing here looks up by id.
constexpr uint16_t kStatic = 0xFFFF;
// 1371 to 1373 also occur among the character check boxes below. That works because the two sets
// sit on different pages and are looked up through their own page; they could not share one.
constexpr uint16_t kBlockButton = 1430, kCharaButton = 1431, kItemButton = 1432, kAuto = 1373, kPath = 1372,
                   kBrowse = 1371, kPolicy = 1436;

// Expands inclusive ranges in the order given, without sorting: {1257, 1265}, {11301, 11301},
// {1366, 1366} gives 9 + 1 + 1 = 11 ids. The counter is wider than the ids, so a range ending at
// 65535 would still end.
std::vector<uint16_t> Ids(std::initializer_list<std::pair<uint16_t, uint16_t>> ranges)
{
    std::vector<uint16_t> ids;
    for (const auto& [first, last] : ranges)
        for (uint32_t id = first; id <= last; ++id)
            ids.push_back(static_cast<uint16_t>(id));
    return ids;
}

// By class (blocks, characters, items), then situation (stage, common to placed, stage to placed).
const std::vector<uint16_t>& CheckIds(int type, int situation)
{
    // The position in a list is the row on the page and the index of the tick in m_bbInherit, so
    // the ranges stand in row order, not number order. Each list is as long as its class's
    // GroupNames: 11 for blocks, 37 for characters, 13 for items.
    static const std::vector<uint16_t> ids[3][3] = {
        {Ids({{1257, 1265}, {11301, 11301}, {1366, 1366}}), Ids({{1307, 1315}, {1328, 1328}, {1367, 1367}}),
         Ids({{1188, 1196}, {11300, 11300}, {1365, 1365}})},
        {Ids({{1268, 1299}, {1301, 1301}, {1303, 1303}, {1369, 1369}, {1371, 1371}, {1375, 1375}}),
         Ids({{1330, 1349}, {1316, 1327}, {1329, 1329}, {1370, 1370}, {1373, 1374}, {1376, 1376}}),
         Ids({{1197, 1228}, {1300, 1300}, {1302, 1302}, {1368, 1368}, {1372, 1372}, {1377, 1377}})},
        {Ids({{1229, 1229}, {1243, 1253}, {1363, 1363}}), Ids({{1350, 1361}, {1364, 1364}}),
         Ids({{1242, 1242}, {1231, 1241}, {1362, 1362}})},
    };
    return ids[type][situation];
}

// Indexed by class, then situation, while m_nSource and m_bbInherit in the options take the
// situation first.
const uint16_t kSourceCombos[3][3] = {{1255, 1304, 1256}, {1266, 1305, 1267}, {1230, 1306, 1254}};
const char* const kClassNames[3] = {"ブロック", "キャラ", "アイテム"};
const char* const kSituationNames[3] = {"ステージ", "コモン→配置", "ステージ→配置"};

const std::vector<const char*>& GroupNames(int type)
{
    // Row labels in the order of the CheckIds lists. A new name needs an id at the same position
    // in all three situations of its class, as the template reads one id for each name.
    static const std::vector<const char*> names[3] = {
        {"ブロック名", "出現条件", "グラフィック", "キャラより手前に表示", "透明", "マーク", "ブロックタイプ", "無効勢力",
         "アクション", "取得アイテム", "ブロック召喚を無効化"},
        {"キャラ名", "操作", "勢力", "キャラID", "出現条件", "右向き", "分身数", "初期位置のズレX", "初期位置のズレY",
         "グラフィック", "アニメセット", "Z座標", "透明", "初期エフェクト", "死亡エフェクト", "マーク", "向き固定", "飛行",
         "無敵", "ブロック", "巨大化", "オートスクロールとシンクロ", "視界", "HP", "SP", "体当たりの当たり判定",
         "体当たりの威力", "体当たりの衝撃", "体当たりのエフェクト", "防御力", "衝撃耐性", "止まりやすさ", "行動条件",
         "グループ", "スコア", "アイテムを所持", "行動"},
        {"アイテム名", "出現条件", "初期位置のズレX", "初期位置のズレY", "グラフィック", "Z座標", "透明", "マーク", "巨大化",
         "取得タイプ", "キャラの頭上にアイテム表示", "効果音", "効果"},
    };
    return names[type];
}

const std::vector<std::string>& SourceNames(bool stageToPlaced)
{
    // The position is the value the combo yields: 0 for no inheritance, 1 for the palette.
    static const std::vector<std::string> common = {StageText("継承しない"), StageText("コモンパレット")};
    static const std::vector<std::string> stage = {StageText("継承しない"), StageText("ステージパレット")};
    return stageToPlaced ? stage : common;
}

const std::vector<std::string>& PolicyNames()
{
    // The stored policy selects an entry by position, so reordering these would change the meaning
    // of options already saved.
    static const std::vector<std::string> names = {
        StageText("旧バージョンのステージファイルを「old_ver」フォルダへ移動(推奨)"),
        StageText("旧バージョンのステージファイルをそのまま残す"), StageText("旧バージョンのステージファイルを削除")};
    return names;
}

}  // namespace

// Both page constructors call this, so the flag makes every call after the first do nothing. The
// inheritance page is laid out from the tables above instead of being listed control by control.
void RegisterProjectOptionTemplates()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    DialogTemplate general = DlgPage(IDD_PRJ_GENERAL, "全般", 620, 300);
    general.controls = {
        DlgControl(kStatic, CtrlType::GroupBox, 10, 10, 600, 60, StageText("パレットデータのデフォルト設定")),
        DlgControl(kBlockButton, CtrlType::Button, 25, 32, 100, 26, StageText("ブロック")),
        DlgControl(kCharaButton, CtrlType::Button, 135, 32, 100, 26, StageText("キャラ")),
        DlgControl(kItemButton, CtrlType::Button, 245, 32, 100, 26, StageText("アイテム")),
        DlgControl(kStatic, CtrlType::GroupBox, 10, 84, 600, 86, StageText("テストプレイ用ゲームプログラムのパス")),
        DlgControl(kAuto, CtrlType::CheckBox, 25, 104, 200, 22, StageText("自動で取得")),
        DlgControl(kPath, CtrlType::Edit, 25, 134, 480, 22),
        DlgControl(kBrowse, CtrlType::Button, 515, 133, 80, 24, StageText("参照")),
        DlgControl(kStatic, CtrlType::Static, 10, 186, 600, 18, StageText("Pellicorバージョンアップ後の「ステージの上書き保存」")),
        DlgControl(kPolicy, CtrlType::ComboBox, 10, 208, 520, 24),
        DlgControl(kStatic, CtrlType::Static, 10, 240, 600, 18,
          StageText("※「vekm」フォルダにステージを保存していないとこの設定は機能しません。")),
    };
    RegisterDialogTemplate(general);

    DialogTemplate inherit = DlgPage(IDD_PRJ_INHERIT, "継承のデフォルト", 840, 870);
    inherit.controls.push_back(DlgControl(kStatic, CtrlType::Static, 10, 4, 820, 36,
                                 StageText("「ステージ」はステージパレットの新しいエントリ、「コモン→配置」はコモンパレットの"
                                           "定義をステージに配置したとき、\n「ステージ→配置」はステージパレットの定義を"
                                           "ステージに配置したときです。")));
    // One column of 268 dots per class, 275 apart: the item column starts at 10 + 2 * 275 = 560
    // and ends at 828, inside the page's 840.
    for (int type = 0; type < 3; ++type) {
        const int x = 10 + type * 275;
        const std::vector<const char*>& names = GroupNames(type);
        // The row count sets the height of the box. The longest class, characters, has 37 rows:
        // 188 + 37 * 17 = 817, so its box ends at 861 on a page 870 high. Two more rows would need
        // a taller page.
        const int rows = static_cast<int>(names.size());
        inherit.controls.push_back(
            DlgControl(kStatic, CtrlType::GroupBox, x, 44, 268, 188 + rows * 17, StageText(kClassNames[type])));
        inherit.controls.push_back(DlgControl(kStatic, CtrlType::Static, x + 8, 62, 250, 18, StageText("継承パレットのデフォルト")));
        for (int s = 0; s < 3; ++s) {
            inherit.controls.push_back(DlgControl(kStatic, CtrlType::Static, x + 8, 86 + s * 26, 100, 18,
                                         StageText(kSituationNames[s])));
            inherit.controls.push_back(DlgControl(kSourceCombos[type][s], CtrlType::ComboBox, x + 110, 83 + s * 26, 150, 24));
        }
        inherit.controls.push_back(DlgControl(kStatic, CtrlType::Static, x + 8, 166, 250, 18,
                                     StageText("継承パラメーターのデフォルト")));
        inherit.controls.push_back(DlgControl(kStatic, CtrlType::Static, x + 8, 184, 250, 36,
                                     StageText("左から、「ステージ」、「コモン→配置」、\n「ステージ→配置」")));
        for (int s = 0; s < 3; ++s) {
            const std::vector<uint16_t>& ids = CheckIds(type, s);
            // The three check boxes of a row stand 20 dots apart and only the last carries the
            // text, so one label serves all three. Its width of 220 from x + 48 reaches exactly
            // the right edge of the box.
            for (int row = 0; row < rows; ++row)
                inherit.controls.push_back(DlgControl(ids[static_cast<size_t>(row)], CtrlType::CheckBox, x + 8 + s * 20,
                                             222 + row * 17, s == 2 ? 220 : 18, 17,
                                             s == 2 ? StageText(names[static_cast<size_t>(row)]) : ""));
        }
    }
    RegisterDialogTemplate(inherit);
}

// ---------------------------------------------------------------- general

cPagePrjGeneral::cPagePrjGeneral(cWindowRegistry* registry, cSheetPrjOption* sheet)
    : cBoundDialog((RegisterProjectOptionTemplates(), IDD_PRJ_GENERAL), nullptr, 2, registry), m_pPrjSheet(sheet)
{
    // The comma expression in the initializer registers the templates before the base constructor
    // receives the page's id.
    m_bLiveReadBack = 0;
    cPrjOption& options = sheet->m_Project.options;
    // The bindings point into the project's own options, so the sheet's ControlsToData call
    // changes them in place.
    m_cgAuto.m_Bind.Set(kAuto, &options.m_bAutoSearch);
    m_cgPath.m_Bind.Set(kPath, &options.m_strGamePath, kMaxPath, 0);
    m_cgPolicy.m_Bind.Set(kPolicy, &options.m_nOldVersionPolicy, &PolicyNames(), 0);
}

void cPagePrjGeneral::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachCtrl(this, m_cgAuto);
    AttachCtrl(this, m_cgPath);
    AttachCtrl(this, m_cgPolicy);
    DataToControls();
    // Reads the tick from the check box itself, so it has to follow DataToControls.
    UpdateEnables();
    m_bInitialized = 1;
}

void cPagePrjGeneral::UpdateEnables()
{
    HWND check = GetDlgItem(m_hWnd, kAuto);
    // The path can be typed only while the automatic search is not ticked; without the check box
    // it stays enabled.
    if (HWND path = GetDlgItem(m_hWnd, kPath))
        EnableWindow(path, !(check && GetCheckState(check)));
}

void cPagePrjGeneral::OnOwnCommand(WPARAM wParam, LPARAM)
{
    if (HiWord(wParam) != BN_CLICKED)
        return;
    const uint16_t id = LoWord(wParam);
    if (id == kBrowse) {
        std::string path;
        // Programs here have no extension: a typed name is taken as it is.
        if (!OpenFileDialog(m_hWnd, path, "ExeFile ( *.exe )\0*\0\0", ".\\", StageText("ゲームプログラムの選択"), nullptr,
                            0))
            return;
        // The length is tested after MakeRelativePath because that result is what the edit
        // receives. If either step fails, the old text stays. The option itself changes only when
        // the sheet is applied.
        if (MakeRelativePath(path) && ChosenPathFits(m_hWnd, path, kMaxPath - 1))
            SetWindowTextSjis(GetDlgItem(m_hWnd, kPath), path);
        UpdateEnables();
    } else if (id == kBlockButton || id == kCharaButton || id == kItemButton) {
        EditorProject& project = m_pPrjSheet->m_Project;
        // Kept for the program's life: the definition window may outlive the sheet.
        static std::unique_ptr<PaletteProject> palette;
        palette = std::make_unique<PaletteProject>(
            PaletteProject{project.state, project.options, project.stage, project.commonPalette, nullptr,
                           [] { QApplication::beep(); }, &project.database});
        // The open functions are not told which definition to edit: this source and the matching
        // lpEdit pointer, aimed at the default inside the options, are set before the window
        // opens.
        nEditSource = kEditDefault;
        cWindowRegistry* registry = m_pWindowRegistry;
        // Captures the registry pointer by value and not the page, so the call-back does not
        // depend on the page still existing.
        auto enableAll = [registry] {
            if (registry)
                registry->EnableAll(1);
        };
        if (id == kBlockButton) {
            lpEditBlock = &project.options.m_DefBlock;
            OpenBlockWindow(*palette, registry, enableAll);
        } else if (id == kCharaButton) {
            lpEditChara = &project.options.m_DefChara;
            OpenCharaWindow(*palette, registry, &project.config.m_nCharaPage, enableAll);
        } else {
            lpEditItem = &project.options.m_DefItem;
            OpenItemWindow(*palette, registry, &project.config.m_nItemPage, enableAll);
        }
    }
}

// ---------------------------------------------------------------- inheritance

cPagePrjInherit::cPagePrjInherit(cWindowRegistry* registry, cSheetPrjOption* sheet)
    : cBoundDialog((RegisterProjectOptionTemplates(), IDD_PRJ_INHERIT), nullptr, 2, registry), m_pPrjSheet(sheet)
{
    m_bLiveReadBack = 0;
    cPrjOption& options = sheet->m_Project.options;
    // Three classes by three situations, stored at type * 3 + s: the last combo, items from stage
    // to placed, is 2 * 3 + 2 = 8.
    m_Combos.resize(9);
    for (int type = 0; type < 3; ++type) {
        const int32_t stored = options.m_nSource[cPrjOption::kSituationStageToPlaced][type];
        // This combo works on a copy because its second entry means kInheritStage, not the plain
        // index 1. A stored value that is neither of the two choices becomes -1, which selects no
        // entry.
        m_StageToPlaced[type] = stored == kInheritNone ? 0 : stored == kInheritStage ? 1 : -1;
        for (int s = 0; s < 3; ++s) {
            int32_t* value = s == 2 ? &m_StageToPlaced[type] : &options.m_nSource[s][type];
            m_Combos[static_cast<size_t>(type * 3 + s)].m_Bind.Set(kSourceCombos[type][s], value, &SourceNames(s == 2), 0);
            const std::vector<uint16_t>& ids = CheckIds(type, s);
            CheckedVector<uint8_t>& ticks = options.m_bbInherit[s][type];
            // Short tick lists are lengthened with unticked entries, keeping those they have. This
            // must come before the bindings below, which hold addresses of the elements; resizing
            // the list later would leave them dangling.
            if (ticks.size() < ids.size())
                ticks.resize(ids.size(), 0);
            // The check boxes of all classes and situations share one vector; `first` is where
            // this group starts. In the end it holds (11 + 37 + 13) * 3 = 183.
            const size_t first = m_Checks.size();
            m_Checks.resize(first + ids.size());
            for (size_t i = 0; i < ids.size(); ++i)
                m_Checks[first + i].m_Bind.Set(ids[i], &ticks[i]);
        }
    }
}

void cPagePrjInherit::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachCtrls(this, m_Combos);
    AttachCtrls(this, m_Checks);
    DataToControls();
    m_bInitialized = 1;
}

// Reads the controls, then turns the copied stage-to-placed choices back into inheritance
// constants. The other sources and the ticks are bound directly and need no second step. An entry
// still at -1 leaves its stored option untouched.
void cPagePrjInherit::Apply()
{
    ControlsToData();
    cPrjOption& options = m_pPrjSheet->m_Project.options;
    for (int type = 0; type < 3; ++type)
        if (m_StageToPlaced[type] >= 0)
            options.m_nSource[cPrjOption::kSituationStageToPlaced][type] =
                m_StageToPlaced[type] ? kInheritStage : kInheritNone;
}

// ---------------------------------------------------------------- the sheet

cSheetPrjOption::cSheetPrjOption(QWidget* parent, EditorContext& context, std::function<void()> closed)
    : cEditorSheet(parent, context.registry, std::move(closed)), m_Project(*context.project)
{
    if (context.registry)
        context.registry->AddSheet(this, lpSheetPrjOption);
}

cSheetPrjOption::~cSheetPrjOption()
{
    // Runs before the base destructor calls the closed call-back, which therefore no longer finds
    // this sheet here. The test spares the pointer if it already names another sheet.
    if (lpSheetPrjOption == this)
        lpSheetPrjOption = nullptr;
}

void cSheetPrjOption::CreatePages()
{
    auto* general = new (std::nothrow) cPagePrjGeneral(m_pWindowRegistry, this);
    auto* inherit = new (std::nothrow) cPagePrjInherit(m_pWindowRegistry, this);
    // Both pages or neither: if one allocation fails, the other page is released and no window is
    // created.
    if (!general || !inherit) {
        DeleteDialog(general);
        DeleteDialog(inherit);
        ReportOutOfMemory();
        return;
    }
    // Apply relies on this order: it casts the second page to cPagePrjInherit.
    m_Pages.push_back(general);
    m_Pages.push_back(inherit);
    Finish("プロジェクトオプション");
}

bool cSheetPrjOption::Apply()
{
    // Without both pages there are no controls to read. A page that has no window is passed over
    // too, and its options are saved as they stand.
    if (m_Pages.size() == 2) {
        if (m_Pages[0]->m_hWnd)
            m_Pages[0]->ControlsToData();
        if (m_Pages[1]->m_hWnd)
            static_cast<cPagePrjInherit*>(m_Pages[1])->Apply();
    }
    // The options in memory have already changed by now and a failed save does not roll them back;
    // returning false keeps the sheet open.
    if (m_Project.options.Save(kPrjOptionFile))
        return true;
    const std::string text = WithDataFileReason(Utf8ToSjis(std::string(kPrjOptionFile) + " の保存に失敗しました！"));
    SaveFailureBoxTo(m_hSheetWnd, text);
    return false;
}

void OpenProjectOptions(EditorContext& context, std::function<void()> closed)
{
    // Leaves before hiding anything, so without a project the other windows stay as they are and
    // `closed` is not run.
    if (!context.project)
        return;
    HideRegisteredWindows(context.registry);
    delete lpSheetPrjOption;
    lpSheetPrjOption = nullptr;
    auto* sheet = new (std::nothrow)
        cSheetPrjOption(static_cast<QWidget*>(context.mainWindow), context, std::move(closed));
    if (!sheet) {
        ReportOutOfMemory();
        return;
    }
    lpSheetPrjOption = sheet;
    sheet->CreatePages();
}
