/*
 * Copies, clears and compares the rectangles of the hit tests; a right edge at 31 overlaps a left
 * edge at 31, not at 32.
 */
#include "play/BlockRect.h"

void CopyRect4(int32_t* dst, const int32_t* src)
{
    for (int i = 0; i < 4; ++i)
        dst[i] = src[i];
}

void CopyRectD(RectD& dst, const RectD& src)
{
    dst = src;
}

void ClearRectD(RectD& rect)
{
    rect = RectD{};
}

void ClearRectD(RectD& a, RectD& b)
{
    ClearRectD(a);
    ClearRectD(b);
}

bool RectsOverlap(const RectD& a, const RectD& b)
{
    return a.left <= b.right && a.right >= b.left && a.top <= b.bottom && a.bottom >= b.top;
}
