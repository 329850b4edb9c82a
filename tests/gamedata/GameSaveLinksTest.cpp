/*
 * Runs the save data against links to live records and checks what comes back. The fixture
 * installs a project view over its own system data, map and mode, and its tests change these
 * records and read them through the global accessor or through a save. Other tests cover the key
 * made from a world page's stage name, the copying of single stock items between character
 * definitions, and the trip of a stored character through a slot file. The links and the data
 * version are global state, so they have to be set before a save uses them, and the fixture clears
 * its links afterwards.
 */
#include "data/Chara.h"
#include "data/Command.h"
#include "data/GameSaveLinks.h"
#include "data/SaveData.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "framework/Path.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Installs the game's own links over the records of a test for one test.
class GameLinksTest : public ::testing::Test {
protected:
    GameLinksTest() : view(system, map, mode)
    {
        SetDataVersion(680, 0);
        SetSaveDataProject(&view);
        SetStockCharaType(&EdCharaStockType());
    }
    // The destructor body runs before the members are destroyed, so the global link is gone before
    // the view it points to.
    ~GameLinksTest() override
    {
        SetSaveDataProject(nullptr);
        SetStockCharaType(nullptr);
    }

    cSystemData system;
    cWorldMap map;
    int32_t mode = 0;
    // Declared last because it is built from the three members above: they are constructed before
    // it and destroyed after it.
    cGameSaveDataProject view;
};

// Clearing first makes the event hold exactly the listed pages, in their order, whatever a new
// event starts with.
cWorldMapEvent EventWithPages(std::initializer_list<std::pair<int32_t, const char*>> pages)
{
    cWorldMapEvent event;
    event.m_Pages.clear();
    for (const auto& [type, stage] : pages) {
        cWorldMapEventPage page;
        page.m_nType = type;
        page.m_strStartStage = stage;
        event.m_Pages.push_back(page);
    }
    return event;
}

TEST_F(GameLinksTest, TheProjectViewReadsTheRecordsAsTheyAreNow)
{
    // The values differ from getter to getter where a mix-up is likely: width 30 against height
    // 20, and item 5 against item 7 in the two 25-item lists. A getter that reads its neighbour's
    // record fails.
    map.SetSize(30, 20);
    map.m_nStartX = 12;
    map.m_nStartY = 3;
    system.m_nChallengeWorlds = 12;
    system.m_InitialLives = {3, 4, 6, 9};
    system.m_UnlimitedLives = {0, 1, 0, 1};
    system.m_CarryOver.assign(25, 0);
    system.m_CarryOver[5] = 1;
    system.m_ResetOnDeath.assign(25, 0);
    system.m_ResetOnDeath[7] = 1;
    system.m_Rankings[2].m_Columns = {0, 1, 0, 1, 0};
    mode = 2;

    // Read through the global accessor instead of the view member, so the link made by the fixture
    // is tested too.
    const cSaveDataProject& project = SaveDataProject();
    EXPECT_EQ(project.MapWidth(), 30);
    EXPECT_EQ(project.MapHeight(), 20);
    EXPECT_EQ(project.MapStartX(), 12);
    EXPECT_EQ(project.MapStartY(), 3);
    EXPECT_EQ(project.ChallengeWorlds(), 12);
    EXPECT_EQ(project.InitialLives(2), 6);
    EXPECT_EQ(project.UnlimitedLives(1), 1);
    EXPECT_EQ(project.UnlimitedLives(2), 0);
    EXPECT_EQ(project.CarryOver(), system.m_CarryOver);
    EXPECT_EQ(project.ResetOnDeath(), system.m_ResetOnDeath);
    EXPECT_EQ(project.RankingColumns(2), (CheckedVector<uint8_t>{0, 1, 0, 1, 0}));
    EXPECT_EQ(project.GameMode(), 2);
    // Changing the mode after the first read shows that the view refers to the variable and holds
    // no copy of it.
    mode = 3;
    EXPECT_EQ(project.GameMode(), 3);

    // The save data keeps itself inside them.
    cSaveData save;
    // On a map of 30 by 20, x = 25 is inside and stays. Rows run from 0 to 19, so y = 20 is one
    // too far and falls back to the start row 3, without touching x. The 40 open challenges are
    // cut to the 12 worlds of the system data.
    save.m_nMapX = 25;
    save.m_nMapY = 20;
    save.m_nChallengeOpen = 40;
    save.Validate();
    EXPECT_EQ(save.m_nMapX, 25);
    EXPECT_EQ(save.m_nMapY, 3);
    EXPECT_EQ(save.m_ChallengeRecords.size(), 12u);
    EXPECT_EQ(save.m_nChallengeOpen, 12);
}

