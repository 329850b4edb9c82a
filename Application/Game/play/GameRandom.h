#pragma once
#include <cstdint>

// The one random generator of the play: state = state * 214013 + 2531011 (mod 2^32),
// result (state >> 16) & 0x7FFF. A replay repeats the same draws from the same seed.
void GameSrand(uint32_t seed);
int32_t GameRand();
