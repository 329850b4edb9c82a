// The audio header first: its members must not meet the toolkit's keyword macros.
#include "framework/audio/BgmManager.h"

#include "stagewin/StageSheet.h"

#include "app/EditorStartup.h"
#include "stage/StageSettings.h"
#include "stagewin/StageDialogs.h"
#include "lists/ListResources.h"
#include "text/ComboLists.h"

#include "QtWin.h"
#include "framework/FileDialog.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <new>

// The one open stage sheet, or null. OpenStageSheet sets it and the sheet's destructor clears it,
// so code elsewhere may close the sheet with a plain delete.
cSheetStage* lpSheetStage = nullptr;

namespace {

// Borrowed, not owned: SetStageSheetMusic supplies it. While it is null, PlayMusic reports a
// failure and the page's destructor has nothing to stop.
cBgmManager* g_stageMusic = nullptr;

constexpr uint16_t kStatic = 0xFFFF;
constexpr uint32_t kSpin = UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;

// A numeric edit with its spin (0: none) at x, y.
void Number(DialogTemplate& t, uint16_t id, uint16_t spin, int x, int y, int w = 55)
{
    // The edit goes in directly before its spin because UDS_AUTOBUDDY pairs a spin with the
    // control that precedes it. At x 285 with the default width of 55, the spin stands at 340.
    t.controls.push_back(DlgControl(id, CtrlType::Edit, x, y, w, 22, "", ES_RIGHT));
    if (spin)
        t.controls.push_back(DlgControl(spin, CtrlType::UpDown, x + w, y, 16, 22, "", kSpin));
}

void Label(DialogTemplate& t, int x, int y, int w, const char* text, int h = 18, uint16_t id = kStatic)
{
    // The text is set 3 lower than the given y, so a label and a 22 high field can share the same
    // row coordinate.
    t.controls.push_back(DlgControl(id, CtrlType::Static, x, y + 3, w, h, StageText(text)));
}

void Check(DialogTemplate& t, uint16_t id, int x, int y, int w, const char* text, int h = 22)
{
    t.controls.push_back(DlgControl(id, CtrlType::CheckBox, x, y, w, h, StageText(text)));
}

// Page 144: scroll limit rows (switch, value, spin, hidden-width text) and bounds.
const struct {
    // The bounds leave room for the smallest stage named on the page, 20 by 15. The left edge goes
    // up to 492 and the right one to 511, which is 20 columns counting both ends; 497 to 511 is 15
    // rows. Likewise the right edge starts at 19 and the lower one at 14.
    uint16_t check, value, spin, hidden;
    const char* label;
    int32_t minimum, maximum;
} kLimits[4] = {
    {1265, 11214, 11215, 1429, "横スクロールの最小値（左端）を設定 →", 0, 492},
    {1266, 11216, 11217, 1430, "横スクロールの最大値（右端）を設定 →", 19, 511},
    {1267, 11218, 11219, 1431, "縦スクロールの最小値（上端）を設定 →", 0, 497},
    {1268, 11220, 11221, 1432, "縦スクロールの最大値（下端）を設定 →", 14, 511},
};
// The stage's values of those rows, in their order.
int32_t cStage::* const kLimitValues[4] = {&cStage::m_nScrollLeft, &cStage::m_nScrollRight, &cStage::m_nScrollTop,
                                           &cStage::m_nScrollBottom};
// The value and spin ids appear again as literals in the value table of cPageStage1's constructor,
// so an id changed here must be changed there too.
const struct {
    uint16_t value, spin;
    const char* label;
    int32_t minimum;
} kImmunity[4] = {
    {1273, 1274, "主人公の連続ダメージ無効化時間(1/60s)", 0},
    {1275, 1276, "主人公の同一キャラから受ける連続ダメージ無効化時間(1/60s)", 1},
    {1277, 1278, "敵の連続ダメージ無効化時間(1/60s)", 0},
    {1279, 1280, "敵の同一キャラから受ける連続ダメージ無効化時間(1/60s)", 1},
};
// Ids and names run in the order of the stage's m_RankingFlags: position i in each of them means
// the same flag.
const uint16_t kRankingIds[kRankingFlagCount] = {1316, 1317, 1318, 1319, 1320};
const char* const kRankingNames[kRankingFlagCount] = {"スコア", "残り時間", "クリア時間", "残りHP", "残りSP"};
// The order decides the place in the grid of two columns. The fields behind these ids are bound in
// the check table of cPageStage1's constructor.
const struct {
    uint16_t id;
    const char* text;
} kTextChecks[4] = {{1281, "STAGE X\n(テストプレイでは無効)"},
                    {1288, "READY\n(テストプレイでは無効)"},
                    {1282, "CLEAR！"},
                    {1283, "GAMEOVER"}};

// Page 241: removal groups and sides.
const char* const kRemovalGroups[kStageSlotCount] = {"敵(非ブロック)", "敵(ブロック)", "アイテム", "主人公のショット",
                                                     "敵のショット"};
// The order left, right, top, bottom must match the flags and margins arrays in cPageStage2's
// constructor, since both sides derive the control ids from the same position.
const struct {
    const char* before;
    const char* after;
} kRemovalSides[4] = {{"画面左端＋", "(bl)より左なら消滅"},
                      {"画面右端＋", "(bl)より右なら消滅"},
                      {"画面上端＋", "(bl)より上なら消滅"},
                      {"画面下端＋", "(bl)より下なら消滅"}};

// Page 242: the hit range rows.
struct RangeRow {
    // One row serves three places: RegisterStageTemplates lays out its controls, cPageStage3's
    // constructor binds them to the stage through the member pointers, and its OnInitDialog
    // completes the label. The height controls have ids apart from the widths, so neither can be
    // derived from the other.
    uint16_t label, width, height;
    int32_t maximum;
    // Decides whether the row has a combo at all. Where it is 0, positionField is null and must
    // not be applied to a stage.
    uint16_t position;  // 0: none
    const char* text;
    HitRange cStage::*range;
    int32_t cStage::*positionField;
    // Shown in the row's label as a hint and never written to the stage. A defaultPosition from 0
    // up is also an index into RangePositionShortNames.
    int32_t defaultWidth, defaultHeight, defaultPosition;  // -1: none
};
const RangeRow kRanges[] = {
    {12862, 1312, 11232, 32, 1314, "主人公 歩行時：対ブロック", &cStage::m_HeroWalkBlock, &cStage::m_nHeroWalkBlockPos, 16, 24, 1},
    {12863, 1315, 11237, 32, 1317, "主人公 飛行時：対ブロック", &cStage::m_HeroFlyBlock, &cStage::m_nHeroFlyBlockPos, 16, 16, 0},
    {12860, 1270, 11224, 32, 1286, "主人公 歩行時：対キャラ", &cStage::m_HeroWalkChara, &cStage::m_nHeroWalkCharaPos, 16, 24, 1},
    {12861, 1304, 11230, 32, 1306, "主人公 飛行時：対キャラ", &cStage::m_HeroFlyChara, &cStage::m_nHeroFlyCharaPos, 16, 16, 0},
    {1287, 1272, 11225, 32, 0, "主人公 対アイテム", &cStage::m_HeroItem, nullptr, 16, 16, -1},
    {1290, 1276, 11226, 32, 0, "主人公 対ショット", &cStage::m_HeroShot, nullptr, 12, 8, -1},
    {1326, 1320, 11238, 32, 1322, "敵 歩行時：対ブロック", &cStage::m_EnemyWalkBlock, &cStage::m_nEnemyWalkBlockPos, 16, 24, 1},
    {1327, 1323, 11239, 32, 1325, "敵 飛行時：対ブロック", &cStage::m_EnemyFlyBlock, &cStage::m_nEnemyFlyBlockPos, 16, 16, 0},
    {1291, 1280, 11227, 32, 1310, "敵 歩行時：対キャラ", &cStage::m_EnemyWalkChara, &cStage::m_nEnemyWalkCharaPos, 12, 24, 1},
    {1308, 1307, 11231, 32, 1311, "敵 飛行時：対キャラ", &cStage::m_EnemyFlyChara, &cStage::m_nEnemyFlyCharaPos, 12, 16, 0},
    {1292, 1288, 11229, 32, 0, "敵 対ショット", &cStage::m_EnemyShot, nullptr, 30, 30, -1},
    {1293, 1282, 11228, 32, 0, "アイテム 対キャラ", &cStage::m_ItemChara, nullptr, 28, 28, -1},
    {1300, 1284, 11233, 16, 0, "主人公のショット 対キャラ", &cStage::m_HeroShotChara, nullptr, 16, 16, -1},
    {1301, 1294, 11234, 16, 0, "主人公のショット 対ショット", &cStage::m_HeroShotShot, nullptr, 16, 16, -1},
    {1302, 1296, 11235, 16, 0, "敵のショット 対キャラ", &cStage::m_EnemyShotChara, nullptr, 16, 16, -1},
    {1303, 1298, 11236, 16, 0, "敵のショット 対ショット", &cStage::m_EnemyShotShot, nullptr, 16, 16, -1},
};
// Display mode and colour for one kind of range of the hero. The colour combo is usable just while
// the display combo is off its first entry.
const struct {
    uint16_t display, colour;
    const char* label;
    int32_t cStage::*displayField;
    int32_t cStage::*colourField;
} kRangeShows[4] = {
    {1318, 1319, "ブロック", &cStage::m_nHeroBlockShow, &cStage::m_nHeroBlockColor},
    {1268, 1269, "キャラ", &cStage::m_nHeroCharaShow, &cStage::m_nHeroCharaColor},
    {1274, 1275, "アイテム", &cStage::m_nHeroItemShow, &cStage::m_nHeroItemColor},
    {1278, 1279, "ショット", &cStage::m_nHeroShotShow, &cStage::m_nHeroShotColor},
};

}  // namespace

