#pragma once
// What play does with a user file it has read, for the targets of those files: any
// guarded list access out of range on the way is a finding.
#include <cstdint>

class cSaveData;

// Turns a guarded access out of range into an abort while it lives.
class BadIndexIsAFinding {
public:
    BadIndexIsAFinding();
    ~BadIndexIsAFinding();
};

// The story continued from `save`: the world map, a stage started, cleared and its
// result entered, the slot saved again (slot 0 of a list of one).
void PlayStoryFrom(cSaveData& save);
// The challenge continued from `save`: the world list and each world's stage.
void PlayChallengeFrom(cSaveData& save);
