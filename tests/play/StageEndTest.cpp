/*
 * Tests for the end of a stage: its score, time, HP and SP go into the running totals, extra lives
 * are granted, ranking places are found and a name is entered. The result passes through the
 * scene: EndStage fills m_RankValues, m_RankPos and m_bRankable, and RegisterRanking then uses
 * them to change the tables and write the ranking file. StageResult turns the game mode into the
 * number of the scene that follows. The input is mostly global state such as SaveData and
 * SystemData, and a fake host records sounds, drawing and requests. Tests that touch files create
 * a TempDir first, because their paths are relative.
 */
#include "FakePlayHost.h"
#include "PlayFixture.h"
#include "play/ModalWait.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>

namespace {

void MakeDirs(const char* path)
{
    std::filesystem::create_directories(path);
}

class StageEnd : public PlayFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: the lines below overwrite globals and index Player[0],
        // which must exist by then.
        PlayFixture::SetUp();
        g_pPlayHost = &host;
        SaveData = cSaveData();
        SystemData.m_bStageClear1Up = 1;
        SystemData.m_nScorePer1Up = 1000;
        Player[0].m_nId = 3;
        // -1 stands for no place, since 0 is already the first place of a ranking.
        scene.m_RankPos.assign(kRankingGenreCount, -1);
        scene.m_RankValues.assign(kRankingGenreCount, 0);
    }
    void TearDown() override
    {
        // The host is a member of the fixture and dies with it, so the global pointer is cleared
        // before it can dangle.
        g_pPlayHost = nullptr;
        PlayFixture::TearDown();
    }

    int32_t Count(int32_t sound) const
    {
        return static_cast<int32_t>(std::count(host.sounds.begin(), host.sounds.end(), sound));
    }

    FakePlayHost host;
};

TEST_F(StageEnd, TotalsAddTheStageResult)
{
    // 100 + 250 crosses no multiple of the 1000 points set per life, so the lives must stay at 3.
    SaveData.m_nLives = 3;
    SaveData.m_nTotalScore = 100;
    SaveData.m_nStageScore = 250;
    SaveData.m_nTimeLeftTotal = 10;
    SaveData.m_nClearTimeTotal = 1000;
    SaveData.m_nHpLeftTotal = 5;
    SaveData.m_nSpLeftTotal = 6;
    scene.m_nTimeLeft = 42;
    scene.m_nPlayTime = 6543;
    Player[0].m_nHp = 70;
    Player[0].m_nSp = 8;

    scene.TallyStage();
    EXPECT_EQ(350, SaveData.m_nTotalScore);
    EXPECT_EQ(52, SaveData.m_nTimeLeftTotal);
    EXPECT_EQ(7543, SaveData.m_nClearTimeTotal);
    EXPECT_EQ(75, SaveData.m_nHpLeftTotal);
    EXPECT_EQ(14, SaveData.m_nSpLeftTotal);
    EXPECT_EQ(3, SaveData.m_nLives);

    // Without a time limit the remaining time is not added.
    scene.m_bTimeOff = 1;
    // The second tally adds the play time again, 7543 + 6543 = 14086, while the 42 of remaining
    // time are left out and that total stays at 52.
    scene.TallyStage();
    EXPECT_EQ(52, SaveData.m_nTimeLeftTotal);
    EXPECT_EQ(14086, SaveData.m_nClearTimeTotal);

    SaveData.ClearStageTotals();
    EXPECT_EQ(0, SaveData.m_nTotalScore + SaveData.m_nTimeLeftTotal + SaveData.m_nClearTimeTotal +
                     SaveData.m_nHpLeftTotal + SaveData.m_nSpLeftTotal);
}

