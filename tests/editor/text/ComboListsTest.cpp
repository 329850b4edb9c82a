/*
 * Checks the rows MakeDbNameList builds from a table of names made by Animes, always starting from
 * a list with a stale row so that output which isn't cleared first shows up.
 */
#include "text/ComboLists.h"

#include "data/Database.h"

#include <gtest/gtest.h>

namespace {

CheckedVector<cEdAnime> Animes(std::initializer_list<const char*> names)
{
    CheckedVector<cEdAnime> list;
    for (const char* name : names) {
        list.emplace_back();
        list.back().m_strName = name;
    }
    return list;
}

TEST(ComboListsTest, DatabaseNameListRowsByFirstIndexWidthAndOffset)
{
    const CheckedVector<cEdAnime> table = Animes({"none", "run", "jump"});
    struct Case {
        const char* firstText;
        // first is the table index to start at, and width is a minimum digit count: with width 1
        // and offset 9 the three entries read 9, 10 and 11. firstText replaces the row of entry 0
        // instead of adding one, so a start at 3 in this table of three gives no rows even with a
        // text.
        int32_t first, width, offset;
        std::vector<std::string> rows;
    } cases[] = {
        {"None", 0, 2, 0, {"None", "01 run", "02 jump"}},
        {nullptr, 1, 3, 0, {"001 run", "002 jump"}},
        {"None", 0, 3, 0, {"None", "001 run", "002 jump"}},
        {nullptr, 0, 3, 1, {"001 none", "002 run", "003 jump"}},
        {nullptr, 0, 1, 9, {"9 none", "10 run", "11 jump"}},
        {"None", 3, 2, 0, {}},
        {"None", 5, 2, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> out = {"stale"};
        MakeDbNameList(out, table, c.firstText, c.first, c.width, c.offset);
        EXPECT_EQ(out, c.rows) << "first " << c.first << " offset " << c.offset;
    }
}

TEST(ComboListsTest, EmptyTableGivesAnEmptyList)
{
    std::vector<std::string> out = {"stale"};
    MakeDbNameList(out, CheckedVector<cEdAnime>(), "None", 0, 2, 0);
    EXPECT_TRUE(out.empty());
}

} // namespace
