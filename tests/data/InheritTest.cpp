/*
 * Tests how a definition takes over parts of another one. A definition names its source by a kind
 * (1 for the common palette, 2 for the stage palette) and an index, and holds one tick per group;
 * ApplyInherit copies the ticked groups from that source. The sources are found through the global
 * CommonPaletteLists and StagePaletteLists, so the fixture must point these at its own lists
 * before anything is applied. On top of the single apply, the tests cover choosing a source with
 * SetInherit, the passes over a stage's palette and cells, and the item lookup.
 */
#include "data/DefinitionFixtures.h"
#include "data/Palette.h"

#include <cstring>
#include <set>

namespace {

// The palettes that sources are looked up in. Each stage list starts with just entry 0, which
// cannot serve as a source, so a test adds entries from 1 on.
class InheritTest : public DefinitionTest {
protected:
    // The globals keep pointers to members of this fixture, and each test gets a new fixture
    // object, so they have to be set again every time.
    void SetUp() override
    {
        DefinitionTest::SetUp();
        CommonPaletteLists() = common.Lists();
        StagePaletteLists() = PaletteLists{&stageBlocks, &stageCharas, &stageItems};
    }

    cPalette common;
    CheckedVector<cEdBlock> stageBlocks{cEdBlock()};
    CheckedVector<cEdChara> stageCharas{cEdChara()};
    CheckedVector<cEdItem> stageItems{cEdItem()};
};

// Field numbers (1-based, in file order) whose values differ between two definitions,
// from field 3 on (the source kind and index are not copied by any group).
template <typename T>
std::set<int> ChangedFields(T& a, T& b)
{
    // Both are registered with the same argument, so position i means the same field in both
    // lists.
    a.RegisterFields(680);
    b.RegisterFields(680);
    std::set<int> changed;
    // Position 2 is field 3, which skips the source kind and index; the + 1 below turns a position
    // back into the field number.
    for (size_t i = 2; i < a.Fields().size(); ++i) {
        const auto& fa = a.Fields()[i];
        const auto& fb = b.Fields()[i];
        // Compares count * width bytes, so a change in any element of an array field counts as a
        // change of that field.
        if (std::memcmp(fa.pointer, fb.pointer, static_cast<size_t>(fa.count * fa.width)) != 0)
            changed.insert(static_cast<int>(i) + 1);
    }
    return changed;
}

// A source whose every registered field, name and list differs from a reset definition.
template <typename T>
T DistinctSource()
{
    // Adding 1 to each byte makes every byte differ from the reset value whatever that was; 255
    // wraps to 0, which is still different.
    T source;
    source.RegisterFields(680);
    for (const auto& f : source.Fields()) {
        auto* bytes = static_cast<unsigned char*>(f.pointer);
        for (int b = 0; b < f.count * f.width; ++b)
            bytes[b] = static_cast<unsigned char>(bytes[b] + 1);
    }
    // The name and the conditions are not among the registered fields, so they are changed by
    // hand.
    source.m_strName = "source";
    source.m_conditions.resize(1);
    return source;
}

// For each group alone: the fields it copies and whether it copies the name and the
// appearance conditions; `fillList` gives the source two entries in the class's own
// list and `listCopied` tells whether they were copied.
template <typename T>
void ExpectGroups(CheckedVector<T>& commonList, const std::vector<std::set<int>>& fields, int nameGroup,
                  int conditionGroup, int listGroup, std::function<void(T&)> fillList,
                  std::function<bool(const T&)> listCopied)
{
    // Asserted because the loop indexes the expected sets by group. A new group therefore needs
    // its own set here.
    ASSERT_EQ(fields.size(), static_cast<size_t>(T::kInheritGroupCount));
    // The source goes to index 1, as index 0 is no source.
    commonList = {T(), DistinctSource<T>()};
    fillList(commonList[1]);
    for (int group = 0; group < T::kInheritGroupCount; ++group) {
        // One object gets the group and the other stays as the baseline; all other values are
        // equal, so any difference comes from the apply.
        T def, fresh;
        def.m_cInheritKind = fresh.m_cInheritKind = 1;
        def.m_wInheritIndex = fresh.m_wInheritIndex = 1;
        def.m_bbInherit[static_cast<size_t>(group)] = 1;
        def.ApplyInherit();
        // Compares whole sets, so a field the group forgets fails as well as one it copies by
        // mistake.
        EXPECT_EQ(ChangedFields(def, fresh), fields[static_cast<size_t>(group)]) << "group " << group;
        // Comparing two truth values checks both directions: the name must arrive with its own
        // group and must not arrive with another.
        EXPECT_EQ(def.m_strName == "source", group == nameGroup) << "group " << group;
        EXPECT_EQ(def.m_conditions.size() == 1, group == conditionGroup) << "group " << group;
        EXPECT_EQ(listCopied(def), group == listGroup) << "group " << group;
    }
}

} // namespace