TEST_F(StageEnd, ExtraLivesByScoreEachWithItsNotice)
{
    struct Case {
        int32_t total, stageScore, lives, perLife, on;
        int32_t livesAfter, notices;
    };
    // Lives come from the multiples of perLife that the addition crosses: 1900 + 1200 = 3100 goes
    // from one full thousand to three, so two lives, while 1900 + 99 = 1999 crosses none. A
    // perLife of 0 or the switch turned off grants nothing.
    const Case cases[] = {
        {1900, 1200, 3, 1000, 1, 5, 2},
        {1900, 99, 3, 1000, 1, 3, 0},
        {0, 5000, 97, 1000, 1, 99, 5},          // never above 99, a notice for each
        {0, 5000, 999999, 1000, 1, 999999, 0},  // unlimited lives
        {0, 5000, 3, 0, 1, 3, 0},
        {0, 5000, 3, 1000, 0, 3, 0},
    };
    for (const Case& c : cases) {
        // The host's records pile up from one tally to the next, so they are emptied to count this
        // case alone.
        host.sounds.clear();
        host.drawn.clear();
        SaveData.m_nTotalScore = c.total;
        SaveData.m_nStageScore = c.stageScore;
        SaveData.m_nLives = c.lives;
        SystemData.m_nScorePer1Up = c.perLife;
        SystemData.m_bStageClear1Up = c.on;
        scene.TallyStage();
        EXPECT_EQ(c.livesAfter, SaveData.m_nLives) << c.total << "+" << c.stageScore;
        EXPECT_EQ(c.notices, Count(15));
        // Each notice is a 30-frame wait that shows the symbol above the hero.
        EXPECT_EQ(static_cast<size_t>(30 * c.notices), host.drawn.size());
        EXPECT_TRUE(scene.m_Messages.empty());
    }
    EXPECT_EQ(kWaitExtraLife, scene.m_Wait.m_nKind);
}

TEST_F(StageEnd, CloseDuringANoticeStopsTheOthers)
{
    // Three lives are due, but the close request raised during the first notice ends the run after
    // one. So the lives go up one at a time, in step with their notices, and not as one sum
    // beforehand.
    SaveData.m_nTotalScore = 0;
    SaveData.m_nStageScore = 3000;
    SaveData.m_nLives = 1;
    host.onPoll = [this](int32_t) { scene.m_bCloseRequest = 1; };
    scene.TallyStage();
    EXPECT_EQ(2, SaveData.m_nLives);
    EXPECT_EQ(1, host.closes);
}

TEST_F(StageEnd, RankingPositionsOfTheResult)
{
    CurStage.m_RankingFlags.assign(kRankingGenreCount, 1);
    SystemData.m_Rankings.assign(4, cSysRankingSet());
    cSysRankingSet& story = SystemData.m_Rankings[0];
    story.m_bOn = 1;
    story.m_Columns.assign(kRankingGenreCount, 1);
    // A genre is ranked when both the play kind's column and the stage's flag are on. Here each
    // side switches off a different genre, which gives the two -1 entries below.
    story.m_Columns[RANK_SP_LEFT] = 0;       // off for the play kind
    CurStage.m_RankingFlags[RANK_HP_LEFT] = 0;  // off for the stage
    host.rankings.Reset();
    for (int i = 0; i < RankingTable::kPlaceCount; ++i)
        host.rankings.m_Tables[RANK_SCORE].Insert("AAA", 1000 * (20 - i));  // full: 20000 .. 1000
    // Places 0 to 15 hold 20000 down to 5000 and place 16 holds 4000, so 4500 goes in at 16. The
    // other tables that are on are empty, which gives place 0.
    SaveData.m_nTotalScore = 4500;
    SaveData.m_nStageScore = 0;
    SaveData.m_nClearTimeTotal = 500;

    scene.EndStage();
    EXPECT_EQ(1, Count(14));
    const std::vector<int32_t> positions(scene.m_RankPos.begin(), scene.m_RankPos.end());
    EXPECT_EQ((std::vector<int32_t>{16, 0, 0, -1, -1}), positions);
    EXPECT_EQ(1, scene.m_bRankable);
    EXPECT_EQ(4500, scene.m_RankValues[RANK_SCORE]);
    EXPECT_EQ(500, scene.m_RankValues[RANK_CLEAR_TIME]);

    struct Case {
        int32_t rankingFlag;
        bool testPlay, byEditor;
        bool values, positions;
    };
    const Case cases[] = {
        {0, false, false, false, false},
        {0, true, false, true, true},   // a test play is ranked without the ranking flag
        {1, false, true, true, false},  // started by the editor: values, no positions
    };
    for (const Case& c : cases) {
        host.rankingFlag = c.rankingFlag;
        host.testPlay = c.testPlay;
        host.byEditor = c.byEditor;
        // The values are zeroed to show whether EndStage writes them. The places keep what the
        // previous call left, so the -1 expected in the first case shows that EndStage clears the
        // old 16 itself.
        scene.m_RankValues.assign(kRankingGenreCount, 0);
        SaveData.m_nTotalScore = 4500;
        scene.EndStage();
        EXPECT_EQ(c.values ? 4500 : 0, scene.m_RankValues[RANK_SCORE]);
        EXPECT_EQ(c.positions ? 16 : -1, scene.m_RankPos[RANK_SCORE]);
        EXPECT_EQ(c.positions ? 1 : 0, scene.m_bRankable);
    }
}

