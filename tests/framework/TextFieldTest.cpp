/*
 * Checks the text field's rules by value: each change goes in as the text before, the text and
 * selection after typing, and the limits, and the corrected text and selection come back.
 * Selection positions are byte offsets, so an inserted "\r\n" moves a caret behind it by two.
 * Smaller tests cover attaching, character counting and searching.
 */
#include "framework/TextField.h"

#include <gtest/gtest.h>

namespace {

// Width and count of 0 switch the checks off. With `doubleByte` set, the width counts characters,
// so a line of 3 can hold 6 bytes.
TextFieldLimits Limits(int lineWidth, int lineCount, bool doubleByte = false)
{
    TextFieldLimits limits;
    limits.lineWidth = lineWidth;
    limits.lineCount = lineCount;
    limits.doubleByte = doubleByte;
    return limits;
}

struct Case {
    const char* what;
    // A refused change falls back to this text.
    std::string previous;
    TextFieldState typed;
    TextFieldLimits limits;
    // Decides between refusing and wrapping: at width 5, joining "abcde" and "fg" is undone when
    // true, but when false wraps again and moves the caret from 5 to 7.
    bool backspace;
    TextFieldState expected;
};

}  // namespace

TEST(TextField, ChangeCheckWrapsRefusesAndJoins)
{
    const Case cases[] = {
        {"eleventh character moves to a new line with the caret", "abcdefghij", {"abcdefghijk", 11, 11},
         Limits(10, 32), false, {"abcdefghij\r\nk", 13, 13}},
        {"a third line is undone, caret limited to the text", "ab\r\ncd", {"ab\r\ncd\r\n", 8, 8}, Limits(10, 2),
         false, {"ab\r\ncd", 6, 6}},
        {"backspace joining onto a full line is refused", "abcde\r\nfg", {"abcdefg", 5, 5}, Limits(5, 32), true,
         {"abcde\r\nfg", 5, 5}},
        {"backspace join onto a shorter line wraps again", "abcd\r\nfg", {"abcdfg", 4, 4}, Limits(5, 32), true,
         {"abcdf\r\ng", 4, 4}},
        {"without backspace held the same change just wraps", "abcde\r\nfg", {"abcdefg", 5, 5}, Limits(5, 32),
         false, {"abcde\r\nfg", 7, 7}},
        {"insert at a line start pushes its last character down", "abcde\r\nxy", {"Zabcde\r\nxy", 1, 1},
         Limits(5, 32), false, {"Zabcd\r\nexy", 1, 1}},
        {"double-byte characters count once", "\x82\xA0\x82\xA2\x82\xA4", {"\x82\xA0\x82\xA2\x82\xA4\x82\xA6", 8, 8},
         Limits(3, 32, true), false, {"\x82\xA0\x82\xA2\x82\xA4\r\n\x82\xA6", 10, 10}},
        {"a caret on a line feed moves past it", "ab", {"ab\r\ncd", 3, 3}, Limits(10, 5), false, {"ab\r\ncd", 4, 4}},
        {"no limits, nothing checked", "x", {"xy\r\nz", 9, 9}, Limits(0, 0), false, {"xy\r\nz", 9, 9}},
    };
    for (const Case& c : cases) {
        TextFieldState got = CheckTextChange(c.previous, c.typed, c.limits, c.backspace, false);
        EXPECT_EQ(got.text, c.expected.text) << c.what;
        EXPECT_EQ(got.selStart, c.expected.selStart) << c.what;
        EXPECT_EQ(got.selEnd, c.expected.selEnd) << c.what;
    }
}

TEST(TextField, AttachingWithTooManyLinesCutsThePreviousText)
{
    TextFieldState text{"a\r\nb\r\nc\r\nd", 0, 0};
    // Four lines exceed the limit of two, so the result comes from the previous text, cut from
    // twelve characters to one line's four.
    TextFieldState got = CheckTextChange("abcdefghijkl", text, Limits(4, 2), false, true);
    EXPECT_EQ(got.text, "abcd");
}

TEST(TextField, CountsCharactersAndFindsFromAPosition)
{
    // Two double-byte characters and one line break make 3, though they take six bytes.
    EXPECT_EQ(CountChars("\x82\xA0\x82\xA2\r\n"), 3);
    EXPECT_EQ(CountChars("a\x82"), 2);  // a lone lead byte counts as a byte
    // The explicit length keeps the zero byte and the "abc" after it; without it the string would
    // end at six bytes.
    std::string text("abcabc\0abc", 10);
    EXPECT_EQ(FindFrom(text, "bc", 0), 1);
    EXPECT_EQ(FindFrom(text, "bc", 2), 4);
    EXPECT_EQ(FindFrom(text, "bc", 5), -1);  // the part after the zero byte is not searched
    EXPECT_EQ(FindFrom(text, "", 3), 3);
    EXPECT_EQ(FindFrom(text, "a", -1), -1);
    EXPECT_EQ(FindFrom(text, "a", 7), -1);
    EXPECT_TRUE(IsDoubleByteChar("\x82\xA0"));
    EXPECT_FALSE(IsDoubleByteChar("\x82"));
}
