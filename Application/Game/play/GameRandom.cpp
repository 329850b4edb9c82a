#include "play/GameRandom.h"

namespace {
uint32_t g_randState = 1;
}

void GameSrand(uint32_t seed)
{
    g_randState = seed;
}

int32_t GameRand()
{
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int32_t>((g_randState >> 16) & 0x7FFF);
}
