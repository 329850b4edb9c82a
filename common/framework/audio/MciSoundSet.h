#pragma once
#include "framework/audio/MciDevice.h"

#include <cstdint>
#include <vector>

// The editor's sound preview: a few device slots, one of which plays at a time.
struct MciSoundSet {
    uint8_t enabled = 0;
    std::vector<MCI_OPEN_PARMS> slots; // a slot whose opening failed is all zero
    int32_t playing = -1;
    int32_t count = 0;
};

void MciInit(MciSoundSet& set);
// Opens one slot per name of the list ended by a null pointer.
bool MciOpen(MciSoundSet& set, const char* deviceType, const char* const* fileNames);
bool ChangeSound(MciSoundSet& set, int32_t slot, const char* deviceType, const char* file);
void MciPlay(const MciNotify& window, MciSoundSet& set, int32_t slot, bool notify, bool fromCurrent,
             uint32_t position);
void MciStop(MciSoundSet& set, int32_t mode);
void MciCloseAll(MciSoundSet& set);
void MciRelease(MciSoundSet& set);
// Plays a WAV or MIDI file on a slot by its extension; `path` may get its extension
// rewritten to "mid". 1 when it plays (or the set is disabled), else 0.
int32_t MciPlayFile(const MciNotify& window, MciSoundSet& set, int32_t slot, char* path, uint32_t position);