void RegisterStageTemplates()
{
    // The page and background constructors run this each time, so the flag limits the work to the
    // first call. StageText keeps a copy per call, which is another reason not to repeat it.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterListResources();  // the background list's menu

    // Control ids are unique within one page, not across the sheet: 11222 is the music combo here
    // and the frame rate on the second page. Lookups therefore have to go through the page's own
    // window.
    DialogTemplate one = DlgPage(IDD_STAGE1, "基本設定", 940, 610);
    Label(one, 10, 10, 90, "ステージ名");
    one.controls.push_back(DlgControl(1002, CtrlType::Edit, 100, 10, 250, 22));
    Label(one, 10, 40, 120, "横幅(20～512)");
    Number(one, 11210, 11212, 130, 40);
    one.controls.push_back(DlgControl(1286, CtrlType::ComboBox, 210, 40, 250, 24));
    Label(one, 10, 70, 120, "縦幅(15～512)");
    Number(one, 11211, 11166, 130, 70);
    one.controls.push_back(DlgControl(1287, CtrlType::ComboBox, 210, 70, 250, 24));
    for (int i = 0; i < 4; ++i) {
        const int y = 105 + i * 28;
        Check(one, kLimits[i].check, 10, y, 270, kLimits[i].label);
        Number(one, kLimits[i].value, kLimits[i].spin, 285, y);
        // Created empty; UpdateHiddenWidths fills it once the page's numbers are in place.
        Label(one, 362, y, 100, "", 18, kLimits[i].hidden);
    }
    Label(one, 10, 225, 100, "横スクロール");
    one.controls.push_back(DlgControl(1263, CtrlType::ComboBox, 110, 225, 250, 24));
    Label(one, 30, 253, 150, "オートスクロール速度");
    Number(one, 1256, 1257, 180, 253);
    Label(one, 10, 285, 100, "縦スクロール");
    one.controls.push_back(DlgControl(1264, CtrlType::ComboBox, 110, 285, 250, 24));
    Label(one, 30, 313, 150, "オートスクロール速度");
    Number(one, 1259, 1260, 180, 313);
    Check(one, 1269, 10, 345, 130, "制限時間あり →");
    Number(one, 1258, 1261, 140, 345);
    Label(one, 230, 345, 130, "警告音の開始時間");
    Number(one, 1262, 1270, 360, 345);
    Label(one, 10, 377, 50, "重力");
    Number(one, 11223, 11168, 60, 377);
    Label(one, 140, 377, 300, "※「0.4」以外での動作は無保障");
    for (int i = 0; i < 4; ++i) {
        const int y = 409 + i * 28;
        Label(one, 10, y, 380, kImmunity[i].label);
        Number(one, kImmunity[i].value, kImmunity[i].spin, 390, y);
    }
    Check(one, 1284, 10, 525, 300, "ステータスウインドウを表示する");
    Check(one, 1285, 10, 560, 920,
          "ステージクリアの後、決定キーの入力を待たずにシーンの切り替えを行う　※ただし、ランキングへ登録できなくなる");
    Label(one, 480, 10, 40, "BGM");
    one.controls.push_back(DlgControl(11222, CtrlType::ComboBox, 520, 10, 250, 24));
    one.controls.push_back(DlgControl(1217, CtrlType::Button, 780, 9, 60, 24, StageText("再生")));
    Check(one, 1448, 480, 40, 110, "ループ再生");
    Check(one, 1449, 590, 40, 340, "ステージのBGMが変わらないなら再生し直さない");
    Label(one, 480, 70, 60, "背景");
    one.controls.push_back(DlgControl(1222, CtrlType::ListBox, 480, 92, 360, 120));
    one.controls.push_back(DlgControl(1219, CtrlType::Button, 850, 92, 80, 24, StageText("挿入")));
    one.controls.push_back(DlgControl(1220, CtrlType::Button, 850, 122, 80, 24, StageText("編集")));
    one.controls.push_back(DlgControl(1221, CtrlType::Button, 850, 152, 80, 24, StageText("削除")));
    Check(one, 1271, 480, 222, 450, "ステージ開始前、ストックからステータスを継承");
    Check(one, 1272, 480, 248, 450, "ステージクリア後、ストックへステータスを記憶");
    // Fills two columns row by row: entry 3 lands at x 480 + 225 = 705 and y 280 + 42 = 322. The
    // height of 38 makes room for the texts with two lines.
    for (int i = 0; i < 4; ++i)
        Check(one, kTextChecks[i].id, 480 + (i % 2) * 225, 280 + (i / 2) * 42, 220, kTextChecks[i].text, 38);
    one.controls.push_back(DlgControl(kStatic, CtrlType::GroupBox, 480, 368, 450, 54, StageText("ランキング")));
    // The last of the five boxes starts at 490 + 4 * 88 = 842 and ends at 928, just inside the
    // group frame that ends at 930. A sixth would not fit in this row.
    for (int i = 0; i < kRankingFlagCount; ++i)
        Check(one, kRankingIds[i], 490 + i * 88, 390, 86, kRankingNames[i]);
    Label(one, 480, 432, 80, "消費メモリ\n上限", 36, 1426);
    // These two stay empty in the template. UpdateMemory writes the amounts into 1427 and the
    // warning into 1428.
    Label(one, 565, 432, 140, "", 36, 1427);
    Label(one, 710, 432, 220, "", 36, 1428);
    RegisterDialogTemplate(one);

    DialogTemplate two = DlgPage(IDD_STAGE2, "高度な設定", 820, 500);
    Label(two, 10, 10, 220, "フレームレート");
    Number(two, 11222, 11167, 230, 10);
    Label(two, 10, 40, 220, "当たり判定レベル");
    two.controls.push_back(DlgControl(1271, CtrlType::ComboBox, 230, 40, 250, 24));
    Label(two, 10, 70, 220, "キャラ対ショットの当たり判定精度");
    two.controls.push_back(DlgControl(1279, CtrlType::ComboBox, 230, 70, 250, 24));
    Check(two, 1272, 10, 100, 800,
          "キャラ・アイテム・ショット・ソードの「Z座標」を有効にする（OFFにすると実行速度が上がります）");
    Check(two, 1273, 10, 128, 800, "画面外ではダメージを受けない（OFFにすると実行速度が大幅に落ちます）");
    two.controls.push_back(DlgControl(kStatic, CtrlType::GroupBox, 5, 160, 810, 330, StageText("自動消滅")));
    for (int g = 0; g < kStageSlotCount; ++g) {
        const int y = 185 + g * 60;
        Label(two, 15, y, 130, kRemovalGroups[g]);
        for (int s = 0; s < 4; ++s) {
            // k numbers the sides across the groups and fixes the ids. Group 2, side 1 gives k =
            // 9, so check 1443, value 11232 and spin 11177, placed at x 480 and y 305. The
            // constructor and UpdateEnables of cPageStage2 compute the ids in the same way, so the
            // three formulas must change together.
            const int k = g * 4 + s, x = 150 + (s % 2) * 330, ys = y + (s / 2) * 28;
            Check(two, static_cast<uint16_t>(1434 + k), x, ys, 110, kRemovalSides[s].before);
            Number(two, static_cast<uint16_t>(11223 + k), static_cast<uint16_t>(11168 + k), x + 112, ys, 45);
            Label(two, x + 176, ys, 150, kRemovalSides[s].after);
        }
    }
    RegisterDialogTemplate(two);

    DialogTemplate three = DlgPage(IDD_STAGE3, "高度な設定2", 700, 600);
    Label(three, 350, 4, 50, "横");
    Label(three, 410, 4, 50, "縦");
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        const RangeRow& row = kRanges[i];
        // The sixteenth row starts at 26 + 15 * 28 = 446. One more would start at 474 and run into
        // the caption at 480, so a longer table needs the lower controls moved.
        const int y = 26 + static_cast<int>(i) * 28;
        Label(three, 10, y, 335, row.text, 18, row.label);
        Number(three, row.width, 0, 345, y, 50);
        Number(three, row.height, 0, 405, y, 50);
        if (row.position)
            three.controls.push_back(DlgControl(row.position, CtrlType::ComboBox, 465, y, 80, 24));
    }
    Label(three, 10, 480, 400, "テストプレイ時の主人公の当たり判定の表示");
    for (int i = 0; i < 4; ++i) {
        const int y = 504 + (i / 2) * 30, x = 10 + (i % 2) * 340;
        Label(three, x, y, 80, kRangeShows[i].label);
        three.controls.push_back(DlgControl(kRangeShows[i].display, CtrlType::ComboBox, x + 80, y, 130, 24));
        three.controls.push_back(DlgControl(kRangeShows[i].colour, CtrlType::ComboBox, x + 215, y, 100, 24));
    }
    RegisterDialogTemplate(three);

    // Built by hand and not with DlgPage, which would give it the WS_CHILD style of a page; this
    // one opens as a modal dialog of its own.
    DialogTemplate background;
    background.id = IDD_BACKGROUND;
    background.caption = StageText("背景");
    background.width = 460;
    background.height = 280;
    Check(background, 1182, 10, 10, 200, "最初から表示");
    Label(background, 10, 40, 50, "画像");
    background.controls.push_back(DlgControl(1253, CtrlType::Edit, 60, 40, 300, 22));
    background.controls.push_back(DlgControl(1254, CtrlType::Button, 370, 39, 70, 24, StageText("参照")));
    Check(background, 1250, 10, 76, 100, "色で指定");
    Label(background, 120, 76, 60, "色番号");
    Number(background, 1251, 1252, 180, 76, 50);
    // An empty square that ShowColour paints with the chosen colour.
    background.controls.push_back(DlgControl(1255, CtrlType::Static, 260, 71, 32, 32));
    Check(background, 1181, 10, 112, 250, "キャラより手前に表示");
    Label(background, 10, 142, 140, "横スクロールの速度");
    Number(background, 1256, 1257, 150, 142, 70);
    Check(background, 1258, 250, 142, 150, "オートスクロール");
    Label(background, 10, 168, 440, "※1.00でプレイヤーと等速（オートスクロールOFFの場合）");
    Label(background, 10, 196, 140, "縦スクロールの速度");
    Number(background, 1259, 1260, 150, 196, 70);
    Check(background, 1261, 250, 196, 150, "オートスクロール");
    background.controls.push_back(DlgControl(1000, CtrlType::DefaultButton, 260, 240, 85, 26, "OK"));
    background.controls.push_back(DlgControl(1001, CtrlType::Button, 355, 240, 85, 26, StageText("ｷｬﾝｾﾙ")));
    RegisterDialogTemplate(background);
}

