#include "DrawTestSupport.h"
#include "draw/DrawBatchState.h"

#include <gtest/gtest.h>

namespace {

using BlitTest = DrawTest;

// A 4 x 2 sprite: the key colour (255, 0, 255) in the top-left and bottom-right corners,
// then red, green, blue, white... row by row.
const uint32_t kKey = 0xFF00FF;
const std::vector<uint32_t> kSprite = {kKey, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0x102030, kKey};

// Each mode with a 16 x 8 target filled with a ground colour and the sprite loaded keyed.
struct Scene {
    DDSURFACEDATA target;
    DDSURFACEDATA sprite;
};

TEST_F(BlitTest, ClippingTable)
{
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    DDSURFACEDATA dst, src;
    dst.nWidth = 100;
    dst.nHeight = 50;
    src.nWidth = 40;
    src.nHeight = 20;
    struct Case {
        const char* what;
        int32_t in[8];  // x, y, w, h, sx, sy, sw, sh
        bool draws;
        int32_t out[8];
    };
    const Case cases[] = {
        {"nothing wide", {0, 0, 0, 5, 0, 0, 0, 5}, false, {}},
        {"no source width", {0, 0, 5, 5, 0, 0, 0, 5}, false, {}},
        {"negative height", {0, 0, 5, -1, 0, 0, 5, -1}, false, {}},
        {"inside", {3, 4, 10, 5, 2, 1, 10, 5}, true, {3, 4, 10, 5, 2, 1, 10, 5}},
        {"left of the target", {-10, 0, 20, 5, 0, 0, 20, 5}, true, {0, 0, 10, 5, 10, 0, 10, 5}},
        {"past the right edge", {95, 0, 20, 5, 0, 0, 20, 5}, true, {95, 0, 5, 5, 0, 0, 5, 5}},
        {"past the source", {0, 0, 20, 10, 30, 15, 20, 10}, true, {0, 0, 10, 5, 30, 15, 10, 5}},
        {"scaled twice", {-20, 0, 40, 10, 0, 0, 20, 5}, true, {0, 0, 20, 10, 10, 0, 10, 5}},
        {"scaled past the right", {90, 0, 40, 10, 0, 0, 20, 5}, true, {90, 0, 10, 10, 0, 0, 5, 5}},
        {"scaled off the target", {100, 0, 40, 10, 0, 0, 20, 5}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t v[8];
        std::copy(std::begin(c.in), std::end(c.in), v);
        EXPECT_EQ(DDClipBlt(&dst, &v[0], &v[1], &v[2], &v[3], &src, &v[4], &v[5], &v[6], &v[7]), c.draws);
        if (c.draws)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(v[i], c.out[i]) << i;
    }
}

TEST_F(BlitTest, Direct3DClippingKeepsAMirroredSourceMirrored)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSURFACEDATA dst, src;
    dst.nWidth = 100;
    dst.nHeight = 50;
    src.nWidth = 40;
    src.nHeight = 20;
    int32_t x = 0, y = 0, w = 30, h = 10, sx = 50, sy = 0, sw = -30, sh = 10;
    ASSERT_TRUE(DDClipBlt(&dst, &x, &y, &w, &h, &src, &sx, &sy, &sw, &sh));
    EXPECT_EQ(sx, 40);
    EXPECT_EQ(sw, -20);
    EXPECT_EQ(w, 20);
}

class BlitGolden : public BlitTest {
protected:
    // Starts a mode, makes the key colour transparent and loads the sprite keyed.
    void Prepare(DrawMode mode, int32_t bpp)
    {
        ResetLayerGlobals();
        WriteFile("sprite.bmp", MakeBmp24(4, 2, kSprite));
        ASSERT_TRUE(Start(mode, bpp));
        if (lpDTCon && bpp == 16)
            lpDTCon->rgbKey_16 = RGBTRIPLE{255, 0, 255};
        else if (lpDTCon)
            DDSetTransmit(255, 0, 255);
        else if (bpp == 16) {
            DDSetTransmit(255, 0, 255);
            lpDDCon->rgbKey_16 = RGBTRIPLE{255, 0, 255};
            lpDDCon->bKey16Set = 1;
        } else {
            DDSetTransmit(255, 0, 255);
        }
        ASSERT_EQ(DDCreateSurfaceFromFile(&scene.sprite, "sprite.bmp", 1, bpp, 1, 0, nullptr, nullptr, 0, 0, 0), 0u);
        ASSERT_TRUE(DDCreateSurface(&scene.target, 16, 8, 0, 0, 0, nullptr, 0));
        GamePalette[1] = PALETTEENTRY{0, 0, 0x40, 0};
        if (bpp == 16 && !lpDTCon)
            GamePalette[1] = PALETTEENTRY{0, 0, 8, 0};
        DDFillSurface(&scene.target, 1);
        ground = RawPixel(scene.target, 0, 0);
    }
    void TearDown() override
    {
        DDReleaseSurface(&scene.sprite);
        DDReleaseSurface(&scene.target);
        BlitTest::TearDown();
    }
    Scene scene;
    uint32_t ground = 0;
};

TEST_F(BlitGolden, TransparentBlitsSkipTheKeyAndOpaqueBlitsCopyIt)
{
    struct Case {
        DrawMode mode;
        int32_t bpp;
    };
    for (Case c : {Case{DrawMode::DDWindow, 32}, Case{DrawMode::DDFull, 16}, Case{DrawMode::D3DWindow, 32},
                   Case{DrawMode::D3DWindow, 16}}) {
        SCOPED_TRACE(std::string(ModeName(c.mode)) + std::to_string(c.bpp));
        Prepare(c.mode, c.bpp);
        uint32_t red = RawPixel(scene.sprite, 1, 0);
        DDBlt(&scene.target, 2, 1, 4, 2, &scene.sprite, 0, 0, kBltTransparent);
        EXPECT_EQ(RawPixel(scene.target, 2, 1), ground);  // key skipped
        EXPECT_EQ(RawPixel(scene.target, 3, 1), red);
        EXPECT_EQ(RawPixel(scene.target, 5, 2), ground);
        EXPECT_EQ(RawPixel(scene.target, 6, 1), ground);  // outside the blit
        DDBlt(&scene.target, 8, 1, 4, 2, &scene.sprite, 0, 0, kBltOpaque);
        uint32_t keyed = RawPixel(scene.target, 8, 1);
        if (lpDTCon)
            EXPECT_EQ(keyed, 0u);  // the empty value of a texture: transparent black
        else
            EXPECT_EQ(keyed, dwColorKey);
        EXPECT_EQ(RawPixel(scene.target, 9, 1), red);
        DDReleaseSurface(&scene.sprite);
        DDReleaseSurface(&scene.target);
        DDUnInit();
    }
}

TEST_F(BlitGolden, Direct3DMirrorsANegativeSourceWidthAndStretches)
{
    Prepare(DrawMode::D3DWindow, 32);
    DDBlt(&scene.target, 0, 0, 16, 8, &scene.target, 0, 0, kBltOpaque);  // target onto itself: locked, refused
    DDBltStretch(&scene.target, 0, 0, 4, 2, &scene.sprite, 4, 0, -4, 2, kBltOpaque);
    EXPECT_EQ(Pixel(scene.target, 0, 0), 0xFF0000FFu);  // blue, the last column first
    EXPECT_EQ(Pixel(scene.target, 2, 0), 0xFFFF0000u);
    EXPECT_EQ(Pixel(scene.target, 0, 1), 0u);
    DDBltStretch(&scene.target, 4, 0, 8, 4, &scene.sprite, 0, 0, 4, 2, kBltTransparent);
    for (int32_t x = 4; x < 12; ++x)
        for (int32_t y = 0; y < 4; ++y) {
            uint32_t expected = 0xFF000000u | kSprite[static_cast<size_t>((y / 2) * 4 + (x - 4) / 2)];
            if ((expected & 0xFFFFFF) == kKey)
                expected = 0xFF000040u;
            EXPECT_EQ(Pixel(scene.target, x, y), expected) << x << "," << y;
        }
}

TEST_F(BlitGolden, TheDrawStateTintsDirect3DBlits)
{
    Prepare(DrawMode::D3DWindow, 32);
    DDDRAWSTATE half{0xFF808080u, D3DTOP_MODULATE};
    DDBltEx(&scene.target, 0, 0, 4, 2, &scene.sprite, 0, 0, kBltTransparent, &half);
    EXPECT_EQ(Pixel(scene.target, 1, 0), 0xFF800000u);
    EXPECT_EQ(Pixel(scene.target, 0, 1), 0xFF808080u);
    EXPECT_EQ(lpDTCon->dwDiffuse, 0xFFFFFFFFu);  // reset after the blit
    // Half the vertex alpha, taken into the alpha by the alpha operation, blends the
    // sprite half over the ground (the target's alpha blends the same way).
    DDSetDiffuse(0x80FFFFFFu);
    DDBlt(&scene.target, 4, 0, 4, 2, &scene.sprite, 0, 0, kBltTransparent);
    EXPECT_EQ(Pixel(scene.target, 5, 0), 0xFFFF0000u);  // the texture's alpha alone decides
    DDSetAlphaOp(D3DTOP_MODULATE);
    DDBlt(&scene.target, 8, 0, 4, 2, &scene.sprite, 0, 0, kBltTransparent);
    DDResetAlphaOp();
    DDResetDiffuse();
    EXPECT_EQ(Pixel(scene.target, 9, 0), 0xBF800020u);
}

TEST_F(BlitGolden, ASystemMemorySourceIsCopiedAndConvertedForTheFullScreenBackBuffer)
{
    Prepare(DrawMode::D3DFull, 16);
    DDSURFACEDATA system;
    ASSERT_EQ(DDCreateSurfaceFromFile(&system, "sprite.bmp", 1, 16, 1, DTMEMORYTYPE_SYSTEM, nullptr, nullptr, 0, 0, 0),
              0u);
    DDBlt(&BackBuffer, 0, 0, 4, 2, &system, 0, 0, kBltTransparent);
    // R5G6B5: red (31, 0, 0) and green widened from 5 to 6 bits.
    EXPECT_EQ(RawPixel(BackBuffer, 1, 0), 31u << 11);
    EXPECT_EQ(RawPixel(BackBuffer, 2, 0), 62u << 5);
    EXPECT_EQ(RawPixel(BackBuffer, 0, 0), 0u);  // keyed texel skipped
    // Onto a texture the pixels stay in the texture's layout.
    DDBlt(&scene.target, 0, 0, 4, 2, &system, 0, 0, kBltOpaque);
    EXPECT_EQ(RawPixel(scene.target, 1, 0), 0x8000u | 31u << 10);
    DDReleaseSurface(&system);
}

TEST_F(BlitGolden, AReleasedSourceDrawsNothing)
{
    Prepare(DrawMode::D3DWindow, 32);
    DDSURFACEDATA gone;
    ASSERT_EQ(DDCreateSurfaceFromFile(&gone, "sprite.bmp", 1, 32, 1, 0, nullptr, nullptr, 0, 0, 0), 0u);
    DDReleaseSurface(&gone);
    DDAllocDT(&gone);  // a part without device objects, as after a lost device
    gone.nWidth = gone.nTexWidth = 4;
    gone.nHeight = gone.nTexHeight = 2;
    DDBlt(&scene.target, 0, 0, 4, 2, &gone, 0, 0, kBltOpaque);
    EXPECT_EQ(RawPixel(scene.target, 1, 0), ground);
    DDReleaseSurface(&gone);
}

TEST_F(BlitGolden, ABlitWhileTheBatchIsOpenIsCollectedWithItsState)
{
    Prepare(DrawMode::D3DWindow, 32);
    DDDrawBatch& batch = TheDrawBatch();
    batch.bOpen = 1;
    batch.bSort = 1;
    batch.order = {{&scene.sprite, 100000}};
    batch.nCounter = 0;
    DDSetDiffuse(0x80FFFFFFu);
    DDBlt(&scene.target, -1, 0, 4, 2, &scene.sprite, 0, 0, kBltTransparent);
    DDResetDiffuse();
    batch.bOpen = 0;
    ASSERT_EQ(batch.requests.size(), 1u);
    const DDDRAWREQUEST& r = batch.requests[0];
    EXPECT_EQ(r.key, 100000u);
    EXPECT_EQ(r.x, 0);  // clipped before it is kept
    EXPECT_EQ(r.sx, 1);
    EXPECT_EQ(r.w, 3);
    EXPECT_EQ(r.dwDiffuse, 0x80FFFFFFu);
    EXPECT_EQ(r.nAlphaOp, D3DTOP_SELECTARG1);
    EXPECT_EQ(Pixel(scene.target, 1, 0), 0xFF000040u);  // not drawn yet
    batch = DDDrawBatch();
}

// The sheet text draws through the draw batch, which comes with its own source file.
#if __has_include("draw/DrawBatch.cpp")
TEST_F(BlitGolden, SheetTextUnderDirectDrawLaysCharactersOutByCode)
{
    Prepare(DrawMode::DDWindow, 32);
    // A 16 x 8 sheet of 1 x 1 cells: the cell of code c is (c % 16, c / 16) and has colour c + 1.
    DDSURFACEDATA sheet;
    ASSERT_TRUE(DDCreateSurface(&sheet, 16, 16, 0, 0, 0, nullptr, 0));
    for (uint32_t c = 0; c < 256; ++c)
        DDFillRectColor(&sheet, static_cast<int32_t>(c % 16), static_cast<int32_t>(c / 16), 1, 1, c + 1);
    DDDrawSheetText(&scene.target, 1, 1, 1, 1, &sheet, "A\nB\xB1");
    EXPECT_EQ(RawPixel(scene.target, 1, 1) & 0xFFFFFF, 'A' + 1u);
    EXPECT_EQ(RawPixel(scene.target, 1, 2) & 0xFFFFFF, 'B' + 1u);
    EXPECT_EQ(RawPixel(scene.target, 2, 2) & 0xFFFFFF, 0xB1 - 160 + 1u);  // katakana rows move up by 10
    DDReleaseSurface(&sheet);
}
#endif

}  // namespace
