/*
 * Edits the project's system settings in a property sheet of six pages. The pages bind their
 * controls to m_Work, a copy of the project's data; Apply collects the controls into it, copies it
 * over the project's data and saves that to disk, while Cancel just drops it. SystemSheetEntry
 * opens the sheet from the menu, hiding and disabling the other editor windows, and the sheet's
 * destructor runs a callback that brings them back. The dialog templates must be registered before
 * a page is constructed, which the page base class takes care of.
 */
#include "framework/audio/BgmManager.h"

#include "worldmap/SystemSheet.h"

#include "QtWin.h"
#include "framework/DataRecord.h"
#include "framework/FormatString.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "worldmap/SystemSheetLayout.h"

#include <new>

// Must be null or point to a live sheet, because SystemSheetEntry deletes through it both when
// opening a new sheet and when the main window closes.
cSheetSystem* lpSheetSystem = nullptr;

namespace {

using namespace system_sheet;

const char* const kSystemFile = "data\\System.dat";

// Row i supplies the label and the length limit of screen text i, so the rows must stay in the
// order of m_Texts; moving one would put its limit on another text.
struct TextRow {
    const char* label;
    int32_t maxLength;
};

// Page 5: text 1375 + i edits screen text i.
const TextRow kTextRows[cSystemData::kTextCount] = {
    {"ワールド →", 8}, {"ステージ →", 8}, {"スコア →", 8}, {"ハイスコア →", 8}, {"トータルスコア →", 8},
    {"スコア →", 8}, {"残り時間 →", 8}, {"クリア時間 →", 8}, {"残りHP →", 8}, {"残りSP →", 8},
    {"ステージに挑む →", 12}, {"やっぱりやめる →", 12}, {"セーブする →", 12}, {"やっぱりやめる →", 12},
    {"オートセーブＯＮ →", 12}, {"オートセーブＯＦＦ →", 12}, {"保存先が不明です！一度は「セーブ」して下さい！→", 24},
    {"タイトルへ戻る →", 12}, {"やっぱりやめる →", 12}, {"しゅうりょう →", 12}, {"つづける →", 12},
    {"リトライ →", 12}, {"リトライ →", 12}, {"マップへ戻る →", 12}, {"Vキーでジャンルの切り替え →", 16},
    {"スペースキーでタイトルへ戻る →", 16}, {"スペースキーで終了 →", 16}, {"Ｆ3キーでランキングへ登録 →", 16},
};
// The group of each text starts at these elements.
const struct {
    // Must ascend through the table: the layout loop compares each text with the next unused group
    // alone, so a group out of order would hold back its own heading and those after it.
    int32_t first;
    const char* name;
} kTextGroups[] = {
    {0, "全般"}, {5, "ランキング"}, {10, "ワールドマップのプレイ確認メニュー"},
    {12, "ワールドマップメニューの「セーブ」確認メニュー"}, {14, "ワールドマップメニューの「オートセーブ」メニュー"},
    {17, "ワールドマップメニューの「タイトルへ」メニュー"}, {19, "ポーズメニュー"}, {22, "死亡後メニュー"},
    {24, "操作説明"},
};

// Page 6: label, identifier text, default edit (spin 0: the string default).
const struct {
    const char* label;
    uint16_t key;
    uint16_t value;
    // At most one row may have 0 here, because cPageSystem6 has a single free text entry,
    // m_cgFreeStage, and a second such row would rebind it.
    uint16_t spin;
} kIniRows[cSystemData::kIniKeyCount] = {
    {"Direct3Dの使用", 1418, 1423, 1424}, {"ウインドウモード", 1419, 1426, 1427}, {"画面の色数", 1420, 1428, 1429},
    {"垂直同期", 1421, 1430, 1431},       {"D3D_FontCache", 1422, 1425, 1434},    {"DD_FontCache", 1432, 1433, 1437},
    {"DD_VideoStretch", 1435, 1436, 1440}, {"FPSの表示", 1438, 1439, 1443},      {"遊ぶステージ", 1441, 1442, 0},
    {"英語化", 1444, 1445, 1446},
};
constexpr int32_t kIniKeyChars = 64;
constexpr int32_t kIniTextBytes = 260;

// Page 2, per mode (story, challenge, free): lives edit and spin, "∞", "ランキングON" and
// the ranking columns (score, time left, clear time, HP, SP).
const struct {
    // The row order is the mode index used for the arrays in cSystemData, and the order within
    // columns must match both kColumnNames and m_Columns.
    const char* name;
    uint16_t lives, spin, unlimited, rankingOn;
    uint16_t columns[cSysRankingSet::kColumnCount];
} kModeRows[3] = {
    {"ストーリーモード（「はじめから」、「つづきから」）", 1321, 1322, 1327, 1325, {1326, 1323, 1324, 1350, 1351}},
    {"チャレンジモード", 1330, 1331, 1328, 1335, {1332, 1333, 1334, 1352, 1353}},
    {"フリーモード", 1337, 1338, 1344, 1342, {1339, 1340, 1341, 1354, 1355}},
};
const char* const kColumnNames[cSysRankingSet::kColumnCount] = {"スコア", "残り時間", "クリア時間", "残りHP", "残りSP"};
const char* const kResetVars = "死亡したらコモン変数をステージ開始前の状態に戻す";
const char* const kPauseRetry = "一度クリアしたワールドではポーズメニューからリトライできる";

const std::vector<std::string>& DepthNames(bool direct3D)
{
    // Static because cPageSystem6 gives the addresses of these lists to its combo box bindings,
    // which need them after this call returns. The 8-bit entry exists for DirectDraw alone.
    static const std::vector<std::string> d3d = {Utf8ToSjis("32bit(1677万色)"), Utf8ToSjis("16bit(32768色)")};
    static const std::vector<std::string> dd = {Utf8ToSjis("32bit(1677万色)"), Utf8ToSjis("16bit(32768色)"),
                                                Utf8ToSjis("8bit(256色)")};
    return direct3D ? d3d : dd;
}

}  // namespace