namespace {

// Reads what the field shows now, which may not be stored yet. A missing control, an empty field
// or text that does not start with a number gives 0; no bounds are applied, so callers must cope
// with odd values.
int32_t NumberIn(HWND window, uint16_t id)
{
    HWND item = GetDlgItem(window, id);
    return item ? std::atoi(GetWindowTextSjis(item).c_str()) : 0;
}

} // namespace

// The manager has to stay alive as long as it is set here, because the first page also uses it
// when it is destroyed. Null takes it away again.
void SetStageSheetMusic(cBgmManager* music)
{
    g_stageMusic = music;
}

// ---------------------------------------------------------------- pages

cPageStageBase::cPageStageBase(uint16_t templateId, cWindowRegistry* registry, cSheetStage* sheet)
    : cBoundDialog((RegisterStageTemplates(), templateId), nullptr, 2, registry), m_pStageSheet(sheet)
{
    m_bLiveReadBack = 0;
}

// The fixed frame for the pages: a derived class attaches its controls in AttachPage, then the
// stage's values are filled in, and after that UpdateEnables can read the check boxes and combos.
// Another order would derive the enabled states from empty controls.
void cPageStageBase::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachPage();
    DataToControls();
    UpdateEnables();
    m_bInitialized = 1;
}

// A control that does not exist counts as not checked.
bool cPageStageBase::Checked(uint16_t id) const
{
    HWND item = GetDlgItem(m_hWnd, id);
    return item && GetCheckState(item) != 0;
}

