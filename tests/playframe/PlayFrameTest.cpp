// The play scene over a stage built in code: a floor of solid blocks with a pit, the hero
// above it walking right while the right key is held, run frame by frame headless.
#include "app/PlayHostImpl.h"
#include "app/SceneManager.h"
#include "data/CommandKinds.h"
#include "data/Flow.h"
#include "data/KeyCond.h"
#include "data/Move.h"
#include "framework/MessageBox.h"
#include "globals/GameGlobals.h"
#include "headless/input/HeadlessInput.h"
#include "input/InputBackend.h"
#include "play/FakePlayHost.h"
#include "play/KeyCondNow.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/PlayWorld.h"
#include "play/StageRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <malloc.h>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
#define PELLICOR_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLICOR_ASAN 1
#endif
#endif
#ifdef PELLICOR_ASAN
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int32_t kWidth = 30;   // cells
constexpr int32_t kHeight = 15;
constexpr int32_t kFloorRow = 12;
constexpr int32_t kPitColumn = 12;  // no floor under this column
constexpr int32_t kBorder = 10;
constexpr int32_t kVkSpace = 0x20;

enum State : int32_t { kFadeIn, kIntro, kMain, kPause, kStageEnd, kRetryMenu, kGameOver, kExit };

using playworld::Placed;
using playworld::Walk;

// The hero walks right at 3 dots a frame while the right key is held.
cEdFlow WalkRight()
{
    cEdKeyCond key;
    key.m_keyStates[2] = 1;
    key.m_bUnlimited = 1;
    cEdFlow flow = Walk(3, 30);
    flow.m_keyConds.assign(1, key);
    return flow;
}

