/*
 * Tests for turning a stage's edit data into a running stage. Build empties the object lists and
 * calls BuildRunningStage, which reads CurStage and SaveData and fills the scene, BlockMap,
 * Player, Charas and Items. Positions come out in a padded space with ten extra cells on every
 * side, so stage column 2 becomes column 12. Other groups check the schedule of steps within a
 * frame, the music request sent to the window, and the random seed together with the replay
 * buffers. Much of this state is global and outlives a test, so the fixtures set what they rely on
 * and empty the object lists afterwards.
 */
#include "app/WindowRequests.h"
#include "framework/CheckedVector.h"
#include "globals/GameGlobals.h"
#include "play/GameRandom.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/PlayWorld.h"
#include "play/Replay.h"
#include "play/StageSetup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kWidth = 20;   // cells
constexpr int32_t kHeight = 20;

cEdBlock Block(int16_t column, int16_t row, int8_t type)
{
    cEdBlock block;
    block.m_wCol = column;
    block.m_wRow = row;
    // A non-zero graphic tells a placed block from an empty cell, whose graphic reads 0.
    block.m_wGraphic = 3;
    block.m_cBlockType = type;
    return block;
}

using playworld::Placed;

cEdItem Item(int16_t column, int16_t row)
{
    cEdItem item;
    item.m_wCol = column;
    item.m_wRow = row;
    item.m_wGraphic = 2;
    return item;
}

// A 20 x 20 cell stage built by code, set up through the scene's stage build.
class StageSetupTest : public ::testing::Test {
protected:
    PlayScene scene;
    int closeRequests = 0;

    void SetUp() override
    {
        // The hook captures this fixture, so TearDown has to remove it before the fixture is gone.
        SetFatalCloseHook([this] { ++closeRequests; });
        g_pPlayScene = &scene;
        CurStage = cStage(StageForm::Game);
        CurStage.m_nWidth = kWidth;
        CurStage.m_nHeight = kHeight;
        // The size is kept both in cells and in dots, 32 dots to a cell, and the two have to
        // agree.
        CurStage.m_nWidthDots = kWidth * 32;
        CurStage.m_nHeightDots = kHeight * 32;
        // These two values shape later results: with five steps a scroll of one dot per frame
        // becomes 0.2 per step, and a precision of 2 gives the step schedule 1 0 1 0 0.
        CurStage.m_nHitLevel = 15;  // 5 steps per frame
        CurStage.m_nHitPrecision = 2;
        // The box sizes decide the positions expected below. An object is centred across its
        // 32-dot cell, so the 16-dot hero starts (32 - 16) / 2 = 8 dots in, and the 20-dot enemies
        // and items 6 dots in.
        CurStage.m_HeroWalkBlock = {16, 24};
        CurStage.m_nHeroWalkBlockPos = 1;
        CurStage.m_HeroWalkChara = {12, 20};
        CurStage.m_HeroShot = {10, 8};
        CurStage.m_HeroItem = {20, 20};
        CurStage.m_EnemyWalkBlock = {20, 28};
        CurStage.m_nEnemyWalkBlockPos = 1;
        CurStage.m_EnemyWalkChara = {16, 20};
        CurStage.m_EnemyShot = {22, 26};
        CurStage.m_ItemChara = {20, 20};
        CurStage.m_Blocks.clear();
        CurStage.m_Charas.clear();
        CurStage.m_Items.clear();
        Database.m_AnimeSets.assign(1, cEdAnimeSet());
        SaveData.m_bNextStart = 0;
        // Not zero, so that the reset by the build can be seen.
        SaveData.m_nStageScore = 77;
        Player.clear();
        Charas.clear();
        Items.clear();
    }

    void TearDown() override
    {
        Player.clear();
        Charas.clear();
        Items.clear();
        BlockMap.clear();
        SaveData.m_bNextStart = 0;
        g_pPlayScene = nullptr;
        SetFatalCloseHook(nullptr);
    }

    // As the set-up of a stage does: the lists emptied, then the stage built.
    void Build()
    {
        ClearStageObjects(scene);
        BuildRunningStage(scene);
    }

