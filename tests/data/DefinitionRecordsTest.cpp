/*
 * Checks how block, character and item definitions are stored, migrated from older file versions,
 * repaired and compared. Small builders make definitions in memory, which go through Save and Load
 * or straight to Validate, while CharaBytes and DefinitionBlock assemble files of a chosen version
 * for LoadFile. Validation depends on the shared Context(), so its limits and the bGameProgram
 * switch must be set before the call that is to see them. Several migration cases put other values
 * into the object first, so that a field missing from the file shows whether loading resets it.
 */
#include "data/DefinitionFixtures.h"
#include "data/ItemCommands.h"

#include <functional>

// Fixtures name only the members they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Adds count times width over the fields now registered, so RegisterFields must have run for the
// wanted version. Strings, ticks and lists stay outside the sum: a block gives 26 here but takes
// 61 bytes when saved.
int32_t RegisteredBytes(DataRecord& record)
{
    int32_t bytes = 0;
    for (const auto& f : record.Fields())
        bytes += f.count * f.width;
    return bytes;
}

// Both condition lists get default elements and the commands are all CMD_WAIT. An empty memo with
// three zero counts gives a hollow flow, which validation removes, so a caller that needs the flow
// to survive must fill at least one part.
cEdFlow FlowWith(const std::string& memo, int conditions, int keyConds, int commands, int testPlayOnly = 0)
{
    cEdFlow flow;
    flow.m_strMemo = memo;
    flow.m_bTestPlayOnly = static_cast<uint8_t>(testPlayOnly);
    flow.m_conditions.resize(static_cast<size_t>(conditions));
    flow.m_keyConds.resize(static_cast<size_t>(keyConds));
    for (int i = 0; i < commands; ++i) {
        cEdCommand command;
        command.m_cKind = CMD_WAIT;
        flow.m_commands.push_back(command);
    }
    return flow;
}

// Definitions with something in every list, for round trips and truncation sweeps.
cEdBlock FullBlock()
{
    cEdBlock block = Drawn<cEdBlock>(7, "wall");
    block.m_conditions.resize(2);
    // One condition and one tick stand out from the rest of their lists, so a swapped or shifted
    // entry shows up as a difference after loading.
    block.m_conditions[1].m_cKind = COND_STAGE_VAR;
    // A negative number too large for one byte, so both its sign and its width have to survive the
    // round trip.
    block.m_nActionX = -300;
    block.m_bbInherit[4] = 1;
    return block;
}

cEdChara FullChara()
{
    cEdChara chara = Drawn<cEdChara>(12, "hero");
    chara.m_cControl = 0;
    chara.m_nHp = 500;
    chara.m_conditions.resize(1);
    chara.m_flows.push_back(FlowWith("", 1, 1, 2));
    // Nothing but a memo: the editor keeps such a flow, while a context with bGameProgram set
    // would drop it and the loaded character would no longer match.
    chara.m_flows.push_back(FlowWith("note", 0, 0, 0));
    return chara;
}

cEdItem FullItem()
{
    cEdItem item = Drawn<cEdItem>(3, "coin");
    item.m_conditions.resize(1);
    cEdCommand command;
    // The flow sits in the flow list of a command, so saving and loading must go down through
    // item, command, flow and command again.
    command.m_cTable = 1;
    command.m_cKind = FCMD_FLOW_CHANGE;
    command.m_flows.push_back(FlowWith("added", 0, 0, 1));
    item.m_commands.push_back(command);
    return item;
}

} // namespace

