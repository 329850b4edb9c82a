/*
 * Counts its holders and silences the mixer's voices when Close finds none left.
 */
#include "headless/sound/HeadlessSoundDevice.h"

bool HeadlessSoundDevice::Open()
{
    if (!available_)
        return false;
    ++holders_;
    return true;
}

void HeadlessSoundDevice::Close()
{
    if (holders_ > 0)
        --holders_;
    if (holders_ == 0)
        mixer_.StopAllVoices();
}
