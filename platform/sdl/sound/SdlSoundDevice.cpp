#include "sdl/sound/SdlSoundDevice.h"

bool SdlSoundDevice::Open()
{
    if (holders_ == 0 && !output_.Open(error_))
        return false;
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
