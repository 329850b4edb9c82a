#pragma once
#include "framework/audio/Mixer.h"

#include <atomic>
#include <cstdint>
#include <string>

// Plays a mixer on the SDL sound device: 44100 Hz stereo, 16-bit, in small blocks so
// that sound is not late. With SDL_AUDIODRIVER=dummy the device runs silently. While the
// mixer has nothing to play the device's thread waits in the mixer, so that an idle
// program does not wake for every block; the next sound is mixed from its first frame.
class SdlAudioOutput {
public:
    explicit SdlAudioOutput(Mixer& mixer = TheMixer()) : mixer_(mixer) {}
    ~SdlAudioOutput() { Close(); }
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // SDL turns SIGINT and SIGTERM into a quit event unless told before it starts; a
    // program that reads no SDL events and starts SDL only through Open calls this so
    // that the signals keep their action.
    static void LeaveSignalsAlone();

    // False with `error` set when no device can be opened. SDL's library is loaded by the
    // first Open.
    bool Open(std::string& error, int blockFrames = 512);
    void Close();
    // SDL keeps state for each thread that calls it; a thread SDL did not start calls
    // this before it ends when it opened a device.
    static void EndThread();
    bool IsOpen() const { return device_ != 0; }
    // Frames handed to the device so far.
    uint64_t FramesPlayed() const;

private:
    static void Callback(void* self, uint8_t* stream, int length);

    Mixer& mixer_;
    uint32_t device_ = 0;
    bool initialisedAudio_ = false;
    std::atomic<bool> closing_{false};
    std::atomic<uint64_t> frames_{0};
};
