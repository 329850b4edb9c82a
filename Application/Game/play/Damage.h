#pragma once
#include <cstdint>

// The HP change of a hit of `power` against `defence`: a positive power loses the
// defence (never below 0, at most 999999); 0 or less heals by its amount.
int32_t HitDelta(int32_t power, int32_t defence);
