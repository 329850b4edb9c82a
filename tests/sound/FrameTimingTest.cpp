#include "framework/Timer.h"
#include "sound/DrawingLayerInfo.h"
#include "sound/FrameTiming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A drawing layer that records the sheet texts drawn on it.
class RecordingLayer : public IDrawingLayerInfo {
public:
    bool direct3D = true;
    struct Text {
        DDSURFACEDATA* sheet;
        int x, y;
        std::string text;
    };
    std::vector<Text> drawn;

    int32_t WindowMode() const override { return 1; }
    int32_t Bpp() const override { return 32; }
    bool HasDirectDraw() const override { return false; }
    bool GetAvailableVidMem(uint32_t&, uint32_t&) const override { return false; }
    bool GetMonitorFrequency(uint32_t&) const override { return false; }
    bool HasDirect3DContext() const override { return direct3D; }
    bool HasDirect3DDevice() const override { return direct3D; }
    uint32_t GetAvailableTextureMem() const override { return 0; }
    bool GetAdapterIdentifier(int, std::string&, uint64_t&) const override { return false; }
    bool GetDeviceCaps(int, DeviceCaps&) const override { return false; }
    FormatCheck CheckDeviceFormat(int, uint32_t, ResourceKind) const override { return FormatCheck::OtherError; }
    void DrawSheetText(DDSURFACEDATA* sheet, int x, int y, const std::string& text) override
    {
        drawn.push_back({sheet, x, y, text});
    }
};

class FakeClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTimeSource([this] { return now; });
    }
    void TearDown() override { SetTimeSource(nullptr); }

    // Advances the clock 1 ms at a time until the pacer lets the frame through, as the
    // presenting loop does; returns the time it was presented.
    uint32_t Present(cFramePacer& pacer, uint32_t rate, int display = 0, DDSURFACEDATA* sheet = nullptr)
    {
        while (!pacer.CheckFrameTimeAvg(rate, display, sheet, &layer))
            ++now;
        return now;
    }

    uint32_t now = 5000;
    RecordingLayer layer;
};

DDSURFACEDATA* const kSheet = reinterpret_cast<DDSURFACEDATA*>(0x1000);

} // namespace

TEST_F(FakeClock, FramesOfAWindowAreDueEverySixtiethOfASecond)
{
    cFramePacer pacer;
    std::vector<uint32_t> presented;
    for (int frame = 0; frame < 62; ++frame)
        presented.push_back(Present(pacer, 60) - 5000);
    // Frame k of the window is due at k x 16.67 ms, presented at the first whole ms after.
    for (int k = 0; k < 60; ++k)
        EXPECT_EQ(presented[k], static_cast<uint32_t>((k * 1000 + 59) / 60)) << k;
    // After the 60th frame the window restarts at that frame's time: the next one is due at once.
    EXPECT_EQ(pacer.TimeOneSec(), 5984u);
    EXPECT_EQ(presented[60], 984u);
    EXPECT_EQ(presented[61], 1001u);

    // After a delay the frames go at once until the window's schedule is caught up.
    now += 100;
    EXPECT_TRUE(pacer.CheckFrameTimeAvg(60, 0, nullptr, &layer));
    EXPECT_TRUE(pacer.CheckFrameTimeAvg(60, 0, nullptr, &layer));
    EXPECT_EQ(pacer.FrameCountOneSec(), 4u);
}

TEST(SteppedPacing, TheWaitGoesToTheFramesDueTimeInOneStep)
{
    UseSteppedClock(true, 5000);
    RecordingLayer layer;
    cFramePacer pacer;
    int waits = 0;
    for (int frame = 0; frame < 60; ++frame) {
        while (!pacer.CheckFrameTimeAvg(60, 0, nullptr, &layer)) {
            WaitForFrameDue();
            ++waits;
        }
        // Presented at the first whole ms after k x 16.67 ms, as with 1 ms steps.
        EXPECT_EQ(timeGetTime() - 5000, static_cast<uint32_t>((frame * 1000 + 59) / 60)) << frame;
    }
    EXPECT_EQ(waits, 59);
    UseSteppedClock(false);
}

