/*
 * Pins down what the code checker computes from a statement and which error boxes it raises. The
 * tests feed texts to a Recorder, whose hooks hand out prepared random draws and collect the
 * messages, and compare the pass result, the value or the boxes; only the last one takes the
 * editor's own hooks. Syntax, arithmetic and rand come first, then the bounds on nesting, on the
 * number of boxes and on length.
 */
#include "text/CodeCheck.h"

#include "data/CommandKinds.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <vector>

namespace {

// Hooks that draw from a list (then 0) and record the boxes in UTF-8.
struct Recorder {
    std::deque<int32_t> draws;
    std::vector<std::string> boxes;
    int drawn = 0;
    // The hooks capture this, so a Recorder must stay where it was built: a copy's hooks would
    // still draw from and write to the original.
    CodeCheckHooks hooks{[this] {
                             ++drawn;
                             if (draws.empty())
                                 return 0;
                             const int32_t r = draws.front();
                             draws.pop_front();
                             return r;
                         },
                         [this](const std::string& message) { boxes.push_back(U(message)); }};

    int Check(const std::string& text) { return CheckCodeExpression(text, 0, hooks); }
    int32_t Eval(const std::string& text)
    {
        // The evaluator is run directly to get at the value, since Check() only tells whether the
        // statement passes.
        cCodeCheck check(hooks);
        return check.EvalCodeExpression(text, 0);
    }
};

struct CheckCase {
    const char* statement;
    std::vector<std::string> boxes;  // none: the statement passes
};

TEST(CodeCheckTest, StatementsPassOrShowTheirErrors)
{
    // Blanks separate the words: "hp = hp + 10" passes, while "hp=hp+10" is looked up as one
    // unknown constant, and a tab does not separate either. Empty text, two values in a row and an
    // empty first argument of rand are accepted. A division error quotes the computed operands, so
    // "10 / (3 - 3)" is reported as (10 / 0).
    const CheckCase cases[] = {
        {"hp = hp + 10", {}},
        {"sys.time = tg.v3", {}},
        {"C5 = rand(0,5)", {}},
        {"my.v1 = (tg.hp + 3) * 2", {}},
        {"2 * (3 + 4)", {}},
        {"C5 = rand( 0 , 5 )", {}},
        {"Cabc = 1", {}},
        {"rand(,1,2)", {}},
        {"rand(10,1)", {}},
        {"-5 + +3", {}},
        {"3 4", {}},
        {"", {}},
        {"   ", {}},
        {"my.tg.hp = 1", {}},
        {"hp=hp+10", {"定数 \"hp=hp+10\" が認識できません！"}},
        {"2*(3)", {"定数 \"2*(3)\" が認識できません！"}},
        {"1+rand(1,2)", {"定数 \"1+rand(1,2)\" が認識できません！"}},
        {"hp\t= 1", {"定数 \"hp\t=\" が認識できません！"}},
        {"x = 1", {"定数 \"x\" が認識できません！"}},
        {"rand", {"定数 \"rand\" が認識できません！"}},
        {"(1 + 2", {"\")\"が見つかりません！"}},
        {"rand(1,2", {"関数 rand で\")\"が見つかりません！"}},
        {"rand(5)", {"関数 rand の引数が不正です！"}},
        {"rand()", {"関数 rand の引数が不正です！"}},
        {"rand(1,2,3)", {"関数 rand の引数が不正です！"}},
        {"foo.hp = 1", {"オブジェクト \"foo.\" が認識できません！"}},
        {"1.5", {"オブジェクト \"1.\" が認識できません！"}},
        {"10 / 0", {"0除算が行われました！(10 / 0)"}},
        {"10 / (3 - 3)", {"0除算が行われました！(10 / 0)"}},
        {"10 % 0", {"0除算が行われました！(10 % 0)"}},
        {"+ 3", {"演算子 \"+\" の使い方が不正です！"}},
        {"3 +", {"演算子 \"+\" の使い方が不正です！"}},
        {"3 + * 4", {"演算子 \"*\" の使い方が不正です！"}},
        {"5 = 3", {"演算子 \"=\" の使い方が不正です！"}},
        {"hp = sp = 3", {"演算子 \"=\" の使い方が不正です！"}},
        // Errors inside go on outwards: both groups report.
        {"(1 / 0) + (x)", {"0除算が行われました！(1 / 0)", "定数 \"x\" が認識できません！"}},
        {"rand(1 / 0, y)", {"0除算が行われました！(1 / 0)", "定数 \"y\" が認識できません！"}},
    };
    for (const CheckCase& c : cases) {
        Recorder recorder;
        const int passed = recorder.Check(S(c.statement));
        EXPECT_EQ(passed, c.boxes.empty() ? 1 : 0) << c.statement;
        EXPECT_EQ(recorder.boxes, c.boxes) << c.statement;
    }
}

TEST(CodeCheckTest, OperatorLevelsAndLeftToRightOrder)
{
    // Equal levels go from left to right: "8 / 4 / 2" is (8 / 4) / 2 = 1, not 8 / (4 / 2) = 4.
    // Division truncates towards zero, so -7 / 2 is -3 with remainder -1. An assignment yields the
    // value after clamping: hp does not go below 0 and C1 stays within 999999 either way. Of two
    // values in a row the last one counts.
    const std::pair<const char*, int32_t> cases[] = {
        {"1 + 2 * 3", 7},  {"8 / 4 / 2", 1},     {"2 * (3 + 4)", 14}, {"7 % 4 - 1", 2},  {"-7 / 2", -3},
        {"-7 % 2", -1},    {"10 - 2 - 3", 5},    {"3 4", 4},          {"((2))", 2},      {"()", 0},
        {"hp = -5", 0},    {"C1 = 2000000", 999999}, {"C1 = -2000000", -999999}, {"hp = 2 + 3", 5},
    };
    for (const auto& [statement, value] : cases) {
        Recorder recorder;
        EXPECT_EQ(recorder.Eval(statement), value) << statement;
        EXPECT_TRUE(recorder.boxes.empty()) << statement;
    }
}

TEST(CodeCheckTest, RandDrawsPerCallWithinItsOrderedRange)
{
    // The result is the lower bound plus the draw modulo the number of values. For rand(1,10) a
    // draw of 32767 gives 32767 % 10 + 1 = 8. Reversed bounds are put in order, so rand(10,1) with
    // 12 gives 12 % 10 + 1 = 3. In the nested case the inner call gives 4, and the outer one has
    // 17 values from 4 to 20: 6 % 17 + 4 = 10.
    struct Case {
        const char* statement;
        std::deque<int32_t> draws;
        int32_t value;
    } cases[] = {
        {"rand(1,10)", {0}, 1},          {"rand(1,10)", {32767}, 8},   {"rand(10,1)", {12}, 3},
        {"rand(-3,3)", {6}, 3},          {"rand(5,5)", {32767}, 5},    {"rand(0,5) + rand(0,5)", {1, 2}, 3},
        {"rand(rand(0,9),20)", {4, 6}, 10},
    };
    for (Case& c : cases) {
        Recorder recorder;
        recorder.draws = c.draws;
        EXPECT_EQ(recorder.Eval(c.statement), c.value) << c.statement;
        // An empty queue shows that the calls took their draws, even rand(5,5), where the range
        // leaves no choice.
        EXPECT_TRUE(recorder.draws.empty()) << c.statement;
    }
}

TEST(CodeCheckTest, DivisionByADrawnZeroFailsOnlyWhenZeroIsDrawn)
{
    // The check evaluates with real draws, so the same statement fails or passes by chance: a draw
    // of 0 makes rand(0,1) zero, a draw of 1 makes it one.
    Recorder zero;
    zero.draws = {0};
    EXPECT_EQ(zero.Check("10 / rand(0,1)"), 0);
    EXPECT_EQ(zero.boxes, (std::vector<std::string>{"0除算が行われました！(10 / 0)"}));
    Recorder one;
    one.draws = {1};
    EXPECT_EQ(one.Check("10 / rand(0,1)"), 1);
}

TEST(CodeCheckTest, VariablesAndStatusesNeverMakeAnOrdinaryDivisorZero)
{
    // A divisor here would be 0 if C2 were read as 0, hp as 1, S3 as -1, or either of tg.hp and
    // my.sp as 0. A pass therefore rules out each of these as the value the checker assumes.
    const char* statements[] = {"C1 = 100 / C2", "hp = 10 / (hp - 1)", "C1 = C2 % (S3 + 1)", "sys.score = 5 / (tg.hp * my.sp)"};
    for (const char* statement : statements) {
        Recorder recorder;
        EXPECT_EQ(recorder.Check(statement), 1) << statement;
    }
}

TEST(CodeCheckTest, ArithmeticWrapsAt32BitsWithoutTrapping)
{
    // Results keep their low 32 bits: 65537 * 65537 is 2^32 + 131073, which leaves 131073. INT_MIN
    // divided by -1 overflows and traps on x86 if done directly. The last range has 2^32 values, a
    // count that wraps to 0 in 32 bits and cannot serve as a divisor; the result is the lower
    // bound plus the draw, -2147483648 + 32767.
    const std::pair<const char*, int32_t> cases[] = {
        {"-2147483648 / -1", INT_MIN},
        {"-2147483648 % -1", 0},
        {"2147483647 + 1", INT_MIN},
        {"-2147483648 - 1", INT_MAX},
        {"65536 * 65536", 0},
        {"65537 * 65537", 131073},
        {"4294967297", 1},
        {"99999999999999999999", 1661992959},
        {"rand(-2147483648,2147483647)", -2147450881},
    };
    for (const auto& [statement, value] : cases) {
        Recorder recorder;
        recorder.draws = {32767};
        EXPECT_EQ(recorder.Eval(statement), value) << statement;
        EXPECT_TRUE(recorder.boxes.empty()) << statement;
    }
}

TEST(CodeCheckTest, NestingPastTheBoundFailsWithOneBox)
{
    // nested(2, "(") builds "v1 = ((1))", and with "rand(1," it builds "v1 = rand(1,rand(1,1))".
    auto nested = [](int depth, const std::string& open) {
        std::string text = "v1 = ";
        for (int i = 0; i < depth; ++i)
            text += open;
        return text + "1" + std::string(static_cast<size_t>(depth), ')');
    };
    // A depth of exactly kMaxCodeNesting passes and one more fails. The last case joins two groups
    // that are both too deep, with substr(5) cutting the second "v1 = ", and still expects a
    // single box.
    const std::string tooDeep = "括弧の入れ子が " + std::to_string(kMaxCodeNesting) + " 段を超えています！";
    // Groups, and the arguments of rand, are levels.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {nested(kMaxCodeNesting, "("), {}},
        {nested(kMaxCodeNesting, "rand(1,"), {}},
        {nested(kMaxCodeNesting + 1, "rand(1,"), {tooDeep}},
        {nested(kMaxCodeNesting + 1, "("), {tooDeep}},
        {nested(kMaxCodeNesting + 1, "(") + " + " + nested(kMaxCodeNesting + 1, "(").substr(5), {tooDeep}},
    };
    for (const auto& [statement, boxes] : cases) {
        Recorder recorder;
        EXPECT_EQ(recorder.Check(statement), boxes.empty() ? 1 : 0) << statement.size();
        EXPECT_EQ(recorder.boxes, boxes) << statement.size();
    }
    // The evaluation itself stops at the bound, for a text of any length.
    Recorder deep;
    deep.Eval(nested(100000, "("));
    EXPECT_EQ(deep.boxes, std::vector<std::string>{tooDeep});
}

