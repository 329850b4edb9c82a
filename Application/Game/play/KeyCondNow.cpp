/*
 * Tells whether a key is down at present from the newest run of its history, using a device list
 * that is only pointed to here and so must outlive its use.
 */
#include "play/KeyCondNow.h"

#include "input/InputDev.h"
#include "play/CharaObj.h"
#include "play/PlayObjects.h"

namespace {

CheckedVector<cInputDev>* g_pInputDevices = nullptr;

}  // namespace

void SetInputDevices(CheckedVector<cInputDev>* devices)
{
    g_pInputDevices = devices;
}

cInputDev* PlayerInputDevice(int32_t playerNo)
{
    if (g_pInputDevices == nullptr || g_pInputDevices->empty()) {
        ReportMissingOperation("input device list");
        return nullptr;
    }
    return &g_pInputDevices->CheckedAt(playerNo);
}

bool cCharaObj::KeyCondsHoldNow(cInputDev& device, const cEdKeyCond& condition)
{
    return KeyCondHoldsOn(condition, [&device](int32_t entry) { return InputEntryPressed(device, entry); });
}

bool InputEntryPressed(cInputDev& device, int32_t entry)
{
    // Action entries follow the ten direction entries, so entry 12 is button history 2.
    CheckedVector<KeyHistoryRun>& runs = entry < kDirKeyHistories ? device.m_DirKeyHistory.CheckedAt(entry)
                                                             : device.m_ButtonKeyHistory.CheckedAt(entry - kDirKeyHistories);
    // A key without any history counts as up.
    return !runs.empty() && runs[0].pressed != 0;
}
