// The title scene: its menu rows, the mode each entry starts, the slot list of a story
// continued, the menu drawn as pictures, and its frame left on the back buffer.
#include "MenuSceneTestSupport.h"

#include "app/FrameReuse.h"
#include "app/SingleStage.h"
#include "app/TitleScene.h"
#include "framework/Path.h"
#include "framework/Timer.h"
#include "headless/display/HeadlessDisplay.h"

#include <algorithm>

using namespace menutest;

namespace {

using TitleTest = MenuScenes;

// The shown rows and the cursor row for the enabled entries and the mode played last.
TEST_F(TitleTest, RowsAreTheEnabledEntriesAndTheCursorStandsOnTheLastMode)
{
    struct Case {
        uint32_t enabled;  // bit n: entry n enabled
        // Goes into the game mode, which uses the same numbers as the entries.
        int32_t lastMode;
        std::vector<int32_t> rows;
        // An index into rows, not an entry number: 0x68 shows entries 3, 5 and 6, so last mode 5
        // puts the cursor on row 1.
        int32_t cursorRow;
    };
    const Case cases[] = {
        {0x7F, 0, {0, 1, 2, 3, 4, 5, 6}, 0},
        {0x7F, 3, {0, 1, 2, 3, 4, 5, 6}, 3},  // back from a free stage: on "フリー"
        {0x68, 5, {3, 5, 6}, 1},
        {0x68, 1, {3, 5, 6}, 0},              // the last mode is not shown: first row
        {0x00, 4, {0}, 0},                    // none enabled: one row of entry 0
    };
    ASSERT_TRUE(RunGame([&] {
        for (const Case& c : cases) {
            for (int32_t i = 0; i < 7; ++i)
                SystemData.m_TitleMenu[static_cast<size_t>(i)].m_bEnabled = (c.enabled >> i) & 1;
            TheSceneManager.m_nGameMode = c.lastMode;
            TitleScene scene;
            // The first frame already settles the shown rows, the cursor and the menu's surface.
            Frame(scene);
            std::vector<int32_t> rows(scene.m_ShownEntries, scene.m_ShownEntries + scene.m_nShownCount);
            EXPECT_EQ(rows, c.rows) << c.enabled;
            EXPECT_EQ(MenuCursor.Current().v[1], c.cursorRow) << c.enabled;
            ASSERT_FALSE(Off_Menu.surfaces.empty());
            // Each row is 32 dots high, with 2 more for the whole menu: 226 for seven rows, 98 for
            // three, 34 for one.
            EXPECT_EQ(Off_Menu.surfaces.front().nHeight, 32 * scene.m_nShownCount + 2);
        }
    }));
}

TEST_F(TitleTest, PictureMenuIsCentredAndShowsTheStripOfEachEntry)
{
    ASSERT_TRUE(RunGame([&] {
        SystemData.m_bTitleImage = 1;
        TitleScene scene;
        ASSERT_TRUE(RunTo(scene, 1));
        Frame(scene);
        DDSURFACEDATA* pictures = UserSurface(kMenuSurfaceGameMode);
        ASSERT_NE(pictures, nullptr);
        DDSURFACEDATA& menu = Off_Menu.surfaces.front();
        EXPECT_EQ(menu.nWidth, pictures->nWidth + 32);
        // The pictures begin 32 dots into the menu, so it is they, not the whole menu, that are
        // centred on 320. With pictures 200 wide the menu starts at 188 and the pictures run from
        // 220 to 420.
        EXPECT_EQ(TitleScene::s_nMenuX, 288 - pictures->nWidth / 2);
        EXPECT_NEAR(TitleScene::s_nMenuX + 32 + pictures->nWidth / 2, 320, 1);
        // Row 2 of the menu holds the strip of entry 2, 32 dots in.
        int compared = 0;
        // Every third line and every fifth column are enough to tell one strip from another.
        for (int32_t y = 0; y < 32; y += 3)
            for (int32_t x = 0; x < pictures->nWidth; x += 5) {
                const uint32_t source = Pixel(pictures, x, 2 * 32 + y);
                // Dots in the key colour are not drawn, so the back buffer shows the title picture
                // there and has nothing to compare with. The key is matched without its top byte.
                if (source == (dwColorKey & 0xFFFFFFu))
                    continue;
                ++compared;
                ASSERT_EQ(Pixel(&BackBuffer, TitleScene::s_nMenuX + 32 + x, TitleScene::kMenuY + 64 + y), source)
                    << x << "," << y;
            }
        // A strip made up of the key colour alone would pass the loop with nothing compared.
        EXPECT_GT(compared, 0);
    }));
}

TEST_F(TitleTest, TextMenuIsAFramedBoxAsWideAsTheLongestText)
{
    ASSERT_TRUE(RunGame([&] {
        SystemData.m_bTitleImage = 0;
        // The position is static, shared by all title scenes, and a picture menu moves it. It is
        // therefore set here first, and the check at the end shows that the text menu leaves it
        // alone.
        TitleScene::s_nMenuX = 192;
        TitleScene scene;
        Frame(scene);
        // "しゅうりょう" is the longest default text: 6 characters.
        EXPECT_EQ(Off_Menu.surfaces.front().nWidth, 32 * 6 + 34);
        EXPECT_EQ(TitleScene::s_nMenuX, 192);
    }));
}

// What each entry sets and where it leads.
TEST_F(TitleTest, EntriesSetTheModesAndTheNextScene)
{
    struct Case {
        int32_t row;
        const char* answer;  // file dialog: path, "" cancel, null none
        int32_t state;       // state after the confirm
        // Stays at -1 where the confirm chooses no scene yet.
        int32_t next;
        int32_t subMode;
    };
    // A cancelled file dialog returns to state 1 but leaves the game mode and sub mode of the
    // entry set. Options touches only the game mode, so its sub mode keeps the -1 set before the
    // scene.
    const Case cases[] = {
        {0, nullptr, 3, SCENE_WORLD_MAP, 0},
        {1, nullptr, 2, -1, 0},
        {2, nullptr, 3, SCENE_CHALLENGE, 1},
        {3, "", 1, -1, 2},                                  // dialog cancelled: the menu stays
        {3, "data\\vekm\\Stage2.vekm_680", 3, SCENE_PLAY, 2},
        {4, "", 1, -1, 3},
        {5, nullptr, 3, SCENE_OPTIONS, -1},
    };
    ASSERT_TRUE(RunGame([&] {
        // Only ranking 2 is off. Rows 2 and 3 then show that the sub mode picks the ranking and
        // not the game mode: row 2 has sub mode 1 and gets 1, row 3 has sub mode 2 and gets 0.
        for (int32_t i = 0; i < 4; ++i)
            SystemData.m_Rankings[static_cast<size_t>(i)].m_bOn = i == 2 ? 0 : 1;
        for (const Case& c : cases) {
            // Mode 0 also puts the cursor on row 0, from which the taps down are counted.
            TheSceneManager.m_nGameMode = 0;
            TheSceneManager.m_nSubMode = -1;
            TheSceneManager.m_nNextScene = -1;
            // The answer has to be waiting before the confirm, since the dialog is opened and
            // answered within that frame.
            if (c.answer && *c.answer)
                fileDialogs.Answer(c.answer);
            else if (c.answer)
                fileDialogs.Cancel();
            TitleScene scene;
            ASSERT_TRUE(RunTo(scene, 1));
            for (int32_t i = 0; i < c.row; ++i)
                Tap(scene, kDown);
            // One frame only, so the state checked is the one the confirm itself left, before the
            // fade goes on.
            Frame(scene, 0, kConfirm);
            EXPECT_EQ(scene.m_nState, c.state) << c.row;
            EXPECT_EQ(TheSceneManager.m_nNextScene, c.next) << c.row;
            EXPECT_EQ(TheSceneManager.m_nGameMode, c.row);
            EXPECT_EQ(TheSceneManager.m_nSubMode, c.subMode) << c.row;
            if (c.subMode >= 0) {
                EXPECT_EQ(TheSceneManager.m_bRanking, c.subMode == 2 ? 0 : 1) << c.row;
            }
        }
    }));
}

TEST_F(TitleTest, NewStoryStartsOnTheMapWithTheStoryLives)
{
    struct Case {
        int32_t unlimited;
        int32_t lives;
        // The lives given again on a continue; it holds the full number, while the lives left
        // start one lower: 3 gives 3 and 2. Unlimited lives put 999999 in both, whatever the
        // initial number is.
        int32_t setting;
        int32_t left;
    };
    const Case cases[] = {{0, 3, 3, 2}, {1, 3, 999999, 999999}};
    ASSERT_TRUE(RunGame([&] {
        for (const Case& c : cases) {
            SystemData.m_UnlimitedLives[0] = c.unlimited;
            SystemData.m_InitialLives[0] = c.lives;
            // Leftovers of an earlier play, which a new story has to clear.
            SaveData.m_nMapX = 9;
            SaveData.m_WorldCleared[4] = 1;
            TitleScene scene;
            ASSERT_TRUE(RunTo(scene, 1));
            Frame(scene, 0, kConfirm);
            EXPECT_EQ(SaveData.m_nMapX, WorldMap.m_nStartX);
            EXPECT_EQ(SaveData.m_nMapY, WorldMap.m_nStartY);
            EXPECT_EQ(SaveData.m_WorldCleared[4], 0);
            EXPECT_EQ(SaveData.m_nContinueLives, c.setting);
            EXPECT_EQ(SaveData.m_nLives, c.left);
            // The fade to black ends in the switch.
            ASSERT_TRUE(RunTo(scene, 3));
            EXPECT_TRUE(RunToScene(scene, SCENE_WORLD_MAP));
            EXPECT_EQ(TheSceneManager.m_nPrevScene, SCENE_TITLE);
            // The scene leaves one cursor level behind, so the next scene does not start on top of
            // stale ones.
            EXPECT_EQ(MenuCursor.Depth(), 1u);
            // The switch has left the global scene on the map; the next case needs the title
            // again.
            TheSceneManager.m_nScene = SCENE_TITLE;
        }
    }));
}

TEST_F(TitleTest, ContinueRefusesAnEmptySlotAndLoadsASavedOne)
{
    ASSERT_TRUE(RunGame([&] {
        SaveData.Reset();
        SaveData.m_nMapX = 7;
        ASSERT_EQ(SaveData.SaveSlot(1, SlotList), 1);
        // Cleared after saving, so the 7 expected at the end can only come from the slot's file.
        SaveData.Reset();

        TitleScene scene;
        ASSERT_TRUE(RunTo(scene, 1));
        Tap(scene, kDown);
        Tap(scene, 0, kConfirm);
        ASSERT_EQ(scene.m_nState, 2);
        // The slot list puts its own cursor on top of the menu's, which keeps its row underneath.
        EXPECT_EQ(MenuCursor.Depth(), 2u);
        Tap(scene, 0, kConfirm);  // slot 1 is empty
        EXPECT_EQ(scene.m_nState, 2);
        Tap(scene, kDown);
        // Rows of the slot list are 16 dots apart, half the height of a menu row.
        EXPECT_EQ(MenuCursor.Current().v[3], TitleScene::kSlotListY + 16);
        Frame(scene, 0, kConfirm);
        EXPECT_EQ(scene.m_nState, 3);
        EXPECT_EQ(TheSceneManager.m_nNextScene, SCENE_WORLD_MAP);
        EXPECT_EQ(SaveData.m_nMapX, 7);
    }));
}

TEST_F(TitleTest, CancelInTheSlotListReturnsToTheMenuRow)
{
    ASSERT_TRUE(RunGame([&] {
        TitleScene scene;
        ASSERT_TRUE(RunTo(scene, 1));
        Tap(scene, kDown);
        Tap(scene, 0, kConfirm);
        Tap(scene, kDown);
        Tap(scene, 0, kCancel);
        EXPECT_EQ(scene.m_nState, 1);
        EXPECT_EQ(scene.m_bSceneFlag, 0);
        // Dropping the list's cursor uncovers the menu's, still on the entry that opened the list.
        EXPECT_EQ(MenuCursor.Depth(), 1u);
        EXPECT_EQ(MenuCursor.Current().v[1], 1);
    }));
}

TEST_F(TitleTest, EndClosesTheProgram)
{
    bool stayed = false;
    ASSERT_TRUE(RunGame([&] {
        TitleScene scene;
        ASSERT_TRUE(RunTo(scene, 1));
        for (int i = 0; i < 6; ++i)
            Tap(scene, kDown);
        Frame(scene, 0, kConfirm);
        // Read here because the scene lives only inside the game's run; it is checked after the
        // run has ended.
        stayed = scene.m_nState == 1;
        // The confirm stored 6 as the game mode, and this global outlives the test.
        TheSceneManager.m_nGameMode = 0;
    }));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(g_hMainWnd.load(), nullptr);
}

// The menu's frame is left on the back buffer while nothing on it changes; every
// presented frame is the one drawn anew each time, whatever changes after identical
// frames: the cursor, a dot drawn on the frame, the frame-rate overlay, a fade laid
// over the frame, the title picture, the menu's surface drawn again.
TEST_F(TitleTest, FramesLeftOnTheBackBufferAreTheFramesDrawnEachTime)
{
    const std::string ini = "Direct3D=1\nWindowMode=1\nBpp=32\nVSync=0\nExit\n";
    // Written before the game starts, so that the start can read it.
    WriteBytes("System.ini", std::vector<unsigned char>(ini.begin(), ini.end()));
    struct Step {
        const char* what;
        std::function<void()> change;  // before the step's first frame
        std::function<void()> over;    // after each frame's scene, before it is shown
        int frames;
        // False makes no claim about the step by itself; its frames are still compared between the
        // two runs at the end.
        bool differs;  // a frame of the step differs from the frame before it
    };
    uint32_t texel = 0;
    // Looks the surface up at each call, since the steps are set up before the game runs and there
    // is no surface to keep yet.
    auto title = [] { return UserSurface(kMenuSurfaceTitle)->lpDT->lpTexture; };
    bool faded = false, dot = false;
    // The order matters: the overlay and the texel are each changed and then put back by the
    // following step, and the texel's old value is stored by the first of its two steps.
    const Step steps[] = {
        {"idle", [] {}, nullptr, 4, false},
        {"cursor down", [] { InputDevs.CheckedAt(0).m_wDirections = kDown; }, nullptr, 12, true},
        {"dot on the frame", [&] { dot = true; }, [&] {
             if (dot) {
                 // The lock ends with this block, so the back buffer is free again before the
                 // overlay is drawn and the frame is presented.
                 DDPixelLock lock(&BackBuffer, nDDBpp);
                 ASSERT_TRUE(lock.IsLocked());
                 // Flipping all colour bits changes the dot whatever colour was under it.
                 lock.Row32(20)[20] ^= 0xFFFFFFu;
             }
             // Only the step's first frame gets the dot. On the next two it must be gone, which
             // fails if the marked frame is left in place as if it were untouched.
             dot = false;
         }, 3, true},
        {"overlay on", [] { GameSettings.ShowFps = 1; }, nullptr, 3, true},
        {"overlay off", [] { GameSettings.ShowFps = 0; }, nullptr, 3, true},
        {"fade", [&] { faded = false; }, [&] { faded = faded || MenuFadeOut(); }, 12, true},
        {"fade ended", [] {}, nullptr, 3, false},
        {"title texel", [&] {
             // Inverts the colour and keeps it opaque: 0xFF102030 becomes 0xFFEFDFCF, which
             // differs from any old colour.
             texel = title()->GetARGB(40, 40);
             title()->SetARGB(40, 40, ~texel | 0xFF000000u);
         }, nullptr, 3, true},
        {"title texel back", [&] { title()->SetARGB(40, 40, texel); }, nullptr, 3, true},
        {"menu drawn again", [] { Off_Menu.surfaces.front().bLost = 1; }, nullptr, 3, false},
    };
    // Index 0 is the run with every frame drawn anew, index 1 the run with reuse.
    int32_t unchanged[2] = {};
    std::vector<std::vector<uint32_t>> shown[2];
    ASSERT_TRUE(RunGame([&] {
        ASSERT_NE(lpDTCon, nullptr);
        // Both runs need the same time at the same frame, or anything that depends on the clock
        // would differ for reasons other than reuse.
        UseSteppedClock(true);
        cHeadlessDisplay& display = host.HeadlessDisplay();
        for (int reuse = 0; reuse < 2; ++reuse) {
            cFrameReuse::SetEnabled(reuse == 1);
            GameSettings.ShowFps = 0;
            // The second run must not inherit the first one's frame times, from which the overlay
            // is drawn.
            g_FrameTimes = FrameTimeRing();
            TitleScene scene;
            ASSERT_TRUE(RunTo(scene, 1));
            // The display counts on through both runs, so each run is measured from its own start.
            const int32_t before = display.UnchangedPresentCount();
            for (const Step& step : steps) {
                const size_t first = shown[reuse].size();
                for (int i = 0; i < step.frames; ++i) {
                    // Cleared before the step's change, not after it, so the cursor key is held
                    // for exactly one frame.
                    InputDevs.CheckedAt(0).m_wDirections = 0;
                    if (i == 0)
                        step.change();
                    scene.Frame();
                    // Comes between the scene and the overlay, so what it draws is part of the
                    // frame presented and recorded below.
                    if (step.over)
                        step.over();
                    TheSceneManager.DrawFps();
                    TheSceneManager.Present();
                    shown[reuse].push_back(display.LastFrame());
                }
                if (step.differs && first > 0) {
                    // The last frame of the previous step; the name hides the count taken above.
                    // One differing frame in the step is enough.
                    const auto& before = shown[reuse][first - 1];
                    EXPECT_TRUE(std::any_of(shown[reuse].begin() + static_cast<ptrdiff_t>(first), shown[reuse].end(),
                                            [&](const std::vector<uint32_t>& frame) { return frame != before; }))
                        << step.what;
                }
            }
            EXPECT_TRUE(faded);  // the fade ran to its end
            unchanged[reuse] = display.UnchangedPresentCount() - before;
        }
        // Both switches are global and have to be put back for the tests that follow.
        cFrameReuse::SetEnabled(true);
        UseSteppedClock(false);
    }));
    EXPECT_EQ(unchanged[0], 0);
    // Without this the comparison below would also pass if no frame were ever reused. Each run
    // presents 49 frames.
    EXPECT_GT(unchanged[1], 10);
    // Has to stop the test on a mismatch, as the loop indexes both lists by the size of the first.
    ASSERT_EQ(shown[0].size(), shown[1].size());
    for (size_t i = 0; i < shown[0].size(); ++i)
        EXPECT_TRUE(shown[0][i] == shown[1][i]) << "frame " << i;
}

}  // namespace
