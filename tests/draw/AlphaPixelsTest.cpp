#include "FxImage.h"
#include "draw/FxKernels.h"
#include "draw/SoftDevice.h"

#include <gtest/gtest.h>

#include <string>

using namespace fxtest;

namespace {

// One source pixel over one destination pixel: the result by path and depth.
TEST(AlphaPixelsTest, MixesHalfAndHalfByPathAndDepth)
{
    struct Case {
        const char* what;
        fx::Mode mode;
        bool realBack;
        int32_t bytes;
        uint32_t dst, src;
        int32_t blendMode;
        uint32_t want;
    };
    const uint32_t key16 = P565(1, 2, 3);
    const Case cases[] = {
        // DirectDraw 16: channels scaled to 0-255, averaged, scaled back.
        {"dd16", DirectDraw(16, key16), false, 2, P565(0, 63, 20), P565(31, 0, 10), 0, P565(15, 31, 14)},
        {"dd16 onto the key takes the source", DirectDraw(16, key16), false, 2, key16, P565(31, 0, 10), 0,
         P565(31, 0, 10)},
        {"dd16 key source skipped", DirectDraw(16, key16), false, 2, P565(0, 63, 20), key16, 1, P565(0, 63, 20)},
        {"dd16 key source mixed when opaque", DirectDraw(16, key16), false, 2, P565(0, 0, 0), key16, 0,
         P565(0, 0, 1)},
        // DirectDraw 32: bytes averaged, the fourth byte kept.
        {"dd32", DirectDraw(32, 0x00FF00FF), false, 4, 0x7F102030, 0x00304051, 0, 0x7F203040},
        {"dd32 onto the key", DirectDraw(32, 0x00FF00FF), false, 4, 0x00FF00FF, 0x12345678, 0, 0x00345678},
        {"dd32 key source skipped", DirectDraw(32, 0x00FF00FF), false, 4, 0x00102030, 0x00FF00FF, 1, 0x00102030},
        // Direct3D 16: channel units averaged, alpha bit set.
        {"d3d16", Direct3D(16), false, 2, P1555(0, 31, 0, 4), P1555(1, 1, 31, 9), 0, P1555(1, 16, 15, 6)},
        {"d3d16 clear source skipped", Direct3D(16), false, 2, P1555(0, 3, 3, 3), P1555(0, 7, 31, 31), 1,
         P1555(0, 3, 3, 3)},
        {"d3d16 bit 13 is not clear", Direct3D(16), false, 2, P1555(0, 0, 0, 0), 0x2000, 1, P1555(1, 4, 0, 0)},
        {"d3d16 clear source mixed when opaque", Direct3D(16), false, 2, P1555(1, 2, 2, 2), P1555(0, 4, 4, 4), 0,
         P1555(1, 3, 3, 3)},
        // Direct3D 16 onto the real back buffer: 5-bit source green against 6-bit green.
        {"d3d16 back", Direct3D(16), true, 2, P565(10, 40, 30), P1555(1, 20, 31, 2), 0, P565(15, 51, 16)},
        // Direct3D 32: bytes averaged, alpha 255.
        {"d3d32", Direct3D(32), false, 4, 0x00102030, 0x80304050, 0, 0xFF203040},
        {"d3d32 clear source skipped", Direct3D(32), false, 4, 0x00102030, 0x00304050, 1, 0x00102030},
        {"d3d32 clear source mixed when opaque", Direct3D(32), false, 4, 0x00102030, 0x00304050, 0, 0xFF203040},
    };
    for (const Case& c : cases) {
        Image dst(1, 1, c.bytes, c.dst), src(1, 1, c.bytes, c.src);
        dst.view.realBack = c.realBack;
        fx::AlphaPixels(c.mode, dst.view, 0, 0, 1, 1, src.view, 0, 0, c.blendMode, nullptr);
        EXPECT_EQ(dst(0, 0), c.want) << c.what;
    }
}

TEST(AlphaPixelsTest, EightBitsUsesTheBlendTable)
{
    std::vector<uint8_t> table(65536);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(i * 7 + 3);
    Image dst(3, 1, 1), src(3, 1, 1);
    dst.view.Put(0, 0, 0);
    dst.view.Put(1, 0, 5);
    dst.view.Put(2, 0, 5);
    src.view.Put(0, 0, 9);
    src.view.Put(1, 0, 9);
    src.view.Put(2, 0, 0);
    fx::AlphaPixels(DirectDraw(8, 77), dst.view, 0, 0, 3, 1, src.view, 0, 0, 1, table.data());
    EXPECT_EQ(dst(0, 0), 9u);                 // onto index 0: the source index
    EXPECT_EQ(dst(1, 0), table[5 * 256 + 9]); // the table's mix
    EXPECT_EQ(dst(2, 0), 5u);                 // index 0 is transparent, not the colour key
}

TEST(AlphaPixelsTest, ClipsEachPixelToBothSurfaces)
{
    // A 4 x 4 source drawn at (-1, 2) from (2, 1) on a 4 x 4 destination: only pixels that
    // exist in both surfaces change.
    const fx::Mode m = Direct3D(32);
    Image dst(4, 4, 4, 0x00000000), src(4, 4, 4);
    src.Fill([](int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x * 16 + y) << 1; });
    fx::AlphaPixels(m, dst.view, -1, 2, 4, 4, src.view, 2, 1, 0, nullptr);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const int32_t u = x + 1 + 2, v = y - 2 + 1; // source of (x, y)
            const bool drawn = y >= 2 && u < 4;
            const uint32_t want = drawn ? 0xFF000000u | static_cast<uint32_t>(u * 16 + v) : 0u;
            EXPECT_EQ(dst(x, y), want) << x << "," << y;
        }
    }
    EXPECT_TRUE(dst.PaddingIntact());
}

