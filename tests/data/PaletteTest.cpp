/*
 * Tests reading and writing the common palette, stage palette files and the three lists inside
 * them: blocks, characters and items. Loading does more than read: it fills short lists up to two
 * entries, takes new entries from the project options, checks references and updates the sizes in
 * the validation context. Many expectations therefore depend on what was put into Context(), the
 * current project options and the registered palette lists before the load. A load that fails must
 * leave the palette it was given unchanged, which the tests with shortened files check at many
 * lengths.
 */
#include "data/DefinitionFixtures.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/ValidationSetup.h"

namespace {

// Registers a common palette and three stage lists with only entry 0 in each, and adds a writer
// for common palettes that a normal save would have changed.
class PaletteTest : public DefinitionTest {
protected:
    void SetUp() override
    {
        DefinitionTest::SetUp();
        CommonPaletteLists() = common.Lists();
        StagePaletteLists() = stage;
    }

    // A common palette file whose lists are written as they are, without completion.
    void WriteCommonFile(const char* name, const PaletteLists& lists)
    {
        // An ASSERT in a helper only leaves the helper, so after a failure here the test goes on
        // and fails again at its load.
        DataFile* file = OpenDataFileForWrite(name);
        ASSERT_NE(file, nullptr);
        file->WriteInt32(0);  // no plain fields
        file->WriteInt32(0);  // no strings
        // Same layout as a saved common palette: the two counts, then the lists.
        WritePaletteLists(lists, *file);
        ASSERT_EQ(CloseDataFile(file), 1);
    }

    cPalette common;
    CheckedVector<cEdBlock> blocks{cEdBlock()};
    CheckedVector<cEdChara> charas{cEdChara()};
    CheckedVector<cEdItem> items{cEdItem()};
    // Holds pointers to the three lists above, so it sees whatever a test does to them.
    PaletteLists stage{&blocks, &charas, &items};
};

cEdFlow FlowOfEveryRecord()
{
    // Fills one record of each kind a flow can hold here: a condition, a key condition, a move and
    // a shot. A reader or writer that loses one of them then breaks the comparison.
    cEdFlow flow;
    flow.m_strMemo = "flow";
    flow.m_cTrigger = TRG_HIT_BLOCK;
    flow.m_conditions.resize(1);
    flow.m_conditions[0].m_cKind = COND_COMMON_VAR;
    flow.m_conditions[0].m_nValue = 12;
    flow.m_keyConds.resize(1);
    flow.m_keyConds[0].m_keyStates[3] = 2;
    cEdCommand move;
    move.m_cKind = CMD_MOVE_STRAIGHT;
    // The move record must exist before its fields can be set, and the same goes for the shot
    // below.
    CreateMove(move.m_pMove);
    move.m_pMove->m_wSpeed = 25;
    cEdCommand shot;
    shot.m_cKind = CMD_SHOT;
    CreateShot(shot.m_pShot);
    shot.m_pShot->m_cCount = 3;
    shot.m_pShot->m_wGraphic = 4;
    flow.m_commands = {move, shot};
    return flow;
}

// Three lists with something in every entry but entry 0; `ticks` gives stage entries
// sources in their own palette whose ticked groups already match.
void FillLists(const PaletteLists& lists, bool stageSources)
{
    // Cuts each list back to entry 0, so two entries added by the loop always give three, even
    // when the lists were filled before.
    lists.blocks->resize(1);
    lists.charas->resize(1);
    lists.items->resize(1);
    for (int i = 1; i <= 2; ++i) {
        // Graphics 11 and 12 for blocks, 21 and 22 for characters, 31 and 32 for items: a mixed-up
        // entry or list shows in the number.
        cEdBlock block = Drawn<cEdBlock>(static_cast<int16_t>(10 + i), "block");
        block.m_conditions.resize(1);
        // The block gives item 1 of the common palette, so that palette needs at least two items
        // for the reference to hold.
        block.m_cItemSource = 1;
        block.m_wItem = 1;
        block.m_cExemptFaction = 3;
        lists.blocks->push_back(block);

        // The line break holds a carriage return on purpose, for the test that has them removed on
        // loading.
        cEdChara chara = Drawn<cEdChara>(static_cast<int16_t>(20 + i), "chara\r\nline");
        // HP 100 and 200 tell the two characters apart.
        chara.m_nHp = 100 * i;
        chara.m_flows = {FlowOfEveryRecord()};
        lists.charas->push_back(chara);

        cEdItem item = Drawn<cEdItem>(static_cast<int16_t>(30 + i), "item");
        item.m_wSound = 1;
        cEdCommand change;
        // Table 1 makes this an item command. Its two parameters match the count for a flow
        // change, and it carries a flow of its own, so flows get nested inside an item.
        change.m_cTable = 1;
        change.m_cKind = FCMD_FLOW_CHANGE;
        change.m_params = {0, 0};
        change.m_flows = {FlowOfEveryRecord()};
        cEdCommand status;
        status.m_cTable = 1;
        status.m_cKind = 7;
        item.m_commands = {change, status};
        lists.items->push_back(item);
    }
    // Block 2 takes the name from block 1, and both are called "block", so applying it changes
    // nothing. Character 2 has 200 HP and its source 100, so applying that tick would change the
    // bytes.
    if (stageSources) {
        (*lists.blocks)[2].m_cInheritKind = 2;
        (*lists.blocks)[2].m_wInheritIndex = 1;
        (*lists.blocks)[2].m_bbInherit[0] = 1;
        (*lists.charas)[2].m_cInheritKind = 1;  // the common palette: not read by the tool
        (*lists.charas)[2].m_wInheritIndex = 1;
        (*lists.charas)[2].m_bbInherit[23] = 1;
    }
}

} // namespace

