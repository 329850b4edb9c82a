/*
 * Builds small in-memory pictures and the draw modes the effect blits are called with. An Image
 * owns its bytes and hands the blits a view into them, with unused pixels after each row, so a
 * test can compare single pixels and then check that nothing ran past a row. The mode helpers pair
 * a depth with channel layouts, and the packing helpers build expected pixel values in those same
 * layouts.
 */
#pragma once
// Small locked-pixel pictures for the effect blit tests.
#include "draw/FxPixels.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace fxtest {

// A picture of w x h pixels of the given size, rows padded to show the pitch.
struct Image {
    std::vector<uint8_t> store;
    fx::View view;

    Image(int32_t w, int32_t h, int32_t bytes, uint32_t fill = 0)
    {
        // The pitch counts pixels, not bytes: a 9 x 9 picture of 2-byte pixels has pitch 12 and
        // takes 12 * 9 * 2 = 216 bytes.
        view.pitch = w + 3;
        view.bytes = bytes;
        view.width = w;
        view.height = h;
        store.assign(static_cast<size_t>(view.pitch) * h * bytes, 0xEE);
        // The view points into store, so store must keep its size from here on.
        view.bits = store.data();
        Fill(fill);
    }
    void Fill(uint32_t value)
    {
        for (int32_t y = 0; y < view.height; ++y)
            for (int32_t x = 0; x < view.width; ++x)
                view.Put(x, y, value);
    }
    void Fill(const std::function<uint32_t(int32_t, int32_t)>& value)
    {
        for (int32_t y = 0; y < view.height; ++y)
            for (int32_t x = 0; x < view.width; ++x)
                view.Put(x, y, value(x, y));
    }
    uint32_t operator()(int32_t x, int32_t y) const { return view.Get(x, y); }
    // The padding of every row is never written.
    bool PaddingIntact() const
    {
        for (int32_t y = 0; y < view.height; ++y)
            for (int32_t x = view.width; x < view.pitch; ++x)
                for (int32_t b = 0; b < view.bytes; ++b)
                    if (view.At(x, y)[b] != 0xEE)
                        return false;
        return true;
    }
};

// Masks are given unshifted, as the channel's largest value: 31 for five bits, 0 for a channel the
// layout lacks.
inline fx::Format Format(uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t mr, uint32_t mg, uint32_t mb,
                         uint32_t ma)
{
    fx::Format f;
    f.shift[fx::R] = r;
    f.shift[fx::G] = g;
    f.shift[fx::B] = b;
    f.shift[fx::A] = a;
    f.mask[fx::R] = mr;
    f.mask[fx::G] = mg;
    f.mask[fx::B] = mb;
    f.mask[fx::A] = ma;
    return f;
}
inline fx::Format Texture1555() { return Format(10, 5, 0, 15, 31, 31, 31, 1); }
inline fx::Format Screen565() { return Format(11, 5, 0, 16, 31, 63, 31, 0); }

inline fx::Mode DirectDraw(int32_t bpp, uint32_t colorKey)
{
    fx::Mode m;
    m.d3d = false;
    m.bpp = bpp;
    m.surface = Screen565();
    m.colorKey = colorKey;
    return m;
}
inline fx::Mode Direct3D(int32_t bpp)
{
    fx::Mode m;
    m.d3d = true;
    m.bpp = bpp;
    m.surface = Texture1555();
    m.back = Screen565();
    return m;
}

// Channels are not masked, so each must fit its field: P1555(1, 17, 9, 3) is 32768 + 17408 + 288 +
// 3 = 50467.
inline uint32_t P1555(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 15 | r << 10 | g << 5 | b; }
inline uint32_t P565(uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 5 | b; }

} // namespace fxtest
