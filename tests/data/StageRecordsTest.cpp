/*
 * Checks how the slots, backgrounds and variable names of a stage are stored, byte by byte and
 * across file versions. Expected bytes are put together by hand and compared with what the writers
 * produce, or framed as a file of an older version and handed to the readers through ReadFile.
 * Where old versions are read, the records start out with odd values, so a member left over from
 * before shows up. The data version and the carriage return switch are shared state, which the
 * fixture sets around each test.
 */
#include "data/GValInfo.h"
#include "data/StageBackground.h"
#include "data/StageSlot.h"
#include "framework/ShiftJis.h"
#include "support/Roundtrip.h"
#include "support/TempDir.h"
#include "RecordBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class StageRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { SetDataVersion(680, 0); }
    // The carriage return test ends with the second argument at 1; without this reset, code that
    // runs after it would drop carriage returns from the strings it reads.
    void TearDown() override { SetDataVersion(680, 0); }
    TempDir dir;
};

std::vector<int32_t> SlotValues(const cStageSlot& s)
{
    // Four flags, then four margins, each group as left, right, top, bottom. The vectors expected
    // below rely on this order.
    return {s.m_bLeft,       s.m_bRight,       s.m_bTop,          s.m_bBottom,
            s.m_nLeftMargin, s.m_nRightMargin, s.m_nTopMargin,    s.m_nBottomMargin};
}

// Writes `content` as a data file of `version` and runs `read` on it open.
template <typename Read>
void ReadFile(int version, const Bytes& content, Read read)
{
    WriteBytes("file.dat", DataFileBytes(version, content).data);
    DataFile* file = OpenDataFileForRead("file.dat");
    // A failed assertion leaves just this function: `read` is not run on a null file, but the
    // calling test goes on.
    ASSERT_NE(file, nullptr);
    read(*file);
    EXPECT_FALSE(file->Failed()) << file->Error();
    CloseDataFile(file);
}

TEST_F(StageRecordsTest, SlotsAreWrittenAsEightMembersAndKeepTheirResetValues)
{
    StageSlots slots;
    for (cStageSlot& slot : slots)
        EXPECT_EQ(SlotValues(slot), std::vector<int32_t>(8, 0));
    ResetStageSlots(slots);
    DataFile* file = OpenDataFileForWrite("slots.dat");
    SaveStageSlots(slots, *file);
    ASSERT_EQ(CloseDataFile(file), 1);

    Bytes expected;
    expected.I32(680);
    for (int i = 0; i < kStageSlotCount; ++i) {
        int flag = i >= kSlotHeroShots ? 1 : 0;
        int margin = i == kSlotEnemyShots ? 10 : 0;
        // A record is a count of 8, its eight numbers, and a 0 because a slot has no strings. The
        // enemy shot slot is thus 8, 1, 1, 1, 1, 10, 10, 10, 10, 0.
        expected.I32(8).I32(flag).I32(flag).I32(flag).I32(flag).I32(margin).I32(margin).I32(margin).I32(margin).I32(0);
    }
    EXPECT_EQ(ReadBytes("slots.dat"), expected.data);

    StageSlots loaded;
    file = OpenDataFileForRead("slots.dat");
    LoadStageSlots(loaded, *file);
    ASSERT_EQ(CloseDataFile(file), 1);
    EXPECT_EQ(SlotValues(loaded[kSlotEnemyShots]), std::vector<int32_t>({1, 1, 1, 1, 10, 10, 10, 10}));
}

