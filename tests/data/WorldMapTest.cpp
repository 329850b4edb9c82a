/*
 * Checks cWorldMap by saving it, loading it back and comparing bytes, and by editing its grid,
 * events and world numbers in memory. Input comes from two sources: maps filled through the class
 * itself, and files assembled integer by integer with Bytes, which can hold older versions or
 * contradictory values that a save would not give. Save validates the map before writing and may
 * change it, so several tests save first and then look at the object. The data version is set
 * outside the map, so the fixture puts it back to 680 around each test.
 */
#include "data/WorldMap.h"
#include "framework/ShiftJis.h"
#include "support/Roundtrip.h"
#include "support/TempDir.h"
#include "RecordBytes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class WorldMapTest : public ::testing::Test {
protected:
    // The version is not a member of cWorldMap, so a test that works with files of version 208 or
    // 209 could otherwise influence the next one. Setting it on both sides makes the order of the
    // tests irrelevant.
    void SetUp() override { SetDataVersion(680, 0); }
    void TearDown() override { SetDataVersion(680, 0); }
    TempDir dir;
};

// Takes the map by non-const reference because saving can move the start and drop events; callers
// rely on that side effect. The check is an EXPECT because GoogleTest's ASSERT macros need a
// function returning void.
std::vector<unsigned char> SavedBytes(cWorldMap& map)
{
    EXPECT_EQ(map.Save("saved.dat"), 1);
    return ReadBytes("saved.dat");
}

// Gives one page per number, in order, so {0, 5} makes two pages. The pages are cleared first so
// that a page the new event starts with cannot add a world number of its own.
cWorldMapEvent EventWithWorlds(std::initializer_list<int32_t> worlds)
{
    cWorldMapEvent event;
    event.m_Pages.clear();
    for (int32_t world : worlds) {
        cWorldMapEventPage page;
        page.m_nWorld = world;
        event.m_Pages.push_back(page);
    }
    return event;
}

// A map with a value other than its default in every member.
void MakeNonDefault(cWorldMap& map)
{
    map.SetSize(25, 18);
    // The index runs over the whole pitch, not just the width. With width 25 and pitch 32, i = 28
    // puts 8 into column 28 of row 0, outside the visible grid, so the round trip covers the
    // padding cells too.
    for (size_t i = 0; i < map.m_Cells.size(); i += 7)
        map.m_Cells[i] = static_cast<int32_t>(i % 10);
    map.m_Chips[3].m_nValue = 44;
    map.m_Chips[3].m_strText = "text";
    map.m_Chips.push_back(cWorldMapChip());
    map.m_Chips.back().m_strName = Utf8ToSjis("森");
    map.m_nStartX = 24;
    map.m_nStartY = 17;
    map.m_nBackColor = 200;
    map.m_bBackPicture = 1;
    map.m_strName = "name";
    map.m_strBackPicture = "bmp\\map.bmp";
    cWorldMapEvent event;
    event.m_strName = Utf8ToSjis("城");
    event.m_Pages.resize(2);
    cWorldMapEventPage& page = event.m_Pages[1];
    page.RegisterFields(680);
    // Numbers the registered fields 1, 2, 3 and so on through their pointers, which only works
    // while each one is an int32_t. The eleventh is m_nCondScore, hence the 11 expected after
    // loading. A new field registered ahead of it would shift that number.
    int32_t value = 1;
    for (const DataRecord::FieldEntry& field : page.Fields())
        *static_cast<int32_t*>(field.pointer) = value++;
    page.m_strWorldName = "W1";
    page.m_strStartStage = "data\\vekm\\s.vekm";
    map.PutEvent(event, 3, 4);
    // (24, 17) is the last cell of the 25 x 18 grid, so saving keeps this event.
    map.PutEvent(EventWithWorlds({0, 5}), 24, 17);
    map.m_Templates.push_back(event);
}

