#pragma once
#include <cstdint>

// Requests of the game thread to the window thread.

// Plays database sound `sound` (nothing for 0).
void RequestDbSound(int32_t sound);
