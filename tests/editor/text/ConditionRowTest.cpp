/*
 * Checks the rows that describe a flow's conditions, its key conditions and the flow itself.
 * Condition rows go through the fixture, which supplies variable names and tells whose definition
 * is being edited; key and flow rows need no such context and use plain tests. Condition, KeyCond
 * and Pressed build the inputs, and GuardCounter shows how many reads fell outside a list. Spaces
 * count in the expected rows, since blank names and trailing separators are part of the format.
 */
#include "text/ConditionRow.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class ConditionRowTest : public ::testing::Test {
protected:
    ConditionRowTest()
    {
        commonVars.resize(4);
        commonVars[3].m_strName = "gold";
        stageVars.resize(3);
        stageVars[2].m_strName = "door";
    }

    std::string Row(const cEdCondition& condition, int32_t self = 1)
    {
        // self decides how subject 0 is called: 0 gives 主人公 and 1 gives 自分, on both sides of a
        // comparison.
        const ConditionRowContext context{self, commonVars, stageVars};
        std::string text = "stale";
        FormatConditionRow(text, 0, condition, context);
        return U(text);
    }

    GValInfoList commonVars;
    GValInfoList stageVars;
};

// Fields that set leaves alone keep their defaults, so rows without a value or comparison read "0
// である".
cEdCondition Condition(int kind, const std::function<void(cEdCondition&)>& set)
{
    cEdCondition condition;
    condition.m_cKind = static_cast<int8_t>(kind);
    set(condition);
    return condition;
}

