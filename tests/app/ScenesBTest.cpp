// The challenge select and options scenes over a window-less drawing layer, driven by
// input written straight into input device 0.
#include "draw/DrawTestSupport.h"
#include "draw/FontTestSupport.h"

#include "app/ChallengeScene.h"
#include "app/OptionsScene.h"
#include "app/Ranking.h"
#include "app/ScenesB.h"
#include "app/SingleStage.h"
#include "data/StageFixtures.h"
#include "framework/FileProblem.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "globals/GameGlobals.h"
#include "play/GameFonts.h"
#include "data/StageFileCheck.h"
#include "support/SparseFile.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace fonttest;

namespace {

// Must exceed 49, the highest surface index the fixture fills in.
constexpr int32_t kUserCount = 50;
// Palette indices of the accessory picture's cells.
constexpr uint8_t kListCursor = 10;     // 32 x 32 at (0, 0)
constexpr uint8_t kItemCursor = 11;     // 16 x 16 at (64, 0)
constexpr uint8_t kChosenItem = 12;     // 16 x 16 at (80, 0)
constexpr uint8_t kClearedMark = 13;    // 32 x 32 at (96, 0)

// Gives each index its own colour, stepping the three channels by 8, 4 and 2: index 10 becomes
// 0x502814. The step of 8 keeps the neighbouring cell indices 10 to 13 apart even where a channel
// keeps just five bits.
uint32_t BmpColour(uint8_t index) { return static_cast<uint32_t>(index) * 0x00080402u; }

// Runs one scene at a time on small made-up bitmaps, with the global surface tables pointed at the
// fixture's own arrays. Tests write the input device and call a scene's state function directly,
// then look at the globals, the drawn text and the pixels.
class MenuScenes : public fonttest::TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        for (const char* folder : {"bmp", "data/vekm", "user_data/challenge"})
            std::filesystem::create_directories(folder);
        std::vector<uint32_t> colours(256);
        for (int i = 0; i < 256; ++i)
            colours[static_cast<size_t>(i)] = BmpColour(static_cast<uint8_t>(i));
        // The whole window picture has index 5, which no accessory cell uses, so a cursor or mark
        // cannot be mistaken for the window behind it.
        WriteBytes("bmp/Window.bmp", MakeBmp8(64, 64, std::vector<uint8_t>(64 * 64, 5), colours));
        std::vector<uint8_t> accessory(128 * 64, 0);
        // Fills a square in a picture 128 pixels wide, the factor in the index. The cell at (64,
        // 0) of size 16 covers bytes 64 to 79 for its first row and 192 to 207 for its second.
        auto cell = [&](int32_t x, int32_t y, int32_t size, uint8_t index) {
            for (int32_t j = 0; j < size; ++j)
                for (int32_t i = 0; i < size; ++i)
                    accessory[static_cast<size_t>((y + j) * 128 + x + i)] = index;
        };
        cell(0, 0, 32, kListCursor);
        cell(64, 0, 16, kItemCursor);
        cell(80, 0, 16, kChosenItem);
        cell(96, 0, 32, kClearedMark);
        WriteBytes("bmp/Accessory.bmp", MakeBmp8(128, 64, accessory, colours));

        // The surface tables are global and are about to point into this fixture, so the old
        // values are kept for TearDown.
        savedSD = lpUserSD;
        savedParams = lpUserSDParam;
        savedCount = nUserSD;
        params[45].szFileName = "bmp\\Window.bmp";
        params[49].szFileName = "bmp\\Accessory.bmp";
        params[49].bColorKey = 1;
        lpUserSD = users;
        lpUserSDParam = params;
        nUserSD = kUserCount;

        CreateFont(small, 16, 0, 16, 0);
        CreateFont(large, 32, 0, 32, 0);
        GameFonts[1] = &small;
        GameFonts[2] = &large;