TEST_F(GameLinksTest, EachModeHasItsOwnResetOfTheVariablesOnDeath)
{
    // Member pointers in the order of the mode numbers: story 0, challenge 1, free 2, test play 3.
    int32_t cSystemData::*const flags[4] = {&cSystemData::m_bStoryResetVars, &cSystemData::m_bChallengeResetVars,
                                            &cSystemData::m_bFreeResetVars, &cSystemData::m_bTestResetVars};
    for (int32_t m = 0; m < 4; ++m) {
        // Exactly one flag is 0 in each pass, for m = 1 the flags are 1, 0, 1, 1, so a mode that
        // reads the flag of another mode is caught.
        for (int32_t i = 0; i < 4; ++i)
            system.*flags[i] = i == m ? 0 : 1;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(view.ResetVarsOnDeath(i), i == m ? 0 : 1) << m << " " << i;
    }
    // The last pass left only the test-play flag at 0, so the 1 for mode 4, which is past the
    // table, shows that it is not treated as test play.
    EXPECT_EQ(view.ResetVarsOnDeath(4), 1);

    // A death in test play of a single stage follows the test-play flag.
    system.m_bTestResetVars = 0;
    // The start status holds 5 and the variable is 6 at the time of death. With the flag at 0 the
    // restore has to leave the 6 and not bring back the 5.
    mode = 3;
    cSaveData save;
    save.m_CommonVars[1] = 5;
    save.SaveStartStatus();
    save.m_CommonVars[1] = 6;
    save.RestoreStartStatus(0);
    EXPECT_EQ(save.m_CommonVars[1], 6);
}

TEST(WorldPageStageKeyTest, TheKeyIsTheNameWithoutExtensionCutAtTheLastMinusOne)
{
    // "c01-1.vekm" loses its extension, is cut at "-1" and gets a dot, giving "c01.". In "a-1b-1c"
    // only the last "-1" counts, which leaves "a-1b.", and "x.y.vekm" loses only its last
    // extension. A name with nothing to remove still gets the dot.
    const std::pair<const char*, const char*> cases[] = {
        {"c01-1.vekm", "c01."},
        {"data\\vekm\\c01-1.vekm", "data\\vekm\\c01."},
        {"c01-2.vekm", "c01-2."},
        {"my-1st.vekm", "my."},  // the rest after "-1" goes, as in the played stage's key
        {"a-1b-1c.vekm", "a-1b."},
        {"stage03.vekm", "stage03."},
        {"x.y.vekm", "x.y."},
        {"nodot", "nodot."},
        {"", "."},
    };
    for (const auto& [name, key] : cases)
        EXPECT_EQ(WorldPageStageKey(name), key) << name;
}

