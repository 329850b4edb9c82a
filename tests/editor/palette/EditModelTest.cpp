/*
 * Exercises the edit model without any window, in the order the editors use: begin an edit, copy
 * the list, change a working entry, apply it. nEditSource decides where the result counts as
 * modified and whether an undo snapshot is pushed, while lpEditBlock points at the entry written
 * to. Both are shared between tests, so the tests on placed blocks set the pointer back to null
 * when done.
 */
#include "PaletteFixture.h"
#include "palette/EditModel.h"

#include <gtest/gtest.h>

namespace {

class EditModelTest : public ::testing::Test, public PaletteFixture {
protected:
    EditModelTest() : PaletteFixture(5)
    {
        state.m_nUndoCount = 0;
        stage.m_nUndoCount = 4;
        state.InitUndo(stage);
    }
};

TEST_F(EditModelTest, ApplyWritesBackByOrigin)
{
    struct Case {
        int32_t origin;
        int32_t stageModified, commonModified, undoSnapshots;
    };
    const Case cases[] = {
        {kEditPlaced, 1, 0, 1},
        {kEditStagePalette, 1, 0, 0},
        {kEditCommonPalette, 0, 1, 0},
        {kEditDefault, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each origin lets flags and undo count start from zero. It also
        // redirects the shared palette lists to itself and empties them when it is destroyed.
        PaletteFixture f(5);
        f.stage.m_nUndoCount = 4;
        f.state.InitUndo(f.stage);
        f.state.m_nSelIndex = 2;
        f.stage.BlockCells().Set(3, f.stage.m_PaletteBlocks[1]);
        BeginPlacedEdit<cEdBlock>(f.stage, 3);
        nEditSource = c.origin;
        // The origin is used as the index here, so this order has to match the values of the kEdit
        // constants. The first element is the pointer BeginPlacedEdit has just set.
        cEdBlock* targets[] = {lpEditBlock, &f.stage.m_PaletteBlocks[2], &f.common.m_Blocks[2], &f.options.m_DefBlock};
        lpEditBlock = targets[c.origin];
        CheckedVector<cEdBlock> listCopy = TakeListCopy<cEdBlock>(f.project, c.origin);
        cEdBlock working = *lpEditBlock;
        working.m_strName = "edited";
        ApplyEdit(f.project, working, listCopy);
        EXPECT_EQ(targets[c.origin]->m_strName, "edited") << "origin " << c.origin;
        EXPECT_EQ(f.state.bStageModified, c.stageModified) << "origin " << c.origin;
        EXPECT_EQ(f.state.bCommonPaletteModified, c.commonModified) << "origin " << c.origin;
        EXPECT_EQ(f.state.m_nUndoCount, c.undoSnapshots) << "origin " << c.origin;
    }
    lpEditBlock = nullptr;
}

TEST_F(EditModelTest, PlacedObjectAppliesPushOneSnapshotEach)
{
    stage.BlockCells().Set(0, stage.m_PaletteBlocks[1]);
    BeginPlacedEdit<cEdBlock>(stage, 0);
    CheckedVector<cEdBlock> none;
    cEdBlock working = stage.m_PaletteBlocks[1];
    ApplyEdit(project, working, none);
    working.m_strName = "again";
    ApplyEdit(project, working, none);
    // The first apply changed nothing and still counts as a snapshot, so two applies give 2. One
    // undo then returns to the state between them, "s1".
    EXPECT_EQ(state.m_nUndoCount, 2);
    state.Undo(stage);
    EXPECT_EQ(stage.BlockCells()[0].m_strName, "s1") << "undo takes the second apply back";
    lpEditBlock = nullptr;
}

TEST_F(EditModelTest, SteppedEntriesReachThePaletteOnlyThroughApply)
{
    ASSERT_TRUE(BeginPaletteEdit<cEdBlock>(project, kStagePalette, 3));
    EXPECT_EQ(state.m_PenBlocks[0].m_strName, "s3");
    CheckedVector<cEdBlock> listCopy = TakeListCopy<cEdBlock>(project, nEditSource);
    cEdBlock working = *lpEditBlock;
    working.m_strName = "three";
    // Stepping puts "three" into entry 3 of the list copy and loads entry 4 into the working
    // block; the palette itself stays as it was.
    ASSERT_TRUE(StepEdit(project, working, listCopy, +1));
    EXPECT_EQ(state.m_nSelIndex, 4);
    EXPECT_EQ(working.m_strName, "s4");
    working.m_strName = "four";
    // Cancel: the palette never saw the list copy.
    EXPECT_EQ(stage.m_PaletteBlocks[3].m_strName, "s3");

    ApplyEdit(project, working, listCopy);
    EXPECT_EQ(stage.m_PaletteBlocks[3].m_strName, "three");
    EXPECT_EQ(stage.m_PaletteBlocks[4].m_strName, "four");
}

TEST_F(EditModelTest, SteppingWrapsOverEntriesOneToLast)
{
    CheckedVector<cEdBlock> listCopy = stage.m_PaletteBlocks;  // five entries
    cEdBlock working = listCopy[4];
    state.m_nSelIndex = 4;
    // Entry 0 is skipped: from 4 a step forward gives 1, and from 1 a step back gives 4.
    StepEdit(project, working, listCopy, +1);
    EXPECT_EQ(state.m_nSelIndex, 1);
    StepEdit(project, working, listCopy, -1);
    EXPECT_EQ(state.m_nSelIndex, 4);
    // Five entries have the indexes 0 to 4, so 5 is refused.
    EXPECT_FALSE(BeginPaletteEdit<cEdBlock>(project, kStagePalette, 5));
}

}  // namespace