// The pixels of a picture: pseudo-random values of the pixel size, with every `keyEvery`-th
// pixel (0: none) at the key.
void FillMixed(Image& image, uint32_t seed, uint32_t key, int32_t keyEvery)
{
    const uint32_t bits = image.view.bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * image.view.bytes)) - 1;
    int32_t n = 0;
    image.Fill([&](int32_t, int32_t) {
        seed = seed * 1664525u + 1013904223u;
        const bool atKey = keyEvery && ++n % keyEvery == 0;
        return atKey ? key : (seed ^ seed >> 15) & bits;
    });
}

// Draws the same half blit by the per-pixel route and by the row loops and gives back
// both destinations' bytes, padding included. With `self` the source is the destination.
struct TwoRoutes {
    std::vector<uint8_t> perPixel, rows;
};
TwoRoutes DrawBothWays(const fx::Mode& m, int32_t bytes, int32_t mode, const uint8_t* table, bool self, int32_t x,
                       int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t keyEvery = 4)
{
    TwoRoutes out;
    for (bool fast : {false, true}) {
        Image dst(40, 9, bytes), src(37, 7, bytes);
        FillMixed(dst, 7, m.colorKey, keyEvery ? keyEvery + 1 : 0);
        FillMixed(src, 11, m.colorKey, keyEvery);
        SetSoftFastPaths(fast);
        fx::AlphaPixels(m, dst.view, x, y, w, h, self ? dst.view : src.view, sx, sy, mode, table);
        SetSoftFastPaths(true);
        (fast ? out.rows : out.perPixel) = dst.store;
    }
    return out;
}

struct Depth {
    const char* what;
    fx::Mode mode;
    int32_t bytes;
};

