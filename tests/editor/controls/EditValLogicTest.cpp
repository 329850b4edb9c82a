/*
 * Checks the rules behind a numeric edit field without any window. Typed text is filtered, read
 * into a value by ReadEditText and turned back into shown text by EditTextFor. The kept text links
 * the last two: it carries unfinished input such as a lone minus, so that the field does not wipe
 * out what the user is typing. Further tests cover type limits, decimals, steps and full-width
 * input.
 */
#include "controls/EditValLogic.h"

#include <gtest/gtest.h>

namespace {

TEST(EditValLogic, KindsAndTheirLimits)
{
    EXPECT_EQ(ValueKindOf<int8_t>(), kValueChar);
    EXPECT_EQ(ValueKindOf<uint8_t>(), kValueUChar);
    EXPECT_EQ(ValueKindOf<int16_t>(), kValueShort);
    EXPECT_EQ(ValueKindOf<int32_t>(), kValueInt);
    EXPECT_EQ(ValueKindOf<double>(), kValueDouble);
    // A type without a kind of its own answers -1.
    EXPECT_EQ(ValueKindOf<int64_t>(), -1);

    EXPECT_EQ(TypeMax<int8_t>(kValueChar), 127);
    EXPECT_EQ(TypeMin<int8_t>(kValueChar), -128);
    EXPECT_EQ(TypeMax<uint8_t>(kValueUChar), 255);
    EXPECT_EQ(TypeMax<int16_t>(kValueShort), 32767);
    EXPECT_EQ(TypeMin<int32_t>(kValueInt), INT32_MIN);
    EXPECT_EQ(TypeMax<double>(kValueUInt), 4294967295.0);
    // Other rows keep only the low bits in a narrow type.
    EXPECT_EQ(TypeMax<int16_t>(kValueInt), -1);
    // The 32-bit minimum is 0x80000000, whose low 16 bits are 0. The maximum 0x7FFFFFFF ends in
    // 0xFFFF, which reads as -1 in the line above.
    EXPECT_EQ(TypeMin<int16_t>(kValueInt), 0);
    EXPECT_EQ(TypeMax<int32_t>(kValueUInt), -1);
    // The double kind answers -1 here, not the largest double, so the result is no usable upper
    // limit.
    EXPECT_EQ(TypeMax<double>(kValueDouble), -1.0);
}

// The sign and the whole part do not count: 10.5 and -0.5 both have one decimal. 1e300 is beyond
// every integer type and must still end with 0.
TEST(EditValLogic, DecimalsOfAStep)
{
    struct Case {
        double step;
        int32_t decimals;
    } cases[] = {{1, 0}, {0.5, 1}, {0.25, 2}, {0.001, 3}, {10.5, 1}, {100, 0}, {-0.5, 1}, {1e300, 0}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CountDecimals(c.step), c.decimals) << c.step;
}

TEST(EditValLogic, FilterKeepsDigitsALeadingMinusAndPoints)
{
    // A minus stays if nothing has been kept before it: "x-5" gives "-5" since the x is dropped,
    // while "1-2" loses it. Some literals are split because a digit after a hex escape would
    // become part of that escape.
    struct Case {
        const char* raw;
        const char* kept;
    } cases[] = {
        {"a1b2", "12"},      {"-12", "-12"},     {"1-2", "12"},  {"x-5", "-5"},  {"12.7", "12.7"},
        {"\x82\x50" "3", "3"},  // a full-width digit typed as text is dropped
        {"\xB1" "4", "4"},      // single-byte katakana
        {"\x82", ""},           // a stray lead byte
        {"abc", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterNumberText(c.raw), c.kept) << c.raw;
    // Long input is cut to 1023 characters.
    EXPECT_EQ(FilterNumberText(std::string(2000, '7')).size(), 1023u);
}

template <typename T>
struct ReadCase {
    const char* text;
    // An empty text falls back on this value; it does not limit a number that was read.
    T minimum;
    T value;
    bool noNumber;
    // The text the field should go on showing, empty if the value alone is enough.
    const char* kept;
};

// Callers name T themselves, because a braced list gives the compiler nothing to deduce it from.
template <typename T>
void CheckReadings(const std::vector<ReadCase<T>>& cases, int32_t decimals)
{
    for (const ReadCase<T>& c : cases) {
        EditReading<T> reading = ReadEditText<T>(c.text, c.minimum, decimals);
        EXPECT_EQ(reading.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(reading.noNumber, c.noNumber) << '"' << c.text << '"';
        EXPECT_EQ(reading.kept, c.kept) << '"' << c.text << '"';
    }
}

TEST(EditValLogic, ReadingIntegers)
{
    // A lone minus counts as a number of value 0, even with a minimum of 1. Without digits or a
    // minus the result is the minimum or 0, whichever is larger: 5 gives 5, -10 gives 0. "-00" is
    // kept as "-0", but "-05" is a finished -5 and keeps nothing.
    CheckReadings<int32_t>(
        {
            {"007", 0, 7, false, ""},
            {"-", 1, 0, false, "-"},
            {"-0", 0, 0, false, "-0"},
            {"-00", 0, 0, false, "-0"},
            {"-.", 0, 0, false, "-0"},
            {"-0.5", 0, 0, false, "-0"},
            {"-05", 0, -5, false, ""},
            {"12.7", 0, 12, false, ""},
            {"", 5, 5, true, ""},
            {"", -10, 0, true, ""},
            {"abc", 3, 3, true, ""},
            {"99999999999", 0, INT32_MAX, false, ""},  // beyond 32 bits: saturated
            {"-99999999999999999999999", 0, INT32_MIN, false, ""},
        },
        0);
    // Values outside the type stop at its limits. Keeping the low 16 bits would turn 99999 into
    // -31073.
    CheckReadings<int16_t>({{"99999", 0, 32767, false, ""}, {"-40000", 0, -32768, false, ""}}, 0);
    CheckReadings<uint8_t>({{"300", 0, 255, false, ""}, {"-5", 0, 0, false, ""}, {"-", 0, 0, false, "-"}}, 0);
    CheckReadings<int8_t>({{"-128", 0, -128, false, ""}, {"200", 0, 127, false, ""}}, 0);
}

TEST(EditValLogic, ReadingReals)
{
    // The value is rounded to two decimals while the typed text is kept in full. A second point
    // ends the number, so "1.2.3" reads as 1.2.
    CheckReadings<double>(
        {
            {"1.237", 0, 1.24, false, "1.237"},
            {"12.5", 0, 12.5, false, "12.5"},
            {"-", 0, 0, false, "-"},
            {"1.2.3", 0, 1.2, false, "1.2.3"},
            {"", 0.5, 0.5, true, ""},
        },
        2);
}

TEST(EditValLogic, ShownText)
{
    // The range is applied here, not while reading: 1000 is shown as 999. With no number in the
    // field nothing is written, not even when forced.
    struct Case {
        int32_t value, minimum, maximum;
        bool noNumber, force;
        const char* kept;
        const char* shown;  // null: nothing written
    } cases[] = {
        {7, 0, 10, false, false, "", "7"},
        {1000, 1, 999, false, false, "", "999"},
        {0, 1, 999, false, true, "-", "-"},  // kept text wins for integers
        {-5, -10, 10, false, false, "", "-5"},
        {3, 0, 10, true, true, "", nullptr},
    };
    for (const Case& c : cases) {
        auto text = EditTextFor<int32_t>(c.value, c.minimum, c.maximum, c.noNumber, c.force, 0, c.kept);
        if (!c.shown)
            EXPECT_FALSE(text.has_value()) << c.value;
        else
            EXPECT_EQ(text.value_or("<none>"), c.shown) << c.value;
    }
    // An unforced real keeps the typed digits; forcing, as in the next line, rewrites them with
    // the given number of decimals.
    EXPECT_EQ(EditTextFor<double>(1.24, 0, 10, false, false, 2, "1.237"), "1.237");
    EXPECT_EQ(EditTextFor<double>(1.24, 0, 10, false, true, 2, "1.237"), "1.24");
    // A value beyond the maximum is rewritten even without force.
    EXPECT_EQ(EditTextFor<double>(12.0, 0, 10, false, false, 2, "12"), "10.00");
    EXPECT_FALSE(EditTextFor<double>(1.0, 0, 10, false, false, 2, "").has_value());
}

// While the user types, a number keeps its digits until no further digit could bring it
// into the range: 5 on the way to 50 with a minimum of 20 stays 5.
TEST(EditValLogic, ShownTextWhileTyping)
{
    struct Case {
        int32_t value, minimum, maximum;
        const char* shown;
    } cases[] = {
        {5, 20, 200, "5"},       // below the minimum: more digits may follow
        {0, 15, 150, "0"},
        {250, 20, 200, "200"},   // above the maximum: no digit brings it back
        {3, -10, -5, "-5"},      // a positive number over a negative range
        {-1, -10, -5, "-1"},     // -1 may become -10
        {-50, -10, -5, "-10"},   // below the minimum of a negative number
        {-3, 0, 10, "0"},        // no digit brings a negative number up to 0
        {7, 0, 10, "7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditTextFor<int32_t>(c.value, c.minimum, c.maximum, false, false, 0, "", true).value_or("<none>"),
                  c.shown)
            << c.value << " in " << c.minimum << ".." << c.maximum;
    // 0 is below the minimum, but "0." can still grow to 0.5 and stays.
    EXPECT_EQ(EditTextFor<double>(0.0, 0.5, 10, false, false, 2, "0.", true), "0.");
    EXPECT_EQ(EditTextFor<double>(12.0, 0.5, 10, false, false, 2, "12", true), "10.00");
    // More digits would only move -0.5 further below -0.25, so the limit is shown at once.
    EXPECT_EQ(EditTextFor<double>(-0.5, -0.25, 10, false, false, 2, "-0.5", true), "-0.25");
    EXPECT_EQ(EditTextFor<double>(-0.1, -5, -1, false, false, 2, "-0.1", true), "-0.1");
}

TEST(EditValLogic, StepsNeverWrap)
{
    // The arguments are value, direction, step size, minimum and maximum. 250 + 10 would wrap to 4
    // in eight bits, and 5 - 10 to 251, so the sum must be limited before it is narrowed.
    EXPECT_EQ(StepValue<uint8_t>(250, 1, 10, 0, 255), 255);
    EXPECT_EQ(StepValue<uint8_t>(5, -1, 10, 0, 255), 0);
    EXPECT_EQ(StepValue<int8_t>(120, 1, 100, -128, 127), 127);
    // Even the sum does not fit in 32 bits here and needs a wider type.
    EXPECT_EQ(StepValue<int32_t>(INT32_MAX, 1, 1, INT32_MIN, INT32_MAX), INT32_MAX);
    EXPECT_DOUBLE_EQ(StepValue<double>(1.0, -1, 0.25, 0, 10), 0.75);
}

TEST(EditValLogic, TypedCharactersAndFullWidthInput)
{
    // The codes listed up to the apostrophe (0x27) pass in both modes, which lets backspace (8)
    // through, while the bracket after it is refused. The point is the one character that depends
    // on the mode.
    struct Case {
        uint32_t code;
        bool integer, real;
    } cases[] = {{'5', true, true}, {'-', true, true}, {'.', false, true}, {'a', false, false},
                 {8, true, true},   {' ', true, true}, {'\'', true, true}, {'(', false, false},
                 {0x22, true, true}, {0x3042, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(AcceptsEditChar(c.code, false), c.integer) << c.code;
        EXPECT_EQ(AcceptsEditChar(c.code, true), c.real) << c.code;
    }
    // １２．５ and ０－ in Shift-JIS, with a kana that is dropped.
    EXPECT_EQ(FullWidthToAscii("\x82\x50\x82\x51\x81\x44\x82\x54"), "12.5");
    // The ordinary 7 is dropped together with the kana: characters that are not full-width digits
    // or signs do not come through.
    EXPECT_EQ(FullWidthToAscii("\x82\x4F\x81\x7C\x82\xA0" "7"), "0-");
}

}  // namespace