    // Finds a cell by its stage position: both coordinates get the ten margin cells, and rows lie
    // 1 << m_nPitchShift cells apart. With a shift of 6, cell (0, 19) is 10 + (29 << 6) = 1866.
    // The shift is set by the build, so Build has to run first.
    cBlockCell& Cell(int32_t stageColumn, int32_t stageRow)
    {
        return BlockMap.at(static_cast<size_t>((stageColumn + 10) + ((stageRow + 10) << scene.m_ScrollX.m_nPitchShift)));
    }
};

TEST_F(StageSetupTest, BuildsAxesBlockMapHeroAndCamera)
{
    CurStage.m_Blocks.push_back(Block(0, 19, 1));
    CurStage.m_Blocks.push_back(Block(5, 12, 2));
    CurStage.m_Charas.push_back(Placed(2, 17, 0));
    CurStage.m_bScrollLimitRight = 1;
    CurStage.m_nScrollRight = 15;
    CurStage.m_nScrollKindY = 1;
    CurStage.m_nAutoScrollY = 10;  // one dot per frame
    scene.m_nCharaSerial = 40;     // restarts from 0

    Build();

    const cScrollAxis& x = scene.m_ScrollX;
    EXPECT_EQ(x.m_nPitchShift, 6);  // 20 + 19 < 64
    // 10 + 20 + 10 cells of 32 dots make 1280. The stage itself runs from 320 to 960 within them.
    EXPECT_EQ(x.m_nPaddedSize, 1280);
    EXPECT_EQ(x.m_nStageEnd, 960);
    EXPECT_EQ(x.m_nLower, 320);
    // The limit names column 15 as the last one in view, so the bound is that column's far edge,
    // 16 columns from the stage start.
    EXPECT_EQ(x.m_nUpper, 320 + 16 * 32);
    EXPECT_EQ(x.m_bAutoScroll, 0);
    const cScrollAxis& y = scene.m_ScrollY;
    EXPECT_EQ(y.m_nPitch, 40);
    EXPECT_EQ(y.m_nUpper, 960);
    EXPECT_EQ(y.m_bAutoScroll, 1);
    EXPECT_DOUBLE_EQ(y.m_dAutoSpeed, 0.2);

    // The row length is rounded up from 40 cells to 64 so that a shift can address it; the number
    // of rows needs no rounding and stays at 40.
    ASSERT_EQ(BlockMap.size(), 64u * 40u);
    EXPECT_EQ(Cell(0, 19).m_wGraphic, 3);
    EXPECT_EQ(Cell(0, 19).m_cBlockType, 1);
    EXPECT_EQ(Cell(5, 12).m_cBlockType, 2);
    EXPECT_EQ(Cell(5, 12).m_bCondLatched, 0);
    EXPECT_EQ(Cell(1, 19).m_wGraphic, 0);
    EXPECT_EQ(Cell(1, 19).m_cBlockType, 0);  // empty cells never stop anything
    EXPECT_EQ(BlockMap[0].m_cBlockType, 0);

    ASSERT_EQ(Player.size(), 1u);
    const cHeroObj& hero = Player[0];
    EXPECT_EQ(hero.m_nId, 0);
    EXPECT_EQ(scene.m_nCharaSerial, 1);
    // Cell (2, 17) in the padded space: column 12, row 27; 16 x 24 on the cell bottom.
    EXPECT_DOUBLE_EQ(hero.m_dX, 12 * 32 + 8 + 0.5);
    // Row 17 becomes row 27, and the bottom is the last dot inside that cell, 28 * 32 - 1 = 895,
    // not the first dot of the next.
    EXPECT_DOUBLE_EQ(hero.m_dBottom, 28 * 32 - 1);
    EXPECT_EQ(hero.m_Anime.Anime(), 0);
    // The camera centred on the hero, then clamped: x to the stage start, y to the end.
    EXPECT_DOUBLE_EQ(x.m_dPos, 320.0);
    EXPECT_EQ(x.m_bLimited, 1);
    // The view is 480 dots high, so its top can go no further down than 960 - 480.
    EXPECT_DOUBLE_EQ(y.m_dPos, 960.0 - 480);
    ASSERT_EQ(scene.m_CharaGroups.size(), 8u);
    EXPECT_EQ(scene.m_CharaGroups[0].size(), 1u);
    // The groups point at the objects themselves and hold no copies, so moving Player's elements
    // would leave the groups with stale pointers.
    EXPECT_EQ(scene.m_CharaGroups[0].front(), &Player[0]);
}

