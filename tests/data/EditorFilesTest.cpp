/*
 * Checks the editor's two own files, its configuration and the project options, across the file
 * versions that changed them. Builders put together the bytes of a given version from layout
 * tables whose entries carry version limits, and the tests load them and compare the migrated
 * result with lists written out by hand. Window placements are shared ground: project options hold
 * them in versions 71 to 129, the configuration from 130 on. Other tests save current objects,
 * read them back and cut the files short.
 */
#include "data/DefinitionFixtures.h"
#include "data/EditConfig.h"
#include "data/PrjOption.h"

#include <sstream>

// Fixtures name only the members they set.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Adds nothing to DefinitionTest; the separate name gives these tests their own suite with the
// same helpers.
class EditorFilesTest : public DefinitionTest {};

// A string member present in files above `above` and below `below`.
struct StringField {
    std::string value;
    // Both limits are exclusive: above 129 and below 131 means version 130 only. The defaults let
    // a string appear in every version used here.
    int above = INT_MIN;
    int below = INT_MAX;
};

// A record block of 32-bit plain members and strings, each kept by its version gate.
Bytes RecordBlock(const std::vector<LayoutField>& plain, int version, const Values& values,
                  const std::vector<StringField>& strings)
{
    Bytes b = PlainBlock(plain, version, values);
    // PlainBlock ends with a four-byte string count, which is cut off here so that the real count
    // and the strings can take its place.
    b.data.resize(b.data.size() - 4);
    Bytes texts;
    int count = 0;
    for (const StringField& s : strings) {
        // A string outside its limits is neither written nor counted, because a count that
        // disagrees with the strings would shift everything read after it.
        if (version <= s.above || version >= s.below)
            continue;
        ++count;
        texts.Str(s.value);
    }
    return b.I32(count).Add(texts);
}

// Turns a comma-separated list into bytes. An empty text gives an empty list, and an entry that is
// not a number makes std::stoi throw.
std::vector<uint8_t> Ticks(const std::string& list)
{
    std::vector<uint8_t> ticks;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        ticks.push_back(static_cast<uint8_t>(std::stoi(item)));
    return ticks;
}

// Counting from 100 keeps ticks that came from the file apart from the 0 and 1 a migration puts
// in. The longest list, 37 ticks, ends at 136 and still fits a byte.
std::vector<uint8_t> Numbered(int count)
{
    std::vector<uint8_t> ticks;
    for (int i = 0; i < count; ++i)
        ticks.push_back(static_cast<uint8_t>(100 + i));
    return ticks;
}

// Four bytes of length, then one byte per tick.
Bytes ByteList(const std::vector<uint8_t>& ticks)
{
    Bytes b;
    b.I32(static_cast<int64_t>(ticks.size()));
    for (uint8_t t : ticks)
        b.I8(t);
    return b;
}

// PrjOption plain members: removed value, three stage sources, three common-to-placed,
// three stage-to-placed, the search flag, the old-version policy.
const std::vector<LayoutField> kPrjOptionLayout = {
    {4, 1, INT_MIN, 130}, {4, 1, 50}, {4, 1, 50}, {4, 1, 50}, {4, 1, 69}, {4, 1, 69},
    {4, 1, 69},           {4, 1, 50}, {4, 1, 50}, {4, 1, 50}, {4},        {4, 1, 141},
};
// A valid flag, four numbers for position and size, and a shown flag. The first is present from
// version 72 and the last from 122, so a placement has four, five or six fields depending on the
// file.
const std::vector<LayoutField> kPlacementLayout = {{4, 1, 71}, {4}, {4}, {4}, {4}, {4, 1, 121}};