TEST_F(WorldMapTest, FreshMapHasItsDefaultsAndReadsBackUnchanged)
{
    cWorldMap map;
    EXPECT_EQ(map.m_nWidth, 20);
    EXPECT_EQ(map.m_nHeight, 15);
    EXPECT_EQ(map.m_nPitch, 32);
    EXPECT_EQ(map.m_nPitchShift, 5);
    EXPECT_EQ(map.m_Cells, CheckedVector<int32_t>(32 * 15, 0));
    EXPECT_EQ(map.m_strName, Utf8ToSjis("ワールド"));
    EXPECT_EQ(map.m_nStartX, 9);
    EXPECT_EQ(map.m_nStartY, 7);
    EXPECT_EQ(map.m_nBackColor, 16);
    ASSERT_EQ(map.m_Chips.size(), 10u);
    for (int32_t i = 0; i < 10; ++i) {
        const cWorldMapChip& chip = map.m_Chips[static_cast<size_t>(i)];
        EXPECT_EQ(chip.m_nPicture, i);
        EXPECT_EQ(chip.m_bBlocked, i < 5 ? 1 : 0);
        EXPECT_EQ(chip.m_strName, Utf8ToSjis(i < 5 ? "通行不可" : "通行可"));
    }
    EXPECT_TRUE(map.m_Events.empty());
    ASSERT_EQ(map.m_Templates.size(), 1u);
    EXPECT_EQ(map.m_Templates[0].m_strName, Utf8ToSjis("デフォルト"));
    EXPECT_EQ(map.m_Templates[0].m_Pages.size(), 1u);

    std::vector<unsigned char> bytes = SavedBytes(map);
    // Version, then the block: 8 members and the two strings.
    Bytes head;
    // The 8 and the 2 are counts written ahead of the integers and the strings. The integers start
    // with width 20, height 15, pitch 32 and shift 5, then the start cell (9, 7) and the back
    // colour 16.
    head.I32(680).I32(8).I32(20).I32(15).I32(32).I32(5).I32(9).I32(7).I32(16).I32(0).I32(2).Str(
        Utf8ToSjis("ワールド")).Str("");
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head.data);

    cWorldMap loaded;
    // A fresh map already owns a default template. With it removed, the template in the second
    // save can only have come from the file.
    loaded.m_Templates.clear();
    ASSERT_EQ(loaded.Load("saved.dat"), 1);
    EXPECT_EQ(SavedBytes(loaded), bytes);
}

TEST_F(WorldMapTest, NonDefaultMapRoundTripsThroughTheToolByteForByte)
{
    cWorldMap map;
    MakeNonDefault(map);
    std::filesystem::create_directories("in");
    // Saved under a backslash path and read back below with a forward slash; both spellings have
    // to reach the same file.
    ASSERT_EQ(map.Save("in\\WorldMap.dat"), 1);
    std::string error;
    ASSERT_EQ(RunRoundtrip("in/WorldMap.dat", "out.dat", &error), 0) << error;
    EXPECT_EQ(ReadBytes("out.dat"), ReadBytes("in/WorldMap.dat"));

    cWorldMap loaded;
    ASSERT_EQ(loaded.Load("in\\WorldMap.dat"), 1);
    ASSERT_EQ(loaded.m_Events.size(), 2u);
    EXPECT_EQ(loaded.m_Events[0].m_Pages[1].m_nCondScore, 11);
    EXPECT_EQ(loaded.m_Events[0].m_Pages[1].m_strStartStage, "data\\vekm\\s.vekm");
    EXPECT_EQ(loaded.m_Chips.back().m_strName, Utf8ToSjis("森"));
}

// A world map file of a version: a 2 x 1 grid (pitch 2), one chip, one event of two pages
// and one template of one page; page values count up from 100.
Bytes OldMapFile(int version)
{
    int pageFields = version > 208 ? 11 : 10;
    // One counter runs through all pages, so the order in which they are built fixes their values.
    // Braced lists are evaluated left to right: with 11 fields the event's pages get 100 to 110
    // and 111 to 121, and the template's page 122 to 132. With 10 fields they get 100 to 109, 110
    // to 119 and 120 to 129.
    int value = 100;
    auto page = [&]() {
        Bytes p;
        p.I32(pageFields);
        for (int i = 0; i < pageFields; ++i)
            p.I32(value++);
        p.I32(2).Str("world").Str("stage");
        return p;
    };
    Bytes chip;
    chip.I32(3).I32(0).I32(1).I32(2).I32(2).Str("").Str("chip");
    Bytes event;
    // Two integers place the event at x 1, y 0, the second cell of the grid, followed by one
    // string and the list of pages.
    event.I32(2).I32(1).I32(0).I32(1).Str("ev").List({page(), page()});
    Bytes templ;
    templ.I32(2).I32(0).I32(0).I32(1).Str("tpl").List({page()});
    Bytes file;
    file.I32(version).I32(8).I32(2).I32(1).I32(2).I32(1).I32(0).I32(0).I32(16).I32(0).I32(2).Str("map").Str("");
    file.List({chip}).I32(2).I32(0).I32(1).List({event}).List({templ});
    return file;
}

