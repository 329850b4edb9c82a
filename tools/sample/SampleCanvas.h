#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A 256-colour picture drawn by code: one palette index a pixel, rows top-down.
// Drawing outside the picture is clipped.
class cSampleCanvas {
public:
    cSampleCanvas(int32_t width, int32_t height, uint8_t fill = 0);

    int32_t Width() const { return m_nWidth; }
    int32_t Height() const { return m_nHeight; }
    uint8_t At(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, uint8_t colour);

    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);
    void FrameRect(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);
    void FillEllipse(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);
    // A filled triangle (any winding).
    void FillTriangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
    // Vertical ramp: row r of the rectangle takes colours[r * size / h].
    void VerticalRamp(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& colours);
    // Every drawn pixel of the rectangle that touches a clear (0) pixel gets `colour`
    // on that clear pixel: a one-dot outline around the shapes inside.
    void Outline(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour);
    // Mirrors the rectangle left to right in place.
    void MirrorRect(int32_t x, int32_t y, int32_t w, int32_t h);

    // Text in the built-in 5 x 7 letters (digits, A-Z, a-z drawn as capitals and a few
    // signs), each letter 6 x scale dots wide; returns the width drawn.
    int32_t Text(int32_t x, int32_t y, const std::string& text, int32_t scale, uint8_t colour);
    static int32_t TextWidth(const std::string& text, int32_t scale);

    // The picture as an 8-bit BMP file with the given 256-entry colour table
    // (0x00RRGGBB each).
    std::vector<uint8_t> EncodeBmp(const std::vector<uint32_t>& palette) const;

private:
    int32_t m_nWidth;
    int32_t m_nHeight;
    std::vector<uint8_t> m_Pixels;
};
