/*
 * Gives a test a freshly reset drawing layer and takes it down again, although the layer keeps its
 * state in process-wide globals. SetUp prepares the device caps, the logs and cleared globals; the
 * test then calls Start to choose a back end and depth, and TearDown shuts the layer down before
 * the globals are cleared again. Pictures go in as BMP bytes built in memory and written to the
 * test's folder, and results come back as single pixels of a surface's device image or as log
 * text.
 */
#pragma once
// Shared helpers of the drawing tests: a layer started on the headless display in
// each mode, bitmap files built by code, and the logs read back.
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "draw/Surface.h"
#include "headless/display/HeadlessDisplay.h"
#include "support/TempDir.h"

#include "framework/Log.h"
#include "framework/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The back ends a test can start.
enum class DrawMode { D3DWindow, D3DFull, DDWindow, DDFull };

// The names hold only letters and digits, so they can form part of a GoogleTest parameter name.
// DDFull is the default case, so a mode added to DrawMode reads as DDFull until it gets a case of
// its own.
inline const char* ModeName(DrawMode mode)
{
    switch (mode) {
    case DrawMode::D3DWindow:
        return "D3DWindow";
    case DrawMode::D3DFull:
        return "D3DFull";
    case DrawMode::DDWindow:
        return "DDWindow";
    default:
        return "DDFull";
    }
}

// Bytes of a BMP file: 8 bits with a colour table (`indices` row by row, top row
// first) or 24 bits (`pixels` 0x00RRGGBB, top row first), stored bottom-up.
inline std::vector<unsigned char> MakeBmp8(int32_t width, int32_t height, const std::vector<uint8_t>& indices,
                                           const std::vector<uint32_t>& colors)
{
    auto put32 = [](std::vector<unsigned char>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto put16 = [](std::vector<unsigned char>& b, uint32_t v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) & ~3 = 8. The
    // pixels start after the 14-byte file header, the 40-byte info header and 256 colours of four
    // bytes, at 1078.
    uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<unsigned char> b{'B', 'M'};
    put32(b, offset + stride * static_cast<uint32_t>(height));
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(width));
    put32(b, static_cast<uint32_t>(height));
    put16(b, 1);
    put16(b, 8);
    put32(b, 0);
    put32(b, stride * static_cast<uint32_t>(height));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 256);
    put32(b, 0);
    // The header announces 256 colours, so a short `colors` is filled up with black and a longer
    // one is cut. Written low byte first, 0x00RRGGBB gives the blue, green, red, zero order of the
    // file.
    for (int i = 0; i < 256; ++i)
        put32(b, i < static_cast<int>(colors.size()) ? colors[static_cast<size_t>(i)] : 0);
    // The positive height in the header means that the bottom row comes first. `indices` must hold
    // width * height entries.
    for (int32_t row = height - 1; row >= 0; --row) {
        for (int32_t x = 0; x < width; ++x)
            b.push_back(indices[static_cast<size_t>(row) * width + x]);
        for (uint32_t pad = static_cast<uint32_t>(width); pad < stride; ++pad)
            b.push_back(0);
    }
    return b;
}

inline std::vector<unsigned char> MakeBmp24(int32_t width, int32_t height, const std::vector<uint32_t>& pixels)
{
    auto put32 = [](std::vector<unsigned char>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // Three bytes a pixel, then padded to four: a width of 5 gives 15 bytes and a stride of 16.
    // Without a colour table the pixels start at 14 + 40 = 54.
    uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    std::vector<unsigned char> b{'B', 'M'};
    put32(b, 54 + stride * static_cast<uint32_t>(height));
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(width));
    put32(b, static_cast<uint32_t>(height));
    b.push_back(1);
    b.push_back(0);
    b.push_back(24);
    b.push_back(0);
    // Compression, image size, both resolutions and both colour counts; zero is valid for each in
    // an uncompressed 24-bit file.
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    for (int32_t row = height - 1; row >= 0; --row) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(row) * width + x];
            b.push_back(static_cast<unsigned char>(p));
            b.push_back(static_cast<unsigned char>(p >> 8));
            b.push_back(static_cast<unsigned char>(p >> 16));
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < stride; ++pad)
            b.push_back(0);
    }
    return b;
}

// Colour and alpha of the device's first stage: texel times diffuse.
inline void SetTexelTimesDiffuse()
{
    // Needs a live device, so call it only after a Direct3D start.
    const uint32_t states[][2] = {{D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_COLORARG1, D3DTA_TEXTURE},
                                  {D3DTSS_COLORARG2, D3DTA_DIFFUSE}, {D3DTSS_ALPHAOP, D3DTOP_MODULATE},
                                  {D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE}};
    for (const auto& state : states)
        lpDevice->SetTextureStageState(0, state[0], state[1]);
}