TEST_F(StageRecordsTest, SlotsOfOldFilesStartFromTheResetValuesNotFromTheStageBefore)
{
    struct Case {
        int version;
        int members;
    };
    // Version 124 stores five members, the first flag and the four margins; version 125 stores all
    // eight.
    for (const Case& c : {Case{124, 5}, Case{125, 8}}) {
        SCOPED_TRACE(c.version);
        Bytes content;
        for (int i = 0; i < kStageSlotCount; ++i) {
            content.I32(c.members);
            for (int m = 0; m < c.members; ++m)
                content.I32(20 + i);
            content.I32(0);
        }
        StageSlots slots;
        for (cStageSlot& slot : slots)
            slot.Set(7, 7, 7, 7, 7, 7, 7, 7);  // what the stage loaded before held
        ReadFile(c.version, content, [&](DataFile& file) { LoadStageSlots(slots, file); });
        for (int i = 0; i < kStageSlotCount; ++i) {
            int32_t v = 20 + i;
            // At 124 the three flags the file lacks come from the reset: a slot before
            // kSlotHeroShots reads {v, 0, 0, 0, v, v, v, v}, one from there on {v, 1, 1, 1, v, v,
            // v, v}. A 7 would be a value of the previous stage.
            int32_t keptFlag = c.version > 124 ? v : (i >= kSlotHeroShots ? 1 : 0);
            EXPECT_EQ(SlotValues(slots[static_cast<size_t>(i)]),
                      std::vector<int32_t>({v, keptFlag, keptFlag, keptFlag, v, v, v, v}))
                << i;
        }
    }
}

