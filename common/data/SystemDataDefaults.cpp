/*
 * Gives cSystemData its starting state: the Shift-JIS tables of fixed texts, and Reset, which
 * copies them into the record together with the default settings. Reset lets the base class clear
 * the record, then sets the fields that start with another value and fills the lists to their full
 * size. An entry is known by its position alone, so the order of a table, the constants in
 * SystemData.h and the numbers used as positions in Reset have to change together. The bytes are
 * written as escapes, which keeps them independent of the encoding of the source; the comment
 * beside each shows the same text in readable form.
 */
#include "data/SystemData.h"

#include <iterator>

// Default settings and texts of the game screens.

namespace {

// N is deduced from the table, so a menu gets exactly one item per table entry, each enabled.
template <size_t N>
void SetMenu(CheckedVector<cSysMenuItem>& menu, const char* const (&texts)[N])
{
    // Without this a second Reset would append the items to those already there.
    menu.clear();
    for (const char* text : texts)
        menu.emplace_back(1, text);
}

} // namespace

// Some wordings occur more than once: positions 11, 13 and 18 read the same, as do 2 and 5, and 21
// and 22. They are separate entries, and merging two would shift the position of all that follow.
// When kTextCount grows, a text has to be added here as well, since a slot without one would be a
// null pointer, from which Reset cannot build a string.
const char* const cSystemData::kDefaultTexts[cSystemData::kTextCount] = {
    "\x83\x8F\x81\x5B\x83\x8B\x83\x68",  // ワールド
    "\x83\x58\x83\x65\x81\x5B\x83\x57",  // ステージ
    "\x83\x58\x83\x52\x83\x41",  // スコア
    "\x83\x6E\x83\x43\x83\x58\x83\x52\x83\x41",  // ハイスコア
    "\x83\x67\x81\x5B\x83\x5E\x83\x8B\x83\x58\x83\x52\x83\x41",  // トータルスコア
    "\x83\x58\x83\x52\x83\x41",  // スコア
    "\x8E\x63\x82\xE8\x8E\x9E\x8A\xD4",  // 残り時間
    "\x83\x4E\x83\x8A\x83\x41\x8E\x9E\x8A\xD4",  // クリア時間
    "\x8E\x63\x82\xE8HP",  // 残りHP
    "\x8E\x63\x82\xE8SP",  // 残りSP
    "\x83\x58\x83\x65\x81\x5B\x83\x57\x82\xC9\x92\xA7\x82\xDE",  // ステージに挑む
    "\x82\xE2\x82\xC1\x82\xCF\x82\xE8\x82\xE2\x82\xDF\x82\xE9",  // やっぱりやめる
    "\x83\x5A\x81\x5B\x83\x75\x82\xB7\x82\xE9",  // セーブする
    "\x82\xE2\x82\xC1\x82\xCF\x82\xE8\x82\xE2\x82\xDF\x82\xE9",  // やっぱりやめる
    "\x83\x49\x81\x5B\x83\x67\x83\x5A\x81\x5B\x83\x75\x82\x6E\x82\x6D",  // オートセーブＯＮ
    "\x83\x49\x81\x5B\x83\x67\x83\x5A\x81\x5B\x83\x75\x82\x6E\x82\x65\x82\x65",  // オートセーブＯＦＦ
    "\x95\xDB\x91\xB6\x90\xE6\x82\xAA\x95\x73\x96\xBE\x82\xC5\x82\xB7\x81\x49\x88\xEA\x93\x78\x82\xCD\x81\x75\x83\x5A\x81\x5B\x83\x75\x81\x76\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81\x49",  // 保存先が不明です！一度は「セーブ」して下さい！
    "\x83\x5E\x83\x43\x83\x67\x83\x8B\x82\xD6\x96\xDF\x82\xE9",  // タイトルへ戻る
    "\x82\xE2\x82\xC1\x82\xCF\x82\xE8\x82\xE2\x82\xDF\x82\xE9",  // やっぱりやめる
    "\x82\xB5\x82\xE3\x82\xA4\x82\xE8\x82\xE5\x82\xA4",  // しゅうりょう
    "\x82\xC2\x82\xC3\x82\xAF\x82\xE9",  // つづける
    "\x83\x8A\x83\x67\x83\x89\x83\x43",  // リトライ
    "\x83\x8A\x83\x67\x83\x89\x83\x43",  // リトライ
    "\x83\x7D\x83\x62\x83\x76\x82\xD6\x96\xDF\x82\xE9",  // マップへ戻る
    "V\x83\x4C\x81\x5B\x82\xC5\x83\x57\x83\x83\x83\x93\x83\x8B\x82\xCC\x90\xD8\x82\xE8\x91\xD6\x82\xA6",  // Vキーでジャンルの切り替え
    "\x83\x58\x83\x79\x81\x5B\x83\x58\x83\x4C\x81\x5B\x82\xC5\x83\x5E\x83\x43\x83\x67\x83\x8B\x82\xD6\x96\xDF\x82\xE9",  // スペースキーでタイトルへ戻る
    "\x83\x58\x83\x79\x81\x5B\x83\x58\x83\x4C\x81\x5B\x82\xC5\x8F\x49\x97\xB9",  // スペースキーで終了
    "F3\x83\x4C\x81\x5B\x82\xC5\x83\x89\x83\x93\x83\x4C\x83\x93\x83\x4F\x82\xD6\x93\x6F\x98\x5E",  // F3キーでランキングへ登録
};