// The sum is a four-byte field count, 26 bytes of plain fields, 8 for the string count and the
// empty name, 4 for the position, 4 + 11 for the ticks and 4 for the condition count. Numbers are
// little-endian, so 18 is stored as 0x12, 0, 0, 0.
TEST_F(DefinitionTest, ABlockJustMadeIsSavedInTheSixtyOneBytesOfItsLayout)
{
    cEdBlock block;
    const std::vector<unsigned char> expected = {
        0x12, 0, 0, 0,           // 18 plain fields
        0, 0, 0,                 // source kind and index
        0, 0,                    // condition judgement, latch
        0, 0, 0, 0, 0,           // graphic number, kind, frame
        0, 0, 0, 0, 0,           // in front, transparent, mark display, mark number
        0,                       // block type: 0 after validation, as the graphic is 0
        0xFF,                    // exempt faction none
        0, 0, 0, 0, 0,           // action, action value X
        0, 0, 0,                 // given item source kind and index
        0,                       // no change by block summons
        1, 0, 0, 0, 1, 0, 0, 0,  // one string, the empty name
        0, 0, 0, 0,              // column, row
        0x0B, 0, 0, 0,           // 11 ticks
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0,              // no conditions
    };
    EXPECT_EQ(Saved(block), expected);
    EXPECT_EQ(expected.size(), 61u);
}

TEST_F(DefinitionTest, ResetDefinitionsHaveTheirLayoutsAndReadBackEqual)
{
    struct Case {
        const char* name;
        std::function<DataRecord*()> make;
        int fields, bytes;
        std::function<bool()> roundTrip;
    };
    // Runs the same steps for all three types on its own copy of the definition. It returns a
    // value, which rules out the ASSERT macros, so a failed save or load is recorded and the steps
    // go on to the comparison.
    auto roundTrip = [this](auto def) {
        using T = decltype(def);
        EXPECT_EQ(def.Save("def.dat"), 1);
        // Begins with a graphic and a name, so anything left over from before the load would
        // differ from the reset definition.
        T loaded = Drawn<T>(5, "before");
        EXPECT_EQ(loaded.Load("def.dat"), 1);
        T fresh;  // as the save stored it: validated
        fresh.Validate(CurrentValidationContext());
        // The ticks are compared on their own because definitions without a graphic can compare
        // equal in spite of other differences.
        return loaded.IsEqual(fresh) == 1 && loaded.m_bbInherit == fresh.m_bbInherit;
    };
    cEdBlock block;
    cEdChara chara;
    cEdItem item;
    const Case cases[] = {
        {"block", [&] { return &block; }, 18, 26, [&] { return roundTrip(cEdBlock()); }},
        {"character", [&] { return &chara; }, 53, 82, [&] { return roundTrip(cEdChara()); }},
        {"item", [&] { return &item; }, 17, 24, [&] { return roundTrip(cEdItem()); }},
    };
    for (const Case& c : cases) {
        DataRecord* def = c.make();
        // The field list depends on the version, so it has to be registered before Fields and
        // Strings are read.
        def->RegisterFields(680);
        EXPECT_EQ(static_cast<int>(def->Fields().size()), c.fields) << c.name;
        EXPECT_EQ(RegisteredBytes(*def), c.bytes) << c.name;
        EXPECT_EQ(def->Strings().size(), 1u) << c.name;
        EXPECT_TRUE(c.roundTrip()) << c.name;
    }
    // An item's "shown over the head" (1) is stored before its pickup type (0), then
    // the enlargement (1).
    std::vector<unsigned char> bytes = Saved(item);
    // The field count takes bytes 0 to 3 and the 24 plain bytes follow, so index 23 is the 20th
    // plain byte.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 23, bytes.begin() + 26),
              (std::vector<unsigned char>{1, 0, 1}));
}

// The cases stand on both sides of each version that adds fields: 168 adds one of four bytes, 196
// two of one byte, and 201, 210 and 285 one byte each. That leads from 73 to 73 + 4 + 2 + 1 + 1 +
// 1 = 82 bytes.
TEST_F(DefinitionTest, CharacterFieldsFollowTheFileVersion)
{
    const struct {
        int version, fields, bytes;
    } cases[] = {
        {167, 47, 73}, {168, 48, 77}, {195, 48, 77}, {196, 50, 79}, {200, 50, 79}, {201, 51, 80},
        {209, 51, 80}, {210, 52, 81}, {284, 52, 81}, {285, 53, 82}, {680, 53, 82},
    };
    cEdChara chara;
    for (const auto& c : cases) {
        // The same object is registered again for each version, so the call has to replace the
        // earlier list; appending would make the counts grow from case to case.
        chara.RegisterFields(c.version);
        EXPECT_EQ(static_cast<int>(chara.Fields().size()), c.fields) << c.version;
        EXPECT_EQ(RegisteredBytes(chara), c.bytes) << c.version;
    }
}

