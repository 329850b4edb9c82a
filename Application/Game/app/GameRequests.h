#pragma once
#include <cstdint>

// Requests of the game thread to the window thread.

// Plays database sound `sound` (nothing for 0).
void RequestDbSound(int32_t sound);
// Plays system sound `sound` on the window thread.
void RequestSound(int32_t sound);