// Blocks a stage file stores alike share one record as loaded; each lands in its own
// cell with its own position, and the cells are copies apart from each other.
TEST_F(StageSetupTest, BlocksSharingARecordLandInTheirOwnCells)
{
    // The record carries the position (4, 4), but the positions given to Append have to win over
    // it when the cells are filled.
    const uint32_t shared = CurStage.m_Blocks.AddRecord(Block(4, 4, 1));
    const CellPoint cells[] = {{4, 4}, {0, 0}, {19, 14}};
    for (const CellPoint& cell : cells)
        CurStage.m_Blocks.Append(shared, static_cast<int16_t>(cell.x), static_cast<int16_t>(cell.y));
    CurStage.m_Charas.push_back(Placed(2, 17, 0));

    Build();

    for (const CellPoint& cell : cells) {
        EXPECT_EQ(Cell(cell.x, cell.y).m_wGraphic, 3) << cell.x << ", " << cell.y;
        EXPECT_EQ(Cell(cell.x, cell.y).m_wCol, cell.x);
        EXPECT_EQ(Cell(cell.x, cell.y).m_wRow, cell.y);
    }
    EXPECT_EQ(Cell(5, 4).m_wGraphic, 0);
    // A change to one cell must not show in another one built from the same record.
    Cell(0, 0).m_bCondLatched = 1;
    EXPECT_EQ(Cell(19, 14).m_bCondLatched, 0);
}

TEST_F(StageSetupTest, PlacesCopiesCarriedItemsAndItemsInsideThePaddedSpace)
{
    CurStage.m_Charas.push_back(Placed(4, 10, 0));  // the hero
    cEdChara row = Placed(18, 5, 1);
    // The copies start at 902.5, 1102.5 and 1302.5 dots. The space is 1280 wide, so the second
    // still fits, although it lies beyond the stage end at 960, and the third is dropped.
    row.m_cClones = 2;          // three copies, 200 dots apart: the third leaves the space
    row.m_wOffsetXClone = 200;
    CurStage.m_Charas.push_back(row);
    CurStage.m_Charas.push_back(Placed(7, 7, 0));   // a second player entry: not created here
    cEdChara carrier = Placed(3, 4, 1);
    // An index into m_Items. The item it names goes to the carrier and is skipped when the loose
    // items are placed.
    carrier.m_nCarriedItem = 0;
    CurStage.m_Charas.push_back(carrier);
    CurStage.m_Items.push_back(Item(3, 4));        // carried: not placed on its own
    cEdItem loose = Item(9, 9);
    loose.m_wOffsetX = 5;
    loose.m_wOffsetY = -3;
    CurStage.m_Items.push_back(loose);
    cEdItem lost = Item(0, 0);
    // 320 + 6 - 400 is below 0, so the item lies left of the padded space.
    lost.m_wOffsetX = -400;  // outside the padded space
    CurStage.m_Items.push_back(lost);

    Build();

    ASSERT_EQ(Charas.size(), 3u);
    auto it = Charas.begin();
    const cNpcObj& first = *it++;
    const cNpcObj& second = *it++;
    const cNpcObj& third = *it;
    EXPECT_EQ(first.m_nId, 1);
    EXPECT_EQ(second.m_nId, 2);
    EXPECT_EQ(third.m_nId, 3);
    // The dropped copy takes no number, so the serial runs on without a gap.
    EXPECT_EQ(scene.m_nCharaSerial, 4);  // hero, two copies and the carrier
    EXPECT_DOUBLE_EQ(first.m_dX, 28 * 32 + 6 + 0.5);
    EXPECT_DOUBLE_EQ(second.m_dX, first.m_dX + 200);
    EXPECT_EQ(second.m_sCloneNo, 1);
    EXPECT_DOUBLE_EQ(first.m_dBottom, 16 * 32 - 1);
    EXPECT_EQ(first.m_Item.m_nImage, 0);
    EXPECT_EQ(third.m_Item.m_nImage, 2);
    EXPECT_EQ(third.m_Item.m_bCarried, 1);
    EXPECT_EQ(third.m_Item.m_nId, 0);

    ASSERT_EQ(Items.size(), 1u);
    const cItemObj& item = Items.front();
    // Items are numbered in a series of their own: the carried one has 0, the loose one 1, and the
    // lost one takes no number, which leaves the serial at 2.
    EXPECT_EQ(item.m_nId, 1);
    EXPECT_EQ(scene.m_nItemSerial, 2);
    EXPECT_DOUBLE_EQ(item.m_dX, 19 * 32 + 6 + 0.5 + 5);
    EXPECT_DOUBLE_EQ(item.m_dY, 19 * 32 + 6 - 3);

    EXPECT_EQ(scene.m_CharaGroups[0].size(), 1u);
    EXPECT_EQ(scene.m_CharaGroups[1].size(), 3u);
    EXPECT_EQ(scene.m_CharaGroups[1].back(), &Charas.back());
}

