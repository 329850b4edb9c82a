/*
 * Checks the undo and redo history of the stage layers: how many steps it keeps, what each brings
 * back, how much memory it takes, and that undone edits leave the saved file as it was. An edit
 * has the view take a step first and then changes cells, because the step has to bring back what
 * was there before. Undo and Redo move contents between the stage and two stacks with the newest
 * step at index 0. InitUndo sizes the history from the stage's undo count and the free memory
 * reported, so tests set both before it. The long random runs compare the history with a model
 * made of whole-layer copies and with a recount of its bytes.
 */
#include "data/EditState.h"
#include "data/Palette.h"
#include "data/Stage.h"
#include "stage/StageView.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <type_traits>

namespace {

constexpr uint64_t kPlenty = uint64_t(1) << 40;

cEdBlock Block(int16_t graphic, const char* name = "")
{
    cEdBlock block;
    block.m_wGraphic = graphic;
    block.m_strName = name;
    return block;
}

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stage.Reset();
        // Reads the fixture's member at the time of the call, so a test can change the memory
        // reported and call InitUndo again.
        state.freeMemory = [this] { return freeMemory; };
    }
    void Init(int32_t undoCount)
    {
        stage.m_nUndoCount = undoCount;
        state.InitUndo(stage);
    }
    const cEdBlock& Cell(int32_t column, int32_t row) const
    {
        return stage.BlockCells()[static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift))];
    }
    void Put(int32_t column, int32_t row, const cEdBlock& block)
    {
        stage.BlockCells().Set(static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift)), block);
    }
    // One user edit: a snapshot of the blocks, then the change.
    void Edit(int16_t graphic)
    {
        view.SaveUndo(kMaskBlocks);
        Put(1, 1, Block(graphic));
    }

    cStage stage;
    cStageEditState state;
    IStageViewHost host;
    cStageView view{stage, state, host};
    uint64_t freeMemory = kPlenty;
};

// With a count of 0 no step is taken, but the edit itself still goes through and stays.
TEST_F(UndoTest, NoUndoStepsMeansNoSnapshotsAndNothingToUndo)
{
    Init(0);
    Edit(5);
    EXPECT_EQ(state.m_nUndoCount, 0);
    state.Undo(stage);
    EXPECT_EQ(Cell(1, 1).m_wGraphic, 5);
    EXPECT_TRUE(state.m_UndoSteps.empty());
}

// The four edits replace graphics 0, 1, 2 and 3. With room for three steps, the one that held 0 is
// dropped, so the undos give 3, 2 and 1 and a fourth changes nothing. Each undo hands what it
// replaces to the redo stack: 4, then 3, then 2, which the redos return in reverse.
TEST_F(UndoTest, ThreeStepsOfFourEditsUndoInOrderThenStop)
{
    Init(3);
    for (int16_t graphic : {1, 2, 3, 4})
        Edit(graphic);
    EXPECT_EQ(state.m_nUndoCount, 3);
    for (int16_t expected : {3, 2, 1}) {
        state.Undo(stage);
        EXPECT_EQ(Cell(1, 1).m_wGraphic, expected);
    }
    EXPECT_EQ(state.m_nUndoCount, 0);
    EXPECT_EQ(state.m_nRedoCount, 3);
    state.Undo(stage);  // the first edit fell off
    EXPECT_EQ(Cell(1, 1).m_wGraphic, 1);
    for (int16_t expected : {2, 3, 4}) {
        state.Redo(stage);
        EXPECT_EQ(Cell(1, 1).m_wGraphic, expected);
    }
    EXPECT_EQ(state.m_nRedoCount, 0);
    EXPECT_EQ(state.m_nUndoCount, 3);
}

// Drawing 7 over 1 discards the redo step that held 2. Redo then changes nothing, and Undo goes
// back to 1, the graphic that 7 replaced.
TEST_F(UndoTest, AnEditAfterAnUndoClearsTheRedoSteps)
{
    Init(5);
    Edit(1);
    Edit(2);
    state.Undo(stage);
    ASSERT_EQ(state.m_nRedoCount, 1);
    Edit(7);
    EXPECT_EQ(state.m_nRedoCount, 0);
    state.Redo(stage);
    EXPECT_EQ(Cell(1, 1).m_wGraphic, 7);
    state.Undo(stage);
    EXPECT_EQ(Cell(1, 1).m_wGraphic, 1);
}

TEST_F(UndoTest, AnEmptySnapshotCellComesBackAsTheLayersEmptyCell)
{
    Init(2);
    view.SaveUndo(kMaskBlocks);
    Put(2, 2, Block(9, "later"));
    state.Undo(stage);
    // Whole records are compared, as a graphic of 0 alone would not show whether the name stayed
    // behind.
    EXPECT_TRUE(Cell(2, 2) == stage.BlockCells().EmptyCell());
    state.Redo(stage);
    EXPECT_EQ(Cell(2, 2).m_strName, "later");
}

