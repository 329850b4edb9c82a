#pragma once
#include "play/CharaObj.h"
#include "play/FieldObj.h"

#include <cstdint>

// Rectangles of the block and hit tests.

void CopyRect4(int32_t* dst, const int32_t* src);
void CopyRectD(RectD& dst, const RectD& src);
void ClearRectD(RectD& rect);
void ClearRectD(RectD& a, RectD& b);
// Inclusive on all four sides.
bool RectsOverlap(const RectD& a, const RectD& b);

// The object's hit rectangle.
inline RectD CharaRect(const cFieldObj& object)
{
    return RectD{object.m_dX, object.m_dY, object.m_dRight, object.m_dBottom};
}

// A flyer without block contact passes through every block.
inline bool PassesBlocks(const cCharaObj& chara)
{
    return chara.m_bNoGravity && chara.m_cBlockHit == 0;
}

// The block map index of a padded cell.
int32_t BlockCellIndex(int32_t column, int32_t row);
