/*
 * Pins down the replay file: its byte layout, reading it back, an older form without progress, and
 * the refusal of cut or damaged files. The fixture prepares a running stage, a second stage whose
 * settings go into the file, a recorded input sequence and a start progress, which the tests hand
 * to WriteReplayFile. RecordBytes rebuilds the replay record on its own, and Find locates those
 * bytes in a written file so that tests can cut or patch at known offsets. Proposed file names,
 * which depend on the files already in the replay folder, are checked last.
 */
#include "play/Replay.h"

#include "data/GameSaveLinks.h"
#include "data/SaveData.h"
#include "data/StageFixtures.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

// A game's stage objects after loading a stage, a recorded try and its start progress.
class ReplayFileTest : public StageTest {
protected:
    void SetUp() override
    {
        StageTest::SetUp();
        SetStockCharaType(&EdCharaStockType());
        SaveSmallStage("s.vekm_680");
        ASSERT_EQ(running.Load("s.vekm_680"), 1) << LastDataFileError();
        // Has to come before the running stage is altered: from here on the two differ in frame
        // rate and name, which shows whose settings ended up in a file.
        loaded.AssignSettings(running, 1);
        // Play changed the running stage's settings; the file keeps those as loaded.
        running.m_nFrameRate = 99;
        loaded.m_strName = "as loaded";

        cInputDev device;
        // Directions change every 5 frames and buttons every 3, so 40 frames give 8 direction runs
        // of 5 and 14 button runs, the last holding only frame 39. The unequal counts make swapped
        // sequences show up in the bytes.
        for (int frame = 0; frame < 40; ++frame) {
            device.m_wDirections = static_cast<uint16_t>(frame / 5 % 4);
            device.m_wButtons = static_cast<uint16_t>(frame / 3 % 2);
            replay.Record(device);
        }
        // Larger than the greatest signed 32-bit value, so the top bit has to survive being stored
        // as a signed integer.
        replay.m_nRandSeed = 0xCAFEF00D;
        start.m_nLives = 3;
        start.m_nTotalScore = 4567;
        start.m_strStage = "data\\vekm\\s.vekm_680";
        // The first and the last of the 256 entries, so a shifted or shortened list is noticed.
        start.m_CommonVars[0] = 7;
        start.m_CommonVars[255] = 9;
    }
    void TearDown() override
    {
        // This setting lives outside the fixture, so it is taken back here before the base class
        // cleans up.
        SetStockCharaType(nullptr);
        StageTest::TearDown();
    }

    // The replay record's bytes as the file holds them.
    std::vector<unsigned char> RecordBytes() const
    {
        // Three 32-bit values come first, 12 bytes in all. Both state lists follow with 16-bit
        // entries, then both length lists with 32-bit entries, each list behind its own 32-bit
        // count. With 8 direction and 14 button runs that is 12 + 20 + 32 + 36 + 60 = 160 bytes.
        Bytes b;
        b.I32(1).I32(static_cast<int32_t>(replay.m_nRandSeed)).I32(0);
        b.I32(static_cast<int64_t>(replay.m_DirStates.size()));
        for (uint16_t s : replay.m_DirStates)
            b.I16(s);
        b.I32(static_cast<int64_t>(replay.m_ButtonStates.size()));
        for (uint16_t s : replay.m_ButtonStates)
            b.I16(s);
        b.I32(static_cast<int64_t>(replay.m_DirLengths.size()));
        for (int32_t n : replay.m_DirLengths)
            b.I32(n);
        b.I32(static_cast<int64_t>(replay.m_ButtonLengths.size()));
        for (int32_t n : replay.m_ButtonLengths)
            b.I32(n);
        return b.data;
    }

    cStage running{StageForm::Game};
    // The file takes its settings from this stage, while the objects come from the running one.
    cStage loaded{StageForm::Game};
    cReplayData replay;
    cSaveData start;
};

// Gives the offset of the first match, or npos when there is none, so callers check for npos
// before doing arithmetic with the result.
size_t Find(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& part)
{
    auto at = std::search(bytes.begin(), bytes.end(), part.begin(), part.end());
    return at == bytes.end() ? std::string::npos : static_cast<size_t>(at - bytes.begin());
}

} // namespace