TEST(CodeCheckTest, EachDistinctErrorShowsItsBoxUpToACountOfTheRest)
{
    // With an empty inner text, nested(3, "") is "rand(rand(rand()))", in which each call has a
    // wrong number of arguments.
    auto nested = [](int depth, const std::string& inner) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "rand(";
        return text + inner + std::string(static_cast<size_t>(depth), ')');
    };
    const std::string badArguments = "関数 rand の引数が不正です！";
    // Appends the closing box that tells how many further errors were found but not shown.
    auto boxes = [](std::vector<std::string> first, int more) {
        first.push_back("ほかに " + std::to_string(more) + " 件のエラーが見つかりました！");
        return first;
    };
    const std::vector<std::string> capped(static_cast<size_t>(kMaxCodeCheckBoxes), badArguments);
    // Inner errors are reported before outer ones. In the last case the division comes first and
    // 40 calls with a single argument follow, 41 errors in all; five get their own box and the
    // closing one counts the other 36.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        // Every level meets its own error: the same text is still another box.
        {"v1 = rand(rand(1),rand(2))", {badArguments, badArguments}},
        {"v1 = (foo) + (foo)", {"定数 \"foo\" が認識できません！", "定数 \"foo\" が認識できません！"}},
        {"v1 = rand(rand(rand(1,2,3)))", {badArguments, badArguments, badArguments}},
        {"(rand(5)) + (rand(5))", {badArguments, badArguments}},
        // A bad call is worth 0 and its level goes on to the errors after it.
        {"rand(5) + (x)", {badArguments, "定数 \"x\" が認識できません！"}},
        // Six errors ("z" is a status).
        {"v1 = (foo) + rand(1) + (bar) + rand(1,2,3) + (x) + (y) + (z)",
         boxes({"定数 \"foo\" が認識できません！", badArguments, "定数 \"bar\" が認識できません！", badArguments,
                "定数 \"x\" が認識できません！"},
               1)},
        {nested(3, ""), {badArguments, badArguments, badArguments}},
        {nested(kMaxCodeCheckBoxes, "5"), capped},
        // A runaway: the first boxes, then one that counts the others.
        {nested(kMaxCodeCheckBoxes + 1, "5"), boxes(capped, 1)},
        {nested(255, "5"), boxes(capped, 255 - kMaxCodeCheckBoxes)},
        {nested(40, "1 / 0"),
         boxes({"0除算が行われました！(1 / 0)", badArguments, badArguments, badArguments, badArguments}, 41 - kMaxCodeCheckBoxes)},
    };
    for (const auto& [statement, expected] : cases) {
        Recorder recorder;
        EXPECT_EQ(recorder.Check(statement), 0) << statement;
        EXPECT_EQ(recorder.boxes, expected) << statement;
    }
}