TEST_F(PaletteTest, ACommonPaletteOfOneEntryPerListLoadsWithTheProjectDefaultsAsEntryOne)
{
    PaletteLists one{&blocks, &charas, &items};
    WriteCommonFile("one.vekc", one);

    // Without options the missing entry 1 is a plain default, shown by graphic 0.
    cPalette game;  // no project options: plain defaults
    CommonPaletteLists() = game.Lists();
    ASSERT_EQ(game.Load("one.vekc"), 1);
    ASSERT_EQ(game.m_Blocks.size(), 2u);
    EXPECT_EQ(game.m_Charas[1].m_wGraphic, 0);
    EXPECT_EQ(game.m_Items.size(), 2u);

    cPrjOption options;
    options.m_DefBlock.m_strName = "new block";
    options.m_DefChara.m_nHp = 55;
    options.m_DefItem.m_cPickup = 2;
    options.m_DefItem.m_cInheritKind = 1;  // copied with the rest
    SetCurrentProjectOptions(&options);
    CommonPaletteLists() = common.Lists();
    ASSERT_EQ(common.Load("one.vekc"), 1);
    ASSERT_EQ(common.m_Charas.size(), 2u);
    EXPECT_EQ(common.m_Blocks[1].m_strName, "new block");
    EXPECT_EQ(common.m_Charas[1].m_nHp, 55);
    // The test sets no graphic, so the 1 comes from the character that cPrjOption starts with and
    // not from a plain default.
    EXPECT_EQ(common.m_Charas[1].m_wGraphic, 1);
    EXPECT_EQ(common.m_Items[1].m_cPickup, 2);
    EXPECT_EQ(common.m_Items[1].m_cInheritKind, 1);
    // The context counts the list after it was filled up: 2 items, though the file holds one.
    EXPECT_EQ(Context().commonPalette.nItems, 2);
}

