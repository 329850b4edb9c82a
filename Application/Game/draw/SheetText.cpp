/*
 * Draws text by copying fixed-size cells from a picture with 16 characters a row, moving down at a
 * newline or once a line is nDDWidth wide. Under Direct3D the copies go out as one batch.
 */
#include "draw/Blit.h"
#include "draw/DrawBatch.h"
#include "draw/DrawContext.h"

#include <cstdarg>
#include <cstdio>

uint32_t DDDrawSheetText(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t nCharWidth, int32_t nCharHeight,
                         DDSURFACEDATA* sheet, const char* text)
{
    if (!text)
        return 0;
    bool d3d = lpDTCon != nullptr;
    if (d3d)
        DDBeginBatch(0);
    int32_t cx = x;
    for (const char* p = text; *p; ++p) {
        unsigned c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            y += nCharHeight;
            cx = x;
            continue;
        }
        int32_t column = static_cast<int32_t>(c % 16), row = static_cast<int32_t>(c / 16);
        // The two katakana ranges sit in moved rows: 0xB1 goes from row 11 to row 1, and 0xC0 from
        // row 12 to row 8.
        if (c >= 0xA6 && c <= 0xBF)  // half-width katakana
            row -= 10;
        else if (c >= 0xC0 && c <= 0xDD)
            row -= 4;
        DDBlt(dst, cx, y, nCharWidth, nCharHeight, sheet, column * nCharWidth, row * nCharHeight, kBltTransparent);
        cx += nCharWidth;
        if (cx - x >= nDDWidth) {
            y += nCharHeight;
            cx = x;
        }
    }
    if (d3d)
        DDFlushBatch();
    return 0;
}

void DDDrawSheetTextF(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t nCharWidth, int32_t nCharHeight,
                      DDSURFACEDATA* sheet, const char* format, ...)
{
    // Longer text is cut to 255 characters by vsnprintf, which still ends it with a zero.
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    DDDrawSheetText(dst, x, y, nCharWidth, nCharHeight, sheet, buffer);
}
