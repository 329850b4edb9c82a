/*
 * Checks the helpers of the world map view, which turn dots and scroll positions into cells, chip
 * numbers, status texts and popup states. Most tests compare free functions with tables of worked
 * results. The popup test instead drives an edit object built over a map and a state, where the
 * order of the calls matters.
 */
#include "worldmap/WorldMapView.h"

#include <gtest/gtest.h>

namespace {

TEST(WorldMapView, TheCursorCellCountsTheScrollAndClampsIntoTheView)
{
    struct Case {
        int32_t x, y, firstColumn, firstRow;
        // column and row count cells of the map, cellX and cellY are dots in the view. Cells are
        // 32 dots wide: {100, 40, 5, 7} gives 100 / 32 = 3 and 40 / 32 = 1, so cell (8, 8) at (96,
        // 32).
        int32_t column, row, cellX, cellY;
    };
    // A view of 640 x 480 dots.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {31, 31, 0, 0, 0, 0, 0, 0},
        {32, 65, 0, 0, 1, 2, 32, 64},
        {100, 40, 5, 7, 8, 8, 96, 32},
        {-20, -5, 3, 4, 3, 4, 0, 0},          // left of and above the view
        {700, 500, 10, 0, 29, 14, 608, 448},  // right of and below it
    };
    for (const Case& c : cases) {
        const WorldCursor cursor = WorldCursorAt(c.x, c.y, 640, 480, c.firstColumn, c.firstRow);
        EXPECT_EQ(cursor.column, c.column) << c.x << "," << c.y;
        EXPECT_EQ(cursor.row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(cursor.x, c.cellX);
        EXPECT_EQ(cursor.y, c.cellY);
    }
}

TEST(WorldMapView, ScrollRangesCoverEveryCellAndEveryChipRow)
{
    const WorldScroll columns = WorldMapScroll(200, 640);
    EXPECT_EQ(columns.minimum, 0);
    // The maximum is the last column, not 200 - 20, so that column can become the first visible
    // one.
    EXPECT_EQ(columns.maximum, 199);
    EXPECT_EQ(columns.page, 20);
    EXPECT_EQ(WorldMapScroll(15, 100).page, 3);

    struct Case {
        int32_t chips, height, lastRow, page;
    };
    for (const Case c : {Case{10, 64, 1, 2}, Case{11, 64, 2, 2}, Case{23, 32, 4, 1}, Case{0, 64, 0, 2}}) {
        // A row holds five chips and a partly filled row counts: 11 chips need three rows, so the
        // last is 2. No chips still give 0, not -1.
        const WorldScroll rows = ChipPaletteScroll(c.chips, c.height);
        EXPECT_EQ(rows.maximum, c.lastRow) << c.chips;
        EXPECT_EQ(rows.page, c.page) << c.chips;
    }
    // The chip under a point counts the first visible row.
    EXPECT_EQ(ChipPaletteIndexAt(0, 0, 0), 0);
    EXPECT_EQ(ChipPaletteIndexAt(130, 40, 0), 9);
    // Column 33 / 32 = 1 of row 3: 3 * 5 + 1 = 16.
    EXPECT_EQ(ChipPaletteIndexAt(33, 5, 3), 16);
}

TEST(WorldMapView, StatusTextsAndNumberOffsets)
{
    cWorldMap map;
    map.m_Chips.resize(3);
    map.m_Chips[2].m_strName = "sea";
    EXPECT_EQ(ChipStatusText(map, 2), "2 : sea");
    EXPECT_EQ(ChipStatusText(map, 3), "");
    EXPECT_EQ(ChipStatusText(map, -1), "");
    EXPECT_EQ(WorldCursorText(12, 3), "\x8D\xC0\x95W (12,3)");  // 座標
    for (const auto& [number, offset] : {std::pair{1, 4}, {9, 4}, {10, 0}, {99, 0}, {100, -8}, {999, -8}})
        EXPECT_EQ(WorldNumberOffset(number), offset) << number;
}

TEST(WorldMapView, PopupItemsFollowTheEventUnderTheCursorAndTheClipboard)
{
    cWorldMap map;
    map.SetSize(20, 15);
    cWorldMapEditState state;
    cWorldMapEdit edit(state, map);
    cWorldMapEvent event;
    map.PutEvent(event, 4, 5);

    auto enabled = [](const WorldPopupEnables& enables) {
        std::vector<uint16_t> ids;
        for (const auto& [id, on] : WorldPopupStates(enables))
            if (on)
                ids.push_back(id);
        return ids;
    };
    using Ids = std::vector<uint16_t>;
    EXPECT_EQ(enabled(edit.OpenPopup(0, 0)), (Ids{kCmdWorldNew}));
    EXPECT_EQ(enabled(edit.OpenPopup(4, 5)),
              (Ids{kCmdWorldEdit, kCmdWorldNew, kCmdWorldCut, kCmdWorldCopy, kCmdWorldDelete}));
    // PopupCopy takes no cell, so it depends on the popup just opened over the event at (4, 5).
    ASSERT_TRUE(edit.PopupCopy());
    EXPECT_EQ(enabled(edit.OpenPopup(0, 0)), (Ids{kCmdWorldNew, kCmdWorldPaste}));
}

}  // namespace