void RegisterSystemTemplates()
{
    // Every page constructor comes through here, so the flag limits the building of the templates
    // to the first page made.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterSystemPageTemplates();

    // Three columns wide enough for their longest texts on one line, the last up to the
    // page's right edge.
    constexpr int kColumnX[3] = {10, 395, 780};
    // The columns end at 10 + 380 = 390, 395 + 380 = 775 and 780 + 320 = 1100, the last being the
    // page width. Widening one means moving those to its right.
    constexpr int kColumnWidth[3] = {380, 380, 320};
    DialogTemplate two = PageTemplate(IDD_SYSTEM2, "2", 1100, 560);
    for (int m = 0; m < 3; ++m) {
        int x = kColumnX[m];
        two.controls.push_back(C(kStatic, CtrlType::Static, x, 8, kColumnWidth[m], 36, Sjis(kModeRows[m].name)));
        two.controls.push_back(C(kStatic, CtrlType::Static, x, 51, 70, 18, Sjis("初期人数")));
        two.controls.push_back(C(kModeRows[m].lives, CtrlType::Edit, x + 75, 48, 50, 22, "", ES_RIGHT));
        two.controls.push_back(C(kModeRows[m].spin, CtrlType::UpDown, x + 125, 48, 16, 22, "", kSpin));
        two.controls.push_back(C(kModeRows[m].unlimited, CtrlType::CheckBox, x + 150, 48, 60, 22, Sjis("∞")));
        two.controls.push_back(C(kModeRows[m].rankingOn, CtrlType::CheckBox, x, 330, 200, 22, Sjis("ランキングON")));
        // The five boxes start at 356, 380, 404, 428 and 452, so the last ends at 474, just above
        // the test play heading at 482 in the third column.
        for (int c = 0; c < cSysRankingSet::kColumnCount; ++c)
            two.controls.push_back(
                C(kModeRows[m].columns[c], CtrlType::CheckBox, x + 15, 356 + c * 24, 200, 22, Sjis(kColumnNames[c])));
    }
    // A check box of column m, indented by `indent`, as wide as the rest of the column.
    auto check = [&two, &kColumnX, &kColumnWidth](uint16_t id, int m, int indent, int y, const char* text) {
        // The indent is added to the left and taken from the width, which keeps the right edge in
        // place: in column 0 an indent of 15 gives x = 25 and width 365, still ending at 390.
        two.controls.push_back(
            C(id, CtrlType::CheckBox, kColumnX[m] + indent, y, kColumnWidth[m] - indent, 32, Sjis(text)));
    };
    check(1320, 0, 0, 78, "ストーリーモード全体で人数を共有");
    // This box and the next are indented because they depend on 1320 above them; ApplyEnabling
    // disables both while it is unchecked.
    check(1356, 0, 15, 110, "死亡する度にワールドマップへ戻れる");
    check(1358, 0, 15, 142, "ワールドマップで残り人数を表示");
    check(1345, 0, 0, 174, "ハイスコアを表示");
    check(1346, 0, 0, 206, "トータルスコアを表示");
    check(1349, 0, 0, 238, kResetVars);
    check(1361, 0, 0, 282, kPauseRetry);
    two.controls.push_back(C(kStatic, CtrlType::Static, kColumnX[1], 81, 70, 18, Sjis("ワールド数")));
    two.controls.push_back(C(1336, CtrlType::Edit, kColumnX[1] + 75, 78, 50, 22, "", ES_RIGHT));
    two.controls.push_back(C(1343, CtrlType::UpDown, kColumnX[1] + 125, 78, 16, 22, "", kSpin));
    check(1329, 1, 0, 110, "最初から全ワールドを選択できる");
    check(1347, 1, 0, 174, "ハイスコアを表示");
    check(1348, 1, 0, 206, "トータルスコアを表示");
    check(1357, 1, 0, 238, kResetVars);
    check(1362, 1, 0, 282, kPauseRetry);
    check(1359, 2, 0, 238, kResetVars);
    two.controls.push_back(C(kStatic, CtrlType::Static, kColumnX[2], 482, kColumnWidth[2], 18, Sjis("ステージ単体のテストプレイ")));
    // Has its own flag, m_bTestResetVars, apart from the free mode box 1359 above it.
    check(1360, 2, 0, 504, kResetVars);
    RegisterDialogTemplate(two);

    DialogTemplate five = PageTemplate(IDD_SYSTEM5, "5", 1030, 560);
    five.controls.push_back(C(kStatic, CtrlType::Static, 10, 6, 100, 18, Sjis("用語")));
    // two columns of 14 texts, each group under its name
    size_t group = 0;
    int y = 0;
    for (int32_t i = 0; i < cSystemData::kTextCount; ++i) {
        // Text 14 starts the second column, where y goes back to 30. The first column takes four
        // headings and 14 texts, 4 * 24 + 14 * 26 = 460, and ends at 490; the second has five
        // headings and ends at 514, within the page height of 560.
        int x = i < 14 ? 10 : 520;
        if (i == 0 || i == 14)
            y = 30;
        // The size test comes first so that nothing is read past the table once the last heading
        // is placed. A heading pushes its text down by 24: text 0 has its heading at y = 30 and
        // its own row at 54.
        if (group < std::size(kTextGroups) && kTextGroups[group].first == i) {
            five.controls.push_back(C(kStatic, CtrlType::Static, x, y + 4, 380, 18, Sjis(kTextGroups[group].name)));
            ++group;
            y += 24;
        }
        five.controls.push_back(C(kStatic, CtrlType::Static, x + 10, y + 3, 315, 18, Sjis(kTextRows[i].label)));
        // The edit ends at x + 508, which is 518 in the first column and so just short of the
        // second one at 520. The id must match the one bound in cPageSystem5.
        five.controls.push_back(C(static_cast<uint16_t>(1375 + i), CtrlType::Edit, x + 328, y, 180, 22));
        y += 26;
    }
    RegisterDialogTemplate(five);

    DialogTemplate six = PageTemplate(IDD_SYSTEM6, "6", 620, 470);
    six.controls.push_back(C(kStatic, CtrlType::Static, 10, 6, 100, 18, "System.ini"));
    six.controls.push_back(C(kStatic, CtrlType::Static, 160, 28, 160, 18, Sjis("識別文字列")));
    six.controls.push_back(C(kStatic, CtrlType::Static, 330, 28, 160, 18, Sjis("デフォルト値")));
    for (int32_t i = 0; i < cSystemData::kIniKeyCount; ++i) {
        int y = 50 + i * 30;
        six.controls.push_back(C(kStatic, CtrlType::Static, 10, y + 3, 145, 18, Sjis(kIniRows[i].label)));
        six.controls.push_back(C(kIniRows[i].key, CtrlType::Edit, 160, y, 160, 22));
        // A number gets a narrow edit with its spin control right beside it, at 330 + 60 = 390.
        // The row without a spin holds a string and uses the width up to 600 instead.
        if (kIniRows[i].spin) {
            six.controls.push_back(C(kIniRows[i].value, CtrlType::Edit, 330, y, 60, 22, "", ES_RIGHT));
            six.controls.push_back(C(kIniRows[i].spin, CtrlType::UpDown, 390, y, 16, 22, "", kSpin));
        } else {
            six.controls.push_back(C(kIniRows[i].value, CtrlType::Edit, 330, y, 270, 22));
        }
    }
    six.controls.push_back(C(kStatic, CtrlType::Static, 10, 356, 600, 18,
                             Sjis("☆System.iniで識別文字列が見つからなかった場合はデフォルト値になります。")));
    six.controls.push_back(C(kStatic, CtrlType::Static, 10, 382, 600, 18,
                             Sjis("フルスクリーンにおいて「画面の色数(Bpp)」が「0」のときの実際の色数")));
    six.controls.push_back(C(kStatic, CtrlType::Static, 10, 409, 80, 18, "Direct3D"));
    six.controls.push_back(C(1466, CtrlType::ComboBox, 90, 406, 150, 24));
    six.controls.push_back(C(kStatic, CtrlType::Static, 260, 409, 80, 18, "DirectDraw"));
    six.controls.push_back(C(1467, CtrlType::ComboBox, 340, 406, 150, 24));
    six.controls.push_back(C(kStatic, CtrlType::Static, 10, 438, 600, 18,
                             Sjis("※この設定を変更する場合、System.iniの「Bpp=0」のときの説明も訂正した方が良い")));
    RegisterDialogTemplate(six);
}

