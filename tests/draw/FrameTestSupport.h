#pragma once
// The drawing layer on a small headless screen in each drawing situation, and surfaces
// whose pixels tell which source position they show.
#include "DrawTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace frametest {

// The drawing situations: Direct3D at 16 and 32 bits, DirectDraw at 8, 16 and 32 bits.
struct LayerMode {
    bool d3d;
    int32_t bpp;
    const char* name;
};
inline const LayerMode kLayerModes[] = {
    {true, 32, "D3D32"}, {true, 16, "D3D16"}, {false, 32, "DD32"}, {false, 16, "DD16"}, {false, 8, "DD8"},
};
inline const LayerMode kD3D32{true, 32, "D3D32"};
inline std::string LayerModeName(const testing::TestParamInfo<LayerMode>& info) { return info.param.name; }

// A layer started on a small screen with vertical sync and a grey-scale game palette;
// Direct3D in a window unless asked for full screen, DirectDraw in full screen (the
// depth asked for). Surfaces made with Make are released before the layer.
class SmallLayerTest : public DrawTest {
protected:
    void TearDown() override {
        for (DDSURFACEDATA* sd : m_vMade)
            DDReleaseSurface(sd);
        m_vMade.clear();
        DrawTest::TearDown();
    }

    bool StartSmall(const LayerMode& mode, int32_t width, int32_t height, bool fullScreen = false) {
        const bool full = fullScreen || !mode.d3d;
        display.SetDesktopBits(mode.bpp);
        display.Open(width, height, full);
        for (int i = 0; i < 256; ++i)
            GamePalette[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        if (!DDInit(mode.d3d ? 1 : 0, &display, width, height, mode.bpp, 1, full ? 0 : 1, 1, 60, 0, nullptr, nullptr,
                    0))
            return false;
        if (!mode.d3d && mode.bpp == 8 && lpDDPalette)
            lpDDPalette->SetEntries(0, 0, 256, GamePalette);
        return true;
    }

    // An empty surface (a render target under Direct3D) that lives as long as the test.
    bool Make(DDSURFACEDATA& sd, int32_t width, int32_t height, int32_t bColorKey = 0, int32_t nDDMemory = 1,
              int32_t nD3DMemory = DTMEMORYTYPE_VIDEO_RT) {
        if (!DDCreateSurface(&sd, width, height, bColorKey, nDDMemory, nD3DMemory, nullptr, 0))
            return false;
        m_vMade.push_back(&sd);
        return true;
    }
    // Releases a surface made otherwise before the layer.
    void Track(DDSURFACEDATA& sd) { m_vMade.push_back(&sd); }

private:
    std::vector<DDSURFACEDATA*> m_vMade;
};

// Pixel codes that name a source position (x < 16, y < 15) in each depth; 0 is never a code.
inline uint32_t PositionCode(int32_t bpp, int32_t x, int32_t y, bool d3d) {
    switch (bpp) {
    case 8:
        return uint32_t(1 + x + 16 * y) & 0xFF;
    case 16:
        return (d3d ? 0x8000u : 0u) | uint32_t(x + 1) << 10 | uint32_t(y + 1);
    default:
        return 0xFF000000u | uint32_t(x + 1) << 16 | uint32_t(y + 1);
    }
}

// The source position a pixel names; none for other values.
inline std::optional<std::pair<int32_t, int32_t>> DecodePosition(int32_t bpp, uint32_t pixel, bool d3d) {
    int32_t x = 0, y = 0;
    switch (bpp) {
    case 8:
        if (pixel == 0)
            return std::nullopt;
        x = int32_t((pixel - 1) % 16);
        y = int32_t((pixel - 1) / 16);
        break;
    case 16:
        if ((d3d && !(pixel & 0x8000u)) || (pixel & 0x3E0u) != 0)
            return std::nullopt;
        x = int32_t((pixel >> 10) & 31) - 1;
        y = int32_t(pixel & 31) - 1;
        break;
    default:
        // Direct3D textures are opaque; DirectDraw keeps the top byte it was given.
        if ((pixel & (d3d ? 0xFF00FF00u : 0x0000FF00u)) != (d3d ? 0xFF000000u : 0u))
            return std::nullopt;
        x = int32_t((pixel >> 16) & 0xFF) - 1;
        y = int32_t(pixel & 0xFF) - 1;
        break;
    }
    if (x < 0 || y < 0)
        return std::nullopt;
    return std::make_pair(x, y);
}

// Raw pixels of a surface, row by row (empty when it can't be locked).
inline std::vector<uint32_t> ReadPixels(DDSURFACEDATA& sd) {
    std::vector<uint32_t> out;
    DDPixelLock lock(&sd, nDDBpp);
    if (!lock.IsLocked())
        return out;
    for (int32_t y = 0; y < sd.nHeight; ++y)
        for (int32_t x = 0; x < sd.nWidth; ++x)
            out.push_back(nDDBpp == 8 ? lock.Row8(y)[x] : nDDBpp == 16 ? lock.Row16(y)[x] : lock.Row32(y)[x]);
    return out;
}

inline bool WritePixels(DDSURFACEDATA& sd, const std::vector<uint32_t>& pixels) {
    DDPixelLock lock(&sd, nDDBpp);
    if (!lock.IsLocked())
        return false;
    size_t i = 0;
    for (int32_t y = 0; y < sd.nHeight; ++y)
        for (int32_t x = 0; x < sd.nWidth; ++x, ++i) {
            if (nDDBpp == 8)
                lock.Row8(y)[x] = uint8_t(pixels[i]);
            else if (nDDBpp == 16)
                lock.Row16(y)[x] = uint16_t(pixels[i]);
            else
                lock.Row32(y)[x] = pixels[i];
        }
    return true;
}

// Fills a surface with the position codes of its pixels.
inline bool WritePositionCodes(DDSURFACEDATA& sd, bool d3d) {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < sd.nHeight; ++y)
        for (int32_t x = 0; x < sd.nWidth; ++x)
            pixels.push_back(PositionCode(nDDBpp, x, y, d3d));
    return WritePixels(sd, pixels);
}

}  // namespace frametest

using namespace frametest;
