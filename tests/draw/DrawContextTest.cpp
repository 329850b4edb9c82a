/*
 * Starts, uses and releases the drawing layer on a headless display and compares the layer's
 * global state, its logs and the shown pixels with what each mode must give. A start fills the
 * globals: lpDTCon is set for Direct3D and stays null for DirectDraw, which works through lpDD.
 * Drawing goes to BackBuffer, and a present step that differs by mode carries it to the display,
 * where FramePixel reads it. Tests that start the layer in a loop end each round with DDUnInit,
 * since the rounds share these globals. The display can also be told to refuse a setting or to be
 * lost.
 */
#include "DrawTestSupport.h"

#include <gtest/gtest.h>

namespace {

using DrawContextTest = DrawTest;

// Gives back one reference and clears the caller's own pointer, which is passed by reference. The
// pointer must not be null.
void ReleaseImage(cSoftImage*& image)
{
    image->Release();
    image = nullptr;
}

TEST_F(DrawContextTest, Direct3DRefusesDepthsOtherThan16And32AndDirectDrawTakesOver)
{
    for (int32_t bpp : {8, 24}) {
        SCOPED_TRACE(bpp);
        EXPECT_FALSE(Start(DrawMode::D3DWindow, bpp));
        EXPECT_NE(lpDTCon, nullptr);  // kept until the release
        DDUnInit();
        EXPECT_EQ(lpDTCon, nullptr);
        EXPECT_EQ(lpD3D, nullptr);
        EXPECT_EQ(hDDWnd, nullptr);  // the window is not reached through a released start
        // The same depth is tried again with DirectDraw, which shows that the refused start left
        // nothing behind that blocks the next.
        EXPECT_TRUE(Start(DrawMode::DDWindow, bpp));
        EXPECT_EQ(lpDTCon, nullptr);
        EXPECT_NE(lpDD, nullptr);
        DDUnInit();
    }
}

TEST_F(DrawContextTest, EachModeStartsWithItsFormatsAndSurfaces)
{
    // With DirectDraw just back is compared, not texture. Under Direct3D surface must follow the
    // texture format: full screen at 16 bits has a 5:6:5 back buffer, yet red sits at shift 10 as
    // in A1R5G5B5. Under DirectDraw it follows the back buffer, with red at shift 11 and a 6-bit
    // green mask of 63.
    struct Case {
        DrawMode mode;
        int32_t bpp;
        D3DFORMAT back;
        D3DFORMAT texture;
        PIXELFORMATSHIFTS surface;
    };
    const Case cases[] = {
        {DrawMode::D3DWindow, 16, D3DFMT_A1R5G5B5, D3DFMT_A1R5G5B5, {10, 5, 0, 15, 31, 31, 31, 1}},
        {DrawMode::D3DFull, 16, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5, {10, 5, 0, 15, 31, 31, 31, 1}},
        {DrawMode::D3DFull, 32, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, {16, 8, 0, 24, 255, 255, 255, 255}},
        {DrawMode::DDFull, 16, D3DFMT_R5G6B5, D3DFMT_UNKNOWN, {11, 5, 0, 0, 31, 63, 31, 0}},
        {DrawMode::DDWindow, 32, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, {16, 8, 0, 0, 255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.mode));
        ResetLayerGlobals();
        ASSERT_TRUE(Start(c.mode, c.bpp));
        EXPECT_EQ(bDDInitialized, 1);
        EXPECT_EQ(GetDisplayState().active, 1);
        EXPECT_EQ(GetDisplayState().window, nullptr);  // the headless display has no owner widget for boxes
        EXPECT_EQ(GetDisplayState().windowed, c.mode == DrawMode::D3DWindow || c.mode == DrawMode::DDWindow);
        EXPECT_EQ(pfSurface.nRedShift, c.surface.nRedShift);
        EXPECT_EQ(pfSurface.nGreenShift, c.surface.nGreenShift);
        EXPECT_EQ(pfSurface.dwGreenMask, c.surface.dwGreenMask);
        EXPECT_EQ(pfSurface.nAlphaShift, c.surface.nAlphaShift);
        EXPECT_EQ(pfSurface.dwAlphaMask, c.surface.dwAlphaMask);
        if (lpDTCon) {
            EXPECT_EQ(lpDTCon->d3dfmtBackBuffer, c.back);
            EXPECT_EQ(lpDTCon->d3dfmtTexture, c.texture);
            EXPECT_EQ(BackBuffer.szSurfaceType, "BackBuffer");
            EXPECT_EQ(BackBuffer.lpDT->nNumber, 0);
            EXPECT_EQ(VirBackBuffer.szSurfaceType, "VirBackBuffer");
            EXPECT_EQ(WorkSD.szSurfaceType, "WorkSD");
            EXPECT_EQ(lpDTCon->nAlphaOp, D3DTOP_SELECTARG1);
            EXPECT_EQ(lpDTCon->lpRestTarget, &VirBackBuffer);
            EXPECT_EQ(lpDTCon->nSurfaceCount, 3);
        } else {
            EXPECT_EQ(BackBuffer.lpDDPart->lpSurface->Format(), c.back);
            EXPECT_EQ(FadeSD.nMemoryType, 1);
            EXPECT_EQ(PrimarySD.nWidth, 640);
        }
        DDUnInit();
    }
}

TEST_F(DrawContextTest, VerticalSyncChoosesThePresentationIntervalAndAsksFor60Hz)
{
    for (DrawMode mode : {DrawMode::D3DWindow, DrawMode::D3DFull})
        for (int32_t vsync : {0, 1}) {
            SCOPED_TRACE(ModeName(mode));
            ResetLayerGlobals();
            ASSERT_TRUE(DDInit(1, &display, 640, 480, 32, vsync, mode == DrawMode::D3DWindow, 1, 60, vsync, nullptr,
                               nullptr, 0));
            EXPECT_EQ(lpDTCon->d3dpp.PresentationInterval,
                      vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE);
            // Direct3D 9 takes a refresh rate for full screen only and wants 0 for a window, so a
            // window has to ask the display itself for 60 Hz.
            EXPECT_EQ(lpDTCon->d3dpp.FullScreen_RefreshRateInHz, mode == DrawMode::D3DWindow ? 0u : 60u);
            DDUnInit();
        }
    EXPECT_EQ(display.RefreshRate(), 60);  // the window with vertical sync asked for it
}

TEST_F(DrawContextTest, ADisplayRefusing60HzKeepsItsRateAndStartsAnyway)
{
    display.RefuseRefreshRate(60);
    EXPECT_TRUE(DDInit(1, &display, 640, 480, 32, 1, 1, 1, 60, 1, nullptr, nullptr, 0));
    // The refused rate is not stored, so the value is still 0, and the start succeeds all the
    // same.
    EXPECT_EQ(display.RefreshRate(), 0);
    DDUnInit();
    // DirectDraw full screen asks for 60 Hz and falls back to the default rate.
    ResetLayerGlobals();
    EXPECT_TRUE(DDInit(0, &display, 640, 480, 32, 0, 0, 1, 60, 1, nullptr, nullptr, 0));
}

TEST_F(DrawContextTest, AFailedRefreshChangeIsLoggedAndStartUpGoesOn)
{
    display.SetRefreshChangeFails(true);
    EXPECT_TRUE(DDInit(1, &display, 640, 480, 32, 1, 1, 1, 60, 1, nullptr, nullptr, 0));
    // The failure code is -1, which reads ffffffff when written as 32-bit hexadecimal.
    EXPECT_NE(ReportLog().find("ChangeDisplaySettings Err = ffffffff"), std::string::npos);
}

TEST_F(DrawContextTest, TheDirect3DLevelDecidesBeforeAnyObjectIsMade)
{
    display.SetDirectXVersion(8);
    EXPECT_FALSE(Start(DrawMode::D3DWindow, 32));
    // The version is checked first, so unlike a refused depth this leaves no lpDTCon waiting for
    // the release.
    EXPECT_EQ(lpD3D, nullptr);
    EXPECT_EQ(lpDTCon, nullptr);
    // "ビデオカードのドライバがDirectX9をサポートしていません！ 8"
    EXPECT_NE(ReportLog().find("DirectX9\x82\xF0\x83T\x83|\x81[\x83g\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1"
                               "\x81I 8"),
              std::string::npos);
    DDUnInit();
    display.SetDirectXVersion(99999);
    EXPECT_TRUE(Start(DrawMode::D3DWindow, 32));
    EXPECT_NE(ReportLog().find("Device HAL-HARD"), std::string::npos);
    EXPECT_NE(ReportLog().find("X8R8G8B8"), std::string::npos);
}

TEST_F(DrawContextTest, FailedDirectDrawStartsNameTheirCodeInTheCheckLog)
{
    display.RefuseBits(16);
    EXPECT_FALSE(Start(DrawMode::DDFull, 16));
    EXPECT_NE(ReportLog().find("SetDisplayMode Err"), std::string::npos);
    EXPECT_NE(ECLog().find("SETDISPLAYMODE_ERR"), std::string::npos);

    // The codes that pass are 0, 8, 9 and 13, with failing ones between them, so a single limit
    // cannot replace the decision for each code.
    const struct {
        uint32_t code;
        bool passes;
    } codes[] = {{0, true}, {1, false}, {7, false}, {8, true}, {9, true}, {10, false}, {12, false}, {13, true}};
    for (const auto& c : codes)
        EXPECT_EQ(DDCheckInitError(c.code), c.passes) << c.code;
}

TEST_F(DrawContextTest, ReleasingWithAReferenceLeftShowsTheLeakBox)
{
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    lpDD->AddRef();
    // The extra reference keeps the count above zero when the layer lets go. The pointer is copied
    // because DDUnInit works on the global; the last Release returns 0, which shows that this
    // reference was the only one left.
    cSoftDirectDraw* held = lpDD;
    DDUnInit();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "DirectDraw");
    EXPECT_EQ(boxes.Boxes()[0].text, "\x89\xF0\x95\xFA\x98R\x82\xEA\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7");
    EXPECT_EQ(held->Release(), 0);
}

