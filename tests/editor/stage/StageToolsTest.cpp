/*
 * Drives the stage view with mouse messages and selection keys, then checks the stage cells, the
 * pen pattern, the undo steps and the cursor. The fixture ties one stage, one edit state and one
 * view together: a test sets the pattern and pen tool in the state, sends messages to the view and
 * reads the result back from the stage. Mouse positions are worked out from the view's scroll, so
 * a test scrolls before it sends a message. The stage starts at 20 by 15 cells, as many as the
 * view shows.
 */
#include "data/EditState.h"
#include "data/Stage.h"
#include "framework/WinMessages.h"
#include "stage/StageView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Answers for the window around the view: a test sets the Shift state by hand, and each request to
// open an object is kept as a layer and cell pair in the order it came.
class RecordingHost : public IStageViewHost {
public:
    bool shift = false;
    std::vector<std::pair<int32_t, int32_t>> opened;
    bool IsShiftDown() override { return shift; }
    void OpenCellObject(int32_t layer, int32_t cell) override { opened.emplace_back(layer, cell); }
};

cEdBlock Block(int16_t graphic)
{
    cEdBlock block;
    block.m_wGraphic = graphic;
    return block;
}

// A control value of 0 makes the character the hero, of which the stage keeps one; tests that
// place several characters need the 1.
cEdChara Chara(int16_t graphic, bool hero)
{
    cEdChara chara;
    chara.m_wGraphic = graphic;
    chara.m_cControl = hero ? 0 : 1;
    return chara;
}

class StageToolsTest : public ::testing::Test {
protected:
    // The undo count of 0 leaves the history off for tests that do not look at it. The pen tool,
    // the pattern and the view are not touched, which matters when a test calls this again between
    // two passes.
    void SetUp() override
    {
        stage.Reset();
        stage.m_nUndoCount = 0;
        state.m_bStageOpen = 1;
    }
    void Resize(int32_t width, int32_t height) { ASSERT_TRUE(stage.SetSize(width, height, 0, 0)); }
    // Undo steps on, so that the tests see the snapshots the tools take.
    void KeepUndoSteps()
    {
        // The count has to be in the stage before InitUndo sizes the history from it. Reporting
        // 2^40 free bytes keeps the memory limit out of the way.
        stage.m_nUndoCount = 10;
        state.freeMemory = [] { return uint64_t(1) << 40; };
        state.InitUndo(stage);
    }
    // A pattern of blocks numbered 1, 2, ... row by row.
    void BlockPattern(int32_t width, int32_t height)
    {
        state.m_nPatternWidth = width;
        state.m_nPatternHeight = height;
        state.m_PenBlocks.clear();
        // Numbering starts at 1 because graphic 0 counts as unpainted. In a pattern 3 wide, column
        // 1 of row 1 is block 1 * 3 + 1 + 1 = 5.
        for (int32_t i = 0; i < width * height; ++i)
            state.m_PenBlocks.push_back(Block(static_cast<int16_t>(i + 1)));
    }
    void MouseAtCell(int32_t column, int32_t row)
    {
        // The 5 pixels put the point inside the cell, off its border. With the view scrolled to
        // column 240, cell 250 gives x = 10 * 32 + 5 = 325.
        view.m_Mouse.x = (column - view.m_nScrollX) * 32 + 5;
        view.m_Mouse.y = (row - view.m_nScrollY) * 32 + 5;
    }
    void Left(uint32_t message, int32_t column, int32_t row)
    {
        MouseAtCell(column, row);
        // The button counts as held for anything but its release, so a move sent through here is a
        // drag.
        view.m_Mouse.leftHeld = message != WM_LBUTTONUP;
        view.OnMouse(message);
    }
    void Right(uint32_t message, int32_t column, int32_t row)
    {
        MouseAtCell(column, row);
        view.m_Mouse.rightHeld = message != WM_RBUTTONUP;
        view.OnMouse(message);
    }
    int16_t BlockAt(int32_t column, int32_t row) const
    {
        return stage.BlockCells()[static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift))].m_wGraphic;
    }
    int32_t PaintedBlocks() const
    {
        int32_t count = 0;
        for (int32_t row = 0; row < stage.m_nHeight; ++row)
            for (int32_t column = 0; column < stage.m_nWidth; ++column)
                count += BlockAt(column, row) != 0;
        return count;
    }

    cStage stage;
    cStageEditState state;
    RecordingHost host;
    // Declared last: members are built in order of declaration, and the view is handed the three
    // above.
    cStageView view{stage, state, host};
};

