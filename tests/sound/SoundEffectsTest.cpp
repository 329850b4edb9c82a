/*
 * Plays sound effects through a software mixer and compares the rendered samples, buffer counts,
 * volumes and error-check log with fixed values. The SoundLayer fixture installs a headless device
 * over its own mixer and starts the layer with DS_Init; its tests write small WAV files to a
 * temporary folder, load them, play them and pull the mix with Render. The sound device, the error
 * log and the table bound are global, so tests that change them set them back. The tests after the
 * fixture's own cover opening the device, reading WAV files, filling the start-up table and the
 * SDL device.
 */
#include "audio/AudioFixtures.h"
#include "data/Database.h"
#include "data/OptionData.h"
#include "data/SystemData.h"
#include "framework/FileProblem.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "framework/Log.h"
#include "framework/Thread.h"
#include "support/FileOpens.h"
#include "framework/audio/WaveFile.h"
#include "headless/sound/HeadlessSoundDevice.h"
#include "sdl/sound/SdlSoundDevice.h"
#include "sound/SoundEffects.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// 16-bit samples as little-endian bytes.
Bytes Pcm16(std::initializer_list<int16_t> values)
{
    // The cast to uint16_t keeps the two's complement bits: -16384 becomes 0xC000 and is stored as
    // 00 C0.
    Bytes out;
    for (int16_t v : values)
        AppendLe(out, static_cast<uint16_t>(v), 2);
    return out;
}

// Mono 16-bit at the mixer's rate, so each source frame is one frame of the mix.
Bytes ShortWav(std::initializer_list<int16_t> values)
{
    // MakeWav takes the format tag (1 is PCM), channels, rate, bits per sample and data.
    return MakeWav(1, 1, kMixRate, 16, Pcm16(values));
}

// The error-check log on, empty, in the current folder.
void StartECLog()
{
    // Emptying the file lets a test compare the whole log with its own messages.
    WriteFile("EC_Game.txt", {});
    SetECLog(1, "EC_Game.txt");
}

std::string ReadText(const std::string& path)
{
    auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

class SoundLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartECLog();
        // The device must be installed before DS_Init, which fails without one.
        SetSoundDevice(&device);
        ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    }
    void TearDown() override
    {
        // The layer is shut down while the device is still installed and the fixture's tables are
        // still alive, because it releases the buffers in those tables.
        DS_UnInit();
        SetSoundDevice(nullptr);
        SetECLog(0, "EC_Game.txt");
    }

    std::vector<float> Render(int frames)
    {
        // Two floats for each frame, left then right, so Render(4) returns eight values.
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        mixer.Render(out.data(), frames);
        return out;
    }

    // Loads one sound of `buffers` buffers from a file written with `bytes`.
    DSSOUNDDATA LoadOne(const Bytes& bytes, int32_t buffers, int32_t volume = 0)
    {
        // Each call writes over one.wav. Tests load different samples under this one name, so
        // DS_CreateSound must read the file anew and not reuse an earlier decoding.
        WriteFile("one.wav", bytes);
        DSSOUNDDATA sound;
        EXPECT_TRUE(DS_CreateSound(sound, "one.wav", buffers, volume));
        return sound;
    }

    // A table of one sound for each file named.
    void NameFiles(const std::vector<const char*>& names)
    {
        // Both tables get the same length, because params[i] describes sounds[i].
        sounds.resize(names.size());
        params.resize(names.size());
        for (size_t i = 0; i < params.size(); ++i)
            params[i].m_strFileName = names[i];
    }

    TempDir dir;
    // The mixer is declared before the device built on it, so it is also destroyed after it.
    Mixer mixer;
    HeadlessSoundDevice device{mixer};
    // The tables DS_LoadSounds remembers live until DS_UnInit.
    std::vector<DSSOUNDDATA> sounds;
    std::vector<DSSOUNDPARAM> params;
};

// The sound must have a buffer array, as the pointer is followed unchecked; empty places in the
// array are skipped.
int PlayingBuffers(const DSSOUNDDATA& sound)
{
    int playing = 0;
    for (const auto& buffer : *sound.m_pBuffers)
        playing += buffer && buffer->IsPlaying() ? 1 : 0;
    return playing;
}

} // namespace

