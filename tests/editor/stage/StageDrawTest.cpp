/*
 * Checks what would be drawn through the lists the drawing code returns, so nothing is painted.
 * Lines, visible cells and image copies are compared as numbers, on a grid of 32-pixel cells. The
 * image tests share a small database of shifts and bitmap sizes set up by their fixture. The last
 * test changes one view and its edit state step by step, so its later expectations rest on values
 * set earlier.
 */
#include "data/Database.h"
#include "data/EditState.h"
#include "data/Stage.h"
#include "stage/StageDraw.h"

#include <gtest/gtest.h>

namespace {

TEST(StageDrawTest, ScrollLimitLinesLieJustOutsideTheCameraCells)
{
    cStage stage;
    stage.Reset();
    stage.SetSize(60, 40, 0, 0);
    stage.m_bScrollLimitLeft = stage.m_bScrollLimitRight = stage.m_bScrollLimitTop = stage.m_bScrollLimitBottom = 1;
    stage.m_nScrollLeft = 32;
    stage.m_nScrollRight = 40;
    stage.m_nScrollTop = 2;
    stage.m_nScrollBottom = 39;  // the last row
    // With the view scrolled to column 30 and row 1, the left line is at (32 - 30) * 32 - 1 = 63
    // and the right one at (40 - 30 + 1) * 32 + 1 = 353. The top and bottom follow the same way:
    // (2 - 1) * 32 - 1 = 31 and (39 - 1 + 1) * 32 + 1 = 1249.
    const std::vector<Line> lines = ScrollLimitLines(stage, 30, 1);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (Line{63, 0, 63, 479}));
    EXPECT_EQ(lines[1], (Line{353, 0, 353, 479}));
    EXPECT_EQ(lines[2], (Line{0, 31, 639, 31}));
    EXPECT_EQ(lines[3], (Line{0, 1249, 639, 1249}));  // one pixel below the last row
    stage.m_bScrollLimitLeft = stage.m_bScrollLimitTop = stage.m_bScrollLimitBottom = 0;
    // Each side has its own switch, so with three turned off only the right line is left.
    EXPECT_EQ(ScrollLimitLines(stage, 30, 1), (std::vector<Line>{Line{353, 0, 353, 479}}));
}

TEST(StageDrawTest, GridCoversAPartialColumnAndClosesTheEdges)
{
    // The width of 100 is three cells and 4 pixels, so column lines fall at 0, 32, 64 and 96, and
    // one at 99 closes the right edge. The row line at 64 is already past the last pixel row, so
    // the one at 63 closes the bottom.
    const std::vector<Line> lines = GridLines(100, 64);
    const std::vector<Line> expected = {Line{0, 0, 0, 64},   Line{32, 0, 32, 64}, Line{64, 0, 64, 64},
                                        Line{96, 0, 96, 64}, Line{99, 0, 99, 64}, Line{0, 0, 100, 0},
                                        Line{0, 32, 100, 32}, Line{0, 64, 100, 64}, Line{0, 63, 100, 63}};
    EXPECT_EQ(lines, expected);
}

TEST(StageDrawTest, VisibleCellsStopAtTheStageEdge)
{
    cStage stage;
    stage.Reset();  // 20 x 15
    // 100 pixels touch four columns, 17 to 20, and 64 pixels hold two rows.
    const std::vector<ViewCell> cells = VisibleCells(stage, 100, 64, 17, 13);
    // Columns 17 .. 19 (20 is beyond the stage) and rows 13, 14.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells.front().cell, CellIndex(17, 13, stage.m_nPitchShift));
    // The last cell is column 19, row 14: (19 - 17) * 32 = 64 and (14 - 13) * 32 = 32.
    EXPECT_EQ(cells.back().x, 64);
    EXPECT_EQ(cells.back().y, 32);
}

TEST(StageDrawTest, CursorTextNamesTheCell)
{
    // The W is the second byte of a Shift-JIS character, not a letter of its own.
    EXPECT_EQ(CursorCellText(12, 3), "\x8D\xC0\x95W (12,3)");
}

class ObjectImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database.m_AnimeSets.assign(2, cEdAnimeSet());
        // The three shifts differ, and no two of their sums are equal, so the resulting column
        // shows which of them were applied.
        database.m_AnimeSets[1].m_nBlockShift = 8;
        database.m_AnimeSets[1].m_nInvincibleShift = 4;
        database.m_AnimeSets[1].m_nFlyShift = 2;
        database.m_BmpCharaExcs.assign(3, cEdBmpCharaExc());
        // Only bitmap 2 is giant: its images are 4 cells wide and high, 128 pixels, where bitmap 1
        // has single cells.
        database.m_BmpCharaExcs[2].m_bGiant = 1;
        database.m_BmpCharaExcs[2].m_nGiantSize = 4;
    }
    cDatabase database;
};