TEST_F(ReplayFileTest, FileIsStageThenRecordThenStartProgress)
{
    ASSERT_EQ(WriteReplayFile(replay, "r.vekr_680", running, loaded, start), 1) << LastDataFileError();
    const std::vector<unsigned char> bytes = ReadBytes("r.vekr_680");

    // The expected body is built through the stage's own writer, so this test fixes the order of
    // the parts and leaves the stage's inner layout to other tests.
    std::vector<unsigned char> stageBody = Written([&](DataFile& f) { running.SaveWithSettingsOf(f, loaded); });
    std::vector<unsigned char> saveBody = Written([&](DataFile& f) { start.Save(f); });
    std::vector<unsigned char> expected = {0xA8, 0x02, 0, 0};  // 680
    expected.insert(expected.end(), stageBody.begin(), stageBody.end());
    const std::vector<unsigned char> record = RecordBytes();
    expected.insert(expected.end(), record.begin(), record.end());
    expected.insert(expected.end(), saveBody.begin(), saveBody.end());
    EXPECT_EQ(bytes, expected);
}

TEST_F(ReplayFileTest, ReadAndWrittenAgainIsTheSameBytes)
{
    ASSERT_EQ(WriteReplayFile(replay, "r.vekr_680", running, loaded, start), 1);

    cReplayData replay2;
    // A leftover playback position; loading has to put it back to 0 or playback would begin in the
    // middle of the new recording.
    replay2.m_nDirIndex = 3;
    cStage stage(StageForm::Game), copy(StageForm::Game);
    cSaveData save;
    ASSERT_EQ(LoadReplayFile(replay2, "r.vekr_680", stage, copy, save), 1) << LastDataFileError();
    EXPECT_EQ(replay2.m_nRandSeed, 0xCAFEF00Du);
    EXPECT_EQ(replay2.m_DirLengths, replay.m_DirLengths);
    EXPECT_EQ(replay2.m_ButtonStates, replay.m_ButtonStates);
    EXPECT_EQ(replay2.m_nDirIndex, 0);
    EXPECT_EQ(stage.m_strName, "as loaded");
    // The running stage has 99 here, so a match with the loaded stage proves that the changed rate
    // was not saved.
    EXPECT_EQ(stage.m_nFrameRate, loaded.m_nFrameRate);
    EXPECT_EQ(stage.m_Charas.size(), running.m_Charas.size());
    // The copy is complete: objects and palette too.
    EXPECT_EQ(copy.m_strName, "as loaded");
    EXPECT_EQ(copy.m_Charas.size(), running.m_Charas.size());
    EXPECT_EQ(copy.m_PaletteCharas.size(), stage.m_PaletteCharas.size());
    EXPECT_EQ(save.m_nTotalScore, 4567);
    EXPECT_EQ(save.m_strStage, start.m_strStage);
    EXPECT_EQ(save.m_CommonVars, start.m_CommonVars);

    // Writing from the objects just read catches a value that is lost on loading but not compared
    // above.
    ASSERT_EQ(WriteReplayFile(replay2, "again.vekr_680", stage, copy, save), 1);
    EXPECT_EQ(ReadBytes("again.vekr_680"), ReadBytes("r.vekr_680"));
    ExpectToolKeepsBytes("r.vekr_680");
}