TEST_F(DefinitionTest, ACharacterOfVersion167GainsTheTicksOfItsThreeNewGroups)
{
    CharaFixture fixture{.version = 167, .values = With(kCharaDefaults, {{F(13), {4}}})};
    fixture.ticks.clear();
    // Alternating values make a tick that lands one place too early or too late differ from its
    // neighbour.
    for (int i = 0; i < 34; ++i)
        fixture.ticks.push_back(i % 2 == 0 ? 0 : 1);
    cEdChara chara;
    // Version 167 stores none of the five members set from here on. The load has to clear them
    // itself, or these values would still be there at the checks below.
    chara.m_nDefence = 9;
    chara.m_cBodyHitRange = 2;
    chara.m_bSyncAutoScroll = 1;
    chara.m_cEffectRun = 2;
    chara.m_cDeathEffectRun = 1;
    ASSERT_TRUE(LoadFile(chara, 167, CharaBytes(fixture)));

    // t0..t20, 1, t21..t23, 1, t24..t26, 1, t27..t33.
    std::vector<int> expected(fixture.ticks.begin(), fixture.ticks.begin() + 21);
    // The new ticks land at 21, 25 and 29 of the result. The old ones around them come in runs of
    // 21, 3, 3 and 7, so 34 old and 3 new make 37.
    expected.push_back(1);
    expected.insert(expected.end(), fixture.ticks.begin() + 21, fixture.ticks.begin() + 24);
    expected.push_back(1);
    expected.insert(expected.end(), fixture.ticks.begin() + 24, fixture.ticks.begin() + 27);
    expected.push_back(1);
    expected.insert(expected.end(), fixture.ticks.begin() + 27, fixture.ticks.end());
    EXPECT_EQ(std::vector<int>(chara.m_bbInherit.begin(), chara.m_bbInherit.end()), expected);
    EXPECT_EQ(chara.m_nDefence, 0);
    EXPECT_EQ(chara.m_cBodyHitRange, 0);
    EXPECT_EQ(chara.m_bSyncAutoScroll, 0);
    EXPECT_EQ(chara.m_cEffectRun, 0);
    EXPECT_EQ(chara.m_cDeathEffectRun, 0);
    EXPECT_EQ(chara.m_cInvincibleEffect, 1);
    EXPECT_EQ(chara.m_wGraphic, 4);
}

