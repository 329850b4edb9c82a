/*
 * Computes the sample's palette, its colour-scheme variants and the tables that look up the mix of
 * two entries. SchemePalette rearranges the ramps of SamplePalette, and BlendTable searches a
 * palette for the colour nearest to each pair's mean. SchemeBlendTable joins the two, but for
 * schemes 0 to 11 it remaps one table kept from the first such call.
 */
#include "SamplePalette.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace sample {
namespace {

// Each channel must lie in 0 to 255: nothing is masked, so a larger value would spill into the
// channel above.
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

// The cycling groups but the last: four shades each of red, green, blue, yellow, red
// purple, blue purple and black. The last, the rainbow, cycles through four hues.
constexpr std::array<uint32_t, kCycleGroups - 1> kCycleBase = {
    Rgb(255, 56, 40),  Rgb(64, 224, 96), Rgb(64, 128, 255), Rgb(255, 216, 64),
    Rgb(240, 64, 200), Rgb(136, 88, 255), Rgb(48, 48, 48),
};
constexpr std::array<uint32_t, 4> kRainbow = {Rgb(255, 64, 64), Rgb(255, 224, 64), Rgb(64, 224, 96), Rgb(64, 128, 255)};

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

// Closes num/den of each channel's gap to 255, so 40 at 8/10 becomes 40 + 215 * 8 / 10 = 212; num
// must not exceed den.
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
    // Level 7 is the base colour itself; the levels above it stop at 8/10 of the way to white. The
    // red channel of kBlue runs from 5 at level 0 through 40 at level 7 to 212 at level 15.
    for (int hue = 0; hue < kHueCount; ++hue)
        for (int level = 0; level < 16; ++level)
            palette[Ramp(hue, level)] = level < 8 ? Scale(kHueBase[static_cast<size_t>(hue)], level + 1, 8)
                                                  : TowardWhite(kHueBase[static_cast<size_t>(hue)], level - 7, 10);
    for (size_t group = 0; group < kCycleBase.size(); ++group)
        for (int shade = 0; shade < 4; ++shade)
            palette[208 + 4 * group + static_cast<size_t>(shade)] = Scale(kCycleBase[group], 4 + shade * 2, 10);
    for (size_t shade = 0; shade < kRainbow.size(); ++shade)
        palette[208 + 4 * kCycleBase.size() + shade] = kRainbow[shade];
    palette[kFrameColour] = Rgb(176, 192, 255);
    palette[kTextColour] = Rgb(255, 255, 255);
    // The fourteen colours end exactly at entry 255; one more would write past the vector.
    for (size_t i = 0; i < kFixed.size(); ++i)
        palette[242 + i] = kFixed[i];
    return palette;
}

std::vector<uint32_t> SchemePalette(int scheme)
{
    std::vector<uint32_t> palette = SamplePalette();
    // Sources come from an untouched copy: under scheme 1 entry 192 takes entry 16, which the loop
    // has already overwritten.
    const std::vector<uint32_t> base = palette;
    for (int i = 16; i < 208; ++i) {
        // Scheme 1 gives entry 16 the colour of 32 and wraps 207 round to 31. Scheme 12 repeats
        // entries 16-31 and scheme 23 entries 192-207.
        const int source = scheme < 12 ? 16 + (i - 16 + 16 * scheme) % 192 : (scheme - 11) * 16 + (i - 16) % 16;
        palette[static_cast<size_t>(i)] = base[static_cast<size_t>(source)];
    }
    return palette;
}

std::vector<uint8_t> BlendTable(const std::vector<uint32_t>& palette)
{
    std::array<int, 256> red{}, green{}, blue{};
    for (size_t i = 0; i < 256; ++i) {
        red[i] = Channel(palette[i], 16);
        green[i] = Channel(palette[i], 8);
        blue[i] = Channel(palette[i], 0);
    }
    // Each distinct colour is tried once, at its first entry.
    std::vector<size_t> candidates;
    // Starting at 1 keeps the transparent entry from being the result for two different entries.
    // In the sample palette white stands at 15 and 241, so only 15 is a candidate.
    for (size_t i = 1; i < 256; ++i)
        if (std::find(palette.begin() + 1, palette.begin() + static_cast<std::ptrdiff_t>(i), palette[i]) ==
            palette.begin() + static_cast<std::ptrdiff_t>(i))
            candidates.push_back(i);
    std::vector<int> candidateRed, candidateGreen, candidateBlue;
    for (size_t i : candidates) {
        candidateRed.push_back(red[i]);
        candidateGreen.push_back(green[i]);
        candidateBlue.push_back(blue[i]);
    }
    // Many pairs share a mean colour: each mean is searched once.
    std::unordered_map<uint32_t, uint8_t> nearestOf;
    auto nearestTo = [&](int r, int g, int bl) {
        const uint32_t key = Rgb(r, g, bl);
        if (auto found = nearestOf.find(key); found != nearestOf.end())
            return found->second;
        const int *cr = candidateRed.data(), *cg = candidateGreen.data(), *cb = candidateBlue.data();
        int best = 1 << 30;
        size_t nearest = 1;
        for (size_t c = 0, n = candidates.size(); c < n; ++c) {
            const int dr = cr[c] - r, dg = cg[c] - g, db = cb[c] - bl;
            // Green weighs most and blue least. The largest sum, 9 * 255 * 255 = 585225, stays
            // below the starting best, and on a tie the lowest entry wins.
            const int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (distance < best) {
                best = distance;
                nearest = candidates[c];
            }
        }
        return nearestOf[key] = static_cast<uint8_t>(nearest);
    };
    std::vector<uint8_t> table(65536, 0);
    for (size_t a = 0; a < 256; ++a) {
        // a * 257 is a * 256 + a: an entry mixed with itself stays itself, even where an earlier
        // one has the same colour, and 0 with 0 stays transparent.
        table[a * 257] = static_cast<uint8_t>(a);
        for (size_t b = a + 1; b < 256; ++b) {
            const uint8_t nearest =
                nearestTo((red[a] + red[b]) / 2, (green[a] + green[b]) / 2, (blue[a] + blue[b]) / 2);
            table[a * 256 + b] = nearest;
            table[b * 256 + a] = nearest;
        }
    }
    return table;
}

std::vector<uint8_t> SchemeBlendTable(int scheme)
{
    // Schemes from 12 on repeat one ramp, so their entries have no one-to-one way back and the
    // table is searched directly.
    if (scheme < 0 || scheme >= 12)
        return BlendTable(SchemePalette(scheme));
    // Entry i of a turned palette is entry turn(i) of the first: its table is the
    // first table read through the turn.
    static const std::vector<uint8_t> first = BlendTable(SamplePalette());
    std::array<size_t, 256> turn{}, back{};
    for (size_t i = 0; i < 256; ++i)
        turn[i] = i < 16 || i >= 208 ? i : 16 + (i - 16 + 16 * static_cast<size_t>(scheme)) % 192;
    for (size_t i = 0; i < 256; ++i)
        back[turn[i]] = i;
    std::vector<uint8_t> table(65536, 0);
    // Under scheme 1 the pair (16, 17) is read at (32, 33); a result of 31 there is stored as 207,
    // the entry that holds that colour after the turn.
    for (size_t a = 0; a < 256; ++a)
        for (size_t b = 0; b < 256; ++b)
            table[a * 256 + b] = static_cast<uint8_t>(back[first[turn[a] * 256 + turn[b]]]);
    return table;
}

} // namespace sample
