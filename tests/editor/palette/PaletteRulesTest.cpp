/*
 * Checks the rules behind the palette's data windows: group flags and box ids, picking a cell of a
 * graphic sheet, and the ranges and enabled controls for blocks and conditions. The functions take
 * plain values or data objects and mostly give back an index, a flag list or a rule structure, so
 * the tests run without a window or a Qt application. SetNewConditionDefaults instead writes into
 * the condition it is given.
 */
#include "palette/PaletteRules.h"

#include <gtest/gtest.h>

namespace {

TEST(CharaGroups, MarksGroupsOfPlacedCharactersWithGroupsOnly)
{
    CellLayer<cEdChara> cells;
    cells.Assign(6, cEdChara());
    // Two cells with group 5 give one mark. 60 and -1 are no valid groups and 7 has its group flag
    // off, so 5 and 59 are the marks that remain.
    const int16_t groups[] = {5, 5, 59, 60, -1, 7};
    const uint8_t has[] = {1, 1, 1, 1, 1, 0};
    for (size_t i = 0; i < cells.size(); ++i) {
        cells.Edit(i).m_wGroup = groups[i];
        cells.Edit(i).m_bHasGroup = has[i];
    }
    const auto flags = CharaGroupFlags(cells);
    std::vector<uint16_t> checked;
    for (int32_t g = 0; g < kCharaGroupCount; ++g)
        if (flags[static_cast<size_t>(g)])
            checked.push_back(CharaGroupBoxId(g));
    // The box ids have a break in them: groups 5 and 40 fit 1412 + g, groups 41 and 59 fit 1413 +
    // g, and group 0 takes 1453 in between.
    EXPECT_EQ(checked, (std::vector<uint16_t>{1417, 1472}));
    EXPECT_EQ(CharaGroupBoxId(0), 1453);
    EXPECT_EQ(CharaGroupBoxId(40), 1452);
    EXPECT_EQ(CharaGroupBoxId(41), 1454);
}

TEST(CellPicker, CellsCountColumnByColumnInsideTheSheet)
{
    // A sheet has 8 columns of 15 cells, 32 pixels each way, and the index is column * 15 + row.
    // The point (69, 127) is column 2, row 3, which gives 33. The palette counts along its rows
    // instead.
    EXPECT_EQ(PickerCellAt(2 * 32 + 5, 3 * 32 + 31), 33);
    EXPECT_EQ(PickerCellAt(255, 479), 7 * 15 + 14);
    // 256 and 480 are the first pixels to the right of and below the sheet.
    EXPECT_EQ(PickerCellAt(256, 10), -1);
    EXPECT_EQ(PickerCellAt(10, 480), -1);
    EXPECT_EQ(PickerCellAt(-1, 0), -1);
    // Kind 4 has no sheet to pick from, and kind 5 shares sheet 0 with kind 0.
    const int32_t sheets[] = {0, 1, 2, 3, -1, 0};
    for (int32_t kind = 0; kind < 6; ++kind)
        EXPECT_EQ(PickerSheetOfGraphicKind(kind), sheets[kind]) << kind;
}

TEST(BlockPageRules, GraphicKindAndActionNarrowTheirFields)
{
    const GraphicKindRule chara = GraphicKindRuleOf(1, 20);
    EXPECT_EQ(chara.frame.maximum, 39);
    EXPECT_TRUE(chara.frameEnabled && chara.pickEnabled);
    // For kind 4 the second argument is a list length that limits the image number: 20 entries
    // allow up to 19. With one entry the maximum is held at 1, as 0 would fall below the minimum.
    const GraphicKindRule special = GraphicKindRuleOf(4, 20);
    EXPECT_EQ(special.image.maximum, 19);
    EXPECT_EQ(special.frame.maximum, 239);
    EXPECT_FALSE(special.pickEnabled);
    EXPECT_EQ(GraphicKindRuleOf(4, 1).image.maximum, 1) << "one-entry list keeps 1 .. 1";
    EXPECT_FALSE(GraphicKindRuleOf(0, 20).frameEnabled);

    EXPECT_EQ(BlockActionRuleOf(1).defaultValue, 7);
    EXPECT_FALSE(BlockActionRuleOf(2).Enabled());
    EXPECT_EQ(BlockActionRuleOf(3).maximum, 500);
    EXPECT_EQ(BlockActionRuleOf(5).minimum, 1);
    EXPECT_EQ(InheritKindRowCount(0), 3);
    EXPECT_EQ(InheritKindRowCount(1), 2);
    EXPECT_EQ(InheritKindRowCount(3), 1);
}

TEST(StatusCondition, StatusDecidesRangeAndPercent)
{
    EXPECT_EQ(ConditionStatusRule(true, 0).range.maximum, 999);
    EXPECT_FALSE(ConditionStatusRule(true, 0).percent);
    EXPECT_EQ(ConditionStatusRule(false, 1).range.minimum, -999999);
    EXPECT_TRUE(ConditionStatusRule(false, 1).percent);
    EXPECT_EQ(ConditionStatusRule(false, 7).range.minimum, -119);
    EXPECT_EQ(ConditionStatusRule(false, 13).range.maximum, 200);
}

TEST(StatusCondition, EnablingFollowsKindsSubjectsAndStatuses)
{
    // This one condition is changed step by step, so each check also rests on the fields set
    // before it.
    cEdCondition c;
    // Left status "キャラ変数" of 自分: the eight character variables, no rename.
    c.m_cLeftOperandKind = 0;
    c.m_cSubject = 0;
    c.m_cLeftIndex = 0;
    StatusCondEnables e = StatusCondEnablesOf(c);
    EXPECT_TRUE(e.leftSubject && e.leftStatus && !e.leftVarKind);
    EXPECT_EQ(e.left.list, kVarListChara);
    EXPECT_TRUE(e.left.comboEnabled);
    EXPECT_FALSE(e.left.renameEnabled);
    // The system's first status is 時間: no variable.
    c.m_cSubject = 2;
    EXPECT_EQ(StatusCondEnablesOf(c).left.list, kVarListNone);
    // Left variable of the stage.
    c.m_cLeftOperandKind = 1;
    c.m_cLeftVariableKind = 1;
    e = StatusCondEnablesOf(c);
    EXPECT_TRUE(!e.leftSubject && e.leftVarKind && e.left.renameEnabled);
    EXPECT_EQ(e.left.list, kVarListStage);

    // Rows are right operand kinds and columns are groups of controls: each kind switches on one
    // group and leaves the other three off.
    const bool rightEnabled[4][4] = {
        // value, random, subject+status, variable kind
        {true, false, false, false},
        {false, true, false, false},
        {false, false, true, false},
        {false, false, false, true},
    };
    for (int8_t right = 0; right < 4; ++right) {
        c.m_cRightOperandKind = right;
        e = StatusCondEnablesOf(c);
        const bool got[4] = {e.value, e.randomLow && e.randomHigh, e.rightSubject && e.rightStatus, e.rightVarKind};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got[i], rightEnabled[right][i]) << "right kind " << int(right) << " control " << i;
    }
    // Here e is left from the last round, right kind 3, a variable. Its variable kind was never
    // set in this test, so the common list is what the default gives.
    EXPECT_EQ(e.right.list, kVarListCommon);
}

TEST(Conditions, NewConditionsTakeTheirKindsDefaults)
{
    // Each kind gets a fresh condition, so the defaults of one cannot show up in the check of
    // another.
    cEdCondition distance;
    SetNewConditionDefaults(distance, 7);
    EXPECT_EQ(distance.m_nValue, 10);
    cEdCondition status2;
    SetNewConditionDefaults(status2, 5);
    EXPECT_EQ(status2.m_cLeftIndex, 1);
    cEdCondition status;
    SetNewConditionDefaults(status, 4);
    EXPECT_EQ(status.m_wLeftNumber, 1);
    EXPECT_EQ(status.m_wRightNumber, 1);
}

}  // namespace