// A project options file of a version, its lists holding numbered ticks (a block list of
// 8, 10 or 11 ticks, a character list of 30 or 37, an item list of 10 or 13 by version).
Bytes PrjOptionFile(int version)
{
    // Values are given by position in the layout for all versions; one whose field the version
    // lacks has no effect, such as the policy at position 11 before version 142.
    Bytes b = RecordBlock(kPrjOptionLayout, version,
                          {{0, {99}}, {1, {2}}, {2, {2}}, {3, {2}}, {11, {1}}},  // placed sources 0, no search
                          {{"old", INT_MIN, 130}, {"old", INT_MIN, 130}, {"old", INT_MIN, 130}, {"game.exe"}});
    if (version >= 120) {
        Bytes block = DefinitionBlock(kBlockLayout, version, {{F(5), {3}}, {F(12), {1}}, {F(13), {-1}}}, "b");
        // The ticks of all three default definitions are written as ones, so the zeros expected
        // after loading show that the load clears them.
        b.Add(block.I16(0).I16(0).Add(TickList(std::vector<int>(11, 1))).I32(0));
        CharaFixture chara{.version = version, .values = With(kCharaDefaults, {{F(13), {4}}})};
        chara.ticks = std::vector<int>(37, 1);
        b.Add(CharaBytes(chara));
        Bytes item = DefinitionBlock(kItemLayout, version, With(kItemDefaults, {{F(7), {5}}}), "i");
        b.Add(item.I16(0).I16(0).Add(TickList(std::vector<int>(13, 1))).I32(0).I32(0));
    }
    // These placements stand between the definitions and the tick lists, so the loader has to get
    // past them at the right size to find the lists.
    if (version > 70 && version < 130)
        for (int i = 0; i < 11; ++i)
            b.Add(PlainBlock(kPlacementLayout, version, {{1, {double(i)}}}));
    // Blocks grew from 8 ticks to 10 at version 88 and to 11 at 92. The test versions 60, 90 and
    // 168 use one length each.
    const int blockTicks = version < 88 ? 8 : version < 92 ? 10 : 11;
    const int charaTicks = version <= 80 ? 30 : 37;
    const int itemTicks = version < 88 ? 10 : 13;
    for (int situation = 0; situation < 3; ++situation) {
        // Situation 1, common to placed, has lists only from version 70 on; the other two have
        // them from 50.
        if (situation == 1 ? version < 70 : version < 50)
            continue;
        b.Add(ByteList(Numbered(blockTicks))).Add(ByteList(Numbered(charaTicks))).Add(ByteList(Numbered(itemTicks)));
    }
    return b;
}

// EditConfig plain members in file order, and its strings.
const std::vector<LayoutField> kEditConfigLayout = {
    {4, 1, 287}, {4, 1, 287}, {4, 1, 129}, {4, 1, 94}, {4, 1, 94}, {4, 1, 94}, {4, 1, 197}, {4, 1, 197},
    {4}, {4}, {4}, {4}, {4}, {4, 1, 86}, {4, 1, 86}, {4, 1, 86}, {4},
};

Bytes EditConfigFile(int version, int placementX = 7)
{
    Values values;
    // Field i holds 50 + i, so an expected value names its position: 65 in the checks is field 15.
    for (int i = 0; i < 17; ++i)
        values[i] = {double(50 + i)};  // by position in the layout, present or not
    // The two removed strings are there to be skipped. Were "removed130" not passed over in
    // version 130, the folder after it would come out wrong.
    Bytes b = RecordBlock(kEditConfigLayout, version, values,
                          {{"removed", INT_MIN, 129}, {"last.vekm_680", 72}, {"template", 129}, {"pal.vekp", 129},
                           {"removed130", 129, 131}, {"folder"}});
    if (version >= 130)
        for (int i = 0; i < 11; ++i)
            b.Add(PlainBlock(kPlacementLayout, version, {{0, {1}}, {1, {double(placementX)}}, {2, {double(i)}},
                                                         {5, {double(i % 2)}}}));
    return b;
}

} // namespace