const char* const cSystemData::kDefaultTitleMenu[cSystemData::kTitleMenuCount] = {
    "\x82\xCD\x82\xB6\x82\xDF\x82\xA9\x82\xE7",  // はじめから
    "\x82\xC2\x82\xC3\x82\xAB\x82\xA9\x82\xE7",  // つづきから
    "\x83\x60\x83\x83\x83\x8C\x83\x93\x83\x57",  // チャレンジ
    "\x83\x74\x83\x8A\x81\x5B",  // フリー
    "\x83\x8A\x83\x76\x83\x8C\x83\x43",  // リプレイ
    "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93",  // オプション
    "\x82\xB5\x82\xE3\x82\xA4\x82\xE8\x82\xE5\x82\xA4",  // しゅうりょう
};

const char* const cSystemData::kDefaultMapMenu[cSystemData::kMapMenuCount] = {
    "\x83\x5A\x81\x5B\x83\x75",  // セーブ
    "\x83\x49\x81\x5B\x83\x67\x83\x5A\x81\x5B\x83\x75",  // オートセーブ
    "\x82\xE0\x82\xC7\x82\xE9",  // もどる
    "\x83\x5E\x83\x43\x83\x67\x83\x8B\x82\xD6",  // タイトルへ
};

const char* const cSystemData::kDefaultOptionMenu[cSystemData::kOptionMenuCount] = {
    "\x83\x4A\x83\x89\x81\x5B",  // カラー
    "BGM",
    "SE",
    "\x83\x89\x83\x93\x83\x4C\x83\x93\x83\x4F\x93\x6F\x98\x5E",  // ランキング登録
    "\x83\x89\x83\x93\x83\x4C\x83\x93\x83\x4F\x93\x6F\x98\x5E\x96\xBC",  // ランキング登録名
    "\x82\xE0\x82\xC7\x82\xE9",  // もどる
};

// Two choices combined: positions 0 and 1 register by hand, 2 and 3 automatically; at 0 and 2 the
// player's name is typed in, at 1 and 3 it is fixed.
const char* const cSystemData::kDefaultRankingKinds[cSystemData::kRankingKindCount] = {
    "\x8E\xE8\x93\xAE\x93\x6F\x98\x5E\x81\x69\x93\x6F\x98\x5E\x96\xBC\x93\xFC\x97\xCD\x81\x6A",  // 手動登録（登録名入力）
    "\x8E\xE8\x93\xAE\x93\x6F\x98\x5E\x81\x69\x93\x6F\x98\x5E\x96\xBC\x8C\xC5\x92\xE8\x81\x6A",  // 手動登録（登録名固定）
    "\x8E\xA9\x93\xAE\x93\x6F\x98\x5E\x81\x69\x93\x6F\x98\x5E\x96\xBC\x93\xFC\x97\xCD\x81\x6A",  // 自動登録（登録名入力）
    "\x8E\xA9\x93\xAE\x93\x6F\x98\x5E\x81\x69\x93\x6F\x98\x5E\x96\xBC\x8C\xC5\x92\xE8\x81\x6A",  // 自動登録（登録名固定）
};

const char* const cSystemData::kDefaultStatusLabels[cSystemData::kStatusItemCount] = {
    "\x83\x58\x83\x52\x83\x41",  // スコア
    "\x83\x58\x83\x52\x83\x41",  // スコア
    "HP",
    "SP",
    "\x90\x6C",  // 人
};