TEST_F(GameLinksTest, WorldMapHasStageMatchesTheWorldPagesOfPlacedEvents)
{
    map.m_Events.push_back(EventWithPages({{kWorldEventWorld, "data\\vekm\\c01-1.vekm"}}));
    // The world page comes second here, so a search that stops at the first page of an event
    // misses it.
    map.m_Events.push_back(EventWithPages({{kWorldEventRoad, "road.vekm"}, {kWorldEventWorld, "second.vekm"}}));
    map.m_Events.push_back(EventWithPages({{kWorldEventWorld, "data\\vekm\\my-1st.vekm"}}));
    map.m_Events.push_back(EventWithPages({{kWorldEventWall, "wall.vekm"}}));
    map.m_Templates.push_back(EventWithPages({{kWorldEventWorld, "template.vekm"}}));

    // The match is exact: another letter case, a missing final dot or extra text after the key
    // finds nothing. Pages of the road and wall types do not count, nor do events that are only
    // templates.
    const std::pair<const char*, int> cases[] = {
        {"data\\vekm\\c01.", 1}, {"second.", 1}, {"data\\vekm\\my.", 1}, {"data\\vekm\\my.st", 0},
        {"road.", 0},            {"wall.", 0},   {"template.", 0},       {"SECOND.", 0},
        {"second", 0},           {"", 0},
    };
    for (const auto& [key, found] : cases)
        EXPECT_EQ(WorldMapHasStage(map, key), found) << key;

    // The key of a stage played from a page, read from the newest file of it, is found.
    cSaveData save;
    // These names end in "_680", which the pages on the map lack. Both have to give the same key,
    // "second." for "second.vekm_680", or scores of played stages would not be matched with the
    // map.
    for (const char* played : {"data\\vekm\\c01-1.vekm_680", "second.vekm_680", "data\\vekm\\my-1st.vekm_680"}) {
        save.ParseStageName(played);
        EXPECT_EQ(SaveDataProject().WorldMapHasStage(save.m_strStage), 1) << played;
    }
    // Only stages found on the map count towards the total, so "gone." with its 100 is left out
    // and the sum is 30, not 130.
    save.m_HighScores.clear();
    save.RecordHighScore("data\\vekm\\my.", 30);
    save.RecordHighScore("gone.", 100);
    save.SumHighScores();
    EXPECT_EQ(save.m_nHighScoreTotal, 30);
}

// A definition with every stock member changed from its default, and a flow.
cEdChara Hero()
{
    cEdChara c;
    c.m_strName = "hero";
    c.m_cGraphicKind = 2;
    c.m_wGraphic = 9;
    c.m_wGraphicShift = 4;
    c.m_wAnimeSet = 3;
    c.m_cZ = 6;
    c.m_bTransparent = 1;
    c.m_wEffect = 5;
    c.m_cEffectRun = 2;
    c.m_bEffectLoop = 0;
    c.m_cFixedFacing = 0;
    c.m_cFlight = 3;
    c.m_cInvincible = 2;
    c.m_cGiant = 4;
    c.m_bSyncAutoScroll = 1;
    c.m_cSight = 2;
    c.m_cSightRange = 7;
    c.m_nHp = 50;
    c.m_nSp = 20;
    c.m_cBodyHitRange = 3;
    c.m_nBodyPower = 8;
    c.m_cBodyImpact = 2;
    c.m_nDefence = 4;
    c.m_cImpactResist = 5;
    c.m_wStopEase = 30;
    c.m_cFaction = 5;  // no stock item
    c.m_nScore = 77;
    cEdFlow flow;
    flow.m_cTrigger = 2;
    flow.m_commands.resize(1);
    flow.m_commands[0].m_cKind = CMD_WAIT;
    c.m_flows.push_back(flow);
    return c;
}

