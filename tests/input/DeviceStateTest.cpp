/*
 * Tests the state a cInputDev keeps between frames, without any input backend. Each test writes
 * the direction and button bits into the device as a poll would, calls one step and looks at what
 * is left or recorded. One device lives through a whole sequence, so the order of the frames is
 * part of each test.
 */
#include "input/InputFixture.h"

#include <vector>

namespace {

// The first repeat comes 18 frames after the press, and later ones every 6 frames.
cInputDev MenuDevice()
{
    cInputDev device;
    device.SetRepeat(18, 6);
    return device;
}

} // namespace

TEST(InputDevice, HeldMenuDirectionRepeatsAfterTheDelay)
{
    cInputDev device = MenuDevice();
    std::vector<int> passed;
    for (int frame = 0; frame < 40; ++frame) {
        // ApplyRepeat filters this field in place, clearing the directions it holds back, so the
        // held key must be set again for each frame.
        device.m_wDirections = kDirDown;
        device.ApplyRepeat();
        if (device.m_wDirections & kDirDown)
            passed.push_back(frame);
    }
    // The press passes at frame 0, the first repeat at 0 + 18, then every 6 frames; the next one,
    // 42, lies beyond the 40 frames run.
    EXPECT_EQ(passed, (std::vector<int>{0, 18, 24, 30, 36}));

    // A change of the other axis does not restart this one; a release does.
    device.m_wDirections = kDirDown | kDirLeft;
    // This is frame 40 of the held down key, between the repeats at 36 and 42. Left is new and
    // passes; had it restarted down as well, both bits would remain.
    device.ApplyRepeat();
    EXPECT_EQ(device.m_wDirections, kDirLeft);
    device.m_wDirections = 0;
    device.ApplyRepeat();
    device.m_wDirections = kDirDown;
    device.ApplyRepeat();
    EXPECT_EQ(device.m_wDirections, kDirDown);
    EXPECT_EQ(device.m_wRepeatMemory, kDirDown);
}

// The steps run on one device, so each result depends on the presses before it. The steps with
// mask 0 hold back buttons 1 and 2 alike, as if both were masked.
TEST(InputDevice, PressPassesOnceUntilEveryMaskedButtonIsReleased)
{
    cInputDev device;
    struct Step {
        uint16_t held;
        uint16_t mask;
        uint16_t passed;
    } steps[] = {
        {1, 0, 1}, {1, 0, 0}, {3, 0, 0},  // a second button while the first is held
        {2, 0, 0}, {0, 0, 0}, {2, 0, 2},  // all released: the next press passes
        {0, 0, 0}, {4, 1, 4}, {5, 1, 5},  // an unmasked button passes freely
        {5, 1, 4}, {4, 1, 4},
    };
    int n = 0;
    for (const Step& s : steps) {
        // The call overwrites the held buttons with the passed ones. In the step {5, 1, 4}, button
        // 1 is masked and was already down, so 5 loses bit 1 and 4 is left.
        device.m_wButtons = s.held;
        device.PassPressOnce(s.mask);
        EXPECT_EQ(device.m_wButtons, s.passed) << "step " << n++;
    }
}

// Ring 0 keeps directions and ring 1 buttons. Equal states in a row form one run with a count, so
// a look back has to walk through the counts.
TEST(InputDevice, HistoryRingsKeepRunsAndLookBack)
{
    cInputDev device;
    // Directions: 3 frames left, 2 neutral, 4 right (the current frame last).
    const uint16_t frames[] = {1, 1, 1, 0, 0, 2, 2, 2, 2};
    for (uint16_t state : frames) {
        device.m_wDirections = state;
        device.m_wButtons = 8;
        device.RecordHistory();
    }
    EXPECT_EQ(device.m_nHistoryPos[0], 3);  // the first run was the empty one at position 0
    EXPECT_EQ(device.m_History[0][3].count, 4u);
    // The buttons stayed at 8 for all nine frames, so they fill a single run after the empty one.
    EXPECT_EQ(device.m_History[1][1].count, 9u);
    // Going back 3 frames stays in the last run of 4; going back 4 crosses into the neutral run.
    for (int back = 0; back < 9; ++back)
        EXPECT_EQ(device.HistoryState(0, back), frames[8 - back]) << back;
    EXPECT_EQ(device.HistoryState(1, 1), 8);

    // The ring holds 32 runs: older ones are overwritten.
    for (int frame = 0; frame < 40; ++frame) {
        // The state changes every frame, so each run is one frame long and 40 runs go round the
        // ring of 32.
        device.m_wDirections = frame % 2 ? 4 : 8;
        device.RecordHistory();
    }
    EXPECT_EQ(device.HistoryState(0, 0), 4);
    // The newest frame is 39, so 31 back is frame 8, an even one with state 8. Looking back
    // further stops at this oldest run.
    EXPECT_EQ(device.HistoryState(0, 31), 8);
    EXPECT_EQ(device.HistoryState(0, 1000), device.HistoryState(0, 31));

    device.ClearHistory();
    EXPECT_EQ(device.m_nHistoryPos[0], 0);
    EXPECT_EQ(device.HistoryState(0, 0), 0);
}

