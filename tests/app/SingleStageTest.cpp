// The start of a single stage file: the progress it sets up and its refusals.
#include "MenuSceneTestSupport.h"

#include "app/PlayHostImpl.h"
#include "app/SingleStage.h"

#include <filesystem>

using namespace menutest;

namespace {

using SingleStageTest = MenuScenes;

TEST_F(SingleStageTest, LoadsTheStageAndSetsUpAOneStageProgress)
{
    struct Case {
        const char* path;
        int32_t newest;
        int32_t testPlay;
        int32_t unlimited;
        int expected;
        int32_t lives;  // remaining lives when loaded
    };
    const Case cases[] = {
        {"data\\vekm\\Stage2.vekm_680", 0, 0, 0, 1, 4},
        {"data\\vekm\\Stage2.vekm", 1, 0, 0, 1, 4},       // the newest numbered version
        {"data\\vekm\\Stage2.vekm_680", 0, 0, 1, 1, 999999},
        {"data\\vekm\\Stage2.vekm_680", 0, 1, 0, 1, 999999},  // test play: unlimited anyway
        {"data\\vekm\\Missing.vekm_680", 0, 0, 0, 0, 0},
        {"data\\vekm\\Missing.vekm", 1, 0, 0, 0, 0},
    };
    ASSERT_TRUE(RunGame([&] {
        SystemData.m_InitialLives[2] = 5;
        for (const Case& c : cases) {
            g_bTestPlay = c.testPlay;
            SystemData.m_UnlimitedLives[2] = c.unlimited;
            SaveData.m_nSlot = 4;
            SaveData.m_WorldCleared[3] = 1;
            EXPECT_EQ(LoadSingleStage(c.path, c.newest), c.expected) << c.path;
            // The progress starts again whether or not the stage loads.
            EXPECT_EQ(SaveData.m_nSlot, -1);
            EXPECT_EQ(SaveData.m_WorldCleared[3], 0);
            EXPECT_EQ(SaveData.m_WorldCleared[0], 1);
            EXPECT_EQ(SaveData.m_strEntryName, "aaa");
            if (!c.expected)
                continue;
            EXPECT_EQ(SaveData.m_nWorld, 1);
            EXPECT_EQ(SaveData.m_nPart, 1);
            EXPECT_EQ(SaveData.m_nLives, c.lives) << c.path;
            EXPECT_EQ(SaveData.m_nContinueLives, c.lives == 999999 ? 999999 : 5);
            EXPECT_EQ(SaveData.m_strStage, "data\\vekm\\Stage2.");
            EXPECT_EQ(CurStage.m_strLoadPath, "data\\vekm\\Stage2.vekm_680");
        }
        g_bTestPlay = 0;
    }));
    // The loader's own message, once for the file named exactly; a missing newest
    // version is refused without one.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(SjisToUtf8(boxes.Boxes()[0].text).find("Missing.vekm_680"), std::string::npos);
}

TEST_F(SingleStageTest, AnAbsolutePathIsStoredRelativeToTheProject)
{
    ASSERT_TRUE(RunGame([&] {
        const std::string absolute = dir.Path() + "/data/vekm/Stage1.vekm_680";
        ASSERT_EQ(LoadSingleStage(absolute, 0), 1);
        EXPECT_EQ(SaveData.m_strStage, ".\\data\\vekm\\Stage1.");
    }));
}

TEST_F(SingleStageTest, ADamagedStageFileIsRefusedAndEndsTheGame)
{
    std::filesystem::path stage = "data/vekm/Stage1.vekm_680";
    const auto size = std::filesystem::file_size(stage);
    std::filesystem::copy_file(stage, "data/vekm/Broken.vekm_680");
    std::filesystem::resize_file("data/vekm/Broken.vekm_680", size / 2);
    int result = -1;
    ASSERT_TRUE(RunGame([&] { result = LoadSingleStage("data\\vekm\\Broken.vekm_680", 0); }));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(boxes.Boxes().empty());
}

// The end of a stage file's play loads that file again for the next play: the stage key
// of the progress ("...Stage2.") names no file.
TEST_F(SingleStageTest, LeavingTheStageReloadsItsFile)
{
    ASSERT_TRUE(RunGame([&] {
        ASSERT_EQ(LoadSingleStage("data\\vekm\\Stage2.vekm", 1), 1);
        TheSceneManager.m_nGameMode = 3;
        TheSceneManager.m_nSubMode = 2;
        TheSceneManager.m_nPrevScene = SCENE_TITLE;
        TheSceneManager.m_nScene = SCENE_PLAY;
        cPlaySceneAdapter play(TheSceneManager);
        Frame(play);
        ASSERT_EQ(play.m_Play.m_nState, 0);
        CurStage.m_strLoadPath.clear();
        TheSceneManager.m_nNextScene = SCENE_TITLE;
        play.m_Play.m_nState = 7;
        for (int i = 0; i < 200 && play.m_Play.m_nState == 7; ++i)
            Frame(play);
        EXPECT_EQ(play.m_Play.m_nState, -1);
        EXPECT_EQ(TheSceneManager.m_nScene, SCENE_TITLE);
        EXPECT_EQ(CurStage.m_strLoadPath, "data\\vekm\\Stage2.vekm_680");
        EXPECT_EQ(SaveData.m_strStage, "data\\vekm\\Stage2.");
    }));
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
