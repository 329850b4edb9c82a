#pragma once
#include "draw/DrawContext.h"
#include "draw/Surface.h"

#include <cstdint>
#include <string>
#include <vector>

// The project palette, the transparent colour in every mode, palette index maps of
// surfaces and rectangle fills with the Direct3D fill batch.

extern PALETTEENTRY GamePalette[256];
extern PALETTEENTRY DDPaletteEntries[256];

// One fill collected by the fill batch.
struct DDFILLREQUEST {
    DDSURFACEDATA* lpSD = nullptr;
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint32_t dwColor = 0;  // ARGB
};

bool DDLoadPaletteFromFile(PALETTEENTRY* pal, const std::string& szFileName, int32_t ignored);
bool SetTrans(const std::string& szFileName);
void DDSetTransmit(uint8_t cbRed, uint8_t cbGreen, uint8_t cbBlue);
void DDGetPixelFormat(PIXELFORMATSHIFTS* pf);
uint16_t DDPalToRGB16(const PALETTEENTRY& entry);
bool DDPalToSurface(void* ignored, DDSURFACEDATA* sd);
// The colour a palette colour number gives in the current mode (inside DDFillRect).
uint32_t PalNumToRGB(uint32_t dwPalNum);

uint32_t DDFillRect(DDSURFACEDATA* sd, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t dwPalNum);
uint32_t DDFillSurface(DDSURFACEDATA* sd, uint32_t dwPalNum);
uint32_t DDFillRectColor(DDSURFACEDATA* sd, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color);
uint32_t DDFillSurfaceColor(DDSURFACEDATA* sd, uint32_t color);
void DDBeginFillBatch();
void DDFlushFillBatch();
bool IsFillBatchOpen();