// From column 18 of the last row the 3 by 2 pattern reaches column 20 and row 15, both outside the
// stage, so blocks 1 and 2 are the ones that land.
TEST_F(StageToolsTest, PenPaintsOnlyThePartOfThePatternInsideTheStage)
{
    KeepUndoSteps();
    BlockPattern(3, 2);
    Left(WM_LBUTTONDOWN, 18, 14);  // two columns before the right edge, on the last row
    EXPECT_EQ(BlockAt(18, 14), 1);
    EXPECT_EQ(BlockAt(19, 14), 2);
    EXPECT_EQ(PaintedBlocks(), 2);
    EXPECT_EQ(state.bStageModified, 1);
    ASSERT_EQ(state.m_nUndoCount, 1);
    EXPECT_EQ(state.m_UndoSteps[0].mask, kMaskAll) << "the pen keeps all three layers, Shift or not";
}

// A step carries a pattern column, which wraps at the pattern width: with width 2, the fourth cell
// of a line gets 3 % 2 = 1. Both ends of the line are included.
TEST_F(StageToolsTest, LineStepsCycleThePatternColumns)
{
    struct Case {
        CellPoint from, to;
        int32_t patternWidth;
        std::vector<LineStep> steps;
    };
    const Case cases[] = {
        {{0, 0}, {3, 0}, 4, {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}}},
        {{0, 0}, {3, 0}, 2, {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}, {3, 0, 1}}},
        {{5, 5}, {5, 5}, 3, {{5, 5, 0}, {5, 5, 1}}},  // one cell, painted twice
        {{2, 4}, {2, 1}, 1, {{2, 4, 0}, {2, 3, 0}, {2, 2, 0}, {2, 1, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<LineStep> steps = LineCells(c.from, c.to, c.patternWidth);
        // A different length ends the test here, as the loop below uses one index for both lists.
        ASSERT_EQ(steps.size(), c.steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].column, c.steps[i].column) << i;
            EXPECT_EQ(steps[i].row, c.steps[i].row) << i;
            EXPECT_EQ(steps[i].patternColumn, c.steps[i].patternColumn) << i;
        }
    }
}

TEST_F(StageToolsTest, ALongLineStopsAfterTwoHundredCells)
{
    Resize(300, 15);
    BlockPattern(1, 1);
    state.SetPenTool(1);
    Left(WM_LBUTTONDOWN, 0, 0);
    // Scrolling between press and release lets the drag reach further than the view is wide.
    // Columns 0 to 250 would be 251 cells; the cap of 200 leaves columns 0 to 199.
    view.m_nScrollX = 240;
    Left(WM_LBUTTONUP, 250, 0);
    EXPECT_EQ(BlockAt(199, 0), 1);
    EXPECT_EQ(BlockAt(200, 0), 0);
    EXPECT_EQ(PaintedBlocks(), 200);
}

// The line gives two steps on (4, 4), with pattern columns 0 and 1, and the second paints block 2
// over block 1.
TEST_F(StageToolsTest, ASingleCellLineKeepsTheSecondPatternColumn)
{
    BlockPattern(2, 1);
    state.SetPenTool(1);
    Left(WM_LBUTTONDOWN, 4, 4);
    Left(WM_LBUTTONUP, 4, 4);
    EXPECT_EQ(BlockAt(4, 4), 2);
}

