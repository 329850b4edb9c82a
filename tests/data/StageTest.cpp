/*
 * Exercises cStage as a whole: saving and loading its file, migrating old versions, changing its
 * size, placing the hero and passing palette values on to placed objects. The usual path is to
 * build a stage, save it, and then compare the bytes or load them into a second stage. Saving also
 * changes the stage: it validates, resolves inheritance and fills in fields such as the carried
 * item, so checks on the same object after Save look at those results. The data version, Context,
 * the common palettes and the current project options are shared state that has to be set before
 * the calls that use it.
 */
#include "data/StageFileCheck.h"
#include "data/StageFixtures.h"
#include "framework/ShiftJis.h"

#include <gtest/gtest.h>

namespace {

// The 98 settings of a reset stage after validation, in file order.
Bytes ResetSettings()
{
    // 20 + 1 + 14 + 52 + 5 + 6 values make the 98 settings. Six of them are doubles, so the size
    // is 92 * 4 + 6 * 8 = 416 bytes, the figure the caller checks.
    Bytes b;
    // The first four are width 20, pitch 32, pitch shift 5 and height 15: rows lie 1 << 5 = 32
    // cells apart although 20 are in use.
    for (int v : {20, 32, 5, 15, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0, 200, 20, 0, 0, 0, 0})
        b.I32(v);
    b.F64(0.4);  // gravity
    for (int v : {10, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1})
        b.I32(v);
    for (int v : {16, 24, 16, 16, 16, 24, 16, 16, 12, 8, 16, 16,  // hero ranges
                  1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,             // positions, displays, colours
                  16, 24, 16, 16, 12, 24, 12, 16, 30, 30,         // enemy ranges
                  1, 0, 1, 0,                                     // enemy positions
                  28, 28, 16, 16, 16, 16, 16, 16, 16, 16,         // item and shot ranges
                  1, 640, 480, 10})                               // undo count, dots, steps
        b.I32(v);
    // The step values follow from level 10 with its 10 steps: gravity 0.4 over 10 squared is 0.4 /
    // 100, and the speed limit 60 over 10 steps is 6.
    b.F64(10).F64(100).F64(60).F64(0.4 / 100).F64(6);
    for (int v : {80, 1, 30, 0, 30, 0})
        b.I32(v);
    return b;
}

TEST_F(StageTest, AResetStageWithAHeroIsStoredFieldByField)
{
    cStage stage;
    // This is cell 2 + 12 * 32 = 386, as the row is multiplied by the pitch and not by the width.
    stage.PutCharaAt(2, 12, Hero());
    ASSERT_EQ(stage.Save("s.vekm_680"), 1);
    std::vector<unsigned char> file = ReadBytes("s.vekm_680");

    ASSERT_EQ(stage.m_PaletteBlocks.size(), 2u);  // completed by the save
    const cEdChara& hero = stage.CharaCells()[386];
    EXPECT_EQ(hero.m_wCol, 2);
    EXPECT_EQ(hero.m_wRow, 12);
    EXPECT_EQ(hero.m_nCarriedItem, -1);

    Bytes expected;
    expected.I32(680).I32(98);
    Bytes settings = ResetSettings();
    ASSERT_EQ(settings.size(), 416u);
    expected.Add(settings).I32(1).Str("");
    expected.I32(5).I32(1).I32(1).I32(1).I32(1).I32(1);
    for (int slot = 0; slot < kStageSlotCount; ++slot) {
        int flag = slot >= kSlotHeroShots ? 1 : 0, margin = slot == kSlotEnemyShots ? 10 : 0;
        expected.I32(8).I32(flag).I32(flag).I32(flag).I32(flag).I32(margin).I32(margin).I32(margin).I32(margin).I32(0);
    }
    Bytes tail;
    // Palettes, character and backgrounds are written by the program's own code, so this part
    // checks their order and the counts between them, not the bytes inside a record. The two zeros
    // are the counts of placed blocks and items.
    tail.data = Written([&](DataFile& f) {
        WritePaletteLists(stage.Palette(), f);
        f.WriteInt32(0);
        f.WriteInt32(1);
        f.WriteInt32(386);
        stage.CharaCells().Edit(386).Save(f);
        f.WriteInt32(0);
        WriteRecordVector(stage.m_Backgrounds, f);
    });
    expected.Add(tail).I32(255);
    // A name record holds 0 numbers and 1 string; the last 1 is all that is stored for an empty
    // text.
    for (int i = 0; i < 255; ++i)
        expected.I32(0).I32(1).I32(1);
    expected.I32(kStageEndMarker);
    EXPECT_EQ(file, expected.data);
    // Keeps end() - 4 inside the vector. The four bytes are spelled out so that a change of the
    // constant or of the byte order is noticed: 0x075BCD15 is stored low byte first.
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(std::vector<unsigned char>(file.end() - 4, file.end()), (std::vector<unsigned char>{0x15, 0xCD, 0x5B, 0x07}));

    // Read back, it is the same stage.
    cStage loaded;
    ASSERT_EQ(loaded.Load("s.vekm_680"), 1) << LastDataFileError();
    // Comparing a second save covers the members that are written without naming them one by one.
    ASSERT_EQ(loaded.Save("again.vekm_680"), 1);
    EXPECT_EQ(ReadBytes("again.vekm_680"), file);
}

// A stage unlike a reset one in every part of its file.
cStage BusyStage()
{
    cStage stage;
    stage.m_strName = "busy";
    // Has to come before objects are placed, as it sets the pitch shift that CellIndex needs: 40
    // columns give a pitch of 64 and a shift of 6.
    stage.SetSize(40, 20, 0, 0);
    stage.m_bScrollLimitRight = 1;
    stage.m_nScrollRight = 30;
    stage.m_nFrameRate = 90;
    stage.m_bTimeLimit = 1;
    stage.m_dGravity = 0.7;
    // Set as a plain field and not through SetHitLevel, so the 5 steps expected after the save
    // must come from the save itself.
    stage.m_nHitLevel = 15;
    stage.m_nBgm = 1;
    stage.m_bBgmLoop = 1;
    stage.m_HeroShot = {10, 6};
    stage.m_nEnemyFlyCharaPos = 1;
    stage.m_nHeroNoDamageAny = 12;
    stage.m_RankingFlags = {1, 0, 1, 0, 1};
    stage.m_Slots[kSlotItems].Set(1, 0, 1, 0, 3, 4, 5, 6);
    stage.m_Backgrounds.resize(2);
    stage.m_Backgrounds[1].m_strPicture = "bmp\\back\\sky.bmp";
    stage.m_Backgrounds[1].m_dScrollX = 0.5;
    stage.m_VarNames[7].m_strName = Utf8ToSjis("残機");
    // Entry 0 of a palette is an empty definition; the real ones start at 1, the index the slime
    // below inherits from.
    stage.m_PaletteBlocks = {cEdBlock(), Drawn<cEdBlock>(3, "wall")};
    stage.m_PaletteCharas = {cEdChara(), Drawn<cEdChara>(5, "slime")};
    stage.m_PaletteItems = {cEdItem(), Drawn<cEdItem>(2, "coin")};
    stage.m_PaletteCharas[1].m_nHp = 44;
    cEdBlock block = Drawn<cEdBlock>(3, "placed wall");
    // The two opposite corners, cell 39 + 19 * 64 = 1255 and cell 0, catch an index that is one
    // off.
    stage.BlockCells().Set(static_cast<size_t>(CellIndex(39, 19, stage.m_nPitchShift)), block);
    stage.BlockCells().Set(static_cast<size_t>(CellIndex(0, 0, stage.m_nPitchShift)), block);
    cEdChara slime = Drawn<cEdChara>(5, "placed slime");
    slime.m_cInheritKind = kInheritStage;  // takes the palette entry's HP
    slime.m_wInheritIndex = 1;
    slime.m_bbInherit[23] = 1;
    stage.PutCharaAt(10, 5, slime);
    stage.PutCharaAt(2, 18, Hero());
    // In cell order this item comes before the one in the slime's cell, which makes the carried
    // one number 1 when counting from 0.
    stage.ItemCells().Set(static_cast<size_t>(CellIndex(1, 1, stage.m_nPitchShift)), Drawn<cEdItem>(2, "first"));
    stage.ItemCells().Set(static_cast<size_t>(CellIndex(10, 5, stage.m_nPitchShift)), Drawn<cEdItem>(2, "carried"));
    return stage;
}

TEST_F(StageTest, AStageWithEveryPartSetRoundTripsThroughTheTool)
{
    cStage stage = BusyStage();
    ASSERT_EQ(stage.Save("busy.vekm_680"), 1);
    // Refers to the stage that was saved: its HP of 44 was taken from palette entry 1 during the
    // save.
    const cEdChara& slime = stage.CharaCells()[static_cast<size_t>(CellIndex(10, 5, stage.m_nPitchShift))];
    EXPECT_EQ(slime.m_nHp, 44);
    EXPECT_EQ(slime.m_nCarriedItem, 1);  // the second item written
    EXPECT_EQ(stage.m_nScrollRight, 30);
    EXPECT_EQ(stage.m_nHitSteps, 5);
    ExpectToolKeepsBytes("busy.vekm_680");

    cStage loaded;
    ASSERT_EQ(loaded.Load("busy.vekm_680"), 1) << LastDataFileError();
    EXPECT_EQ(loaded.m_nWidth, 40);
    EXPECT_EQ(loaded.m_nPitch, 64);
    EXPECT_EQ(loaded.m_Slots[kSlotItems].m_nBottomMargin, 6);
    EXPECT_EQ(loaded.m_Backgrounds[1].m_strPicture, "bmp\\back\\sky.bmp");
    EXPECT_EQ(loaded.m_VarNames[7].m_strName, Utf8ToSjis("残機"));
    // The shift of 6 is written out here, so that a wrong shift in the loaded stage cannot hide a
    // misplaced object.
    EXPECT_EQ(loaded.BlockCells()[static_cast<size_t>(CellIndex(39, 19, 6))].m_strName, "placed wall");
    EXPECT_TRUE(IsHero(loaded.CharaCells()[static_cast<size_t>(CellIndex(2, 18, 6))]));
    EXPECT_EQ(loaded.m_RankingFlags, (CheckedVector<int32_t>{1, 0, 1, 0, 1}));
}

TEST_F(StageTest, TheCarriedItemIsThePositionOfTheItemInItsCell)
{
    // The position counts from 0 in cell order, and -1 stands for no item. Of the cases, just the
    // one with control 1, the carry flag and an item in the same cell gets a position.
    struct Case {
        int control, carry;
        bool itemInCell;
        int expected;
    } cases[] = {{1, 1, true, 2}, {1, 0, true, -1}, {1, 1, false, -1}, {0, 1, true, -1}};
    for (const Case& c : cases) {
        cStage stage;
        // The items lie at cells 96, 100, 105 and 111, and the character stands at 105, so its
        // item is number 2. The gaps tell the position in the list apart from the column and the
        // cell index.
        for (int column : {0, 4, 9, 15})
            stage.ItemCells().Set(static_cast<size_t>(column + 32 * 3), Drawn<cEdItem>(2));
        // Three items remain in the stage, so the -1 is due to the empty cell and not to an empty
        // list.
        if (!c.itemInCell)
            stage.ItemCells().Set(static_cast<size_t>(9 + 32 * 3), cEdItem());
        cEdChara chara = Drawn<cEdChara>(1);
        chara.m_cControl = static_cast<int8_t>(c.control);
        chara.m_bCarryItem = static_cast<uint8_t>(c.carry);
        stage.CharaCells().Set(static_cast<size_t>(9 + 32 * 3), chara);
        ASSERT_EQ(stage.Save("c.vekm_680"), 1);
        EXPECT_EQ(stage.CharaCells()[static_cast<size_t>(9 + 32 * 3)].m_nCarriedItem, c.expected)
            << c.control << c.carry << c.itemInCell;
    }
}

TEST_F(StageTest, ABlockThatInheritanceEmptiesIsNeitherWrittenNorCounted)
{
    cStage stage;
    // Palette entry 1 has graphic 0. The placed block starts with graphic 5 but has its graphic
    // ticked, so inheritance makes it an empty block during the save.
    stage.m_PaletteBlocks = {cEdBlock(), Drawn<cEdBlock>(0)};
    cEdBlock emptied = Drawn<cEdBlock>(5);
    emptied.m_cInheritKind = kInheritStage;
    emptied.m_wInheritIndex = 1;
    emptied.m_bbInherit[2] = 1;  // the graphic
    stage.BlockCells().Set(40, emptied);
    // Stands right behind the emptied block: if that one were still counted, the loader would
    // expect one record too many and misread what follows.
    stage.BlockCells().Set(41, Drawn<cEdBlock>(7));
    ASSERT_EQ(stage.Save("e.vekm_680"), 1);
    cStage loaded;
    ASSERT_EQ(loaded.Load("e.vekm_680"), 1) << LastDataFileError();
    EXPECT_TRUE(loaded.BlockCells()[40].IsEmpty());
    EXPECT_EQ(loaded.BlockCells()[41].m_wGraphic, 7);
}

TEST_F(StageTest, ValidationClampsAndCompletes)
{
    cStage stage;
    // With 30 by 15 cells the last column is 29 and the last row 14. The left limit ends at 10, so
    // 20 columns, 10 to 29, remain.
    stage.SetSize(30, 15, 0, 0);
    stage.m_nScrollLeft = 100;
    stage.m_nScrollRight = 600;
    stage.m_nScrollBottom = 20;
    // Four pieces of music have the indexes 0 to 3, so 4 is out of range and falls back to 0.
    Context().nBgms = 4;
    stage.m_nBgm = 4;
    stage.Validate();
    EXPECT_EQ(stage.m_nScrollLeft, 10);
    EXPECT_EQ(stage.m_nScrollRight, 29);
    EXPECT_EQ(stage.m_nScrollBottom, 14);
    EXPECT_EQ(stage.m_nBgm, 0);
    // The missing entries are added up to entry 1, and the new count is also handed to the shared
    // context.
    EXPECT_EQ(stage.m_PaletteItems.size(), 2u);
    EXPECT_EQ(Context().stagePalette.nItems, 2);

    // The project options give entry 1 and its inheritance.
    cPrjOption options;
    // Validation takes the new entry 1 from the current options, so they are set first. With
    // kInheritCommon as the source for characters, that entry also points at common entry 1.
    options.m_DefChara = Drawn<cEdChara>(7, "default");
    options.m_nSource[cPrjOption::kSituationStage][kInheritTypeChara] = kInheritCommon;
    SetCurrentProjectOptions(&options);
    cStage other;
    other.Validate();
    EXPECT_EQ(other.m_PaletteCharas[1].m_strName, "default");
    EXPECT_EQ(other.m_PaletteCharas[1].m_cInheritKind, kInheritCommon);
    EXPECT_EQ(other.m_PaletteCharas[1].m_wInheritIndex, 1);
}

TEST_F(StageTest, TheHitLevelGivesTheStepsAndLimits)
{
    // Up to level 10 a stage takes as many steps as its level, with a limit of 6 per step; above
    // that it takes level - 10 steps at the full limit of 60. Level 5 has 5 steps and a limit of
    // 30, level 15 has 5 steps of 60 / 5 = 12. Levels outside 1 to 19 are pulled to the nearer
    // end.
    struct Case {
        int level, storedLevel, steps;
        double limit, limitPerStep;
    } cases[] = {
        {10, 10, 10, 60, 6}, {15, 15, 5, 60, 12}, {5, 5, 5, 30, 6}, {19, 19, 9, 60, 60.0 / 9},
        {1, 1, 1, 6, 6},     {0, 1, 1, 6, 6},     {-7, 1, 1, 6, 6}, {40, 19, 9, 60, 60.0 / 9},
    };
    for (const Case& c : cases) {
        cStage stage;
        // Gravity goes first, since SetHitLevel derives the step from it: with 5 steps it is 0.5 /
        // 25 = 0.02.
        stage.m_dGravity = 0.5;
        stage.SetHitLevel(c.level);
        EXPECT_EQ(stage.m_nHitLevel, c.storedLevel) << c.level;
        EXPECT_EQ(stage.m_nHitSteps, c.steps) << c.level;
        EXPECT_EQ(stage.m_nHitSteps8, 8 * c.steps) << c.level;
        EXPECT_EQ(stage.m_nHitSteps6, 6 * c.steps) << c.level;
        EXPECT_DOUBLE_EQ(stage.m_dSpeedLimit, c.limit) << c.level;
        EXPECT_DOUBLE_EQ(stage.m_dSpeedLimitStep, c.limitPerStep) << c.level;
        EXPECT_DOUBLE_EQ(stage.m_dGravityStep, 0.5 / (c.steps * c.steps)) << c.level;
    }
}

// Old files are made by this program's own writer at that version; the number of
// settings in each shows the version gates.
TEST_F(StageTest, OldFilesAreMigrated)
{
    // A setting the version stores comes back as saved below, one it lacks gets a migrated value.
    // Version 154 has no flying ranges, so these take over the walking ones, 20 x 26 and 14 x 28.
    struct Case {
        int version;
        int settingsCount;
        HitRange heroFlyChara, enemyFlyChara;
        int charaPositions;  // hero walking, hero flying, enemy walking, enemy flying
        int bgmLoop, bgmKeep, statusWindow, skipWait;
        CheckedVector<int32_t> ranking;
    } cases[] = {
        {154, 71, {20, 26}, {14, 28}, 0, 1, 0, 1, 0, {1, 1, 1, 0, 0}},
        {180, 80, {30, 30}, {30, 30}, 1, 0, 0, 1, 0, {1, 1, 0, 0, 0}},
        {199, 83, {30, 30}, {30, 30}, 1, 0, 1, 0, 1, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        cStage stage;
        stage.PutCharaAt(2, 12, Hero());
        // The values saved differ from the migrated ones, such as loop 0 against 1, so that a
        // stored setting can be told from one that was filled in.
        stage.m_HeroWalkChara = {20, 26};
        stage.m_EnemyWalkChara = {14, 28};
        stage.m_HeroFlyChara = stage.m_EnemyFlyChara = {30, 30};
        stage.m_nHeroWalkCharaPos = stage.m_nHeroFlyCharaPos = 1;
        stage.m_nEnemyWalkCharaPos = stage.m_nEnemyFlyCharaPos = 1;
        stage.m_bBgmLoop = 0;
        stage.m_bBgmKeep = 1;
        stage.m_bStatusWindow = 0;
        stage.m_bSkipClearWait = 1;
        stage.m_nHeroBlockColor = 2;
        stage.m_EnemyWalkBlock = {8, 8};
        // For 180 two flags are given, and the other three must come back as 0. Version 154 is
        // given five and returns three, the rest as 0.
        stage.m_RankingFlags = c.version == 180 ? CheckedVector<int32_t>{1, 1} : CheckedVector<int32_t>{1, 1, 1, 1, 1};
        std::string name = "old.vekm_" + std::to_string(c.version);
        // The writer goes by the current version, so it is lowered just for the save. At the load
        // it is 680 again, which leaves the file's own header to tell its age.
        SetDataVersion(c.version, 0);
        ASSERT_EQ(stage.Save(name.c_str()), 1);
        SetDataVersion(680, 0);
        std::vector<unsigned char> file = ReadBytes(name);
        ASSERT_GE(file.size(), 8u);
        // Byte 4 is the low byte of the settings count, which follows the 4 byte version; the
        // counts here are below 256 and fit in it.
        EXPECT_EQ(file[4], c.settingsCount);

        cStage loaded;
        ASSERT_EQ(loaded.Load(name.c_str()), 1) << LastDataFileError();
        EXPECT_EQ(loaded.m_HeroFlyChara.width, c.heroFlyChara.width);
        EXPECT_EQ(loaded.m_HeroFlyChara.height, c.heroFlyChara.height);
        EXPECT_EQ(loaded.m_EnemyFlyChara.width, c.enemyFlyChara.width);
        EXPECT_EQ(loaded.m_EnemyFlyChara.height, c.enemyFlyChara.height);
        for (int32_t position : {loaded.m_nHeroWalkCharaPos, loaded.m_nHeroFlyCharaPos, loaded.m_nEnemyWalkCharaPos,
                                 loaded.m_nEnemyFlyCharaPos})
            EXPECT_EQ(position, c.charaPositions);
        EXPECT_EQ(loaded.m_bBgmLoop, c.bgmLoop);
        EXPECT_EQ(loaded.m_bBgmKeep, c.bgmKeep);
        EXPECT_EQ(loaded.m_bStatusWindow, c.statusWindow);
        EXPECT_EQ(loaded.m_bSkipClearWait, c.skipWait);
        EXPECT_EQ(loaded.m_RankingFlags, c.ranking);
        // Every one of them predates the block ranges and "READY".
        EXPECT_EQ(loaded.m_nHeroBlockColor, 5);
        // The range was saved as 8 x 8 and the hero's block colour as 2, so 30 and 5 cannot come
        // from the file.
        EXPECT_EQ(loaded.m_EnemyWalkBlock.height, 30);
        EXPECT_EQ(loaded.m_nEnemyFlyBlockPos, 1);
        EXPECT_EQ(loaded.m_bShowReady, 0);
        EXPECT_TRUE(loaded.HasHero());
    }
}

TEST_F(StageTest, EveryTruncatedStageFailsToLoadInBothForms)
{
    SaveTinyStage("small.vekm_680");
    const std::vector<unsigned char> bytes = ReadBytes("small.vekm_680");
    // Both objects are used for all lengths, so a load also has to cope with what the failed one
    // before left behind.
    cStage editor(StageForm::Editor), game(StageForm::Game);
    // Two loads per byte of the file make the time grow quickly with the size of the stage. An
    // empty file is included, the full length is not.
    for (size_t length = 0; length < bytes.size(); ++length) {
        WriteBytes("cut.vekm_680", std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        for (cStage* stage : {&editor, &game}) {
            EXPECT_EQ(stage->Load("cut.vekm_680"), 0) << length;
            EXPECT_NE(LastDataFileError().find("cut.vekm_680"), std::string::npos) << length;
        }
    }
}

TEST_F(StageTest, CellIndexesAndSizesOutsideTheStageAreLoadErrors)
{
    SaveSmallStage("small.vekm_680");
    const std::vector<unsigned char> bytes = ReadBytes("small.vekm_680");
    // The hero's cell index 386 (2 + 12 * 32) follows the character count 1.
    const unsigned char heroIndex[] = {1, 0, 0, 0, 0x82, 1, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(heroIndex), std::end(heroIndex));
    ASSERT_NE(at, bytes.end());
    // Steps over the four bytes of the count to the index itself, 0x82 + 1 * 256 = 386.
    const size_t indexOffset = static_cast<size_t>(at - bytes.begin()) + 4;
    // Offset 8 is the width, the first setting after the version and the settings count; 20 is the
    // height, the fourth (8 + 3 * 4). Index 404 is row 12, column 20, inside the pitch of 32 but
    // outside the width of 20. Index 480 is the first one after 15 rows of 32.
    struct Case {
        size_t offset;
        int32_t value;
        const char* what;
    } cases[] = {
        {indexOffset, 20 + 12 * 32, "a column between the width and the pitch"},
        {indexOffset, 32 * 15, "past the last row"},
        {indexOffset, -1, "negative"},
        {8, 0, "width 0"},
        {8, 513, "width 513"},
        {20, 100000, "a huge height"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bad = bytes;
        std::memcpy(&bad[c.offset], &c.value, 4);
        WriteBytes("bad.vekm_680", bad);
        cStage stage;
        EXPECT_EQ(stage.Load("bad.vekm_680"), 0) << c.what;
        EXPECT_NE(LastDataFileError().find("bad.vekm_680"), std::string::npos) << c.what;
    }
    // The game's lists ignore the cell index.
    std::vector<unsigned char> bad = bytes;
    const int32_t outside = -1;
    std::memcpy(&bad[indexOffset], &outside, 4);
    WriteBytes("bad.vekm_680", bad);
    cStage game(StageForm::Game);
    ASSERT_EQ(game.Load("bad.vekm_680"), 1) << LastDataFileError();
    EXPECT_EQ(game.FindHeroIndex(), 0);
}

TEST_F(StageTest, TheGameKeepsPlacedObjectsAsListsInFileOrder)
{
    cStage stage;
    // The cells are 5 + 3 * 32 = 101, 1 + 7 * 32 = 225 and 0 + 9 * 32 = 288. The columns fall
    // while the rows rise, so an order by column would fail the checks.
    stage.PutCharaAt(5, 3, Drawn<cEdChara>(2, "first"));
    stage.PutCharaAt(1, 7, Hero());
    stage.PutCharaAt(0, 9, Drawn<cEdChara>(3, "last"));
    ASSERT_EQ(stage.Save("g.vekm_680"), 1);

    cStage game(StageForm::Game);
    EXPECT_TRUE(game.m_VarNames.empty());
    ASSERT_EQ(game.Load("g.vekm_680"), 1) << LastDataFileError();
    ASSERT_EQ(game.m_Charas.size(), 3u);
    EXPECT_EQ(game.m_Charas[0].m_strName, "first");
    EXPECT_EQ(game.m_Charas[2].m_strName, "last");
    // A list has no cells, so an object's place is known from the column and row it carries.
    EXPECT_EQ(game.m_Charas[1].m_wCol, 1);
    EXPECT_EQ(game.m_Charas[1].m_wRow, 7);
    EXPECT_EQ(game.FindHeroIndex(), 1);
    EXPECT_TRUE(game.HasHero());
    EXPECT_EQ(game.m_VarNames.size(), 255u);

    // A replay body: this stage's palette and objects, another stage's settings.
    cStage settings(StageForm::Game);
    settings.AssignSettings(game, 1);
    settings.m_strName = "settings";
    // The frame rates, 120 here and 30 in `game`, show whose settings end up in the replay. The
    // variable names go with the settings as well: two arrive, not 255.
    settings.m_nFrameRate = 120;
    settings.m_VarNames.resize(2);
    game.m_nFrameRate = 30;
    ASSERT_EQ(game.Save("plain.vekm_680"), 1);
    // SaveWithSettingsOf writes a body into an open file; DataFileBytes adds the version that Load
    // expects in front.
    WriteBytes("replay.dat", DataFileBytes(680, Bytes{Written([&](DataFile& f) { game.SaveWithSettingsOf(f, settings); })}).data);
    cStage replay(StageForm::Game);
    ASSERT_EQ(replay.Load("replay.dat"), 1) << LastDataFileError();
    EXPECT_EQ(replay.m_strName, "settings");
    EXPECT_EQ(replay.m_nFrameRate, 120);
    EXPECT_EQ(replay.m_VarNames.size(), 2u);
    EXPECT_EQ(replay.m_Charas.size(), 3u);
    EXPECT_EQ(replay.FindHeroIndex(), 1);

    // The game writes its lists back the same way.
    cStage again(StageForm::Game);
    ASSERT_EQ(again.Load("plain.vekm_680"), 1);
    ASSERT_EQ(again.Save("plain2.vekm_680"), 1);
    EXPECT_EQ(ReadBytes("plain2.vekm_680"), ReadBytes("plain.vekm_680"));
}

// One change of size. With expandLeft or expandUp at 1 the change happens at the left or top, with
// 0 at the right or bottom. `blocks` and `kept` are paired by index.
struct SizeCase {
    const char* what;
    int fromWidth, fromHeight, toWidth, toHeight, expandLeft, expandUp;
    std::vector<CellPoint> blocks;      // placed before
    std::vector<CellPoint> kept;        // the same blocks after, in order; {-1, -1} for cut off
    CellPoint hero, heroAfter;          // {-1, -1}: none
};

TEST_F(StageTest, SetSizeKeepsTheContentAndTheHero)
{
    // A change at the left or top shifts positions by the difference in size: cutting 40 to 20
    // columns there moves column 39 to 19 and drops column 5, while growing 20 to 40 moves column
    // 0 to 20. A hero whose cell is cut off is placed again, here at (0, 0).
    const SizeCase cases[] = {
        {"40 to 20 columns, cut at the right", 40, 15, 20, 15, 0, 0, {{0, 0}, {19, 5}, {25, 5}},
         {{0, 0}, {19, 5}, {-1, -1}}, {30, 3}, {0, 0}},
        {"40 to 20 columns, cut at the left", 40, 15, 20, 15, 1, 0, {{20, 5}, {39, 14}, {5, 5}},
         {{0, 5}, {19, 14}, {-1, -1}}, {30, 3}, {10, 3}},
        {"a hero in the left band that goes", 40, 15, 20, 15, 1, 0, {{0, 0}}, {{-1, -1}}, {5, 3}, {0, 0}},
        {"20 to 40 columns, added at the left", 20, 15, 40, 15, 1, 0, {{0, 0}, {19, 14}}, {{20, 0}, {39, 14}},
         {4, 4}, {24, 4}},
        {"15 to 20 rows, added at the top", 20, 15, 20, 20, 0, 1, {{3, 0}, {3, 14}}, {{3, 5}, {3, 19}}, {1, 1},
         {1, 6}},
        {"15 to 20 rows, added at the bottom", 20, 15, 20, 20, 0, 0, {{3, 0}, {3, 14}}, {{3, 0}, {3, 14}},
         {1, 1}, {1, 1}},
        {"20 to 15 rows, cut at the top", 20, 20, 20, 15, 0, 1, {{3, 4}, {3, 5}}, {{-1, -1}, {3, 0}}, {7, 2},
         {0, 0}},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        cStage stage;
        ASSERT_EQ(stage.SetSize(c.fromWidth, c.fromHeight, 0, 0), 1);
        // Blocks get the graphics 1, 2, 3 in order, so the check can tell which one landed where.
        int16_t graphic = 1;
        for (const CellPoint& p : c.blocks)
            stage.BlockCells().Set(static_cast<size_t>(CellIndex(p.x, p.y, stage.m_nPitchShift)), Drawn<cEdBlock>(graphic++));
        stage.PutCharaAt(c.hero.x, c.hero.y, Hero());
        // Starting at the last column, the limit has to move in with a smaller width, from 39 to
        // 19, but stays at 19 when the stage grows to 40.
        stage.m_nScrollRight = c.fromWidth - 1;
        ASSERT_EQ(stage.SetSize(c.toWidth, c.toHeight, c.expandLeft, c.expandUp), 1);
        EXPECT_EQ(stage.m_nWidthDots, c.toWidth * 32);
        // Storage goes by the pitch: 20 by 15 cells take 32 * 15 = 480 entries.
        EXPECT_EQ(stage.BlockCells().size(), static_cast<size_t>(stage.m_nPitch * c.toHeight));
        EXPECT_EQ(stage.m_nScrollRight, std::min(c.fromWidth, c.toWidth) - 1);
        // This grid is packed by the width, so it has no entries for the columns between width and
        // pitch.
        std::vector<int> expected(static_cast<size_t>(c.toWidth * c.toHeight), 0);
        graphic = 1;
        for (const CellPoint& p : c.kept) {
            if (p.x >= 0)
                expected[static_cast<size_t>(p.x + p.y * c.toWidth)] = graphic;
            // Counts on for a block that was cut off as well, which keeps the numbers in step with
            // those given out above.
            ++graphic;
        }
        EXPECT_EQ(Cells(stage.BlockCells(), stage), expected);
        int32_t column = 0, row = 0;
        stage.FindHero(column, row);
        EXPECT_EQ(column, c.heroAfter.x);
        EXPECT_EQ(row, c.heroAfter.y);
    }

    cStage stage;
    // A refused size must leave the stage as it was, 20 by 15 with a pitch of 32.
    for (auto size : {std::pair{0, 15}, std::pair{20, 0}, std::pair{-3, 15}}) {
        EXPECT_EQ(stage.SetSize(size.first, size.second, 0, 0), 0);
        EXPECT_EQ(stage.m_nWidth, 20);
        EXPECT_EQ(stage.BlockCells().size(), 32u * 15u);
    }
}

// The writer refuses what the loader refuses, so that saved work always opens again.
TEST_F(StageTest, AStageThatCannotBeLoadedCannotBeMadeOrSaved)
{
    cStage stage;
    // 1000 is far over the limit of 512 in one direction; the other two cases are one cell too
    // wide and one too high.
    for (auto size : {std::pair{1000, 300}, std::pair{513, 15}, std::pair{20, 513}}) {
        SCOPED_TRACE(size.first);
        EXPECT_EQ(stage.SetSize(size.first, size.second, 0, 0), 0);
        EXPECT_EQ(stage.m_nWidth, 20);
        EXPECT_EQ(stage.BlockCells().size(), 32u * 15u);
    }
    // The largest width allowed has to pass through SetSize, Save and Load.
    ASSERT_EQ(stage.SetSize(512, 15, 0, 0), 1);
    ASSERT_EQ(stage.Save("big.vekm_680"), 1);
    cStage loaded;
    ASSERT_EQ(loaded.Load("big.vekm_680"), 1) << LastDataFileError();
    EXPECT_EQ(loaded.m_nWidth, 512);

    // A size set around SetSize is refused by the save, which leaves the old file.
    const std::vector<unsigned char> before = ReadBytes("big.vekm_680");
    stage.m_nWidth = 1000;
    stage.m_nHeight = 300;
    EXPECT_EQ(stage.Save("big.vekm_680"), 0);
    EXPECT_NE(LastDataFileError().find("1000 x 300 is outside 1 to 512 cells"), std::string::npos);
    // The reason is held in Shift-JIS, so it is converted before the comparison with a UTF-8
    // literal.
    EXPECT_EQ(SjisToUtf8(LastDataFileReason()), "ステージの大きさ 1000 x 300 マスが 1 から 512 マスの範囲を外れています");
    EXPECT_EQ(ReadBytes("big.vekm_680"), before);
    EXPECT_EQ(stage.Save("new.vekm_680"), 0);
    EXPECT_FALSE(std::filesystem::exists("new.vekm_680"));
}

TEST_F(StageTest, AtMostOneHeroIsPlaced)
{
    cStage stage;
    stage.PutCharaAt(4, 2, Hero(1, "first hero"));
    // An enemy onto the hero's cell moves the hero to the first empty cell.
    stage.PutCharaAt(0, 0, Drawn<cEdChara>(2, "enemy"));
    stage.PutCharaAt(4, 2, Drawn<cEdChara>(2, "enemy"));
    int32_t column = 0, row = 0;
    stage.FindHero(column, row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 0);
    // A second hero removes the first one.
    stage.PutCharaAt(7, 7, Hero(1, "second hero"));
    stage.FindHero(column, row);
    EXPECT_EQ(column, 7);
    // Cell 1 is where the first hero had been moved to.
    EXPECT_TRUE(stage.CharaCells()[1].IsEmpty());
    // The inheritance tick of the control is the cell's own.
    cEdChara ticked = Hero();
    // Group 1 is the control. If it stayed ticked, a palette entry's control could replace the
    // hero's own, and the stage would lose its hero.
    ticked.m_bbInherit.Fill(1);
    stage.PutCharaAt(8, 8, ticked);
    EXPECT_EQ(stage.CharaCells()[static_cast<size_t>(CellIndex(8, 8, 5))].m_bbInherit[1], 0);

    // Heroes copied in directly are thinned to the last in row-major order.
    for (CellPoint p : {CellPoint{3, 9}, CellPoint{19, 1}, CellPoint{0, 14}})
        stage.CharaCells().Set(static_cast<size_t>(CellIndex(p.x, p.y, 5)), Hero());
    // Cells 291, 51 and 448 were set around PutCharaAt, which would have removed the earlier
    // heroes. With the one at (8, 8), cell 264, there are four, and 448 stays as the highest
    // index.
    stage.RemoveExtraHeroes();
    int heroes = 0;
    for (size_t i = 0; i < stage.CharaCells().size(); ++i)
        heroes += IsHero(stage.CharaCells()[i]) ? 1 : 0;
    EXPECT_EQ(heroes, 1);
    EXPECT_TRUE(IsHero(stage.CharaCells()[static_cast<size_t>(CellIndex(0, 14, 5))]));

    // A hero in the always-empty columns beyond the width is not found.
    cStage padded;
    padded.CharaCells().Set(static_cast<size_t>(CellIndex(25, 0, 5)), Hero());
    padded.FindHero(column, row);
    EXPECT_EQ(column, -1);
    EXPECT_FALSE(padded.HasHero());

    // With every cell taken, a displaced hero goes to cell 0.
    cStage full;
    // Fills the columns beyond the width too, so no cell at all is free; what stands in cell 0 is
    // overwritten by the hero.
    for (size_t i = 0; i < full.CharaCells().size(); ++i)
        full.CharaCells().Set(i, Drawn<cEdChara>(2));
    full.PutCharaAt(6, 6, Hero());
    full.PutCharaAt(6, 6, Drawn<cEdChara>(3));
    EXPECT_TRUE(IsHero(full.CharaCells()[0]));
}

TEST_F(StageTest, EnsureHeroPlacesOneWithTheProjectDefaults)
{
    CheckedVector<cEdChara> common = {cEdChara(), Drawn<cEdChara>(4, "common hero")};
    common[1].m_cControl = 0;
    // The common palette and the options are reached through pointers to these locals, so both are
    // set before EnsureHero and have to outlive the calls.
    CommonPaletteLists().charas = &common;
    cPrjOption options;
    SetCurrentProjectOptions(&options);
    cStage stage;
    stage.EnsureHero(common[1], 1);
    ASSERT_TRUE(IsHero(stage.CharaCells()[0]));
    EXPECT_EQ(stage.CharaCells()[0].m_cInheritKind, kInheritCommon);
    EXPECT_EQ(stage.CharaCells()[0].m_wInheritIndex, 1);
    EXPECT_EQ(stage.CharaCells()[0].m_bbInherit[0], 1);
    // A hero is already there, so the second call changes nothing and its own definition goes
    // unused.
    stage.EnsureHero(Hero(9, "other"), 1);
    EXPECT_EQ(stage.CharaCells()[0].m_strName, "common hero");
}

TEST_F(StageTest, StagePaletteChangesReachThePlacedDefinitions)
{
    cStage stage;
    stage.m_PaletteItems = {cEdItem(), Drawn<cEdItem>(3, "old")};
    cEdItem placed = Drawn<cEdItem>(3, "mine");
    placed.m_cInheritKind = kInheritStage;
    placed.m_wInheritIndex = 1;
    placed.m_bbInherit[0] = 1;  // the name
    stage.ItemCells().Set(40, placed);
    // The placed item holds its own copy of the name, so a changed palette entry needs the refresh
    // to reach it.
    stage.m_PaletteItems[1].m_strName = "renamed";
    stage.RefreshStageInheritItems();
    EXPECT_EQ(stage.ItemCells()[40].m_strName, "renamed");

    ASSERT_EQ(stage.SavePaletteFile("p.vekp"), 1);
    cStage other;
    other.ItemCells().Set(40, placed);
    // No refresh is called here: loading the palette file has to update the placed item by itself.
    ASSERT_EQ(other.LoadPaletteFile("p.vekp", 0), 1);
    EXPECT_EQ(other.ItemCells()[40].m_strName, "renamed");
    // A failed load leaves the palette that was there before.
    EXPECT_EQ(other.LoadPaletteFile("missing.vekp", 0), 0);
    EXPECT_EQ(other.m_PaletteItems[1].m_strName, "renamed");
}

// A stage with something in most cells: blocks of many kinds, conditions, inheritance,
// characters that carry items, and names that are empty, long or cut at a zero byte.
cStage CrowdedStage()
{
    cStage stage = BusyStage();
    // Grows at the right and bottom, so what BusyStage placed keeps its column and row.
    stage.SetSize(48, 24, 0, 0);
    for (int32_t y = 0; y < stage.m_nHeight; ++y)
        for (int32_t x = 0; x < stage.m_nWidth; ++x) {
            const size_t cell = static_cast<size_t>(CellIndex(x, y, stage.m_nPitchShift));
            // A fixed mix of the position, so that each run builds the same bytes. Cell (0, 0)
            // gives 0 and keeps the wall of BusyStage; (1, 0) gives 31 and gets a block with
            // graphic 32 and a name of 31 % 23 = 8 letters f.
            const int n = x * 31 + y * 17;
            if (n % 5 != 0) {
                cEdBlock block = Drawn<cEdBlock>(static_cast<int16_t>(1 + n % 40));
                if (n % 3 != 0)
                    block.m_strName = std::string(static_cast<size_t>(n % 23), static_cast<char>('a' + n % 26));
                // The explicit length keeps the zero byte and the text after it in the string;
                // without it the constructor would stop at "cut".
                if (n % 29 == 1)
                    block.m_strName = std::string("cut\0here", 8);
                block.m_cAction = static_cast<int8_t>(n % 6);
                block.m_nActionX = n * 1000 - 7;
                block.m_bFront = static_cast<uint8_t>(n % 2);
                if (n % 11 == 0) {
                    // One to three entries, so index 0 on the next line exists; n = 11 gives 1 + 2
                    // = 3.
                    block.m_conditions.resize(1 + n % 3);
                    block.m_conditions[0].m_nValue = n;
                }
                if (n % 13 == 0) {
                    block.m_cInheritKind = kInheritStage;
                    block.m_wInheritIndex = 1;
                    block.m_bbInherit[n % cEdBlock::kInheritGroupCount] = 1;
                }
                stage.BlockCells().Set(cell, block);
            }
            // Set bypasses the hero handling of PutCharaAt, so a cell with the hero has to be
            // spared here.
            if (n % 9 == 4 && !IsHero(stage.CharaCells()[cell])) {
                cEdChara chara = Drawn<cEdChara>(static_cast<int16_t>(5 + n % 7), "c" + std::to_string(n));
                chara.m_nHp = n;
                chara.m_cControl = 1;
                chara.m_bCarryItem = static_cast<uint8_t>(n % 2);
                stage.CharaCells().Set(cell, chara);
            }
            if (n % 6 == 1)
                stage.ItemCells().Set(cell, Drawn<cEdItem>(static_cast<int16_t>(2 + n % 5), n % 4 ? "item" : ""));
        }
    return stage;
}

uint64_t Fnv1a(const std::vector<unsigned char>& bytes)
{
    // 64-bit FNV-1a: each byte is mixed in by xor before the multiplication, and the product wraps
    // modulo 2^64, which is defined for unsigned types. No bytes give the start value.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// The bytes of saved stages in both forms, against sums taken of files known good.
TEST_F(StageTest, SavedStagesKeepTheirBytes)
{
    {
        // Both stages feed fixed sums, so an edit to BusyStage or CrowdedStage changes the sums
        // below just as a change of the file format does.
        cStage busy = BusyStage();
        ASSERT_EQ(busy.Save("busy.vekm_680"), 1);
        cStage crowded = CrowdedStage();
        ASSERT_EQ(crowded.Save("crowded.vekm_680"), 1) << LastDataFileError();
    }
    // The game form reads the objects into lists and writes them back. Its files have the same
    // sizes as the editor's but other sums, so each form has its own entries below.
    for (const char* name : {"busy.vekm_680", "crowded.vekm_680"}) {
        cStage game(StageForm::Game);
        ASSERT_EQ(game.Load(name), 1) << LastDataFileError();
        ASSERT_EQ(game.Save((std::string("game-") + name).c_str()), 1) << LastDataFileError();
    }
    struct Case {
        const char* file;
        size_t size;
        uint64_t sum;
    } cases[] = {
        {"busy.vekm_680", 5119, 0xc55a3ceb826ff3b0ull},
        {"crowded.vekm_680", 113177, 0x8cd157a6c19a78ffull},
        {"game-busy.vekm_680", 5119, 0x3aa6100a9010c56cull},
        {"game-crowded.vekm_680", 113177, 0xf19aea907f4789a4ull},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = ReadBytes(c.file);
        // Checked apart from the sum, so that a failure tells a lost or added field from a changed
        // value.
        EXPECT_EQ(bytes.size(), c.size) << c.file;
        EXPECT_EQ(Fnv1a(bytes), c.sum) << c.file;
    }
}

} // namespace

namespace {

TEST(StageNamesTest, TheOptionNameTablesHoldTheirTextsAndEndEmpty)
{
    // `sample` is an index from 0, so level 10 is entry 9. Entry 10, level 11, is shown as level 1
    // with the limit of 600. The limits in the texts are ten times those of SetHitLevel: level 3
    // shows 180, where 3 steps of 6 give 18.
    struct Case {
        const char* const* table;
        size_t count;
        size_t sample;
        const char* utf8;
    } cases[] = {
        {StageScrollKindNames, 2, 0, "主人公の位置に合わせてスクロール"},
        {StageExpandXNames, 2, 1, "左方向へ拡張（または左を削除）"},
        {StageExpandYNames, 2, 0, "下方向へ拡張（または下を削除）"},
        {HitLevelNames, 19, 9, "レベル10 (速度制限=600)"},
        {HitLevelNames, 19, 10, "レベル1 (速度制限=600)"},
        {HitLevelNames, 19, 2, "レベル3 (速度制限=180)"},
        {HitPrecisionNames, 6, 0, "最大 (当たり判定レベルと同じ)"},
        {HitPrecisionNames, 6, 3, "3 (対応速度=最大180)"},
        {RangePositionNames, 2, 0, "中央"},
        {RangePositionShortNames, 2, 1, "下"},
        {RangeDisplayNames, 3, 2, "枠のみ表示"},
        {RangeColorNames, 8, 5, "青紫"},
        {WheelDirectionNames, 2, 1, "垂直方向"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(c.table[c.sample]), Utf8ToSjis(c.utf8));
        // An empty text marks the end of a table, so one before `count` would cut the list short.
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_NE(std::string(c.table[i]), "") << c.utf8 << " " << i;
        EXPECT_EQ(std::string(c.table[c.count]), "") << c.utf8;
    }
}

} // namespace
