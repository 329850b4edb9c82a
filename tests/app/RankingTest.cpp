/*
 * Checks the ranking tables in memory and the .rkg files that keep them. The table tests insert
 * values and look at the order and length that result. The file tests save a set and read it back,
 * or build files by hand with Entry and Bytes to reach old versions and damage. A load takes a
 * sub-mode and a stage key, from which the path follows, and one that fails must leave a reset set
 * behind.
 */
#include "app/Ranking.h"

#include "framework/FileProblem.h"
#include "framework/MessageBox.h"
#include "support/Bytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A ranking entry as stored.
Bytes Entry(int32_t used, int32_t value, const std::string& name)
{
    Bytes b;
    // The third and fourth calls matter to the layout: with an empty name the entry is five 32-bit
    // fields, 20 bytes, which the size check of a whole file relies on.
    b.I32(2).I32(used).I32(value).I32(1).Str(name);
    return b;
}

// Fills the first places in the order given, without sorting, so the caller lists the best value
// first. The entries are written by index into a table that is not grown, so there may be no more
// values than places.
RankingTable FilledTable(int32_t order, const std::vector<int32_t>& values)
{
    RankingTable table;
    table.m_nOrder = order;
    for (size_t i = 0; i < values.size(); ++i) {
        table.m_Entries[i].m_bUsed = 1;
        table.m_Entries[i].m_nValue = values[i];
        table.m_Entries[i].m_strName = "p" + std::to_string(i);
    }
    return table;
}

}  // namespace

TEST(RankingSet, ResetHoldsFiveTablesOfTwentyWithOnlyClearTimeAscending)
{
    // Reset is not called: construction alone must give this layout, which the other tests build
    // on.
    RankingSet set;
    ASSERT_EQ(set.m_Tables.size(), 5u);
    const int32_t orders[] = {1, 1, 0, 1, 1};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(set.m_Tables[i].m_nOrder, orders[i]);
        ASSERT_EQ(set.m_Tables[i].m_Entries.size(), 20u);
        for (const RankingEntry& e : set.m_Tables[i].m_Entries)
            EXPECT_EQ(e.m_bUsed, 0);
    }
}

TEST(RankingTable, FindPositionAndInsert)
{
    // An equal score goes after every equal one: place 5 holds 60, the new 60 lands at place 6.
    RankingTable scores = FilledTable(1, {100, 90, 80, 70, 60, 50});
    // Positions count from 0, so 5 is the sixth place, where 50 stood until the insert moves it to
    // index 6.
    EXPECT_EQ(scores.FindPosition(60), 5);
    scores.Insert("new", 60);
    EXPECT_EQ(scores.m_Entries[5].m_strName, "new");
    EXPECT_EQ(scores.m_Entries[6].m_nValue, 50);
    EXPECT_EQ(scores.m_Entries.size(), 20u);

    // Clear time ranks the smaller value first: 1:00.00 before 1:30.00.
    RankingTable times = FilledTable(0, {9000});
    times.Insert("fst", 6000);
    EXPECT_EQ(times.m_Entries[0].m_nValue, 6000);
    EXPECT_EQ(times.m_Entries[1].m_nValue, 9000);

    // A full table and a value worse than place 20: unchanged.
    std::vector<int32_t> twenty;
    for (int32_t i = 0; i < 20; ++i)
        twenty.push_back(1000 - i);
    RankingTable full = FilledTable(1, twenty);
    // 981 equals the value at place 20 (1000 - 19). A tie goes after its equals, which would be
    // place 21, so there is no position and the insert changes nothing.
    EXPECT_EQ(full.FindPosition(981), -1);
    full.Insert("bad", 981);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(full.m_Entries[i].m_nValue, 1000 - static_cast<int32_t>(i));

    // An empty name stays empty and the table keeps its length.
    RankingTable empty;
    empty.m_nOrder = 1;
    empty.Insert("", 5);
    EXPECT_EQ(empty.m_Entries[0].m_bUsed, 1);
    EXPECT_EQ(empty.m_Entries[0].m_strName, "");
    EXPECT_EQ(empty.m_Entries.size(), 20u);
}

TEST(RankingFile, PathsBySubMode)
{
    // The key ends in the dot before the extension. Its folder is dropped and the sub-mode picks
    // the new one; outside 0 to 2 there is no path.
    struct Case {
        int32_t subMode;
        const char* key;
        bool made;
        const char* path;
    } cases[] = {
        {0, "data\\vekm\\Stage1.", true, "user_data\\story\\Stage1.rkg"},
        {1, "data\\vekm\\c01.", true, "user_data\\challenge\\c01.rkg"},
        {2, "my.", true, "user_data\\free\\my.rkg"},
        {3, "data\\vekm\\Stage1.", false, ""},
        {-1, "data\\vekm\\Stage1.", false, ""},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(MakeRankingPath(path, c.subMode, c.key), c.made) << c.subMode;
        if (c.made) {
            EXPECT_EQ(path, c.path);
        }
    }
}

