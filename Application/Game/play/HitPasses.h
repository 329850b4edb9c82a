#pragma once
#include "data/Item.h"

#include <cstdint>

class cCharaObj;

// System sounds of the hit passes.
constexpr int32_t kSoundHit = 7;
constexpr int32_t kSoundHeroDies = 8;
constexpr int32_t kSoundDefeated = 9;
constexpr int32_t kSoundFloorJump = 10;

// Results of the hit and item passes.
constexpr int kHitGoOn = 0;
constexpr int kHitStageEnd = 1;
constexpr int kHitHeroDies = 2;

// A system sound through the play host (nothing without one).
void RequestPlaySound(int32_t n);

// Gives a temporary active item made from the definition of item `index` of palette
// `kind` to `chara`; 0 when there is no such definition, else GiveItem's result.
int GiveItemOfDef(int32_t kind, int16_t index, cCharaObj& chara);
