/*
 * Runs fx::BlurPixels and fx::MosaicPixels on images of a few pixels and compares the results with
 * averages worked out by hand. A test fills a source Image, gives the destination a known start
 * value and calls the kernel with a DirectDraw or Direct3D mode of one depth; pixels that still
 * hold the start value were left alone. The mode decides how a clear pixel is recognised and what
 * happens to the top byte, and the last argument of both kernels turns transparency on.
 */
#include "FxImage.h"
#include "draw/FxKernels.h"

#include <gtest/gtest.h>

using namespace fxtest;

namespace {

// v has to stay within 0 to 255, or it spills into the next component.
uint32_t Grey(uint32_t v) { return v << 16 | v << 8 | v; }

TEST(BlurPixelsTest, AveragesTheWindowInsideTheRectangle)
{
    // Blue values 0, 10, 20, ... by position; rx = ry = 1 takes the pixel, its left, upper and
    // upper-left neighbours; at the rectangle's edges the count shrinks.
    Image src(4, 3, 4), dst(6, 5, 4, 0xAB000000);
    src.Fill([](int32_t x, int32_t y) { return static_cast<uint32_t>((y * 4 + x) * 10); });
    fx::BlurPixels(DirectDraw(32, 0x00FF00FF), dst.view, 1, 1, 4, 3, 1, 1, src.view, 0, 0, 0);
    EXPECT_EQ(dst(1, 1), 0xAB000000u);                         // (0, 0) alone
    EXPECT_EQ(dst(2, 1), 0xAB000000u | (0 + 10) / 2);          // a row of two
    EXPECT_EQ(dst(1, 2), 0xAB000000u | (0 + 40) / 2);          // a column of two
    // This is source pixel (2, 2): 300 / 4 = 75, and the 0xAB already in the top byte is kept.
    EXPECT_EQ(dst(3, 3), 0xAB000000u | (50 + 60 + 90 + 100) / 4);
    EXPECT_EQ(dst(0, 0), 0xAB000000u);                         // outside the rectangle
    // Direct3D writes alpha 255.
    fx::BlurPixels(Direct3D(32), dst.view, 1, 1, 4, 3, 1, 1, src.view, 0, 0, 0);
    EXPECT_EQ(dst(3, 3), 0xFF000000u | 75);
}

TEST(BlurPixelsTest, WiderWindowsAndTransparency)
{
    // rx = 2, ry = 1: columns -2..1, rows -1..0.
    Image src(5, 2, 4), dst(5, 2, 4, 0);
    src.Fill([](int32_t x, int32_t y) { return Grey(static_cast<uint32_t>(x * 10 + y * 100)); });
    fx::BlurPixels(DirectDraw(32, 0x00FF00FF), dst.view, 0, 0, 5, 2, 2, 1, src.view, 0, 0, 0);
    // The window runs from -rx to rx - 1 and from -ry to ry - 1, here columns 0 to 3 in both rows:
    // 520 / 8 = 65.
    EXPECT_EQ(dst(2, 1), Grey((0 + 10 + 20 + 30 + 100 + 110 + 120 + 130) / 8));
    // Column 5 and the row above lie outside, so the divisor is 3 rather than 8.
    EXPECT_EQ(dst(4, 0), Grey((20 + 30 + 40) / 3));

    // Transparent mode: clear pixels stay untouched and are left out of the sums.
    Image clear(2, 2, 4), out(2, 2, 4, 0x11111111);
    clear.view.Put(0, 0, 0xFF000000u | Grey(40));
    clear.view.Put(1, 0, 0x00FFFFFF); // alpha 0
    clear.view.Put(0, 1, 0xFF000000u | Grey(80));
    clear.view.Put(1, 1, 0xFF000000u | Grey(90));
    fx::BlurPixels(Direct3D(32), out.view, 0, 0, 2, 2, 1, 1, clear.view, 0, 0, 1);
    EXPECT_EQ(out(1, 0), 0x11111111u);
    // Counting the clear white pixel as well would give 465 / 4 = 116 instead of 210 / 3 = 70.
    EXPECT_EQ(out(1, 1), 0xFF000000u | Grey((40 + 80 + 90) / 3));
    fx::BlurPixels(Direct3D(32), out.view, 0, 0, 2, 2, 1, 1, clear.view, 0, 0, 0);
    EXPECT_EQ(out(1, 0), 0xFF000000u | Grey((40 + 255) / 2));
}

TEST(BlurPixelsTest, SixteenBitLayouts)
{
    Image src(2, 1, 2), dst(2, 1, 2, 0);
    src.view.Put(0, 0, P1555(1, 10, 20, 30));
    src.view.Put(1, 0, P1555(1, 21, 0, 1));
    fx::BlurPixels(Direct3D(16), dst.view, 0, 0, 2, 1, 1, 1, src.view, 0, 0, 0);
    EXPECT_EQ(dst(1, 0), P1555(1, 15, 10, 15));
    // A destination marked as the real back buffer takes 5-6-5 pixels although the source is
    // 1-5-5-5, so the green average of 10 is written as 20.
    dst.view.realBack = true;
    fx::BlurPixels(Direct3D(16), dst.view, 0, 0, 2, 1, 1, 1, src.view, 0, 0, 0);
    EXPECT_EQ(dst(1, 0), P565(15, 20, 15));
    // DirectDraw: the surface layout without an alpha bit.
    Image dsrc(2, 1, 2), ddst(2, 1, 2, 0);
    dsrc.view.Put(0, 0, P565(10, 40, 30));
    dsrc.view.Put(1, 0, P565(21, 3, 1));
    fx::BlurPixels(DirectDraw(16, 0), ddst.view, 0, 0, 2, 1, 1, 1, dsrc.view, 0, 0, 0);
    EXPECT_EQ(ddst(1, 0), P565(15, 21, 15));
}

TEST(BlurPixelsTest, ZeroRadiusDoesNothing)
{
    Image src(3, 3, 4, 0x00808080), dst(3, 3, 4, 0);
    // With a radius of 0 in either direction the window would hold no pixel and leave nothing to
    // divide by.
    fx::BlurPixels(DirectDraw(32, 1), dst.view, 0, 0, 3, 3, 0, 2, src.view, 0, 0, 0);
    fx::BlurPixels(DirectDraw(32, 1), dst.view, 0, 0, 3, 3, 2, 0, src.view, 0, 0, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(dst(x, y), 0u);
}

TEST(MosaicPixelsTest, CellsTakeOneColourByPathAndDepth)
{
    // A 3 x 3 rectangle in cells of 2: cells of 2 x 2, 1 x 2, 2 x 1 and 1 x 1.
    struct Case {
        const char* what;
        fx::Mode mode;
        int32_t bytes;
        uint32_t a, b; // columns 0 and 2 take a, column 1 takes b
        uint32_t firstCell, lastColumnCell;
    };
    // Take blue in the dd16 case: 2 and 4 become 16 and 32 on the 0 to 255 scale, and their
    // average 24 comes back as 24 * 31 / 255 = 2. The last column holds only blue 2, yet 16 * 31 /
    // 255 gives 1, because both conversions cut the fraction.
    const Case cases[] = {
        {"dd8 top-left", DirectDraw(8, 200), 1, 7, 9, 7, 7},
        {"dd16 average scaled to 0-255", DirectDraw(16, 1), 2, P565(31, 0, 2), P565(0, 63, 4),
         P565(127 * 31 / 255, 127 * 63 / 255, (16 + 32) / 2 * 31 / 255), P565(31, 0, 16 * 31 / 255)},
        {"dd32 average, fourth byte kept", DirectDraw(32, 1), 4, 0x00100000, 0x00300000, 0x55200000, 0x55100000},
        {"d3d16 top-left", Direct3D(16), 2, P1555(1, 3, 4, 5), P1555(1, 9, 9, 9), P1555(1, 3, 4, 5),
         P1555(1, 3, 4, 5)},
        {"d3d32 average with alpha 255", Direct3D(32), 4, 0x80000010, 0x80000030, 0xFF000020, 0xFF000010},
    };
    for (const Case& c : cases) {
        Image src(3, 3, c.bytes), dst(4, 4, c.bytes, c.bytes == 4 ? 0x55000000 : 0);
        src.Fill([&](int32_t x, int32_t) { return x == 1 ? c.b : c.a; });
        // Transparency is on, but no source pixel equals the key or has alpha 0, so the cells
        // count in full.
        fx::MosaicPixels(c.mode, dst.view, 1, 1, 3, 3, 2, src.view, 0, 0, 1);
        for (int32_t y = 1; y < 4; ++y) {
            EXPECT_EQ(dst(1, y), c.firstCell) << c.what;
            EXPECT_EQ(dst(2, y), c.firstCell) << c.what;
            EXPECT_EQ(dst(3, y), c.lastColumnCell) << c.what;
            EXPECT_EQ(dst(0, y), c.bytes == 4 ? 0x55000000u : 0u) << c.what;
        }
    }
}

TEST(MosaicPixelsTest, LargeCellFillsTheRectangle)
{
    Image src(3, 2, 4), dst(3, 2, 4, 0);
    src.Fill([](int32_t x, int32_t y) { return Grey(static_cast<uint32_t>(x * 10 + y * 30)); });
    fx::MosaicPixels(DirectDraw(32, 1), dst.view, 0, 0, 3, 2, 16, src.view, 0, 0, 0);
    // The cell is cut to the rectangle, so the sum is divided by the 6 pixels present: 150 / 6 =
    // 25.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(dst(x, y), Grey((0 + 10 + 20 + 30 + 40 + 50) / 6));
}

TEST(MosaicPixelsTest, TransparentCellsStayUntouched)
{
    struct Case {
        const char* what;
        fx::Mode mode;
        int32_t bytes;
        uint32_t clear, opaque;
    };
    // The dd16 colours use only zero and full components, which survive the conversion to 0-255
    // and back unchanged.
    const Case cases[] = {
        {"dd8", DirectDraw(8, 3), 1, 3, 4},
        {"dd16", DirectDraw(16, P565(31, 0, 31)), 2, P565(31, 0, 31), P565(31, 63, 31)},
        {"dd32", DirectDraw(32, 0x00FF00FF), 4, 0x00FF00FF, 0x00010101},
        {"d3d16", Direct3D(16), 2, P1555(0, 31 & 7, 31, 31), P1555(1, 1, 1, 1)},
        {"d3d32", Direct3D(32), 4, 0x00FFFFFF, 0xFF010101},
    };
    for (const Case& c : cases) {
        // Left cell clear, right cell clear at its top left only.
        Image src(4, 2, c.bytes, c.clear), dst(4, 2, c.bytes, 0x77);
        src.view.Put(3, 0, c.opaque);
        src.view.Put(2, 1, c.opaque);
        src.view.Put(3, 1, c.opaque);
        fx::MosaicPixels(c.mode, dst.view, 0, 0, 4, 2, 2, src.view, 0, 0, 1);
        EXPECT_EQ(dst(0, 0), 0x77u) << c.what;
        EXPECT_EQ(dst(1, 1), 0x77u) << c.what;
        // Modes that copy the top-left pixel skip the whole cell when that pixel is clear. The
        // averaging modes take the three opaque pixels and write the result over the clear corner
        // too, unlike the blur, which leaves clear pixels alone.
        const bool averaged = !(c.mode.bpp == 8 || (c.mode.d3d && c.mode.bpp == 16));
        EXPECT_EQ(dst(2, 0), averaged ? c.opaque : 0x77u) << c.what;
        // Without transparency every cell is written.
        fx::MosaicPixels(c.mode, dst.view, 0, 0, 4, 2, 2, src.view, 0, 0, 0);
        EXPECT_NE(dst(0, 0), 0x77u) << c.what;
    }
}

TEST(MosaicPixelsTest, SixteenBitCornerMovesToTheBackBuffer)
{
    Image src(2, 2, 2, P1555(1, 5, 6, 7)), dst(2, 2, 2, 0);
    dst.view.realBack = true;
    fx::MosaicPixels(Direct3D(16), dst.view, 0, 0, 2, 2, 2, src.view, 0, 0, 0);
    EXPECT_EQ(dst(1, 1), P565(5, 12, 7));
}

TEST(MosaicPixelsTest, CellSizeZeroOrLessDoesNothing)
{
    Image src(2, 2, 4, 0x00404040), dst(2, 2, 4, 0);
    // A step of 0 would never move on to the next cell. The source is not 0, so a write would show
    // in the destination.
    fx::MosaicPixels(DirectDraw(32, 1), dst.view, 0, 0, 2, 2, 0, src.view, 0, 0, 0);
    fx::MosaicPixels(DirectDraw(32, 1), dst.view, 0, 0, 2, 2, -2, src.view, 0, 0, 0);
    EXPECT_EQ(dst(0, 0), 0u);
}

} // namespace
