/*
 * Checks how the scene evaluates conditions: single ones of the kinds 1 to 7 through
 * CheckCondition, lists by their judge mode, and the lists owned by characters, blocks, items and
 * flows, with their latch. The helpers build a condition from its kind and a function that fills
 * in fields; unfilled fields keep their defaults, which many rows rely on. Whether a random
 * condition was evaluated at all is seen from the generator, because evaluating it uses up a draw.
 */
#include "StatusFixture.h"
#include "play/FlowRun.h"

#include <functional>

namespace {

class ConditionsTest : public StatusFixture {
protected:
    static cEdCondition Cond(int8_t kind, const std::function<void(cEdCondition&)>& fill = {})
    {
        cEdCondition condition;
        condition.m_cKind = kind;
        if (fill)
            fill(condition);
        return condition;
    }

    // Kind 1: common variable `number` compared with `value`.
    static cEdCondition CommonVar(int16_t number, int8_t op, int32_t value)
    {
        return Cond(1, [&](cEdCondition& c) {
            c.m_wLeftNumber = number;
            c.m_cComparison = op;
            c.m_nValue = value;
        });
    }

    // Kind 4 with a random right-hand side: every evaluation draws a number.
    static cEdCondition RandomStatus()
    {
        // Serves as a marker: its answer does not matter, just whether the generator has moved on.
        return Cond(4, [](cEdCondition& c) {
            c.m_cLeftOperandKind = 1;
            c.m_cRightOperandKind = 1;
            c.m_nRandomMin = 0;
            c.m_nRandomMax = 10;
            c.m_cComparison = 2;
        });
    }

