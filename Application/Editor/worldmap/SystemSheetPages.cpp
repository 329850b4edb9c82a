// Pages 1, 3 and 4 of the system settings sheet.
// The audio headers first: their members must not meet the toolkit's keyword macros.
#include "framework/audio/BgmManager.h"
#include "framework/audio/MciSoundSet.h"

#include "worldmap/SystemSheet.h"

#include "data/SystemDataHelpers.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "text/ComboLists.h"
#include "worldmap/SystemSheetLayout.h"

#include <iterator>

using namespace system_sheet;

namespace {

// Already Shift-JIS bytes, so it goes to the message box without Sjis(). The escape \x94 ends at
// the "s", which is no hex digit and is itself the second byte of that character.
const char* const kPlayFailed = "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94s\x81I";  // 読み込み失敗！
// Label and pattern pairs, each ended by a NUL, with one more NUL closing the list. It is an
// array, so the embedded NULs stay part of one object.
const char kWaveFilter[] = "WaveFile ( *.wav )\0*.wav\0\0";
// UTF-8 here; DrawFontSample converts it once before drawing.
const char* const kSampleText = "abc ABC あいう 剣弾魔龍";
// Both the control in AddPage1 and the picture's bind in the cPageSystem1 constructor take this
// size, so the two stay equal.
constexpr int kSampleWidth = 430;
constexpr int kSampleHeight = 19;
// Limit for a sound's path. The edit's bind gets the full 260, while BrowseSound lets a chosen
// path have at most one less, 259.
constexpr int32_t kSoundPathBytes = 260;

// Unit of a bar-colour threshold: an absolute value or percent.
const char* const* UnitNames()
{
    // Built on the first call, so Sjis() converts the text once, and the array outlives the combos
    // that are given its address.
    static const char* const names[] = {"  ", Sjis("％"), ""};
    return names;
}

// ---- page 1

// The plain flags of page 1, with their labels.
struct FlagRow {
    uint16_t id;
    // A pointer to member names the field without an object; the page's constructor applies it to
    // the sheet's working copy.
    int32_t cSystemData::*field;
};
// A row's position is its slot in m_cgChecks, and its id must be that of a check box made in
// AddPage1. A new flag needs a row here, a check box there and a larger kFlagCount.
const FlagRow kPage1Flags[] = {
    {1318, &cSystemData::m_bHideInPause},      {1319, &cSystemData::m_bSymbolImages},
    {1349, &cSystemData::m_bEvenSpacing},      {1360, &cSystemData::m_bStatusDeathEffect},
    {1357, &cSystemData::m_bStageClear1Up},    {1344, &cSystemData::m_bTestFlowsAlways},
    {1356, &cSystemData::m_bReplaySaveKeys},   {1361, &cSystemData::m_bInvincibleEffect},
    {1362, &cSystemData::m_bColorAnimation},   {1358, &cSystemData::m_bCompatAutoScroll},
    {1359, &cSystemData::m_bCompatFlyEnlarge}, {1364, &cSystemData::m_bCompatFlowCond},
    {1365, &cSystemData::m_bCompatThunderShot}, {1366, &cSystemData::m_bCompatBlockSummon},
    {1367, &cSystemData::m_bCompatKeyCond},    {1368, &cSystemData::m_bCompatBlockRide},
};

// Appends the controls at fixed positions inside the 790 by 550 page. Ids used here must match
// those bound in the constructor; labels and group boxes share kStatic, since no code looks them
// up.
void AddPage1(DialogTemplate& page)
{
    auto& c = page.controls;
    // Sjis() keeps the converted label for the program's life, so the template may hold the bare
    // pointer. One line of text fits the default height of 20.
    auto check = [&c](uint16_t id, int x, int y, int w, const char* text, int h = 20) {
        c.push_back(C(id, CtrlType::CheckBox, x, y, w, h, Sjis(text)));
    };
    c.push_back(C(kStatic, CtrlType::Static, 10, 12, 110, 18, Sjis("ゲームタイトル")));
    c.push_back(C(kSys1Title, CtrlType::Edit, 120, 8, 400, 24));
    check(1318, 10, 40, 500, "ポーズ中に配置物を表示しない");
    check(1319, 10, 64, 770, "シンボル画像の表示に対応（文字列中の「a」～「z」で「bmp\\Symbol.bmp」の画像を表示）");
    c.push_back(C(kStatic, CtrlType::Static, 10, 95, 70, 18, Sjis("フォント")));
    c.push_back(C(kSys1Font, CtrlType::ComboBox, 80, 90, 260, 24));
    c.push_back(C(kStatic, CtrlType::Static, 350, 95, 300, 18, Sjis("※「ＭＳ Ｐゴシック」を推奨")));
    c.push_back(C(kSys1FontPreview, CtrlType::Picture, 80, 120, kSampleWidth, kSampleHeight));
    check(1349, 10, 146, 185, "文字間を均一にする");
    c.push_back(C(kStatic, CtrlType::Static, 200, 148, 300, 18, Sjis("※実行速度は落ちます")));
    // The label has two lines, hence the height of 40. It ends at 172 + 40 = 212, and the next row
    // starts at 218.
    check(1360, 10, 172, 770,
          "「ステータスの操作」や「コードの実行」コマンドによってキャラが死亡するとき、\n"
          "死亡エフェクトを実行し、死亡時の効果音も再生する",
          40);
    check(1357, 10, 218, 260, "ステージクリア時に1UP処理をする");
    c.push_back(C(kStatic, CtrlType::Static, 280, 220, 50, 18, Sjis("スコア")));
    c.push_back(C(kSys1ScorePer1Up, CtrlType::Edit, 330, 216, 80, 22, "", ES_RIGHT));
    // UDS_AUTOBUDDY in kSpin pairs an up-down control with the control created before it, so each
    // spin is added straight after its edit. Its x is the edit's right edge, 330 + 80 = 410.
    c.push_back(C(kSys1ScorePer1UpSpin, CtrlType::UpDown, 410, 216, 16, 22, "", kSpin));
    c.push_back(C(kStatic, CtrlType::Static, 432, 220, 100, 18, Sjis("につき1UP")));
    check(1344, 10, 244, 600, "テストプレイでなくてもテストプレイ専用フローを有効にする");
    check(1356, 10, 268, 600, "F1・F2キーによるリプレイの保存を許可する");
    check(1361, 10, 292, 200, "無敵エフェクトを実行する");
    c.push_back(C(kStatic, CtrlType::Static, 220, 294, 110, 18, Sjis("エフェクトの速度")));
    c.push_back(C(kSys1InvincibleSpeed, CtrlType::Edit, 330, 290, 60, 22, "", ES_RIGHT));
    c.push_back(C(kSys1InvincibleSpeedSpin, CtrlType::UpDown, 390, 290, 16, 22, "", kSpin));
    check(1362, 10, 316, 770, "画面が256色(8bit)のとき、カラーアニメーション（無敵色が目まぐるしく変化する）を実行する");
    c.push_back(C(kStatic, CtrlType::GroupBox, 10, 344, 770, 200,
                  Sjis("互換性 （あえて旧バージョンの動作をさせたい場合のみチェックを入れること）")));
    const struct {
        uint16_t id;
        const char* text;
    } compat[] = {
        {1358, "旧：チャージ・ホーミング・狙い撃ちの移動とショットのオートスクロール速度"},
        {1359, "旧：巨大化した飛行キャラの開始位置"},
        {1364, "旧：フローの条件判定を1フレームに複数回行う"},
        {1365, "旧：「落雷」ショットの隊形に間隔を空けない"},
        {1366, "旧：召喚禁止ブロックのあるマスへのブロック召喚は失敗する"},
        {1367, "旧：キー条件の判定"},
        {1368, "旧：右からジャンプしたときのブロックへの着地"},
    };
    // With seven rows the last one is at 364 + 6 * 25 = 514 and ends at 534, inside the group box
    // that ends at 544. An eighth row would need a taller box and page.
    for (size_t i = 0; i < std::size(compat); ++i)
        check(compat[i].id, 20, 364 + static_cast<int>(i) * 25, 750, compat[i].text);
}

// ---- page 3

const char* const kStockNames[cSystemData::kCarryOverCount] = {
    "グラフィック", "基本アニメセット", "Z座標", "透明", "キャラエフェクト", "向き固定", "飛行", "無敵", "巨大化",
    "オートスクロールとシンクロ", "視界", "残りHP", "残りSP", "最大HP", "最大SP", "体当たりの当たり判定範囲",
    "体当たりの威力", "体当たりの衝撃", "防御力", "衝撃耐性", "慣性移動時の止まりやすさ", "行動", "残り時間", "人数",
    "BGM",
};
// The index is shared with kSys3Sounds and m_SoundFiles, so the order must not change on its own.
// If the count grows without a new name here, the array still compiles, with a null pointer in the
// last place.
const char* const kSoundNames[cSystemData::kSoundFileCount] = {
    "カーソル移動", "決定", "キャンセル", "エラー", "メニュー呼出し", "セーブ", "ページ切り替え", "ダメージ", "主人公死亡",
    "敵死亡", "ブロックジャンプ", "メッセージ通知", "メッセージ進行", "警告カウント", "ステージクリア", "クリア後の1UP",
    "ランキング登録",
};
// Same order as kSys3Bgms, m_BgmNumbers and m_BgmLoop.
const char* const kBgmNames[cSystemData::kBgmNumberCount] = {"タイトル", "ストーリー", "チャレンジ", "オプション"};

// Lays the page out in three columns: stock targets from x = 8, sounds with the music below them
// from 356, and the bitmap format from 794. The control ids come from the kSys3 tables, which the
// constructor and OnOwnCommand read too.
void AddPage3(DialogTemplate& page)
{
    auto& c = page.controls;
    // stock targets, left
    c.push_back(C(kStatic, CtrlType::GroupBox, 8, 4, 340, 592, Sjis("ストックの対象")));
    // For the 25 names the last row is at 22 + 24 * 21 = 526 and ends at 546, just where the note
    // below begins. Another row would run into that note.
    for (size_t i = 0; i < std::size(kSys3Stock); ++i) {
        const int y = 22 + static_cast<int>(i) * 21;
        c.push_back(C(kSys3Stock[i].kept, CtrlType::CheckBox, 16, y, 190, 20, Sjis(kStockNames[i])));
        c.push_back(C(kSys3Stock[i].reset, CtrlType::CheckBox, 210, y, 134, 20, Sjis("死亡後にリセット")));
    }
    c.push_back(C(kStatic, CtrlType::Static, 16, 546, 328, 48,
                  Sjis("☆「死亡後にリセット」なら、主人公が死亡したとき\n"
                       "次のプレイではステージデータの(主人公の)設定が\n適用される。")));
    // sound effects, middle
    c.push_back(C(kStatic, CtrlType::GroupBox, 356, 4, 430, 470, Sjis("効果音")));
    // The text, browse and play ids of one row belong to the same sound index. For 17 sounds the
    // last row is at 22 + 16 * 26 = 438 and ends at 460, inside the box that ends at 474.
    for (size_t i = 0; i < std::size(kSys3Sounds); ++i) {
        const int y = 22 + static_cast<int>(i) * 26;
        c.push_back(C(kStatic, CtrlType::Static, 364, y + 3, 110, 18, Sjis(kSoundNames[i])));
        c.push_back(C(kSys3Sounds[i].text, CtrlType::Edit, 476, y, 190, 22));
        c.push_back(C(kSys3Sounds[i].browse, CtrlType::Button, 670, y, 54, 22, Sjis("参照")));
        c.push_back(C(kSys3Sounds[i].play, CtrlType::Button, 726, y, 54, 22, Sjis("再生")));
    }
    // music, under the sounds
    c.push_back(C(kStatic, CtrlType::GroupBox, 356, 480, 430, 116, "BGM"));
    // The fourth row is at 496 + 3 * 25 = 571 and its combo ends at 595, one short of the bottom
    // of the group box.
    for (size_t i = 0; i < std::size(kSys3Bgms); ++i) {
        const int y = 496 + static_cast<int>(i) * 25;
        c.push_back(C(kStatic, CtrlType::Static, 364, y + 3, 80, 18, Sjis(kBgmNames[i])));
        c.push_back(C(kSys3Bgms[i].combo, CtrlType::ComboBox, 446, y, 190, 24));
        c.push_back(C(kSys3Bgms[i].play, CtrlType::Button, 640, y, 54, 22, Sjis("再生")));
        c.push_back(C(kSys3Bgms[i].loop, CtrlType::CheckBox, 698, y, 86, 22, Sjis("ループ再生")));
    }
    // bitmap format, right
    c.push_back(C(kStatic, CtrlType::GroupBox, 794, 4, 300, 250, Sjis("ビットマップの形式")));
    c.push_back(C(kStatic, CtrlType::Static, 802, 22, 284, 18, Sjis("（設定反映にはエディターの再起動が必要）")));
    c.push_back(C(kStatic, CtrlType::Static, 802, 46, 120, 18, Sjis("ビットマップの色数")));
    c.push_back(C(kSys3BitmapMode, CtrlType::ComboBox, 802, 66, 284, 24));
    c.push_back(C(kStatic, CtrlType::Static, 802, 100, 284, 18, Sjis("1677万色(24bit)時の透過色(R,G,B)")));
    // Red, green and blue in that order. The edits are at x = 802, 892 and 982, each with its spin
    // 60 further right.
    for (size_t i = 0; i < 3; ++i) {
        const int x = 802 + static_cast<int>(i) * 90;
        c.push_back(C(kSys3TransColour[i], CtrlType::Edit, x, 120, 60, 22, "", ES_RIGHT));
        c.push_back(C(kSys3TransColourSpin[i], CtrlType::UpDown, x + 60, 120, 16, 22, "", kSpin));
    }
    c.push_back(C(kStatic, CtrlType::Static, 802, 150, 284, 96,
                  Sjis("※透過色を(0,177,0)以外にする場合は、\n「bmp\\plt\\Palette.bmp」の座標(0,0)と(0,8)の\n"
                       "ピクセルをその色で塗ること。")));
}

// ---- page 4

const char* const kStatusNames[cSystemData::kStatusItemCount] = {"ワールドスコア", "スコア", "HP", "SP", "残り人数"};
const char* const kTitleMenuLabels[cSystemData::kTitleMenuCount] = {
    "はじめから → ", "つづきから → ", "チャレンジ → ", "フリー → ", "リプレイ → ", "オプション → ", "しゅうりょう → ",
};
const char* const kMapMenuLabels[cSystemData::kMapMenuCount] = {"セーブ → ", "オートセーブ → ", "もどる → ",
                                                                 "タイトルへ → "};
const char* const kOptionMenuLabels[cSystemData::kOptionMenuCount] = {
    "カラー → ", "BGM → ", "SE → ", "ランキング登録 → ", "ランキング登録名 → ", "もどる → ",
};

// N is deduced from both the rows and the labels, so a menu whose two tables differ in length does
// not compile.
template <size_t N>
void AddMenu(DialogTemplate& page, const char* group, const SysMenuRow (&rows)[N], const char* const (&labels)[N], int x,
             int y, int labelWidth)
{
    auto& c = page.controls;
    // The width is a margin of 8, the label, the edit of 108 and another 8. Seven title rows give
    // a height of 22 + 7 * 25 = 197, so from y = 192 the box ends at 389, just above the title
    // image check box at 392. Four map rows end at 314, above the ranking box at 318.
    c.push_back(C(kStatic, CtrlType::GroupBox, x, y, labelWidth + 124, 22 + static_cast<int>(N) * 25, Sjis(group)));
    for (size_t i = 0; i < N; ++i) {
        const int row = y + 18 + static_cast<int>(i) * 25;
        c.push_back(C(rows[i].check, CtrlType::CheckBox, x + 8, row, labelWidth, 22, Sjis(labels[i])));
        c.push_back(C(rows[i].text, CtrlType::Edit, x + 8 + labelWidth, row, 108, 22));
    }
}

void AddPage4(DialogTemplate& page)
{
    auto& c = page.controls;
    c.push_back(C(kStatic, CtrlType::GroupBox, 8, 4, 784, 180, Sjis("ステータスウインドウ")));
    // Five rows of 26 put the last one at y = 126, ending at 148, above the two notes at 156.
    for (size_t i = 0; i < std::size(kSys4Status); ++i) {
        const SysStatusRow& row = kSys4Status[i];
        const int y = 22 + static_cast<int>(i) * 26;
        c.push_back(C(kStatic, CtrlType::Static, 16, y + 3, 100, 18, Sjis(kStatusNames[i])));
        c.push_back(C(row.show, CtrlType::CheckBox, 118, y, 60, 22, Sjis("表示")));
        c.push_back(C(row.symbol, CtrlType::CheckBox, 180, y, 130, 22, Sjis("シンボルを表示")));
        c.push_back(C(kStatic, CtrlType::Static, 312, y + 3, 40, 18, Sjis("文字")));
        c.push_back(C(row.text, CtrlType::Edit, 352, y, 80, 22));
        // An id of 0 means that the row lacks the control. A row has either a digits edit or the
        // number check box with threshold and unit. The constructor and AttachPage test digits and
        // number separately, so a row of kSys4Status must set exactly one of them.
        if (row.digits) {
            c.push_back(C(kStatic, CtrlType::Static, 444, y + 3, 70, 18, Sjis("最大桁数")));
            c.push_back(C(row.digits, CtrlType::Edit, 514, y, 40, 22, "", ES_RIGHT));
            c.push_back(C(row.digitsSpin, CtrlType::UpDown, 554, y, 16, 22, "", kSpin));
        } else {
            c.push_back(C(row.number, CtrlType::CheckBox, 444, y, 100, 22, Sjis("数値を表示")));
            // Row 2 is HP in kStatusNames, and the other row that gets here is SP; reordering the
            // status rows means changing this index. The text is already Shift-JIS and skips
            // Sjis().
            c.push_back(C(kStatic, CtrlType::Static, 548, y + 3, 40, 18, i == 2 ? "HP\x82\xAA" : "SP\x82\xAA"));
            c.push_back(C(row.threshold, CtrlType::Edit, 588, y, 70, 22, "", ES_RIGHT));
            c.push_back(C(row.thresholdSpin, CtrlType::UpDown, 658, y, 16, 22, "", kSpin));
            c.push_back(C(row.unit, CtrlType::ComboBox, 678, y, 50, 24));
            c.push_back(C(kStatic, CtrlType::Static, 732, y + 3, 50, 18, Sjis("以下")));
        }
    }
    c.push_back(C(kStatic, CtrlType::Static, 16, 156, 380, 18, Sjis("※文字数や最大桁数を上げ過ぎるとウインドウからはみ出ます")));
    c.push_back(C(kStatic, CtrlType::Static, 444, 156, 340, 18, Sjis("HPとSPのバーの色が変わる条件  ※主人公敵共通")));

    AddMenu(page, "タイトルメニュー", kSys4TitleMenu, kTitleMenuLabels, 8, 192, 128);
    c.push_back(C(kSys4TitleImage, CtrlType::CheckBox, 16, 392, 240, 22, Sjis("タイトル画面では画像を表示")));
    c.push_back(C(kStatic, CtrlType::Static, 16, 416, 240, 18, Sjis("画像のパスは「bmp\\GameMode.bmp」")));
    AddMenu(page, "ワールドマップメニュー", kSys4MapMenu, kMapMenuLabels, 268, 192, 128);
    AddMenu(page, "オプションメニュー", kSys4OptionMenu, kOptionMenuLabels, 528, 192, 148);
    c.push_back(C(kStatic, CtrlType::Static, 536, 364, 256, 18, Sjis("※画面が256色(8bit)の環境でのみ有効")));
    c.push_back(C(kStatic, CtrlType::GroupBox, 268, 318, 252, 130, Sjis("「ランキング登録」の種類")));
    // Drawn inside the box above, from 338 downwards in steps of 26.
    for (size_t i = 0; i < std::size(kSys4RankingKinds); ++i)
        c.push_back(C(kSys4RankingKinds[i], CtrlType::Edit, 276, 338 + static_cast<int>(i) * 26, 236, 22));
}

// Binds one menu to the first N entries that checks and texts point at; the caller moves both
// pointers on afterwards. The binds take the addresses of elements in the working copy's vector,
// so that vector must not be resized while the page is in use.
template <size_t N>
void BindMenu(SysCheckEntry* checks, SysTextEntry* texts, const SysMenuRow (&rows)[N],
              CheckedVector<cSysMenuItem>& menu)
{
    for (size_t i = 0; i < N; ++i) {
        cSysMenuItem& item = menu.CheckedAt(static_cast<int32_t>(i));
        checks[i].m_Bind.Set(rows[i].check, &item.m_bEnabled);
        texts[i].m_Bind.Set(rows[i].text, &item.m_strText, 8, 1);
    }
}

}  // namespace

