#include "sdl/SdlAudioOutput.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

// The device is pulled, opened from a thread of its own that then ends (leaving nothing
// of SDL's behind).
TEST(SdlAudioOutput, PullsTheMixerOnTheDummyDevice)
{
    Mixer mixer;
    SdlAudioOutput output(mixer);
    std::string error;
    bool opened = false;
    std::thread([&] {
        opened = output.Open(error);
        SdlAudioOutput::EndThread();
    }).join();
    ASSERT_TRUE(opened) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output.FramesPlayed() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(output.FramesPlayed(), 0u);
    output.Close();
    EXPECT_FALSE(output.IsOpen());
}
