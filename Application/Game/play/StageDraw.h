#pragma once
#include "draw/Surface.h"

#include <cstdint>

// Drawing resources of the running stage that sprites draw from.

// The sprite sheet choices of the stage (made once per stage by the stage drawing): the
// first sheet form is drawn in DirectDraw mode with the System.ini setting
// DD_VideoStretch on; with the second-sheet option on, a sheet missing in one form is
// taken from the other.
struct cSpriteSettings {
    int32_t bVideoStretch = 0;  // System.ini DD_VideoStretch
    int32_t bSecondSheets = 0;
};
extern cSpriteSettings SpriteSettings;

// True when sprites are drawn from the first form of their sheets.
bool UsesFirstSpriteForm();

// The sword pictures: four surfaces per sword type (its left and right picture, then the
// two again as their mirrored copies).
extern DDSurfaceArray SwordImages;
