#include "data/EditState.h"
#include "data/Palette.h"
#include "data/Stage.h"
#include "stage/StageView.h"

#include <gtest/gtest.h>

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
    cEdBlock& Cell(int32_t column, int32_t row)
    {
        return stage.m_Blocks[static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift))];
    }
    // One user edit: a snapshot of the blocks, then the change.
    void Edit(int16_t graphic)
    {
        view.SaveUndo(kMaskBlocks);
        Cell(1, 1) = Block(graphic);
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
    EXPECT_TRUE(state.m_UndoBlocks.empty());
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

TEST_F(UndoTest, AnEmptySnapshotCellEmptiesTheCellAndLeavesItsOtherFields)
{
    Init(2);
    view.SaveUndo(kMaskBlocks);
    Cell(2, 2) = Block(9, "later");
    state.Undo(stage);
    EXPECT_EQ(Cell(2, 2).m_wGraphic, 0);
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
    Cell(0, 0) = placed;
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
    Cell(0, 0) = Block(4);
    stage.m_Items[0].m_wGraphic = 6;
    state.Undo(stage);
    EXPECT_EQ(Cell(0, 0).m_wGraphic, 4);
    EXPECT_EQ(stage.m_Items[0].m_wGraphic, 0);
    state.Redo(stage);
    EXPECT_EQ(stage.m_Items[0].m_wGraphic, 6);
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

TEST_F(UndoTest, ASnapshotThatCannotBeAllocatedLowersTheCountToTheStepsHeld)
{
    Init(4);
    Edit(1);
    Edit(2);
    freeMemory = 0;  // the third snapshot cannot be had
    Edit(3);
    EXPECT_EQ(stage.m_nUndoCount, 2);
    EXPECT_EQ(state.m_nUndoCount, 2);
    state.Undo(stage);
    EXPECT_EQ(Cell(1, 1).m_wGraphic, 2);
    state.Undo(stage);
    EXPECT_EQ(Cell(1, 1).m_wGraphic, 1);
    state.Undo(stage);
    EXPECT_EQ(Cell(1, 1).m_wGraphic, 1);
    // No memory for redo steps either: the undos went on without them.
    EXPECT_EQ(state.m_nRedoCount, 0);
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
    Cell(3, 3) = Block(2);
    stage.m_Items[0].m_wGraphic = 4;
    view.ClearLayers(kMaskBlocks);
    EXPECT_EQ(Cell(3, 3).m_wGraphic, 0);
    EXPECT_EQ(stage.m_Items[0].m_wGraphic, 4);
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