TEST_F(SoundLayer, LoadsEveryTableEntryAndLeavesBadFilesSilent)
{
    WriteFile("good.wav", ShortWav({1000, 2000}));
    WriteFile("float.wav", MakeWav(3, 1, 8000, 32, {0, 0, 0, 0}));
    const Bytes whole = ShortWav({1, 2});
    // Thirty bytes are fewer than the 44 that the headers of a plain PCM file take, so the cut
    // falls before the first sample.
    WriteFile("cut.wav", Bytes(whole.begin(), whole.begin() + 30));
    WriteFile("deep.wav", MakeWav(1, 1, 8000, 24, {0, 0, 0}));
    WriteFile("empty.wav", MakeWav(1, 1, 8000, 16, {}));
    WriteFile("huge.wav", ShortWav({1}));
    // Lengthens the file to one byte over the limit without writing that much data. Its start is a
    // valid WAV file, so the size alone is the reason to refuse it.
    ASSERT_EQ(::truncate("huge.wav", static_cast<off_t>(kMaxWaveFileBytes + 1)), 0);
    const std::vector<const char*> names = {"good.wav", "missing.wav", "float.wav", "cut.wav",
                                            "deep.wav", "empty.wav",   "huge.wav",  ""};
    NameFiles(names);

    // Problems told earlier in the same process would otherwise not be told again, and the count
    // of boxes would depend on the order of the tests.
    ForgetToldFileProblems();
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(DS_LoadSounds(sounds, params, 0), 1);

    // Files that are there and cannot be read are told in one box; a missing one is no fault.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].text), "float.wav の読み込みに失敗しました！\nfloat.wav: not PCM");
    EXPECT_EQ(sounds[0].m_nBufferCount, 1);
    EXPECT_EQ(sounds[0].m_strName, "good.wav");
    // Two samples of two bytes each.
    EXPECT_EQ((*sounds[0].m_pBuffers)[0]->SizeInBytes(), 4u);
    for (size_t i = 1; i < sounds.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // The array stays, its buffer is missing: the sound is silent.
        ASSERT_TRUE(sounds[i].m_pBuffers);
        EXPECT_FALSE((*sounds[i].m_pBuffers)[0]);
        EXPECT_EQ(sounds[i].m_nBufferCount, 0);
        // Playing a sound whose buffer is missing must do nothing; the render below checks for
        // silence.
        DS_Play(sounds[i], 0);
    }
    EXPECT_TRUE(Render(4) == std::vector<float>(8, 0.0f));

    const std::string readFailed = "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94s\x81I";  // 読み込み失敗！
    const std::string makeFailed = "\x90\xB6\x90\xAC\x8E\xB8\x94s\x81I";                  // 生成失敗！
    // The two messages show how far a file got: deep.wav and empty.wav pass the reader and fail
    // when the buffer is made, while the missing, non-PCM, cut and oversized files fail in the
    // reader.
    EXPECT_EQ(ReadText("EC_Game.txt"), "missing.wav" + readFailed + "\nfloat.wav" + readFailed + "\ncut.wav" +
                                           readFailed + "\ndeep.wav" + makeFailed + "\nempty.wav" + makeFailed +
                                           "\nhuge.wav" + readFailed + "\n" + readFailed + "\n");
}