TEST_F(StageSetupTest, StartPositionOverrideMovesAndTurnsTheHero)
{
    CurStage.m_Charas.push_back(Placed(2, 17, 0));
    SaveData.m_bNextStart = 1;
    SaveData.m_nNextStartX = 6;
    SaveData.m_nNextStartY = 3;
    SaveData.m_nNextStartDir = 1;
    Build();
    const cHeroObj& hero = Player[0];
    EXPECT_DOUBLE_EQ(hero.m_dX, 16 * 32 + 8 + 0.5);
    EXPECT_DOUBLE_EQ(hero.m_dBottom, 14 * 32 - 1);
    EXPECT_EQ(hero.m_nDir, 1);
    // The override is written into the stage's own entry as well, not just into the hero object.
    EXPECT_EQ(CurStage.m_Charas[0].m_wCol, 6);
    EXPECT_EQ(CurStage.m_Charas[0].m_cFacingRight, 1);
}

// The hero's entry takes the start's changes alone, when a second player entry was
// stored alike and shares its record.
TEST_F(StageSetupTest, TheStartOverrideLeavesAnEntrySharingTheHerosRecord)
{
    // The override changes the facing, which belongs to the shared record, so the hero's entry
    // needs a record of its own before it is written. Otherwise the second entry would turn as
    // well.
    const uint32_t shared = CurStage.m_Charas.AddRecord(Placed(2, 17, 0));
    CurStage.m_Charas.Append(shared, 2, 17, -1);
    CurStage.m_Charas.Append(shared, 9, 4, -1);
    SaveData.m_bNextStart = 1;
    SaveData.m_nNextStartX = 6;
    SaveData.m_nNextStartY = 3;
    SaveData.m_nNextStartDir = 1;
    Build();
    EXPECT_EQ(Player[0].m_nDir, 1);
    const cEdChara hero = CurStage.m_Charas[0], other = CurStage.m_Charas[1];
    EXPECT_EQ(hero.m_wCol, 6);
    EXPECT_EQ(hero.m_cFacingRight, 1);
    EXPECT_EQ(other.m_wCol, 9);
    EXPECT_EQ(other.m_wRow, 4);
    EXPECT_EQ(other.m_cFacingRight, Placed(2, 17, 0).m_cFacingRight);
}

TEST_F(StageSetupTest, CountersSwitchesAndScheduleOfANewTry)
{
    CurStage.m_Charas.push_back(Placed(2, 17, 0));
    CurStage.m_Slots[kSlotBlockEnemies].m_bTop = 1;
    // Leftovers of an earlier try; the build has to clear them, or the new try would begin with an
    // end request and a next stage already set.
    scene.m_nEndRequest = 1;
    scene.m_nNextStage = 4;
    scene.m_nStepCount = 99;
    scene.m_Messages.emplace_back();
    scene.m_Shots.emplace_back();
    Build();

    EXPECT_TRUE(scene.m_Shots.empty());
    EXPECT_TRUE(scene.m_Messages.empty());
    EXPECT_EQ(scene.m_bDespawnCharas, 0);
    EXPECT_EQ(scene.m_bDespawnBlockCharas, 1);
    EXPECT_EQ(scene.m_bDespawnItems, 0);
    EXPECT_EQ(scene.m_SubStepSchedule, (CheckedVector<int32_t>{1, 0, 1, 0, 0}));
    // Without a limit the counter still shows 999, and m_bTimeOff is what marks it as not running.
    EXPECT_EQ(scene.m_nTimeLeft, 999);  // no time limit
    EXPECT_EQ(scene.m_bTimeOff, 1);
    EXPECT_EQ(scene.m_nEndRequest, 0);
    EXPECT_EQ(scene.m_nNextStage, 0);
    EXPECT_EQ(scene.m_nStepCount, 0);
    EXPECT_EQ(scene.m_StageVars, CheckedVector<int32_t>(255, 0));
    EXPECT_EQ(scene.m_GroupFlags, CheckedVector<uint8_t>(60, 0));
    EXPECT_EQ(SaveData.m_nStageScore, 0);

    CurStage.m_bTimeLimit = 1;
    CurStage.m_nTimeLimit = 120;
    // A second build on the same scene, to show that the time switch is set anew and does not keep
    // its earlier value.
    Build();
    EXPECT_EQ(scene.m_nTimeLeft, 120);
    EXPECT_EQ(scene.m_bTimeOff, 0);
}