TEST_F(PaletteTest, LoadingClearsEveryTickAndResetsTheFieldsOfEntryZero)
{
    PaletteLists lists = common.Lists();
    FillLists(lists, false);
    // Entry 0 gets a name, fields, flows and conditions, so it can be seen which of them a load
    // resets.
    common.m_Charas[0] = Drawn<cEdChara>(9, "drawn");
    common.m_Charas[0].m_flows = {FlowOfEveryRecord()};
    common.m_Charas[0].m_conditions.resize(2);
    // Written directly with the ticks set, so it is the load that has to clear them.
    common.m_Charas[1].m_bbInherit.Fill(1);
    common.m_Items[2].m_bbInherit[3] = 1;
    WriteCommonFile("ticks.vekc", lists);

    cPalette loaded;
    ASSERT_EQ(loaded.Load("ticks.vekc"), 1);
    // The reset values are taken from a new character, so the test does not depend on what the
    // defaults are.
    const cEdChara fresh;
    EXPECT_EQ(loaded.m_Charas[0].m_strName, "");
    EXPECT_EQ(loaded.m_Charas[0].m_wGraphic, 0);
    EXPECT_EQ(loaded.m_Charas[0].m_nHp, fresh.m_nHp);
    // Its flows and conditions stay as read, so a load and a save keep them.
    EXPECT_EQ(loaded.m_Charas[0].m_flows, common.m_Charas[0].m_flows);
    EXPECT_EQ(loaded.m_Charas[0].m_conditions.size(), 2u);
    EXPECT_EQ(loaded.m_Charas[0].m_bbInherit, fresh.m_bbInherit);
    // All 37 groups remain as ticks set to 0; the list is cleared in value and not in length. The
    // 13 of an item behave the same.
    EXPECT_EQ(loaded.m_Charas[1].m_bbInherit, CheckedVector<uint8_t>(37, 0));
    EXPECT_EQ(loaded.m_Items[2].m_bbInherit, CheckedVector<uint8_t>(13, 0));
    // An entry other than 0 keeps its fields.
    EXPECT_EQ(loaded.m_Charas[2].m_nHp, 200);
}

TEST_F(PaletteTest, ReferencesWithinALoadedPaletteAreCheckedAgainstItsOwnSizes)
{
    PaletteLists lists = common.Lists();
    FillLists(lists, false);
    // Six items make 5 the highest valid index, and five characters make it 4. Blocks 1 and 2 then
    // refer to items 5 and 6, just inside and just outside.
    common.m_Items.resize(6, Drawn<cEdItem>(2));
    common.m_Charas.resize(5, Drawn<cEdChara>(2));
    common.m_Blocks[1].m_cItemSource = 1;
    common.m_Blocks[1].m_wItem = 5;
    common.m_Blocks[2].m_cItemSource = 1;
    common.m_Blocks[2].m_wItem = 6;
    common.m_Charas[4].m_cInheritKind = 1;  // cleared as a common entry would never inherit, but kept valid
    common.m_Charas[4].m_wInheritIndex = 4;
    Context().commonPalette = PaletteSizesOf(lists);  // as the editor saved it
    WriteCommonFile("refs.vekc", lists);
    // With these smaller sizes item 5 and character 4 would be refused, so the load passes only if
    // it checks against the lists it has just read.
    Context().commonPalette = {2, 2, 2};

    cPalette loaded;
    CommonPaletteLists() = loaded.Lists();
    ASSERT_EQ(loaded.Load("refs.vekc"), 1);
    EXPECT_EQ(loaded.m_Blocks[1].m_wItem, 5);
    // A reference that does not hold loses its source, while the rest of the block is kept.
    EXPECT_EQ(loaded.m_Blocks[2].m_cItemSource, 0);
    EXPECT_EQ(loaded.m_Charas[4].m_wInheritIndex, 4);
    EXPECT_EQ(Context().commonPalette.nCharas, 5);
}