TEST_F(DrawContextTest, ADirectDrawStartAfterAnEarlierStartReleasesItFirst)
{
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32, userSD, userParams, 2));
    ASSERT_TRUE(DDCreateSurface(&userSD[1], 8, 8, 0, 0, 0, nullptr, 0));
    // No DDUnInit comes between the starts. The second start has to release the first, user
    // surfaces included, before it stores its own window, because a release clears hDDWnd.
    ASSERT_TRUE(Start(DrawMode::DDFull, 32, userSD, userParams, 2));
    EXPECT_EQ(userSD[1].lpDDPart, nullptr);  // released with the first start
    EXPECT_EQ(hDDWnd, &display);             // the new start keeps its window
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(DrawContextTest, FramesReachTheHeadlessDisplayInEveryMode)
{
    for (DrawMode mode : {DrawMode::D3DWindow, DrawMode::D3DFull, DrawMode::DDFull, DrawMode::DDWindow}) {
        SCOPED_TRACE(ModeName(mode));
        ResetLayerGlobals();
        ASSERT_TRUE(Start(mode, 32));
        // DDFillRect takes a palette index, so the entry is set before the fill. 200, 100, 50 is
        // C8, 64, 32 in hexadecimal, the 0xC86432 expected below.
        GamePalette[5] = PALETTEENTRY{200, 100, 50, 0};
        DDFillRect(&BackBuffer, 10, 20, 30, 40, 5);
        // The way to the display depends on the mode: Direct3D presents its device, DirectDraw
        // full screen flips the back buffer to the primary surface first, and a DirectDraw window
        // copies it there with a blit.
        if (lpDTCon) {
            ASSERT_EQ(lpDevice->Present(), D3D_OK);
        } else if (mode == DrawMode::DDFull) {
            ASSERT_EQ(PrimarySD.lpDDPart->lpSurface->Flip(), DD_OK);
            ASSERT_EQ(lpDD->PresentPrimary(PrimarySD.lpDDPart->lpSurface), DD_OK);
        } else {
            DDBlt(&PrimarySD, 0, 0, 640, 480, &BackBuffer, 0, 0, kBltOpaque);
            ASSERT_EQ(lpDD->PresentPrimary(PrimarySD.lpDDPart->lpSurface), DD_OK);
        }
        EXPECT_EQ(display.FrameWidth(), 640);
        EXPECT_EQ(display.FramePixel(10, 20), 0xC86432u);
        // The rectangle starts at (10, 20) and is 30 x 40, so (39, 59) is its last pixel and the
        // next column and row must be empty.
        EXPECT_EQ(display.FramePixel(39, 59), 0xC86432u);
        EXPECT_EQ(display.FramePixel(40, 59), 0u);
        EXPECT_EQ(display.FramePixel(39, 60), 0u);
        DDUnInit();
    }
}

