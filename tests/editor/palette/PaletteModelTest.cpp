/*
 * Checks how block palettes are edited: selecting, inserting, deleting, copying, cutting, pasting,
 * resizing and moving ranges. The fixture's two models, one on the stage palette and one on the
 * common palette, work on the same project, so a copy taken through one can be inserted through
 * the other. Both lists start with entries 0 to 9, and entry 0 is left out of the count, so a
 * count of n means n + 1 list elements. Placed blocks hold a source palette and an entry number,
 * and after an edit they take their inherited fields from whatever entry then stands at that
 * number.
 */
#include "PaletteFixture.h"
#include "palette/PaletteKinds.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using NameList = std::vector<std::string>;

// PaletteFixture is a base class, so its project exists before the two models below are
// constructed with it. gtest builds a new fixture for each test, so no edit carries over into the
// next one.
class PaletteModelTest : public ::testing::Test, public PaletteFixture {
protected:
    cPaletteModel stageBlocks{project, kStagePalette, kPaletteBlocks};
    cPaletteModel commonBlocks{project, kCommonPalette, kPaletteBlocks};
};

// A cell is 32 pixels each way and a row holds 8 cells, so the index is x / 32 + (y / 32 + top
// row) * 8. For x 33, y 64 and top row 3 that is 1 + (2 + 3) * 8 = 41.
TEST(PaletteGeometry, CellUnderPointCountsRowsFromTheTopRow)
{
    EXPECT_EQ(PaletteCellAt(0, 0, 0), 0);
    EXPECT_EQ(PaletteCellAt(255, 31, 0), 7);
    EXPECT_EQ(PaletteCellAt(33, 64, 3), 1 + (2 + 3) * 8);
    // The argument is the list size with entry 0 included: 1000 entries end at index 999, and 999
    // / 8 gives row 124.
    EXPECT_EQ(PaletteLastRow(1), 0);
    EXPECT_EQ(PaletteLastRow(1000), 124);
}

TEST(PalettePopup, EntryZeroOffersOnlyTheAppendItems)
{
    struct Case {
        int32_t index, copyHeld, cut;
        std::vector<uint16_t> enabled;
    };
    // The last two cases differ in the cut flag alone: a pending cut takes paste away but leaves
    // inserting and appending the copied entry.
    const Case cases[] = {
        {0, 0, 0, {ID_PLT_APPEND_NEW}},
        {0, 1, 0, {ID_PLT_APPEND_COPIED, ID_PLT_APPEND_NEW}},
        {3, 1, 1,
         {ID_PLT_EDIT, ID_PLT_CUT, ID_PLT_COPY, ID_PLT_DELETE, ID_PLT_INSERT_NEW, ID_PLT_INSERT_COPIED,
          ID_PLT_APPEND_COPIED, ID_PLT_APPEND_NEW}},
        {3, 1, 0,
         {ID_PLT_EDIT, ID_PLT_CUT, ID_PLT_COPY, ID_PLT_PASTE, ID_PLT_DELETE, ID_PLT_INSERT_NEW, ID_PLT_INSERT_COPIED,
          ID_PLT_APPEND_COPIED, ID_PLT_APPEND_NEW}},
    };
    // The enabled ids are collected in this order and compared as a vector, so each case has to
    // list its ids in the same order.
    const uint16_t all[] = {ID_PLT_EDIT,   ID_PLT_CUT,        ID_PLT_COPY,          ID_PLT_PASTE,     ID_PLT_DELETE,
                            ID_PLT_INSERT_NEW, ID_PLT_INSERT_COPIED, ID_PLT_APPEND_COPIED, ID_PLT_APPEND_NEW};
    for (const Case& c : cases) {
        std::vector<uint16_t> enabled;
        for (uint16_t id : all)
            if (PalettePopupEnabled(id, c.index, c.copyHeld, c.cut))
                enabled.push_back(id);
        EXPECT_EQ(enabled, c.enabled) << "index " << c.index << " copy " << c.copyHeld << " cut " << c.cut;
    }
}

TEST_F(PaletteModelTest, SelectingGivesThePenTheEntryWithThePlacingDefault)
{
    // The placing default names the stage palette as the source, with eleven fields ticked. The
    // pen therefore gets the data of entry 4 and also a link back to it: kind kInheritStage, index
    // 4.
    options.m_nSource[cPrjOption::kSituationStageToPlaced][0] = kInheritStage;
    options.Ticks(cPrjOption::kSituationStageToPlaced, 0).assign(11, 1);
    // Starts wider than one cell so that the reset to 1 by the selection can be seen.
    state.m_nPatternWidth = 3;
    EXPECT_TRUE(stageBlocks.SelectAt(4));
    EXPECT_EQ(state.m_nSelIndex, 4);
    EXPECT_EQ(state.m_PenBlocks[0].m_strName, "s4");
    EXPECT_EQ(state.m_PenBlocks[0].m_cInheritKind, kInheritStage);
    EXPECT_EQ(state.m_PenBlocks[0].m_wInheritIndex, 4);
    EXPECT_EQ(state.m_nPatternWidth, 1);
    // Past the count the selection stays.
    EXPECT_FALSE(stageBlocks.SelectAt(10));
    EXPECT_EQ(state.m_nSelIndex, 4);
}

