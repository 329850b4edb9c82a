#pragma once
// Pixel access shared by the effect blits that work on locked pixels.
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace fx {

enum Channel { R = 0, G = 1, B = 2, A = 3 };

// Shifts and masks of a 16-bit layout, red, green, blue, alpha.
struct Format {
    uint32_t shift[4] = {};
    uint32_t mask[4] = {};

    uint32_t Get(uint32_t pixel, int c) const { return (pixel >> shift[c]) & mask[c]; }
    uint32_t Put(uint32_t value, int c) const { return (value & mask[c]) << shift[c]; }
    // The alpha bit of a texture pixel.
    uint32_t AlphaBit() const { return (mask[A] & 1) << shift[A]; }
};

// What the blits need to know of the drawing mode at the call.
struct Mode {
    bool d3d = false;  // Direct3D rules, else DirectDraw rules
    int32_t bpp = 32;  // bits per pixel of every surface
    Format surface;    // layout of surfaces (16 bits)
    Format back;       // layout of the real back buffer (16 bits, Direct3D full screen)
    uint32_t colorKey = 0;
};

// Locked pixels of one surface: pitch in pixels, size of the picture.
struct View {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    int32_t bytes = 4;
    int32_t width = 0;
    int32_t height = 0;
    bool realBack = false; // the real back buffer (written in the back buffer layout)

    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t* At(int32_t x, int32_t y) const
    {
        return bits + (static_cast<intptr_t>(y) * pitch + x) * bytes;
    }
    uint32_t Get(int32_t x, int32_t y) const
    {
        const uint8_t* p = At(x, y);
        if (bytes == 1)
            return *p;
        if (bytes == 2) {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    void Put(int32_t x, int32_t y, uint32_t value) const
    {
        uint8_t* p = At(x, y);
        if (bytes == 1) {
            *p = static_cast<uint8_t>(value);
        } else if (bytes == 2) {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(p, &v, 2);
        } else {
            std::memcpy(p, &value, 4);
        }
    }
    // The three colour bytes of a 32-bit pixel; the fourth byte is kept.
    void PutColour(int32_t x, int32_t y, uint32_t value) const
    {
        Put(x, y, (Get(x, y) & 0xFF000000u) | (value & 0x00FFFFFFu));
    }
};

inline uint32_t Byte(uint32_t pixel, int c) // 32 bits: red byte 2, green 1, blue 0, alpha 3
{
    static constexpr uint32_t shifts[4] = {16, 8, 0, 24};
    return (pixel >> shifts[c]) & 0xFF;
}
inline uint32_t Rgb32(uint32_t r, uint32_t g, uint32_t b) { return (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF); }

// A channel value scaled to 0-255 and back (truncating); a missing channel is 0.
inline uint32_t To255(uint32_t value, uint32_t mask) { return mask ? value * 255 / mask : 0; }
inline uint32_t From255(uint32_t value, uint32_t mask) { return value * mask / 255; }

// Direct3D transparency of a texture pixel: 16 bits neither bit 15 nor 13, 32 bits alpha 0.
inline bool TextureClear(int32_t bpp, uint32_t pixel)
{
    return bpp == 16 ? (pixel & 0xA000) == 0 : (pixel >> 24) == 0;
}

// A 16-bit texture pixel in the back buffer's layout: green doubled from 5 to 6 bits.
inline uint32_t TextureToBack(const Mode& m, uint32_t pixel)
{
    return (m.surface.Get(pixel, R) << m.back.shift[R]) | (m.surface.Get(pixel, G) * 2 << m.back.shift[G]) |
           (m.surface.Get(pixel, B) << m.back.shift[B]);
}

// Packs red, green, blue (surface channel units) for a Direct3D 16-bit destination.
inline uint32_t PackTexture16(const Mode& m, const View& dst, const uint32_t c[3])
{
    if (dst.realBack)
        return (c[R] << m.back.shift[R]) | (c[G] * 2 << m.back.shift[G]) | (c[B] << m.back.shift[B]);
    return m.surface.Put(c[R], R) | m.surface.Put(c[G], G) | m.surface.Put(c[B], B) | m.surface.AlphaBit();
}

} // namespace fx
