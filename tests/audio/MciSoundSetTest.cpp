/*
 * Plays wave and MIDI previews through the slots of a sound set and checks the samples, the
 * synthesiser messages and the end notices. The fixture opens two wave slots; a test then puts
 * another file into slot 0 and looks at what became of slot 1. Notices arrive through a callback,
 * so a test first renders frames, then calls MciWaitNotices, and only then reads the list.
 */
#include "AudioFixtures.h"

#include "framework/audio/MciSoundSet.h"
#include "framework/audio/WaveFile.h"

#include <gtest/gtest.h>

namespace {

// A mono 16-bit file at 44100 Hz (0xAC44) with 88200 bytes per second (0x15888).
Bytes Wav(size_t frames)
{
    Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                 1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
    // Holds the place of the data size, which is then written low byte first: 4410 frames are 8820
    // bytes, 0x2274, stored as 74 22 00 00.
    AppendBe32(out, 0);
    const uint32_t size = static_cast<uint32_t>(2 * frames);
    for (int i = 0; i < 4; ++i)
        out[out.size() - 4 + i] = static_cast<uint8_t>(size >> (8 * i));
    for (size_t i = 0; i < frames; ++i)
        Append(out, {0x00, 0x40}); // 0.5
    return out;
}

struct Notices {
    std::mutex lock;
    std::vector<std::pair<uint32_t, uint32_t>> received;
    MciNotify Window()
    {
        // The callback keeps a pointer to this object, which must therefore outlive any playing
        // that may still send a notice.
        return [this](uint32_t flags, uint32_t id) {
            std::lock_guard guard(lock);
            received.emplace_back(flags, id);
        };
    }
};

std::vector<float> Render(int frames)
{
    std::vector<float> out(2 * static_cast<size_t>(frames));
    for (int done = 0; done < frames; done += 512)
        TheMixer().Render(out.data() + 2 * done, std::min(512, frames - done));
    return out;
}

class MciSoundSetTest : public ::testing::Test {
protected:
    MciSoundSetTest() : synth_(new RecordingSynth), scope_(std::unique_ptr<IMidiSynth>(synth_))
    {
        WriteFile("free.wav", Wav(4410));
        WriteFile("other.WAV", Wav(4410));
        WriteFile("song.MID", MakeSmf(0, 96, {{0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x90, 0x40, 0x64,
                                               0x00, 0xFF, 0x2F, 0x00}}));
        MciInit(set_);
        const char* names[] = {"free.wav", "free.wav", nullptr};
        EXPECT_TRUE(MciOpen(set_, "waveaudio", names));
    }
    // Runs before the members are destroyed, so notices_ still exists while the devices close.
    ~MciSoundSetTest() override { MciRelease(set_); }

    LogFolder folder_;
    RecordingSynth* synth_;
    SynthScope scope_;
    MciSoundSet set_;
    Notices notices_;
};

} // namespace

TEST_F(MciSoundSetTest, WavePreviewReplacesOnlyItsSlotAndSendsNoNotice)
{
    const uint32_t other = set_.slots[1].wDeviceID;
    ASSERT_NE(set_.slots[0].wDeviceID, 0u);
    char path[] = "other.WAV";
    EXPECT_EQ(MciPlayFile(notices_.Window(), set_, 0, path, 0), 1);
    EXPECT_STREQ(set_.slots[0].lpstrDeviceType, "waveaudio");
    EXPECT_EQ(set_.playing, 0);
    EXPECT_EQ(set_.slots[1].wDeviceID, other);
    // Stopping doubles as a probe: 0 means that the device is still known, whereas a closed one
    // gives MCIERR_INVALID_DEVICE_ID, as in the next test.
    EXPECT_EQ(MciStopDevice(other), 0u); // still open
    auto sound = Render(8820);
    EXPECT_FLOAT_EQ(sound[0], 0.5f);
    EXPECT_EQ(Rms(sound, 4410, 8820), 0.0);
    MciWaitNotices();
    EXPECT_TRUE(notices_.received.empty());
}

