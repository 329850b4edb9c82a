#pragma once
#include "framework/audio/MidiFile.h"
#include "framework/audio/MidiSynth.h"

#include <cstdint>
#include <deque>
#include <functional>

// A MIDI stream in the manner of the system's stream output: buffers of stream events
// are prepared and queued, played on the audio clock into the shared synthesiser, and
// an event flagged for a callback reports itself to the owner when it has played.

// Result codes, numbered as the system's.
constexpr uint32_t MMSYSERR_NOERROR = 0;
constexpr uint32_t MMSYSERR_INVALHANDLE = 5;
constexpr uint32_t MMSYSERR_NODRIVER = 6;
constexpr uint32_t MMSYSERR_INVALPARAM = 11;
constexpr uint32_t MIDIERR_UNPREPARED = 64;
constexpr uint32_t MIDIERR_STILLPLAYING = 65;
const char* MidiErrorText(uint32_t code);

struct MIDIHDR {
    uint8_t* lpData = nullptr;
    uint32_t dwBufferLength = 0;
    uint32_t dwBytesRecorded = 0;
    uintptr_t dwUser = 0;
    uint32_t dwFlags = 0;
    MIDIHDR* lpNext = nullptr;
    uintptr_t reserved = 0;
    uint32_t dwOffset = 0; // offset of the event that raised the last callback
};
constexpr uint32_t MHDR_DONE = 0x1;
constexpr uint32_t MHDR_PREPARED = 0x2;
constexpr uint32_t MHDR_INQUEUE = 0x4;

// Stream events: delta time, stream id, event word, then for long events the data
// padded to 4 bytes.
constexpr uint32_t MEVT_F_LONG = 0x80000000;
constexpr uint32_t MEVT_F_CALLBACK = 0x40000000;
constexpr uint32_t MEVT_SHORTMSG = 0x00;
constexpr uint32_t MEVT_TEMPO = 0x01;
constexpr uint32_t MEVT_NOP = 0x02;
constexpr uint32_t MEVT_LONGMSG = 0x80;

constexpr uint32_t MOM_POSITIONCB = 0x3CA;

// Called on the audio thread, with the MIDI output's lock held: it may only pass the
// notice on (post it to another thread).
using MidiStreamCallback = std::function<void(uint32_t message, MIDIHDR* header)>;

class cMidiStream : private IMidiSequence {
public:
    cMidiStream() = default;
    ~cMidiStream() override;
    cMidiStream(const cMidiStream&) = delete;
    cMidiStream& operator=(const cMidiStream&) = delete;

    uint32_t Open(MidiStreamCallback callback);
    // Ticks per quarter note, or a negative frame rate and ticks per frame in the high
    // bit form of the file header.
    uint32_t SetTimeDivision(uint32_t division);
    uint32_t PrepareHeader(MIDIHDR* header);
    uint32_t UnprepareHeader(MIDIHDR* header);
    uint32_t Out(MIDIHDR* header);
    uint32_t Restart();
    uint32_t Pause();
    uint32_t Stop();  // returns every queued buffer, rewinds, notes off
    uint32_t Reset(); // returns every queued buffer, sound off
    uint32_t Close();

    bool IsOpen() const;

private:
    struct Event {
        uint32_t delta;
        uint32_t word;
        const uint8_t* data; // long message data
        uint32_t size;       // bytes of the whole event
    };
    uint32_t Halt(bool cutSound);
    bool PeekLocked(Event& event);
    void FinishFrontLocked();
    void ReturnBuffersLocked();
    double FramesPerTickLocked() const;

    void BeginBlock() override;
    int64_t FramesToNextEvent() override;
    void Advance(int frames, IMidiSynth& synth) override;
    bool Waiting() const override;

    bool open_ = false;
    MidiStreamCallback callback_;
    uint32_t division_ = 96;
    uint32_t tempo_ = 500000;
    bool running_ = false;
    bool startPending_ = false;
    std::deque<MIDIHDR*> queue_;
    uint32_t offset_ = 0;
    double elapsedTicks_ = 0.0;
};