TEST_F(StageSetupTest, AStageWithoutHeroReportsAndStillHasOne)
{
    CurStage.m_Charas.push_back(Placed(3, 3, 1));
    Build();
    // The error may be reported more than once, so the count is a lower bound. A hero is made all
    // the same, so code that indexes Player[0] still finds one.
    EXPECT_GE(closeRequests, 1);
    EXPECT_EQ(Player.size(), 1u);
}

TEST(SubStepSchedule, FlagsSpreadOverTheLogicSteps)
{
    struct Case {
        int32_t steps, precision;
        std::vector<int32_t> flags;
    };
    // Flag i falls on step trunc(i * steps / precision): 4 steps with precision 3 give 0, 1.33 and
    // 2.67, so steps 0, 1 and 2. Where precision exceeds the steps, several flags share a step,
    // and a precision of 0 or below flags every step.
    const std::vector<Case> cases = {
        {1, 0, {1}},
        {5, 0, {1, 1, 1, 1, 1}},
        {5, 2, {1, 0, 1, 0, 0}},  // flags at 0 and trunc(2.5)
        {4, 3, {1, 1, 1, 0}},
        {3, 2, {1, 1, 0}},
        {2, 6, {1, 1}},
        {6, 1, {1, 0, 0, 0, 0, 0}},
        {5, -1, {1, 1, 1, 1, 1}},  // a bad precision never hangs
    };
    for (const Case& c : cases) {
        CheckedVector<int32_t> schedule;
        BuildSubStepSchedule(schedule, c.steps, c.precision);
        EXPECT_EQ(std::vector<int32_t>(schedule.begin(), schedule.end()), c.flags)
            << c.steps << " " << c.precision;
    }
}

class RecordingWindow : public IWindowRequests {
public:
    struct Sent {
        uint32_t message;
        WPARAM wParam;
        LPARAM lParam;
        int32_t param;
    };
    std::vector<Sent> sent;
    LRESULT SendRequest(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        // The loop flag is copied at the moment of sending, which shows that it was set before the
        // request and not after it.
        sent.push_back(Sent{message, wParam, lParam, g_nStageBgmLoop});
        return 0;
    }
};