// A file that several sounds name (in any case) is read and decoded once. The table's
// sounds together keep to their bound: one past it is refused, told once however many
// entries name it, and the sounds decoded before it still play.
TEST_F(SoundLayer, AFileNamedTwiceIsDecodedOnceAndTheTableKeepsToItsBound)
{
    WriteFile("a.wav", ShortWav({100, 200}));            // 8 bytes decoded
    WriteFile("b.wav", ShortWav({300, 400, 500, 600}));  // 16
    WriteFile("c.wav", ShortWav({700, 800}));            // 8: past the bound
    // The bound is 28 bytes. The files a and b take 8 + 16 = 24, and c would make it 32. If the
    // repeated a.wav were counted again, b.wav would already reach 32 and be refused.
    SetSoundTableBound(8 + 16 + 4);
    const std::vector<const char*> names = {"a.wav", "A.WAV", "b.wav", "c.wav", "a.wav", "c.wav"};
    NameFiles(names);

    ForgetToldFileProblems();
    ScriptedMessageBoxes boxes;
    int opensOfC = 0;
    // The two counters are nested so that one load is measured for both files.
    const int opensOfA = OpensDuring("a.wav", [&] {
        opensOfC = OpensDuring("c.wav", [&] { EXPECT_EQ(DS_LoadSounds(sounds, params, 0), 1); });
    });
    // Set back before the ASSERT below, which could leave the test early with the small bound
    // still in force.
    SetSoundTableBound(kMaxSoundTableBytes);
    EXPECT_EQ(opensOfA, 1);
    EXPECT_EQ(opensOfC, 1);
    for (size_t i : {0u, 1u, 2u, 4u}) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(sounds[i].m_nBufferCount, 1);
    }
    // The buffer reports 4 bytes, the size of the 16-bit samples, while the bound above counts the
    // 8 decoded bytes.
    EXPECT_EQ((*sounds[1].m_pBuffers)[0]->SizeInBytes(), 4u);
    EXPECT_EQ(sounds[3].m_nBufferCount, 0);
    EXPECT_EQ(sounds[5].m_nBufferCount, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("\nc.wav: not loaded, the sounds would take more than"), std::string::npos)
        << boxes.Boxes()[0].text;

    // This entry names the file as A.WAV, so hearing 100 / 32768 shows that it got the samples
    // decoded for a.wav.
    DS_Play(sounds[1], 0);
    const std::vector<float> out = Render(1);
    EXPECT_FLOAT_EQ(out[0], 100.0f / 32768);
}

TEST_F(SoundLayer, LoadingAgainLoadsOnlySoundsWithoutBuffers)
{
    WriteFile("a.wav", ShortWav({100}));
    sounds.resize(2);
    params.resize(2);
    params[0].m_strFileName = "a.wav";
    params[1].m_strFileName = "later.wav";
    DS_LoadSounds(sounds, params, 0);
    // The address is kept to show that the second load leaves this buffer in place and does not
    // build an equal one.
    const cSoundBuffer* first = (*sounds[0].m_pBuffers)[0].get();

    WriteFile("later.wav", ShortWav({200}));
    sounds.resize(3);
    // The new entry names the same file as entry 1. The file exists by now, so the different
    // outcomes come from entry 1 already having an array.
    params.push_back(params[1]);
    DS_LoadSounds(sounds, params, 0);

    EXPECT_EQ((*sounds[0].m_pBuffers)[0].get(), first);
    EXPECT_FALSE((*sounds[1].m_pBuffers)[0]) << "a failed sound keeps its array and is not tried again";
    ASSERT_TRUE(sounds[2].m_pBuffers);
    EXPECT_EQ(sounds[2].m_nBufferCount, 1);
}

TEST_F(SoundLayer, PlaysTheSamplesAtTheBufferVolumeOnBothSidesOfAMonoSound)
{
    DSSOUNDDATA loud = LoadOne(ShortWav({8192, -16384, 4096}), 1);
    DS_Play(loud, 0);
    // Samples are divided by 32768: 8192 gives 0.25 and -16384 gives -0.5. The fourth frame lies
    // past the end and is silent, which also finishes this voice before the next sound.
    EXPECT_EQ(Render(4), (std::vector<float>{0.25f, 0.25f, -0.5f, -0.5f, 0.125f, 0.125f, 0.0f, 0.0f}));

    DSSOUNDDATA quiet = LoadOne(ShortWav({16384}), 1, -600);
    EXPECT_EQ(DS_GetVolume(quiet, 0), -600);
    DS_Play(quiet, 0);
    std::vector<float> out = Render(1);
    // Volumes are in hundredths of a decibel: -600 is a gain of 10^(-600/2000), about 0.501, so
    // the sample comes out near 0.25.
    EXPECT_FLOAT_EQ(out[0], 0.5f * VolumeToGain(-600));
    EXPECT_FLOAT_EQ(out[1], out[0]);

    // A stereo sound keeps its sides.
    DSSOUNDDATA stereo = LoadOne(MakeWav(1, 2, kMixRate, 16, Pcm16({8192, -8192})), 1);
    DS_Play(stereo, 0);
    EXPECT_EQ(Render(1), (std::vector<float>{0.25f, -0.25f}));
}

