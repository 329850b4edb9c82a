#include "SamplePalette.h"

#include <algorithm>
#include <array>

namespace sample {
namespace {

constexpr uint32_t Rgb(int r, int g, int b)
{
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// The full-strength colour of each ramp, in Hue order.
constexpr std::array<uint32_t, kHueCount> kHueBase = {
    Rgb(40, 72, 200),  Rgb(80, 160, 240), Rgb(40, 160, 56),  Rgb(140, 208, 48),
    Rgb(240, 208, 48), Rgb(240, 136, 32), Rgb(216, 40, 40),  Rgb(240, 112, 176),
    Rgb(136, 64, 200), Rgb(144, 88, 40),  Rgb(32, 160, 160), Rgb(240, 184, 144),
};

// The cycling groups: four shades each of these colours.
constexpr std::array<uint32_t, 8> kCycleBase = {
    Rgb(64, 128, 255), Rgb(255, 96, 32), Rgb(255, 216, 64), Rgb(64, 224, 96),
    Rgb(192, 96, 255), Rgb(64, 232, 232), Rgb(255, 64, 96), Rgb(232, 232, 232),
};

constexpr std::array<uint32_t, 14> kFixed = {
    Rgb(16, 16, 24),    Rgb(24, 32, 96),    Rgb(56, 72, 160),   Rgb(255, 255, 160),
    Rgb(255, 0, 255),   Rgb(0, 255, 255),   Rgb(255, 255, 0),   Rgb(255, 0, 0),
    Rgb(0, 255, 0),     Rgb(0, 0, 255),     Rgb(128, 128, 128), Rgb(192, 192, 192),
    Rgb(96, 48, 16),    Rgb(255, 254, 255),
};

int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

uint32_t Scale(uint32_t rgb, int num, int den)
{
    return Rgb(Channel(rgb, 16) * num / den, Channel(rgb, 8) * num / den, Channel(rgb, 0) * num / den);
}

uint32_t TowardWhite(uint32_t rgb, int num, int den)
{
    auto lift = [&](int c) { return c + (255 - c) * num / den; };
    return Rgb(lift(Channel(rgb, 16)), lift(Channel(rgb, 8)), lift(Channel(rgb, 0)));
}

} // namespace

std::vector<uint32_t> SamplePalette()
{
    std::vector<uint32_t> palette(256, 0);
    for (int i = 1; i < 16; ++i)
        palette[static_cast<size_t>(i)] = Rgb(i * 17, i * 17, i * 17);
    for (int hue = 0; hue < kHueCount; ++hue)
        for (int level = 0; level < 16; ++level)
            palette[Ramp(hue, level)] = level < 8 ? Scale(kHueBase[static_cast<size_t>(hue)], level + 1, 8)
                                                  : TowardWhite(kHueBase[static_cast<size_t>(hue)], level - 7, 10);
    for (size_t group = 0; group < kCycleBase.size(); ++group)
        for (int shade = 0; shade < 4; ++shade)
            palette[208 + 4 * group + static_cast<size_t>(shade)] = Scale(kCycleBase[group], 4 + shade * 2, 10);
    palette[kFrameColour] = Rgb(176, 192, 255);
    palette[kTextColour] = Rgb(255, 255, 255);
    for (size_t i = 0; i < kFixed.size(); ++i)
        palette[242 + i] = kFixed[i];
    return palette;
}

std::vector<uint32_t> SchemePalette(int scheme)
{
    std::vector<uint32_t> palette = SamplePalette();
    const std::vector<uint32_t> base = palette;
    for (int i = 16; i < 208; ++i) {
        const int source = scheme < 12 ? 16 + (i - 16 + 16 * scheme) % 192 : (scheme - 11) * 16 + (i - 16) % 16;
        palette[static_cast<size_t>(i)] = base[static_cast<size_t>(source)];
    }
    return palette;
}

std::vector<uint8_t> BlendTable(const std::vector<uint32_t>& palette)
{
    std::vector<uint8_t> table(65536, 0);
    for (int a = 0; a < 256; ++a) {
        for (int b = a; b < 256; ++b) {
            uint8_t nearest = static_cast<uint8_t>(a);
            if (a != b) {
                const uint32_t pa = palette[static_cast<size_t>(a)], pb = palette[static_cast<size_t>(b)];
                const int r = (Channel(pa, 16) + Channel(pb, 16)) / 2, g = (Channel(pa, 8) + Channel(pb, 8)) / 2,
                          bl = (Channel(pa, 0) + Channel(pb, 0)) / 2;
                int best = 1 << 30;
                for (int i = 1; i < 256; ++i) {
                    const uint32_t p = palette[static_cast<size_t>(i)];
                    const int dr = Channel(p, 16) - r, dg = Channel(p, 8) - g, db = Channel(p, 0) - bl;
                    const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (distance < best) {
                        best = distance;
                        nearest = static_cast<uint8_t>(i);
                    }
                }
            }
            table[static_cast<size_t>(a) * 256 + static_cast<size_t>(b)] = nearest;
            table[static_cast<size_t>(b) * 256 + static_cast<size_t>(a)] = nearest;
        }
    }
    return table;
}

} // namespace sample