void RegisterSystemPageTemplates()
{
    // Registers once per program run. A second pass would also make Sjis() store another copy of
    // each label, as it never frees or reuses one.
    static bool done = false;
    if (done)
        return;
    done = true;
    DialogTemplate one = PageTemplate(IDD_SYSTEM1, "1", 790, 550);
    AddPage1(one);
    RegisterDialogTemplate(one);
    // The widest page: its right-hand group box reaches 794 + 300 = 1094.
    DialogTemplate three = PageTemplate(IDD_SYSTEM3, "3", 1100, 600);
    AddPage3(three);
    RegisterDialogTemplate(three);
    DialogTemplate four = PageTemplate(IDD_SYSTEM4, "4", 800, 460);
    AddPage4(four);
    RegisterDialogTemplate(four);
}

// ---- page 1

cPageSystem1::cPageSystem1(cWindowRegistry* registry, cSheetSystem* sheet)
    : cPageSystemBase(IDD_SYSTEM1, registry, sheet)
{
    // The binds below point straight into the sheet's working copy, so the sheet must outlive the
    // page. The project's own data stays untouched until the sheet applies the copy.
    cSystemData& data = sheet->m_Work;
    m_cgTitle.m_Bind.Set(kSys1Title, &data.m_strTitle, 30, 1);
    m_cgFont.m_Bind.Set(kSys1Font, &data.m_nFontIndex, FontNameTable, 0);
    // The lower limit of 1 keeps a score of zero per extra life out of the data.
    m_cgScorePer1Up.m_Bind.Set(kSys1ScorePer1Up, &data.m_nScorePer1Up, 1, 999999, kSys1ScorePer1UpSpin, 1);
    m_cgInvincibleSpeed.m_Bind.Set(kSys1InvincibleSpeed, &data.m_nInvincibleSpeed, 1, 32, kSys1InvincibleSpeedSpin, 1);
    // Stops the build when a row is added to or removed from the table without adjusting
    // kFlagCount, which sizes m_cgChecks.
    static_assert(std::size(kPage1Flags) == kFlagCount);
    for (size_t i = 0; i < kFlagCount; ++i)
        m_cgChecks[i].m_Bind.Set(kPage1Flags[i].id, &(data.*kPage1Flags[i].field));
    // The picture has no field behind it; its bind holds just the id and the size, and
    // DrawFontSample supplies the contents.
    m_cgSample.m_Bind.Set(kSys1FontPreview, kSampleWidth, kSampleHeight);
}