// ---- pages

cPageSystemBase::cPageSystemBase(uint16_t templateId, cWindowRegistry* registry, cSheetSystem* sheet)
    : cBoundDialog((RegisterSystemTemplates(), templateId), nullptr, 2, registry), m_pSystemSheet(sheet)
{
}

// The order matters: the page's entries are attached to their controls first, then m_Work is
// written into the controls, and the page counts as initialized after that.
void cPageSystemBase::OnInitDialog()
{
    cBoundDialog::OnInitDialog();
    AttachPage();
    DataToControls();
    m_bInitialized = 1;
}

// Takes the rules from m_Work and not from the controls, so a change on screen counts here once it
// has reached m_Work. Ids that the page lacks are skipped.
void cPageSystemBase::ApplyRules()
{
    for (const SysCtrlEnable& rule : SystemPageEnables(m_wTemplateId, m_pSystemSheet->m_Work))
        if (HWND item = GetDlgItem(m_hWnd, rule.id))
            EnableWindow(item, rule.enabled);
}

LRESULT cPageSystemBase::DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Calls cDialog directly and so passes over cBoundDialog's own message handling.
    return cDialog::DialogProc(window, message, wParam, lParam);
}

cPageSystem2::cPageSystem2(cWindowRegistry* registry, cSheetSystem* sheet)
    : cPageSystemBase(IDD_SYSTEM2, registry, sheet)
{
    // The bindings keep addresses inside the sheet's m_Work, so the pages have to be deleted
    // before the sheet's members are; the sheet's destructor does so.
    cSystemData& data = sheet->m_Work;
    for (int m = 0; m < kModes; ++m) {
        size_t mode = static_cast<size_t>(m);
        // Lives are bound with the limits 1 and 99; unlimited lives are a separate flag and not a
        // special number.
        m_cgLives[m].m_Bind.Set(kModeRows[m].lives, &data.m_InitialLives[mode], 1, 99, kModeRows[m].spin, 1);
        m_cgUnlimited[m].m_Bind.Set(kModeRows[m].unlimited, &data.m_UnlimitedLives[mode]);
        cSysRankingSet& ranking = data.m_Rankings[mode];
        m_cgRankingOn[m].m_Bind.Set(kModeRows[m].rankingOn, &ranking.m_bOn);
        for (int c = 0; c < cSysRankingSet::kColumnCount; ++c)
            m_cgColumns[m][c].m_Bind.Set(kModeRows[m].columns[c], &ranking.m_Columns[static_cast<size_t>(c)]);
    }
    m_cgWorlds.m_Bind.Set(1336, &data.m_nChallengeWorlds, 1, 99, 1343, 1);
    // Pairs each check box id with its field. kFlagCount must equal the number of rows: if it were
    // larger, the remaining entries would be bound to id 0 and a null pointer.
    const std::pair<uint16_t, int32_t*> flags[kFlagCount] = {
        {1320, &data.m_bStoryShareLives},      {1356, &data.m_bMapOnDeath},
        {1358, &data.m_bMapShowLives},         {1329, &data.m_bChallengeAllWorlds},
        {1345, &data.m_bStoryShowHiScore},     {1346, &data.m_bStoryShowTotal},
        {1347, &data.m_bChallengeShowHiScore}, {1348, &data.m_bChallengeShowTotal},
        {1349, &data.m_bStoryResetVars},       {1357, &data.m_bChallengeResetVars},
        {1359, &data.m_bFreeResetVars},        {1360, &data.m_bTestResetVars},
        {1361, &data.m_bStoryPauseRetry},      {1362, &data.m_bChallengePauseRetry},
    };
    for (size_t i = 0; i < kFlagCount; ++i)
        m_cgChecks[i].m_Bind.Set(flags[i].first, flags[i].second);
}

