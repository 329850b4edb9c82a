/*
 * Checks how condition, key condition, flow, command, movement and shot records are saved, loaded,
 * upgraded from older data versions, validated, copied and compared. The builder functions put
 * together the expected bytes by hand, so a record's reader and writer are tested against an
 * independent picture of the stored layout. Most loading tests wrap such bytes in a file of a
 * chosen version, load it into a record and look at the members or at the bytes of a new save.
 * Validation is tested either through loading and saving, which use the shared validation context,
 * or by handing Validate a local context. The data version and that context are global, so the
 * test fixture sets and restores them around each test.
 */
#include "data/Command.h"
#include "data/Condition.h"
#include "data/Flow.h"
#include "data/KeyCond.h"
#include "data/Move.h"
#include "data/Shot.h"
#include "data/RecordBytes.h"
#include "framework/DataRecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Fixtures name only the members they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// ------------------------------------------------------------------ layouts

// Condition members in stored order; the two 16-bit values of files before 110 stand
// where the twelve members of 110 and later do.
enum { C_KIND, C_VALUE, C_RMIN, C_RMAX, C_SUBJECT, C_LIDX, C_LOP, C_LVAR, C_LNUM, C_ROP, C_RSUBJ, C_RIDX,
       C_RVAR, C_RNUM, C_OLD1, C_OLD2, C_CMP, C_PCT, C_AXIS };
// Each entry gives a byte size, then optionally an element count and two exclusive version bounds:
// a field is stored only above the first and below the second. {1, 1, 42} is therefore missing at
// version 42 and present at 43. The entries must stay in the order of the enumerators above, which
// are used as indexes into this table.
const std::vector<LayoutField> kConditionLayout = {
    {1}, {4}, {4, 1, 109}, {4, 1, 109}, {1, 1, 109}, {1, 1, 109}, {1, 1, 109}, {1, 1, 109}, {2, 1, 109},
    {1, 1, 109}, {1, 1, 109}, {1, 1, 109}, {1, 1, 109}, {2, 1, 109}, {2, 1, INT_MIN, 110},
    {2, 1, INT_MIN, 110}, {1}, {1, 1, 42}, {1},
};

// Movement and shot members by their number (1-based) in registration order.
const std::vector<LayoutField> kMoveLayout = {
    {1}, {1}, {2}, {2}, {1, 1, 157}, {1}, {1}, {2}, {2}, {2}, {2}, {1}, {1}, {1}, {1}, {1},
    {1}, {1}, {1}, {1, 1, 161}, {1}, {2}, {2}, {2}, {2}, {1, 1, 158}, {2}, {2}, {1}, {2}, {8}, {1, 1, 161},
};
// Sixty members, seven of them with a bound of 196 or higher. The numbers passed to M() in the
// tests count entries here, so an entry added in the middle shifts the meaning of the later
// numbers.
const std::vector<LayoutField> kShotLayout = {
    {1}, {1}, {2, 3}, {1, 1, 670}, {1}, {1}, {2}, {2}, {1, 1, 157}, {2}, {1}, {1}, {2}, {2}, {2},
    {2}, {1}, {1}, {2}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {2, 3}, {1, 1, 210}, {2},
    {2}, {1, 1, 212}, {2, 1, 212}, {2, 1, 212}, {2}, {1}, {2}, {1}, {1}, {2}, {2}, {1}, {1}, {1, 1, 635}, {1},
    {1}, {4}, {2}, {1}, {2}, {1}, {2}, {1}, {1}, {1, 1, 196}, {1}, {2}, {1}, {1}, {1},
};
using Values = std::map<int, std::vector<double>>;
// Turns a 1-based member number into the 0-based index used as a key of Values.
int M(int member) { return member - 1; }
// The values other than zero that a newly constructed movement record is expected to save. Member
// 31 is the one 8-byte field, a floating-point number, hence 1.0.
const Values kMoveDefaults = {{M(5), {1}}, {M(6), {1}},  {M(7), {1}},   {M(13), {1}},
                              {M(16), {1}}, {M(18), {1}}, {M(22), {10}}, {M(31), {1.0}}};
// The same for a new shot record. Changing a default in the class means changing it here too, or
// the comparison of new records fails.
const Values kShotDefaults = {{M(9), {1}}, {M(17), {1}}, {M(22), {1}}, {M(25), {1}}};

// Builds a stored key condition with 19 key states, all 0 except the last, which the caller
// chooses. Setting only the last one shows whether a reader gets to the end of the list.
Bytes KeyCondBytes(int lastState = 0)
{
    Bytes b;
    // The leading 5 is the number of plain values that follow, and the 19 is the length of the
    // state list. The sizes add up to 4 + 7 + 4 + 4 = 19 bytes before the states and 38 with them.
    b.I32(5).I8(0).I16(0).I16(0).I8(0).I8(0).I32(0).I32(19);
    for (int i = 0; i < 19; ++i)
        b.I8(i == 18 ? lastState : 0);
    return b;
}

// The version here only selects the layout that FlowBytes writes. The version in the file header
// is passed separately to LoadFile, and the two have to agree.
struct FlowFixture {
    int version = 680;
    int group = 0;
    int testPlayOnly = 0;
    int trigger = 0;
    std::string memo;
    std::vector<Bytes> conditions, keyConds, commands;
};

Bytes FlowBytes(const FlowFixture& f)
{
    Bytes b;
    // Eight one-byte values follow their count. The constant 3 has to match the default of a new
    // cEdFlow, because the bytes of a saved new flow are compared with these.
    b.I32(8).I8(0).I8(f.group).I8(f.testPlayOnly).I8(0).I8(0).I8(f.trigger).I8(3).I8(0);
    // Files up to version 675 hold no memo, so their string count is 0 and no string follows. From
    // 676 on the count is 1 and the memo comes next, even when it is empty.
    if (f.version > 675)
        b.I32(1).Str(f.memo);
    else
        b.I32(0);
    return b.List(f.conditions).List(f.keyConds).List(f.commands);
}

// Designated initializers must name members in declaration order, so this order decides how the
// tests may write their fixtures. It differs from the stored order, which CommandBytes sets: time,
// for example, is declared after params but stored well before them.
struct CommandFixture {
    int table = 0;
    int kind = 0;
    std::vector<int32_t> params;
    std::string text;
    int time = 0;
    int sound = 0;
    int anime = 0;
    std::optional<Bytes> move, shot;
    std::vector<Bytes> flows;
};

