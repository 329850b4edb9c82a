/*
 * Tests for the command that changes a status value, from its arithmetic up to whole commands. The
 * first group checks the plain helpers for percentages, comparisons and clamped operations,
 * including how they wrap. The others build commands of 18 numbered parameters and pass them to
 * OperateStatus: parameters 0 to 4 choose what is changed, 5 the operation, 6 to 13 where the
 * operand comes from, and 14 to 17 modify the result. Results are read from the character, the
 * variable lists, SaveData or the scene. InstallCommandHandlers has to run before ExecCommand is
 * used to reach the same operation.
 */
#include "StatusFixture.h"
#include "play/FlowRun.h"

#include <climits>

namespace {

using StatusOpsTest = StatusFixture;

TEST(StatusValues, PercentOfRoundsHalvesAwayFromZeroAfterA32BitProduct)
{
    struct Case {
        int32_t value, percent, expected;
    };
    // Halves go away from zero, so 7.5 gives 8 and -7.5 gives -8. The product is cut to 32 bits
    // before the division, which is why the last case gives 14100654 and not 100000000.
    const Case cases[] = {
        {25, 30, 8},       // 7.5
        {-25, 30, -8},     // -7.5
        {200, 50, 100},
        {1, 49, 0},
        {1, 50, 1},
        {-1, 50, -1},
        {3, 33, 1},
        {100000, 100000, 14100654},  // 10^10 wraps to 1410065408 first
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentOf(c.value, c.percent), c.expected) << c.value << " " << c.percent;
    EXPECT_EQ(PercentOf8(100, 50), 50);
    // -3.5 rounds to -4, the same rule in the narrow form.
    EXPECT_EQ(PercentOf8(-7, 50), -4);
    EXPECT_EQ(PercentOf16(30000, 200), static_cast<int16_t>(-5536));  // 60000 cut to 16 bits
}

TEST(StatusValues, CompareByOpKinds)
{
    struct Case {
        int32_t a, b, kind;
        bool expected;
    };
    // The kinds in order are equal, not equal, at least, at most, greater and less, with a on the
    // left. A kind outside 0 to 5 is false even for equal values.
    const Case cases[] = {
        {3, 3, 0, true},  {3, 4, 0, false}, {3, 4, 1, true},  {3, 3, 1, false}, {4, 3, 2, true},
        {3, 3, 2, true},  {2, 3, 2, false}, {3, 3, 3, true},  {4, 3, 3, false}, {4, 3, 4, true},
        {3, 3, 4, false}, {2, 3, 5, true},  {3, 3, 5, false}, {3, 3, 6, false}, {3, 3, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareByOp(c.a, c.b, c.kind), c.expected) << c.a << " " << c.b << " kind " << c.kind;
}

TEST(StatusValues, ApplyStatusOpIn32Bits)
{
    struct Case {
        int32_t field, operand, operation, lower, upper, expected;
    };
    // Operations 0 to 6 are set, add, subtract, multiply, divide, remainder and percent. A product
    // that wraps is caught by its sign: -600000 * 5000 wraps to a positive number although the
    // signs differ, so the lower limit is used and not the upper one.
    const Case cases[] = {
        {5, 9, 0, -999999, 999999, 9},
        {5, 9, 1, -999999, 999999, 14},
        {5, 9, 2, -999999, 999999, -4},
        {600000, 5, 3, 0, 999999, 999999},              // 3000000 clamped
        {-600000, 5000, 3, -999999, 999999, -999999},   // wraps positive, signs differ
        {-600000, -5000, 3, -999999, 999999, 999999},   // wraps negative, same signs
        {7, 2, 4, -999999, 999999, 3},
        {-7, 2, 4, -999999, 999999, -3},
        {-7, 2, 5, -999999, 999999, -1},
        {7, 0, 4, -999999, 999999, 7},                  // divide by 0: unchanged
        {7, 0, 5, -999999, 999999, 7},
        {200, 50, 6, -999999, 999999, 100},
        {7, 3, 7, -999999, 999999, 7},                  // unknown operation
        {7, 3, 0, 10, 20, 10},                          // the result is clamped
        {INT_MIN, -1, 4, INT_MIN, INT_MAX, INT_MIN},    // no overflow trap
        {INT_MIN, -1, 5, INT_MIN, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        int32_t field = c.field;
        ApplyStatusOp(field, c.operand, c.operation, c.lower, c.upper);
        EXPECT_EQ(field, c.expected) << c.field << " op " << c.operation << " " << c.operand;
    }
}

TEST(StatusValues, ApplyStatusOpInNarrowWidths)
{
    int8_t impact = 100;
    // The sum wraps before it is clamped, so adding to a positive value ends at the lower limit.
    ApplyStatusOp(impact, 100, 1, -20, 20);  // 200 wraps to -56 in 8 bits
    EXPECT_EQ(impact, -20);
    int8_t z = 3;
    ApplyStatusOp(z, 260, 0, 0, 7);  // the operand is cut to 8 bits first: 4
    EXPECT_EQ(z, 4);
    int16_t mark = 100;
    // Multiplication differs from addition here: the wrapped sign is noticed, and the upper limit
    // is taken.
    ApplyStatusOp(mark, 1000, 3, 0, 119);  // 100000 wraps to -31072 with the same signs
    EXPECT_EQ(mark, 119);
}

TEST_F(StatusOpsTest, ChangesCharacterAttributesWithinTheirLimits)
{
    struct Case {
        int32_t attribute, operation, operand;
        int32_t expected;
    };
    const Case cases[] = {
        {kAttrDefence, 0, 600000, 600000}, {kAttrCharaId, 0, 300, 44} /* 300 cut to 8 bits */, {kAttrZ, 1, 20, 7},
        {kAttrMark, 0, 500, 119},          {kAttrImpact, 0, -50, -20}, {kAttrImpactResist, 0, 25, 20},
        {kAttrPower, 0, -1000000, -999999}, {kAttrScore, 2, 5, -5},   {kAttrStopEase, 0, 250, 200},
    };
    for (const Case& c : cases) {
        // A fresh character for each case, so that no earlier change is carried into the next
        // result.
        self.Create(1, Walker(), nullptr, 500.0, 500.0, 0);
        cEdCommand command = StatusCommand({{4, c.attribute}, {5, c.operation}, {7, c.operand}});
        OperateStatus(self, command);
        EXPECT_EQ(CharaStatusField(self, c.attribute, 0).Read(), c.expected) << "attribute " << c.attribute;
    }
    // The last case left the stop ease clamped at 200, and the brake derived from it has to follow
    // the clamped value, not the 250 asked for.
    EXPECT_DOUBLE_EQ(self.m_dBrake, PercentToFrameRate(200));
}

TEST_F(StatusOpsTest, MaxHpLowersHpAndADeadTargetIsCheckedAfterTheStep)
{
    self.m_nHp = 80;
    // The parameters left out are 0, which means the running character as subject, operation set
    // and a constant operand.
    cEdCommand setMax = StatusCommand({{4, kAttrMaxHp}, {7, 50}});
    OperateStatus(self, setMax);
    EXPECT_EQ(self.m_Def.m_nHp, 50);
    EXPECT_EQ(self.m_nHp, 50);
    EXPECT_EQ(scene.m_bCheckDeaths, 0);

    self.m_pTarget = &other;
    cEdCommand zeroTarget = StatusCommand({{3, kSubjectTarget}, {4, kAttrMaxHp}, {7, 0}});
    OperateStatus(self, zeroTarget);
    EXPECT_EQ(other.m_nHp, 0);
    // Losing its HP this way does not remove the target at once; the scene gets a flag to look for
    // deaths later.
    EXPECT_EQ(scene.m_bCheckDeaths, 1);
}

TEST_F(StatusOpsTest, HpModesAndGauge)
{
    struct Case {
        int32_t mode, operation, operand, expected;
    };
    // The mode decides what the operand is a share of: 10 % of the maximum 100 adds 10, and 50 %
    // of the current 50 adds 25.
    const Case cases[] = {
        {0, 1, 10, 60},   // plain
        {1, 1, 10, 60},   // 10 % of max 100
        {2, 1, 50, 75},   // 50 % of the current 50
        {0, 0, 500, 100}, // through the HP change: at most max HP
        {0, 2, 80, 0},
        {3, 1, 10, 50},   // unknown mode: unchanged
    };
    for (const Case& c : cases) {
        self.m_nHp = 50;
        // An earlier case may have started the gauge, so it is reset along with the HP.
        self.m_HpGauge = cGauge();
        cEdCommand command =
            StatusCommand({{4, kAttrHp}, {5, c.operation}, {7, c.operand}, {15, c.mode}, {16, 1}});
        OperateStatus(self, command);
        EXPECT_EQ(self.m_nHp, c.expected) << "mode " << c.mode << " op " << c.operation;
    }
    self.m_nHp = 50;
    self.m_HpGauge = cGauge();
    cEdCommand shown = StatusCommand({{4, kAttrHp}, {5, 2}, {7, 10}, {16, 1}});
    OperateStatus(self, shown);
    EXPECT_EQ(self.m_HpGauge.count, 120);
    // Parameter 16 is left at 0 here, so the SP drops to 15 without its gauge starting to count.
    cEdCommand spHidden = StatusCommand({{4, kAttrSp}, {5, 2}, {7, 5}});
    OperateStatus(self, spHidden);
    EXPECT_EQ(self.m_nSp, 15);
    EXPECT_EQ(self.m_SpGauge.count, 0);
}

TEST_F(StatusOpsTest, OperandSources)
{
    self.m_pTarget = &other;
    other.m_Def.m_nDefence = 77;
    SaveData.m_CommonVars[4] = 12;
    scene.m_StageVars[2] = 5;
    other.m_vVar[3] = 9;
    struct Case {
        std::initializer_list<std::pair<int, int32_t>> operand;
        int32_t expected;
    };
    // Parameter 6 picks the source: 0 a constant, 2 an attribute of the subject in parameter 12, 3
    // a variable whose kind and index stand in 10 and 11. An unknown source, variable kind or
    // attribute number reads as 0, and that 0 is still stored.
    const Case cases[] = {
        {{{6, 0}, {7, 41}}, 41},
        {{{6, 3}, {10, 0}, {11, 4}}, 12},
        {{{6, 3}, {10, 1}, {11, 2}}, 5},
        {{{6, 3}, {10, 7}, {11, 2}}, 0},                    // another variable kind reads 0
        {{{6, 2}, {12, kSubjectTarget}, {13, kAttrDefence}}, 77},
        {{{6, 2}, {12, kSubjectTarget}, {13, kAttrVariable}, {11, 3}}, 9},
        {{{6, 2}, {12, kSubjectSystem}, {13, kSysTime}}, 100},
        {{{6, 2}, {12, kSubjectSystem}, {13, 9}}, 0},       // outside the system list
        {{{6, 2}, {12, kSubjectSelf}, {13, 40}}, 0},        // outside the attribute table
        {{{6, 9}, {7, 41}}, 0},                             // another source
    };
    for (const Case& c : cases) {
        cEdCommand command = StatusCommand({{0, 1}, {1, 0}, {2, 1}});
        for (const auto& [index, value] : c.operand)
            command.m_params[static_cast<size_t>(index)] = value;
        // Set to -1 beforehand, so that an expected 0 is known to have been written.
        SaveData.m_CommonVars[1] = -1;
        OperateStatus(self, command);
        EXPECT_EQ(SaveData.m_CommonVars[1], c.expected);
    }
    // 100 is still in m_nTimeLeft, but without a time limit the operand reads 0.
    scene.m_bTimeOff = 1;
    cEdCommand time = StatusCommand({{0, 1}, {2, 1}, {6, 2}, {12, kSubjectSystem}, {13, kSysTime}});
    OperateStatus(self, time);
    EXPECT_EQ(SaveData.m_CommonVars[1], 0);
}

TEST_F(StatusOpsTest, RandomOperandTakesTheBoundsInEitherOrder)
{
    // Called before the operation because it also leaves the generator seeded with 99, so the
    // command draws the same first number.
    const int32_t expected = ExpectedRandom(99, 3, 9);
    cEdCommand command = StatusCommand({{0, 1}, {2, 1}, {6, 1}, {8, 9}, {9, 3}});
    OperateStatus(self, command);
    EXPECT_EQ(SaveData.m_CommonVars[1], expected);
    for (int i = 0; i < 200; ++i) {
        OperateStatus(self, command);
        EXPECT_GE(SaveData.m_CommonVars[1], 3);
        EXPECT_LE(SaveData.m_CommonVars[1], 9);
    }
}

TEST_F(StatusOpsTest, WhatLeavesTheOperationWithoutEffect)
{
    const int32_t defence = self.m_Def.m_nDefence;
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int32_t>> params;
    };
    // An operand whose owner is missing cancels the whole operation, unlike an unknown attribute
    // number, which counts as 0. Sight belongs to heroes alone, so neither reading nor writing it
    // works on this character.
    const Case cases[] = {
        {"no target", {{3, kSubjectTarget}, {4, kAttrDefence}, {7, 5}}},
        {"operand of a missing target", {{4, kAttrDefence}, {6, 2}, {12, kSubjectTarget}, {13, kAttrHp}}},
        {"operand sight of a non-hero", {{4, kAttrDefence}, {6, 2}, {12, kSubjectSelf}, {13, kAttrSight}}},
        {"sight of a non-hero", {{4, kAttrSight}, {7, 5}}},
        {"unknown subject", {{3, 5}, {4, kAttrDefence}, {7, 5}}},
        {"unknown change", {{0, 4}, {4, kAttrDefence}, {7, 5}}},
        {"unknown attribute", {{4, 40}, {7, 5}}},
    };
    for (const Case& c : cases) {
        cEdCommand command = StatusCommand(c.params);
        OperateStatus(self, command);
        EXPECT_EQ(self.m_Def.m_nDefence, defence) << c.what;
        EXPECT_EQ(self.m_Def.m_cSightRange, 0) << c.what;
    }
    self.m_Def.m_cInvincible = 1;
    // Parameter 17 makes the command respect invincibility. Without it the same loss of 10 goes
    // through, although the character is still invincible.
    cEdCommand guarded = StatusCommand({{4, kAttrHp}, {5, 2}, {7, 10}, {17, 1}});
    OperateStatus(self, guarded);
    EXPECT_EQ(self.m_nHp, 100);
    cEdCommand unguarded = StatusCommand({{4, kAttrHp}, {5, 2}, {7, 10}});
    OperateStatus(self, unguarded);
    EXPECT_EQ(self.m_nHp, 90);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(StatusOpsTest, PercentOfTheCurrentValue)
{
    self.m_Def.m_cZ = 6;
    // Parameter 14 turns the operand into a percentage of the current value before the operation
    // is applied: 50 % of 6 is 3, which is then set. The variable below adds 25 % of 40 and so
    // reaches 50.
    cEdCommand z = StatusCommand({{4, kAttrZ}, {7, 50}, {14, 1}});
    OperateStatus(self, z);
    EXPECT_EQ(self.m_Def.m_cZ, 3);

    scene.m_StageVars[7] = 40;
    cEdCommand var = StatusCommand({{0, 1}, {1, 1}, {2, 7}, {5, 1}, {7, 25}, {14, 1}});
    OperateStatus(self, var);
    EXPECT_EQ(scene.m_StageVars[7], 50);

    SaveData.m_nTotalScore = 1000;
    cEdCommand score = StatusCommand({{3, kSubjectSystem}, {4, kSysScore}, {5, 1}, {7, 10}, {14, 1}});
    OperateStatus(self, score);
    EXPECT_EQ(SaveData.m_nTotalScore, 1100);
}

TEST_F(StatusOpsTest, SystemValues)
{
    struct Case {
        int32_t attribute, operation, operand, lives, expected;
    };
    // Time, score and lives have their own upper limits of 999, 999999 and 99. The unlimited count
    // lies outside that range and is left alone by both setting and subtracting, where clamping
    // would turn it into 99.
    const Case cases[] = {
        {kSysTime, 0, 1500, 3, 999},
        {kSysScore, 1, 2000000, 3, 999999},
        {kSysLives, 1, 2, 3, 5},
        {kSysLives, 1, 200, 3, 99},
        {kSysLives, 0, 5, kUnlimitedLives, kUnlimitedLives},
        {kSysLives, 2, 5, kUnlimitedLives, kUnlimitedLives},
    };
    for (const Case& c : cases) {
        SaveData.m_nLives = c.lives;
        cEdCommand command = StatusCommand({{3, kSubjectSystem}, {4, c.attribute}, {5, c.operation}, {7, c.operand}});
        OperateStatus(self, command);
        EXPECT_EQ(SystemStatusField(c.attribute).Read(), c.expected) << "attribute " << c.attribute;
    }
}

TEST_F(StatusOpsTest, HeroSightRangeSetsTheSightRadius)
{
    cHeroObj& hero = Player.front();
    hero.m_Def = Walker();
    cEdCommand command = StatusCommand({{4, kAttrSight}, {7, 3}});
    OperateStatus(hero, command);
    EXPECT_EQ(hero.m_Def.m_cSightRange, 3);
    // The radius follows the range at 16 dots a step, 3 * 16 = 48.
    EXPECT_EQ(hero.m_nSightR, 48);
}

TEST_F(StatusOpsTest, FlowCommandsRunThroughTheHandlerTable)
{
    // ExecCommand finds its function through a table, which has to be filled first.
    InstallCommandHandlers();
    cEdCommand status = StatusCommand({{4, kAttrDefence}, {7, 33}});
    cCommandRun run;
    run.m_lpCommand = &status;
    ExecCommand(self, run);
    EXPECT_EQ(self.m_Def.m_nDefence, 33);

    cEdCommand code;
    code.m_cKind = CMD_CODE;
    // The text reads the defence that the status command has just set to 33, so v4 becomes 34 and
    // the two commands have to run in this order.
    code.m_strText = "v4 = def + 1";
    run.m_lpCommand = &code;
    ExecCommand(self, run);
    EXPECT_EQ(self.m_vVar[4], 34);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(StatusOpsTest, ABadVariableIndexIsReported)
{
    // The fixture has 256 common variables, so index 300 lies outside the list and is reported
    // once through the close hook.
    cEdCommand command = StatusCommand({{0, 1}, {2, 300}, {7, 5}});
    OperateStatus(self, command);
    EXPECT_EQ(closeRequests, 1);
}

}  // namespace
