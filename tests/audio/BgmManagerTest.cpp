/*
 * Tests the ogg player by itself and then the music manager that chooses between it and the MIDI
 * player. No device is involved: a test starts a piece, pulls frames out of the shared mixer and
 * measures the samples, or counts the notes that reached a recording synthesiser. Nothing advances
 * between two renders, so the frame counts decide how far a piece has come. The manager works on
 * name tables owned by the fixture, which lets the tests read back what it stored.
 */
#include "AudioFixtures.h"
#include "OggFixture.h"

#include "framework/audio/BgmManager.h"
#include "framework/audio/ErrorBox.h"
#include "framework/audio/Vox.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

std::vector<float> Render(int frames)
{
    std::vector<float> out(2 * static_cast<size_t>(frames));
    // The mixer is asked for at most 512 frames at a time: 44200 frames make 86 full blocks and
    // one of 168. The offset is doubled because each frame holds a left and a right sample.
    for (int done = 0; done < frames; done += 512)
        TheMixer().Render(out.data() + 2 * done, std::min(512, frames - done));
    return out;
}

// The length comes from b, so a must hold at least offset + b.size() values. The offset counts
// floats, not frames.
float MaxDifference(const std::vector<float>& a, const std::vector<float>& b, size_t offset = 0)
{
    float worst = 0;
    for (size_t i = 0; i < b.size(); ++i)
        worst = std::max(worst, std::fabs(a[offset + i] - b[i]));
    return worst;
}

// One note, key 0x3C, held for 96 ticks. At a division of 96 that is a quarter note, half a second
// at MIDI's default tempo.
const Bytes kNote = MakeSmf(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}});

// Collects the error boxes of one test.
struct ErrorBoxes {
    std::vector<std::string> texts;
    ErrorBoxes()
    {
        // The text arrives in Shift-JIS and is kept as UTF-8, to be compared with the literals in
        // the tests.
        SetAudioErrorBox([this](const std::string& text) { texts.push_back(SjisToUtf8(text)); });
    }
    // The handler holds a pointer to this object, so it has to be removed before the object is
    // gone.
    ~ErrorBoxes() { SetAudioErrorBox(nullptr); }
};

// Members are destroyed from last to first, so bgm_ goes while its name tables, the error box
// handler and the synthesiser are still there. scope_ owns the synthesiser; synth_ is only a view
// of it for reading the notes.
class BgmManagerTest : public ::testing::Test {
protected:
    BgmManagerTest() : synth_(new RecordingSynth), scope_(std::unique_ptr<IMidiSynth>(synth_))
    {
        WriteFile("a.mid", kNote);
        EncodeOggTone("tone.ogg", 4410);
    }
    // The library path is a static setting that would otherwise carry over from the test that
    // changes it into the next one.
    ~BgmManagerTest() override { cVox::SetLibraryPath(""); }

    LogFolder folder_;
    RecordingSynth* synth_;
    SynthScope scope_;
    ErrorBoxes boxes_;
    char ogg_[4][kBgmOggNameSize] = {};
    char midi_[4][kBgmMidiNameSize] = {};
    cBgmManager bgm_;
};

} // namespace

TEST(VoxPlugin, RendersTheDecodedSamplesOnceOrLooping)
{
    TempDir dir;
    const int frames = 22050;
    ASSERT_TRUE(EncodeOggTone("tone.ogg", frames));
    const std::vector<float> expected = DecodeOgg("tone.ogg");
    ASSERT_EQ(expected.size(), 2u * frames);
    cVox vox;
    ASSERT_EQ(vox.Load(), 1);
    ASSERT_EQ(vox.Create(1), 1);

    ASSERT_EQ(vox.Play(0, "TONE.OGG", 0), 1); // found whatever the case of the name
    std::vector<float> once = Render(2 * frames);
    EXPECT_LT(MaxDifference(once, expected), 1e-6f);
    EXPECT_EQ(Rms(once, frames, 2 * frames), 0.0);

    ASSERT_EQ(vox.Play(0, "tone.ogg", 1), 1);
    std::vector<float> looped = Render(2 * frames + 100);
    EXPECT_LT(MaxDifference(looped, expected), 1e-6f);
    // 2 * frames floats are one whole pass in stereo, so this compares the start of the second
    // pass and shows that the loop joins without a gap.
    EXPECT_LT(MaxDifference(looped, expected, 2 * frames), 1e-6f);

    vox.Stop();
    EXPECT_EQ(vox.PlayingSlot(), -1);
    EXPECT_EQ(Rms(Render(1024), 0, 1024), 0.0);
    EXPECT_EQ(vox.Play(0, "missing.ogg", 0), 0);
    EXPECT_EQ(vox.Play(0, "", 0), 0);
}

