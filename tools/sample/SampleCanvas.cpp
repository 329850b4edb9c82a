/*
 * Draws palette-index pictures into a flat byte buffer and turns them into BMP file bytes. Shapes
 * and text write colour indices either through a bounds-checked single-pixel setter or through a
 * rectangle fill that clips its loops first, so drawing past an edge just loses those pixels.
 * Outlining and mirroring also read the buffer back, so they work on whatever was drawn before
 * them. The colours themselves come in only at encoding, when the caller hands over the table that
 * the indices refer to.
 */
#include "SampleCanvas.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

namespace {

// A letter of 5 x 7 dots, top row first. Only the low five bits of a row count: 0x11 lights the
// leftmost and the rightmost dot.
struct Glyph {
    char code;
    std::array<uint8_t, 7> rows;  // bit 4 is the leftmost dot
};

// Letters are stored as capitals only, because FindGlyph folds small letters before it searches.
// There is no entry for the space, which Text treats like any unknown sign.
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}}, {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}}, {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}}, {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}}, {'\'', {0x0C, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
    {'#', {0x0A, 0x0A, 0x1F, 0x0A, 0x1F, 0x0A, 0x0A}}, {'*', {0x00, 0x15, 0x0E, 0x1F, 0x0E, 0x15, 0x00}},
};

// Linear search; the result points into the constant table, so the caller never frees it, and it
// is null for a sign without a glyph.
const Glyph* FindGlyph(char c)
{
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& glyph : kGlyphs)
        if (glyph.code == c)
            return &glyph;
    return nullptr;
}

// Appends the low `bytes` bytes of value, lowest first, whatever the byte order of the machine:
// 1078 (0x436) in four bytes gives 36 04 00 00. `bytes` must not exceed 4, as a shift by 32 or
// more is undefined for this type.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

// Both sizes must be zero or more. The cast makes the product a size_t calculation instead of a
// 32-bit one.
cSampleCanvas::cSampleCanvas(int32_t width, int32_t height, uint8_t fill)
    : m_nWidth(width), m_nHeight(height), m_Pixels(static_cast<size_t>(width) * height, fill)
{
}

// Outside the picture the answer is 0, the same as for a clear pixel, so a caller that must tell
// them apart has to check the bounds itself, as Outline does.
uint8_t cSampleCanvas::At(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    return m_Pixels[static_cast<size_t>(y) * m_nWidth + x];
}

void cSampleCanvas::Set(int32_t x, int32_t y, uint8_t colour)
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    m_Pixels[static_cast<size_t>(y) * m_nWidth + x] = colour;
}

void cSampleCanvas::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour)
{
    // The loop limits are clipped to the picture, so the write needs no check per pixel; a zero or
    // negative width or height leaves the loops empty.
    for (int32_t row = std::max(y, 0); row < std::min(y + h, m_nHeight); ++row)
        for (int32_t col = std::max(x, 0); col < std::min(x + w, m_nWidth); ++col)
            m_Pixels[static_cast<size_t>(row) * m_nWidth + col] = colour;
}

void cSampleCanvas::FrameRect(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour)
{
    FillRect(x, y, w, 1, colour);
    FillRect(x, y + h - 1, w, 1, colour);
    FillRect(x, y, 1, h, colour);
    FillRect(x + w - 1, y, 1, h, colour);
}

void cSampleCanvas::FillEllipse(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour)
{
    // Pixel centres inside the ellipse, in doubled coordinates to stay in integers.
    const int64_t rx = w, ry = h;
    for (int32_t row = 0; row < h; ++row) {
        for (int32_t col = 0; col < w; ++col) {
            // Twice the distance of the pixel's centre from the ellipse's centre, which stays
            // whole for odd and even sizes. For 4 x 4, the corner has dx = dy = -3 and 144 + 144 >
            // 256, so it stays clear; its neighbour has dx = -1 and 16 + 144 <= 256, so it is
            // drawn.
            const int64_t dx = 2 * col + 1 - rx, dy = 2 * row + 1 - ry;
            if (dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry)
                Set(x + col, y + row, colour);
        }
    }
}

// Bresenham's line, both end points included. From (0,0) to (3,1) the error starts at 3 - 1 = 2
// and the dots are (0,0), (1,0), (2,1) and (3,1).
void cSampleCanvas::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour)
{
    const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
        Set(x0, y0, colour);
        if (x0 == x1 && y0 == y1)
            return;
        // Taken once before either step, so both tests judge the same error and one pass can move
        // diagonally.
        const int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void cSampleCanvas::FillTriangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 uint8_t colour)
{
    // Twice the signed area of the triangle a, b, p: the sign tells on which side of the edge a-b
    // the point lies, and 0 means on its line.
    auto edge = [](int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const int32_t left = std::min({x0, x1, x2}), right = std::max({x0, x1, x2});
    const int32_t top = std::min({y0, y1, y2}), bottom = std::max({y0, y1, y2});
    for (int32_t y = top; y <= bottom; ++y) {
        for (int32_t x = left; x <= right; ++x) {
            const int64_t a = edge(x0, y0, x1, y1, x, y), b = edge(x1, y1, x2, y2, x, y), c = edge(x2, y2, x0, y0, x, y);
            // Either all signs agree or the point is outside, which makes the winding irrelevant.
            // For (0,0), (4,0), (0,4) the point (1,1) gives 4, 8, 4 and is drawn; (3,3) gives 12,
            // -8, 12 and is not. Zero counts as inside, so triangles sharing an edge both paint
            // it.
            if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0))
                Set(x, y, colour);
        }
    }
}