TEST_F(StageToolsTest, RectangleTilesFromItsTopLeftWhicheverWayItIsDragged)
{
    for (bool backwards : {false, true}) {
        // Without a fresh stage the second pass would find the right blocks left over from the
        // first, even if it painted nothing.
        SetUp();
        BlockPattern(2, 2);
        state.SetPenTool(2);
        // Three columns wide: each row starts again at pattern column 0.
        const CellPoint from = backwards ? CellPoint{5, 5} : CellPoint{3, 2};
        const CellPoint to = backwards ? CellPoint{3, 2} : CellPoint{5, 5};
        Left(WM_LBUTTONDOWN, from.x, from.y);
        Left(WM_MOUSEMOVE, to.x, to.y);
        EXPECT_EQ(view.m_nRectWidth, 3);
        EXPECT_EQ(view.m_nRectHeight, 4);
        Left(WM_LBUTTONUP, to.x, to.y);
        // For cell (5, 3) the pattern column is (5 - 3) % 2 = 0 and the pattern row (3 - 2) % 2 =
        // 1, so block 1 + 0 + 2 * 1 = 3. The offsets count from (3, 2) in both directions of the
        // drag.
        for (int32_t row = 2; row <= 5; ++row)
            for (int32_t column = 3; column <= 5; ++column)
                EXPECT_EQ(BlockAt(column, row), 1 + ((column - 3) % 2) + 2 * ((row - 2) % 2))
                    << column << "," << row << (backwards ? " backwards" : "");
        EXPECT_EQ(PaintedBlocks(), 12);
    }
}

TEST_F(StageToolsTest, RectangleStopsAtTheStageEdges)
{
    BlockPattern(1, 1);
    state.SetPenTool(2);
    Left(WM_LBUTTONDOWN, 17, 12);
    view.m_Mouse = ViewMouse{700, 500, true};  // dragged out of the view: clamped to the last cell
    view.OnMouse(WM_MOUSEMOVE);
    Left(WM_LBUTTONUP, 19, 14);
    EXPECT_EQ(PaintedBlocks(), 9);
}

TEST_F(StageToolsTest, FillOfACorridorStopsAtTheDepthCap)
{
    // A winding corridor of empty cells 5130 long between walls.
    Resize(512, 20);
    // Even rows are open along their whole width, odd rows at one end: column 511 below row 0,
    // column 0 below row 2, and so on in turn. Ten rows of 512 cells and ten connecting cells make
    // 5130. There is one way onward from each cell, so the depth grows by one a cell.
    for (int32_t row = 0; row < 20; ++row)
        for (int32_t column = 0; column < 512; ++column) {
            const bool open = row % 2 == 0 || column == ((row / 2) % 2 == 0 ? 511 : 0);
            if (!open)
                stage.BlockCells().Set(static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift)), Block(9));
        }
    // The walls are blocks too and have to come off the count after the fill.
    const int32_t walls = PaintedBlocks();
    BlockPattern(1, 1);
    state.SetPenTool(3);
    Left(WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(PaintedBlocks() - walls, kMaxFillDepth);
    // Row 18 runs from column 511 leftwards from corridor cell 4617 on: cell 4999, the last
    // filled, is column 129.
    EXPECT_EQ(BlockAt(129, 18), 1);
    EXPECT_EQ(BlockAt(128, 18), 0);
}

// The fill as the plain recursion it stands for.
void ReferenceFill(std::vector<int16_t>& cells, std::vector<bool>& visited, int32_t width, int32_t height,
                   int16_t kind, int32_t pw, int32_t ph, int32_t x, int32_t y, int32_t pc, int32_t pr, int32_t depth)
{
    const size_t i = static_cast<size_t>(y * width + x);
    // The visited marks matter when the pattern contains the graphic being replaced: a cell just
    // painted would still look fillable and be entered again. The depth is tested before painting,
    // so depths 0 to kMaxFillDepth - 1 are painted.
    if (visited[i] || depth >= kMaxFillDepth || cells[i] != kind)
        return;
    cells[i] = static_cast<int16_t>(pr * pw + pc + 1);
    visited[i] = true;
    // The pattern position moves with the cell and wraps. In a pattern 3 wide, going left from
    // column 0 gives column 2, and going right from column 2 gives column 0.
    if (x - 1 >= 0)
        ReferenceFill(cells, visited, width, height, kind, pw, ph, x - 1, y, pc - 1 < 0 ? pw - 1 : pc - 1, pr, depth + 1);
    if (x + 1 < width)
        ReferenceFill(cells, visited, width, height, kind, pw, ph, x + 1, y, pc + 1 >= pw ? 0 : pc + 1, pr, depth + 1);
    if (y - 1 >= 0)
        ReferenceFill(cells, visited, width, height, kind, pw, ph, x, y - 1, pc, pr - 1 < 0 ? ph - 1 : pr - 1, depth + 1);
    if (y + 1 < height)
        ReferenceFill(cells, visited, width, height, kind, pw, ph, x, y + 1, pc, pr + 1 >= ph ? 0 : pr + 1, depth + 1);
}

