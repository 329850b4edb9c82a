#pragma once
#include "data/KeyCond.h"
#include "framework/CheckedVector.h"

#include <cstdint>

class cInputDev;

constexpr int32_t kKeyEntryCount = 19;  // ten direction entries, nine action entries

// The judgement type over the tested entries: 0 all match, 1 one or more, 2 exactly one.
inline bool KeyJudgementHolds(int32_t judge, int32_t matches, int32_t misses)
{
    switch (judge) {
    case 1:
        return matches >= 1;
    case 2:
        return matches == 1;
    default:
        return misses == 0;
    }
}

// Whether a key condition holds on present key states, `pressed(entry)` telling
// whether entry 0 to 18 is down now: "押" wants it down, "離" up; the judgement type
// combines the tested entries (0 all, 1 one or more, 2 exactly one).
template <typename Pressed>
bool KeyCondHoldsOn(const cEdKeyCond& condition, Pressed&& pressed)
{
    int32_t matches = 0;
    int32_t misses = 0;
    const int32_t count = static_cast<int32_t>(condition.m_keyStates.size());
    for (int32_t entry = 0; entry < count && entry < kKeyEntryCount; ++entry) {
        const uint8_t wanted = condition.m_keyStates[static_cast<size_t>(entry)];
        if (wanted == 0)
            continue;
        const bool down = pressed(entry);
        if ((wanted == 1 && down) || (wanted == 2 && !down))
            ++matches;
        else
            ++misses;
    }
    return KeyJudgementHolds(condition.m_cJudge, matches, misses);
}

// The input device of a player number, from the program's device list.
cInputDev* PlayerInputDevice(int32_t playerNo);
// The program's device list, set at start-up (a test may set its own); null: none.
void SetInputDevices(CheckedVector<cInputDev>* devices);
// Whether entry 0 to 18 of the device is down now.
bool InputEntryPressed(cInputDev& device, int32_t entry);
