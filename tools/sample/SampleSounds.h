#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The sample's sound effects (RIFF WAVE, synthesised) and music (Standard MIDI Files,
// written note by note), each with its stored project path.
namespace sample {

struct SampleFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

// Sound effects.
constexpr const char* kJumpWave = "wave\\Jump.wav";
constexpr const char* kShotWave = "wave\\Shot.wav";
constexpr const char* kItemWave = "wave\\Item.wav";
constexpr const char* kHitWave = "wave\\Hit.wav";
constexpr const char* kDefeatWave = "wave\\Defeat.wav";
constexpr const char* kMissWave = "wave\\Miss.wav";
constexpr const char* kClearWave = "wave\\Clear.wav";
constexpr const char* kCursorWave = "wave\\Cursor.wav";
constexpr const char* kDecideWave = "wave\\Decide.wav";
constexpr const char* kCancelWave = "wave\\Cancel.wav";

// Music.
constexpr const char* kTitleMusic = "bgm\\Title.mid";
constexpr const char* kMapMusic = "bgm\\WorldMap.mid";
constexpr const char* kStageMusic = "bgm\\Stage.mid";
constexpr const char* kCaveMusic = "bgm\\Cave.mid";
constexpr const char* kSnowMusic = "bgm\\Snow.mid";

// Every sound effect: 16-bit mono PCM at 22050 Hz.
std::vector<SampleFile> MakeSampleSounds();
// Every tune: format 0, one looping phrase each.
std::vector<SampleFile> MakeSampleMusic();

// The bytes of a 16-bit mono PCM wave file.
std::vector<uint8_t> EncodeWave(const std::vector<int16_t>& samples, int32_t rate);

// A Standard MIDI File of format 0 from timed channel messages.
class cMidiTrack {
public:
    explicit cMidiTrack(int32_t ticksPerQuarter) : m_nDivision(ticksPerQuarter) {}
    void Tempo(int64_t tick, int32_t microsecondsPerQuarter);
    void Program(int64_t tick, int32_t channel, int32_t program);
    void Note(int64_t tick, int64_t length, int32_t channel, int32_t key, int32_t velocity);
    std::vector<uint8_t> Encode() const;

private:
    struct Event {
        int64_t tick;
        int32_t order;  // ties: note-offs before anything else
        std::vector<uint8_t> bytes;
    };
    int32_t m_nDivision;
    std::vector<Event> m_Events;
};

} // namespace sample
