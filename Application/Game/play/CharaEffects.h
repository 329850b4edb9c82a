#pragma once
#include <cstdint>

// User surfaces that the character-effect renderers draw through.
enum CharaEffectSurface : int32_t {
    kSurfCharaWorkDD = 65,      // the frame at its drawing size, DirectDraw
    kSurfCharaWorkD3D = 69,     // the same, Direct3D
    kSurfCharaWorkLarge = 70,   // rotation, lens, mosaic and blur sources
    kSurfCharaWorkDouble = 68,  // lens, mosaic and blur results before their last copy
};

// The work surface of the frame at its drawing size in the current drawing mode.
int32_t CharaSpriteWork();