        // The global state outlives a test, so each part the scenes read is put back to its
        // defaults before a test changes it.
        SystemData = cSystemData();
        // The challenge rows are labelled with this text and the stage number, as in "World31".
        SystemData.m_Texts[0] = "World";
        SaveData.Reset();
        OptionData = cOptionData();
        Rankings.Reset();
        TheSceneManager.Reset();
        // A large step lets the fades finish within the ten frames that Start and RunExit allow.
        TheSceneManager.m_nFadeStep = 90;
        MenuCursor.Reset();
        g_bChallengeStage = 0;
        Device() = cInputDev();
    }

    void TearDown() override
    {
        // The scene goes first, while the surfaces, fonts and globals it may use are still there.
        scene.reset();
        // Released before the tables and the drawing layer go back to their earlier state, since
        // the array itself dies with the fixture.
        for (DDSURFACEDATA& sd : users)
            DDReleaseSurface(&sd);
        lpUserSD = savedSD;
        lpUserSDParam = savedParams;
        nUserSD = savedCount;
        // Cleared ahead of the releases so that the global table does not point at released fonts.
        GameFonts[1] = GameFonts[2] = nullptr;
        small.Release();
        large.Release();
        TheSceneManager.Reset();
        TextFixture::TearDown();
    }

    static cInputDev& Device() { return InputDevs.CheckedAt(0); }

    // `count` challenge stages, all selectable, none cleared.
    static void AllStagesOpen(int32_t count)
    {
        SystemData.m_nChallengeWorlds = count;
        // With this switch on, the row count comes from m_nChallengeWorlds and not from the open
        // stages in the save.
        SystemData.m_bChallengeAllWorlds = 1;
        // One record per stage, because a row shows its stage's cleared mark and high score.
        SaveData.m_ChallengeRecords.assign(static_cast<size_t>(count), cChallengeRecord());
    }

    // Makes the scene, runs its Init and fade-in, and leaves it in state 1.
    template <typename S>
    S& Start()
    {
        auto made = std::make_unique<S>();
        // The reference is taken before the move. Moving the pointer changes the owner and leaves
        // the object in place, so s stays valid until the next Start or TearDown.
        S& s = *made;
        // A scene from an earlier Start is destroyed here, after the new one has been constructed;
        // references to the earlier one end with it.
        scene = std::move(made);
        // The limit stops a scene that never gets to state 1 from hanging the test; the check
        // below then fails.
        for (int i = 0; i < 10 && s.m_nState != 1; ++i)
            s.Frame();
        EXPECT_EQ(s.m_nState, 1);
        return s;
    }

    // One frame of a state with these directions and buttons (as the menu frame left them).
    template <typename S>
    void Press(S& s, void (S::*state)(), uint16_t directions, uint16_t buttons = 0)
    {
        // Written straight into the device, and the state is called directly instead of through
        // Frame, so the values are what the state sees. They are cleared afterwards, which makes
        // each call one separate press.
        Device().m_wDirections = directions;
        Device().m_wButtons = buttons;
        (s.*state)();
        Device().m_wDirections = Device().m_wButtons = 0;
    }

    // Runs the exit fade until the scene hands over.
    void RunExit(Scene& s)
    {
        // State 2 is the exit fade. A failed assertion leaves only this helper, not the calling
        // test.
        ASSERT_EQ(s.m_nState, 2);
        // The title has index 0, so an exit to the title runs all ten frames, while an exit to
        // another scene stops the loop as soon as m_nScene changes.
        for (int i = 0; i < 10 && TheSceneManager.m_nScene == 0; ++i)
            s.Frame();
    }

    // Opens the options and leaves them through "back", to the title.
    void LeaveOptions()
    {
        OptionScene& s = Start<OptionScene>();
        // The first frame without input takes the menu from sub-state 0 to the list; before that
        // it would not take the direction presses.
        Press(s, &OptionScene::StateMenu, 0);
        // Five steps down from the first row reach the sixth, which is "back". This relies on all
        // entries being enabled and the cursor starting at the top.
        for (int i = 0; i < 5; ++i)
            Press(s, &OptionScene::StateMenu, kDirDown);
        Press(s, &OptionScene::StateMenu, 0, kMenuConfirm);  // "back"
        RunExit(s);
        EXPECT_EQ(TheSceneManager.m_nScene, SCENE_TITLE);
    }

    // Expected colours are read from the loaded picture rather than computed, so they have gone
    // through the same conversion to the surface's pixel format.
    uint32_t AccessoryPixel(int32_t x, int32_t y) { return Pixel(&users[49], x, y); }
    uint32_t ScreenPixel(int32_t x, int32_t y) { return Pixel(&BackBuffer, x, y); }

    // Whether the small or large font drew this line (the Direct3D fonts draw from their
    // glyph caches, which the pattern font does not see line by line: taken as drawn).
    bool Drawn(const std::string& text) const
    {
        if (lpDTCon)
            return true;
        const std::vector<std::string> lines = DrawnLines();
        // A whole line must match; a part of a longer line does not count.
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    TempDir dir;
    DDSURFACEDATA users[kUserCount];
    DDSURFACEPARAM params[kUserCount];
    DDSURFACEDATA* savedSD = nullptr;
    DDSURFACEPARAM* savedParams = nullptr;
    int32_t savedCount = 0;
    Font small;
    Font large;
    // Owns the scene under test through its base type, so Start can put either kind here.
    std::unique_ptr<Scene> scene;
    // Records the message boxes with their text, so that tests can count and read them.
    ScriptedMessageBoxes boxes;
};
// Each TEST_P below runs once per listed draw mode.
INSTANTIATE_TEST_SUITE_P(Modes, MenuScenes, testing::Values(fonttest::kDrawModes[0], fonttest::kDrawModes[2]),
                         fonttest::ModeName);