void cPageSystem2::AttachPage()
{
    for (int m = 0; m < kModes; ++m) {
        AttachCtrl(this, m_cgLives[m]);
        AttachCtrl(this, m_cgUnlimited[m]);
        AttachCtrl(this, m_cgRankingOn[m]);
        for (auto& column : m_cgColumns[m])
            AttachCtrl(this, column);
    }
    AttachCtrl(this, m_cgWorlds);
    for (SysCheckEntry& flag : m_cgChecks)
        AttachCtrl(this, flag);
}

void cPageSystem2::OnInitDialog()
{
    cPageSystemBase::OnInitDialog();
    // Has to follow the base class call, since the rules read the check boxes, which are filled
    // there.
    ApplyEnabling();
}

void cPageSystem2::OnCtrlChanged(uint16_t id)
{
    // without shared lives there is no going back to the map nor lives shown on it
    if (id == 1320 && !GetCheckState(GetDlgItem(m_hWnd, 1320)))
        for (uint16_t dependent : {uint16_t(1356), uint16_t(1358)})
            SetCheckState(GetDlgItem(m_hWnd, dependent), 0);
    ApplyEnabling();
}

void cPageSystem2::ApplyEnabling()
{
    // Reads the check boxes themselves, so the enabling follows a click at once, without waiting
    // for Apply to collect the page.
    auto checked = [this](uint16_t id) { return GetCheckState(GetDlgItem(m_hWnd, id)) != 0; };
    auto enable = [this](uint16_t id, bool on) {
        if (HWND item = GetDlgItem(m_hWnd, id))
            item->setEnabled(on);
    };
    // For each mode, unlimited lives disable the number and its spin control, and the ranking
    // columns are usable while that mode's ranking is on. With 1327 checked, for example, 1321 and
    // 1322 are disabled.
    for (const auto& mode : kModeRows) {
        enable(mode.lives, !checked(mode.unlimited));
        enable(mode.spin, !checked(mode.unlimited));
        for (uint16_t column : mode.columns)
            enable(column, checked(mode.rankingOn));
    }
    enable(1356, checked(1320));
    enable(1358, checked(1320));
}

