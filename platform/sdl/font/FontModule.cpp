/*
 * Exports a plain C function that loads the configuration before making the rasteriser.
 */
#include "FontModule.h"
#include "SdlFontRasterizer.h"

extern "C" __attribute__((visibility("default"))) IGlyphRasterizer* CreateGlyphRasterizer()
{
    SdlFontRasterizer::LoadConfiguration();
    return new SdlFontRasterizer;
}
