#include "sdl/sound/SdlSoundDevice.h"

#include "framework/Thread.h"

bool SdlSoundDevice::Open()
{
    std::string error;
    if (holders_ == 0 && !output_.Open(error)) {
        // The device plays on a thread of its own, which a process limit refuses.
        error_ = ThreadsCanStart(1) ? "the sound device cannot be opened: " + error + kSilentPlayAdvice
                                    : "no thread for the sound device: the system refuses new threads (" + error + ")";
        return false;
    }
    error_.clear();
    ++holders_;
    return true;
}

void SdlSoundDevice::Close()
{
    if (holders_ == 0)
        return;
    if (--holders_ == 0)
        output_.Close();
}
