#pragma once
#include "draw/SoftDevice.h"
#include "draw/Surface.h"
#include "draw/VirtualBackBuffer.h"

#include <cstdint>

// The end of a Direct3D frame (copy of the virtual back buffer, pacing, present) and
// the recovery from a lost device or lost DirectDraw surfaces.

// Decides whether the next frame may be presented: (frame rate, display flag, sheet).
// The game installs its Direct3D pacing; until then the framework's frame pacer serves.
using DDFramePacer = bool (*)(uint32_t nRate, int nDisplay, DDSURFACEDATA* lpSheet);
void DDSetFramePacer(DDFramePacer pacer);

// The list of fonts as the recovery walks it: each font drops its device objects
// before a reset and rebuilds its glyph caches afterwards. The text layer installs it.
class IDDFontList {
public:
    virtual ~IDDFontList() = default;
    virtual int32_t FontCount() const = 0;
    // OnLostDevice of font i's text object and of its sprite, their results in order.
    virtual void OnLostDevice(int32_t i, HRESULT* hrFont, HRESULT* hrSprite) = 0;
    virtual void RestoreFont(int32_t i) = 0;  // Font::Restore
};
void DDSetFontList(IDDFontList* list);  // not owned; null: no fonts

// Ends the Direct3D frame and presents it; false when the device is lost. True without
// the Direct3D context.
bool DDFlip(uint32_t nRate, int nDisplay, DDSURFACEDATA* lpSheet);
// Direct3D: releases what the device owned, resets it and remakes every registered
// surface; false while the device can't be reset yet.
bool DDRestoreSurface();
// DirectDraw: restores the lost primary, back buffer and user surfaces.
bool DDRestore();
