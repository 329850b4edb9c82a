/*
 * Checks how a stage file's last bytes are judged and what happens when they are wrong. StageBytes
 * builds small files from a version, a body and an optional end marker, and DamagedStage lays out
 * a project folder with them. The tests go from the bare check of one file, through the name of
 * its backup, to the restore itself and the texts shown to the user. Files are compared byte for
 * byte after each step, so the body values differ wherever a stage and its backup must be told
 * apart.
 */
#include "data/StageFileCheck.h"
#include "framework/FormatString.h"
#include "framework/ShiftJis.h"
#include "support/TempDir.h"
#include "RecordBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A file of a version with a body and, optionally, the end marker.
std::vector<unsigned char> StageBytes(int version, bool marker, int bodyValue = 1)
{
    // The result is 28 bytes without the marker (a 4-byte version and six 4-byte numbers) and 32
    // with it.
    Bytes bytes;
    // The version comes first because it decides whether the marker is required: 173 without one
    // is Unchecked, 174 without one is Damaged.
    bytes.I32(version);
    // A start of 1 gives 1 to 6 and a start of 50 gives 50 to 55, so a comparison of bytes shows
    // which file ended up on disk.
    for (int i = 0; i < 6; ++i)
        bytes.I32(bodyValue + i);
    if (marker)
        bytes.I32(kStageEndMarker);
    return bytes.data;
}

TEST(StageFileCheckTest, TheEndMarkerTellsIntactFromDamagedFiles)
{
    TempDir dir;
    fs::create_directory("folder");
    std::vector<unsigned char> intact = StageBytes(680, true);
    std::vector<unsigned char> extra = intact;
    // The marker is still there but no longer the last four bytes, which is enough to count as
    // damage.
    extra.push_back(0);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;  // none: no file
        StageFileEnd expected;
    };
    const Case cases[] = {
        {"version 172 without marker", StageBytes(172, false), StageFileEnd::Unchecked},
        {"version 173 without marker", StageBytes(173, false), StageFileEnd::Unchecked},
        {"version 174 without marker", StageBytes(174, false), StageFileEnd::Damaged},
        {"version 174 with marker", StageBytes(174, true), StageFileEnd::Intact},
        {"version 680 with marker", intact, StageFileEnd::Intact},
        {"a byte after the marker", extra, StageFileEnd::Damaged},
        {"only a version", {0xA8, 2, 0, 0}, StageFileEnd::Damaged},
        {"the marker as version", {0x15, 0xCD, 0x5B, 0x07}, StageFileEnd::Damaged},
        {"shorter than a version", {0xA8, 2}, StageFileEnd::Damaged},
        {"empty", {}, StageFileEnd::Damaged},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same name, so a file called vekm_680 may hold version 172. The
        // expected results therefore depend on the version in the bytes, not on the one in the
        // name.
        WriteBytes("s.vekm_680", c.bytes);
        EXPECT_EQ(CheckStageFileEnd("s.vekm_680"), c.expected) << c.what;
    }
    // A path that cannot be read as a file, be it missing or a folder, is reported apart from
    // damage.
    EXPECT_EQ(CheckStageFileEnd("missing.vekm_680"), StageFileEnd::Unopened);
    EXPECT_EQ(CheckStageFileEnd("folder"), StageFileEnd::Unopened);

    // Cuts the 32-byte file to every length from 4 to 31. A cut at 28 loses the whole marker, and
    // 29 to 31 leave part of it. Lengths below a full version are covered by the table above.
    for (size_t length = 4; length < intact.size(); ++length) {
        WriteBytes("s.vekm_680", std::vector<unsigned char>(intact.begin(), intact.begin() + static_cast<long>(length)));
        EXPECT_EQ(CheckStageFileEnd("s.vekm_680"), StageFileEnd::Damaged) << length;
    }
}

// The folder part is dropped up to the last real backslash and replaced by data\work, also when
// there was no folder. In Shift-JIS ソ is 0x83 0x5C, so a plain byte search for the backslash would
// cut that name in the middle and yield ".vekm_680".
TEST(StageFileCheckTest, TheBackupNameIsTheWholeFileName)
{
    EXPECT_EQ(StageBackupPath(".\\data\\vekm\\a.vekm_680"), "data\\work\\a.vekm_680");
    EXPECT_EQ(StageBackupPath("a.vekm_680"), "data\\work\\a.vekm_680");
    // ソ ends in the byte of the backslash.
    EXPECT_EQ(StageBackupPath(Utf8ToSjis("data\\vekm\\ソ.vekm_680")), Utf8ToSjis("data\\work\\ソ.vekm_680"));
}

