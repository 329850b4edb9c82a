/*
 * Checks the JSON reader and writer against each other: accepted texts must come back in compact
 * form, and malformed ones must fail with a reason.
 */
#include "edtext/Json.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonLinesTest, ReadsValuesAndWritesThemBack)
{
    // The escaped pair d83d de00 must join into one four-byte character, and 1e2 is written back
    // as 100.
    const std::pair<const char*, const char*> cases[] = {
        {R"j( {"a" : [1, -2, 3.5, true, null], "b":{}} )j", R"j({"a":[1,-2,3.5,true,null],"b":{}})j"},
        {R"j("\u00e9\ud83d\ude00\n\"")j", "\"\xC3\xA9\xF0\x9F\x98\x80\\n\\\"\""},
        {R"j([])j", "[]"},
        {"-0", "0"},
        {"9223372036854775807", "9223372036854775807"},
        {"1e2", "100"},
    };
    for (const auto& [text, written] : cases) {
        JsonValue value;
        std::string error;
        ASSERT_TRUE(ParseJson(text, value, error)) << text << ": " << error;
        EXPECT_EQ(WriteJson(value), written) << text;
    }
}

TEST(JsonLinesTest, RefusesMalformedTexts)
{
    // The hundred brackets pass the nesting limit before the text runs out.
    const std::string texts[] = {"", "{", "{\"a\" 1}", "[1,]", "01", "1.", "\"\\ud800\"", "\"a", "tru", "{} x",
                                 "\"\x01\"", "1e", std::string(100, '[')};
    for (const std::string& text : texts) {
        JsonValue value;
        std::string error;
        EXPECT_FALSE(ParseJson(text, value, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(JsonLinesTest, IntegersBeyond64BitsAreNotIntegral)
{
    // This is 2 to the power of 64: it parses, but only as a floating-point number.
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson("18446744073709551616", value, error));
    EXPECT_FALSE(value.integral);
    ASSERT_TRUE(ParseJson("-42", value, error));
    EXPECT_TRUE(value.integral);
    EXPECT_EQ(value.integer, -42);
}

} // namespace