TEST_F(SoundLayer, EveryOptionVolumeStepScalesTheSamples)
{
    for (int32_t step : SeVolumeSteps) {
        DSSOUNDDATA sound = LoadOne(ShortWav({16384}), 1, step);
        // A voice left over from the step before would add to this one.
        mixer.StopAllVoices();
        DS_Play(sound, 0);
        const std::vector<float> out = Render(1);
        // The lowest volume must be full silence. At -10000 the formula would still give 0.5 x
        // 10^-5 = 0.000005, which is more than the tolerance of 0.000001.
        const float expected = step == kVolumeMin ? 0.0f : step == 0 ? 0.5f : 0.5f * std::pow(10.0f, step / 2000.0f);
        EXPECT_NEAR(out[0], expected, 1e-6) << step;
        EXPECT_EQ(out[1], out[0]);
    }
}

TEST_F(SoundLayer, BuffersTakeTurnsSoThatPlaysOverlap)
{
    DSSOUNDDATA sound = LoadOne(ShortWav({4096, 4096, 4096, 4096}), 3);
    ASSERT_EQ(sound.m_nBufferCount, 3);
    // The plays use buffers 0, 1, 2 and 0 again; m_nNext already points one further after each,
    // wrapping from 2 to 0.
    const int expectedNext[] = {1, 2, 0, 1};
    for (int play = 0; play < 4; ++play) {
        DS_Play(sound, 0);
        EXPECT_EQ(sound.m_nNext, expectedNext[play]) << play;
    }
    // The fourth play restarted buffer 0: three voices sound together.
    EXPECT_EQ(PlayingBuffers(sound), 3);
    // 4096 / 32768 is 0.125 for each voice. A fourth voice would make it 0.5 instead of 0.375.
    EXPECT_FLOAT_EQ(Render(1)[0], 3 * 0.125f);

    // With one buffer a second play restarts the sound instead of adding to it.
    DSSOUNDDATA single = LoadOne(ShortWav({4096, 8192}), 1);
    // The three voices above have frames left and would mix into the next check.
    mixer.StopAllVoices();
    DS_Play(single, 0);
    Render(1);
    DS_Play(single, 0);
    // The restart gives the first sample, 0.125, again. Had the old voice gone on beside the new
    // one, the first frame would be 0.25 + 0.125 = 0.375.
    EXPECT_EQ(Render(2), (std::vector<float>{0.125f, 0.125f, 0.25f, 0.25f}));
}

TEST_F(SoundLayer, LoopingPlayRepeatsUntilTheNextPlayRestartsIt)
{
    DSSOUNDDATA sound = LoadOne(ShortWav({8192, 16384}), 1);
    DS_Play(sound, DSBPLAY_LOOPING);
    EXPECT_EQ(Render(3), (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f, 0.25f, 0.25f}));
    DS_Play(sound, 0);
    // The loop had stopped before its second sample, so starting with 0.25 shows a restart and not
    // a continuation. The silent third frame shows that the looping flag is not carried over.
    EXPECT_EQ(Render(3), (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f, 0.0f, 0.0f}));
}