std::vector<Depth> Depths()
{
    fx::Mode dd555 = DirectDraw(16, P565(31, 0, 31));
    dd555.surface = Format(10, 5, 0, 16, 31, 31, 31, 0);
    fx::Mode dd844 = DirectDraw(16, 0xF0F0);
    dd844.surface = Format(8, 4, 0, 16, 255, 15, 15, 0);
    return {
        {"dd32", DirectDraw(32, 0x00FF00FF), 4},
        {"dd32 key with a fourth byte", DirectDraw(32, 0x80123456), 4},
        {"dd16 565", DirectDraw(16, P565(31, 0, 31)), 2},
        {"dd16 555", dd555, 2},
        {"dd16 8-4-4", dd844, 2},
        {"dd16 key wider than a pixel", DirectDraw(16, 0x1F81F), 2},
        {"dd8", DirectDraw(8, 0), 1},
        {"d3d32", Direct3D(32), 4},
        {"d3d16", Direct3D(16), 2},
    };
}

std::vector<uint8_t> BlendTable()
{
    std::vector<uint8_t> table(65536);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
    return table;
}

// The row loops against the per-pixel route: every byte of the destination the same, in
// every depth and mode, clipped at each edge of either surface, at widths of every
// remainder of the vector length, with and without the key in the pictures.
TEST(AlphaPixelsTest, RowLoopsMatchThePerPixelRoute)
{
    struct Place {
        std::string what;
        int32_t x, y, w, h, sx, sy;
    };
    // dst 40 x 9, src 37 x 7.
    std::vector<Place> places = {
        {"one pixel", 0, 0, 1, 1, 5, 5},
        {"past the left", -3, 2, 11, 4, 0, 0},
        {"past the right", 33, 1, 10, 4, 0, 0},
        {"past the top", 2, -2, 9, 5, 0, 0},
        {"past the bottom", 2, 6, 9, 5, 0, 0},
        {"source before its left and top", 4, 2, 9, 5, -2, -3},
        {"source past its right and bottom", 1, 1, 12, 6, 30, 3},
        {"past every edge", -2, -2, 50, 20, -1, -1},
        {"outside", 45, 0, 5, 5, 0, 0},
        {"empty", 3, 3, 0, 4, 0, 0},
    };
    for (int32_t w = 2; w <= 13; ++w)
        places.push_back({"width " + std::to_string(w), 3, 1, w, 5, 2, 1});
    for (int32_t w : {31, 32, 33, 37})
        places.push_back({"width " + std::to_string(w), 1, 1, w, 5, 0, 2});
    const std::vector<uint8_t> table = BlendTable();
    for (const Depth& d : Depths())
        for (int32_t mode : {0, 1})
            for (int32_t keyEvery : {0, 4})
                for (const Place& p : places) {
                    const TwoRoutes r = DrawBothWays(d.mode, d.bytes, mode, table.data(), false, p.x, p.y, p.w, p.h,
                                                     p.sx, p.sy, keyEvery);
                    EXPECT_EQ(r.rows, r.perPixel) << d.what << " mode " << mode << " key every " << keyEvery
                                                  << ", " << p.what;
                }
}

// A surface drawn onto itself: pixels written before they are read, as one at a time.
TEST(AlphaPixelsTest, RowLoopsMatchThePerPixelRouteOntoItself)
{
    struct Place {
        const char* what;
        int32_t x, y, sx, sy;
    };
    const Place places[] = {
        {"one right", 5, 2, 4, 2},   {"two right", 6, 2, 4, 2},   {"three right", 7, 2, 4, 2},
        {"four right", 8, 2, 4, 2},  {"five right", 9, 2, 4, 2},  {"nine right", 13, 2, 4, 2},
        {"one left", 3, 2, 4, 2},    {"in place", 4, 2, 4, 2},    {"a row down", 5, 3, 4, 2},
        {"a row up", 6, 1, 4, 2},    {"past the right", 30, 2, 27, 2},
    };
    const std::vector<uint8_t> table = BlendTable();
    for (const Depth& d : Depths())
        for (int32_t mode : {0, 1})
            for (const Place& p : places) {
                const TwoRoutes r =
                    DrawBothWays(d.mode, d.bytes, mode, table.data(), true, p.x, p.y, 13, 5, p.sx, p.sy);
                EXPECT_EQ(r.rows, r.perPixel) << d.what << " mode " << mode << ", " << p.what;
            }
}

