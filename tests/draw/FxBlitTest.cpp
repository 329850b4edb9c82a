// The effect blits over real surfaces of both drawing modes: which path each call takes,
// what the device quad draws and what the locks hand to the pixel loops.
#include "draw/AlphaBlit.h"
#include "draw/BlurBlit.h"
#include "draw/LensBlit.h"
#include "DrawTestSupport.h"

#include <functional>
#include <memory>

namespace {

// Surfaces made for one test and released before the layer.
class FxBlitTest : public DrawTest {
protected:
    // Each surface is released while its struct still exists; clear then frees the structs, and
    // the base class shuts the layer down last.
    void TearDown() override
    {
        for (auto& sd : surfaces)
            DDReleaseSurface(sd.get());
        surfaces.clear();
        DrawTest::TearDown();
    }
    // Returns a pointer that stays valid while more surfaces are added, because the vector holds
    // unique_ptrs and only those move when it grows. A failed creation is recorded by EXPECT,
    // since ASSERT can't be used in a function that returns a value.
    DDSURFACEDATA* Surface(int32_t w, int32_t h, int32_t colorKey, int32_t d3dMemoryType)
    {
        surfaces.push_back(std::make_unique<DDSURFACEDATA>());
        EXPECT_TRUE(DDCreateSurface(surfaces.back().get(), w, h, colorKey, 1, d3dMemoryType, nullptr, 0));
        return surfaces.back().get();
    }
    static uint32_t PixelAt(DDSURFACEDATA* sd, int32_t x, int32_t y) { return RawPixel(*sd, x, y); }
    std::vector<std::unique_ptr<DDSURFACEDATA>> surfaces;
};

// Writes raw pixels in the layout of the current depth, with no palette or channel conversion;
// values wider than the depth lose their upper bits. A failed lock ends only this helper, and the
// calling test goes on with the failure recorded.
void Paint(DDSURFACEDATA* sd, const std::function<uint32_t(int32_t, int32_t)>& value)
{
    DDPixelLock lock(sd, nDDBpp);
    ASSERT_TRUE(lock.IsLocked());
    for (int32_t y = 0; y < sd->nHeight; ++y)
        for (int32_t x = 0; x < sd->nWidth; ++x) {
            if (nDDBpp == 32)
                lock.Row32(y)[x] = value(x, y);
            else if (nDDBpp == 16)
                lock.Row16(y)[x] = static_cast<uint16_t>(value(x, y));
            else
                lock.Row8(y)[x] = static_cast<uint8_t>(value(x, y));
        }
}


TEST_F(FxBlitTest, HalfBltDrawsTheQuadWithVertexAlpha127)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSURFACEDATA* target = Surface(8, 8, 0, DTMEMORYTYPE_VIDEO_RT);
    DDSURFACEDATA* sprite = Surface(4, 4, 1, DTMEMORYTYPE_VIDEO_RT);
    Paint(target, [](int32_t, int32_t) { return 0xFF000000u; });
    // The last column has alpha 0 and the blit asks for the colour key, so target column 2 + 3 = 5
    // must stay black.
    Paint(sprite, [](int32_t x, int32_t) { return x == 3 ? 0x00000000u : 0xFFFFFFFFu; });
    EXPECT_TRUE(DDHalfBlt(target, 2, 2, 4, 4, sprite, 0, 0, 1, nullptr));
    // The quad's vertices went into the source's buffer with alpha 127.
    void* data = nullptr;
    ASSERT_EQ(sprite->lpDT->lpVB->Lock(0, kQuadBytes, &data), D3D_OK);
    const auto* v = static_cast<const DDVERTEX*>(data);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(v[i].diffuse, 0x7FFFFFFFu) << i;
    // The quad is shifted by half a pixel so that texels fall on pixel centres, as Direct3D 9
    // needs: the left edge is 2 - 0.5 = 1.5 and the bottom edge 2 + 4 - 0.5 = 5.5.
    EXPECT_FLOAT_EQ(v[0].x, 1.5f);
    EXPECT_FLOAT_EQ(v[3].y, 5.5f);
    sprite->lpDT->lpVB->Unlock();
    // White at half strength over black; the clear column and the outside untouched.
    const uint32_t mixed = PixelAt(target, 3, 3);
    // White times 127/255 over black gives 127, with one step allowed for the rounding of the
    // blend.
    EXPECT_NEAR(static_cast<double>(mixed & 0xFF), 127.0, 1.0);
    EXPECT_EQ(PixelAt(target, 5, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(PixelAt(target, 1, 3) & 0xFFFFFF, 0u);
    // The alpha operation is back at rest.
    EXPECT_EQ(lpDevice->GetTextureStageState(0, D3DTSS_ALPHAOP), D3DTOP_SELECTARG1);
}

// A source in system memory can't be drawn as a device quad, so the call falls back to mixing
// locked pixels.
TEST_F(FxBlitTest, Direct3DTakesThePixelPathForSystemSources)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSURFACEDATA* target = Surface(4, 4, 0, DTMEMORYTYPE_VIDEO_RT);
    DDSURFACEDATA* picture = Surface(4, 4, 0, DTMEMORYTYPE_SYSTEM);
    Paint(target, [](int32_t, int32_t) { return 0xFF102030u; });
    Paint(picture, [](int32_t, int32_t) { return 0xFF304050u; });
    // The pixel path mixes half and half whatever the alpha.
    DDAlphaBlt(target, 0, 0, 4, 4, picture, 0, 0, 0, nullptr, 250);
    // Each channel is the mean of the two, for instance (0x10 + 0x30) / 2 = 0x20 in red. An alpha
    // of 250, if it were used, would land close to one of the two inputs instead.
    EXPECT_EQ(PixelAt(target, 1, 1), 0xFF203040u);
}

TEST_F(FxBlitTest, SixteenBitFullScreenBackBufferIsWrittenInItsOwnLayout)
{
    ASSERT_TRUE(Start(DrawMode::D3DFull, 16));
    DDSURFACEDATA* picture = Surface(4, 4, 0, DTMEMORYTYPE_SYSTEM);
    // Texture 1-5-5-5: red 20, green 31, blue 2; back buffer 5-6-5: red 10, green 40, blue 30.
    Paint(picture, [](int32_t, int32_t) { return 1u << 15 | 20u << 10 | 31u << 5 | 2u; });
    Paint(&BackBuffer, [](int32_t, int32_t) { return 10u << 11 | 40u << 5 | 30u; });
    DDHalfBlt(&BackBuffer, 0, 0, 4, 4, picture, 0, 0, 0, nullptr);
    // The source's five-bit green is widened to six bits before mixing: 31 becomes 62 and (62 +
    // 40) / 2 = 51. Red is (20 + 10) / 2 = 15 and blue (2 + 30) / 2 = 16.
    EXPECT_EQ(PixelAt(&BackBuffer, 2, 2), 15u << 11 | 51u << 5 | 16u);
    // Column 4 is the first one to the right of the four-pixel blit and keeps its old value.
    EXPECT_EQ(PixelAt(&BackBuffer, 4, 2), 10u << 11 | 40u << 5 | 30u);
    // The lens and the mosaic move the texture's pixels to the back buffer's layout.
    DDLensBlt(&BackBuffer, 10, 10, 1, 0, picture, 1, 1, 0, 0);
    EXPECT_EQ(PixelAt(&BackBuffer, 10, 10), 20u << 11 | 62u << 5 | 2u);
    DDMosaicBlt(&BackBuffer, 20, 20, 2, 2, 2, picture, 0, 0, 0);
    // The 2 x 2 block has one colour throughout, so its average is that colour and only the change
    // of layout shows, with green 31 written as 62.
    EXPECT_EQ(PixelAt(&BackBuffer, 21, 21), 20u << 11 | 62u << 5 | 2u);
}

TEST_F(FxBlitTest, ColorChangeLevelFiveGivesThePureColourUnderDirect3D)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    PALETTEENTRY palette[256];
    // Only entry 31 is filled in, so the colour numbers passed below all have to lead to it.
    palette[31] = {10, 200, 60, 0};
    DDSURFACEDATA* target = Surface(4, 4, 0, DTMEMORYTYPE_VIDEO_RT);
    DDSURFACEDATA* sprite = Surface(4, 4, 0, DTMEMORYTYPE_VIDEO_RT);
    DDSURFACEDATA* picture = Surface(4, 4, 0, DTMEMORYTYPE_SYSTEM);
    Paint(sprite, [](int32_t, int32_t) { return 0xFF808080u; });
    Paint(picture, [](int32_t, int32_t) { return 0xFF808080u; });
    // Quad path and pixel path agree at level 5.
    DDColorChangeBlt(target, 0, 0, 2, 4, sprite, 0, 0, 0, palette, nullptr, 0x100 + 31, 5);
    DDColorChangeBlt(target, 2, 0, 2, 4, picture, 0, 0, 0, palette, nullptr, 31, 5);
    // Entry 31 is 10, 200, 60, or 0A, C8, 3C in hex. Nothing of the 0x80 grey is left at level 5.
    EXPECT_EQ(PixelAt(target, 0, 0) & 0xFFFFFF, 0x0AC83Cu);
    EXPECT_EQ(PixelAt(target, 3, 3) & 0xFFFFFF, 0x0AC83Cu);
    // Level 1 keeps half of the picture.
    DDColorChangeBlt(target, 0, 0, 2, 4, sprite, 0, 0, 0, palette, nullptr, 31, 1);
    // Blue is compared: the picture's 128 and the palette's 60 average to 94.
    EXPECT_NEAR(static_cast<double>(PixelAt(target, 1, 1) & 0xFF), (128 + 60) / 2.0, 1.0);
    // Level 0 draws nothing.
    Paint(target, [](int32_t, int32_t) { return 0xFF000000u; });
    // Both calls cover the whole target, one with a video source and one with a system source, so
    // a draw on either path would show in the checks below.
    DDColorChangeBlt(target, 0, 0, 4, 4, sprite, 0, 0, 0, palette, nullptr, 31, 0);
    DDColorChangeBlt(target, 0, 0, 4, 4, picture, 0, 0, 0, palette, nullptr, 31, 0);
    EXPECT_EQ(PixelAt(target, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(target, 3, 0), 0xFF000000u);
}

TEST_F(FxBlitTest, ChangeColorTintsTheWholeTargetUnderDirect3D)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSURFACEDATA* screen = Surface(8, 6, 0, DTMEMORYTYPE_VIDEO_RT);
    DDSURFACEDATA* white = Surface(8, 6, 0, DTMEMORYTYPE_VIDEO_RT);
    Paint(screen, [](int32_t, int32_t) { return 0xFF000000u; });
    Paint(white, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    // Fully opaque red tint over black, the rectangle arguments ignored.
    EXPECT_EQ(DDChangeColorEx(screen, 5, 5, 1, 1, white, 0, 255, 0, 0), 1);
    EXPECT_EQ(PixelAt(screen, 0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(screen, 7, 5) & 0xFFFFFF, 0xFF0000u);
    // 255 is invisible.
    Paint(screen, [](int32_t, int32_t) { return 0xFF000000u; });
    DDChangeColorEx(screen, 0, 0, 8, 6, white, 255, 255, 0, 0);
    EXPECT_EQ(PixelAt(screen, 3, 3) & 0xFFFFFF, 0u);
    // As the game calls it: the back buffer tinted by itself, half strength blue.
    Paint(&BackBuffer, [](int32_t, int32_t) { return 0xFF000000u; });
    // With 128 the tint's weight is 255 - 128 = 127, so blue comes out near 127. The buffer is
    // black, so the blue must come from the arguments and not from the source's pixels.
    EXPECT_EQ(DDChangeColor(&BackBuffer, 0, 0, 640, 480, 128, 0, 0, 255), 1);
    EXPECT_NEAR(static_cast<double>(PixelAt(&BackBuffer, 0, 0) & 0xFF), 127.0, 1.0);
    EXPECT_NEAR(static_cast<double>(PixelAt(&BackBuffer, 639, 479) & 0xFF), 127.0, 1.0);
    // Red and green have to stay at zero, which shows that only the tint's own channel was added.
    EXPECT_EQ(PixelAt(&BackBuffer, 320, 240) & 0xFFFF00, 0u);
}

TEST_F(FxBlitTest, ChangeColorIsNotAvailableUnderDirectDraw)
{
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    DDSURFACEDATA* screen = Surface(4, 4, 0, 0);
    Paint(screen, [](int32_t, int32_t) { return 0x00123456u; });
    // The call returns 1 although it draws nothing, so the log entry is the only sign that it was
    // refused. Alpha 0 would be the full tint under Direct3D, so a tint that was applied could not
    // be missed in the pixel check.
    EXPECT_EQ(DDChangeColor(screen, 0, 0, 4, 4, 0, 255, 0, 0), 1);
    EXPECT_EQ(PixelAt(screen, 2, 2), 0x00123456u);
    EXPECT_NE(ECLog().find("DDraw\x82\xC5\x82\xCD DDChangeColor(DDSURFACEDATA *lpDstSD,int x,int y,int nWidth,"
                           "int nHeight,int nAlpha,BYTE bRed,BYTE bGreen,BYTE bBlue) \x82\xCD\x96\xA2\x91\xCE\x89\x9E"),
              std::string::npos);
}

TEST_F(FxBlitTest, DirectDrawAlphaIgnoresTheAlphaValue)
{
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    // Makes 0x00FF00FF the colour key, the value that the sprite holds in column 0.
    DDSetTransmit(255, 0, 255);
    DDSURFACEDATA* a = Surface(4, 4, 0, 0);
    DDSURFACEDATA* b = Surface(4, 4, 0, 0);
    DDSURFACEDATA* sprite = Surface(4, 4, 1, 0);
    Paint(sprite, [](int32_t x, int32_t) { return x == 0 ? 0x00FF00FFu : 0x00204060u; });
    for (DDSURFACEDATA* sd : {a, b})
        Paint(sd, [](int32_t, int32_t) { return 0x00000000u; });
    // The same sprite goes onto two equally black targets with alpha 0 and 200; identical results
    // show that the value plays no part.
    EXPECT_TRUE(DDAlphaBlt(a, 0, 0, 4, 4, sprite, 0, 0, 1, nullptr, 0));
    EXPECT_TRUE(DDAlphaBlt(b, 0, 0, 4, 4, sprite, 0, 0, 1, nullptr, 200));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(a, x, y), PixelAt(b, x, y));
    EXPECT_EQ(PixelAt(a, 0, 0), 0u);          // the key is left out
    EXPECT_EQ(PixelAt(a, 1, 0), 0x00102030u); // half and half
}

TEST_F(FxBlitTest, RotationAtAngleZeroPlacesTheRectangleInBothModes)
{
    // One layer is started per mode inside the loop, so each pass also has to take its own down
    // again.
    for (DrawMode mode : {DrawMode::D3DWindow, DrawMode::DDWindow}) {
        ASSERT_TRUE(Start(mode, 32));
        DDSURFACEDATA* target = Surface(16, 16, 0, DTMEMORYTYPE_VIDEO_RT);
        DDSURFACEDATA* picture = Surface(8, 8, 0, DTMEMORYTYPE_VIDEO_RT);
        Paint(target, [](int32_t, int32_t) { return 0xFF000000u; });
        // Each pixel gets its own number, x * 16 + y + 1, from 1 to 120 on this 8 x 8 picture. It
        // is never 0, so even the first pixel differs from the black target.
        Paint(picture, [](int32_t x, int32_t y) { return 0xFF000000u | static_cast<uint32_t>(x * 16 + y + 1); });
        // The 4 x 4 rectangle from (2, 2) turned about its centre onto (8, 8).
        DDRotBlt(target, 8, 8, 4, 4, 2, 2, 0, picture, 2, 2, 0);
        for (int32_t y = 4; y < 12; ++y) {
            for (int32_t x = 4; x < 12; ++x) {
                const bool inside = x >= 6 && x < 10 && y >= 6 && y < 10;
                // Source (2, 2) is expected at target (6, 6), because the centre (2, 2) inside the
                // rectangle sits on (8, 8). The offset is thus 4, and the pixel at (6, 6) reads 2
                // * 16 + 2 + 1 = 35.
                const uint32_t want =
                    inside ? 0xFF000000u | static_cast<uint32_t>((x - 4) * 16 + (y - 4) + 1) : 0xFF000000u;
                // The top byte is forced on before comparing, so the two modes may differ in it
                // without failing the test.
                EXPECT_EQ(PixelAt(target, x, y) | 0xFF000000u, want) << ModeName(mode) << " at " << x << "," << y;
            }
        }
        // The surfaces go first, then the layer, then its globals, so that the next Start finds
        // nothing left over. Clearing the vector also leaves nothing for TearDown to release a
        // second time.
        for (auto& sd : surfaces)
            DDReleaseSurface(sd.get());
        surfaces.clear();
        DDUnInit();
        ResetLayerGlobals();
    }
}

TEST_F(FxBlitTest, RotationQuadFollowsTheDrawState)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSURFACEDATA* target = Surface(16, 16, 0, DTMEMORYTYPE_VIDEO_RT);
    DDSURFACEDATA* picture = Surface(4, 4, 0, DTMEMORYTYPE_VIDEO_RT);
    Paint(target, [](int32_t, int32_t) { return 0xFF000000u; });
    Paint(picture, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    // The diffuse colour stays set until it is reset and multiplies the white texture, so the quad
    // comes out pure green. It is reset right after the draw to keep later quads untinted.
    DDSetDiffuse(0xFF00FF00u);
    DDRotBlt(target, 8, 8, 4, 4, 2, 2, 90, picture, 0, 0, 0);
    DDResetDiffuse();
    EXPECT_EQ(PixelAt(target, 8, 8) & 0xFFFFFF, 0x00FF00u);
    // A quarter turn of a square about its centre covers the same square.
    EXPECT_EQ(PixelAt(target, 6, 6) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(PixelAt(target, 9, 9) & 0xFFFFFF, 0x00FF00u);
    // The square covers columns 6 to 9, so 10 and 5 are its nearest outside neighbours and catch a
    // quad that is shifted or too large by one pixel.
    EXPECT_EQ(PixelAt(target, 10, 8) & 0xFFFFFF, 0u);
    EXPECT_EQ(PixelAt(target, 5, 8) & 0xFFFFFF, 0u);
}

TEST_F(FxBlitTest, LensAndMosaicReadTheLockedSurfaces)
{
    ASSERT_TRUE(Start(DrawMode::DDWindow, 16));
    DDSURFACEDATA* target = Surface(16, 16, 0, 0);
    DDSURFACEDATA* picture = Surface(16, 16, 0, 0);
    // Each pixel encodes its position, at most 15 << 6 | 15 = 975, so no picture pixel equals the
    // 0xFFFF used for the background and the key.
    Paint(picture, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x << 6 | y); });
    Paint(target, [](int32_t, int32_t) { return 0xFFFFu; });
    dwColorKey = 0xFFFFu;
    EXPECT_TRUE(DDLensBlt(target, 8, 8, 3, 3, picture, 4, 5, 0, 0));
    // The lens centre (8, 8) shows the source centre (4, 5), which is 4 << 6 | 5 = 261. Column 12
    // lies four pixels from the centre, outside a lens of 3.
    EXPECT_EQ(PixelAt(target, 8, 8), static_cast<uint32_t>(4 << 6 | 5));
    EXPECT_EQ(PixelAt(target, 12, 8), 0xFFFFu);
    // 5-6-5 channels 0 and 8 (red, blue) or 16 (green) scale to 0 and 65 or 64; their
    // average 32 scales back to 3 and 7.
    Paint(picture, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 8 << 11 | x * 16 << 5 | y * 8); });
    // Only the top left 2 x 2 pixels of the picture are averaged. Further out, from x or y = 4,
    // the values no longer fit their channels, which does not matter here.
    EXPECT_TRUE(DDMosaicBlt(target, 0, 0, 2, 2, 2, picture, 0, 0, 0));
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(PixelAt(target, i & 1, i >> 1), static_cast<uint32_t>(3 << 11 | 7 << 5 | 3));
    EXPECT_EQ(PixelAt(target, 2, 0), 0xFFFFu);
}

