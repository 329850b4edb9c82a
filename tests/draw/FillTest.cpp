/*
 * Exercises the drawing layer's fills, transparent colour and palette loading under both
 * DirectDraw and Direct3D, and compares the results with exact pixel and key values. A typical
 * test starts a mode with Start, writes the GamePalette entries it needs, makes a surface, calls
 * the layer and reads pixels back. The layer keeps its state in globals, so a test that goes
 * through several modes calls DDUnInit, then ResetLayerGlobals, before the next Start. After
 * Start, a non-null lpDTCon marks a Direct3D mode, and the expectations branch on it.
 */
#include "DrawTestSupport.h"

#include <gtest/gtest.h>

namespace {

using FillTest = DrawTest;

TEST_F(FillTest, APaletteNumberBecomesThePixelOfEachModeAndDepth)
{
    struct Case {
        DrawMode mode;
        int32_t bpp;
        int32_t d3dMemory;  // 0 render target (quad), 1 system memory (pixel writes)
        PALETTEENTRY entry;
        uint32_t pixel;  // raw pixel of the surface
    };
    // Red 200 tells the two 16-bit Direct3D rows apart: 25 is 200 >> 3, while 24 is 200 * 31 / 255
    // rounded down. Green 100 and blue 50 give 12 and 6 either way. In the DDFull 16 row the
    // components are packed unscaled: 31 << 11 | 63 << 5 | 1 is 0xFFE1. At 8 bits the pixel is the
    // palette number itself, whatever the entry holds.
    const Case cases[] = {
        {DrawMode::DDFull, 8, 0, {1, 2, 3, 0}, 9},
        {DrawMode::DDFull, 16, 0, {31, 63, 1, 0}, 0xFFE1},  // 16-bit entries hold component values
        {DrawMode::DDWindow, 32, 0, {200, 100, 50, 0}, 0xFFC86432},
        {DrawMode::D3DWindow, 32, 0, {200, 100, 50, 0}, 0xFFC86432},
        {DrawMode::D3DWindow, 32, 1, {200, 100, 50, 0}, 0xFFC86432},
        {DrawMode::D3DWindow, 16, 0, {200, 100, 50, 0}, 0x8000 | 25 << 10 | 12 << 5 | 6},
        {DrawMode::D3DFull, 16, 1, {200, 100, 50, 0}, 0x8000 | 24 << 10 | 12 << 5 | 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ModeName(c.mode)) + " " + std::to_string(c.bpp) + " " + std::to_string(c.d3dMemory));
        ResetLayerGlobals();
        ASSERT_TRUE(Start(c.mode, c.bpp));
        GamePalette[9] = c.entry;
        DDSURFACEDATA sd;
        ASSERT_TRUE(DDCreateSurface(&sd, 8, 4, 0, 0, c.d3dMemory, nullptr, 0));
        DDFillRect(&sd, 2, 1, 3, 2, 9);
        uint32_t expected = c.pixel;
        if (!lpDTCon && c.bpp == 32)
            expected &= 0xFFFFFF;  // X8R8G8B8 surfaces of DirectDraw take the value as given
        // For 32-bit DirectDraw the top byte is dropped on both sides, as X8R8G8B8 gives it no
        // meaning. Under Direct3D it is alpha and has to match too.
        EXPECT_EQ(RawPixel(sd, 2, 1) & (c.bpp == 32 && !lpDTCon ? 0xFFFFFFu : 0xFFFFFFFFu), expected);
        EXPECT_EQ(RawPixel(sd, 4, 2) & (c.bpp == 32 && !lpDTCon ? 0xFFFFFFu : 0xFFFFFFFFu), expected);
        // The fill covers x 2 to 4 and y 1 to 2, so these points lie just outside its left, right,
        // top and bottom edges. They must still hold the zero of a new surface.
        for (auto [x, y] : {std::pair{1, 1}, {5, 1}, {2, 0}, {2, 3}})
            EXPECT_EQ(RawPixel(sd, x, y) & 0xFFFFFFu, 0u) << x << "," << y;
        DDReleaseSurface(&sd);
        DDUnInit();
    }
}