// The step undone belongs to cell (1, 1), yet cell (0, 0), which that edit did not touch, takes
// the new name. Undo thus applies the inheritance beyond the cells it restores, with the palette
// as it is at that moment.
TEST_F(UndoTest, UndoAppliesTheCurrentInheritanceAgain)
{
    cPalette common;
    common.m_Blocks.assign(2, cEdBlock());
    common.m_Blocks[1] = Block(3, "old name");
    // The common lists are shared by the whole program. They are put back at the end, while the
    // local palette they refer to meanwhile still exists.
    PaletteLists saved = CommonPaletteLists();
    CommonPaletteLists() = common.Lists();
    Init(2);
    cEdBlock placed = Block(3, "old name");
    placed.m_cInheritKind = kInheritCommon;
    placed.m_wInheritIndex = 1;
    placed.m_bbInherit[0] = 1;  // the name group
    Put(0, 0, placed);
    Edit(8);
    common.m_Blocks[1].m_strName = "new name";
    state.Undo(stage);
    EXPECT_EQ(Cell(0, 0).m_strName, "new name");
    CommonPaletteLists() = saved;
}

// The step covers the item layer alone, so the block placed after it has to stay through both Undo
// and Redo.
TEST_F(UndoTest, OnlyTheMaskedLayersComeBack)
{
    Init(2);
    view.SaveUndo(kMaskItems);
    Put(0, 0, Block(4));
    stage.ItemCells().Edit(0).m_wGraphic = 6;
    state.Undo(stage);
    EXPECT_EQ(Cell(0, 0).m_wGraphic, 4);
    EXPECT_EQ(stage.ItemCells()[0].m_wGraphic, 0);
    state.Redo(stage);
    EXPECT_EQ(stage.ItemCells()[0].m_wGraphic, 6);
}

TEST_F(UndoTest, ATestPlayLeavesNoStep)
{
    Init(3);
    state.bTestPlayRunning = 1;
    Edit(1);
    EXPECT_EQ(state.m_nUndoCount, 0);
}

// The undo count is the stage's setting, saved with it: free memory bounds what the
// history holds, never the setting. Nine steps of 100 cells each take a few kilobytes.
TEST_F(UndoTest, TheStageKeepsItsUndoCountWhateverFreeMemoryReports)
{
    TempDir dir;
    stage.SetSize(512, 512, 0, 0);
    stage.m_nUndoCount = 9;
    // With no free memory at all the newest step is still kept, hence 1 and not 0.
    const struct {
        uint64_t free;
        int32_t steps;  // kept after nine edits
    } cases[] = {{0, 1}, {uint64_t{4} << 30, 9}, {uint64_t{8} << 30, 9}, {kPlenty, 9}};
    for (const auto& c : cases) {
        ASSERT_EQ(stage.Save("before.vekm_680"), 1);
        freeMemory = c.free;
        state.InitUndo(stage);
        EXPECT_EQ(stage.m_nUndoCount, 9) << c.free;
        ASSERT_EQ(stage.Save("after.vekm_680"), 1);
        // The undo count is part of the saved file, so a history that wrote its own smaller
        // capacity back into the stage would show up as different bytes.
        EXPECT_EQ(ReadBytes("after.vekm_680"), ReadBytes("before.vekm_680")) << c.free;
        for (int16_t edit = 1; edit <= 9; ++edit) {
            view.SaveUndo(kMaskBlocks);
            for (int32_t column = 0; column < 100; ++column)
                Put(column, edit, Block(edit));
        }
        EXPECT_EQ(state.m_nUndoCount, c.steps) << c.free;
        EXPECT_EQ(stage.m_nUndoCount, 9) << c.free;
    }
}