TEST_F(WorldMapTest, PagesOfOlderFilesHaveNoScoreCondition)
{
    struct Case {
        int version;
        int32_t scoreOfLastEventPage;
    };
    // 208 and 209 sit on either side of the change in page layout. The score is the last field, so
    // the second page holds 121 where it exists and 0 where the file has none.
    for (const Case& c : {Case{208, 0}, Case{209, 121}, Case{680, 121}}) {
        SCOPED_TRACE(c.version);
        WriteBytes("old.dat", OldMapFile(c.version).data);
        cWorldMap map;
        // A score left in the object must not survive into the pages read.
        map.m_Templates[0].m_Pages[0].m_nCondScore = 77;
        ASSERT_EQ(map.Load("old.dat"), 1) << LastDataFileError();
        ASSERT_EQ(map.m_Events.size(), 1u);
        ASSERT_EQ(map.m_Events[0].m_Pages.size(), 2u);
        const cWorldMapEventPage& second = map.m_Events[0].m_Pages[1];
        int firstValue = c.version > 208 ? 111 : 110;
        EXPECT_EQ(second.m_nType, firstValue);
        EXPECT_EQ(second.m_nCondCompare, firstValue + 9);
        EXPECT_EQ(second.m_nCondScore, c.scoreOfLastEventPage);
        EXPECT_EQ(second.m_strStartStage, "stage");
        ASSERT_EQ(map.m_Templates.size(), 1u);
        EXPECT_EQ(map.m_Templates[0].m_strName, "tpl");
        EXPECT_EQ(map.m_Templates[0].m_Pages[0].m_nCondScore, c.version > 208 ? 132 : 0);
        EXPECT_EQ(map.m_Chips.size(), 1u);
        EXPECT_EQ(map.m_Cells, CheckedVector<int32_t>({0, 1}));
    }
}