TEST_F(SoundLayer, VolumesAreSetAbsoluteOrRelativeAndClamped)
{
    DSSOUNDDATA sound = LoadOne(ShortWav({1}), 2);
    // Relative volumes are added first and then held within -10000 to 0: -9800 - 300 gives -10000,
    // and -200 + 500 gives 0. Absolute values get the same limits.
    struct Case {
        int32_t start, volume;
        int relative;
        int32_t expected;
    } cases[] = {
        {-9800, -300, 1, -10000}, {-200, 500, 1, 0}, {-200, -300, 1, -500},
        {0, -20000, 0, -10000},   {-500, 300, 0, 0}, {-100, -2500, 0, -2500},
    };
    for (const Case& c : cases) {
        DS_SetVolume(sound, 1, c.start, 0);
        EXPECT_EQ(DS_SetVolume(sound, 1, c.volume, c.relative), c.expected) << c.start << " " << c.volume;
        EXPECT_EQ(DS_GetVolume(sound, 1), c.expected);
    }
    EXPECT_EQ(DS_GetVolume(sound, 0), 0) << "buffers have their own volumes";
    // The sound has buffers 0 and 1, so these indexes lie below and above the range; both calls
    // answer 0 and change nothing that is checked here.
    for (int32_t index : {-1, 2, 99}) {
        EXPECT_EQ(DS_SetVolume(sound, index, -100, 0), 0);
        EXPECT_EQ(DS_GetVolume(sound, index), 0);
    }

    // A playing buffer follows its new volume.
    DSSOUNDDATA playing = LoadOne(ShortWav({16384, 16384}), 1);
    DS_Play(playing, 0);
    Render(1);
    DS_SetVolume(playing, 0, -10000, 0);
    // The buffer has one frame left at this point, so the silence comes from the new volume and
    // not from the end of the sound.
    EXPECT_EQ(Render(1), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(SoundLayer, CursorSoundPlaysOncePerChosenAxisHeld)
{
    WriteFile("cursor.wav", ShortWav({1, 1, 1}));
    sounds.resize(1);
    params.resize(1);
    params[0].m_strFileName = "cursor.wav";
    // Three buffers are more than the two plays a case can cause, so m_nNext does not wrap and
    // equals the number of plays.
    params[0].m_nBufferCount = 3;
    DS_LoadSounds(sounds, params, 0);
    // Key bits 1 and 2 belong to axis bit 1, key bits 4 and 8 to axis bit 2. Keys 1 | 4 with axes
    // 3 play twice; keys 2 | 8 with axes 1 play once, because the second axis is not chosen.
    struct Case {
        uint16_t keys;
        uint32_t axes;
        int plays;
    } cases[] = {
        {1, 1, 1}, {2, 1, 1}, {4, 1, 0}, {4, 2, 1}, {8, 2, 1}, {1, 2, 0}, {1 | 4, 3, 2}, {2 | 8, 1, 1}, {0, 3, 0},
        {15, 0, 0},
    };
    for (const Case& c : cases) {
        mixer.StopAllVoices();
        sounds[0].m_nNext = 0;
        PlayCursorSound(c.keys, c.axes, 0);
        EXPECT_EQ(sounds[0].m_nNext, c.plays) << c.keys << " " << c.axes;
        EXPECT_EQ(PlayingBuffers(sounds[0]), c.plays);
    }
    // Numbers outside the table play nothing.
    mixer.StopAllVoices();
    // The last argument is the sound's number. The table has one sound, so 1 is just past its end
    // and -1 before its start.
    PlayCursorSound(1, 1, 1);
    PlayCursorSound(1, 1, -1);
    EXPECT_EQ(PlayingBuffers(sounds[0]), 0);
}

TEST_F(SoundLayer, ABufferCountBelowOneGivesNoBuffers)
{
    WriteFile("a.wav", ShortWav({1}));
    DSSOUNDDATA sound;
    // Here even the array is missing, unlike a sound whose file could not be read, and DS_Play has
    // to cope with that too.
    EXPECT_FALSE(DS_CreateSound(sound, "a.wav", 0, 0));
    EXPECT_FALSE(sound.m_pBuffers);
    DS_Play(sound, 0);
    EXPECT_EQ(ReadText("EC_Game.txt"),
              "a.wav\x82\xCC\x83\x81\x83\x82\x83\x8A\x8Am\x95\xDB\x8E\xB8\x94s\x81I\n");  // のメモリ確保失敗！
}

TEST_F(SoundLayer, UnInitReleasesEverySoundOfTheTable)
{
    WriteFile("a.wav", ShortWav({1, 1, 1, 1}));
    sounds.resize(2);
    params.resize(2);
    params[0].m_strFileName = params[1].m_strFileName = "a.wav";
    DS_LoadSounds(sounds, params, 0);
    // A looping sound would play on for ever, so silence after DS_UnInit proves that the voice was
    // stopped.
    DS_Play(sounds[0], DSBPLAY_LOOPING);
    DS_UnInit();
    // The fixture's own table is cleared, because DS_LoadSounds remembers the table it was given.
    // TearDown then calls DS_UnInit a second time, which must do no harm.
    EXPECT_FALSE(sounds[0].m_pBuffers);
    EXPECT_FALSE(sounds[1].m_pBuffers);
    EXPECT_EQ(device.Holders(), 0);
    EXPECT_TRUE(Render(2) == std::vector<float>(4, 0.0f));
}

TEST(SoundLayerWithoutDevice, EveryOperationDoesNothing)
{
    TempDir dir;
    StartECLog();
    Mixer mixer;
    HeadlessSoundDevice device(mixer);
    device.SetAvailable(false);
    SetSoundDevice(&device);
    EXPECT_FALSE(DS_Init(nullptr, 22050, 8, 1));
    // Read before the second DS_Init, so the log holds the message of the first attempt alone.
    EXPECT_EQ(ReadText("EC_Game.txt"), "DIRECTSOUNDCREATE_ERR!\n");
    SetSoundDevice(nullptr);
    EXPECT_FALSE(DS_Init(nullptr, 22050, 8, 1)) << "no device installed";

    WriteFile("a.wav", ShortWav({1}));
    std::vector<DSSOUNDDATA> sounds(1);
    std::vector<DSSOUNDPARAM> params(1);
    params[0].m_strFileName = "a.wav";
    // Loading without a device still returns 1, and DS_CreateSound returns true. The missing
    // buffer array, not the result, is what tells that there is no sound.
    EXPECT_EQ(DS_LoadSounds(sounds, params, 0), 1);
    EXPECT_FALSE(sounds[0].m_pBuffers);
    EXPECT_TRUE(DS_CreateSound(sounds[0], "a.wav", 1, 0));
    EXPECT_FALSE(sounds[0].m_pBuffers);
    DS_Play(sounds[0], 0);
    PlayCursorSound(1, 1, 0);
    EXPECT_EQ(DS_SetVolume(sounds[0], 0, -100, 0), 0);
    EXPECT_EQ(DS_GetVolume(sounds[0], 0), 0);
    DS_UnInit();
    SetECLog(0, "EC_Game.txt");
}

// At start-up the device opens before the music's thread may reach the sound layer; the
// sound layer takes that opening over, and a first opening that failed is not tried again.
TEST(SoundLayerWithoutDevice, TheDeviceOpenedFirstIsTheOneTheSoundLayerTakes)
{
    TempDir dir;
    StartECLog();
    Mixer mixer;
    HeadlessSoundDevice device(mixer);
    SetSoundDevice(&device);
    DS_OpenDeviceFirst();
    EXPECT_EQ(device.Holders(), 1);
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    // Still one holder: DS_Init took over the opening and did not add a second, so one DS_UnInit
    // brings the count to 0.
    EXPECT_EQ(device.Holders(), 1);
    DS_UnInit();
    EXPECT_EQ(device.Holders(), 0);

    // Opened and never taken over (the start ended before): closed all the same.
    DS_OpenDeviceFirst();
    DS_UnInit();
    EXPECT_EQ(device.Holders(), 0);

    device.SetAvailable(false);
    DS_OpenDeviceFirst();
    // The device is available again before DS_Init, so the failure below can only come from the
    // remembered first opening. That failure is used up by one call, and the next DS_Init opens
    // the device.
    device.SetAvailable(true);
    EXPECT_FALSE(DS_Init(nullptr, 22050, 8, 1));
    EXPECT_EQ(device.Holders(), 0);
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1)) << "a later start tries again";
    DS_UnInit();
    SetSoundDevice(nullptr);
    SetECLog(0, "EC_Game.txt");
}

