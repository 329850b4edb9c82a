#include "AudioFixtures.h"

#include "framework/audio/MidiPlayer.h"
#include "framework/audio/Mixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

constexpr int kBlock = 512;

// Renders the mixer block by block, letting the player's callback thread act after
// each block as it would while a real device plays.
std::vector<float> RenderFor(int64_t frames, cMidiPlayer* player)
{
    std::vector<float> out;
    std::vector<float> block(2 * kBlock);
    for (int64_t done = 0; done < frames; done += kBlock) {
        TheMixer().Render(block.data(), kBlock);
        out.insert(out.end(), block.begin(), block.end());
        if (player)
            player->WaitCallbacks();
    }
    return out;
}

// A thread that waits in the silent mixer as the device's thread does; returns once it
// has looked at the mixer, its end ready when the wait is over.
std::future<void> WaitInTheSilentMixer()
{
    auto looked = std::make_shared<std::promise<void>>();
    std::future<void> waited = std::async(std::launch::async, [looked] {
        TheMixer().WaitWhileSilent(std::chrono::seconds(30), [looked] {
            looked->set_value();
            return false;
        });
    });
    looked->get_future().wait();
    return waited;
}

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

Bytes Track(std::initializer_list<Bytes> events)
{
    Bytes track;
    for (const Bytes& e : events)
        track.insert(track.end(), e.begin(), e.end());
    return track;
}

class MidiPlayerTest : public ::testing::Test {
protected:
    MidiPlayerTest() : synth_(new RecordingSynth), scope_(std::unique_ptr<IMidiSynth>(synth_)) {}
    RecordingSynth* synth_;
    SynthScope scope_;
    LogFolder folder_;
};

} // namespace

TEST_F(MidiPlayerTest, EventsAreTimedByDivisionTempoAndSkippedMetaEvents)
{
    struct Case {
        const char* what;
        Bytes track;
        int64_t frames; // between the first two channel messages
    };
    const Case cases[] = {
        // 96 ticks of a quarter note at 120 beats a minute: half a second.
        {"plain delta", Track({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x80, 0x3C, 0x00}, kEnd}), 22050},
        // A text event 96 ticks on, then the note off at delta 0.
        {"delta of a text event",
         Track({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0xFF, 0x01, 0x01, 'x'}, {0x00, 0x80, 0x3C, 0x00}, kEnd}), 22050},
        // A tempo of one second a quarter note.
        {"tempo", Track({{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}, {0x00, 0x90, 0x3C, 0x64}, {0x60, 0x80, 0x3C, 0x00}, kEnd}),
         44100},
    };
    for (const Case& c : cases) {
        RecordingSynth* synth = new RecordingSynth;
        SynthScope scope{std::unique_ptr<IMidiSynth>(synth)};
        WriteFile("t.mid", MakeSmf(0, 96, {c.track}));
        cMidiPlayer player("t.mid");
        ASSERT_TRUE(player.HasImage()) << c.what;
        player.Restart(0);
        RenderFor(c.frames + 4 * kBlock, &player);
        auto messages = synth->Messages();
        ASSERT_EQ(messages.size(), 2u) << c.what;
        EXPECT_EQ(messages[0].word, 0x643C90u) << c.what;
        EXPECT_EQ(messages[1].word, 0x003C80u) << c.what;
        EXPECT_NEAR(messages[1].frame - messages[0].frame, c.frames, 1) << c.what;
    }
}