using Challenge = ChallengeSelectScene;

TEST(ChallengeStagePath, NumbersHaveAtLeastTwoDigits)
{
    // Padding applies to short numbers only: 1 becomes 01, while 100 keeps its three digits.
    const std::pair<int32_t, const char*> cases[] = {
        {1, "data\\vekm\\c01-1.vekm"}, {10, "data\\vekm\\c10-1.vekm"}, {100, "data\\vekm\\c100-1.vekm"}};
    for (const auto& [n, path] : cases)
        EXPECT_EQ(ChallengeStagePath(n), path);
}

TEST_P(MenuScenes, ChallengeRowsComeFromTheOpenStagesOrTheStageCount)
{
    struct Case {
        int32_t allWorlds, worlds, open, count, visible;
    };
    // Without the all-worlds switch the 1 or 7 open stages give the rows. With it the stage count
    // does: 40 stages show 10 rows at a time, and 4 stages show 4.
    const Case cases[] = {{0, 40, 1, 1, 1}, {0, 40, 7, 7, 7}, {1, 40, 1, 40, 10}, {1, 4, 1, 4, 4}};
    for (const Case& c : cases) {
        SystemData.m_bChallengeAllWorlds = c.allWorlds;
        SystemData.m_nChallengeWorlds = c.worlds;
        SaveData.m_nChallengeOpen = c.open;
        // Forty records in each case, so the number of records cannot be what limits the rows.
        SaveData.m_ChallengeRecords.assign(40, cChallengeRecord());
        Challenge& s = Start<Challenge>();
        EXPECT_EQ(s.m_nStageCount, c.count) << c.allWorlds << " " << c.open;
        EXPECT_EQ(s.m_nVisible, c.visible);
    }
}