TEST(WaveReader, ReadsThePcmFormatAndDataChunks)
{
    TempDir dir;
    WAVEDATA wave;
    // A format chunk of 18 bytes with its extra-size field, then a chunk to skip.
    Bytes bytes;
    // The RIFF size is left at 0 and the file must still be read, so the reader may not depend on
    // it.
    Append(bytes, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0});
    AppendLe(bytes, 1, 2);
    AppendLe(bytes, 2, 2);
    AppendLe(bytes, 11025, 4);
    // Bytes per second are the rate times the 2 bytes of a frame, which is two channels of 8 bits.
    AppendLe(bytes, 11025 * 2, 4);
    AppendLe(bytes, 2, 2);
    AppendLe(bytes, 8, 2);
    AppendLe(bytes, 0, 2);
    // The chunk's length is 3, but chunks start at even offsets, so a padding byte follows "xyz".
    // A reader that skipped just three bytes would miss the data chunk.
    Append(bytes, {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'x', 'y', 'z', 0});
    Append(bytes, {'d', 'a', 't', 'a', 4, 0, 0, 0, 0x80, 0xFF, 0x00, 0x80});
    WriteFile("x.wav", bytes);
    ASSERT_TRUE(ReadWaveFile("X.WAV", wave)) << "stored names are found case-insensitively";
    EXPECT_EQ(wave.format.formatTag, 1);
    EXPECT_EQ(wave.format.channels, 2);
    EXPECT_EQ(wave.format.samplesPerSec, 11025u);
    EXPECT_EQ(wave.format.bitsPerSample, 8);
    EXPECT_EQ(wave.size, 4u);
    EXPECT_EQ(wave.samples, (std::vector<uint8_t>{0x80, 0xFF, 0x00, 0x80}));
    FreeWaveData(wave);
    EXPECT_TRUE(wave.samples.empty());
    EXPECT_EQ(wave.size, 0u);

    // Not PCM, data before format, and every cut of a good file are refused.
    WriteFile("f.wav", MakeWav(3, 1, 8000, 32, {0, 0, 0, 0}));
    EXPECT_FALSE(ReadWaveFile("f.wav", wave));
    Bytes swapped;
    // The data chunk comes with no format before it, so there is nothing to read its samples by.
    Append(swapped, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0, 0});
    WriteFile("s.wav", swapped);
    EXPECT_FALSE(ReadWaveFile("s.wav", wave));
    EXPECT_FALSE(ReadWaveFile("none.wav", wave));
    // The whole file has 62 bytes. Even the cut at 61, which lacks just the last sample byte, must
    // be refused and not read as a shorter sound.
    for (size_t size = 0; size < bytes.size(); ++size) {
        WriteFile("cut.wav", Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_FALSE(ReadWaveFile("cut.wav", wave)) << size;
    }
}

