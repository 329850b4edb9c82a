/*
 * Checks the editor's number, text and list helpers against tables of literal results, then checks
 * what happens when a list is asked for a position it does not have. The table tests call plain
 * functions and need no setup. The EditorFaults tests share a fixture that opens a report log in a
 * temporary folder, resets the message box state and installs a hook that counts close requests.
 * They then compare the log text, the boxes shown and that count.
 */
#include "util/EdUtil.h"

#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The width counts digits, not the sign, and the sign stands before the padding: -7 at width 3
// gives "-007" with zeros, and -5 gives "-  5" with blanks. A number longer than the width is not
// cut.
TEST(EdUtil, FormatSignedNumPadsSignsAndBlanks)
{
    struct Case {
        int32_t value, width, keepZeros, plus;
        const char* text;
    } cases[] = {
        {7, 3, 1, 0, "007"},   {7, 3, 0, 0, "  7"},  {-42, 0, 0, 0, "-42"},  {5, 2, 0, 1, "+ 5"},
        {1234, 2, 0, 0, "1234"}, {0, 3, 0, 0, "  0"}, {0, 0, 0, 0, "0"},     {-7, 3, 1, 0, "-007"},
        {0, 0, 0, 1, "+0"},    {-5, 3, 0, 0, "-  5"}, {INT_MIN, 0, 0, 0, "-2147483648"},
        {INT_MAX, 12, 1, 1, "+002147483647"},
    };
    for (const Case& c : cases) {
        // The old text shows that the result replaces the string and is not added to it.
        std::string out = "old";
        FormatSignedNum(out, c.value, c.width, c.keepZeros, c.plus);
        EXPECT_EQ(out, c.text) << c.value << " width " << c.width;
    }
    std::string out;
    // 32768 has no positive 16-bit form, so the digits must come from a wider type. Width 6 then
    // puts one zero before the five digits.
    FormatSignedNum(out, static_cast<int16_t>(-32768), 6, 1, 0);
    EXPECT_EQ(out, "-032768");
    FormatZeroPadded(out, 12, 3);
    EXPECT_EQ(out, "012");
    FormatZeroPadded(out, static_cast<int16_t>(5), 2);
    EXPECT_EQ(out, "05");
    FormatNum(out, -12);
    EXPECT_EQ(out, "-12");
}

