#pragma once
#include "sdl/SdlAudioOutput.h"
#include "sound/SoundEffects.h"

#include <string>

// The default SDL sound device playing a mixer. Each Open is matched by a Close; the
// device stays open while any holder needs it (the music and the sound effects).
class SdlSoundDevice : public ISoundDevice {
public:
    explicit SdlSoundDevice(Mixer& mixer = TheMixer()) : output_(mixer), mixer_(mixer) {}

    bool Open() override;
    void Close() override;
    Mixer& GetMixer() override { return mixer_; }
    bool IsOpen() const { return output_.IsOpen(); }
    std::string LastError() const override { return error_; }

private:
    SdlAudioOutput output_;
    Mixer& mixer_;
    int holders_ = 0;
    std::string error_;
};
