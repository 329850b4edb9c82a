/*
 * Plays queued buffers of timed MIDI events in step with rendered audio. Out appends a buffer, and
 * Restart only requests a start, which BeginBlock carries out. FramesToNextEvent tells how far
 * rendering may go before the next event, and Advance then moves the clock and sends what is due
 * to the synthesiser. The queue, the read offset and the elapsed ticks form the play position.
 * BeginBlock, Waiting, FramesToNextEvent and Advance take no lock themselves, so their caller must
 * hold MidiOutput's lock, which the control methods take.
 */
#include "framework/audio/MidiStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kDefaultTempo = 500000; // microseconds a quarter note
// Tick counts are sums of floating-point fractions, so an event this close to its time counts as
// due.
constexpr double kTickEpsilon = 1e-6;

uint32_t Le32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

const char* MidiErrorText(uint32_t code)
{
    switch (code) {
    case MMSYSERR_NOERROR: return "The specified command was carried out.";
    case MMSYSERR_INVALHANDLE: return "The specified device handle is invalid.";
    case MMSYSERR_NODRIVER: return "There is no driver installed on your system.";
    case MMSYSERR_INVALPARAM: return "An invalid parameter was passed to a system function.";
    case MIDIERR_UNPREPARED: return "The header has not been prepared.";
    case MIDIERR_STILLPLAYING: return "The MIDI buffer is still playing.";
    default: return "Undefined external error.";
    }
}

cMidiStream::~cMidiStream()
{
    if (IsOpen()) {
        // Reset empties the queue; Close refuses to work while a buffer is queued.
        Reset();
        Close();
    }
}

bool cMidiStream::IsOpen() const
{
    std::lock_guard lock(MidiOutput::Instance().Lock());
    return open_;
}

uint32_t cMidiStream::Open(MidiStreamCallback callback)
{
    MidiOutput& output = MidiOutput::Instance();
    std::string error;
    // The music waits for a synthesiser still being made; the caller does not.
    if (!output.Acquire(error, false))
        return MMSYSERR_NODRIVER;
    std::lock_guard lock(output.Lock());
    if (open_)
        return MMSYSERR_INVALHANDLE;
    if (IMidiSynth* synth = output.SynthLocked())
        synth->SystemReset();
    callback_ = std::move(callback);
    open_ = true;
    running_ = startPending_ = false;
    // The division is not set here. SetTimeDivision fails on a closed stream, so it has to follow
    // Open.
    tempo_ = kDefaultTempo;
    offset_ = 0;
    elapsedTicks_ = 0.0;
    output.AttachLocked(this);
    return MMSYSERR_NOERROR;
}

uint32_t cMidiStream::SetTimeDivision(uint32_t division)
{
    std::lock_guard lock(MidiOutput::Instance().Lock());
    if (!open_)
        return MMSYSERR_INVALHANDLE;
    division_ = division;
    return MMSYSERR_NOERROR;
}