TEST_F(FxBlitTest, BlurRefusesEightBits)
{
    ASSERT_TRUE(Start(DrawMode::DDWindow, 8));
    DDSURFACEDATA* screen = Surface(4, 4, 0, 0);
    DDSURFACEDATA* picture = Surface(4, 4, 0, 0);
    Paint(picture, [](int32_t x, int32_t) { return static_cast<uint32_t>(x * 10); });
    Paint(screen, [](int32_t, int32_t) { return 3u; });
    // The refusal still returns true, so the test looks at the pixel, which would no longer be 3
    // if the picture had been drawn, and at the log.
    EXPECT_TRUE(DDBlurBlt(screen, 0, 0, 4, 4, 1, 1, picture, 0, 0, 0));
    EXPECT_EQ(PixelAt(screen, 1, 0), 3u);
    EXPECT_NE(ECLog().find("8\x83\x72\x83\x62\x83\x67\x82\xDA\x82\xA9\x82\xB5\x82\xCD\x95\x73\x89\xC2\x94\x5C\x81\x49"),
              std::string::npos);
}

TEST_F(FxBlitTest, BlurOfOneSurfaceReadsItsOwnOutput)
{
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    DDSURFACEDATA* screen = Surface(3, 1, 0, 0);
    Paint(screen, [](int32_t x, int32_t) { return static_cast<uint32_t>(x == 0 ? 90 : 0); });
    // Source and target are the same surface, and each pixel is mixed with its left neighbour as
    // already written. Pixel 1 becomes (90 + 0) / 2 = 45, and pixel 2 then uses that 45. Reading
    // from an untouched copy would leave pixel 2 at 0, so the order from left to right is part of
    // the result.
    EXPECT_TRUE(DDBlurBlt(screen, 0, 0, 3, 1, 1, 1, screen, 0, 0, 0));
    EXPECT_EQ(PixelAt(screen, 1, 0) & 0xFF, 45u);
    EXPECT_EQ(PixelAt(screen, 2, 0) & 0xFF, 22u); // (45 + 0) / 2
}

} // namespace
