/*
 * Loads stage files from disk through the loader and its worker thread, as the editor and as the
 * game, and checks what the user sees and what stays untouched. The fixture gathers message boxes
 * and counts requests to close the program, so each refusal can be matched to its text. Stages are
 * compared by the bytes they would save, which shows whether a failed load changed an open stage.
 * The last test covers the global editor objects, whose palettes and options are registered while
 * they live and unregistered when they go.
 */
#include "data/EditorGlobals.h"
#include "data/StageFileCheck.h"
#include "data/StageFixtures.h"
#include "data/StageLoader.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The loader's outward effects end up in members: boxes holds the messages, closeRequests the
// number of times closing was asked for. One thread object serves all loads of a test, so each
// load must leave it ready for the next.
class StageLoaderTest : public StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        // Counts the requests in place of closing anything. The hook captures this fixture, so it
        // must not outlive it.
        SetFatalCloseHook([this] { ++closeRequests; });
        fs::create_directories("data/vekm");
        fs::create_directories("data/work");
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, as the hook would otherwise refer to a fixture
        // that is gone.
        SetFatalCloseHook(nullptr);
        StageTest::TearDown();
    }

    // The stage's file as it would be saved now: what tells two stages apart.
    static std::vector<unsigned char> Contents(cStage& stage)
    {
        // Writes the stage through the normal save into a scratch file and returns its bytes
        // without the version. Anything the save does not write goes unnoticed by such a
        // comparison.
        return Written([&](DataFile& f) { stage.Save(f); });
    }

    ScriptedMessageBoxes boxes;
    cThread thread;
    int closeRequests = 0;
};

// Plain ASCII, so the same bytes serve as a UTF-8 and as a Shift-JIS path in the expected texts.
const std::string kPath = ".\\data\\vekm\\s.vekm_680";

// An open stage with something of its own in each part.
cStage BusyOpenStage()
{
    // Name, frame rate, size, objects, palette and variable names all differ from a new stage, so
    // a load that overwrites any of these parts changes the saved bytes.
    cStage stage;
    stage.m_strName = "open";
    stage.m_nFrameRate = 100;
    // Must come before the object is placed: column 20 does not exist in a new stage, whose width
    // is 20.
    stage.SetSize(25, 16, 0, 0);
    stage.PutCharaAt(20, 15, Hero(3, "open hero"));
    stage.m_PaletteBlocks = {cEdBlock(), Drawn<cEdBlock>(9, "open block")};
    stage.m_VarNames[4].m_strName = "open";
    return stage;
}