TEST_F(MciSoundSetTest, MidiPreviewClosesEverySlotAndNoticesItsEnd)
{
    const uint32_t other = set_.slots[1].wDeviceID;
    // A writable array, because the call changes the extension to lower case in place.
    char path[] = "song.MID";
    ASSERT_EQ(MciPlayFile(notices_.Window(), set_, 0, path, 0), 1);
    EXPECT_STREQ(path, "song.mid");
    EXPECT_STREQ(set_.slots[0].lpstrDeviceType, "sequencer");
    EXPECT_EQ(MciStopDevice(other), MCIERR_INVALID_DEVICE_ID); // closed, record kept
    EXPECT_EQ(set_.slots[1].wDeviceID, other);
    Render(22050 + 2048);
    MciWaitNotices();
    ASSERT_EQ(notices_.received.size(), 1u);
    EXPECT_EQ(notices_.received[0], std::make_pair(MCI_NOTIFY_SUCCESSFUL, set_.slots[0].wDeviceID));
    auto notes = synth_->NoteOns();
    ASSERT_EQ(notes.size(), 2u);
    // The second note comes 96 ticks after the first, half a second at the default tempo and so
    // 22050 frames.
    EXPECT_NEAR(notes[1].frame - notes[0].frame, 22050, 1);

    // Started half a second in: the program change is sent, the first note is not.
    char again[] = "song.mid";
    RecordingSynth* later = new RecordingSynth;
    SynthScope scope{std::unique_ptr<IMidiSynth>(later)};
    ASSERT_EQ(MciPlayFile(notices_.Window(), set_, 0, again, 500), 1);
    MciStop(set_, 1); // a pause: no notice
    Render(4096);
    MciPlay(notices_.Window(), set_, 0, true, true, 0); // on from where it stood
    Render(2048);
    auto messages = later->Messages();
    ASSERT_EQ(messages.size(), 2u);
    // The status is the low byte: 0x05C0 is C0 05, and 0x644090 is 90 40 64, the second note of
    // the song.
    EXPECT_EQ(messages[0].word, 0x05C0u);
    EXPECT_EQ(messages[1].word, 0x644090u);
    MciStop(set_, 0);
    MciWaitNotices();
    // One notice for each of the two previews; the pause and the resumption added none.
    EXPECT_EQ(notices_.received.size(), 2u);
}

TEST_F(MciSoundSetTest, RefusedFilesAndTheDisabledSet)
{
    struct Case {
        const char* path;
        int32_t result;
    };
    WriteFile("broken.wav", {'R', 'I', 'F', 'F'});
    const uint32_t before = set_.slots[0].wDeviceID;
    for (const Case& c : {Case{"a.txt", 0}, Case{"noext", 0}, Case{"a.Mid", 0}}) {
        std::string path = c.path;
        EXPECT_EQ(MciPlayFile(notices_.Window(), set_, 0, path.data(), 0), c.result) << c.path;
        EXPECT_EQ(set_.slots[0].wDeviceID, before) << c.path; // nothing changed
    }
    char broken[] = "broken.wav";
    EXPECT_EQ(MciPlayFile(notices_.Window(), set_, 0, broken, 0), 0);
    // The extension is accepted, so the old device is closed before the load fails. The names
    // refused above leave the slot as it was.
    EXPECT_EQ(set_.slots[0].wDeviceID, 0u);

    MciRelease(set_);
    EXPECT_EQ(set_.count, 0);
    char wave[] = "free.wav";
    // A released set reports success but plays nothing. The fixture's destructor then releases it
    // a second time.
    EXPECT_EQ(MciPlayFile(notices_.Window(), set_, 0, wave, 0), 1);
    EXPECT_EQ(set_.playing, -1);
    EXPECT_EQ(Rms(Render(1024), 0, 1024), 0.0);
}