inline std::string ReadText(const std::string& path)
{
    std::vector<unsigned char> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// A project folder as cwd with the report and error-check logs in it, a headless
// display, recorded message boxes, and the drawing layer released at the end.
class DrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSoftVideoMemoryLimit(0);
        // Set anew for each test, because the caps are held by reference outside the fixture and a
        // test's changes would carry over.
        SoftDeviceCaps() = D3DCAPS9{D3DDEVTYPE_HAL, D3DCAPS2_DYNAMICTEXTURES,
                                    D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD, 0, 4096, 4096};
        CreateReportLog((dir.Path() + "/Report_Game.txt").c_str());
        WriteFile("EC_Game.txt", {});  // appended to by the check log
        SetECLog(1, "EC_Game.txt");
        ResetLayerGlobals();
    }
    void TearDown() override
    {
        // Must come before the reset, which overwrites the surface records and with them the
        // pointers to the device images. It also runs when an ASSERT has ended the test body
        // early.
        DDUnInit();
        SetECLog(0, "EC_Game.txt");
        ResetLayerGlobals();
    }

    // Static and callable in mid-test: a test that starts the layer several times calls DDUnInit,
    // then this, then Start again. It only overwrites the records, so surfaces still in use must
    // be released first.
    static void ResetLayerGlobals()
    {
        dwColorKey = 0;
        pfSurface = PIXELFORMATSHIFTS();
        pfBackBuffer = PIXELFORMATSHIFTS();
        std::fill(std::begin(GamePalette), std::end(GamePalette), PALETTEENTRY{});
        std::fill(std::begin(DDPaletteEntries), std::end(DDPaletteEntries), PALETTEENTRY{});
        for (DDSURFACEDATA* sd : {&PrimarySD, &BackBuffer, &VirBackBuffer, &WorkSD, &FadeSD})
            *sd = DDSURFACEDATA();
        RegisteredSurfaces().clear();
        bDDEverStarted = 0;
        bDDInitialized = 0;
        GetDisplayState() = DisplayState();
    }

    bool Start(DrawMode mode, int32_t bpp, DDSURFACEDATA* userSD = nullptr, DDSURFACEPARAM* params = nullptr,
               int32_t count = 0)
    {
        bool d3d = mode == DrawMode::D3DWindow || mode == DrawMode::D3DFull;
        bool window = mode == DrawMode::D3DWindow || mode == DrawMode::DDWindow;
        // Windowed DirectDraw draws in the desktop's pixel format, so the wanted depth has to be
        // set on the display before DDInit runs.
        if (mode == DrawMode::DDWindow)
            display.SetDesktopBits(bpp);
        return DDInit(d3d, &display, 640, 480, bpp, 0, window ? 1 : 0, 1, 60, 0, userSD, params, count);
    }

    std::string ReportLog() const { return ReadText(dir.Path() + "/Report_Game.txt"); }
    std::string ECLog() const { return ReadText(dir.Path() + "/EC_Game.txt"); }
    void WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        WriteBytes(dir.Path() + "/" + name, bytes);
    }

    // The pixel at (x, y) of a surface's device image as 0xAARRGGBB (8 bits: the index).
    static uint32_t Pixel(DDSURFACEDATA& sd, int32_t x, int32_t y)
    {
        // A surface is backed by lpDT or else by lpDDPart; one that has neither must not be passed
        // here.
        cSoftImage* image = sd.lpDT ? sd.lpDT->lpSurface : sd.lpDDPart->lpSurface;
        return image->GetARGB(x, y);
    }
    static uint32_t RawPixel(DDSURFACEDATA& sd, int32_t x, int32_t y)
    {
        cSoftImage* image = sd.lpDT ? sd.lpDT->lpSurface : sd.lpDDPart->lpSurface;
        return image->GetPixel(x, y);
    }

    // Declared first and so destroyed last, after the display and the user surfaces. All of these
    // members are still alive while TearDown runs DDUnInit, which matters for the display, since
    // DDInit was given its address.
    TempDir dir;
    cHeadlessDisplay display;
    // A user surface table for the tests that hand one to DDInit.
    DDSURFACEDATA userSD[8];
    DDSURFACEPARAM userParams[8];
    ScriptedMessageBoxes boxes;
};