TEST_F(MidiPlayerTest, LongPiecesArePlayedThroughBothBuffersInTurn)
{
    // Far more events than two buffers hold, with system-exclusive messages among them.
    Bytes track;
    const int notes = 3000;
    for (int i = 0; i < notes; ++i) {
        Append(track, {0x01, 0x90, 0x30 + i % 40, 0x40});
        Append(track, {0x01, 0x80, 0x30 + i % 40, 0x00});
        if (i % 500 == 0)
            Append(track, {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    }
    track.insert(track.end(), kEnd.begin(), kEnd.end());
    WriteFile("long.mid", MakeSmf(0, 960, {track}));
    cMidiPlayer player("long.mid");
    player.Restart(0);
    // 6000 ticks of 22.97 frames and a little more.
    RenderFor(6000 * 23 + 8 * kBlock, &player);
    auto messages = synth_->Messages();
    ASSERT_EQ(messages.size(), static_cast<size_t>(2 * notes + notes / 500));
    size_t n = 0;
    for (int i = 0; i < notes; ++i) {
        EXPECT_EQ(messages[n++].word, static_cast<uint32_t>(0x400090 | ((0x30 + i % 40) << 8))) << i;
        EXPECT_EQ(messages[n++].word, static_cast<uint32_t>(0x80 | ((0x30 + i % 40) << 8))) << i;
        if (i % 500 == 0) {
            EXPECT_EQ(messages[n++].word, 0xF0u);
        }
    }
    // No buffer ran dry: the last note off came at its time, 6000 ticks after the start.
    EXPECT_NEAR(messages.back().frame - messages.front().frame, 5999 * 44100.0 * 0.5 / 960, 2);
    EXPECT_EQ(player.GetState(), cMidiPlayer::Stopped);
}

TEST_F(MidiPlayerTest, EndOfPieceLoopsOrStopsWithTheFirstBufferReady)
{
    WriteFile("loop.mid", MakeSmf(0, 96, {Track({{0x00, 0x90, 0x3C, 0x64}, {0x30, 0x80, 0x3C, 0x00}, {0x30, 0xFF, 0x2F, 0x00}})}));
    for (int loop : {1, 0}) {
        RecordingSynth* synth = new RecordingSynth;
        SynthScope scope{std::unique_ptr<IMidiSynth>(synth)};
        cMidiPlayer player("loop.mid");
        player.Restart(loop);
        RenderFor(3 * 22050 + 2 * kBlock, &player);
        auto notes = synth->NoteOns();
        if (loop) {
            ASSERT_GE(notes.size(), 3u);
            // Each pass is 22050 frames; the restart waits at most for the next block.
            EXPECT_NEAR(notes[1].frame - notes[0].frame, 22050, 2 * kBlock);
            EXPECT_EQ(player.GetState(), cMidiPlayer::Playing);
        } else {
            EXPECT_EQ(notes.size(), 1u);
            EXPECT_EQ(player.GetState(), cMidiPlayer::Stopped);
            EXPECT_EQ(player.GetPosition(), player.Image().size()); // first buffer filled again
            player.Restart(0);
            RenderFor(22050, &player);
            EXPECT_EQ(synth->NoteOns().size(), 2u);
        }
    }
}

TEST_F(MidiPlayerTest, PauseHoldsThePlaceAndStopRewinds)
{
    WriteFile("three.mid", MakeSmf(0, 96, {Track({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x90, 0x3E, 0x64}, {0x60, 0x90, 0x40, 0x64}, kEnd})}));
    cMidiPlayer player("three.mid");
    player.Restart(0);
    RenderFor(kBlock, &player);
    player.Pause(1);
    EXPECT_EQ(player.GetState(), cMidiPlayer::Paused);
    RenderFor(3 * 22050, &player);
    EXPECT_EQ(synth_->NoteOns().size(), 1u);
    player.Restart(0);
    RenderFor(2 * 22050 + 2 * kBlock, &player);
    auto notes = synth_->NoteOns();
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1].word & 0xFF00, 0x3E00u);
    player.Pause(0);
    player.Restart(0);
    RenderFor(kBlock, &player);
    notes = synth_->NoteOns();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[3].word & 0xFF00, 0x3C00u); // from the start again
}

TEST_F(MidiPlayerTest, SetPlaysOnlyMidNamesAndKeepsOnePiece)
{
    WriteFile("a.mid", MakeSmf(0, 96, {Track({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x80, 0x3C, 0x00}, kEnd})}));
    WriteFile("b.MID", MakeSmf(0, 96, {Track({{0x00, 0x90, 0x3C, 0x64}, kEnd})}));
    cMidiSet set;
    set.SetSlots(2);
    struct Case {
        const char* path;
        int32_t result;
        bool playerLeft; // a player stays in the slot
    };
    const Case cases[] = {
        {"b.MID", 0, false},       // only the lower-case extension is taken
        {"a.wav", 0, false},
        {"missing.mid", 0, true},  // its player stays, without an image
        {"a.mid", 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set.Play(1, c.path, 0), c.result) << c.path;
        EXPECT_EQ(set.Player(1) != nullptr, c.playerLeft) << c.path;
        EXPECT_EQ(set.Player(0), nullptr) << c.path;
    }
    EXPECT_EQ(set.Player(1)->GetState(), cMidiPlayer::Playing);
    set.Play(0, "a.mid", 0);
    EXPECT_EQ(set.Player(1), nullptr);
    EXPECT_EQ(set.Player(0)->GetState(), cMidiPlayer::Playing);
    set.StopAll(0);
    EXPECT_EQ(set.Player(0)->GetState(), cMidiPlayer::Stopped);

    cMidiSet empty;
    EXPECT_EQ(empty.Play(0, "a.mid", 0), 0); // no slot: reported, nothing made
    EXPECT_NE(folder_.Log().find("err V[0] ( 0 , 8 )"), std::string::npos);
}