cPageSystem5::cPageSystem5(cWindowRegistry* registry, cSheetSystem* sheet)
    : cPageSystemBase(IDD_SYSTEM5, registry, sheet)
{
    // Binds control 1375 + i to text i with the limit from the same row; text 4, for instance, is
    // control 1379 with a limit of 8.
    for (int32_t i = 0; i < cSystemData::kTextCount; ++i)
        m_cgTexts[i].m_Bind.Set(static_cast<uint16_t>(1375 + i), &sheet->m_Work.m_Texts[static_cast<size_t>(i)],
                                kTextRows[i].maxLength, 1);
}

void cPageSystem5::AttachPage()
{
    for (SysTextEntry& text : m_cgTexts)
        AttachCtrl(this, text);
}

cPageSystem6::cPageSystem6(cWindowRegistry* registry, cSheetSystem* sheet)
    : cPageSystemBase(IDD_SYSTEM6, registry, sheet)
{
    cSystemData& data = sheet->m_Work;
    for (int32_t i = 0; i < cSystemData::kIniKeyCount; ++i) {
        cSysIniKey& key = data.m_IniKeys[static_cast<size_t>(i)];
        m_cgKeys[i].m_Bind.Set(kIniRows[i].key, &key.m_strKey, kIniKeyChars, 0);
        // Numeric defaults are bound with the limits 0 and 99. The string row leaves its element
        // of m_cgValues unbound and uses m_cgFreeStage, so AttachPage must make the same
        // distinction.
        if (kIniRows[i].spin)
            m_cgValues[i].m_Bind.Set(kIniRows[i].value, &key.m_nValue, 0, 99, kIniRows[i].spin, 1);
        else
            m_cgFreeStage.m_Bind.Set(kIniRows[i].value, &key.m_strText, kIniTextBytes, 0);
    }
    m_cgD3DDepth.m_Bind.Set(1466, &data.m_nD3DDepth, &DepthNames(true), 0);
    m_cgDDDepth.m_Bind.Set(1467, &data.m_nDDDepth, &DepthNames(false), 0);
}