void cPageStageBase::EnableItem(uint16_t id, bool on)
{
    if (HWND item = GetDlgItem(m_hWnd, id))
        EnableWindow(item, on);
}

cPageStage1::cPageStage1(cWindowRegistry* registry, cSheetStage* sheet) : cPageStageBase(IDD_STAGE1, registry, sheet)
{
    EditorProject& project = sheet->m_Project;
    cStage& stage = project.stage;
    // Width and height are edited in copies. The stage must keep its real size until ResizeStage
    // rebuilds it in Apply; bound directly, ControlsToData would change the numbers without the
    // content.
    m_nWorkWidth = stage.m_nWidth;
    m_nWorkHeight = stage.m_nHeight;
    // Copied because the stage's vector may be shorter than the page's row of boxes, and growing
    // it could move the elements away from bound pointers. Missing entries show as off.
    for (size_t i = 0; i < kRankingFlagCount; ++i)
        m_Ranking[i] = i < stage.m_RankingFlags.size() ? stage.m_RankingFlags[i] : 0;
    m_cgName.m_Bind.Set(1002, &stage.m_strName, 30, 1);
    struct Value {
        uint16_t id, spin;
        int32_t* value;
        int32_t minimum, maximum;
    };
    // The table itself is gone after the constructor, but its pointers lead to the stage and to
    // this page's members, which have to outlive the controls bound here.
    std::vector<Value> values = {
        {11210, 11212, &m_nWorkWidth, 1, 512}, {11211, 11166, &m_nWorkHeight, 1, 512},
        {kLimits[0].value, kLimits[0].spin, &(stage.*kLimitValues[0]), kLimits[0].minimum, kLimits[0].maximum},
        {kLimits[1].value, kLimits[1].spin, &(stage.*kLimitValues[1]), kLimits[1].minimum, kLimits[1].maximum},
        {kLimits[2].value, kLimits[2].spin, &(stage.*kLimitValues[2]), kLimits[2].minimum, kLimits[2].maximum},
        {kLimits[3].value, kLimits[3].spin, &(stage.*kLimitValues[3]), kLimits[3].minimum, kLimits[3].maximum},
        {1256, 1257, &stage.m_nAutoScrollX, -480, 480}, {1259, 1260, &stage.m_nAutoScrollY, -480, 480},
        {1258, 1261, &stage.m_nTimeLimit, 1, 999}, {1262, 1270, &stage.m_nWarningTime, 0, 999},
        {1273, 1274, &stage.m_nHeroNoDamageAny, 0, 9999}, {1275, 1276, &stage.m_nHeroNoDamageSame, 1, 9999},
        {1277, 1278, &stage.m_nEnemyNoDamageAny, 0, 9999}, {1279, 1280, &stage.m_nEnemyNoDamageSame, 1, 9999},
    };
    m_Values.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        m_Values[i].m_Bind.Set(values[i].id, values[i].value, values[i].minimum, values[i].maximum, values[i].spin, 1);
    std::vector<std::pair<uint16_t, int32_t*>> checks = {
        {1265, &stage.m_bScrollLimitLeft}, {1266, &stage.m_bScrollLimitRight}, {1267, &stage.m_bScrollLimitTop},
        {1268, &stage.m_bScrollLimitBottom}, {1269, &stage.m_bTimeLimit},   {1284, &stage.m_bStatusWindow},
        {1448, &stage.m_bBgmLoop},         {1449, &stage.m_bBgmKeep},       {1285, &stage.m_bSkipClearWait},
        {1271, &stage.m_bTakeStock},       {1272, &stage.m_bStoreStock},    {1281, &stage.m_bShowStageNo},
        {1288, &stage.m_bShowReady},       {1282, &stage.m_bShowClear},     {1283, &stage.m_bShowGameOver},
    };
    for (int i = 0; i < kRankingFlagCount; ++i)
        checks.emplace_back(kRankingIds[i], &m_Ranking[i]);
    m_Checks.resize(checks.size());
    for (size_t i = 0; i < checks.size(); ++i)
        m_Checks[i].m_Bind.Set(checks[i].first, checks[i].second);
    m_cgGravity.m_Bind.Set(11223, &stage.m_dGravity, 0.1, 1.0, 11168, 0.1);
    // The list is a member because the combo is bound to its address. It must be filled from
    // m_Bgms in that order, since PlayMusic uses the combo's position as an index into the same
    // table.
    MakeDbNameList(m_BgmNames, project.database.m_Bgms, StageText("なし"), 0, 3, 0);
    m_Combos.resize(5);
    // These two belong to the editor's configuration, not to the stage: they tell ResizeStage in
    // Apply how to place the old content when the size changes.
    m_Combos[0].m_Bind.Set(1286, &project.config.m_nAnchorX, StageExpandXNames, 0);
    m_Combos[1].m_Bind.Set(1287, &project.config.m_nAnchorY, StageExpandYNames, 0);
    m_Combos[2].m_Bind.Set(1263, &stage.m_nScrollKindX, StageScrollKindNames, 0);
    m_Combos[3].m_Bind.Set(1264, &stage.m_nScrollKindY, StageScrollKindNames, 0);
    m_Combos[4].m_Bind.Set(11222, &stage.m_nBgm, &m_BgmNames, 0);
    // The list table must have an entry for page IDD_STAGE1 and control 1222, since the result is
    // dereferenced here, in AttachPage and in OnOwnCommand.
    SetListBinding<cStageBackground>(m_cgBackgrounds.m_Bind, *FindListInstance(IDD_STAGE1, 1222), nullptr,
                                     &stage.m_Backgrounds, nullptr, StageBackgroundRowText);
    RememberLimits();
}

