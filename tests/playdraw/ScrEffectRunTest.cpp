// Screen effect runs: prepared parameters copied by direction, the value stepped with
// its truncated comparison, repeats and back-and-forth runs.
#include "data/EffectPrep.h"
#include "globals/GameGlobals.h"
#include "play/EffectRun.h"

#include <gtest/gtest.h>

namespace {

class ScrEffectRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Database;
        Database.m_ScrEffects.assign(3, cEdScrEffect());
        // 1: 移動 from (10, 20) to (70, 80) in 1 tenth; 2: 回転 from 0 to 3 in 1 tenth.
        SetEffect(1, kScrEffectMove, {1, 10, 20, 70, 80});
        SetEffect(2, kScrEffectRotate, {1, 0, 3, 0, 0});
        Database.m_ScrEffectsReversed = Database.m_ScrEffects;
        ScrEffectParams.assign(3, cEffectParam());
        ScrEffectParamsReversed.assign(3, cEffectParam());
        for (int16_t i = 1; i < 3; ++i) {
            PrepareScrEffect(ScrEffectParams[static_cast<size_t>(i)], i, 0, Database);
            PrepareScrEffect(ScrEffectParamsReversed[static_cast<size_t>(i)], i, 1, Database);
        }
    }
    void TearDown() override { Database = saved; }

    static void SetEffect(size_t n, int32_t kind, std::initializer_list<int32_t> p)
    {
        cEdScrEffect& e = Database.m_ScrEffects[n];
        e.m_nKind = kind;
        int i = 0;
        for (int32_t v : p)
            e.m_nParams[i++] = v;
    }

    // Frames until the run reports its end (at most `limit`).
    static int FramesToEnd(cEffectRun& run, int32_t start, int32_t end, int limit = 100)
    {
        for (int frame = 1; frame <= limit; ++frame)
            if (run.StepScrEffect(start, end, run.m_Work.m_dStep))
                return frame;
        return -1;
    }

    cDatabase saved;
};

TEST_F(ScrEffectRunTest, ReversedMoveStartsAtTheDefinedEndPoint)
{
    cEffectRun run;
    run.StartScrEffect(1, 0, 0);
    EXPECT_EQ(run.m_Work.m_nWord1, 10);
    EXPECT_EQ(run.m_Work.m_nWord2, 20);
    EXPECT_EQ(run.m_bReversed, 0);
    run.StartScrEffect(1, 1, 0);
    EXPECT_EQ(run.m_Work.m_nWord1, 70);
    EXPECT_EQ(run.m_Work.m_nWord2, 80);
    EXPECT_EQ(run.m_bReversed, 1);
    EXPECT_EQ(run.m_Work.m_pDef->m_nParams[3], 10);  // the reversed record's end point
}

TEST_F(ScrEffectRunTest, TruncatedValueGoesOnThroughTheEndValue)
{
    // 0 to 3 at 0.5 a frame: the value stays while int(value) <= 3, so 3.5 still runs
    // and 4.0 ends: 8 frames.
    cEffectRun run;
    run.StartScrEffect(2, 0, 0);
    EXPECT_DOUBLE_EQ(run.m_Work.m_dStep, 0.5);
    EXPECT_EQ(FramesToEnd(run, 0, 3), 8);
    // Downward from 3 to 0: 3 - 0.5k; int(-0.5) is 0, so -1.0 ends it: 8 frames too.
    run.StartScrEffect(2, 1, 0);
    EXPECT_DOUBLE_EQ(run.m_Work.m_dValue, 3.0);
    EXPECT_EQ(FramesToEnd(run, 3, 0), 8);
}

TEST_F(ScrEffectRunTest, BackAndForthRunsTwoPassesUnlessRepeated)
{
    // The handler reads the bounds from the record in use: the reversed copy after the
    // turn.
    auto framesToEnd = [](cEffectRun& run) {
        for (int frame = 1; frame <= 100; ++frame) {
            const int32_t* p = run.m_Work.m_pDef->m_nParams;
            if (run.StepScrEffect(p[1], p[2], run.m_Work.m_dStep))
                return frame;
        }
        return -1;
    };
    cEffectRun run;
    run.StartScrEffect(2, 2, 0);
    EXPECT_EQ(framesToEnd(run), 16);
    EXPECT_EQ(run.m_bReversed, 1);

    run.StartScrEffect(2, 2, 1);
    EXPECT_EQ(framesToEnd(run), -1);
    run.StartScrEffect(2, 0, 1);
    for (int frame = 0; frame < 24; ++frame)
        run.StepScrEffect(0, 3, run.m_Work.m_dStep);
    EXPECT_EQ(run.m_bReversed, 0);  // a repeated forward run stays forward
    EXPECT_EQ(run.m_nFrame, 0);     // and restarted on the 24th frame
}

}  // namespace
