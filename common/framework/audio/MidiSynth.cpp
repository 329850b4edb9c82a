/*
 * Loads FluidSynth at run time, wraps it as a synthesiser, and plays the attached sequences
 * through it into the mixer. Acquire takes the synthesiser from a finished Preload or makes one
 * itself, then joins the mixer once. From then on the mixer calls MixInto on the audio thread,
 * which cuts each block at the due messages. One mutex guards the synthesiser, the pending preload
 * and the sequence list. The audio thread takes it while holding the mixer's lock, so code holding
 * it must not take the mixer's lock.
 */
#include "framework/audio/MidiSynth.h"

#include "framework/Thread.h"

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <fluidsynth.h>
#include <sys/stat.h>

namespace {

// FluidSynth, opened on first use (on the thread that loads the sound font): its library
// and the many it needs then cost the program's start nothing.
#define PELLICOR_FLUID_FUNCTIONS(F) \
    F(fluid_set_log_function) \
    F(new_fluid_settings) \
    F(fluid_settings_setnum) \
    F(new_fluid_synth) \
    F(delete_fluid_settings) \
    F(fluid_settings_dupstr) \
    F(fluid_free) \
    F(fluid_synth_sfload) \
    F(delete_fluid_synth) \
    F(fluid_synth_noteoff) \
    F(fluid_synth_noteon) \
    F(fluid_synth_key_pressure) \
    F(fluid_synth_cc) \
    F(fluid_synth_program_change) \
    F(fluid_synth_channel_pressure) \
    F(fluid_synth_pitch_bend) \
    F(fluid_synth_sysex) \
    F(fluid_synth_all_notes_off) \
    F(fluid_synth_all_sounds_off) \
    F(fluid_synth_system_reset) \
    F(fluid_synth_get_active_voice_count) \
    F(fluid_synth_write_float)

// Each member takes its name and type from the FluidSynth header through decltype, so a call
// through the table is checked like a direct one, yet the program needs no link to the library.
struct FluidApi {
#define PELLICOR_FLUID_MEMBER(name) decltype(&::name) name = nullptr;
    PELLICOR_FLUID_FUNCTIONS(PELLICOR_FLUID_MEMBER)
#undef PELLICOR_FLUID_MEMBER
    // FluidSynth may load samples with OpenMP, whose idle workers spin while the program
    // starts: on one thread the sound font loads in half the time. Null without OpenMP.
    void (*omp_set_num_threads)(int) = nullptr;

    bool Bind(void* library)
    {
        bool all = true;
// The assignment stands left of the &&, so every name is looked up even after one was missing.
#define PELLICOR_FLUID_BIND(name) all = (name = reinterpret_cast<decltype(name)>(dlsym(library, #name))) && all;
        PELLICOR_FLUID_FUNCTIONS(PELLICOR_FLUID_BIND)
#undef PELLICOR_FLUID_BIND
        omp_set_num_threads = reinterpret_cast<void (*)(int)>(dlsym(library, "omp_set_num_threads"));
        // The OpenMP function does not count here: it may be null, and its caller tests for that.
        return all;
    }
};

// The functions, or null (with the reason in `error`) when the library cannot be opened.
const FluidApi* Fluid(std::string& error)
{
    static std::string failure;
    // The initialiser runs once, even with several threads calling. A failed open is therefore not
    // tried again, and later callers get the reason kept in `failure`.
    static const FluidApi* const api = []() -> const FluidApi* {
        void* library = dlopen(PELLICOR_FLUIDSYNTH_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* reason = dlerror();
            failure = std::string("FluidSynth could not be opened: ") + (reason ? reason : PELLICOR_FLUIDSYNTH_LIBRARY);
            return nullptr;
        }
        static FluidApi functions;  // kept with the library for the program's life
        if (!functions.Bind(library)) {
            failure = "FluidSynth lacks a function it should have";
            return nullptr;
        }
        return &functions;
    }();
    if (!api)
        error = failure;
    return api;
}

// Owns the settings and the synth and does no locking of its own; MidiOutput makes its calls under
// its lock.
class FluidMidiSynth : public IMidiSynth {
public:
    FluidMidiSynth(const FluidApi& fluid, fluid_settings_t* settings, fluid_synth_t* synth)
        : fluid_(fluid), settings_(settings), synth_(synth)
    {
    }
    ~FluidMidiSynth() override
    {
        // The synth goes before the settings it was made from, as FluidSynth requires.
        fluid_.delete_fluid_synth(synth_);
        fluid_.delete_fluid_settings(settings_);
    }