TEST_F(InheritTest, APlacedCharacterTakesOnlyItsTickedGroupAndFollowsLaterChanges)
{
    // The palette vector is sized before its entries are changed, and index 3 is its last entry.
    common.m_Charas.resize(4);
    common.m_Charas[3] = Drawn<cEdChara>(9, "boss");
    common.m_Charas[3].m_nHp = 300;
    common.m_Charas[3].m_nSp = 40;
    stageCharas.resize(2);
    stageCharas[1] = Drawn<cEdChara>();  // not a source here
    CellLayer<cEdChara> cells;
    cells.Assign(3, cEdChara());
    cEdChara& placed = cells.Edit(1);
    placed = Drawn<cEdChara>(2, "placed");
    placed.m_cInheritKind = 1;
    placed.m_wInheritIndex = 3;
    // Group 23 holds the HP field alone, so the SP of 40, the graphic and the name must stay
    // behind.
    placed.m_bbInherit[23] = 1;
    placed.ApplyInherit();
    EXPECT_EQ(placed.m_nHp, 300);
    EXPECT_EQ(placed.m_nSp, 0);
    EXPECT_EQ(placed.m_wGraphic, 2);
    EXPECT_EQ(placed.m_strName, "placed");

    // Nothing links the cell to its source after a copy: the new HP arrives only when the pass
    // applies the ticks again.
    common.m_Charas[3].m_nHp = 777;
    ApplyInheritPass(stageCharas, cells);
    EXPECT_EQ(placed.m_nHp, 777);
    EXPECT_TRUE(cells[0] == cEdChara());  // empty cells are skipped
}

TEST_F(InheritTest, SourcesThatCannotBeResolvedCopyNothing)
{
    common.m_Blocks = {cEdBlock(), Drawn<cEdBlock>(5, "src"), Drawn<cEdBlock>(6, "src2")};
    stageBlocks = {cEdBlock(), Drawn<cEdBlock>(8, "stage")};
    const struct {
        int kind, index;
        bool unregisterStage;
        int expectedKind;
        const char* expectedName;
    } cases[] = {
        {1, 2, false, 1, "src2"},   // resolved
        {2, 1, false, 2, "stage"},  // resolved
        {1, 0, false, 1, "own"},    // index 0 is no source
        {1, 3, false, 0, "own"},    // one past the end: the source kind goes
        {2, -1, false, 0, "own"},   // negative: beyond the end
        {3, 1, false, 3, "own"},    // no such kind: kept as it is
        {0, 1, false, 0, "own"},
        {2, 1, true, 2, "own"},     // no stage held by this run: left as it is
    };
    // The definition is built anew for each case, so a cleared source kind cannot leak into the
    // next one.
    for (const auto& c : cases) {
        // The list is not registered again afterwards, so the case that uses this has to stay the
        // last one.
        if (c.unregisterStage)
            StagePaletteLists().blocks = nullptr;
        cEdBlock def = Drawn<cEdBlock>(1, "own");
        def.m_cInheritKind = static_cast<int8_t>(c.kind);
        def.m_wInheritIndex = static_cast<int16_t>(c.index);
        def.m_bbInherit.Fill(1);
        def.ApplyInherit();
        EXPECT_EQ(def.m_cInheritKind, c.expectedKind) << c.kind << " " << c.index;
        // The index survives even where the source kind is cleared.
        EXPECT_EQ(def.m_wInheritIndex, c.index) << c.kind << " " << c.index;
        EXPECT_EQ(def.m_strName, c.expectedName) << c.kind << " " << c.index;
        // The ticks also stay, all 11 block groups, so only the kind shows that the source was
        // dropped.
        EXPECT_EQ(def.m_bbInherit, CheckedVector<uint8_t>(11, 1));
    }
}

