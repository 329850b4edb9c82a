/*
 * Drives the saving, opening and closing of stages and palettes through cStageFiles, with real
 * files in a temporary folder. Scripted message boxes and file dialogs play the user: a test
 * queues the answers before the call that needs them and reads afterwards what was asked. The
 * usual path is to write an earlier file, edit the shared stage, run one command, and then compare
 * its result with the bytes on disk, the edit state and the recorded boxes. Paths handed to the
 * editor use backslashes, while the checks through std::filesystem name the same files with
 * forward slashes.
 */
#include "data/EditState.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"
#include "framework/ChangedFiles.h"
#include "framework/FileDialog.h"
#include "framework/FileProblem.h"
#include "framework/ShiftJis.h"
#include "framework/MessageBox.h"
#include "framework/Thread.h"
#include "stage/StageFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ステージが変更された可能性があります。\n保存しますか？
const char* const kStageChanged =
    "\x83X\x83" "e\x81[\x83W\x82\xAA\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xBD\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82"
    "\xE8\x82\xDC\x82\xB7\x81" "B\n\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 警告
const char* const kWarning = "\x8Cx\x8D\x90";

// Notes the progress notices shown and closed, in order.
class NoticeHost : public IStageFilesHost {
public:
    // The second argument is dropped, so tests compare the text alone. A stage opened without
    // trouble leaves two entries, the reading notice and then "closed".
    void ShowProgress(const char* text, const char*) override { notices.push_back(text); }
    void CloseProgress() override { notices.push_back("closed"); }
    std::vector<std::string> notices;
};

// The tests change stage, state and options directly, and the next command of files works on those
// same objects. Members are built in declaration order and destroyed in reverse, so files must
// stay last: it is handed the members above it and must not outlive them.
class StageFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A save into a folder that does not exist fails, as the data\missing test shows, so the
        // folders are made before anything is written. data/work takes the backups and old_ver the
        // retired older versions; data/vekm comes into being as the parent of old_ver.
        for (const char* folder : {"data/vekm/old_ver", "data/work", "data/vekp"})
            fs::create_directories(folder);
        // The lists are reached through a function and outlast a single test. The earlier value is
        // kept for TearDown, or later tests would go on with lists taken from a commonPalette that
        // no longer exists.
        saved = CommonPaletteLists();
        CommonPaletteLists() = commonPalette.Lists();
        // The hero has to come after Reset, which leaves a stage without one. Saving such a stage
        // raises a warning box, and the tests that expect no box or exactly one would then fail.
        stage.Reset();
        PlaceHero();
        state.m_bStageOpen = 1;
    }
    void TearDown() override { CommonPaletteLists() = saved; }
    void PlaceHero()
    {
        cEdChara hero;
        hero.m_wGraphic = 1;
        hero.m_cControl = 0;
        stage.PutCharaAt(0, 0, hero);
    }
    // The cells lie in one flat array, so the index must come from CellIndex with the pitch shift
    // of this very stage. The modified flag is set by hand because an edit made directly on the
    // cells does not raise it, and an in-place save skips a stage that is not marked.
    void PaintBlock(int32_t column, int32_t row, int16_t graphic)
    {
        stage.BlockCells().Edit(static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift))).m_wGraphic = graphic;
        state.bStageModified = 1;
    }
    // Writes the stage under a name, as an earlier session did.
    void SaveExisting(const char* path)
    {
        // Calls the stage itself and not files, so no dialog, backup or warning is involved and
        // bStageModified stays as it was. A failed ASSERT_TRUE leaves just this helper: the test
        // would go on with the old stage path.
        ASSERT_TRUE(stage.Save(path));
        state.m_strStagePath = path;
    }
    // Reads the file into a fresh cStage, so the answer shows what reached the disk and not what
    // the fixture's stage holds in memory. The pitch shift is that of the loaded stage.
    // EXPECT_TRUE is used because the ASSERT macros need a function that returns void.
    static int16_t BlockIn(const char* path, int32_t column, int32_t row)
    {
        cStage loaded;
        EXPECT_TRUE(loaded.Load(path)) << path;
        return loaded.BlockCells()[static_cast<size_t>(CellIndex(column, row, loaded.m_nPitchShift))].m_wGraphic;
    }
    // Looks at the folder itself without descending, and directories such as old_ver add nothing.
    // Links are followed, so a link to a regular file counts as one. A missing folder throws.
    static size_t FilesIn(const char* folder)
    {
        size_t count = 0;
        for (auto& entry : fs::directory_iterator(folder))
            count += entry.is_regular_file();
        return count;
    }

    TempDir dir;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    PaletteLists saved;
    cStage stage;
    cStageEditState state;
    cPalette commonPalette;
    cPrjOption options;
    cThread loader;
    NoticeHost host;
    cStageFiles files{stage, state, commonPalette, options, loader, host};
};

