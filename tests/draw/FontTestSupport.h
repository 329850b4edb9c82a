#pragma once
// A drawing layer in each of its modes over a window-less display, and a system font
// whose glyphs are patterns known to the tests, for the text drawing tests.
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/Font.h"
#include "draw/GlyphRasterizer.h"
#include "draw/PaletteFill.h"
#include "framework/ShiftJis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fonttest {

class NullDisplay : public IDisplayDevice {
public:
    bool Open(int32_t, int32_t, bool fullScreen) override { m_bOpen = true; m_bFull = fullScreen; return true; }
    void Close() override { m_bOpen = false; }
    bool IsOpen() const override { return m_bOpen; }
    bool IsFullScreen() const override { return m_bFull; }
    bool Present(const uint32_t*, int32_t, int32_t, int32_t) override { return true; }
    bool IsLost() const override { return false; }
    void GetClientRect(int32_t rect[4]) const override { rect[0] = rect[1] = 0; rect[2] = 640; rect[3] = 480; }
    int32_t DesktopBits() const override { return m_nBits; }
    bool TestMode(int32_t, int32_t, int32_t, int32_t) const override { return true; }
    bool ChangeRefreshRate(int32_t, bool) override { return true; }
    int32_t DirectXVersion() const override { return 9; }
    void Minimise() override {}
    void ShowNormal() override {}
    int32_t ShowCursor(bool show) override { return show ? 0 : -1; }
    void SetWindowStyle(bool) override {}

    int32_t m_nBits = 32;
    bool m_bOpen = false;
    bool m_bFull = false;
};

// Half-width characters are half the height wide, double-byte ones the height; each
// covers a pattern of its own code, so that a glyph drawn from the wrong slot shows.
// A space and control codes cover nothing. Every rendered line is recorded.
class PatternFace : public IFontFace {
public:
    PatternFace(int32_t height, std::vector<std::string>* rendered) : m_nHeight(height), m_pRendered(rendered) {}

    static bool Covers(unsigned code, int32_t i, int32_t j) { return (code * 7 + j * 3 + i) % 5 != 0; }

    template <typename F>
    void Walk(const std::string& line, F&& glyph)
    {
        int32_t x = 0;
        for (size_t i = 0; i < line.size();) {
            unsigned char c = static_cast<unsigned char>(line[i]);
            bool wide = i + 1 < line.size() && IsSjisLeadByte(c) && IsSjisTrailByte(static_cast<unsigned char>(line[i + 1]));
            unsigned code = wide ? (c << 8 | static_cast<unsigned char>(line[i + 1])) : c;
            int32_t advance = c < 0x20 ? 0 : wide ? m_nHeight : m_nHeight / 2;
            if (c > 0x20)
                glyph(code, x, advance);
            x += advance;
            i += wide ? 2 : 1;
        }
        m_nLastWidth = x;
    }

    void Measure(const std::string& line, int32_t& width, int32_t& height) override
    {
        Walk(line, [](unsigned, int32_t, int32_t) {});
        width = m_nLastWidth;
        height = m_nHeight;
    }

    bool Render(const std::string& line, GlyphBitmap& bitmap) override
    {
        if (m_pRendered)
            m_pRendered->push_back(line);
        int32_t w = 0, h = 0;
        Measure(line, w, h);
        bitmap.width = w;
        bitmap.height = h;
        bitmap.coverage.assign(static_cast<size_t>(w) * h, 0);
        Walk(line, [&](unsigned code, int32_t x, int32_t advance) {
            for (int32_t j = 0; j < h; ++j)
                for (int32_t i = 0; i < advance; ++i)
                    bitmap.coverage[static_cast<size_t>(j) * w + x + i] = Covers(code, i, j) ? 255 : 0;
        });
        return true;
    }

private:
    int32_t m_nHeight;
    std::vector<std::string>* m_pRendered;
    int32_t m_nLastWidth = 0;
};

class PatternRasterizer : public IGlyphRasterizer {
public:
    std::unique_ptr<IFontFace> OpenFace(const std::string& face, int32_t height, int32_t) override
    {
        faces.push_back(face);
        return std::make_unique<PatternFace>(height, &rendered);
    }
    std::vector<std::string> faces;
    std::vector<std::string> rendered;
};

struct DrawMode {
    const char* name;
    int32_t d3d;
    int32_t bpp;
};
inline const DrawMode kDrawModes[] = {{"D3D32", 1, 32}, {"D3D16", 1, 16}, {"DD32", 0, 32}, {"DD16", 0, 16}, {"DD8", 0, 8}};
inline std::string ModeName(const testing::TestParamInfo<DrawMode>& info) { return info.param.name; }

constexpr uint32_t kTextColor = 241;
constexpr uint32_t kFrameColor = 240;
constexpr uint32_t kBoxColor = 5;
constexpr uint32_t kBackColor = 7;
constexpr int32_t kBoxSurface = 0;
constexpr int32_t kLettersSurface = 1;
constexpr int32_t kUserSurfaces = 2;
// Letter n of the letters picture is filled with colour kLetterColorBase + n.
constexpr uint32_t kLetterColorBase = 100;