// Ties the entries bound in the constructor to the page's controls. An entry added there must be
// added here as well.
void cPageSystem1::AttachPage()
{
    AttachCtrl(this, m_cgTitle);
    AttachCtrl(this, m_cgFont);
    AttachCtrl(this, m_cgScorePer1Up);
    AttachCtrl(this, m_cgInvincibleSpeed);
    for (SysCheckEntry& flag : m_cgChecks)
        AttachCtrl(this, flag);
    m_cgSample.m_Ctrl.Attach(this, m_cgSample.m_Bind);
}

void cPageSystem1::OnInitDialog()
{
    // Comes first, because the rules and the sample below work on the page's controls.
    cPageSystemBase::OnInitDialog();
    ApplyRules();
    DrawFontSample();
}

void cPageSystem1::OnCtrlChanged(uint16_t id)
{
    // Runs after a change to any control, since one value can decide whether others are enabled.
    // The sample depends on the font alone and is redrawn just for that.
    ApplyRules();
    if (id == kSys1Font)
        DrawFontSample();
}

void cPageSystem1::DrawFontSample()
{
    cCtrlPicture& picture = m_cgSample.m_Ctrl;
    // Without a window or a back bitmap there is nothing to draw on, so the call does nothing.
    if (!picture.m_hWnd || picture.m_bmpBack.IsEmpty())
        return;
    // Clears the previous face's text; the new text is drawn with a transparent background and
    // would otherwise lie over it.
    picture.m_bmpBack.Fill(0, 0, 0);
    // The face comes from the font index in the working copy, not from the combo itself, so the
    // index must be up to date before this call.
    picture.m_bmpBack.CreateFont(FontFaceName(m_pSystemSheet->m_Work.m_nFontIndex), 0, 16);
    // Static because Sjis() stores a new string at each call, and the sample is drawn again at
    // each change of font.
    static const char* const text = Sjis(kSampleText);
    picture.m_bmpBack.DrawText(0, 1, text, Rgb(255, 255, 255), TRANSPARENT);
    picture.Present();
}