// Past its budget the history drops its oldest steps, by the bytes the steps hold: each
// edit here replaces 64 records of their own, which its step then keeps.
TEST_F(UndoTest, TheHistoryHoldsNoMoreThanItsBudgetDroppingTheOldestSteps)
{
    stage.SetSize(64, 64, 0, 0);
    const uint64_t budget = 3 * 64 * sizeof(SharedCell<cEdBlock>);  // two such steps, not three
    // What is free beyond one snapshot of the whole stage is the history's budget. A step holds 64
    // records plus the list of their cells, so two steps fit into the space of 3 * 64 records and
    // three do not. The newest step comes on top of those two, which makes the three steps
    // expected after twelve edits.
    freeMemory = cStageEditState::SnapshotBytes(stage, stage.m_nPitch, stage.m_nHeight) + budget;
    Init(9);
    // Names differ for each edit and column because the column stays below 100: edit 5 at column 7
    // is 507. Cells with equal contents might share a record, and the steps would then weigh less
    // than the budget assumes.
    auto name = [](int edit, int32_t column) { return std::to_string(edit * 100 + column); };
    auto paint = [&](int edit) {
        view.SaveUndo(kMaskBlocks);
        for (int32_t column = 0; column < 64; ++column)
            Put(column, 5, Block(1, name(edit, column).c_str()));
    };
    auto rowIs = [&](int edit) {
        for (int32_t column = 0; column < 64; ++column)
            if (Cell(column, 5).m_strName != name(edit, column))
                return false;
        return true;
    };
    // Steps beside the newest, which grows as its edit goes on.
    auto olderBytes = [&] { return state.HistoryBytes() - state.m_UndoSteps[0].Bytes(); };
    for (int edit = 1; edit <= 12; ++edit) {
        paint(edit);
        ASSERT_FALSE(state.m_UndoSteps.empty()) << edit;
        EXPECT_LE(olderBytes(), budget) << edit;
    }
    EXPECT_EQ(state.m_nUndoCount, 3);
    EXPECT_EQ(stage.m_nUndoCount, 9);
    // The row goes from edit 12 back to 11, 10 and 9. The fourth Undo finds no step, so the row
    // stays at 9, which is what min(undone, 3) allows for.
    for (int undone = 1; undone <= 4; ++undone) {
        state.Undo(stage);
        EXPECT_TRUE(rowIs(12 - std::min(undone, 3))) << undone;
    }
    EXPECT_EQ(state.m_nRedoCount, 3);
    for (int redone = 1; redone <= 3; ++redone)
        state.Redo(stage);
    EXPECT_TRUE(rowIs(12));
}

// ClearUndo takes away the room for steps along with the steps, so edits leave nothing to undo
// until InitUndo has run again.
TEST_F(UndoTest, ClearedStacksStoreNothingUntilSizedAgain)
{
    Init(3);
    state.ClearUndo();
    Edit(1);
    EXPECT_EQ(state.m_nUndoCount, 0);
    state.InitUndo(stage);
    Edit(2);
    EXPECT_EQ(state.m_nUndoCount, 1);
}

// Layer 2 comes up with its own selection 0 and a pattern 1 wide; going back to layer 1 returns
// selection 4 and the 3 by 2 pattern. From layer 1, NextLayer goes to 2 and then wraps to 0,
// taking the user's layer along.
TEST(StageEditStateTest, LayersKeepTheirSelectionAndPatternSize)
{
    cStageEditState state;
    int32_t shown = -1;
    state.onLayerChanged = [&](int32_t layer) { shown = layer; };
    state.SetUserLayer(1);
    state.m_nSelIndex = 4;
    state.m_nPatternWidth = 3;
    state.m_nPatternHeight = 2;
    state.SetUserLayer(2);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(state.m_nSelIndex, 0);
    EXPECT_EQ(state.m_nPatternWidth, 1);
    state.SetUserLayer(1);
    EXPECT_EQ(state.m_nSelIndex, 4);
    EXPECT_EQ(state.m_nPatternWidth, 3);
    EXPECT_EQ(state.m_nPatternHeight, 2);
    state.NextLayer();
    state.NextLayer();
    EXPECT_EQ(state.m_nLayer, 0);
    EXPECT_EQ(state.m_nUserLayer, 0);
}

// Tool 3 is set first so that the mode has to change back for tool 0, which could otherwise pass
// on the starting value. Tools above 3 keep their own number but share view mode 3.
TEST(StageEditStateTest, PenToolsGiveTheirViewModes)
{
    struct Case {
        int32_t tool;
        int32_t viewMode;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 3}, Case{9, 3}}) {
        cStageEditState state;
        state.SetPenTool(3);
        state.SetPenTool(c.tool);
        EXPECT_EQ(state.m_nPenTool, c.tool);
        EXPECT_EQ(state.m_nViewMode, c.viewMode) << "tool " << c.tool;
    }
}

} // namespace

