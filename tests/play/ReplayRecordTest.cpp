/*
 * Checks how input is recorded as runs and played back, without touching files. RecordFrames feeds
 * frames to Record, which keeps directions and buttons as two separate lists of states and
 * lengths. PlayAll calls Play until it reports the end, so the frames that come out can be
 * compared with those that went in.
 */
#include "play/Replay.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

struct Frame {
    uint16_t directions;
    uint16_t buttons;
};

void RecordFrames(cReplayData& replay, const std::vector<Frame>& frames)
{
    cInputDev device;
    for (const Frame& f : frames) {
        device.m_wDirections = f.directions;
        device.m_wButtons = f.buttons;
        replay.Record(device);
    }
}

std::vector<Frame> PlayAll(cReplayData& replay)
{
    std::vector<Frame> frames;
    cInputDev device;
    // Play returns 0 while it delivers a frame and 1 at the end. The limit keeps a playback that
    // never ends from hanging the test.
    while (replay.Play(device) == 0 && frames.size() < 100000)
        frames.push_back(Frame{device.m_wDirections, device.m_wButtons});
    return frames;
}

// Comparing vectors of frames in the tests needs this.
bool operator==(const Frame& a, const Frame& b)
{
    return a.directions == b.directions && a.buttons == b.buttons;
}

} // namespace

TEST(ReplayRecord, HeldDirectionIsOneRunPerSequence)
{
    cReplayData replay;
    RecordFrames(replay, std::vector<Frame>(300, Frame{kDirRight, 0}));
    EXPECT_EQ(replay.m_DirStates, (CheckedVector<uint16_t>{kDirRight}));
    EXPECT_EQ(replay.m_DirLengths, (CheckedVector<int32_t>{300}));
    EXPECT_EQ(replay.m_ButtonStates, (CheckedVector<uint16_t>{0}));
    EXPECT_EQ(replay.m_ButtonLengths, (CheckedVector<int32_t>{300}));
}

TEST(ReplayRecord, PlaybackGivesTheRecordedFramesThenEnds)
{
    // The two sequences change at different frames.
    std::vector<Frame> frames;
    // Directions change every 7 frames and buttons every 4: 50 frames make 7 full runs and one of
    // a single frame, 8 in all, against 12 full runs and one of 2, 13 in all.
    for (int i = 0; i < 50; ++i)
        frames.push_back(Frame{static_cast<uint16_t>(i / 7 % 3), static_cast<uint16_t>(i / 4 % 2 ? 0x81 : 0)});
    cReplayData replay;
    RecordFrames(replay, frames);
    EXPECT_EQ(replay.m_DirStates.size(), 8u);
    EXPECT_EQ(replay.m_ButtonStates.size(), 13u);
    EXPECT_EQ(PlayAll(replay), frames);
    cInputDev device;
    device.m_wDirections = 9;
    EXPECT_EQ(replay.Play(device), 1);
    EXPECT_EQ(device.m_wDirections, 9);  // nothing given at the end

    // A copy takes the runs and the seed, not the position.
    replay.m_nRandSeed = 12345;
    cReplayData copy;
    copy = replay;
    EXPECT_EQ(copy.m_nRandSeed, 12345u);
    EXPECT_EQ(copy.m_nDirIndex, 0);
    EXPECT_EQ(PlayAll(copy), frames);

    // Clearing drops the runs and the position but keeps the seed, and playing an empty replay
    // ends at once.
    replay.Clear();
    EXPECT_TRUE(replay.m_DirStates.empty() && replay.m_ButtonLengths.empty());
    EXPECT_EQ(replay.m_nDirIndex + replay.m_nButtonIndex + replay.m_nDirFrames + replay.m_nButtonFrames, 0);
    EXPECT_EQ(replay.m_nRandSeed, 12345u);
    EXPECT_EQ(replay.Play(device), 1);
}

TEST(ReplayRecord, PlaybackEndsWithTheShorterSequence)
{
    cReplayData replay;
    replay.m_DirStates = {kDirLeft, kDirUp};
    replay.m_DirLengths = {2, 1};
    replay.m_ButtonStates = {1, 2};
    // The buttons last 7 frames but the directions only 3, so playback stops after the third.
    replay.m_ButtonLengths = {2, 5};
    const std::vector<Frame> expected = {{kDirLeft, 1}, {kDirLeft, 1}, {kDirUp, 2}};
    EXPECT_EQ(PlayAll(replay), expected);
}
