#pragma once
#include <cstdint>

class cCharaObj;

// Gives the character's base animation the parts of animation set `set` (one
// animation per part); without `force` nothing happens when the set is already the
// character's.
void SetAnime(cCharaObj& chara, int32_t set, int32_t force);