namespace {

// ClearLayers takes its undo step by itself, so no SaveUndo comes before it. The item lies outside
// the mask and keeps its graphic.
TEST_F(UndoTest, ClearCommandsEmptyTheMaskedLayersAndUndoBringsThemBack)
{
    Init(2);
    state.m_bStageOpen = 1;
    Put(3, 3, Block(2));
    stage.ItemCells().Edit(0).m_wGraphic = 4;
    view.ClearLayers(kMaskBlocks);
    EXPECT_EQ(Cell(3, 3).m_wGraphic, 0);
    EXPECT_EQ(stage.ItemCells()[0].m_wGraphic, 4);
    EXPECT_EQ(state.bStageModified, 1);
    view.UndoCommand();
    EXPECT_EQ(Cell(3, 3).m_wGraphic, 2);
    view.RedoCommand();
    EXPECT_EQ(Cell(3, 3).m_wGraphic, 0);
}

// The six pen blocks shrink back to one, and layer and tool return to 0. Both modified marks stay
// set, so unsaved changes are still known after the rebuild.
TEST(StageEditStateTest, ARebuildKeepsTheStageAndTheCommonPalettesChangeAndResetsTheRest)
{
    cStageEditState state;
    state.m_strStagePath = "data\\vekm\\A.vekm_680";
    state.m_bStageOpen = 1;
    state.bStageModified = 1;
    state.bCommonPaletteModified = 1;
    state.SetUserLayer(2);
    state.SetPenTool(3);
    state.m_PenBlocks.resize(6);
    state.ResetKeepingStage();
    EXPECT_EQ(state.m_strStagePath, "data\\vekm\\A.vekm_680");
    EXPECT_EQ(state.m_bStageOpen, 1);
    EXPECT_EQ(state.bStageModified, 1);
    EXPECT_EQ(state.bCommonPaletteModified, 1) << "the common palette is still unsaved";
    EXPECT_EQ(state.m_nLayer, 0);
    EXPECT_EQ(state.m_nPenTool, 0);
    EXPECT_EQ(state.m_PenBlocks.size(), 1u);
}

} // namespace

namespace {

// The history as whole-layer snapshots of the graphic numbers, the way the undo
// engine is described: a step copies its layers when taken and puts them back whole.
class SnapshotModel {
public:
    using Layers = std::array<std::vector<int>, 3>;
    struct Snapshot {
        int32_t mask;
        Layers layers;
    };

    explicit SnapshotModel(int32_t limit) : limit_(limit) {}

    void Push(int32_t mask, bool toUndo, const Layers& cells)
    {
        std::vector<Snapshot>& stack = toUndo ? undo_ : redo_;
        int32_t& count = toUndo ? undoCount_ : redoCount_;
        // Removes the oldest step at the limit as well as steps past the count. With a limit and
        // count of 4, three stay and the new one makes four. After SaveUndo has set the redo count
        // to 0, the leftover redo steps disappear here at the next push.
        stack.resize(static_cast<size_t>(std::min(count, limit_ - 1)));
        stack.insert(stack.begin(), Snapshot{mask, cells});
        count = static_cast<int32_t>(stack.size());
    }
    void SaveUndo(int32_t mask, const Layers& cells)
    {
        Push(mask, true, cells);
        redoCount_ = 0;
    }
    void Restore(bool fromUndo, Layers& cells)
    {
        std::vector<Snapshot>& stack = fromUndo ? undo_ : redo_;
        int32_t& count = fromUndo ? undoCount_ : redoCount_;
        if (count == 0)
            return;
        // A copy, because the step is erased from its stack before its layers are used.
        const Snapshot top = stack[0];
        stack.erase(stack.begin());
        --count;
        // The current cells go to the other stack before they are overwritten, under the mask of
        // the step being restored, so that the way back covers the same layers.
        Push(top.mask, !fromUndo, cells);
        for (int layer = 0; layer < 3; ++layer)
            if (top.mask & (1 << layer))
                cells[static_cast<size_t>(layer)] = top.layers[static_cast<size_t>(layer)];
    }
    int32_t undoCount_ = 0, redoCount_ = 0;

private:
    int32_t limit_;
    std::vector<Snapshot> undo_, redo_;
};

template <typename T>
T Placed(int graphic)
{
    T cell;
    cell.m_wGraphic = static_cast<int16_t>(graphic);
    return cell;
}

class UndoStepsTest : public UndoTest {
protected:
    size_t At(int32_t column, int32_t row) const
    {
        return static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift));
    }
    // The graphic numbers of the visible cells of each layer, row by row.
    SnapshotModel::Layers Graphics() const
    {
        SnapshotModel::Layers layers;
        // Goes by the visible size, so cells stored outside it do not enter the comparison with
        // the model.
        for (int32_t row = 0; row < stage.m_nHeight; ++row)
            for (int32_t column = 0; column < stage.m_nWidth; ++column) {
                layers[0].push_back(stage.BlockCells()[At(column, row)].m_wGraphic);
                layers[1].push_back(stage.CharaCells()[At(column, row)].m_wGraphic);
                layers[2].push_back(stage.ItemCells()[At(column, row)].m_wGraphic);
            }
        return layers;
    }
    // Runs `use` on the cells of a layer.
    template <typename Use>
    void WithLayer(int layer, Use&& use)
    {
        // The three layers have different cell types, so the callable has to be generic: it is
        // compiled once for each branch.
        if (layer == 0)
            use(stage.BlockCells());
        else if (layer == 1)
            use(stage.CharaCells());
        else
            use(stage.ItemCells());
    }
    // Writes cell `index` of a layer as an edit does; 0 empties it.
    void Write(int layer, size_t index, int graphic)
    {
        // Characters other than heroes, so that no hero moves by itself.
        if (layer == 0)
            stage.BlockCells().Set(index, Placed<cEdBlock>(graphic));
        else if (layer == 1)
            stage.CharaCells().Set(index, Placed<cEdChara>(graphic));
        else if (graphic == 0)
            stage.ItemCells().Clear(index);
        else
            stage.ItemCells().Edit(index).m_wGraphic = static_cast<int16_t>(graphic);
    }
};