// Builds a stored command. With no text, records, flows or parameters it takes 16 bytes for the
// counted values, 8 for the empty text and 16 for four zero counts, 40 in all. Each parameter adds
// 4 bytes.
Bytes CommandBytes(const CommandFixture& c)
{
    Bytes b;
    b.I32(8).I8(c.table).I8(c.kind).I16(c.time).I16(0).I8(0).I16(c.sound).I8(1).I16(c.anime).I32(1).Str(c.text);
    // An optional record is stored as a count of 0 or 1, followed by the record itself when the
    // count is 1.
    b.I32(c.move ? 1 : 0);
    if (c.move)
        b.Add(*c.move);
    b.I32(c.shot ? 1 : 0);
    if (c.shot)
        b.Add(*c.shot);
    // The parameters come last, after the nested flows, so a reader that misjudges the length of a
    // flow also gets the parameters wrong.
    b.List(c.flows).I32(static_cast<int64_t>(c.params.size()));
    for (int32_t p : c.params)
        b.I32(p);
    return b;
}

// Keeps the global data version and validation context from leaking between tests. Googletest
// creates a new fixture object for each test and calls TearDown even after a failed ASSERT, so a
// test may change the context without undoing it.
class FlowRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected bytes are built for version 680, the default of the fixtures, so saving has
        // to start from the same version.
        SetDataVersion(680, 0);
        saved_ = CurrentValidationContext();
    }
    void TearDown() override
    {
        CurrentValidationContext() = saved_;
        SetDataVersion(680, 0);
    }

    // Writes the bytes behind a header of the given version and loads them. The bytes must already
    // be in the layout of that version, since nothing here converts them. A result other than 1
    // counts as a failure, which lets the refusal tests use the same helper.
    template <typename R>
    bool LoadFile(R& record, int version, const Bytes& bytes)
    {
        WriteBytes("in.dat", DataFileBytes(version, bytes).data);
        return record.Load("in.dat") == 1;
    }
    // Saves the record and returns the bytes without the version header, so they compare directly
    // with what the builders produce. The record is taken by non-const reference because saving
    // can change it: the shot validation test relies on Save repairing a member in the object
    // itself.
    template <typename R>
    std::vector<unsigned char> Saved(R& record)
    {
        EXPECT_EQ(record.Save("out.dat"), 1);
        return WithoutVersion(ReadBytes("out.dat"));
    }

    // Returns the global context by reference, so a change made through it stays in force for
    // later loads and saves of the same test.
    ValidationContext& Context() { return CurrentValidationContext(); }

    TempDir dir;
    ValidationContext saved_;
};

// ------------------------------------------------------------------ sizes of new records

TEST_F(FlowRecordsTest, NewRecordsAreStoredInTheirLayouts)
{
    cEdCondition condition;
    EXPECT_EQ(Saved(condition), PlainBlock(kConditionLayout, 680, {}).data);
    // The 17 members present at version 680 take 28 bytes, and the counts around them add 8. The
    // fixed number catches a mistake made in both the class and the layout table, which the
    // comparison above it would miss.
    EXPECT_EQ(Saved(condition).size(), 36u);

    cEdKeyCond keyCond;
    EXPECT_EQ(Saved(keyCond), KeyCondBytes().data);
    EXPECT_EQ(Saved(keyCond).size(), 38u);

    cEdFlow flow;
    EXPECT_EQ(Saved(flow), FlowBytes({}).data);
    EXPECT_EQ(Saved(flow).size(), 32u);

    cEdCommand wait;
    wait.m_cKind = CMD_WAIT;
    EXPECT_EQ(Saved(wait), CommandBytes({.kind = CMD_WAIT}).data);
    EXPECT_EQ(Saved(wait).size(), 40u);

    cEdCommand message;
    message.m_cKind = CMD_MESSAGE;
    // Only the kind was set, yet 17 zero parameters are expected: saving brings the list to the
    // length its kind requires, giving 40 + 17 * 4 = 108 bytes.
    EXPECT_EQ(Saved(message), CommandBytes({.kind = CMD_MESSAGE, .params = std::vector<int32_t>(17, 0)}).data);
    EXPECT_EQ(Saved(message).size(), 108u);

    cEdMove move;
    EXPECT_EQ(Saved(move), PlainBlock(kMoveLayout, 680, kMoveDefaults).data);
    EXPECT_EQ(Saved(move).size(), 60u);

    cEdShot shot;
    EXPECT_EQ(Saved(shot), PlainBlock(kShotLayout, 680, kShotDefaults).data);
    EXPECT_EQ(Saved(shot).size(), 101u);
}

// ------------------------------------------------------------------ conditions

