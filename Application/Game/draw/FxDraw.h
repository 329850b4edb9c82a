#pragma once
// Locked access to the two surfaces of an effect blit and the device quad of its
// Direct3D path.
#include "draw/FxPixels.h"
#include "draw/Surface.h"

#include <functional>

// The drawing mode as the pixel loops see it.
fx::Mode CurrentFxMode();

// Locks dst, then src (a surface given twice is locked once), at the screen depth, and
// describes both for the pixel loops; releases src first. Under Direct3D the lock
// takes the mirror and virtual back buffer substitutions.
class FxPairLock {
public:
    FxPairLock(DDSURFACEDATA* dst, DDSURFACEDATA* src);
    bool IsLocked() const { return m_bLocked; }

    fx::Mode mode;
    fx::View dst;
    fx::View src;

private:
    DDPixelLock m_DstLock;
    DDPixelLock m_SrcLock;
    bool m_bLocked = false;
};

// The surface a Direct3D drawing call works on: the mirror and virtual back buffer
// substitutions.
DDSURFACEDATA* Direct3DTarget(DDSURFACEDATA* sd);

// The device quad path is taken: dst is a render target and src is no system-memory texture.
bool UsesFxQuad(const DDSURFACEDATA* dst, const DDSURFACEDATA* src);

// Draws one quad of src's texture into dst with the stage states that `stages` sets:
// the vertices go into src's vertex buffer, then the scene, the render target, the
// states, the texture and one strip; then the resting target again. Returns false
// when nothing was drawn or the resting target could not be made current again.
bool DrawFxQuad(DDSURFACEDATA* dst, DDSURFACEDATA* src, const DDVERTEX* vertices, const std::function<void()>& stages);
// Sets one texture stage 0 operation with its two arguments.
void SetStageOp(uint32_t opState, uint32_t op, uint32_t arg1, uint32_t arg2);
