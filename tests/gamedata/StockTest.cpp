/*
 * Checks what a progress record carries from one stage to the next and how its scores, map
 * position and ranking choice change during play. Clearing a stage copies the hero's status into
 * the stock; starting the next one gives back each item whose conditions hold. The linked project
 * supplies the switches that decide this, so the tests set them on links.project before calling
 * the record. No file is read or written here.
 */
#include "GameDataFixtures.h"
#include "data/SaveData.h"

#include <gtest/gtest.h>

namespace {

class StockTest : public ::testing::Test {
protected:
    // Declared before the record so that the project is linked when the record is constructed and
    // still linked when it is destroyed.
    LinkedProject links;
    cSaveData save;

    FakeChara& Stored() { return static_cast<FakeChara&>(*save.m_StockChara.CheckedAt(0).Chara()); }

    // Clears a stage whose hero is `hero` and stores its status.
    void Clear(const FakeChara& hero, int32_t hp = 30, int32_t sp = 40)
    {
        // After HP and SP come the running effect 6 with its run state 2 and loop 1, the time 120,
        // the lives 4 and the music 9. The tests below expect these numbers back.
        save.CarryOverFromStage(0, hero, hp, sp, 6, 2, 1, 120, 4, 9);
    }
};

TEST_F(StockTest, StoredItemsComeBackInTheNextStage)
{
    for (int item : {0, 4, 11, 12, 13, 21, 22, 23, 24})
        links.project.carryOver[item] = 1;
    FakeChara hero;
    hero.m_nMaxHp = 50;
    hero.m_wGraphic = 12;
    hero.m_wAnimeSet = 3;  // item 1 is no target
    hero.m_Flows = {4, 5};
    Clear(hero);
    EXPECT_EQ(save.m_bStockValid, 1);

    FakeChara next;  // the next stage's palette says otherwise
    next.m_nMaxHp = 80;
    int32_t time = 200, bgm = 1, hp = 0, sp = 0;
    // Lives return through the record itself, while time, music, HP and SP go through reference
    // arguments. The 9 must give way to the stored 4.
    save.m_nLives = 9;
    save.CarryOverToStage(0, next, time, bgm);
    save.CarryOverHpSp(0, hp, sp);
    EXPECT_EQ(next.m_nMaxHp, 50);
    EXPECT_EQ(next.m_wGraphic, 12);
    EXPECT_EQ(next.m_wAnimeSet, 0);
    EXPECT_EQ(next.m_Flows, (CheckedVector<int32_t>{4, 5}));
    // The effect stored is the one the hero was running, not its definition's.
    EXPECT_EQ(next.m_wEffect, 6);
    EXPECT_EQ(next.m_byEffectRun, 2);
    EXPECT_EQ(next.m_byEffectLoop, 1);
    EXPECT_EQ(time, 120);
    EXPECT_EQ(bgm, 9);
    EXPECT_EQ(save.m_nLives, 4);
    EXPECT_EQ(hp, 30);
    EXPECT_EQ(sp, 40);
}

TEST_F(StockTest, NothingComesBackWithoutAValidStockOrATargetFlag)
{
    links.project.carryOver[13] = 1;
    links.project.carryOver[22] = 1;
    FakeChara hero;
    hero.m_nMaxHp = 50;
    Clear(hero);
    // A target flag cleared after the value was stored: not given back.
    links.project.carryOver[13] = 0;
    FakeChara next;
    int32_t time = 200, bgm = 1;
    save.CarryOverToStage(0, next, time, bgm);
    EXPECT_EQ(next.m_nMaxHp, 10);
    EXPECT_EQ(time, 120);
    EXPECT_EQ(save.m_StockStored[13], 1);

    save.m_bStockValid = 0;
    links.project.carryOver[13] = 1;
    // The time is put back to 200 because the first call changed it to 120; otherwise a wrongly
    // returned 120 would go unnoticed.
    time = 200;
    save.CarryOverToStage(0, next, time, bgm);
    EXPECT_EQ(next.m_nMaxHp, 10);
    EXPECT_EQ(time, 200);
}

TEST_F(StockTest, AStoredGraphicNumberZeroComesBackAsOne)
{
    links.project.carryOver[0] = 1;
    FakeChara hero;
    hero.m_wGraphic = 0;
    hero.m_byGraphicKind = 3;
    Clear(hero);
    FakeChara next;
    // The 7 shows that the stored graphic is really applied: 0 is raised to 1 and does not mean
    // "keep the stage's own". The graphic kind passes unchanged.
    next.m_wGraphic = 7;
    int32_t time = 0, bgm = 0;
    save.CarryOverToStage(0, next, time, bgm);
    EXPECT_EQ(next.m_wGraphic, 1);
    EXPECT_EQ(next.m_byGraphicKind, 3);
}

TEST_F(StockTest, ItemsResetOnDeathAreForgottenButKeepTheirValues)
{
    links.project.carryOver[11] = links.project.carryOver[12] = 1;
    links.project.resetOnDeath[12] = 1;
    FakeChara hero;
    Clear(hero, 30, 40);
    // Only the stored flag of item 12, the SP, is dropped. The 40 stays in the stock but is no
    // longer given back, so sp keeps its 2, while HP returns as 30.
    save.ClearCarriedFlags();
    int32_t hp = 1, sp = 2;
    save.CarryOverHpSp(0, hp, sp);
    EXPECT_EQ(hp, 30);
    EXPECT_EQ(sp, 2);
    EXPECT_EQ(save.m_StockChara[0].m_nSp, 40);
}

TEST_F(StockTest, RestoringTheStartSnapshotByModeAndFlag)
{
    struct Case {
        int32_t mode, retry, resetFlag;
        bool varsBack, livesBack;
    };
    // Modes 0 to 3 follow the project's flag for the variables. The total score goes back in every
    // row, the lives only on a retry.
    const Case cases[] = {
        {2, 0, 0, false, false},  // free mode without the reset: the variables stay
        {2, 0, 1, true, false},
        {0, 0, 1, true, false},
        {1, 0, 0, false, false},
        {3, 0, 1, true, false},   // test play of a single stage has its own flag
        {7, 0, 0, true, false},   // any other mode restores the variables
        {2, 1, 0, true, true},    // a retry restores everything
    };
    for (const Case& c : cases) {
        links.project.mode = c.mode;
        for (int32_t& flag : links.project.resetVars)
            flag = c.resetFlag;
        save.m_CommonVars.assign(256, 0);
        save.m_CommonVars[5] = 10;
        save.m_nLives = 3;
        save.m_nTotalScore = 100;
        // The snapshot has to be taken before the values change below. Each case takes a new one,
        // which replaces that of the case before.
        save.SaveStartStatus();
        save.m_CommonVars[5] = 11;
        save.m_nLives = 2;
        save.m_nTotalScore = 150;
        save.RestoreStartStatus(c.retry);
        EXPECT_EQ(save.m_CommonVars[5], c.varsBack ? 10 : 11) << c.mode << c.retry;
        EXPECT_EQ(save.m_nLives, c.livesBack ? 3 : 2);
        EXPECT_EQ(save.m_nTotalScore, 100);
    }
}

TEST_F(StockTest, ResetPlayCountersStartsTheMapAgain)
{
    links.project.startX = 4;
    links.project.startY = 6;
    save.m_WorldCleared[3] = 1;
    save.ResetPlayCounters();
    EXPECT_EQ(save.m_nRound, 1);
    // World 0 is cleared too, unlike after Reset, and the list keeps its 1000 entries.
    EXPECT_EQ(save.m_WorldCleared, CheckedVector<int32_t>(1000, 0));
    EXPECT_EQ(save.m_nMapX, 4);
    EXPECT_EQ(save.m_nMapY, 6);
}

TEST_F(StockTest, ParseStageNameGivesTheStageKey)
{
    struct Case {
        const char* name;
        const char* key;
        int32_t multiPart;
    };
    // The key runs up to and including the last dot. A "-1" before it marks a stage of several
    // parts and is cut off with what follows it, so "my-1st.ext" gives "my."; without a dot the
    // key is empty.
    const Case cases[] = {
        {"c01-1.x", "c01.", 1},
        {"c01-2.x", "c01-2.", 0},
        {"my-1st.ext", "my.", 1},
        {"stage03.vekm_680", "stage03.", 0},
        {"a.b.c", "a.b.", 0},
        {"nodot", "", 0},
        {"", "", 0},
        {nullptr, "", 0},
        {"x-", "", 0},
    };
    for (const Case& c : cases) {
        // The 5 shows that the flag is written in each case, also for a null or empty name.
        save.m_bMultiPart = 5;
        save.ParseStageName(c.name);
        EXPECT_EQ(save.m_strStage, c.key) << (c.name ? c.name : "null");
        EXPECT_EQ(save.m_bMultiPart, c.multiPart);
    }
}

TEST_F(StockTest, HighScoresKeepTheBestAndTheTotal)
{
    save.RecordHighScore("a.", 100);
    save.RecordHighScore("b.", 50);
    save.RecordHighScore("a.", 80);   // lower: nothing
    EXPECT_EQ(save.m_nHighScoreTotal, 150);
    save.RecordHighScore("a.", 130);  // raised by 30
    EXPECT_EQ(save.m_nHighScoreTotal, 180);
    // A first score is added whole, even below zero: 180 - 20 = 160. For a known key only the gain
    // counts, as with 130 - 100 = 30 above.
    save.RecordHighScore("c.", -20);  // a negative new score lowers the total
    EXPECT_EQ(save.m_nHighScoreTotal, 160);
    save.RecordHighScore("A.", 1);    // keys are case-sensitive
    ASSERT_EQ(save.m_HighScores.size(), 4u);
    EXPECT_EQ(save.m_HighScores[0].m_strKey, "a.");
    EXPECT_EQ(save.GetHighScore("a."), 130);
    EXPECT_EQ(save.GetHighScore("z."), 0);

    // SumHighScores counts only keys on the map: 130 for "a." and -20 for "c." make 110. The
    // entries for "b." and "A." stay in the list but are left out.
    links.project.mapKeys = {"a.", "c."};
    save.SumHighScores();
    EXPECT_EQ(save.m_nHighScoreTotal, 110);
}

TEST_F(StockTest, StepRankingGenreMovesOverTheEnabledTables)
{
    struct Case {
        std::vector<uint8_t> columns;
        int32_t from, step, to;
    };
    // Steps wrap around the five tables: from 1, a step of 7 gives 8, which is table 3. Step 0
    // still leaves a disabled table. The last row enables only a sixth column, which does not
    // count as a table.
    const Case cases[] = {
        {{0, 0, 1, 0, 0}, 0, 1, 2},  // only table 2: every step ends there
        {{0, 0, 1, 0, 0}, 2, -3, 2},
        {{0, 0, 1, 0, 0}, 4, 0, 2},
        {{0, 0, 1, 0, 0}, 2, 0, 2},
        {{1, 1, 1, 1, 1}, 4, 1, 0},
        {{1, 1, 1, 1, 1}, 0, -1, 4},
        {{1, 1, 1, 1, 1}, 1, 7, 3},
        {{1, 0, 0, 1, 0}, 0, 1, 3},
        {{1, 0, 0, 1, 0}, 3, 1, 0},
        {{1, 0, 0, 1, 0}, 1, -1, 0},
        {{1, 0, 0, 1, 0}, 9, 0, 0},  // an unknown table moves to the first enabled
        {{0, 0, 0, 0, 0}, 3, 1, 3},  // nothing enabled: nothing changes
        {{0, 0, 0, 0, 0, 1}, 3, 1, 3},
    };
    for (const Case& c : cases) {
        // The columns are set for index 1, the same number that is passed to StepRankingGenre
        // below; the two must agree.
        links.project.columns[1] = CheckedVector<uint8_t>(c.columns.begin(), c.columns.end());
        save.m_nRankGenre = c.from;
        save.StepRankingGenre(1, c.step);
        EXPECT_EQ(save.m_nRankGenre, c.to) << c.from << " " << c.step;
    }
}

} // namespace
