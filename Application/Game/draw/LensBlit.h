#pragma once
#include "draw/Surface.h"

#include <cstdint>

// Geometric effect blits: a spherical lens over a circle and a turned rectangle.

// The circle of nRadius around (nCentreX, nCentreY) of dst shows src around
// (nSrcCentreX, nSrcCentreY) as through a lens; a larger nDepth gives a weaker lens.
// Under Direct3D at 32 bits, bClearOutside empties the square around the circle where
// nothing is drawn.
bool DDLensBlt(DDSURFACEDATA* lpDstSD, int32_t nCentreX, int32_t nCentreY, int32_t nRadius, int32_t nDepth,
               DDSURFACEDATA* lpSrcSD, int32_t nSrcCentreX, int32_t nSrcCentreY, int32_t nMode, int32_t bClearOutside);
// The nWidth x nHeight rectangle of src at (sx, sy) turned by nAngle degrees (clockwise on
// the screen) about its pivot, which lands on (nCentreX, nCentreY).
bool DDRotBlt(DDSURFACEDATA* lpDstSD, int32_t nCentreX, int32_t nCentreY, int32_t nWidth, int32_t nHeight,
              int32_t nPivotX, int32_t nPivotY, int32_t nAngle, DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy,
              int32_t nMode);