// Neighbouring versions pin the last one a migration applies to. Up to 205 a stored body hit range
// of 2 or 3 moves up by one while 1 stays. Up to 218 a graphic of kind 3 moves up by one but not
// past 119, so 5 becomes 6 and 119 stays. A field the version lacks gets a fixed value, whatever
// the object held.
TEST_F(DefinitionTest, CharacterMigrationsApplyBelowTheirVersions)
{
    struct Case {
        int version;
        Values file;
        std::function<void(cEdChara&)> before;  // what the object held before the load
        std::function<void(const cEdChara&)> check;
    };
    const Case cases[] = {
        {205, {{F(42), {2}}}, nullptr, [](const cEdChara& c) { EXPECT_EQ(c.m_cBodyHitRange, 3); }},
        {205, {{F(42), {3}}}, nullptr, [](const cEdChara& c) { EXPECT_EQ(c.m_cBodyHitRange, 4); }},
        {205, {{F(42), {1}}}, nullptr, [](const cEdChara& c) { EXPECT_EQ(c.m_cBodyHitRange, 1); }},
        {206, {{F(42), {2}}}, nullptr, [](const cEdChara& c) { EXPECT_EQ(c.m_cBodyHitRange, 2); }},
        {200, {}, [](cEdChara& c) { c.m_cBodyHitRange = 2; },
         [](const cEdChara& c) { EXPECT_EQ(c.m_cBodyHitRange, 0); }},
        {218, {{F(14), {3}}, {F(13), {119}}}, nullptr, [](const cEdChara& c) { EXPECT_EQ(c.m_wGraphic, 119); }},
        {218, {{F(14), {3}}, {F(13), {5}}}, nullptr, [](const cEdChara& c) { EXPECT_EQ(c.m_wGraphic, 6); }},
        {218, {{F(14), {2}}, {F(13), {5}}}, nullptr, [](const cEdChara& c) { EXPECT_EQ(c.m_wGraphic, 5); }},
        {219, {{F(14), {3}}, {F(13), {5}}}, nullptr, [](const cEdChara& c) { EXPECT_EQ(c.m_wGraphic, 5); }},
        {195, {}, [](cEdChara& c) { c.m_cEffectRun = c.m_cDeathEffectRun = 2; },
         [](const cEdChara& c) { EXPECT_EQ(c.m_cEffectRun + c.m_cDeathEffectRun, 0); }},
        {196, {{F(20), {2}}, {F(23), {1}}}, nullptr,
         [](const cEdChara& c) { EXPECT_EQ(c.m_cEffectRun * 10 + c.m_cDeathEffectRun, 21); }},
        {209, {}, [](cEdChara& c) { c.m_bSyncAutoScroll = 1; },
         [](const cEdChara& c) { EXPECT_EQ(c.m_bSyncAutoScroll, 0); }},
        {284, {}, nullptr, [](const cEdChara& c) { EXPECT_EQ(c.m_cInvincibleEffect, 1); }},
        {285, {{F(33), {0}}}, nullptr, [](const cEdChara& c) { EXPECT_EQ(c.m_cInvincibleEffect, 0); }},
        {167, {}, [](cEdChara& c) { c.m_nDefence = 40; }, [](const cEdChara& c) { EXPECT_EQ(c.m_nDefence, 0); }},
        {168, {{F(46), {40}}}, nullptr, [](const cEdChara& c) { EXPECT_EQ(c.m_nDefence, 40); }},
    };
    for (const Case& c : cases) {
        // A failed check reports the line of its lambda; the trace adds the version it ran for.
        SCOPED_TRACE(c.version);
        CharaFixture fixture{.version = c.version, .values = With(kCharaDefaults, c.file)};
        cEdChara chara;
        // Cases without an earlier state hold nullptr here, and calling an empty std::function
        // would throw.
        if (c.before)
            c.before(chara);
        ASSERT_TRUE(LoadFile(chara, c.version, CharaBytes(fixture)));
        c.check(chara);
    }
}

// The rule is the one characters follow: only kind 3 in files up to 218 is moved, and the result
// is capped, so 5 gives 6 while 119 and 200 both give 119.
TEST_F(DefinitionTest, OldShotSheetNumbersOfBlocksAndItemsMoveUpByOne)
{
    const struct {
        int version, kind, graphic, expected;
    } cases[] = {
        {218, 3, 5, 6}, {218, 3, 119, 119}, {218, 3, 200, 119}, {218, 2, 5, 5}, {219, 3, 5, 5},
    };
    for (const auto& c : cases) {
        Bytes block = DefinitionBlock(kBlockLayout, c.version, {{F(5), {double(c.graphic)}}, {F(6), {double(c.kind)}}});
        // After the plain fields and the name come column and row, the 11 ticks and a condition
        // count of zero.
        block.I16(0).I16(0).Add(TickList(std::vector<int>(11, 0))).I32(0);
        cEdBlock b;
        ASSERT_TRUE(LoadFile(b, c.version, block));
        EXPECT_EQ(b.m_wGraphic, c.expected) << "block " << c.version << " " << c.kind << " " << c.graphic;

        Values itemValues = With(kItemDefaults, {{F(7), {double(c.graphic)}}, {F(8), {double(c.kind)}}});
        Bytes item = DefinitionBlock(kItemLayout, c.version, itemValues);
        // An item carries 13 ticks and ends in two empty lists where a block has one.
        item.I16(0).I16(0).Add(TickList(std::vector<int>(13, 0))).I32(0).I32(0);
        cEdItem i;
        ASSERT_TRUE(LoadFile(i, c.version, item));
        EXPECT_EQ(i.m_wGraphic, c.expected) << "item " << c.version << " " << c.kind << " " << c.graphic;
    }
}