TEST_F(ConditionRowTest, RowsOfEveryKind)
{
    // In kind 4 the left side is a status or a variable, and the right side is a constant, range,
    // status or variable for m_cRightOperandKind 0 to 3; operand kinds beyond these add nothing to
    // the row. Status index 0 is a character variable, numbered by m_wLeftNumber or
    // m_wRightNumber. Kind 5 reuses m_wLeftNumber as the state's value, where giant counts from 1,
    // so 1 gives しない and 0 a blank. Kind 6 has no name for subject 2, which leaves two spaces
    // before が.
    struct Case {
        const char* what;
        cEdCondition condition;
        const char* row;
    } cases[] = {
        {"common variable", Condition(1, [](cEdCondition& c) { c.m_wLeftNumber = 3; c.m_nValue = 10; c.m_cComparison = 2; }),
         "コモン変数条件 ： 「003 gold」 が 10 以上"},
        {"stage variable", Condition(2, [](cEdCondition& c) { c.m_wLeftNumber = 2; c.m_nValue = -1; c.m_cComparison = 5; }),
         "ステージ変数条件 ： 「002 door」 が -1 より下"},
        {"character variable", Condition(3, [](cEdCondition& c) { c.m_wLeftNumber = 1; c.m_nValue = 5; }),
         "キャラ変数条件 ： キャラ変数 「1 キャラ変数-1」が 5 である"},
        {"character variable 0", Condition(3, [](cEdCondition& c) { c.m_wLeftNumber = 0; }),
         "キャラ変数条件 ： キャラ変数 「」が 0 である"},
        {"status in percent",
         Condition(4, [](cEdCondition& c) { c.m_cLeftIndex = 1; c.m_nValue = 50; c.m_bPercent = 1; c.m_cComparison = 3; }),
         "ステータス条件 ： 自分 の HP が 50% 以下"},
        {"own character variable against a range",
         Condition(4, [](cEdCondition& c) { c.m_wLeftNumber = 2; c.m_cRightOperandKind = 1; c.m_nRandomMin = 1; c.m_nRandomMax = 5; }),
         "ステータス条件 ： 自分 の 「2 キャラ変数-2」 が 1～5 である"},
        {"system value against a target status",
         Condition(4, [](cEdCondition& c) { c.m_cSubject = 2; c.m_cLeftIndex = 3; c.m_cRightOperandKind = 2; c.m_cRightSubject = 1; c.m_cRightIndex = 2; c.m_cComparison = 1; }),
         "ステータス条件 ： スコア が ターゲット の SP でない"},
        {"stage variable against a character variable in percent",
         Condition(4, [](cEdCondition& c) { c.m_cLeftOperandKind = 1; c.m_cLeftVariableKind = 1; c.m_wLeftNumber = 2; c.m_cRightOperandKind = 2; c.m_wRightNumber = 8; c.m_bPercent = 1; }),
         "ステータス条件 ： 「002 door」が 自分 の 「8 キャラ変数-8」% である"},
        {"status against a system value and a variable",
         Condition(4, [](cEdCondition& c) { c.m_cLeftIndex = 14; c.m_cRightOperandKind = 2; c.m_cRightSubject = 2; c.m_cRightIndex = 0; }),
         "ステータス条件 ： 自分 の 倒したら獲得するスコア が 時間 である"},
        {"against a common variable",
         Condition(4, [](cEdCondition& c) { c.m_cSubject = 1; c.m_cLeftIndex = 6; c.m_cRightOperandKind = 3; c.m_wRightNumber = 3; }),
         "ステータス条件 ： ターゲット の Z座標 が 「003 gold」 である"},
        {"operand kinds outside", Condition(4, [](cEdCondition& c) { c.m_cLeftOperandKind = 2; c.m_cRightOperandKind = 4; }),
         "ステータス条件 ： である"},
        {"state", Condition(5, [](cEdCondition& c) { c.m_cLeftIndex = 3; c.m_wLeftNumber = 2; }),
         "ステータス条件2 ： 自分 の 飛行 が ON (ブロックに当たる) である"},
        {"giant counts from 1", Condition(5, [](cEdCondition& c) { c.m_cLeftIndex = 5; c.m_wLeftNumber = 1; c.m_cComparison = 1; }),
         "ステータス条件2 ： 自分 の 巨大化 が しない でない"},
        {"giant 0 names nothing", Condition(5, [](cEdCondition& c) { c.m_cLeftIndex = 5; c.m_wLeftNumber = 0; }),
         "ステータス条件2 ： 自分 の 巨大化 が  である"},
        {"scroll", Condition(5, [](cEdCondition& c) { c.m_cSubject = 2; c.m_cLeftIndex = 0; c.m_wLeftNumber = 1; }),
         "ステータス条件2 ： 横スクロール が オートスクロール である"},
        {"state outside", Condition(5, [](cEdCondition& c) { c.m_cLeftIndex = 8; c.m_wLeftNumber = 1; }),
         "ステータス条件2 ： 自分 の  が  である"},
        {"position", Condition(6, [](cEdCondition& c) { c.m_cSubject = 1; c.m_cLeftIndex = 1; c.m_cComparison = 1; }),
         "ステータス条件3 ： ターゲット が 右向き でないなら"},
        {"position of the system", Condition(6, [](cEdCondition& c) { c.m_cSubject = 2; c.m_cLeftIndex = 3; }),
         "ステータス条件3 ：  が 画面内にいる なら"},
        {"distance", Condition(7, [](cEdCondition& c) { c.m_cDistanceAxis = 1; c.m_nValue = 10; c.m_cComparison = 1; }),
         "距離条件 ： 主人公 が 前 10 外"},
        {"kind 0", Condition(0, [](cEdCondition&) {}), ""},
        {"kind 8", Condition(8, [](cEdCondition&) {}), ""},
        {"negative kind", Condition(-1, [](cEdCondition&) {}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Row(c.condition), c.row) << c.what;
}

TEST_F(ConditionRowTest, SubjectNamesFollowTheEditedDefinition)
{
    const cEdCondition status = Condition(4, [](cEdCondition& c) { c.m_cLeftIndex = 2; c.m_cRightOperandKind = 2; c.m_cRightSubject = 0; c.m_cRightIndex = 1; });
    EXPECT_EQ(Row(status, 1), "ステータス条件 ： 自分 の SP が 自分 の HP である");
    EXPECT_EQ(Row(status, 0), "ステータス条件 ： 主人公 の SP が 主人公 の HP である");
    const cEdCondition position = Condition(6, [](cEdCondition&) {});
    EXPECT_EQ(Row(position, 0), "ステータス条件3 ： 主人公 が 左向き なら");
}

TEST_F(ConditionRowTest, VariableNamesAreGuarded)
{
    GuardCounter guards;
    // The list has four names, so number 12 is out of range: the row keeps the number, leaves the
    // name blank and reports one guarded read.
    EXPECT_EQ(Row(Condition(1, [](cEdCondition& c) { c.m_wLeftNumber = 12; })), "コモン変数条件 ： 「012 」 が 0 である");
    EXPECT_EQ(guards.Count(), 1);
}

cEdKeyCond KeyCond(std::vector<uint8_t> states, int16_t from, int16_t to, uint8_t unlimited, int8_t judge)
{
    cEdKeyCond keyCond;
    keyCond.m_keyStates.assign(states.begin(), states.end());
    keyCond.m_wHeldMin = from;
    keyCond.m_wHeldMax = to;
    keyCond.m_bUnlimited = unlimited;
    keyCond.m_cJudge = judge;
    return keyCond;
}

// Gives all 19 keys the state in other, then marks the listed ones as pressed with 1. The indexing
// is unchecked, so keys must lie between 0 and 18.
std::vector<uint8_t> Pressed(std::initializer_list<int> keys, int8_t other = 0)
{
    std::vector<uint8_t> states(19, static_cast<uint8_t>(other));
    for (int key : keys)
        states[static_cast<size_t>(key)] = 1;
    return states;
}

TEST(KeyCondRowTest, HeldTimeAndPressedKeysWithTheJudgementMark)
{
    // Only state 1 is listed, so keys in state 2 do not appear. The judgement mark stands between
    // keys, " + " for 0 and " / " for 2, so a single key shows none, and judgement 3 leaves a
    // blank between ↓ and X. The unlimited flag replaces the upper time, turning 3 to 9 into 3～∞;
    // other times are written as they are, even -1.
    struct Case {
        const char* what;
        cEdKeyCond keyCond;
        const char* row;
    } cases[] = {
        {"two keys, all", KeyCond(Pressed({1, 11}), 3, 9, 1, 0), "1～∞ ： ← + Z "},
        {"one key, one or more", KeyCond(Pressed({2}), 5, 20, 0, 1), "5～20 ： → "},
        {"three keys, only one", KeyCond(Pressed({0, 9, 18}), 1, 1, 0, 2), "1～1 ： 方n / 方向 / F "},
        {"every direction", KeyCond(Pressed({5, 6, 7, 8, 10}), 1, 2, 0, 0), "1～2 ： ←↑ + ←↓ + →↑ + →↓ + アn "},
        {"released keys are not listed", KeyCond(Pressed({3}, 2), 1, 2, 0, 0), "1～2 ： ↑ "},
        {"no key", KeyCond(Pressed({}), 5, 20, 0, 0), "5～20 ： "},
        {"judgement outside", KeyCond(Pressed({4, 12}), -1, 999, 0, 3), "-1～999 ： ↓  X"},
    };
    for (const Case& c : cases) {
        std::string text = "stale";
        FormatKeyCondRow(text, 0, c.keyCond);
        EXPECT_EQ(U(text), c.row) << c.what;
    }
}

TEST(KeyCondRowTest, ShortKeyListReadsGuardedAndLongListIgnoresTheRest)
{
    {
        GuardCounter guards;
        std::string text;
        // Three states are given and 19 are read, which makes 19 - 3 = 16 guarded reads. The
        // missing keys count as not pressed.
        FormatKeyCondRow(text, 0, KeyCond({0, 1, 0}, 1, 2, 0, 0));
        EXPECT_EQ(U(text), "1～2 ： ← ");
        EXPECT_EQ(guards.Count(), 16);
    }
    {
        GuardCounter guards;
        std::vector<uint8_t> states = Pressed({13});
        // The six extra states are all 1, so they would add keys to the row if anything past the
        // nineteenth were read.
        states.resize(25, 1);
        std::string text;
        FormatKeyCondRow(text, 0, KeyCond(states, 1, 2, 0, 1));
        EXPECT_EQ(U(text), "1～2 ： C ");
        EXPECT_EQ(guards.Count(), 0);
    }
}

// Group and ID number letters from 1, in lower case for the group and upper case for the ID: 1 is
// "a" and 26 is "Z". 0 shows "-", and values outside the alphabet, such as 27 or -1, leave a blank
// but keep both spaces.
TEST(FlowRowTest, CommandCountGroupAndId)
{
    cEdFlow flow;
    std::string text;
    FormatFlowRow(text, 0, flow);
    EXPECT_EQ(U(text), "×0 - -");
    flow.m_commands.resize(2);
    flow.m_cGroup = 1;
    flow.m_cId = 26;
    // text still holds the previous row, so this also checks that the formatter replaces it rather
    // than appending.
    FormatFlowRow(text, 3, flow);
    EXPECT_EQ(U(text), "×2 a Z");
    flow.m_cGroup = 27;
    flow.m_cId = -1;
    FormatFlowRow(text, 3, flow);
    EXPECT_EQ(U(text), "×2  ");
}

} // namespace