TEST_F(StageFilesTest, AnUnchangedStageIsNotWrittenAgainInPlace)
{
    SaveExisting("data\\vekm\\Stage1.vekm_680");
    const auto written = fs::last_write_time("data/vekm/Stage1.vekm_680");
    // SaveExisting does not touch the flag, so the unchanged state is set here explicitly.
    state.bStageModified = 0;
    EXPECT_EQ(files.SaveStage(1), 1);
    // Comparing the write time and not the content matters here: writing the same bytes again
    // would pass a content check.
    EXPECT_EQ(fs::last_write_time("data/vekm/Stage1.vekm_680"), written);
    EXPECT_EQ(FilesIn("data/work"), 0u);
    EXPECT_TRUE(dialogs.Requests().empty());
}

// The path already ends in the current extension, so SaveStage(1) writes straight to it and no
// dialog answer is queued. An empty data/work afterwards shows that the backup of the old file
// went once the new one was in place.
TEST_F(StageFilesTest, InPlaceSaveWritesTheStageAndRemovesItsBackup)
{
    SaveExisting("data\\vekm\\Stage1.vekm_680");
    PaintBlock(3, 3, 7);
    EXPECT_EQ(files.SaveStage(1), 1);
    EXPECT_EQ(state.bStageModified, 0);
    EXPECT_EQ(BlockIn("data\\vekm\\Stage1.vekm_680", 3, 3), 7);
    EXPECT_EQ(FilesIn("data/work"), 0u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A backup planted as a link to a file outside the project is not made there: the file
// keeps its bytes, the save goes on and the refusal is told with its reason.
TEST_F(StageFilesTest, ABackupLinkedOutOfTheProjectIsNotWrittenAndTheStageIsSaved)
{
    // The suffix is added to the folder's own name, which makes a sibling of the project folder
    // and not something inside it.
    const std::string outside = dir.Path() + ".outside";
    fs::create_directories(outside);
    // The sibling folder is not part of dir, so it needs its own clean-up. A destructor does it
    // because a failed ASSERT returns from the middle of the test.
    struct Removed {
        std::string path;
        ~Removed() { fs::remove_all(path); }
    } removed{outside};
    WriteBytes(outside + "/mine.txt", {'m', 'i', 'n', 'e'});
    SaveExisting("data\\vekm\\Stage1.vekm_680");
    // The backup takes the stage's file name inside data/work, so the link sits exactly where the
    // backup would be written.
    fs::create_symlink(outside + "/mine.txt", "data/work/Stage1.vekm_680");
    PaintBlock(3, 3, 7);
    EXPECT_EQ(files.SaveStage(1), 1);
    EXPECT_EQ(BlockIn("data\\vekm\\Stage1.vekm_680", 3, 3), 7);
    EXPECT_EQ(ReadBytes(outside + "/mine.txt"), (std::vector<unsigned char>{'m', 'i', 'n', 'e'}));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The reason in the user's words; the log keeps its own line.
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].text),
              "data\\work\\Stage1.vekm_680 の保存に失敗しました！\nプロジェクトフォルダの外へ通じるリンクです");
}

