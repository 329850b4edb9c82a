// The scene manager's switching, frame steps and pacing, and the colour services.
#include "AppTestSupport.h"

#include "app/GameDrawingLayer.h"
#include "draw/SoftDevice.h"
#include "play/PlayScene.h"

#include <atomic>

using namespace apptest;

namespace {

// A scene that notes what happens to it in a shared journal.
class JournalScene : public Scene {
public:
    // A non-null initThrows is thrown by Init after the entry is logged. The journal is held by
    // reference, so it must outlive the scene, whose destructor still writes to it.
    JournalScene(int index, std::vector<std::string>& journal, const char* initThrows = nullptr)
        : m_nIndex(index), m_Journal(journal), m_pThrow(initThrows)
    {
        // The one entry is state 0, so RunFrame ends up in Run. The cast is needed because the
        // table holds member pointers of the base class.
        m_pfnState.push_back(static_cast<StateFn>(&JournalScene::Run));
        m_Journal.push_back("new " + std::to_string(index));
    }
    ~JournalScene() override { m_Journal.push_back("delete " + std::to_string(m_nIndex)); }
    void Frame() override { RunFrame(); }
    void Init() override
    {
        m_Journal.push_back("init " + std::to_string(m_nIndex));
        // Thrown as a plain const char*, the type a handler must name to catch it.
        if (m_pThrow)
            throw m_pThrow;
    }
    void Run() { m_Journal.push_back("frame " + std::to_string(m_nIndex)); }

private:
    int m_nIndex;
    std::vector<std::string>& m_Journal;
    const char* m_pThrow;
};

// Sets up a manager on a headless display with a journal-writing factory in each scene slot. A
// test picks a scene by writing m_nScene, and the switch takes place inside the next Frame.
class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The missing-scene test reads this log back, so it must be open before a frame runs.
        ASSERT_TRUE(CreateReportLog((dir.Path() + "/Report_Game.txt").c_str()));
        ASSERT_TRUE(DDInit(0, &display, 640, 480, 32, 0, 1, 1, 60, 0, nullptr, nullptr, 0));
        // The hook counts close requests instead of acting on them. It captures this, so TearDown
        // has to take it out again.
        SetFatalCloseHook([this] { ++closeRequests; });
        manager.m_nFrameRate = 0;  // unpaced unless a test sets a rate
        // The index is captured by value, since each factory runs long after the loop has ended. A
        // test may replace single slots afterwards.
        for (int i = 0; i < kSceneCount; ++i)
            SetSceneFactory(i, [this, i] { return new JournalScene(i, journal); });
        GameSettings = SystemSettings();
    }
    void TearDown() override
    {
        // Members die in reverse order of declaration, so journal goes before manager. Resetting
        // here lets scenes log their deletion while the journal still exists.
        manager.Reset();
        for (int i = 0; i < kSceneCount; ++i)
            SetSceneFactory(i, nullptr);
        SetFatalCloseHook(nullptr);
        // The frame-time test installs a source that captures one of its local variables by
        // reference, so that source must not stay in place after the test.
        SetTimeSource(nullptr);
        FrameTiming() = cFrameTimer();  // no frame due on the fake clock's time
        DDUnInit();
    }

    TempDir dir;
    cHeadlessDisplay display;
    SceneManager manager;
    std::vector<std::string> journal;
    int closeRequests = 0;
};

}  // namespace