TEST_F(ObjectImageTest, SourceRectanglesBySheet)
{
    struct Case {
        const char* what;
        int32_t objectKind, graphicKind, image, column;
        bool half;
        ImageBlit expected;
    };
    // Block image 17 fits eight to a row: column 1, row 2. Character image 31 fits fifteen rows to
    // a sheet: sheet 2, row 1, and slots go in pairs, hence + 4. Column 25 is past the 20 of the
    // plain sheet, so it becomes column 5 of the mirrored one, the odd slot. Halved images go to
    // the top right quarter of the cell, from 116,200; shots are centred, 8 pixels in at full size
    // and 4 within that quarter.
    const Case cases[] = {
        {"block sheet", 0, 0, 17, 0, false, {false, kSlotBlock, {32, 64, 32, 32}, {100, 200, 32, 32}}},
        {"block sheet halved", 0, 0, 17, 0, true, {false, kSlotBlock, {32, 64, 32, 32}, {116, 200, 16, 16}}},
        {"a block's character cell", 0, 1, 31, 3, false, {false, kSlotChara + 4, {96, 32, 32, 32}, {100, 200, 32, 32}}},
        {"column 25 from the mirrored sheet", 0, 1, 16, 25, false,
         {false, kSlotChara + 3, {160, 32, 32, 32}, {100, 200, 32, 32}}},
        {"item full size", 2, 2, 16, 0, false, {false, kSlotItem, {64, 32, 32, 32}, {100, 200, 32, 32}}},
        {"item halved from the small sheet", 2, 2, 16, 0, true,
         {false, kSlotItemMini, {32, 16, 16, 16}, {116, 200, 16, 16}}},
        {"shot", 0, 3, 31, 0, false, {false, kSlotShot, {32, 16, 16, 16}, {108, 208, 16, 16}}},
        {"shot halved", 0, 3, 31, 0, true, {false, kSlotShot, {32, 16, 16, 16}, {120, 204, 8, 8}}},
        {"special bitmap", 0, 4, 1, 17, false, {true, 2, {32, 32, 32, 32}, {100, 200, 32, 32}}},
        {"giant special bitmap", 0, 4, 2, 5, false, {true, 4, {128, 128, 128, 128}, {100, 200, 32, 32}}},
    };
    for (const Case& c : cases) {
        const std::vector<ImageBlit> blits =
            ObjectImageBlits(100, 200, c.objectKind, c.graphicKind, c.image, c.column, nullptr, 0, 0, c.half, database);
        ASSERT_EQ(blits.size(), 1u) << c.what;
        EXPECT_EQ(blits[0].specialBitmap, c.expected.specialBitmap) << c.what;
        EXPECT_EQ(blits[0].slot, c.expected.slot) << c.what;
        EXPECT_EQ(blits[0].source, c.expected.source) << c.what;
        EXPECT_EQ(blits[0].target, c.expected.target) << c.what;
    }
}

TEST_F(ObjectImageTest, ACharacterFacingRightUsesTheMirroredCopyWithItsShifts)
{
    cEdChara chara;
    chara.m_cGraphicKind = 1;
    // Fifteen rows to a sheet: 20 / 15 = 1, remainder 5.
    chara.m_wGraphic = 20;  // sheet 1, row 5
    chara.m_wGraphicShift = 1;
    chara.m_wAnimeSet = 1;
    chara.m_cBlock = 1;
    chara.m_cFlight = 1;
    chara.m_cFacingRight = 1;
    std::vector<ImageBlit> blits = CharaImageBlits(0, 0, chara, false, database);
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].slot, kSlotChara + 3);
    // Column 11 is the character's own shift 1 plus 8 for block and 2 for flight. The set's 4 for
    // invincible stays out because that flag is not set.
    EXPECT_EQ(blits[0].source, (ViewRect{32 * 11, 32 * 5, 32, 32}));
    struct Case {
        int8_t graphicKind;
        int16_t graphic;
        uint8_t facingRight;
        bool half;
        ImageBlit expected;  // which sheet: special bitmap and slot
    };
    // Only the sheet is listed; the rectangles in expected keep their defaults and are not
    // compared. Special bitmaps use slots in pairs too: graphic 1 gives 2, or 3 when mirrored.
    const Case cases[] = {
        {1, 20, 0, false, {false, kSlotChara + 2}},
        {3, 20, 1, false, {false, kSlotShotMirrored}},
        {3, 20, 0, false, {false, kSlotShot}},
        {3, 20, 1, true, {false, kSlotShot}},  // halved: always the plain sheet
        {4, 1, 1, false, {true, 3}},
        {4, 1, 0, false, {true, 2}},
    };
    for (const Case& c : cases) {
        // The other fields of chara, its shifts among them, carry over from above.
        chara.m_cGraphicKind = c.graphicKind;
        chara.m_wGraphic = c.graphic;
        chara.m_cFacingRight = c.facingRight;
        blits = CharaImageBlits(0, 0, chara, c.half, database);
        ASSERT_EQ(blits.size(), 1u);
        EXPECT_EQ(blits[0].specialBitmap, c.expected.specialBitmap) << int(c.graphicKind) << int(c.facingRight);
        EXPECT_EQ(blits[0].slot, c.expected.slot) << int(c.graphicKind) << int(c.facingRight) << c.half;
    }
    // Without its definition a character object draws nothing from the character sheets.
    EXPECT_TRUE(ObjectImageBlits(0, 0, 1, 1, 20, 0, nullptr, 0, 0, false, database).empty());
}