TEST_F(PaletteModelTest, InsertAndDeleteKeepSelectionAndCopyOnTheirEntries)
{
    stageBlocks.SelectAt(5);
    stageBlocks.CopyCommand(6, 0);
    // Inserting at 5 pushes s5 to 6 and s6 to 7. The selection keeps the number 5 and so now means
    // the new entry, while the copy source goes from 6 to 7 to stay with s6.
    stageBlocks.InsertNewEntry(5);
    EXPECT_EQ(Names(stage.m_PaletteBlocks), (NameList{"", "s1", "s2", "s3", "s4", "new", "s5", "s6", "s7", "s8", "s9"}));
    EXPECT_EQ(state.m_nSelIndex, 5) << "the selection index is not moved";
    EXPECT_EQ(state.m_nCopySourceIndex, 7) << "the copy source follows its entry";

    // Entry 2 lies below both indices, so here both drop by one, selection 5 to 4 and copy source
    // 7 to 6, and both stay on their entries.
    stageBlocks.DeleteEntry(2);
    EXPECT_EQ(state.m_nSelIndex, 4);
    EXPECT_EQ(state.m_PenBlocks[0].m_strName, "new");
    EXPECT_EQ(state.m_nCopySourceIndex, 6);

    stageBlocks.DeleteEntry(4);
    EXPECT_EQ(state.m_nSelIndex, 0) << "deleting the selected entry selects entry 0";

    // The copy source lay above the deleted entry 4, so it went from 6 to 5 and still means s6.
    EXPECT_EQ(state.m_nCopySourceIndex, 5);
    stageBlocks.DeleteEntry(5);
    EXPECT_EQ(state.m_bCopyHeld, 0) << "deleting the copy source drops the copy";
    // Index 40 is past the end and has to be ignored: ten entries, one insert and three deletes
    // leave 8.
    stageBlocks.DeleteEntry(40);
    EXPECT_EQ(stage.m_PaletteBlocks.size(), 8u);
}

TEST_F(PaletteModelTest, PasteClearsTheSourceThePaletteCannotHave)
{
    struct Case {
        int32_t palette;
        int8_t copiedKind;
        int8_t expected;
    };
    // A stage entry keeps a link to the common palette but loses one to the stage palette itself.
    // A common entry loses both.
    const Case cases[] = {
        {kStagePalette, kInheritStage, kInheritNone},
        {kStagePalette, kInheritCommon, kInheritCommon},
        {kCommonPalette, kInheritCommon, kInheritNone},
        {kCommonPalette, kInheritStage, kInheritNone},
    };
    for (const Case& c : cases) {
        // The paste below goes to the last entry, so entry 3 is still s3 in each round.
        cEdBlock copied = stage.m_PaletteBlocks[3];
        copied.m_cInheritKind = c.copiedKind;
        copied.m_wInheritIndex = 2;
        // Fills the copy buffer directly instead of through CopyCommand, so the inherit kind can
        // vary without changing the entry in the list.
        state.m_pCopyBlock.reset(new cEdBlock(copied));
        cPaletteModel model(project, c.palette, kPaletteBlocks);
        model.PasteEntry(50);  // clamped to the last entry
        const cEdBlock& pasted = PaletteListOf<cEdBlock>(project, c.palette).back();
        EXPECT_EQ(pasted.m_strName, "s3");
        EXPECT_EQ(pasted.m_cInheritKind, c.expected) << "palette " << c.palette << " kind " << int(c.copiedKind);
        // Clearing the source resets the kind alone; the index stays 2 even where the kind is now
        // kInheritNone.
        EXPECT_EQ(pasted.m_wInheritIndex, 2);
    }
}