TEST_F(FlowRecordsTest, ConditionMigrationsRenumberOldKindsAndStatuses)
{
    // Each row names the stored version, the stored members and what they must be after loading.
    // Rows come in neighbouring versions where possible, such as 160 and 161 or 656 and 657, to
    // pin down the last version a step applies to.
    struct Case {
        int version;
        Values stored;
        // Status numbers shift only for subject 0. From version 167, number 10 becomes 12 because
        // two steps raise it, while 5 becomes 6 in one of them; from 203 on, 10 stays 10. The
        // right index follows the same rule only if the right operand kind is 2 and the right
        // subject is 0. Kind numbers also depend on the version: a stored 5 ends as a distance
        // condition from version 150 but as COND_STATUS2 from 209.
        int kind, subject, leftIndex, rightIndex, comparison;
    };
    const Case cases[] = {
        {167, {{C_KIND, {4}}, {C_LIDX, {10}}, {C_ROP, {2}}, {C_RIDX, {10}}}, 4, 0, 12, 12, 0},
        {167, {{C_KIND, {4}}, {C_LIDX, {5}}, {C_RIDX, {5}}}, 4, 0, 6, 5, 0},  // right is a constant
        {202, {{C_KIND, {4}}, {C_LIDX, {5}}, {C_ROP, {2}}, {C_RSUBJ, {2}}, {C_RIDX, {5}}}, 4, 0, 6, 5, 0},
        {200, {{C_KIND, {4}}, {C_SUBJECT, {2}}, {C_LIDX, {10}}}, 4, 2, 10, 0, 0},
        {203, {{C_KIND, {4}}, {C_LIDX, {10}}}, 4, 0, 10, 0, 0},
        {150, {{C_KIND, {5}}, {C_SUBJECT, {1}}}, COND_DISTANCE, 0, 0, 0, 0},
        {160, {{C_KIND, {6}}, {C_LIDX, {2}}}, COND_STATUS3, 0, 2, 0, 1},
        {161, {{C_KIND, {6}}, {C_LIDX, {2}}}, COND_STATUS3, 0, 2, 0, 0},
        {209, {{C_KIND, {5}}, {C_LIDX, {6}}}, COND_STATUS2, 0, 7, 0, 0},
        {209, {{C_KIND, {5}}, {C_SUBJECT, {2}}, {C_LIDX, {6}}}, COND_STATUS2, 2, 6, 0, 0},
        {656, {{C_KIND, {7}}, {C_SUBJECT, {1}}}, COND_DISTANCE, 0, 0, 0, 0},
        {657, {{C_KIND, {7}}, {C_SUBJECT, {1}}}, COND_DISTANCE, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The lookup uses at(), which throws when the key is missing, so every row has to store
        // C_KIND.
        SCOPED_TRACE(testing::Message() << "version " << c.version << " kind " << c.stored.at(C_KIND)[0]);
        cEdCondition condition;
        ASSERT_TRUE(LoadFile(condition, c.version, PlainBlock(kConditionLayout, c.version, c.stored)));
        EXPECT_EQ(condition.m_cKind, c.kind);
        EXPECT_EQ(condition.m_cSubject, c.subject);
        EXPECT_EQ(condition.m_cLeftIndex, c.leftIndex);
        EXPECT_EQ(condition.m_cRightIndex, c.rightIndex);
        EXPECT_EQ(condition.m_cComparison, c.comparison);
    }
}

TEST_F(FlowRecordsTest, OldConditionsReadTheirShortBlocks)
{
    // The same values serve versions 100 and 42. C_OLD1 and C_OLD2 get noticeable numbers, 500 and
    // 600, so that they would show up if the reader put them into a current member.
    const Values stored = {{C_KIND, {3}}, {C_VALUE, {-77}}, {C_OLD1, {500}}, {C_OLD2, {600}},
                           {C_CMP, {2}},  {C_PCT, {1}},     {C_AXIS, {4}}};
    Bytes v100 = PlainBlock(kConditionLayout, 100, stored);
    // Before version 110 the values are 1 + 4 + 2 + 2 + 1 + 1 + 1 = 12 bytes, with 4 bytes before
    // and 4 after them.
    EXPECT_EQ(v100.size(), 4u + 12u + 4u);
    cEdCondition condition;
    ASSERT_TRUE(LoadFile(condition, 100, v100));
    // Starts from a new condition and sets just the five members that should come from the file.
    // Comparing whole objects thus also proves that the two old 16-bit values were read past and
    // dropped.
    cEdCondition expected;
    expected.m_cKind = 3;
    expected.m_nValue = -77;
    expected.m_cComparison = 2;
    expected.m_bPercent = 1;
    expected.m_cDistanceAxis = 4;
    EXPECT_EQ(condition, expected);

    cEdCondition old;
    ASSERT_TRUE(LoadFile(old, 42, PlainBlock(kConditionLayout, 42, stored)));
    // The percent flag is stored only above version 42. The axis right after it must still read as
    // 4, which shows that the missing byte was not consumed.
    EXPECT_EQ(old.m_bPercent, 0);
    EXPECT_EQ(old.m_cDistanceAxis, 4);
    EXPECT_EQ(Saved(old).size(), 36u);
}

TEST_F(FlowRecordsTest, ConditionsDifferingInAnyMemberCompareUnequal)
{
    // One edit for each of the 17 members stored in the current layout. A member added to the
    // class needs a line here, or a comparison that ignores it goes unnoticed.
    const std::vector<std::function<void(cEdCondition&)>> edits = {
        [](cEdCondition& c) { c.m_cKind = 1; },           [](cEdCondition& c) { c.m_cLeftOperandKind = 1; },
        [](cEdCondition& c) { c.m_cLeftVariableKind = 1; }, [](cEdCondition& c) { c.m_cSubject = 1; },
        [](cEdCondition& c) { c.m_cLeftIndex = 1; },      [](cEdCondition& c) { c.m_wLeftNumber = 1; },
        [](cEdCondition& c) { c.m_cRightOperandKind = 1; }, [](cEdCondition& c) { c.m_nValue = 1; },
        [](cEdCondition& c) { c.m_nRandomMin = 1; },      [](cEdCondition& c) { c.m_nRandomMax = 1; },
        [](cEdCondition& c) { c.m_cRightSubject = 1; },   [](cEdCondition& c) { c.m_cRightIndex = 1; },
        [](cEdCondition& c) { c.m_cRightVariableKind = 1; }, [](cEdCondition& c) { c.m_wRightNumber = 1; },
        [](cEdCondition& c) { c.m_cComparison = 1; },     [](cEdCondition& c) { c.m_bPercent = 1; },
        [](cEdCondition& c) { c.m_cDistanceAxis = 1; },
    };
    cEdCondition base;
    for (size_t i = 0; i < edits.size(); ++i) {
        cEdCondition edited(base);
        // The unedited copy must be equal first; otherwise the inequality below would prove
        // nothing about the edited member.
        EXPECT_TRUE(edited == base);
        edits[i](edited);
        EXPECT_TRUE(edited != base) << "member " << i + 1;
    }
}

// ------------------------------------------------------------------ key conditions

TEST_F(FlowRecordsTest, KeyConditionsCompareEveryStateAndTakeTheStoredCount)
{
    cEdKeyCond a, b;
    EXPECT_EQ(a.m_keyStates.size(), 19u);
    EXPECT_TRUE(a == b);
    // Changes the last of the 19 states, so a comparison that stops early would still call the two
    // equal.
    b.m_keyStates[18] = 1;
    EXPECT_TRUE(a != b);

    cEdKeyCond loaded;
    ASSERT_TRUE(LoadFile(loaded, 680, KeyCondBytes(2)));
    EXPECT_EQ(loaded.m_keyStates.CheckedAt(18), 2);

    // A state count of 0 is valid. The object loaded here already holds 19 states from the file
    // before, so an empty list afterwards shows that loading replaces the list and does not merely
    // overwrite its first elements.
    Bytes empty;
    empty.I32(5).I8(1).I16(10).I16(20).I8(0).I8(2).I32(0).I32(0);
    ASSERT_TRUE(LoadFile(loaded, 680, empty));
    EXPECT_TRUE(loaded.m_keyStates.empty());
    EXPECT_EQ(loaded.m_wHeldMax, 20);
    EXPECT_EQ(loaded.m_cJudge, 2);
}

// ------------------------------------------------------------------ flows

TEST_F(FlowRecordsTest, FlowMigrationsRenumberTriggersAndDropGroups)
{
    // Up to version 163 a stored trigger of 5 becomes 7, and from 164 it stays. From version 130,
    // trigger 10 becomes 12 but 11 becomes 14, since an extra step applies to it. The group is
    // cleared up to version 162 when the trigger is not 0, so trigger 0 keeps group 4 while
    // trigger 4 loses it.
    struct Case {
        int version, trigger, group;
        int expectedTrigger, expectedGroup;
    };
    const Case cases[] = {
        {130, 10, 4, 12, 0}, {130, 11, 4, 14, 0}, {130, 4, 4, 4, 0}, {130, 0, 4, 0, 4},
        {162, 5, 3, 7, 0},   {163, 5, 3, 7, 3},   {164, 5, 3, 5, 3}, {680, 11, 2, 11, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " trigger " << c.trigger);
        cEdFlow flow;
        ASSERT_TRUE(LoadFile(flow, c.version, FlowBytes({.version = c.version, .group = c.group, .trigger = c.trigger})));
        EXPECT_EQ(flow.m_cTrigger, c.expectedTrigger);
        EXPECT_EQ(flow.m_cGroup, c.expectedGroup);
    }
}

TEST_F(FlowRecordsTest, FlowsBeforeTheMemoLoadWithoutOneAndGainItOnSave)
{
    cEdFlow flow;
    ASSERT_TRUE(LoadFile(flow, 675, FlowBytes({.version = 675})));
    EXPECT_EQ(flow.m_strMemo, "");
    // The default fixture is a version 680 flow with an empty memo, so an upgraded flow must save
    // exactly like a new one.
    EXPECT_EQ(Saved(flow), FlowBytes({}).data);

    ASSERT_TRUE(LoadFile(flow, 676, FlowBytes({.version = 676, .memo = "note"})));
    EXPECT_EQ(flow.m_strMemo, "note");
}

TEST_F(FlowRecordsTest, RemovingTestPlayFlowsKeepsTheOthersInOrder)
{
    // The two flows to remove stand next to each other at the front. A loop that erases one
    // element and then steps forward would skip the second.
    CheckedVector<cEdFlow> flows(4);
    flows[0].m_bTestPlayOnly = 1;
    flows[1].m_bTestPlayOnly = 1;
    flows[2].m_cId = 3;
    flows[3].m_cId = 4;
    RemoveTestPlayFlows(flows);
    ASSERT_EQ(flows.size(), 2u);
    EXPECT_EQ(flows[0].m_cId, 3);
    EXPECT_EQ(flows[1].m_cId, 4);
}

TEST_F(FlowRecordsTest, TheGameProgramDropsMemosAndTestPlayFlowsOfCommands)
{
    // The first flow is for test play only and the second is not. Both carry a memo, which makes
    // it visible which of them comes first after loading.
    Bytes command = CommandBytes({.kind = CMD_WAIT,
                                  .flows = {FlowBytes({.testPlayOnly = 1, .memo = "a"}), FlowBytes({.memo = "b"})}});
    struct Case {
        int game, keep;
        size_t flows;
        const char* memo;
    };
    // Outside the game program both flows and their memos stay. In it the memos are always
    // cleared, while the test play flow goes only when keep is 0, leaving one flow. The keep flag
    // therefore has no effect on memos.
    const Case cases[] = {{0, 0, 2, "a"}, {1, 0, 1, ""}, {1, 1, 2, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "game " << c.game << " keep " << c.keep);
        Context().bGameProgram = c.game;
        Context().bKeepTestPlayFlows = c.keep;
        cEdCommand loaded;
        ASSERT_TRUE(LoadFile(loaded, 680, command));
        ASSERT_EQ(loaded.m_flows.size(), c.flows);
        EXPECT_EQ(loaded.m_flows[0].m_strMemo, c.memo);
    }
}

// ------------------------------------------------------------------ movement and shot records

TEST_F(FlowRecordsTest, OldMovementRecordsGetTheMembersTheyLack)
{
    // Every stored member 1; the object starts with the gated members at 1 as well.
    struct Case {
        int version;
        size_t entries;
        int mirror, keepFacing, unit, noAnime;
    };
    // Of the 32 members, one is stored above version 157, one above 158 and two above 161. That
    // gives 28, 29, 30 and 32 entries for the four versions, and the members a file lacks must
    // come out as 0.
    const Case cases[] = {{157, 28, 0, 0, 0, 0}, {158, 29, 1, 0, 0, 0}, {159, 30, 1, 0, 1, 0}, {162, 32, 1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Values ones;
        for (int m = 1; m <= 32; ++m)
            ones[M(m)] = {1};
        Bytes block = PlainBlock(kMoveLayout, c.version, ones);
        // Looks at the lowest byte of the entry count, which is enough because the counts are far
        // below 256.
        EXPECT_EQ(block.data[0], c.entries);
        cEdMove move;
        // Starting from 1 separates a member that loading resets to 0 from one that it leaves
        // alone.
        move.m_bMirrorAngle = move.m_bKeepFacing = move.m_bNoMoveAnime = 1;
        move.m_cDistanceUnit = 1;
        ASSERT_TRUE(LoadFile(move, c.version, block));
        EXPECT_EQ(move.m_bMirrorAngle, c.mirror);
        EXPECT_EQ(move.m_bKeepFacing, c.keepFacing);
        EXPECT_EQ(move.m_cDistanceUnit, c.unit);
        EXPECT_EQ(move.m_bNoMoveAnime, c.noAnime);
        EXPECT_EQ(move.m_wSpeed, 1);
        EXPECT_EQ(move.m_dTurnFactor, 1.0);
        // Saving writes the current layout with all 32 members: the stored ones keep their 1, and
        // the four gated ones take the value expected for the version.
        Values expected = ones;
        expected[M(5)] = {double(c.mirror)};
        expected[M(20)] = {double(c.keepFacing)};
        expected[M(26)] = {double(c.unit)};
        expected[M(32)] = {double(c.noAnime)};
        EXPECT_EQ(Saved(move), PlainBlock(kMoveLayout, 680, expected).data);
    }
}

TEST_F(FlowRecordsTest, OldShotRecordsGetTheMembersTheyLack)
{
    // Some missing members are derived from others. Up to 196 fail on enemy copies the stored fail
    // on hero, and up to 635 the piercing of block characters copies the stored 1 for passing
    // through characters; rows 213 and 670 lie on either side of that bound. Acceleration and the
    // formation target have no source and become 0.
    struct Case {
        int version;
        int trajectory;
        int failOnEnemy, syncScroll, accel, pierceBlockCharas, target;
    };
    // Stored: fail on a hero 1, passes through characters 1, every present member of the
    // acceleration and the target 2; the object starts with 0 or 7 in the members read.
    const Case cases[] = {
        {196, 5, 1, 1, 0, 1, 0}, {196, 3, 1, 0, 0, 1, 0}, {211, 4, 0, 1, 0, 1, 0},
        {213, 4, 0, 2, 2, 1, 0}, {670, 4, 0, 2, 2, 2, 0}, {671, 4, 0, 2, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " trajectory " << c.trajectory);
        Values stored = {{M(4), {2}},  {M(27), {double(c.trajectory)}}, {M(29), {2}}, {M(32), {2}}, {M(33), {2}},
                         {M(34), {2}}, {M(43), {1}}, {M(44), {2}}, {M(54), {1}}, {M(55), {0}}, {M(25), {1}}};
        Bytes block = PlainBlock(kShotLayout, c.version, stored);
        if (c.version == 196) {
            // At version 196 the seven members with a bound of 196 or higher are absent, and 60 -
            // 7 = 53.
            EXPECT_EQ(block.data[0], 53);
        }
        cEdShot shot;
        shot.m_cFormationTarget = 7;
        shot.m_bSyncAutoScroll = 7;
        shot.m_bAccel = 7;
        shot.m_wAccel = shot.m_wAccelClone = 7;
        ASSERT_TRUE(LoadFile(shot, c.version, block));
        EXPECT_EQ(shot.m_bFailOnEnemy, c.failOnEnemy);
        // At version 196 this follows the trajectory: 5 gives 1 and 3 gives 0. At 211 the member
        // is already stored as 2, yet trajectory 4 still replaces it with 1; at 213 the stored 2
        // is kept.
        EXPECT_EQ(shot.m_bSyncAutoScroll, c.syncScroll);
        EXPECT_EQ(shot.m_bAccel, c.accel);
        EXPECT_EQ(shot.m_wAccel, c.accel);
        EXPECT_EQ(shot.m_wAccelClone, c.accel);
        EXPECT_EQ(shot.m_cPierceBlockCharas, c.pierceBlockCharas);
        EXPECT_EQ(shot.m_cFormationTarget, c.target);
        EXPECT_EQ(Saved(shot).size(), 101u);
    }
}

TEST_F(FlowRecordsTest, ShotValidationRepairsEnlargementAndEffect)
{
    // With three effects the valid numbers are 0 to 2, so 3 and -1 both fall back to 0 and 2
    // stays. An enlargement below 1 becomes 1.
    Context().nEffects = 3;
    struct Case {
        int giant, effect;
        int expectedGiant, expectedEffect;
    };
    const Case cases[] = {{-3, 3, 1, 0}, {0, -1, 1, 0}, {2, 2, 2, 2}, {1, 0, 1, 0}};
    for (const Case& c : cases) {
        cEdShot shot;
        ASSERT_TRUE(LoadFile(shot, 680, PlainBlock(kShotLayout, 680, {{M(25), {double(c.giant)}}, {M(50), {double(c.effect)}}})));
        EXPECT_EQ(shot.m_cGiant, c.expectedGiant) << c.giant;
        EXPECT_EQ(shot.m_wEffect, c.expectedEffect) << c.effect;
    }
    // Saving validates as well, and the repair is made in the object itself, not just in the
    // written bytes.
    cEdShot unsaved;
    unsaved.m_wEffect = 3;
    Saved(unsaved);
    EXPECT_EQ(unsaved.m_wEffect, 0);
}

TEST_F(FlowRecordsTest, ShotLaunchOffsetsFollowCloneAndFacing)
{
    cEdShot shot;
    shot.m_wOffsetX = 5;
    shot.m_wOffsetXClone = 3;
    shot.m_wOffsetY = -4;
    shot.m_wOffsetYClone = 1;
    // The first argument multiplies the clone offset: 5 + 2 * 3 = 11. A second argument of 1
    // mirrors the result to -11 while m_bFlipX is set, as it is by default. For Y the sum is -4 +
    // 2 * 1 = -2, negated only after m_bFlipY is switched on.
    EXPECT_EQ(shot.CalcParam1(2, 1), -11.0);
    EXPECT_EQ(shot.CalcParam1(2, 0), 11.0);
    EXPECT_EQ(shot.CalcParam2(2, 1), -2.0);  // Y is not mirrored by default
    shot.m_bFlipY = 1;
    EXPECT_EQ(shot.CalcParam2(2, 1), 2.0);
    shot.m_bFlipX = 0;
    EXPECT_EQ(shot.CalcParam1(2, 1), 11.0);
}

TEST_F(FlowRecordsTest, EveryElementOfAThreeElementMemberCounts)
{
    cEdShot a, b;
    // The two edits hit the middle and the last element, so comparing only the first element of
    // either array would fail here.
    b.m_wFormationParams[1] = 5;
    EXPECT_TRUE(a != b);
    cEdShot c;
    c.m_wTrajectoryParams[2] = 5;
    EXPECT_TRUE(a != c);
    cEdMove m1, m2;
    EXPECT_TRUE(m1 == m2);
    m2.m_dTurnFactor = 1.5;
    EXPECT_TRUE(m1 != m2);
}

// ------------------------------------------------------------------ commands

TEST_F(FlowRecordsTest, CommandMigrationsMoveParametersToTheirCurrentPlaces)
{
    // The stored list is what an old file holds, and the expected list is what remains after the
    // migrations and after sizing to the current parameter count. Table 1 numbers the kinds it
    // shares with table 0 lower by 15, hence the subtraction in some rows.
    struct Case {
        int version, table, kind;
        std::vector<int32_t> stored, expected;
    };
    // A full message list with 5 in places that changed meaning. From version 545 those four
    // places are cleared and indexes 10, 14 and 16 become 1. From 555 only index 16 changes, and
    // at 680 the list must pass through untouched.
    const std::vector<int32_t> message17 = {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 0, 5, 0};
    const Case cases[] = {
        // the worked example: status 10 at step 3 and again at step 7, status 5 at step 7
        {150, 0, CMD_STATUS, {0, 0, 0, 1, 10, 1, 2, 0, 0, 0, 0, 0, 0, 5},
         {0, 0, 0, 1, 12, 1, 2, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0}},
        {543, 0, CMD_MESSAGE, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}},
        {543, 1, CMD_MESSAGE - 15, {0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1}},
        {545, 0, CMD_MESSAGE, message17, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1}},
        {555, 0, CMD_MESSAGE, message17, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 0, 5, 1}},
        {680, 0, CMD_MESSAGE, message17, message17},
        {188, 0, CMD_SET_TARGET, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 0, 3, 4, 5, 6, 7, 8, 9}},
        {193, 0, CMD_PICTURE, {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 1, 2, 3, 4, 5, 1, 6, 7, 8, 9, 0, 0, 0}},
        {546, 0, CMD_PICTURE, {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0}},
        {194, 0, CMD_CHARA_EFFECT, {1, 1}, {1, 0, 1}},
        {194, 1, CMD_SCR_EFFECT - 15, {1, 1}, {1, 0, 1}},
        {165, 0, CMD_BGM, {1}, {1, 1}},
        {209, 0, CMD_STATUS2, {0, 6, 1}, {0, 7, 1}},
        {209, 0, CMD_STATUS2, {2, 6, 1}, {2, 6, 1}},
        {218, 0, CMD_CHANGE_GRAPHIC, {3, 119, 0}, {3, 119, 0}},
        {218, 0, CMD_CHANGE_GRAPHIC, {3, 5, 0}, {3, 6, 0}},
        {218, 0, CMD_CHANGE_GRAPHIC, {2, 5, 0}, {2, 5, 0}},
        {219, 0, CMD_CHANGE_GRAPHIC, {3, 5, 0}, {3, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " table " << c.table << " kind " << c.kind);
        cEdCommand command;
        ASSERT_TRUE(LoadFile(command, c.version, CommandBytes({.table = c.table, .kind = c.kind, .params = c.stored})));
        // Whole lists are compared, so a value inserted at the wrong index shows up as well. From
        // version 188, for instance, a target list gains a 0 at index 2 and the values after it
        // move up by one; from 194 the effect list {1, 1} becomes {1, 0, 1}.
        EXPECT_EQ(std::vector<int32_t>(command.m_params.begin(), command.m_params.end()), c.expected);
    }
}