TEST_F(WorldMapTest, GridsThatDisagreeWithTheirCellsAreRefused)
{
    struct Case {
        const char* what;
        int32_t width, height, pitch, exponent, cells;
    };
    // A grid is accepted only if the width and height are positive, the pitch is at least the
    // width and equals 1 << exponent, and the cell count is pitch x height. For 20 x 15 that is 32
    // x 15 = 480, so 479 and 481 each miss by one. In the "pitch below the width" row the count
    // does fit the pitch, which leaves the width as the only reason to refuse.
    const Case cases[] = {
        {"too few cells", 20, 15, 32, 5, 479},
        {"too many cells", 20, 15, 32, 5, 481},
        {"pitch below the width", 40, 1, 32, 5, 32},
        {"pitch and exponent differ", 20, 1, 32, 4, 32},
        {"pitch not a power of two", 20, 1, 24, 5, 24},
        {"zero width", 0, 1, 1, 0, 1},
        {"negative height", 1, -2, 1, 0, 0},
        {"huge exponent", 1, 1, 1, 40, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file;
        file.I32(680).I32(8).I32(c.width).I32(c.height).I32(c.pitch).I32(c.exponent);
        file.I32(0).I32(0).I32(16).I32(0).I32(2).Str("m").Str("");
        // No chips, then the cell count and that many zero cells; the two zeros after the loop are
        // empty event and template lists.
        file.I32(0).I32(c.cells);
        for (int32_t i = 0; i < c.cells; ++i)
            file.I32(0);
        file.I32(0).I32(0);
        WriteBytes("bad.dat", file.data);
        cWorldMap map;
        EXPECT_EQ(map.Load("bad.dat"), 0);
        EXPECT_NE(LastDataFileError().find("bad.dat"), std::string::npos) << LastDataFileError();
        // What the failed load left can still be given a new size.
        ASSERT_EQ(map.SetSize(20, 15), 1);
        EXPECT_EQ(map.m_Cells.size(), 480u);
    }
}

TEST_F(WorldMapTest, EveryTruncationFailsCleanly)
{
    cWorldMap map;
    MakeNonDefault(map);
    // Keeps the file short, as it is cut at each possible length: 4 x 2 cells instead of 32 x 18.
    // Both placed events now lie outside and are dropped by the save, so event pages are covered
    // through the template.
    map.SetSize(3, 2);
    std::vector<unsigned char> bytes = SavedBytes(map);
    for (size_t length = 0; length < bytes.size(); ++length) {
        WriteBytes("cut.dat", std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
        cWorldMap loaded;
        ASSERT_EQ(loaded.Load("cut.dat"), 0) << length;
        EXPECT_NE(LastDataFileError().find("cut.dat"), std::string::npos);
    }
}

TEST_F(WorldMapTest, SavingKeepsTheStartAndTheEventsInsideTheGrid)
{
    cWorldMap map;
    map.m_nStartX = 25;
    map.PutEvent(cWorldMapEvent(), 9, 9);
    // The next two events leave a 10 x 10 grid by one coordinate each, (19, 14) by both, and (9,
    // 9) sits in its last cell. After the shrink only (9, 9) survives the save.
    map.PutEvent(cWorldMapEvent(), 10, 2);
    map.PutEvent(cWorldMapEvent(), 2, 10);
    map.PutEvent(cWorldMapEvent(), 19, 14);
    SavedBytes(map);
    EXPECT_EQ(map.m_nStartX, 19);
    EXPECT_EQ(map.m_nStartY, 7);
    EXPECT_EQ(map.m_Events.size(), 4u);

    ASSERT_EQ(map.SetSize(10, 10), 1);
    EXPECT_EQ(map.m_Events.size(), 4u);  // removed by the next validation only
    SavedBytes(map);
    ASSERT_EQ(map.m_Events.size(), 1u);
    EXPECT_EQ(map.m_Events[0].m_nX, 9);
    EXPECT_EQ(map.m_nStartX, 9);
}

TEST_F(WorldMapTest, SetSizeKeepsTheTopLeftOverlapAndRefusesEmptySizes)
{
    cWorldMap map;
    map.m_Cells[static_cast<size_t>(CellIndex(3, 2, 5))] = 7;
    map.m_Cells[static_cast<size_t>(CellIndex(19, 14, 5))] = 8;
    ASSERT_EQ(map.SetSize(40, 20), 1);
    EXPECT_EQ(map.m_nPitch, 64);
    EXPECT_EQ(map.m_nPitchShift, 6);
    ASSERT_EQ(map.m_Cells.size(), 64u * 20u);
    EXPECT_EQ(map.m_Cells[static_cast<size_t>(CellIndex(3, 2, 6))], 7);
    EXPECT_EQ(map.m_Cells[static_cast<size_t>(CellIndex(19, 14, 6))], 8);
    EXPECT_EQ(std::count(map.m_Cells.begin(), map.m_Cells.end(), 0), 64 * 20 - 2);

    ASSERT_EQ(map.SetSize(4, 3), 1);
    // The pitch is now 4, so cell (3, 2) lands at 2 x 4 + 3 = 11, the last of 12. The 8 from (19,
    // 14) was cut off.
    EXPECT_EQ(map.m_Cells, CheckedVector<int32_t>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}));

    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 5}}) {
        // A refused size must leave the 4 x 3 grid as it was, cells included.
        EXPECT_EQ(map.SetSize(w, h), 0);
        EXPECT_EQ(map.m_nWidth, 4);
        EXPECT_EQ(map.m_Cells.size(), 12u);
    }
    map.ClearCells();
    EXPECT_EQ(map.m_Cells, CheckedVector<int32_t>(12, 0));
}

