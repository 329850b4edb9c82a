/*
 * Checks the functions that fill in a new command's defaults and those that decide which dialog
 * controls are usable, without opening a window. The control tests pass the current selections as
 * plain numbers or a small input struct and get back a CtrlRule, which holds enabled states and,
 * separately, forced tick values. ExpectStates reads the first part and Checks copies the second,
 * so a test can tell a control that is merely disabled from one whose tick is also dictated.
 */
#include "commands/CommandRules.h"
#include "commands/CommandRulesMore.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Ids = std::vector<uint16_t>;

// Every id of `on` enabled and every id of `off` disabled by the rule's last word.
void ExpectStates(const CtrlRule& rule, const Ids& on, const Ids& off, const std::string& what)
{
    // Has is asked as well as Enabled, so an id the rule does not mention fails in both lists
    // instead of passing as disabled.
    for (uint16_t id : on)
        EXPECT_TRUE(rule.Has(id) && rule.Enabled(id)) << what << " enables " << id;
    for (uint16_t id : off)
        EXPECT_TRUE(rule.Has(id) && !rule.Enabled(id)) << what << " disables " << id;
}

// Collects the forced ticks into a map, so tests compare the whole set whatever order the rule
// recorded it in; an entry too many fails like a missing one.
std::map<uint16_t, int32_t> Checks(const CtrlRule& rule)
{
    return {rule.check.begin(), rule.check.end()};
}

TEST(CommandRulesMore, NewCommandDefaultsPerKind)
{
    struct Case {
        int32_t kind;
        int8_t parallel;
        std::map<size_t, int32_t> params;  // the others 0
    };
    const Case cases[] = {
        {CMD_MESSAGE, 0, {{5, 1}, {7, 30}, {8, 1}, {14, 1}, {16, 1}}},
        {CMD_WARP, 1, {}},
        {CMD_SET_TARGET, 1, {{4, 1}, {6, 1}}},
        {CMD_STATUS, 1, {{2, 1}, {11, 1}, {16, 1}}},
        {CMD_STATUS2, 1, {}},
        {CMD_GET_ITEM, 1, {{1, 1}}},
        {CMD_CHANGE_GRAPHIC, 1, {{0, 1}, {1, 1}}},
        {CMD_CHANGE_ANIMESET, 1, {}},
        {CMD_ANIME, 1, {{0, 1}}},
        {CMD_EFFECT, 1, {{0, 1}, {6, 100}}},
        {CMD_CHARA_EFFECT, 1, {{0, 1}}},
        {CMD_SCR_EFFECT, 1, {{0, 1}}},
        {CMD_PICTURE, 1, {{0, 1}, {6, 1}, {7, 100}, {9, 10}}},
        {CMD_SCREEN_COLOR, 1, {}},
        {CMD_CHANGE_BACK, 1, {{0, 1}}},
        {CMD_SOUND, 1, {{0, 1}}},
        {CMD_BGM, 1, {{0, 1}}},
        {CMD_CODE, 1, {}},
    };
    for (const Case& c : cases) {
        cEdCommand command;
        command.m_cKind = static_cast<int8_t>(c.kind);
        // Time, text and parameters start out with leftovers, so the expected time of 0 passes
        // only if the function writes it. The 9 used below differs from each parameter value
        // expected in the table.
        command.m_wTime = 7;
        command.m_strText = "old";
        ResizeCommandParams(command);
        for (int32_t& value : command.m_params)
            value = 9;
        SetMoreCommandDefaults(command, c.kind);
        EXPECT_EQ(command.m_wTime, 0) << c.kind;
        EXPECT_EQ(command.m_cParallel, c.parallel) << c.kind;
        EXPECT_EQ(command.m_params.size(), static_cast<size_t>(CommandKindNames[c.kind].value)) << c.kind;
        for (const auto& [index, value] : c.params)
            EXPECT_EQ(command.m_params[index], value) << c.kind << " parameter " << index;
        // Only a message has its text cleared; the other kinds in the table keep "old".
        EXPECT_EQ(command.m_strText.empty(), c.kind == CMD_MESSAGE) << c.kind;
    }
    cEdCommand warp;
    warp.m_cKind = CMD_WARP;
    SetMoreCommandDefaults(warp, CMD_WARP);
    ASSERT_TRUE(warp.m_pMove);
    EXPECT_EQ(warp.m_pMove->m_wDistance, 2);
    EXPECT_EQ(warp.m_pMove->m_bFlipX, 0);
    EXPECT_EQ(warp.m_pMove->m_cAimType, 0);

    cEdCommand jump;
    jump.m_cKind = CMD_JUMP;
    SetMoreCommandDefaults(jump, CMD_JUMP);
    // SetNewCommandDefaults gives a jump time 1, so the 0 here shows that this function does not
    // handle that kind.
    EXPECT_EQ(jump.m_wTime, 0) << "earlier kinds are left alone";
    cEdCommand empty;
    empty.m_cKind = CMD_WARP;
    EnsureWarpRecord(empty);
    EXPECT_TRUE(empty.m_pMove) << "an existing warp gets its record before binding";
}