// The players leave the mixer silent but while a piece sounds, so that the device's
// thread may wait.
TEST(VoxPlugin, LeavesTheMixerSilentButWhileAPiecePlays)
{
    TempDir dir;
    ASSERT_TRUE(EncodeOggTone("tone.ogg", 4410));
    cVox vox;
    ASSERT_EQ(vox.Load(), 1);
    ASSERT_EQ(vox.Create(2), 1);
    EXPECT_TRUE(TheMixer().Silent()) << "loaded, nothing played";
    ASSERT_EQ(vox.Play(1, "tone.ogg", 0), 1);
    EXPECT_FALSE(TheMixer().Silent());
    // 4096 frames stay within the 4410 of the piece; the next 1024 bring the total to 5120, past
    // its end.
    Render(4096);
    EXPECT_FALSE(TheMixer().Silent()) << "within the piece";
    Render(1024);
    EXPECT_TRUE(TheMixer().Silent()) << "played to its end";
    ASSERT_EQ(vox.Play(0, "tone.ogg", 1), 1);
    // More than four passes of 4410 frames, so the piece has started over several times.
    Render(20000);
    EXPECT_FALSE(TheMixer().Silent()) << "looping";
    vox.Stop();
    EXPECT_TRUE(TheMixer().Silent());
}