TEST_F(WorldMapTest, EventsArePlacedFoundAndRemovedByCell)
{
    cWorldMap map;
    cWorldMapEvent event;
    event.m_strName = "a";
    map.PutEvent(event, 2, 3);
    event.m_strName = "b";
    map.PutEvent(event, 4, 3);
    ASSERT_NE(map.FindEventAt(2, 3), nullptr);
    EXPECT_EQ(map.FindEventAt(CellPoint{4, 3})->m_strName, "b");
    EXPECT_FALSE(map.HasEventAt(3, 3));

    // Placing a copy of an event already placed replaces it in its cell.
    map.PutEvent(*map.FindEventAt(4, 3), 2, 3);
    // The event that was in (2, 3) is gone and the source stays in (4, 3), so the count does not
    // grow. PutEvent was handed an element of the map's own list, and has to cope with that while
    // it changes the list.
    ASSERT_EQ(map.m_Events.size(), 2u);
    EXPECT_EQ(map.FindEventAt(2, 3)->m_strName, "b");

    // RemoveEvent goes by address, not by content: an equal copy removes nothing and gives 0.
    cWorldMapEvent copy = *map.FindEventAt(4, 3);
    EXPECT_EQ(map.RemoveEvent(&copy), 0);
    EXPECT_EQ(map.RemoveEvent(map.FindEventAt(4, 3)), 1);
    EXPECT_FALSE(map.HasEventAt(4, 3));
    EXPECT_TRUE(map.RemoveEventsAt(2, 3));
    EXPECT_FALSE(map.RemoveEventsAt(2, 3));
    EXPECT_TRUE(map.m_Events.empty());
}

TEST_F(WorldMapTest, WorldNumbersTakeTheLowestFreeNumber)
{
    cWorldMap map;
    map.PutEvent(EventWithWorlds({1, 2}), 0, 0);
    map.PutEvent(EventWithWorlds({4}), 1, 0);
    cWorldMapEvent road = EventWithWorlds({3});
    road.m_Pages[0].m_nType = kWorldEventRoad;
    map.PutEvent(road, 2, 0);
    // 1, 2 and 4 are taken; the 3 on the road page does not count, so 3 is free. Passing an event
    // leaves its own numbers out of the search, which frees 1 and 2 in the next check.
    EXPECT_EQ(map.AllocateWorldNumber(nullptr), 3);
    EXPECT_EQ(map.AllocateWorldNumber(map.FindEventAt(0, 0)), 1);

    cWorldMapEvent placed = EventWithWorlds({0, 0, 9});
    placed.m_Pages[1].m_nType = kWorldEventWall;
    // One number serves the whole event: pages 0 and 2 both get 3, even though page 2 already had
    // 9, while the wall page keeps 0.
    EXPECT_EQ(map.AssignWorldNumbers(placed, nullptr), 3);
    EXPECT_EQ(placed.m_Pages[0].m_nWorld, 3);
    EXPECT_EQ(placed.m_Pages[1].m_nWorld, 0);
    EXPECT_EQ(placed.m_Pages[2].m_nWorld, 3);

    cWorldMap full;
    cWorldMapEvent all;
    all.m_Pages.resize(999);
    for (int32_t i = 0; i < 999; ++i)
        all.m_Pages[static_cast<size_t>(i)].m_nWorld = i + 1;
    full.PutEvent(all, 0, 0);
    // Numbers run from 1 to 999; with all of them taken the result is 0, not 1000.
    EXPECT_EQ(full.AllocateWorldNumber(nullptr), 0);
}

TEST(WorldMapTables, EndWithAnEmptyEntry)
{
    EXPECT_EQ(std::string(WorldEventTypeNames[1]), Utf8ToSjis("道"));
    // The empty string marks the end of the table, so a name added to it has to go before this
    // entry.
    EXPECT_EQ(std::string(WorldEventTypeNames[3]), "");
    EXPECT_EQ(std::string(WorldClearActionNames[1]), Utf8ToSjis("2周目へ突入"));
    EXPECT_EQ(std::string(WorldClearActionNames[2]), Utf8ToSjis("タイトルへ戻る"));
    EXPECT_EQ(std::string(WorldClearActionNames[3]), "");
}

} // namespace
