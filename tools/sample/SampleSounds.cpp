/*
 * Makes the sample's sound effects and music in memory as complete file images, paired with their
 * paths; nothing is written to disk here. For the effects, MakeSampleSounds has Effect mix tones
 * in a cSynth and EncodeWave wrap the 16-bit samples as a WAV file. For the music, MakeSampleMusic
 * turns the rows of kTunes into note events, which cMidiTrack collects in whatever order they come
 * and sorts only in Encode. WAV fields are stored lowest byte first and MIDI fields highest byte
 * first, hence PutLe and PutBe.
 */
#include "SampleSounds.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace sample {
namespace {

constexpr int32_t kWaveRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// 0x1234 in 2 bytes goes out as 34 12. `bytes` must not exceed 4, the width of `value`.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

// A four-letter chunk name.
void PutText(std::vector<uint8_t>& out, const char* text)
{
    // Exactly four characters are read and no terminator is written, so "fmt " needs its trailing
    // space.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(text[i]));
}

// ------------------------------------------------------------------ sound effects

enum class Wave { kSquare, kTriangle, kSine, kNoise };

// A mono mix in -1..1 that tones are added into.
class cSynth {
public:
    // A tone from `start` s for `length` s gliding from f0 to f1 Hz, with a short attack
    // and a decay to silence at its end.
    void Tone(double start, double length, double f0, double f1, Wave wave, double level, double duty = 0.5)
    {
        const size_t first = static_cast<size_t>(start * kWaveRate);
        const size_t count = static_cast<size_t>(length * kWaveRate);
        // The mix only grows, so tones may overlap or be added in any order; gaps stay at 0.
        if (m_vMix.size() < first + count)
            m_vMix.resize(first + count, 0.0);
        double phase = 0.0;
        // A tone too short for one sample skips the loop, so the division by `count` never sees 0.
        for (size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(count);
            const double frequency = f0 + (f1 - f0) * t;
            // Phase counts in cycles and is accumulated step by step, which keeps the wave
            // continuous while the frequency glides. Dropping the whole part holds it in 0..1, the
            // range the shapes below expect.
            phase += frequency / kWaveRate;
            phase -= std::floor(phase);
            double value = 0.0;
            switch (wave) {
            case Wave::kSquare: value = phase < duty ? 1.0 : -1.0; break;
            // Rises from -1 at phase 0 to 1 at 0.5, then falls back to -1.
            case Wave::kTriangle: value = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase; break;
            case Wave::kSine: value = std::sin(2.0 * kPi * phase); break;
            // Noise ignores the phase, so its callers pass 0 for both frequencies.
            case Wave::kNoise: value = Noise(); break;
            }
            // The attack climbs over about 88 samples (0.004 * 22050), since a jump from silence
            // would click. The decay is squared: halfway through the tone the level is down to a
            // quarter.
            const double attack = std::min(1.0, static_cast<double>(i) / (0.004 * kWaveRate));
            const double decay = (1.0 - t) * (1.0 - t);
            m_vMix[first + i] += value * level * attack * decay;
        }
    }

    std::vector<int16_t> Samples() const
    {
        // Added tones can pass 1, as in the hit effect with levels 0.5 and 0.6. Clamping comes
        // before the conversion because a larger value could wrap around in 16 bits; full level
        // becomes 32000.
        std::vector<int16_t> samples(m_vMix.size());
        for (size_t i = 0; i < m_vMix.size(); ++i)
            samples[i] = static_cast<int16_t>(std::lround(std::clamp(m_vMix[i], -1.0, 1.0) * 32000.0));
        return samples;
    }

private:
    // The same noise on every run: a linear congruential generator.
    double Noise()
    {
        // The unsigned product wraps by design. The result is taken from bits 16 to 30, as the low
        // bits of such a generator repeat quickly; 0..32767 maps to -1..1.
        m_nSeed = m_nSeed * 1103515245u + 12345u;
        return static_cast<double>((m_nSeed >> 16) & 0x7FFF) / 16383.5 - 1.0;
    }