TEST(EdUtil, CountDigitsIgnoresTheSign)
{
    struct Case {
        int64_t value;
        int32_t digits;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {-5, 1}, {-123, 3}, {2147483647, 10}, {-2147483648LL, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(CountDigits(static_cast<int32_t>(c.value)), c.digits) << c.value;
    // Read as signed, this value would be -1 and count as one digit, so unsigned values need their
    // own treatment.
    EXPECT_EQ(CountDigits(4294967295u), 10);
    EXPECT_EQ(CountDigits(static_cast<int16_t>(-32768)), 5);
}

TEST(EdUtil, StrMidCutsLikeTheEditorExpects)
{
    // A negative start uses up part of the count: -1 with 3 covers positions -1, 0 and 1, which
    // leaves "ab". A stretch that ends before the text, -10 with 3, gives the whole text instead.
    struct Case {
        int32_t start, count;
        const char* text;
    } cases[] = {{2, -1, "cdef"}, {2, 10, "cdef"}, {-1, 3, "ab"}, {6, 2, ""},
                 {7, 1, ""},      {1, 0, ""},      {0, 3, "abc"}, {-10, 3, "abcdef"}};
    for (const Case& c : cases)
        EXPECT_EQ(StrMid("abcdef", c.start, c.count), c.text) << c.start << "," << c.count;
}

TEST(EdUtil, StringHelpers)
{
    std::string s = "x";
    // A null source clears the target and comes back as null.
    EXPECT_EQ(StrAssign(s, nullptr), nullptr);
    EXPECT_EQ(s, "");
    EXPECT_STREQ(StrAssign(s, "abc"), "abc");
    EXPECT_STREQ(StrPtr(std::string()), "");
    EXPECT_EQ(StrIsEmpty(""), 1);
    EXPECT_EQ(StrNotEmpty("a"), 1);
    EXPECT_EQ(StrEqual("Abc", "abc"), 0);
    EXPECT_EQ(StrEqual("abc", "abc"), 1);

    FormatString(s, "%d-%s", 3, "z");
    EXPECT_EQ(s, "3-z");
    EXPECT_EQ(FormatNewString("%03d", 5), "005");
    // This form appends to its first argument, where FormatString replaces it.
    FormatNewString(s, "+%d", 4);
    EXPECT_EQ(s, "3-z+4");
    // Longer texts are cut to the 5119 bytes of the buffer.
    FormatString(s, "%s", std::string(6000, 'a').c_str());
    EXPECT_EQ(s.size(), 5119u);
}

TEST(EdUtil, AddWrapStepsRoundTheRange)
{
    struct Case {
        int32_t value, step, result;
    } cases[] = {{5, 1, 1}, {1, -1, 5}, {3, 1, 4}, {5, -1, 4}, {INT_MAX, 1, 1}};
    for (const Case& c : cases) {
        int32_t value = c.value;
        // The last row uses INT_MAX as the upper limit, so adding the step first would overflow;
        // the value must still come round to 1.
        EXPECT_EQ(AddWrap(&value, c.step, 1, c.value == INT_MAX ? INT_MAX : 5), c.result);
        EXPECT_EQ(value, c.result);
    }
}

struct Named {
    std::string m_strName;
};

TEST(EdUtil, NumberedNamesSkipEntryZero)
{
    // Four old lines against two new ones show that the list is rebuilt, not overwritten line by
    // line.
    std::vector<std::string> out = {"stale", "stale", "stale", "stale"};
    MakeNumberedNameList(out, std::vector<Named>{{"none"}, {"A"}, {"B"}});
    EXPECT_EQ(out, (std::vector<std::string>{"001 A", "002 B"}));
    MakeEntryNames(out, CheckedVector<Named>(1));
    EXPECT_TRUE(out.empty());
    MakeNumberedNameList(out, std::vector<Named>());  // no entries at all: no lines
    EXPECT_TRUE(out.empty());
}

TEST(EdUtil, SafeDeleteAndZeroRect)
{
    struct Counted {
        explicit Counted(int* n) : n(n) {}
        virtual ~Counted() { ++*n; }
        int* n;
    };
    int deleted = 0;
    Counted* p = new Counted(&deleted);
    EXPECT_EQ(SafeDelete(&p), &p);
    EXPECT_EQ(p, nullptr);
    // The pointer is null by now, so the second call must not run the destructor again.
    SafeDelete(&p);
    EXPECT_EQ(deleted, 1);
    RECT r{1, 2, 3, 4};
    ZeroRect(r);
    EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0);
}

class EditorFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CreateReportLog((dir.Path() + "/Report_Editor.txt").c_str()), 1);
        // The box appears once until this reset, and that state outlives a single test.
        ResetEditorFaultBox();
        // The hook holds the fixture's address, so TearDown has to remove it before the fixture is
        // gone.
        InstallEditorFaultHook([this] { ++closes; });
    }
    void TearDown() override { SetFatalCloseHook(nullptr); }
    std::string Log() const
    {
        auto bytes = ReadBytes(dir.Path() + "/Report_Editor.txt");
        return std::string(bytes.begin(), bytes.end());
    }
    TempDir dir;
    ScriptedMessageBoxes boxes;
    int closes = 0;
};

TEST_F(EditorFaults, BadPositionIsReportedOnceAndTheEditorGoesOn)
{
    struct Elem {
        int32_t a = 0, b = 0;
    };
    CheckedVector<Elem> list(3);
    list[0].a = 9;
    EXPECT_EQ(&list.CheckedAt(-1), &list[0]);
    EXPECT_EQ(list.CheckedAt(3).a, 9);
    // The brackets hold the element count and the element size: three elements of two 32-bit
    // fields, 8 bytes each.
    EXPECT_EQ(Log(), "err V[-1] ( 3 , 8 )\nerr V[3] ( 3 , 8 )\n");
    // Both faults are in the log, but the second one opens no further box.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "err V[-1] ( 3 , 8 )");
    EXPECT_EQ(closes, 0);

    // An empty list gives a default element instead of throwing.
    CheckedVector<Elem> empty;
    EXPECT_EQ(empty.CheckedAt(0).a, 0);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.Fill(Elem{}), 0);
    EXPECT_EQ(list.Fill(Elem{1, 2}), 3);
}

TEST_F(EditorFaults, OtherCloseRequestsStillClose)
{
    RequestFatalClose();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    ReportEditorFault("missing");
    ReportEditorFault("missing again");
    EXPECT_EQ(Log(), "missing\nmissing again\n");
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

}  // namespace
