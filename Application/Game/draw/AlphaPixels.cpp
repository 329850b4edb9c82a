// Pixel loops of the alpha and colour-change blits.
#include "draw/FxKernels.h"

#include <algorithm>

namespace fx {
namespace {

// Calls put(dst x, dst y, source pixel) for every pixel of the rectangle that lies in both
// surfaces and is not skipped as transparent.
template <class Clear, class Put>
void ForEachPair(const View& dst, int32_t x, int32_t y, int32_t w, int32_t h, const View& src, int32_t sx,
                 int32_t sy, Clear isClear, Put put)
{
    // The offsets that lie in both surfaces, as a rectangle.
    const int32_t i0 = std::max({0, -y, -sy}), i1 = std::min({h, dst.height - y, src.height - sy});
    const int32_t j0 = std::max({0, -x, -sx}), j1 = std::min({w, dst.width - x, src.width - sx});
    for (int32_t i = i0; i < i1; ++i) {
        for (int32_t j = j0; j < j1; ++j) {
            const uint32_t s = src.Get(sx + j, sy + i);
            if (isClear(s))
                continue;
            put(x + j, y + i, s);
        }
    }
}

} // namespace

void AlphaPixels(const Mode& m, const View& dst, int32_t x, int32_t y, int32_t w, int32_t h, const View& src,
                 int32_t sx, int32_t sy, int32_t mode, const uint8_t* blendTable)
{
    const Format& f = m.surface;
    auto keyed = [&](uint32_t s) { return mode == 1 && s == m.colorKey; };
    auto texture = [&](uint32_t s) { return mode == 1 && TextureClear(m.bpp, s); };
    if (m.d3d && m.bpp == 16) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, texture, [&](int32_t dx, int32_t dy, uint32_t s) {
            const uint32_t d = dst.Get(dx, dy);
            if (dst.realBack) {
                const Format& b = m.back;
                dst.Put(dx, dy,
                        ((f.Get(s, R) + b.Get(d, R)) >> 1) << b.shift[R] |
                            ((b.Get(d, G) + 2 * f.Get(s, G)) >> 1) << b.shift[G] |
                            ((f.Get(s, B) + b.Get(d, B)) >> 1) << b.shift[B]);
                return;
            }
            uint32_t out = f.AlphaBit();
            for (int c : {R, G, B})
                out |= f.Put((f.Get(s, c) + f.Get(d, c)) >> 1, c);
            dst.Put(dx, dy, out);
        });
    } else if (m.d3d && m.bpp == 32) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, texture, [&](int32_t dx, int32_t dy, uint32_t s) {
            const uint32_t d = dst.Get(dx, dy);
            dst.Put(dx, dy,
                    0xFF000000u | Rgb32((Byte(s, R) + Byte(d, R)) >> 1, (Byte(s, G) + Byte(d, G)) >> 1,
                                        (Byte(s, B) + Byte(d, B)) >> 1));
        });
    } else if (!m.d3d && m.bpp == 8) {
        auto indexZero = [&](uint32_t s) { return mode == 1 && s == 0; };
        ForEachPair(dst, x, y, w, h, src, sx, sy, indexZero, [&](int32_t dx, int32_t dy, uint32_t s) {
            const uint32_t d = dst.Get(dx, dy);
            dst.Put(dx, dy, d == 0 ? s : blendTable[d * 256 + s]);
        });
    } else if (!m.d3d && m.bpp == 16) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, keyed, [&](int32_t dx, int32_t dy, uint32_t s) {
            const uint32_t d = dst.Get(dx, dy);
            if (d == m.colorKey) {
                dst.Put(dx, dy, s);
                return;
            }
            uint32_t out = 0;
            for (int c : {R, G, B}) {
                const uint32_t mix = (To255(f.Get(s, c), f.mask[c]) + To255(f.Get(d, c), f.mask[c])) >> 1;
                out |= From255(mix, f.mask[c]) << f.shift[c];
            }
            dst.Put(dx, dy, out);
        });
    } else if (!m.d3d && m.bpp == 32) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, keyed, [&](int32_t dx, int32_t dy, uint32_t s) {
            const uint32_t d = dst.Get(dx, dy);
            if (d == m.colorKey)
                dst.PutColour(dx, dy, s);
            else
                dst.PutColour(dx, dy,
                              Rgb32((Byte(s, R) + Byte(d, R)) >> 1, (Byte(s, G) + Byte(d, G)) >> 1,
                                    (Byte(s, B) + Byte(d, B)) >> 1));
        });
    }
}