// A disk that fills during the save (here a file size limit below the stage's size): the
// save fails by name, the stage keeps its bytes and no partial backup or temporary stays.
TEST_F(StageFilesTest, AFailedInPlaceSaveLeavesNoPartialBackup)
{
    SaveExisting("data\\vekm\\Stage1.vekm_680");
    const auto before = fs::file_size("data/vekm/Stage1.vekm_680");
    // The old content is read before the limit is set and compared byte for byte later; an equal
    // size alone would not show that the stage survived.
    std::ifstream in("data/vekm/Stage1.vekm_680", std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PaintBlock(3, 3, 7);
    struct rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write returns an error instead, as a full disk would. It must therefore be
    // ignored before the limit is lowered and restored after the limit is lifted.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Half the old file's size is too little for a whole copy of it. Just the soft limit is
    // lowered; the hard limit stays, so the process may raise it again afterwards.
    limited.rlim_cur = before / 2;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked later because the limit holds for the whole process,
    // including what the test program writes itself.
    const int result = files.SaveStage(1);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 0);
    // The flag must stay set after a failure, or the next in-place save would take the stage for
    // unchanged and skip it.
    EXPECT_EQ(state.bStageModified, 1);
    std::ifstream after("data/vekm/Stage1.vekm_680", std::ios::binary);
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()) == old);
    // Lists what is really there instead of asking for one temporary name, so a leftover shows up
    // whatever it is called.
    for (const char* folder : {"data/work", "data/vekm"})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_TRUE(entry.path().filename() == "Stage1.vekm_680" || entry.path().filename() == "old_ver")
                << entry.path();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("data\\vekm\\Stage1.vekm_680"), std::string::npos);
    // The loop above accepts the stage's name in both folders, and a backup has that same name, so
    // data/work is checked for it separately.
    EXPECT_FALSE(fs::exists("data/work/Stage1.vekm_680"));
}

// The path ends in vekm_640, so SaveStage(1) does not write in place but opens a dialog with the
// same name under vekm_680. Once the new file is saved, the policy decides about the old one: Move
// puts it into old_ver, Keep leaves it, Delete removes it.
TEST_F(StageFilesTest, AnOlderVersionIsProposedInTheCurrentOneAndHandledByThePolicy)
{
    struct Case {
        int32_t policy;
        bool oldStays, oldRetired;
    };
    for (const Case& c : {Case{cPrjOption::kOldVersionMove, false, true}, Case{cPrjOption::kOldVersionKeep, true, false},
                          Case{cPrjOption::kOldVersionDelete, false, false}}) {
        // Starts each policy from an empty folder. The Move case leaves Stage1.vekm_640 in
        // old_ver, which would make the Keep case, where oldRetired is false, fail.
        fs::remove_all("data/vekm");
        fs::create_directories("data/vekm/old_ver");
        SaveExisting("data\\vekm\\Stage1.vekm_640");
        options.m_nOldVersionPolicy = c.policy;
        PaintBlock(1, 2, 5);
        dialogs.Answer("data\\vekm\\Stage1.vekm_680");
        EXPECT_EQ(files.SaveStage(1), 1);
        EXPECT_EQ(dialogs.Requests().back().proposedName, "data\\vekm\\Stage1.vekm_680");
        EXPECT_EQ(dialogs.Requests().back().defaultExtension, "vekm_680");
        EXPECT_EQ(state.m_strStagePath, "data\\vekm\\Stage1.vekm_680");
        EXPECT_EQ(BlockIn("data\\vekm\\Stage1.vekm_680", 1, 2), 5);
        EXPECT_EQ(fs::exists("data/vekm/Stage1.vekm_640"), c.oldStays) << c.policy;
        EXPECT_EQ(fs::exists("data/vekm/old_ver/Stage1.vekm_640"), c.oldRetired) << c.policy;
    }
}