TEST(MidiPlayerPreload, APieceStartedBeforeTheSynthesiserIsMadeWaitsForItAndPlaysFromItsStart)
{
    LogFolder folder;
    SynthScope none{nullptr};
    WriteFile("a.mid", MakeSmf(0, 96, {Track({{0x00, 0x90, 0x3C, 0x64}, {0x60, 0x90, 0x3E, 0x64}, kEnd})}));
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    RecordingSynth* synth = new RecordingSynth;
    MidiOutput::Instance().Preload([released, synth] {
        released.wait();
        return std::unique_ptr<IMidiSynth>(synth);
    });
    cMidiPlayer player("a.mid");
    // Playing does not wait for the synthesiser, and the piece stands still meanwhile.
    player.Restart(0);
    EXPECT_EQ(player.GetState(), cMidiPlayer::Playing);
    RenderFor(2 * 22050, &player);
    release.set_value();
    MidiOutput::Instance().FinishPreload();
    RenderFor(22050 + 2 * kBlock, &player);
    const auto notes = synth->NoteOns();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].word & 0xFF00, 0x3C00u);
    EXPECT_NEAR(notes[1].frame - notes[0].frame, 22050, 1);
}

TEST(MidiPlayerFluidSynth, OneNoteSoundsThenFallsSilentAndALoopStartsAgain)
{
    LogFolder folder;
    // A note of a quarter second, then a quarter second of rest before the end.
    WriteFile("note.mid", MakeSmf(0, 96, {Track({{0x00, 0xC0, 0x00}, {0x00, 0x90, 0x45, 0x7F}, {0x30, 0x80, 0x45, 0x00},
                                                 {0x30, 0xFF, 0x2F, 0x00}})}));
    const size_t quarter = 11025;
    {
        cMidiPlayer player("note.mid");
        ASSERT_TRUE(player.HasImage());
        player.Restart(0);
        auto sound = RenderFor(4 * 22050, &player);
        EXPECT_GT(Rms(sound, 0, quarter), 0.01);
        EXPECT_LT(Rms(sound, 3 * 22050, 4 * 22050), 1e-4);
    }
    {
        cMidiPlayer player("note.mid");
        player.Restart(1);
        auto sound = RenderFor(3 * 22050, &player);
        // The second pass sounds again after the rest of the first.
        EXPECT_GT(Rms(sound, 22050 + 2 * kBlock, 22050 + quarter), 0.01);
        EXPECT_GT(Rms(sound, 2 * 22050 + 2 * kBlock, 2 * 22050 + quarter), 0.01);
    }
    EXPECT_EQ(folder.Log(), "");
}

// The synthesiser is a silent source of the mixer until a sequence feeds it, and a
// sequence that joins wakes a device waiting in the silent mixer.
TEST_F(MidiPlayerTest, TheOutputIsSilentWhileNoSequenceIsAttached)
{
    struct Idle : IMidiSequence {
        int64_t FramesToNextEvent() override { return kNever; }
        void Advance(int, IMidiSynth&) override {}
    } sequence;
    MidiOutput& output = MidiOutput::Instance();
    EXPECT_TRUE(output.Silent());
    std::future<void> waited = WaitInTheSilentMixer();
    {
        std::lock_guard lock(output.Lock());
        output.AttachLocked(&sequence);
    }
    EXPECT_FALSE(output.Silent());
    EXPECT_EQ(waited.wait_for(std::chrono::seconds(15)), std::future_status::ready);
    {
        std::lock_guard lock(output.Lock());
        output.DetachLocked(&sequence);
    }
    EXPECT_TRUE(output.Silent());
}

// A stream that stands still (paused, stopped or played to its end) leaves the mixer
// silent, so that the device's thread may wait; a start wakes a thread waiting there.
TEST_F(MidiPlayerTest, TheOutputFallsSilentWhenThePieceStandsStillAndWakesAtItsStart)
{
    WriteFile("loop.mid", MakeSmf(0, 96, {Track({{0x00, 0x90, 0x3C, 0x64}, {0x30, 0x80, 0x3C, 0x00}, {0x30, 0xFF, 0x2F, 0x00}})}));
    const MidiOutput& output = MidiOutput::Instance();
    cMidiPlayer player("loop.mid");
    EXPECT_TRUE(output.Silent()) << "loaded, not started";
    player.Restart(1);
    EXPECT_FALSE(output.Silent()) << "started";
    RenderFor(3 * 22050, &player);
    EXPECT_FALSE(output.Silent()) << "looping";
    player.Pause(1);
    EXPECT_TRUE(output.Silent()) << "paused";
    player.Restart(1);
    EXPECT_FALSE(output.Silent()) << "going on";
    player.Pause(0);
    EXPECT_TRUE(output.Silent()) << "stopped";
    std::future<void> waited = WaitInTheSilentMixer();
    player.Restart(0);
    EXPECT_EQ(waited.wait_for(std::chrono::seconds(15)), std::future_status::ready);
    RenderFor(22050 + 2 * kBlock, &player);
    EXPECT_EQ(player.GetState(), cMidiPlayer::Stopped);
    EXPECT_TRUE(output.Silent()) << "played to its end";
}