TEST(StageBgm, RequestedUnlessTheSameMusicMayContinue)
{
    struct Case {
        int32_t restart, keep, playing, bgm;
        bool requested;
    };
    // On a restart the music is left alone if keep is set and the same non-zero music is playing.
    // Otherwise, without a restart, keep plays no part and a request is sent just when the music
    // differs.
    const Case cases[] = {
        {1, 0, 3, 3, true},  {1, 1, 3, 3, false}, {1, 1, 0, 0, true},  // 0 is requested again
        {1, 1, 2, 3, true},  {0, 0, 3, 3, false}, {0, 0, 2, 3, true},  {0, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        CurStage = cStage(StageForm::Game);
        CurStage.m_nBgm = c.bgm;
        CurStage.m_bBgmKeep = c.keep;
        CurStage.m_bBgmLoop = 1;
        g_nStageBgm = c.playing;
        // Cleared so that the 1 seen by the window can come from nowhere but RequestStageBgm.
        g_nStageBgmLoop = 0;
        RecordingWindow window;
        RequestStageBgm(window, c.restart);
        ASSERT_EQ(window.sent.size(), c.requested ? 1u : 0u) << c.restart << c.keep << c.playing << c.bgm;
        if (c.requested) {
            EXPECT_EQ(window.sent[0].message, WM_GAME_BGM);
            EXPECT_EQ(window.sent[0].wParam, 4u);
            EXPECT_EQ(window.sent[0].lParam, c.bgm);
            EXPECT_EQ(window.sent[0].param, 1);
        }
    }
    g_nStageBgm = 0;
}

class StageSeedTest : public ::testing::Test {
protected:
    PlayScene scene;
    cReplayData current, previous;
    cSaveData currentStart, previousStart, progress;
    ReplayObjects objects;
    StageSetupLinks links;

    void SetUp() override
    {
        // Index 0 is the try now running and index 1 the one before it, for the recordings and for
        // the saves they started from.
        objects.buffers[0] = &current;
        objects.buffers[1] = &previous;
        objects.startSaves[0] = &currentStart;
        objects.startSaves[1] = &previousStart;
        objects.progress = &progress;
        links.replay = &objects;
        scene.m_pSetupLinks = &links;
        current.m_nRandSeed = 1234;
        current.m_DirStates.assign(2, 1);
        current.m_DirLengths.assign(2, 5);
        // The read position is moved off the start so that a rewind can be told from doing
        // nothing.
        current.m_nDirIndex = 1;
        current.m_nButtonFrames = 3;
        currentStart.m_nLives = 3;
        progress.m_nLives = 5;
        SystemData.m_bReplaySaveKeys = 0;
    }

    void TearDown() override { SystemData.m_bReplaySaveKeys = 0; }

    // Gives the first number drawn after a seed. It leaves the generator one draw further on, so a
    // matching draw later shows that SeedStageRandom seeded it again.
    static int32_t FirstDraw(uint32_t seed)
    {
        GameSrand(seed);
        return GameRand();
    }
};

TEST_F(StageSeedTest, PlaybackTakesTheRecordedSeedAndRewinds)
{
    links.gameMode = kGameModeReplay;
    // Key saving is on as well, to show that playback takes priority and does not start a new
    // recording.
    SystemData.m_bReplaySaveKeys = 1;
    const int32_t expected = FirstDraw(1234);
    SeedStageRandom(scene, 999);
    EXPECT_EQ(scene.m_nRandSeed, 1234u);
    EXPECT_EQ(GameRand(), expected);
    EXPECT_EQ(current.m_nDirIndex, 0);
    EXPECT_EQ(current.m_nButtonFrames, 0);
    EXPECT_EQ(current.m_DirStates.size(), 2u);  // the recording stays
}

TEST_F(StageSeedTest, RecordingMovesTheTryOnAndTakesANewSeed)
{
    SystemData.m_bReplaySaveKeys = 1;
    const int32_t expected = FirstDraw(999);
    SeedStageRandom(scene, 999);
    EXPECT_EQ(scene.m_nRandSeed, 999u);
    EXPECT_EQ(GameRand(), expected);
    EXPECT_EQ(previous.m_nRandSeed, 1234u);
    EXPECT_EQ(previous.m_DirStates.size(), 2u);
    // The lives show the order of the copies: the old start save with 3 moves to the previous slot
    // before the progress with 5 takes its place. The other way round, both would read 5.
    EXPECT_EQ(previousStart.m_nLives, 3);
    EXPECT_EQ(currentStart.m_nLives, 5);
    EXPECT_EQ(current.m_nRandSeed, 999u);
    EXPECT_TRUE(current.m_DirStates.empty());
    EXPECT_TRUE(current.m_DirLengths.empty());
}

TEST_F(StageSeedTest, WithoutReplaysTheSeedStays)
{
    // The offered 999 is ignored and the scene's own 42 is kept, but the generator is still seeded
    // with it.
    scene.m_nRandSeed = 42;
    const int32_t expected = FirstDraw(42);
    SeedStageRandom(scene, 999);
    EXPECT_EQ(scene.m_nRandSeed, 42u);
    EXPECT_EQ(GameRand(), expected);
    EXPECT_EQ(previous.m_nRandSeed, 0u);
    EXPECT_EQ(current.m_DirStates.size(), 2u);
}

}  // namespace
