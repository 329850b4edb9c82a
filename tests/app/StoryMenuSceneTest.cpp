// The story menu: its entries, saving to a slot, auto-save and the return to the title.
#include "MenuSceneTestSupport.h"

#include "app/StoryMenuScene.h"
#include "framework/FileProblem.h"

#include <filesystem>

using namespace menutest;

namespace {

// Both helpers steer the scene only through the global cursor and the key taps, so OpenMenu must
// have brought the scene to state 1, where the menu takes input, before Choose is called.
class StoryMenuTest : public MenuScenes {
protected:
    static void OpenMenu(StoryMenuScene& scene)
    {
        // The scene manager is global: a destination set by a scene from an earlier pass of a loop
        // would still stand here, so it is put back to -1, no scene chosen.
        TheSceneManager.m_nNextScene = -1;
        ASSERT_TRUE(RunTo(scene, 1));
    }
    // Moves the menu cursor down (it wraps) to `row` and confirms.
    static void Choose(StoryMenuScene& scene, int32_t row)
    {
        const int32_t count = scene.m_nShownCount;
        // C++ keeps the sign in %, hence the added count and the second %. From row 3 to row 0 of
        // 4 shown rows: -3 % 4 is -3, plus 4 is 1, so one tap down wraps to the top.
        const int32_t steps = ((row - MenuCursor.Current().v[1]) % count + count) % count;
        for (int32_t i = 0; i < steps; ++i)
            Tap(scene, kDown);
        Tap(scene, 0, kConfirm);
    }
    static bool SlotFile(int32_t slot)
    {
        // Slots count from 0 and file names from 1: slot 2 is Story03.dat.
        return std::filesystem::exists("user_data/story/Story0" + std::to_string(slot + 1) + ".dat");
    }
};

TEST_F(StoryMenuTest, EntriesLeadToTheirStatesAndTheMapOrTheTitle)
{
    // The row is a position among the shown entries, not an entry number. 0xA shows entries 1 and
    // 3, so row 1 is entry 3 and leads to state 5.
    struct Case {
        uint32_t enabled;  // bit n: entry n shown
        int32_t row;
        int32_t state;     // state after the confirm
    };
    const Case cases[] = {
        {0xF, 0, 2}, {0xF, 1, 3}, {0xF, 2, 6}, {0xF, 3, 5},
        {0xA, 0, 3}, {0xA, 1, 5},  // "オートセーブ" and "タイトルへ" only
        {0x0, 0, 2},               // none shown: entry 0 alone
    };
    ASSERT_TRUE(RunGame([&] {
        for (const Case& c : cases) {
            for (int32_t i = 0; i < 4; ++i)
                SystemData.m_MapMenu[static_cast<size_t>(i)].m_bEnabled = (c.enabled >> i) & 1;
            StoryMenuScene scene;
            OpenMenu(scene);
            Choose(scene, c.row);
            EXPECT_EQ(scene.m_nState, c.state) << c.enabled << " row " << c.row;
            // State 6 is the way out for the map and for the title alike; only the next scene
            // tells the two apart.
            if (c.state == 6) {
                EXPECT_EQ(TheSceneManager.m_nNextScene, SCENE_WORLD_MAP);
            }
        }
    }));
}

TEST_F(StoryMenuTest, CancelFadesBackToTheMap)
{
    ASSERT_TRUE(RunGame([&] {
        StoryMenuScene scene;
        OpenMenu(scene);
        Tap(scene, 0, kCancel);
        // The switch comes at the end of a fade, so frames are run until the scene changes instead
        // of checking after the key.
        EXPECT_TRUE(RunToScene(scene, SCENE_WORLD_MAP));
        EXPECT_EQ(TheSceneManager.m_nPrevScene, SCENE_STORY_MENU);
        EXPECT_EQ(scene.m_nState, -1);
    }));
}

TEST_F(StoryMenuTest, SavingAsksFirstAndRemembersTheSlot)
{
    ASSERT_TRUE(RunGame([&] {
        SaveData.Reset();
        SaveData.m_nMapX = 12;
        StoryMenuScene scene;
        OpenMenu(scene);
        Choose(scene, 0);
        ASSERT_EQ(scene.m_nState, 2);
        EXPECT_EQ(MenuCursor.Current().v[1], 0) << "a first save opens on the first slot";
        EXPECT_EQ(scene.m_nFirstSlot, 0);
        // Two steps down from slot 0 put the cursor on slot 2, whose file is looked for below.
        Tap(scene, kDown);
        Tap(scene, kDown);
        Tap(scene, 0, kConfirm);
        // In the save state the flag is 2 while the question is open and 1 while a slot is being
        // picked.
        EXPECT_EQ(scene.m_bSceneFlag, 2);
        EXPECT_EQ(MenuCursor.Current().v[1], 1) << "\"やっぱりやめる\" is selected";
        Tap(scene, 0, kConfirm);
        EXPECT_EQ(scene.m_bSceneFlag, 1);
        EXPECT_FALSE(SlotFile(2));
        // The refusal left the list on the same slot. This confirm asks again, and one step up
        // from the preselected refusal reaches the answer that writes the file.
        Tap(scene, 0, kConfirm);
        Tap(scene, kUp);
        Tap(scene, 0, kConfirm);
        EXPECT_TRUE(SlotFile(2));
        EXPECT_EQ(SaveData.m_nSlot, 2);
        EXPECT_TRUE(SlotList[2].m_bExists);
        Tap(scene, 0, kCancel);
        EXPECT_EQ(scene.m_nState, 1);
        EXPECT_EQ(MenuCursor.Current().v[1], 0) << "the menu row is kept";

        Choose(scene, 0);
        EXPECT_EQ(MenuCursor.Current().v[1], 2) << "the next visit starts on the slot used";
    }));
}

TEST_F(StoryMenuTest, AutoSaveNeedsASlotAndSavesAtOnce)
{
    ASSERT_TRUE(RunGame([&] {
        SaveData.Reset();
        StoryMenuScene scene;
        OpenMenu(scene);
        Choose(scene, 1);
        EXPECT_EQ(scene.m_bSceneFlag, 2) << "no slot yet: the notice";
        Tap(scene, 0, kConfirm);
        EXPECT_EQ(scene.m_nState, 1);
        EXPECT_EQ(SaveData.m_bAutoSave, 0);

        // The slot is given by hand and nothing is saved to it here, so the Story05.dat expected
        // below has to come from switching auto-save on.
        SaveData.m_nSlot = 4;
        Choose(scene, 1);
        EXPECT_EQ(MenuCursor.Current().v[1], 1) << "off: the cursor on \"オートセーブＯＦＦ\"";
        Tap(scene, kUp);
        Tap(scene, 0, kConfirm);
        EXPECT_EQ(SaveData.m_bAutoSave, 1);
        EXPECT_TRUE(SlotFile(4));
        EXPECT_EQ(scene.m_nState, 1);

        Choose(scene, 1);
        EXPECT_EQ(MenuCursor.Current().v[1], 0);
        Tap(scene, kDown);
        Tap(scene, 0, kConfirm);
        EXPECT_EQ(SaveData.m_bAutoSave, 0);
    }));
}

TEST_F(StoryMenuTest, EachSaveThatFailsIsTold)
{
    ForgetToldFileProblems();
    ASSERT_TRUE(RunGame([&] {
        // A file where the slots' folder should be: no slot can be written.
        std::filesystem::remove_all("user_data/story");
        // The folder has to be gone first, since a file cannot take the name of an existing
        // folder.
        WriteBytes("user_data/story", {1});
        SaveData.Reset();
        StoryMenuScene scene;
        OpenMenu(scene);
        Choose(scene, 0);
        // A failed save leaves the slot list open, so the second pass can confirm the same slot
        // without choosing the menu entry again. The number of boxes equals the attempt: one
        // message for each failure.
        for (size_t attempt = 1; attempt <= 2; ++attempt) {
            Tap(scene, 0, kConfirm);
            Tap(scene, kUp);
            Tap(scene, 0, kConfirm);
            EXPECT_EQ(boxes.Boxes().size(), attempt) << "the same slot again";
            EXPECT_FALSE(SlotList[0].m_bExists);
        }
        Tap(scene, 0, kCancel);
        // Turning auto-save on saves at once, and says so each time that fails.
        for (size_t attempt = 3; attempt <= 4; ++attempt) {
            // With auto-save off the cursor opens on row 1, and one step up reaches ON. Left on
            // from the pass before, it would open on row 0 and the same keys would miss.
            SaveData.m_bAutoSave = 0;
            Choose(scene, 1);
            Tap(scene, kUp);
            Tap(scene, 0, kConfirm);
            EXPECT_EQ(boxes.Boxes().size(), attempt);
        }
    }));
    // The auto-save boxes name Story01.dat as well, so the progress counts slot 0 as its slot even
    // though no save to it succeeded.
    for (const auto& box : boxes.Boxes())
        EXPECT_NE(box.text.find("user_data\\story\\Story01.dat"), std::string::npos) << box.text;
}

TEST_F(StoryMenuTest, ReturningToTheTitleAsksWithTheRefusalSelected)
{
    ASSERT_TRUE(RunGame([&] {
        StoryMenuScene scene;
        OpenMenu(scene);
        Choose(scene, 3);
        // The refusal stands on row 1, so a hasty second confirm only returns to the menu.
        EXPECT_EQ(MenuCursor.Current().v[1], 1);
        Tap(scene, 0, kConfirm);
        EXPECT_EQ(scene.m_nState, 1);
        Choose(scene, 3);
        Tap(scene, kUp);
        Tap(scene, 0, kConfirm);
        EXPECT_EQ(scene.m_nState, 6);
        EXPECT_EQ(TheSceneManager.m_nNextScene, SCENE_TITLE);
    }));
}

}  // namespace