TEST_F(ObjectImageTest, MarksFollowTheImageAndAnEmptyImageDrawsNothing)
{
    cEdBlock block;
    block.m_wGraphic = 1;
    block.m_cMarkDisplay = 1;
    block.m_wMark = 16;
    std::vector<ImageBlit> blits = BlockImageBlits(0, 0, block, true, database);
    // The image comes first and the mark second, so drawing in list order puts the mark on top.
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_EQ(blits[1].slot, kSlotMark);
    // Mark 16 is column 1 of row 1, with fifteen marks to a row. Halved, it goes to the same top
    // right quarter as the image.
    EXPECT_EQ(blits[1].source, (ViewRect{32, 32, 32, 32}));
    EXPECT_EQ(blits[1].target, (ViewRect{16, 0, 16, 16}));
    // The mark is still switched on here, yet graphic 0 drops it together with the image.
    block.m_wGraphic = 0;
    EXPECT_TRUE(BlockImageBlits(0, 0, block, false, database).empty());
}

TEST(ToolOverlayTest, OutlinesByViewMode)
{
    cStage stage;
    stage.Reset();
    cStageEditState state;
    IStageViewHost host;
    cStageView view(stage, state, host);
    view.m_nScrollX = 2;
    view.m_nCursorColumn = 5;
    view.m_nCursorRow = 4;
    state.m_nPatternWidth = 2;
    state.m_nPatternHeight = 3;

    ToolOverlay overlay = BuildToolOverlay(view, state, stage);
    EXPECT_EQ(overlay.colour, kToolOverlayColour);
    // The cursor's cell is the top-left corner: (5 - 2) * 32 = 96 across and 4 * 32 = 128 down.
    // The pattern's 2 by 3 cells make 64 by 96 pixels.
    EXPECT_EQ(overlay.outlines, (std::vector<ViewRect>{ViewRect{96, 128, 64, 96}}));

    // A rectangle drag previews the pattern tiled from its top-left cell.
    state.SetPenTool(2);
    state.m_bDragging = 1;
    view.m_Mouse.leftHeld = true;
    // The drag began at column 7 and went left to the cursor at 5, three columns, so the tiling
    // has to start at column 5 and not where the drag began.
    view.m_RectStart = CellPoint{7, 4};
    view.m_nRectWidth = 3;
    view.m_nRectHeight = 1;
    overlay = BuildToolOverlay(view, state, stage);
    ASSERT_EQ(overlay.cells.size(), 3u);
    EXPECT_EQ(overlay.cells[0].x, 96);
    // The pattern is two cells wide, so across three cells its indices run 0, 1, 0.
    EXPECT_EQ(overlay.cells[2].patternIndex, 0);
    EXPECT_EQ(overlay.cells[1].patternIndex, 1);
    EXPECT_EQ(overlay.outlines, (std::vector<ViewRect>{ViewRect{96, 128, 96, 32}}));

    // A pick frames the rectangle between its origin and the cursor.
    state.m_nViewMode = 5;
    state.m_nPickColumn = 3;
    state.m_nPickRow = 6;
    overlay = BuildToolOverlay(view, state, stage);
    EXPECT_EQ(overlay.colour, kPickOverlayColour);
    // Columns 3 to 5 and rows 4 to 6, both ends included, are 96 by 96 pixels. The pick began
    // below the cursor, so the top comes from the cursor's row and the left from the pick's
    // column: (3 - 2) * 32 = 32.
    EXPECT_EQ(overlay.outlines, (std::vector<ViewRect>{ViewRect{32, 128, 96, 96}}));
}

} // namespace
