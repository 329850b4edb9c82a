/*
 * Covers the functions behind the movement, jump, turn and wait commands: starting values, length
 * of the parameter list, the distance-to-speed ratio and the enabling of controls. DeriveMoveCtrls
 * takes the dialog's selections in one MoveCtrlInputs and returns the enable list together with
 * the ratio text and a flag to clear the flips. The tests change a few inputs at a time and look
 * up control ids in the map that Enabled builds.
 */
#include "commands/CommandRules.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A later entry for an id overwrites an earlier one, so the map holds the rule's last word.
// Looking up an absent id with [] yields false, so EXPECT_FALSE in these tests accepts an
// unmentioned id as well as a disabled one.
std::map<uint16_t, bool> Enabled(const MoveCtrlState& state)
{
    std::map<uint16_t, bool> out;
    for (const auto& [id, on] : state.enable)
        out[id] = on;
    return out;
}

TEST(CommandRules, NewCommandDefaultsPerKind)
{
    struct Case {
        int32_t kind;
        int16_t time;
        int8_t parallel;
        std::vector<int32_t> params;
        bool move;
    };
    const Case cases[] = {
        {CMD_WAIT, 1, 0, {}, false},         {CMD_MOVE_STRAIGHT, 1, 0, {}, true}, {CMD_MOVE_DISABLE, 1, 0, {}, true},
        {CMD_TURN, 1, 0, {5}, false},        {CMD_JUMP, 1, 1, {0, 100, 7, 0, 4}, false},
    };
    for (const Case& c : cases) {
        cEdCommand command;
        command.m_cKind = static_cast<int8_t>(c.kind);
        ResizeCommandParams(command);
        SetNewCommandDefaults(command, c.kind);
        EXPECT_EQ(command.m_wTime, c.time) << c.kind;
        EXPECT_EQ(command.m_cParallel, c.parallel) << c.kind;
        EXPECT_EQ(std::vector<int32_t>(command.m_params.begin(), command.m_params.end()), c.params) << c.kind;
        EXPECT_EQ(command.m_pMove != nullptr, c.move) << c.kind;
    }
    cEdCommand straight;
    SetNewCommandDefaults(straight, CMD_MOVE_STRAIGHT);
    const cEdMove& m = *straight.m_pMove;
    EXPECT_EQ(m.m_wSpeed, 10);
    EXPECT_EQ(m.m_wMaxSpeed, 200);
    EXPECT_EQ(m.m_cDirection, 0);
    // Six 0-or-1 flags are added up, so 6 means that each of them is on by default.
    EXPECT_EQ(m.m_bTargetXOn + m.m_bTargetYOn + m.m_bUntilTarget + m.m_bFlipX + m.m_bMirrorAngle + m.m_bReverseOnTurn, 6);
    EXPECT_EQ(m.m_dTurnFactor, 1.0);
    cEdCommand circle;
    SetNewCommandDefaults(circle, CMD_MOVE_CIRCLE);
    EXPECT_EQ(circle.m_pMove->m_cTimingType, 1);
    EXPECT_EQ(circle.m_pMove->m_wSpeed, 20);
    EXPECT_EQ(circle.m_pMove->m_wAngle, 0);
    EXPECT_EQ(circle.m_pMove->m_wDistance, 360);
    EXPECT_EQ(circle.m_pMove->m_wRadius, 6);
    EXPECT_EQ(circle.m_pMove->m_wMaxSpeed, 0);
}

TEST(CommandRules, ParameterListFollowsTheKindOfItsTable)
{
    struct Case {
        int8_t table;
        int8_t kind;
        std::vector<int32_t> before;
        std::vector<int32_t> after;
    };
    // Table and kind together decide the length. Values that fit keep their place, and a kind
    // beyond the table empties the list instead of keeping what was there.
    const Case cases[] = {
        {0, CMD_JUMP, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5}},  // extra values dropped
        {0, CMD_JUMP, {9}, {9, 0, 0, 0, 0}},                    // padded with zeros
        {0, CMD_WAIT, {1, 2}, {}},
        {1, 1, {}, {0, 0}},   // item flow change: two
        {1, 3, {}, {0}},      // item kind 3 is the game wait: one
        {0, 99, {1}, {}},     // outside the table
    };
    for (const Case& c : cases) {
        cEdCommand command;
        command.m_cTable = c.table;
        command.m_cKind = c.kind;
        command.m_params.assign(c.before.begin(), c.before.end());
        ResizeCommandParams(command);
        EXPECT_EQ(std::vector<int32_t>(command.m_params.begin(), command.m_params.end()), c.after)
            << int(c.table) << "/" << int(c.kind);
    }
}

TEST(CommandRules, ExistingMovementWithoutRecordGetsOne)
{
    cEdCommand command;
    command.m_cKind = CMD_MOVE_HOMING;
    // The missing record is filled with the new-command defaults, speed 10 among them, while a
    // kind without movement stays without one.
    EnsureMoveRecord(command);
    ASSERT_TRUE(command.m_pMove);
    EXPECT_EQ(command.m_pMove->m_wSpeed, 10);
    cEdCommand wait;
    wait.m_cKind = CMD_WAIT;
    EnsureMoveRecord(wait);
    EXPECT_FALSE(wait.m_pMove);
}

