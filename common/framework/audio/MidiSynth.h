#pragma once
#include "framework/audio/Mixer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A General MIDI synthesiser that takes MIDI messages and renders 44100 Hz stereo.
class IMidiSynth {
public:
    virtual ~IMidiSynth() = default;
    // A short message packed as status | data1 << 8 | data2 << 16.
    virtual void ShortMessage(uint32_t message) = 0;
    // A system-exclusive message from its F0 byte.
    virtual void LongMessage(const uint8_t* data, size_t length) = 0;
    virtual void NotesOff() = 0;    // every channel: sustain and notes off
    virtual void SoundOff() = 0;    // every channel: sound cut at once, controllers reset
    virtual void SystemReset() = 0; // General MIDI defaults
    virtual bool Active() const = 0; // some voice still sounds
    // Adds `frames` stereo frames into `stereo`.
    virtual void Render(float* stereo, int frames) = 0;
};

// FluidSynth with the TimGM6mb sound font (or FluidSynth's default sound font).
// Null with `error` set when it cannot be made.
std::unique_ptr<IMidiSynth> CreateFluidMidiSynth(std::string& error);

// Something that sends timed MIDI messages to the shared synthesiser. Every call is
// made with the MIDI output's lock held.
class IMidiSequence {
public:
    virtual ~IMidiSequence() = default;
    // Called once at the start of every rendered block.
    virtual void BeginBlock() {}
    // Frames until the next message is due; kNever when none is waiting.
    virtual int64_t FramesToNextEvent() = 0;
    // Moves the clock on by `frames` and sends every message that has come due.
    virtual void Advance(int frames, IMidiSynth& synth) = 0;
    // True while it has nothing to send until it is given more or started again, when it
    // wakes the mixer.
    virtual bool Waiting() const { return false; }

    static constexpr int64_t kNever = INT64_MAX;
};

// The one synthesiser of the program, mixed as a music source of the mixer, and the
// sequences that feed it. One lock guards the synthesiser and every attached sequence.
class MidiOutput : public IAudioSource {
public:
    static MidiOutput& Instance();

    // Makes the synthesiser on first use and joins the mixer; false with `error` set
    // when no synthesiser can be had. Must not be called with Lock() held. With `wait`
    // false a Preload still at work is not waited for: the sequences stand still until
    // the mixer finds the synthesiser made (see WaitForPreload).
    bool Acquire(std::string& error, bool wait = true);
    // Replaces the synthesiser (null: FluidSynth is made again at the next Acquire).
    void UseSynth(std::unique_ptr<IMidiSynth> synth);
    // Starts making the synthesiser (FluidSynth by default) on another thread, so that
    // the first Acquire finds it made; a failure there leaves Acquire to try again and
    // report.
    void Preload(std::function<std::unique_ptr<IMidiSynth>()> make = nullptr);
    // Waits for a Preload still at work.
    void FinishPreload();
    // Every Acquire waits for a Preload at work (a recording that must keep its order).
    void WaitForPreload(bool always);

    std::mutex& Lock() { return mutex_; }
    // With Lock() held:
    void AttachLocked(IMidiSequence* sequence);
    void DetachLocked(IMidiSequence* sequence);
    IMidiSynth* SynthLocked() { return synth_.get(); }

    void MixInto(float* stereo, int frames) override;
    bool Silent() const override;

private:
    MidiOutput() = default;
    // Takes the preloaded synthesiser once it is made (with `wait`, when it is made).
    void TakePreloadLocked(bool wait);

    mutable std::mutex mutex_;
    std::unique_ptr<IMidiSynth> synth_;
    std::future<std::unique_ptr<IMidiSynth>> preload_;
    std::vector<IMidiSequence*> sequences_;
    bool inMixer_ = false;
    bool alwaysWait_ = false;
};
