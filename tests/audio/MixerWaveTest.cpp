#include "AudioFixtures.h"

#include "framework/audio/Mixer.h"
#include "framework/Path.h"
#include "framework/audio/WaveFile.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(WaveFile, ReadsPcmSamplesAndRefusesEverythingElse)
{
    WaveFormat format;
    PcmSound sound;
    std::string error;
    ASSERT_TRUE(ParseWave(MakeWav(1, 2, 22050, 16, {0x00, 0x40, 0x00, 0xC0}), format, sound, error)) << error;
    EXPECT_EQ(sound.rate, 22050);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.samples, (std::vector<float>{0.5f, -0.5f}));
    ASSERT_TRUE(ParseWave(MakeWav(1, 1, 8000, 8, {0x80, 0xC0, 0x00}), format, sound, error));
    EXPECT_EQ(sound.samples, (std::vector<float>{0.0f, 0.5f, -1.0f}));

    EXPECT_FALSE(ParseWave(MakeWav(3, 1, 8000, 32, {0, 0, 0, 0}), format, sound, error));
    EXPECT_EQ(error, "not PCM");
    const Bytes whole = MakeWav(1, 1, 8000, 16, {1, 2, 3, 4});
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(ParseWave(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)), format, sound,
                               error))
            << size;
}

// A sound is held decoded at four bytes a sample: one whose samples would take more than
// the bound is refused before it is decoded, whatever its bits.
TEST(WaveFile, ASoundTooLongToHoldDecodedIsRefused)
{
    const struct {
        uint16_t bits;
        uint64_t bytes;
        bool read;
    } cases[] = {
        {16, kMaxDecodedWaveBytes / 2, true},
        {16, kMaxDecodedWaveBytes / 2 + 2, false},
        {8, kMaxDecodedWaveBytes / 4, true},
        {8, kMaxDecodedWaveBytes / 4 + 1, false},
    };
    for (const auto& c : cases) {
        const Bytes wave = MakeWav(1, 1, 22050, c.bits, Bytes(c.bytes, 0x80));
        ASSERT_LE(wave.size(), kMaxWaveFileBytes);
        WaveFormat format;
        size_t offset = 0;
        uint32_t size = 0;
        std::string error;
        EXPECT_EQ(FindWaveChunks(wave, format, offset, size, error), c.read) << c.bits << " " << c.bytes;
        if (!c.read) {
            EXPECT_EQ(error.rfind("too long a sound to hold (", 0), 0u) << error;
        }
    }
}

// A sound list entry that climbs out of the project to a device is refused at once.
TEST(WaveFile, ReadsOnlyRegularFilesInsideTheProject)
{
    LogFolder folder;
    std::filesystem::create_directories("project/wave");
    WriteFile("outside.wav", MakeWav(1, 1, 8000, 16, {1, 2}));
    WriteFile("project/wave/a.wav", MakeWav(1, 1, 8000, 16, {1, 2}));
    ASSERT_EQ(::chdir("project"), 0);
    WaveFormat format;
    PcmSound sound;
    std::string error;
    EXPECT_TRUE(ReadWave("wave\\a.wav", format, sound, error)) << error;
    for (const char* refused : {"..\\..\\..\\..\\..\\..\\..\\dev\\zero", "..\\outside.wav", "/dev/zero"})
        EXPECT_FALSE(ReadWave(refused, format, sound, error)) << refused;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadWholeFile("/dev/zero", bytes, kMaxWaveFileBytes));
    EXPECT_TRUE(ReadWholeFile("../outside.wav", bytes, kMaxWaveFileBytes));
    ASSERT_EQ(::chdir(".."), 0);
    EXPECT_NE(folder.Log().find("..\\outside.wav: not opened"), std::string::npos);
}