// ---- page 3

cPageSystem3::cPageSystem3(cWindowRegistry* registry, cSheetSystem* sheet)
    : cPageSystemBase(IDD_SYSTEM3, registry, sheet)
{
    cSystemData& data = sheet->m_Work;
    // Both check boxes of a row use the same index, one in m_CarryOver and one in m_ResetOnDeath.
    for (int32_t i = 0; i < cSystemData::kCarryOverCount; ++i) {
        m_cgKept[i].m_Bind.Set(kSys3Stock[i].kept, &data.m_CarryOver.CheckedAt(i));
        m_cgReset[i].m_Bind.Set(kSys3Stock[i].reset, &data.m_ResetOnDeath.CheckedAt(i));
    }
    m_cgBitmapMode.m_Bind.Set(kSys3BitmapMode, &data.m_nBitmapMode, BitmapModeNames, 0);
    // The order must follow the edits in kSys3TransColour. The limits are written as uint8_t to
    // match the type of the fields, and cover the whole range from 0 to 255.
    uint8_t* colour[3] = {&data.m_byTransR, &data.m_byTransG, &data.m_byTransB};
    for (size_t c = 0; c < 3; ++c)
        m_cgTransColour[c].m_Bind.Set(kSys3TransColour[c], colour[c], uint8_t{0}, uint8_t{255},
                                      kSys3TransColourSpin[c], uint8_t{1});
    for (int32_t i = 0; i < cSystemData::kSoundFileCount; ++i)
        m_cgSounds[i].m_Bind.Set(kSys3Sounds[i].text, &data.m_SoundFiles.CheckedAt(i), kSoundPathBytes, 0);

    // "なし" and then one row per database entry, so that the row is the BGM number
    static const char* const kNone = Sjis("なし");
    // The names are read here and not again, so the sheet must have its media set before this page
    // is constructed. With no list or an empty one the combos offer just the "none" row.
    if (const CheckedVector<cEdBgm>* bgms = sheet->Bgms(); bgms && !bgms->empty())
        MakeDbNameList(m_BgmNames, *bgms, kNone, 0, 3, 0);
    else
        m_BgmNames = {kNone};
    // The four combos share m_BgmNames by address. It is a member so that it lives as long as they
    // do, and it is filled before this loop.
    for (int32_t i = 0; i < cSystemData::kBgmNumberCount; ++i) {
        m_cgBgms[i].m_Bind.Set(kSys3Bgms[i].combo, &data.m_BgmNumbers.CheckedAt(i), &m_BgmNames, 0);
        m_cgLoops[i].m_Bind.Set(kSys3Bgms[i].loop, &data.m_BgmLoop.CheckedAt(i));
    }
}