// Keeps the limits as the stage holds them, before a field can force them into its bounds. Apply
// compares against these values, so they must be taken anew after each Apply.
void cPageStage1::RememberLimits()
{
    const cStage& stage = m_pStageSheet->m_Project.stage;
    for (size_t i = 0; i < std::size(kLimits); ++i)
        m_StoredLimits[i] = stage.*kLimitValues[i];
}

cPageStage1::~cPageStage1()
{
    // Ends a preview started with PlayMusic, which would otherwise play on after the sheet is
    // closed.
    if (g_stageMusic)
        g_stageMusic->Stop();
}

void cPageStage1::AttachPage()
{
    AttachCtrl(this, m_cgName);
    AttachCtrls(this, m_Values);
    AttachCtrls(this, m_Checks);
    AttachCtrls(this, m_Combos);
    AttachCtrl(this, m_cgGravity);
    AttachCtrl(this, m_cgBackgrounds);
    cCtrlList<cStageBackground>& list = m_cgBackgrounds.m_Ctrl;
    ConfigureListCommands(list, *FindListInstance(IDD_STAGE1, 1222));
    ConnectPopup(list);
    // The factory runs each time an entry is edited and looks up the current index then, so the
    // dialog gets the entry of the working list selected at that moment. Capturing the list by
    // reference works because it is a member of this page, as is the control that keeps the
    // factory. A failed allocation yields null.
    list.SetEditorFactory([&list](const cListEditorArgs& args) -> cDialog* {
        return new (std::nothrow)
            cBackgroundDlg(args.m_pParent, args.m_pRegistry, &list.m_pWork->CheckedAt(list.GetCurIndex()));
    });
}

void cPageStage1::OnInitDialog()
{
    // The base has already attached and filled the controls, which the two updates below read. It
    // also leaves m_bInitialized at 1, so the flag is lowered again until the derived texts are in
    // place.
    cPageStageBase::OnInitDialog();
    m_bInitialized = 0;
    UpdateHiddenWidths();
    UpdateMemory();
    m_bInitialized = 1;
}

void cPageStage1::UpdateEnables()
{
    for (const auto& limit : kLimits) {
        const bool on = Checked(limit.check);
        EnableItem(limit.value, on);
        EnableItem(limit.spin, on);
        EnableItem(limit.hidden, on);
    }
    // Covers the time limit and the start of the warning, each with its spin, as the warning has
    // no meaning without a limit.
    const bool time = Checked(1269);
    for (uint16_t id : {1258, 1261, 1262, 1270})
        EnableItem(id, time);
    // Skipping the wait after a clear makes ranking entries impossible, as the label of 1285 says,
    // so the ranking boxes are usable just while it is off.
    const bool ranked = !Checked(1285);
    for (uint16_t id : kRankingIds)
        EnableItem(id, ranked);
}

void cPageStage1::UpdateHiddenWidths()
{
    // Works from the fields and not from the stage, so the result follows the typing before
    // anything is applied.
    const std::array<int32_t, 4> hidden =
        HiddenWidths(NumberIn(m_hWnd, 11210), NumberIn(m_hWnd, 11211), NumberIn(m_hWnd, kLimits[0].value),
                     NumberIn(m_hWnd, kLimits[1].value), NumberIn(m_hWnd, kLimits[2].value),
                     NumberIn(m_hWnd, kLimits[3].value));
    for (int i = 0; i < 4; ++i)
        if (HWND text = GetDlgItem(m_hWnd, kLimits[i].hidden))
            SetWindowTextSjis(text, Utf8ToSjis(FormatString("隠れる幅 %d(bl)", hidden[static_cast<size_t>(i)])));
}