TEST_F(InheritTest, SetInheritStoresTheSourceAndTicksOrClearsAnInvalidOne)
{
    // Two items but four blocks: index 2 exists for blocks and not for items, which the third case
    // relies on.
    common.m_Items = {cEdItem(), Drawn<cEdItem>(4, "gem")};
    common.m_Blocks = {cEdBlock(), Drawn<cEdBlock>(), Drawn<cEdBlock>(), Drawn<cEdBlock>()};
    CheckedVector<uint8_t> nameOnly(13, 0);
    nameOnly[0] = 1;
    // Two checks are told apart here. SetInherit tests the index against the list of the given
    // type and, on failure, clears kind, index and ticks. The apply that follows tests against the
    // item's own list and clears the kind alone, so block index 2 passes the first check, fails
    // the second and leaves index 2 behind.
    const struct {
        int type, kind, index;
        CheckedVector<uint8_t> ticks;
        int expectedKind, expectedIndex;
        size_t expectedTicks;
        const char* expectedName;
    } cases[] = {
        {kInheritTypeItem, 1, 1, nameOnly, 1, 1, 13, "gem"},
        {kInheritTypeItem, 1, 2, nameOnly, 0, 0, 13, "own"},            // past the item list
        {kInheritTypeBlock, 1, 2, nameOnly, 0, 2, 13, "own"},           // valid for blocks, not for the apply
        {kInheritTypeItem, 1, 1, CheckedVector<uint8_t>(5, 1), 1, 1, 5, "gem"},  // other size: copied
        {kInheritTypeItem, 0, 1, nameOnly, 0, 1, 13, "own"},            // no source: stored, nothing copied
        {kInheritTypeItem, 2, 1, nameOnly, 0, 0, 13, "own"},            // the stage holds one item
    };
    for (const auto& c : cases) {
        cEdItem def = Drawn<cEdItem>(1, "own");
        // Starts with every group ticked, so that cleared or replaced ticks can be seen.
        def.m_bbInherit.Fill(1);
        SetInherit(&def, c.type, c.kind, c.index, c.ticks);
        EXPECT_EQ(def.m_cInheritKind, c.expectedKind) << c.type << c.kind << c.index;
        EXPECT_EQ(def.m_wInheritIndex, c.expectedIndex) << c.type << c.kind << c.index;
        EXPECT_EQ(def.m_bbInherit.size(), c.expectedTicks) << c.type << c.kind << c.index;
        // Index 0 together with a requested source marks the refused cases; only there must all
        // ticks be off.
        if (c.expectedIndex == 0 && c.kind != 0) {
            EXPECT_EQ(def.m_bbInherit, CheckedVector<uint8_t>(c.expectedTicks, 0));
        }
        EXPECT_EQ(def.m_strName, c.expectedName) << c.type << c.kind << c.index;
    }
}

TEST_F(InheritTest, EachGroupCopiesExactlyItsFields)
{
    // Blocks have no list of their own: group -1 never comes up in the loop, and the check always
    // answers no.
    ExpectGroups<cEdBlock>(common.m_Blocks,
                           {{}, {3, 4}, {5, 6, 7}, {8}, {9}, {10, 11}, {12}, {13}, {14, 15}, {16, 17}, {18}}, 0, 1,
                           -1, [](cEdBlock&) {}, [](const cEdBlock&) { return false; });
    // Group 36 copies the flows and no plain field, so its field set is empty. Two flows are used
    // so the copy cannot be mistaken for the single default flow.
    ExpectGroups<cEdChara>(common.m_Charas,
                           {{}, {26, 27}, {28}, {29}, {3, 4}, {5}, {6}, {7, 8, 11}, {9, 10, 12}, {13, 14, 15},
                            {16}, {17}, {18}, {19, 20, 21}, {22, 23}, {24, 25}, {31}, {30}, {32, 33}, {34},
                            {35}, {36}, {37, 38}, {39}, {40}, {42}, {43}, {44}, {45}, {46}, {47}, {41},
                            {52, 53}, {50, 51}, {48}, {49}, {}},
                           0, 4, 36, [](cEdChara& c) { c.m_flows.resize(2); },
                           [](const cEdChara& c) { return c.m_flows.size() == 2; });
    // Group 12 plays the same part for an item's commands.
    ExpectGroups<cEdItem>(common.m_Items,
                          {{}, {3, 4}, {5}, {6}, {7, 8, 9}, {10}, {11}, {12, 13}, {16}, {15}, {14}, {17}, {}}, 0, 1,
                          12, [](cEdItem& i) { i.m_commands.resize(2); },
                          [](const cEdItem& i) { return i.m_commands.size() == 2; });
}