// The pixels that the system font drew in, as the font writes them.
inline cSoftImage* Image(DDSURFACEDATA* sd)
{
    if (lpDTCon)
        return sd->lpDT ? sd->lpDT->lpSurface : nullptr;
    return sd->lpDDPart ? sd->lpDDPart->lpSurface : nullptr;
}

class TextFixture : public testing::TestWithParam<DrawMode> {
protected:
    void SetUp() override
    {
        const DrawMode& mode = GetParam();
        SetGlyphRasterizer(&raster);
        // Channel values small enough for the 16-bit palettes as well.
        for (int i = 0; i < 256; ++i)
            GamePalette[i] = {static_cast<uint8_t>(i % 32), static_cast<uint8_t>((i * 3) % 32),
                              static_cast<uint8_t>((i * 7) % 32), 0};
        GamePalette[0] = {0, 0, 0, 0};
        display.m_nBits = mode.bpp;
        ASSERT_TRUE(DDInit(mode.d3d, &display, 640, 480, mode.bpp, 0, mode.d3d ? 1 : 0, 1, 60, 0, userSD, userParams,
                           kUserSurfaces));
        if (!lpDTCon)
            dwColorKey = PalNumToRGB(0);
        ASSERT_TRUE(DDCreateSurface(&userSD[kBoxSurface], 64, 32, 0, 0, 0, nullptr, 0));
        DDFillSurface(&userSD[kBoxSurface], kBoxColor);
    }

    void TearDown() override
    {
        for (DDSURFACEDATA& sd : userSD)
            DDReleaseSurface(&sd);
        DDReleaseSurface(&target);
        DDReleaseSurface(&reference);
        DDUnInit();
        SetGlyphRasterizer(nullptr);
    }

    // A letters picture of `pitch` x `lineHeight` cells, each letter one colour.
    void MakeLetters(int32_t pitch, int32_t lineHeight)
    {
        ASSERT_TRUE(DDCreateSurface(&userSD[kLettersSurface], 26 * pitch, lineHeight, 1, 0, 0, nullptr, 0));
        for (int n = 0; n < 26; ++n)
            DDFillRect(&userSD[kLettersSurface], n * pitch, 0, pitch, lineHeight, kLetterColorBase + n);
    }

    void MakeTarget(int32_t w = 256, int32_t h = 128, int32_t d3dMemory = DTMEMORYTYPE_VIDEO_RT)
    {
        ASSERT_TRUE(DDCreateSurface(&target, w, h, 1, 0, d3dMemory, nullptr, 0));
        DDFillSurface(&target, kBackColor);
        background = Pixel(&target, 0, 0);
    }

    // The raw pixel a fill with a palette colour leaves.
    uint32_t FillPixel(uint32_t palNum)
    {
        if (!reference.lpDT && !reference.lpDDPart) {
            EXPECT_TRUE(DDCreateSurface(&reference, 1, 1, 0, 0, 0, nullptr, 0));
        }
        DDFillRect(&reference, 0, 0, 1, 1, palNum);
        return Pixel(&reference, 0, 0);
    }

    static uint32_t Pixel(DDSURFACEDATA* sd, int32_t x, int32_t y) { return Image(sd)->GetPixel(x, y); }

    // Lines the system font drew, empty ones left out.
    std::vector<std::string> DrawnLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : raster.rendered)
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }

    // The font of the game's parameter rows (width 0, box and letters pictures of the
    // user table).
    void CreateFont(Font& font, int32_t height, int32_t pitch, int32_t lineHeight, int32_t cache,
                    bool letters = false)
    {
        font.Create("\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", 0, height, pitch, lineHeight, kTextColor,
                    &userSD[kBoxSurface], 1, kFrameColor, letters ? &userSD[kLettersSurface] : nullptr, cache);
    }

    // Checks that the rectangle (x, y, w, h) of the target shows the pattern glyph of
    // `code` drawn at (gx, gy) (half or full width) and the background elsewhere.
    void ExpectGlyphInCell(int32_t x, int32_t y, int32_t w, int32_t h, unsigned code, int32_t gx, int32_t gy,
                           int32_t gw, int32_t gh)
    {
        ExpectGlyphOn(&target, background, x, y, w, h, code, gx, gy, gw, gh);
    }
    void ExpectGlyphOn(DDSURFACEDATA* sd, uint32_t empty, int32_t x, int32_t y, int32_t w, int32_t h, unsigned code,
                       int32_t gx, int32_t gy, int32_t gw, int32_t gh)
    {
        uint32_t text = FillPixel(kTextColor);
        for (int32_t j = y; j < y + h; ++j)
            for (int32_t i = x; i < x + w; ++i) {
                bool inGlyph = i >= gx && i < gx + gw && j >= gy && j < gy + gh;
                bool covered = inGlyph && PatternFace::Covers(code, i - gx, j - gy);
                ASSERT_EQ(Pixel(sd, i, j), covered ? text : empty) << "at " << i << "," << j << " code " << code;
            }
    }

    NullDisplay display;
    PatternRasterizer raster;
    DDSURFACEDATA userSD[kUserSurfaces];
    DDSURFACEPARAM userParams[kUserSurfaces];
    DDSURFACEDATA target;
    DDSURFACEDATA reference;
    uint32_t background = 0;
};

}  // namespace fonttest