TEST_F(FakeClock, PacingIsOffWithoutADirect3DDeviceOrWithRateZero)
{
    cFramePacer pacer;
    EXPECT_TRUE(pacer.CheckFrameTimeAvg(0, 1, kSheet, &layer));
    layer.direct3D = false;
    EXPECT_TRUE(pacer.CheckFrameTimeAvg(60, 1, kSheet, &layer));
    EXPECT_TRUE(pacer.CheckFrameTimeAvg(60, 1, kSheet, nullptr));
    EXPECT_EQ(pacer.TimeOneSec(), 0u);
    EXPECT_EQ(pacer.FrameCountOneSec(), 0u);
    EXPECT_TRUE(layer.drawn.empty());

    // The window starts at the first paced call, not before.
    layer.direct3D = true;
    now = 7000;
    EXPECT_TRUE(pacer.CheckFrameTimeAvg(60, 0, nullptr, &layer));
    EXPECT_EQ(pacer.TimeOneSec(), 7000u);
    EXPECT_FALSE(pacer.CheckFrameTimeAvg(60, 0, nullptr, &layer));
}

TEST_F(FakeClock, TheDisplayShowsSixteenSampleAverages)
{
    cFramePacer pacer;
    StartStopwatch();
    now += 5;
    GetStopwatch(1);  // every frame's work took 5 ms
    const uint32_t fps = GetFps(0);
    for (int frame = 0; frame < 15; ++frame)
        Present(pacer, 60, 1, kSheet);
    EXPECT_EQ(pacer.FrameTimeAverage(), 0u) << "no average before 16 samples";
    Present(pacer, 60, 1, kSheet);
    EXPECT_EQ(pacer.FrameTimeAverage(), 5u);
    EXPECT_EQ(pacer.FpsAverage(), fps);

    ASSERT_EQ(layer.drawn.size(), 16u);
    const RecordingLayer::Text& last = layer.drawn.back();
    EXPECT_EQ(last.sheet, kSheet);
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(last.y, 16);
    EXPECT_EQ(last.text, "FPS-Ave " + std::to_string(fps) + "(5)\ndwTime_OneSec " +
                             std::to_string(pacer.TimeOneSec()) + "\nnFrameCt_OneSec 16");
    // A frame that must wait draws nothing.
    EXPECT_FALSE(pacer.CheckFrameTimeAvg(60, 1, kSheet, &layer));
    EXPECT_EQ(layer.drawn.size(), 16u);
    // Without a sheet nothing is sampled or drawn.
    Present(pacer, 60, 1, nullptr);
    EXPECT_EQ(layer.drawn.size(), 16u);
}

TEST_F(FakeClock, StopwatchValueChangesOnlyWhenRecomputed)
{
    StartStopwatch();
    now += 234;
    EXPECT_EQ(GetStopwatch(1), 234u);
    now += 1000;
    EXPECT_EQ(GetStopwatch(0), 234u);
    EXPECT_EQ(GetStopwatch(1), 1234u);
}

TEST(CountCycle, TicksOnEveryNthCountingCall)
{
    CountCycle(0, 0);
    EXPECT_EQ(CountCycle(2, 60), 1) << "a reset counter reads as a tick";
    std::vector<int> ticks;
    for (int call = 1; call <= 130; ++call) {
        if (CountCycle(1, 60))
            ticks.push_back(call);
        if (call == 120) {
            EXPECT_EQ(CountCycle(2, 999), 1);
        }
        if (call == 121) {
            EXPECT_EQ(CountCycle(2, 999), 0);
        }
    }
    EXPECT_EQ(ticks, (std::vector<int>{60, 120}));
    EXPECT_EQ(CountCycle(0, 60), 0);
    EXPECT_EQ(CountCycle(2, 60), 1);
    EXPECT_EQ(CountCycle(1, 0), 1) << "n 0 ticks on every call";
}

TEST(AddNumberSuffix, PutsTwoDigitsBeforeTheExtension)
{
    struct Case {
        const char* path;
        int d1, d2;
        int result;
        const char* expected;
    } cases[] = {
        {"user_data\\a.b.rkg", 1, 2, 1, "user_data\\a.b_12.rkg"},
        {"Challenge.dat", 0, 9, 1, "Challenge_09.dat"},
        {"x.", 3, 4, 1, "x_34."},
        {"noext", 1, 2, 0, "noext"},
        {"dir.v\\noext", 1, 2, 0, "dir.v\\noext"},
        {"a.abcdefghijklmnopqrstuvwxyzabcdefghij", 5, 6, 1, "a_56.abcdefghijklmnopqrstuvwxyzabcdefghij"},
    };
    for (const Case& c : cases) {
        std::string out = "old";
        EXPECT_EQ(AddNumberSuffix(out, c.path, c.d1, c.d2), c.result) << c.path;
        EXPECT_EQ(out, c.expected);
    }
}