TEST_F(FillTest, NumberZeroUnderDirect3DEmptiesAKeyedTextureAndLeavesTheBackBuffer)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    GamePalette[4] = PALETTEENTRY{10, 20, 30, 0};
    DDSURFACEDATA keyed;
    ASSERT_TRUE(DDCreateSurface(&keyed, 4, 4, 1, 0, 0, nullptr, 0));
    DDFillSurface(&keyed, 4);
    DDFillSurface(&BackBuffer, 4);
    ASSERT_EQ(Pixel(keyed, 1, 1), 0xFF0A141Eu);
    // Only columns 0 and 1 are emptied. Column 2 keeps its colour, which also sets up the fill
    // with number 300 below.
    DDFillRect(&keyed, 0, 0, 2, 4, 0);
    DDFillRect(&BackBuffer, 0, 0, 2, 4, 0);
    EXPECT_EQ(Pixel(keyed, 1, 1), 0u);  // transparent black
    EXPECT_EQ(Pixel(keyed, 2, 1), 0xFF0A141Eu);
    // The same fill on the back buffer changes nothing, so entry 4 still shows.
    EXPECT_EQ(Pixel(BackBuffer, 1, 1), 0xFF0A141Eu);
    // A number above 255 is reported and taken as 0.
    DDFillRect(&keyed, 2, 0, 2, 4, 300);
    // This pixel held 0xFF0A141E until now, so a zero shows that number 300 really filled as 0 and
    // was not just skipped after the report.
    EXPECT_EQ(Pixel(keyed, 2, 1), 0u);
    EXPECT_NE(ECLog().find("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = 300"), std::string::npos);
    DDReleaseSurface(&keyed);
}

TEST_F(FillTest, NumberZeroUnderDirectDrawIsIndexZeroOrBlack)
{
    for (int32_t bpp : {8, 32}) {
        ResetLayerGlobals();
        ASSERT_TRUE(Start(DrawMode::DDFull, bpp));
        GamePalette[0] = PALETTEENTRY{50, 60, 70, 0};
        GamePalette[3] = PALETTEENTRY{1, 1, 1, 0};
        DDSURFACEDATA sd;
        ASSERT_TRUE(DDCreateSurface(&sd, 4, 4, 0, 1, 0, nullptr, 0));
        // Entry 3 goes down first so that a fill with number 0 that did nothing would be noticed.
        DDFillSurface(&sd, 3);
        DDFillRect(&sd, 0, 0, 4, 4, 0);
        // At 8 bits the raw pixel is index 0; at 32 bits it is (50, 60, 70), which is 0x32, 0x3C,
        // 0x46.
        EXPECT_EQ(RawPixel(sd, 2, 2), bpp == 8 ? 0u : 0x323C46u) << bpp;  // the colour of entry 0
        DDReleaseSurface(&sd);
        DDUnInit();
    }
}

