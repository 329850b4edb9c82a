#pragma once
#include "draw/DrawContext.h"
#include "draw/Surface.h"

#include <cstdint>
#include <string>

// Screen fades to and from black, palette blending and rotation, the palette read
// from a palette picture, and the 8-bit blend table.

constexpr size_t kBlendTableSize = 65536;
// The 8-bit blend table: entry [a x 256 + b] is the palette index of colour a (already
// there) mixed with colour b (laid over it).
extern uint8_t DDBlendTable[kBlendTableSize];

// One step of a fade to black (angle 90 -> 0) or from black (0 -> 90); true on the
// call that ends the fade. Direct3D lays a black quad over the back buffer; DirectDraw
// blends the palette at 8 bits and recomputes the back buffer from FadeSD above.
bool DDFadeOut(PALETTEENTRY* lpPalEntries, int32_t nFirst, int32_t nLast, uint8_t bRed, uint8_t bGreen,
               uint8_t bBlue, double dStep, const PALETTEENTRY* lpSrcPalEntries, uint8_t bReset);
bool DDFadeIn(PALETTEENTRY* lpPalEntries, int32_t nFirst, int32_t nLast, uint8_t bRed, uint8_t bGreen,
              uint8_t bBlue, double dStep, const PALETTEENTRY* lpSrcPalEntries, uint8_t bReset);

// Entries nFirst..nLast = source x nWeight/256 + colour x (256 - nWeight)/256, flags 1.
void BlendPalette(PALETTEENTRY* lpPalEntries, int32_t nFirst, int32_t nLast, int32_t nWeight, uint8_t bRed,
                  uint8_t bGreen, uint8_t bBlue, const PALETTEENTRY* lpSrcPalEntries);
// Copies all 256 source entries, then turns nFirst..nLast by nCount places: nDir 0
// toward higher indexes, 1 toward lower ones. Only at 8, 16 and 32 bits.
void RotatePalette(PALETTEENTRY* lpPalEntries, int32_t nFirst, int32_t nLast, int32_t nCount, int32_t nDir,
                   const PALETTEENTRY* lpSrcPalEntries);
// DirectDraw: every pixel of lpDstSD = the same pixel of lpSrcSD mixed with the colour
// by nWeight/256. 0 when a surface can't be locked.
int32_t DDFade_UnPal(DDSURFACEDATA* lpDstSD, int32_t nWeight, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                     DDSURFACEDATA* lpSrcSD);
// The 256 colours from the 16 x 16 block at row 8 of a palette picture.
int32_t DDSetPalette_UnPal(PALETTEENTRY* lpPalEntries, DDSURFACEDATA* lpSrcSD);
// DirectDraw: reads up to kBlendTableSize bytes of the file into the table; false when
// the file can't be opened. Direct3D: true without reading.
bool LoadBlendTable(uint8_t* lpTable, const std::string& szFileName);

// Per-pixel arithmetic of DDFade_UnPal.
uint16_t FadePixel16(uint16_t pixel, int32_t nWeight, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                     const PIXELFORMATSHIFTS& pf);
uint32_t FadePixel32(uint32_t src, uint32_t dst, int32_t nWeight, uint8_t bRed, uint8_t bGreen, uint8_t bBlue);