TEST_F(InheritTest, ListGroupsReplaceTheWholeListAndFlowsNeverEndEmpty)
{
    cEdChara source = Drawn<cEdChara>();
    common.m_Charas = {cEdChara(), source};
    cEdChara def = Drawn<cEdChara>();
    // Three flows, the first with a memo, would show whether old entries survive next to the
    // copied ones.
    def.m_flows.resize(3);
    def.m_flows[0].m_strMemo = "mine";
    def.m_cInheritKind = 1;
    def.m_wInheritIndex = 1;
    def.m_bbInherit[36] = 1;
    def.ApplyInherit();
    // One flow equal to a default one is left: the memo is gone, and the list did not end up
    // empty.
    ASSERT_EQ(def.m_flows.size(), 1u);
    EXPECT_TRUE(def.m_flows[0] == cEdFlow());

    cEdItem item = Drawn<cEdItem>();
    // The source item has no commands, and an item may be left without any, so both of these must
    // disappear.
    item.m_commands.resize(2);
    common.m_Items = {cEdItem(), Drawn<cEdItem>()};
    item.m_cInheritKind = 1;
    item.m_wInheritIndex = 1;
    item.m_bbInherit[12] = 1;
    item.ApplyInherit();
    EXPECT_TRUE(item.m_commands.empty());
}

TEST_F(InheritTest, OneFullPassBringsAChainUpToDateAndTheRefreshTakesOnlyStageSources)
{
    common.m_Charas = {cEdChara(), Drawn<cEdChara>(3, "root")};
    // Stage entry 1 takes its name from common entry 1; stage entry 2 takes it from stage entry 1.
    stageCharas = {cEdChara(), Drawn<cEdChara>(4), Drawn<cEdChara>(5)};
    stageCharas[1].m_cInheritKind = 1;
    stageCharas[1].m_wInheritIndex = 1;
    stageCharas[1].m_bbInherit[0] = 1;
    stageCharas[2].m_cInheritKind = 2;
    stageCharas[2].m_wInheritIndex = 1;
    stageCharas[2].m_bbInherit[0] = 1;
    CellLayer<cEdChara> cells;
    cells.Assign(2, cEdChara());
    for (int i : {0, 1}) {
        cEdChara& cell = cells.Edit(static_cast<size_t>(i));
        cell = Drawn<cEdChara>(static_cast<int16_t>(6 + i));
        // Cell 0 gets kind 2 (stage) and cell 1 kind 1 (common), both with index 1.
        cell.m_cInheritKind = static_cast<int8_t>(2 - i);
        cell.m_wInheritIndex = 1;
        cell.m_bbInherit[0] = 1;
    }

    // The palette has to be brought up to date before the cells: cell 0 reads stage entry 1, which
    // itself gets "root" only during this pass. In the other order it would stay one pass behind.
    ApplyInheritPass(stageCharas, cells);
    EXPECT_EQ(stageCharas[1].m_strName, "root");
    EXPECT_EQ(stageCharas[2].m_strName, "");  // stage palette sources are not applied to the palette
    EXPECT_EQ(cells[0].m_strName, "root");
    EXPECT_EQ(cells[1].m_strName, "root");

    // Two different names show which source each cell reads. The refresh takes "stage" into cell 0
    // and leaves cell 1 at the old "root".
    common.m_Charas[1].m_strName = "common";
    stageCharas[1].m_strName = "stage";
    RefreshStageInherit(cells);
    EXPECT_EQ(cells[0].m_strName, "stage");
    EXPECT_EQ(cells[1].m_strName, "root");
}

TEST_F(InheritTest, FindItemDefResolvesOnlyEntriesOfAPalette)
{
    common.m_Items = {cEdItem(), Drawn<cEdItem>(2, "a")};
    stageItems = {cEdItem(), Drawn<cEdItem>(3, "b")};
    // Entry 0 can be looked up here although it is no source for inheriting. The pointers are
    // compared, so the result must be the palette's own entry and not a copy.
    EXPECT_EQ(FindItemDef(1, 0), &common.m_Items[0]);
    EXPECT_EQ(FindItemDef(1, 1), &common.m_Items[1]);
    EXPECT_EQ(FindItemDef(2, 1), &stageItems[1]);
    // With two entries, -1 and 2 lie just outside on either side; kinds other than 1 and 2 name no
    // palette.
    EXPECT_EQ(FindItemDef(2, -1), nullptr);
    EXPECT_EQ(FindItemDef(2, 2), nullptr);
    EXPECT_EQ(FindItemDef(0, 1), nullptr);
    EXPECT_EQ(FindItemDef(3, 1), nullptr);
}