TEST_F(StageLoaderTest, TheEditorLoadsIntoItsStageAndGivesTheSettingsToATarget)
{
    SaveSmallStage("data/vekm/s.vekm_680");
    cStage stage;
    // Registers this stage's palettes as the global ones, which EditorGlobals does for its own
    // stage in the last test.
    StagePaletteLists() = stage.Palette();
    cStage target;
    ASSERT_EQ(LoadStageFile(stage, thread, kPath, 0, &target), 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(stage.m_bLoaded, 1);
    EXPECT_EQ(stage.m_strLoadPath, kPath);
    // SaveSmallStage puts the hero at column 2 of row 12, which is 12 * 32 + 2 = 386.
    EXPECT_TRUE(IsHero(stage.CharaCells()[386]));
    EXPECT_EQ(stage.m_VarNames[1].m_strName, "v1");
    EXPECT_EQ(Context().stagePalette.nBlocks, 2);
    // The target receives the settings, here the three variable names, while its objects and
    // palettes stay empty.
    EXPECT_EQ(target.m_VarNames.size(), 3u);
    EXPECT_TRUE(target.m_Charas.empty());
    EXPECT_TRUE(target.m_PaletteBlocks.empty());

    // Found by its name without the version.
    cStage newest;
    // With 1 as the fourth argument the path lacks its version suffix, and the loader completes it
    // from the files present. The load path then keeps the full name that was found; without a
    // match the load returns 0.
    ASSERT_EQ(LoadStageFile(newest, thread, "data\\vekm\\s.vekm", 1, nullptr), 1);
    EXPECT_EQ(newest.m_strLoadPath, "data\\vekm\\s.vekm_680");
    EXPECT_EQ(LoadStageFile(newest, thread, "data\\vekm\\none.vekm", 1, nullptr), 0);
}

// Goes through the ways a load can fail: bad content behind an intact marker, a missing file, a
// path that is too long, an impossible size, a quit during reading and a thread that does not
// start. After each of them the open stage must save the same bytes as before.
TEST_F(StageLoaderTest, AFailedLoadLeavesTheOpenStageAsItWas)
{
    SaveSmallStage("data/vekm/s.vekm_680");
    std::vector<unsigned char> bytes = ReadBytes("data/vekm/s.vekm_680");
    // The last four bytes are the hero's cell index 386, or 0x182, lowest byte first. Setting its
    // second byte to 0x7F makes it 0x7F82 = 32642, while the grid has 480 cells.
    const unsigned char heroIndex[] = {1, 0, 0, 0, 0x82, 1, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(heroIndex), std::end(heroIndex));
    // Without a match the write below would go past the end of the bytes.
    ASSERT_NE(at, bytes.end());
    at[5] = 0x7F;  // a cell index far outside the stage; the end marker stays
    WriteBytes("data/vekm/s.vekm_680", bytes);

    cStage stage = BusyOpenStage();
    // Taken before the first attempt and used as the reference for every failure in this test.
    const std::vector<unsigned char> before = Contents(stage);
    EXPECT_EQ(LoadStageFile(stage, thread, kPath, 0, nullptr), 0);
    EXPECT_EQ(Contents(stage), before);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, Utf8ToSjis("ステージファイル " + kPath + " の読み込みに失敗しました！"));
    EXPECT_EQ(boxes.Boxes()[0].caption, Utf8ToSjis("エラー"));

    // A missing file, a good one whose path is too long to open and a quit message while the
    // worker reads leave it too; the box gives the reason on a line of its own.
    const std::string deep = "data/vekm/" + std::string(120, 'd') + "/" + std::string(120, 'e');
    // The whole path comes to 262 characters, while each folder name stays at 120, short enough
    // for the file system to create it.
    fs::create_directories(deep);
    // Saved under a short name and then moved, so the content is good and the length alone makes
    // the load fail.
    SaveSmallStage("data/vekm/good.vekm_680");
    fs::rename("data/vekm/good.vekm_680", deep + "/s.vekm_680");
    std::string deepStored = deep + "/s.vekm_680";
    // The file system calls above need forward slashes, while the loader is given stored paths
    // with backslashes.
    std::replace(deepStored.begin(), deepStored.end(), '/', '\\');
    // A stage whose size no editor makes: its width (followed by the pitch, its exponent and
    // the height) made the largest number.
    SaveSmallStage("data/vekm/wide.vekm_680");
    std::vector<unsigned char> wide = ReadBytes("data/vekm/wide.vekm_680");
    const cStage small;
    std::vector<unsigned char> size;
    // Builds the 16 bytes of the four size fields, lowest byte first, from a new stage, which has
    // the same size as the saved one. Searching for all four together avoids a chance match, as a
    // lone 20 could occur elsewhere.
    for (const int32_t field : {small.m_nWidth, small.m_nPitch, small.m_nPitchShift, small.m_nHeight})
        for (int i = 0; i < 4; ++i)
            size.push_back(static_cast<unsigned char>(static_cast<uint32_t>(field) >> (8 * i)));
    const auto width = std::search(wide.begin(), wide.end(), size.begin(), size.end());
    ASSERT_NE(width, wide.end());
    // FF FF FF 7F read lowest byte first is 2147483647, the number that the expected message
    // names.
    std::fill(width, width + 3, 0xFF);
    width[3] = 0x7F;
    WriteBytes("data/vekm/wide.vekm_680", wide);
    const std::pair<std::string, std::string> unread[] = {
        {".\\data\\vekm\\missing.vekm_680", "ファイルまたはフォルダがありません"},
        {deepStored, "パスが長すぎます"},
        {".\\data\\vekm\\wide.vekm_680",
         "ステージの大きさ 2147483647 x " + std::to_string(small.m_nHeight) + " マスが 1 から 512 マスの範囲を外れています"},
    };
    for (const auto& [path, reason] : unread) {
        boxes.Clear();
        EXPECT_EQ(LoadStageFile(stage, thread, path, 0, nullptr), 0) << path;
        ASSERT_EQ(boxes.Boxes().size(), 1u) << path;
        // The box text is turned back into UTF-8, so the path and the reason can be compared as
        // they are written in the table.
        EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].text), "ステージファイル " + path + " の読み込みに失敗しました！\n" + reason);
        EXPECT_EQ(Contents(stage), before);
    }
    // A good file again, so the quit is the one reason left for this load to fail.
    SaveSmallStage("data/vekm/s.vekm_680");
    int polls = 0;
    // The callback answers true at its first call, since polls is then 1. The load gives up and
    // returns 0.
    EXPECT_EQ(LoadStageFile(stage, thread, kPath, 0, nullptr, [&] { return ++polls > 0; }), 0);
    // The worker must have ended by the time the call returns; a later load uses the same thread
    // object.
    EXPECT_FALSE(thread.HasThread());
    EXPECT_EQ(Contents(stage), before);

    // A loader that cannot start its thread says so: the file is not to blame.
    boxes.Clear();
    // Makes the next start fail; the refusal is lifted right after the load so that it does not
    // reach later tests.
    RefuseThreadStarts(1);
    EXPECT_EQ(LoadStageFile(stage, thread, kPath, 0, nullptr), 0);
    RefuseThreadStarts(0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              Utf8ToSjis("ステージファイル " + kPath + " を読み込むスレッドを開始できませんでした！"));
    EXPECT_EQ(Contents(stage), before);
}