// The bytes the heap holds for the program.
size_t HeapInUse()
{
#ifdef PELLICOR_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

class PlayFrameTest : public ::testing::Test {
protected:
    PlayScene scene;
    FakePlayHost host;
    HeadlessInput keys;
    ScriptedMessageBoxes boxes;
    int closeRequests = 0;

    void SetUp() override
    {
        SetFatalCloseHook([this] { ++closeRequests; });
        playworld::Enter(scene, host, keys);

        CurStage = cStage(StageForm::Game);
        CurStage.m_nWidth = kWidth;
        CurStage.m_nHeight = kHeight;
        CurStage.m_nWidthDots = kWidth * 32;
        CurStage.m_nHeightDots = kHeight * 32;
        CurStage.m_nHitLevel = 2;  // two logic steps a frame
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
        for (int16_t column = 0; column < kWidth; ++column) {
            if (column == kPitColumn)
                continue;
            cEdBlock block;
            block.m_wCol = column;
            block.m_wRow = kFloorRow;
            block.m_wGraphic = 3;
            block.m_cBlockType = 1;
            CurStage.m_Blocks.push_back(block);
        }
        CurStage.m_Charas.clear();
        cEdChara hero = Placed(3, 5, 0);
        hero.m_flows.assign(1, WalkRight());
        CurStage.m_Charas.push_back(hero);
        CurStage.m_Items.clear();

        playworld::UsePlayTables();
        SystemData.m_bReplaySaveKeys = 0;
        SaveData = cSaveData();
        ReplayData0 = cReplayData();
        Player.clear();
        Charas.clear();
        Items.clear();

        scene.SetStage(0, 1);
        scene.m_nState = kMain;
    }

    void TearDown() override
    {
        playworld::Leave();
        SetFatalCloseHook(nullptr);
    }

    cHeroObj& Hero() { return Player.at(0); }
    cInputDev& Device() { return host.devices.front(); }

    // Frames of play; the scene manager's poll is the direction bits given.
    void Play(int32_t frames, uint16_t directions = 0)
    {
        for (int32_t i = 0; i < frames; ++i) {
            Device().m_wDirections = directions;
            Device().m_nDirNumber = cInputDev::DirNumber(directions);
            scene.StateMain();
        }
    }

    int32_t Sounds(int32_t n) const
    {
        return static_cast<int32_t>(std::count(host.sounds.begin(), host.sounds.end(), n));
    }

    static constexpr double kFloorTop = (kFloorRow + kBorder) * 32;
};

// A retry sets the stage up again on the cells it has: the hero's entry takes its
// changes (and the stock's) in one record of its own, so the records and the heap stay
// as they were after the first retry.
TEST_F(PlayFrameTest, RetryingAStageAThousandTimesTakesNoMoreRecordsNorHeap)
{
    CurStage.m_bTakeStock = 1;
    StageSettings = CurStage;
    scene.SetStage(1, 0);
    const size_t records = CurStage.m_Charas.RecordCount();
    const size_t heap = HeapInUse();
    for (int i = 0; i < 1000; ++i)
        scene.SetStage(1, 0);
    EXPECT_EQ(CurStage.m_Charas.RecordCount(), records);
    // A record a retry was about 3 KB.
    EXPECT_LT(HeapInUse(), heap + 64 * 1024);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(PlayFrameTest, TheHeroFallsOntoTheFloorAndStands)
{
    ASSERT_EQ(RunSteps(), 2);
    const double start = Hero().m_dBottom;
    ASSERT_LT(start, kFloorTop - 100);
    Play(90);
    EXPECT_NEAR(Hero().m_dBottom, kFloorTop - 1, 1.0);
    const double standing = Hero().m_dBottom;
    EXPECT_EQ(Hero().m_bDead, 0);
    EXPECT_EQ(scene.m_nState, kMain);
    EXPECT_EQ(scene.m_nFrame, 90);
    EXPECT_EQ(scene.m_nStepCount, 180);
    EXPECT_EQ(scene.m_nPlayFrames, 90);
    EXPECT_EQ(scene.m_nPlayTime, 150);
    const double x = Hero().m_dX;
    Play(10);
    EXPECT_DOUBLE_EQ(Hero().m_dBottom, standing);
    EXPECT_DOUBLE_EQ(Hero().m_dX, x);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(PlayFrameTest, TheHeroWalksWithTheKeysAndAgainWithTheirReplay)
{
    SystemData.m_bReplaySaveKeys = 1;  // the input of the try is recorded
    Play(60);
    const double standing = Hero().m_dX;
    Play(20, kDirRight);
    Play(10);
    const double walked = Hero().m_dX;
    EXPECT_GT(walked, standing + 10);
    EXPECT_NEAR(Hero().m_dBottom, kFloorTop - 1, 1.0);

    // Played back: the same stage, the recorded input, the same place.
    cReplayData recorded = ReplayData0;
    ReplayData0 = cReplayData();
    ReplayData0 = recorded;
    host.gameMode = kGameModeReplay;
    StageSettings = CurStage;
    scene.SetStage(0, 1);
    scene.m_nState = kMain;
    Play(90, kDirLeft);  // the live keys do not count
    EXPECT_DOUBLE_EQ(Hero().m_dX, walked);
    EXPECT_EQ(scene.m_nState, kMain);

    // When the recorded input runs out the stage starts again with its intro.
    Play(1);
    EXPECT_EQ(scene.m_nState, kIntro);
    EXPECT_EQ(scene.m_nFrame, 0);
    EXPECT_LT(Hero().m_dX, walked);
}

TEST_F(PlayFrameTest, TheTimeLimitRunningOutKillsTheHero)
{
    struct Case {
        int32_t timeOff;
        int32_t dead;
    } cases[] = {{0, 1}, {1, 0}};
    for (const Case& c : cases) {
        CurStage.m_bTimeLimit = 1;
        CurStage.m_nTimeLimit = 2;
        scene.SetStage(0, 1);
        scene.m_nState = kMain;
        scene.m_bTimeOff = c.timeOff;
        host.sounds.clear();
        ASSERT_EQ(scene.m_nTimeLeft, 2);
        Play(60);
        EXPECT_EQ(Hero().m_bDead, 0);
        Play(60);
        EXPECT_EQ(Hero().m_bDead, c.dead) << c.timeOff;
        EXPECT_EQ(Sounds(8), c.dead) << c.timeOff;
        EXPECT_EQ(scene.m_nTimeLeft, c.timeOff ? 2 : 0);
        // A dead hero is not killed again; the frames go on.
        Play(120);
        EXPECT_EQ(Sounds(8), c.dead);
    }
}

TEST_F(PlayFrameTest, EndRequestsOfCommandsEndTheStageOrKillTheHero)
{
    Play(10);
    scene.m_nEndRequest = 1;  // as the stage-clear command leaves it
    Play(1);
    EXPECT_EQ(scene.m_nState, kStageEnd);
    EXPECT_EQ(Sounds(14), 1);

    scene.SetStage(0, 1);
    scene.m_nState = kMain;
    host.sounds.clear();
    scene.m_nEndRequest = 2;
    Play(1);
    EXPECT_EQ(scene.m_nState, kMain);
    EXPECT_EQ(Hero().m_bDead, 1);
    EXPECT_EQ(Sounds(8), 1);
}

TEST_F(PlayFrameTest, ThePrologueEndsTheFrameOnCloseAndPause)
{
    scene.m_bCloseRequest = 1;
    Play(1);
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(scene.m_nFrame, 0);
    scene.m_bCloseRequest = 0;

    keys.SetKey(kVkSpace, true);
    scene.m_nPhase = 1;
    Play(1);
    keys.SetKey(kVkSpace, false);
    EXPECT_EQ(scene.m_nState, kPause);
    EXPECT_EQ(scene.m_nPhase, 0);
    EXPECT_EQ(scene.m_nResumeState, kMain);
    EXPECT_EQ(scene.m_nResumePhase, 1);
    EXPECT_EQ(Sounds(4), 1);
    EXPECT_EQ(scene.m_nFrame, 0);
}

TEST_F(PlayFrameTest, HeldButtonsStaySuppressedUntilReleased)
{
    scene.m_bSuppressButtons = 1;
    Device().m_wButtons = 1;
    Play(1);
    EXPECT_EQ(Device().m_wButtons, 0);
    EXPECT_EQ(scene.m_bSuppressButtons, 1);
    Device().m_wButtons = 0;
    Play(1);
    EXPECT_EQ(scene.m_bSuppressButtons, 0);
    Device().m_wButtons = 1;
    Play(1);
    EXPECT_EQ(Device().m_wButtons, 1);
}

TEST_F(PlayFrameTest, CharactersLeavePlayByLifeAndFall)
{
    // A walker with two steps to live and a block character over the pit.
    cEdChara faller = Placed(kPitColumn, 9, 1);
    faller.m_cBlock = 1;
    CurStage.m_Charas.push_back(Placed(8, 10, 1));
    CurStage.m_Charas.push_back(faller);
    scene.SetStage(0, 1);
    scene.m_nState = kMain;
    ASSERT_EQ(Charas.size(), 2u);
    Charas.front().m_nLife = 2;
    host.sounds.clear();

    Play(1);  // two steps count the life of 2 down to 0; the next step takes it below
    EXPECT_EQ(Charas.size(), 2u);
    Play(1);
    ASSERT_EQ(Charas.size(), 1u);
    EXPECT_EQ(scene.m_CharaGroups.at(1).size(), 1u);
    EXPECT_EQ(Sounds(9), 0);

    Play(120);  // the block character falls below the stage and dies with sound 9
    EXPECT_EQ(Sounds(9), 1);
    EXPECT_TRUE(Charas.empty() || Charas.front().m_bDead);
    Play(240);  // once its death drawing has ended it leaves the list and its side
    EXPECT_TRUE(Charas.empty());
    EXPECT_TRUE(scene.m_CharaGroups.at(1).empty());
}

TEST_F(PlayFrameTest, ACrowdAmongBlockCharactersReplaysTheSameWithTheBlockCharacterIndex)
{
    // Block characters over the first screen (standing, walking, one flying), two
    // walkers dropped onto each, and the hero walking into them: recorded while the
    // passes walk the whole list, the replay with the index ends the same.
    for (int16_t i = 0; i < 8; ++i) {
        const int16_t column = static_cast<int16_t>(2 + 2 * i + (i >= 5 ? 1 : 0));  // round the pit
        cEdChara block = Placed(column, static_cast<int16_t>(i % 2 == 0 ? 11 : 9), 1);
        block.m_cBlock = 1;
        if (i % 3 == 0)
            block.m_flows.assign(1, Walk(i % 2 == 0 ? 3 : 2, 8));
        block.m_cFlight = static_cast<int8_t>(i == 5 ? 1 : 0);
        CurStage.m_Charas.push_back(block);
        for (int16_t j = 0; j < 2; ++j) {
            cEdChara walker = Placed(column, static_cast<int16_t>(3 + 2 * j), 1);
            walker.m_flows.assign(1, Walk(j == 0 ? 2 : 3, static_cast<uint16_t>(5 + i)));
            CurStage.m_Charas.push_back(walker);
        }
    }
    struct Snapshot {
        std::vector<double> numbers;
        int32_t riders = 0;
        int32_t contacts = 0;
        int32_t framesOutOfMain = 0;
    };
    // Recorded with the passes walking the whole list, played back with the index.
    auto run = [&](bool indexed) {
        cBlockCharaIndex::SetEnabled(indexed);
        SystemData.m_bReplaySaveKeys = indexed ? 0 : 1;
        host.gameMode = indexed ? kGameModeReplay : 0;
        if (!indexed)
            ReplayData0.Clear();  // recorded afresh, played from its start
        StageSettings = CurStage;
        scene.SetStage(0, 1);
        scene.m_nState = kMain;
        Snapshot snapshot;
        for (int32_t frame = 0; frame < 240; ++frame) {
            Play(1, indexed ? kDirLeft : frame < 200 ? kDirRight : 0);  // live keys do not count in the replay
            snapshot.framesOutOfMain += scene.m_nState != kMain ? 1 : 0;
            for (const cNpcObj& chara : Charas) {
                snapshot.riders += chara.m_bRiding;
                snapshot.contacts += chara.m_bContactL + chara.m_bContactR + chara.m_bContactU + chara.m_bContactD;
            }
        }
        for (const cCharaObj& chara : Charas)
            snapshot.numbers.insert(snapshot.numbers.end(),
                                    {double(chara.m_nId), chara.m_dX, chara.m_dY, chara.m_dVx, chara.m_dVy,
                                     double(chara.m_bRiding), double(chara.m_nRiddenId), double(chara.m_bDead)});
        snapshot.numbers.insert(snapshot.numbers.end(), {Hero().m_dX, Hero().m_dY, double(Hero().m_bRiding),
                                                         double(Hero().m_bDead), double(scene.m_nStepCount)});
        return snapshot;
    };
    const Snapshot scanned = run(false);
    const Snapshot indexed = run(true);
    EXPECT_GT(scanned.riders, 0);
    EXPECT_GT(scanned.contacts, 0);
    EXPECT_EQ(scanned.framesOutOfMain, 0);
    EXPECT_EQ(indexed.framesOutOfMain, 0);
    EXPECT_EQ(indexed.riders, scanned.riders);
    EXPECT_EQ(indexed.contacts, scanned.contacts);
    EXPECT_EQ(indexed.numbers, scanned.numbers);
    EXPECT_EQ(closeRequests, 0);
}

// Every target link of the hero and the characters joins two objects still in play, both
// ways: a link to an erased character would be written through later.
void ExpectTargetLinksBetweenLiveObjects()
{
    std::set<const cCharaObj*> live{&Player.at(0)};
    for (const cNpcObj& chara : Charas)
        live.insert(&chara);
    for (const cCharaObj* object : live) {
        if (object->m_pTarget != nullptr) {
            ASSERT_EQ(live.count(object->m_pTarget), 1u) << "a target that left play";
            const auto& back = object->m_pTarget->m_vTargetedBy;
            EXPECT_EQ(std::count(back.begin(), back.end(), object), 1);
        }
        for (const cCharaObj* by : object->m_vTargetedBy) {
            ASSERT_EQ(live.count(by), 1u) << "targeted by a character that left play";
            EXPECT_EQ(by->m_pTarget, object);
        }
    }
}

TEST_F(PlayFrameTest, CharactersErasedAtSetUpLeaveNoTargetLinks)
{
    // Three characters that target the hero from their creation; the one with no HP
    // left is killed and erased before the first frame, wherever it stands in the list.
    for (size_t dead = 0; dead < 3; ++dead) {
        SCOPED_TRACE(testing::Message() << "dead character " << dead);
        const cEdChara hero = CurStage.m_Charas.At(0);
        CurStage.m_Charas.clear();
        CurStage.m_Charas.push_back(hero);
        for (size_t i = 0; i < 3; ++i) {
            cEdChara chara = Placed(static_cast<int16_t>(6 + 2 * i), 10, 1);
            chara.m_nHp = i == dead ? 0 : 10;
            CurStage.m_Charas.push_back(chara);
        }
        scene.SetStage(0, 1);
        ASSERT_EQ(Charas.size(), 2u);
        EXPECT_EQ(scene.m_CharaGroups.at(1).size(), 2u);
        ExpectTargetLinksBetweenLiveObjects();

        // The links stay sound through play, where the hero's death releases them.
        Play(2);
        ExpectTargetLinksBetweenLiveObjects();
        Hero().ReleaseTargetRelations();
        for (const cNpcObj& chara : Charas)
            EXPECT_EQ(chara.m_pTarget, nullptr);
    }
    EXPECT_EQ(closeRequests, 0);
}

// The state machine around the frame of play.
class PlayStateTest : public PlayFrameTest {};

TEST_F(PlayStateTest, ALifeIsUsedUnlessUnlimitedOrTestPlay)
{
    struct Case {
        bool testPlay;
        int32_t lives;
        int result;
        int32_t livesAfter;
    } cases[] = {{false, 3, 1, 2}, {false, 1, 1, 0}, {false, 0, 0, 0}, {false, kUnlimitedLives, 1, kUnlimitedLives},
                 {true, 0, 1, 0}};
    for (const Case& c : cases) {
        host.testPlay = c.testPlay;
        cSaveData save;
        save.m_nLives = c.lives;
        EXPECT_EQ(scene.UseLife(save), c.result) << c.lives;
        EXPECT_EQ(save.m_nLives, c.livesAfter) << c.lives;
    }
}

TEST_F(PlayStateTest, TheEndOfTheHerosDeathChoosesTheNextState)
{
    struct Case {
        int32_t gameMode, playKind, lives, mapOnDeath;
        int32_t state, livesAfter;
    } cases[] = {
        {kGameModeReplay, 2, 0, 0, kIntro, 0},  // a replay starts again
        {3, 2, 0, 0, kGameOver, 0},
        {3, 2, 2, 0, kIntro, 1},
        {0, 0, 2, 1, kRetryMenu, 1},            // story play may offer the retry menu
        {0, 0, 2, 0, kIntro, 1},
    };
    for (const Case& c : cases) {
        host.gameMode = c.gameMode;
        host.playKind = c.playKind;
        SystemData.m_bMapOnDeath = c.mapOnDeath;
        SaveData.m_nLives = c.lives;
        SaveData.SaveStartStatus();
        StageSettings = CurStage;
        scene.m_nState = kMain;
        scene.EndHeroDeath();
        EXPECT_EQ(scene.m_nState, c.state) << c.gameMode << " " << c.lives;
        EXPECT_EQ(SaveData.m_nLives, c.livesAfter) << c.gameMode << " " << c.lives;
    }
}

TEST_F(PlayStateTest, TheIntroShowsItsBannersUnlessTheEditorTestPlays)
{
    struct Case {
        bool byEditor, testPlay;
        int32_t showStageNo, showReady;
        int32_t frames;  // until play starts
    } cases[] = {{true, true, 1, 1, 1}, {false, false, 0, 0, 1}, {false, false, 1, 0, 81}, {false, true, 1, 1, 161}};
    for (const Case& c : cases) {
        host.byEditor = c.byEditor;
        host.testPlay = c.testPlay;
        CurStage.m_bShowStageNo = c.showStageNo;
        CurStage.m_bShowReady = c.showReady;
        scene.m_nBannerCount = scene.m_nBannerCount2 = 0;
        scene.m_nState = kIntro;
        int32_t frames = 0;
        while (scene.m_nState == kIntro && frames < 1000) {
            scene.StateIntro();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.byEditor << c.testPlay << c.showStageNo << c.showReady;
        EXPECT_EQ(scene.m_nState, kMain);
    }
}

TEST_F(PlayStateTest, ThePauseMenuResumesQuitsAndRetries)
{
    struct Case {
        int32_t playKind;
        bool testPlay;
        uint16_t directions;  // one press moves the cursor from the resume row
        uint16_t button;
        int32_t state, phase, nextScene, closes;
    } cases[] = {
        // Cancel: the saved phase in the three-entry menu, phase 0 in the two-entry one.
        {2, false, 0, 2, kMain, 1, -1, 0},
        {0, false, 0, 2, kMain, 0, -1, 0},
        {2, false, 0, 1, kMain, 1, -1, 0},                 // resume
        {2, false, kDirUp, 1, kExit, 0, 0, 0},             // quit to the title
        {2, true, kDirUp, 1, kExit, 1, -1, 1},             // quit a test play: the program closes
        {2, false, kDirDown, 1, kIntro, 0, -1, 0},         // retry
        {0, false, kDirDown, 1, kExit, 0, 0, 0},           // two entries: down wraps to quit
    };
    SystemData.m_bStoryPauseRetry = 0;
    for (const Case& c : cases) {
        host.playKind = c.playKind;
        host.testPlay = c.testPlay;
        host.nextScene = -1;
        host.closes = 0;
        StageSettings = CurStage;
        SaveData.SaveStartStatus();
        scene.m_nState = kPause;
        scene.m_nPhase = 0;
        scene.m_nResumeState = kMain;
        scene.m_nResumePhase = 1;
        Device() = cInputDev();
        Device().SetRepeat(18, 6);
        scene.StatePause();  // opens on the resume row
        Device().m_wDirections = c.directions;
        scene.StatePause();
        Device().m_wDirections = 0;
        scene.StatePause();
        Device().m_wButtons = c.button;
        scene.StatePause();
        EXPECT_EQ(scene.m_nState, c.state) << c.playKind << " " << c.directions << " " << c.button;
        EXPECT_EQ(scene.m_nPhase, c.phase) << c.playKind << " " << c.directions << " " << c.button;
        EXPECT_EQ(host.nextScene, c.nextScene) << c.playKind << " " << c.directions << " " << c.button;
        EXPECT_EQ(host.closes, c.closes);
    }
}

// In challenge play the pause menu offers the retry once the world being played (counted
// from 1) was cleared before: down from the resume row reaches the retry, else the quit.
TEST_F(PlayStateTest, TheChallengePauseMenuRetriesAClearedWorld)
{
    struct Case {
        size_t cleared;  // the record marked cleared
        int32_t state;
    } cases[] = {{1, kIntro}, {2, kExit}};
    SystemData.m_bChallengePauseRetry = 1;
    host.playKind = 1;
    for (const Case& c : cases) {
        SaveData.m_nWorld = 2;
        SaveData.m_ChallengeRecords.assign(3, cChallengeRecord());
        SaveData.m_ChallengeRecords[c.cleared].m_bCleared = 1;
        StageSettings = CurStage;
        SaveData.SaveStartStatus();
        scene.m_nState = kPause;
        scene.m_nPhase = 0;
        scene.m_nResumeState = kMain;
        Device() = cInputDev();
        Device().SetRepeat(18, 6);
        scene.StatePause();
        Device().m_wDirections = kDirDown;
        scene.StatePause();
        Device().m_wDirections = 0;
        scene.StatePause();
        Device().m_wButtons = 1;
        scene.StatePause();
        EXPECT_EQ(scene.m_nState, c.state) << c.cleared;
    }
    SystemData.m_bChallengePauseRetry = 0;
}

TEST_F(PlayStateTest, GameOverLeavesForTheTitleOnTheFirstButton)
{
    scene.m_nState = kGameOver;
    scene.StateGameOver();
    EXPECT_EQ(scene.m_nState, kGameOver);
    Device().m_wButtons = 1;
    scene.StateGameOver();
    EXPECT_EQ(scene.m_nState, kExit);
    EXPECT_EQ(host.nextScene, 0);
    EXPECT_EQ(Sounds(1), 1);
}

// The press that takes "つづける" in the pause menu over the game over is not taken
// again there: the game over waits for the key to come up and a new press.
TEST_F(PlayStateTest, ThePressThatResumesTheGameOverFromThePauseMenuIsTakenOnce)
{
    scene.m_nState = kPause;
    scene.m_nPhase = 0;
    scene.m_nResumeState = kGameOver;
    Device() = cInputDev();
    scene.StatePause();  // opens on "つづける"
    Device().m_wButtons = 1;
    scene.StatePause();
    ASSERT_EQ(scene.m_nState, kGameOver);
    const uint16_t held[] = {1, 1, 0};
    for (uint16_t buttons : held) {
        Device().m_wButtons = buttons;
        scene.StateGameOver();
        EXPECT_EQ(scene.m_nState, kGameOver) << "buttons " << buttons;
    }
    Device().m_wButtons = 1;
    scene.StateGameOver();
    EXPECT_EQ(scene.m_nState, kExit);
    EXPECT_EQ(host.nextScene, 0);
}

// A close that came during a message is posted again whichever state the play went on
// to, the stage's end among them, so that the program ends.
TEST_F(PlayStateTest, AClosePendingFromAWaitIsPostedAgainInEveryState)
{
    scene.m_bCloseRequest = 1;
    for (int32_t state : {kIntro, kMain, kPause, kStageEnd, kRetryMenu, kGameOver}) {
        host.closes = 0;
        scene.m_nState = state;
        scene.Frame();
        EXPECT_EQ(host.closes, 1) << "state " << state;
    }
    scene.m_bCloseRequest = 0;
}

TEST_F(PlayStateTest, TheExitFadesOutThenHandsOver)
{
    struct Case {
        int32_t gameMode, series;
        int32_t reloads;
    } cases[] = {{3, 0, 1}, {3, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        host.gameMode = c.gameMode;
        host.reloads = host.leaves = 0;
        SaveData.m_bMultiPart = c.series;
        scene.m_nState = kExit;
        int32_t frames = 0;
        while (scene.m_nState == kExit && frames < 100) {
            scene.Exit();
            ++frames;
        }
        EXPECT_EQ(scene.m_nState, -1);
        EXPECT_GT(frames, 1);
        EXPECT_EQ(host.leaves, 1);
        EXPECT_EQ(host.reloads, c.reloads) << c.gameMode << c.series;
    }
}

TEST(PlaySceneMakerTest, TheSceneManagerMakesThePlaySceneWithItsHost)
{
    SceneManager manager;
    RegisterPlayScene(manager);
    manager.m_nGameMode = 3;
    manager.m_nSubMode = 2;
    manager.m_nFadeStep = 10;
    manager.m_nFrameRate = 30;
    manager.SwitchScene(SCENE_PLAY);
    auto* scene = dynamic_cast<cPlaySceneAdapter*>(manager.SceneAt(SCENE_PLAY));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(g_pPlayScene, &scene->m_Play);
    EXPECT_EQ(g_pPlayHost, &scene->m_Host);
    EXPECT_EQ(scene->m_Play.m_pSetupLinks, &scene->m_Links);
    EXPECT_EQ(scene->m_Links.frameRate, &manager.m_nFrameRate);
    EXPECT_EQ(scene->m_Links.gameMode, 3);
    EXPECT_EQ(g_pPlayHost->PlayKind(), 2);
    EXPECT_EQ(g_pPlayHost->FadeStep(), 10);

    g_pPlayHost->SetNextScene(SCENE_WORLD_MAP);
    g_pPlayHost->LeavePlayScene();
    EXPECT_EQ(manager.m_nScene, SCENE_WORLD_MAP);
    EXPECT_EQ(manager.m_nPrevScene, SCENE_PLAY);
    EXPECT_EQ(manager.m_nFrameRate, 60);

    manager.SwitchScene(SCENE_WORLD_MAP);
    EXPECT_EQ(manager.SceneAt(SCENE_PLAY), nullptr);
    EXPECT_EQ(g_pPlayScene, nullptr);
    EXPECT_EQ(g_pPlayHost, nullptr);
    SetSceneFactory(SCENE_PLAY, nullptr);
}

}  // namespace