namespace {

// The cursor sound as the system's sound 0 and "boom" as the database's sound 2, of
// `databaseSounds` database entries.
void WriteSoundProject(cSystemData& system, cDatabase& database, std::initializer_list<int16_t> cursor,
                       std::initializer_list<int16_t> boom, size_t databaseSounds)
{
    WriteFile("cursor.wav", ShortWav(cursor));
    WriteFile("boom.wav", ShortWav(boom));
    system.m_SoundFiles.assign(kSystemSoundCount, std::string());
    system.m_SoundFiles[0] = "cursor.wav";
    // databaseSounds must be at least 3, because entry 2 is written next.
    database.m_Sounds.resize(databaseSounds);
    database.m_Sounds[2].m_strFileName = "boom.wav";
}

}  // namespace

TEST(SoundTable, StartUpFillsSystemAndDatabaseSoundsAndAppliesTheVolume)
{
    TempDir dir;
    StartECLog();
    Mixer mixer;
    HeadlessSoundDevice device(mixer);
    SetSoundDevice(&device);
    cSystemData system;
    cDatabase database;
    WriteSoundProject(system, database, {1}, {2}, 3);

    SoundTable sounds;
    SoundParamTable params;
    ASSERT_TRUE(InitSoundTable(nullptr, system, database, -800, sounds, params));
    // The system sounds come first and the database's follow: 16 + 3 = 19, which puts database
    // sound 2 at 16 + 2 = 18.
    ASSERT_EQ(sounds.size(), 19u);
    ASSERT_EQ(params.size(), 19u);
    EXPECT_EQ(params[0].m_strFileName, "cursor.wav");
    EXPECT_EQ(params[18].m_strFileName, "boom.wav");
    for (const DSSOUNDPARAM& param : params) {
        EXPECT_EQ(param.m_nBufferCount, 1);
        // The option volume of -800 is not stored in the parameters; it shows in the buffer's own
        // volume below.
        EXPECT_EQ(param.m_nVolume, 0);
        EXPECT_EQ(param.m_nFlag, 1);
    }
    EXPECT_EQ(sounds[0].m_nBufferCount, 1);
    EXPECT_EQ(sounds[18].m_nBufferCount, 1);
    EXPECT_EQ(DS_GetVolume(sounds[0], 0), -800);
    // Number 17 is database sound 1, which has no file name; it keeps its place in the table
    // without a buffer.
    EXPECT_EQ(sounds[17].m_nBufferCount, 0);

    // The cursor sound is the table's sound 0.
    PlayCursorSound(2, 1, 0);
    std::vector<float> out(2);
    mixer.Render(out.data(), 1);
    // The sample is 1, so one play at -800 gives this value and a second voice would double it.
    EXPECT_FLOAT_EQ(out[0], 1.0f / 32768 * VolumeToGain(-800));
    DS_UnInit();

    // Without database sounds every system sound keeps its place.
    SoundTable few;
    SoundParamTable fewParams;
    database.m_Sounds.clear();
    ASSERT_TRUE(InitSoundTable(nullptr, system, database, 0, few, fewParams));
    EXPECT_EQ(few.size(), static_cast<size_t>(kSystemSoundCount));
    EXPECT_EQ(DS_GetVolume(few[0], 0), 0);
    // Called while the tables are still alive, since the layer releases the buffers in them.
    DS_UnInit();

    device.SetAvailable(false);
    SoundTable none;
    SoundParamTable noneParams;
    // Starts the log afresh, as the comparison below expects the failed start's two lines and
    // nothing else.
    StartECLog();
    ScriptedMessageBoxes boxes;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/Report_Game.txt").c_str()), 1);
    EXPECT_FALSE(InitSoundTable(nullptr, system, database, 0, none, noneParams));
    EXPECT_EQ(ReadText("EC_Game.txt"), "DIRECTSOUNDCREATE_ERR!\nDS_Init\x8E\xB8\x94s\x81I\n");  // DS_Init失敗！
    // With no sound device the player is told that the game does not start, and why.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "DS_Init\x8E\xB8\x94s\x81I\nno sound device");
    EXPECT_NE(ReadText("Report_Game.txt").find("sound: no sound device"), std::string::npos)
        << ReadText("Report_Game.txt");
    SetSoundDevice(nullptr);
    SetECLog(0, "EC_Game.txt");
}