void cSampleCanvas::VerticalRamp(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& colours)
{
    // Guards the division by h and the lookup in an empty list.
    if (colours.empty() || h <= 0)
        return;
    // As row stays below h, the index stays below the list's size. Two colours over five rows give
    // 0, 0, 0, 1, 1.
    for (int32_t row = 0; row < h; ++row)
        FillRect(x, y + row, w, 1, colours[static_cast<size_t>(row) * colours.size() / static_cast<size_t>(h)]);
}

void cSampleCanvas::Outline(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour)
{
    std::vector<std::pair<int32_t, int32_t>> edge;
    const uint8_t* pixels = m_Pixels.data();
    for (int32_t row = y; row < y + h; ++row) {
        for (int32_t col = x; col < x + w; ++col) {
            // At also gives 0 beyond the picture, so the bounds are tested as well to keep such
            // positions off the list.
            if (At(col, row) != 0 || col < 0 || row < 0 || col >= m_nWidth || row >= m_nHeight)
                continue;
            auto drawn = [&](int32_t cx, int32_t cy) {
                // Neighbours beyond the rectangle don't count, so a picture in the next cell of a
                // sheet leaves no outline in this one.
                if (cx < x || cy < y || cx >= x + w || cy >= y + h || cx < 0 || cy < 0 || cx >= m_nWidth ||
                    cy >= m_nHeight)
                    return false;
                const uint8_t pixel = pixels[static_cast<size_t>(cy) * m_nWidth + cx];
                // Pixels already in the outline colour don't count as drawn, so a second call with
                // the same colour doesn't thicken the line.
                return pixel != 0 && pixel != colour;
            };
            if (drawn(col - 1, row) || drawn(col + 1, row) || drawn(col, row - 1) || drawn(col, row + 1))
                edge.emplace_back(col, row);
        }
    }
    for (const auto& [col, row] : edge)
        Set(col, row, colour);
}

void cSampleCanvas::MirrorRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Only half the columns are walked, since each pass swaps a pair; going the full width would
    // swap everything back. With an odd width the middle column stays put.
    for (int32_t row = y; row < y + h; ++row)
        for (int32_t col = 0; col < w / 2; ++col) {
            const uint8_t a = At(x + col, row), b = At(x + w - 1 - col, row);
            Set(x + col, row, b);
            Set(x + w - 1 - col, row, a);
        }
}

// The position moves on by six dots times scale for every char, known or not, so a space or
// unknown sign leaves a gap. The result includes the blank column after the last letter: "AB" at
// scale 2 returns 24.
int32_t cSampleCanvas::Text(int32_t x, int32_t y, const std::string& text, int32_t scale, uint8_t colour)
{
    int32_t dx = 0;
    for (char c : text) {
        if (const Glyph* glyph = FindGlyph(c)) {
            for (int32_t row = 0; row < 7; ++row)
                for (int32_t col = 0; col < 5; ++col)
                    if (glyph->rows[static_cast<size_t>(row)] & (0x10 >> col))
                        FillRect(x + dx + col * scale, y + row * scale, scale, scale, colour);
        }
        dx += 6 * scale;
    }
    return dx;
}

// Leaves out the blank column after the last letter, unlike Text's result: "AB" at scale 2 gives
// 22, and an empty text 0.
int32_t cSampleCanvas::TextWidth(const std::string& text, int32_t scale)
{
    return static_cast<int32_t>(text.size()) * 6 * scale - (text.empty() ? 0 : scale);
}

std::vector<uint8_t> cSampleCanvas::EncodeBmp(const std::vector<uint32_t>& palette) const
{
    // BMP rows are padded to a multiple of four bytes: a width of 5 takes 8.
    const uint32_t stride = (static_cast<uint32_t>(m_nWidth) + 3u) & ~3u;
    // Pixels start after the file header, the info header and the colour table, at byte 1078.
    const uint32_t offset = 14 + 40 + 256 * 4;
    const uint32_t imageSize = stride * static_cast<uint32_t>(m_nHeight);
    std::vector<uint8_t> out;
    out.reserve(offset + imageSize);
    out.push_back('B');
    out.push_back('M');
    PutLE(out, offset + imageSize, 4);
    PutLE(out, 0, 4);
    PutLE(out, offset, 4);
    PutLE(out, 40, 4);
    PutLE(out, static_cast<uint32_t>(m_nWidth), 4);
    PutLE(out, static_cast<uint32_t>(m_nHeight), 4);  // bottom-up rows
    PutLE(out, 1, 2);
    PutLE(out, 8, 2);
    PutLE(out, 0, 4);  // no compression
    PutLE(out, imageSize, 4);
    PutLE(out, 2835, 4);  // 72 dots an inch
    PutLE(out, 2835, 4);
    PutLE(out, 256, 4);
    PutLE(out, 0, 4);
    for (size_t i = 0; i < 256; ++i) {
        // The table always has 256 entries, as the pixel offset counts on; a shorter palette is
        // filled up with black and entries past 256 are ignored.
        const uint32_t rgb = i < palette.size() ? palette[i] : 0;
        out.push_back(static_cast<uint8_t>(rgb));        // blue
        out.push_back(static_cast<uint8_t>(rgb >> 8));   // green
        out.push_back(static_cast<uint8_t>(rgb >> 16));  // red
        out.push_back(0);
    }
    // The positive height in the header means the bottom row comes first, while the buffer holds
    // the top row first.
    for (int32_t row = m_nHeight - 1; row >= 0; --row) {
        const auto begin = m_Pixels.begin() + static_cast<std::ptrdiff_t>(row) * m_nWidth;
        out.insert(out.end(), begin, begin + m_nWidth);
        out.insert(out.end(), stride - static_cast<uint32_t>(m_nWidth), 0);
    }
    return out;
}