// Judges the size typed in the fields against the free memory, so the user sees the effect before
// applying it.
void cPageStage1::UpdateMemory()
{
    EditorProject& project = m_pStageSheet->m_Project;
    // The undo steps are dropped first, so that the free amount measured next includes the memory
    // they held. Opening the page and changing the width or height therefore both end the undo
    // history.
    project.state.ClearUndo();
    const uint64_t free = project.state.freeMemory ? project.state.freeMemory() : GetFreePhysMemory();
    const MemoryDisplay display =
        StageMemoryDisplay(project.stage, NumberIn(m_hWnd, 11210), NumberIn(m_hWnd, 11211), free);
    if (HWND text = GetDlgItem(m_hWnd, 1427)) {
        // Two lines and a line end: from the top, as a static draws them.
        if (auto* label = qobject_cast<QLabel*>(text))
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        SetWindowTextSjis(text, display.amounts);
    }
    if (HWND text = GetDlgItem(m_hWnd, 1428))
        SetWindowTextSjis(text, display.warning);
}

// The memory display depends on the width and height alone. The hidden widths depend on these two
// and on the limits, so other controls cause neither calculation.
void cPageStage1::OnCtrlChanged(uint16_t id)
{
    UpdateEnables();
    if (id == 11210 || id == 11211)
        UpdateMemory();
    for (const auto& limit : kLimits)
        if (id == limit.check || id == limit.value || id == 11210 || id == 11211) {
            // One call refreshes the four texts together. Without the break, a change of width or
            // height, which matches each row, would repeat it four times.
            UpdateHiddenWidths();
            break;
        }
}

void cPageStage1::PlayMusic()
{
    const int32_t index = GetComboSel(GetDlgItem(m_hWnd, 11222));
    const auto& bgms = m_pStageSheet->m_Project.database.m_Bgms;
    // Position 0 is the entry for no music and a missing selection is negative, so neither plays.
    // The upper test covers a table that is shorter than the combo's list.
    if (index <= 0 || static_cast<size_t>(index) >= bgms.size())
        return;
    const std::string& path = bgms[static_cast<size_t>(index)].m_strFileName;
    // The steps stop at the first failure, and a missing manager, an unreadable file and a failed
    // start lead to the same message.
    if (!g_stageMusic || !g_stageMusic->SetFile(0, path.c_str()) || !g_stageMusic->Play(0, 0, 1, 1))
        ErrMesBoxToF(m_hWnd, "%s", StageText("読み込み失敗！"));
}

// Buttons and the double click in the list are handled by id. What remains is offered to the list
// as a shortcut first and as a menu command if that declines, so one message is not carried out
// twice.
void cPageStage1::OnOwnCommand(WPARAM wParam, LPARAM)
{
    const uint16_t id = LoWord(wParam), code = HiWord(wParam);
    cCtrlList<cStageBackground>& list = m_cgBackgrounds.m_Ctrl;
    const ListInstance& instance = *FindListInstance(IDD_STAGE1, 1222);
    cDialog* holder = nullptr;
    if (id == 1217 && code == BN_CLICKED)
        PlayMusic();
    else if (id == 1219 && code == BN_CLICKED)
        list.InsertAndEditAs(instance, &holder, m_pWindowRegistry);
    else if ((id == 1220 && code == BN_CLICKED) || (id == 1222 && code == LBN_DBLCLK))
        list.EditCurrentAs(instance, &holder, m_pWindowRegistry);
    else if (id == 1221 && code == BN_CLICKED)
        list.Delete(-1, 0);
    else if (!list.OnAccelCommand(wParam))
        list.OnMenuCommand(wParam);
}

// The order matters: the controls are read, limits not in force are put back, the ranking flags
// are copied over, and then the stage is resized. After that the page is filled again from the
// result, because the sheet stays open after an Apply.
void cPageStage1::Apply()
{
    EditorProject& project = m_pStageSheet->m_Project;
    SaveEditConfig(project.config);
    ControlsToData();
    // A limit not in force keeps the stage's value unless the user changed what its field
    // showed: that value within the field's bounds.
    for (size_t i = 0; i < std::size(kLimits); ++i)
        if (!Checked(kLimits[i].check) &&
            project.stage.*kLimitValues[i] == std::clamp(m_StoredLimits[i], kLimits[i].minimum, kLimits[i].maximum))
            project.stage.*kLimitValues[i] = m_StoredLimits[i];
    // Grows a short vector so that the copy below stays within it. Entries beyond
    // kRankingFlagCount in a longer one are left alone.
    if (project.stage.m_RankingFlags.size() < kRankingFlagCount)
        project.stage.m_RankingFlags.resize(kRankingFlagCount, 0);
    for (size_t i = 0; i < kRankingFlagCount; ++i)
        project.stage.m_RankingFlags[i] = m_Ranking[i];
    const uint64_t free = project.state.freeMemory ? project.state.freeMemory() : GetFreePhysMemory();
    // Needs the work sizes and anchors that ControlsToData has just written; the stage itself
    // still has its old size at this point.
    ResizeStage(project.stage, project.state, m_nWorkWidth, m_nWorkHeight, project.config.m_nAnchorX,
                project.config.m_nAnchorY, free, m_pStageSheet->m_pProgress);
    // Read back from the stage, so the fields show the size it has after the call, whether or not
    // that is the size asked for.
    m_nWorkWidth = project.stage.m_nWidth;
    m_nWorkHeight = project.stage.m_nHeight;
    RememberLimits();
    DataToControls();
    // Has to follow DataToControls, since it reads its numbers from the fields.
    UpdateHiddenWidths();
}

