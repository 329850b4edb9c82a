#pragma once
#include "draw/Surface.h"

#include <cstdint>

// Software effects over locked pixels: a box blur and a mosaic. Both read the w x h
// rectangle of src at (sx, sy) and write the same-sized rectangle of dst at (x, y);
// with transparent 1 the transparent pixels of src are left out. False when a lock fails.

// Averages a window of 2 rx x 2 ry source pixels (reaching one pixel less right and
// below). Not possible at 8 bits.
bool DDBlurBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rx, int32_t ry,
               DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, int32_t transparent);
// Cells of n x n pixels from the rectangle's top left, each of one colour.
bool DDMosaicBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t w, int32_t h, int32_t n,
                 DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, int32_t transparent);
