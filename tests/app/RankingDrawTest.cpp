// The ranking table and the stage result panel drawn in the small font.
#include "draw/FontTestSupport.h"

#include "app/Ranking.h"
#include "app/SystemIni.h"
#include "globals/GameGlobals.h"
#include "play/GameFonts.h"

#include <algorithm>

using namespace fonttest;

namespace {

constexpr int32_t kUserTable = 50;
constexpr uint32_t kMarkColor = 30;

class RankingDraw : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        CreateFont(font, 16, 0, 16, 0);
        GameFonts[kSmallFont] = &font;
        // A user table that reaches the accessory picture: its record mark at (16, 48).
        savedUserSD = lpUserSD;
        savedUserCount = nUserSD;
        ASSERT_TRUE(DDCreateSurface(&users[49], 64, 64, 1, 0, 0, nullptr, 0));
        DDFillSurface(&users[49], 0);
        DDFillRect(&users[49], 16, 48, 16, 16, kMarkColor);
        lpUserSD = users;
        nUserSD = kUserTable;

        SystemData = cSystemData();
        const char* names[] = {"Score", "Time", "Clear", "HP", "SP"};
        for (int i = 0; i < 5; ++i)
            SystemData.m_Texts[static_cast<size_t>(5 + i)] = names[i];
        SystemData.m_Texts[24] = "V";
        SystemData.m_Rankings.assign(4, cSysRankingSet());
        SystemData.m_Rankings[0].m_bOn = 1;
        SystemData.m_Rankings[0].m_Columns.assign(5, 1);
        GameSettings.English = 1;
        MakeTarget(300, 380);
    }
    void TearDown() override
    {
        DDReleaseSurface(&users[49]);
        lpUserSD = savedUserSD;
        nUserSD = savedUserCount;
        GameFonts[kSmallFont] = nullptr;
        GameSettings = SystemSettings();
        font.Release();
        TextFixture::TearDown();
    }

    // The pattern glyph of a half-width character at (x, y), whatever is behind it, in
    // its first `rows` rows.
    void ExpectChar(char c, int32_t x, int32_t y, int32_t rows = 16)
    {
        const uint32_t text = FillPixel(kTextColor);
        for (int32_t j = 0; j < rows; ++j)
            for (int32_t i = 0; i < 8; ++i) {
                const bool covered = PatternFace::Covers(static_cast<unsigned char>(c), i, j);
                ASSERT_EQ(covered, Pixel(&target, x + i, y + j) == text) << c << " at " << x + i << "," << y + j;
            }
    }

    Font font;
    DDSURFACEDATA users[kUserTable];
    DDSURFACEDATA* savedUserSD = nullptr;
    int32_t savedUserCount = 0;
};
INSTANTIATE_TEST_SUITE_P(Modes, RankingDraw, testing::ValuesIn(kDrawModes), ModeName);

TEST_P(RankingDraw, TableLinesRightAlignedBelowTheHeader)
{
    RankingSet set;
    set.Reset();
    RankingTable& table = set.m_Tables[RANK_SCORE];
    table.Insert("AB", 1234);
    table.Insert("", 99);
    raster.rendered.clear();
    set.DrawTable(&target, 10, 4, RANK_SCORE, 1, 0);

    const std::vector<std::string> expected = {"Ranking     Score", "1", "AB", "1234", "2", "99", "V"};
    EXPECT_EQ(expected, DrawnLines());
    ExpectChar('1', 26, 20);         // place number at x + 16
    ExpectChar('A', 74, 20);         // name at x + 64
    ExpectChar('1', 154, 20);        // 4 digits end at x + 16 (4 + 9)
    ExpectChar('9', 186, 36);        // "99" right-aligned with them
    // Hint centred on x + 136 below 20 places; its last row lies on the box's frame,
    // whose colour is the text colour at 16 bits.
    ExpectChar('V', 138, 4 + 16 + 16 * 20, 15);
    EXPECT_EQ(FillPixel(kMarkColor), Pixel(&target, 10, 36));  // mark of row 1
    EXPECT_EQ(FillPixel(kMarkColor), Pixel(&target, 25, 51));
}

