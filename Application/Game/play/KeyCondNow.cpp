#include "play/KeyCondNow.h"

#include "play/CharaObj.h"
#include "play/PlayObjects.h"

bool cCharaObj::KeyCondsHoldNow(cInputDev& device, const cEdKeyCond& condition)
{
    return KeyCondHoldsOn(condition, [&device](int32_t entry) { return InputEntryPressed(device, entry); });
}

// The device list and its key history belong to the input code, which this library
// does not have yet.
cInputDev* PlayerInputDevice(int32_t /*playerNo*/)
{
    ReportMissingOperation("input device list");
    return nullptr;
}

bool InputEntryPressed(cInputDev& /*device*/, int32_t /*entry*/)
{
    ReportMissingOperation("input device key state");
    return false;
}