TEST_F(PaletteTest, SavingAnEmptyPaletteWritesTwoEntriesPerList)
{
    // Even entry 0 is removed, so the save has to supply both entries of each list itself.
    common.m_Blocks.clear();
    common.m_Charas.clear();
    common.m_Items.clear();
    std::vector<unsigned char> bytes = Saved(common);
    // The first 12 bytes are three little-endian numbers: no plain fields, no strings and a block
    // count of 2. The size is asserted first because the iterators below reach that far.
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 12),
              (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}));
    cPalette loaded;
    ASSERT_EQ(loaded.Load("out.dat"), 1);
    EXPECT_EQ(loaded.m_Charas.size(), 2u);
    EXPECT_EQ(loaded.m_Items.size(), 2u);
}

TEST_F(PaletteTest, EveryShortenedCommonPaletteFailsAndLeavesThePaletteAsItWas)
{
    // One drawn entry of each kind: a second one would be cut at the same fields again.
    FillLists(common.Lists(), false);
    common.m_Blocks.resize(2);
    common.m_Charas.resize(2);
    common.m_Items.resize(2);
    ASSERT_EQ(common.Save("full.vekc"), 1);
    // A new palette has one entry per list, three in all, and must still have them after each
    // failed load. The sizes in the context must not move either.
    ExpectEveryTruncationFails<cPalette>(ReadBytes("full.vekc"), [this](const cPalette& p, size_t length) {
        EXPECT_EQ(p.m_Blocks.size() + p.m_Charas.size() + p.m_Items.size(), 3u) << length;
        EXPECT_EQ(Context().commonPalette.nBlocks, 2) << length;
    });
}

TEST_F(PaletteTest, AnImportedStagePaletteFileIsPaddedAndKeepsItsReferences)
{
    cPrjOption options;
    options.m_DefBlock.m_strName = "default block";
    // New blocks of a stage inherit from common block 1, and the tick in group 2 limits that to
    // the graphic.
    options.m_nSource[cPrjOption::kSituationStage][kInheritTypeBlock] = 1;
    options.m_bbInherit[cPrjOption::kSituationStage][kInheritTypeBlock][2] = 1;  // graphic
    SetCurrentProjectOptions(&options);
    common.m_Blocks = {cEdBlock(), Drawn<cEdBlock>(77)};

    // One list too short, one empty and one long enough: the first two must grow to two entries,
    // and the third must stay at three.
    CheckedVector<cEdBlock> oneBlock{cEdBlock()};
    CheckedVector<cEdChara> noCharas;
    CheckedVector<cEdItem> someItems{cEdItem(), Drawn<cEdItem>(), Drawn<cEdItem>()};
    someItems[2].m_wSound = 1;
    ASSERT_EQ(SaveStagePaletteFile("short.vekp", PaletteLists{&oneBlock, &noCharas, &someItems}), 1);
    // With one sound only number 0 is valid, so the item's sound 1 has to fall back to 0.
    Context().nSounds = 1;  // the project has fewer sounds than the file knew

    ASSERT_EQ(LoadStagePaletteFile("short.vekp", stage, 0), 1);
    ASSERT_EQ(blocks.size(), 2u);
    // The new entry takes its name from the default block and then its graphic, 77, from the
    // common source, which shows that the source is applied during the load.
    EXPECT_EQ(blocks[1].m_strName, "default block");
    EXPECT_EQ(blocks[1].m_cInheritKind, 1);
    EXPECT_EQ(blocks[1].m_wGraphic, 77);
    EXPECT_EQ(charas.size(), 2u);
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].m_wSound, 0);  // the item's own check, while it is read
    EXPECT_EQ(Context().stagePalette.nCharas, 2);

    // A given item beyond the lists stays as the file holds it: the stage's next save
    // checks the references between the lists.
    CheckedVector<cEdBlock> giving{cEdBlock(), Drawn<cEdBlock>(5)};
    giving[1].m_cItemSource = 2;
    giving[1].m_wItem = 7;
    ASSERT_EQ(SaveStagePaletteFile("giving.vekp", PaletteLists{&giving, &noCharas, &someItems}), 1);
    ASSERT_EQ(LoadStagePaletteFile("giving.vekp", stage, 0), 1);
    EXPECT_EQ(blocks[1].m_cItemSource, 2);
    EXPECT_EQ(blocks[1].m_wItem, 7);
}