// Graphic numbers of a w x h grid, row by row, as the stage resizes them to nw x nh:
// kept at the right or bottom edge on the sides chosen, else at the left or top.
SnapshotModel::Layers Resized(const SnapshotModel::Layers& layers, int32_t w, int32_t h, int32_t nw, int32_t nh,
                              bool fromRight, bool fromBottom)
{
    SnapshotModel::Layers resized;
    // How far the old cells move. Going from 8 to 10 columns with the right edge kept, dx is 2:
    // new column 2 shows old column 0, and columns 0 and 1 are empty. Going from 8 to 6, dx is -2
    // and the two leftmost old columns are lost.
    const int32_t dx = fromRight ? nw - w : 0, dy = fromBottom ? nh - h : 0;
    for (size_t layer = 0; layer < 3; ++layer)
        for (int32_t row = 0; row < nh; ++row)
            for (int32_t column = 0; column < nw; ++column) {
                const int32_t x = column - dx, y = row - dy;
                const bool kept = x >= 0 && x < w && y >= 0 && y < h;
                resized[layer].push_back(kept ? layers[layer][static_cast<size_t>(y * w + x)] : 0);
            }
    return resized;
}

// Steps that keep only the cells they changed restore what whole-layer snapshots
// restore, whatever the order of edits, batches, masks, undos, redos, edits without a
// step, changes to every record a layer holds and resizes, starting from cells loaded
// from a file (where cells placed alike share records).
TEST_F(UndoStepsTest, StepsOfChangedCellsRestoreWhatWholeSnapshotsRestore)
{
    TempDir dir;
    // The fixed seed repeats the same run, so a failure reported with its limit and step can be
    // reached again.
    std::mt19937 random(12345);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // A third of the draws are empty and the rest fall on four values, so many cells are alike,
    // which is when records are shared.
    auto graphic = [&] { return pick(3) == 0 ? 0 : 1 + pick(4); };
    for (int32_t limit : {1, 2, 4}) {
        SnapshotModel::Layers cells;
        {
            // A separate stage writes the file, so that the stage under test gets its cells by
            // loading them.
            cStage written;
            written.SetSize(8, 4, 0, 0);
            for (int32_t row = 0; row < 4; ++row)
                for (int32_t column = 0; column < 8; ++column) {
                    const size_t index = static_cast<size_t>(CellIndex(column, row, written.m_nPitchShift));
                    const int g[3] = {graphic(), graphic(), graphic()};
                    written.BlockCells().Set(index, Placed<cEdBlock>(g[0]));
                    written.CharaCells().Set(index, Placed<cEdChara>(g[1]));
                    written.ItemCells().Set(index, Placed<cEdItem>(g[2]));
                    for (size_t layer = 0; layer < 3; ++layer)
                        cells[layer].push_back(g[layer]);
                }
            ASSERT_EQ(written.Save("start.vekm_680"), 1);
        }
        ASSERT_EQ(stage.Load("start.vekm_680"), 1);
        ASSERT_EQ(Graphics(), cells);
        Init(limit);
        SnapshotModel model(limit);
        for (int step = 0; step < 1500; ++step) {
            // Of the 40 values, 8 take a step, 8 undo, 4 redo, 12 write one cell, 4 paint a
            // rectangle, 3 change the held records and 1 resizes. Writes take no step of their
            // own: several may fall under one step, or come after an undo while redo steps are
            // waiting.
            const int what = pick(40);
            const int layer = pick(3);
            if (what < 8) {
                const int32_t mask = 1 + pick(7);
                view.SaveUndo(mask);
                model.SaveUndo(mask, cells);
            } else if (what < 16) {
                state.Undo(stage);
                model.Restore(true, cells);
            } else if (what < 20) {
                state.Redo(stage);
                model.Restore(false, cells);
            } else if (what < 32) {
                const int32_t column = pick(stage.m_nWidth), row = pick(stage.m_nHeight);
                const int g = graphic();
                Write(layer, At(column, row), g);
                cells[static_cast<size_t>(layer)][static_cast<size_t>(row * stage.m_nWidth + column)] = g;
            } else if (what < 36) {
                // A rectangle in two alternating values, as the pattern tools paint.
                const int32_t left = pick(stage.m_nWidth), top = pick(stage.m_nHeight);
                // Stays within the stage: with 8 columns and left at 5, pick(3) adds 0 to 2, so
                // right is at most 7.
                const int32_t right = left + pick(stage.m_nWidth - left), bottom = top + pick(stage.m_nHeight - top);
                const int g[2] = {graphic(), graphic()};
                WithLayer(layer, [&](auto& layerCells) {
                    using T = std::remove_cvref_t<decltype(layerCells[0])>;
                    const T values[2] = {Placed<T>(g[0]), Placed<T>(g[1])};
                    // The batch lives until the lambda returns, so it has ended before the cells
                    // are compared with the model below.
                    typename CellLayer<T>::Batch batch(layerCells);
                    for (int32_t row = top; row <= bottom; ++row)
                        for (int32_t column = left; column <= right; ++column) {
                            const size_t cell = static_cast<size_t>(row * stage.m_nWidth + column);
                            // When the batch says that a cell already reads as the value, the
                            // model has to agree. A no is not checked.
                            if (batch.Reads(At(column, row), values[0])) {
                                ASSERT_EQ(cells[static_cast<size_t>(layer)][cell], g[0]);
                            }
                            const int which = (column + row) % 2;
                            batch.Set(At(column, row), values[which]);
                            cells[static_cast<size_t>(layer)][cell] = g[which];
                        }
                });
            } else if (what < 39) {
                // A change to every record the layer holds, as the inheritance makes:
                // every cell holding one reads it.
                const std::string mark = "mark " + std::to_string(step);
                WithLayer(layer, [&](auto& layerCells) {
                    // Names are not part of the model, so it needs no update. Cells that hold no
                    // record are left out of the check, since the change cannot reach them.
                    layerCells.ForEachHeldRecord([&](auto& record) { record.m_strName = mark; });
                    for (size_t i = 0; i < layerCells.size(); ++i) {
                        if (layerCells.Shared(i)) {
                            ASSERT_EQ(layerCells[i].m_strName, mark) << "cell " << i;
                        }
                    }
                });
            } else {
                // A new size empties the history, as the stage settings do.
                const int32_t w = 6 + pick(7), h = 3 + pick(4);
                const bool fromRight = pick(2), fromBottom = pick(2);
                // Has to come before SetSize, while the stage still gives the old width and height
                // that the model's cells are laid out by.
                cells = Resized(cells, stage.m_nWidth, stage.m_nHeight, w, h, fromRight, fromBottom);
                state.ClearUndo();
                ASSERT_EQ(stage.SetSize(w, h, fromRight, fromBottom), 1);
                state.InitUndo(stage);
                model = SnapshotModel(limit);
            }
            // An ASSERT inside a lambda leaves that lambda alone, so its failure is picked up here
            // to end the test.
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_EQ(Graphics(), cells) << "limit " << limit << ", step " << step;
            ASSERT_EQ(state.m_nUndoCount, model.undoCount_) << "limit " << limit << ", step " << step;
            ASSERT_EQ(state.m_nRedoCount, model.redoCount_) << "limit " << limit << ", step " << step;
        }
    }
}