TEST_P(MenuScenes, ChallengeListScrollsToTheLastStageAndRemembersItsRow)
{
    AllStagesOpen(40);
    SaveData.m_ChallengeRecords[39].m_bCleared = 1;
    SaveData.m_ChallengeRecords[39].m_nHighScore = 4321;
    Challenge& s = Start<Challenge>();
    // From row 0, 39 presses reach row 39, the last one.
    for (int i = 0; i < 39; ++i)
        Press(s, &Challenge::StateList, kDirDown);
    EXPECT_EQ(MenuCursor.Current().v[1], 39);
    // The view scrolls just far enough to keep the cursor in its last line: 39 - 9 = 30.
    EXPECT_EQ(s.m_nTop, 30);
    EXPECT_EQ(s.m_nVisible, 10);
    // The stage number is the row plus one. The name stops at the dot, without part or extension.
    EXPECT_EQ(SaveData.m_strStage, "data\\vekm\\c40.");
    // Top row 30 shows stage 31, and the tenth visible line shows stage 40.
    EXPECT_TRUE(Drawn("World31"));
    EXPECT_TRUE(Drawn("World40"));
    EXPECT_TRUE(Drawn("4321"));

    // The cursor at row 9 of the view, the cleared mark of stage 40 on its row.
    Press(s, &Challenge::StateList, 0);
    // Rows are 32 pixels high and start at 160, so the tenth is at 448.
    const int32_t y = 160 + 32 * 9;
    EXPECT_EQ(ScreenPixel(32, y), AccessoryPixel(0, 0));
    // The mark's cell starts at column 5 + 4 = 9, x = 288. Its far corner is checked, which also
    // shows that the 32-pixel cell is drawn in full.
    EXPECT_EQ(ScreenPixel(32 * (5 + 4) + 31, y + 31), AccessoryPixel(96, 0));
    // The row above belongs to stage 39, which is not cleared and must have no mark.
    EXPECT_NE(ScreenPixel(32 * (5 + 4), y - 32), AccessoryPixel(96, 0));

    // Cancel: back to the title; a new scene reopens on the same row.
    Press(s, &Challenge::StateList, 0, kMenuCancel);
    RunExit(s);
    EXPECT_EQ(TheSceneManager.m_nScene, SCENE_TITLE);
    EXPECT_EQ(TheSceneManager.m_nPrevScene, SCENE_CHALLENGE);
}

TEST_P(MenuScenes, ChallengeStartsTheChosenStageOrRefusesAMissingOne)
{
    AllStagesOpen(40);
    // Index 1 holds the challenge mode's lives, which are copied into the save when a stage
    // starts.
    SystemData.m_InitialLives[1] = 3;
    SystemData.m_UnlimitedLives[1] = 0;
    Challenge& s = Start<Challenge>();
    Press(s, &Challenge::StateList, kDirDown);

    // No file for stage 2 exists yet, so the confirm is refused: the scene stays in its list and
    // names the file.
    Press(s, &Challenge::StateList, 0, kMenuConfirm);
    EXPECT_EQ(s.m_nState, 1);
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(SjisToUtf8(boxes.Boxes().back().text), "ステージファイル data\\vekm\\c02-1.vekm が読み込めません！");

    // A file too large to read, its end marker in place, is told once, by the loader with the reason.
    const uint64_t size = kMaxDataFileBytes + 8;
    // Eight bytes over the limit, written sparsely so that the size costs hardly any disk space.
    ASSERT_TRUE(WriteSparseFile("data/vekm/c02-1.vekm_680", {0xA8, 2, 0, 0}, size));
    {
        // Opened for reading and writing, because opening for output alone would cut the file to
        // zero length.
        std::fstream file("data/vekm/c02-1.vekm_680", std::ios::in | std::ios::out | std::ios::binary);
        const int32_t marker = kStageEndMarker;
        // The marker takes the last four bytes, so the file is refused for its size and not for a
        // missing end.
        file.seekp(static_cast<std::streamoff>(size - 4));
        file.write(reinterpret_cast<const char*>(&marker), 4);
    }
    boxes.Clear();
    Press(s, &Challenge::StateList, 0, kMenuConfirm);
    EXPECT_EQ(s.m_nState, 1);
    // Exactly one box: the scene must not add its own message to the loader's.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].text),
              "ステージファイル data\\vekm\\c02-1.vekm_680 の読み込みに失敗しました！\nファイルが大きすぎます");
    std::filesystem::remove("data/vekm/c02-1.vekm_680");

    cStage stage;
    stage.PutCharaAt(1, 1, Hero());
    // A stage of normal size under the same name, so the third confirm differs from the earlier
    // ones only in the file it finds.
    ASSERT_EQ(stage.Save("data/vekm/c02-1.vekm_680"), 1);
    Press(s, &Challenge::StateList, 0, kMenuConfirm);
    ASSERT_EQ(s.m_nState, 2);
    EXPECT_EQ(SaveData.m_strStage, "data\\vekm\\c02.");
    EXPECT_EQ(SaveData.m_nWorld, 2);
    EXPECT_EQ(SaveData.m_nPart, 1);
    EXPECT_EQ(SaveData.m_nContinueLives, 3);
    // The save counts one life fewer than the initial number: 3 gives 2.
    EXPECT_EQ(SaveData.m_nLives, 2);
    EXPECT_EQ(g_bChallengeStage, 1);
    // Rows count from 0, so stage 2 is row 1.
    EXPECT_EQ(TheSceneManager.m_nChallengeRow, 1);
    RunExit(s);
    EXPECT_EQ(TheSceneManager.m_nScene, SCENE_PLAY);
    EXPECT_EQ(TheSceneManager.m_nPrevScene, SCENE_CHALLENGE);
}