    bool Holds(const cEdCondition& condition, cCharaObj& chara)
    {
        cEdCondition copy = condition;
        return scene.CheckCondition(copy, chara) != 0;
    }
};

TEST_F(ConditionsTest, VariableKindsCompareTheVariableWithTheValue)
{
    SaveData.m_CommonVars[5] = 10;
    scene.m_StageVars[6] = 10;
    self.m_vVar[7] = 10;
    struct Case {
        int8_t kind, op;
        int32_t value;
        bool expected;
    };
    // The variable is 10 and stands on the left. The operators are 0 equal, 1 not equal, 2 at
    // least, 3 at most, 4 greater and 5 less: 10 > 9 holds, 10 < 10 does not. Operator 6 and the
    // kinds 0 and 8 are unknown here and answer false.
    const Case cases[] = {
        {1, 0, 10, true}, {1, 1, 10, false}, {1, 2, 11, false}, {1, 3, 10, true}, {1, 3, 9, false},
        {1, 4, 9, true},  {1, 4, 10, false}, {1, 5, 11, true},  {1, 6, 10, false}, {2, 0, 10, true},
        {2, 3, 9, false}, {3, 4, 9, true},   {3, 5, 10, false}, {0, 0, 10, false}, {8, 0, 10, false},
    };
    for (const Case& c : cases) {
        const cEdCondition condition = Cond(c.kind, [&](cEdCondition& d) {
            // Kinds 1, 2 and 3 thus read the variables 5, 6 and 7, the ones set to 10 above.
            d.m_wLeftNumber = static_cast<int16_t>(c.kind + 4);
            d.m_cComparison = c.op;
            d.m_nValue = c.value;
        });
        EXPECT_EQ(Holds(condition, self), c.expected) << "kind " << int(c.kind) << " op " << int(c.op);
    }
    EXPECT_EQ(closeRequests, 0);
    EXPECT_TRUE(Holds(CommonVar(400, 0, 0), self));  // element 0 (0) is compared after the report
    EXPECT_EQ(closeRequests, 1);
}

TEST_F(ConditionsTest, ListsByJudgeModeStopAtTheDecidingCondition)
{
    SaveData.m_CommonVars[1] = 1;
    CheckedVector<cEdCondition> list;
    list.push_back(CommonVar(1, 0, 1));
    list.push_back(RandomStatus());

    GameSrand(5);
    // The first draw for seed 5 is noted and the seed set again; if GameRand gives the same number
    // after the check, the list used no draw.
    const int32_t firstDraw = GameRand();
    GameSrand(5);
    // Mode 1 needs one condition that holds and mode 0 needs them all, so a first success or a
    // first failure decides the list.
    EXPECT_EQ(scene.CheckConditionList(list, 1, self), 1);
    EXPECT_EQ(GameRand(), firstDraw);  // the random one was not evaluated

    list[0] = CommonVar(1, 0, 2);  // fails
    GameSrand(5);
    EXPECT_EQ(scene.CheckConditionList(list, 0, self), 0);
    EXPECT_EQ(GameRand(), firstDraw);

    list[1] = CommonVar(1, 1, 2);
    EXPECT_EQ(scene.CheckConditionList(list, 1, self), 1);
    EXPECT_EQ(scene.CheckConditionList(list, 0, self), 0);
    list[0] = CommonVar(1, 0, 1);
    EXPECT_EQ(scene.CheckConditionList(list, 0, self), 1);
    EXPECT_EQ(scene.CheckConditionList(list, 2, self), 0);
    // An unknown kind is false: it breaks the list in mode 0 but not in mode 1, where another
    // condition holds.
    list.push_back(Cond(8));
    EXPECT_EQ(scene.CheckConditionList(list, 0, self), 0);
    EXPECT_EQ(scene.CheckConditionList(list, 1, self), 1);
}

TEST_F(ConditionsTest, OwnersLatchAndEmptyListsHold)
{
    for (int8_t judge : {int8_t{0}, int8_t{1}}) {
        self.m_Def.m_conditions.clear();
        self.m_Def.m_cJudge = judge;
        // An empty list holds even in mode 1, where no condition is there to succeed.
        EXPECT_EQ(scene.CheckCharaConditions(self), 1);
    }

    self.m_Def.m_conditions.assign(1, CommonVar(1, 0, 1));
    self.m_Def.m_cJudge = 0;
    // The variable goes 0, 1, 0. The success in the middle sets the flag either way, but it
    // overrides the last failure just when the option is on, so the expected answer equals
    // latchOption.
    for (uint8_t latchOption : {uint8_t{0}, uint8_t{1}}) {
        self.m_Def.m_bLatch = latchOption;
        self.m_bCondLatched = 0;
        SaveData.m_CommonVars[1] = 0;
        EXPECT_EQ(scene.CheckCharaConditions(self), 0);
        SaveData.m_CommonVars[1] = 1;
        EXPECT_EQ(scene.CheckCharaConditions(self), 1);
        EXPECT_EQ(self.m_bCondLatched, 1);  // set whether or not the option is on
        SaveData.m_CommonVars[1] = 0;
        EXPECT_EQ(scene.CheckCharaConditions(self), latchOption);
    }
}

TEST_F(ConditionsTest, OwnerSubjects)
{
    // Character variable conditions read the hero for blocks and items, the character for
    // itself and the flow's character for flows.
    Player.front().m_vVar[2] = 4;
    // The hero has 4 and the character 9, so the answer to `is 4` tells whose variable was read.
    self.m_vVar[2] = 9;
    const cEdCondition isFour = Cond(3, [](cEdCondition& c) {
        c.m_wLeftNumber = 2;
        c.m_nValue = 4;
    });

    cBlockCell& cell = Cell(12, 12);
    cell.m_conditions.assign(1, isFour);
    EXPECT_EQ(scene.CheckBlockConditions(cell), 1);
    EXPECT_EQ(cell.m_bCondLatched, 1);

    cItemObj item;
    item.m_Def.m_conditions.assign(1, isFour);
    EXPECT_EQ(scene.CheckItemConditions(item), 1);

    self.m_Def.m_conditions.assign(1, isFour);
    EXPECT_EQ(scene.CheckCharaConditions(self), 0);

    cEdFlow flow;
    flow.m_conditions.assign(1, isFour);
    flow.m_bLatch = 1;
    cFlowRun run;
    run.m_lpFlow = &flow;
    // The hero's 4 passes and sets the flag in the run. With m_bLatch on, the next call answers 1
    // even for the character whose variable is 9.
    EXPECT_EQ(scene.CheckFlowConditions(run, Player.front()), 1);
    EXPECT_EQ(run.m_bCondLatched, 1);
    EXPECT_EQ(scene.CheckFlowConditions(run, self), 1);  // latched
}

TEST_F(ConditionsTest, StatusConditionComparesByAttributeAndSource)
{
    self.m_pTarget = &other;
    // 30 percent of 25 is 7.5 and rounds to 8, so 8 HP pass the first row and 9 fail the second.
    self.m_Def.m_nHp = 25;
    SaveData.m_CommonVars[3] = 300;
    scene.m_StageVars[4] = 7;
    other.m_vVar[5] = 7;
    self.m_Def.m_cCharaId = 44;
    struct Case {
        const char* what;
        std::function<void(cEdCondition&)> fill;
        std::function<void()> before;
        bool expected;
    };
    // A percentage works on HP; on defence or the score the right side becomes 0. A missing
    // target, an unknown attribute or left variable kind 2 fails the condition as a whole: reading
    // 0 instead would make the variable row hold, since 0 != 1. With the time limit off, time
    // reads 0 on the right but keeps its 100 on the left. Unlimited lives read as 0.
    const Case cases[] = {
        {"HP 8 <= 30% of 25", [](cEdCondition& c) { c.m_cLeftIndex = kAttrHp; c.m_nValue = 30; c.m_bPercent = 1; c.m_cComparison = 3; },
         [this] { self.m_nHp = 8; }, true},
        {"HP 9 <= 30% of 25", [](cEdCondition& c) { c.m_cLeftIndex = kAttrHp; c.m_nValue = 30; c.m_bPercent = 1; c.m_cComparison = 3; },
         [this] { self.m_nHp = 9; }, false},
        {"percent on another attribute compares with 0", [](cEdCondition& c) { c.m_cLeftIndex = kAttrDefence; c.m_nValue = 30; c.m_bPercent = 1; },
         [this] { self.m_Def.m_nDefence = 0; }, true},
        {"id 44 == variable 300 cut to 8 bits", [](cEdCondition& c) { c.m_cLeftIndex = kAttrCharaId; c.m_cRightOperandKind = 3; c.m_wRightNumber = 3; },
         [] {}, true},
        {"stage variable against target variable", [](cEdCondition& c) {
             // Left operand kind 1 is a variable, and variable kind 1 makes it a stage variable:
             // number 4 holds 7, as does the target's variable 5.
             c.m_cLeftOperandKind = 1; c.m_cLeftVariableKind = 1; c.m_wLeftNumber = 4;
             c.m_cRightOperandKind = 2; c.m_cRightSubject = kSubjectTarget; c.m_cRightIndex = kAttrVariable; c.m_wRightNumber = 5; },
         [] {}, true},
        {"left variable of another kind", [](cEdCondition& c) { c.m_cLeftOperandKind = 1; c.m_cLeftVariableKind = 2; c.m_cComparison = 1; c.m_nValue = 1; },
         [] {}, false},
        {"right-hand target missing", [](cEdCondition& c) { c.m_cLeftIndex = kAttrHp; c.m_cRightOperandKind = 2; c.m_cRightSubject = kSubjectTarget; c.m_cComparison = 1; },
         [this] { self.m_pTarget = nullptr; }, false},
        {"right-hand sight of a non-hero", [](cEdCondition& c) { c.m_cLeftIndex = kAttrHp; c.m_cRightOperandKind = 2; c.m_cRightIndex = kAttrSight; c.m_cComparison = 1; },
         [] {}, false},
        {"left-hand target missing", [](cEdCondition& c) { c.m_cSubject = kSubjectTarget; c.m_cLeftIndex = kAttrHp; c.m_cComparison = 1; },
         [this] { self.m_pTarget = nullptr; }, false},
        {"unknown left attribute", [](cEdCondition& c) { c.m_cLeftIndex = 40; c.m_cComparison = 1; c.m_nValue = 1; },
         [] {}, false},
        {"time reads 0 on the right without a time limit", [](cEdCondition& c) {
             c.m_cLeftOperandKind = 1; c.m_wLeftNumber = 9; c.m_cRightOperandKind = 2; c.m_cRightSubject = kSubjectSystem; c.m_cRightIndex = kSysTime; },
         [this] { scene.m_bTimeOff = 1; }, true},
        {"time reads raw on the left", [](cEdCondition& c) { c.m_cSubject = kSubjectSystem; c.m_cLeftIndex = kSysTime; c.m_nValue = 100; },
         [this] { scene.m_bTimeOff = 1; }, true},
        {"lives", [](cEdCondition& c) { c.m_cSubject = kSubjectSystem; c.m_cLeftIndex = kSysLives; c.m_nValue = 3; },
         [] {}, true},
        {"unlimited lives", [](cEdCondition& c) { c.m_cSubject = kSubjectSystem; c.m_cLeftIndex = kSysLives; c.m_cComparison = 1; },
         [] { SaveData.m_nLives = kUnlimitedLives; }, false},
        {"system with percent compares with 0", [](cEdCondition& c) { c.m_cSubject = kSubjectSystem; c.m_cLeftIndex = kSysScore; c.m_nValue = 50; c.m_bPercent = 1; },
         [] { SaveData.m_nTotalScore = 0; }, true},
        {"scroll speed", [](cEdCondition& c) { c.m_cSubject = kSubjectSystem; c.m_cLeftIndex = kSysScrollY; c.m_nValue = -12; },
         [] { CurStage.m_nAutoScrollY = -12; }, true},
    };
    for (const Case& c : cases) {
        // These are put back before c.before(), which may change them for its row; other values
        // carry over to later rows.
        self.m_pTarget = &other;
        scene.m_bTimeOff = 0;
        SaveData.m_nLives = 3;
        c.before();
        EXPECT_EQ(Holds(Cond(4, c.fill), self), c.expected) << c.what;
    }
}

TEST_F(ConditionsTest, StatusConditionRandomSideAndBrake)
{
    // The draw for seed 77 is worked out first and stored as the left side, so equality holds just
    // when the condition draws that same number from 2..6.
    const int32_t expected = ExpectedRandom(77, 2, 6);
    SaveData.m_CommonVars[1] = expected;
    const cEdCondition random = Cond(4, [](cEdCondition& c) {
        c.m_cLeftOperandKind = 1;
        c.m_wLeftNumber = 1;
        c.m_cRightOperandKind = 1;
        c.m_nRandomMin = 2;
        c.m_nRandomMax = 6;
    });
    EXPECT_TRUE(Holds(random, self));

    self.m_Def.m_wStopEase = 50;
    // Zeroed to make a side effect visible: reading the stop attribute in a comparison also sets
    // the brake, here from 50 percent.
    self.m_dBrake = 0.0;
    const cEdCondition stop = Cond(4, [](cEdCondition& c) {
        c.m_cLeftIndex = kAttrHp;
        c.m_cRightOperandKind = 2;
        c.m_cRightIndex = kAttrStopEase;
        c.m_cComparison = 4;
    });
    EXPECT_TRUE(Holds(stop, self));
    EXPECT_DOUBLE_EQ(self.m_dBrake, PercentToFrameRate(50));
}

TEST_F(ConditionsTest, SettingsConditionKind5)
{
    self.m_pTarget = &other;
    other.m_Def.m_cFlight = 2;
    self.m_Def.m_cGiant = 3;
    CurStage.m_nScrollKindX = 1;
    struct Case {
        int8_t subject, attribute, op;
        int16_t constant;
        bool expected;
    };
    // System attribute 0 reads the scroll kind 1 set above, target attribute 3 the flight value 2,
    // and self attribute 5 the giant value 3, where 3 >= 3 holds. An attribute the subject does
    // not have answers false and is not taken as 0: self attribute 0 compared with 0 fails.
    const Case cases[] = {
        {kSubjectSystem, 0, 0, 1, true}, {kSubjectSystem, 1, 0, 0, true}, {kSubjectSystem, 2, 0, 0, false},
        {kSubjectTarget, 3, 0, 2, true}, {kSubjectSelf, 3, 0, 0, true},   {kSubjectSelf, 5, 2, 3, true},
        {kSubjectSelf, 5, 6, 3, false},  {kSubjectSelf, 0, 0, 0, false},  {kSubjectSelf, 7, 0, 0, false},
        {kSubjectSelf, 2, 0, 1, true},   {kSubjectSelf, 4, 1, 0, false},
    };
    for (const Case& c : cases) {
        const cEdCondition condition = Cond(5, [&](cEdCondition& d) {
            d.m_cSubject = c.subject;
            d.m_cLeftIndex = c.attribute;
            d.m_cComparison = c.op;
            d.m_wLeftNumber = c.constant;
        });
        EXPECT_EQ(Holds(condition, self), c.expected) << int(c.subject) << " " << int(c.attribute);
    }
    self.m_pTarget = nullptr;
    // Any value but 9 would pass operator 1, so the false answer comes from the missing target
    // itself.
    EXPECT_FALSE(Holds(Cond(5, [](cEdCondition& d) { d.m_cSubject = kSubjectTarget; d.m_cLeftIndex = 3; d.m_cComparison = 1; d.m_wLeftNumber = 9; }), self));
}

TEST_F(ConditionsTest, StateConditionKind6)
{
    struct Case {
        const char* what;
        int8_t attribute, op;
        std::function<void()> before;
        bool expected;
    };
    // Operator 0 asks for the state and 1 negates it; operator 2 is false. A jumping or flying
    // character does not stand, while a falling one does if it rides. An unknown attribute counts
    // as a false state, so its negation is true.
    const Case cases[] = {
        {"faces left", 0, 0, [this] { self.m_nDir = 0; }, true},
        {"not facing right", 1, 1, [this] { self.m_nDir = 0; }, true},
        {"faces right", 1, 0, [this] { self.m_nDir = 1; }, true},
        {"standing", 2, 0, [] {}, true},
        {"jumping", 2, 0, [this] { self.m_bJumping = 1; }, false},
        {"riding while falling", 2, 0, [this] { self.m_bFalling = 1; self.m_bRiding = 1; }, true},
        {"flying", 2, 0, [this] { self.m_Def.m_cFlight = 1; self.m_bRiding = 1; }, false},
        {"flying, not standing", 2, 1, [this] { self.m_Def.m_cFlight = 1; }, true},
        {"on screen flag", 3, 0, [this] { self.m_bOnScreen = 1; }, true},
        {"off screen flag", 3, 1, [this] { self.m_bOnScreen = 0; }, true},
        {"unknown attribute", 4, 0, [] {}, false},
        {"not an unknown attribute", 4, 1, [] {}, true},  // false, negated
        {"unknown operator", 0, 2, [this] { self.m_nDir = 0; }, false},
    };
    for (const Case& c : cases) {
        self.m_bJumping = 0;
        self.m_bFalling = 0;
        self.m_bRiding = 0;
        self.m_Def.m_cFlight = 0;
        c.before();
        const cEdCondition condition = Cond(6, [&](cEdCondition& d) {
            d.m_cLeftIndex = c.attribute;
            d.m_cComparison = c.op;
        });
        EXPECT_EQ(Holds(condition, self), c.expected) << c.what;
    }
    // No target: false with either operator.
    for (int8_t op : {int8_t{0}, int8_t{1}})
        EXPECT_FALSE(Holds(Cond(6, [&](cEdCondition& d) { d.m_cSubject = kSubjectTarget; d.m_cComparison = op; }), self));

    // The hero is tested against the view as it is now, not by its flag.
    cHeroObj& hero = Player.front();
    // A box of 20 by 20 dots, 100 dots inside the view. In both checks the flag says the opposite
    // of the position, so the answer shows which one was used.
    hero.m_dX = scene.m_ScrollX.m_dPos + 100;
    hero.m_dRight = hero.m_dX + 20;
    hero.m_dY = scene.m_ScrollY.m_dPos + 100;
    hero.m_dBottom = hero.m_dY + 20;
    hero.m_bOnScreen = 0;
    EXPECT_TRUE(Holds(Cond(6, [](cEdCondition& d) { d.m_cLeftIndex = 3; }), hero));
    hero.m_dX += 1000;
    hero.m_dRight += 1000;
    hero.m_bOnScreen = 1;
    EXPECT_FALSE(Holds(Cond(6, [](cEdCondition& d) { d.m_cLeftIndex = 3; }), hero));
}

TEST_F(ConditionsTest, DistanceConditionCircle)
{
    self.m_pTarget = &other;
    self.m_nHitW = 20;
    self.m_nHitH = 30;
    other.m_nHitW = 10;
    other.m_nHitH = 11;
    self.m_dX = 1000.0;
    self.m_dY = 1000.0;
    // Centres: (1010, 1015) and (other.x + 5, other.y + 5).
    struct Case {
        double x, y;
        int8_t op;
        bool expected;
    };
    // The limit is 32 dots for the distance 2 and belongs to the circle: x 1037 puts the target's
    // centre at 1042, 32 from 1010, and holds; 1038 gives 33 and does not. Downward, y 1042 gives
    // 1047 - 1015 = 32.
    const Case cases[] = {
        {1037.0, 1010.0, 0, true},   // 32 dots right
        {1038.0, 1010.0, 0, false},  // 33 dots
        {1038.0, 1010.0, 1, true},
        {1005.0, 1042.0, 0, true},   // 32 dots below
        {1005.0, 1043.0, 0, false},
        {1005.0, 1010.0, 2, false},  // unknown operator
    };
    for (const Case& c : cases) {
        other.m_dX = c.x;
        other.m_dY = c.y;
        const cEdCondition condition = Cond(7, [&](cEdCondition& d) {
            d.m_cSubject = 1;
            d.m_nValue = 2;
            d.m_cDistanceAxis = 6;
            d.m_cComparison = c.op;
        });
        EXPECT_EQ(Holds(condition, self), c.expected) << c.x << ", " << c.y << " op " << int(c.op);
    }
    self.m_pTarget = nullptr;
    // Without a target, operator 1 fails too; it does not count as being outside the circle.
    EXPECT_FALSE(Holds(Cond(7, [](cEdCondition& d) { d.m_cSubject = 1; d.m_cDistanceAxis = 6; d.m_cComparison = 1; }), self));
}

TEST_F(ConditionsTest, DistanceConditionAxisWindows)
{
    // The running character's screen span is [100, 131] on both axes: A 100, W 32, so
    // C 116 and E 132; the distance is 2 hbl (R = 32).
    self.m_pTarget = &other;
    self.m_nHotX = 0;
    self.m_nHotY = 0;
    self.m_nDrawW = 32;
    self.m_nDrawH = 32;
    self.m_dX = scene.m_ScrollX.m_dPos + 100;
    self.m_dY = scene.m_ScrollY.m_dPos + 100;
    struct Case {
        // Shape 0 looks both ways. Shape 1 looks ahead from C, to the right for direction 1 and to
        // the left for 0, and shape 2 looks the other way. Shapes 3 to 5 do the same on the
        // vertical axis, still by m_nDir.
        int8_t shape;
        int32_t dir, distance, low, high, margin;
        bool within;
    };
    // For shape 0 the window runs from A - R = 68 to E + R = 164, both included: a span that
    // starts at 164 or ends at 68 still touches it. The margin moves the target's edge inward, so
    // 150 + 20 = 170 misses and 140 + 20 = 160 hits. At distance 0, shape 1 takes a span starting
    // at C = 116 but not one at 117. Shape 9 is unknown and not within.
    const Case cases[] = {
        {0, 0, 2, 164, 195, 0, true},  {0, 0, 2, 165, 196, 0, false}, {0, 1, 2, 30, 68, 0, true},
        {0, 0, 2, 30, 67, 0, false},   {0, 0, 2, 150, 200, 20, false}, {0, 0, 2, 140, 200, 20, true},
        {1, 1, 2, 100, 115, 0, false}, {1, 1, 2, 100, 116, 0, true},  {1, 0, 2, 100, 110, 0, true},
        {1, 0, 2, 117, 140, 0, false}, {2, 1, 2, 100, 110, 0, true},  {2, 0, 2, 117, 140, 0, true},
        {0, 0, 0, 132, 140, 0, true},  {0, 0, 0, 133, 140, 0, false}, {1, 1, 0, 117, 140, 0, false},
        {1, 1, 0, 116, 140, 0, true},  {3, 0, 2, 164, 195, 0, true},  {4, 1, 2, 100, 115, 0, false},
        {5, 1, 2, 100, 110, 0, true},  {9, 0, 2, 100, 110, 0, false},
    };
    for (const Case& c : cases) {
        self.m_nDir = c.dir;
        const bool yAxis = c.shape >= 3;
        // The axis not under test is moved far away, so a row expected to hold fails if the wrong
        // axis is read.
        other.m_nScrLeft = yAxis ? -1000 : c.low;
        other.m_nScrRight = yAxis ? -900 : c.high;
        other.m_nHotX = yAxis ? 0 : c.margin;
        other.m_nScrTop = yAxis ? c.low : -1000;
        other.m_nScrBottom = yAxis ? c.high : -900;
        other.m_nHotY = yAxis ? c.margin : 0;
        // Operator 1 must give the exact opposite in every row, the unknown shape included.
        for (int8_t op : {int8_t{0}, int8_t{1}}) {
            const cEdCondition condition = Cond(7, [&](cEdCondition& d) {
                d.m_cSubject = 1;
                d.m_nValue = c.distance;
                d.m_cDistanceAxis = c.shape;
                d.m_cComparison = op;
            });
            EXPECT_EQ(Holds(condition, self), op == 0 ? c.within : !c.within)
                << "shape " << int(c.shape) << " dir " << c.dir << " [" << c.low << ", " << c.high << "] op " << int(op);
        }
    }
    // The running character's span comes from its position less the scroll, while the target's
    // screen fields are used as the rows set them.
    EXPECT_EQ(self.m_nScrLeft, 100);  // recomputed by the test
    EXPECT_EQ(self.m_nScrTop, 100);
}

}  // namespace