TEST_F(UndoStepsTest, AStepTakesMemoryForTheCellsItChangedOnly)
{
    stage.SetSize(512, 512, 0, 0);
    Init(3);
    // Taken after Init, so the differences below count what the steps add and not the empty
    // history.
    const uint64_t before = state.HistoryBytes();
    view.SaveUndo(kMaskAll);
    for (int32_t column = 0; column < 20; ++column)
        Write(0, static_cast<size_t>(CellIndex(column, 7, stage.m_nPitchShift)), 3);
    // A stroke of 20 cells on a stage of a quarter million: a few kilobytes.
    EXPECT_LT(state.HistoryBytes() - before, 16u * 1024u);
    state.Undo(stage);
    EXPECT_LT(state.HistoryBytes() - before, 32u * 1024u) << "its redo step as well";
    // The stage began empty, so after the undo no block cell may go on holding a record.
    EXPECT_EQ(stage.BlockCells().HeldCount(), 0u);
}

// A fill of the whole layer with one definition, over cells painted in runs, keeps a
// handle a cell and the few records painted: the step and its redo step take far less
// than a record (160 bytes) for each cell.
TEST_F(UndoStepsTest, AWholeLayerFillTakesAHandleForEachCell)
{
    stage.SetSize(512, 512, 0, 0);
    Init(3);
    const size_t cells = stage.BlockCells().size();
    // Runs of 4096 cells get blocks 1, 2 and 3 and then 1 again, so the step taken next has three
    // distinct contents to keep for the whole layer.
    for (size_t i = 0; i < cells; ++i)
        Write(0, i, 1 + static_cast<int>(i / 4096 % 3));
    const uint64_t before = state.HistoryBytes();
    view.SaveUndo(kMaskBlocks);
    for (size_t i = 0; i < cells; ++i)
        Write(0, i, 9);
    // Allows 16 bytes a cell, a tenth of a record. Keeping a separate record for each replaced
    // cell would go far past it.
    EXPECT_LT(state.HistoryBytes() - before, cells * 16u);
    state.Undo(stage);
    EXPECT_LT(state.HistoryBytes() - before, cells * 16u) << "its redo step";
    EXPECT_EQ(stage.BlockCells()[cells - 1].m_wGraphic, 1 + static_cast<int>((cells - 1) / 4096 % 3));
}

