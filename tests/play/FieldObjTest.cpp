/*
 * Checks the movement and geometry of field objects: clamping, speed limits, gravity, scaling,
 * screen position, overlap and removal at a distance. Each test takes the scene from PlayFixture,
 * changes its scroll values or hit level where needed, and places a fresh object through the
 * Object helper. Most tests run a table of cases chosen one dot to either side of a limit. Far
 * edges belong to the object, so one that is 20 wide at 500 ends at 519.
 */
#include "PlayFixture.h"
#include "play/FieldObj.h"

#include <cmath>

namespace {

class FieldObjTest : public PlayFixture {
protected:
    // An object of hit size `w` x `h` at (x, y).
    cFieldObj Object(double x, double y, int32_t w = 20, int32_t h = 24)
    {
        cFieldObj object;
        // Hot spot 6, 8 and drawing size 32 x 32; the screen rectangle and scaling tests count on
        // these numbers.
        object.Init(1, 1, 0, 1, 5, nullptr, 0, 6, 8, w, h, 32, 32, 0, 0, 0);
        object.m_dX = x;
        object.m_dY = y;
        // Right and bottom are stored, not derived when read, so a new position has to set them
        // too.
        object.m_dRight = x + w - 1;
        object.m_dBottom = y + h - 1;
        return object;
    }
};

// Stage of 40 x 30 cells: x stage area 320 .. 1599, padded space 0 .. 1919;
// y stage area 320 .. 1279, padded space 0 .. 1599.
struct ClampCase {
    // Mode 0 keeps the object in the scroll range, mode 1 in the stage and mode 2 in the padded
    // space.
    int32_t mode;
    double position;
    int32_t limitLow;  // scroll range
    int32_t limitHigh;
    double expected;
    int result;
};

// Result 0 means inside the scroll range, 1 outside it but in the stage, 2 in the border around
// the stage, and 3 moved back from the edge of the padded space. The outermost zone wins: x 300 is
// before the scroll range as well, yet mode 2 gives 2. In modes 0 and 1 a moved object gives 0,
// even if it lands outside the scroll range, as 100 does when moved to 320 with a range from 400.
TEST_F(FieldObjTest, ClampXMovesIntoTheModesRangeAndTellsWhereItWas)
{
    const ClampCase cases[] = {
        {0, 300.0, 320, 1600, 320.0, 0},   // before the scroll range
        {0, 1590.0, 320, 1600, 1580.0, 0}, // right edge beyond it
        {0, 1580.0, 320, 1600, 1580.0, 0}, // right edge 1599 is inside
        {1, 100.0, 400, 1600, 320.0, 0},   // below the stage start: moved, result 0
        {1, 1590.0, 320, 1600, 1580.0, 0},
        {1, 350.0, 400, 1600, 350.0, 1},   // inside the stage, before the scroll range
        {1, 981.0, 320, 1000, 981.0, 1},   // right edge 1000 equals the upper limit
        {1, 980.0, 320, 1000, 980.0, 0},
        {2, -0.5, 320, 1600, 0.0, 3},
        {2, 0.0, 320, 1600, 0.0, 2},       // on the padded space's edge: no change
        {2, 1905.0, 320, 1600, 1900.0, 3},
        {2, 300.0, 320, 1600, 300.0, 2},   // in the border
        {2, 1590.0, 320, 1600, 1590.0, 2},
        {2, 350.0, 400, 1600, 350.0, 1},
        {2, 500.0, 320, 1600, 500.0, 0},
        {7, -50.0, 320, 1600, -50.0, 0},   // unknown mode
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " x " << c.position);
        scene.m_ScrollX.m_nLower = c.limitLow;
        scene.m_ScrollX.m_nUpper = c.limitHigh;
        cFieldObj object = Object(c.position, 400.0);
        EXPECT_EQ(object.ClampX(c.mode), c.result);
        EXPECT_EQ(object.m_dX, c.expected);
        EXPECT_EQ(object.m_dRight, c.expected + 19);
        // Cells are 32 dots wide and are refreshed even if nothing moved. The shift rounds down,
        // so -50 gives cell -2, where a division would give -1.
        EXPECT_EQ(object.m_nCellL, static_cast<int32_t>(c.expected) >> 5);
        EXPECT_EQ(object.m_nCellR, static_cast<int32_t>(c.expected + 19) >> 5);
    }
}