TEST(CommandRules, DistanceBySpeedRatio)
{
    struct Case {
        int32_t distance, unit, speed;
        double ratio;
        bool accepted;
    };
    // Unit 0 counts 16 dots and unit 1 a single one: 2 in unit 0 at speed 160 gives 2 * 16 / 160 =
    // 0.2, and 1 at speed -10 gives -1.6. Speed 0 yields 0 instead of dividing. Acceptance ignores
    // the sign, and these rows fit a limit of 0.1: both 0.1 and -0.1 pass, 1/11 (about 0.091) does
    // not.
    const Case cases[] = {
        {2, 0, 160, 0.2, true},   {1, 1, 11, 1.0 / 11, false}, {1, 0, -10, -1.6, true},
        {5, 0, 0, 0.0, false},    {1, 1, 10, 0.1, true},       {1, 1, -10, -0.1, true},
    };
    for (const Case& c : cases) {
        const double ratio = MoveRatio(c.distance, c.unit, c.speed);
        EXPECT_DOUBLE_EQ(ratio, c.ratio);
        EXPECT_EQ(MoveRatioAccepted(ratio), c.accepted) << c.distance << " " << c.unit << " " << c.speed;
    }
    EXPECT_NE(MoveRatioText(0.0).find("0.00 ("), std::string::npos);
    EXPECT_EQ(MoveRatioText(0.2).rfind("\x8B\x97\x97\xA3(dot)", 0), 0u);
}

TEST(CommandRules, StraightMovementEnabling)
{
    MoveCtrlInputs in;
    in.kind = CMD_MOVE_STRAIGHT;
    in.targetXOn = 1;
    auto byDirection = Enabled(DeriveMoveCtrls(in));
    EXPECT_TRUE(byDirection[1128] && byDirection[1398] && byDirection[1150]);
    for (uint16_t id : {1129, 1397, 1149, 1135, 1137, 1388, 1390, 1144, 1145, 1146, 1147})
        EXPECT_FALSE(byDirection[id]) << id;
    in.direction = 12;  // input direction
    EXPECT_FALSE(Enabled(DeriveMoveCtrls(in))[1150]);

    // The direction is still 12 from the step above, yet 1150 is expected on again: that value
    // counts only while aimType is 0.
    in.aimType = 1;
    in.targetType = 0;
    MoveCtrlState relative = DeriveMoveCtrls(in);
    auto target = Enabled(relative);
    EXPECT_FALSE(relative.clearFlips);
    EXPECT_FALSE(target[1128] || target[1398]);
    EXPECT_TRUE(target[1135] && target[1137] && target[1144] && target[1150] && target[1146]);
    EXPECT_FALSE(target[1388] || target[1390] || target[1145]) << "target Y off";
    for (int32_t type : {2, 3}) {
        in.targetType = type;
        MoveCtrlState fixed = DeriveMoveCtrls(in);
        EXPECT_TRUE(fixed.clearFlips);
        EXPECT_FALSE(Enabled(fixed)[1144]);
    }
}

TEST(CommandRules, TimeSpeedDistanceInertiaAndAnimation)
{
    struct Case {
        int32_t kind, timing;
        std::vector<uint16_t> on, off;
        bool ratio;
    };
    // In the first three rows each timing type turns one of three groups of controls off, and only
    // type 2 shows the ratio. The circle rows have two groups taking turns and show no ratio in
    // either type.
    const Case cases[] = {
        {CMD_MOVE_STRAIGHT, 0, {1113, 1115, 1118, 1120}, {1122, 11240, 1131}, false},
        {CMD_MOVE_GROUND_TURN, 1, {1113, 1115, 1122, 11240, 1131}, {1118, 1120}, false},
        {CMD_MOVE_HOMING, 2, {1118, 1120, 1122, 11240, 1131}, {1113, 1115}, true},
        {CMD_MOVE_CIRCLE, 0, {1113, 1115}, {1118, 1120}, false},
        {CMD_MOVE_CIRCLE, 1, {1118, 1120}, {1113, 1115}, false},
    };
    for (const Case& c : cases) {
        MoveCtrlInputs in;
        in.kind = c.kind;
        in.timingType = c.timing;
        // Distance and speed feed the ratio text: 2 * 16 / 160 = 0.20, which is looked for in the
        // row that shows it.
        in.distance = 2;
        in.speed = 160;
        MoveCtrlState state = DeriveMoveCtrls(in);
        auto enabled = Enabled(state);
        for (uint16_t id : c.on)
            EXPECT_TRUE(enabled[id]) << c.kind << " " << id;
        for (uint16_t id : c.off)
            EXPECT_FALSE(enabled[id]) << c.kind << " " << id;
        EXPECT_EQ(state.ratioShown, c.ratio);
        EXPECT_FALSE(enabled[1263]) << "animation only with the move animation switched off";
        if (c.ratio) {
            EXPECT_NE(state.ratioText.find("0.20"), std::string::npos);
        }
    }
    MoveCtrlInputs in;
    in.kind = CMD_MOVE_CHARGE;
    in.inertia = 1;
    in.noMoveAnime = 1;
    auto enabled = Enabled(DeriveMoveCtrls(in));
    EXPECT_TRUE(enabled[1139] && enabled[1141] && enabled[1263]);
    // Inertia and the animation switch are still set, but a kind that is not a movement yields an
    // empty list.
    in.kind = CMD_WAIT;
    EXPECT_TRUE(DeriveMoveCtrls(in).enable.empty());
}

TEST(CommandRules, JumpTypeEnabling)
{
    EXPECT_EQ(JumpExtraEnabled(0), 0);
    EXPECT_EQ(JumpExtraEnabled(1), 0);
    EXPECT_EQ(JumpExtraEnabled(2), 1);
    // The answer has three values: 0 for off, 1 for on and -1 for neither. As -1 counts as true in
    // a condition, callers must compare it and not use it as a bool.
    EXPECT_EQ(JumpExtraEnabled(3), -1);
}

}  // namespace