// The history's running total of bytes is what a walk of every step's entries counts: the
// list and each record a step holds once, through edits of each kind, undos, redos, steps
// dropped at the limit and past the budget, a reload (steps taking their records into
// the new layers) and a release.
TEST_F(UndoStepsTest, TheHistoryKeepsTheBytesAWalkOfItsStepsCounts)
{
    // Recounts one layer's part of a step. A part that does not exist weighs nothing, a handle of
    // 0 adds no record, and the set counts a record used by several cells once. The list counts by
    // capacity rather than size, since that is the memory it takes. The expression in the decltype
    // is not evaluated; it just names the record type.
    auto walked = [](const auto& changes) -> uint64_t {
        if (!changes)
            return 0;
        using T = std::remove_cvref_t<decltype(changes->pool->operator[](1).value)>;
        std::set<uint32_t> records;
        for (const auto& [index, handle] : changes->cells)
            if (handle)
                records.insert(handle);
        return sizeof(*changes) + changes->cells.capacity() * sizeof(changes->cells[0]) +
               records.size() * sizeof(SharedCell<T>);
    };
    auto walkedHistory = [&] {
        uint64_t bytes = 0;
        for (const auto* steps : {&state.m_UndoSteps, &state.m_RedoSteps})
            for (const cUndoStep& step : *steps)
                bytes += sizeof(cUndoStep) + walked(step.blocks) + walked(step.charas) + walked(step.items);
        return bytes;
    };
    TempDir dir;
    std::mt19937 random(777);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    stage.SetSize(16, 8, 0, 0);
    // Leaves a budget of 40 block records beyond one snapshot, small enough for the edits below to
    // run into it before the limit of 6 steps is reached.
    freeMemory = cStageEditState::SnapshotBytes(stage, stage.m_nPitch, stage.m_nHeight) +
                 40 * sizeof(SharedCell<cEdBlock>);
    Init(6);
    int budgetDrops = 0;
    for (int step = 0; step < 2000; ++step) {
        const int what = pick(40);
        const int layer = pick(3);
        if (what < 8) {
            // Taking a step adds one to the stack, up to 6, unless the budget drops older ones.
            // With 4 steps before, 5 are expected, so ending with 3 counts as a drop.
            const size_t before = state.m_UndoSteps.size();
            view.SaveUndo(1 + pick(7));
            if (state.m_UndoSteps.size() < std::min<size_t>(before + 1, 6))
                ++budgetDrops;
        } else if (what < 14) {
            state.Undo(stage);
        } else if (what < 18) {
            state.Redo(stage);
        } else if (what < 34) {
            // A stroke of a few cells, with a value or empty.
            const int graphic = pick(4) == 0 ? 0 : 1 + pick(5);
            // Counts down to 0 inclusive, so a stroke has one to six cells, some of which may
            // coincide.
            for (int cell = pick(6); cell >= 0; --cell)
                Write(layer, At(pick(stage.m_nWidth), pick(stage.m_nHeight)), graphic);
        } else if (what < 37) {
            // A row of one record for all its cells.
            const int32_t row = pick(stage.m_nHeight);
            const int graphic = 1 + pick(5);
            WithLayer(layer, [&](auto& layerCells) {
                using T = std::remove_cvref_t<decltype(layerCells[0])>;
                const T value = Placed<T>(graphic);
                typename CellLayer<T>::Batch batch(layerCells);
                for (int32_t column = 0; column < stage.m_nWidth; ++column)
                    batch.Set(At(column, row), value);
            });
        } else if (what < 39) {
            // No InitUndo follows the load, so the steps taken before it stay in the history and
            // their bytes still have to add up.
            ASSERT_EQ(stage.Save("reload.vekm_680"), 1);
            ASSERT_EQ(stage.Load("reload.vekm_680"), 1);
            view.SaveUndo(kMaskAll);
        } else {
            state.ClearUndo();
            ASSERT_EQ(state.HistoryBytes(), 0u);
            state.InitUndo(stage);
        }
        ASSERT_EQ(state.HistoryBytes(), walkedHistory()) << "step " << step << ", action " << what;
    }
    // Without enough drops the run would say little about the total after the budget has removed
    // steps.
    EXPECT_GT(budgetDrops, 10) << "the budget dropped steps";
}