TEST_F(DefinitionTest, ValidationRepairsOutOfRangeValues)
{
    // These counts are exclusive limits for the cases below: with 3 animation sets, numbers 0 to 2
    // stay and 3 is reset.
    Context().nBmpCharaExc = 4;
    Context().nAnimeSets = 3;
    Context().nCharaEffects = 5;
    Context().nEffects = 6;
    Context().nSounds = 8;
    // The three entries of a palette are equal, so the limit does not depend on which definition
    // type is looked up: indices 0 to 3 pass for the common palette, 0 to 2 for the stage's.
    Context().commonPalette = {4, 4, 4};
    Context().stagePalette = {3, 3, 3};
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"empty block loses its type and summon flag",
         [] {
             cEdBlock b;
             b.m_cBlockType = 1;
             b.m_bNoSummonChange = 1;
             b.Validate(CurrentValidationContext());
             EXPECT_EQ(b.m_cBlockType, 0);
             EXPECT_EQ(b.m_bNoSummonChange, 0);
             // The same object again, now with a graphic, to show that a block that has one keeps
             // its type.
             b = Drawn<cEdBlock>();
             b.m_cBlockType = 2;
             b.Validate(CurrentValidationContext());
             EXPECT_EQ(b.m_cBlockType, 2);
         }},
        {"block item source beyond the stage palette",
         [] {
             cEdBlock b = Drawn<cEdBlock>();
             b.m_cItemSource = 2;
             b.m_wItem = 7;
             b.ValidateItemSource(CurrentValidationContext());
             // Source and index are packed into one number, so 0 means both were cleared, and 103
             // below means source 1 with index 3.
             EXPECT_EQ(b.m_cItemSource * 100 + b.m_wItem, 0);
             b.m_cItemSource = 1;
             b.m_wItem = 3;
             b.ValidateItemSource(CurrentValidationContext());
             EXPECT_EQ(b.m_cItemSource * 100 + b.m_wItem, 103);
         }},
        {"inheritance sources: kind 1 against the common palette, 2 against the stage's, others kept",
         [] {
             const struct {
                 int kind, index, expectedKind, expectedIndex;
             } sources[] = {{1, 3, 1, 3}, {1, 4, 0, 0}, {2, 3, 0, 0}, {2, -1, 0, 0}, {3, 99, 3, 99}};
             for (const auto& s : sources) {
                 cEdChara c = Drawn<cEdChara>();
                 c.m_cInheritKind = static_cast<int8_t>(s.kind);
                 c.m_wInheritIndex = static_cast<int16_t>(s.index);
                 c.m_bbInherit[0] = 1;
                 c.Validate(CurrentValidationContext());
                 EXPECT_EQ(c.m_cInheritKind, s.expectedKind) << s.kind << " " << s.index;
                 EXPECT_EQ(c.m_wInheritIndex, s.expectedIndex) << s.kind << " " << s.index;
                 // A rejected source loses its kind and index together, but the ticks are left as
                 // they were set.
                 EXPECT_EQ(c.m_bbInherit[0], 1);
             }
         }},
        {"character database numbers and enlargement",
         [] {
             cEdChara c = Drawn<cEdChara>(4);
             c.m_cGraphicKind = 4;
             c.m_cGiant = 0;
             c.m_wAnimeSet = 3;
             c.m_wEffect = 5;
             c.m_wDeathEffect = -1;
             c.m_wBodyEffect = 5;
             c.Validate(CurrentValidationContext());
             // Graphic 4 is past the limit nBmpCharaExc sets for kind 4 and falls back to 1, not
             // 0, so the character still has a graphic.
             EXPECT_EQ(c.m_wGraphic, 1);
             EXPECT_EQ(c.m_cGiant, 1);
             EXPECT_EQ(c.m_wAnimeSet, 0);
             EXPECT_EQ(c.m_wEffect, 0);
             EXPECT_EQ(c.m_wDeathEffect, 0);
             // The same number 5 that was reset for m_wEffect stays here, because the body effect
             // is measured against nEffects (6) and not nCharaEffects (5).
             EXPECT_EQ(c.m_wBodyEffect, 5);
         }},
        {"item sound, enlargement and command parameters",
         [] {
             cEdItem i = Drawn<cEdItem>();
             i.m_wSound = 8;
             i.m_cGiant = -3;
             cEdCommand status;
             status.m_cTable = 1;
             status.m_cKind = 7;
             i.m_commands.push_back(status);
             i.Validate(CurrentValidationContext());
             EXPECT_EQ(i.m_wSound, 0);
             EXPECT_EQ(i.m_cGiant, 1);
             // Validation brings the parameter list to the length its kind calls for, 18 for kind
             // 7 of table 1.
             EXPECT_EQ(i.m_commands[0].m_params.size(), 18u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST_F(DefinitionTest, HollowFlowsGoAtValidationTheEditorKeepingThoseWithAMemo)
{
    cEdChara chara = Drawn<cEdChara>();
    chara.m_flows = {FlowWith("", 0, 0, 0), FlowWith("", 0, 0, 0), FlowWith("memo", 0, 0, 0),
                     FlowWith("", 1, 0, 0), FlowWith("", 0, 1, 0), FlowWith("", 0, 0, 1)};
    chara.m_flows[1].m_strMemo = std::string("\0x", 2);  // empty up to its first zero
    // Copied before the first validation, which erases flows from the list, so that the game's
    // rule starts from all six.
    cEdChara game = chara;

    chara.Validate(CurrentValidationContext());
    ASSERT_EQ(chara.m_flows.size(), 4u);
    EXPECT_EQ(chara.m_flows[0].m_strMemo, "memo");
    EXPECT_EQ(chara.m_flows[1].m_conditions.size(), 1u);

    Context().bGameProgram = 1;
    game.Validate(CurrentValidationContext());
    // The memo no longer saves a flow, which leaves the three with a condition, a key condition or
    // a command.
    EXPECT_EQ(game.m_flows.size(), 3u);
}

TEST_F(DefinitionTest, TheGameReadsCharactersWithoutTestPlayFlowsUnlessKept)
{
    cEdChara chara = Drawn<cEdChara>();
    chara.m_flows = {FlowWith("", 0, 0, 1, 1), FlowWith("", 0, 0, 2)};
    // Written once, before the context is changed, so all three loads read the same two flows and
    // differ only by how they filter them.
    ASSERT_EQ(chara.Save("c.dat"), 1);
    const struct {
        int game, keep;
        size_t flows;
    } cases[] = {{0, 0, 2}, {1, 0, 1}, {1, 1, 2}};
    for (const auto& c : cases) {
        Context().bGameProgram = c.game;
        Context().bKeepTestPlayFlows = c.keep;
        cEdChara loaded;
        ASSERT_EQ(loaded.Load("c.dat"), 1);
        EXPECT_EQ(loaded.m_flows.size(), c.flows) << c.game << c.keep;
    }
}

TEST_F(DefinitionTest, EmptyDefinitionsCompareEqualAndPositionsAreNotCompared)
{
    cEdChara a, b;
    a.m_strName = "one";
    b.m_flows.push_back(FlowWith("x", 0, 0, 1));
    EXPECT_TRUE(a == b);

    cEdBlock wall = Drawn<cEdBlock>(3, "wall");
    cEdBlock moved = wall;
    moved.m_wCol = 5;
    moved.m_wRow = 9;
    EXPECT_TRUE(wall == moved);
    // Each change is made to a fresh copy of wall, so every comparison sees a single difference. A
    // tick list that is longer by one zero counts as different too.
    const std::function<void(cEdBlock&)> changes[] = {
        [](cEdBlock& b) { b.m_strName = "other"; },
        [](cEdBlock& b) { b.m_bbInherit[10] = 1; },
        [](cEdBlock& b) { b.m_bbInherit.push_back(0); },
        [](cEdBlock& b) { b.m_conditions.resize(1); },
        [](cEdBlock& b) { b.m_bNoSummonChange = 1; },
    };
    for (const auto& change : changes) {
        cEdBlock changed = wall;
        change(changed);
        EXPECT_TRUE(changed != wall);
    }
    cEdItem coin = Drawn<cEdItem>(2), other = coin;
    other.m_commands.resize(1);
    EXPECT_TRUE(coin != other);
    cEdChara hero = Drawn<cEdChara>(2), carrier = hero;
    // The carried item is left out of the comparison; the flow added afterwards is what makes the
    // two differ.
    carrier.m_nCarriedItem = 4;
    EXPECT_TRUE(hero == carrier);
    carrier.m_flows.resize(1);
    EXPECT_TRUE(hero != carrier);
}

TEST_F(DefinitionTest, ItemCommandsAreTheCommandKindsFrom17WithTheFlowChangeFirst)
{
    EXPECT_EQ(ItemCommandNames[0]->value, 0);
    EXPECT_EQ(ItemCommandNames[1]->value, 2);
    // Entry 2 matches command kind 17, hence the shift of 15. The value beside each name is the
    // kind's parameter count, and a kind past the end gives -1.
    for (int kind = 2; kind < kFlowCommandKindCount; ++kind) {
        EXPECT_STREQ(ItemCommandNames[kind]->text, CommandKindNames[kind + 15].text) << kind;
        EXPECT_EQ(cEdCommand::ParamCount(1, kind), CommandKindNames[kind + 15].value) << kind;
    }
    EXPECT_EQ(cEdCommand::ParamCount(1, 1), 2);
    EXPECT_EQ(cEdCommand::ParamCount(1, kFlowCommandKindCount), -1);
    EXPECT_STREQ(FlowDeleteTargetNames[26], "Z");
    EXPECT_STREQ(FlowDeleteTargetNames[27], "");
}

// The first argument multiplies the clone share and the second says whether the character faces
// right: 10 + 2 * 3 = 16, negated to -16 when mirrored, and -4 + 3 * -2 = -10 for Y. Each axis has
// its own mirror flag.
TEST_F(DefinitionTest, CloneOffsetsAddTheCloneShareAndMirrorWhenPlacedFacingRight)
{
    cEdChara c;
    c.m_wOffsetX = 10;
    c.m_wOffsetXClone = 3;
    c.m_wOffsetY = -4;
    c.m_wOffsetYClone = -2;
    c.m_bMirrorX = 1;
    EXPECT_EQ(c.CalcParam1(2, 0), 16.0);
    EXPECT_EQ(c.CalcParam1(2, 1), -16.0);
    EXPECT_EQ(c.CalcParam2(3, 1), -10.0);  // no mirror for Y
    c.m_bMirrorY = 1;
    EXPECT_EQ(c.CalcParam2(3, 1), 10.0);
}

TEST_F(DefinitionTest, FullDefinitionsRoundTripAndEveryShortenedFileFailsCleanly)
{
    cEdBlock block = FullBlock();
    cEdChara chara = FullChara();
    cEdItem item = FullItem();
    auto check = [this](auto def) {
        using T = decltype(def);
        // A failed ASSERT leaves only this lambda, so the remaining definitions are still checked.
        ASSERT_EQ(def.Save("full.dat"), 1);
        T loaded;
        ASSERT_EQ(loaded.Load("full.dat"), 1);
        EXPECT_TRUE(loaded == def);
        ExpectEveryTruncationFails<T>(ReadBytes("full.dat"), [](const T&, size_t) {});
    };
    check(block);
    check(chara);
    check(item);
    // Blocks as they are mostly stored, with no conditions: their ticks inside the
    // object, none, and more than it holds (a foreign file's).
    for (const size_t ticks : {size_t{cEdBlock::kInheritGroupCount}, size_t{0}, size_t{14}}) {
        cEdBlock plain = FullBlock();
        plain.m_conditions.clear();
        // FullBlock already has 11 ticks: the first size changes nothing, 0 empties the list and
        // 14 appends three ones.
        plain.m_bbInherit.resize(ticks, 1);
        plain.m_wCol = 3;
        plain.m_wRow = 9;
        check(plain);
        // Comparison ignores the position, so column and row are read back separately from the
        // file that check has just left behind.
        cEdBlock loaded;
        ASSERT_EQ(loaded.Load("full.dat"), 1);
        EXPECT_EQ(loaded.m_wCol, 3);
        EXPECT_EQ(loaded.m_wRow, 9);
    }
}
