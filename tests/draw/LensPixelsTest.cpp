#include "FxImage.h"
#include "draw/FxKernels.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace {

// Each source pixel names its own position.
uint32_t Where(int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y); }

constexpr uint32_t kBackground = 0x12345678;

TEST(LensPixelsTest, MagnifiesTowardTheCentre)
{
    // Radius 10, depth 10: S = 14; dx = 7 takes source offset trunc(70 / sqrt(147) + 0.5) = 6.
    Image src(64, 64, 4), dst(64, 64, 4, kBackground);
    src.Fill(Where);
    fx::LensPixels(DirectDraw(32, 1), dst.view, 20, 30, 10, 10, src.view, 32, 32, 0, 0);
    EXPECT_EQ(dst(20, 30), Where(32, 32));
    EXPECT_EQ(dst(27, 30), Where(38, 32));
    EXPECT_EQ(dst(20, 37), Where(32, 38));
    // Negative offsets truncate toward zero after adding one half: -70 / 12.12 + 0.5 = -5.27.
    EXPECT_EQ(dst(13, 30), Where(27, 32));
    // The rim (dx = 10): q = sqrt(96), 100 / 9.80 + 0.5 = 10.7; outside the circle untouched.
    EXPECT_EQ(dst(30, 30), Where(42, 32));
    EXPECT_EQ(dst(30, 31), kBackground);
    EXPECT_EQ(dst(28, 37), kBackground); // 8 x 8 + 7 x 7 > 100
    EXPECT_TRUE(dst.PaddingIntact());
}

TEST(LensPixelsTest, DrawsNothingWithoutALens)
{
    struct Case {
        int32_t radius, depth;
    };
    const Case cases[] = {{0, 0}, {-1, 5}, {5, -1}, {0, 7}};
    for (const Case& c : cases) {
        Image src(16, 16, 4), dst(16, 16, 4, kBackground);
        src.Fill(Where);
        fx::LensPixels(Direct3D(32), dst.view, 8, 8, c.radius, c.depth, src.view, 8, 8, 0, 1);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ASSERT_EQ(dst(x, y), kBackground) << c.radius << "," << c.depth;
    }
}

TEST(LensPixelsTest, TransparencyByPath)
{
    // A source of one colour with the key in the middle.
    struct Case {
        const char* what;
        fx::Mode mode;
        int32_t bytes;
        uint32_t plain, clear;
        int32_t blendMode;
        bool skipped;
    };
    const Case cases[] = {
        {"directdraw skips the key even when opaque", DirectDraw(16, 0x1F), 2, 0x0700, 0x1F, 0, true},
        {"directdraw 32", DirectDraw(32, 0xFF00FF), 4, 0x00000800, 0xFF00FF, 0, true},
        {"direct3d 16 skips in transparent mode", Direct3D(16), 2, P1555(1, 0, 8, 0), P1555(0, 3, 3, 3), 1, true},
        {"direct3d 16 copies in opaque mode", Direct3D(16), 2, P1555(1, 0, 8, 0), P1555(0, 3, 3, 3), 0, false},
        {"direct3d 32 skips alpha 0 in any mode", Direct3D(32), 4, 0xFF000800, 0x00FFFFFF, 0, true},
    };
    for (const Case& c : cases) {
        Image src(9, 9, c.bytes, c.plain), dst(9, 9, c.bytes, 0x0004);
        src.view.Put(4, 4, c.clear);
        fx::LensPixels(c.mode, dst.view, 4, 4, 3, 3, src.view, 4, 4, c.blendMode, 0);
        EXPECT_EQ(dst(4, 4), c.skipped ? 0x0004u : c.clear) << c.what;
        EXPECT_EQ(dst(5, 4), c.plain) << c.what;
        EXPECT_EQ(dst(0, 4), 0x0004u) << c.what;
    }
}

TEST(LensPixelsTest, ClearOutsideEmptiesTheSquareUnderDirect3D)
{
    Image src(8, 8, 4), dst(12, 12, 4, kBackground);
    src.Fill(Where);
    src.view.Put(3, 3, 0x00FFFFFF);
    // Centre (5, 5), radius 3, depth 4: S = 5.
    fx::LensPixels(Direct3D(32), dst.view, 5, 5, 3, 4, src.view, 3, 3, 1, 1);
    EXPECT_EQ(dst(5, 5), 0u);          // clear source pixel
    EXPECT_EQ(dst(2, 2), 0u);          // corner outside the circle
    EXPECT_EQ(dst(6, 5), Where(4, 3)); // inside
    EXPECT_EQ(dst(1, 5), kBackground); // outside the square
    EXPECT_EQ(dst(8, 8), 0u);          // corner
    // The same call without clearing leaves the corners and the clear pixel alone.
    Image keep(12, 12, 4, kBackground);
    fx::LensPixels(Direct3D(32), keep.view, 5, 5, 3, 4, src.view, 3, 3, 1, 0);
    EXPECT_EQ(keep(5, 5), kBackground);
    EXPECT_EQ(keep(2, 2), kBackground);
    EXPECT_EQ(keep(6, 5), Where(4, 3));
    // A source outside the source surface is emptied too.
    Image edge(12, 12, 4, kBackground);
    fx::LensPixels(Direct3D(32), edge.view, 5, 5, 3, 4, src.view, 0, 0, 1, 1);
    EXPECT_EQ(edge(3, 5), 0u);
    EXPECT_EQ(edge(4, 5), Where(0, 0)); // -0.82 + 0.5 truncates to 0
    EXPECT_EQ(edge(5, 5), Where(0, 0));
}

