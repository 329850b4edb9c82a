#include "app/GameRequests.h"

#include "play/PlayObjects.h"

void RequestDbSound(int32_t sound)
{
    if (sound == 0)
        return;
    // The window thread and its private messages are not part of this version.
    ReportMissingOperation("RequestDbSound");
}
