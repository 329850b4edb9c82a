#include "OggFixture.h"
#include "framework/audio/Vox.h"
#include "sdl/SdlAudioOutput.h"
#include "support/TempDir.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Opens the device from a thread of its own that then ends (leaving nothing of SDL's behind).
bool OpenOnAThreadOfItsOwn(SdlAudioOutput& output, std::string& error)
{
    bool opened = false;
    std::thread([&] {
        opened = output.Open(error);
        SdlAudioOutput::EndThread();
    }).join();
    return opened;
}

// True once `frames` frames in all have been handed to the device (within 5 s).
bool WaitForFrames(const SdlAudioOutput& output, uint64_t frames)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output.FramesPlayed() < frames && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return output.FramesPlayed() >= frames;
}

} // namespace

// The device is pulled, opened from a thread of its own; a voice started while it waits in the silent mixer is played whole.
TEST(SdlAudioOutput, PullsTheMixerOnTheDummyDevice)
{
    Mixer mixer;
    SdlAudioOutput output(mixer);
    std::string error;
    ASSERT_TRUE(OpenOnAThreadOfItsOwn(output, error)) << error;
    auto sound = std::make_shared<PcmSound>();
    sound->samples.assign(100, 0.5f);
    std::promise<void> ended;
    VoiceParams params;
    params.onEnd = [&] { ended.set_value(); };
    mixer.PlayVoice(sound, params);
    EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The voice ends inside the block that plays it, which is counted once it is handed over.
    EXPECT_TRUE(WaitForFrames(output, 100u));
    output.Close();
    EXPECT_FALSE(output.IsOpen());
}

// While nothing sounds the device's thread waits in the mixer instead of taking block
// after block (a running device takes about 34 in 400 ms): with the music players
// loaded, before a piece and after it.
TEST(SdlAudioOutput, TakesNoBlocksWhileNothingSounds)
{
    using namespace std::chrono_literals;
    TempDir dir;
    ASSERT_TRUE(EncodeOggTone("tone.ogg", 4410));
    cVox vox;
    ASSERT_EQ(vox.Load(), 1);
    ASSERT_EQ(vox.Create(1), 1);
    SdlAudioOutput output(TheMixer());
    std::string error;
    ASSERT_TRUE(OpenOnAThreadOfItsOwn(output, error)) << error;
    auto blocksIn = [&](std::chrono::milliseconds span) {
        const uint64_t before = output.FramesPlayed();
        std::this_thread::sleep_for(span);
        return (output.FramesPlayed() - before) / 512;
    };
    EXPECT_LE(blocksIn(400ms), 1u) << "idle";

    const uint64_t start = output.FramesPlayed();
    ASSERT_EQ(vox.Play(0, "tone.ogg", 0), 1);
    EXPECT_TRUE(WaitForFrames(output, start + 4410)) << "the piece is played";
    std::this_thread::sleep_for(100ms);
    EXPECT_LE(blocksIn(400ms), 1u) << "after the piece";
    output.Close();
}