TEST_F(PaletteModelTest, InsertingACutMovesTheEntryWithinAndAcrossPalettes)
{
    // The 1 marks a cut, so the insert moves s7 from 7 to 2 instead of leaving a second one
    // behind, and that uses up the copy.
    stageBlocks.CopyCommand(7, 1);
    stageBlocks.InsertCopiedEntry(2, commonBlocks);
    EXPECT_EQ(Names(stage.m_PaletteBlocks), (NameList{"", "s1", "s7", "s2", "s3", "s4", "s5", "s6", "s8", "s9"}));
    EXPECT_EQ(state.m_bCopyHeld, 0);

    // Here the source lies in the other palette: c1 has to leave the common list while the stage
    // list grows at its end. This is where the second model passed to InsertCopiedEntry matters.
    commonBlocks.CopyCommand(1, 1);
    stageBlocks.InsertCopiedEntry(kPaletteEnd, commonBlocks);
    EXPECT_EQ(stage.m_PaletteBlocks.back().m_strName, "c1");
    EXPECT_EQ(Names(common.m_Blocks), (NameList{"", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"}));

    // A plain copy stays where it was and is used up too.
    commonBlocks.CopyCommand(1, 0);
    // Common entry 1 is c2 by now, since c1 was cut. The common list stays at the 9 elements which
    // that cut left.
    stageBlocks.InsertCopiedEntry(1, commonBlocks);
    EXPECT_EQ(stage.m_PaletteBlocks[1].m_strName, "c2");
    EXPECT_EQ(common.m_Blocks.size(), 9u);
    EXPECT_EQ(state.m_bCopyHeld, 0);
}

TEST_F(PaletteModelTest, InsertsStopAt999EntriesWithABeep)
{
    // The limit leaves entry 0 out as well: a count of 999 makes 1000 list elements, and the
    // palette is full.
    stageBlocks.SetCount(kMaxPaletteEntries);
    ASSERT_EQ(stage.m_PaletteBlocks.size(), 1000u);
    EXPECT_FALSE(stageBlocks.InsertNewEntry(3));
    stageBlocks.CopyCommand(3, 0);
    // Appending a copy would grow the list just as an insert does, so it is refused too. Together
    // with the refused new entry that makes two beeps.
    EXPECT_FALSE(stageBlocks.InsertCopiedEntry(kPaletteEnd, commonBlocks));
    EXPECT_EQ(stage.m_PaletteBlocks.size(), 1000u);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(state.m_bCopyHeld, 1) << "a refused insert keeps the copy";
}

TEST_F(PaletteModelTest, NewStageEntriesInheritTheCommonEntryOfTheirNumber)
{
    // New stage entries get the common palette as their source with eleven fields ticked, the name
    // among them. The one inserted at 3 therefore links to common entry 3 and reads c3.
    options.m_nSource[cPrjOption::kSituationStage][0] = kInheritCommon;
    options.Ticks(cPrjOption::kSituationStage, 0).assign(11, 1);
    stageBlocks.InsertNewEntry(3);
    EXPECT_EQ(stage.m_PaletteBlocks[3].m_cInheritKind, kInheritCommon);
    EXPECT_EQ(stage.m_PaletteBlocks[3].m_wInheritIndex, 3);
    EXPECT_EQ(stage.m_PaletteBlocks[3].m_strName, "c3");

    // The next step needs common entries 11 and 12. The stage list has 11 elements after the
    // insert, so growing it to a count of 12 creates exactly those two numbers.
    Name(common.m_Blocks, "c", 20);
    stageBlocks.SetCount(12);
    ASSERT_EQ(stage.m_PaletteBlocks.size(), 13u);
    EXPECT_EQ(stage.m_PaletteBlocks[11].m_wInheritIndex, 11);
    EXPECT_EQ(stage.m_PaletteBlocks[12].m_wInheritIndex, 12);
    EXPECT_EQ(stage.m_PaletteBlocks[12].m_strName, "c12");
    EXPECT_EQ(state.bStageModified, 1);

    stageBlocks.SetCount(2);
    EXPECT_EQ(Names(stage.m_PaletteBlocks), (NameList{"", "s1", "s2"})) << "shrinks from the end";

    commonBlocks.SetCount(3);
    EXPECT_EQ(common.m_Blocks.size(), 4u);
    EXPECT_EQ(state.bCommonPaletteModified, 1);
}

TEST(DataMove, MovesCopiesAndDeletesRanges)
{
    struct Case {
        int32_t first, last, destination, op;
        std::vector<int> order;
    };
    // The destination is a position in the list before the move, and the range lands in front of
    // the entry there. Moving 2..3 to 9 puts them at 7 and 8, because taking them out first shifts
    // old entry 9 down by two. For the range 5..7 the destinations 5 and 8 are its own place, so
    // nothing changes. 10 is the end of the list, and a first index above the last, as in 6..5, is
    // an empty range.
    const Case cases[] = {
        {5, 7, 2, kDataMove, {0, 1, 5, 6, 7, 2, 3, 4, 8, 9}},
        {2, 3, 9, kDataMove, {0, 1, 4, 5, 6, 7, 8, 2, 3, 9}},
        {5, 7, 5, kDataMove, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {5, 7, 8, kDataMove, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, 3, 10, kDataMove, {0, 1, 4, 5, 6, 7, 8, 9, 2, 3}},
        {3, 4, 10, kDataCopyInsert, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 3, 4}},
        {3, 4, 1, kDataCopyInsert, {0, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {1, 9, 1, kDataDelete, {0}},
        {6, 5, 1, kDataDelete, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        CheckedVector<cEdBlock> list;
        // Name also numbers m_wGraphic from 0 up, so the graphics read back below tell where each
        // entry came from.
        PaletteFixture::Name(list, "", 10);
        MoveEntries(list, c.first, c.last, c.destination, c.op);
        std::vector<int> order;
        for (const cEdBlock& b : list)
            order.push_back(b.m_wGraphic);
        EXPECT_EQ(order, c.order) << c.first << ".." << c.last << " to " << c.destination << " op " << c.op;
    }
}

TEST_F(PaletteModelTest, DataMoveKeepsSelectionInsideAndSourcesUnrenumbered)
{
    // A placed block inheriting the name of stage palette entry 5.
    stage.BlockCells().Set(0, stage.m_PaletteBlocks[5]);
    stage.BlockCells().Edit(0).m_cInheritKind = kInheritStage;
    stage.BlockCells().Edit(0).m_wInheritIndex = 5;
    // Of the eleven inherit flags just the first, the one for the name, is set, so the block's
    // name shows which entry it reads from.
    stage.BlockCells().Edit(0).m_bbInherit.assign(11, 0);
    stage.BlockCells().Edit(0).m_bbInherit[0] = 1;
    // Puts the selection on the last entry, so that the range delete further down leaves it past
    // the end.
    state.m_nSelIndex = 9;
    stageBlocks.CopyCommand(2, 0);

    // The list now reads s1, s5, s6, s7, s2 from entry 1 on. The block's link keeps the number 5
    // and is not moved along with s5, so its name changes. The move also drops the held copy.
    RunDataMove(stageBlocks, 5, 7, 2, kDataMove);
    EXPECT_EQ(stage.BlockCells()[0].m_strName, "s2") << "entry 5 is now the former entry 2";
    EXPECT_EQ(state.m_bCopyHeld, 0);
    EXPECT_EQ(state.bStageModified, 1);

    // Deleting 3..9 leaves entries 0 to 2, so selection 9 is pulled back to the last one.
    RunDataMove(stageBlocks, 3, 9, 1, kDataDelete);
    EXPECT_EQ(state.m_nSelIndex, 2);
    RunDataMove(commonBlocks, 6, 5, 1, kDataMove);
    EXPECT_EQ(state.bCommonPaletteModified, 1) << "an empty range still counts as a change";
}

TEST_F(PaletteModelTest, PlacedObjectsFollowTheEntriesAtTheirNumbersAfterInsertDeleteAndPaste)
{
    // Placed blocks inheriting the name of entry 5 of the stage palette (cell 0) and of
    // the common palette (cell 1).
    const int32_t kinds[2] = {kInheritStage, kInheritCommon};
    for (size_t cell = 0; cell < 2; ++cell) {
        stage.BlockCells().Set(cell, cell == 0 ? stage.m_PaletteBlocks[5] : common.m_Blocks[5]);
        cEdBlock& placed = stage.BlockCells().Edit(cell);
        placed.m_cInheritKind = static_cast<int8_t>(kinds[cell]);
        placed.m_wInheritIndex = 5;
        placed.m_bbInherit.assign(11, 0);
        placed.m_bbInherit[0] = 1;
    }
    struct Case {
        cPaletteModel* model;
        std::function<void(cPaletteModel&)> op;
        const char* stageName;
        const char* commonName;
    };
    // The cases run one after another on the same lists, so their order matters. Stage entry 5
    // becomes s6 by the delete at 2, then s1 by the paste. Common entry 5 becomes c4 by the insert
    // at 3, then c5 again by the delete at 1. Both names are checked after each step, so an edit
    // in one palette must leave the block linked to the other alone.
    const Case cases[] = {
        {&stageBlocks, [](cPaletteModel& m) { m.DeleteEntry(2); }, "s6", "c5"},
        {&commonBlocks, [](cPaletteModel& m) { m.InsertNewEntry(3); }, "s6", "c4"},
        {&stageBlocks,
         [](cPaletteModel& m) {
             m.CopyCommand(1, 0);
             m.PasteEntry(5);
         },
         "s1", "c4"},
        {&commonBlocks, [](cPaletteModel& m) { m.DeleteEntry(1); }, "s1", "c5"},
    };
    int step = 0;
    for (const Case& c : cases) {
        c.op(*c.model);
        EXPECT_EQ(stage.BlockCells()[0].m_strName, c.stageName) << "step " << step;
        EXPECT_EQ(stage.BlockCells()[1].m_strName, c.commonName) << "step " << step;
        ++step;
    }
}

}  // namespace
