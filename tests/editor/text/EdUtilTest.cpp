/*
 * Pins down the exact strings and counts that the editor's number and name-list helpers produce.
 * The cases lean on the edges: zero, negative values, the limits of int32_t, numbers wider than
 * the field, and lists with nothing to show.
 */
#include "util/EdUtil.h"

#include "data/GValInfo.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct SignedNumCase {
    int32_t value;
    int32_t width;
    int32_t keepZeros;
    int32_t plusSign;
    const char* expected;
};

TEST(EdUtilTest, FormatSignedNumPadsSignsAndBlanks)
{
    // The width counts digits and leaves out the sign: -7 at width 3 gives "-007". Blank padding
    // goes between the sign and the digits, so 5 at width 2 gives "+ 5".
    const SignedNumCase cases[] = {
        {7, 3, 1, 0, "007"},       {7, 3, 0, 0, "  7"},      {-42, 0, 0, 0, "-42"},   {5, 2, 0, 1, "+ 5"},
        {1234, 2, 1, 0, "1234"},   {0, 3, 0, 0, "  0"},      {0, 0, 0, 0, "0"},       {-7, 3, 1, 0, "-007"},
        {0, 0, 0, 1, "+0"},        {INT_MIN, 0, 1, 0, "-2147483648"}, {INT_MAX, 12, 1, 0, "002147483647"},
    };
    for (const SignedNumCase& c : cases) {
        // Old content shows that the result replaces the string instead of being appended.
        std::string out = "old";
        FormatSignedNum(out, c.value, c.width, c.keepZeros, c.plusSign);
        EXPECT_EQ(out, c.expected) << c.value << " width " << c.width;
    }
}

TEST(EdUtilTest, FormatZeroPaddedKeepsZerosAndWritesWideNumbersWhole)
{
    std::string out;
    FormatZeroPadded(out, 3, 3);
    EXPECT_EQ(out, "003");
    FormatZeroPadded(out, 12345, 3);
    EXPECT_EQ(out, "12345");
    FormatZeroPadded(out, -1, 3);
    EXPECT_EQ(out, "-001");
}

TEST(EdUtilTest, CountDigitsIgnoresTheSign)
{
    const std::pair<int32_t, int32_t> cases[] = {{0, 1},  {9, 1},  {10, 2},         {99, 2},
                                                 {-5, 1}, {-123, 3}, {INT_MAX, 10}, {INT_MIN, 10}};
    for (const auto& [value, digits] : cases)
        EXPECT_EQ(CountDigits(value), digits) << value;
}

TEST(EdUtilTest, NumberedNameListSkipsTheDefaultEntry)
{
    GValInfoList names(3);
    names[1].m_strName = "A";
    names[2].m_strName = "B";
    std::vector<std::string> out = {"stale"};
    MakeNumberedNameList(out, names);
    EXPECT_EQ(out, (std::vector<std::string>{"001 A", "002 B"}));

    // A list holding only entry 0 and a list with no entry both clear the earlier names.
    MakeNumberedNameList(out, GValInfoList(1));
    EXPECT_TRUE(out.empty());
    MakeNumberedNameList(out, GValInfoList());
    EXPECT_TRUE(out.empty());
}

} // namespace
