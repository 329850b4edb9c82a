#pragma once
// The pixel loops of the effect blits, over locked surfaces. The drawing functions lock
// the surfaces, describe the mode and call these.
#include "draw/FxPixels.h"

#include <cstdint>

namespace fx {

struct PaletteColour {
    uint8_t red, green, blue, flags;
};

// Half-and-half mix of src over dst (the alpha value plays no part here).
void AlphaPixels(const Mode& m, const View& dst, int32_t x, int32_t y, int32_t w, int32_t h, const View& src,
                 int32_t sx, int32_t sy, int32_t mode, const uint8_t* blendTable);

// src pulled toward colour c in `level` steps, written to dst.
void ColourChangePixels(const Mode& m, const View& dst, int32_t x, int32_t y, int32_t w, int32_t h,
                        const View& src, int32_t sx, int32_t sy, int32_t mode, const PaletteColour& c,
                        uint8_t palNum, const uint8_t* blendTable, int32_t level);

void LensPixels(const Mode& m, const View& dst, int32_t cx, int32_t cy, int32_t radius, int32_t depth,
                const View& src, int32_t scx, int32_t scy, int32_t mode, int32_t clearOutside);

// The angle in degrees as the rotation turns it.
double RotationRadians(int32_t angle);

void RotPixels(const Mode& m, const View& dst, int32_t cx, int32_t cy, int32_t w, int32_t h, int32_t px,
               int32_t py, int32_t angle, const View& src, int32_t sx, int32_t sy, int32_t mode);

void BlurPixels(const Mode& m, const View& dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rx,
                int32_t ry, const View& src, int32_t sx, int32_t sy, int32_t transparent);

void MosaicPixels(const Mode& m, const View& dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t n,
                  const View& src, int32_t sx, int32_t sy, int32_t transparent);

} // namespace fx