// The top edge uses the codes of ClampX, but the bottom has its own: 4 past the scroll range, 5
// past the stage end, 6 moved back from the padded space. The farther limit wins: at y 1270 the
// bottom 1293 is past both the scroll range and the stage, and the result is 5.
TEST_F(FieldObjTest, ClampYHasItsOwnCodesForTheFarEdges)
{
    const ClampCase cases[] = {
        {1, 100.0, 320, 1280, 320.0, 0},
        {1, 350.0, 400, 1280, 350.0, 1},
        {1, 900.0, 320, 920, 900.0, 4},    // bottom 923 beyond the upper limit
        {2, -3.0, 320, 1280, 0.0, 3},
        {2, 1590.0, 320, 1280, 1576.0, 6}, // bottom beyond the padded space
        {2, 200.0, 320, 1280, 200.0, 2},
        {2, 1270.0, 320, 1280, 1270.0, 5}, // bottom beyond the stage end
        {2, 900.0, 320, 920, 900.0, 4},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " y " << c.position);
        scene.m_ScrollY.m_nLower = c.limitLow;
        scene.m_ScrollY.m_nUpper = c.limitHigh;
        cFieldObj object = Object(500.0, c.position);
        EXPECT_EQ(object.ClampY(c.mode), c.result);
        EXPECT_EQ(object.m_dY, c.expected);
        EXPECT_EQ(object.m_dBottom, c.expected + 23);
        EXPECT_EQ(object.m_nCellT, static_cast<int32_t>(c.expected) >> 5);
        EXPECT_EQ(object.m_nCellB, static_cast<int32_t>(c.expected + 23) >> 5);
    }
}

TEST_F(FieldObjTest, MovesLimitTheDisplacementToTheSpeedLimitFirst)
{
    struct Case {
        int32_t hitLevel;
        double speed;
        double moved;
    };
    const Case cases[] = {
        {1, 100.0, 6.0},        // 6 dots per step
        {4, 100.0, 6.0},        // 24 per frame over 4 steps
        {14, 100.0, 15.0},      // 60 per frame over 4 steps
        {14, -100.0, -15.0},
        {1, 2.5, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hitLevel);
        // The hit level decides the number of steps per frame, and so how far one step may go.
        SetHitLevel(c.hitLevel);
        cFieldObj object = Object(500.0, 500.0);
        // Each axis is limited by itself, so a diagonal move may cover the full 6 dots both ways.
        object.m_dVx = c.speed;
        object.m_dVy = c.speed;
        EXPECT_EQ(object.ApplySpeedX(kClampWholeStage), 0);
        EXPECT_EQ(object.ApplySpeedY(kClampWholeStage), 0);
        EXPECT_DOUBLE_EQ(object.m_dX, 500.0 + c.moved);
        EXPECT_DOUBLE_EQ(object.m_dY, 500.0 + c.moved);
        // The stored speed is cut as well, not just this one move.
        EXPECT_DOUBLE_EQ(object.m_dVx, c.moved);
    }
}

