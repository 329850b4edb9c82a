// Pixel loops of the lens and rotation blits.
#include "draw/FxKernels.h"

#include <algorithm>
#include <cmath>

namespace fx {

// Treats the circle as a slice through a sphere of radius s, `depth` away from its centre, and
// scales each dot's offset by depth / sqrt(s2 - d2) to find its source dot. With radius 30 and
// depth 40, s is 50: dx 10 reads offset 8, which magnifies the middle, while dx 30 reads 30, so
// the rim meets the picture around it.
void LensPixels(const Mode& m, const View& dst, int32_t cx, int32_t cy, int32_t radius, int32_t depth,
                const View& src, int32_t scx, int32_t scy, int32_t mode, int32_t clearOutside)
{
    if (depth < 0 || radius < 0)
        return;
    const double rim2 = static_cast<double>(radius) * radius;
    const int32_t s = static_cast<int32_t>(std::sqrt(rim2 + static_cast<double>(depth) * depth));
    if (s <= depth)
        return;
    if (m.d3d && m.bpp != 16 && m.bpp != 32)
        return;
    // When clearing, each dot of the square that lies on dst is written: 0 outside the circle,
    // outside src or for a clear texel, else the texel.
    const bool clearing = m.d3d && m.bpp == 32 && clearOutside != 0;
    const double s2 = static_cast<double>(s) * s;
    for (int32_t dy = -radius; dy <= radius; ++dy) {
        const int32_t row = cy + dy;
        if (row < 0 || row >= dst.height)
            continue;
        for (int32_t dx = -radius; dx <= radius; ++dx) {
            const int32_t column = cx + dx;
            if (column < 0 || column >= dst.width)
                continue;
            const double d2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
            if (d2 > rim2) {
                if (clearing)
                    dst.Put(column, row, 0);
                continue;
            }
            const double q = std::sqrt(s2 - d2);
            int32_t ox = dx, oy = dy;
            // s is never below radius, so the root's argument can't be negative, but it is 0 on
            // the rim when they are equal, as with depth 0. Such a dot keeps its own offset
            // instead of dividing by zero.
            if (q != 0.0) {
                ox = static_cast<int32_t>(dx * static_cast<double>(depth) / q + 0.5);
                oy = static_cast<int32_t>(dy * static_cast<double>(depth) / q + 0.5);
            }
            const int32_t u = scx + ox, v = scy + oy;
            if (!src.Inside(u, v)) {
                if (clearing)
                    dst.Put(column, row, 0);
                continue;
            }
            const uint32_t p = src.Get(u, v);
            if (clearing) {
                dst.Put(column, row, TextureClear(32, p) ? 0 : p);
                continue;
            }
            // DirectDraw drops the colour key and 32-bit Direct3D drops alpha 0 whatever the mode;
            // only 16-bit Direct3D needs mode 1 to skip clear texels.
            if (!m.d3d) {
                if (p != m.colorKey)
                    dst.Put(column, row, p);
            } else if (m.bpp == 16) {
                if (mode == 1 && TextureClear(16, p))
                    continue;
                dst.Put(column, row, dst.realBack ? TextureToBack(m, p) : p);
            } else if (!TextureClear(32, p)) {
                dst.Put(column, row, p);
            }
        }
    }
}

namespace {

// 10-bit fixed-point turn of (dx, dy) about the pivot.
struct FixedTurn {
    // 1024 stands for 1.0. Offsets of up to a million keep the products within 32 bits.
    int32_t sine, cosine;
    explicit FixedTurn(double radians)
        : sine(static_cast<int32_t>(1024 * std::sin(radians))), cosine(static_cast<int32_t>(1024 * std::cos(radians)))
    {
    }
    int32_t X(int32_t dx, int32_t dy) const { return (dx * cosine - dy * sine) >> 10; }
    int32_t Y(int32_t dx, int32_t dy) const { return (dx * sine + dy * cosine) >> 10; }
};

} // namespace

double RotationRadians(int32_t angle) { return angle * 0.017453292519943278; }

// Turns the rectangle's corners to find the area it covers, then turns each dot of that area back
// into the source. Working from the destination leaves no holes, which turning source dots forward
// would.
void RotPixels(const Mode& m, const View& dst, int32_t cx, int32_t cy, int32_t w, int32_t h, int32_t px,
               int32_t py, int32_t angle, const View& src, int32_t sx, int32_t sy, int32_t mode)
{
    if (m.d3d && m.bpp != 16 && m.bpp != 32)
        return;
    const double a = RotationRadians(angle);
    const FixedTurn turn(a);
    const int32_t corners[4][2] = {{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    for (const auto& corner : corners) {
        const int32_t dx = corner[0] - px, dy = corner[1] - py;
        const int32_t tx = turn.X(dx, dy) + px, ty = turn.Y(dx, dy) + py;
        left = std::min(left, tx);
        right = std::max(right, tx);
        top = std::min(top, ty);
        bottom = std::max(bottom, ty);
    }
    const FixedTurn back(-a);
    // The margin of two dots makes up for the fractions lost in fixed point; dots that don't
    // belong are rejected by the bounds test below.
    for (int32_t y = top - 2; y < bottom + 2; ++y) {
        const int32_t row = (y - py) + cy;
        if (row < 0 || row >= dst.height)
            continue;
        for (int32_t x = left - 2; x < right + 2; ++x) {
            const int32_t column = (x - px) + cx;
            if (column < 0 || column >= dst.width)
                continue;
            const int32_t dx = x - px, dy = y - py;
            // At 90 degrees the dot 10 below the pivot turns back to the source dot 10 to its
            // right.
            const int32_t u = back.X(dx, dy) + px, v = back.Y(dx, dy) + py;
            // Checks the rectangle as well as the surface, so neighbouring pictures on the same
            // sheet don't show at the edges.
            if (u < 0 || u >= w || v < 0 || v >= h || !src.Inside(sx + u, sy + v))
                continue;
            const uint32_t p = src.Get(sx + u, sy + v);
            if (mode == 1 && p == m.colorKey)
                continue;
            dst.Put(column, row, p);
        }
    }
}

} // namespace fx
