#include "globals/GameGlobals.h"
#include "play/ScrollAxis.h"
#include "play/StageSetup.h"

#include <gtest/gtest.h>

namespace {

// A horizontal axis over a stage of 40 cells: stage dots 320 to 1600.
cScrollAxis StageAxis()
{
    cScrollAxis axis;
    ShapeScrollAxis(axis, 0, 40);
    axis.SetRange(0, 0, 0, 0);
    return axis;
}

TEST(ScrollAxis, ShapeFollowsTheStageSize)
{
    struct Case {
        int32_t index;
        int32_t cells;
        int32_t view, paddedCells, paddedSize, stageEnd, pitch, pitchShift;
    };
    const Case cases[] = {
        {0, 40, 640, 60, 1920, 1600, 64, 6},   // 40 + 19 = 59 < 64
        {0, 45, 640, 65, 2080, 1760, 128, 7},  // 64 needs one more bit
        {0, 12, 640, 32, 1024, 704, 32, 5},
        {1, 30, 480, 50, 1600, 1280, 50, 0},   // rows: the padded count
    };
    for (const Case& c : cases) {
        cScrollAxis axis;
        ShapeScrollAxis(axis, c.index, c.cells);
        EXPECT_EQ(axis.m_nAxis, c.index);
        EXPECT_EQ(axis.m_nViewSize, c.view);
        EXPECT_EQ(axis.m_nBorderCells, 10);
        EXPECT_EQ(axis.m_nStageStart, 320);
        EXPECT_EQ(axis.m_nPaddedCells, c.paddedCells) << c.cells;
        EXPECT_EQ(axis.m_nPaddedSize, c.paddedSize) << c.cells;
        EXPECT_EQ(axis.m_nStageEnd, c.stageEnd) << c.cells;
        EXPECT_EQ(axis.m_nPitch, c.pitch) << c.cells;
        EXPECT_EQ(axis.m_nPitchShift, c.pitchShift) << c.cells;
    }
}

TEST(ScrollAxis, ClampKeepsTheViewInsideTheRange)
{
    struct Case {
        double pos;
        double expected;
        int32_t limited;
    };
    const Case cases[] = {
        {100.0, 320.0, 1},    // before the lower limit
        {320.0, 320.0, 0},    // on the lower limit but not before it
        {700.5, 700.5, 0},    // strictly inside
        {959.9, 959.9, 0},    // the view ends just before the upper limit
        {960.0, 960.0, 1},    // the view ends on the upper limit
        {1500.0, 960.0, 1},   // beyond it
    };
    for (const Case& c : cases) {
        cScrollAxis axis = StageAxis();
        axis.m_dPos = c.pos;
        axis.Clamp();
        EXPECT_DOUBLE_EQ(axis.m_dPos, c.expected) << c.pos;
        EXPECT_EQ(axis.m_bLimited, c.limited) << c.pos;
    }
}

TEST(ScrollAxis, RangeNarrowerThanTheViewStaysOnTheLowerLimit)
{
    cScrollAxis axis = StageAxis();
    axis.SetRange(2, 5, 1, 1);  // 384 .. 512: narrower than 640
    axis.m_dPos = 900.0;
    axis.Clamp();
    EXPECT_DOUBLE_EQ(axis.m_dPos, 384.0);
    EXPECT_EQ(axis.m_bLimited, 1);
}

TEST(ScrollAxis, RangeFromLimitsInCells)
{
    struct Case {
        int32_t low, high, useLow, useHigh;
        int32_t lower, upper;
    };
    const Case cases[] = {
        {3, 20, 0, 0, 320, 1600},   // disabled limits: the stage proper, no border
        {3, 20, 1, 0, 416, 1600},
        {3, 20, 0, 1, 320, 992},    // 320 + 21 x 32
        {3, 20, 1, 1, 416, 992},
        {10, 2, 1, 1, 640, 640},    // the upper limit never falls below the lower one
    };
    for (const Case& c : cases) {
        cScrollAxis axis = StageAxis();
        axis.SetRange(c.low, c.high, c.useLow, c.useHigh);
        EXPECT_EQ(axis.m_nLower, c.lower);
        EXPECT_EQ(axis.m_nUpper, c.upper);
    }
}

TEST(ScrollAxis, AutoSpeedIsPerLogicStepAndAdvanceClamps)
{
    CurStage = cStage(StageForm::Game);
    CurStage.SetHitLevel(4);  // 4 steps per frame
    cScrollAxis axis = StageAxis();
    axis.SetAutoSpeed(1, 20);  // 2 dots per frame
    EXPECT_EQ(axis.m_bAutoScroll, 1);
    EXPECT_DOUBLE_EQ(axis.m_dAutoSpeed, 0.5);

    axis.m_dPos = 950.0;
    for (int step = 0; step < 4; ++step)
        axis.Advance();
    EXPECT_DOUBLE_EQ(axis.m_dPos, 952.0);
    EXPECT_EQ(axis.m_bLimited, 0);
    for (int step = 0; step < 40; ++step)
        axis.Advance();
    EXPECT_DOUBLE_EQ(axis.m_dPos, 960.0);
    EXPECT_EQ(axis.m_bLimited, 1);

    axis.SetAutoSpeed(0, 20);
    EXPECT_EQ(axis.m_bAutoScroll, 0);
    EXPECT_DOUBLE_EQ(axis.m_dAutoSpeed, 0.0);
    axis.m_dPos = 10.0;
    axis.Advance();  // a stopped axis is only clamped
    EXPECT_DOUBLE_EQ(axis.m_dPos, 320.0);
}

}  // namespace