TEST_F(FieldObjTest, MovesReportOnlyTheEdgeCodesOfTheirAxis)
{
    // 3 - 5 and 5 - 6 both fall below 0, so each axis is moved back to 0 and gives 3.
    cFieldObj object = Object(3.0, 5.0);
    object.m_dVx = -5.0;
    object.m_dVy = -6.0;
    EXPECT_EQ(object.ApplySpeedX(kClampWholeStage), 3);
    EXPECT_EQ(object.ApplySpeedY(kClampWholeStage), 3);
    EXPECT_EQ(object.m_dX, 0.0);
    object = Object(500.0, 1570.0);  // bottom 1593 + 6 passes the stage end only
    object.m_dVy = 6.0;
    EXPECT_EQ(object.ApplySpeedY(kClampWholeStage), 5);
    // The bottom would reach 1598 + 6 = 1604, past the last padded dot 1599, so this time the
    // object is moved back.
    object = Object(500.0, 1575.0);
    object.m_dVy = 6.0;
    EXPECT_EQ(object.ApplySpeedY(kClampWholeStage), 6);
}

TEST_F(FieldObjTest, GravityAndBraking)
{
    SetHitLevel(2);  // gravity 0.5 / 4 per step
    cFieldObj object = Object(500.0, 500.0);
    object.ApplyGravity();
    EXPECT_DOUBLE_EQ(object.m_dVy, 0.125);
    // Mode 1 switches gravity off, so the second call must leave the speed at 0.125.
    object.SetMotionMode(1);
    object.ApplyGravity();
    EXPECT_DOUBLE_EQ(object.m_dVy, 0.125);

    struct Case {
        double speed;
        double brake;
        int32_t on;
        double expected;
    };
    // Braking works toward 0 from either side and stops there: 0.3 with a brake of 0.5 gives 0,
    // not -0.2. With the switch at 0 the speed is left alone.
    const Case cases[] = {
        {0.3, 0.5, 1, 0.0}, {-0.3, 0.5, 1, 0.0}, {1.0, 0.25, 1, 0.75},
        {-1.0, 0.25, 1, -0.75}, {0.0, 0.5, 1, 0.0}, {1.0, 0.25, 0, 1.0},
    };
    for (const Case& c : cases) {
        object.m_dBrake = c.brake;
        double speed = c.speed;
        // The speed is changed in place through the argument, while the brake comes from the
        // object.
        object.Decelerate(speed, c.on);
        EXPECT_DOUBLE_EQ(speed, c.expected) << c.speed << " " << c.brake;
    }
}

TEST_F(FieldObjTest, MotionModesSetGravityAndBlockContact)
{
    cFieldObj object = Object(500.0, 500.0);
    const struct {
        int32_t mode;
        int32_t noGravity;
        uint8_t blockHit;
    } cases[] = {{0, 0, 1}, {1, 1, 0}, {2, 1, 1}, {3, 1, 2}, {4, 1, 2}, {-1, 1, 2}};
    for (const auto& c : cases) {
        // The same object goes through all the modes, so each call has to overwrite what the
        // previous one set.
        object.SetMotionMode(c.mode);
        EXPECT_EQ(object.m_bNoGravity, c.noGravity) << c.mode;
        EXPECT_EQ(object.m_cBlockHit, c.blockHit) << c.mode;
    }
}

TEST_F(FieldObjTest, SizeFactorScalesFromTheBaseAndKeepsTheCentre)
{
    cFieldObj object = Object(500.0, 500.0);
    object.SetSizeFactor(1, 1);
    EXPECT_EQ(object.m_nHitW, 20);
    EXPECT_EQ(object.m_dX, 500.0);

    // The width grows by 20, so the left edge moves 10 to the left and the centre stays at 510.
    // Hot spot and drawing size double along with the hit size.
    object.SetSizeFactor(2, 1);
    EXPECT_EQ(object.m_nHitW, 40);
    EXPECT_EQ(object.m_nHitH, 48);
    EXPECT_EQ(object.m_nHotX, 12);
    EXPECT_EQ(object.m_nDrawH, 64);
    EXPECT_EQ(object.m_dX, 490.0);
    EXPECT_EQ(object.m_dRight, 529.0);

    // The first argument is the factor: 3 * 20 = 60, and 30 to the left of the centre 510 is 480.
    // Scaling the current 40 would give 120.
    object.SetSizeFactor(3, 2);  // from the base again, not from the current size
    EXPECT_EQ(object.m_nHitW, 60);
    EXPECT_EQ(object.m_dX, 480.0);
}

