// The world map scene on the sample's map: stage 1 at (5, 7) (world 1), stage 2 at
// (15, 7) (world 2, shown once world 1 is cleared), a road on row 7 from column 5 to
// 15 (and on to stage 3 below), a mountain at (8, 3) and water around the island.
#include "MenuSceneTestSupport.h"

#include "app/WorldMapScene.h"
#include "data/SaveData.h"
#include "draw/PaletteFill.h"

#include <filesystem>

using namespace menutest;

namespace {

// StartAt writes the global SaveData and TheSceneManager, which the scene reads as it starts, so
// it runs before the scene's first frame. Cursor reads the current level of MenuCursor: while the
// map is walked v[0] is the column and v[1] the row, but once the question is open v[1] is the
// selected answer.
class WorldMapTest : public MenuScenes {
protected:
    // A story progress at (x, y) with these worlds cleared, coming from `previous`.
    static void StartAt(int32_t x, int32_t y, std::initializer_list<int32_t> cleared, int32_t previous)
    {
        // Reset comes first, so that it cannot wipe the fields set below and nothing from an
        // earlier case stays.
        SaveData.Reset();
        SaveData.m_nMapX = x;
        SaveData.m_nMapY = y;
        // The world number is the index itself: world 1 sets element 1.
        for (int32_t world : cleared)
            SaveData.m_WorldCleared[static_cast<size_t>(world)] = 1;
        TheSceneManager.m_nSubMode = 0;
        TheSceneManager.m_nPrevScene = previous;
        // With -1 here, a next scene left over from an earlier case cannot satisfy a later check.
        TheSceneManager.m_nNextScene = -1;
    }
    static const cMenuCursor::Level& Cursor() { return MenuCursor.Current(); }
};

TEST_F(WorldMapTest, TheCursorWalksWhereTheMapAndTheProgressLetIt)
{
    struct Case {
        const char* name;
        int32_t x, y;
        std::vector<int32_t> cleared;
        uint16_t direction;
        int32_t toX, toY;  // the cursor cell after the step (the stage cell when it asks)
        int32_t state;     // 2: stopped on a stage, asking
        int32_t facing;
    };
    // Facing is 1 for up, 2 for left and 3 for right, and it turns even when the step is refused:
    // from (8, 4) up into the mountain the cursor stays on (8, 4) but faces 1.
    const Case cases[] = {
        {"along the road", 10, 7, {}, kRight, 11, 7, 1, 3},
        {"onto grass", 10, 7, {}, kUp, 10, 6, 1, 1},
        {"mountain blocks", 8, 4, {}, kUp, 8, 4, 1, 1},
        {"water blocks", 10, 1, {}, kUp, 10, 1, 1, 1},
        {"stage 2 hidden: plain road", 14, 7, {}, kRight, 15, 7, 1, 3},
        {"stage 2 shown: stops and asks", 14, 7, {1}, kRight, 15, 7, 2, 3},
        {"uncleared stage 1 stops", 6, 7, {}, kLeft, 5, 7, 2, 2},
        {"cleared stage 1 lets the cursor pass", 6, 7, {1}, kLeft, 5, 7, 1, 2},
    };
    ASSERT_TRUE(RunGame([&] {
        for (const Case& c : cases) {
            // The worlds sit in a vector, which does not convert to StartAt's initializer list, so
            // they are marked by the loop after the reset.
            StartAt(c.x, c.y, {}, SCENE_STORY_MENU);
            for (int32_t world : c.cleared)
                SaveData.m_WorldCleared[static_cast<size_t>(world)] = 1;
            WorldMapScene scene;
            ASSERT_TRUE(RunTo(scene, 1)) << c.name;
            Frame(scene, c.direction);
            EXPECT_EQ(scene.m_nState, c.state) << c.name;
            EXPECT_EQ(scene.m_nFacing, c.facing) << c.name;
            // Once the question is asked the current cursor level may be the question's own, so
            // the cell is read from SaveData instead.
            if (c.state == 2) {
                EXPECT_EQ(SaveData.m_nMapX, c.toX) << c.name;
                EXPECT_EQ(SaveData.m_nMapY, c.toY) << c.name;
                continue;
            }
            EXPECT_EQ(Cursor().v[0], c.toX) << c.name;
            EXPECT_EQ(Cursor().v[1], c.toY) << c.name;
            // The view keeps the cursor in view cell (9, 7): a cursor on (11, 7) gives a view
            // origin of (2, 0), one on (10, 1) gives (1, -6).
            EXPECT_EQ(scene.m_nViewX, c.toX - 9) << c.name;
            EXPECT_EQ(scene.m_nViewY, c.toY - 7) << c.name;
        }
    }));
}

TEST_F(WorldMapTest, StoppingOnAnUnclearedStageAsksAndDecliningStepsBack)
{
    ASSERT_TRUE(RunGame([&] {
        StartAt(14, 7, {1}, SCENE_STORY_MENU);
        WorldMapScene scene;
        ASSERT_TRUE(RunTo(scene, 1));
        Frame(scene, kRight);
        ASSERT_EQ(scene.m_nState, 2);
        Frame(scene);  // the confirmation's entry loads the stage
        EXPECT_EQ(scene.m_bStageReady, 1);
        EXPECT_EQ(Cursor().v[1], 1) << "\"やっぱりやめる\" is selected";
        EXPECT_EQ(SaveData.m_nMapX, 15);
        // Declining is the preselected answer, so a plain confirm is enough. It drops the
        // question's cursor level, which leaves depth 1, and puts the cursor back from column 15
        // to 14.
        Tap(scene, 0, kConfirm);
        EXPECT_EQ(scene.m_nState, 1);
        EXPECT_EQ(MenuCursor.Depth(), 1u);
        EXPECT_EQ(Cursor().v[0], 14) << "back on the cell it came from";
        EXPECT_EQ(SaveData.m_nReturnX, 14);
    }));
}

TEST_F(WorldMapTest, DecliningOnTheStageTheMapBeganOnLeavesTheMapAndTheMenuReachable)
{
    ASSERT_TRUE(RunGame([&] {
        for (uint16_t leave : {kConfirm, kCancel}) {
            SCOPED_TRACE(leave == kConfirm ? "やっぱりやめる" : "cancel");
            StartAt(5, 7, {}, SCENE_STORY_MENU);  // on uncleared stage 1, back from the menu
            WorldMapScene scene;
            ASSERT_TRUE(RunTo(scene, 2)) << "asks on the cell it stands on";
            Frame(scene);
            Tap(scene, 0, leave);
            ASSERT_EQ(scene.m_nState, 1);
            // The cursor still stands on an uncleared stage here. A scene that tested the cell on
            // each frame, rather than on arrival, would ask again within these frames.
            for (int i = 0; i < 3; ++i)
                Frame(scene);
            EXPECT_EQ(scene.m_nState, 1) << "the question does not come back by itself";
            // Walking off to column 6 and back to 5 makes a new arrival, which is what brings the
            // question back.
            Frame(scene, kRight);
            EXPECT_EQ(Cursor().v[0], 6) << "the map can be walked";
            Frame(scene, kLeft);
            EXPECT_EQ(scene.m_nState, 2) << "stepping onto it again asks again";
        }
        StartAt(5, 7, {}, SCENE_STORY_MENU);
        WorldMapScene scene;
        ASSERT_TRUE(RunTo(scene, 2));
        Frame(scene);
        // The first cancel only declines the question; the second one reaches the map itself and
        // opens the menu.
        Tap(scene, 0, kCancel);
        Tap(scene, 0, kCancel);
        EXPECT_EQ(TheSceneManager.m_nNextScene, SCENE_STORY_MENU) << "the story menu is reached";
    }));
}

TEST_F(WorldMapTest, ConfirmingEntersTheStageAndFadesToThePlay)
{
    ASSERT_TRUE(RunGame([&] {
        // With lives shared and not unlimited, the 4 lives set below are expected to give 5 in
        // m_nContinueLives, one more.
        SystemData.m_bStoryShareLives = 1;
        SystemData.m_UnlimitedLives[0] = 0;
        StartAt(14, 7, {1}, SCENE_STORY_MENU);
        SaveData.m_nLives = 4;
        WorldMapScene scene;
        ASSERT_TRUE(RunTo(scene, 1));
        Frame(scene, kRight);
        Frame(scene);
        // The question opens on row 1, the declining answer, so one step up selects the answer
        // that enters the stage.
        Tap(scene, kUp);
        Frame(scene, 0, kConfirm);
        // State 3 is the way out: the next scene is already chosen, but the change happens only
        // when the fade has run, which RunToScene waits for further down.
        ASSERT_EQ(scene.m_nState, 3);
        EXPECT_EQ(TheSceneManager.m_nNextScene, SCENE_PLAY);
        EXPECT_EQ(SaveData.m_strStage, "data\\vekm\\Stage2.");
        EXPECT_EQ(SaveData.m_nWorld, 2);
        EXPECT_EQ(SaveData.m_nPart, 1);
        EXPECT_EQ(SaveData.m_nContinueLives, 5);
        // The same code as m_nFacing: 3, because the stage was entered by walking right.
        EXPECT_EQ(SaveData.m_nMapDir, 3);
        ASSERT_NE(SaveData.m_pStartPage, nullptr);
        EXPECT_EQ(SaveData.m_pStartPage->m_nWorld, 2);
        EXPECT_TRUE(RunToScene(scene, SCENE_PLAY));
        EXPECT_EQ(TheSceneManager.m_nPrevScene, SCENE_WORLD_MAP);
    }));
}

TEST_F(WorldMapTest, AnUnclearedStageUnderTheCursorIsEnteredAtOnceUnlessBackFromTheMenu)
{
    ASSERT_TRUE(RunGame([&] {
        struct Case {
            int32_t previous;
            int32_t state;
        };
        // From the story menu the scene passes state 1 before it asks in state 2, as the declining
        // test reaches from this same start; what counts here is that it does not go straight to
        // 3.
        for (const Case c : {Case{SCENE_TITLE, 3}, Case{SCENE_PLAY, 3}, Case{SCENE_STORY_MENU, 1}}) {
            StartAt(5, 7, {}, c.previous);
            WorldMapScene scene;
            ASSERT_TRUE(RunTo(scene, c.state)) << c.previous;
            if (c.state == 3) {
                EXPECT_EQ(TheSceneManager.m_nNextScene, SCENE_PLAY);
                EXPECT_EQ(SaveData.m_nWorld, 1);
                // No step was taken, so the cell to return to is the stage's own.
                EXPECT_EQ(SaveData.m_nReturnX, 5);
            }
        }
    }));
}

TEST_F(WorldMapTest, BackAfterADeathOnAnUnclearedStageStandsBeforeIt)
{
    ASSERT_TRUE(RunGame([&] {
        StartAt(15, 7, {1}, SCENE_PLAY);
        // This flag makes the scene stand on the return cell, column 14, although m_nMapX is 15.
        // Without it, arriving from the play on an uncleared stage enters that stage at once, as
        // the test above shows.
        SaveData.m_bFromStage = 1;
        SaveData.m_nReturnX = 14;
        SaveData.m_nReturnY = 7;
        WorldMapScene scene;
        ASSERT_TRUE(RunTo(scene, 1));
        // The flag is used up on arrival, so it moves the cursor back just once.
        EXPECT_EQ(SaveData.m_bFromStage, 0);
        EXPECT_EQ(Cursor().v[0], 14);
        EXPECT_EQ(scene.m_nViewX, 14 - 9);
        Frame(scene);
        EXPECT_EQ(scene.m_nState, 1) << "the confirmation does not open";
    }));
}

TEST_F(WorldMapTest, AClearedStageThatCannotBePlayedAgainIgnoresConfirm)
{
    ASSERT_TRUE(RunGame([&] {
        for (int32_t replayable : {0, 1}) {
            // This changes the loaded map and not the save, so StartAt does not undo it; the loop
            // ends with the stage replayable.
            WorldMap.FindEventAt(5, 7)->m_Pages[0].m_bReplayable = replayable;
            StartAt(5, 7, {1}, SCENE_STORY_MENU);
            WorldMapScene scene;
            ASSERT_TRUE(RunTo(scene, 1));
            Frame(scene, 0, kConfirm);
            EXPECT_EQ(scene.m_nState, replayable ? 2 : 1) << replayable;
        }
    }));
}

TEST_F(WorldMapTest, CancelOpensTheStoryMenuAndKeepsThePosition)
{
    ASSERT_TRUE(RunGame([&] {
        StartAt(10, 7, {1}, SCENE_STORY_MENU);
        WorldMapScene scene;
        ASSERT_TRUE(RunTo(scene, 1));
        Tap(scene, kRight);
        Frame(scene, 0, kCancel);
        EXPECT_EQ(scene.m_nState, 3);
        EXPECT_EQ(TheSceneManager.m_nNextScene, SCENE_STORY_MENU);
        // The map began on column 10, so 11 shows that the cell walked to is kept and not the
        // starting one.
        EXPECT_EQ(SaveData.m_nMapX, 11);
    }));
}

TEST_F(WorldMapTest, AutoSaveWritesTheSlotAfterAStageOnly)
{
    ASSERT_TRUE(RunGame([&] {
        struct Case {
            int32_t previous;
            int32_t slot;
            bool written;
        };
        // Slot 2 belongs to Story03.dat, since the file number is one higher than the slot, and -1
        // means no slot. The file is expected only when both the previous scene and the slot allow
        // it.
        for (const Case c : {Case{SCENE_STORY_MENU, 2, false}, Case{SCENE_PLAY, -1, false}, Case{SCENE_PLAY, 2, true}}) {
            // A file left by an earlier run would look like a fresh save; removing one that does
            // not exist is no error.
            std::filesystem::remove("user_data/story/Story03.dat");
            StartAt(10, 7, {1}, c.previous);
            SaveData.m_bAutoSave = 1;
            SaveData.m_nSlot = c.slot;
            WorldMapScene scene;
            Frame(scene);
            EXPECT_EQ(std::filesystem::exists("user_data/story/Story03.dat"), c.written) << c.previous << c.slot;
        }
    }));
}

TEST_F(WorldMapTest, TheViewAtTheTopLeftShiftsTheBackgroundPicture)
{
    ASSERT_TRUE(RunGame([&] {
        StartAt(0, 0, {1}, SCENE_STORY_MENU);
        WorldMapScene scene;
        Frame(scene);
        EXPECT_EQ(scene.m_nViewX, -9);
        EXPECT_EQ(scene.m_nViewY, -7);
        DDSURFACEDATA* image = UserSurface(kMenuSurfaceMapImage);
        DDSURFACEDATA* back = UserSurface(kMenuSurfaceWorldBack);
        DDSURFACEDATA* chips = UserSurface(kMenuSurfaceWorldChip);
        ASSERT_TRUE(image && back && chips);
        EXPECT_EQ(image->nWidth, 640);
        // Outside the map: the background colour; the map's cell (0, 0) at view cell
        // (9, 7) shows its chip over the background picture, which starts there.
        DDSURFACEDATA fill;
        ASSERT_TRUE(DDCreateSurface(&fill, 1, 1, 0, 1, 0, nullptr, 0));
        // Filling a 1 by 1 surface takes the colour through the same conversion as the picture, so
        // the two pixels can be compared directly.
        DDFillSurface(&fill, static_cast<uint32_t>(WorldMap.m_nBackColor));
        // Pixel (100, 100) lies in view cell (3, 3), which is map cell (-6, -4) and so outside the
        // map.
        EXPECT_EQ(Pixel(image, 100, 100), Pixel(&fill, 0, 0));
        DDReleaseSurface(&fill);
        const int32_t picture = WorldMap.m_Chips[static_cast<size_t>(WorldMap.m_Cells[0])].m_nPicture;
        int compared = 0;
        for (int32_t y = 0; y < 32; y += 4)
            for (int32_t x = 0; x < 32; x += 4) {
                // The chip sheet has five chips of 32 pixels in a row: picture 7 is in column 2 of
                // row 1 and starts at (64, 32).
                uint32_t expected = Pixel(chips, (picture % 5) * 32 + x, (picture / 5) * 32 + y);
                // A pixel in the key colour is transparent, so the background shows through. The
                // mask drops the key's top byte for the comparison.
                if (expected == (dwColorKey & 0xFFFFFFu))
                    expected = Pixel(back, x, y);
                ++compared;
                // View cell (9, 7) starts at pixel (9 * 32, 7 * 32) = (288, 224).
                ASSERT_EQ(Pixel(image, 288 + x, 224 + y), expected) << x << "," << y;
            }
        EXPECT_GT(compared, 0);
    }));
}

}  // namespace
