#pragma once
#include "draw/Surface.h"

#include <cstdint>

// The virtual back buffer of the Direct3D mode: while it is in use, drawing aimed at
// `BackBuffer` goes to `VirBackBuffer`, which the frame end copies to the back buffer.

void DDUseVirtualBackBuffer(int32_t bOn);
// When the virtual back buffer is in use and *sd is `BackBuffer`: *sd = `VirBackBuffer`, true.
bool DDRedirectBackBuffer(DDSURFACEDATA** sd);
void DDCopyVirtualBackBuffer(DDSURFACEDATA* dst, DDSURFACEDATA* src);
// sd is `BackBuffer` and the mode is full screen.
bool IsRealBackBuffer(const DDSURFACEDATA* sd);
