/*
 * Keeps the current rasteriser pointer, null until set; replacing it frees nothing.
 */
#include "draw/GlyphRasterizer.h"

namespace {
IGlyphRasterizer* g_rasterizer = nullptr;
}

void SetGlyphRasterizer(IGlyphRasterizer* rasterizer)
{
    g_rasterizer = rasterizer;
}

IGlyphRasterizer* GetGlyphRasterizer()
{
    return g_rasterizer;
}