TEST(CommandRulesMore, PauseDecidesTheParallelFlag)
{
    EXPECT_EQ(ParallelOfPause(1), 0);
    EXPECT_EQ(ParallelOfPause(0), 1);
}

TEST(CommandRulesMore, MessageControls)
{
    // A new message: key wait pauses and fixes "一時停止".
    CtrlRule rule = MessageCtrls({0, 0, 0, 0, 0, 0});
    ExpectStates(rule, {1002, 1235, 1238, 1232, 1040, 1048, 1234, 1233}, {1236, 1115, 1206, 1210, 1456, 1113, 1231, 1458},
                 "new");
    // The disabled 1231 is also ticked by force. In the next case it is just as disabled but
    // forced to 0, a difference that only Checks can show.
    EXPECT_EQ(Checks(rule), (std::map<uint16_t, int32_t>{{1231, 1}}));
    rule = MessageCtrls({0, 1, 1, 7, 1, 1});
    ExpectStates(rule, {1236, 1115, 1206, 1210, 1456, 1458}, {1113, 1231}, "to the stage's end");
    EXPECT_EQ(Checks(rule), (std::map<uint16_t, int32_t>{{1231, 0}}));
    rule = MessageCtrls({0, 1, 0, 8, 2, 0});
    ExpectStates(rule, {1236, 1206, 1456, 1113, 1231}, {1115, 1458}, "timed");
    EXPECT_TRUE(rule.check.empty());
    // First argument 1 overrides the others: of the listed controls only 1458 stays on. That one
    // follows the last argument in all four calls, on for 1 and off for 0.
    rule = MessageCtrls({1, 1, 1, 8, 2, 1});
    ExpectStates(rule, {1458}, {1002, 1235, 1236, 1238, 1234, 1456, 1231, 1115, 1206, 1210, 1040, 1048, 1113, 1232, 1233},
                 "erase");
}

TEST(CommandRulesMore, WarpAndTargetControls)
{
    ExpectStates(WarpCtrls(0, 0), {1128, 1122, 11240}, {1135, 1137, 1388, 1390, 1144, 1145, 1129}, "direction");
    ExpectStates(WarpCtrls(1, 2), {1128, 1122, 11240}, {1129}, "from the target");
    ExpectStates(WarpCtrls(2, 0), {1135, 1137, 1388, 1390, 1144, 1145, 1129}, {1128, 1122, 11240}, "relative");
    // With second argument 1 the controls 1144 and 1145 are unticked as well as disabled, so no
    // old tick stays behind a control that cannot be clicked.
    const CtrlRule absolute = WarpCtrls(2, 1);
    ExpectStates(absolute, {1135, 1129}, {1144, 1145}, "absolute");
    EXPECT_EQ(Checks(absolute), (std::map<uint16_t, int32_t>{{1144, 0}, {1145, 0}}));

    const Ids all = {1391, 1261, 1397, 1395, 1263, 1392, 1393, 1396, 1394};
    ExpectStates(TargetCtrls(0, 0, 1), {}, all, "hero");
    ExpectStates(TargetCtrls(1, 0, 1), {}, all, "itself");
    ExpectStates(TargetCtrls(2, 0, 0), {1391, 1261, 1397, 1395, 1392, 1393, 1396, 1394}, {1263}, "nearest");
    ExpectStates(TargetCtrls(3, 1, 1), {1263, 1397, 1392}, {1391, 1261}, "by id");
}