void ColourChangePixels(const Mode& m, const View& dst, int32_t x, int32_t y, int32_t w, int32_t h,
                        const View& src, int32_t sx, int32_t sy, int32_t mode, const PaletteColour& c,
                        uint8_t palNum, const uint8_t* blendTable, int32_t level)
{
    const Format& f = m.surface;
    const uint32_t colour[3] = {c.red, c.green, c.blue};
    if (m.d3d) {
        if (level <= 0 || (m.bpp != 16 && m.bpp != 32))
            return;
        static constexpr int32_t weights[4] = {128, 64, 32, 16};
        const float a = static_cast<float>(level <= 4 ? weights[level - 1] : 0) / 255.0f;
        // The colour in channel units and its share.
        uint32_t units[3];
        float share[3];
        for (int ch : {R, G, B}) {
            units[ch] = m.bpp == 16 ? colour[ch] * f.mask[ch] / 255 : colour[ch];
            share[ch] = static_cast<float>(units[ch]) * (1.0f - a);
        }
        auto mixed = [&](uint32_t value, int ch) {
            if (level == 1)
                return (value + units[ch]) >> 1;
            return static_cast<uint32_t>(static_cast<float>(value) * a + share[ch]);
        };
        auto texture = [&](uint32_t s) { return mode == 1 && TextureClear(m.bpp, s); };
        ForEachPair(dst, x, y, w, h, src, sx, sy, texture, [&](int32_t dx, int32_t dy, uint32_t s) {
            if (m.bpp == 32) {
                dst.Put(dx, dy, 0xFF000000u | Rgb32(mixed(Byte(s, R), R), mixed(Byte(s, G), G), mixed(Byte(s, B), B)));
                return;
            }
            uint32_t out[3];
            for (int ch : {R, G, B})
                out[ch] = mixed(f.Get(s, ch), ch);
            if (dst.realBack && level == 1) // the green sum is not halved here
                out[G] = f.Get(s, G) + units[G];
            else if (dst.realBack)
                out[G] *= 2;
            if (dst.realBack)
                dst.Put(dx, dy, out[R] << m.back.shift[R] | out[G] << m.back.shift[G] | out[B] << m.back.shift[B]);
            else
                dst.Put(dx, dy, PackTexture16(m, dst, out));
        });
        return;
    }
    if (level == 0)
        return;
    auto keyed = [&](uint32_t s) { return mode == 1 && s == m.colorKey; };
    if (m.bpp == 8) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, keyed, [&](int32_t dx, int32_t dy, uint32_t s) {
            for (int32_t n = 0; n < level; ++n)
                s = blendTable[s * 256 + palNum];
            dst.Put(dx, dy, s);
        });
    } else if (m.bpp == 16) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, keyed, [&](int32_t dx, int32_t dy, uint32_t s) {
            uint32_t out = 0;
            for (int ch : {R, G, B}) {
                const uint32_t target = To255(colour[ch], f.mask[ch]);
                uint32_t value = To255(f.Get(s, ch), f.mask[ch]);
                for (int32_t n = 0; n < level; ++n)
                    value = (value + target) >> 1;
                out |= From255(value, f.mask[ch]) << f.shift[ch];
            }
            dst.Put(dx, dy, out);
        });
    } else if (m.bpp == 32) {
        ForEachPair(dst, x, y, w, h, src, sx, sy, keyed, [&](int32_t dx, int32_t dy, uint32_t s) {
            uint32_t out[3] = {Byte(s, R), Byte(s, G), Byte(s, B)};
            for (int ch : {R, G, B})
                for (int32_t n = 0; n < level; ++n)
                    out[ch] = (out[ch] + colour[ch]) >> 1;
            dst.PutColour(dx, dy, Rgb32(out[R], out[G], out[B]));
        });
    }
}

} // namespace fx