void cPageSystem6::AttachPage()
{
    for (int32_t i = 0; i < cSystemData::kIniKeyCount; ++i) {
        AttachCtrl(this, m_cgKeys[i]);
        // Skips the element that the constructor left unbound; its row is served by m_cgFreeStage,
        // attached after the loop.
        if (kIniRows[i].spin)
            AttachCtrl(this, m_cgValues[i]);
    }
    AttachCtrl(this, m_cgFreeStage);
    AttachCtrl(this, m_cgD3DDepth);
    AttachCtrl(this, m_cgDDDepth);
}

// ---- the sheet

cSheetSystem::cSheetSystem(QWidget* parent, cWindowRegistry* registry, cSystemData& target,
                           std::function<void()> closed)
    : cPropSheet(1, nullptr, registry), m_Work(target), m_Target(target), m_Closed(std::move(closed))
{
    m_hParentWnd = parent;
    m_pRegistryKey = this;
    // The registry is optional; with one, the sheet is entered together with the global pointer to
    // it.
    if (registry)
        registry->AddSheet(this, lpSheetSystem);
}

cSheetSystem::~cSheetSystem()
{
    // A tune still playing would otherwise go on after the sheet is gone. The manager itself is
    // not deleted here.
    if (m_pMusic)
        m_pMusic->Stop();
    // The button callbacks capture this sheet, so they are detached before anything they use is
    // taken apart.
    m_Buttons.Detach();
    for (cDialog* page : m_Pages)
        DeleteDialog(page);
    // Leaves no pointers to deleted pages for the base class destructor to find.
    m_Pages.clear();
    // Comes after the pages are gone, because the callback shows and enables the other editor
    // windows again.
    if (m_Closed)
        m_Closed();
}

void cSheetSystem::CreatePages()
{
    // All pages are allocated before one is added to the sheet, so a shortage of memory cannot
    // leave it with some of them. The nothrow form returns null instead of throwing when the
    // allocation fails.
    cPageSystemBase* pages[] = {new (std::nothrow) cPageSystem1(m_pWindowRegistry, this),
                                new (std::nothrow) cPageSystem2(m_pWindowRegistry, this),
                                new (std::nothrow) cPageSystem3(m_pWindowRegistry, this),
                                new (std::nothrow) cPageSystem4(m_pWindowRegistry, this),
                                new (std::nothrow) cPageSystem5(m_pWindowRegistry, this),
                                new (std::nothrow) cPageSystem6(m_pWindowRegistry, this)};
    for (cPageSystemBase* page : pages) {
        if (!page) {
            // m_Pages is still empty at this point, so the sheet's destructor will not delete
            // these pages a second time.
            for (cPageSystemBase* made : pages)
                DeleteDialog(made);
            ReportOutOfMemory();
            return;
        }
    }
    for (cPageSystemBase* page : pages)
        m_Pages.push_back(page);
    Create();
    // Without a window there is nothing to caption or to put buttons on; the pages stay in m_Pages
    // for the destructor.
    if (!m_hSheetWnd)
        return;
    SetWindowTextSjis(m_hSheetWnd, Utf8ToSjis("システムの設定"));
    m_Buttons.Build(*this, [this] { OnOk(); }, [this] { OnCancel(); }, [this] { OnApply(); });
}