// Each direction and each button has its own list of pressed and released runs, with the newest at
// index 0.
TEST(InputDevice, KeyHistoriesCountRunsPerKey)
{
    cInputDev device;
    ASSERT_EQ(device.m_DirKeyHistory.size(), 10u);
    ASSERT_EQ(device.m_ButtonKeyHistory.size(), 9u);
    auto frame = [&](uint16_t directions, uint16_t buttons) {
        device.m_wDirections = directions;
        device.m_wButtons = buttons;
        device.UpdateKeyHistories();
    };
    frame(0, 0);
    // Four frames in all: one neutral, two up-left with a button, one down-left without.
    frame(kDirUp | kDirLeft, 2);
    frame(kDirUp | kDirLeft, 2);
    frame(kDirDown | kDirLeft, 0);

    auto newest = [](const CheckedVector<KeyHistoryRun>& runs) { return std::pair<int, int>(runs[0].pressed, runs[0].count); };
    EXPECT_EQ(newest(device.m_DirKeyHistory[6]), std::make_pair(1, 1));  // down-left now
    EXPECT_EQ(newest(device.m_DirKeyHistory[5]), std::make_pair(0, 1));  // up-left released
    EXPECT_EQ(device.m_DirKeyHistory[5][1].pressed, 1);
    EXPECT_EQ(device.m_DirKeyHistory[5][1].count, 2);
    // Left was held only together with up or down, which does not count as left alone, so the
    // released run covers all 4 frames.
    EXPECT_EQ(newest(device.m_DirKeyHistory[1]), std::make_pair(0, 4));  // never only left
    EXPECT_EQ(newest(device.m_DirKeyHistory[9]), std::make_pair(1, 3));  // any direction
    // Entry 0 stands for no direction. Its count is 3, not 4, because the first frame was neutral
    // and counted as pressed.
    EXPECT_EQ(newest(device.m_DirKeyHistory[0]), std::make_pair(0, 3));
    EXPECT_EQ(newest(device.m_ButtonKeyHistory[0]), std::make_pair(1, 1));
    EXPECT_EQ(newest(device.m_ButtonKeyHistory[2]), std::make_pair(0, 1));
    EXPECT_EQ(device.m_ButtonKeyHistory[2][1].count, 2);
    // New runs push the oldest out, so the length stays at 32.
    for (const auto& runs : device.m_DirKeyHistory)
        EXPECT_EQ(runs.size(), 32u);

    device.ResetKeyHistories();
    EXPECT_EQ(newest(device.m_DirKeyHistory[6]), std::make_pair(0, 0));
    EXPECT_EQ(device.m_DirKeyHistory[6].size(), 32u);
}

// Numbers follow rows of three from the top: 1 is up-left, 5 the centre, 9 down-right. For
// opposite bits left and up win, so 3 gives 4, 12 gives 2 and 15 gives 1.
TEST(InputDevice, DirectionNumberFromBits)
{
    const struct {
        uint16_t bits;
        int32_t number;
    } cases[] = {{0, 5}, {1, 4}, {2, 6}, {3, 4}, {4, 2}, {8, 8}, {12, 2}, {5, 1}, {6, 3}, {9, 7}, {10, 9}, {15, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(cInputDev::DirNumber(c.bits), c.number) << c.bits;

    cInputDev device;
    device.m_wDirections = 9;
    device.m_nDirNumber = 7;
    device.m_wButtons = 3;
    device.ClearDirections();
    device.ClearButtons();
    EXPECT_EQ(device.m_wDirections, 0);
    // Neutral is 5, not 0, so clearing has to reset the number along with the bits.
    EXPECT_EQ(device.m_nDirNumber, 5);
    EXPECT_EQ(device.m_wButtons, 0);
}