TEST_F(ReplayFileTest, OldFilesCarryNoProgress)
{
    // The version is switched only around the write; it goes back to 680 so that the load has to
    // take the old version from the file itself.
    SetDataVersion(172, 0);
    ASSERT_EQ(WriteReplayFile(replay, "old.vekr_172", running, loaded, start), 1);
    SetDataVersion(680, 0);
    std::vector<unsigned char> bytes = ReadBytes("old.vekr_172");
    const size_t record = Find(bytes, RecordBytes());
    ASSERT_NE(record, std::string::npos);
    // Such a stage has no end marker; what follows the record is not read.
    bytes.erase(bytes.begin() + static_cast<long>(record) - 4, bytes.begin() + static_cast<long>(record));
    // Removing 4 bytes moved the record to record - 4. Three bytes are kept behind it, too few for
    // even one 32-bit value, so a reader that went on to look for progress would run out of data.
    bytes.resize(record - 4 + RecordBytes().size() + 3, 0xEE);
    WriteBytes("old.vekr_172", bytes);

    cReplayData replay2;
    cStage stage(StageForm::Game), copy(StageForm::Game);
    cSaveData save;
    // A marker that must still be there after a successful load, since the old file has no
    // progress to replace it.
    save.m_nTotalScore = 11;
    ASSERT_EQ(LoadReplayFile(replay2, "old.vekr_172", stage, copy, save), 1) << LastDataFileError();
    EXPECT_EQ(replay2.m_DirStates, replay.m_DirStates);
    EXPECT_EQ(replay2.m_ButtonLengths, replay.m_ButtonLengths);
    EXPECT_EQ(stage.m_strName, "as loaded");
    EXPECT_EQ(copy.m_Charas.size(), running.m_Charas.size());
    EXPECT_EQ(save.m_nTotalScore, 11);
}

TEST_F(ReplayFileTest, EveryTruncationFailsAndChangesNothing)
{
    ASSERT_EQ(WriteReplayFile(replay, "r.vekr_680", running, loaded, start), 1);
    const std::vector<unsigned char> bytes = ReadBytes("r.vekr_680");
    const size_t record = Find(bytes, RecordBytes());
    ASSERT_NE(record, std::string::npos);
    // These markers are set once and reused for every cut, so a change made by any failed load
    // stays visible.
    cReplayData target;
    target.m_DirStates = {1};
    target.m_DirLengths = {1};
    cStage stage(StageForm::Game), copy(StageForm::Game);
    stage.m_strName = "open";
    copy.m_strName = "open copy";
    cSaveData save;
    save.m_nTotalScore = 11;
    // Every length around and through the record, elsewhere every 29th (the stage and
    // the progress have sweeps of their own); the last byte too.
    const size_t recordEnd = record + RecordBytes().size();
    // Adding 16 to the length avoids subtracting from the unsigned record offset. A step that
    // would jump past the end lands on the last byte instead: with 1000 bytes, 980 + 29 is too
    // far, so 999 is next, and from 999 the step leaves the loop.
    auto next = [&](size_t length) {
        const size_t step = length + 16 >= record && length < recordEnd + 64 ? 1 : 29;
        return length + step < bytes.size() || length + 1 == bytes.size() ? length + step : bytes.size() - 1;
    };
    // Starts with an empty file and stops one byte short of the whole, which would load.
    for (size_t length = 0; length < bytes.size(); length = next(length)) {
        WriteBytes("cut.vekr_680", std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        EXPECT_EQ(LoadReplayFile(target, "cut.vekr_680", stage, copy, save), 0) << length;
        EXPECT_NE(LastDataFileError().find("cut.vekr_680"), std::string::npos) << length;
        EXPECT_EQ(target.m_DirStates.size(), 1u);
        EXPECT_EQ(stage.m_strName, "open");
        EXPECT_EQ(copy.m_strName, "open copy");
        EXPECT_EQ(save.m_nTotalScore, 11);
    }
}

TEST_F(ReplayFileTest, BadRunCountsAreRefused)
{
    ASSERT_EQ(WriteReplayFile(replay, "r.vekr_680", running, loaded, start), 1);
    const std::vector<unsigned char> bytes = ReadBytes("r.vekr_680");
    const size_t record = Find(bytes, RecordBytes());
    ASSERT_NE(record, std::string::npos);
    // Skips the three leading 32-bit values to reach the count of direction states.
    const size_t dirCount = record + 12;
    // Steps over both state lists with their counts: 12 + (4 + 16) + (4 + 28) puts this count 64
    // bytes into the record.
    const size_t dirLengthCount = dirCount + 4 + 2 * replay.m_DirStates.size() + 4 + 2 * replay.m_ButtonStates.size();
    // Each case overwrites one 32-bit count. The last one claims 7 lengths for 8 runs, which would
    // also leave the eighth length, 5, where the next list's count is expected.
    const struct {
        const char* what;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"negative", dirCount, -1},
        {"beyond the file", dirCount, 0x7FFFFFFF},
        {"fewer lengths than runs", dirLengthCount, static_cast<int32_t>(replay.m_DirStates.size()) - 1},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the damage to a single count.
        std::vector<unsigned char> bad = bytes;
        std::memcpy(&bad[c.offset], &c.value, 4);
        WriteBytes("bad.vekr_680", bad);
        cReplayData target;
        cStage stage(StageForm::Game), copy(StageForm::Game);
        cSaveData save;
        EXPECT_EQ(LoadReplayFile(target, "bad.vekr_680", stage, copy, save), 0) << c.what;
        EXPECT_NE(LastDataFileError().find("bad.vekr_680"), std::string::npos) << c.what;
    }
    cReplayData target;
    cStage stage(StageForm::Game), copy(StageForm::Game);
    cSaveData save;
    EXPECT_EQ(LoadReplayFile(target, "missing.vekr_680", stage, copy, save), 0);
}