TEST_F(FlowRecordsTest, CommandMigrationsReachTheirMovementAndShotRecords)
{
    struct Case {
        int version, kind;
        int graphic, angle, mirror;
    };
    // The steps depend on version and kind. A shot command from 219 has its graphic raised from 50
    // to 51, while one from 220 does not. A charge from 513 loses both angles and gets the mirror
    // flag set, while one from 514 keeps its 30 and 5.
    const Case cases[] = {
        {219, CMD_SHOT, 51, 30, 0}, {220, CMD_SHOT, 50, 30, 0},
        {513, CMD_MOVE_CHARGE, 50, 0, 1}, {514, CMD_MOVE_CHARGE, 50, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " kind " << c.kind);
        Bytes move = PlainBlock(kMoveLayout, c.version, {{M(3), {30}}, {M(4), {5}}, {M(5), {0}}});
        Bytes shot = PlainBlock(kShotLayout, c.version, {{M(19), {50}}, {M(25), {1}}, {M(9), {1}}});
        cEdCommand command;
        ASSERT_TRUE(LoadFile(command, c.version, CommandBytes({.kind = c.kind, .move = move, .shot = shot})));
        // Fatal on purpose, since the checks below dereference both records.
        ASSERT_TRUE(command.m_pMove && command.m_pShot);
        EXPECT_EQ(command.m_pShot->m_wGraphic, c.graphic);
        EXPECT_EQ(command.m_pMove->m_wAngle, c.angle);
        EXPECT_EQ(command.m_pMove->m_wAngleClone, c.angle ? 5 : 0);
        EXPECT_EQ(command.m_pMove->m_bMirrorAngle, c.mirror);
    }
    // Graphic 119 stays as it is in a version where 50 is raised by one. The parameter of
    // CMD_CHANGE_GRAPHIC has the same exception.
    cEdCommand capped;
    Bytes shot = PlainBlock(kShotLayout, 219, {{M(19), {119}}, {M(25), {1}}});
    ASSERT_TRUE(LoadFile(capped, 219, CommandBytes({.kind = CMD_SHOT, .shot = shot})));
    EXPECT_EQ(capped.m_pShot->m_wGraphic, 119);
    cEdCommand empty;  // a step that reads an absent record does nothing
    ASSERT_TRUE(LoadFile(empty, 219, CommandBytes({.kind = CMD_SHOT})));
    EXPECT_FALSE(empty.m_pShot);
}