TEST_F(FillTest, FillsAreCutToTheSurface)
{
    for (DrawMode mode : {DrawMode::D3DWindow, DrawMode::DDWindow}) {
        SCOPED_TRACE(ModeName(mode));
        ResetLayerGlobals();
        ASSERT_TRUE(Start(mode, 32));
        GamePalette[1] = PALETTEENTRY{255, 255, 255, 0};
        DDSURFACEDATA sd;
        ASSERT_TRUE(DDCreateSurface(&sd, 16, 4, 0, 0, 0, nullptr, 0));
        // The right edge stays at -10 + 20 = 10, so columns 0 to 9 are painted. Moving x to 0
        // without shortening the width would paint column 10 as well.
        DDFillRect(&sd, -10, 0, 20, 2, 1);
        EXPECT_EQ(Pixel(sd, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(Pixel(sd, 9, 1) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(Pixel(sd, 10, 0) & 0xFFFFFF, 0u);
        // Past both edges at once: the whole width.
        DDFillRect(&sd, -5, 2, 100, 2, 1);
        EXPECT_EQ(Pixel(sd, 15, 3) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(Pixel(sd, 0, 2) & 0xFFFFFF, 0xFFFFFFu);
        DDReleaseSurface(&sd);
        DDUnInit();
    }
}

TEST_F(FillTest, TheFillBatchDrawsOnlyAtTheFlush)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    GamePalette[2] = PALETTEENTRY{0, 0, 255, 0};
    DDSURFACEDATA a, b;
    ASSERT_TRUE(DDCreateSurface(&a, 8, 8, 0, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&b, 8, 8, 0, 0, 0, nullptr, 0));
    DDBeginFillBatch();
    EXPECT_TRUE(IsFillBatchOpen());
    // One batch takes fills for two surfaces, so the flush has to draw each on its own target.
    DDFillRect(&a, 0, 0, 2, 2, 2);
    DDFillRect(&a, 4, 4, 2, 2, 2);
    DDFillRectColor(&b, 1, 1, 1, 1, 0x80FF0000);  // half-transparent red over black
    // Nothing may reach the surface while the batch is open.
    EXPECT_EQ(Pixel(a, 0, 0), 0u);
    DDFlushFillBatch();
    EXPECT_FALSE(IsFillBatchOpen());
    EXPECT_EQ(Pixel(a, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(Pixel(a, 5, 5), 0xFF0000FFu);
    // (3, 3) lies between the two rectangles, which must not be merged into one that encloses
    // both.
    EXPECT_EQ(Pixel(a, 3, 3), 0u);
    // Alpha 0x80 over black leaves 255 * 128 / 255 = 128, or 0x80, of red: the colour is blended,
    // not copied.
    EXPECT_EQ(Pixel(b, 1, 1) & 0xFFFFFF, 0x800000u);
    DDReleaseSurface(&a);
    DDReleaseSurface(&b);
}

TEST_F(FillTest, TheTransparentColourBecomesEachModesValues)
{
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    DDSetTransmit(10, 20, 30);
    EXPECT_EQ(dwColorKey, 0x000A141Eu);
    EXPECT_EQ(lpDDCon->rgbTransmit.rgbtRed, 10);
    EXPECT_EQ(lpDDCon->rgbTransmit.rgbtBlue, 30);
    DDUnInit();

    ResetLayerGlobals();
    ASSERT_TRUE(Start(DrawMode::DDFull, 16));
    DDSetTransmit(255, 128, 8);
    // Components are scaled to the field width and rounded down: 128 * 63 / 255 gives 31 for
    // green, and 8 * 31 / 255 gives 0 for blue.
    EXPECT_EQ(dwColorKey, (31u << 11) | (31u << 5) | 0u);
    DDUnInit();

    ResetLayerGlobals();
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    // A marker value: the 32-bit Direct3D mode must overwrite it with 0, while the 16-bit one
    // further down must leave it at 7.
    dwColorKey = 7;
    DDSetTransmit(10, 20, 30);
    EXPECT_EQ(lpDTCon->dwTransmit_32, 0xFF0A141Eu);
    EXPECT_EQ(lpDTCon->dwClear_32, 0u);
    EXPECT_EQ(dwColorKey, 0u);
    DDUnInit();

    ResetLayerGlobals();
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 16));
    dwColorKey = 7;
    DDSetTransmit(10, 20, 30);  // component values of the texture format
    EXPECT_EQ(lpDTCon->wTransmit_16, 0x8000 | 10 << 10 | 20 << 5 | 30);
    EXPECT_EQ(dwColorKey, 7u);
}

TEST_F(FillTest, SixteenBitPaletteColoursAreMaskedAndThePixelFormatIsStable)
{
    ASSERT_TRUE(Start(DrawMode::DDFull, 16));
    // Masking keeps only the low bits, so 128 & 31 and 128 & 63 are both 0 and mid-grey turns
    // black. 255 keeps every bit of each field and stays white.
    EXPECT_EQ(DDPalToRGB16(PALETTEENTRY{128, 128, 128, 0}), 0);
    EXPECT_EQ(DDPalToRGB16(PALETTEENTRY{255, 255, 255, 0}), 0xFFFF);
    PIXELFORMATSHIFTS first, second;
    DDGetPixelFormat(&first);
    // Asking a second time must give the same shifts. The green mask is expected already moved
    // down to bit 0, six bits wide, hence 63.
    DDGetPixelFormat(&second);
    EXPECT_EQ(first.nRedShift, 11);
    EXPECT_EQ(second.nRedShift, first.nRedShift);
    EXPECT_EQ(second.nGreenShift, first.nGreenShift);
    EXPECT_EQ(second.dwGreenMask, 63u);
}

TEST_F(FillTest, SetTransTakesTheTopLeftPixelOfTheFile)
{
    // An 8-bit picture whose top-left pixel is index 5, colour (10, 20, 30); entry 0 is (1, 2, 3).
    std::vector<uint8_t> indices(16, 1);
    indices[0] = 5;
    WriteFile("pal.bmp", MakeBmp8(4, 4, indices, {0x010203, 0xFFFFFF, 0, 0, 0, 0x0A141E}));
    struct Case {
        DrawMode mode;
        int32_t bpp;
    };
    for (Case c : {Case{DrawMode::DDFull, 8}, Case{DrawMode::DDWindow, 32}, Case{DrawMode::D3DWindow, 32},
                   Case{DrawMode::D3DWindow, 16}}) {
        SCOPED_TRACE(std::string(ModeName(c.mode)) + std::to_string(c.bpp));
        ResetLayerGlobals();
        ASSERT_TRUE(Start(c.mode, c.bpp));
        ASSERT_TRUE(SetTrans("pal.bmp"));
        // With an 8-bit surface the key is the pixel's index, not its colour.
        if (!lpDTCon && c.bpp == 8)
            EXPECT_EQ(dwColorKey, 5u);
        if (!lpDTCon && c.bpp == 32) {
            EXPECT_EQ(dwColorKey, 0x0A141Eu);
            EXPECT_EQ(lpDDCon->rgbTransmit.rgbtGreen, 20);
        }
        if (lpDTCon && c.bpp == 32)
            EXPECT_EQ(lpDTCon->dwTransmit_32, 0xFF0A141Eu);
        // Here the key comes from entry 0 of the file's colour table, not from the top-left pixel.
        // Its components (1, 2, 3) go in unscaled below the alpha bit, giving 0x8443.
        if (lpDTCon && c.bpp == 16) {
            EXPECT_EQ(dwColorKey, 0x8000u | 1 << 10 | 2 << 5 | 3);
            EXPECT_EQ(lpDTCon->rgbKey_16.rgbtRed, 1);
            EXPECT_EQ(lpDTCon->rgbKey_16.rgbtBlue, 3);
            EXPECT_EQ(lpDTCon->wTransmit_16, 0x8000 | 1 << 10 | 2 << 5 | 3);
        }
        DDUnInit();
    }
    ResetLayerGlobals();
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    EXPECT_FALSE(SetTrans("missing.bmp"));
    // The message is matched as Shift-JIS bytes; the plain s is the second byte, 0x73, of the
    // character that \x94 begins.
    EXPECT_NE(ECLog().find("missing.bmp \x8D\xEC\x90\xAC\x8E\xB8\x94s\x81I"), std::string::npos);  // 作成失敗！
}

TEST_F(FillTest, ThePaletteIsReadFromTheColourTableOrFromThePicture)
{
    std::vector<uint32_t> colors(256);
    for (uint32_t i = 0; i < 256; ++i)
        colors[i] = i << 16 | (255 - i) << 8 | 7;
    // Its picture shows the same colours as a 16 x 16 block below eight rows.
    std::vector<uint8_t> block(16 * 24, 0);
    // Entry 37, for example, lands at column 5 of row 8 + 2 = 10.
    for (uint32_t i = 0; i < 256; ++i)
        block[(8 + i / 16) * 16 + i % 16] = static_cast<uint8_t>(i);
    WriteFile("plt8.bmp", MakeBmp8(16, 24, block, colors));
    // A full-colour palette picture: entry i is the pixel at (i % 16, 8 + i / 16).
    std::vector<uint32_t> pixels(16 * 24, 0);
    for (uint32_t i = 0; i < 256; ++i)
        pixels[(8 + i / 16) * 16 + i % 16] = i << 16 | 3 << 8 | (255 - i);
    WriteFile("plt24.bmp", MakeBmp24(16, 24, pixels));

    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    PALETTEENTRY pal[256];
    ASSERT_TRUE(DDLoadPaletteFromFile(pal, "plt8.bmp", 0));
    EXPECT_EQ(pal[200].peRed, 200);
    EXPECT_EQ(pal[200].peGreen, 55);
    EXPECT_EQ(pal[200].peFlags, 0xFF);
    DDUnInit();

    ResetLayerGlobals();
    ASSERT_TRUE(Start(DrawMode::DDFull, 8));
    ASSERT_TRUE(DDLoadPaletteFromFile(pal, "plt8.bmp", 0));
    // Windows keeps the first and last ten entries of a 256-colour palette for its static colours.
    // Index 5 is among them and 100 is not, so their flags differ.
    EXPECT_EQ(pal[5].peFlags, PC_EXPLICIT);
    EXPECT_EQ(pal[100].peFlags, PC_RESERVED);
    PALETTEENTRY shown;
    // Reads the colour back from the DirectDraw palette, as the load must set that as well as fill
    // the caller's array.
    lpDDPalette->GetEntries(0, 100, 1, &shown);
    EXPECT_EQ(shown.peRed, 100);
    DDUnInit();

    ResetLayerGlobals();
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    ASSERT_TRUE(DDLoadPaletteFromFile(pal, "plt24.bmp", 0));
    EXPECT_EQ(pal[37].peRed, 37);
    EXPECT_EQ(pal[37].peGreen, 3);
    EXPECT_EQ(pal[37].peBlue, 218);
    EXPECT_FALSE(DDLoadPaletteFromFile(pal, "none.bmp", 0));
}

TEST_F(FillTest, ASurfaceGetsThePaletteIndexOfEachPixel)
{
    std::vector<uint32_t> pixels = {0x102030, 0x405060, 0x102030, 0x999999};
    WriteFile("pic.bmp", MakeBmp24(2, 2, pixels));
    for (DrawMode mode : {DrawMode::DDWindow, DrawMode::D3DWindow}) {
        SCOPED_TRACE(ModeName(mode));
        ResetLayerGlobals();
        ASSERT_TRUE(Start(mode, 32));
        GamePalette[3] = PALETTEENTRY{0x40, 0x50, 0x60, 0};
        GamePalette[7] = PALETTEENTRY{0x10, 0x20, 0x30, 0};
        GamePalette[9] = PALETTEENTRY{0x10, 0x20, 0x30, 0};  // a later duplicate never wins
        DDSURFACEDATA sd;
        // Success is 0 here, whereas DDCreateSurface is tested for a true result.
        ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "pic.bmp", 0, 32, 1, 0, nullptr, GamePalette, 0, 0, 0), 0u);
        const uint8_t* map = lpDTCon ? sd.lpDT->lpPalData : sd.lpDDPart->lpPalData;
        ASSERT_NE(map, nullptr);
        // The index map's rows are as long as the texture under Direct3D, which can be wider than
        // the picture, so the second row starts at map[pitch] and not at map[2].
        int32_t pitch = lpDTCon ? sd.nTexWidth : sd.nWidth;
        EXPECT_EQ(map[0], 7);
        EXPECT_EQ(map[1], 3);
        EXPECT_EQ(map[static_cast<size_t>(pitch)], 7);
        DDReleaseSurface(&sd);
        DDUnInit();
    }
}

}  // namespace