TEST_F(StageRecordsTest, BackgroundsReadTheMembersOfTheirVersion)
{
    // What the file holds, by version; the rest keeps the record defaults.
    Bytes v60;
    // Five numbers: colour fill, colour, front and two integers, 5 and 6, that reach none of the
    // members checked below. Scrolling stays at 0.1 and the offsets at 0.
    v60.I32(5).I32(1).I32(33).I32(1).I32(5).I32(6).I32(1).Str("a.bmp");
    Bytes v61;
    // The scroll values and automatic scroll flags join here. The 8 and 9 do not become offsets,
    // which are still expected to be 0.
    v61.I32(9).I32(1).I32(33).I32(1).F64(2.5).F64(-3.5).I32(1).I32(0).I32(8).I32(9).I32(1).Str("a.bmp");
    Bytes v62;
    // The show flag now comes first and the offsets are stored as doubles, a layout that 680
    // shares.
    v62.I32(10).I32(0).I32(1).I32(33).I32(1).F64(2.5).F64(-3.5).I32(1).I32(0).F64(12.25).F64(4.0).I32(1).Str(
        "a.bmp");
    struct Case {
        int version;
        Bytes block;
        int32_t showAtStart;
        double scrollX, scrollY;
        int32_t autoX;
        double offsetX, offsetY;
    };
    const Case cases[] = {
        {60, v60, 1, 0.1, 0.1, 0, 0.0, 0.0},
        {61, v61, 1, 2.5, -3.5, 1, 0.0, 0.0},
        {62, v62, 0, 2.5, -3.5, 1, 12.25, 4.0},
        {680, v62, 0, 2.5, -3.5, 1, 12.25, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CheckedVector<cStageBackground> list(3);
        // Three records go in and one must come out, so the read has to replace the list and start
        // from the record defaults.
        for (cStageBackground& b : list) {
            b.m_bShowAtStart = 5;
            b.m_dScrollX = b.m_dOffsetX = 99.0;
            b.m_bAutoScrollY = 5;
        }
        Bytes content;
        content.List({c.block});
        ReadFile(c.version, content, [&](DataFile& file) { ReadRecordVector(list, file, RecordListForm::Empty); });
        ASSERT_EQ(list.size(), 1u);
        const cStageBackground& b = list[0];
        EXPECT_EQ(b.m_bShowAtStart, c.showAtStart);
        EXPECT_EQ(b.m_bColorFill, 1);
        EXPECT_EQ(b.m_nColor, 33);
        EXPECT_EQ(b.m_bFront, 1);
        EXPECT_EQ(b.m_dScrollX, c.scrollX);
        EXPECT_EQ(b.m_dScrollY, c.scrollY);
        EXPECT_EQ(b.m_bAutoScrollX, c.autoX);
        EXPECT_EQ(b.m_bAutoScrollY, 0);
        EXPECT_EQ(b.m_strPicture, "a.bmp");
        EXPECT_EQ(b.m_dOffsetX, c.offsetX);
        EXPECT_EQ(b.m_dOffsetY, c.offsetY);
    }
}

TEST_F(StageRecordsTest, AResetBackgroundListIsOneColourFillWrittenInFiftySixBytes)
{
    CheckedVector<cStageBackground> list;
    ResetStageBackgrounds(list);
    ASSERT_EQ(list.size(), 1u);
    DataFile* file = OpenDataFileForWrite("bg.dat");
    WriteRecordVector(list, *file);
    ASSERT_EQ(CloseDataFile(file), 1);
    Bytes expected;
    // The ten numbers take 4 * 4 + 2 * 8 + 2 * 4 + 2 * 8 = 56 bytes, the size in the test's name;
    // the count of 10 before them and the picture string after them are not part of it.
    expected.I32(680).I32(1).I32(10).I32(1).I32(1).I32(16).I32(0).F64(0.1).F64(0.1).I32(0).I32(0).F64(0).F64(0);
    expected.I32(1).Str("");
    EXPECT_EQ(ReadBytes("bg.dat"), expected.data);
}

TEST_F(StageRecordsTest, VariableNamesRoundTripThroughGValInfoDat)
{
    GValInfoList names;
    ResetStageVariableNames(names);
    ASSERT_EQ(names.size(), 255u);
    names[3].m_strName = Utf8ToSjis("コイン");
    names[254].m_strName = "last";
    // SaveGValInfoFile is called without a path and writes data/GValInfo.dat, so the directory is
    // made first.
    std::filesystem::create_directories("data");
    ASSERT_EQ(SaveGValInfoFile(names), 1);

    // The three kana take 6 bytes in Shift-JIS. A name that is not empty adds its length plus one,
    // hence 7 and 5, and the file comes to 3080 bytes.
    std::vector<unsigned char> bytes = ReadBytes("data/GValInfo.dat");
    // Version and count, then 12 bytes per empty name.
    EXPECT_EQ(bytes.size(), 8u + 253u * 12u + (12u + 7u) + (12u + 5u));
    Bytes head;
    head.I32(680).I32(255).I32(0).I32(1).I32(1);
    EXPECT_TRUE(std::equal(head.data.begin(), head.data.end(), bytes.begin()));

    std::string error;
    ASSERT_EQ(RunRoundtrip("data/GValInfo.dat", "GValInfo.dat", &error), 0) << error;
    EXPECT_EQ(ReadBytes("GValInfo.dat"), bytes);

    GValInfoList loaded(2);
    ASSERT_EQ(ReadGValInfo(loaded), 1);
    ASSERT_EQ(loaded.size(), 255u);
    EXPECT_EQ(loaded[3].m_strName, Utf8ToSjis("コイン"));
}

TEST_F(StageRecordsTest, ACutGValInfoDatFailsAndLeavesTheNames)
{
    GValInfoList names(3);
    names[1].m_strName = "abc";
    ASSERT_EQ(SaveGValInfoFile(names, "names.dat"), 1);
    std::vector<unsigned char> bytes = ReadBytes("names.dat");
    // Runs from an empty file to one byte short of the whole. The list must keep both entries and
    // the name, so a failing read may not hand over part of its result.
    for (size_t length = 0; length < bytes.size(); ++length) {
        WriteBytes("cut.dat", std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        GValInfoList kept(2);
        kept[0].m_strName = "kept";
        EXPECT_EQ(ReadGValInfo(kept, "cut.dat"), 0) << length;
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0].m_strName, "kept");
    }
    EXPECT_EQ(ReadGValInfo(names, "missing.dat"), 0);
    EXPECT_NE(LastDataFileError().find("missing.dat"), std::string::npos);
}

TEST_F(StageRecordsTest, TheGameReadsNamesWithoutCarriageReturns)
{
    GValInfoList names(1);
    names[0].m_strName = "A\r\nB";
    ASSERT_EQ(SaveGValInfoFile(names, "names.dat"), 1);
    // The file is written once, with the switch at 0, and holds the carriage return in both
    // rounds; it is dropped at reading.
    for (int strip : {0, 1}) {
        SetDataVersion(680, strip);
        GValInfoList loaded;
        ASSERT_EQ(ReadGValInfo(loaded, "names.dat"), 1);
        EXPECT_EQ(loaded[0].m_strName, strip ? "A\nB" : "A\r\nB");
    }
}

} // namespace
