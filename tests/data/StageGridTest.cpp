/*
 * Checks the arithmetic that places a stage's cells in one flat array. Rows are stored a power of
 * two apart, so a cell's index is the row shifted left by the exponent plus the column, and the
 * columns between width and pitch are padding. The tests start with the pitch and the index, go on
 * to which shapes are valid, and end with moving cells to a grid of another size. Resizing changes
 * the pitch as well as the size, so content has to be moved by column and row, not by index.
 */
#include "data/StageGrid.h"

#include <gtest/gtest.h>

namespace {

// The exponent is the power itself: width 33 no longer fits 32, so the pitch is 64 and the
// exponent 6. Width 1 gives pitch 1 and exponent 0.
TEST(StageGridTest, PitchIsTheSmallestPowerOfTwoNotBelowTheWidth)
{
    struct Case {
        int32_t width, pitch, exponent;
    };
    for (const Case& c : {Case{1, 1, 0}, Case{2, 2, 1}, Case{3, 4, 2}, Case{20, 32, 5}, Case{32, 32, 5},
                          Case{33, 64, 6}, Case{200, 256, 8}, Case{512, 512, 9}}) {
        // Starting from -1, which is no valid result, shows that both outputs are written.
        int32_t pitch = -1, exponent = -1;
        CalcPitch(pitch, exponent, c.width);
        EXPECT_EQ(pitch, c.pitch) << c.width;
        EXPECT_EQ(exponent, c.exponent) << c.width;
    }
}

TEST(StageGridTest, CellIndexesGoBothWays)
{
    // Width 20 gives pitch 32 and exponent 5, so column 2 of row 12 is 12 * 32 + 2 = 386. The
    // count includes the padding: 32 * 15 = 480.
    GridShape shape = GridShape::OfSize(20, 15);
    EXPECT_EQ(CellIndex(2, 12, shape.exponent), 386);
    EXPECT_EQ(CellColumn(386, shape.pitch), 2);
    EXPECT_EQ(CellRow(386, shape.exponent), 12);
    EXPECT_EQ(shape.CellCount(), 480);

    // The last cell of the stage is 14 * 32 + 19 = 467. Index 479 is still within the array but in
    // the padding of the last row.
    struct Case {
        int32_t index;
        bool inside;
    };
    // Columns 20 to 31 of each row are padding, not part of the stage.
    for (const Case& c : {Case{0, true}, Case{19, true}, Case{20, false}, Case{31, false}, Case{32, true},
                          Case{479, false}, Case{467, true}, Case{480, false}, Case{-1, false}})
        EXPECT_EQ(shape.ContainsIndex(c.index), c.inside) << c.index;
}

// A shape is consistent if its sizes are positive, its pitch is two to the exponent and holds the
// width, and the cell count fits 32 bits. The last case fails on 4 * 2^30 = 2^32 cells.
TEST(StageGridTest, OnlyAgreeingShapesAreConsistent)
{
    EXPECT_TRUE(GridShape::OfSize(20, 15).IsConsistent());
    EXPECT_TRUE((GridShape{20, 15, 64, 6}.IsConsistent()));  // a wider pitch still holds the cells
    EXPECT_FALSE((GridShape{40, 15, 32, 5}.IsConsistent()));
    EXPECT_FALSE((GridShape{20, 15, 32, 4}.IsConsistent()));
    EXPECT_FALSE((GridShape{0, 15, 1, 0}.IsConsistent()));
    EXPECT_FALSE((GridShape{20, 0, 32, 5}.IsConsistent()));
    EXPECT_FALSE((GridShape{1, 1 << 30, 4, 2}.IsConsistent()));  // more cells than 32 bits count
}

// A grid whose every visible cell holds its own old position (column * 1000 + row + 1).
CheckedVector<int32_t> NumberedGrid(const GridShape& shape)
{
    // Padding stays 0, and the added 1 keeps cell (0, 0) from looking empty. Column 19 of row 14
    // holds 19015.
    CheckedVector<int32_t> cells(static_cast<size_t>(shape.CellCount()), 0);
    for (int32_t row = 0; row < shape.height; ++row)
        for (int32_t column = 0; column < shape.width; ++column)
            cells[static_cast<size_t>(CellIndex(column, row, shape.exponent))] = column * 1000 + row + 1;
    return cells;
}

// With a choice of 0 the left or upper edge stays fixed, with 1 the opposite edge does and content
// shifts by new size minus old size. In the last case that is 30 - 40 = -10 columns and 25 - 20 =
// +5 rows, so old cell (10, 0) lands at (0, 5).
TEST(StageGridTest, ResizingMovesContentByTheExpansionChoices)
{
    struct Probe {
        int32_t column, row;     // in the new grid
        int32_t fromColumn, fromRow;  // its old cell, or -1 for an empty cell
    };
    struct Case {
        const char* what;
        int32_t oldWidth, oldHeight, newWidth, newHeight, expandLeft, expandUp;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"40 to 20 columns, right cut", 40, 15, 20, 15, 0, 0, {{0, 0, 0, 0}, {19, 14, 19, 14}}},
        {"40 to 20 columns, left cut", 40, 15, 20, 15, 1, 0, {{0, 0, 20, 0}, {19, 14, 39, 14}}},
        {"20 to 40 columns, added right", 20, 15, 40, 15, 0, 0, {{19, 3, 19, 3}, {20, 3, -1, -1}, {39, 3, -1, -1}}},
        {"20 to 40 columns, added left", 20, 15, 40, 15, 1, 0, {{0, 3, -1, -1}, {19, 3, -1, -1}, {20, 3, 0, 3}, {39, 3, 19, 3}}},
        {"15 to 20 rows, added below", 20, 15, 20, 20, 0, 0, {{4, 14, 4, 14}, {4, 15, -1, -1}}},
        {"15 to 20 rows, added above", 20, 15, 20, 20, 0, 1, {{4, 4, -1, -1}, {4, 5, 4, 0}, {4, 19, 4, 14}}},
        {"20 to 15 rows, top cut", 20, 20, 20, 15, 0, 1, {{4, 0, 4, 5}, {4, 14, 4, 19}}},
        {"both ways at once", 40, 20, 30, 25, 1, 1, {{0, 0, -1, -1}, {0, 5, 10, 0}, {29, 24, 39, 19}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridShape before = GridShape::OfSize(c.oldWidth, c.oldHeight);
        GridShape after = GridShape::OfSize(c.newWidth, c.newHeight);
        CheckedVector<int32_t> cells = NumberedGrid(before);
        // The array is resized in place; the last argument fills cells that have no old content.
        ResizeCells(cells, before, after, c.expandLeft, c.expandUp, 0);
        // Stops the test here on a wrong size, since the indexes below are computed for the new
        // shape.
        ASSERT_EQ(cells.size(), static_cast<size_t>(after.CellCount()));
        for (const Probe& p : c.probes) {
            // Rebuilds the number NumberedGrid gave the old cell: (39, 19) is 39020.
            int32_t expected = p.fromColumn < 0 ? 0 : p.fromColumn * 1000 + p.fromRow + 1;
            EXPECT_EQ(cells[static_cast<size_t>(CellIndex(p.column, p.row, after.exponent))], expected)
                << p.column << "," << p.row;
        }
        // The padding columns stay empty.
        for (int32_t row = 0; row < after.height; ++row)
            for (int32_t column = after.width; column < after.pitch; ++column)
                ASSERT_EQ(cells[static_cast<size_t>(CellIndex(column, row, after.exponent))], 0);
    }
}

// Uses the same shifts as the resize, for one position. Anchored right, column 30 becomes 30 - 20
// = 10 and column 5 falls off at -15; anchored below, row 17 becomes 17 - 5 = 12. Column 40 was
// never inside the old grid, so it is not kept either.
TEST(StageGridTest, MappingACellTellsWhetherTheResizeKeepsIt)
{
    struct Case {
        int32_t column, row, expandLeft, expandUp;
        bool kept;
        int32_t newColumn, newRow;
    };
    // 40 x 20 cut to 20 x 15.
    GridShape before = GridShape::OfSize(40, 20);
    GridShape after = GridShape::OfSize(20, 15);
    const Case cases[] = {
        {30, 2, 0, 0, false, 0, 0}, {30, 2, 1, 0, true, 10, 2}, {5, 2, 1, 0, false, 0, 0},
        {5, 2, 0, 0, true, 5, 2},   {5, 17, 0, 0, false, 0, 0}, {5, 17, 0, 1, true, 5, 12},
        {5, 3, 0, 1, false, 0, 0},  {40, 0, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Column and row are both input and output, so the call gets copies and the case stays
        // intact for the messages.
        int32_t column = c.column, row = c.row;
        bool kept = MapCellOnResize(before, after, c.expandLeft, c.expandUp, column, row);
        EXPECT_EQ(kept, c.kept) << c.column << "," << c.row;
        // The new position is compared just for kept cells; for a dropped one nothing is required
        // of it.
        if (kept && c.kept) {
            EXPECT_EQ(column, c.newColumn);
            EXPECT_EQ(row, c.newRow);
        }
    }
}

} // namespace