void cPageSystem3::AttachPage()
{
    for (int32_t i = 0; i < cSystemData::kCarryOverCount; ++i) {
        AttachCtrl(this, m_cgKept[i]);
        AttachCtrl(this, m_cgReset[i]);
    }
    AttachCtrl(this, m_cgBitmapMode);
    for (SysByteValEntry& colour : m_cgTransColour)
        AttachCtrl(this, colour);
    for (SysTextEntry& sound : m_cgSounds)
        AttachCtrl(this, sound);
    for (int32_t i = 0; i < cSystemData::kBgmNumberCount; ++i) {
        AttachCtrl(this, m_cgBgms[i]);
        AttachCtrl(this, m_cgLoops[i]);
    }
}

void cPageSystem3::OnInitDialog()
{
    cPageSystemBase::OnInitDialog();
    ApplyRules();
}

void cPageSystem3::OnCtrlChanged(uint16_t)
{
    // The id is not needed: the rules are applied to the whole page whichever control changed.
    ApplyRules();
}

void cPageSystem3::OnOwnCommand(WPARAM wParam, LPARAM)
{
    // The high word is the notification code; anything but a click on a button is dropped before
    // the ids are compared.
    if (HiWord(wParam) != BN_CLICKED)
        return;
    const uint16_t id = LoWord(wParam);
    // The browse and play buttons have no entry of their own, so they are found by id. The row's
    // index then selects both the edit and the file in the working copy.
    for (size_t i = 0; i < std::size(kSys3Sounds); ++i) {
        if (id == kSys3Sounds[i].browse)
            BrowseSound(i);
        else if (id == kSys3Sounds[i].play)
            PlaySound(i);
    }
    for (size_t i = 0; i < std::size(kSys3Bgms); ++i)
        if (id == kSys3Bgms[i].play)
            PlayBgm(i);
}