TEST_F(StageEnd, OnlyTheLastPartOfASeriesIsRanked)
{
    TempDir dir;
    MakeDirs("data/vekm");
    WriteBytes("data/vekm/Stage1-2.vekm_680", {0});
    SaveData.m_strStage = "data\\vekm\\Stage1.";
    SaveData.m_bMultiPart = 1;

    std::string path;
    EXPECT_EQ(1, scene.NextPartPath(path, 2));
    EXPECT_EQ("data\\vekm\\Stage1-2.vekm_680", path);
    // The argument is the number of the part that would follow. Stage1-2 exists, so 2 means the
    // series goes on; there is no Stage1-3, so with 3 the present part is the last.
    EXPECT_EQ(0, scene.IsLastPart(2));
    EXPECT_EQ(1, scene.IsLastPart(3));
    // path still holds the name found above, so the next check shows that a failed lookup empties
    // it.
    EXPECT_EQ(0, scene.NextPartPath(path, 0));
    EXPECT_TRUE(path.empty());
    SaveData.m_bMultiPart = 0;
    EXPECT_EQ(1, scene.IsLastPart(2));

    SaveData.m_bMultiPart = 1;
    scene.m_nNextStage = 2;
    SaveData.m_nTotalScore = 10;
    scene.EndStage();
    EXPECT_EQ(0, scene.m_RankValues[RANK_SCORE]);
    scene.m_nNextStage = 3;
    scene.EndStage();
    EXPECT_EQ(10, scene.m_RankValues[RANK_SCORE]);
}

// A story stage's result with a score of 900 for the rankings' first place, and "OLD"
// as the last name entered.
void RankableScore(PlayScene& scene, FakePlayHost& host)
{
    host.rankings.Reset();
    scene.m_bRankable = 1;
    scene.m_RankPos[RANK_SCORE] = 0;
    scene.m_RankValues[RANK_SCORE] = 900;
    SaveData.m_strEntryName = "OLD";
    SaveData.m_strStage = "data\\vekm\\Stage1.";
    host.playKind = 0;
    // Made relative to the current directory, so the caller creates its TempDir before this call.
    MakeDirs("user_data/story");
}

TEST_F(StageEnd, RegistrationEntersTheNameOnce)
{
    TempDir dir;
    RankableScore(scene, host);
    scene.m_RankPos[RANK_CLEAR_TIME] = 0;
    scene.m_RankValues[RANK_CLEAR_TIME] = 6000;
    // Each ranking view ends with the next fresh press of button 1.
    host.buttons = [](int32_t poll) -> uint16_t { return poll % 2; };
    // Mode 0 asks for a name and offers the last one entered; mode 3 further down takes the name
    // from the options.
    OptionData.m_nRankEntry = 0;

    scene.RegisterRanking();
    EXPECT_EQ("OLD", host.nameAsked);
    EXPECT_EQ("ABC", SaveData.m_strEntryName);
    EXPECT_EQ(1, scene.m_bRanked);
    EXPECT_EQ("ABC", host.rankings.m_Tables[RANK_SCORE].m_Entries[0].m_strName);
    EXPECT_EQ(6000, host.rankings.m_Tables[RANK_CLEAR_TIME].m_Entries[0].m_nValue);
    EXPECT_EQ(0, host.rankings.m_Tables[RANK_HP_LEFT].m_Entries[0].m_bUsed);
    EXPECT_EQ(1, Count(16));
    EXPECT_EQ(1, Count(1));  // the end of the ranking view
    // Read back into a fresh set, to show that the registration reached the file and not just the
    // tables in memory.
    RankingSet saved;
    EXPECT_EQ(1, LoadRankingFile(saved, 0, SaveData.m_strStage));
    EXPECT_EQ(900, saved.m_Tables[RANK_SCORE].m_Entries[0].m_nValue);

    scene.RegisterRanking();  // once per stage end
    EXPECT_EQ(1, Count(16));

    // The registered name of the options, without the dialog.
    scene.m_bRanked = 0;
    OptionData.m_nRankEntry = 3;
    OptionData.m_strRankName = "ZZ";
    host.nameAsked.clear();
    scene.RegisterRanking();
    EXPECT_TRUE(host.nameAsked.empty());
    // m_RankPos still says 0, yet the table already holds 900 from the first registration, and a
    // newcomer with the same value goes behind it.
    EXPECT_EQ("ZZ", host.rankings.m_Tables[RANK_SCORE].m_Entries[1].m_strName);  // after the equal value
}

