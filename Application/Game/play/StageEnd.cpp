/*
 * Closes a stage: adds up the totals, ranks the run, shows the clear banner and decides which
 * scene follows. EndStage prepares the state once, filling m_RankPos, m_RankValues and
 * m_bRankable. StateStageEnd then handles one frame per call until the banner is done and the
 * player presses on, or the stage moves on by itself. RegisterRanking uses the positions found by
 * EndStage and runs at most once per stage end, guarded by m_bRanked. StageResult comes last,
 * because it may load the next part over CurStage.
 */
#include "app/Ranking.h"
#include "data/StageLoader.h"
#include "draw/DrawContext.h"
#include "draw/Blit.h"
#include "draw/Distortion.h"
#include "draw/Font.h"
#include "framework/DataRecord.h"
#include "framework/FileProblem.h"
#include "framework/FormatString.h"
#include "data/SystemDataHelpers.h"
#include "globals/GameGlobals.h"
#include "input/InputDev.h"
#include "play/GameFonts.h"
#include "play/PlayHost.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"

#include <chrono>
#include <thread>

namespace {

constexpr int32_t kMaxLives = 99;
constexpr int32_t kNoticeFrames = 30;
constexpr int32_t kSoundDecide = 1;
constexpr int32_t kSoundStageEnd = 14;
constexpr int32_t kSoundExtraLife = 15;
constexpr int32_t kSoundRegistered = 16;
// The counter grows by 4 per frame, so the banner is whole after 25 frames and done after 50.
constexpr int32_t kBannerDone = 200;
constexpr int32_t kBannerWhole = 100;
constexpr int32_t kBannerStep = 4;
constexpr int32_t kWordSurface = 51;
constexpr int32_t kF3HintText = 27;
constexpr int32_t kResultPanelX = 336;
constexpr int32_t kResultPanelY = 224;
constexpr uint16_t kButton1 = 1;

enum NextScene : int32_t { kSceneTitle = 0, kSceneWorldMap = 1, kSceneChallenge = 3, kScenePlay = 4 };

// The five ranking values of the run, in table order.
void RankingValues(int32_t values[kRankingGenreCount])
{
    // These are running totals, so TallyStage must have added the current stage before they are
    // read.
    values[RANK_SCORE] = SaveData.m_nTotalScore;
    values[RANK_TIME_LEFT] = SaveData.m_nTimeLeftTotal;
    values[RANK_CLEAR_TIME] = SaveData.m_nClearTimeTotal;
    values[RANK_HP_LEFT] = SaveData.m_nHpLeftTotal;
    values[RANK_SP_LEFT] = SaveData.m_nSpLeftTotal;
}

// A table counts only when both the system data and the stage switch it on; a play kind or table
// outside the data counts as off.
bool TableEnabled(int32_t playKind, int32_t table)
{
    if (playKind < 0 || static_cast<size_t>(playKind) >= SystemData.m_Rankings.size())
        return false;
    const cSysRankingSet& set = SystemData.m_Rankings[static_cast<size_t>(playKind)];
    const bool system = set.m_bOn && static_cast<size_t>(table) < set.m_Columns.size() &&
                        set.m_Columns[static_cast<size_t>(table)] != 0;
    const bool stage = static_cast<size_t>(table) < CurStage.m_RankingFlags.size() &&
                       CurStage.m_RankingFlags[static_cast<size_t>(table)] != 0;
    return system && stage;
}

// Blocks the caller, looking again every millisecond, until the application is active.
void SleepWhileInactive(IPlayHost& host)
{
    while (!host.IsAppActive())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

void PlayScene::EndStage()
{
    IPlayHost& host = *g_pPlayHost;
    host.RequestSound(kSoundStageEnd);
    // The tally has to come before RankingValues below, or the ranking would miss this stage.
    TallyStage();
    m_bRanked = 0;
    m_bRankable = 0;
    // -1 stands for no place in a table, so the early returns below leave the run unranked.
    m_RankPos.assign(kRankingGenreCount, -1);
    m_RankValues.resize(kRankingGenreCount, 0);
    // Outside test play, a run is ranked only with the ranking flag on and after the last part of
    // a series. Test play skips both conditions.
    if (!host.IsTestPlay() && (!host.RankingFlag() || !IsLastPart(m_nNextStage)))
        return;
    int32_t values[kRankingGenreCount];
    RankingValues(values);
    for (int32_t i = 0; i < kRankingGenreCount; ++i)
        m_RankValues[static_cast<size_t>(i)] = values[i];
    // Started by the editor, the values are filled in but no positions are looked up.
    if (host.StartedByEditor())
        return;
    RankingSet& rankings = host.Rankings();
    for (int32_t i = 0; i < kRankingGenreCount; ++i) {
        if (!TableEnabled(host.PlayKind(), i) || static_cast<size_t>(i) >= rankings.m_Tables.size())
            continue;
        const int32_t position = rankings.m_Tables[static_cast<size_t>(i)].FindPosition(values[i]);
        m_RankPos[static_cast<size_t>(i)] = position;
        // One table with a place is enough to make the run rankable.
        if (position != -1)
            m_bRankable = 1;
    }
}

void PlayScene::TallyStage()
{
    // The total before this stage is kept so that GiveExtraLives can see which score steps were
    // passed.
    const int32_t oldTotal = SaveData.m_nTotalScore;
    SaveData.m_nTotalScore += SaveData.m_nStageScore;
    if (!m_bTimeOff)
        SaveData.m_nTimeLeftTotal += m_nTimeLeft;
    SaveData.m_nClearTimeTotal += m_nPlayTime;
    // Only the first player object counts towards the HP and SP totals.
    if (!Player.empty()) {
        SaveData.m_nHpLeftTotal += Player[0].m_nHp;
        SaveData.m_nSpLeftTotal += Player[0].m_nSp;
    }
    GiveExtraLives(oldTotal);
}

void PlayScene::GiveExtraLives(int32_t oldTotal)
{
    const int32_t perLife = SystemData.m_nScorePer1Up;
    // Besides the switches, this keeps a score step of 0 from reaching the divisions below.
    if (SaveData.m_nLives == kUnlimitedLives || !SystemData.m_bStageClear1Up || perLife == 0)
        return;
    IPlayHost& host = *g_pPlayHost;
    // Counts the multiples of perLife passed by this stage: with 1000 per life, going from 900 to
    // 2100 gives 2 - 0 = 2 lives. A total that did not pass a step gives none.
    const int32_t lives = SaveData.m_nTotalScore / perLife - oldTotal / perLife;
    for (int32_t k = 0; k < lives; ++k) {
        // At 99 lives the number stays put, but the sound and the notice still come.
        if (SaveData.m_nLives < kMaxLives)
            ++SaveData.m_nLives;
        host.RequestSound(kSoundExtraLife);
        const int32_t hero = Player.empty() ? 0 : Player[0].m_nId;
        // The symbol above the hero is shown for as long as the modal wait lasts, 30 frames. The
        // pop_back after the wait relies on this message still being the last one.
        m_Messages.emplace_back(kMessageSymbol, std::string(), 0, 0, 0, kAnchorAboveTarget, 0, 0, 0, 0, 0, 1,
                                kMessageTimed, kNoticeFrames, 1, hero, 0, 0, 0, 0, 0, 0, 0);
        m_Wait.Set(kWaitExtraLife, 0, kNoticeFrames, 0);
        RunModalWait(*this);
        m_Messages.pop_back();
        // A close request during the wait ends the loop, so no further notices hold up the
        // closing.
        if (m_bCloseRequest) {
            host.PostClose();
            return;
        }
        SleepWhileInactive(host);
    }
}

void PlayScene::StateStageEnd()
{
    IPlayHost& host = *g_pPlayHost;
    const bool automatic = CurStage.m_bSkipClearWait != 0;
    const int32_t rankingMode = OptionData.m_nRankEntry;
    // A stage that skips the clear wait reads neither the pause key, the replay keys nor F3.
    if (!automatic) {
        if (host.CheckPauseKey(*this)) {
            // With phase 0, the banner starts over when this state runs again. State 3 is the
            // pause.
            m_nPhase = 0;
            m_nState = 3;
            return;
        }
        host.CheckReplaySaveKeys();
        // Modes 0 and 1 register on F3 during the wait; modes 2 and 3 do it below when the player
        // presses on.
        if ((rankingMode == 0 || rankingMode == 1) && host.F3Pressed())
            RegisterRanking();
    }
    if (m_nPhase == 0) {
        m_nBannerCount = 0;
        m_nPhase = 1;
    }
    CheckedVector<cInputDev>& devices = host.InputDevices();
    // Without an input device nothing counts as pressed, and only an automatic stage gets past the
    // wait.
    cInputDev* device = devices.empty() ? nullptr : &devices.front();
    if (device) {
        device->PassPressOnce(0);
        device->ApplyRepeat();
    }

    const bool pressed = device && (device->m_wButtons & kButton1) != 0;
    // Button presses before the banner is done have no effect.
    if (m_nBannerCount >= kBannerDone && (automatic || pressed)) {
        if (!automatic) {
            // RegisterRanking plays its own sound, so the decide sound is only for leaving without
            // it.
            if (m_bRankable && (rankingMode == 2 || rankingMode == 3))
                RegisterRanking();
            else
                host.RequestSound(kSoundDecide);
        }
        // StageResult does more than choose: it can load a stage, update records and save.
        // Changing the state right after it keeps it to one call per stage end.
        host.SetNextScene(StageResult());
        m_nBannerCount = 0;
        m_nPhase = 0;
        m_nState = 7;
        return;
    }

    bool anyPosition = false;
    for (int32_t position : m_RankPos)
        anyPosition = anyPosition || position != -1;
    // The F3 hint appears only while F3 can still register something: there is a position, it is
    // not yet registered, and the mode is 0 or 1.
    if (automatic || m_bRanked || !anyPosition || rankingMode == 2 || rankingMode == 3) {
        host.DrawStage(*this, 1);
    } else {
        host.DrawStage(*this, 0);
        const std::string& hint = SystemData.m_Texts.CheckedAt(kF3HintText);
        // Centres the text on x 320 at 16 pixels a character: 10 characters start at 240.
        if (Font* font = GameFonts[kSmallFont])
            font->Draw(&BackBuffer, 320 - 8 * TextWidthChars(hint), 456, hint);
    }

    DDSURFACEDATA* word = UserSurface(kWordSurface);
    if (CurStage.m_bShowClear) {
        m_nBannerCount += kBannerStep;
        // The distortion shrinks from 96 on the first frame to 4 on the 24th; from 100 on, the
        // word is drawn plainly.
        if (word && m_nBannerCount < kBannerWhole)
            DDSplitBlt(&BackBuffer, 256, 192, 128, 32, 4, kBannerWhole - m_nBannerCount, word, 0, 64, 1, 0);
        else if (word)
            DDBlt(&BackBuffer, 256, 192, 128, 32, word, 0, 64, 1);
    } else {
        // Without a banner the wait is over at once, and the check above can pass on the next
        // call.
        m_nBannerCount = kBannerDone;
    }
    // The result panel waits for the banner, and an automatic stage leaves without it.
    if (m_nBannerCount >= kBannerDone && host.RankingFlag() && !automatic)
        DrawStageResult(&BackBuffer, kResultPanelX, kResultPanelY, m_RankPos, host.PlayKind(), host.IsTestPlay());
}

void PlayScene::RegisterRanking()
{
    IPlayHost& host = *g_pPlayHost;
    // Repeated calls, such as F3 pressed again, end here once the run is registered.
    if (!host.RankingFlag() || !m_bRankable || m_bRanked)
        return;
    const int32_t mode = OptionData.m_nRankEntry;
    // Modes 1 and 3 take the name from the options; the others ask for it, offering the last
    // entered name.
    if (mode == 1 || mode == 3) {
        m_strRankName = OptionData.m_strRankName;
    } else {
        m_strRankName = SaveData.m_strEntryName;
        if (!host.RequestNameEntry(m_strRankName)) {
            // The game closes from the name entry: the rankings stay as they were, and
            // the entry is not asked for again.
            m_bRanked = 1;
            return;
        }
        // Kept so that the next name entry starts from this name.
        SaveData.m_strEntryName = m_strRankName;
    }
    host.RequestSound(kSoundRegistered);
    RankingSet& rankings = host.Rankings();
    // Values go only into the tables where EndStage found a place; both sizes are checked because
    // the ranking set may hold fewer tables.
    for (size_t i = 0; i < rankings.m_Tables.size() && i < m_RankPos.size(); ++i)
        if (m_RankPos[i] != -1)
            rankings.m_Tables[i].Insert(m_strRankName, m_RankValues.CheckedAt(static_cast<int32_t>(i)));
    // The file is written after the inserts, so that it holds the new entries before the ranking
    // view opens.
    SaveRankingFile(rankings, host.PlayKind(), SaveData.m_strStage);
    m_bRanked = 1;
    RunModalLoop(thRanking, RankingViewThreadLoop, *this);
}

int PlayScene::NextPartPath(std::string& path, int32_t part)
{
    // The path is emptied first, so it stays empty whenever 0 is returned.
    path.clear();
    if (!SaveData.m_bMultiPart || part == 0 || SaveData.m_strStage.empty())
        return 0;
    // The last character of the stage name gives way to the part number: "Tower1" with part 2
    // becomes "Tower-2" plus the stage extension. The test above keeps an empty name from reaching
    // size() - 1.
    const std::string base = SaveData.m_strStage.substr(0, SaveData.m_strStage.size() - 1);
    const std::string name = FormatString("%s-%d.%s", base.c_str(), part, ExtensionTable[EXT_STAGE]);
    std::string found;
    if (!FindVersionedFile(found, name, ExtensionTable[EXT_STAGE]))
        return 0;
    path = found;
    return 1;
}

// A part is the last when no file is found for the one asked for, which also holds for part 0 and
// for stages outside a series.
int PlayScene::IsLastPart(int32_t part)
{
    std::string path;
    return NextPartPath(path, part) ? 0 : 1;
}

namespace {

// Loads the next part of the stage when it exists; true when it was loaded.
bool LoadNextPart(PlayScene& scene, int32_t part)
{
    std::string path;
    if (!scene.NextPartPath(path, part))
        return false;
    return LoadStageFile(CurStage, thLoader, path, 1, &StageSettings) != 0;
}

}  // namespace

int32_t PlayScene::StageResult()
{
    IPlayHost& host = *g_pPlayHost;
    // The heroes' state is stored before nextPart can load another stage into CurStage, whose flag
    // is read here.
    if (CurStage.m_bStoreStock) {
        for (int32_t i = 0; i < static_cast<int32_t>(Player.size()); ++i) {
            cHeroObj& hero = Player[static_cast<size_t>(i)];
            SaveData.CarryOverFromStage(i, hero.m_Def, hero.m_nHp, hero.m_nSp, hero.m_EffectRun.m_nEffect,
                                        hero.m_EffectRun.m_nMode, hero.m_EffectRun.m_bRepeat, m_nTimeLeft,
                                        SaveData.m_nLives, host.PlayingBgm());
        }
    }

    // nextPart writes the new number before it tries to load, so the old one is kept here to be
    // put back after a failed load.
    const int32_t stageNumber = SaveData.m_nPart;
    const bool series = SaveData.m_bMultiPart != 0;
    // The next part of a series: stage number = the part; true when it was loaded.
    auto nextPart = [&](bool resetReplays) {
        if (!series || m_nNextStage == 0)
            return false;
        SaveData.m_nPart = m_nNextStage;
        if (!LoadNextPart(*this, m_nNextStage))
            return false;
        // The replay buffers are cleared only once the next part is really loaded.
        host.ClearReplayBuffers(resetReplays);
        return true;
    };

    switch (host.GameMode()) {
    case 0:
    case 1: {
        if (nextPart(true))
            return kScenePlay;
        SaveData.m_WorldCleared.CheckedAt(SaveData.m_nWorld) = 1;
        SaveData.RecordHighScore(SaveData.m_strStage, SaveData.m_nTotalScore);
        // Without a start page the action is 0, which leads to the world map.
        const int32_t kind = SaveData.m_pStartPage ? SaveData.m_pStartPage->m_nClearAction : 0;
        int32_t result = kSceneWorldMap;
        if (kind == 1) {
            SaveData.ResetPlayCounters();
        } else if (kind == 2) {
            host.SetMenuRow(host.GameMode());
            return kSceneTitle;
        }
        // Set after ResetPlayCounters, so the number holds whatever that call does to it.
        SaveData.m_nPart = stageNumber;
        return result;
    }
    case 2: {
        if (nextPart(true))
            return kScenePlay;
        // Challenge worlds count from 1.
        cChallengeRecord& record = SaveData.m_ChallengeRecords.CheckedAt(SaveData.m_nWorld - 1);
        record.m_bCleared = 1;
        // The total grows only by the improvement: a record of 500 beaten with 800 adds 300. A
        // lower score changes nothing.
        if (SaveData.m_nTotalScore > record.m_nHighScore) {
            SaveData.m_nHighScoreTotal += SaveData.m_nTotalScore - record.m_nHighScore;
            record.m_nHighScore = SaveData.m_nTotalScore;
        }
        // Clearing the furthest open world opens one more, up to the number of challenge worlds;
        // replaying an earlier world opens none.
        if (SaveData.m_nWorld >= SaveData.m_nChallengeOpen)
            SaveData.m_nChallengeOpen = std::min(SaveData.m_nWorld + 1, SystemData.m_nChallengeWorlds);
        // A failed save is reported, but the game still goes on to the challenge scene.
        if (!SaveData.Save(PathTable[PATH_CHALLENGE_FILE]))
            TellSaveFailed(PathTable[PATH_CHALLENGE_FILE], LastDataFileError(), LastDataFileReason());
        SaveData.m_nPart = stageNumber;
        return kSceneChallenge;
    }
    // Test play and single stages run the play scene again; a series goes on to its next part, or
    // to the title when there is none.
    case 3:
        if (host.IsTestPlay() || !series)
            return kScenePlay;
        if (nextPart(false))
            return kScenePlay;
        SaveData.m_nPart = stageNumber;
        return kSceneTitle;
    case 4:
        SaveData.RestoreStartStatus(1);
        return kScenePlay;
    default:
        return kSceneChallenge;
    }
}