// Every pixel of a presented back buffer reaches the display as its colour, without the
// top byte, whatever the buffer's format and whatever that byte holds.
TEST_F(DrawContextTest, PresentShowsEveryBackBufferPixelAsItsColour)
{
    for (int32_t bpp : {32, 16}) {
        SCOPED_TRACE(bpp);
        ResetLayerGlobals();
        ASSERT_TRUE(Start(DrawMode::D3DWindow, bpp));
        cSoftImage* back = nullptr;
        ASSERT_EQ(lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        uint32_t seed = 12345;
        for (int32_t y = 0; y < back->Height(); ++y)
            for (int32_t x = 0; x < back->Width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                back->SetPixel(x, y, seed);
            }
        ASSERT_EQ(lpDevice->Present(), D3D_OK);
        ASSERT_EQ(display.FrameWidth(), back->Width());
        // Counted instead of tested one by one, so a broken conversion gives one failure and not
        // one for each pixel. The expected colour comes from GetARGB, since a 16-bit buffer cannot
        // hold the whole seed.
        int32_t wrong = 0;
        for (int32_t y = 0; y < back->Height(); ++y)
            for (int32_t x = 0; x < back->Width(); ++x)
                wrong += display.FramePixel(x, y) != (back->GetARGB(x, y) & 0xFFFFFFu) ? 1 : 0;
        EXPECT_EQ(wrong, 0);
        // GetBackBuffer hands out a reference of its own, which has to be given back before the
        // layer is released.
        ReleaseImage(back);
        DDUnInit();
    }
}

TEST_F(DrawContextTest, AnEightBitFrameIsShownThroughThePalette)
{
    ASSERT_TRUE(Start(DrawMode::DDFull, 8));
    PALETTEENTRY entry{1, 2, 3, 0};
    lpDDPalette->SetEntries(0, 7, 1, &entry);
    DDFillRect(&BackBuffer, 0, 0, 4, 4, 7);
    // The fill went to the back buffer, so a flip must bring it to the primary surface before that
    // is presented. The pixels hold index 7, and the display gets the colour of entry 7.
    PrimarySD.lpDDPart->lpSurface->Flip();
    ASSERT_EQ(lpDD->PresentPrimary(PrimarySD.lpDDPart->lpSurface), DD_OK);
    EXPECT_EQ(display.FramePixel(3, 3), 0x010203u);
}

TEST_F(DrawContextTest, ALostDisplayLosesTheDeviceUntilItIsResetWithoutDevicePoolTextures)
{
    ASSERT_TRUE(Start(DrawMode::D3DFull, 32));
    GamePalette[1] = PALETTEENTRY{255, 255, 255, 0};
    // The states follow Direct3D 9: while the display is lost both calls report D3DERR_DEVICELOST,
    // once it is back the device asks for a reset with D3DERR_DEVICENOTRESET, and it takes a
    // successful Reset to make it usable again.
    display.SetLost(true);
    EXPECT_EQ(lpDevice->Present(), D3DERR_DEVICELOST);
    EXPECT_EQ(lpDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    DDFillRect(&BackBuffer, 0, 0, 8, 8, 1);  // a lost device draws nothing
    EXPECT_EQ(BackBuffer.lpDT->lpSurface->GetARGB(1, 1), 0xFF000000u);
    display.SetLost(false);
    EXPECT_EQ(lpDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(lpDevice->Reset(lpDTCon->d3dpp), D3DERR_INVALIDCALL);  // VirBackBuffer and WorkSD still live
    DDReleaseSurface(&VirBackBuffer);
    DDReleaseSurface(&WorkSD);
    EXPECT_EQ(lpDevice->Reset(lpDTCon->d3dpp), D3D_OK);
    EXPECT_EQ(lpDevice->TestCooperativeLevel(), D3D_OK);
    // BackBuffer still points to the image from before the reset. Its reference is released first,
    // because GetBackBuffer then overwrites the pointer with the new image.
    ReleaseImage(BackBuffer.lpDT->lpSurface);
    lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &BackBuffer.lpDT->lpSurface);
    // A reset puts the render states back to Direct3D's defaults, so they are set again before
    // anything is drawn.
    DDSetRenderStates();
    DDFillRect(&BackBuffer, 0, 0, 8, 8, 1);
    EXPECT_EQ(lpDevice->Present(), D3D_OK);
    EXPECT_EQ(display.FramePixel(1, 1), 0xFFFFFFu);
}

TEST_F(DrawContextTest, TheDialogBoxDeviceFollowsTheSceneAndTheCursor)
{
    ASSERT_TRUE(Start(DrawMode::D3DFull, 32));
    EXPECT_LT(display.CursorCount(), 0);  // hidden in full screen
    ASSERT_TRUE(DDBeginScene());
    EXPECT_EQ(GetDisplayState().inScene, 1);
    DDEndScene();
    EXPECT_EQ(lpDTCon->bInScene, 0);
    EXPECT_FALSE(lpDevice->IsInScene());
    // A box over the full-screen picture goes through the dialog-box mode of the layer.
    ASSERT_TRUE(DDBeginScene());
    // The box is raised while a scene is open, and no DDEndScene follows in the test: the layer
    // itself must close the scene.
    ErrMesBox("full screen");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].owner, nullptr);
    EXPECT_EQ(lpDTCon->bInScene, 0);  // the scene was ended first
}

}  // namespace