TEST_P(MenuScenes, ChallengeRankingButtonsSwitchTheViewAndTheGenre)
{
    AllStagesOpen(3);
    cSysRankingSet& rankings = SystemData.m_Rankings[1];
    rankings.m_bOn = 0;
    TheSceneManager.m_nSubMode = 1;
    TheSceneManager.m_bRanking = 1;
    SaveData.m_bRankView = 1;

    // The stage's ranking file is read when the cursor moves onto it.
    RankingSet stored;
    stored.Reset();
    // Stored under stage 2's name, while the scene opens on stage 1. The entry can show up only
    // after the cursor moves.
    stored.m_Tables[0].Insert("ABC", 777);
    ASSERT_EQ(SaveRankingFile(stored, 1, "data\\vekm\\c02."), 1);

    Challenge& s = Start<Challenge>();
    Press(s, &Challenge::StateList, 0, kMenuRankView);
    EXPECT_EQ(SaveData.m_bRankView, 0);  // rankings off: the display switch is cleared

    rankings.m_bOn = 1;
    // Five genre columns, of which just the first is switched on.
    rankings.m_Columns.assign(5, 0);
    rankings.m_Columns[0] = 1;
    // With rankings on, the same button now turns the view from 0 back to 1.
    Press(s, &Challenge::StateList, 0, kMenuRankView);
    EXPECT_EQ(SaveData.m_bRankView, 1);
    Press(s, &Challenge::StateList, kDirDown);
    EXPECT_EQ(Rankings.m_Tables[0].m_Entries[0].m_nValue, 777);
    EXPECT_TRUE(Drawn("ABC"));

    // One genre: button 4 keeps it; two: it moves to the other one.
    SaveData.m_nRankGenre = 0;
    Press(s, &Challenge::StateList, 0, kMenuRankGenre);
    EXPECT_EQ(SaveData.m_nRankGenre, 0);
    // With columns 0 and 2 on, the button skips the disabled column 1 and goes from genre 0 to 2.
    rankings.m_Columns[2] = 1;
    Press(s, &Challenge::StateList, 0, kMenuRankGenre);
    EXPECT_EQ(SaveData.m_nRankGenre, 2);
}

using Options = OptionScene;