TEST_F(StageToolsTest, FillVisitsInTheRecursiveOrder)
{
    // An open area with an island: the pattern lands where the recursive order puts it.
    Resize(16, 12);
    std::vector<int16_t> expected(16 * 12, 0);
    for (int32_t row = 4; row < 7; ++row)
        for (int32_t column = 5; column < 9; ++column) {
            stage.BlockCells().Set(static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift)), Block(40));
            expected[static_cast<size_t>(row * 16 + column)] = 40;
        }
    BlockPattern(3, 2);
    state.SetPenTool(3);
    Left(WM_LBUTTONDOWN, 7, 9);
    std::vector<bool> visited(expected.size(), false);
    // Starts where the click does, at pattern position (0, 0). Cell (7, 9) gets block 1, its left
    // neighbour gets 3, and the cell above it gets 1 * 3 + 0 + 1 = 4.
    ReferenceFill(expected, visited, 16, 12, 0, 3, 2, 7, 9, 0, 0, 0);
    for (int32_t row = 0; row < 12; ++row)
        for (int32_t column = 0; column < 16; ++column)
            EXPECT_EQ(BlockAt(column, row), expected[static_cast<size_t>(row * 16 + column)]) << column << "," << row;
}

// Each hero painted displaces the one before, so the cell reached last keeps it. Trying left,
// right, up, then down from (0, 0), the fill runs right along row 0, left along row 1 and so on;
// row 14 is even, so it ends in the bottom right corner.
TEST_F(StageToolsTest, FillingCharactersLeavesOneHero)
{
    state.SetLayer(1);
    state.m_PenCharas.assign(1, Chara(3, true));
    state.SetPenTool(3);
    Left(WM_LBUTTONDOWN, 0, 0);
    int32_t heroes = 0;
    for (size_t i = 0; i < stage.CharaCells().size(); ++i)
        heroes += IsHero(stage.CharaCells()[i]);
    EXPECT_EQ(heroes, 1);
    int32_t column = -1, row = -1;
    stage.FindHero(column, row);
    EXPECT_EQ(column, stage.m_nWidth - 1);
    EXPECT_EQ(row, stage.m_nHeight - 1);
}

TEST_F(StageToolsTest, PaintingASecondHeroMovesTheFirst)
{
    state.SetLayer(1);
    state.m_PenCharas.assign(1, Chara(3, true));
    Left(WM_LBUTTONDOWN, 2, 2);
    Left(WM_LBUTTONUP, 2, 2);
    Left(WM_LBUTTONDOWN, 8, 3);
    int32_t column = -1, row = -1;
    stage.FindHero(column, row);
    EXPECT_EQ(column, 8);
    EXPECT_EQ(row, 3);
    EXPECT_TRUE(stage.CharaCells()[static_cast<size_t>(CellIndex(2, 2, stage.m_nPitchShift))].IsEmpty());
}

