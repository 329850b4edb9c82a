#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The program's one sound device: every voice and music source is mixed here into
// 44100 Hz stereo. A platform output (SDL) pulls finished frames with Render; tests
// call Render themselves to hear what would be played.

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

// Something that adds its sound into the mix (a music player). MixInto runs on the
// audio thread with the mixer's lock held: it must not call back into the mixer.
class IAudioSource {
public:
    virtual ~IAudioSource() = default;
    // Adds `frames` stereo frames (interleaved left, right) into `stereo`.
    virtual void MixInto(float* stereo, int frames) = 0;
    // True when MixInto would add nothing; called with the mixer's lock held. A source
    // that turns false here calls the mixer's Wake.
    virtual bool Silent() const { return false; }
};

// Decoded PCM samples as floats in -1..1, interleaved by channel.
struct PcmSound {
    int32_t rate = kMixRate;
    int32_t channels = 1;
    std::vector<float> samples;

    int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

// Volumes are in hundredths of a decibel: 0 full, -10000 silent.
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kVolumeMin = -10000;
float VolumeToGain(int32_t hundredthsOfDecibel);

struct VoiceParams {
    int32_t volume = kVolumeMax;
    bool loop = false;
    int64_t startFrame = 0; // first frame of the sound to play
    // Called once, outside the mixer's lock, when the voice ends by itself (not on Stop).
    std::function<void()> onEnd;
};

class Mixer {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Sources are not owned. RemoveSource returns once the source is no longer mixed.
    void AddSource(IAudioSource* source);
    void RemoveSource(IAudioSource* source);

    // Starts a voice from the start of `sound`; returns its id (never 0), or 0 when the
    // sound is empty.
    int32_t PlayVoice(std::shared_ptr<const PcmSound> sound, VoiceParams params);
    void StopVoice(int32_t id);
    bool VoicePlaying(int32_t id) const;
    // The frame of its sound the voice plays next; -1 when it does not play.
    int64_t VoiceFrame(int32_t id) const;
    void SetVoiceVolume(int32_t id, int32_t volume);
    void StopAllVoices();

    // Mixes the next `frames` frames into `stereo` (2 floats a frame), clipped to -1..1.
    void Render(float* stereo, int frames);
    // The same as 16-bit samples, for a device that takes them.
    void RenderS16(int16_t* stereo, int frames);

    // True while no voice plays and every source is silent.
    bool Silent() const;
    // Waits while the mixer is silent, at most `longest`; returns at once when `stop`
    // holds, and when a voice or source starts (or Wake is called) during the wait.
    void WaitWhileSilent(std::chrono::milliseconds longest, const std::function<bool()>& stop);
    // Ends the waits of WaitWhileSilent.
    void Wake();

private:
    struct Voice {
        int32_t id = 0;
        std::shared_ptr<const PcmSound> sound;
        double position = 0.0; // in frames of the sound
        float gain = 1.0f;
        bool loop = false;
        std::function<void()> onEnd;
    };
    // Returns false when the voice has ended.
    static bool MixVoice(Voice& voice, float* stereo, int frames);

    mutable std::mutex mutex_;
    std::vector<IAudioSource*> sources_;
    std::vector<Voice> voices_;
    int32_t nextVoiceId_ = 1;
    std::vector<float> scratch_;
    // Grows with every Wake; guarded by wakeMutex_ only for the waits.
    std::atomic<uint64_t> wakes_{0};
    std::mutex wakeMutex_;
    std::condition_variable wakeSignal_;
};

// The mixer of the program.
Mixer& TheMixer();

// Reads a sample at `position` frames of an interleaved buffer by linear interpolation,
// as the left and right of the mix (mono is copied to both; channels past two are
// dropped). `frames` is the buffer's length; past the end lies silence, or the start
// again when `wrap` is set.
void ReadInterpolated(const float* samples, int64_t frames, int channels, double position, bool wrap,
                      float& left, float& right);