// A project folder with a damaged stage and, if asked, a backup of it.
struct DamagedStage {
    std::string onDisk;  // the stage's Linux path
    std::vector<unsigned char> damaged = StageBytes(680, false, 1);
    std::vector<unsigned char> backup = StageBytes(680, true, 50);

    DamagedStage(const std::string& utf8Name, const std::vector<unsigned char>* backupBytes)
    {
        // Both folders are made even without a backup, because FileCount needs them to exist.
        fs::create_directories("data/vekm");
        fs::create_directories("data/work");
        onDisk = "data/vekm/" + utf8Name;
        WriteBytes(onDisk, damaged);
        // A null pointer means that data/work stays empty.
        if (backupBytes)
            WriteBytes("data/work/" + utf8Name, *backupBytes);
    }
};

// Counts the direct entries of a folder, subfolders included. The iterator throws if the folder
// does not exist.
size_t FileCount(const char* folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++n;
    return n;
}

// The stored path may differ from the name on disk in its leading dot and its upper and lower
// case. The restore has to land on the existing file: writing S.VEKM_680 beside s.vekm_680 would
// leave two files where case matters.
TEST(StageFileCheckTest, ADamagedStageIsReplacedByItsBackupWhateverThePathsSpelling)
{
    struct Case {
        const char* onDisk;  // UTF-8 name in data/vekm and data/work
        const char* given;   // the stored path, UTF-8
    };
    const Case cases[] = {
        {"s.vekm_680", ".\\data\\vekm\\s.vekm_680"},
        {"s.vekm_680", "data\\vekm\\s.vekm_680"},
        {"s.vekm_680", "DATA\\Vekm\\S.VEKM_680"},
        {"ソ面.vekm_680", ".\\data\\vekm\\ソ面.vekm_680"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        TempDir dir;
        std::vector<unsigned char> backup = StageBytes(680, true, 50);
        DamagedStage stage(c.onDisk, &backup);
        std::string path = Utf8ToSjis(c.given);
        StageFileCheck check = CheckStageFileForEditor(path);
        // A recovered stage passes, so the caller can go on to load it, and the user gets a notice
        // instead of an error.
        EXPECT_EQ(check.pass, 1);
        EXPECT_TRUE(check.recovered);
        EXPECT_EQ(check.errorText, "");
        // The notice repeats the path as it was given, not the spelling found on disk.
        EXPECT_EQ(check.noticeText,
                  Utf8ToSjis("破損ファイル " + std::string(c.given) +
                             " を復旧しました！\n※ただし、前回の更新内容が保存されていない可能性があります…"));
        EXPECT_EQ(check.noticeTitle, Utf8ToSjis("ファイルの復旧"));
        EXPECT_EQ(ReadBytes(stage.onDisk), backup);
        EXPECT_EQ(FileCount("data/vekm"), 1u);  // no second spelling, no temporary file
        EXPECT_EQ(FileCount("data/work"), 0u);  // the backup was moved
    }
}

TEST(StageFileCheckTest, WithoutAUsableBackupTheDamagedStageIsKeptAndRefused)
{
    const std::vector<unsigned char> damagedBackup = StageBytes(680, false, 60);
    // The cast gives both list elements the same pointer type; a bare nullptr beside a pointer
    // would not let the loop's list type be deduced.
    for (const std::vector<unsigned char>* backup : {static_cast<decltype(&damagedBackup)>(nullptr), &damagedBackup}) {
        SCOPED_TRACE(backup ? "damaged backup" : "no backup");
        TempDir dir;
        DamagedStage stage("s.vekm_680", backup);
        std::string path = ".\\data\\vekm\\s.vekm_680";
        // The restore is tried directly first and must change nothing, since the editor's check
        // below has to meet the same files.
        EXPECT_EQ(RestoreStageFromBackup(path), backup ? StageRecovery::BackupDamaged : StageRecovery::NoBackup);
        StageFileCheck check = CheckStageFileForEditor(path);
        EXPECT_EQ(check.pass, 0);
        EXPECT_FALSE(check.recovered);
        EXPECT_EQ(check.noticeText, "");
        EXPECT_EQ(check.errorText, Utf8ToSjis("ステージファイル .\\data\\vekm\\s.vekm_680 が破損しています！"));
        EXPECT_EQ(ReadBytes(stage.onDisk), stage.damaged);
        EXPECT_EQ(FileCount("data/vekm"), 1u);
        if (backup) {
            EXPECT_EQ(ReadBytes("data/work/s.vekm_680"), damagedBackup);
        }
    }
}

// A backup may be the last good copy of a stage, so a failed restore must leave it in data/work.
// Here the target folder is missing at first, and the restore must not create it.
TEST(StageFileCheckTest, ABackupThatCannotBePutInPlaceStaysWhereItIs)
{
    TempDir dir;
    fs::create_directories("data/work");
    std::vector<unsigned char> backup = StageBytes(680, true, 50);
    WriteBytes("data/work/s.vekm_680", backup);
    EXPECT_EQ(RestoreStageFromBackup("data\\gone\\s.vekm_680"), StageRecovery::ReplaceFailed);
    EXPECT_EQ(ReadBytes("data/work/s.vekm_680"), backup);
    EXPECT_FALSE(fs::exists("data/gone"));
    // Nor through a link that leads out of the project folder.
    const std::string outside = dir.Path() + "-outside";
    // This folder lies beside the temporary one, not inside it, so the test removes it itself at
    // the end.
    fs::create_directories(outside);
    // Has the backup's body but no marker, so even a backup written through the link would show up
    // as a difference of four bytes.
    const std::vector<unsigned char> damaged = StageBytes(680, false, 50);
    WriteBytes(outside + "/s.vekm_680", damaged);
    fs::create_directories("data/vekm");
    fs::create_symlink(outside + "/s.vekm_680", "data/vekm/s.vekm_680");
    EXPECT_EQ(RestoreStageFromBackup("data\\vekm\\s.vekm_680"), StageRecovery::ReplaceFailed);
    EXPECT_EQ(ReadBytes(outside + "/s.vekm_680"), damaged);
    EXPECT_EQ(ReadBytes("data/work/s.vekm_680"), backup);
    fs::remove_all(outside);
}

TEST(StageFileCheckTest, SoundOldAndMissingStagesPassWithoutTouchingTheBackup)
{
    TempDir dir;
    fs::create_directories("data/vekm");
    fs::create_directories("data/work");
    std::vector<unsigned char> backup = StageBytes(680, true, 50);
    WriteBytes("data/work/s.vekm_680", backup);
    // One file is intact by its marker, the other too old to be checked; both must pass and keep
    // their bytes although a good backup is waiting.
    for (const std::vector<unsigned char>& bytes : {StageBytes(680, true), StageBytes(173, false)}) {
        WriteBytes("data/vekm/s.vekm_680", bytes);
        StageFileCheck check = CheckStageFileForEditor("data\\vekm\\s.vekm_680");
        EXPECT_EQ(check.pass, 1);
        EXPECT_FALSE(check.recovered);
        // The joined text is empty exactly when both texts are.
        EXPECT_EQ(check.errorText + check.noticeText, "");
        EXPECT_EQ(ReadBytes("data/vekm/s.vekm_680"), bytes);
    }
    fs::remove("data/vekm/s.vekm_680");
    // A missing stage is not damage: it passes here, and no file is created from the backup. The
    // failure to open it is left to the load that follows.
    EXPECT_EQ(CheckStageFileForEditor("data\\vekm\\s.vekm_680").pass, 1);
    EXPECT_FALSE(fs::exists("data/vekm/s.vekm_680"));
    EXPECT_EQ(ReadBytes("data/work/s.vekm_680"), backup);
}

// Path and message are both Shift-JIS, so the path goes into the text without conversion.
TEST(StageFileCheckTest, TheGameNamesTheDamagedFile)
{
    EXPECT_EQ(StageDamagedText(Utf8ToSjis("data\\vekm\\面.vekm_680")),
              Utf8ToSjis("ステージファイル data\\vekm\\面.vekm_680 が破損しています！"));
}

} // namespace
