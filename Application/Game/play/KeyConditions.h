#pragma once
#include "data/KeyCond.h"
#include "input/InputDev.h"
#include "play/KeyCondNow.h"

#include <cstdint>

// A point in time in the key histories of one device, kept per key entry: `back` frames
// before the present, at run `pos` of the entry's history with `d` frames of that run
// lying before the point. A negative `d` means the history ran out: nothing matches.
struct cKeyCursor {
    const cInputDev* device = nullptr;
    int32_t back[kKeyEntryCount] = {};
    int32_t pos[kKeyEntryCount] = {};
    int32_t d[kKeyEntryCount] = {};

    // The cursor at the present of `device`.
    explicit cKeyCursor(const cInputDev& source);
    // The history of key entry 0 to 18 (ten directions, then nine buttons).
    const CheckedVector<KeyHistoryRun>& History(int32_t entry) const;
    // Sets pos and d of an entry from its `back`.
    void Locate(int32_t entry);
};

// Whether one history run, with `length` frames of it before the cursor, is in the
// wanted state of a key condition: 1 pressed (for a time the condition allows), 2 released.
bool KeyStateMatches(const KeyHistoryRun& run, int32_t length, const cEdKeyCond& condition, int32_t wanted);
