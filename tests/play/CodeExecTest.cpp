/*
 * Runs short statement texts through EvalCode and checks what they write to characters, scene and
 * save data, which message boxes they show and whether the result is 1 or 0. Tables pair a text
 * with the state expected afterwards. Statements run on the fixture's `self`, and tests that reach
 * `other` by the tg prefix set m_pTarget first. The last test covers CutAtNul, which shortens a
 * text to the evaluator's buffer.
 */
#include "StatusFixture.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "play/CodeExec.h"

#include <cstring>
#include <functional>

namespace {

class CodeExecTest : public StatusFixture {
protected:
    ScriptedMessageBoxes boxes;

    int Run(const std::string& text) { return EvalCode(text, self); }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Boxes())
            texts.push_back(SjisToUtf8(box.text));
        return texts;
    }
};

TEST_F(CodeExecTest, ArithmeticPrecedenceAndGroups)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Operators of equal rank go left to right: 5 - 3 - 1 is 1, and 20 / 2 * 3 % 7 is 30 % 7 = 2.
    // Division and remainder cut toward zero, so -7 / 2 is -3 and -7 % 2 is -1. An assignment to a
    // variable is limited to -999999..999999. The row reading v1 itself needs the zero fill below.
    const Case cases[] = {
        {"v1 = 5 - 3 - 1", 1},
        {"v1 = 2 + 3 * 4", 14},
        {"v1 = (2 + 3) * 4", 20},
        {"v1 = ((1 + 2) * (3 + 4)) - 1", 20},
        {"v1 = 7 / 2", 3},
        {"v1 = -7 / 2", -3},
        {"v1 = -7 % 2", -1},
        {"v1 = 20 / 2 * 3 % 7", 2},
        {"v1 = 2*(3 + 4)", 6},           // the words 2*(3 and 4) read as numbers
        {"v1   =   4   +   5", 9},
        {"v1 = 1000000", 999999},
        {"v1 = -1000000", -999999},
        {"v1 = 2147483647 + 1", -999999},  // wraps, then clamped by the assignment
        {"v1 = name + 3", 3},              // a word that is no keyword reads 0
        {"v1 = (v1 + 7)", 7},
        {"v1 = 3 v2 = 4", 3},
    };
    for (const Case& c : cases) {
        self.m_vVar.Fill(0);
        EXPECT_EQ(Run(c.text), 1) << c.text;
        EXPECT_EQ(self.m_vVar[1], c.expected) << c.text;
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(CodeExecTest, StatementValues)
{
    struct Case {
        const char* text;
        int32_t expected;
    };
    // Without an operator the last word is the value (1 2 3 gives 3); after an operation its
    // result stays the value, so 2 + 3 4 gives 5 and not 4.
    const Case cases[] = {
        {"", 0}, {"   ", 0}, {"12", 12}, {"1 2 3", 3}, {"2 + 3 4", 5}, {"(6 * 7)", 42}, {"v1 = 9", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCodeStatement(c.text, self), c.expected) << c.text;
    // EvalCode reports success, not the value: the empty text is worth 0 but still succeeds.
    EXPECT_EQ(Run(""), 1);
}

TEST_F(CodeExecTest, AssignmentsToStatusSystemAndVariables)
{
    self.m_pTarget = &other;
    struct Case {
        const char* text;
        std::function<int32_t()> read;
        int32_t expected;
    };
    // Values out of range are limited instead of failing: z = 9 becomes 7, cid = 300 becomes 99. A
    // prefix does not change where C variables live, so tg.C4 writes common variable 4. The rows
    // share state and run in order: `sys.score = score + 100` gives 100 because the score is still
    // 0 there.
    const Case cases[] = {
        {"z = 9", [this] { return int32_t{self.m_Def.m_cZ}; }, 7},
        {"imp = -50", [this] { return int32_t{self.m_Def.m_cBodyImpact}; }, -20},
        {"cid = 300", [this] { return int32_t{self.m_Def.m_cCharaId}; }, 99},
        {"mark = -4", [this] { return int32_t{self.m_Def.m_wMark}; }, 0},
        {"stop = 250", [this] { return int32_t{self.m_Def.m_wStopEase}; }, 200},
        {"def = -5", [this] { return self.m_Def.m_nDefence; }, 0},
        {"getsc = -70", [this] { return self.m_Def.m_nScore; }, -70},
        {"power = 12 * 3", [this] { return self.m_Def.m_nBodyPower; }, 36},
        {"impd = 30", [this] { return int32_t{self.m_Def.m_cImpactResist}; }, 20},
        {"hp = 500", [this] { return self.m_nHp; }, 100},
        {"sp = -3", [this] { return self.m_nSp; }, 0},
        {"my.v8 = 8", [this] { return self.m_vVar[8]; }, 8},
        {"tg.v2 = v3 + 5", [this] { return other.m_vVar[2]; }, 5},
        {"pl.v1 = 3", [] { return Player.front().m_vVar[1]; }, 3},
        {"C3 = (S1 + 2) * 4", [] { return SaveData.m_CommonVars[3]; }, 28},
        {"S2 = C0 - 1", [this] { return scene.m_StageVars[2]; }, -1},
        {"sys.score = score + 100", [] { return SaveData.m_nTotalScore; }, 100},
        {"score = -4", [] { return SaveData.m_nTotalScore; }, 0},
        {"time = 5000", [this] { return scene.m_nTimeLeft; }, 999},
        {"life = life + 200", [] { return SaveData.m_nLives; }, 99},
        {"tg.C4 = 6", [] { return SaveData.m_CommonVars[4]; }, 6},
    };
    for (const Case& c : cases) {
        scene.m_StageVars[1] = 5;
        EXPECT_EQ(Run(c.text), 1) << c.text;
        EXPECT_EQ(c.read(), c.expected) << c.text;
    }
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(CodeExecTest, OperandsSeeTheValuesFromBeforeTheStatement)
{
    self.m_nHp = 50;
    EXPECT_EQ(Run("v1 = hp + mhp"), 1);
    EXPECT_EQ(self.m_vVar[1], 150);
    // The leftmost assignment goes first; the hp word was read before it, so its limit
    // is the old maximum.
    EXPECT_EQ(Run("mhp = 20 hp = 90"), 1);
    // The new maximum pulls hp down to 20, then the second assignment writes 90 under the old
    // limit of 100.
    EXPECT_EQ(self.m_Def.m_nHp, 20);
    EXPECT_EQ(self.m_nHp, 90);
    // An assignment whose left side is a value writes nothing.
    EXPECT_EQ(Run("v2 = v3 = 4"), 1);
    // Left to right, v2 first takes the old v3, which is 0; that result is a plain value, so `= 4`
    // has nothing to write to. The statement still succeeds.
    EXPECT_EQ(self.m_vVar[2], 0);
    EXPECT_EQ(self.m_vVar[3], 0);
}

TEST_F(CodeExecTest, MaximaClampTheCurrentValues)
{
    struct Case {
        const char* text;
        int32_t hp, sp;
        int32_t expectedHp, expectedSp;
    };
    // Setting a maximum brings the current value into range with a floor of 1: 30 drops to 10, 0
    // is raised to 1, and a maximum of 0 still leaves 1.
    const Case cases[] = {
        {"mhp = 10", 30, 5, 10, 5},
        {"mhp = 10", 0, 5, 1, 5},
        {"mhp = 0", 30, 5, 1, 5},
        {"msp = 3", 30, 5, 30, 3},
        {"msp = 40", 30, 0, 30, 1},
    };
    for (const Case& c : cases) {
        self.m_Def.m_nHp = 100;
        self.m_Def.m_nSp = 20;
        self.m_nHp = c.hp;
        self.m_nSp = c.sp;
        EXPECT_EQ(Run(c.text), 1) << c.text;
        EXPECT_EQ(self.m_nHp, c.expectedHp) << c.text;
        EXPECT_EQ(self.m_nSp, c.expectedSp) << c.text;
    }
}

TEST_F(CodeExecTest, UnlimitedLivesStayUnlimited)
{
    SaveData.m_nLives = kUnlimitedLives;
    EXPECT_EQ(Run("life = 5"), 1);
    EXPECT_EQ(SaveData.m_nLives, kUnlimitedLives);
    // The 7 makes the write visible: unlimited lives read as 0 in an expression.
    self.m_vVar[1] = 7;
    EXPECT_EQ(Run("v1 = life"), 1);
    EXPECT_EQ(self.m_vVar[1], 0);
}

TEST_F(CodeExecTest, DeathsOfOthersAreCheckedAfterTheStep)
{
    self.m_pTarget = &other;
    EXPECT_EQ(Run("hp = 0"), 1);
    EXPECT_EQ(self.m_nHp, 0);
    // The running character's own death does not request the check; another character at 0 HP
    // does.
    EXPECT_EQ(scene.m_bCheckDeaths, 0);
    EXPECT_EQ(Run("tg.hp = 0"), 1);
    EXPECT_EQ(other.m_nHp, 0);
    EXPECT_EQ(scene.m_bCheckDeaths, 1);
}

TEST_F(CodeExecTest, RandUsesTheGameGenerator)
{
    struct Case {
        const char* text;
        int32_t lo, hi, factor;
    };
    // Swapped limits give the same range as ordered ones. Arguments may be expressions: rand( 2 +
    // 1 , (4 * 2) ) draws from 3..8 before the factor 10 is applied.
    const Case cases[] = {
        {"v1 = rand(1, 5)", 1, 5, 1},
        {"v1 = rand(5, 1)", 1, 5, 1},
        {"v1 = rand(0, 99999)", 0, 99999, 1},
        {"v1 = rand( 2 + 1 , (4 * 2) ) * 10", 3, 8, 10},
        {"my.v1 = rand(-3, 3)", -3, 3, 1},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 3u, 1000u}) {
            // This must come before Run, since nothing else in the loop sets up the generator the
            // statement draws from.
            const int32_t expected = ExpectedRandom(seed, c.lo, c.hi) * c.factor;
            EXPECT_EQ(Run(c.text), 1) << c.text;
            EXPECT_EQ(self.m_vVar[1], expected) << c.text << " seed " << seed;
            EXPECT_LE(self.m_vVar[1], 32767 * c.factor);
        }
    }
}

TEST_F(CodeExecTest, ErrorsShowTheirBoxAndFail)
{
    struct Case {
        const char* text;
        const char* box;  // empty: no box
        int32_t v1;       // character variable 1 afterwards (starts at 5)
    };
    // A failing group counts as 0 and the outer statement goes on, so (5 / 0) + 1 still writes 1
    // although the run fails. With the fault on the assignment's own level, v1 keeps its 5. The
    // box quotes the group or statement at fault. A dot ends an object name, so 1.5 asks for an
    // object `1.`. No target is set here, so tg.hp fails, without a box.
    const Case cases[] = {
        {"v1 = (5 / 0) + 1", "0除算が行われました！(5 / 0)", 1},
        {"v1 = 5 % 0", "0除算が行われました！(v1 = 5 % 0)", 5},
        {"v1 = (1 + 2", "\")\"が見つかりません！", 5},
        {"v1 = rand(3)", "関数 rand の引数が不正です！", 5},
        {"v1 = rand(1, 2, 3)", "関数 rand の引数が不正です！", 5},
        {"v1 = rand(, 3)", "関数 rand の引数が不正です！", 5},
        {"1.5 + v1", "オブジェクト \"1.\" が認識できません！", 5},
        {"v1 = xx.hp", "オブジェクト \"xx.\" が認識できません！", 5},
        {"v1 = .hp", "オブジェクト \".\" が認識できません！", 5},
        {"v1 = tg.hp", "", 5},
        // An operator where an operand must be: refused before anything is written.
        {"v1 = - 3", "演算子の位置が不正です！(v1 = - 3)", 5},
        {"v1 = 3 + * 4", "演算子の位置が不正です！(v1 = 3 + * 4)", 5},
        {"v1 = = 3", "演算子の位置が不正です！(v1 = = 3)", 5},
        {"v1 = (2 - - 1) + 1", "演算子の位置が不正です！(2 - - 1)", 1},
    };
    for (const Case& c : cases) {
        boxes.Clear();
        self.m_vVar[1] = 5;
        self.m_nHp = 100;
        self.m_HpGauge = cGauge();
        EXPECT_EQ(Run(c.text), 0) << c.text;
        EXPECT_TRUE(CodeErrorFlag());
        EXPECT_EQ(self.m_vVar[1], c.v1) << c.text;
        const std::vector<std::string> texts = BoxTexts();
        if (c.box[0] == '\0') {
            EXPECT_TRUE(texts.empty()) << c.text;
        } else {
            ASSERT_EQ(texts.size(), 1u) << c.text;
            EXPECT_EQ(texts[0], c.box);
            EXPECT_EQ(boxes.Boxes()[0].caption, Utf8ToSjis("エラー"));
        }
    }
    EXPECT_EQ(closeRequests, 0);
    EXPECT_EQ(Run("v1 = 1"), 1);
    EXPECT_FALSE(CodeErrorFlag());
}

TEST_F(CodeExecTest, OperatorWithoutOperandIsReported)
{
    // An operator at the edge of the text, with no operand beside it, makes one close request,
    // unlike the misplaced operators in the test above.
    for (const char* text : {"+ 3", "v1 =", "*"}) {
        closeRequests = 0;
        EXPECT_EQ(Run(text), 0) << text;
        EXPECT_EQ(closeRequests, 1) << text;
    }
}

TEST_F(CodeExecTest, GaugesStartOnlyAfterASuccessfulStatement)
{
    self.m_nHp = 100;
    EXPECT_EQ(Run("hp = hp - 10"), 1);
    // With a maximum of 100, 90 HP give length 45 and the 10 lost give -5.0, half a unit per
    // point.
    EXPECT_EQ(self.m_HpGauge.count, 120);
    EXPECT_EQ(self.m_HpGauge.length, 45);
    EXPECT_DOUBLE_EQ(self.m_HpGauge.lost, -5.0);
    EXPECT_EQ(self.m_SpGauge.count, 0);
    EXPECT_EQ(Run("sp = sp - 10"), 1);
    EXPECT_EQ(self.m_SpGauge.count, 120);

    // The first run left the count at 120; clearing it shows that the failing run starts no gauge.
    self.m_HpGauge = cGauge();
    EXPECT_EQ(Run("hp = hp - 5 + (1 / 0)"), 0);
    EXPECT_EQ(self.m_nHp, 85);  // the assignment is still made
    EXPECT_EQ(self.m_HpGauge.count, 0);
}

TEST_F(CodeExecTest, StatusWordsUnderSysNameNothing)
{
    const int32_t hp = self.m_nHp;
    // Writing such a name is no error and changes nothing; reading it gives 0, so sys.hp + 2 is 2.
    EXPECT_EQ(Run("sys.hp = 5"), 1);
    EXPECT_EQ(self.m_nHp, hp);
    EXPECT_EQ(Run("v1 = sys.hp + 2"), 1);
    EXPECT_EQ(self.m_vVar[1], 2);
}

TEST_F(CodeExecTest, HeroSightAssignment)
{
    cHeroObj& hero = Player.front();
    hero.m_Def = Walker();
    self.m_Def.m_cSightRange = 0;
    EXPECT_EQ(Run("sight = 4"), 1);
    EXPECT_EQ(self.m_Def.m_cSightRange, 4);
    EXPECT_EQ(self.m_nSightR, 0);  // only the hero has a sight radius
    EXPECT_EQ(EvalCode("sight = 50", hero), 1);
    // 50 is limited to 40, and the radius is 16 times that: 640.
    EXPECT_EQ(hero.m_Def.m_cSightRange, 40);
    EXPECT_EQ(hero.m_nSightR, 640);
}

TEST_F(CodeExecTest, OverlongStatementsAreRefused)
{
    std::string text = "v1 = 3";
    text.append(kCodeBufferSize, ' ');
    EXPECT_EQ(Run(text), 0);
    EXPECT_EQ(self.m_vVar[1], 0);
    EXPECT_TRUE(BoxTexts().empty());

    std::string fits = "v1 = 3";
    fits.append(kCodeBufferSize - 1 - fits.size(), ' ');
    EXPECT_EQ(Run(fits), 1);
    EXPECT_EQ(self.m_vVar[1], 3);

}

TEST_F(CodeExecTest, TheLongestStatementsOfEveryShapeRun)
{
    // Statements of kCodeBufferSize - 1 bytes, the most the evaluator takes, padded with blanks.
    auto fill = [](std::string text) {
        text.resize(kCodeBufferSize - 1, ' ');
        return text;
    };
    auto repeat = [](const std::string& term, size_t count) {
        std::string text = "v1 = " + term;
        for (size_t i = 1; i < count; ++i)
            text += " + " + term;
        return text;
    };
    // Half of the bytes left beside `v1 = 7`, so that every opening parenthesis has its partner.
    const size_t depth = (kCodeBufferSize - 1 - std::strlen("v1 = 7")) / 2;
    // substr(5) takes off the leading `v1 = ` so that the sum can be wrapped in parentheses. 400
    // draws of rand(2,2) add up to 800.
    const std::pair<std::string, int32_t> cases[] = {
        {"v1 = " + std::string(depth, '(') + "7" + std::string(depth, ')'), 7},
        {"v1 = " + std::string(depth / 8, '(') + repeat("rand(1,1)", 250).substr(5) + std::string(depth / 8, ')'), 250},
        {repeat("1", 1270), 1270},
        {repeat("(1)", 850), 850},
        {repeat("rand(2,2)", 400), 800},
    };
    for (const auto& [statement, value] : cases) {
        self.m_vVar.Fill(0);
        // fill would cut a longer text without notice and change its value, so the length is
        // checked first.
        ASSERT_LT(statement.size(), kCodeBufferSize);
        EXPECT_EQ(Run(fill(statement)), 1) << statement.size();
        EXPECT_EQ(self.m_vVar[1], value) << statement.size();
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST(CutAtNulTest, CutsAtTheFirstZeroAndAtTheBuffer)
{
    struct Case {
        std::string in, out;
    };
    const std::string big(6000, 'a');
    // This puts the character's first byte at the last place the cut may keep and its second byte
    // beyond it. The whole character is dropped, which leaves kCodeBufferSize - 2 bytes.
    std::string lead(kCodeBufferSize - 2, 'a');
    lead += "\x82\xA0xyz";  // a double-byte character across the last buffer byte
    const Case cases[] = {
        {std::string("abc\0def", 7), "abc"},
        {"", ""},
        {"plain", "plain"},
        {big, big.substr(0, kCodeBufferSize - 1)},
        {lead, lead.substr(0, kCodeBufferSize - 2)},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        CutAtNul(text);
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