// The move of the old version is the editor's own: where old_ver is a link out of the
// project, or the old file's place in it a link to nothing, the old file stays where it was,
// nothing appears outside and the refusal is told once with its reason; the new one is saved.
TEST_F(StageFilesTest, TheOldVersionIsNotMovedThroughALink)
{
    const std::string outside = dir.Path() + ".outside";
    struct Removed {
        std::string path;
        ~Removed() { fs::remove_all(path); }
    } removed{outside};
    // The first case links the whole folder, the other two the old file's place in it. A relative
    // link is resolved from the folder that holds it, so "../none.dat" in data/vekm/old_ver means
    // data/vekm/none.dat, the name checked for below.
    const struct {
        const char* link;
        std::string to;
        const char* reason;
    } cases[] = {
        {"data/vekm/old_ver", outside, "the file is a link that leads outside the project folder"},
        {"data/vekm/old_ver/Stage1.vekm_640", outside + "/Stage1.vekm_640", "the file is a link that leads outside the project folder"},
        {"data/vekm/old_ver/Stage1.vekm_640", "../none.dat", "the file is a symbolic link to no file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // remove_all deletes a link itself and does not go through it, so the folder outside has
        // to be emptied on its own.
        fs::remove_all("data/vekm");
        fs::remove_all(outside);
        fs::create_directories("data/vekm/old_ver");
        fs::create_directories(outside);
        // In the first case this takes away the real, still empty old_ver so that the link can
        // have its name. In the others nothing is there yet, which fs::remove reports by returning
        // false.
        fs::remove(c.link);
        fs::create_symlink(c.to, c.link);
        // The first two cases expect the same text, and a refusal is told once. Without forgetting
        // it in between, the second case could end with no box.
        ForgetToldFileProblems();
        boxes.Clear();
        SaveExisting("data\\vekm\\Stage1.vekm_640");
        options.m_nOldVersionPolicy = cPrjOption::kOldVersionMove;
        PaintBlock(1, 2, 5);
        dialogs.Answer("data\\vekm\\Stage1.vekm_680");
        EXPECT_EQ(files.SaveStage(1), 1);
        EXPECT_EQ(BlockIn("data\\vekm\\Stage1.vekm_680", 1, 2), 5);
        EXPECT_TRUE(fs::exists("data/vekm/Stage1.vekm_640"));
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_FALSE(fs::exists("data/vekm/none.dat"));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_NE(boxes.Boxes()[0].text.find(std::string("data\\vekm\\old_ver\\Stage1.vekm_640: ") + c.reason),
                  std::string::npos)
            << boxes.Boxes()[0].text;
    }
}

TEST_F(StageFilesTest, AnotherNameLeavesTheOldFileAndSaveAsNeverRetires)
{
    SaveExisting("data\\vekm\\Stage1.vekm_640");
    PaintBlock(1, 1, 2);
    dialogs.Answer("data\\vekm\\Other.vekm_680");
    EXPECT_EQ(files.SaveStage(1), 1);
    EXPECT_TRUE(fs::exists("data/vekm/Stage1.vekm_640"));

    // The first save moved the path on to the Other file, so it is set back to give the second
    // save an older version it could retire.
    state.m_strStagePath = "data\\vekm\\Stage1.vekm_640";
    dialogs.Answer("data\\vekm\\Stage1.vekm_680");
    EXPECT_EQ(files.SaveStage(0), 1);
    EXPECT_EQ(dialogs.Requests().back().proposedName, "");
    EXPECT_TRUE(fs::exists("data/vekm/Stage1.vekm_640"));
}

// Reset takes away the hero that SetUp placed. The warning informs and does not stop the save, so
// the result is still 1 and the file exists.
TEST_F(StageFilesTest, AStageWithoutAHeroIsSavedAfterAWarning)
{
    stage.Reset();
    dialogs.Answer("data\\vekm\\NoHero.vekm_680");
    EXPECT_EQ(files.SaveStage(1), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, kWarning);
    EXPECT_TRUE(fs::exists("data/vekm/NoHero.vekm_680"));
}

TEST_F(StageFilesTest, AFailedWriteSaysSoAndKeepsTheStageModified)
{
    PaintBlock(1, 1, 2);
    dialogs.Answer("data\\missing\\Stage.vekm_680");
    EXPECT_EQ(files.SaveStage(1), 0);
    EXPECT_EQ(state.bStageModified, 1);
    // The chosen path is adopted after a successful write. Had it been taken over here, the next
    // save would go to a file that was never written.
    EXPECT_EQ(state.m_strStagePath, "");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("data\\missing\\Stage.vekm_680"), std::string::npos);
}