TEST(CodeCheckTest, AStatementTheGameCannotHoldFailsWithoutBeingEvaluated)
{
    // Terms of "rand(1,1) + " padded with blanks to a length.
    auto statement = [](size_t length) {
        // Each added term is 12 characters long. For a length of 20 the 6 characters of "v1 = 1"
        // grow to 18 and two blanks fill the rest, so the text hits the wanted length exactly.
        std::string text = "v1 = 1";
        while (text.size() + 12 <= length)
            text += " + rand(1,1)";
        return text + std::string(length - text.size(), ' ');
    };
    const std::string tooLong = "コードが " + std::to_string(kCodeBufferSize - 1) + " バイトを超えています！";
    const std::pair<size_t, std::vector<std::string>> cases[] = {
        {kCodeBufferSize - 1, {}},
        {kCodeBufferSize, {tooLong}},
        {size_t{10} << 20, {tooLong}},
    };
    for (const auto& [length, boxes] : cases) {
        Recorder recorder;
        EXPECT_EQ(recorder.Check(statement(length)), boxes.empty() ? 1 : 0) << length;
        EXPECT_EQ(recorder.boxes, boxes) << length;
        // An evaluated statement has to call rand, so a count of no draws proves that the text was
        // refused before any evaluation.
        EXPECT_EQ(recorder.drawn > 0, boxes.empty()) << "evaluated: " << length;
    }
}

