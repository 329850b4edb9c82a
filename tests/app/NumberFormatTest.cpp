/*
 * Checks the decimal and clock texts of FormatNumber and FormatTime, and two counting helpers,
 * against exact results.
 */
#include "app/NumberFormat.h"

#include <gtest/gtest.h>

#include <climits>

TEST(NumberFormat, FormatNumberTable)
{
    // The width counts digits only and the sign stands before the padding, so -5 at width 3 gives
    // four characters. A longer number is not cut.
    struct Case {
        int32_t v, width;
        bool zeroFill, plus;
        const char* text;
    } cases[] = {
        {-5, 3, false, false, "-  5"},
        {-5, 3, true, false, "-005"},
        {7, 0, false, false, "7"},
        {0, 2, false, false, " 0"},
        {12, 2, true, true, "+12"},
        {0, 3, false, true, "+  0"},
        {1234, 2, false, false, "1234"},
        {INT_MIN, 0, false, false, "-2147483648"},
    };
    for (const Case& c : cases) {
        // Old text in the output must be replaced, not appended to.
        std::string out = "junk";
        FormatNumber(out, c.v, c.width, c.zeroFill, c.plus);
        EXPECT_EQ(out, c.text) << c.v << " " << c.width;
    }
}

TEST(NumberFormat, CountDigitsAndTime)
{
    EXPECT_EQ(CountDigits(0), 1);
    EXPECT_EQ(CountDigits(-999), 3);
    EXPECT_EQ(CountDigits(INT_MAX), 10);
    EXPECT_EQ(CountDigits(INT_MIN), 10);
    // 12345 is 2 x 6000 + 345, hence 02:03.45. Minutes widen past two digits.
    struct Case {
        int32_t t;
        const char* text;
    } times[] = {{0, "00:00.00"}, {6000, "01:00.00"}, {12345, "02:03.45"}, {599999, "99:59.99"},
                 {6000000, "1000:00.00"}};
    for (const Case& c : times) {
        std::string out;
        FormatTime(out, c.t);
        EXPECT_EQ(out, c.text);
    }
    EXPECT_EQ(CountValue({1, 0, 1, 1, 0}, 1), 3);
}