TEST_F(FlowRecordsTest, CommandValidationClampsDatabaseNumbers)
{
    struct Case {
        int kind;
        std::vector<int32_t> params;
        std::function<void(ValidationContext&)> database;
        int32_t expectedFirst;
    };
    // Returns a function that sets only the picture count, so each row can prepare a different
    // database size.
    auto pictures = [](int n) { return [n](ValidationContext& c) { c.nPictures = n; }; };
    // A number is valid from 0 up to one less than the database size. An invalid one becomes 1, or
    // 0 when the database has no entry 1: picture 4 of 4 becomes 1, but with a size of 1 it
    // becomes 0. The last valid number is kept, as screen effect 5 of 6 shows.
    const Case cases[] = {
        {CMD_PICTURE, {0}, pictures(4), 0},
        {CMD_PICTURE, {3}, pictures(4), 3},
        {CMD_PICTURE, {4}, pictures(4), 1},
        {CMD_PICTURE, {-1}, pictures(4), 1},
        {CMD_PICTURE, {4}, pictures(1), 0},  // only the reserved entry: 1 would be past the end
        {CMD_PICTURE, {4}, pictures(0), 0},
        {CMD_ANIME, {2}, [](ValidationContext& c) { c.nAnimes = 2; }, 1},
        {CMD_EFFECT, {5}, [](ValidationContext& c) { c.nEffects = 5; }, 1},
        {CMD_CHARA_EFFECT, {5}, [](ValidationContext& c) { c.nCharaEffects = 5; }, 1},
        {CMD_SCR_EFFECT, {5}, [](ValidationContext& c) { c.nScrEffects = 6; }, 5},
        {CMD_SOUND, {9}, [](ValidationContext& c) { c.nSounds = 3; }, 1},
        {CMD_BGM, {9}, [](ValidationContext& c) { c.nBgms = 3; }, 1},
        {CMD_CHANGE_ANIMESET, {1}, [](ValidationContext& c) { c.nAnimeSets = 1; }, 0},
        {CMD_CHANGE_ANIMESET, {1}, [](ValidationContext& c) { c.nAnimeSets = 2; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " number " << c.params[0]);
        // A new context for each row keeps the sizes set by one row from affecting the next. It is
        // passed directly to Validate, so the global one plays no part.
        ValidationContext context;
        c.database(context);
        cEdCommand command;
        command.m_cKind = static_cast<int8_t>(c.kind);
        command.m_params.assign(c.params.begin(), c.params.end());
        command.Validate(context);
        // The rows give a single parameter, so this also checks that validation extends short
        // lists to the count in the kind table.
        EXPECT_EQ(command.m_params.size(), static_cast<size_t>(CommandKindNames[c.kind].value));
        EXPECT_EQ(command.m_params.CheckedAt(0), c.expectedFirst);
    }
}

TEST_F(FlowRecordsTest, CommandValidationSizesParametersAndClampsSharedFields)
{
    // The sound and anime fields of the command itself fall back to 0 when invalid, unlike the
    // numbers in parameters, which fall back to 1. With four animes, number 4 is already one too
    // many.
    ValidationContext context;
    context.nAnimes = 4;
    context.nSounds = 4;
    cEdCommand jump;
    jump.m_cKind = CMD_JUMP;
    jump.m_params = {1, 2, 3, 4, 5, 6, 7};
    jump.m_wSound = -1;
    jump.m_wAnime = 4;
    jump.Validate(context);
    EXPECT_EQ(std::vector<int32_t>(jump.m_params.begin(), jump.m_params.end()), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(jump.m_wSound, 0);
    EXPECT_EQ(jump.m_wAnime, 0);

    cEdCommand odd;  // a kind outside its table keeps its list
    odd.m_cKind = 40;
    odd.m_params = {1, 2, 3};
    odd.Validate(context);
    EXPECT_EQ(odd.m_params.size(), 3u);
    // The same object moved to table 1 has a known kind again, and its three parameters are cut to
    // two.
    odd.m_cTable = 1;
    odd.m_cKind = FCMD_FLOW_CHANGE;
    odd.Validate(context);
    EXPECT_EQ(odd.m_params.size(), 2u);

    // Every kind of both tables ends with its count.
    for (int table = 0; table <= 1; ++table)
        for (int kind = 0; kind < (table ? kFlowCommandKindCount : kCommandKindCount); ++kind) {
            cEdCommand command;
            command.m_cTable = static_cast<int8_t>(table);
            command.m_cKind = static_cast<int8_t>(kind);
            // Thirty values are a starting length unrelated to the kind, so the final size can
            // only come from validation.
            command.m_params.assign(30, 0);
            command.Validate(context);
            EXPECT_EQ(static_cast<int32_t>(command.m_params.size()), cEdCommand::ParamCount(table, kind));
        }
}

TEST_F(FlowRecordsTest, SwordRunTimeIsTheLengthOfItsSwordType)
{
    ValidationContext context;
    // The run time is the sum of the position times of the sword type. Type 1 gives 3 + 4 = 7,
    // while type 0 gives 6000 + 5000 = 11000, which is capped at 9999. A type outside the list,
    // here 2 or -1, is reset to 0 and then gets the time of type 0.
    context.swordPositionTimes = {{6000, 5000}, {3, 4}};
    struct Case {
        int type;
        int expectedType, expectedTime;
    };
    const Case cases[] = {{0, 0, 9999}, {1, 1, 7}, {2, 0, 9999}, {-1, 0, 9999}};
    for (const Case& c : cases) {
        cEdCommand sword;
        sword.m_cKind = CMD_SWORD;
        CreateShot(sword.m_pShot);
        sword.m_pShot->m_cTrajectory = static_cast<int8_t>(c.type);
        sword.Validate(context);
        EXPECT_EQ(sword.m_pShot->m_cTrajectory, c.expectedType) << c.type;
        EXPECT_EQ(sword.m_wTime, c.expectedTime) << c.type;
    }
    // Without any sword types even type 0 has no entry, and the time becomes 0.
    context.swordPositionTimes.clear();
    cEdCommand sword;
    sword.m_cKind = CMD_SWORD;
    CreateShot(sword.m_pShot);
    sword.Validate(context);
    EXPECT_EQ(sword.m_wTime, 0);
    cEdCommand bare;  // no shot record: nothing to read
    bare.m_cKind = CMD_SWORD;
    bare.m_wTime = 12;
    bare.Validate(context);
    EXPECT_EQ(bare.m_wTime, 12);
}

TEST_F(FlowRecordsTest, PaletteReferencesAreClampedToThePaletteSizes)
{
    // Each palette lists its block, character and item counts in that order. The common palette
    // thus has 2 items and the stage palette has 6.
    ValidationContext context;
    context.commonPalette = {4, 5, 2};
    context.stagePalette = {3, 1, 6};
    // The source number means different things. For a hit item, 1 is the common palette and 2 the
    // stage palette, and an invalid number resets both source and number to 0. For a summon, 0 is
    // the common palette and 1 the stage palette; the source is kept and the number becomes 1, or
    // 0 if the palette has no entry 1. Numbers from the remaining source, such as 99, are not
    // checked.
    struct Case {
        int kind;
        int source, number;
        int expectedSource, expectedNumber;
    };
    const Case cases[] = {
        {CMD_SHOT, 1, 2, 0, 0},  {CMD_SHOT, 1, 1, 1, 1},          {CMD_SWORD, 2, 5, 2, 5},
        {CMD_SWORD, 2, 6, 0, 0}, {CMD_SHOT, 0, 99, 0, 99},        {CMD_SUMMON_BLOCK, 0, 4, 0, 1},
        {CMD_SUMMON_BLOCK, 0, 3, 0, 3}, {CMD_SUMMON_CHARA, 1, 1, 1, 0}, {CMD_SUMMON_ITEM, 1, -1, 1, 1},
        {CMD_SUMMON_ITEM, 2, 99, 2, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " source " << c.source << " number " << c.number);
        cEdCommand command;
        command.m_cKind = static_cast<int8_t>(c.kind);
        CreateShot(command.m_pShot);
        // Relies on the order of the command kinds: the three summon kinds must be numbered from
        // CMD_SUMMON_BLOCK upwards, and shot and sword below it.
        bool summon = c.kind >= CMD_SUMMON_BLOCK;
        (summon ? command.m_pShot->m_cSummonPalette : command.m_pShot->m_cHitItemSource) = static_cast<int8_t>(c.source);
        (summon ? command.m_pShot->m_wSummonDef : command.m_pShot->m_wHitItem) = static_cast<int16_t>(c.number);
        command.ValidatePaletteRefs(context);
        EXPECT_EQ(summon ? command.m_pShot->m_cSummonPalette : command.m_pShot->m_cHitItemSource, c.expectedSource);
        EXPECT_EQ(summon ? command.m_pShot->m_wSummonDef : command.m_pShot->m_wHitItem, c.expectedNumber);
    }

    // Getting an item, in an item's command list, inside a command's flow.
    cEdCommand getItem;
    getItem.m_cTable = 1;
    getItem.m_cKind = CMD_GET_ITEM - 15;
    getItem.m_params = {1, 6};
    cEdCommand outer;
    outer.m_flows.resize(1);
    outer.m_flows[0].m_commands.push_back(getItem);
    // Called on the outer command only, so the repair of number 6 to 1 shows that validation
    // descends through flows into nested commands.
    outer.ValidatePaletteRefs(context);
    EXPECT_EQ(outer.m_flows[0].m_commands[0].m_params[1], 1);
    getItem.m_params = {0, 1};
    getItem.ValidatePaletteRefs(context);
    EXPECT_EQ(getItem.m_params[1], 1);
}

TEST_F(FlowRecordsTest, CopiesOwnTheirRecords)
{
    cEdCommand source;
    source.m_cKind = CMD_MOVE_STRAIGHT;
    CreateMove(source.m_pMove);
    CreateShot(source.m_pShot);
    source.m_flows.resize(1);
    // Stores a copy of the command inside its own flow. The copy is made while the flow is still
    // empty, so the nested command has one flow without commands. The speed of 33 is set
    // afterwards and reaches only the outer record.
    source.m_flows[0].m_commands.push_back(source);
    source.m_pMove->m_wSpeed = 33;

    cEdCommand copy(source);
    EXPECT_TRUE(copy == source);
    EXPECT_NE(copy.m_pMove.get(), source.m_pMove.get());
    EXPECT_NE(copy.m_pShot.get(), source.m_pShot.get());
    copy.m_pMove->m_wSpeed = 5;
    copy.m_pShot->m_nPower = 9;
    EXPECT_EQ(source.m_pMove->m_wSpeed, 33);
    EXPECT_EQ(source.m_pShot->m_nPower, 0);
    EXPECT_TRUE(copy != source);

    cEdCommand assigned;
    assigned = source;
    // Refers to an element inside assigned, so it must not be used after assigned is overwritten
    // further down.
    cEdCommand& nested = assigned.m_flows[0].m_commands[0];
    EXPECT_NE(nested.m_pMove.get(), source.m_flows[0].m_commands[0].m_pMove.get());
    nested.m_pMove->m_wSpeed = 1;
    EXPECT_TRUE(assigned != source);

    // Assigning a command from inside its own flows.
    assigned = assigned.m_flows[0].m_commands[0];
    // The right-hand side lived in the flows that the assignment replaces, so it has to be copied
    // before the old flows are released. The speed of 1, set through the nested command, and its
    // single empty flow show that its content survived.
    EXPECT_EQ(assigned.m_pMove->m_wSpeed, 1);
    ASSERT_EQ(assigned.m_flows.size(), 1u);
    EXPECT_TRUE(assigned.m_flows[0].m_commands.empty());

    cEdFlow flow;
    flow.m_commands.push_back(source);
    cEdFlow flowCopy = flow;
    // A flow copy has to reach down to the records of its commands. With a shared record, the
    // original would read 2 here as well.
    flowCopy.m_commands[0].m_pMove->m_wSpeed = 2;
    EXPECT_EQ(flow.m_commands[0].m_pMove->m_wSpeed, 33);
    EXPECT_TRUE(flowCopy != flow);
}

TEST_F(FlowRecordsTest, CommandSlotsCompareByPresenceAndContent)
{
    cEdCommand a, b;
    a.m_cKind = b.m_cKind = CMD_WAIT;
    EXPECT_TRUE(a == b);
    // An absent record differs from a present one even if the latter holds only defaults. Once
    // both exist, their content decides, not their address.
    CreateShot(b.m_pShot);
    EXPECT_TRUE(a != b);
    CreateShot(a.m_pShot);
    EXPECT_TRUE(a == b);
    a.m_pShot->m_cCount = 3;
    EXPECT_TRUE(a != b);
    cEdCommand c, d;
    c.m_params = {1, 2};
    d.m_params = {1, 3};
    EXPECT_TRUE(c != d);
}

// A command of every part: text, both records, a flow with a condition, a key condition
// and a nested command, and parameters.
cEdCommand FullCommand()
{
    cEdCommand command;
    command.m_cKind = CMD_MESSAGE;
    command.m_strText = "hello";
    // Uses the full 17 parameters of a message, because sizing during save or load would otherwise
    // change the list.
    command.m_params.assign(17, 0);
    command.m_params[7] = 30;
    command.m_params[15] = 1;  // removes a message: the text is kept all the same
    command.m_wTime = 12;
    CreateMove(command.m_pMove);
    command.m_pMove->m_wAngle = 45;
    CreateShot(command.m_pShot);
    command.m_pShot->m_wFormationParams[2] = 8;
    cEdFlow flow;
    flow.m_strMemo = "memo";
    flow.m_cTrigger = TRG_HIT_SHOT;
    flow.m_conditions.resize(1);
    flow.m_conditions[0].m_cKind = COND_STATUS;
    flow.m_keyConds.resize(1);
    flow.m_keyConds[0].m_keyStates[11] = 1;
    cEdCommand inner;
    inner.m_cKind = CMD_TURN;
    inner.m_params = {2};
    flow.m_commands.push_back(inner);
    command.m_flows.push_back(flow);
    return command;
}

TEST_F(FlowRecordsTest, CommandsRoundTripAndEveryShortenedFileFailsCleanly)
{
    cEdCommand command = FullCommand();
    ASSERT_EQ(command.Save("full.dat"), 1);
    cEdCommand loaded;
    ASSERT_EQ(loaded.Load("full.dat"), 1);
    EXPECT_TRUE(loaded == command);
    EXPECT_EQ(loaded.m_strText, "hello");

    // Each proper prefix of the file is tried, from empty to one byte short. Every one must be
    // refused with an error that names the file, so no count or value may be read beyond the end
    // without being noticed.
    std::vector<unsigned char> bytes = ReadBytes("full.dat");
    for (size_t length = 0; length < bytes.size(); ++length) {
        WriteBytes("cut.dat", std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
        cEdCommand cut;
        EXPECT_EQ(cut.Load("cut.dat"), 0) << "length " << length;
        EXPECT_NE(LastDataFileError().find("cut.dat"), std::string::npos) << "length " << length;
    }
}

TEST_F(FlowRecordsTest, DeepNestingOfFlowsAndCommandsIsRefused)
{
    // flow -> command -> flow -> ... `pairs` times.
    auto nested = [](int pairs) {
        Bytes flow = FlowBytes({});
        for (int i = 0; i < pairs; ++i)
            flow = FlowBytes({.commands = {CommandBytes({.kind = CMD_WAIT, .flows = {flow}})}});
        return flow;
    };
    cEdFlow shallow;
    ASSERT_TRUE(LoadFile(shallow, 680, nested(20)));
    EXPECT_EQ(shallow.m_commands.size(), 1u);

    cEdFlow deep;
    EXPECT_FALSE(LoadFile(deep, 680, nested(200)));
    // The message must mention the nesting, which tells this refusal apart from one caused by
    // damaged or shortened data.
    EXPECT_NE(LastDataFileError().find("nested"), std::string::npos);
    EXPECT_NE(LastDataFileError().find("in.dat"), std::string::npos);
}

} // namespace