// The checks run from left to right and stop at the first failure: the dialog gave no file, the
// path could not be made relative, or the relative path is too long. In each case the edit and the
// working copy keep their old value, as just the local path was changed.
void cPageSystem3::BrowseSound(size_t i)
{
    std::string path;
    if (!OpenFileDialog(m_hWnd, path, kWaveFilter, "wave\\", "\x8C\xF8\x89\xCA\x89\xB9\x82\xCC\x91I\x91\xF0",  // 効果音の選択
                        "wav", 0) ||
        !MakeRelativePath(path) || !ChosenPathFits(m_hWnd, path, kSoundPathBytes - 1))
        return;
    m_cgSounds[i].m_Ctrl.SetText(path);
    // Copies the new text into the working copy at once, so that it does not depend on a later
    // edit event.
    m_cgSounds[i].m_Ctrl.CtrlToData();
}

bool cPageSystem3::PlaySound(size_t i)
{
    // Takes over what the edit shows now, so the preview plays the name just typed even before
    // Apply.
    m_cgSounds[i].m_Ctrl.CtrlToData();
    const std::string& file = m_pSystemSheet->m_Work.m_SoundFiles.CheckedAt(static_cast<int32_t>(i));
    // No file chosen counts as nothing to play: false without a message, unlike the failure below.
    if (file.empty())
        return false;
    MciSoundSet* sounds = m_pSystemSheet->Sounds();
    char name[kMaxPath + 8] = {};
    // std::string::copy adds no terminator. The buffer starts zeroed and at most kMaxPath - 1
    // characters are copied, so the name always ends in a NUL; a longer one is cut.
    file.copy(name, kMaxPath - 1);
    // A sheet without a sound player falls through to the same message as a file that fails to
    // play.
    if (sounds && MciPlayFile(MciNotify(), *sounds, 0, name, 0))
        return true;
    ErrMesBoxToF(m_hWnd, "%s", kPlayFailed);
    return false;
}