TEST(EdCharaStockTypeTest, EachStockItemCopiesExactlyItsMembers)
{
    SetDataVersion(680, 0);
    using Copy = std::function<void(cEdChara&, const cEdChara&)>;
    // Pairs each item number with the members it has to move. Items with an empty function must
    // leave the definition alone. For 11 and 12 that is because they stand for the current hp and
    // sp, which the save keeps beside the definition and CarryOverHpSp hands out.
    const std::pair<int32_t, Copy> items[] = {
        {0, [](cEdChara& t, const cEdChara& f) { t.m_cGraphicKind = f.m_cGraphicKind; t.m_wGraphic = f.m_wGraphic; t.m_wGraphicShift = f.m_wGraphicShift; }},
        {1, [](cEdChara& t, const cEdChara& f) { t.m_wAnimeSet = f.m_wAnimeSet; }},
        {2, [](cEdChara& t, const cEdChara& f) { t.m_cZ = f.m_cZ; }},
        {3, [](cEdChara& t, const cEdChara& f) { t.m_bTransparent = f.m_bTransparent; }},
        {4, [](cEdChara& t, const cEdChara& f) { t.m_wEffect = f.m_wEffect; t.m_cEffectRun = f.m_cEffectRun; t.m_bEffectLoop = f.m_bEffectLoop; }},
        {5, [](cEdChara& t, const cEdChara& f) { t.m_cFixedFacing = f.m_cFixedFacing; }},
        {6, [](cEdChara& t, const cEdChara& f) { t.m_cFlight = f.m_cFlight; }},
        {7, [](cEdChara& t, const cEdChara& f) { t.m_cInvincible = f.m_cInvincible; }},
        {8, [](cEdChara& t, const cEdChara& f) { t.m_cGiant = f.m_cGiant; }},
        {9, [](cEdChara& t, const cEdChara& f) { t.m_bSyncAutoScroll = f.m_bSyncAutoScroll; }},
        {10, [](cEdChara& t, const cEdChara& f) { t.m_cSight = f.m_cSight; t.m_cSightRange = f.m_cSightRange; }},
        {11, [](cEdChara&, const cEdChara&) {}},
        {12, [](cEdChara&, const cEdChara&) {}},
        {13, [](cEdChara& t, const cEdChara& f) { t.m_nHp = f.m_nHp; }},
        {14, [](cEdChara& t, const cEdChara& f) { t.m_nSp = f.m_nSp; }},
        {15, [](cEdChara& t, const cEdChara& f) { t.m_cBodyHitRange = f.m_cBodyHitRange; }},
        {16, [](cEdChara& t, const cEdChara& f) { t.m_nBodyPower = f.m_nBodyPower; }},
        {17, [](cEdChara& t, const cEdChara& f) { t.m_cBodyImpact = f.m_cBodyImpact; }},
        {18, [](cEdChara& t, const cEdChara& f) { t.m_nDefence = f.m_nDefence; }},
        {19, [](cEdChara& t, const cEdChara& f) { t.m_cImpactResist = f.m_cImpactResist; }},
        {20, [](cEdChara& t, const cEdChara& f) { t.m_wStopEase = f.m_wStopEase; }},
        {21, [](cEdChara& t, const cEdChara& f) { t.m_flows = f.m_flows; }},
        {22, [](cEdChara&, const cEdChara&) {}},
        {23, [](cEdChara&, const cEdChara&) {}},
        {24, [](cEdChara&, const cEdChara&) {}},
    };
    const cStockCharaType& type = EdCharaStockType();
    const cEdChara hero = Hero();
    for (const auto& [item, copy] : items) {
        cEdChara to;
        to.m_wGraphic = 1;  // definitions with graphic 0 all compare equal
        // Both sides start from the same definition, so comparing them whole catches a member
        // copied by mistake as well as one forgotten.
        cEdChara expected = to;
        copy(expected, hero);
        type.CopyStockItem(item, to, hero);
        EXPECT_TRUE(to == expected) << "item " << item;
        // The hero's faction is 5, so the default 1 shows that no item carries it over.
        EXPECT_EQ(to.m_cFaction, 1) << "item " << item;
    }
}

TEST(EdCharaStockTypeTest, CreateCloneEffectAndGraphic)
{
    SetDataVersion(680, 0);
    const cStockCharaType& type = EdCharaStockType();
    std::unique_ptr<DataRecord> made = type.Create();
    // Casting to a reference throws if the record is of another type, so the test fails here and
    // never reads a wrong object.
    auto& fresh = dynamic_cast<cEdChara&>(*made);
    EXPECT_EQ(fresh.m_nHp, 10);
    EXPECT_EQ(fresh.m_wGraphic, 0);

    cEdChara hero = Hero();
    std::unique_ptr<DataRecord> copy = type.Clone(hero);
    auto& clone = dynamic_cast<cEdChara&>(*copy);
    EXPECT_TRUE(clone == hero);
    clone.m_flows[0].m_commands.clear();  // the copy owns its flows
    EXPECT_EQ(hero.m_flows[0].m_commands.size(), 1u);

    // 300 does not fit into 8 bits, so an effect number narrowed to a byte on the way would show.
    type.SetInitialEffect(clone, 300, 2, 0);
    EXPECT_EQ(clone.m_wEffect, 300);
    EXPECT_EQ(clone.m_cEffectRun, 2);
    EXPECT_EQ(clone.m_bEffectLoop, 0);
    // GraphicNumber gives a reference into the definition, so the assignment changes the member
    // itself.
    type.GraphicNumber(clone) = 0;
    EXPECT_EQ(clone.m_wGraphic, 0);
}

