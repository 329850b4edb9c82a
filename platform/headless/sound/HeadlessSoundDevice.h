#pragma once
#include "sound/SoundEffects.h"

// A sound device without output: its mixer is rendered by whoever wants the samples
// (tests, benchmarks). Open fails while `available` is false, as on a machine without sound.
class HeadlessSoundDevice : public ISoundDevice {
public:
    explicit HeadlessSoundDevice(Mixer& mixer) : mixer_(mixer) {}

    bool Open() override;
    void Close() override;
    Mixer& GetMixer() override { return mixer_; }
    std::string LastError() const override { return available_ ? std::string() : "no sound device"; }

    void SetAvailable(bool available) { available_ = available; }
    int Holders() const { return holders_; }

private:
    Mixer& mixer_;
    bool available_ = true;
    int holders_ = 0;
};