TEST_F(StageToolsTest, CursorCellFollowsTheMouseAndClampsOutsideTheView)
{
    Resize(40, 30);
    view.m_nScrollX = 10;
    view.m_nScrollY = 3;
    struct Case {
        int32_t x, y;
        int32_t column, row;
    };
    // The scroll position, then the mouse in view pixels and the cell expected. At scroll (10, 3),
    // pixel (70, 40) is two columns and one row in: (12, 4). At scroll (30, 25) the view reaches
    // past the stage, so a mouse beyond the right edge gives column 39, not 49.
    struct Scrolled {
        int32_t x, y;
        Case c;
    };
    // The view scrolled near the stage's right and bottom edges: outside the view, the
    // cell is held to the last column and row.
    const Scrolled cases[] = {
        {10, 3, {0, 0, 10, 3}},     {10, 3, {70, 40, 12, 4}},  {10, 3, {639, 479, 29, 17}},
        {10, 3, {-50, 100, 10, 6}}, {10, 3, {900, -4, 29, 3}}, {10, 3, {2000, 2000, 29, 17}},
        {30, 25, {900, 2000, 39, 29}}, {30, 25, {-5, 2000, 30, 29}}, {30, 25, {900, -5, 39, 25}},
    };
    for (const Scrolled& s : cases) {
        const Case& c = s.c;
        view.m_nScrollX = s.x;
        view.m_nScrollY = s.y;
        view.m_Mouse.x = c.x;
        view.m_Mouse.y = c.y;
        view.UpdateCursorCell();
        EXPECT_EQ(view.m_nCursorColumn, c.column) << c.x << "," << c.y;
        EXPECT_EQ(view.m_nCursorRow, c.row) << c.x << "," << c.y;
        // The pixel position is the cell's top left corner within the view, not the mouse: column
        // 39 at scroll 30 gives 9 * 32 = 288.
        EXPECT_EQ(view.m_nCursorX, (c.column - s.x) * 32);
        EXPECT_EQ(view.m_nCursorY, (c.row - s.y) * 32);
    }
    // Inside the view but beyond the stage: the cursor stays where it was.
    view.m_Mouse = ViewMouse{5, 5};
    // Brings the cursor to a known cell, (30, 25). The next position means column 30 + 19 = 49,
    // which a stage 40 wide lacks, so column 30 has to remain.
    view.UpdateCursorCell();
    view.m_Mouse = ViewMouse{20 * 32 - 1, 0};
    view.UpdateCursorCell();
    EXPECT_EQ(view.m_nCursorColumn, 30);
}

// The drag runs up and left from (3, 3) to (0, 1), so the pattern is 4 by 3 and begins at (0, 1).
// Index 2 is then column 2 of its first row, block 3. The two items already in the pen have to
// survive a pick of the block layer.
TEST_F(StageToolsTest, RightDragPicksOnlyTheCurrentLayerWithoutShift)
{
    for (int32_t column = 0; column < 4; ++column)
        stage.BlockCells().Set(static_cast<size_t>(CellIndex(column, 1, stage.m_nPitchShift)), Block(static_cast<int16_t>(column + 1)));
    state.m_PenItems.assign(2, cEdItem());
    Right(WM_RBUTTONDOWN, 3, 3);
    EXPECT_EQ(state.m_nViewMode, 5);
    Right(WM_MOUSEMOVE, 0, 1);
    Right(WM_RBUTTONUP, 0, 1);
    EXPECT_EQ(state.m_nViewMode, 0);
    EXPECT_EQ(state.m_nPatternWidth, 4);
    EXPECT_EQ(state.m_nPatternHeight, 3);
    ASSERT_EQ(state.m_PenBlocks.size(), 12u);
    EXPECT_EQ(state.m_PenBlocks[2].m_wGraphic, 3);
    EXPECT_EQ(state.m_PenItems.size(), 2u);
    EXPECT_EQ(state.m_nSelIndex, -1);
}