TEST(LensPixelsTest, SixteenBitTexturesMoveToTheBackBufferLayout)
{
    Image src(5, 5, 2, P1555(1, 17, 9, 3)), dst(5, 5, 2, 0);
    dst.view.realBack = true;
    fx::LensPixels(Direct3D(16), dst.view, 2, 2, 2, 1, src.view, 2, 2, 0, 0);
    EXPECT_EQ(dst(2, 2), P565(17, 18, 3));
    dst.view.realBack = false;
    fx::LensPixels(Direct3D(16), dst.view, 2, 2, 2, 1, src.view, 2, 2, 0, 0);
    EXPECT_EQ(dst(2, 2), P1555(1, 17, 9, 3));
}

TEST(RotPixelsTest, AngleZeroCopiesTheRectangleInEveryPath)
{
    const fx::Mode modes[] = {DirectDraw(8, 0), DirectDraw(16, 0), DirectDraw(32, 0), Direct3D(16), Direct3D(32)};
    for (const fx::Mode& m : modes) {
        const int32_t bytes = m.bpp / 8;
        Image src(8, 8, bytes), dst(16, 16, bytes, 0xEE);
        src.Fill([](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 8 + y + 1); });
        // The 4 x 4 rectangle from (2, 3), centred at (9, 7).
        fx::RotPixels(m, dst.view, 9, 7, 4, 4, 2, 2, 0, src.view, 2, 3, 1);
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                const bool inside = x >= 7 && x < 11 && y >= 5 && y < 9;
                const uint32_t want = inside ? static_cast<uint32_t>((x - 7 + 2) * 8 + (y - 5 + 3) + 1) : 0xEEu;
                ASSERT_EQ(dst(x, y), want) << "bpp " << m.bpp << " d3d " << m.d3d << " at " << x << "," << y;
            }
        }
    }
}

TEST(RotPixelsTest, QuarterTurnTakesThePointAboveThePivot)
{
    Image src(8, 8, 4), dst(20, 20, 4, kBackground);
    src.Fill(Where);
    fx::RotPixels(DirectDraw(32, 1), dst.view, 10, 10, 8, 8, 4, 4, 90, src.view, 0, 0, 0);
    EXPECT_EQ(dst(11, 10), Where(4, 3)); // one right of the centre from one above the pivot
    EXPECT_EQ(dst(10, 11), Where(5, 4)); // clockwise: one below from one to the right
    EXPECT_EQ(dst(10, 10), Where(4, 4));
}

TEST(RotPixelsTest, KeepsTheBoxCornersAndSkipsTheKey)
{
    Image src(8, 8, 4, 0x00000555), dst(24, 24, 4, kBackground);
    src.view.Put(4, 4, 0x00AA00AA); // the colour key at the pivot
    fx::RotPixels(DirectDraw(32, 0x00AA00AA), dst.view, 12, 12, 8, 8, 4, 4, 45, src.view, 0, 0, 1);
    EXPECT_EQ(dst(12, 12), kBackground); // the key is left out
    EXPECT_EQ(dst(12, 11), 0x00000555u);
    // Corners of the box around the turned square keep the destination.
    EXPECT_EQ(dst(7, 7), kBackground);
    EXPECT_EQ(dst(17, 17), kBackground);
    EXPECT_EQ(dst(12, 7), 0x00000555u); // the top corner of the diamond
    // Opaque mode copies the key too.
    fx::RotPixels(DirectDraw(32, 0x00AA00AA), dst.view, 12, 12, 8, 8, 4, 4, 45, src.view, 0, 0, 0);
    EXPECT_EQ(dst(12, 12), 0x00AA00AAu);
}

TEST(RotPixelsTest, SourceOutsideTheSurfaceIsLeftOut)
{
    Image src(4, 4, 4), dst(10, 10, 4, kBackground);
    src.Fill(Where);
    // The rectangle starts one left and one above the surface, and reaches past it.
    fx::RotPixels(Direct3D(32), dst.view, 5, 5, 6, 6, 3, 3, 0, src.view, -1, -1, 0);
    EXPECT_EQ(dst(2, 2), kBackground);
    EXPECT_EQ(dst(3, 3), Where(0, 0));
    EXPECT_EQ(dst(6, 6), Where(3, 3));
    EXPECT_EQ(dst(7, 7), kBackground);
    EXPECT_TRUE(dst.PaddingIntact());
}

} // namespace
