// Pixel loops of the blur and mosaic blits.
#include "draw/FxKernels.h"

#include <algorithm>

namespace fx {
namespace {

// With m.d3d the test is left to TextureClear; otherwise the whole pixel value must equal the
// colour key.
bool IsClear(const Mode& m, uint32_t pixel)
{
    return m.d3d ? TextureClear(m.bpp, pixel) : pixel == m.colorKey;
}

// Red, green, blue of a pixel: 16 bits in surface channel units, 32 bits bytes.
void Components(const Mode& m, uint32_t pixel, uint32_t out[3])
{
    for (int c : {R, G, B})
        out[c] = m.bpp == 16 ? m.surface.Get(pixel, c) : Byte(pixel, c);
}

// Writes an average colour (channel units) to dst.
void PutAverage(const Mode& m, const View& dst, int32_t x, int32_t y, const uint32_t c[3])
{
    if (m.bpp == 16) {
        if (m.d3d)
            dst.Put(x, y, PackTexture16(m, dst, c));
        else
            dst.Put(x, y, m.surface.Put(c[R], R) | m.surface.Put(c[G], G) | m.surface.Put(c[B], B));
    } else if (m.d3d) {
        // The average carries no alpha, so the top byte is set to make the texture pixel opaque.
        dst.Put(x, y, 0xFF000000u | Rgb32(c[R], c[G], c[B]));
    } else {
        dst.PutColour(x, y, Rgb32(c[R], c[G], c[B]));
    }
}

} // namespace

// Sums the full window anew for each pixel, so the cost grows with rx times ry. Where src and dst
// share pixels, later windows average values that are already blurred.
void BlurPixels(const Mode& m, const View& dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rx,
                int32_t ry, const View& src, int32_t sx, int32_t sy, int32_t transparent)
{
    if (m.bpp != 16 && m.bpp != 32)
        return;
    const bool skipClear = transparent == 1;
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            // A transparent pixel is skipped as a target too, so the blur does not spread past the
            // outline of the picture.
            if (!src.Inside(sx + i, sy + j) || (skipClear && IsClear(m, src.Get(sx + i, sy + j))))
                continue;
            uint32_t sum[3] = {0, 0, 0};
            uint32_t n = 0;
            for (int32_t dy = -ry; dy < ry; ++dy) {
                for (int32_t dx = -rx; dx < rx; ++dx) {
                    const int32_t ci = i + dx, cj = j + dy;
                    // The window is cropped to the w x h rectangle, so its surroundings in src do
                    // not bleed in. With rx = ry = 2 the top left pixel averages 4 pixels instead
                    // of 16.
                    if (ci < 0 || cj < 0 || ci >= w || cj >= h || !src.Inside(sx + ci, sy + cj))
                        continue;
                    const uint32_t p = src.Get(sx + ci, sy + cj);
                    // Left out of both the sum and n, so the key colour does not tint the edges.
                    if (skipClear && IsClear(m, p))
                        continue;
                    uint32_t c[3];
                    Components(m, p, c);
                    for (int k : {R, G, B})
                        sum[k] += c[k];
                    ++n;
                }
            }
            // With positive radii the pixel itself is counted; n stays 0 for a negative radius,
            // and this test then prevents a division by zero.
            if (n == 0 || !dst.Inside(x + i, y + j))
                continue;
            // The division rounds down: a sum of 10 over 4 pixels gives 2.
            for (uint32_t& s : sum)
                s /= n;
            PutAverage(m, dst, x + i, y + j, sum);
        }
    }
}

// Gives each cell one value and fills the cell with it. A cell is read in full before it is
// written, so src and dst may be the same rectangle of the same pixels.
void MosaicPixels(const Mode& m, const View& dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t n,
                  const View& src, int32_t sx, int32_t sy, int32_t transparent)
{
    // A step of 0 would keep the cell loops from ending.
    if (n <= 0 || (m.bpp != 8 && m.bpp != 16 && m.bpp != 32) || (m.d3d && m.bpp == 8))
        return;
    const bool skipClear = transparent == 1;
    // Pixels taken as they are: the cell's top-left source pixel.
    const bool corner = m.bpp == 8 || (m.d3d && m.bpp == 16);
    const Format& f = m.surface;
    for (int32_t top = 0; top < h; top += n) {
        const int32_t bottom = std::min(top + n, h);
        for (int32_t left = 0; left < w; left += n) {
            // The last cell of a row may be narrower: w = 10 with n = 4 gives columns 0-3, 4-7 and
            // 8-9.
            const int32_t right = std::min(left + n, w);
            uint32_t value = 0;
            if (corner) {
                if (!src.Inside(sx + left, sy + top))
                    continue;
                value = src.Get(sx + left, sy + top);
                // The corner decides for the whole cell: if it is transparent, the cell is left
                // out even when its other pixels are not.
                if (skipClear && IsClear(m, value))
                    continue;
            } else {
                // Average over the cell's pixels that are not left out (16 bits scaled to 0-255).
                uint32_t sum[3] = {0, 0, 0};
                uint32_t count = 0;
                for (int32_t j = top; j < bottom; ++j) {
                    for (int32_t i = left; i < right; ++i) {
                        if (!src.Inside(sx + i, sy + j))
                            continue;
                        const uint32_t p = src.Get(sx + i, sy + j);
                        if (skipClear && IsClear(m, p))
                            continue;
                        uint32_t c[3];
                        Components(m, p, c);
                        for (int k : {R, G, B})
                            sum[k] += m.bpp == 16 ? To255(c[k], f.mask[k]) : c[k];
                        ++count;
                    }
                }
                // A cell with no counted pixel leaves dst unchanged, and the division below needs
                // a count above 0.
                if (count == 0)
                    continue;
                for (int k : {R, G, B})
                    sum[k] /= count;
                if (m.bpp == 16) {
                    for (int k : {R, G, B})
                        value |= From255(sum[k], f.mask[k]) << f.shift[k];
                    // An average can happen to equal the colour key; such a cell is not written.
                    if (skipClear && value == m.colorKey)
                        continue;
                } else {
                    value = Rgb32(sum[R], sum[G], sum[B]);
                    // The average has no top byte, so the key is compared by its low 24 bits.
                    if (!m.d3d && skipClear && value == (m.colorKey & 0x00FFFFFFu))
                        continue;
                    if (m.d3d)
                        value |= 0xFF000000u;
                }
            }
            // Converted once per cell, after the transparency test, which needs the pixel in its
            // texture layout.
            if (m.d3d && m.bpp == 16 && dst.realBack)
                value = TextureToBack(m, value);
            // The whole cell is filled, including the places of pixels that were left out of the
            // average.
            for (int32_t j = top; j < bottom; ++j) {
                for (int32_t i = left; i < right; ++i) {
                    if (!dst.Inside(x + i, y + j))
                        continue;
                    if (!m.d3d && m.bpp == 32)
                        dst.PutColour(x + i, y + j, value);
                    else
                        dst.Put(x + i, y + j, value);
                }
            }
        }
    }
}

} // namespace fx
