#pragma once
// Reads a file through pellicor-roundtrip's kind for its name and writes it again.
#include "roundtrip/Roundtrip.h"

#include <string>

inline void RoundtripByName(const std::string& name)
{
    for (const RoundtripKind& kind : RoundtripKinds()) {
        if (kind.matches(name)) {
            std::string error;
            kind.run(name, "out-" + name, error);
            return;
        }
    }
}