cPageStage2::cPageStage2(cWindowRegistry* registry, cSheetStage* sheet) : cPageStageBase(IDD_STAGE2, registry, sheet)
{
    cStage& stage = sheet->m_Project.stage;
    // Slot 0 of the values is the frame rate, and slots 0 and 1 of the checks are the two single
    // switches. That is why the group entries below start at 1 + k and 2 + k.
    m_Values.resize(1 + 4 * kStageSlotCount);
    m_Checks.resize(2 + 4 * kStageSlotCount);
    m_Values[0].m_Bind.Set(11222, &stage.m_nFrameRate, 30, 120, 11167, 1);
    m_Checks[0].m_Bind.Set(1272, &stage.m_bUseZ);
    m_Checks[1].m_Bind.Set(1273, &stage.m_bNoDamageOffScreen);
    for (int g = 0; g < kStageSlotCount; ++g) {
        cStageSlot& slot = stage.m_Slots[static_cast<size_t>(g)];
        // Same order of sides as kRemovalSides. With the sides swapped here, a box would switch a
        // margin other than the one its label names.
        int32_t* flags[4] = {&slot.m_bLeft, &slot.m_bRight, &slot.m_bTop, &slot.m_bBottom};
        int32_t* margins[4] = {&slot.m_nLeftMargin, &slot.m_nRightMargin, &slot.m_nTopMargin, &slot.m_nBottomMargin};
        for (int s = 0; s < 4; ++s) {
            const int k = g * 4 + s;
            m_Checks[static_cast<size_t>(2 + k)].m_Bind.Set(static_cast<uint16_t>(1434 + k), flags[s]);
            m_Values[static_cast<size_t>(1 + k)].m_Bind.Set(static_cast<uint16_t>(11223 + k), margins[s], 0, 99,
                                                            static_cast<uint16_t>(11168 + k), 1);
        }
    }
    m_Combos.resize(2);
    m_Combos[0].m_Bind.Set(1271, &stage.m_nHitLevel, HitLevelNames, 1);  // stored as position + 1
    m_Combos[1].m_Bind.Set(1279, &stage.m_nHitPrecision, HitPrecisionNames, 0);
}

void cPageStage2::AttachPage()
{
    AttachCtrls(this, m_Values);
    AttachCtrls(this, m_Checks);
    AttachCtrls(this, m_Combos);
}

// A margin can be edited just while its side's check box is on; 1434 + k switches the edit 11223 +
// k and the spin 11168 + k.
void cPageStage2::UpdateEnables()
{
    for (int k = 0; k < 4 * kStageSlotCount; ++k) {
        const bool on = Checked(static_cast<uint16_t>(1434 + k));
        EnableItem(static_cast<uint16_t>(11223 + k), on);
        EnableItem(static_cast<uint16_t>(11168 + k), on);
    }
}

void cPageStage2::Apply()
{
    ControlsToData();
    cStage& stage = m_pStageSheet->m_Project.stage;
    // The binding has written the plain field; passing the value through the setter as well lets
    // the stage do what belongs to a change of level.
    stage.SetHitLevel(stage.m_nHitLevel);
}

cPageStage3::cPageStage3(cWindowRegistry* registry, cSheetStage* sheet) : cPageStageBase(IDD_STAGE3, registry, sheet)
{
    cStage& stage = sheet->m_Project.stage;
    // Row i uses slot 2 * i for the width and 2 * i + 1 for the height, so row 3 has slots 6 and
    // 7. The spin id is 0, as these fields have none.
    m_Values.resize(2 * std::size(kRanges));
    for (size_t i = 0; i < std::size(kRanges); ++i) {
        const RangeRow& row = kRanges[i];
        HitRange& range = stage.*(row.range);
        m_Values[2 * i].m_Bind.Set(row.width, &range.width, 1, row.maximum, 0, 1);
        m_Values[2 * i + 1].m_Bind.Set(row.height, &range.height, 1, row.maximum, 0, 1);
        if (row.position) {
            // The combos grow by one because just some rows have a position. With eight such rows
            // and two combos for each of the four display rows, the page ends up with sixteen.
            m_Combos.resize(m_Combos.size() + 1);
            m_Combos[m_Combos.size() - 1].m_Bind.Set(row.position, &(stage.*(row.positionField)), RangePositionNames, 0);
        }
    }
    for (const auto& show : kRangeShows) {
        m_Combos.resize(m_Combos.size() + 2);
        m_Combos[m_Combos.size() - 2].m_Bind.Set(show.display, &(stage.*(show.displayField)), RangeDisplayNames, 0);
        m_Combos[m_Combos.size() - 1].m_Bind.Set(show.colour, &(stage.*(show.colourField)), RangeColorNames, 0);
    }
}

void cPageStage3::AttachPage()
{
    AttachCtrls(this, m_Values);
    AttachCtrls(this, m_Combos);
}

// Appends the default values to each label. The first row gets \" (16,24,\" and the short name of
// position 1, while the item row, which has no position, gets \" (16,16)\".
void cPageStage3::OnInitDialog()
{
    cPageStageBase::OnInitDialog();
    for (const RangeRow& row : kRanges) {
        HWND label = GetDlgItem(m_hWnd, row.label);
        if (!label)
            continue;
        std::string text = Utf8ToSjis(row.text);
        if (row.defaultPosition >= 0)
            text += FormatString(" (%d,%d,%s)", row.defaultWidth, row.defaultHeight,
                                 RangePositionShortNames[row.defaultPosition]);
        else
            text += FormatString(" (%d,%d)", row.defaultWidth, row.defaultHeight);
        SetWindowTextSjis(label, text);
    }
}

void cPageStage3::UpdateEnables()
{
    // The first entry of the display combo switches the colour off; each other selection enables
    // it.
    for (const auto& show : kRangeShows)
        EnableItem(show.colour, GetComboSel(GetDlgItem(m_hWnd, show.display)) != 0);
}

// ---------------------------------------------------------------- the sheet

cSheetStage::cSheetStage(QWidget* parent, cWindowRegistry* registry, EditorProject& project,
                         std::function<void()> closed, std::function<void()> applied)
    : cEditorSheet(parent, registry, std::move(closed)), m_Project(project), m_Applied(std::move(applied))
{
    if (registry)
        registry->AddSheet(this, lpSheetStage);
}

cSheetStage::~cSheetStage()
{
    // Leaves the pointer alone if it already names another sheet, so destroying an old one cannot
    // lose its successor.
    if (lpSheetStage == this)
        lpSheetStage = nullptr;
}

void cSheetStage::CreatePages()
{
    // The nothrow form returns null instead of throwing, so the three results can be checked
    // together afterwards.
    cPageStageBase* pages[] = {new (std::nothrow) cPageStage1(m_pWindowRegistry, this),
                               new (std::nothrow) cPageStage2(m_pWindowRegistry, this),
                               new (std::nothrow) cPageStage3(m_pWindowRegistry, this)};
    for (cPageStageBase* page : pages)
        if (!page) {
            // One missing page gives up the whole set: the pages that were made are deleted,
            // m_Pages stays empty and Finish is not reached. No page may be entered in m_Pages
            // before this check.
            for (cPageStageBase* made : pages)
                DeleteDialog(made);
            ReportOutOfMemory();
            return;
        }
    for (cPageStageBase* page : pages)
        m_Pages.push_back(page);
    Finish("ステージの設定");
}

