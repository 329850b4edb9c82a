// The row and span drawing of the devices against their per-pixel drawing: one frame
// of many kinds of blits in each mode must come out the same to the byte.
#include "DrawTestSupport.h"
#include "draw/AlphaBlit.h"
#include "draw/DrawBatch.h"
#include "draw/LensBlit.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A 64 x 64 sheet: discs on the key colour (255, 0, 255) with colours that vary by pixel.
std::vector<uint32_t> SheetPixels()
{
    std::vector<uint32_t> pixels(64 * 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            int32_t cx = x % 32 - 16, cy = y % 32 - 16;
            pixels[static_cast<size_t>(y) * 64 + x] =
                cx * cx + cy * cy > 14 * 14 ? 0xFF00FFu
                                            : static_cast<uint32_t>((x * 9) & 0xFF) << 16 |
                                                  static_cast<uint32_t>((y * 13) & 0xFF) << 8 |
                                                  static_cast<uint32_t>((x * y) & 0xFF);
        }
    return pixels;
}

struct Case {
    DrawMode mode;
    int32_t bpp;
};

class FastPathTest : public DrawTest, public ::testing::WithParamInterface<Case> {
protected:
    // Starts the mode, draws the frame and gives back the bytes of the back buffer
    // followed by those of an off-screen target.
    std::vector<uint8_t> DrawFrame(bool fast)
    {
        SetSoftFastPaths(fast);
        ResetLayerGlobals();
        const Case c = GetParam();
        EXPECT_TRUE(Start(c.mode, c.bpp));
        if (lpDTCon && c.bpp == 16)
            lpDTCon->rgbKey_16 = RGBTRIPLE{255, 0, 255};
        DDSetTransmit(255, 0, 255);
        if (!lpDTCon && c.bpp == 16) {
            lpDDCon->rgbKey_16 = RGBTRIPLE{255, 0, 255};
            lpDDCon->bKey16Set = 1;
        }
        for (int i = 0; i < 256; ++i)
            GamePalette[i] = PALETTEENTRY{static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i),
                                          static_cast<uint8_t>(i * 7), 0};
        DDSURFACEDATA sheet, target;
        EXPECT_EQ(DDCreateSurfaceFromFile(&sheet, "sheet.bmp", 1, c.bpp, 1, 0, nullptr, nullptr, 0, 0, 0), 0u);
        EXPECT_TRUE(DDCreateSurface(&target, 96, 64, 1, 0, 0, nullptr, 0));