// A stage whose link in the project leads out of it is not written through the link: the
// save fails by name, and the file outside keeps its bytes and gets no temporary beside it.
TEST_F(StageFilesTest, AStageLinkedOutsideTheProjectIsNotSavedThroughTheLink)
{
    const std::string outside = dir.Path() + "-outside";
    fs::create_directories(outside);
    ASSERT_TRUE(stage.Save((outside + "/Shared.vekm_680").c_str()));
    const auto before = ReadBytes(outside + "/Shared.vekm_680");
    fs::create_symlink(outside + "/Shared.vekm_680", "data/vekm/Stage1.vekm_680");
    state.m_strStagePath = "data\\vekm\\Stage1.vekm_680";
    PaintBlock(3, 3, 7);
    EXPECT_EQ(files.SaveStage(1), 0);
    EXPECT_EQ(state.bStageModified, 1);
    EXPECT_EQ(ReadBytes(outside + "/Shared.vekm_680"), before);
    // A count of one rules out a temporary left next to the link's target, which the byte
    // comparison of the shared file would not notice.
    EXPECT_EQ(FilesIn(outside.c_str()), 1u);
    // Renaming a finished file over the link would leave the outside file intact but replace the
    // link with a regular file.
    EXPECT_TRUE(fs::is_symlink("data/vekm/Stage1.vekm_680"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("data\\vekm\\Stage1.vekm_680"), std::string::npos);
    fs::remove_all(outside);
}

// ConfirmSave asks about the stage first and the common palette second, and returns 1 to go on or
// 0 to stop. Answering no discards one and moves to the next question: {IDNO, IDYES} writes the
// palette but no stage. Cancel, or a save that did not happen, stops at once.
TEST_F(StageFilesTest, ConfirmSaveDecisions)
{
    struct Case {
        const char* what;
        bool stageModified, commonModified;
        std::vector<int> answers;
        bool dialogAnswers;  // the save dialog names a file; else it is cancelled
        int result;
        bool stageFileWritten, commonFileWritten;
    };
    const Case cases[] = {
        {"nothing changed", false, false, {}, false, 1, false, false},
        {"cancel", true, false, {IDCANCEL}, false, 0, false, false},
        {"no", true, false, {IDNO}, false, 1, false, false},
        {"yes, saved", true, false, {IDYES}, true, 1, true, false},
        {"yes, dialog cancelled: stop", true, false, {IDYES}, false, 0, false, false},
        {"no, then the common palette", true, true, {IDNO, IDYES}, false, 1, false, true},
        {"common palette cancelled", false, true, {IDCANCEL}, false, 0, false, false},
    };
    for (const Case& c : cases) {
        // Files left by an earlier case would satisfy the exists checks. The path is cleared too,
        // because after "yes, saved" it names New.vekm_680, and a later yes would save in place
        // without the dialog.
        fs::remove("data/vekm/New.vekm_680");
        fs::remove("data/CommonPalette.vekc");
        state.m_strStagePath.clear();
        state.bStageModified = c.stageModified;
        state.bCommonPaletteModified = c.commonModified;
        boxes.Clear();
        for (int answer : c.answers)
            boxes.Answer(answer);
        // stageModified is tested first, which keeps front() away from the empty answer list of
        // the unchanged case. A dialog answer is queued just when a dialog will appear, so none is
        // left over for the next case.
        const bool dialogShown = c.stageModified && c.answers.front() == IDYES;
        if (dialogShown && c.dialogAnswers)
            dialogs.Answer("data\\vekm\\New.vekm_680");
        else if (dialogShown)
            dialogs.Cancel();
        EXPECT_EQ(files.ConfirmSave(), c.result) << c.what;
        EXPECT_EQ(fs::exists("data/vekm/New.vekm_680"), c.stageFileWritten) << c.what;
        EXPECT_EQ(fs::exists("data/CommonPalette.vekc"), c.commonFileWritten) << c.what;
        if (c.stageModified) {
            EXPECT_EQ(boxes.Boxes().at(0).text, kStageChanged) << c.what;
        }
    }
}

TEST_F(StageFilesTest, AnUnreadableStageKeepsTheCurrentOne)
{
    PaintBlock(4, 4, 3);
    // The temporary stream is closed at the end of the statement, so its text is on disk before
    // the stage is opened.
    std::ofstream("data/vekm/Bad.vekm_680") << "not a stage";
    dialogs.Answer("data\\vekm\\Bad.vekm_680");
    EXPECT_EQ(files.OpenStage(), 0);
    // The edit is still in memory, so a failed load must not have touched the current stage's
    // cells.
    EXPECT_EQ(stage.BlockCells()[static_cast<size_t>(CellIndex(4, 4, stage.m_nPitchShift))].m_wGraphic, 3);
    // A notice shown is closed again.
    ASSERT_FALSE(host.notices.empty());
    EXPECT_EQ(host.notices.back(), "closed");
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_NE(boxes.Boxes().back().text.find("data\\vekm\\Bad.vekm_680"), std::string::npos);
}

// The Reset after saving clears the painted cell, so the 9 found at the end can come from the file
// alone. PaintBlock left the stage marked as modified, yet no answer is queued: OpenStage does not
// ask, that is the part of OpenStageCommand.
TEST_F(StageFilesTest, OpenStageLoadsTheChosenFile)
{
    PaintBlock(2, 5, 9);
    ASSERT_TRUE(stage.Save("data\\vekm\\Saved.vekm_680"));
    stage.Reset();
    state.m_bStageOpen = 0;
    dialogs.Answer("data\\vekm\\Saved.vekm_680");
    EXPECT_EQ(files.OpenStage(), 1);
    EXPECT_EQ(state.m_bStageOpen, 1);
    EXPECT_EQ(state.m_strStagePath, "data\\vekm\\Saved.vekm_680");
    EXPECT_EQ(stage.BlockCells()[static_cast<size_t>(CellIndex(2, 5, stage.m_nPitchShift))].m_wGraphic, 9);
    // ステージを読み込んでいます... while the file was read, then closed.
    const std::vector<std::string> notices = {
        "\x83X\x83" "e\x81[\x83W\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC\x82\xB7...",
        "closed"};
    EXPECT_EQ(host.notices, notices);
}

TEST_F(StageFilesTest, CloseAndOpenAskFirst)
{
    PaintBlock(1, 1, 1);
    boxes.Answer(IDCANCEL);
    EXPECT_EQ(files.CloseStageCommand(), 0);
    EXPECT_EQ(state.m_bStageOpen, 1);
    boxes.Answer(IDCANCEL);
    EXPECT_EQ(files.OpenStageCommand(), 0);
    // Cancelling the save question ends the command before the file dialog opens.
    EXPECT_TRUE(dialogs.Requests().empty());
    boxes.Answer(IDNO);
    EXPECT_EQ(files.CloseStageCommand(), 1);
    // Answering no throws the edits away: the stage is closed, no longer modified and has the
    // width of 20 that Reset gives.
    EXPECT_EQ(state.m_bStageOpen, 0);
    EXPECT_EQ(state.bStageModified, 0);
    EXPECT_EQ(stage.m_nWidth, 20);
}

TEST_F(StageFilesTest, AnUnreadablePaletteFileKeepsTheStagePaletteWithABox)
{
    // The number of blocks serves as a marker. It stays 4 after the failed load; later it is saved
    // as 4, cut to 2 in memory, and comes back as 4, which shows that the blocks were read from
    // the file.
    stage.m_PaletteBlocks.resize(4);
    std::ofstream("data/vekp/Bad.vekp") << "x";
    dialogs.Answer("data\\vekp\\Bad.vekp");
    EXPECT_EQ(files.LoadStagePalette(), 0);
    EXPECT_EQ(stage.m_PaletteBlocks.size(), 4u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("data\\vekp\\Bad.vekp"), std::string::npos);

    dialogs.Answer("data\\vekp\\Good.vekp");
    EXPECT_EQ(files.SaveStagePalette(), 1);
    stage.m_PaletteBlocks.resize(2);
    dialogs.Answer("data\\vekp\\Good.vekp");
    EXPECT_EQ(files.LoadStagePalette(), 1);
    EXPECT_EQ(stage.m_PaletteBlocks.size(), 4u);
}

// Another editor on the same folder renames a common palette block and saves; this one,
// which read the palette before, saves it (Ctrl+S writes it too): it asks first.
TEST_F(StageFilesTest, ACommonPaletteChangedOnDiskIsNotOverwrittenInSilence)
{
    // The question is registered globally. The destructor takes it out again even when an ASSERT
    // ends the test early, so later tests are not asked.
    struct ChangedFilesAsked {
        ChangedFilesAsked() { SetChangedFileQuestion(AskAboutChangedFile); }
        ~ChangedFilesAsked() { SetChangedFileQuestion({}); }
    } asked;
    commonPalette.m_Blocks.resize(3);
    ASSERT_EQ(commonPalette.Save(kCommonPaletteFile), 1);
    const std::vector<unsigned char> unchanged = ReadBytes("data/CommonPalette.vekc");

    // No one else wrote it: the same bytes, no question.
    ASSERT_EQ(commonPalette.Load(kCommonPaletteFile), 1);
    EXPECT_EQ(files.SaveCommonPalette(), 1);
    EXPECT_EQ(ReadBytes("data/CommonPalette.vekc"), unchanged);
    EXPECT_TRUE(boxes.Boxes().empty());

    cPalette other;
    ASSERT_EQ(other.Load(kCommonPaletteFile), 1);
    other.m_Blocks[2].m_strName = "renamed";
    // Saved under a different name to obtain the bytes; a save to the common file from this
    // process could count as this editor's own write.
    ASSERT_EQ(other.Save("other.vekc"), 1);
    const std::vector<unsigned char> theirs = ReadBytes("other.vekc");
    auto otherEditorSaves = [&] {
        // Raw bytes and a rename go past cPalette, as a write by another process would, and the
        // rename swaps the file in one step.
        WriteBytes("data/theirs.tmp", theirs);
        fs::rename("data/theirs.tmp", "data/CommonPalette.vekc");
    };
    otherEditorSaves();

    // Nothing changed here: theirs stays, unasked.
    EXPECT_EQ(files.SaveCommonPalette(), 1);
    EXPECT_EQ(ReadBytes("data/CommonPalette.vekc"), theirs);
    EXPECT_TRUE(boxes.Boxes().empty());

    // Keep the file on disk: the save did not happen and says so; the edit stays.
    commonPalette.m_Blocks[1].m_strName = "mine";
    state.bCommonPaletteModified = 1;
    // Keeps the bytes that the overwrite at the end must produce. They hold "mine" in block 1 but
    // not the other editor's "renamed" in block 2, since the palettes are not merged.
    ASSERT_EQ(commonPalette.Save("mine.vekc"), 1);
    const std::vector<unsigned char> mine = ReadBytes("mine.vekc");
    boxes.Answer(IDNO);
    EXPECT_EQ(files.SaveCommonPalette(), 0);
    EXPECT_EQ(ReadBytes("data/CommonPalette.vekc"), theirs);
    EXPECT_EQ(state.bCommonPaletteModified, 1);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_NE(boxes.Boxes()[0].text.find(kCommonPaletteFile), std::string::npos);
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[1].text),
              "data\\CommonPalette.vekc は保存しませんでした。\nほかで変更されたディスク上のファイルを残しています。");
    // A notice under the question's title, not an error.
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[1].caption), "上書きの確認");
    EXPECT_EQ(boxes.Boxes()[1].type, MB_OK | MB_ICONINFORMATION);

    // A prompt that could lose work hears "stop" when the save did not happen.
    boxes.Clear();
    // The first answer agrees to save the common palette, the second declines to overwrite the
    // file on disk. The stage is unmodified, so there is no question about it.
    boxes.Answer(IDYES);
    boxes.Answer(IDNO);
    EXPECT_EQ(files.ConfirmSave(), 0);
    EXPECT_EQ(ReadBytes("data/CommonPalette.vekc"), theirs);

    // Overwrite: this editor's palette replaces theirs.
    boxes.Clear();
    boxes.Answer(IDYES);
    EXPECT_EQ(files.SaveCommonPalette(), 1);
    EXPECT_EQ(ReadBytes("data/CommonPalette.vekc"), mine);
    // One box means the question came again, since the earlier no settled nothing, and that a
    // successful overwrite adds no notice.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