TEST_P(RankingDraw, ClearTimeTableAndJapaneseHeader)
{
    GameSettings.English = 0;
    SystemData.m_Rankings[0].m_Columns.assign(5, 0);
    SystemData.m_Rankings[0].m_Columns[RANK_CLEAR_TIME] = 1;  // one genre: no hint
    RankingSet set;
    set.Reset();
    set.m_Tables[RANK_CLEAR_TIME].Insert("Q", 9000);
    set.m_Tables[RANK_CLEAR_TIME].Insert("R", 6000);
    raster.rendered.clear();
    set.DrawTable(&target, 0, 0, RANK_CLEAR_TIME, -1, 0);
    // "ランキング    Clear"
    const std::vector<std::string> expected = {
        "\x83\x89\x83\x93\x83\x4C\x83\x93\x83\x4F    Clear", "1", "R", "01:00.00", "2", "Q", "01:30.00"};
    EXPECT_EQ(expected, DrawnLines());
    ExpectChar('0', 144, 16);
    EXPECT_NE(FillPixel(kMarkColor), Pixel(&target, 0, 16));
}

class StageResultPanel : public RankingDraw {
protected:
    void SetUp() override
    {
        RankingDraw::SetUp();
        SaveData = cSaveData();
        SaveData.m_nTotalScore = 12345;
        SaveData.m_nTimeLeftTotal = 7;
        SaveData.m_nClearTimeTotal = 500;
        SaveData.m_nHpLeftTotal = 80;
        SaveData.m_nSpLeftTotal = 3;
        CurStage.m_RankingFlags.assign(5, 1);
    }

    // Bounding box of the pixels that differ from the background.
    std::vector<int32_t> Extent(DDSURFACEDATA* sd)
    {
        int32_t left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
        for (int32_t y = 0; y < sd->nHeight; ++y)
            for (int32_t x = 0; x < sd->nWidth; ++x)
                if (Pixel(sd, x, y) != background) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        return {left, top, right, bottom};
    }

    // The extent of a bare box of w x h at (x, y).
    std::vector<int32_t> BoxExtent(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        DDSURFACEDATA box;
        EXPECT_TRUE(DDCreateSurface(&box, target.nWidth, target.nHeight, 1, 0, 0, nullptr, 0));
        DDFillSurface(&box, kBackColor);
        font.DrawFrameBox(&box, x, y, w, h);
        std::vector<int32_t> extent = Extent(&box);
        DDReleaseSurface(&box);
        return extent;
    }
};
INSTANTIATE_TEST_SUITE_P(Modes, StageResultPanel, testing::ValuesIn(kDrawModes), ModeName);

TEST_P(StageResultPanel, RowsOfTheGenresTheStageAndModeRecord)
{
    SystemData.m_Rankings[0].m_Columns[RANK_HP_LEFT] = 0;  // off for the sub-mode
    CurStage.m_RankingFlags[RANK_TIME_LEFT] = 0;           // off for the stage
    CheckedVector<int32_t> positions(5, -1);
    positions[RANK_CLEAR_TIME] = 3;
    positions[RANK_SP_LEFT] = 0;
    raster.rendered.clear();
    DrawStageResult(&target, 20, 30, positions, 0, false);
    const std::vector<std::string> expected = {"Score", "12345", "Clear", "00:05.00", "SP", "3"};
    EXPECT_EQ(expected, DrawnLines());
    // L = 5 ("Score"), V = 8 (the time): 16 x (8 + 5 + 3) wide, 3 rows.
    EXPECT_EQ(BoxExtent(20, 30, 256, 48), Extent(&target));
    ExpectChar('C', 36, 46);          // label at x + 16 of the second row
    ExpectChar('0', 20 + 80 + 32, 46);  // value at x + 16 L + 32
    // Two marks at the left edge, the first at the top.
    EXPECT_EQ(FillPixel(kMarkColor), Pixel(&target, 20, 30));
    EXPECT_EQ(FillPixel(kMarkColor), Pixel(&target, 20, 46));
    EXPECT_NE(FillPixel(kMarkColor), Pixel(&target, 20, 62));
}

TEST_P(StageResultPanel, TestPlayUsesTheStageSwitchesAlone)
{
    SystemData.m_Rankings[0].m_Columns.assign(5, 0);
    CurStage.m_RankingFlags.assign(5, 0);
    CurStage.m_RankingFlags[RANK_CLEAR_TIME] = 1;
    CheckedVector<int32_t> positions(5, -1);
    raster.rendered.clear();
    DrawStageResult(&target, 0, 0, positions, 0, false);
    EXPECT_TRUE(DrawnLines().empty());
    EXPECT_EQ((std::vector<int32_t>{1 << 20, 1 << 20, -1, -1}), Extent(&target));

    DrawStageResult(&target, 0, 0, positions, 0, true);
    // Only the clear time: 16 (8 + L + 3) wide with L = 5, one row high.
    EXPECT_EQ(BoxExtent(0, 0, 256, 16), Extent(&target));
    EXPECT_EQ((std::vector<std::string>{"Clear", "00:05.00"}), DrawnLines());
}

}  // namespace