TEST_F(FieldObjTest, ScreenRectangleTruncatesTowardZero)
{
    scene.m_ScrollX.m_dPos = 400.7;
    scene.m_ScrollY.m_dPos = 320.0;
    cFieldObj object = Object(410.5, 330.9);
    // The scroll position is cut to 400 before it is subtracted. With 400.7 the left edge would be
    // 3.8 and end up at 3, not 4. Right and bottom follow from the drawing size: 4 + 32 - 1 = 35.
    object.UpdateScreenRect();
    EXPECT_EQ(object.m_nScrLeft, 4);   // (410.5 - 6) - 400
    EXPECT_EQ(object.m_nScrRight, 35);
    EXPECT_EQ(object.m_nScrTop, 2);    // (330.9 - 8) - 320
    EXPECT_EQ(object.m_nScrBottom, 33);

    object = Object(402.0, 330.0);
    object.UpdateScreenRect();
    EXPECT_EQ(object.m_nScrLeft, -4);  // -4 exactly
    object.m_dX = 405.5;
    object.UpdateScreenRect();
    EXPECT_EQ(object.m_nScrLeft, -0);  // -0.5 truncates to 0
}

TEST_F(FieldObjTest, ViewAndStageTests)
{
    // View: x 320 .. 959, y 320 .. 799.
    struct Case {
        // Being on screen needs only one shared dot, while being inside an area needs the whole
        // object: at x 301 the right edge 320 is visible, but the object is not inside the stage.
        double x, y;
        bool onScreen, ignoreY, ignoreX, insideStage, insideWhole;
    };
    const Case cases[] = {
        {500, 500, true, true, true, true, true},
        {301, 500, true, true, true, false, true},   // right edge 320 on screen
        {300, 500, false, false, true, false, true}, // right edge 319 just off
        {959, 500, true, true, true, true, true},
        {960, 500, false, false, true, true, true},
        {500, 800, false, true, false, true, true},
        {500, 297, true, true, true, false, true},   // bottom 320
        {1585, 500, false, false, true, false, true}, // right edge 1604 beyond the stage
        {-1, 500, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        cFieldObj object = Object(c.x, c.y);
        EXPECT_EQ(object.IsOnScreen(), c.onScreen);
        // The first argument leaves out the x test and the second the y test; with both set there
        // is nothing left to fail.
        EXPECT_EQ(object.IsInActivityRange(0, 1), c.ignoreY);
        EXPECT_EQ(object.IsInActivityRange(1, 0), c.ignoreX);
        EXPECT_TRUE(object.IsInActivityRange(1, 1));
        EXPECT_EQ(object.IsInsideArea(0), c.insideStage);
        EXPECT_EQ(object.IsInsideArea(1), c.insideWhole);
    }
}

TEST_F(FieldObjTest, RectangleOverlapIsInclusive)
{
    // One shared dot is a hit. The coordinates are compared as they are, so an edge at 99.9 misses
    // 100 though the gap is less than a dot.
    cFieldObj object = Object(100.0, 200.0);  // 100 .. 119, 200 .. 223
    EXPECT_TRUE(object.HitsRect(119, 223, 130, 230));
    EXPECT_TRUE(object.HitsRect(90, 190, 100, 200));
    EXPECT_FALSE(object.HitsRect(120, 200, 130, 210));
    EXPECT_FALSE(object.HitsRect(90, 190, 99.9, 230));
    EXPECT_FALSE(object.HitsRect(100, 224, 110, 230));
    EXPECT_FALSE(object.HitsRect(100, 180, 110, 199.5));
}

TEST_F(FieldObjTest, DespawnMarginByFlagsAndThePaddedEdge)
{
    // View at (320, 320); every margin 2 cells = 64 dots.
    cStageSlot all;
    // Four flags switch the margins on, and the four numbers after them are the margins in cells.
    all.Set(1, 1, 1, 1, 2, 2, 2, 2);
    cStageSlot none;
    // The margins are the same but switched off, which leaves only the edge of the padded space to
    // count.
    none.Set(0, 0, 0, 0, 2, 2, 2, 2);
    struct Case {
        double x, y;
        bool withFlags, withoutFlags;
    };
    const Case cases[] = {
        {500, 500, false, false},
        {238, 500, false, false},  // right edge 257
        {237, 500, true, false},   // right edge 256 = 320 - 64 counts as beyond
        {1024, 500, true, false},  // 320 + 64 + 640
        {1023, 500, false, false},
        {500, 864, true, false},   // 320 + 64 + 480
        {500, 232, true, false},   // bottom 255 <= 256
        {0, 500, true, true},      // on the outer edge of the padded space
        {1900, 500, true, true},   // right edge 1919 >= 1920 - 1
        {500, 1576, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        cFieldObj object = Object(c.x, c.y);
        EXPECT_EQ(object.IsBeyondDespawnMargin(all), c.withFlags);
        EXPECT_EQ(object.IsBeyondDespawnMargin(none), c.withoutFlags);
        // Set last, because an object marked as on screen is never beyond the margin, not even at
        // x 0, where both checks above give true.
        object.m_bOnScreen = 1;
        EXPECT_FALSE(object.IsBeyondDespawnMargin(all));
    }
}

TEST_F(FieldObjTest, AnObjectAtXZeroIsRemovedThoughTheClampKeepsIt)
{
    cFieldObj object = Object(0.0, 500.0);
    cStageSlot none;
    // The clamp accepts x 0 as it is and reports the border, but the removal check counts the
    // outermost dot as beyond. An object pushed against this edge is therefore due for removal
    // even with no margins switched on.
    EXPECT_EQ(object.ClampX(kClampWholeStage), 2);
    EXPECT_EQ(object.m_dX, 0.0);
    EXPECT_TRUE(object.IsBeyondDespawnMargin(none));
}

TEST_F(FieldObjTest, InitSetsCurrentAndBaseValuesAndStartsTheAnimation)
{
    cAnimeCounter::Table table(2);
    table[1].push_back(AnimeStep{7, 3, 0});
    table[1].push_back(AnimeStep{-2, 0, 0});
    cFieldObj object;
    // Leftovers from earlier use, to show that Init resets speed and activity.
    object.m_dVx = 3.0;
    object.m_bActive = 1;
    object.Init(9, 1, 0, 4, 12, &table, 1, 3, 4, 20, 22, 32, 30, 1, 3, 2);
    EXPECT_EQ(object.m_nId, 9);
    EXPECT_EQ(object.m_nSide, 4);
    EXPECT_EQ(object.m_nLife, cFieldObj::kUnlimitedLife);
    EXPECT_EQ(object.m_Anime.Anime(), 1);
    // The frame of the first step is current right after Init, before any tick.
    EXPECT_EQ(object.m_Anime.GetFrame(), 7);
    // The base values are kept beside the current ones because SetSizeFactor scales from them.
    EXPECT_EQ(object.m_nBaseHotY, 4);
    EXPECT_EQ(object.m_nBaseHitH, 22);
    EXPECT_EQ(object.m_nBaseDrawH, 30);
    EXPECT_EQ(object.m_nDir, 1);
    EXPECT_EQ(object.DirSign(), 1);
    EXPECT_EQ(object.m_sCloneNo, 2);
    EXPECT_EQ(object.m_dVx, 0.0);
    EXPECT_EQ(object.m_bActive, 0);
    // Follows from motion mode 3 among the arguments, as in the table of modes above.
    EXPECT_EQ(object.m_cBlockHit, 2);
}

}  // namespace