// Sixteen bits: every pair of channel values, source against destination, mixes the same
// by the row loops as by the per-pixel route.
TEST(AlphaPixelsTest, SixteenBitRowsMatchForEveryChannelPair)
{
    for (const Depth& d : Depths()) {
        if (d.mode.d3d || d.bytes != 2)
            continue;
        const fx::Format& f = d.mode.surface;
        auto uniform = [&f](uint32_t v) { return f.Put(v, fx::R) | f.Put(v, fx::G) | f.Put(v, fx::B); };
        std::vector<uint8_t> routes[2];
        for (bool fast : {false, true}) {
            Image dst(256, 256, 2), src(256, 256, 2);
            src.Fill([&](int32_t x, int32_t) { return uniform(static_cast<uint32_t>(x)); });
            dst.Fill([&](int32_t, int32_t y) { return uniform(static_cast<uint32_t>(y)); });
            SetSoftFastPaths(fast);
            fx::AlphaPixels(d.mode, dst.view, 0, 0, 256, 256, src.view, 0, 0, 0, nullptr);
            SetSoftFastPaths(true);
            routes[fast] = dst.store;
        }
        EXPECT_EQ(routes[1], routes[0]) << d.what;
    }
}

TEST(ColourChangePixelsTest, Direct3DWeightsByLevel)
{
    struct Case {
        int32_t level;
        uint32_t pixel, colour, want;
    };
    // One channel; the same arithmetic serves all three.
    const Case cases[] = {
        {1, 200, 0, 100}, {2, 200, 0, 50}, {3, 200, 0, 25}, {4, 200, 0, 12}, {5, 200, 0, 0}, {9, 200, 0, 0},
        {1, 0, 100, 50},  {2, 0, 100, 74}, {4, 0, 100, 93}, {5, 0, 100, 100},
    };
    for (const Case& c : cases) {
        Image dst(1, 1, 4, 0x11111111), src(1, 1, 4, 0xFF000000u | c.pixel << 16 | c.pixel << 8 | c.pixel);
        const fx::PaletteColour colour{static_cast<uint8_t>(c.colour), static_cast<uint8_t>(c.colour),
                                       static_cast<uint8_t>(c.colour), 0};
        fx::ColourChangePixels(Direct3D(32), dst.view, 0, 0, 1, 1, src.view, 0, 0, 0, colour, 3, nullptr,
                               c.level);
        EXPECT_EQ(dst(0, 0), 0xFF000000u | c.want << 16 | c.want << 8 | c.want)
            << "level " << c.level << " pixel " << c.pixel << " colour " << c.colour;
    }
}

TEST(ColourChangePixelsTest, Direct3DSixteenBits)
{
    const fx::PaletteColour colour{255, 128, 0, 0}; // channel units 31, 15, 0
    Image src(1, 1, 2, P1555(1, 1, 20, 30)), dst(1, 1, 2, 0);
    fx::ColourChangePixels(Direct3D(16), dst.view, 0, 0, 1, 1, src.view, 0, 0, 0, colour, 0, nullptr, 1);
    EXPECT_EQ(dst(0, 0), P1555(1, 16, 17, 15));
    fx::ColourChangePixels(Direct3D(16), dst.view, 0, 0, 1, 1, src.view, 0, 0, 0, colour, 0, nullptr, 2);
    // a = 64 / 255: red 1 x a + 31 x (1 - a) = 23.47, green 20 x a + 15 x (1 - a) = 16.25, blue 7.53
    EXPECT_EQ(dst(0, 0), P1555(1, 23, 16, 7));
    // Onto the real back buffer: green doubled; at level 1 the plain sum.
    dst.view.realBack = true;
    fx::ColourChangePixels(Direct3D(16), dst.view, 0, 0, 1, 1, src.view, 0, 0, 0, colour, 0, nullptr, 1);
    EXPECT_EQ(dst(0, 0), P565(16, 35, 15));
    fx::ColourChangePixels(Direct3D(16), dst.view, 0, 0, 1, 1, src.view, 0, 0, 0, colour, 0, nullptr, 2);
    EXPECT_EQ(dst(0, 0), P565(23, 32, 7));
    // A clear texel is left out in transparent mode.
    Image clear(1, 1, 2, P1555(0, 1, 1, 1));
    dst.Fill(0x1234);
    fx::ColourChangePixels(Direct3D(16), dst.view, 0, 0, 1, 1, clear.view, 0, 0, 1, colour, 0, nullptr, 1);
    EXPECT_EQ(dst(0, 0), 0x1234u);
}