bool cPageSystem3::PlayBgm(size_t i)
{
    // As with the sounds, the combo's current row is stored first, and the number is then read
    // from the working copy.
    m_cgBgms[i].m_Ctrl.CtrlToData();
    const int32_t number = m_pSystemSheet->m_Work.m_BgmNumbers.CheckedAt(static_cast<int32_t>(i));
    const CheckedVector<cEdBgm>* bgms = m_pSystemSheet->Bgms();
    // Must come before the list is indexed with the number. A missing list or a number that cannot
    // be played ends quietly, without a message.
    if (!bgms || !SystemBgmPlayable(number, bgms->size()))
        return false;
    cBgmManager* music = m_pSystemSheet->Music();
    const std::string& file = (*bgms)[static_cast<size_t>(number)].m_strFileName;
    // The file has to be set before Play, and && skips Play when that fails. No music player, a
    // refused file and a failed start all lead to the message below.
    if (music && music->SetFile(0, file.c_str()) && music->Play(0, 0, 1, 1))
        return true;
    ErrMesBoxToF(m_hWnd, "%s", kPlayFailed);
    return false;
}

// ---- page 4

cPageSystem4::cPageSystem4(cWindowRegistry* registry, cSheetSystem* sheet)
    : cPageSystemBase(IDD_SYSTEM4, registry, sheet)
{
    cSystemData& data = sheet->m_Work;
    for (size_t i = 0; i < kItems; ++i) {
        const SysStatusRow& row = kSys4Status[i];
        // A reference into the working copy; the binds below keep the addresses of its fields.
        cSysStatusItem& item = data.m_StatusItems.CheckedAt(static_cast<int32_t>(i));
        m_cgShow[i].m_Bind.Set(row.show, &item.m_bShow);
        m_cgSymbol[i].m_Bind.Set(row.symbol, &item.m_bSymbol);
        m_cgLabel[i].m_Bind.Set(row.text, &item.m_strLabel, 5, 1);
        // The upper limit comes from the row, so each item can allow its own number of digits.
        if (row.digits)
            m_cgDigits[i].m_Bind.Set(row.digits, &item.m_nDigits, 1, row.maxDigits, row.digitsSpin, 1);
        if (row.number) {
            m_cgNumber[i].m_Bind.Set(row.number, &item.m_bShowNumber);
            m_cgThreshold[i].m_Bind.Set(row.threshold, &item.m_nLowThreshold, 0, 999999, row.thresholdSpin, 1);
            m_cgUnit[i].m_Bind.Set(row.unit, &item.m_nLowUnit, UnitNames(), 0);
        }
    }
    m_cgTitleImage.m_Bind.Set(kSys4TitleImage, &data.m_bTitleImage);
    // The three menus share these two arrays, and the pointers mark the next free slot. With 7, 4
    // and 6 items, the title menu takes slots 0 to 6, the map menu 7 to 10 and the option menu 11
    // to 16. Each step must equal the length of the menu just bound, or entries would be bound
    // twice or left out.
    SysCheckEntry* checks = m_cgMenuChecks;
    SysTextEntry* texts = m_cgMenuTexts;
    BindMenu(checks, texts, kSys4TitleMenu, data.m_TitleMenu);
    checks += cSystemData::kTitleMenuCount;
    texts += cSystemData::kTitleMenuCount;
    BindMenu(checks, texts, kSys4MapMenu, data.m_MapMenu);
    checks += cSystemData::kMapMenuCount;
    texts += cSystemData::kMapMenuCount;
    BindMenu(checks, texts, kSys4OptionMenu, data.m_OptionMenu);
    for (int32_t i = 0; i < cSystemData::kRankingKindCount; ++i)
        m_cgRankingKinds[i].m_Bind.Set(kSys4RankingKinds[i], &data.m_RankingKinds.CheckedAt(i), 16, 1);
}

