#pragma once
#include "draw/GlyphRasterizer.h"

// The system font as a library the game loads on a thread of its own while it starts
// (libpellicor-font.so beside the program), so that the program itself does not wait
// for the font libraries. The function it exports makes the rasteriser with the font
// configuration loaded.
constexpr const char* kFontModuleFile = "libpellicor-font.so";
constexpr const char* kFontModuleEntry = "CreateGlyphRasterizer";
using CreateGlyphRasterizerFn = IGlyphRasterizer* (*)();