// Every kind of cell changed by the tools and taken back by undo: the file saved then
// is the file read.
TEST_F(UndoStepsTest, EditsOfEveryKindUndoneSaveTheBytesThatWereRead)
{
    TempDir dir;
    auto bytes = [](const char* path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    {
        cStage original;
        // Leaves room for the nine steps taken below. The count is saved with the stage and comes
        // back with Load.
        original.m_nUndoCount = 20;
        cEdChara hero = Placed<cEdChara>(1);
        hero.m_cControl = 0;
        original.PutCharaAt(2, 2, hero);
        // Blocks 1 to 4 repeat along the row, so columns 0, 4 and 8 are alike.
        for (int32_t column = 0; column < 12; ++column) {
            cEdBlock block = Placed<cEdBlock>(1 + column % 4);
            block.m_strName = "wall";
            original.BlockCells().Set(static_cast<size_t>(CellIndex(column, 10, original.m_nPitchShift)), block);
        }
        cEdChara enemy = Placed<cEdChara>(5);
        enemy.m_cControl = 1;
        enemy.m_bCarryItem = 1;
        original.PutCharaAt(6, 9, enemy);
        original.ItemCells().Set(static_cast<size_t>(CellIndex(6, 9, original.m_nPitchShift)), Placed<cEdItem>(2));
        original.ItemCells().Set(static_cast<size_t>(CellIndex(8, 4, original.m_nPitchShift)), Placed<cEdItem>(3));
        ASSERT_EQ(original.Save("data.vekm_680"), 1);
    }
    const std::vector<char> read = bytes("data.vekm_680");
    ASSERT_EQ(stage.Load("data.vekm_680"), 1);
    // Init writes its argument into the stage, so it is given the loaded count: another number
    // would change the bytes saved at the end.
    Init(stage.m_nUndoCount);
    state.m_bStageOpen = 1;
    auto at = [&](int32_t column, int32_t row) { return static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift)); };
    int32_t steps = 0;
    auto step = [&](int32_t mask, const std::function<void()>& edit) {
        view.SaveUndo(mask);
        edit();
        ++steps;
    };
    step(kMaskBlocks, [&] { stage.BlockCells().Set(at(0, 0), Placed<cEdBlock>(7)); });
    step(kMaskBlocks, [&] { stage.BlockCells().Clear(at(3, 10)); });
    // Column 4 is like columns 0 and 8, and cells placed alike share records after a load, so this
    // edits a cell whose record others may use too.
    step(kMaskBlocks, [&] { stage.BlockCells().Edit(at(4, 10)).m_strName = "renamed"; });
    // Two cells change within this one step: (9, 9) takes the hero and (2, 2) is emptied.
    step(kMaskCharas, [&] { stage.PutCharaAt(9, 9, stage.CharaCells()[at(2, 2)]); });  // the hero moves
    step(kMaskCharas, [&] { stage.CharaCells().Edit(at(6, 9)).ToggleCellFlag(); });
    // The second step in a row on cell (6, 9): its undo has to bring back the toggled enemy, and
    // the next undo the enemy as loaded.
    step(kMaskCharas, [&] { stage.CharaCells().Clear(at(6, 9)); });
    step(kMaskItems, [&] { stage.ItemCells().Set(at(1, 1), Placed<cEdItem>(4)); });
    step(kMaskItems, [&] { stage.ItemCells().Clear(at(8, 4)); });
    // Called outside the helper because it takes its own step, which is then counted by hand.
    view.ClearLayers(kMaskAll);
    ++steps;
    // All the steps have to be there, or the undos below could not get back to the loaded stage.
    ASSERT_EQ(state.m_nUndoCount, steps);
    for (int32_t i = 0; i < steps; ++i)
        state.Undo(stage);
    ASSERT_EQ(stage.Save("again.vekm_680"), 1);
    EXPECT_EQ(bytes("again.vekm_680"), read);
}

} // namespace