TEST_F(StageToolsTest, SelectionKeysDuringAPick)
{
    KeepUndoSteps();
    const size_t cell = static_cast<size_t>(CellIndex(1, 1, stage.m_nPitchShift));
    const size_t inheriting = static_cast<size_t>(CellIndex(2, 1, stage.m_nPitchShift));
    stage.BlockCells().Set(cell, Block(5));
    stage.CharaCells().Set(cell, Chara(4, false));
    stage.CharaCells().Set(inheriting, Chara(6, false));
    cEdChara& follower = stage.CharaCells().Edit(inheriting);
    follower.m_bbInherit.resize(std::max<size_t>(follower.m_bbInherit.size(), 6));
    follower.m_bbInherit[5] = 1;  // its facing comes from its palette entry
    // Each key takes an undo step first: of every layer with Shift, else of the current one.
    const auto lastStep = [this](int32_t steps, int32_t mask) {
        ASSERT_EQ(state.m_nUndoCount, steps);
        EXPECT_EQ(state.m_UndoSteps[0].mask, mask) << "step " << steps;
    };

    // R in the block layer without Shift turns nothing; with Shift, only the character
    // whose facing is its own.
    Right(WM_RBUTTONDOWN, 1, 1);
    Right(WM_MOUSEMOVE, 2, 1);
    EXPECT_TRUE(view.OnSelectionKey('R'));
    EXPECT_EQ(stage.CharaCells()[cell].m_cFacingRight, 0);
    // The key leaves an undo step although it turned nothing.
    lastStep(1, kMaskBlocks);
    host.shift = true;
    EXPECT_TRUE(view.OnSelectionKey('R'));
    EXPECT_EQ(stage.CharaCells()[cell].m_cFacingRight, 1);
    EXPECT_EQ(stage.CharaCells()[inheriting].m_cFacingRight, 0);
    lastStep(2, kMaskAll);
    host.shift = false;

    // Q clears the block layer; the release then picks the empty cells: an eraser.
    EXPECT_TRUE(view.OnSelectionKey('Q'));
    EXPECT_EQ(stage.BlockCells()[cell].m_wGraphic, 0);
    EXPECT_EQ(stage.CharaCells()[cell].m_wGraphic, 4);
    lastStep(3, kMaskBlocks);
    Right(WM_RBUTTONUP, 2, 1);
    ASSERT_EQ(state.m_PenBlocks.size(), 2u);
    EXPECT_EQ(state.m_PenBlocks[0].m_wGraphic, 0);

    // D cuts: the pattern takes the cell, the cell empties and the pick ends.
    state.SetLayer(1);
    Right(WM_RBUTTONDOWN, 1, 1);
    EXPECT_TRUE(view.OnSelectionKey('D'));
    EXPECT_EQ(state.m_PenCharas[0].m_wGraphic, 4);
    EXPECT_TRUE(stage.CharaCells()[cell].IsEmpty());
    lastStep(4, kMaskCharas);
    EXPECT_NE(state.m_nViewMode, 5);
    EXPECT_EQ(state.m_bDragging, 0) << "no drag left for the idle loop to follow";
    EXPECT_FALSE(view.OnSelectionKey('Q'));
    // The cell is empty by now, so a second pick here would replace the cut character in the
    // pattern with an empty one.
    Right(WM_RBUTTONUP, 1, 1);
    EXPECT_EQ(state.m_bDragging, 0);
    EXPECT_EQ(state.m_PenCharas[0].m_wGraphic, 4) << "no second copy on release";
}

// The item layer, number 2, becomes the current one for the object opened, while the layer the
// user chose stays at 0.
TEST_F(StageToolsTest, RightDoubleClickOpensAnotherLayersObject)
{
    const int32_t cell = CellIndex(6, 2, stage.m_nPitchShift);
    stage.ItemCells().Edit(static_cast<size_t>(cell)).m_wGraphic = 3;
    Right(WM_RBUTTONDBLCLK, 6, 2);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], std::make_pair(2, cell));
    EXPECT_EQ(state.m_nLayer, 2);
    EXPECT_EQ(state.m_nUserLayer, 0);
    Right(WM_RBUTTONDBLCLK, 7, 2);  // empty in every layer
    EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(StageToolsTest, NoStageOpenIgnoresTheMouse)
{
    state.m_bStageOpen = 0;
    BlockPattern(1, 1);
    Left(WM_LBUTTONDOWN, 1, 1);
    EXPECT_EQ(PaintedBlocks(), 0);
    EXPECT_EQ(state.bStageModified, 0);
}

// The scroll puts the hero mid-view and is then held to the stage. Column 40 gives 40 - 10 = 30
// and row 20 gives 20 - 7 = 13; column 95 would give 85 but is held to 100 - 20 = 80; column 5
// would give -5 and becomes 0.
TEST_F(StageToolsTest, TheFirstScrollShowsTheHero)
{
    Resize(100, 50);
    struct Case {
        int32_t column, row, scrollX, scrollY;
    };
    for (const Case& c : {Case{5, 3, 0, 0}, Case{95, 45, 80, 35}, Case{40, 20, 30, 13}}) {
        stage.SetSize(100, 50, 0, 0);
        for (size_t i = 0; i < stage.CharaCells().size(); ++i)
            stage.CharaCells().Clear(i);
        stage.PutCharaAt(c.column, c.row, Chara(2, true));
        view.ScrollToHero();
        EXPECT_EQ(view.m_nScrollX, c.scrollX);
        EXPECT_EQ(view.m_nScrollY, c.scrollY);
    }
}

} // namespace