TEST_F(StageLoaderTest, ADamagedStageIsRestoredFromItsBackupOrKept)
{
    // Saved straight into the backup folder; the stage itself is written below as a damaged copy.
    SaveSmallStage("data/work/s.vekm_680");
    std::vector<unsigned char> good = ReadBytes("data/work/s.vekm_680");
    // One missing byte cuts the end marker, which is enough for the file to count as damaged.
    std::vector<unsigned char> damaged(good.begin(), good.end() - 1);
    WriteBytes("data/vekm/s.vekm_680", damaged);

    cStage stage;
    // The load goes on after the restore and succeeds; the single box is the notice, not an error.
    ASSERT_EQ(LoadStageFile(stage, thread, kPath, 0, nullptr), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, Utf8ToSjis("ファイルの復旧"));
    EXPECT_EQ(ReadBytes("data/vekm/s.vekm_680"), good);
    EXPECT_FALSE(fs::exists("data/work/s.vekm_680"));
    EXPECT_TRUE(stage.HasHero());

    // Without a backup the damaged file stays, the error is shown and nothing loads.
    boxes.Clear();
    // The backup was moved away by the first load, so the same damage now has nothing to be
    // repaired from.
    WriteBytes("data/vekm/s.vekm_680", damaged);
    cStage open = BusyOpenStage();
    const std::vector<unsigned char> before = Contents(open);
    EXPECT_EQ(LoadStageFile(open, thread, kPath, 0, nullptr), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, Utf8ToSjis("ステージファイル " + kPath + " が破損しています！"));
    EXPECT_EQ(ReadBytes("data/vekm/s.vekm_680"), damaged);
    EXPECT_EQ(Contents(open), before);
    // The editor stays open after a refused stage, whereas the game asks to be closed.
    EXPECT_EQ(closeRequests, 0);
}