class SlotWithHeroTest : public GameLinksTest {
protected:
    SlotWithHeroTest()
    {
        std::filesystem::create_directories("user_data/story");
        // Only graphic, effect, current hp, hp of the definition and flows are carried, so the
        // test can tell carried items from those left out.
        system.m_CarryOver.assign(25, 0);
        for (int item : {0, 4, 11, 13, 21})
            system.m_CarryOver[item] = 1;
    }
    // Members are built before the constructor body runs, so the directories above are made with
    // this already in place.
    TempDir dir;
};

TEST_F(SlotWithHeroTest, TheStockTravelsThroughASlotFile)
{
    CheckedVector<cSlotInfo> slots(kSlotCount);
    cSaveData save;
    // The hero is defined with effect 5 but runs effect 1 at this moment, and the running one has
    // to be stored. 33 and 44 are his current hp and sp, apart from the 50 and 20 of his
    // definition.
    save.CarryOverFromStage(0, Hero(), 33, 44, 1, 1, 0, 100, 3, 2);
    ASSERT_EQ(save.SaveSlot(2, slots), 1);

    cSaveData loaded;
    ASSERT_EQ(loaded.LoadStory(2), 1);
    cEdChara next;
    // Values unlike the hero's, so that the carried graphic 9 and hp 50 can be seen to replace
    // them.
    next.m_wGraphic = 2;
    next.m_nHp = 80;
    int32_t time = 0, bgm = 0, hp = 0, sp = 0;
    loaded.CarryOverToStage(0, next, time, bgm);
    loaded.CarryOverHpSp(0, hp, sp);
    EXPECT_EQ(next.m_nHp, 50);
    EXPECT_EQ(next.m_wGraphic, 9);
    EXPECT_EQ(next.m_wGraphicShift, 4);
    EXPECT_EQ(next.m_wEffect, 1);  // the effect the hero was running
    EXPECT_EQ(next.m_cEffectRun, 1);
    EXPECT_EQ(next.m_bEffectLoop, 0);
    EXPECT_TRUE(next.m_flows == Hero().m_flows);
    EXPECT_EQ(hp, 33);
    EXPECT_EQ(sp, 0);  // item 12 is no target

    // Every copy cut inside the stored character, or later, is refused by name and
    // leaves the progress as it was. After the character: no high scores, 40 challenge
    // records, 1000 world flags and 256 variables.
    char path[kMaxPath];
    GetSlotPath(path, 2);
    std::vector<unsigned char> bytes = ReadBytes(ResolvePath(path));
    // Each list is a 4-byte count and its entries: 4 + 644 + 4004 + 1028 = 5680 bytes. The
    // character therefore ends 5680 bytes before the end of the file. Changing the size of a list
    // means changing this sum.
    const size_t afterCharacter = 4 + (4 + 40 * 16) + (4 + 1000 * 4) + (4 + 256 * 4);
    ASSERT_GT(bytes.size(), afterCharacter);
    std::vector<size_t> lengths;
    for (size_t length = 0; length <= bytes.size() - afterCharacter; ++length)
        lengths.push_back(length);
    // Behind the character the cuts go in steps of 61 bytes, which is no multiple of 4, so they
    // fall inside values as well as between them.
    for (size_t length = bytes.size() - afterCharacter + 1; length < bytes.size(); length += 61)
        lengths.push_back(length);
    // The steps above end 6 bytes before the full size, so the file short of a single byte is
    // added here.
    lengths.push_back(bytes.size() - 1);
    for (size_t length : lengths) {
        // Slot numbers count from 0 and file names from 1, so LoadStory(3) reads Story04.dat.
        WriteBytes("user_data/story/Story04.dat", std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
        cSaveData cut;
        // A marker that a load must not overwrite before it has succeeded. The stock character is
        // checked the same way: its hp has to stay at the default 10 and not become the hero's 50.
        cut.m_nLives = 7;
        ASSERT_EQ(cut.LoadStory(3), 0) << length;
        EXPECT_NE(LastDataFileError().find("Story04.dat"), std::string::npos) << length;
        EXPECT_EQ(cut.m_nLives, 7);
        EXPECT_EQ(dynamic_cast<cEdChara&>(*cut.m_StockChara[0].Chara()).m_nHp, 10);
    }
}

} // namespace
