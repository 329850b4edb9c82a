#pragma once
#include "draw/Surface.h"

#include <cstdint>

// Composite blits made only of the layer's blits, fills and draw batch, so they work
// alike in both drawing modes and at every depth.

// Four filled strips of thickness nThick inside the outer rectangle (one fill batch).
void DDDrawFrame(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                 int32_t nThick, uint32_t dwPalNum);
// The source's top-left nWidth x nHeight copied opaquely to (x, y) with a frame outside it.
void DDFramedBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                 DDSURFACEDATA* lpSrcSD, int32_t nThick, uint32_t dwPalNum);
// nValue in digit images (0 to 9 side by side from (sx, sy)), right-aligned or centred in
// a field of nMinDigits digits. A negative value draws nothing.
void DDDrawNumber(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nDigitWidth,
                  int32_t nDigitHeight, DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy,
                  int32_t nMode, int32_t nValue, int32_t nMinDigits, int32_t bCentre);
// Strips of nStrip dots moved across by a sine of their position.
void DDWaveBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
               int32_t nWaves, double dAmplitude, int32_t nPhase, int32_t nStrip,
               DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, int32_t nMode, int32_t bVertical);
// Whole strips of nStrip dots, odd ones moved by -nShift, even ones by +nShift.
void DDSplitBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                int32_t nStrip, int32_t nShift, DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy,
                int32_t nMode, int32_t bVertical);
// A face squeezed about its centre line, front and back swapping at the thinnest phase.
// nAxis 0 squeezes horizontally, 1 vertically; a squeezed size below 2 draws nothing.
void DDDepthRotBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                   DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, DDSURFACEDATA* lpBackSD,
                   int32_t bx, int32_t by, int32_t nSrcWidth, int32_t nSrcHeight, int32_t nMode,
                   int32_t nPhase, int32_t nAxis);
// The four quarters of the image pushed outwards by nDistance.
void DDBurstBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, int32_t nDistance, int32_t nMode);
// The part of the image inside a circle, in lines (nBand 1) or bands of nBand lines.
void DDCircleBlt(DDSURFACEDATA* lpDstSD, int32_t nCentreX, int32_t nCentreY, int32_t nHalfWidth,
                 int32_t nHalfHeight, int32_t nRadius, int32_t nBand, DDSURFACEDATA* lpSrcSD,
                 int32_t nSrcCentreX, int32_t nSrcCentreY, int32_t nMode);