uint32_t cMidiStream::PrepareHeader(MIDIHDR* header)
{
    std::lock_guard lock(MidiOutput::Instance().Lock());
    if (!open_)
        return MMSYSERR_INVALHANDLE;
    if (!header || !header->lpData || header->dwBufferLength == 0)
        return MMSYSERR_INVALPARAM;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

uint32_t cMidiStream::UnprepareHeader(MIDIHDR* header)
{
    std::lock_guard lock(MidiOutput::Instance().Lock());
    if (!open_)
        return MMSYSERR_INVALHANDLE;
    if (!header)
        return MMSYSERR_INVALPARAM;
    if (header->dwFlags & MHDR_INQUEUE)
        return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

uint32_t cMidiStream::Out(MIDIHDR* header)
{
    {
        std::lock_guard lock(MidiOutput::Instance().Lock());
        if (!open_)
            return MMSYSERR_INVALHANDLE;
        if (!header || header->dwBytesRecorded > header->dwBufferLength)
            return MMSYSERR_INVALPARAM;
        if (!(header->dwFlags & MHDR_PREPARED))
            return MIDIERR_UNPREPARED;
        if (header->dwFlags & MHDR_INQUEUE)
            return MIDIERR_STILLPLAYING;
        header->dwFlags = (header->dwFlags | MHDR_INQUEUE) & ~MHDR_DONE;
        // The queue holds the caller's pointer, so the header and its data must stay alive and
        // unchanged until MHDR_DONE is set.
        queue_.push_back(header);
    }
    TheMixer().Wake();
    return MMSYSERR_NOERROR;
}

uint32_t cMidiStream::Restart()
{
    {
        std::lock_guard lock(MidiOutput::Instance().Lock());
        if (!open_)
            return MMSYSERR_INVALHANDLE;
        // The clock starts with the next rendered block.
        if (!running_)
            startPending_ = true;
    }
    TheMixer().Wake();
    return MMSYSERR_NOERROR;
}

uint32_t cMidiStream::Pause()
{
    MidiOutput& output = MidiOutput::Instance();
    std::lock_guard lock(output.Lock());
    if (!open_)
        return MMSYSERR_INVALHANDLE;
    // A start still pending is cancelled as well. Queue, offset and elapsed ticks are kept, so
    // Restart goes on in the middle of a delta.
    running_ = startPending_ = false;
    if (IMidiSynth* synth = output.SynthLocked())
        synth->NotesOff();
    return MMSYSERR_NOERROR;
}

void cMidiStream::ReturnBuffersLocked()
{
    // Buffers returned this way are marked done without a callback, so their owner has to requeue
    // without waiting for a notice.
    for (MIDIHDR* header : queue_)
        header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    queue_.clear();
    offset_ = 0;
    elapsedTicks_ = 0.0;
}

uint32_t cMidiStream::Halt(bool cutSound)
{
    MidiOutput& output = MidiOutput::Instance();
    std::lock_guard lock(output.Lock());
    if (!open_)
        return MMSYSERR_INVALHANDLE;
    running_ = startPending_ = false;
    ReturnBuffersLocked();
    // The next start is at the beginning of a piece, where the default tempo holds.
    tempo_ = kDefaultTempo;
    if (IMidiSynth* synth = output.SynthLocked()) {
        // This is the one difference between Reset, which cuts the sound, and Stop, which uses
        // NotesOff.
        if (cutSound)
            synth->SoundOff();
        else
            synth->NotesOff();
    }
    return MMSYSERR_NOERROR;
}

uint32_t cMidiStream::Stop()
{
    return Halt(false);
}

uint32_t cMidiStream::Reset()
{
    return Halt(true);
}

uint32_t cMidiStream::Close()
{
    MidiOutput& output = MidiOutput::Instance();
    std::lock_guard lock(output.Lock());
    if (!open_)
        return MMSYSERR_INVALHANDLE;
    if (!queue_.empty())
        return MIDIERR_STILLPLAYING;
    output.DetachLocked(this);
    open_ = false;
    running_ = startPending_ = false;
    callback_ = nullptr;
    return MMSYSERR_NOERROR;
}

double cMidiStream::FramesPerTickLocked() const
{
    double ticksPerSecond;
    if (division_ & 0x8000) {
        // With the top bit set, the high byte is a negative frame rate and the low byte the ticks
        // per frame: 0xE728 is -25 and 40, so 25 * 40 = 1000 ticks a second.
        int framesPerSecond = -static_cast<int8_t>((division_ >> 8) & 0xFF);
        double rate = framesPerSecond == 29 ? 29.97 : framesPerSecond;
        ticksPerSecond = rate * (division_ & 0xFF);
    } else {
        if (tempo_ == 0)
            return 0.0;
        // The division is in ticks a quarter note: 480 at the default tempo of 500000 gives 960
        // ticks a second.
        ticksPerSecond = (division_ & 0x7FFF) * 1e6 / tempo_;
    }
    // 0 stands for a clock that cannot run, as with a division of 0, and the callers test for it
    // before dividing.
    return ticksPerSecond > 0.0 ? kMixRate / ticksPerSecond : 0.0;
}

void cMidiStream::FinishFrontLocked()
{
    MIDIHDR* header = queue_.front();
    queue_.pop_front();
    header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    // The elapsed ticks are left alone, so time beyond the last event counts towards the first one
    // of the next buffer.
    offset_ = 0;
}

bool cMidiStream::PeekLocked(Event& event)
{
    // Finds the next whole event without consuming it, but returns finished buffers on the way. A
    // buffer with nothing recorded is handed back at once. The event's data pointer leads into the
    // buffer, so it must be used before that buffer is finished.
    while (!queue_.empty()) {
        MIDIHDR* header = queue_.front();
        const uint32_t used = header->dwBytesRecorded;
        if (offset_ + kMidiEventHeaderSize <= used) {
            const uint8_t* p = header->lpData + offset_;
            event.delta = Le32(p);
            event.word = Le32(p + 8);
            event.data = p + kMidiEventHeaderSize;
            event.size = kMidiEventHeaderSize;
            if (event.word & MEVT_F_LONG) {
                uint32_t length = event.word & 0xFFFFFF;
                size_t size = MidiLongEventSize(length);
                // A long event takes its padded size: 6 message bytes occupy 12 + 8 = 20. One that
                // runs past the recorded bytes ends the buffer.
                if (size <= used - offset_) {
                    event.size = static_cast<uint32_t>(size);
                    return true;
                }
            } else {
                return true;
            }
        }
        // Played out, or the rest of the buffer is not a whole event.
        FinishFrontLocked();
    }
    return false;
}

void cMidiStream::BeginBlock()
{
    if (startPending_) {
        startPending_ = false;
        running_ = true;
    }
}

bool cMidiStream::Waiting() const
{
    // A pending start counts as work to do; otherwise the block that would carry it out might not
    // be rendered.
    return !open_ || queue_.empty() || (!running_ && !startPending_);
}

int64_t cMidiStream::FramesToNextEvent()
{
    Event event;
    if (!open_ || !running_ || !PeekLocked(event))
        return kNever;
    double remaining = event.delta - elapsedTicks_;
    if (remaining <= kTickEpsilon)
        return 0;
    double framesPerTick = FramesPerTickLocked();
    if (framesPerTick <= 0.0)
        return kNever;
    // Rounding up makes the event due once these frames have passed; rounding down would leave it
    // just short. At 45.9375 frames a tick, 6 remaining ticks are 275.625 frames, so 276.
    double frames = std::ceil(remaining * framesPerTick);
    // Very large values are cut off before the cast, which is undefined for a double outside the
    // integer's range.
    return frames >= 1e15 ? kNever : static_cast<int64_t>(frames);
}

void cMidiStream::Advance(int frames, IMidiSynth& synth)
{
    if (!open_ || !running_)
        return;
    // The rate is taken once for the whole span, so a tempo event handled below applies from the
    // next call. Spans should therefore not exceed FramesToNextEvent.
    double framesPerTick = FramesPerTickLocked();
    if (framesPerTick > 0.0)
        elapsedTicks_ += frames / framesPerTick;
    Event event;
    while (running_ && PeekLocked(event)) {
        if (event.delta - elapsedTicks_ > kTickEpsilon)
            break;
        // The surplus carries over, so rounding does not add up to drift: a delta of 10 reached at
        // 10.2 leaves 0.2 for the next event. The lower bound covers an event taken slightly early
        // by the tolerance.
        elapsedTicks_ = std::max(0.0, elapsedTicks_ - event.delta);
        // The callback flag is masked out because it can sit on any kind of event, including a
        // tempo change.
        const uint32_t type = (event.word >> 24) & ~(MEVT_F_CALLBACK >> 24);
        if (type == MEVT_SHORTMSG)
            synth.ShortMessage(event.word & 0xFFFFFF);
        else if (type == MEVT_TEMPO)
            tempo_ = event.word & 0xFFFFFF;
        else if (event.word & MEVT_F_LONG)
            synth.LongMessage(event.data, event.word & 0xFFFFFF);
        MIDIHDR* header = queue_.front();
        const uint32_t at = offset_;
        offset_ += event.size;
        if (event.word & MEVT_F_CALLBACK) {
            // The callback gets the start of this event, not the advanced offset, since the player
            // reads the event word back from dwOffset.
            header->dwOffset = at;
            if (callback_)
                callback_(MOM_POSITIONCB, header);
        }
        if (offset_ >= header->dwBytesRecorded)
            FinishFrontLocked();
    }
}