TEST_F(SceneManagerTest, OnlyTheCurrentSceneLivesAndANewOneStartsAgain)
{
    manager.m_nScene = SCENE_TITLE;
    manager.Frame();
    manager.Frame();
    manager.m_nScene = SCENE_OPTIONS;
    manager.Frame();
    manager.m_nScene = SCENE_TITLE;
    manager.Frame();
    // The old scene is deleted before the next one is made: "delete 0" comes ahead of "new 5".
    // Returning to the title gives "new 0" and "init 0" again, so nothing of the first title scene
    // is kept.
    const std::vector<std::string> expected = {"new 0",    "init 0", "frame 0", "frame 0", "delete 0", "new 5",
                                               "init 5",   "frame 5", "delete 5", "new 0",   "init 0",   "frame 0"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(manager.m_pOptions, nullptr);
    EXPECT_NE(manager.m_pTitle, nullptr);
}

TEST_F(SceneManagerTest, AnIndexBeyondTheScenesRunsNoneButPresents)
{
    manager.m_nScene = SCENE_WORLD_MAP;
    manager.Frame();
    // Drops the entries of making and running scene 1, so that only the effect of the switch to
    // index 7 is left to compare.
    journal.clear();
    // The frame above has already presented, so the check below is relative to this count.
    const int32_t presents = display.PresentCount();
    manager.m_nScene = 7;
    EXPECT_EQ(manager.Frame(), 1);
    EXPECT_EQ(journal, std::vector<std::string>{"delete 1"});
    for (int i = 0; i < kSceneCount; ++i)
        EXPECT_EQ(manager.SceneAt(i), nullptr) << i;
    EXPECT_EQ(display.PresentCount(), presents + 1);
}

TEST_F(SceneManagerTest, APlaySceneGetsTheFrameRateAndGoesWithItsScene)
{
    PlayScene play;
    // The factory also sets g_pPlayScene, while the slot itself gets a journal scene. The manager
    // can thus hand the frame rate to play without running a real play scene.
    SetSceneFactory(SCENE_PLAY, [&] {
        g_pPlayScene = &play;
        return new JournalScene(SCENE_PLAY, journal);
    });
    manager.m_nScene = SCENE_PLAY;
    manager.Frame();
    EXPECT_EQ(g_pPlayScene, &play);
    EXPECT_EQ(play.m_nFps, static_cast<int32_t>(g_nFps));
    // Leaving the scene must clear g_pPlayScene; here it happens while play, a local object, is
    // still alive.
    manager.m_nScene = SCENE_TITLE;
    manager.Frame();
    EXPECT_EQ(g_pPlayScene, nullptr);
}

// The manager catches the text thrown by Init, asks once for the game to close and still runs
// state 0 in the same frame, which is why "frame 2" is the last entry.
TEST_F(SceneManagerTest, AThrownInitTextClosesTheGameAfterTheFrame)
{
    SetSceneFactory(SCENE_STORY_MENU, [this] { return new JournalScene(SCENE_STORY_MENU, journal, "broken"); });
    manager.m_nScene = SCENE_STORY_MENU;
    EXPECT_EQ(manager.Frame(), 1);
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(journal.back(), "frame 2") << "the frame still runs its state";
    EXPECT_EQ(manager.m_pStoryMenu->m_nState, 0);
}

TEST_F(SceneManagerTest, AMissingSceneIsReportedOnceAndTheGameGoesOn)
{
    // An empty factory leaves the manager nothing to make. Frame still returns 1 three times and
    // asks for no close.
    SetSceneFactory(SCENE_CHALLENGE, nullptr);
    manager.m_nScene = SCENE_CHALLENGE;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(manager.Frame(), 1);
    const std::string log = ReadText("Report_Game.txt");
    const std::string line = "scene 3 (challenge select): not available in this version";
    ASSERT_NE(log.find(line), std::string::npos);
    // The first and the last match are at the same position only if the line occurs once.
    EXPECT_EQ(log.find(line), log.rfind(line));
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(SceneManagerTest, DirectDrawFramesAreDueEveryThousandOverRateMilliseconds)
{
    // The stepped clock: the pacer's waits move it to the time they wait for.
    UseSteppedClock(true, timeGetTime() + 100000);
    // The division is an integer one: 60 gives 16 ms and 30 gives 33 ms.
    for (int32_t rate : {60, 30}) {
        SCOPED_TRACE(rate);
        manager.m_nFrameRate = rate;
        manager.PaceFrame();  // the pacer takes the current time as due
        // Read after the first PaceFrame, so each difference below covers exactly one paced frame.
        uint32_t last = timeGetTime();
        for (int i = 0; i < 3; ++i) {
            manager.PaceFrame();
            EXPECT_EQ(timeGetTime() - last, static_cast<uint32_t>(1000 / rate));
            last = timeGetTime();
        }
    }
    UseSteppedClock(false);
}

TEST_F(SceneManagerTest, TheFrameTimeMeanChangesOnceEverySixteenFrames)
{
    uint32_t now = 5000;
    SetTimeSource([&] { return now; });
    // The ring is global, so it is emptied to start the count of sixteen at index 0.
    g_FrameTimes = FrameTimeRing();
    GameSettings.ShowFps = 0;
    manager.Frame();
    EXPECT_EQ(g_FrameTimes.index, 0) << "no display, no ring";

    GameSettings.ShowFps = 1;
    // Each frame's work takes 7 ms: the clock moves while the frame steps read it.
    SetTimeSource([&] {
        now += 7;
        return now;
    });
    // Each frame fills one slot. The mean stays 0 through frame 15 and is worked out at the
    // sixteenth, when the index wraps back to 0.
    for (int frame = 1; frame <= 16; ++frame) {
        manager.Frame();
        if (frame < 16) {
            EXPECT_EQ(g_FrameTimes.mean, 0u) << frame;
        }
    }
    EXPECT_EQ(g_FrameTimes.index, 0);
    // The frames are alike on this clock, so their mean equals the time of the last one.
    EXPECT_EQ(g_FrameTimes.mean, g_nFrameTime);
    EXPECT_GT(g_FrameTimes.mean, 0u);
}

TEST(BounceValueTest, RunsBetweenTheBoundsAndReportsTheLowTurn)
{
    int32_t value = 0, direction = 0;
    struct Step {
        int32_t value, direction;
        bool turnedLow;
    };
    // With step 100 and bounds 0 and 255, the value climbs 0, 100, 200. The next step would give
    // 300, so it stays at 200 and only the direction flips to 1. After 100, a further step down
    // would land on 0, and that turns too: the value stays at 100 and the call returns true.
    const Step steps[] = {{100, 0, false}, {200, 0, false}, {200, 1, false}, {100, 1, false},
                          {100, 0, true},  {200, 0, false}};
    for (const Step& s : steps) {
        EXPECT_EQ(BounceValue(value, direction, 100, 0, 255), s.turnedLow);
        EXPECT_EQ(value, s.value);
        EXPECT_EQ(direction, s.direction);
    }
}

TEST(CyclePaletteColoursTest, InvincibleColoursFollowTheLevels)
{
    DTCONDATA context;
    DTCONDATA* previous = lpDTCon;
    // The colours are cycled with a context set. This one is a local object, so the old pointer
    // has to be back before the test ends.
    lpDTCon = &context;
    const int32_t speed = SystemData.m_nInvincibleSpeed;
    SystemData.m_nInvincibleSpeed = 100;
    ResetColourAnimation();
    // A call uses the level as it stood before that call's step, hence the leading 0. The repeated
    // 200 and 100 are the turns, where the level holds for one call.
    const int32_t levelsRead[] = {0, 100, 200, 200, 100, 100};
    for (int32_t level : levelsRead) {
        CyclePaletteColours();
        const uint32_t l = static_cast<uint32_t>(level);
        EXPECT_EQ(InvincibleColours[0].colour, 0xFF000000u | l << 16 | l << 8 | l);
        EXPECT_EQ(InvincibleColours[0].operation, D3DTOP_ADD);
        EXPECT_EQ(InvincibleColours[1].operation, D3DTOP_SUBTRACT);
        // The weaker channel gets a quarter of the level: 200 gives 0xFFC80032 here and 0xFF3200C8
        // for the next entry.
        EXPECT_EQ(InvincibleColours[6].colour, 0xFF000000u | l << 16 | l / 4);
        EXPECT_EQ(InvincibleColours[7].colour, 0xFF000000u | (l / 4) << 16 | l);
    }
    // Level I finished its first downward run on the fifth call: green from then on.
    EXPECT_EQ(InvincibleColours[8].colour, 0xFF006400u);
    SystemData.m_nInvincibleSpeed = speed;
    lpDTCon = previous;
}

// The blanks of the software display: the first wait after a start (or after a long
// pause) returns at once; later ones are a sixtieth of a second apart on the clock.
TEST(VerticalBlank, CountStartsAtABlankNowAndThenWaitsARefreshEach)
{
    // The second origin lies 4,000,000 ms after the first, so its first wait comes after a long
    // pause and must return at once again.
    for (const uint32_t origin : {5000000u, 9000000u}) {
        UseSteppedClock(true, origin);
        std::vector<uint32_t> shown;
        for (int i = 0; i < 5; ++i) {
            WaitForVerticalBlank();
            shown.push_back(timeGetTime() - origin);
        }
        // Blanks fall at multiples of 16.67 ms, rounded up to whole milliseconds: 16.67 gives 17,
        // 33.33 gives 34, and 50 stays.
        EXPECT_EQ(shown, (std::vector<uint32_t>{0, 17, 34, 50, 67}));
        UseSteppedClock(false);
    }
}