// A header whose rate the resampler cannot step through is refused at load; the
// rates it can are played, through a loop that starts the file again.
TEST(VoxPlugin, RefusesAHeaderRateItCannotPlay)
{
    TempDir dir;
    cVox vox;
    ASSERT_EQ(vox.Load(), 1);
    ASSERT_EQ(vox.Create(1), 1);
    // The exact limits are left open: the lower one lies between 999 and 8000, the upper one
    // between 192000 and 4000000.
    const struct {
        uint32_t rate;
        int played;
    } cases[] = {{0x7FFFFFFF, 0}, {4000000, 0}, {999, 0}, {0, 0}, {8000, 1}, {48000, 1}, {192000, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        // The rate is patched into the file itself, so each case starts from a newly encoded one.
        ASSERT_TRUE(EncodeOggTone("tone.ogg", 4410));
        ASSERT_TRUE(SetOggHeaderRate("tone.ogg", c.rate));
        EXPECT_EQ(vox.Play(0, "tone.ogg", 1), c.played);
        const std::vector<float> out = Render(20000);
        EXPECT_EQ(Rms(out, 0, 20000) > 0.01, c.played == 1);
        vox.Stop();
    }
}

// A chained file whose second link declares no channels: the first link plays and the
// piece ends where the second starts (nothing is searched up front, nothing leaks).
TEST(VoxPlugin, PlaysAChainUpToALinkItCannotPlay)
{
    TempDir dir;
    ASSERT_TRUE(EncodeOggTone("first.ogg", 4410));
    ASSERT_TRUE(EncodeOggTone("second.ogg", 4410, 44100, 2));
    // Byte 11 of the Vorbis identification header is the channel count, after the packet type, the
    // word "vorbis" and the version.
    ASSERT_TRUE(PatchOggIdHeader("second.ogg", 11, 0, 1));
    Bytes chain = ReadFile("first.ogg");
    const Bytes second = ReadFile("second.ogg");
    // Ogg streams are chained by simply placing one file after the other.
    chain.insert(chain.end(), second.begin(), second.end());
    WriteFile("chain.ogg", chain);
    cVox vox;
    ASSERT_EQ(vox.Load(), 1);
    ASSERT_EQ(vox.Create(1), 1);
    ASSERT_EQ(vox.Play(0, "chain.ogg", 0), 1);
    const std::vector<float> out = Render(20000);
    EXPECT_GT(Rms(out, 0, 4000), 0.01);
    // The first link ends at frame 4410; both measured ranges keep clear of that point.
    EXPECT_EQ(Rms(out, 5000, 20000), 0.0);
}

TEST_F(BgmManagerTest, SetFileChoosesThePlayerByExtension)
{
    ASSERT_EQ(bgm_.Init(1, ogg_, midi_, 4), 1);
    struct Case {
        const char* path;
        int32_t result;
        int32_t type;
        const char* ogg;  // the ogg name afterwards
        const char* midi; // the MIDI name afterwards
    };
    const std::string tooLong = std::string(300, 'a') + ".ogg";
    // The rows build on each other, since all of them set entry 2. ".MID" is stored as ".mid", and
    // an ogg name leaves the MIDI name of the row before in place. A mixed-case or foreign
    // extension goes into both names undecided, while a missing extension or an overlong name
    // empties both.
    const Case cases[] = {
        {"bgm\\Title.MID", 1, cBgmManager::Midi, "", "bgm\\Title.mid"},
        {"bgm\\Title.mid", 1, cBgmManager::Midi, "", "bgm\\Title.mid"},
        {"bgm\\Title.OGG", 1, cBgmManager::Ogg, "bgm\\Title.OGG", "bgm\\Title.mid"},
        {"bgm\\Title.ogg", 1, cBgmManager::Ogg, "bgm\\Title.ogg", "bgm\\Title.mid"},
        {"bgm\\Title.Mid", 0, cBgmManager::Undecided, "bgm\\Title.Mid", "bgm\\Title.Mid"},
        {"bgm\\Title.wav", 0, cBgmManager::Undecided, "bgm\\Title.wav", "bgm\\Title.wav"},
        {"bgm\\Title", 0, cBgmManager::Undecided, "", ""},
        {tooLong.c_str(), 0, cBgmManager::Undecided, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(bgm_.SetFile(2, c.path), c.result);
        EXPECT_EQ(bgm_.FileTypeOf(2), c.type);
        EXPECT_STREQ(ogg_[2], c.ogg);
        EXPECT_STREQ(midi_[2], c.midi);
    }
}

TEST_F(BgmManagerTest, TheSamePieceIsStartedOnceUnlessForced)
{
    ASSERT_EQ(bgm_.Init(1, ogg_, midi_, 4), 1);
    bgm_.SetFile(3, "a.mid");
    ASSERT_EQ(bgm_.Play(0, 3, 1, 0), 1);
    cMidiPlayer* first = bgm_.MidiSet().Player(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(bgm_.Play(0, 3, 1, 0), 1);
    EXPECT_EQ(bgm_.MidiSet().Player(0), first);
    EXPECT_EQ(bgm_.Play(0, 3, 1, 1), 1);
    // A new player may get the address of the old one, so comparing pointers would prove nothing;
    // the note count below shows that only one of them played.
    EXPECT_NE(bgm_.MidiSet().Player(0), nullptr);
    Render(2048);
    EXPECT_EQ(synth_->NoteOns().size(), 1u); // the forced start replaced the first before it played
    EXPECT_EQ(bgm_.PlayingKind(0), cBgmManager::Midi);
    EXPECT_EQ(bgm_.CurrentBgm(), 3);
}

TEST_F(BgmManagerTest, PlaysOggAndMidiInTurnAndRefusesWhatNeitherTakes)
{
    ASSERT_EQ(bgm_.Init(1, ogg_, midi_, 4), 1);
    bgm_.SetFile(0, "tone.ogg");
    bgm_.SetFile(1, "a.mid");
    bgm_.SetFile(2, "a.wav"); // neither player takes it
    // The file does exist, so the refusal below is not due to a missing file.
    WriteFile("a.wav", kNote);

    EXPECT_EQ(bgm_.Play(0, 0, 0, 0), 1);
    EXPECT_EQ(bgm_.PlayingKind(0), cBgmManager::Ogg);
    EXPECT_EQ(bgm_.Vox().PlayingSlot(), 0);
    EXPECT_GT(Rms(Render(2048), 0, 2048), 0.05);

    EXPECT_EQ(bgm_.Play(0, 1, 0, 0), 1);
    EXPECT_EQ(bgm_.PlayingKind(0), cBgmManager::Midi);
    EXPECT_EQ(bgm_.Vox().PlayingSlot(), -1);

    EXPECT_EQ(bgm_.Play(0, 2, 0, 0), 0);
    EXPECT_EQ(bgm_.PlayingKind(0), 0);
    // A refused piece still stops the one before it, so the current number is cleared as well.
    EXPECT_EQ(bgm_.CurrentBgm(), -1);
    EXPECT_EQ(bgm_.MidiSet().Player(0), nullptr);

    // An undecided name that the ogg player can load plays as ogg.
    bgm_.SetFile(3, "tone.ogg.bak");
    // SetFile is given the name before such a file exists; it has to be there only when Play opens
    // it.
    std::rename("tone.ogg", "tone.ogg.bak");
    EXPECT_EQ(bgm_.Play(0, 3, 0, 0), 1);
    EXPECT_EQ(bgm_.PlayingKind(0), cBgmManager::Ogg);

    // A number outside the table is reported and nothing plays.
    EXPECT_EQ(bgm_.Play(0, 9, 0, 0), 0);
    EXPECT_NE(folder_.Log().find("err V[9] ( 4 , 4 )"), std::string::npos);
    EXPECT_EQ(bgm_.Vox().PlayingSlot(), -1);

    bgm_.Release();
    EXPECT_FALSE(bgm_.IsReady());
    EXPECT_EQ(bgm_.Play(0, 1, 0, 1), 1); // music off: nothing to do
    EXPECT_EQ(bgm_.MidiSet().SlotCount(), 0);
}

TEST_F(BgmManagerTest, WithoutThePluginOggIsRefusedAndMidiStillPlays)
{
    // Set before Init, which is where the plugin gets loaded; the new temporary folder holds no
    // such library.
    cVox::SetLibraryPath(folder_.dir.Path() + "/libvox.so");
    EXPECT_EQ(bgm_.Init(1, ogg_, midi_, 4), 0);
    ASSERT_EQ(boxes_.texts, std::vector<std::string>{"oggの初期化に失敗！"});
    // The name alone decides the type, so an ogg is still accepted here and fails only at Play.
    EXPECT_EQ(bgm_.SetFile(0, "tone.ogg"), 1);
    EXPECT_EQ(bgm_.SetFile(1, "a.mid"), 1);
    EXPECT_EQ(bgm_.Play(0, 0, 0, 0), 0);
    EXPECT_EQ(bgm_.Play(0, 1, 0, 0), 1);
    Render(1024);
    EXPECT_EQ(synth_->NoteOns().size(), 1u);
    bgm_.Stop();
    bgm_.Release();
    // Neither the refused Play nor the shutdown adds a second box.
    EXPECT_EQ(boxes_.texts.size(), 1u);
}