TEST_F(PaletteTest, AStagePaletteFileCarriesItsListsToAnotherStageWithCarriageReturnsRemovedWhenAsked)
{
    FillLists(stage, false);
    ASSERT_EQ(SaveStagePaletteFile("pal.vekp", stage), 1);
    const PaletteLists written{&blocks, &charas, &items};
    // Runs without removal first and then with it, on the same file, so a difference can come from
    // the flag alone.
    for (int strip : {0, 1}) {
        CheckedVector<cEdBlock> otherBlocks;
        CheckedVector<cEdChara> otherCharas;
        CheckedVector<cEdItem> otherItems;
        PaletteLists other{&otherBlocks, &otherCharas, &otherItems};
        ASSERT_EQ(LoadStagePaletteFile("pal.vekp", other, strip), 1);
        // The flag is global, so a load must put it back to 0; otherwise later loads would lose
        // their carriage returns as well.
        EXPECT_EQ(bStripCR, 0);
        ASSERT_EQ(otherCharas.size(), 3u);
        EXPECT_EQ(otherCharas[1].m_strName, strip ? "chara\nline" : "chara\r\nline");
        EXPECT_TRUE(otherBlocks == blocks);
        EXPECT_TRUE(otherItems == items);
        // With removal on, the character names differ from the originals by design, so whole
        // characters are compared only without it.
        if (!strip) {
            EXPECT_TRUE(otherCharas == charas);
        }
    }
    std::vector<unsigned char> bytes = ReadBytes("pal.vekp");
    // Steps of 7 bytes keep the run short while the cuts still fall at different places inside the
    // records. The full length is never reached, so each file is incomplete.
    for (size_t length = 0; length < bytes.size(); length += 7) {
        WriteBytes("cut.vekp", std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
        CheckedVector<cEdBlock> keptBlocks{Drawn<cEdBlock>(5)};
        CheckedVector<cEdChara> keptCharas;
        CheckedVector<cEdItem> keptItems;
        EXPECT_EQ(LoadStagePaletteFile("cut.vekp", PaletteLists{&keptBlocks, &keptCharas, &keptItems}, 0), 0);
        // Size and graphic of the kept block show that nothing was replaced, even when the cut
        // lies behind a complete block list.
        EXPECT_EQ(keptBlocks.size(), 1u);
        EXPECT_EQ(keptBlocks[0].m_wGraphic, 5);
        EXPECT_TRUE(keptCharas.empty());
    }
    EXPECT_EQ(LoadStagePaletteFile("missing.vekp", written, 0), 0);
}

TEST_F(PaletteTest, PaletteFilesOfEveryRecordRoundTripByteForByteThroughTheTool)
{
    // The common palette is written first because the stage entries refer to it.
    FillLists(common.Lists(), false);
    ASSERT_EQ(common.Save("CommonPalette.vekc"), 1);
    FillLists(stage, true);
    ASSERT_EQ(SaveStagePaletteFile("stage.vekp", stage), 1);
    ExpectToolKeepsBytes("CommonPalette.vekc");
    ExpectToolKeepsBytes("stage.vekp");
}

TEST_F(PaletteTest, TheValidationContextTakesTheDatabaseAndPaletteSizes)
{
    cDatabase database;
    database.m_Sounds.resize(7);
    database.m_SwordTypes.resize(2);
    database.m_SwordTypes[1].m_Positions.resize(3);
    // A sword type's length is one more than the time of its last position: time 40 gives 41.
    database.m_SwordTypes[1].m_Positions[2].m_nTime = 40;
    FillLists(common.Lists(), false);
    ValidationContext context;
    // Fills a context handed in by the test, not the global one.
    FillValidationContext(context, database, common.Lists(), stage);
    EXPECT_EQ(context.nSounds, 7);
    EXPECT_EQ(context.nAnimeSets, static_cast<int32_t>(database.m_AnimeSets.size()));
    EXPECT_EQ(context.nBmpCharaExc, static_cast<int32_t>(database.m_BmpCharaExcs.size()));
    EXPECT_EQ(context.SwordTypeCount(), 2);
    EXPECT_EQ(context.SwordTypeLength(1), 41);
    // The common lists were filled to three and the stage lists hold one, so swapped palettes
    // would show.
    EXPECT_EQ(context.commonPalette.nCharas, 3);
    EXPECT_EQ(context.stagePalette.nItems, 1);
}

namespace {

// The smallest stored definition of each class: no fields, no strings, column and row,
// (a character's carried item,) no inherit flags, no conditions (and no flows or commands).
Bytes SmallestDefinition(int32_t type)
{
    // Adds up to 20 bytes for a block, 24 for an item with its list count, and 28 for a character
    // with its carried item and flow count. These are the sizes a list count is measured against.
    Bytes b;
    b.I32(0).I32(0).I16(0).I16(0);
    if (type == kInheritTypeChara)
        b.I32(0);
    b.I32(0).I32(0);
    if (type != kInheritTypeBlock)
        b.I32(0);
    return b;
}

TEST_F(PaletteTest, AListCountIsCheckedAgainstTheSmallestEntriesTheRestOfTheFileCanHold)
{
    // One list count and the number of entries that really follow it.
    struct Case {
        const char* what;
        int32_t type;      // the list that gets the count
        int32_t count;
        int32_t entries;   // smallest entries stored after it
        bool accepted;
    };
    // With two blocks claimed and one stored, 20 bytes of block and 8 of the other two counts
    // remain, 28 in all, less than the 40 needed. The last case shows that a huge count is refused
    // before any entry is read.
    const Case cases[] = {
        {"one block, stored", kInheritTypeBlock, 1, 1, true},
        {"two blocks, one stored", kInheritTypeBlock, 2, 1, false},
        {"two characters, one stored", kInheritTypeChara, 2, 1, false},
        {"three items, two stored", kInheritTypeItem, 3, 2, false},
        {"three items, stored", kInheritTypeItem, 3, 3, true},
        {"four million blocks, nothing after", kInheritTypeBlock, 4194304, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes body;
        // The lists are stored in this order, and the two not under test are written as empty.
        for (int32_t type : {kInheritTypeBlock, kInheritTypeChara, kInheritTypeItem}) {
            if (type != c.type) {
                body.I32(0);
                continue;
            }
            body.I32(c.count);
            for (int32_t i = 0; i < c.entries; ++i)
                body.Add(SmallestDefinition(type));
        }
        WriteBytes("lists.dat", DataFileBytes(680, body).data);
        DataFile* file = OpenDataFileForRead("lists.dat");
        ASSERT_NE(file, nullptr);
        ValidationContext::PaletteSizes sizes{};
        ReadPaletteLists(stage, *file, sizes);
        EXPECT_EQ(file->Failed(), !c.accepted) << file->Error();
        if (c.accepted) {
            // The other two lists are empty, so the sum is the tested count. Nothing is filled up
            // at this level: one block stays one block.
            EXPECT_EQ(PaletteSizesOf(stage).nBlocks + PaletteSizesOf(stage).nCharas + PaletteSizesOf(stage).nItems,
                      c.count);
        } else {
            // Refused at the count, before any entry was read.
            EXPECT_NE(file->Error().find("more than the file holds"), std::string::npos) << file->Error();
            // Four bytes come before the body, then one count per list up to the refused one. For
            // characters that is 4 + 4 + 4 = 12.
            EXPECT_EQ(file->Position(), 4u + 4u * static_cast<uint64_t>(c.type + 1));
        }
        // The result is not checked, because the refused cases close a file that has already
        // failed.
        CloseDataFile(file);
    }
}

}  // namespace