TEST_P(MenuScenes, OptionValuesWrapAndCancelRestoresThem)
{
    struct Case {
        int32_t item;
        int32_t start;
        uint16_t direction;
        int32_t steps;
        int32_t expected;
        bool cancel;
    };
    // Sound runs from 0 to 10, so one step up from 10 gives 0, and colour 0 goes down to 23. Rank
    // entry goes from 3 to 0 and then to 1. The cancelled case gets from 7 down to 4 and must
    // return to 7.
    const Case cases[] = {
        {Options::ITEM_SOUND, 10, kDirUp, 1, 0, false},      {Options::ITEM_COLOUR, 0, kDirDown, 1, 23, false},
        {Options::ITEM_MUSIC, 1, kDirUp, 1, 0, false},       {Options::ITEM_RANK_ENTRY, 3, kDirUp, 2, 1, false},
        {Options::ITEM_SOUND, 7, kDirDown, 3, 7, true},      {Options::ITEM_COLOUR, 5, kDirUp, 4, 9, false},
    };
    for (const Case& c : cases) {
        *Options::ValueOf(c.item) = c.start;
        // The menu cursor is remembered between scenes, so without this the next case would not
        // start on the first item.
        MenuCursor.Reset();
        Options& s = Start<Options>();
        Press(s, &Options::StateMenu, 0);  // sub-state 0 -> 1
        // The item number serves as the row number, which holds while no entry is disabled.
        for (int32_t i = 0; i < c.item; ++i)
            Press(s, &Options::StateMenu, kDirDown);
        Press(s, &Options::StateMenu, 0, kMenuConfirm);
        ASSERT_EQ(s.m_bSceneFlag, Options::SUB_EDIT);
        for (int32_t i = 0; i < c.steps; ++i)
            Press(s, &Options::StateMenu, c.direction);
        Press(s, &Options::StateMenu, 0, c.cancel ? kMenuCancel : kMenuConfirm);
        EXPECT_EQ(s.m_bSceneFlag, Options::SUB_LIST);
        EXPECT_EQ(*Options::ValueOf(c.item), c.expected) << "item " << c.item;
        // Editing adds a cursor level, and both confirm and cancel must take it off again.
        EXPECT_EQ(MenuCursor.Depth(), 1u);
        EXPECT_TRUE(Drawn(Options::ShownValue(c.item)));
    }
}

TEST_P(MenuScenes, OptionRowsAreTheEnabledEntriesOrEntryZero)
{
    for (size_t i = 0; i < SystemData.m_OptionMenu.size(); ++i)
        SystemData.m_OptionMenu[i].m_strText = "Item" + std::to_string(i);
    SystemData.m_OptionMenu[1].m_bEnabled = 0;
    SystemData.m_OptionMenu[3].m_bEnabled = 0;
    Options& s = Start<Options>();
    EXPECT_EQ(s.m_nShownCount, 4);
    // Disabled entries 1 and 3 leave no gap: the shown rows hold the item numbers 0, 2, 4 and 5.
    EXPECT_EQ(std::vector<int32_t>(s.m_ShownItems, s.m_ShownItems + 4), (std::vector<int32_t>{0, 2, 4, 5}));
    EXPECT_TRUE(Drawn("Item4"));
    // Drawn reports true for any text under Direct3D, so a line's absence can be checked only in
    // the other mode.
    EXPECT_TRUE(lpDTCon || !Drawn("Item3"));
    EXPECT_TRUE(Drawn("aaa"));

    for (cSysMenuItem& item : SystemData.m_OptionMenu)
        item.m_bEnabled = 0;
    // With no entry enabled the menu falls back to one row. This Start also destroys the scene
    // that s refers to.
    Options& none = Start<Options>();
    EXPECT_EQ(none.m_nShownCount, 1);
    EXPECT_EQ(none.m_ShownItems[0], Options::ITEM_COLOUR);
}