// The game closed from the name entry: no name, no ranking entry, no file, no panel, and
// the entry is not asked for again.
TEST_F(StageEnd, AGameClosedFromTheNameEntryLeavesTheRankingsAsTheyWere)
{
    TempDir dir;
    RankableScore(scene, host);
    OptionData.m_nRankEntry = 0;
    host.nameEntryCloses = true;

    scene.RegisterRanking();
    EXPECT_EQ("OLD", host.nameAsked);
    EXPECT_EQ("OLD", SaveData.m_strEntryName);
    EXPECT_EQ(0, host.rankings.m_Tables[RANK_SCORE].m_Entries[0].m_bUsed);
    EXPECT_FALSE(std::filesystem::exists("user_data/story/Stage1.rkg"));
    EXPECT_EQ(0, Count(16));  // no "registered" sound
    EXPECT_EQ(0, Count(1));   // no ranking view
    host.nameAsked.clear();
    // The closed entry uses up the one registration of this stage end, although nothing was
    // entered.
    scene.RegisterRanking();
    EXPECT_TRUE(host.nameAsked.empty());
}

TEST_F(StageEnd, ChallengeResultKeepsTheBestAndOpensTheNext)
{
    TempDir dir;
    MakeDirs("user_data/challenge");
    host.gameMode = 2;
    SystemData.m_nChallengeWorlds = 3;
    SaveData.m_ChallengeRecords.assign(3, cChallengeRecord());
    SaveData.m_nWorld = 2;  // challenge worlds count from 1: entry 1
    SaveData.m_nChallengeOpen = 2;
    SaveData.m_ChallengeRecords[1].m_nHighScore = 300;
    // The total is corrected by the gain and not summed anew from the records: 500 beats 300 by
    // 200, so 1000 becomes 1200.
    SaveData.m_nHighScoreTotal = 1000;
    SaveData.m_nTotalScore = 500;
    SaveData.m_nPart = 1;

    EXPECT_EQ(3, scene.StageResult());
    EXPECT_EQ(1, SaveData.m_ChallengeRecords[1].m_bCleared);
    EXPECT_EQ(500, SaveData.m_ChallengeRecords[1].m_nHighScore);
    EXPECT_EQ(1200, SaveData.m_nHighScoreTotal);
    EXPECT_EQ(3, SaveData.m_nChallengeOpen);
    EXPECT_EQ(1, SaveData.m_nPart);

    // A worse result changes no best; the last challenge opens nothing beyond.
    SaveData.m_nWorld = 3;
    // World 3 is entry 2. Its 900 beats the new 500, so record and total stand, and the open count
    // already equals the 3 worlds that exist.
    SaveData.m_ChallengeRecords[2].m_nHighScore = 900;
    EXPECT_EQ(3, scene.StageResult());
    EXPECT_EQ(900, SaveData.m_ChallengeRecords[2].m_nHighScore);
    EXPECT_EQ(1200, SaveData.m_nHighScoreTotal);
    EXPECT_EQ(3, SaveData.m_nChallengeOpen);
}

TEST_F(StageEnd, NextSceneByGameMode)
{
    struct Case {
        int32_t gameMode;
        bool testPlay;
        int32_t series;
        int32_t scene;
    };
    // In mode 3 a test play leads to scene 4 even within a series, as a single stage does; a
    // series in normal play leads to 0.
    const Case cases[] = {
        {3, true, 1, 4}, {3, false, 0, 4}, {3, false, 1, 0}, {4, false, 0, 4}, {7, false, 0, 3},
    };
    for (const Case& c : cases) {
        host.gameMode = c.gameMode;
        host.testPlay = c.testPlay;
        SaveData.m_bMultiPart = c.series;
        EXPECT_EQ(c.scene, scene.StageResult()) << c.gameMode;
    }
}

}  // namespace