// Tries each length from 0 to one byte short of the full file. No backup exists, so the editor's
// check cannot repair anything and has to show the same text as the game.
TEST_F(StageLoaderTest, EveryTruncationIsDamageToTheEditorAndRefusedByTheGame)
{
    // The full file is kept under its own name, because the loop overwrites s.vekm_680 at every
    // length.
    SaveSmallStage("data/vekm/full.vekm_680");
    const std::vector<unsigned char> bytes = ReadBytes("data/vekm/full.vekm_680");
    const std::string path = "data\\vekm\\s.vekm_680";
    cStage game(StageForm::Game), settings(StageForm::Game);
    game.m_strName = "open";
    for (size_t length = 0; length < bytes.size(); ++length) {
        WriteBytes("data/vekm/s.vekm_680",
                   std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        boxes.Clear();
        EXPECT_EQ(CheckStageFile(path, StageForm::Editor), 0) << length;
        ASSERT_EQ(boxes.Boxes().size(), 1u) << length;
        EXPECT_EQ(boxes.Boxes()[0].text, StageDamagedText(path)) << length;

        boxes.Clear();
        // Reset for each length, so that exactly one request is expected per refused load.
        closeRequests = 0;
        EXPECT_EQ(LoadStageFile(game, thread, path, 0, &settings), 0) << length;
        ASSERT_EQ(boxes.Boxes().size(), 1u) << length;
        EXPECT_EQ(boxes.Boxes()[0].text, StageDamagedText(path)) << length;
        EXPECT_EQ(closeRequests, 1) << length;
        // The game's stage keeps its contents too, even though the program is about to close.
        EXPECT_EQ(game.m_strName, "open");
    }
}

TEST_F(StageLoaderTest, TheGameRefusesAStageWithoutAHero)
{
    cStage stage;
    stage.m_strName = "no hero";
    // The file is whole and valid; what it lacks is an object that counts as a hero.
    stage.PutCharaAt(3, 3, Drawn<cEdChara>(2));
    ASSERT_EQ(stage.Save("data/vekm/s.vekm_680"), 1);
    cStage game(StageForm::Game), settings(StageForm::Game);
    // The refusal comes after a successful read, yet the stage passed in must not have taken the
    // new name.
    EXPECT_EQ(LoadStageFile(game, thread, "data\\vekm\\s.vekm_680", 0, &settings), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, Utf8ToSjis("主人公が配置されていないのでプレイできません！"));
    EXPECT_EQ(closeRequests, 1);
    EXPECT_NE(game.m_strName, "no hero");

    // With a hero the settings copy takes the settings part and no objects.
    stage.PutCharaAt(1, 1, Hero());
    ASSERT_EQ(stage.Save("data/vekm/s.vekm_680"), 1);
    boxes.Clear();
    ASSERT_EQ(LoadStageFile(game, thread, "data\\vekm\\s.vekm_680", 0, &settings), 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(game.m_Charas.size(), 2u);
    // The hero was put second but is found at index 0: its cell 1 * 32 + 1 = 33 lies before the
    // other's 3 * 32 + 3 = 99.
    EXPECT_EQ(game.FindHeroIndex(), 0);
    EXPECT_EQ(settings.m_strName, "no hero");
    EXPECT_EQ(settings.m_VarNames.size(), 255u);
    EXPECT_TRUE(settings.m_Charas.empty());
    EXPECT_TRUE(settings.m_PaletteCharas.empty());

    // A file older than the check loads without its marker.
    SetDataVersion(173, 0);
    ASSERT_EQ(stage.Save("data/vekm/old.vekm_173"), 1);
    SetDataVersion(680, 0);
    std::vector<unsigned char> old = ReadBytes("data/vekm/old.vekm_173");
    // The last four bytes are swapped for 1, 2, 3, 4, so the length is right and the ending is
    // wrong. Version 173 is below the first checked version, 174, so the file still loads.
    std::vector<unsigned char> unmarked(old.begin(), old.end() - 4);
    std::vector<unsigned char> wrong = unmarked;
    wrong.insert(wrong.end(), {1, 2, 3, 4});
    WriteBytes("data/vekm/old.vekm_173", wrong);
    EXPECT_EQ(LoadStageFile(game, thread, "data\\vekm\\old.vekm_173", 0, nullptr), 1);
}

TEST_F(StageLoaderTest, TheEditorsObjectsAreWiredWhileTheyLive)
{
    // EditorGlobals takes the type of its windows as a parameter, so a plain struct is enough to
    // build it here.
    struct Windows {
        int built = 1;
    };
    {
        // Held in an inner block so that it is destroyed before the checks at the end of the test.
        auto globals = std::make_unique<EditorGlobals<Windows>>();
        // Building the globals registers the addresses of their own palettes and options; the test
        // does no wiring itself.
        EXPECT_EQ(CommonPaletteLists().blocks, &globals->commonPalette.m_Blocks);
        EXPECT_EQ(StagePaletteLists().charas, &globals->stage.m_PaletteCharas);
        EXPECT_EQ(CurrentProjectOptions(), &globals->prjOption);
        EXPECT_EQ(globals->stage.m_nWidth, 20);
        EXPECT_EQ(globals->stage.m_VarNames.size(), 255u);
        EXPECT_EQ(globals->worldMap.m_Templates.size(), 1u);

        const cStageEditState& edit = globals->stageEditState;
        EXPECT_EQ((std::vector<int32_t>{edit.m_nSelPalette, edit.m_nSelIndex, edit.m_nPickColumn, edit.m_nPickRow,
                                        edit.m_nPatternWidth, edit.m_nPatternHeight, edit.m_bDragging}),
                  (std::vector<int32_t>{0, 0, -1, -1, 1, 1, 0}));
        EXPECT_EQ(edit.m_PenCharas.size(), 1u);
        EXPECT_EQ(edit.m_LayerSlots[2].height, 1);

        cWorldMapEditState& map = globals->worldMapEditState;
        EXPECT_EQ(map.m_ChipPattern.size(), 30000u);
        // Slot 1 has no selection until Reset is given a world map; afterwards it selects entry 0
        // with a pattern height of 1.
        EXPECT_EQ(map.m_ModeSlots[1].selIndex, -1);
        EXPECT_EQ(map.m_ModeSlots[1].patternWidth, 0);
        globals->worldMap.PutEvent(globals->worldMap.m_Templates[0], 3, 4);
        // The template is renamed before Reset, and the current event is expected to carry that
        // name afterwards.
        globals->worldMap.m_Templates[0].m_strName = "first";
        map.Reset(&globals->worldMap);
        EXPECT_EQ(map.m_ModeSlots[1].selIndex, 0);
        EXPECT_EQ(map.m_ModeSlots[1].patternHeight, 1);
        EXPECT_EQ(map.m_CurrentEvent.m_strName, "first");

        // The editor's open command reads into the global stage.
        SaveSmallStage("data/vekm/s.vekm_680");
        ASSERT_EQ(LoadStageFile(globals->stage, globals->stageLoader, kPath, 0, nullptr), 1);
        // After the load the registered lists must still point into the global stage, not into
        // anything used while reading.
        EXPECT_EQ(StagePaletteLists().charas, &globals->stage.m_PaletteCharas);
    }
    // The pointers are null again once the globals are gone, so later code cannot follow them into
    // freed memory.
    EXPECT_EQ(CommonPaletteLists().blocks, nullptr);
    EXPECT_EQ(StagePaletteLists().charas, nullptr);
    EXPECT_EQ(CurrentProjectOptions(), nullptr);
}

} // namespace