    std::vector<double> m_vMix;
    // Belongs to the instance, so each new cSynth starts the same noise sequence.
    uint32_t m_nSeed = 20240601u;
};

// Key 69 is 440 Hz and 12 keys make an octave, so key 81 gives 880 Hz.
double NoteHz(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// Notes one after the other, `step` s apart, the last held for `last` s.
void Arpeggio(cSynth& synth, std::initializer_list<int> keys, double step, double last, Wave wave, double level)
{
    double at = 0.0;
    size_t i = 0;
    for (int key : keys) {
        const bool final = ++i == keys.size();
        // Notes before the last ring for 1.3 steps and so overlap the next one: a step of 0.12 s
        // gives 0.156 s.
        synth.Tone(at, final ? last : step * 1.3, NoteHz(key), NoteHz(key), wave, level, 0.25);
        at += step;
    }
}

// Picks the recipe by comparing the text of the path, not the pointer. A path without a branch
// leaves the mix empty and returns no samples.
std::vector<int16_t> Effect(const char* path)
{
    cSynth s;
    const std::string name = path;
    if (name == kJumpWave) {
        s.Tone(0.0, 0.18, 320, 960, Wave::kSquare, 0.35, 0.25);
    } else if (name == kShotWave) {
        s.Tone(0.0, 0.12, 1400, 300, Wave::kSquare, 0.3, 0.5);
        s.Tone(0.0, 0.05, 0, 0, Wave::kNoise, 0.2);
    } else if (name == kItemWave) {
        s.Tone(0.0, 0.07, NoteHz(83), NoteHz(83), Wave::kSquare, 0.3, 0.25);
        s.Tone(0.06, 0.22, NoteHz(88), NoteHz(88), Wave::kSquare, 0.3, 0.25);
    } else if (name == kHitWave) {
        s.Tone(0.0, 0.14, 0, 0, Wave::kNoise, 0.5);
        s.Tone(0.0, 0.14, 180, 60, Wave::kSine, 0.6);
    } else if (name == kDefeatWave) {
        s.Tone(0.0, 0.28, 700, 90, Wave::kSquare, 0.3, 0.5);
        s.Tone(0.0, 0.2, 0, 0, Wave::kNoise, 0.3);
    } else if (name == kMissWave) {
        Arpeggio(s, {72, 67, 64, 60, 55}, 0.12, 0.45, Wave::kTriangle, 0.6);
    } else if (name == kClearWave) {
        Arpeggio(s, {72, 76, 79, 84, 79, 84}, 0.1, 0.6, Wave::kSquare, 0.3);
    } else if (name == kCursorWave) {
        s.Tone(0.0, 0.04, 880, 880, Wave::kSquare, 0.25, 0.25);
    } else if (name == kDecideWave) {
        Arpeggio(s, {76, 83}, 0.05, 0.12, Wave::kSquare, 0.25);
    } else if (name == kCancelWave) {
        s.Tone(0.0, 0.1, 440, 220, Wave::kSquare, 0.25, 0.5);
    }
    return s.Samples();
}

// ------------------------------------------------------------------ music

// A voice's line in note names and eighths: "E5:2 G5:2 R:4" (R a rest). Sharps as "F#4".
std::vector<std::pair<int, int>> ParseLine(const char* text)
{
    // Gives pairs of key and length in eighths, with key -1 for a rest. An unknown note letter or
    // a missing number throws.
    static const std::map<char, int> kSteps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    std::vector<std::pair<int, int>> notes;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        // Bar marks only help the reader; nothing checks that a bar adds up to eight eighths.
        if (word == "|")
            continue;
        const size_t colon = word.find(':');
        const std::string name = word.substr(0, colon);
        const int eighths = std::stoi(word.substr(colon + 1));
        int key = -1;
        if (name != "R") {
            size_t at = 1;
            key = kSteps.at(name[0]);
            if (name[at] == '#') {
                ++key;
                ++at;
            }
            // Octaves start at C and C4 is key 60: "F#4" gives 5 + 1 + 12 * 5 = 66, and A4 gives
            // 69, in line with NoteHz.
            key += 12 * (std::stoi(name.substr(at)) + 1);
        }
        notes.push_back({key, eighths});
    }
    return notes;
}

// Lead and bass are independent lines and should add up to the same number of eighths, 64 in the
// tunes below, or one voice stops before the other. Program numbers count from 0, as they go into
// the MIDI byte unchanged.
struct Tune {
    const char* path;
    int32_t tempo;  // beats a minute
    int32_t leadProgram;
    const char* lead;
    int32_t bassProgram;
    const char* bass;
    bool drums;
};

// Original phrases of eight bars, each ending on its key note so that the loop closes.
const Tune kTunes[] = {
    {kTitleMusic, 120, 80,
     "E5:2 G5:2 C6:3 B5:1 | A5:2 G5:2 E5:4 | F5:2 A5:2 D6:3 C6:1 | B5:2 G5:2 D5:4 | "
     "E5:2 G5:2 C6:2 E6:2 | D6:2 C6:2 A5:4 | G5:2 F5:2 E5:2 D5:2 | C5:8",
     33,
     "C3:1 C4:1 C3:1 C4:1 C3:1 C4:1 C3:1 C4:1 | A2:1 A3:1 A2:1 A3:1 A2:1 A3:1 A2:1 A3:1 | "
     "F2:1 F3:1 F2:1 F3:1 F2:1 F3:1 F2:1 F3:1 | G2:1 G3:1 G2:1 G3:1 G2:1 G3:1 G2:1 G3:1 | "
     "C3:1 C4:1 C3:1 C4:1 C3:1 C4:1 C3:1 C4:1 | A2:1 A3:1 A2:1 A3:1 A2:1 A3:1 A2:1 A3:1 | "
     "G2:1 G3:1 G2:1 G3:1 G2:1 G3:1 G2:1 G3:1 | C3:1 C4:1 C3:1 C4:1 C3:4",
     true},
    {kMapMusic, 96, 73,
     "D5:3 B4:1 G4:4 | A4:2 B4:2 C5:4 | B4:3 G4:1 E4:4 | F#4:2 A4:2 D5:4 | "
     "D5:3 B4:1 G4:4 | A4:2 B4:2 C5:2 E5:2 | D5:2 C5:2 A4:2 F#4:2 | G4:8",
     32, "G2:4 D3:4 | C3:4 G2:4 | E2:4 B2:4 | D2:4 A2:4 | G2:4 D3:4 | C3:4 E3:4 | D3:4 D2:4 | G2:8", false},
    {kStageMusic, 144, 81,
     "A4:1 C5:1 E5:1 A5:1 G5:2 E5:2 | F5:1 E5:1 D5:1 C5:1 D5:4 | E5:1 G5:1 B5:1 E6:1 D6:2 B5:2 | C6:2 B5:2 A5:4 | "
     "A4:1 C5:1 E5:1 A5:1 G5:2 E5:2 | F5:2 A5:2 C6:4 | B5:2 G#5:2 E5:2 B4:2 | A4:8",
     38,
     "A2:1 A3:1 A2:1 A3:1 A2:1 A3:1 A2:1 A3:1 | F2:1 F3:1 F2:1 F3:1 F2:1 F3:1 F2:1 F3:1 | "
     "E2:1 E3:1 E2:1 E3:1 E2:1 E3:1 E2:1 E3:1 | A2:1 A3:1 A2:1 A3:1 A2:1 A3:1 A2:1 A3:1 | "
     "A2:1 A3:1 A2:1 A3:1 A2:1 A3:1 A2:1 A3:1 | F2:1 F3:1 F2:1 F3:1 F2:1 F3:1 F2:1 F3:1 | "
     "E2:1 E3:1 E2:1 E3:1 E2:1 E3:1 E2:1 E3:1 | A2:1 A3:1 A2:1 A3:1 A2:4",
     true},
    {kCaveMusic, 108, 11,
     "D5:2 F5:2 A5:3 G5:1 | F5:2 E5:2 D5:4 | C5:2 E5:2 G5:3 F5:1 | E5:2 D5:2 C#5:4 | "
     "D5:2 F5:2 A5:2 D6:2 | C6:2 A#5:2 A5:4 | G5:2 F5:2 E5:2 C#5:2 | D5:8",
     34,
     "D2:2 A2:2 D3:2 A2:2 | D2:2 A2:2 D3:2 A2:2 | C2:2 G2:2 C3:2 G2:2 | A1:2 E2:2 A2:2 E2:2 | "
     "D2:2 A2:2 D3:2 A2:2 | A#1:2 F2:2 A#2:2 F2:2 | A1:2 E2:2 A2:2 C#3:2 | D2:8",
     true},
    {kSnowMusic, 132, 10,
     "G5:1 B5:1 D6:2 B5:2 G5:2 | A5:1 C6:1 E6:2 D6:4 | B5:1 D6:1 G6:2 F#6:2 E6:2 | D6:2 C6:2 B5:4 | "
     "G5:1 B5:1 D6:2 B5:2 G5:2 | E5:2 F#5:2 A5:4 | C6:2 B5:2 A5:2 F#5:2 | G5:8",
     33,
     "G2:4 D3:4 | A2:4 D3:4 | E2:4 B2:4 | C3:4 D3:4 | G2:4 D3:4 | C3:4 D3:4 | A2:4 D3:4 | G2:8",
     true},
};

// Ticks in a quarter note, which makes an eighth 240 ticks.
constexpr int32_t kDivision = 480;
constexpr int64_t kEighth = kDivision / 2;

// Returns the full length of the line in ticks, rests included.
int64_t AddLine(cMidiTrack& track, int32_t channel, const char* line, int32_t velocity)
{
    int64_t tick = 0;
    for (const auto& [key, eighths] : ParseLine(line)) {
        const int64_t length = eighths * kEighth;
        // A note sounds for nine tenths of its slot, 216 of 240 ticks for an eighth, so a repeated
        // key is released before it is struck again. A rest only moves the time on.
        if (key >= 0)
            track.Note(tick, length * 9 / 10, channel, key, velocity);
        tick += length;
    }
    return tick;
}

std::vector<uint8_t> EncodeTune(const Tune& tune)
{
    cMidiTrack track(kDivision);
    // MIDI stores microseconds per quarter note: 120 beats a minute become 500000. The tempo must
    // not be 0.
    track.Tempo(0, 60000000 / tune.tempo);
    track.Program(0, 0, tune.leadProgram);
    track.Program(0, 1, tune.bassProgram);
    // The lead alone sets how long the drums play.
    const int64_t end = AddLine(track, 0, tune.lead, 96);
    AddLine(track, 1, tune.bass, 88);
    if (tune.drums) {
        // Channel 9, counted from 0, is the percussion channel of General MIDI, where the key
        // chooses the drum.
        constexpr int32_t kDrums = 9, kKick = 36, kSnare = 38, kHat = 42;
        for (int64_t tick = 0; tick < end; tick += kEighth) {
            // Position within a bar of eight eighths: tick 1200 is eighth 5. The hat plays on all
            // eight, the kick on 0 and 4, the snare on 2 and 6.
            const int64_t eighth = tick / kEighth % 8;
            track.Note(tick, kEighth / 2, kDrums, kHat, 56);
            if (eighth == 0 || eighth == 4)
                track.Note(tick, kEighth / 2, kDrums, kKick, 100);
            if (eighth == 2 || eighth == 6)
                track.Note(tick, kEighth / 2, kDrums, kSnare, 84);
        }
    }
    return track.Encode();
}

// Writes seven bits a byte, highest group first, with the top bit set on all but the last byte:
// 240 becomes 81 70 in hex. Five bytes hold any 32-bit value, and the do loop makes 0 still give
// one byte.
void PutVariable(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[5];
    int count = 0;
    do {
        bytes[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 0) {
        --count;
        out.push_back(static_cast<uint8_t>(bytes[count] | (count > 0 ? 0x80 : 0)));
    }
}

void PutBe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

} // namespace

std::vector<uint8_t> EncodeWave(const std::vector<int16_t>& samples, int32_t rate)
{
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    PutText(out, "RIFF");
    // Counts what follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    PutLe(out, 36 + dataBytes, 4);
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, static_cast<uint32_t>(rate), 4);
    // Bytes a second, then bytes a sample frame and bits a sample; all three must agree with
    // 16-bit mono.
    PutLe(out, static_cast<uint32_t>(rate) * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    PutText(out, "data");
    PutLe(out, dataBytes, 4);
    for (int16_t sample : samples)
        PutLe(out, static_cast<uint16_t>(sample), 2);
    return out;
}

// The tempo is stored in 24 bits, so larger values lose their top byte. 500000 is written as 07 A1
// 20.
void cMidiTrack::Tempo(int64_t tick, int32_t microsecondsPerQuarter)
{
    const auto t = static_cast<uint32_t>(microsecondsPerQuarter);
    m_Events.push_back({tick, 1, {0xFF, 0x51, 0x03, static_cast<uint8_t>(t >> 16), static_cast<uint8_t>(t >> 8),
                                  static_cast<uint8_t>(t)}});
}

// The channel shares a byte with the command and must be 0..15.
void cMidiTrack::Program(int64_t tick, int32_t channel, int32_t program)
{
    m_Events.push_back({tick, 1, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program)}});
}