TEST(ColourChangePixelsTest, DirectDrawHalvesThePictureEachLevel)
{
    // 16 bits: the colour is in channel units; a channel at the mask m turns v into
    // ((v x 255 / m + 255) >> 1) x m / 255 at level 1.
    const fx::PaletteColour full{31, 63, 0, 0};
    Image src(1, 1, 2, P565(7, 10, 31)), dst(1, 1, 2, 0);
    fx::ColourChangePixels(DirectDraw(16, 0), dst.view, 0, 0, 1, 1, src.view, 0, 0, 0, full, 0, nullptr, 1);
    EXPECT_EQ(dst(0, 0), P565((7 * 255 / 31 + 255) / 2 * 31 / 255, (10 * 255 / 63 + 255) / 2 * 63 / 255,
                              (255 + 0) / 2 * 31 / 255));
    EXPECT_EQ(dst(0, 0), P565(18, 36, 15));

    // 32 bits: level 5 keeps 1/32 of the picture; the fourth byte of dst stays.
    const fx::PaletteColour black{0, 0, 0, 0};
    Image src32(1, 1, 4, 0x00FF80FF), dst32(1, 1, 4, 0xAB000000);
    fx::ColourChangePixels(DirectDraw(32, 1), dst32.view, 0, 0, 1, 1, src32.view, 0, 0, 0, black, 0, nullptr, 5);
    EXPECT_EQ(dst32(0, 0), 0xAB070407u);
    // Level 0 draws nothing in either mode.
    dst32.Fill(0x5A5A5A5A);
    fx::ColourChangePixels(DirectDraw(32, 1), dst32.view, 0, 0, 1, 1, src32.view, 0, 0, 0, black, 0, nullptr, 0);
    fx::ColourChangePixels(Direct3D(32), dst32.view, 0, 0, 1, 1, src32.view, 0, 0, 0, black, 0, nullptr, 0);
    EXPECT_EQ(dst32(0, 0), 0x5A5A5A5Au);
    // The colour key of the source is left out in transparent mode.
    Image keyed(1, 1, 4, 0x00000001);
    fx::ColourChangePixels(DirectDraw(32, 1), dst32.view, 0, 0, 1, 1, keyed.view, 0, 0, 1, black, 0, nullptr, 1);
    EXPECT_EQ(dst32(0, 0), 0x5A5A5A5Au);
}

TEST(ColourChangePixelsTest, EightBitsWalksTheBlendTableLevelTimes)
{
    std::vector<uint8_t> table(65536);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<uint8_t>((i >> 8) + (i & 0xFF) + 1); // a + b + 1
    const fx::PaletteColour unused{0, 0, 0, 0};
    Image src(2, 1, 1), dst(2, 1, 1, 0);
    src.view.Put(0, 0, 10);
    src.view.Put(1, 0, 4); // the colour key
    fx::ColourChangePixels(DirectDraw(8, 4), dst.view, 0, 0, 2, 1, src.view, 0, 0, 1, unused, 31, table.data(), 3);
    EXPECT_EQ(dst(0, 0), 10u + 3 * 32);
    EXPECT_EQ(dst(1, 0), 0u);
}

} // namespace
