#include "sdl/SdlAudioOutput.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

// The device is pulled, opened from a thread of its own that then ends (leaving nothing
// of SDL's behind); a voice started while it waits in the silent mixer is played whole.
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
    auto sound = std::make_shared<PcmSound>();
    sound->samples.assign(100, 0.5f);
    std::promise<void> ended;
    VoiceParams params;
    params.onEnd = [&] { ended.set_value(); };
    mixer.PlayVoice(sound, params);
    EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The voice ends inside the block that plays it, which is counted once it is handed over.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output.FramesPlayed() < 100u && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(output.FramesPlayed(), 100u);
    output.Close();
    EXPECT_FALSE(output.IsOpen());
}