TEST_P(MenuScenes, OptionEditDrawsBothCursorsOnTheItemRow)
{
    Options& s = Start<Options>();
    Press(s, &Options::StateMenu, 0);
    Press(s, &Options::StateMenu, kDirDown);
    Press(s, &Options::StateMenu, kDirDown);
    Press(s, &Options::StateMenu, 0);
    // Two steps down give row 2; rows are 16 pixels high and start at 96, so y is 128.
    const int32_t y = 96 + 16 * 2;
    EXPECT_EQ(ScreenPixel(48, y), AccessoryPixel(64, 0));
    Press(s, &Options::StateMenu, 0, kMenuConfirm);
    // A frame without input draws the edit state that the confirm has just entered.
    Press(s, &Options::StateMenu, 0);
    // While editing, the item's row carries the chosen mark, checked at its far corner, and the
    // item cursor moves to the value column at x = 192.
    EXPECT_EQ(ScreenPixel(48 + 15, y + 15), AccessoryPixel(80, 0));
    EXPECT_EQ(ScreenPixel(192, y), AccessoryPixel(64, 0));
    // The row below must not show the value cursor.
    EXPECT_NE(ScreenPixel(192, y + 16), AccessoryPixel(64, 0));
}

TEST_P(MenuScenes, LeavingTheOptionsSavesThemAndKeepsTheMusicOffWhenSwitchedOff)
{
    std::filesystem::create_directories("user_data");
    OptionData.m_bBgm = 0;
    OptionData.m_nSeVolume = 3;
    LeaveOptions();
    EXPECT_EQ(TheSceneManager.m_nPrevScene, SCENE_OPTIONS);
    // Leaving the options must not start the music while it is switched off.
    EXPECT_FALSE(BgmManager.IsReady());
    // A fresh object loaded from the file shows that the values reached the disk and not just the
    // global.
    cOptionData saved;
    ASSERT_EQ(saved.Load("user_data\\Option.dat"), 1);
    EXPECT_EQ(saved.m_bBgm, 0);
    EXPECT_EQ(saved.m_nSeVolume, 3);
}

// A save that fails keeps the old file; the player hears of it once, with the file and why.
TEST_P(MenuScenes, AFailedOptionsSaveKeepsTheOldFileAndIsToldOnce)
{
    // Problems already told are remembered beyond one test, so an earlier run could otherwise keep
    // this message from appearing.
    ForgetToldFileProblems();
    std::filesystem::create_directories("user_data");
    const std::vector<unsigned char> old = {0xA8, 2, 0, 0};
    WriteBytes("user_data/Option.dat", old);
    ::chmod("user_data/Option.dat", 0444);
    // The save fails on both passes, yet the single box below must come from the first.
    for (int pass = 0; pass < 2; ++pass) {
        // RunExit waits for m_nScene to leave 0, so each pass starts from 0, with the cursor back
        // on the first row.
        TheSceneManager.m_nScene = 0;
        MenuCursor.Reset();
        LeaveOptions();
    }
    EXPECT_EQ(ReadBytes("user_data/Option.dat"), old);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].text),
              "user_data\\Option.dat の保存に失敗しました！\n読み取り専用です");
}

TEST(ScenesB, InstallMakesTheChallengeAndOptionsScenes)
{
    SceneManager manager;
    // The factories are shared by all managers, so the local one above can use them although it
    // was made earlier.
    InstallScenesB();
    for (int32_t index : {SCENE_CHALLENGE, SCENE_OPTIONS}) {
        manager.SwitchScene(index);
        Scene* made = manager.SceneAt(index);
        ASSERT_NE(made, nullptr);
        // Switching makes the scene but runs no frame, so it is still in the state before Init.
        EXPECT_EQ(made->m_nState, -1);
        EXPECT_EQ(made->m_pfnState.size(), 3u);
    }
    EXPECT_NE(dynamic_cast<OptionScene*>(manager.SceneAt(SCENE_OPTIONS)), nullptr);
    // The switch to the options has already deleted the challenge scene.
    EXPECT_EQ(manager.SceneAt(SCENE_CHALLENGE), nullptr);
    // Taken out again because the factories outlast this test's manager.
    SetSceneFactory(SCENE_CHALLENGE, nullptr);
    SetSceneFactory(SCENE_OPTIONS, nullptr);
}

}  // namespace