void cPageSystem4::AttachPage()
{
    for (size_t i = 0; i < kItems; ++i) {
        AttachCtrl(this, m_cgShow[i]);
        AttachCtrl(this, m_cgSymbol[i]);
        AttachCtrl(this, m_cgLabel[i]);
        // The same tests as in the constructor: entries whose controls the row lacks were never
        // bound and must not be attached.
        if (kSys4Status[i].digits)
            AttachCtrl(this, m_cgDigits[i]);
        if (kSys4Status[i].number) {
            AttachCtrl(this, m_cgNumber[i]);
            AttachCtrl(this, m_cgThreshold[i]);
            AttachCtrl(this, m_cgUnit[i]);
        }
    }
    AttachCtrl(this, m_cgTitleImage);
    // One loop serves all three menus, because the constructor filled the slots without gaps.
    for (size_t i = 0; i < kMenuRows; ++i) {
        AttachCtrl(this, m_cgMenuChecks[i]);
        AttachCtrl(this, m_cgMenuTexts[i]);
    }
    for (SysTextEntry& kind : m_cgRankingKinds)
        AttachCtrl(this, kind);
}

void cPageSystem4::OnInitDialog()
{
    cPageSystemBase::OnInitDialog();
    ApplyRules();
}

void cPageSystem4::OnCtrlChanged(uint16_t)
{
    ApplyRules();
}
