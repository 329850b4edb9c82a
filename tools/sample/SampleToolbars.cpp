/*
 * Draws the editor's toolbar strips in code and returns them, together with a palette picture
 * supplied by the caller, as bitmaps paired with their project paths. Each strip starts as a grey
 * canvas from Strip, and its images are painted into cells 16 pixels wide, so image n begins at x
 * = n * kIconWidth. Shapes are laid over one another in call order, so fills come before the
 * outlines and details that must stay visible.
 */
#include "SampleBitmaps.h"
#include "SamplePalette.h"

namespace sample {
namespace {

constexpr int kIconWidth = 16;
constexpr int kIconHeight = 15;
const uint8_t kIconBack = Grey(12);

// A strip of `count` toolbar images of 16 x 15 on the toolbar's grey.
cSampleCanvas Strip(int count)
{
    // Three images give a canvas of 48 x 15; the count must match the cells painted afterwards.
    return cSampleCanvas(kIconWidth * count, kIconHeight, kIconBack);
}

void BlockIcon(cSampleCanvas& c, int x)
{
    c.FillRect(x + 2, 2, 12, 11, Ramp(kBrown, 7));
    c.FillRect(x + 2, 2, 12, 3, Ramp(kGreen, 8));
    c.FrameRect(x + 2, 2, 12, 11, kInk);
}

void CharaIcon(cSampleCanvas& c, int x)
{
    c.FillEllipse(x + 3, 2, 10, 11, Ramp(kRed, 8));
    c.FillRect(x + 6, 5, 2, 2, Grey(15));
    c.FillRect(x + 10, 5, 2, 2, Grey(15));
}

void ItemIcon(cSampleCanvas& c, int x)
{
    c.FillEllipse(x + 3, 2, 10, 11, Ramp(kYellow, 10));
    c.FillRect(x + 7, 5, 2, 5, Ramp(kOrange, 5));
}

// x is an offset rather than a cell number: the triangle spans x + 4 to x + 12, so callers can
// shift it within a cell.
void PlayIcon(cSampleCanvas& c, int x, uint8_t colour)
{
    c.FillTriangle(x + 4, 2, x + 4, 12, x + 12, 7, colour);
}

cSampleCanvas PaletteButtons()
{
    cSampleCanvas c = Strip(3);
    BlockIcon(c, 0);
    CharaIcon(c, kIconWidth);
    ItemIcon(c, 2 * kIconWidth);
    return c;
}

cSampleCanvas TestPlayButtons()
{
    cSampleCanvas c = Strip(2);
    PlayIcon(c, 0, Ramp(kGreen, 6));
    // Two overlapping triangles share the second cell, x = 16 to 31: offsets 14 and 19 put them at
    // 18 to 26 and 23 to 31, just inside its right edge.
    PlayIcon(c, kIconWidth - 2, Ramp(kBlue, 8));
    PlayIcon(c, kIconWidth + 3, Ramp(kBlue, 8));
    return c;
}

// Pen, line, rectangle, fill and parameter edit.
cSampleCanvas PenButtons()
{
    cSampleCanvas c = Strip(5);
    c.Line(3, 12, 12, 3, kInk);
    c.Line(4, 12, 12, 4, kInk);
    // Painted after the two lines so that it covers their lower left ends at (3, 12) and (4, 12).
    c.FillRect(2, 11, 3, 3, Ramp(kRed, 7));
    c.Line(kIconWidth + 2, 12, kIconWidth + 13, 2, kInk);
    c.FrameRect(2 * kIconWidth + 2, 3, 12, 9, kInk);
    c.FillRect(3 * kIconWidth + 2, 3, 12, 10, Ramp(kSky, 9));
    c.FrameRect(3 * kIconWidth + 2, 3, 12, 10, kInk);
    c.FillRect(4 * kIconWidth + 3, 3, 10, 2, kInk);
    c.FillRect(4 * kIconWidth + 3, 7, 10, 2, kInk);
    c.FillRect(4 * kIconWidth + 3, 11, 10, 2, kInk);
    return c;
}

// Right click edits the entry; right click opens the menu.
cSampleCanvas PaletteEditButtons()
{
    cSampleCanvas c = Strip(2);
    c.FillRect(3, 2, 10, 11, Grey(15));
    c.FrameRect(3, 2, 10, 11, kInk);
    c.Line(5, 10, 11, 4, Ramp(kRed, 7));
    c.FillRect(kIconWidth + 3, 2, 10, 11, Grey(15));
    c.FrameRect(kIconWidth + 3, 2, 10, 11, kInk);
    // Three menu lines, at y = 4, 7 and 10, inside the framed sheet.
    for (int row = 0; row < 3; ++row)
        c.FillRect(kIconWidth + 5, 4 + 3 * row, 6, 1, kInk);
    return c;
}

// Map chips and events of the world map.
cSampleCanvas WorldPaletteButtons()
{
    cSampleCanvas c = Strip(2);
    // Four 6-pixel-wide tiles meet at x = 8 and y = 7, filling the 12 x 11 area framed below.
    c.FillRect(2, 2, 6, 5, Ramp(kGreen, 7));
    c.FillRect(8, 2, 6, 5, Ramp(kSky, 8));
    c.FillRect(2, 7, 6, 6, Ramp(kBrown, 7));
    c.FillRect(8, 7, 6, 6, Ramp(kGreen, 9));
    c.FrameRect(2, 2, 12, 11, kInk);
    c.FillTriangle(kIconWidth + 4, 13, kIconWidth + 8, 2, kIconWidth + 12, 13, Ramp(kRed, 8));
    return c;
}

} // namespace

std::vector<SampleBitmap> DrawEditorBitmaps(const cSampleCanvas& palettePicture)
{
    return {
        {"bmp\\plt\\Palette2.bmp", palettePicture},
        {"e_bmp\\ToolBar_Palette.bmp", PaletteButtons()},
        {"e_bmp\\ToolBar_TestPlay.bmp", TestPlayButtons()},
        {"e_bmp\\ToolBar_Pen.bmp", PenButtons()},
        {"e_bmp\\ToolBar_PltEdit.bmp", PaletteEditButtons()},
        {"e_bmp\\ToolBar_WorldPalette.bmp", WorldPaletteButtons()},
    };
}

} // namespace sample
