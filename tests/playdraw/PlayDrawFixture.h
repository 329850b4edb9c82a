/*
 * Gives drawing tests a running stage and a set of surfaces, and lets them check the result by
 * reading pixels back. SetUp only fills in the surface parameters and the global tables;
 * StartLayer must run before anything is painted or read, because it creates and clears the
 * surfaces. It is a separate call so that each test can pick its mode and depth. Stage data,
 * players and palette are globals shared with the code under test.
 */
#pragma once
// The drawing layer on the headless display with the game's 71 user surfaces made
// empty at small sizes, a running stage, and helpers that paint and read palette
// indices (DirectDraw at 8 bits draws palette numbers, so a pixel names its colour).
#include "draw/DrawTestSupport.h"
#include "play/RunningStage.h"

#include "draw/PaletteFill.h"
#include "play/SpriteSrc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

class PlayDrawTest : public DrawTest {
protected:
    static constexpr int32_t kSurfaceCount = 71;

    void SetUp() override
    {
        DrawTest::SetUp();
        stage = std::make_unique<RunningStage>();
        SystemData.m_StatusItems.assign(5, cSysStatusItem());
        Player.assign(1, cHeroObj());
        CurStage.m_Backgrounds.clear();
        for (int32_t i = 0; i < kSurfaceCount; ++i) {
            params[i].szFileName = "E";
            params[i].bColorKey = 1;
            params[i].nDDMemoryType = 1;
            params[i].nD3DMemoryType = DTMEMORYTYPE_SYSTEM;
            SurfaceSize(i, params[i].nWidth, params[i].nHeight);
        }
        // A grey ramp: entry 50 is (50, 50, 50), so no two indices share a colour.
        for (int i = 0; i < 256; ++i)
            GamePalette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    }

    void TearDown() override
    {
        // These globals outlive the fixture while its surfaces do not, so they are reset for the
        // next test.
        g_bSpriteFirstForm = 0;
        g_pMarkSheet = nullptr;
        g_pShotWorkSheet = nullptr;
        stage.reset();
        SystemData.m_StatusItems.clear();
        DrawTest::TearDown();
    }

    // DirectDraw full screen at 8 bits unless asked otherwise.
    void StartLayer(DrawMode mode = DrawMode::DDFull, int32_t bpp = 8)
    {
        // A failed ASSERT leaves only StartLayer; the calling test goes on.
        ASSERT_TRUE(Start(mode, bpp, surfaces, params, kSurfaceCount));
        int32_t all[kSurfaceCount];
        for (int32_t i = 0; i < kSurfaceCount; ++i)
            all[i] = i;
        ASSERT_TRUE(LoadSurfaceTable(surfaces, all, kSurfaceCount));
        SelectSpriteSurfaces(0);
        // Index 0 is the transparent one in sprites, so whatever a test leaves unpainted draws
        // nothing.
        for (int32_t i = 0; i < kSurfaceCount; ++i)
            DDFillSurface(&surfaces[i], 0);
        DDFillSurface(&BackBuffer, 0);
    }

    static void SurfaceSize(int32_t n, int32_t& w, int32_t& h)
    {
        // Numbers not listed below stay 32 by 32; surface 22, for example, becomes 256 by 480.
        w = h = 32;
        if (n == 2 || n == 3 || n == 43 || n == 44)
            w = 64, h = 480;
        else if (n >= 4 && n <= 39)
            w = 256, h = 480;
        else if (n == 40 || n == 41)
            w = 128, h = 480;
        else if (n == 42)
            w = 64, h = 240;
        else if (n == 46)
            w = 640, h = 20;
        else if (n == 49)
            w = 128, h = 224;
        else if (n == 51)
            w = 320, h = 192;
        else if (n >= 55 && n <= 62)
            w = 64, h = 48;
        else if (n == 63 || n == 64)
            w = 256, h = 960;
        else if (n >= 65 && n <= 68)
            w = 640, h = 480;
    }

    void Paint(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t index)
    {
        DDFillRect(&surfaces[n], x, y, w, h, index);
    }
    uint32_t Screen(int32_t x, int32_t y) { return Pixel(BackBuffer, x, y); }
    // The number of back-buffer pixels of colour `index` in a rectangle.
    int32_t CountScreen(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t index)
    {
        int32_t n = 0;
        // Right and bottom edges are exclusive, so a 50 by 2 bar counts 100.
        for (int32_t j = y; j < y + h; ++j)
            for (int32_t i = x; i < x + w; ++i)
                n += Screen(i, j) == index ? 1 : 0;
        return n;
    }

    // Held by pointer so that it is made after the base SetUp and destroyed before the base
    // TearDown.
    std::unique_ptr<RunningStage> stage;
    DDSURFACEDATA surfaces[kSurfaceCount];
    DDSURFACEPARAM params[kSurfaceCount];
};