TEST(Mixer, VoicesAreResampledScaledLoopedAndClipped)
{
    Mixer mixer;
    auto sound = std::make_shared<PcmSound>();
    sound->rate = 22050; // half the mixing rate: each sample lasts two frames
    sound->channels = 1;
    sound->samples = {0.5f, 0.5f, 0.5f, 0.5f};
    int ended = 0;
    VoiceParams once;
    once.onEnd = [&] { ++ended; };
    const int32_t voice = mixer.PlayVoice(sound, once);
    VoiceParams quieter;
    quieter.volume = -600; // about half
    quieter.loop = true;
    const int32_t looping = mixer.PlayVoice(sound, quieter);

    std::vector<float> out(2 * 16);
    mixer.Render(out.data(), 16);
    EXPECT_FLOAT_EQ(out[0], 0.5f + 0.5f * VolumeToGain(-600));
    EXPECT_FLOAT_EQ(out[2 * 6 + 1], out[0]);                    // the first voice's last sample
    EXPECT_FLOAT_EQ(out[2 * 7], 0.25f + 0.5f * VolumeToGain(-600)); // it fades to silence, the loop wraps
    EXPECT_FLOAT_EQ(out[2 * 8], 0.5f * VolumeToGain(-600));      // 8 frames: the first has ended
    EXPECT_FLOAT_EQ(out[2 * 15], 0.5f * VolumeToGain(-600));     // the loop goes on
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(mixer.VoicePlaying(voice));
    EXPECT_TRUE(mixer.VoicePlaying(looping));
    EXPECT_NEAR(VolumeToGain(-600), 0.501, 0.001);
    EXPECT_EQ(VolumeToGain(-10000), 0.0f);

    mixer.SetVoiceVolume(looping, 0);
    mixer.PlayVoice(sound, VoiceParams{});
    mixer.PlayVoice(sound, VoiceParams{});
    std::vector<int16_t> s16(2 * 4);
    mixer.RenderS16(s16.data(), 4);
    EXPECT_EQ(s16[0], 32767); // three voices of 0.5 clip at full scale
    mixer.StopVoice(looping);
    EXPECT_FALSE(mixer.VoicePlaying(looping));
    EXPECT_EQ(mixer.PlayVoice(std::make_shared<PcmSound>(), VoiceParams{}), 0);
}

namespace {

// A source that adds nothing and says whether it is silent as told.
class QuietSource : public IAudioSource {
public:
    explicit QuietSource(bool silent) : silent_(silent) {}
    void MixInto(float*, int) override {}
    bool Silent() const override { return silent_; }

private:
    bool silent_;
};

std::shared_ptr<PcmSound> ShortSound()
{
    auto sound = std::make_shared<PcmSound>();
    sound->samples = {0.25f, 0.25f};
    return sound;
}

} // namespace

TEST(Mixer, IsSilentWithNoVoiceAndOnlySilentSources)
{
    Mixer mixer;
    EXPECT_TRUE(mixer.Silent());
    QuietSource quiet(true);
    mixer.AddSource(&quiet);
    EXPECT_TRUE(mixer.Silent());
    mixer.PlayVoice(ShortSound(), VoiceParams{});
    EXPECT_FALSE(mixer.Silent());
    std::vector<float> out(2 * 4);
    mixer.Render(out.data(), 4);  // the voice ends
    EXPECT_TRUE(mixer.Silent());
    QuietSource sounding(false);  // a source that does not say counts as sounding
    mixer.AddSource(&sounding);
    EXPECT_FALSE(mixer.Silent());
    mixer.RemoveSource(&sounding);
    EXPECT_TRUE(mixer.Silent());
}

// A device's wait in a silent mixer ends when a voice or a sounding source starts, when
// it is woken, and at once when it is told to stop; it never waits in a mixer that sounds.
TEST(Mixer, AWaitWhileSilentEndsWhenSomethingStarts)
{
    const std::chrono::seconds forever(30);
    QuietSource sounding(false);
    const struct {
        const char* what;
        std::function<void(Mixer&)> before;  // the mixer as the wait begins
        bool stop;
        std::function<void(Mixer&)> start;  // once the waiter has looked
    } cases[] = {
        {"a voice starts", nullptr, false, [](Mixer& m) { m.PlayVoice(ShortSound(), VoiceParams{}); }},
        {"a sounding source joins", nullptr, false, [&](Mixer& m) { m.AddSource(&sounding); }},
        {"the mixer is woken", nullptr, false, [](Mixer& m) { m.Wake(); }},
        {"the waiter is told to stop", nullptr, true, nullptr},
        {"a voice plays already", [](Mixer& m) { m.PlayVoice(ShortSound(), VoiceParams{}); }, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer mixer;
        if (c.before)
            c.before(mixer);
        std::promise<void> looked;
        auto waited = std::async(std::launch::async, [&] {
            mixer.WaitWhileSilent(forever, [&] {
                looked.set_value();
                return c.stop;
            });
        });
        looked.get_future().wait();
        if (c.start)
            c.start(mixer);
        EXPECT_EQ(waited.wait_for(std::chrono::seconds(15)), std::future_status::ready);
    }
}
