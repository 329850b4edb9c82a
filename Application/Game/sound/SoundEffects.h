#pragma once
#include "framework/CheckedVector.h"
#include "framework/MessageBox.h"
#include "framework/audio/Mixer.h"
#include "framework/audio/WaveFile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Sound effects: each effect is a WAV file loaded once into a buffer, with optional
// duplicates so that it can overlap itself. Volumes are in hundredths of a decibel,
// 0 the loudest and -10000 silence.

// The output device of the sound effects: the platform's default sound device, which
// plays a mixer. Opening it more than once is allowed (music may hold it already).
class ISoundDevice {
public:
    virtual ~ISoundDevice() = default;
    virtual bool Open() = 0;  // false when there is no device
    virtual void Close() = 0;
    virtual Mixer& GetMixer() = 0;
    // Why the last Open failed, for the user; empty when the device cannot tell.
    virtual std::string LastError() const { return std::string(); }
};

// What a user without a sound device does, after the reason a device gave.
constexpr const char* kSilentPlayAdvice = "; without a sound device, start with SDL_AUDIODRIVER=dummy to play silently";

// The device DS_Init opens (not owned). Without one DS_Init fails as without a device.
void SetSoundDevice(ISoundDevice* device);
// Start-up: opens the device before any other thread reaches the platform's sound
// layer (the music's preload); the next DS_Init takes this opening over, or fails as
// it did, without trying again.
void DS_OpenDeviceFirst();

// Play flags of a buffer.
constexpr uint32_t DSBPLAY_LOOPING = 0x1;

// One sound buffer: the samples of a WAV file, a volume and a play position. A
// duplicate shares the samples and starts with the volume of its original.
class cSoundBuffer {
public:
    cSoundBuffer(Mixer& mixer, std::shared_ptr<const PcmSound> samples, uint32_t blockAlign);
    ~cSoundBuffer();  // stops the buffer
    cSoundBuffer(const cSoundBuffer&) = delete;
    cSoundBuffer& operator=(const cSoundBuffer&) = delete;

    std::unique_ptr<cSoundBuffer> Duplicate() const;
    void Play(uint32_t flags);
    // Stops and keeps the position reached.
    void Stop();
    // Position in bytes of the samples.
    void SetCurrentPosition(uint32_t bytes);
    uint32_t GetCurrentPosition() const;
    void SetVolume(int32_t volume);
    int32_t GetVolume() const { return m_nVolume; }
    bool IsPlaying() const;
    uint32_t SizeInBytes() const;

private:
    Mixer& m_Mixer;
    std::shared_ptr<const PcmSound> m_pSamples;
    uint32_t m_nBlockAlign;
    int32_t m_nVolume = 0;
    int64_t m_nPosition = 0;  // in frames
    int32_t m_nVoice = 0;     // the mixer's voice while it plays
    bool m_bLooping = false;
};

// The WAV reader's result.
struct WAVEDATA {
    WaveFormat format;             // the "fmt " chunk (format tag 1)
    std::vector<uint8_t> samples;  // the "data" chunk
    uint32_t size = 0;             // bytes of samples
};

// One entry of the sound parameter table (filled by the application).
struct DSSOUNDPARAM {
    std::string m_strFileName;  // stored project path of the WAV file
    int32_t m_nBufferCount = 1;
    int32_t m_nVolume = 0;      // given to every buffer after loading; 0 leaves full volume
    int32_t m_nFlag = 0;
};

using SoundBufferArray = std::vector<std::unique_ptr<cSoundBuffer>>;

// One loaded sound.
struct DSSOUNDDATA {
    std::string m_strName;                   // the WAV file it was loaded from
    std::unique_ptr<SoundBufferArray> m_pBuffers;  // none before loading; [0] loaded, others duplicates
    int32_t m_nBufferCount = 0;              // set only when every buffer was made
    int32_t m_nNext = 0;                     // buffer of the next play
};

bool DS_Init(WindowRef window, uint32_t samplesPerSec, uint16_t bitsPerSample, uint16_t channels);
void DS_UnInit();
int DS_LoadSounds(std::vector<DSSOUNDDATA>& sounds, std::vector<DSSOUNDPARAM>& params, int32_t volume);
bool DS_CreateSound(DSSOUNDDATA& sound, const std::string& fileName, int32_t bufferCount, int32_t volume);
bool DS_LoadWave(std::unique_ptr<cSoundBuffer>& place, const std::string& fileName);
bool DS_DuplicateBuffer(std::unique_ptr<cSoundBuffer>& place, const cSoundBuffer& source);
void DS_ReleaseSound(DSSOUNDDATA& sound);
void DS_Play(DSSOUNDDATA& sound, uint32_t flags);
int32_t DS_SetVolume(DSSOUNDDATA& sound, int32_t index, int32_t volume, int relative);
int32_t DS_GetVolume(const DSSOUNDDATA& sound, int32_t index);
// Plays sound `number` of the table last given to DS_LoadSounds once for each chosen
// axis (bit 0 horizontal, bit 1 vertical) whose keys (1 left, 2 right, 4 up, 8 down) are down.
void PlayCursorSound(uint16_t keys, uint32_t axes, int32_t number);

// Every sound of the table together is held decoded in at most this (two sounds at the
// bound of one); a file that several sounds name is decoded once. A sound past it is
// not loaded, and told.
constexpr uint64_t kMaxSoundTableBytes = kMaxDecodedWaveBytes * 2;
// Tests: another bound than kMaxSoundTableBytes.
void SetSoundTableBound(uint64_t bytes);

bool ReadWaveFile(const std::string& fileName, WAVEDATA& wave);
void FreeWaveData(WAVEDATA& wave);

// True while DS_Init's device is open.
bool DS_IsInitialized();

// The game's sound table: positions 0 to 16 the system sounds, 16 + n the database's
// sound n (from 1).
using SoundTable = CheckedVector<DSSOUNDDATA>;
using SoundParamTable = CheckedVector<DSSOUNDPARAM>;
constexpr int kSystemSoundCount = 17;
constexpr int kDatabaseSoundBase = 16;

class cSystemData;
class cDatabase;

// Start-up of the sound layer: sizes and fills both tables from the system data's
// system sound files and the sound database, starts the device for `window`
// (22050 Hz, 8 bits, mono) and loads every sound with `volume` (the option's step).
// False, with "DS_Init失敗！" in the error-check log, when the device cannot start; the
// box and the report log also say why.
bool InitSoundTable(WindowRef window, const cSystemData& system, const cDatabase& database, int32_t volume,
                    SoundTable& sounds, SoundParamTable& params);
