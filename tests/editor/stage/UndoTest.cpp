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

TEST_F(UndoTest, NoUndoStepsMeansNoSnapshotsAndNothingToUndo)
{
    Init(0);
    Edit(5);
    EXPECT_EQ(state.m_nUndoCount, 0);
    state.Undo(stage);
    EXPECT_EQ(Cell(1, 1).m_wGraphic, 5);
    EXPECT_TRUE(state.m_UndoSteps.empty());
}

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
    EXPECT_TRUE(Cell(2, 2) == stage.BlockCells().EmptyCell());
    state.Redo(stage);
    EXPECT_EQ(Cell(2, 2).m_strName, "later");
}

TEST_F(UndoTest, UndoAppliesTheCurrentInheritanceAgain)
{
    cPalette common;
    common.m_Blocks.assign(2, cEdBlock());
    common.m_Blocks[1] = Block(3, "old name");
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

TEST_F(UndoTest, ShortMemoryLowersTheStageUndoCountAtSizing)
{
    const uint64_t snapshot = cStageEditState::SnapshotBytes(stage.m_nPitch, stage.m_nHeight);
    freeMemory = snapshot * 5;  // room for (5 - 1) / 2 = 2 steps
    Init(10);
    EXPECT_EQ(stage.m_nUndoCount, 2);
    EXPECT_EQ(state.UndoLimit(), 2);
    freeMemory = snapshot;
    Init(10);
    EXPECT_EQ(stage.m_nUndoCount, 0);
    Edit(1);
    EXPECT_EQ(state.m_nUndoCount, 0);
}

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
        const Snapshot top = stack[0];
        stack.erase(stack.begin());
        --count;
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
    SnapshotModel::Layers Graphics() const
    {
        SnapshotModel::Layers layers;
        for (size_t i = 0; i < stage.BlockCells().size(); ++i) {
            layers[0].push_back(stage.BlockCells()[i].m_wGraphic);
            layers[1].push_back(stage.CharaCells()[i].m_wGraphic);
            layers[2].push_back(stage.ItemCells()[i].m_wGraphic);
        }
        return layers;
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

// Steps that keep only the cells they changed restore what whole-layer snapshots
// restore, whatever the order of edits, masks, undos, redos and edits without a step.
TEST_F(UndoStepsTest, StepsOfChangedCellsRestoreWhatWholeSnapshotsRestore)
{
    stage.SetSize(8, 4, 0, 0);
    std::mt19937 random(12345);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int32_t limit : {1, 2, 4}) {
        stage.Reset();
        stage.SetSize(8, 4, 0, 0);
        Init(limit);
        SnapshotModel model(limit);
        SnapshotModel::Layers cells = Graphics();
        for (int step = 0; step < 1500; ++step) {
            const int what = pick(10);
            if (what < 2) {
                const int32_t mask = 1 + pick(7);
                view.SaveUndo(mask);
                model.SaveUndo(mask, cells);
            } else if (what < 4) {
                state.Undo(stage);
                model.Restore(true, cells);
            } else if (what < 5) {
                state.Redo(stage);
                model.Restore(false, cells);
            } else {
                const int layer = pick(3);
                const size_t index = static_cast<size_t>(pick(static_cast<int>(stage.BlockCells().size())));
                const int graphic = pick(3) == 0 ? 0 : 1 + pick(9);
                Write(layer, index, graphic);
                cells[static_cast<size_t>(layer)][index] = graphic;
            }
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
    const uint64_t before = state.HistoryBytes();
    view.SaveUndo(kMaskAll);
    for (int32_t column = 0; column < 20; ++column)
        Write(0, static_cast<size_t>(CellIndex(column, 7, stage.m_nPitchShift)), 3);
    // A stroke of 20 cells on a stage of a quarter million: a few kilobytes.
    EXPECT_LT(state.HistoryBytes() - before, 16u * 1024u);
    state.Undo(stage);
    EXPECT_LT(state.HistoryBytes() - before, 32u * 1024u) << "its redo step as well";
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
    for (size_t i = 0; i < cells; ++i)
        Write(0, i, 1 + static_cast<int>(i / 4096 % 3));
    const uint64_t before = state.HistoryBytes();
    view.SaveUndo(kMaskBlocks);
    for (size_t i = 0; i < cells; ++i)
        Write(0, i, 9);
    EXPECT_LT(state.HistoryBytes() - before, cells * 16u);
    state.Undo(stage);
    EXPECT_LT(state.HistoryBytes() - before, cells * 16u) << "its redo step";
    EXPECT_EQ(stage.BlockCells()[cells - 1].m_wGraphic, 1 + static_cast<int>((cells - 1) / 4096 % 3));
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
        original.m_nUndoCount = 20;
        cEdChara hero = Placed<cEdChara>(1);
        hero.m_cControl = 0;
        original.PutCharaAt(2, 2, hero);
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
    step(kMaskBlocks, [&] { stage.BlockCells().Edit(at(4, 10)).m_strName = "renamed"; });
    step(kMaskCharas, [&] { stage.PutCharaAt(9, 9, stage.CharaCells()[at(2, 2)]); });  // the hero moves
    step(kMaskCharas, [&] { stage.CharaCells().Edit(at(6, 9)).ToggleCellFlag(); });
    step(kMaskCharas, [&] { stage.CharaCells().Clear(at(6, 9)); });
    step(kMaskItems, [&] { stage.ItemCells().Set(at(1, 1), Placed<cEdItem>(4)); });
    step(kMaskItems, [&] { stage.ItemCells().Clear(at(8, 4)); });
    view.ClearLayers(kMaskAll);
    ++steps;
    ASSERT_EQ(state.m_nUndoCount, steps);
    for (int32_t i = 0; i < steps; ++i)
        state.Undo(stage);
    ASSERT_EQ(stage.Save("again.vekm_680"), 1);
    EXPECT_EQ(bytes("again.vekm_680"), read);
}

} // namespace