// A read-only stage file: the box names the file and why it was not saved.
TEST_F(StageFilesTest, AFailedSaveSaysWhy)
{
    SaveExisting("data\\vekm\\Stage1.vekm_680");
    // fs::permissions replaces the whole mode by default, so the owner loses the right to write.
    fs::permissions("data/vekm/Stage1.vekm_680", fs::perms::owner_read | fs::perms::group_read);
    PaintBlock(3, 3, 7);
    EXPECT_EQ(files.SaveStage(1), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].text),
              "ステージファイル data\\vekm\\Stage1.vekm_680 の保存に失敗しました！\n読み取り専用です");
}

// A project folder deep in the file system: the chosen file is opened whole, never a file
// whose name is a cut of its path (here "Stage1.v", which the first depth would cut it to
// at 259 bytes), and the second lies deeper than 260 bytes itself.
TEST_F(StageFilesTest, AStageInADeepProjectFolderOpensTheChosenFile)
{
    const std::string cutName = "/data/vekm/Stage1.v";
    // The cut name has 19 bytes, so the first depth is 240: the path to Stage1.v is then exactly
    // 259 bytes and the full path to Stage1.vekm_680 is 266. At depth 300 the full path has 326.
    for (size_t depth : {259 - cutName.size(), size_t{300}}) {
        std::string deep = dir.Path();
        // Adds folders of at most 60 letters, well within the limit for a single name, and
        // shortens the last to land exactly on the depth. With 100 bytes to go it adds 61, then a
        // slash and 38 letters. The temporary folder's own path must be shorter than the depth,
        // which the next check confirms.
        while (deep.size() < depth)
            deep += "/" + std::string(std::min<size_t>(60, depth - deep.size() - 1), 'p');
        ASSERT_EQ(deep.size(), depth);
        fs::create_directories(deep + "/data/vekm");
        ASSERT_EQ(::chdir(deep.c_str()), 0);
        PaintBlock(2, 5, 9);
        ASSERT_TRUE(stage.Save("data\\vekm\\Stage1.vekm_680"));
        // The file with the cut name is a valid stage too, but with 4 in the cell where the chosen
        // one has 9, so opening the wrong file would show in the value.
        PaintBlock(2, 5, 4);
        ASSERT_TRUE(stage.Save("data\\vekm\\Stage1.v"));
        stage.Reset();
        dialogs.Answer(deep + "/data/vekm/Stage1.vekm_680");
        EXPECT_EQ(files.OpenStage(), 1) << depth;
        // The dialog returned an absolute path; the state holds it relative to the project folder,
        // with backslashes.
        EXPECT_EQ(state.m_strStagePath, "data\\vekm\\Stage1.vekm_680") << depth;
        EXPECT_EQ(stage.BlockCells()[static_cast<size_t>(CellIndex(2, 5, stage.m_nPitchShift))].m_wGraphic, 9) << depth;
        EXPECT_TRUE(boxes.Boxes().empty()) << depth;
        ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    }
}

// Two spaces separate the name from the path, and with no path they are left out as well.
TEST(MainWindowTitleTest, TheStagePathFollowsTheProductName)
{
    EXPECT_EQ(MainWindowTitle(""), "Pellicor");
    EXPECT_EQ(MainWindowTitle("data\\vekm\\A.vekm_680"), "Pellicor  data\\vekm\\A.vekm_680");
}

// The stage's path names a file that is not on disk, as after a rename inside the dialog.
// Cancelling still returns 0 but warns that the current stage's file is gone.
TEST_F(StageFilesTest, CancellingAfterTheFileWasRenamedWarns)
{
    state.m_strStagePath = "data\\vekm\\Gone.vekm_680";
    dialogs.Cancel();
    EXPECT_EQ(files.OpenStage(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, kWarning);
}

} // namespace
