/*
 * Checks the stack of menu cursor levels, the counter that steps through animation tables, and the
 * stepping of a point towards a target. The calls in each test build on the state left by those
 * before them, so their order matters.
 */
#include "framework/MenuCursor.h"

#include <gtest/gtest.h>

namespace {

TEST(MenuCursorTest, PushCopiesOrClearsAndPopRestores)
{
    cMenuCursor cursor;
    cursor.Current().v[0] = 3;
    cursor.Push(1);
    EXPECT_EQ(cursor.Current().v[0], 3);
    ASSERT_NE(cursor.Previous(), nullptr);
    cursor.Current().v[0] = 7;
    cursor.Pop(2);
    EXPECT_EQ(cursor.Current().v[0], 7);
    EXPECT_EQ(cursor.Previous(), nullptr);
    cursor.Push(0);
    EXPECT_EQ(cursor.Current().v[0], 0);
    cursor.Pop(1);
    EXPECT_EQ(cursor.Current().v[0], 7);
    cursor.Pop(0); // a single level: nothing happens
    EXPECT_EQ(cursor.Current().v[0], 7);
    cursor.Push(0);
    cursor.Pop(0);
    EXPECT_EQ(cursor.Current().v[0], 0);
}

TEST(AnimeCounterTest, LoopHoldSwitchAndLock)
{
    cAnimeCounter::Table table(3);
    table[0] = {{5, 2, 0}, {-2, 0, 0}};
    table[1] = {{8, 1, 0}, {9, 1, 1}, {-1, 0, 0}};
    table[2] = {{4, 1, 0}, {-3, 1, 0}};
    cAnimeCounter anime;
    EXPECT_EQ(anime.Advance(), 0); // empty table
    anime.SetTable(table);
    EXPECT_EQ(anime.Advance(), 5);
    EXPECT_EQ(anime.Advance(), 5); // loops back to step 0
    EXPECT_EQ(anime.Step(), 0);

    ASSERT_EQ(anime.SetAnime(1, 0), 1);
    // A step of length 1 ends on the first call, which returns the next step's 9, not 8.
    EXPECT_EQ(anime.Advance(), 9);
    EXPECT_EQ(anime.SetAnime(0, 0), 0); // locked step
    EXPECT_EQ(anime.Advance(), 9);      // holds its last real step
    EXPECT_EQ(anime.Advance(), 9);
    // The second argument 1 overrides the lock. {4, 1, 0} ends at once and {-3, 1, 0} leads to
    // animation 1.
    ASSERT_EQ(anime.SetAnime(2, 1), 1);
    EXPECT_EQ(anime.Advance(), 8); // switched to animation 1
    EXPECT_EQ(anime.Anime(), 1);
}

TEST(StepTowardTest, MovesAlongTheMajorAxis)
{
    double x = 0.0, y = 0.0;
    EXPECT_TRUE(StepToward(x, y, 3, 0, 10));
    EXPECT_DOUBLE_EQ(x, 3.0);
    EXPECT_DOUBLE_EQ(y, 0.0);

    x = 0.0;
    y = 0.0;
    EXPECT_FALSE(StepToward(x, y, -2, 40, 10)); // ten steps are not enough
    EXPECT_DOUBLE_EQ(y, 10.0);
    // From y = 10, three calls of ten steps reach 40; || stops at the first that arrives.
    EXPECT_TRUE(StepToward(x, y, -2, 40, 10) || StepToward(x, y, -2, 40, 10) || StepToward(x, y, -2, 40, 10));
    EXPECT_EQ(static_cast<int>(x), -2);
}

} // namespace
