#pragma once
#include "draw/Surface.h"

#include <cstdint>

// Blits that mix colours: half-transparent blits, a pull toward one palette colour and
// a tint of a whole surface.

// src over dst half-transparently; nAlpha (0 opaque .. 255 invisible) counts only when
// the device draws the quad, the pixel paths always mix half and half.
bool DDAlphaBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, DDSURFACEDATA* lpSrcSD,
                int32_t sx, int32_t sy, int32_t nMode, const uint8_t* lpBlendTable, int32_t nAlpha);
bool DDHalfBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, DDSURFACEDATA* lpSrcSD,
               int32_t sx, int32_t sy, int32_t nMode, const uint8_t* lpBlendTable);
// src drawn with its colours pulled toward palette colour dwPalNum (low 8 bits) in nLevel steps.
bool DDColorChangeBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                      DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, int32_t nMode, const PALETTEENTRY* lpPalEntries,
                      const uint8_t* lpBlendTable, uint32_t dwPalNum, int32_t nLevel);
// The whole of lpDstSD tinted with (bRed, bGreen, bBlue); nAlpha 255 invisible, 0 opaque.
// Direct3D only. The rectangle plays no part.
int32_t DDChangeColor(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, int32_t nAlpha,
                      uint8_t bRed, uint8_t bGreen, uint8_t bBlue);
int32_t DDChangeColorEx(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                        DDSURFACEDATA* lpSrcSD, int32_t nAlpha, uint8_t bRed, uint8_t bGreen, uint8_t bBlue);