void cMidiTrack::Note(int64_t tick, int64_t length, int32_t channel, int32_t key, int32_t velocity)
{
    // The second field ranks events on the same tick: note ends 0, settings 1, note starts 2. An
    // end thus comes before a new start of the same key and cannot cut it off. The length must be
    // above 0, or a note's own end would sort before its start.
    m_Events.push_back({tick, 2, {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key),
                                  static_cast<uint8_t>(velocity)}});
    m_Events.push_back({tick + length, 0, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0}});
}

std::vector<uint8_t> cMidiTrack::Encode() const
{
    // Sorting a copy leaves the track unchanged, so more events can be added and Encode called
    // again.
    std::vector<Event> events = m_Events;
    // Voices are added one after another, so events are not yet in time order. The stable sort
    // keeps ties in the order they were added.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> body;
    int64_t now = 0;
    for (const Event& event : events) {
        // Times are stored as the distance from the previous event, which must not be negative;
        // hence the sort first.
        PutVariable(body, static_cast<uint32_t>(event.tick - now));
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
        now = event.tick;
    }
    // The end-of-track event is required and counts towards the chunk length, so the body is
    // finished before the header is written.
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> out;
    PutText(out, "MThd");
    PutBe(out, 6, 4);
    PutBe(out, 0, 2);  // format 0
    PutBe(out, 1, 2);
    // Must stay below 0x8000, because the top bit selects another way of counting time.
    PutBe(out, static_cast<uint32_t>(m_nDivision), 2);
    PutText(out, "MTrk");
    PutBe(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<SampleFile> MakeSampleSounds()
{
    std::vector<SampleFile> files;
    // A path added here also needs a branch in Effect; without one its file holds a header and no
    // sound.
    for (const char* path : {kJumpWave, kShotWave, kItemWave, kHitWave, kDefeatWave, kMissWave, kClearWave,
                             kCursorWave, kDecideWave, kCancelWave})
        files.push_back({path, EncodeWave(Effect(path), kWaveRate)});
    return files;
}

std::vector<SampleFile> MakeSampleMusic()
{
    std::vector<SampleFile> files;
    for (const Tune& tune : kTunes)
        files.push_back({tune.path, EncodeTune(tune)});
    return files;
}

} // namespace sample