bool cSheetStage::Apply()
{
    // A page without a window has no controls to read, so it is passed over and its part of the
    // stage stays as it is. The cast relies on CreatePages filling m_Pages with cPageStageBase
    // objects alone.
    for (cDialog* page : m_Pages)
        if (page->m_hWnd)
            static_cast<cPageStageBase*>(page)->Apply();
    // Set on each Apply, without comparing old and new values. The callback comes last, so it sees
    // the stage with the changes of each page in it.
    m_Project.state.bStageModified = 1;
    if (m_Applied)
        m_Applied();
    return true;
}

// ---------------------------------------------------------------- background

cBackgroundDlg::cBackgroundDlg(cDialog* parent, cWindowRegistry* registry, cStageBackground* background)
    : cStageModalDialog((RegisterStageTemplates(), IDD_BACKGROUND), parent, 1, registry), m_pBackground(background)
{
    m_bLiveReadBack = 0;
    // Pointers into the edited background: it must stay in place until the dialog is gone, so its
    // list must not be changed meanwhile.
    const std::pair<uint16_t, int32_t*> checks[] = {{1182, &background->m_bShowAtStart},
                                                    {1250, &background->m_bColorFill},
                                                    {1181, &background->m_bFront},
                                                    {1258, &background->m_bAutoScrollX},
                                                    {1261, &background->m_bAutoScrollY}};
    m_Checks.resize(std::size(checks));
    for (size_t i = 0; i < std::size(checks); ++i)
        m_Checks[i].m_Bind.Set(checks[i].first, checks[i].second);
    m_cgPath.m_Bind.Set(1253, &background->m_strPicture, kMaxPath, 0);
    // The field offers the colour numbers 16 to 207, while ShowColour copes with 0 to 255 because
    // it reads the text as typed.
    m_cgColour.m_Bind.Set(1251, &background->m_nColor, 16, 207, 1252, 1);
    m_Speeds.resize(2);
    m_Speeds[0].m_Bind.Set(1256, &background->m_dScrollX, -640.0, 640.0, 1257, 0.01);
    m_Speeds[1].m_Bind.Set(1259, &background->m_dScrollY, -480.0, 480.0, 1260, 0.01);
}

void cBackgroundDlg::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachCtrls(this, m_Checks);
    AttachCtrl(this, m_cgPath);
    AttachCtrl(this, m_cgColour);
    AttachCtrls(this, m_Speeds);
    DataToControls();
    UpdateEnables();
    ShowColour();
    m_bInitialized = 1;
}

// A background is either a plain colour or a picture. The colour switch enables the number with
// its spin, or else the path, the browse button and the scroll controls. The two display switches,
// 1181 and 1182, apply to both kinds and stay untouched.
void cBackgroundDlg::UpdateEnables()
{
    HWND fill = GetDlgItem(m_hWnd, 1250);
    const bool colour = fill && GetCheckState(fill) != 0;
    for (uint16_t id : {1251, 1252})
        if (HWND item = GetDlgItem(m_hWnd, id))
            EnableWindow(item, colour);
    for (uint16_t id : {1253, 1254, 1256, 1257, 1258, 1259, 1260, 1261})
        if (HWND item = GetDlgItem(m_hWnd, id))
            EnableWindow(item, !colour);
    ShowColour();
}

void cBackgroundDlg::ShowColour()
{
    HWND preview = GetDlgItem(m_hWnd, 1255);
    if (!preview)
        return;
    // The field may hold unfinished or excessive input, and the number is used as an index.
    // \"300\" becomes 255, and \"-5\" or an empty field becomes 0.
    const int32_t index = std::clamp(NumberIn(m_hWnd, 1251), 0, 255);
    const uint32_t rgb = EditorColourTables().editor[static_cast<size_t>(index)] & 0xFFFFFF;
    // The mask above drops the top byte, and the number is padded to six hexadecimal digits, as a
    // style sheet colour needs: 0xFF10 becomes #00ff10.
    preview->setStyleSheet(QString("background-color: #%1;").arg(rgb, 6, 16, QChar('0')));
}

// Writes the input into the background. The cancel paths of cStageModalDialog close with 0 without
// coming through here.
void cBackgroundDlg::Ok()
{
    ControlsToData();
    Close(IDOK);
}

void cBackgroundDlg::OnButton(uint16_t id)
{
    if (id != 1254)
        return;
    std::string path;
    // A cancel, a path that cannot be made relative or one that is too long leaves the field
    // unchanged. A chosen path goes into the text field first and reaches the background with Ok.
    if (!OpenFileDialog(m_hWnd, path, "BitmapFile ( *.bmp )\0*.bmp\0\0", "bmp\\back\\", StageText("ビットマップの選択"),
                        "bmp", 0) ||
        !MakeRelativePath(path) || !ChosenPathFits(m_hWnd, path, kMaxPath - 1))
        return;
    SetWindowTextSjis(GetDlgItem(m_hWnd, 1253), path);
}

// ---------------------------------------------------------------- opening

void OpenStageSheet(EditorContext& context, std::function<void()> closed, std::function<void()> applied)
{
    // The pages bind to the open stage's fields, so without one there is nothing to show and the
    // callbacks are dropped unused.
    if (!context.project || !context.project->state.m_bStageOpen)
        return;
    HideRegisteredWindows(context.registry);
    // A sheet still open is replaced, not brought to the front, so the new one starts from the
    // stage's present values. The pointer is null before the allocation and stays so if that
    // fails.
    delete lpSheetStage;
    lpSheetStage = nullptr;
    auto* sheet = new (std::nothrow) cSheetStage(static_cast<QWidget*>(context.mainWindow), context.registry,
                                                 *context.project, std::move(closed), std::move(applied));
    if (!sheet) {
        ReportOutOfMemory();
        return;
    }
    // The pointer and the progress host are in place before the pages are created; the first
    // page's Apply passes that host to ResizeStage.
    lpSheetStage = sheet;
    sheet->m_pProgress = context.progress;
    sheet->CreatePages();
}
