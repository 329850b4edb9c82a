#pragma once
#include <cstdint>

// What an editor field of a kind-dependent parameter shows: its label, its range and
// the value it takes when the kind changes. An empty label means the kind has no such
// parameter.
struct ParamDescriptor {
    const char* label = "";
    int16_t minimum = 0;
    int16_t maximum = 0;
    int16_t defaultValue = 0;
};
