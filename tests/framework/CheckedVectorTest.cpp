/*
 * Checks that out-of-range access to the list containers is survivable: a bad index writes a line
 * to the report log, asks for a close through a hook and still yields a usable element. The
 * fixture gives each test its own log file and counts close requests, so tests compare the exact
 * log text and the count. Assignment, filling, shifting and the length limit of formatted text are
 * covered too.
 */
#include "framework/CheckedVector.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

struct Elem16 {
    int32_t a = 0, b = 0, c = 0, d = 0;
};
// The expected log lines print the element size, so a change here breaks their "16".
static_assert(sizeof(Elem16) == 16);

class CheckedVectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CreateReportLog((dir.Path() + "/Report.txt").c_str()), 1);
        SetFatalCloseHook([this] { ++closeRequests; });
    }
    // The hook captures this fixture, so it must be cleared before the fixture is destroyed.
    void TearDown() override { SetFatalCloseHook(nullptr); }
    std::string Log() const
    {
        auto bytes = ReadBytes(dir.Path() + "/Report.txt");
        return std::string(bytes.begin(), bytes.end());
    }
    TempDir dir;
    int closeRequests = 0;
};

TEST_F(CheckedVectorTest, BadPositionsAreReportedAndYieldElementZero)
{
    CheckedVector<Elem16> list(3);
    list[0].a = 11;
    Elem16& e = list.CheckedAt(3);
    EXPECT_EQ(&e, &list[0]);
    EXPECT_EQ(Log(), "err V[3] ( 3 , 16 )\n");
    EXPECT_EQ(closeRequests, 1);

    list.CheckedAt(-1);
    // The log accumulates, so the first report is still expected ahead of the second.
    EXPECT_EQ(Log(), "err V[3] ( 3 , 16 )\nerr V[-1] ( 3 , 16 )\n");
    EXPECT_EQ(&list.CheckedAt(2), &list[2]);
    EXPECT_EQ(closeRequests, 2);
}

TEST_F(CheckedVectorTest, EmptyListYieldsADefaultElementOutsideTheList)
{
    CheckedVector<int32_t> list;
    int32_t& e = list.CheckedAt(0);
    e = 5; // writable, and not inside the (empty) list
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Log(), "err V[0] ( 0 , 4 )\n");
    EXPECT_EQ(closeRequests, 1);
}

TEST_F(CheckedVectorTest, LinkedListGuardReturnsTheSameStaticElement)
{
    std::list<Elem16> list(2);
    Elem16& first = CheckedListAt(list, 5);
    Elem16& second = CheckedListAt(list, 7);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Log(), "err L[5] ( 2 , 16 )\nerr L[7] ( 2 , 16 )\n");
    EXPECT_EQ(&CheckedListAt(list, 1), &list.back());
}

TEST_F(CheckedVectorTest, AssignmentFillAndShiftUp)
{
    CheckedVector<int> five{1, 2, 3, 4, 5};
    CheckedVector<int> two{7, 8};
    CheckedVector<int> target = five;
    target = two;
    EXPECT_EQ(target, two);
    target = five;
    EXPECT_EQ(target, five);
    target.Fill(9);
    EXPECT_EQ(target, (CheckedVector<int>{9, 9, 9, 9, 9}));
    // Writes 0 at index 1 and moves 2, 3, 4 up one place; the last element, 5, drops out and the
    // size stays five.
    five.ShiftUp(1, 0);
    EXPECT_EQ(five, (CheckedVector<int>{1, 0, 2, 3, 4}));
    EXPECT_EQ(closeRequests, 0);
}

TEST(FormatStringTest, FormatsAndCutsAt5119Bytes)
{
    EXPECT_EQ(FormatString("err V[%d] ( %d , %d )", 1, 2, 3), "err V[1] ( 2 , 3 )");
    std::string big(6000, 'x');
    EXPECT_EQ(FormatString("%s", big.c_str()).size(), 5119u);
}

} // namespace