TEST(CommandRulesMore, EffectPictureAndColourControls)
{
    ExpectStates(EffectCtrls(1, 0), {1232, 1040, 1048, 1208, 1231}, {1206, 1210}, "effect");
    ExpectStates(EffectCtrls(1, 4), {1206, 1210}, {}, "effect at stage coordinates");
    ExpectStates(EffectCtrls(0, 3), {}, {1232, 1206, 1210, 1040, 1048, 1208, 1231}, "erase effects");

    CtrlRule picture = PictureCtrls(1, 0, 0, 0);
    ExpectStates(picture, {1232, 1040, 1048, 1181, 1208, 1233}, {1206, 1210, 1456, 1113, 1231, 1461}, "new picture");
    EXPECT_EQ(Checks(picture), (std::map<uint16_t, int32_t>{{1231, 1}}));
    ExpectStates(PictureCtrls(1, 3, 2, 1), {1206, 1210, 1456, 1113, 1231, 1461}, {}, "timed picture");
    // The last three arguments repeat the timed picture, so the change comes from the first one
    // alone: 1461 stays usable and no tick is forced.
    picture = PictureCtrls(0, 3, 2, 1);
    ExpectStates(picture, {1461}, {1232, 1206, 1210, 1040, 1048, 1181, 1456, 1208, 1233, 1113, 1231}, "erase");
    EXPECT_TRUE(picture.check.empty());

    const CtrlRule restore = ScreenColorCtrls(1, 1);
    ExpectStates(restore, {}, {1245, 1246, 1247, 1251, 1248, 1208}, "restore");
    EXPECT_EQ(Checks(restore), (std::map<uint16_t, int32_t>{{1248, 0}}));
    // While a colour is being set, 1208 goes with the second argument, off for 0 and on for 1;
    // restoring keeps it off even with 1.
    ExpectStates(ScreenColorCtrls(0, 0), {1245, 1246, 1247, 1251, 1248}, {1208}, "colour");
    ExpectStates(ScreenColorCtrls(0, 1), {1208}, {}, "flash");
}

TEST(CommandRulesMore, GraphicChangeRanges)
{
    struct Case {
        int32_t kind;
        bool shift;
        int32_t shiftMax, imageMax;
        bool picker;
    };
    // A switched-off shift still carries a range: kind 0 gives -999 to 999 with shiftOn false.
    // Kind 4 leaves a single image number, as its lower and upper limits are both 1.
    const Case cases[] = {{0, false, 999, 119, true}, {1, true, 19, 119, true}, {2, false, 999, 119, true},
                          {3, false, 999, 119, true}, {4, true, 239, 1, false}};
    for (const Case& c : cases) {
        const GraphicChangeRange range = GraphicChangeRanges(c.kind, 2);
        EXPECT_EQ(range.shiftOn, c.shift) << c.kind;
        EXPECT_EQ(range.shiftMax, c.shiftMax) << c.kind;
        EXPECT_EQ(range.shiftMin, -c.shiftMax) << c.kind;
        EXPECT_EQ(range.imageMin, 1) << c.kind;
        EXPECT_EQ(range.imageMax, c.imageMax) << c.kind;
        EXPECT_EQ(range.pickerOn, c.picker) << c.kind;
    }
}