// The progress the replay starts from becomes the game's: one with fewer common
// variables than play reads is a damaged replay, refused as a whole.
TEST_F(ReplayFileTest, AStartProgressWithLessThanPlayUsesIsRefused)
{
    // Shortened before writing. The write still succeeds, so the refusal has to come from the
    // load.
    start.m_CommonVars.resize(3);
    ASSERT_EQ(WriteReplayFile(replay, "short.vekr_680", running, loaded, start), 1);
    cReplayData target;
    cStage stage(StageForm::Game), copy(StageForm::Game);
    stage.m_strName = "open";
    cSaveData save;
    save.m_nTotalScore = 11;
    EXPECT_EQ(LoadReplayFile(target, "short.vekr_680", stage, copy, save), 0);
    EXPECT_NE(LastDataFileError().find("short.vekr_680: the progress holds 3 common variables of 256"),
              std::string::npos)
        << LastDataFileError();
    // The stage precedes the progress in the file, so an unchanged name shows that nothing is
    // handed over until the progress has been accepted too.
    EXPECT_EQ(stage.m_strName, "open");
    EXPECT_EQ(save.m_nTotalScore, 11);
    EXPECT_EQ(save.m_CommonVars.size(), 256u);
}

TEST_F(ReplayFileTest, ProposedNamesCountUpBeforeTheExtension)
{
    EXPECT_EQ(ProposeReplayName(""), "");
    EXPECT_EQ(ReplayExtension(), "vekr_680");
    // The proposal looks in this folder for names already taken, and the write below needs it to
    // exist.
    ASSERT_EQ(::mkdir("user_data", 0755), 0);
    ASSERT_EQ(::mkdir("user_data/vekr", 0755), 0);
    const std::string stage = "data\\vekm\\Stage1.vekm_680";
    // The stage's folder and extension are dropped, and a two-digit number and the replay
    // extension are added.
    EXPECT_EQ(ProposeReplayName(stage), "Stage1_00.vekr_680");
    ASSERT_EQ(WriteReplayFile(replay, "user_data\\vekr\\Stage1_00.vekr_680", running, loaded, start), 1);
    EXPECT_EQ(ProposeReplayName(stage), "Stage1_01.vekr_680");
    // Takes all 81 names whose two digits run from 0 to 8. A single byte is enough content,
    // because only the file's existence counts here.
    for (int n = 0; n <= 88; ++n)
        if (n % 10 != 9)
            WriteBytes("user_data/vekr/Stage1_" + std::to_string(n / 10) + std::to_string(n % 10) + ".vekr_680", {1});
    // Names such as Stage1_09 are free but not proposed, as neither digit goes up to 9. Once the
    // 81 are used up the answer stays at the last one, although that file exists.
    EXPECT_EQ(ProposeReplayName(stage), "Stage1_88.vekr_680");
}