        DDFillRect(&BackBuffer, 0, 0, 640, 480, 3);
        DDFillRect(&target, 0, 0, 96, 64, 0);
        DDFillRect(&target, 10, 10, 40, 20, 9);
        for (int32_t i = 0; i < 24; ++i)  // keyed, some across the edges
            DDBlt(&BackBuffer, i * 29 - 20, (i * 53) % 500 - 10, 32, 32, &sheet, (i % 2) * 32, (i / 2 % 2) * 32,
                  kBltTransparent);
        DDBlt(&BackBuffer, 300, 20, 32, 32, &sheet, 0, 0, kBltOpaque);
        DDBlt(&target, -5, 3, 40, 40, &sheet, 10, 10, kBltTransparent);
        DDBlt(&target, 50, 20, 32, 32, &sheet, 32, 0, kBltOpaque);
        DDBltStretch(&BackBuffer, 100, 100, 48, 40, &sheet, 0, 0, 32, 32, kBltTransparent);
        DDBltStretch(&BackBuffer, 160, 100, 20, 24, &sheet, 32, 32, 32, 32, kBltTransparent);
        DDBltStretch(&BackBuffer, 200, 100, 32, 32, &sheet, 32, 0, -32, 32, kBltTransparent);
        DDDRAWSTATE tint{0x80FF8040u, D3DTOP_MODULATE};
        DDBltEx(&BackBuffer, 240, 100, 32, 32, &sheet, 0, 32, kBltTransparent, &tint);
        DDDRAWSTATE add{0xFF204060u, D3DTOP_ADD};
        DDBltEx(&BackBuffer, 280, 100, 32, 32, &sheet, 32, 32, kBltTransparent, &add);
        DDSetAlphaOp(D3DTOP_MODULATE);
        DDSetDiffuse(0x60FFFFFFu);
        DDBlt(&BackBuffer, 320, 100, 32, 32, &sheet, 0, 0, kBltTransparent);
        DDResetDiffuse();
        DDResetAlphaOp();
        for (int32_t a : {0, 60, 128, 255})
            DDAlphaBlt(&BackBuffer, 20 + a, 200, 32, 32, &sheet, 0, 0, kBltTransparent, nullptr, a);
        // Every alpha, over a ground of many colours.
        DDBlt(&BackBuffer, 0, 330, 64, 64, &sheet, 0, 0, kBltOpaque);
        DDBlt(&BackBuffer, 64, 330, 64, 64, &sheet, 0, 0, kBltOpaque);
        for (int32_t a = 0; a < 256; ++a)
            DDAlphaBlt(&BackBuffer, (a % 16) * 7, 330 + (a / 16) * 4, 16, 16, &sheet, (a * 7) % 48, (a * 3) % 48,
                       kBltTransparent, nullptr, a);
        for (int32_t level = 1; level <= 5; ++level)
            DDColorChangeBlt(&BackBuffer, 20 + level * 40, 260, 32, 32, &sheet, 32, 0, kBltTransparent,
                             DDPaletteEntries, nullptr, 40, level);
        DDBeginBatch(0);
        for (int32_t i = 0; i < 10; ++i)
            DDBlt(&BackBuffer, 400 + i * 7, 300 + i * 5, 32, 32, &sheet, (i % 2) * 32, 0, kBltTransparent);
        DDFlushBatch();
        DDFillRectColor(&BackBuffer, 450, 20, 100, 60, lpDTCon ? 0x80402010u : 0x00123456u);
        DDRotBlt(&BackBuffer, 500, 400, 32, 32, 16, 16, 30, &sheet, 0, 0, kBltTransparent);
        DDBlt(&BackBuffer, 560, 400, 96, 64, &target, 0, 0, kBltTransparent);
        DDChangeColor(&BackBuffer, 0, 0, 640, 480, 200, 255, 40, 0);
        DDEndScene();

        std::vector<uint8_t> bytes;
        for (DDSURFACEDATA* sd : {&BackBuffer, &target}) {
            cSoftImage* image = sd->lpDT ? sd->lpDT->lpSurface : sd->lpDDPart->lpSurface;
            bytes.insert(bytes.end(), image->Data(), image->Data() + static_cast<size_t>(image->Pitch()) * image->Height());
        }
        DDReleaseSurface(&sheet);
        DDReleaseSurface(&target);
        DDUnInit();
        SetSoftFastPaths(true);
        return bytes;
    }
};

TEST_P(FastPathTest, AFrameOfManyBlitsIsTheSameByRowsAsByPixels)
{
    WriteFile("sheet.bmp", MakeBmp24(64, 64, SheetPixels()));
    std::vector<uint8_t> general = DrawFrame(false);
    std::vector<uint8_t> fast = DrawFrame(true);
    ASSERT_EQ(fast.size(), general.size());
    ASSERT_GT(fast.size(), 640u * 480u);
    size_t differing = 0, first = fast.size();
    for (size_t i = 0; i < fast.size(); ++i)
        if (fast[i] != general[i]) {
            ++differing;
            first = std::min(first, i);
        }
    EXPECT_EQ(differing, 0u) << "first differing byte " << first;
    // The frame is more than its fill colour.
    EXPECT_GT(std::set<uint8_t>(general.begin(), general.end()).size(), 50u);
}

INSTANTIATE_TEST_SUITE_P(Modes, FastPathTest,
                         ::testing::Values(Case{DrawMode::D3DWindow, 32}, Case{DrawMode::D3DFull, 16},
                                           Case{DrawMode::D3DWindow, 16}, Case{DrawMode::DDWindow, 32},
                                           Case{DrawMode::DDFull, 16}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(ModeName(info.param.mode)) + std::to_string(info.param.bpp);
                         });

}  // namespace
