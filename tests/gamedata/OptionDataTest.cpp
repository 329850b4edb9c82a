/*
 * Loads and saves the option record and compares it with files put together value by value. The
 * tests cover a missing file, the exact bytes of a saved one, values out of range and files cut
 * short. Each test works in its own temporary directory.
 */
#include "GameDataFixtures.h"
#include "data/GameTables.h"
#include "data/OptionData.h"
#include "support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

class OptionDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDataVersion(680, 1);
        std::filesystem::create_directories("user_data");
    }
    // The data version is global, so it is set back for the tests that run afterwards.
    void TearDown() override { SetDataVersion(680, 0); }
    TempDir dir;
};

TEST_F(OptionDataTest, WithoutAFileTheDefaultsStay)
{
    cOptionData options;
    EXPECT_EQ(options.Load(PathTable[PATH_OPTION_FILE]), 0);
    EXPECT_EQ(options.m_nColor, 0);
    EXPECT_EQ(options.m_bBgm, 1);
    EXPECT_EQ(options.m_nSeVolume, 7);
    EXPECT_EQ(options.SeVolume(), -150);
    EXPECT_EQ(options.m_nRankEntry, 0);
    EXPECT_EQ(options.m_strRankName, "aaa");
}

TEST_F(OptionDataTest, ASavedFileIs36BytesAndReadsBack)
{
    cOptionData options;
    options.m_nColor = 23;
    options.m_nSeVolume = 10;
    options.m_nRankEntry = 3;
    ASSERT_EQ(options.Save(PathTable[PATH_OPTION_FILE]), 1);
    Bytes want;
    // Seven 4-byte integers make 28 bytes and the name takes the other 8. The 1 after the colour
    // is the music switch, which the test leaves at its default.
    want.I32(680).I32(4).I32(23).I32(1).I32(10).I32(3).I32(1).Str("aaa");
    EXPECT_EQ(ReadBytes("user_data/Option.dat"), want.data);
    EXPECT_EQ(want.data.size(), 36u);

    cOptionData loaded;
    ASSERT_EQ(loaded.Load(PathTable[PATH_OPTION_FILE]), 1);
    EXPECT_EQ(loaded.m_nColor, 23);
    EXPECT_EQ(loaded.SeVolume(), 0);
}

TEST_F(OptionDataTest, ValuesFromAFileAreClampedIntoTheirTables)
{
    struct Case {
        int32_t color, bgm, volume, rankEntry;
        int32_t wantColor, wantBgm, wantVolume, wantRankEntry;
    };
    // Each value goes to the nearest end of its range: colour 0 to 23, music 0 to 1, volume 0 to
    // 10, rank entry 0 to 3. A music value of -5 therefore becomes 0, not 1.
    const Case cases[] = {
        {24, 2, 11, 4, 23, 1, 10, 3},
        {-1, -5, -1, -9, 0, 0, 0, 0},
        {INT32_MAX, 0, INT32_MIN, 2, 23, 0, 0, 2},
    };
    for (const Case& c : cases) {
        Bytes file;
        file.I32(680).I32(4).I32(c.color).I32(c.bgm).I32(c.volume).I32(c.rankEntry).I32(1).Str("x\r\ny");
        WriteBytes("user_data/Option.dat", file.data);
        cOptionData options;
        ASSERT_EQ(options.Load(PathTable[PATH_OPTION_FILE]), 1);
        EXPECT_EQ(options.m_nColor, c.wantColor);
        EXPECT_EQ(options.m_bBgm, c.wantBgm);
        EXPECT_EQ(options.m_nSeVolume, c.wantVolume);
        // The volume is an index into this table, so an unclamped one would read outside it.
        EXPECT_EQ(options.SeVolume(), SeVolumeSteps[c.wantVolume]);
        EXPECT_EQ(options.m_nRankEntry, c.wantRankEntry);
        EXPECT_EQ(options.m_strRankName, "x\ny");  // the game drops carriage returns
    }
}

TEST_F(OptionDataTest, EveryTruncationFailsWithoutBreakingTheRecord)
{
    Bytes file;
    // Colour 30 and volume 99 are out of range on purpose. From 20 bytes on the cut file holds
    // both in full, and even after a failed load the record must not keep them as they are.
    file.I32(680).I32(4).I32(30).I32(5).I32(99).I32(8).I32(1).Str("name");
    for (size_t size = 0; size < file.data.size(); ++size) {
        WriteBytes("user_data/Option.dat", std::vector<unsigned char>(file.data.begin(), file.data.begin() + size));
        cOptionData options;
        ASSERT_EQ(options.Load(PathTable[PATH_OPTION_FILE]), 0) << size;
        EXPECT_GE(options.SeVolume(), -10000);
        EXPECT_LE(options.m_nColor, 23);
    }
}

} // namespace