TEST_F(EditorFilesTest, ProjectOptionMigrationsMoveTheTicksOfTheListsAFileHeld)
{
    // The ticks a new project has for characters going from common to placed, needed for the
    // version 60 file that does not store that list.
    const std::string kPlaced37 = "1,1,1,1,0,0,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,1,0,1";
    struct Case {
        int version;
        std::string blocks[2], charas[2], items[2];  // stage situation, then placed situations
        int policy;
    };
    const std::string blocks11 = "100,101,102,103,104,105,106,107,108,109,110";
    const std::string items13 = "100,101,102,103,104,105,106,107,108,109,110,111,112";
    // New ticks are put in as 0 for the stage and 1 for placed situations, then the list is cut or
    // filled with zeros to its full length. Character ticks gain index 29 below version 168, 25
    // below 201 and 21 below 210. In version 168 the 37 stored ticks gain 21 and 25, so the last
    // two, 135 and 136, fall off the end.
    const Case cases[] = {
        {60,
         {"100,101,102,103,104,0,105,106,107,0,0", "100,101,102,103,104,1,105,106,107,0,0"},
         {"100,101,102,0,103,104,105,106,107,108,109,110,111,112,113,0,114,115,116,117,118,0,119,120,121,0,122,"
          "123,124,0,125,126,127,128,129,0,0",
          "100,101,102,1,103,104,105,106,107,108,109,110,111,112,113,1,114,115,116,117,118,1,119,120,121,1,122,"
          "123,124,1,125,126,127,128,129,0,0"},
         {"100,101,102,103,104,105,106,0,107,108,109,0,0", "100,101,102,103,104,105,106,1,107,108,109,0,0"},
         0},
        {90,
         {"100,101,102,103,104,105,106,107,108,109,0", "100,101,102,103,104,105,106,107,108,109,0"},
         {"100,101,102,0,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,0,120,121,122,0,"
          "123,124,125,0,126,127,128,129,130,131,132",
          "100,101,102,1,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,1,120,121,122,1,"
          "123,124,125,1,126,127,128,129,130,131,132"},
         {items13, items13},
         0},
        {168,
         {blocks11, blocks11},
         {"100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,0,121,122,123,0,"
          "124,125,126,127,128,129,130,131,132,133,134",
          "100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,1,121,122,123,1,"
          "124,125,126,127,128,129,130,131,132,133,134"},
         {items13, items13},
         1},
        {201,
         {blocks11, blocks11},
         {"100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,0,121,122,123,"
          "124,125,126,127,128,129,130,131,132,133,134,135",
          "100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,1,121,122,123,"
          "124,125,126,127,128,129,130,131,132,133,134,135"},
         {items13, items13},
         1},
        {210,
         {blocks11, blocks11},
         {"100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,"
          "125,126,127,128,129,130,131,132,133,134,135,136",
          "100,101,102,103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,120,121,122,123,124,"
          "125,126,127,128,129,130,131,132,133,134,135,136"},
         {items13, items13},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        cPrjOption options;
        // Neither 0 nor 1, so the check below fails if the load leaves the policy alone. Versions
        // before 142 do not store it and must end at 0.
        options.m_nOldVersionPolicy = 2;
        ASSERT_TRUE(LoadFile(options, c.version, PrjOptionFile(c.version)));
        const std::string* expected[3] = {c.blocks, c.charas, c.items};
        for (int type = 0; type < 3; ++type) {
            // Copies the list into a plain vector so that it can be compared with the parsed text.
            auto ticks = [&](int situation) {
                const auto& list = options.Ticks(situation, type);
                return std::vector<uint8_t>(list.begin(), list.end());
            };
            EXPECT_EQ(ticks(cPrjOption::kSituationStage), Ticks(expected[type][0])) << type;
            EXPECT_EQ(ticks(cPrjOption::kSituationStageToPlaced), Ticks(expected[type][1])) << type;
            if (c.version >= 70) {
                EXPECT_EQ(ticks(cPrjOption::kSituationCommonToPlaced), Ticks(expected[type][1])) << type;
            }
        }
        EXPECT_EQ(options.m_nOldVersionPolicy, c.policy == 1 ? 1 : 0);
        EXPECT_EQ(options.m_nSource[cPrjOption::kSituationStage][0], 2);
        // The file gives 0, but version 60 has no such field and keeps the default, 1.
        EXPECT_EQ(options.m_nSource[cPrjOption::kSituationCommonToPlaced][2], c.version >= 70 ? 0 : 1);
        // The file turns the search off while a new object has it on, so 0 proves the flag was
        // read.
        EXPECT_EQ(options.m_bAutoSearch, 0);
        EXPECT_EQ(options.m_strGamePath, "game.exe");
        // Default definitions are part of the file from version 120; before that the graphic stays
        // at its initial 1.
        EXPECT_EQ(options.m_DefChara.m_wGraphic, c.version >= 120 ? 4 : 1);
        EXPECT_EQ(options.m_DefBlock.m_bbInherit, CheckedVector<uint8_t>(11, 0));
        EXPECT_EQ(options.m_DefChara.m_bbInherit, CheckedVector<uint8_t>(37, 0));
        EXPECT_EQ(options.m_DefItem.m_bbInherit, CheckedVector<uint8_t>(13, 0));
    }
    // A file without common-to-placed lists keeps their defaults as they are.
    cPrjOption options;
    ASSERT_TRUE(LoadFile(options, 60, PrjOptionFile(60)));
    const auto& placed = options.Ticks(cPrjOption::kSituationCommonToPlaced, kInheritTypeChara);
    EXPECT_EQ(std::vector<uint8_t>(placed.begin(), placed.end()), Ticks(kPlaced37));
    EXPECT_EQ(options.Ticks(cPrjOption::kSituationCommonToPlaced, kInheritTypeBlock),
              cPrjOption().Ticks(cPrjOption::kSituationCommonToPlaced, kInheritTypeBlock));
}

TEST_F(EditorFilesTest, NewProjectOptionsHoldTheirDefaults)
{
    cPrjOption options;
    EXPECT_EQ(options.m_DefBlock.m_wGraphic, 1);
    EXPECT_EQ(options.m_DefItem.m_wGraphic, 1);
    const int sources[3] = {0, 1, 2};
    // In a new project the source kind equals the number of the situation for all three definition
    // types.
    for (int situation = 0; situation < 3; ++situation)
        for (int type = 0; type < 3; ++type)
            EXPECT_EQ(options.m_nSource[situation][type], sources[situation]);
    EXPECT_EQ(options.Ticks(cPrjOption::kSituationStage, kInheritTypeChara), CheckedVector<uint8_t>(37, 0));
    const auto& placed = options.Ticks(cPrjOption::kSituationStageToPlaced, kInheritTypeItem);
    EXPECT_EQ(std::vector<uint8_t>(placed.begin(), placed.end()), Ticks("1,0,1,1,1,1,1,1,1,1,1,1,1"));
    EXPECT_EQ(options.m_bAutoSearch, 1);
}

TEST_F(EditorFilesTest, EditorFilesRoundTripByteForByteThroughTheTool)
{
    cEditConfig config;
    config.m_strLastStage = "data\\vekm\\stage1.vekm_680";
    config.m_nStatusBarHeight = 22;
    config.m_nCharaPage = 3;
    config.m_nAnchorY = 1;
    config.m_bConvSameOutput = 1;
    config.m_strConvFolder = "bmp\\out";
    config.m_Placements[cEditConfig::kMainWindow].Set(10, 20, 800, 600);
    config.m_Placements[cEditConfig::kStageBlockPalette].m_bShown = 0;
    ASSERT_EQ(config.Save("EditConfig.dat"), 1);

    cPrjOption options;
    options.m_DefChara.m_strName = "new";
    options.m_DefChara.m_flows.resize(1);
    // The memo keeps the flow alive: an empty flow would be dropped by validation and there would
    // be nothing to store.
    options.m_DefChara.m_flows[0].m_strMemo = "kept";
    options.m_nSource[2][1] = 1;
    options.Ticks(0, 2)[5] = 1;
    options.m_strGamePath = "game\\Game.exe";
    options.m_nOldVersionPolicy = 2;
    ASSERT_EQ(options.Save("PrjOption.dat"), 1);

    ExpectToolKeepsBytes("EditConfig.dat");
    ExpectToolKeepsBytes("PrjOption.dat");
    std::vector<unsigned char> bytes = ReadBytes("EditConfig.dat");
    // Four bytes come before the record, then the field count, 17 fields and the string count. A
    // string takes four bytes, its characters and one more, but an empty one only the four. Each
    // placement has a count, six fields and a string count: 32 bytes, or 352 for the 11. The whole
    // is 509 bytes.
    EXPECT_EQ(bytes.size(), 4u + 4 + 17 * 4 + 4 + (4 + 26) + (4 + 27) + 1 * 4 + (4 + 8) + 11 * (4 + 24 + 4));
}

TEST_F(EditorFilesTest, EditConfigReadsTheFieldsOfItsVersionAndMigratesThem)
{
    struct Case {
        int version;
        std::function<void(const cEditConfig&)> check;
    };
    // Each version is the last one without a certain field, or close to it. At 287 the two bar
    // heights get 20 and 28, at 197 the anchors become 0, and at 86 the two line settings get 1
    // and 15, while fields the file does have keep their 50 + i.
    const Case cases[] = {
        {680,
         [](const cEditConfig& c) {
             EXPECT_EQ(c.m_nStatusBarHeight, 50);
             EXPECT_EQ(c.m_nConvLineOut, 65);
             EXPECT_EQ(c.m_strTemplateStage, "template");
             EXPECT_EQ(c.m_strConvFolder, "folder");
             EXPECT_EQ(c.m_Placements[10].m_nY, 10);
             EXPECT_EQ(c.m_Placements[3].m_bShown, c.m_Placements[1].m_bShown);
             EXPECT_EQ(c.m_Placements[6].m_bShown, c.m_Placements[2].m_bShown);
         }},
        {287,
         [](const cEditConfig& c) {
             EXPECT_EQ(c.m_nStatusBarHeight, 20);
             EXPECT_EQ(c.m_nToolBarHeight, 28);
             EXPECT_EQ(c.m_nPaletteChoice, 52);
             EXPECT_EQ(c.m_nAnchorX, 56);
         }},
        {197,
         [](const cEditConfig& c) {
             EXPECT_EQ(c.m_nAnchorX + c.m_nAnchorY, 0);
             EXPECT_EQ(c.m_nBlockPage, 53);
         }},
        {130,
         [](const cEditConfig& c) {
             EXPECT_EQ(c.m_strPaletteFile, "pal.vekp");
             EXPECT_EQ(c.m_strConvFolder, "folder");
             EXPECT_EQ(c.m_Placements[0].m_nX, 7);
         }},
        {129,
         [](const cEditConfig& c) {
             EXPECT_EQ(c.m_strLastStage, "last.vekm_680");
             EXPECT_EQ(c.m_strTemplateStage, "data\\vekm\\Default.vekm_***");
             EXPECT_EQ(c.m_nBlockPage, 53);
             for (const cWindowPlacement& p : c.m_Placements)
                 EXPECT_EQ(p.m_bValid * 10 + p.m_bShown, 1);
         }},
        {86,
         [](const cEditConfig& c) {
             EXPECT_EQ(c.m_nConvLineIn, 1);
             EXPECT_EQ(c.m_nConvLineOut, 15);
             EXPECT_EQ(c.m_bConvSameOutput, 66);
         }},
        {72,
         [](const cEditConfig& c) {
             EXPECT_EQ(c.m_strLastStage, "");
             EXPECT_EQ(c.m_nWorldMapOption1, 58);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        cEditConfig config;
        // Values other than the migrated ones, so a migration that fails to set its field is seen.
        config.m_nAnchorX = config.m_nAnchorY = 1;
        config.m_nStatusBarHeight = 5;
        Bytes file = EditConfigFile(c.version);
        if (c.version < 130)
            file.I32(-1).I32(12345);  // what follows the base part is not read
        ASSERT_TRUE(LoadFile(config, c.version, file));
        c.check(config);
    }
}

TEST_F(EditorFilesTest, PlacementsComeBackOnScreenAndPalettesFollowTheBlockPalettes)
{
    const struct {
        // The position is held between 0 and the screen width, so -500 gives 0 and 5000 gives
        // 1024. A width of 0 means the size is unknown and the number stays as stored.
        int x, screenWidth, expected;
    } cases[] = {{-500, 1024, 0}, {300, 1024, 300}, {5000, 1024, 1024}, {5000, 0, 5000}};
    for (const auto& c : cases) {
        WriteBytes("EditConfig.dat", DataFileBytes(680, EditConfigFile(680, c.x)).data);
        cEditConfig config;
        // Must come before Load, which is where the placements are moved.
        config.SetScreenSize(c.screenWidth, 768);
        ASSERT_EQ(config.Load("EditConfig.dat"), 1);
        EXPECT_EQ(config.m_Placements[4].m_nX, c.expected) << c.x << " " << c.screenWidth;
        EXPECT_EQ(config.m_Placements[4].m_nY, 4);
    }

    cEditConfig config;
    config.m_Placements[cEditConfig::kCommonBlockPalette].m_bShown = 0;
    config.m_Placements[cEditConfig::kStageCharaPalette].m_bShown = 0;
    config.m_Placements[cEditConfig::kMainWindow].Set(1, 2, 3, 4);
    ASSERT_EQ(config.Save("EditConfig.dat"), 1);
    cEditConfig loaded;
    ASSERT_EQ(loaded.Load("EditConfig.dat"), 1);
    // Hiding the common block palette at index 1 also hides 3 and 5 after loading. The stage
    // character palette was hidden too but comes back shown, because it follows the stage block
    // palette at index 2.
    const int shown[cEditConfig::kPlacementCount] = {1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1};
    for (int i = 0; i < cEditConfig::kPlacementCount; ++i)
        EXPECT_EQ(loaded.m_Placements[i].m_bShown, shown[i]) << i;
    EXPECT_EQ(loaded.m_Placements[0].m_bValid, 1);
    EXPECT_EQ(loaded.m_Placements[0].m_nHeight, 4);
    // Only Set marks a placement as valid; changing its shown flag does not.
    EXPECT_EQ(loaded.m_Placements[1].m_bValid, 0);
}

TEST_F(EditorFilesTest, EveryShortenedEditorFileFailsAndLeavesTheDefaults)
{
    cEditConfig config;
    config.m_strLastStage = "last";
    config.m_Placements[5].Set(1, 2, 3, 4);
    ASSERT_EQ(config.Save("EditConfig.dat"), 1);
    // The saved file differs from a new object in both checked members, so a load that failed
    // halfway and kept what it had read would be caught.
    ExpectEveryTruncationFails<cEditConfig>(ReadBytes("EditConfig.dat"), [](const cEditConfig& c, size_t length) {
        EXPECT_EQ(c.m_strLastStage, "") << length;
        EXPECT_EQ(c.m_Placements[5].m_bValid, 0) << length;
    });

    cPrjOption options;
    options.m_strGamePath = "x";
    options.m_DefItem.m_commands.resize(1);
    ASSERT_EQ(options.Save("PrjOption.dat"), 1);
    ExpectEveryTruncationFails<cPrjOption>(ReadBytes("PrjOption.dat"), [](const cPrjOption& o, size_t length) {
        EXPECT_EQ(o.m_strGamePath, "") << length;
        // One command was saved in the default item, so an empty list shows that the nested
        // definitions are put back as well.
        EXPECT_TRUE(o.m_DefItem.m_commands.empty()) << length;
        EXPECT_EQ(o.m_DefBlock.m_wGraphic, 1) << length;
    });
}
