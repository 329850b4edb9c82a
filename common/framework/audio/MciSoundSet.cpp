/*
 * Keeps a row of media device records and plays at most one of them at a time. MciPlayFile picks
 * the device type from the file extension, has ChangeSound put the file into a slot and starts it
 * through MciPlay. The index `playing` ties the calls together: MciPlay sets it, and MciStop acts
 * on that slot and puts it back to -1. MciInit has to come first, because opening, playing and
 * stopping do no device work while `enabled` is 0.
 */
#include "framework/audio/MciSoundSet.h"

#include "framework/Log.h"
#include "framework/Path.h"

#include <cstring>
#include <new>
#include <string>

namespace {

bool ValidSlot(const MciSoundSet& set, int32_t slot) { return slot >= 0 && slot < set.count; }

} // namespace

void MciInit(MciSoundSet& set)
{
    set.enabled = 1;
    set.playing = -1;
}

bool MciOpen(MciSoundSet& set, const char* deviceType, const char* const* fileNames)
{
    if (!set.enabled)
        return true;
    // The old devices are closed before the new list is allocated, so a failed allocation leaves
    // an empty set with a count of 0.
    MciCloseAll(set);
    int32_t count = 0;
    while (fileNames && fileNames[count])
        ++count;
    try {
        set.slots.assign(static_cast<size_t>(count), MCI_OPEN_PARMS{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    set.count = count;
    for (int32_t i = 0; i < count; ++i) {
        MCI_OPEN_PARMS& parms = set.slots[static_cast<size_t>(i)];
        parms.lpstrDeviceType = deviceType;
        parms.lpstrElementName = fileNames[i];
        // A file that does not open leaves a zeroed record instead of ending the loop. Slot
        // numbers therefore keep matching the positions in `fileNames`, and the result is still
        // true.
        if (MciOpenDevice(parms) != 0)
            parms = MCI_OPEN_PARMS{};
    }
    set.playing = -1;
    return true;
}

bool ChangeSound(MciSoundSet& set, int32_t slot, const char* deviceType, const char* file)
{
    if (!set.enabled)
        return true;
    // The playing slot is stopped before the arguments are checked, so a call that returns false
    // has ended playback too.
    MciStop(set, 0);
    if (!ValidSlot(set, slot) || !deviceType)
        return false;
    if (std::strcmp(deviceType, "sequencer") != 0) {
        MCI_OPEN_PARMS& parms = set.slots[static_cast<size_t>(slot)];
        if (parms.wDeviceID != 0 && MciCloseDevice(parms.wDeviceID) != 0)
            WriteECLogF("MCI_CLOSE\x8E\xB8\x94s\x81I %d", slot); // "MCI_CLOSE失敗！ %d"
        parms = MCI_OPEN_PARMS{};
    } else {
        // Every device of the set is closed; the slots keep their records.
        for (int32_t i = 0; i < set.count; ++i) {
            uint32_t id = set.slots[static_cast<size_t>(i)].wDeviceID;
            if (id != 0 && MciCloseDevice(id) != 0)
                WriteECLogF("MCI_CLOSE\x8E\xB8\x94s\x81I %d", i);
        }
    }
    MCI_OPEN_PARMS& parms = set.slots[static_cast<size_t>(slot)];
    parms = MCI_OPEN_PARMS{};
    parms.lpstrDeviceType = deviceType;
    parms.lpstrElementName = file;
    if (!file || MciOpenDevice(parms) != 0) {
        parms = MCI_OPEN_PARMS{};
        WriteECLogF("ChangeSound\x8E\xB8\x94s\x81I %s", file ? file : ""); // "ChangeSound失敗！ %s"
        return false;
    }
    return true;
}

void MciPlay(const MciNotify& window, MciSoundSet& set, int32_t slot, bool notify, bool fromCurrent,
             uint32_t position)
{
    if (!set.enabled)
        return;
    // This rewinds the slot in `playing`. A slot paused by a nonzero mode has already left
    // `playing`, so it is not rewound here and `fromCurrent` can pick it up at its pause point.
    MciStop(set, 0);
    if (!ValidSlot(set, slot))
        return;
    MciPlayDevice(set.slots[static_cast<size_t>(slot)].wDeviceID, fromCurrent, position, notify ? &window : nullptr);
    set.playing = slot;
}

void MciStop(MciSoundSet& set, int32_t mode)
{
    if (!set.enabled || !ValidSlot(set, set.playing)) {
        set.playing = -1;
        return;
    }
    const uint32_t id = set.slots[static_cast<size_t>(set.playing)].wDeviceID;
    if (mode == 0) {
        uint32_t result = MciStopDevice(id);
        if (result == 0)
            WriteECLogF("Stop\x90\xAC\x8C\xF7\x81I mr = %8x stop =%d", result, set.playing); // "Stop成功！ ..."
        else
            WriteECLogF("Stop\x8E\xB8\x94s\x81I mr = %8x stop =%d", result, set.playing); // "Stop失敗！ ..."
        MciSeekDeviceToStart(id);
    } else {
        MciPauseDevice(id);
    }
    set.playing = -1;
}

void MciCloseAll(MciSoundSet& set)
{
    for (MCI_OPEN_PARMS& parms : set.slots)
        if (parms.wDeviceID != 0)
            MciCloseDevice(parms.wDeviceID);
    set.slots.clear();
    set.count = 0;
    set.playing = -1;
}

void MciRelease(MciSoundSet& set)
{
    MciCloseAll(set);
    set.enabled = 0;
}

int32_t MciPlayFile(const MciNotify& window, MciSoundSet& set, int32_t slot, char* path, uint32_t position)
{
    if (!set.enabled)
        return 1;
    std::string extension;
    if (!path || !GetExtension(extension, std::string(path)))
        return 0;
    const char* type;
    bool notify;
    // Only the all-lower and all-upper spellings match; "Mid" ends in the return of 0.
    if (extension == "mid" || extension == "MID") {
        // The extension has as many bytes either way, so the rewrite stays in place.
        std::memcpy(path + std::strlen(path) - 3, "mid", 3);
        type = "sequencer";
        notify = true;
    } else if (extension == "wav" || extension == "WAV") {
        type = "waveaudio";
        notify = false;
    } else {
        return 0;
    }
    if (!ChangeSound(set, slot, type, path))
        return 0;
    // MciPlay reports nothing back, so the 1 below means that the file was opened and play was
    // requested.
    MciPlay(window, set, slot, notify, false, position);
    return 1;
}