// Keeps plain pointers without taking ownership, so the objects must outlive the sheet. The
// opening code calls this before CreatePages, which means the pages can find the media from the
// start.
void cSheetSystem::SetMedia(const CheckedVector<cEdBgm>* bgms, cBgmManager* music, MciSoundSet* sounds)
{
    m_pBgms = bgms;
    m_pMusic = music;
    m_pSounds = sounds;
}

bool cSheetSystem::ApplyEnabled() const
{
    return m_Buttons.ApplyEnabled();
}

bool cSheetSystem::Apply()
{
    // A page without a window has no controls to read; its part of m_Work keeps the values it
    // already had.
    for (cDialog* page : m_Pages)
        if (page->m_hWnd)
            page->ControlsToData();
    // Done before saving, because Save writes the target. If saving fails, the project therefore
    // already holds the new values, and false tells the callers to leave the sheet open and the
    // Apply button enabled.
    m_Target = m_Work;
    if (m_Target.Save(kSystemFile))
        return true;
    // %s の保存に失敗しました！
    const std::string text = WithDataFileReason(FormatString(
        "%s \x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I", kSystemFile));
    SaveFailureBoxTo(m_hSheetWnd, text);
    return false;
}

void cSheetSystem::OnApply()
{
    if (Apply())
        m_Buttons.SetApplyEnabled(false);
}

void cSheetSystem::OnOk()
{
    if (Apply() && m_hSheetWnd)
        m_hSheetWnd->close();  // the registry deletes the sheet at the next message
}

// Discards m_Work by closing without Apply. Values taken over by an earlier Apply remain in the
// project.
void cSheetSystem::OnCancel()
{
    if (m_hSheetWnd)
        m_hSheetWnd->close();
}

namespace {

// Read when a sheet is opened, so a later SetSystemSheetAudio does not reach a sheet that is
// already open.
cBgmManager* g_music = nullptr;
MciSoundSet* g_sounds = nullptr;

class SystemSheetEntry : public IEditorWindow {
public:
    bool Handles(uint16_t command) const override { return command == IDM_SYSTEM; }

    void OnCommand(uint16_t, EditorContext& context) override
    {
        EditorProject* project = context.project;
        cWindowRegistry* registry = context.registry;
        if (!project)
            return;
        // Must come before the windows are hidden: the old sheet's callback shows and enables
        // them, which would undo the two calls below.
        delete lpSheetSystem;  // its own close gives the windows back first
        lpSheetSystem = nullptr;
        if (registry) {
            registry->ShowAll(0);
            registry->EnableAll(0);
        }
        // Closing validates the palette and the stage and gives the main window its
        // windows back: those of the current layer shown, all enabled.
        auto closed = [project, registry, owner = context]() mutable {
            // The callback runs long after OnCommand has returned, so it holds its own copy of the
            // context. The project and the registry are plain pointers and must still exist when
            // the sheet is destroyed.
            project->commonPalette.Validate();
            project->stage.Validate();
            // The context's own function is preferred because ShowAll would also show windows that
            // do not belong to the current layer.
            if (owner.showWindows)
                owner.showWindows();
            else if (registry)
                registry->ShowAll(1);
            if (registry)
                registry->EnableAll(1);
            EditorWindows().RedrawPalettes(owner);
        };
        auto* sheet = new (std::nothrow)
            cSheetSystem(static_cast<QWidget*>(context.mainWindow), registry, project->systemData, closed);
        if (!sheet) {
            // No sheet exists to run the callback from its destructor, so it is called here;
            // otherwise the editor windows would stay hidden and disabled.
            closed();
            ReportOutOfMemory();
            return;
        }
        lpSheetSystem = sheet;
        sheet->SetMedia(&project->database.m_Bgms, g_music, g_sounds);
        sheet->CreatePages();
    }

    // The main window goes: the sheet goes without calling it back.
    bool OnClose(EditorContext&) override
    {
        // Must precede the delete, whose destructor would otherwise run the callback on windows
        // that are going away.
        if (lpSheetSystem)
            lpSheetSystem->ForgetOwner();
        delete lpSheetSystem;
        lpSheetSystem = nullptr;
        return true;
    }
};

}  // namespace

void SetSystemSheetAudio(cBgmManager* music, MciSoundSet* sounds)
{
    g_music = music;
    g_sounds = sounds;
}

void RegisterSystemSheet(cEditorWindows& windows)
{
    // Ownership of the entry passes to the window collection through the unique_ptr.
    windows.Register(std::make_unique<SystemSheetEntry>());
}
