#pragma once
#include "data/Block.h"
#include "framework/CheckedVector.h"

#include <cstdint>

// The runtime block of one 32-dot cell of the padded play space.
class cBlockCell : public cEdBlock {
public:
    uint8_t m_bCondLatched = 0;  // the appearance conditions held once

    cBlockCell() = default;
    explicit cBlockCell(const cEdBlock& block) : cEdBlock(block) {}

    // How the block treats an object of `side`: 0 no contact, 1 solid, 2 deadly to
    // the hero.
    uint8_t HitModeFor(int32_t side);
};

// One cell per cell of the padded space; index = column + (row << the x pitch shift).
using BlockMapCells = CheckedVector<cBlockCell>;