TEST(CodeCheckTest, LongStatementsOfEveryShapeAreEvaluated)
{
    // The first term is already in the text, so the loop starts at 1 and the sum has exactly count
    // terms.
    auto repeat = [](const std::string& term, int count) {
        std::string text = "v1 = " + term;
        for (int i = 1; i < count; ++i)
            text += " + " + term;
        return text;
    };
    // The values follow from the number of terms: rand(1,1) is 1 whatever is drawn, and 5000 times
    // 2 * (3 - 2) makes 10000.
    const std::pair<std::string, int32_t> cases[] = {
        {repeat("1", 20000), 20000},
        {repeat("(1)", 10000), 10000},
        {repeat("rand(1,1)", 5000), 5000},
        {repeat("(2 * (3 - 2))", 5000), 10000},
    };
    for (const auto& [statement, value] : cases) {
        Recorder recorder;
        EXPECT_EQ(recorder.Eval(statement), value) << statement.size();
        EXPECT_TRUE(recorder.boxes.empty()) << statement.size();
    }
}

TEST(CodeCheckTest, EditorHooksDrawFromTheRuntimeGenerator)
{
    // The runtime generator seeded with 1 gives 41 first.
    cCodeCheck check(EditorCodeCheckHooks());
    // The range has 32768 values, so the remainder leaves a draw from 0 to 32767 unchanged and the
    // generator's own number comes through.
    EXPECT_EQ(check.EvalCodeExpression("rand(0,32767)", 0), 41);
    EXPECT_FALSE(check.Failed());
}

} // namespace