    void ShortMessage(uint32_t message) override
    {
        // For example 0x643C90 gives status 0x90 and channel 0, d1 = 0x3C (key 60) and d2 = 0x64
        // (velocity 100): a note on.
        const int status = message & 0xFF;
        const int channel = status & 0x0F;
        const int d1 = (message >> 8) & 0x7F;
        const int d2 = (message >> 16) & 0x7F;
        switch (status & 0xF0) {
        case 0x80: fluid_.fluid_synth_noteoff(synth_, channel, d1); break;
        case 0x90: fluid_.fluid_synth_noteon(synth_, channel, d1, d2); break;
        case 0xA0: fluid_.fluid_synth_key_pressure(synth_, channel, d1, d2); break;
        case 0xB0: fluid_.fluid_synth_cc(synth_, channel, d1, d2); break;
        case 0xC0: fluid_.fluid_synth_program_change(synth_, channel, d1); break;
        case 0xD0: fluid_.fluid_synth_channel_pressure(synth_, channel, d1); break;
        // The bend is 14 bits, low seven first: d1 = 0 and d2 = 64 give 8192, the centre.
        case 0xE0: fluid_.fluid_synth_pitch_bend(synth_, channel, d1 | (d2 << 7)); break;
        default: break; // system messages mean nothing to the synthesiser
        }
    }

    void LongMessage(const uint8_t* data, size_t length) override
    {
        if (length < 2 || data[0] != 0xF0)
            return;
        // FluidSynth wants the message without its F0 and F7. F0 7E 7F 09 01 F7 has length 6, so
        // body goes from 5 to 4 and 7E 7F 09 01 is passed on. A missing F7 is accepted.
        size_t body = length - 1;
        if (data[length - 1] == 0xF7)
            --body;
        fluid_.fluid_synth_sysex(synth_, reinterpret_cast<const char*>(data + 1), static_cast<int>(body), nullptr, nullptr,
                          nullptr, 0);
    }

    void NotesOff() override
    {
        // Controller 64 is the sustain pedal. It is released too, or held notes would ring on
        // after their note off.
        for (int channel = 0; channel < 16; ++channel)
            fluid_.fluid_synth_cc(synth_, channel, 64, 0);
        fluid_.fluid_synth_all_notes_off(synth_, -1);
    }
    void SoundOff() override
    {
        fluid_.fluid_synth_all_sounds_off(synth_, -1);
        // Controller 121 resets a channel's controllers, so a bend or pedal left by the last piece
        // does not colour the next.
        for (int channel = 0; channel < 16; ++channel)
            fluid_.fluid_synth_cc(synth_, channel, 121, 0);
    }
    void SystemReset() override { fluid_.fluid_synth_system_reset(synth_); }
    bool Active() const override { return fluid_.fluid_synth_get_active_voice_count(synth_) > 0; }

