/*
 * Builds input files for the audio tests byte by byte and records what the players make of them.
 * The append helpers put together WAVE files, whose numbers are little-endian, and MIDI files,
 * whose numbers are big-endian; the file helpers move them to and from disk. For output there is a
 * report log in a temporary folder and a synthesiser that notes messages instead of sounding them.
 * That synthesiser is installed in the shared MIDI output for the life of a scope object, and a
 * mutex guards its frame count and message list.
 */
#pragma once
#include "framework/Log.h"
#include "framework/ShiftJis.h"
#include "framework/audio/MidiSynth.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Each int is cut to its low byte, so characters and computed values can stand in one list.
inline void Append(Bytes& out, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        out.push_back(static_cast<uint8_t>(b));
}
inline void AppendBe32(Bytes& out, uint32_t v) { Append(out, {int(v >> 24), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)}); }

inline void AppendLe(Bytes& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A RIFF WAVE file: "fmt " chunk of 16 bytes, then the "data" chunk.
inline Bytes MakeWav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples)
{
    Bytes out;
    Append(out, {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: "WAVE", the format chunk with its header and the data
    // chunk with its header, 36 bytes plus the samples.
    AppendLe(out, static_cast<uint32_t>(4 + 8 + 16 + 8 + samples.size()), 4);
    Append(out, {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    AppendLe(out, 16, 4);
    AppendLe(out, tag, 2);
    AppendLe(out, channels, 2);
    AppendLe(out, rate, 4);
    // Bytes per second, then bytes per frame: 44100 Hz, 2 channels and 16 bits give 176400 and 4.
    AppendLe(out, rate * channels * bits / 8, 4);
    AppendLe(out, channels * bits / 8, 2);
    AppendLe(out, bits, 2);
    Append(out, {'d', 'a', 't', 'a'});
    AppendLe(out, static_cast<uint32_t>(samples.size()), 4);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

// A Standard MIDI File: the header chunk, then one "MTrk" chunk per track body.
inline Bytes MakeSmf(int format, uint16_t division, const std::vector<Bytes>& tracks)
{
    Bytes out;
    Append(out, {'M', 'T', 'h', 'd'});
    AppendBe32(out, 6);
    Append(out, {0, format, int(tracks.size() >> 8), int(tracks.size() & 0xFF), division >> 8, division & 0xFF});
    for (const Bytes& track : tracks) {
        Append(out, {'M', 'T', 'r', 'k'});
        // The length covers the body alone. The end-of-track event is not added here; the caller's
        // bytes must contain it.
        AppendBe32(out, static_cast<uint32_t>(track.size()));
        out.insert(out.end(), track.begin(), track.end());
    }
    return out;
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives empty bytes.
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The report log of a temporary project folder.
struct LogFolder {
    TempDir dir;
    LogFolder() { CreateReportLog((dir.Path() + "/Report.txt").c_str()); }
    std::string Log() const
    {
        auto bytes = ReadBytes(dir.Path() + "/Report.txt");
        return std::string(bytes.begin(), bytes.end());
    }
};

// Records every message with the frame (of the synthesiser's own rendering) it came at.
class RecordingSynth : public IMidiSynth {
public:
    struct Message {
        int64_t frame;
        uint32_t word; // short messages; long messages are recorded as 0xF0
    };
    // System messages (the stream sends its end of track) mean nothing to a synthesiser.
    void ShortMessage(uint32_t message) override
    {
        if ((message & 0xFF) < 0xF0)
            Record(message);
    }
    void LongMessage(const uint8_t* data, size_t) override { Record(data[0]); }
    void NotesOff() override {}
    void SoundOff() override {}
    void SystemReset() override {}
    bool Active() const override { return false; }
    void Render(float*, int frames) override
    {
        std::lock_guard lock(mutex_);
        // A message is stamped with the frames rendered before it: after two blocks of 512 it gets
        // 1024.
        frame_ += frames;
    }
    std::vector<Message> Messages()
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    // Note-ons (with velocity) only.
    std::vector<Message> NoteOns()
    {
        std::vector<Message> notes;
        // A note-on with velocity 0 is a note-off in MIDI. 0x644090 (key 0x40, velocity 0x64)
        // counts, 0x003C90 does not. Messages takes the lock itself, so it must not be held here.
        for (const Message& m : Messages())
            if ((m.word & 0xF0) == 0x90 && (m.word >> 16) != 0)
                notes.push_back(m);
        return notes;
    }

private:
    void Record(uint32_t word)
    {
        std::lock_guard lock(mutex_);
        messages_.push_back({frame_, word});
    }
    std::mutex mutex_;
    int64_t frame_ = 0;
    std::vector<Message> messages_;
};

// Installs a synthesiser for one test and puts FluidSynth back afterwards.
struct SynthScope {
    // Ownership passes to the MIDI output, so a test that keeps the bare pointer may use it only
    // while this scope lasts.
    explicit SynthScope(std::unique_ptr<IMidiSynth> synth) { MidiOutput::Instance().UseSynth(std::move(synth)); }
    ~SynthScope() { MidiOutput::Instance().UseSynth(nullptr); }
};

inline double Rms(const std::vector<float>& stereo, size_t from, size_t to)
{
    double sum = 0;
    to = std::min(to, stereo.size() / 2);
    for (size_t i = from; i < to; ++i)
        sum += stereo[2 * i] * stereo[2 * i] + stereo[2 * i + 1] * stereo[2 * i + 1];
    // An empty or reversed range gives 0 here, which avoids a division by zero and an unsigned
    // wrap of to - from.
    return to > from ? std::sqrt(sum / (2.0 * (to - from))) : 0.0;
}