TEST(SdlSound, TheDeviceStaysOpenWhileAnyHolderNeedsIt)
{
    Mixer mixer;
    SdlSoundDevice device(mixer);
    // This opening is the first holder; DS_Init adds a second, and DS_UnInit may give back its own
    // alone.
    ASSERT_TRUE(device.Open()) << device.LastError();
    SetSoundDevice(&device);
    ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    DS_UnInit();
    SetSoundDevice(nullptr);
    EXPECT_TRUE(device.IsOpen()) << "the first holder still plays through it";
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    device.Close();  // more closes than opens change nothing
    EXPECT_FALSE(device.IsOpen());
}

// A device that does not open says why: the device itself, or no thread for it (a
// process limit), which the device plays on.
TEST(SdlSound, AFailedOpenSaysWhetherTheDeviceOrAThreadWasMissing)
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because setenv may make the pointer from getenv invalid. After that, driver
    // only tells whether the variable was set at all.
    const std::string saved = driver ? driver : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Mixer mixer;
    SdlSoundDevice device(mixer);
    EXPECT_FALSE(device.Open());
    EXPECT_EQ(device.LastError().rfind("the sound device cannot be opened: ", 0), 0u) << device.LastError();
    // With what to do where there is no device; a thread refused is no such case.
    EXPECT_TRUE(device.LastError().ends_with(kSilentPlayAdvice)) << device.LastError();
    // The driver name is still the bad one, yet the error must name the thread, so a refused
    // thread is reported ahead of the driver.
    RefuseThreadStarts(1);
    EXPECT_FALSE(device.Open());
    RefuseThreadStarts(0);
    EXPECT_EQ(device.LastError().rfind("no thread for the sound device: the system refuses new threads (", 0), 0u)
        << device.LastError();
    EXPECT_EQ(device.LastError().find("SDL_AUDIODRIVER=dummy"), std::string::npos) << device.LastError();
    // A variable that was not set is removed again and not left empty, so later tests find the
    // environment as it was.
    if (driver)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
}
