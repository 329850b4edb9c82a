/*
 * Checks how key bits move a menu cursor over a grid or a scrolling list, and how an animation
 * counter walks its step tables. The cursor tests set the position slots v[0] and v[1], make one
 * move, then read back those slots and the draw position the move leaves in v[2] and v[3]. The
 * animation tests build a table first, since selecting and advancing work on the animations built
 * from it.
 */
#include "framework/MenuCursor.h"

#include <gtest/gtest.h>

namespace {

constexpr uint16_t L = cMenuCursor::KeyLeft, R = cMenuCursor::KeyRight, U = cMenuCursor::KeyUp,
                   D = cMenuCursor::KeyDown;

// Each axis is resolved on its own, so one call can move both: D | R from (1, 0) ends at (2, 1).
// Opposite keys on one axis do not cancel; one of them wins.
TEST(MenuCursorGridTest, MovesWrapsAndSetsTheDrawPosition)
{
    struct Case {
        int32_t column, row;
        uint16_t keys;
        int32_t wantColumn, wantRow;
    };
    // A 3 x 2 grid.
    const Case cases[] = {
        {2, 0, R, 0, 0},     // right wraps to column 0
        {0, 0, U, 0, 1},     // up wraps to the last row
        {0, 1, D, 0, 0},     // down wraps to row 0
        {0, 1, L, 2, 1},     // left wraps to the last column
        {1, 0, L | R, 0, 0}, // left wins over right
        {1, 1, U | D, 1, 0}, // up wins over down
        {1, 0, D | R, 2, 1},
        {1, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        cMenuCursor cursor;
        cursor.Current().v[0] = c.column;
        cursor.Current().v[1] = c.row;
        cursor.MoveGrid(c.keys, 100, 50, 20, 16, 3, 2);
        EXPECT_EQ(cursor.Current().v[0], c.wantColumn) << c.column << "," << c.row << " keys " << c.keys;
        EXPECT_EQ(cursor.Current().v[1], c.wantRow) << c.column << "," << c.row << " keys " << c.keys;
        // The draw position follows the cell after the move, origin plus cell times spacing:
        // column 2 gives 100 + 2 * 20 = 140. It is written even when no key is down.
        EXPECT_EQ(cursor.Current().v[2], 100 + c.wantColumn * 20);
        EXPECT_EQ(cursor.Current().v[3], 50 + c.wantRow * 16);
    }
}

// A negative column or row count makes the call return before it touches anything, so the draw
// position stays at its initial 0 instead of becoming 10 or 15.
TEST(MenuCursorGridTest, NegativeSizeDoesNothing)
{
    cMenuCursor cursor;
    cursor.Current().v[0] = 1;
    cursor.MoveGrid(R, 10, 10, 5, 5, -1, 2);
    cursor.MoveGrid(D, 10, 10, 5, 5, 2, -1);
    EXPECT_EQ(cursor.Current().v[0], 1);
    EXPECT_EQ(cursor.Current().v[1], 0);
    EXPECT_EQ(cursor.Current().v[2], 0);
    EXPECT_EQ(cursor.Current().v[3], 0);
}

// Unlike the grid, the list clamps at both ends. The index is absolute, and first, the entry at
// the top of the view, is passed by reference and scrolls along with it.
TEST(MenuCursorListTest, ScrollsPagesAndClamps)
{
    struct Case {
        const char* what;
        int32_t index, first, visible, count;
        uint16_t keys;
        int paging;
        int32_t wantIndex, wantFirst;
    };
    // A page is visible - 1 entries, so one entry stays in view: with 4 visible, index 1 and first
    // 0 become 4 and 3. The largest first is count - visible, here 10 - 4 = 6, which is why 5 + 3
    // ends at 6. For a list shorter than its view that difference is negative and first stays 0.
    const Case cases[] = {
        {"down inside the view", 1, 0, 4, 10, D, 0, 2, 0},
        {"down at the last visible scrolls", 3, 0, 4, 10, D, 0, 4, 1},
        {"up at the first visible scrolls", 4, 4, 4, 10, U, 0, 3, 3},
        {"up at the top stays", 0, 0, 4, 10, U, 0, 0, 0},
        {"down at the end stays", 9, 6, 4, 10, D, 0, 9, 6},
        {"page right from the top", 1, 0, 4, 10, R, 1, 4, 3},
        {"page right on the last page goes to the end", 7, 6, 4, 10, R, 1, 9, 6},
        {"page right at the end stays", 9, 6, 4, 10, R, 1, 9, 6},
        {"page right clamps first", 6, 5, 4, 10, R, 1, 9, 6},
        {"page left on the first page goes to the top", 2, 0, 4, 10, L, 1, 0, 0},
        {"page left", 8, 6, 4, 10, L, 1, 5, 3},
        {"page left clamps", 2, 1, 4, 10, L, 1, 0, 0},
        {"paging off ignores right", 2, 0, 4, 10, R, 0, 2, 0},
        {"short list keeps first 0", 2, 0, 5, 3, D, 0, 2, 0},
        {"short list up at the top", 0, 0, 5, 3, U, 0, 0, 0},
        {"short list paging right", 0, 0, 5, 3, R, 1, 2, 0},
    };
    for (const Case& c : cases) {
        // Up and down step the index in both layouts; the flag only chooses which slot holds the
        // index and which screen axis the entries run along.
        for (int vertical = 0; vertical < 2; ++vertical) {
            cMenuCursor cursor;
            cursor.Current().v[vertical ? 1 : 0] = c.index;
            int32_t first = c.first;
            cursor.MoveList(c.keys, vertical, first, 40, 12, 300, c.visible, c.count, c.paging);
            EXPECT_EQ(cursor.Current().v[vertical ? 1 : 0], c.wantIndex) << c.what;
            EXPECT_EQ(cursor.Current().v[vertical ? 0 : 1], 0) << c.what;
            EXPECT_EQ(first, c.wantFirst) << c.what;
            // The offset counts from the first visible entry, not from the start of the list:
            // index 4 with first 1 is drawn at 40 + 12 * 3 = 76.
            const int32_t along = 40 + 12 * (c.wantIndex - c.wantFirst);
            EXPECT_EQ(cursor.Current().v[2], vertical ? 300 : along) << c.what;
            EXPECT_EQ(cursor.Current().v[3], vertical ? along : 300) << c.what;
        }
    }
}

TEST(AnimeTableTest, BuildsEachAnimationUpToItsEndStep)
{
    // The entry after the end step must never play; walking past the end would show up as frame 7.
    const AnimeStep loop[] = {{0, 5, 0}, {-2, 0, 0}, {7, 7, 7}};
    const AnimeStep locked[] = {{3, 1, 0x101}, {4, 2, 0x200}, {-3, 0, 0}};
    const AnimeStep endOnly[] = {{-1, 0, 0}};
    const AnimeStep* const table[] = {loop, locked, endOnly, nullptr};

    cAnimeCounter anime;
    anime.BuildTable(table);
    EXPECT_EQ(anime.Anime(), 0);
    // {0, 5}, {-2}: two steps, the second restarts the animation.
    for (int frame = 0; frame < 12; ++frame)
        EXPECT_EQ(anime.Advance(), 0);
    // Twelve advances over a step of length 5 pass the end twice, and each time the counter is
    // back on step 0.
    EXPECT_EQ(anime.Step(), 0);

    // The lock keeps its low byte only: 0x101 locks, 0x200 does not.
    ASSERT_EQ(anime.SetAnime(1, 1), 1);
    EXPECT_EQ(anime.GetFrame(), 3);
    EXPECT_EQ(anime.ChangeAnime(0, 0), 0);
    // The locked step lasts one advance, so this moves on to frame 4, whose lock value has a zero
    // low byte. That is why the change refused just above is accepted next.
    EXPECT_EQ(anime.Advance(), 4);
    EXPECT_EQ(anime.ChangeAnime(2, 0), 1);
    EXPECT_EQ(anime.GetFrame(), -1); // an animation of its end step alone

    // A null table changes nothing.
    anime.BuildTable(nullptr);
    EXPECT_EQ(anime.Anime(), 2);
}

TEST(AnimeTableTest, ChangeAnimeKeepsTheRunningAnimation)
{
    const AnimeStep walk[] = {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {-2, 0, 0}};
    const AnimeStep jump[] = {{9, 4, 1}, {-1, 0, 0}};
    const AnimeStep* const table[] = {walk, jump, nullptr};
    cAnimeCounter anime;
    anime.BuildTable(table);
    // Step 0 has length 1, so a single advance reaches step 1. Being off step 0 is what lets the
    // test tell a kept animation from a restarted one.
    anime.Advance();
    ASSERT_EQ(anime.Step(), 1);
    EXPECT_EQ(anime.ChangeAnime(0, 0), 1);
    EXPECT_EQ(anime.Step(), 1); // not restarted, unlike SetAnime
    EXPECT_EQ(anime.ChangeAnime(1, 0), 1);
    EXPECT_EQ(anime.Step(), 0);
    EXPECT_EQ(anime.ChangeAnime(1, 0), 1); // current, even on a locked step
    EXPECT_EQ(anime.ChangeAnime(0, 0), 0); // locked step refuses
    // A nonzero second argument overrides the lock, and the new animation starts from its first
    // step, frame 1.
    EXPECT_EQ(anime.ChangeAnime(0, 1), 1); // unless forced
    EXPECT_EQ(anime.GetFrame(), 1);
}

} // namespace