    void Render(float* stereo, int frames) override
    {
        // FluidSynth overwrites its output buffer while this method must add to the mix, so the
        // sound goes through a scratch buffer.
        scratch_.resize(static_cast<size_t>(frames) * 2);
        // Both channels share the buffer: left starts at 0 and right at 1, each with a stride of
        // 2, which interleaves them.
        fluid_.fluid_synth_write_float(synth_, frames, scratch_.data(), 0, 2, scratch_.data(), 1, 2);
        for (size_t i = 0; i < scratch_.size(); ++i)
            stereo[i] += scratch_[i];
    }

private:
    const FluidApi& fluid_;
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    std::vector<float> scratch_;
};

bool FileExists(const char* path)
{
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Each failure frees what was made so far; on success the returned object owns both the settings
// and the synth.
std::unique_ptr<IMidiSynth> CreateFluidMidiSynth(std::string& error)
{
    const FluidApi* fluid = Fluid(error);
    if (!fluid)
        return nullptr;
    // Only errors of FluidSynth are worth a line on the console.
    fluid->fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid->fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid->fluid_set_log_function(FLUID_DBG, nullptr, nullptr);

    fluid_settings_t* settings = fluid->new_fluid_settings();
    if (!settings) {
        error = "FluidSynth settings could not be made";
        return nullptr;
    }
    // These must be set before new_fluid_synth, which reads them. The rate has to be the mixer's,
    // since the frames are added to the mix without resampling.
    fluid->fluid_settings_setnum(settings, "synth.sample-rate", kMixRate);
    fluid->fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_synth_t* synth = fluid->new_fluid_synth(settings);
    if (!synth) {
        fluid->delete_fluid_settings(settings);
        error = "FluidSynth could not be started";
        return nullptr;
    }
    std::string font = PELLICOR_SOUNDFONT;
    if (!FileExists(font.c_str())) {
        char* fallback = nullptr;
        // The string is a copy that the caller must free. Without a default, `font` keeps the
        // first path, which then appears in the error.
        if (fluid->fluid_settings_dupstr(settings, "synth.default-soundfont", &fallback) == FLUID_OK && fallback) {
            font = fallback;
            fluid->fluid_free(fallback);
        }
    }
    if (fluid->omp_set_num_threads)
        fluid->omp_set_num_threads(1);  // this thread's parallel work only
    // The last argument resets the channels' presets, so that they use the new font.
    if (fluid->fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
        fluid->delete_fluid_synth(synth);
        fluid->delete_fluid_settings(settings);
        error = "no General MIDI sound font (" + font + ")";
        return nullptr;
    }
    return std::make_unique<FluidMidiSynth>(*fluid, settings, synth);
}

MidiOutput& MidiOutput::Instance()
{
    // Never destroyed: players held by static objects may still close their streams
    // while the program exits.
    static MidiOutput* output = new MidiOutput;
    return *output;
}

// With `wait` false and a preload still running this returns true without a synthesiser; MixInto
// picks it up later.
bool MidiOutput::Acquire(std::string& error, bool wait)
{
    {
        std::lock_guard lock(mutex_);
        TakePreloadLocked(wait || alwaysWait_);
        // A preload that failed has been taken by now and left both empty, so the synthesiser is
        // tried again here and `error` gets the reason.
        if (!synth_ && !preload_.valid()) {
            synth_ = CreateFluidMidiSynth(error);
            if (!synth_)
                return false;
        }
        if (inMixer_)
            return true;
        // Set under the lock so that only one caller joins the mixer. AddSource comes after the
        // unlock, because the audio thread locks the mixer first and this mutex second; the
        // reverse order here could deadlock.
        inMixer_ = true;
    }
    TheMixer().AddSource(this);
    return true;
}

void MidiOutput::TakePreloadLocked(bool wait)
{
    if (synth_ || !preload_.valid())
        return;
    // A wait of zero seconds only polls, which keeps the audio thread from blocking on a font
    // still loading. get() then empties the future, even when the result is null.
    if (wait || preload_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        synth_ = preload_.get();
    }
}

void MidiOutput::UseSynth(std::unique_ptr<IMidiSynth> synth)
{
    // The old synthesiser is destroyed under the lock, so no block can be rendering with it.
    std::lock_guard lock(mutex_);
    synth_ = std::move(synth);
}

void MidiOutput::Preload(std::function<std::unique_ptr<IMidiSynth>()> make)
{
    std::lock_guard lock(mutex_);
    if (synth_ || preload_.valid())
        return;
    if (!make)
        make = [] {
            std::string ignored;
            return CreateFluidMidiSynth(ignored);
        };
    // Without a thread for it the synth is made when it is first needed.
    if (!ThreadStartAllowed())
        return;
    // std::async throws when no thread can be started. preload_ then stays empty and Acquire makes
    // the synthesiser itself.
    try {
        preload_ = std::async(std::launch::async, std::move(make));
    } catch (const std::system_error&) {
    }
}

void MidiOutput::FinishPreload()
{
    // The lock is held during the wait, so `make` must not use this object's locking methods.
    std::lock_guard lock(mutex_);
    if (preload_.valid())
        preload_.wait();
}

void MidiOutput::WaitForPreload(bool always)
{
    std::lock_guard lock(mutex_);
    alwaysWait_ = always;
}

void MidiOutput::AttachLocked(IMidiSequence* sequence)
{
    // A sequence listed twice would have its clock moved on twice for each step.
    if (std::find(sequences_.begin(), sequences_.end(), sequence) != sequences_.end())
        return;
    sequences_.push_back(sequence);
    TheMixer().Wake();
}

void MidiOutput::DetachLocked(IMidiSequence* sequence)
{
    // MixInto holds the same lock for a whole block, so a detached sequence gets no further calls.
    sequences_.erase(std::remove(sequences_.begin(), sequences_.end(), sequence), sequences_.end());
}

bool MidiOutput::Silent() const
{
    std::lock_guard lock(mutex_);
    // A sequence with something to send keeps this false even before the synthesiser exists, so
    // the mixer goes on rendering and MixInto can collect the preload.
    return std::all_of(sequences_.begin(), sequences_.end(), [](const IMidiSequence* s) { return s->Waiting(); }) &&
           (!synth_ || !synth_->Active());
}

void MidiOutput::MixInto(float* stereo, int frames)
{
    std::lock_guard lock(mutex_);
    TakePreloadLocked(false);
    // Without a synthesiser no sequence is advanced, so their clocks stand still and no message is
    // lost.
    if (!synth_ || (sequences_.empty() && !synth_->Active()))
        return;
    for (IMidiSequence* s : sequences_) {
        s->BeginBlock();
        // Advancing by zero sends what is due at the block's first frame before any sound is made.
        s->Advance(0, *synth_);
    }
    int done = 0;
    while (done < frames) {
        // The step runs to the nearest message of any sequence. With 512 frames and a message due
        // in 100, 100 are rendered, the message is sent, and the next step is at most 412.
        int64_t step = frames - done;
        for (IMidiSequence* s : sequences_)
            step = std::min(step, s->FramesToNextEvent());
        // A sequence may report 0; at least one frame is rendered so that the loop ends.
        step = std::max<int64_t>(step, 1);
        synth_->Render(stereo + 2 * done, static_cast<int>(step));
        done += static_cast<int>(step);
        for (IMidiSequence* s : sequences_)
            s->Advance(static_cast<int>(step), *synth_);
    }
}
