#include "SampleBitmaps.h"

#include "SamplePalette.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <string>

namespace sample {
namespace {

constexpr int kCell = 32;
constexpr int kSheetRows = 15;  // sheets are read in columns of 15 cells

uint8_t Lighter(uint8_t colour, int by)
{
    if (colour < 16 || colour >= 208)
        return colour;
    const int level = std::clamp((colour - 16) % 16 + by, 0, 15);
    return static_cast<uint8_t>(colour - (colour - 16) % 16 + level);
}

// Text drawn in `colour` with a one-dot ink outline.
void OutlinedText(cSampleCanvas& c, int x, int y, const std::string& text, int scale, uint8_t colour)
{
    const int w = cSampleCanvas::TextWidth(text, scale);
    c.Text(x, y, text, scale, colour);
    c.Outline(x - 1, y - 1, w + 2, 7 * scale + 2, kInk);
}

// Text centred in a rectangle.
void CentredText(cSampleCanvas& c, int x, int y, int w, int h, const std::string& text, int scale, uint8_t colour)
{
    OutlinedText(c, x + (w - cSampleCanvas::TextWidth(text, scale)) / 2, y + (h - 7 * scale) / 2, text, scale, colour);
}

// Japanese text (Shift-JIS) in the system font without antialiasing, its strokes made
// bolder by a fourteenth of the size, as large as fits the rectangle (at most `height`
// dots a line) and centred in it by its drawn dots; row r of the letters takes
// shades[r * size / drawn height], then an ink outline `outline` dots thick.
void CentredWords(cSampleCanvas& c, IGlyphRasterizer& font, int x, int y, int w, int h, const std::string& sjis,
                  int height, const std::vector<uint8_t>& shades, int outline = 1)
{
    GlyphBitmap glyphs;
    int left = 0, top = 0, right = -1, bottom = -1, bold = 1;
    for (int size = height; size > 4; --size) {
        std::unique_ptr<IFontFace> face = font.OpenFace("", size, 0);
        if (!face || !face->Render(sjis, glyphs))
            return;
        bold = std::max(1, size / 14);
        left = top = INT_MAX;
        right = bottom = -1;
        for (int gy = 0; gy < glyphs.height; ++gy)
            for (int gx = 0; gx < glyphs.width; ++gx)
                if (glyphs.Covered(gx, gy)) {
                    left = std::min(left, gx);
                    right = std::max(right, gx + bold);
                    top = std::min(top, gy);
                    bottom = std::max(bottom, gy + bold - 1);
                }
        if (right < 0 || (right - left + 1 + 2 * outline <= w && bottom - top + 1 + 2 * outline <= h))
            break;
    }
    if (right < 0)
        return;
    // Drawn apart on a clear picture, where the outline finds the letters' edges.
    const int drawnW = right - left + 1, drawnH = bottom - top + 1;
    cSampleCanvas words(w, h);
    const int ox = (w - drawnW) / 2 - left, oy = (h - drawnH) / 2 - top;
    for (int gy = 0; gy < glyphs.height; ++gy)
        for (int gx = 0; gx < glyphs.width; ++gx)
            if (glyphs.Covered(gx, gy))
                for (int dy = 0; dy < bold; ++dy) {
                    const int row = gy + dy - top;
                    const uint8_t shade = shades[static_cast<size_t>(row * static_cast<int>(shades.size()) / drawnH)];
                    words.FillRect(ox + gx, oy + gy + dy, bold + 1, 1, shade);
                }
    for (int ring = 0; ring < outline; ++ring)
        words.Outline(0, 0, w, h, kInk);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            if (words.At(col, row) != kClear)
                c.Set(x + col, y + row, words.At(col, row));
}

// Two shades of a hue for banner letters: light above, the hue's own below.
std::vector<uint8_t> BannerShades(int hue, int level) { return {Ramp(hue, std::min(15, level + 3)), Ramp(hue, level)}; }

// ------------------------------------------------------------------ small shapes

void Heart(cSampleCanvas& c, int x, int y, int size, uint8_t colour)
{
    const int half = size / 2;
    c.FillEllipse(x, y, half + 1, half + 1, colour);
    c.FillEllipse(x + half - 1, y, half + 1, half + 1, colour);
    c.FillTriangle(x, y + half / 2 + 1, x + size - 1, y + half / 2 + 1, x + half - 1 + (size & 1), y + size - 1, colour);
}

void Star(cSampleCanvas& c, int x, int y, int size, uint8_t colour)
{
    const int s = size - 1;
    c.FillTriangle(x + s / 2, y, x, y + s * 7 / 10, x + s, y + s * 7 / 10, colour);
    c.FillTriangle(x, y + s * 3 / 10, x + s, y + s * 3 / 10, x + s / 2, y + s, colour);
}

void Diamond(cSampleCanvas& c, int x, int y, int size, uint8_t colour)
{
    const int s = size - 1;
    c.FillTriangle(x + s / 2, y, x, y + s / 2, x + s, y + s / 2, colour);
    c.FillTriangle(x, y + s / 2, x + s, y + s / 2, x + s / 2, y + s, colour);
}

void Drop(cSampleCanvas& c, int x, int y, int size, uint8_t colour)
{
    c.FillEllipse(x, y + size / 3, size, size * 2 / 3, colour);
    c.FillTriangle(x + size / 2, y, x + 1, y + size / 2, x + size - 2, y + size / 2, colour);
}

void Coin(cSampleCanvas& c, int x, int y, int size, int turn)
{
    const int w = std::max(2, size - turn * size / 3);
    c.FillEllipse(x + (size - w) / 2, y, w, size, Ramp(kYellow, 8));
    c.FillEllipse(x + (size - w) / 2 + w / 4, y + size / 4, std::max(1, w / 2), size / 2, Ramp(kYellow, 6));
    c.Set(x + size / 2 - 1, y + size / 4, Ramp(kYellow, 14));
}

void Crown(cSampleCanvas& c, int x, int y, int size)
{
    const int s = size - 1;
    const uint8_t gold = Ramp(kYellow, 8);
    c.FillRect(x, y + s / 2, size, s / 2 + 1, gold);
    c.FillTriangle(x, y + s / 2, x + s / 3, y + s / 2, x, y, gold);
    c.FillTriangle(x + s / 4, y + s / 2, x + s * 3 / 4, y + s / 2, x + s / 2, y, gold);
    c.FillTriangle(x + s * 2 / 3, y + s / 2, x + s, y + s / 2, x + s, y, gold);
    c.FillRect(x + s / 2 - 1, y + s * 3 / 4 - 1, 3, 3, Ramp(kRed, 8));
}

void Arrow(cSampleCanvas& c, int x, int y, int size, int dir, uint8_t colour)
{
    const int s = size - 1, m = s / 2, q = s / 4;
    switch (dir) {
    case 0:  // down
        c.FillRect(x + m - q / 2, y, q + 1, m + 1, colour);
        c.FillTriangle(x, y + m, x + s, y + m, x + m, y + s, colour);
        break;
    case 1:  // up
        c.FillRect(x + m - q / 2, y + m, q + 1, m + 1, colour);
        c.FillTriangle(x, y + m, x + s, y + m, x + m, y, colour);
        break;
    case 2:  // left
        c.FillRect(x + m, y + m - q / 2, m + 1, q + 1, colour);
        c.FillTriangle(x + m, y, x + m, y + s, x, y + m, colour);
        break;
    default:  // right
        c.FillRect(x, y + m - q / 2, m + 1, q + 1, colour);
        c.FillTriangle(x + m, y, x + m, y + s, x + s, y + m, colour);
        break;
    }
}

// A small picture of one of twelve kinds inside a size x size square.
void Icon(cSampleCanvas& c, int x, int y, int size, int kind, int hue)
{
    switch (kind % 12) {
    case 0: Heart(c, x + 1, y + 2, size - 2, Ramp(kRed, 8)); break;
    case 1: Star(c, x, y, size, Ramp(kYellow, 9)); break;
    case 2: Coin(c, x + 1, y + 1, size - 2, 0); break;
    case 3: Diamond(c, x + 1, y, size - 2, Ramp(hue, 9)); break;
    case 4: Drop(c, x + 2, y + 1, size - 4, Ramp(kSky, 9)); break;
    case 5: Arrow(c, x + 1, y + 1, size - 2, 1, Ramp(hue, 9)); break;
    case 6: Arrow(c, x + 1, y + 1, size - 2, 0, Ramp(hue, 9)); break;
    case 7: Arrow(c, x + 1, y + 1, size - 2, 2, Ramp(hue, 9)); break;
    case 8: Arrow(c, x + 1, y + 1, size - 2, 3, Ramp(hue, 9)); break;
    case 9:  // key
        c.FillEllipse(x + 1, y + 1, size / 2, size / 2, Ramp(kYellow, 8));
        c.FillRect(x + size / 2 - 1, y + size / 4, size / 2, std::max(2, size / 8), Ramp(kYellow, 8));
        c.FillRect(x + size - 4, y + size / 4, 2, size / 3, Ramp(kYellow, 8));
        break;
    case 10:  // flag
        c.FillRect(x + 2, y + 1, 2, size - 2, Grey(12));
        c.FillTriangle(x + 4, y + 1, x + 4, y + size / 2, x + size - 2, y + size / 4, Ramp(hue, 8));
        break;
    default:  // potion
        c.FillEllipse(x + 2, y + size / 3, size - 4, size * 2 / 3 - 1, Ramp(hue, 8));
        c.FillRect(x + size / 2 - 2, y + 1, 4, size / 3, Grey(13));
        break;
    }
    c.Outline(x - 1, y - 1, size + 2, size + 2, kInk);
}

// ------------------------------------------------------------------ blocks

void Bevel(cSampleCanvas& c, int x, int y, uint8_t light, uint8_t dark)
{
    c.FillRect(x, y, kCell, 2, light);
    c.FillRect(x, y, 2, kCell, light);
    c.FillRect(x, y + kCell - 2, kCell, 2, dark);
    c.FillRect(x + kCell - 2, y, 2, kCell, dark);
}

// Block image n: eight kinds, the first eight in their natural colours, later ones
// tinted by one of the twelve ramps.
void DrawBlock(cSampleCanvas& c, int x, int y, int n)
{
    if (n == 0)
        return;  // image 0 stands for no block
    if (n == kPoleBlock) {
        c.FillRect(x + 13, y, 6, kCell, Grey(12));
        c.FillRect(x + 13, y, 2, kCell, Grey(15));
        c.FillRect(x + 17, y, 2, kCell, Grey(8));
        return;
    }
    const int tint = (n / 8) % kHueCount;
    const bool natural = n < 8;
    switch (n % 8) {
    case 0: {  // stone
        const int hue = natural ? -1 : tint;
        auto shade = [&](int level) { return hue < 0 ? Grey(std::clamp(level, 1, 15)) : Ramp(hue, level); };
        c.FillRect(x, y, kCell, kCell, shade(8));
        Bevel(c, x, y, shade(12), shade(4));
        c.Line(x + 8, y + 6, x + 14, y + 15, shade(5));
        c.Line(x + 14, y + 15, x + 22, y + 18, shade(5));
        break;
    }
    case 1: {  // grass on earth; tinted, snow on earth of the tint
        const int soil = natural ? kBrown : tint;
        c.FillRect(x, y, kCell, kCell, Ramp(soil, 5));
        for (int i = 0; i < 6; ++i)
            c.FillRect(x + (i * 11) % 28 + 2, y + 12 + (i * 7) % 17, 3, 2, Ramp(soil, 3));
        const uint8_t top = natural ? Ramp(kGreen, 8) : Grey(14), edge = natural ? Ramp(kGreen, 6) : Grey(11),
                      shine = natural ? Ramp(kGreen, 11) : Grey(15);
        c.FillRect(x, y, kCell, 7, top);
        for (int i = 0; i < kCell; i += 4)
            c.FillRect(x + i, y + 7, 2, 2 + (i / 4) % 3, edge);
        c.FillRect(x, y, kCell, 2, shine);
        break;
    }
    case 2: {  // bricks
        const int hue = natural ? kOrange : tint;
        c.FillRect(x, y, kCell, kCell, Grey(11));
        for (int row = 0; row < 4; ++row)
            for (int col = -1; col < 2; ++col) {
                const int bx = x + col * 16 + (row % 2) * 8 + 1, by = y + row * 8 + 1;
                const int left = std::max(bx, x), right = std::min(bx + 15, x + kCell);
                c.FillRect(left, by, right - left, 6, Ramp(hue, 5));
                c.FillRect(left, by, right - left, 1, Ramp(hue, 8));
            }
        break;
    }
    case 3: {  // earth
        const int hue = natural ? kBrown : tint;
        c.FillRect(x, y, kCell, kCell, Ramp(hue, 5));
        for (int i = 0; i < 9; ++i)
            c.FillRect(x + (i * 13) % 29 + 1, y + (i * 19) % 29 + 1, 3, 2, Ramp(hue, i % 2 ? 3 : 7));
        break;
    }
    case 4: {  // metal plate
        const int hue = natural ? kSky : tint;
        c.FillRect(x, y, kCell, kCell, Ramp(hue, 9));
        Bevel(c, x, y, Ramp(hue, 13), Ramp(hue, 4));
        for (int i = 0; i < 4; ++i)
            c.FillRect(x + (i % 2 ? 25 : 5), y + (i / 2 ? 25 : 5), 2, 2, Grey(14));
        break;
    }
    case 5: {  // crate
        const int hue = natural ? kBrown : tint;
        c.FillRect(x, y, kCell, kCell, Ramp(hue, 7));
        c.FrameRect(x, y, kCell, kCell, Ramp(hue, 3));
        c.FrameRect(x + 3, y + 3, kCell - 6, kCell - 6, Ramp(hue, 4));
        c.Line(x + 4, y + 4, x + 27, y + 27, Ramp(hue, 4));
        c.Line(x + 27, y + 4, x + 4, y + 27, Ramp(hue, 4));
        break;
    }
    case 6: {  // ice
        const int hue = natural ? kSky : tint;
        c.FillRect(x, y, kCell, kCell, Ramp(hue, 13));
        Bevel(c, x, y, Grey(15), Ramp(hue, 9));
        c.Line(x + 6, y + 16, x + 16, y + 6, Grey(15));
        c.Line(x + 10, y + 24, x + 24, y + 10, Grey(15));
        break;
    }
    default: {  // the shining block: its colours cycle in the 256-colour mode
        c.FillRect(x, y, kCell, kCell, kCycleGold + 2);
        Bevel(c, x, y, kCycleGold + 3, kCycleGold + 1);
        c.Text(x + 9, y + 6, "?", 3, natural ? kInk : Ramp(tint, 3));
        break;
    }
    }
}

// ------------------------------------------------------------------ characters

struct Pose {
    int bob;        // dots the body is raised
    int step;       // -1, 0 or 1: which leg is ahead
    bool tucked;    // jumping: legs drawn up
    int lift;       // lighter by this many levels (invincible)
    bool stone;     // block state: drawn in greys
    bool hurt;      // drawn in reds
};

// Frames of a character row: 0-3 walking, then the same four lit (invincible), as
// stone (block state), jumping and hurt.
Pose PoseOf(int frame)
{
    Pose pose{};
    const int phase = frame % 4;
    pose.bob = (phase % 2) ? 1 : 0;
    pose.step = phase == 1 ? 1 : (phase == 3 ? -1 : 0);
    switch (frame / 4) {
    case 1: pose.lift = 5; break;
    case 2: pose.stone = true; break;
    case 3: pose.tucked = true; pose.bob = 3; break;
    case 4: pose.hurt = true; break;
    default: break;
    }
    return pose;
}

struct Colours {
    const Pose& pose;
    uint8_t operator()(int hue, int level) const
    {
        if (pose.stone)
            return Grey(std::clamp(level, 2, 15));
        return Lighter(Ramp(pose.hurt ? kRed : hue, level), pose.lift);
    }
};

void Legs(cSampleCanvas& c, int x, int y, const Pose& pose, uint8_t colour, int spread)
{
    if (pose.tucked) {
        c.FillRect(x + 16 - spread, y + 23, 5, 4, colour);
        c.FillRect(x + 16 + spread - 5, y + 23, 5, 4, colour);
        return;
    }
    c.FillRect(x + 16 - spread - 2 * pose.step, y + 24, 4, 7, colour);
    c.FillRect(x + 16 + spread - 4 + 2 * pose.step, y + 24, 4, 7, colour);
}

void DrawHero(cSampleCanvas& c, int x, int y, const Pose& pose, int hue)
{
    const Colours col{pose};
    const int top = y - pose.bob;
    Legs(c, x, top, pose, col(kBlue, 3), 5);
    c.FillRect(x + 10, top + 14, 13, 11, col(hue, 7));
    c.FillRect(x + 8 + pose.step, top + 16, 3, 7, col(kSkin, 7));  // front arm
    c.FillEllipse(x + 9, top + 2, 15, 14, col(kSkin, 8));
    c.FillEllipse(x + 10, top + 1, 15, 7, col(kBrown, 4));
    c.FillRect(x + 19, top + 4, 5, 6, col(kBrown, 4));
    c.FillRect(x + 11, top + 8, 2, 3, kInk);  // eye, looking left
}

void DrawSlime(cSampleCanvas& c, int x, int y, const Pose& pose, int hue)
{
    const Colours col{pose};
    const int squash = pose.tucked ? -4 : pose.bob * 2;
    const int h = 16 - squash;
    c.FillEllipse(x + 3 - squash / 2, y + 31 - h, 26 + squash, h, col(hue, 7));
    c.FillEllipse(x + 8, y + 33 - h, 6, 4, col(hue, 12));
    c.FillRect(x + 8, y + 36 - h + h / 3, 2, 3, kInk);
    c.FillRect(x + 13, y + 36 - h + h / 3, 2, 3, kInk);
}

void DrawBird(cSampleCanvas& c, int x, int y, const Pose& pose, int hue)
{
    const Colours col{pose};
    const int top = y + 6 - pose.bob * 2;
    c.FillEllipse(x + 8, top + 6, 19, 13, col(hue, 7));
    const int wing = pose.step != 0 || pose.tucked ? -7 : 6;
    c.FillTriangle(x + 14, top + 11, x + 25, top + 11, x + 22, top + 11 + wing, col(hue, 5));
    c.FillTriangle(x + 8, top + 9, x + 8, top + 13, x + 2, top + 11, col(kOrange, 8));
    c.FillRect(x + 11, top + 9, 2, 2, kInk);
    c.FillRect(x + 15, top + 19, 2, 4, col(kOrange, 6));
    c.FillRect(x + 20, top + 19, 2, 4, col(kOrange, 6));
}

void DrawWalker(cSampleCanvas& c, int x, int y, const Pose& pose, int hue)
{
    const Colours col{pose};
    const int top = y - pose.bob;
    Legs(c, x, top, pose, col(hue, 3), 6);
    c.FillRect(x + 7, top + 9, 19, 16, col(hue, 7));
    c.FillRect(x + 7, top + 9, 19, 3, col(hue, 10));
    c.FillRect(x + 9, top + 14, 6, 4, Grey(15));
    c.FillRect(x + 10, top + 15, 2, 2, kInk);
    c.Line(x + 16, top + 9, x + 16, top + 3, col(hue, 4));
    c.FillRect(x + 15, top + 2, 3, 3, kCycleFire + 3);
}

void DrawGhost(cSampleCanvas& c, int x, int y, const Pose& pose, int hue)
{
    const Colours col{pose};
    const int top = y + 2 - pose.bob * 2;
    c.FillEllipse(x + 6, top + 2, 21, 20, col(hue, 12));
    c.FillRect(x + 6, top + 12, 21, 12, col(hue, 12));
    for (int i = 0; i < 3; ++i)
        c.FillTriangle(x + 6 + 7 * i, top + 24, x + 13 + 7 * i, top + 24, x + 9 + 7 * i + pose.step, top + 28,
                       col(hue, 12));
    c.FillRect(x + 10, top + 9, 3, 4, kInk);
    c.FillRect(x + 16, top + 9, 3, 4, kInk);
}

// A cannon on its wheel, the barrel to the left; it kicks back on frames 1 and 3.
void DrawCannon(cSampleCanvas& c, int x, int y, const Pose& pose, int hue)
{
    const Colours col{pose};
    const int kick = pose.step != 0 ? 2 : 0;
    c.FillRect(x + 2 + kick, y + 13, 18, 9, col(hue, 5));
    c.FillRect(x + 2 + kick, y + 13, 18, 2, col(hue, 9));
    c.FillRect(x + kick, y + 12, 4, 11, col(hue, 3));
    c.FillEllipse(x + 12, y + 9, 16, 16, col(hue, 6));
    c.FillEllipse(x + 13, y + 20, 12, 12, col(kBrown, 5));
    c.FillEllipse(x + 17, y + 24, 4, 4, col(kBrown, 9));
}

// A snowman with a carrot nose pointing left and a bucket hat.
void DrawSnowman(cSampleCanvas& c, int x, int y, const Pose& pose, int hue)
{
    const Colours col{pose};
    const int top = y - pose.bob;
    c.FillEllipse(x + 6, top + 15, 21, 17, Grey(15));
    c.FillEllipse(x + 9, top + 5, 15, 13, Grey(15));
    c.FillRect(x + 10, top + 1, 13, 5, col(hue, 5));
    c.FillRect(x + 12, top + 9, 2, 2, kInk);
    c.FillTriangle(x + 10, top + 12, x + 4, top + 13, x + 10, top + 14, col(kOrange, 9));
    c.FillRect(x + 15, top + 20, 2, 2, kInk);
    c.FillRect(x + 15, top + 25, 2, 2, kInk);
}

// How the sample draws each of its characters; rows no definition uses follow the
// same kinds in other colours.
using CharaPainter = void (*)(cSampleCanvas&, int, int, const Pose&, int);
struct CharaLook {
    CharaPainter draw;
    int hue;
};
CharaLook LookOf(int n)
{
    switch (n) {
    case kHeroImage: return {DrawHero, kRed};
    case kSlimeImage: return {DrawSlime, kGreen};
    case kBirdImage: return {DrawBird, kYellow};
    case kRobotImage: return {DrawWalker, kSky};
    case kGhostImage: return {DrawGhost, kPurple};
    case kCannonImage: return {DrawCannon, kBlue};
    case kPenguinImage: return {DrawSlime, kSky};
    case kOwlImage: return {DrawBird, kBrown};
    case kSnowmanImage: return {DrawSnowman, kRed};
    default: break;
    }
    static const CharaPainter kKinds[] = {DrawGhost, DrawHero, DrawSlime, DrawBird, DrawWalker, DrawCannon};
    return {kKinds[n % 6], (n * 7 + 3) % kHueCount};
}

// Character image n, frame f, facing left (the game mirrors the sheet for the right).
void DrawChara(cSampleCanvas& c, int x, int y, int n, int frame)
{
    const CharaLook look = LookOf(n);
    look.draw(c, x, y, PoseOf(frame), look.hue);
    c.Outline(x, y, kCell, kCell, kInk);
}

// ------------------------------------------------------------------ shots, items, marks

void DrawShot(cSampleCanvas& c, int x, int y, int g, int frame)
{
    const int hue = (g * 5 + 6) % kHueCount;
    switch (g % 5) {
    case 0:  // ball
        c.FillEllipse(x + 3, y + 3, 10, 10, Ramp(hue, 8));
        c.FillRect(x + 5 + frame, y + 5, 2, 2, Grey(15));
        break;
    case 1:  // star
        Star(c, x + 2 - frame, y + 2, 12 + frame, Ramp(kYellow, 9 + frame));
        break;
    case 2:  // arrow flying left
        c.Line(x + 3, y + 8, x + 14, y + 8, Ramp(kBrown, 7));
        c.FillTriangle(x + 1, y + 8, x + 5, y + 5, x + 5, y + 11, Grey(13));
        c.FillRect(x + 12, y + 6 + frame, 3, 1, Grey(15));
        break;
    case 3:  // fire
        c.FillEllipse(x + 2, y + 4 - frame, 12, 10 + frame, kCycleFire + 1);
        c.FillEllipse(x + 5, y + 7, 6, 5, kCycleFire + 3);
        break;
    default:  // ring
        c.FillEllipse(x + 2, y + 2, 12, 12, Ramp(hue, 9));
        c.FillEllipse(x + 5 - frame, y + 5 - frame, 6 + 2 * frame, 6 + 2 * frame, kClear);
        break;
    }
    c.Outline(x, y, 16, 16, kInk);
}

void DrawItem(cSampleCanvas& c, int x, int y, int n, int frame)
{
    const int hue = (n * 5 + 1) % kHueCount;
    switch (n % 6) {
    case 0:
        Diamond(c, x + 6, y + 4, 20, Ramp(hue, 8));
        c.FillTriangle(x + 10, y + 12, x + 16, y + 6, x + 16, y + 12, Ramp(hue, 12 + frame * 2 > 15 ? 15 : 12));
        break;
    case 1: Coin(c, x + 6, y + 5, 20, frame); break;
    case 2: Icon(c, x + 6, y + 6, 20, 9, hue); break;
    case 3: Heart(c, x + 5 + frame, y + 6 + frame, 22 - 2 * frame, Ramp(kRed, 8)); break;
    case 4: Star(c, x + 5 - frame, y + 5 - frame, 22 + 2 * frame, Ramp(kYellow, 9)); break;
    default: Icon(c, x + 7, y + 5, 18, 11, hue); break;
    }
    if (frame == 1)
        c.FillRect(x + 24, y + 6, 2, 2, Grey(15));
    c.Outline(x, y, kCell, kCell, kInk);
}

void DrawMark(cSampleCanvas& c, int x, int y, int n)
{
    const int hue = (n * 3 + 4) % kHueCount;
    switch (n % 6) {
    case 0: Arrow(c, x + 8, y + 4, 16, 0, Ramp(hue, 9)); break;
    case 1: CentredText(c, x, y, kCell, kCell, "!", 3, Ramp(kYellow, 10)); break;
    case 2: CentredText(c, x, y, kCell, kCell, "?", 3, Ramp(kSky, 10)); break;
    case 3: Heart(c, x + 8, y + 8, 16, Ramp(kPink, 9)); break;
    case 4: Star(c, x + 7, y + 7, 18, Ramp(kYellow, 9)); break;
    default: CentredText(c, x, y, kCell, kCell, "X", 3, Ramp(kRed, 9)); break;
    }
    c.Outline(x, y, kCell, kCell, kInk);
}

// ------------------------------------------------------------------ sheets

cSampleCanvas BlockSheet()
{
    cSampleCanvas c(8 * kCell, kSheetRows * kCell);
    for (int n = 0; n < 8 * kSheetRows; ++n)
        DrawBlock(c, kCell * (n / kSheetRows), kCell * (n % kSheetRows), n);
    return c;
}

// Sheet s holds character images 15 s to 15 s + 14, one row each, 20 frames a row.
cSampleCanvas CharaSheet(int sheet)
{
    cSampleCanvas c(20 * kCell, kSheetRows * kCell);
    for (int row = 0; row < kSheetRows; ++row)
        for (int frame = 0; frame < 20; ++frame)
            DrawChara(c, kCell * frame, kCell * row, sheet * kSheetRows + row, frame);
    return c;
}

// Shot g lies in row g % 30, its two frames of 16 x 16 in columns 2 (g / 30) and + 1.
cSampleCanvas ShotSheet()
{
    cSampleCanvas c(8 * 16, 30 * 16);
    for (int g = 0; g < 120; ++g)
        for (int frame = 0; frame < 2; ++frame)
            DrawShot(c, 16 * ((g / 30) * 2 + frame), 16 * (g % 30), g, frame);
    return c;
}

// Item n: two frames side by side in a 64-dot column.
cSampleCanvas ItemSheet()
{
    cSampleCanvas c(8 * 64, kSheetRows * kCell);
    for (int n = 0; n < 8 * kSheetRows; ++n)
        for (int frame = 0; frame < 2; ++frame)
            DrawItem(c, 64 * (n / kSheetRows) + kCell * frame, kCell * (n % kSheetRows), n, frame);
    return c;
}

// Item n as 16 x 16 at (32 (n / 15), 16 (n % 15)): the large picture taken every other dot.
cSampleCanvas SmallItemSheet()
{
    cSampleCanvas c(8 * kCell, kSheetRows * 16);
    for (int n = 0; n < 8 * kSheetRows; ++n) {
        cSampleCanvas large(kCell, kCell);
        DrawItem(large, 0, 0, n, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t colour = large.At(2 * x + 1, 2 * y + 1);
                for (int k = 0; k < 4 && colour == kClear; ++k)
                    colour = large.At(2 * x + k % 2, 2 * y + k / 2);
                c.Set(kCell * (n / kSheetRows) + x, 16 * (n % kSheetRows) + y, colour);
            }
    }
    return c;
}

cSampleCanvas MarkSheet()
{
    cSampleCanvas c(4 * kCell, kSheetRows * kCell);
    for (int n = 1; n < 4 * kSheetRows; ++n)
        DrawMark(c, kCell * (n / kSheetRows), kCell * (n % kSheetRows), n);
    return c;
}

// The 256 palette colours as the game reads them from the pixels: colour i at column
// i % 16, row 8 + i / 16. The eight rows above are colour 0, so the top-left dot is the
// transparent colour.
cSampleCanvas PalettePicture()
{
    cSampleCanvas c(16, 24);
    for (int i = 0; i < 256; ++i)
        c.FillRect(i % 16, 8 + i / 16, 1, 1, static_cast<uint8_t>(i));
    return c;
}

// Letters for the frame-rate display: character c in column c % 16, row c / 16 of 8 x 16.
cSampleCanvas DebugLetters()
{
    cSampleCanvas c(16 * 8, 16 * 16);
    for (int code = 33; code < 127; ++code)
        c.Text(8 * (code % 16) + 1, 16 * (code / 16) + 4, std::string(1, static_cast<char>(code)), 1, kTextColour);
    c.Outline(0, 0, c.Width(), c.Height(), kInk);
    return c;
}

// The boxes' background, which every box copies from its top left: navy darkening
// downwards through an ordered dither, so that a box of any height shows no hard edge.
cSampleCanvas WindowPicture()
{
    static const std::array<std::array<int, 4>, 4> kDither = {
        {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
    const std::array<uint8_t, 4> shades = {kNavyLight, kNavy, Ramp(kBlue, 2), Ramp(kBlue, 1)};
    cSampleCanvas c(640, 480);
    for (int y = 0; y < 480; ++y) {
        const int at = y * (static_cast<int>(shades.size()) - 1) * 16 / 480;  // in sixteenths of a shade
        for (int x = 0; x < 640; ++x)
            c.Set(x, y, shades[static_cast<size_t>(at / 16 + (at % 16 > kDither[y % 4][x % 4] ? 1 : 0))]);
    }
    for (int y = 0; y < 480; y += 4)
        for (int x = (y / 4) % 2 * 2; x < 640; x += 4)
            c.Set(x, y, Ramp(kBlue, 3));
    return c;
}

cSampleCanvas StatusPicture()
{
    cSampleCanvas c(640, 20);
    c.VerticalRamp(0, 0, 640, 19, {kNavyLight, kNavy, Ramp(kBlue, 1)});
    c.FillRect(0, 19, 640, 1, kFrameColour);
    return c;
}

// A row of hills that tiles: `spacing` divides the width, and the hill left of the
// first one is drawn too, so that the right edge meets the left.
void Hills(cSampleCanvas& c, int baseY, int hue, int level, int spacing, int offset)
{
    for (int x = -offset - spacing; x < c.Width() + spacing; x += spacing)
        c.FillEllipse(x, baseY - spacing / 3, spacing * 3 / 2, spacing, Ramp(hue, level));
    c.FillRect(0, baseY + spacing / 3, c.Width(), c.Height(), Ramp(hue, level));
}

void Cloud(cSampleCanvas& c, int x, int y, int size)
{
    c.FillEllipse(x, y + size / 3, size * 2, size, Grey(15));
    c.FillEllipse(x + size / 2, y, size, size, Grey(15));
    c.FillEllipse(x + size, y + size / 6, size, size * 5 / 6, Grey(15));
}

cSampleCanvas SkyPicture()
{
    cSampleCanvas c(640, 480);
    std::vector<uint8_t> sky;
    for (int level = 13; level >= 6; --level)
        sky.push_back(Ramp(kSky, level));
    std::reverse(sky.begin(), sky.end());
    c.VerticalRamp(0, 0, 640, 480, sky);
    Cloud(c, 40, 190, 30);
    Cloud(c, 300, 160, 24);
    Cloud(c, 500, 215, 30);
    Hills(c, 330, kTeal, 9, 160, 40);
    Hills(c, 390, kGreen, 6, 128, 0);
    return c;
}

// A cave: dark rock with stalactites above and crystals glinting in the walls.
cSampleCanvas CavePicture()
{
    cSampleCanvas c(640, 480);
    c.VerticalRamp(0, 0, 640, 480, {Ramp(kPurple, 1), Ramp(kPurple, 2), Ramp(kBlue, 2), Ramp(kPurple, 1)});
    for (int x = 0; x < 640; x += 40) {
        const int length = 40 + (x * 37) % 90;
        c.FillTriangle(x, 0, x + 40, 0, x + 20, length, Ramp(kPurple, 3));
        c.FillTriangle(x + 8, 0, x + 20, 0, x + 14, length / 2, Ramp(kPurple, 4));
    }
    for (int i = 0; i < 24; ++i) {
        const int x = (i * 149) % 620 + 10, y = 140 + (i * 83) % 300;
        Diamond(c, x, y, 6 + i % 3 * 2, Ramp(i % 2 ? kSky : kPink, 10));
    }
    Hills(c, 430, kPurple, 3, 160, 60);
    return c;
}

// A night sky with stars and a moon over snowy mountains.
cSampleCanvas NightPicture()
{
    cSampleCanvas c(640, 480);
    c.VerticalRamp(0, 0, 640, 480, {Ramp(kBlue, 1), Ramp(kBlue, 2), Ramp(kBlue, 3), Ramp(kPurple, 4)});
    for (int i = 0; i < 60; ++i)
        c.Set((i * 211) % 640, (i * 97) % 260, Grey(i % 3 ? 13 : 15));
    c.FillEllipse(480, 60, 56, 56, Ramp(kYellow, 13));
    c.FillEllipse(496, 56, 50, 50, Ramp(kBlue, 2));
    for (int x = -160; x < 800; x += 320) {
        c.FillTriangle(x, 400, x + 320, 400, x + 160, 220, Ramp(kBlue, 5));
        c.FillTriangle(x + 110, 276, x + 210, 276, x + 160, 220, Grey(14));
    }
    Hills(c, 420, kSky, 12, 128, 30);
    return c;
}

// Snowflakes on the transparent colour, drawn over the stage and falling with it.
cSampleCanvas SnowfallPicture()
{
    cSampleCanvas c(640, 480);
    for (int i = 0; i < 90; ++i) {
        const int x = (i * 173) % 636 + 2, y = (i * 131) % 476 + 2;
        c.FillRect(x - 1, y, 3, 1, Grey(15));
        c.FillRect(x, y - 1, 1, 3, Grey(15));
    }
    return c;
}

// The hit spark: a burst growing and fading over four frames of 32 x 32.
cSampleCanvas SparkPicture()
{
    cSampleCanvas c(4 * kCell, kCell);
    for (int frame = 0; frame < 4; ++frame) {
        const int x = kCell * frame, r = 4 + 3 * frame;
        Star(c, x + 16 - r, 16 - r, 2 * r, Ramp(kYellow, 13 - 2 * frame));
        c.FillEllipse(x + 13, 13, 6, 6, Grey(15 - frame));
    }
    return c;
}

// The goal, two frames of 32 x 32 each: its top (the ball and a checkered flag, whose
// tip waves in the second frame), or the pole below it on its base.
cSampleCanvas GoalPicture(bool top)
{
    cSampleCanvas c(2 * kCell, kCell);
    for (int frame = 0; frame < 2; ++frame) {
        const int x = kCell * frame, poleTop = top ? 6 : 0;
        c.FillRect(x + 13, poleTop, 6, 26, Grey(12));
        c.FillRect(x + 13, poleTop, 2, 26, Grey(15));
        if (top) {
            c.FillEllipse(x + 11, 0, 10, 8, Ramp(kYellow, 10));
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 3; ++col)
                    c.FillRect(x + 19 + 4 * col, 8 + 4 * row + (col == 2 ? 3 * frame : 0), 4, 4,
                               (row + col) % 2 ? Grey(15) : kInk);
        } else {
            c.FillRect(x + 6, 26, 20, 6, Ramp(kBrown, 6));
            c.FillRect(x + 6, 26, 20, 1, Ramp(kBrown, 9));
        }
        c.Outline(x, 0, kCell, kCell, kInk);
    }
    return c;
}

// The sword: a blade held out to the left; `right` mirrors it.
cSampleCanvas SwordPicture(bool right)
{
    cSampleCanvas c(kCell, kCell);
    c.FillRect(4, 14, 20, 4, Grey(14));
    c.FillRect(4, 14, 20, 1, Grey(15));
    c.FillTriangle(0, 16, 4, 13, 4, 18, Grey(14));
    c.FillRect(24, 10, 3, 12, Ramp(kYellow, 8));
    c.FillRect(27, 14, 5, 4, Ramp(kBrown, 5));
    c.Outline(0, 0, kCell, kCell, kInk);
    if (right)
        c.MirrorRect(0, 0, kCell, kCell);
    return c;
}

cSampleCanvas TitlePicture(IGlyphRasterizer& font)
{
    cSampleCanvas c = SkyPicture();
    c.FillEllipse(570, 112, 50, 50, Ramp(kYellow, 12));
    for (int x = 0; x < 640; x += kCell) {
        DrawBlock(c, x, 480 - 2 * kCell, kGroundBlock);
        DrawBlock(c, x, 480 - kCell, kEarthBlock);
    }
    DrawChara(c, 120, 480 - 3 * kCell, kHeroImage, 1);
    c.MirrorRect(120, 480 - 3 * kCell, kCell, kCell);
    DrawChara(c, 480, 480 - 3 * kCell, kSlimeImage, 0);
    DrawChara(c, 400, 480 - 6 * kCell, kBirdImage, 2);
    // The logo: "ペリコル" in the cycling golds (they shimmer in the 256-colour mode) over
    // "サンプルゲーム".
    CentredWords(c, font, 0, 4, 640, 84, "\x83\x79\x83\x8a\x83\x52\x83\x8b", 96,
                 {kCycleGold + 3, kCycleGold + 3, kCycleGold + 2, kCycleGold + 2, kCycleGold + 1}, 3);
    CentredWords(c, font, 0, 88, 640, 28, "\x83\x54\x83\x93\x83\x76\x83\x8b\x83\x51\x81\x5b\x83\x80", 28,
                 {kTextColour, Grey(13)}, 2);
    // The keys, under the logo and above every menu of the title (the save slots' list
    // stands from y 160, the menu from y 240).
    CentredWords(c, font, 0, 114, 640, 22,
                 "\x81\xA9\x81\xA8\x20\x88\xDA\x93\xAE\x81\x40\x5A\x20\x83\x57\x83\x83\x83\x93\x83\x76\x81\x69\x92\xB7\x89\x9F\x82\xB5\x82\xC5\x8D\x82\x82\xAD\x81\x6A\x81\x40\x58\x20\x83\x56\x83\x87\x83\x62\x83\x67",  // ←→ 移動　Z ジャンプ（長押しで高く）　X ショット
                 20, {kTextColour}, 2);
    CentredWords(c, font, 0, 136, 640, 22,
                 "\x53\x70\x61\x63\x65\x20\x83\x7C\x81\x5B\x83\x59\x81\x40\x83\x7D\x83\x62\x83\x76\x82\xC5\x82\xCD\x20\x58\x20\x82\xC5\x83\x81\x83\x6A\x83\x85\x81\x5B\x81\x69\x83\x5A\x81\x5B\x83\x75\x81\x6A",  // Space ポーズ　マップでは X でメニュー（セーブ）
                 20, {kTextColour}, 2);
    return c;
}

// The title menu's pictures, one 32-dot strip a game mode in the order of the modes:
// signs rather than words (the sample's menu is drawn in the game font).
cSampleCanvas GameModePicture()
{
    // New game, continue, challenge, free stage, replay, options, exit.
    static const std::array<std::array<int, 2>, 7> kSigns = {
        {{1, kYellow}, {8, kGreen}, {10, kRed}, {9, kYellow}, {7, kSky}, {11, kPurple}, {6, kRed}}};
    cSampleCanvas c(64, kCell * static_cast<int>(kSigns.size()));
    for (size_t i = 0; i < kSigns.size(); ++i)
        Icon(c, 20, kCell * static_cast<int>(i) + 4, 24, kSigns[i][0], kSigns[i][1]);
    return c;
}

// Menu cursors, the cleared mark, the status icons, the extra-life symbol and the
// gauge rows (frame, bar, low bar, loss, gain at 128 + 16 k; HP at x 0, SP at x 64).
cSampleCanvas AccessoryPicture()
{
    cSampleCanvas c(128, 208);
    Arrow(c, 2, 4, 24, 3, Ramp(kYellow, 10));
    c.Outline(0, 0, kCell, kCell, kInk);
    Arrow(c, 65, 1, 14, 3, Ramp(kYellow, 10));
    c.Outline(64, 0, 16, 16, kInk);
    // The row chosen a level below (the slot being saved to, the option being changed).
    c.FillEllipse(83, 3, 10, 10, Ramp(kSky, 9));
    c.FillEllipse(85, 5, 4, 4, Ramp(kSky, 12));
    c.Outline(80, 0, 16, 16, kInk);
    Star(c, 98, 2, 28, Ramp(kYellow, 9));
    c.Outline(96, 0, kCell, kCell, kInk);
    Crown(c, 1, 34, 14);               // total score
    Star(c, 16, 32, 16, Ramp(kYellow, 9));  // stage score
    c.Outline(0, 32, kCell, 16, kInk);
    Icon(c, 33, 33, 14, 0, kRed);      // HP
    Icon(c, 49, 33, 14, 4, kSky);      // SP
    cSampleCanvas head(kCell, kCell);
    DrawChara(head, 0, 0, kHeroImage, 0);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x)
            c.Set(65 + x, 33 + y, head.At(9 + x, 2 + y) == kClear ? kClear : head.At(9 + x, 2 + y));  // lives
    // The world map's cursor: the hero walking, two frames side by side for each facing
    // (down at (0, 64), up at (64, 64), left at (64, 96), right at (0, 96)).
    const std::array<std::array<int, 3>, 4> walkers = {{{0, 64, 0}, {64, 64, 1}, {64, 96, 0}, {0, 96, 1}}};
    for (const auto& [x, y, mirrored] : walkers)
        for (int frame = 0; frame < 2; ++frame) {
            cSampleCanvas hero(kCell, kCell);
            DrawChara(hero, 0, 0, kHeroImage, frame);
            for (int dy = 0; dy < kCell; ++dy)
                for (int dx = 0; dx < kCell; ++dx)
                    c.Set(x + kCell * frame + dx, y + dy, hero.At(mirrored ? kCell - 1 - dx : dx, dy));
        }
    Heart(c, 1, 49, 14, Ramp(kGreen, 9));
    c.FillRect(6, 53, 4, 1, kTextColour);
    c.FillRect(7, 52, 1, 3, kTextColour);
    c.Outline(0, 48, 16, 16, kInk);
    const std::array<std::array<uint8_t, 2>, 4> bars = {{
        {Ramp(kGreen, 9), Ramp(kSky, 9)},
        {Ramp(kRed, 8), Ramp(kOrange, 8)},
        {Grey(15), Grey(15)},
        {Ramp(kYellow, 11), Ramp(kYellow, 11)},
    }};
    for (int side = 0; side < 2; ++side) {
        const int x = 64 * side;
        c.FillRect(x, 128, 50, 16, kInk);
        c.FrameRect(x, 128, 50, 16, Grey(12));
        for (size_t k = 0; k < bars.size(); ++k) {
            c.FillRect(x, 144 + 16 * static_cast<int>(k), 50, 16, bars[k][static_cast<size_t>(side)]);
            c.FillRect(x, 144 + 16 * static_cast<int>(k), 50, 1, Lighter(bars[k][static_cast<size_t>(side)], 4));
        }
    }
    return c;
}

// The pictures of the letters a to z in texts: 16 x 16 each, side by side.
cSampleCanvas SymbolPicture()
{
    cSampleCanvas c(16 * 26, 16);
    for (int n = 0; n < 26; ++n)
        Icon(c, 16 * n + 1, 1, 14, n, (n * 5) % kHueCount);
    return c;
}

// Banners and the two rows of large digits.
cSampleCanvas WordPicture(IGlyphRasterizer& font)
{
    cSampleCanvas c(320, 192);
    CentredWords(c, font, 0, 0, 128, kCell, "\x83\x58\x83\x65\x81\x5b\x83\x57", kCell, BannerShades(kYellow, 10));  // ステージ
    CentredWords(c, font, 160, 0, 80, kCell, "\x83\x58\x83\x5e\x81\x5b\x83\x67", kCell, BannerShades(kYellow, 10));  // スタート
    CentredWords(c, font, 0, 32, 128, kCell, "\x83\x8a\x83\x76\x83\x8c\x83\x43", kCell, BannerShades(kSky, 10));  // リプレイ
    CentredWords(c, font, 0, 64, 128, kCell, "\x83\x4e\x83\x8a\x83\x41\x81\x49", kCell, BannerShades(kGreen, 10));  // クリア！
    CentredWords(c, font, 0, 96, 144, kCell, "\x83\x51\x81\x5b\x83\x80\x83\x49\x81\x5b\x83\x6f\x81\x5b", kCell,
                 BannerShades(kRed, 9));  // ゲームオーバー
    for (int d = 0; d < 10; ++d) {
        CentredText(c, kCell * d, 128, kCell, kCell, std::to_string(d), 4, kTextColour);
        CentredText(c, kCell * d, 160, kCell, kCell, std::to_string(d), 4, Ramp(kYellow, 11));
    }
    return c;
}

// World map chips, five a row: grass, road, water, forest, mountain, sand, bridge,
// flowers, snow, rock.
cSampleCanvas WorldChipPicture()
{
    cSampleCanvas c(5 * kCell, 2 * kCell);
    for (int n = 0; n < 10; ++n) {
        const int x = kCell * (n % 5), y = kCell * (n / 5);
        switch (n) {
        case 0: c.FillRect(x, y, kCell, kCell, Ramp(kGreen, 7)); break;
        case 1: c.FillRect(x, y, kCell, kCell, Ramp(kSkin, 5)); break;
        case 2:
            c.FillRect(x, y, kCell, kCell, kCycleWater + 1);
            for (int i = 0; i < 4; ++i)
                c.FillRect(x + (i * 9) % 26 + 2, y + 6 + 7 * i, 6, 1, kCycleWater + 3);
            break;
        case 3:
            c.FillRect(x, y, kCell, kCell, Ramp(kGreen, 7));
            for (int i = 0; i < 4; ++i)
                c.FillTriangle(x + 16 * (i % 2) + 8, y + 16 * (i / 2) + 1, x + 16 * (i % 2) + 1, y + 16 * (i / 2) + 14,
                               x + 16 * (i % 2) + 14, y + 16 * (i / 2) + 14, Ramp(kGreen, 3));
            break;
        case 4:
            c.FillRect(x, y, kCell, kCell, Ramp(kGreen, 7));
            c.FillTriangle(x + 16, y + 2, x + 1, y + 30, x + 30, y + 30, Ramp(kBrown, 6));
            c.FillTriangle(x + 16, y + 2, x + 11, y + 10, x + 21, y + 10, Grey(15));
            break;
        case 5: c.FillRect(x, y, kCell, kCell, Ramp(kYellow, 12)); break;
        case 6:
            c.FillRect(x, y, kCell, kCell, kCycleWater + 1);
            for (int i = 0; i < 4; ++i)
                c.FillRect(x + 8 * i + 1, y + 4, 6, 24, Ramp(kBrown, 7));
            break;
        case 7:
            c.FillRect(x, y, kCell, kCell, Ramp(kGreen, 7));
            for (int i = 0; i < 6; ++i)
                c.FillRect(x + (i * 11) % 28 + 2, y + (i * 17) % 28 + 2, 2, 2, Ramp(i % 2 ? kPink : kYellow, 11));
            break;
        case 8: c.FillRect(x, y, kCell, kCell, Grey(14)); break;
        default:
            c.FillRect(x, y, kCell, kCell, Grey(7));
            Bevel(c, x, y, Grey(10), Grey(4));
            break;
        }
    }
    return c;
}

// World map events: row r of each kind, column 0 not cleared, column 1 cleared.
cSampleCanvas WorldEventPicture()
{
    cSampleCanvas c(2 * kCell, 8 * kCell);
    for (int row = 0; row < 8; ++row)
        for (int cleared = 0; cleared < 2; ++cleared) {
            const int x = kCell * cleared, y = kCell * row;
            const uint8_t mark = cleared ? Ramp(kSky, 9) : Ramp(kRed, 8);
            switch (row) {
            case 0: c.FillEllipse(x + 6, y + 6, 20, 20, mark); break;
            case 1:  // castle
                c.FillRect(x + 6, y + 10, 20, 18, Grey(11));
                for (int i = 0; i < 3; ++i)
                    c.FillRect(x + 6 + 8 * i, y + 6, 4, 4, Grey(11));
                c.FillRect(x + 13, y + 18, 6, 10, kInk);
                c.FillTriangle(x + 16, y + 1, x + 16, y + 6, x + 22, y + 3, mark);
                break;
            case 2: c.FillEllipse(x + 12, y + 12, 8, 8, cleared ? Ramp(kSkin, 9) : Ramp(kSkin, 5)); break;
            case 3:  // gate
                c.FillRect(x + 4, y + 6, 24, 22, Grey(8));
                c.FillRect(x + 10, y + 12, 12, 16, cleared ? kClear : Ramp(kBrown, 4));
                break;
            default: Icon(c, x + 6, y + 6, 20, row + 6, cleared ? kSky : kRed); break;
            }
            c.Outline(x, y, kCell, kCell, kInk);
        }
    return c;
}

cSampleCanvas WorldBackPicture()
{
    cSampleCanvas c(640, 480);
    c.VerticalRamp(0, 0, 640, 480, {Ramp(kBlue, 6), Ramp(kBlue, 7), Ramp(kSky, 6), Ramp(kSky, 7)});
    for (int y = 12; y < 480; y += 24)
        for (int x = (y / 24) % 2 * 20; x < 640; x += 40)
            c.FillRect(x, y, 12, 1, Ramp(kSky, 10));
    return c;
}

} // namespace

std::vector<SampleBitmap> DrawSampleBitmaps(IGlyphRasterizer& font)
{
    std::vector<SampleBitmap> bitmaps;
    bitmaps.push_back({"bmp\\plt\\Palette.bmp", PalettePicture()});
    bitmaps.push_back({"bmp\\Debug.bmp", DebugLetters()});
    bitmaps.push_back({"bmp\\Block.bmp", BlockSheet()});
    for (int sheet = 0; sheet < 8; ++sheet)
        bitmaps.push_back({"bmp\\Character" + std::to_string(sheet + 1) + ".bmp", CharaSheet(sheet)});
    bitmaps.push_back({"bmp\\Shot.bmp", ShotSheet()});
    bitmaps.push_back({"bmp\\Item.bmp", ItemSheet()});
    bitmaps.push_back({"bmp\\Item_Mini.bmp", SmallItemSheet()});
    bitmaps.push_back({"bmp\\Mark.bmp", MarkSheet()});
    bitmaps.push_back({"bmp\\Window.bmp", WindowPicture()});
    bitmaps.push_back({"bmp\\StatusWindow.bmp", StatusPicture()});
    bitmaps.push_back({"bmp\\Title.bmp", TitlePicture(font)});
    bitmaps.push_back({"bmp\\GameMode.bmp", GameModePicture()});
    bitmaps.push_back({"bmp\\Accessory.bmp", AccessoryPicture()});
    bitmaps.push_back({"bmp\\Symbol.bmp", SymbolPicture()});
    bitmaps.push_back({"bmp\\Word.bmp", WordPicture(font)});
    bitmaps.push_back({"bmp\\WorldMapChip.bmp", WorldChipPicture()});
    bitmaps.push_back({"bmp\\WorldEvent.bmp", WorldEventPicture()});
    bitmaps.push_back({kWorldBackground, WorldBackPicture()});
    bitmaps.push_back({kSkyBackground, SkyPicture()});
    bitmaps.push_back({kCaveBackground, CavePicture()});
    bitmaps.push_back({kNightBackground, NightPicture()});
    bitmaps.push_back({kSnowfallPicture, SnowfallPicture()});
    bitmaps.push_back({kSparkPicture, SparkPicture()});
    bitmaps.push_back({kGoalFlagPicture, GoalPicture(true)});
    bitmaps.push_back({kGoalPolePicture, GoalPicture(false)});
    bitmaps.push_back({kSwordLeftPicture, SwordPicture(false)});
    bitmaps.push_back({kSwordRightPicture, SwordPicture(true)});
    for (SampleBitmap& editor : DrawEditorBitmaps(PalettePicture()))
        bitmaps.push_back(std::move(editor));
    return bitmaps;
}

} // namespace sample