void cSystemData::Reset()
{
    // Comes first so that the assignments below have the last word. Fields not named in this
    // method, such as m_bStageClear1Up or m_nBitmapMode, keep what the base class leaves in them.
    DataRecord::Reset();

    m_nScorePer1Up = 100;
    m_bHideInPause = 1;
    m_bSymbolImages = 0;
    // The same index as kDefaultFontIndex in SystemDataHelpers.h, but written out as a number, so
    // a new default font has to be entered in both places.
    m_nFontIndex = 60;  // ＭＳ Ｐゴシック
    m_bReplaySaveKeys = 1;
    m_bTitleImage = 1;
    m_bStoryResetVars = 1;
    m_bChallengeResetVars = 1;
    m_bFreeResetVars = 1;
    m_bStoryPauseRetry = 1;
    m_bChallengePauseRetry = 1;
    m_nInvincibleSpeed = 16;

    // Graphic, animation set, maximum HP and SP, body-attack power and impact,
    // impact resistance, inertia and the actions carry over.
    m_CarryOver.assign(kCarryOverCount, 0);
    // The positions must stay below kCarryOverCount; the assign before has already made the list
    // that long and set the other entries to 0.
    for (int32_t position : {0, 1, 13, 14, 16, 17, 19, 20, 21})
        m_CarryOver[static_cast<size_t>(position)] = 1;
    // Remaining HP and SP return to the stage's own after a death.
    m_ResetOnDeath.assign(kCarryOverCount, 0);
    m_ResetOnDeath[11] = 1;
    m_ResetOnDeath[12] = 1;

    // By position: up to 4 digits for the world score, 3 for the score and 2 for the lives, while
    // HP and SP hold 0.
    static const int32_t kStatusDigits[kStatusItemCount] = {4, 3, 0, 0, 2};
    m_StatusItems.assign(kStatusItemCount, cSysStatusItem());
    for (size_t i = 0; i < m_StatusItems.size(); ++i) {
        cSysStatusItem& item = m_StatusItems[i];
        item.m_bShow = 1;
        item.m_nDigits = kStatusDigits[i];
        item.m_bSymbol = 1;
        item.m_strLabel = kDefaultStatusLabels[i];
    }

    // Story, challenge and free mode keep a ranking of every column; test play none.
    m_Rankings.assign(kGameModeCount, cSysRankingSet());
    for (size_t mode = 0; mode < m_Rankings.size(); ++mode) {
        uint8_t on = mode < 3 ? 1 : 0;
        m_Rankings[mode].m_bOn = on;
        // The list gets its five entries even where the ranking is off, so test play holds five
        // zeros rather than an empty list.
        m_Rankings[mode].m_Columns.assign(cSysRankingSet::kColumnCount, on);
    }

    SetMenu(m_TitleMenu, kDefaultTitleMenu);
    SetMenu(m_MapMenu, kDefaultMapMenu);
    SetMenu(m_OptionMenu, kDefaultOptionMenu);
    m_RankingKinds.assign(std::begin(kDefaultRankingKinds), std::end(kDefaultRankingKinds));

    m_bStoryShareLives = 1;
    m_bMapOnDeath = 1;
    m_bMapShowLives = 1;
    m_nChallengeWorlds = 40;
    m_bChallengeAllWorlds = 1;

    // In the order of the game modes: 5 lives for story, challenge and free, 99 for test play. A
    // new mode needs a number here, because this list is not sized from kGameModeCount.
    m_InitialLives.assign({5, 5, 5, 99});
    m_UnlimitedLives.assign(kGameModeCount, 1);

    m_bStoryShowHiScore = 1;
    m_bStoryShowTotal = 1;
    m_bChallengeShowHiScore = 1;
    m_bChallengeShowTotal = 1;

    m_Texts.assign(std::begin(kDefaultTexts), std::end(kDefaultTexts));
    m_SoundFiles.assign(kSoundFileCount, std::string());

    m_BgmNumbers.assign(kBgmNumberCount, 0);
    m_BgmLoop.assign(kBgmNumberCount, 1);

    // Fresh entries first, so a key set below keeps nothing of an earlier one: a number key has an
    // empty text, and the text key has the number 0.
    m_IniKeys.assign(kIniKeyCount, cSysIniKey());
    m_IniKeys[0].SetNumber("Direct3D", 2);
    m_IniKeys[1].SetNumber("WindowMode", 0);
    m_IniKeys[2].SetNumber("Bpp", 0);
    m_IniKeys[3].SetNumber("VSync", 2);
    m_IniKeys[4].SetNumber("D3D_FontCache", 0);
    m_IniKeys[5].SetNumber("DD_FontCache", 1);
    m_IniKeys[6].SetNumber("DD_VideoStretch", 0);
    m_IniKeys[7].SetNumber("ShowFps", 1);
    // The one text key of the table; SetText marks it with kind 1, the others get kind 0 from
    // SetNumber.
    m_IniKeys[8].SetText("FreeStage", "");
    m_IniKeys[9].SetNumber("English", 0);

    m_nD3DDepth = 0;  // 32 bits
    // The two depth indexes belong to different tables, so equal numbers need not mean equal
    // depths.
    m_nDDDepth = 2;   // 8 bits
}