TEST(RankingFile, ResetSetIs2096BytesAndRoundTrips)
{
    TempDir dir;
    // Saving does not make the folder; without this line the save below would fail.
    std::filesystem::create_directories("user_data/story");
    RankingSet set;
    ASSERT_EQ(SaveRankingFile(set, 0, "data\\vekm\\Stage1."), 1);
    std::vector<unsigned char> bytes = ReadBytes("user_data/story/Stage1.rkg");
    // 16 bytes of file header and 5 tables of 16 + 20 x 20 bytes: 16 + 5 x 416 = 2096.
    ASSERT_EQ(bytes.size(), 2096u);
    // An empty name is its length field 1 and no bytes: the first entry ends at 16 + 16 + 20.
    Bytes expected;
    expected.I32(680).I32(0).I32(0).I32(5).I32(1).I32(1).I32(0).I32(20).Add(Entry(0, 0, ""));
    // Compares only the first 52 bytes, as many as were built by hand. The size check above keeps
    // the read within the file.
    EXPECT_TRUE(std::equal(expected.data.begin(), expected.data.end(), bytes.begin()));

    set.m_Tables[RANK_CLEAR_TIME].Insert("\x83\x41\x83\x43", 12345);  // Shift-JIS name
    ASSERT_EQ(SaveRankingFile(set, 0, "data\\vekm\\Stage1."), 1);
    std::vector<unsigned char> saved = ReadBytes("user_data/story/Stage1.rkg");
    RankingSet loaded;
    ASSERT_EQ(LoadRankingFile(loaded, 0, "data\\vekm\\Stage1."), 1);
    EXPECT_EQ(loaded.m_Tables[RANK_CLEAR_TIME].m_Entries[0].m_strName, "\x83\x41\x83\x43");
    // Saving what was loaded must give the same bytes, which also covers the fields not compared
    // one by one. The first bytes are already held in memory, so the same path can be overwritten.
    ASSERT_EQ(SaveRankingFile(loaded, 0, "data\\vekm\\Stage1."), 1);
    EXPECT_EQ(ReadBytes("user_data/story/Stage1.rkg"), saved);
}

TEST(RankingFile, Version180WithThreeTablesGrowsToFive)
{
    TempDir dir;
    std::filesystem::create_directories("user_data/free");
    Bytes file;
    file.I32(180).I32(0).I32(0).I32(3);
    for (int32_t t = 0; t < 3; ++t) {
        // The second field is the table's order, 0 for the clear time at index 2, and the fourth
        // is its number of entries.
        file.I32(1).I32(t == 2 ? 0 : 1).I32(0).I32(2);
        file.Add(Entry(1, 10 + t, "ab")).Add(Entry(0, 0, ""));
    }
    WriteBytes("user_data/free/s.rkg", file.data);
    RankingSet set;
    ASSERT_EQ(LoadRankingFile(set, 2, "s."), 1);
    ASSERT_EQ(set.m_Tables.size(), 5u);
    EXPECT_EQ(set.m_Tables[0].m_Entries.size(), 2u);  // a loaded count stays
    EXPECT_EQ(set.m_Tables[1].m_Entries[0].m_nValue, 11);
    EXPECT_EQ(set.m_Tables[1].m_Entries[0].m_strName, "ab");
    // The two tables the file lacks come as reset ones, with 20 unused entries, beside the loaded
    // ones of 2.
    for (size_t t = 3; t < 5; ++t) {
        EXPECT_EQ(set.m_Tables[t].m_nOrder, 1);
        ASSERT_EQ(set.m_Tables[t].m_Entries.size(), 20u);
        EXPECT_EQ(set.m_Tables[t].m_Entries[0].m_bUsed, 0);
    }
}