TEST(CommandRulesMore, StatusOperationControls)
{
    // This input is changed step by step, so each check inherits the earlier settings. leftStatus
    // is a row within the chosen subject's list: row 0 is a variable for subject 0 but the system
    // time for subject 2, so it is set again when the subject changes.
    StatusOpInputs in;  // a new command: own "キャラ変数" = constant
    ExpectStates(StatusOpCtrls(in), {1400, 1401, 1402, 1399, 1403}, {11176, 1405, 1048, 1054, 11178, 1176, 11179, 1051, 1052},
                 "new");
    EXPECT_EQ(StatusLeftVarRows(in), kVarRowsChara);
    ExpectStates(StatusChoiceCtrls(in), {1175}, {11180, 1398}, "character variable");
    in.leftStatus = 1;  // HP
    ExpectStates(StatusChoiceCtrls(in), {11180, 1398}, {1175}, "HP");
    EXPECT_EQ(StatusLeftVarRows(in), kVarRowsNone);
    in.leftStatus = 6;  // Z
    ExpectStates(StatusChoiceCtrls(in), {}, {1175, 11180, 1398}, "Z");
    EXPECT_EQ(StatusOf(0, 6)->nOperandMin, -8);
    EXPECT_EQ(StatusOf(0, 6)->nOperandMax, 8);
    in.leftSubject = 2;
    in.leftStatus = 0;  // system time
    ExpectStates(StatusOpCtrls(in), {}, {1399, 1402, 1405}, "system");
    EXPECT_EQ(StatusOf(2, 0)->nOperandMax, 999);
    EXPECT_EQ(StatusOf(2, 1)->nOperandMin, -480);
    // A row past the list yields null, so callers must test the result before reading a range from
    // it.
    EXPECT_EQ(StatusOf(2, 5), nullptr);

    StatusOpInputs right;
    right.rightKind = 3;
    right.rightVarKind = 1;
    ExpectStates(StatusOpCtrls(right), {11179, 1051, 1052}, {1403, 1048, 1054, 11178, 1176}, "stage variable");
    EXPECT_EQ(StatusRightVarRows(right), kVarRowsStage);
    // rightVarKind is still 1, yet the rows are those of a character: the variable kind counts for
    // right kind 3 but not for 2.
    right.rightKind = 2;
    ExpectStates(StatusOpCtrls(right), {11178, 1176, 1051}, {1052, 11179}, "right status");
    EXPECT_EQ(StatusRightVarRows(right), kVarRowsChara);
    right.rightKind = 1;
    ExpectStates(StatusOpCtrls(right), {1048, 1054}, {1403, 1051}, "random");

    StatusOpInputs variable;
    variable.leftKind = 1;
    variable.leftVarKind = 0;
    ExpectStates(StatusOpCtrls(variable), {11176, 1402, 1405}, {1400, 1401, 1399}, "common variable");
    EXPECT_EQ(StatusLeftVarRows(variable), kVarRowsCommon);
    const CtrlRule choice = StatusChoiceCtrls(variable);
    ExpectStates(choice, {}, {1398, 11180}, "variable");
    // Absent is not the same as disabled: the rule gives no instruction for 1175 here.
    EXPECT_FALSE(choice.Has(1175));
}

TEST(CommandRulesMore, StateTables)
{
    // The lower bound belongs to the row and is not always 0: row 5 starts at 1, row 3 at 0. Rows
    // beyond a subject's list give null, as with StatusOf.
    const StateDescriptor* giant = StateOf(0, 5);
    ASSERT_TRUE(giant);
    EXPECT_EQ(giant->nMin, 1);
    EXPECT_EQ(giant->options.size(), 10u);
    EXPECT_EQ(StateOf(0, 3)->nMin, 0);
    EXPECT_EQ(StateOf(2, 1)->options.size(), 2u);
    EXPECT_EQ(StateOf(2, 2), nullptr);
    EXPECT_EQ(StateOf(1, 7), nullptr);
}

}  // namespace