TEST(RankingFile, MissingDamagedOrNoPathResetsAndFails)
{
    TempDir dir;
    std::filesystem::create_directories("user_data/story");
    RankingSet set;
    // Puts an entry in first, so that a failed load which left the set alone would show.
    set.m_Tables[0].Insert("abc", 7);
    EXPECT_EQ(LoadRankingFile(set, 0, "none."), 0);
    EXPECT_EQ(set.m_Tables[0].m_Entries[0].m_bUsed, 0);

    // Every truncation of a written file fails the load and leaves a reset set.
    RankingSet written;
    written.m_Tables[0].Insert("abc", 7);
    ASSERT_EQ(SaveRankingFile(written, 0, "t."), 1);
    std::vector<unsigned char> bytes = ReadBytes("user_data/story/t.rkg");
    // Tries every seventh length from the empty file on. The bound keeps n below the full length,
    // which would load.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        WriteBytes("user_data/story/t.rkg", std::vector<unsigned char>(bytes.begin(), bytes.begin() + n));
        // The failed load before has emptied the set, so it is filled again for each length.
        set.m_Tables[0].Insert("abc", 7);
        EXPECT_EQ(LoadRankingFile(set, 0, "t."), 0) << n;
        EXPECT_EQ(set.m_Tables[0].m_Entries[0].m_bUsed, 0) << n;
    }

    // Sub-mode 3 has no path, so nothing can be written.
    EXPECT_EQ(SaveRankingFile(written, 3, "t."), 0);
    EXPECT_EQ(SaveRankingFile(written, 1, "t."), 0);  // no user_data\challenge folder
}

// Returns the bytes without their last n, which must not exceed their number or the unsigned size
// wraps. The caller's bytes stay whole.
std::vector<unsigned char> Cut(std::vector<unsigned char> bytes, size_t n)
{
    bytes.resize(bytes.size() - n);
    return bytes;
}

// Play shows and fills the table of each genre: a file of this version with fewer tables
// is damaged. It is told once however often it is read (box and log line naming the
// file) and read as an empty ranking; more tables than genres are kept.
TEST(RankingFile, AFileWithFewerTablesThanGenresIsToldOnceAndReadAsEmpty)
{
    TempDir dir;
    std::filesystem::create_directories("user_data/story");
    // One used entry in each table, valued 50 + t, so a kept file is known by the 50 in its first
    // table.
    auto tables = [](int32_t version, int32_t count) {
        Bytes file;
        file.I32(version).I32(0).I32(0).I32(count);
        for (int32_t t = 0; t < count; ++t)
            file.I32(1).I32(1).I32(0).I32(1).Add(Entry(1, 50 + t, "ab"));
        return file.data;
    };
    // Four tables are accepted from version 180 but refused from 181 on. For the file cut short
    // only its name is looked for in the box, not a wording of the cause.
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* reason;  // empty: read
    } cases[] = {
        {"no tables", tables(680, 0), "the ranking holds 0 tables of 5"},
        {"four tables", tables(680, 4), "the ranking holds 4 tables of 5"},
        {"four tables of version 181", tables(181, 4), "the ranking holds 4 tables of 5"},
        {"cut short", Cut(tables(680, 5), 3), "Stage1.rkg"},
        {"six tables", tables(680, 6), ""},
        {"four tables of version 180", tables(180, 4), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("user_data/story/Stage1.rkg", c.bytes);
        // All cases use the same path and a damaged file is told once, so without this only the
        // first damaged case would show a box.
        ForgetToldFileProblems();
        ScriptedMessageBoxes boxes;
        RankingSet set;
        set.m_Tables[0].Insert("old", 1);
        const int read = LoadRankingFile(set, 0, "data\\vekm\\Stage1.");
        // The second read must give the same result; the count of one box below shows that it was
        // not told again.
        EXPECT_EQ(LoadRankingFile(set, 0, "data\\vekm\\Stage1."), read);
        ASSERT_GE(set.m_Tables.size(), 5u);
        if (*c.reason == 0) {
            EXPECT_EQ(read, 1);
            EXPECT_EQ(set.m_Tables[0].m_Entries[0].m_nValue, 50);
            EXPECT_TRUE(boxes.Boxes().empty());
            continue;
        }
        EXPECT_EQ(read, 0);
        ASSERT_EQ(set.m_Tables.size(), 5u);
        for (const RankingTable& table : set.m_Tables) {
            ASSERT_EQ(table.m_Entries.size(), 20u);
            EXPECT_EQ(table.m_Entries[0].m_bUsed, 0);
        }
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // The box names the path with backslashes, as it is made from the key, though the test
        // writes the file with slashes.
        EXPECT_NE(boxes.Boxes()[0].text.find("user_data\\story\\Stage1.rkg: "), std::string::npos)
            << boxes.Boxes()[0].text;
        EXPECT_NE(boxes.Boxes()[0].text.find(c.reason), std::string::npos) << boxes.Boxes()[0].text;
        // Another damaged ranking is told on its own.
        WriteBytes("user_data/story/Stage2.rkg", tables(680, 0));
        // The key has no folder here, yet leads to the same user_data folder, since the sub-mode
        // alone chooses it.
        LoadRankingFile(set, 0, "Stage2.");
        EXPECT_EQ(boxes.Boxes().size(), 2u);
    }
}
