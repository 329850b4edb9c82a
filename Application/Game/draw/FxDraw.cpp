/*
 * Sets up effect blits for two ways of drawing: pixel loops over locked memory, or a textured quad
 * on the device. FxPairLock records the drawing mode, locks both surfaces and describes them as
 * views. UsesFxQuad tells whether the device can do the work instead, and DrawFxQuad then does it.
 * The quad functions use lpDTCon and lpDevice, so they belong to Direct3D only.
 */
#include "draw/FxDraw.h"

#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/VirtualBackBuffer.h"

#include <cstring>

namespace {

// fx::Format shifts a pixel down before masking, so the masks must be unshifted: a 5-bit field at
// bit 10 is shift 10, mask 0x1F.
fx::Format FormatOf(const PIXELFORMATSHIFTS& pf)
{
    fx::Format f;
    f.shift[fx::R] = static_cast<uint32_t>(pf.nRedShift);
    f.shift[fx::G] = static_cast<uint32_t>(pf.nGreenShift);
    f.shift[fx::B] = static_cast<uint32_t>(pf.nBlueShift);
    f.shift[fx::A] = static_cast<uint32_t>(pf.nAlphaShift);
    f.mask[fx::R] = pf.dwRedMask;
    f.mask[fx::G] = pf.dwGreenMask;
    f.mask[fx::B] = pf.dwBlueMask;
    f.mask[fx::A] = pf.dwAlphaMask;
    return f;
}

// The view borrows the lock's memory and is valid only while the lock lives. Its size comes from
// the surface the lock holds, which may be a substitute for the one requested.
fx::View ViewOf(const DDPixelLock& lock, bool d3d)
{
    fx::View view;
    view.bits = static_cast<uint8_t*>(lock.lpBits);
    view.pitch = lock.nPitch;
    view.bytes = lock.nBytesPerPixel;
    view.width = lock.m_lpSD->nWidth;
    view.height = lock.m_lpSD->nHeight;
    view.realBack = d3d && IsRealBackBuffer(lock.m_lpSD);
    return view;
}

} // namespace

fx::Mode CurrentFxMode()
{
    fx::Mode m;
    m.d3d = lpDTCon != nullptr;
    m.bpp = nDDBpp;
    m.surface = FormatOf(pfSurface);
    m.back = FormatOf(pfBackBuffer);
    m.colorKey = dwColorKey;
    return m;
}

DDSURFACEDATA* Direct3DTarget(DDSURFACEDATA* sd)
{
    DDUseMirror(&sd);
    DDRedirectBackBuffer(&sd);
    return sd;
}

FxPairLock::FxPairLock(DDSURFACEDATA* dstSD, DDSURFACEDATA* srcSD) : mode(CurrentFxMode())
{
    if (!dstSD || !srcSD || !m_DstLock.Lock(dstSD, nDDBpp))
        return;
    dst = ViewOf(m_DstLock, mode.d3d);
    // Under Direct3D two different descriptors can end in the same surface, so they are compared
    // after substitution to avoid locking it twice.
    const bool same = mode.d3d ? Direct3DTarget(dstSD) == Direct3DTarget(srcSD) : dstSD == srcSD;
    if (same) {
        src = dst;
    } else {
        if (!m_SrcLock.Lock(srcSD, nDDBpp))
            return; // the destination is released by its lock
        src = ViewOf(m_SrcLock, mode.d3d);
    }
    // realBack concerns writing only, and a source copied from dst may have brought it along.
    src.realBack = false;
    m_bLocked = true;
}

bool UsesFxQuad(const DDSURFACEDATA* dst, const DDSURFACEDATA* src)
{
    return dst->lpDT && src->lpDT && dst->lpDT->bRenderTarget && src->lpDT->nMemoryType != DTMEMORYTYPE_SYSTEM;
}

// Relies on Direct3D numbering both arguments right after their operation: D3DTSS_COLOROP is 1,
// its arguments 2 and 3.
void SetStageOp(uint32_t opState, uint32_t op, uint32_t arg1, uint32_t arg2)
{
    lpDevice->SetTextureStageState(0, opState, op);
    lpDevice->SetTextureStageState(0, opState + 1, arg1);
    lpDevice->SetTextureStageState(0, opState + 2, arg2);
}

bool DrawFxQuad(DDSURFACEDATA* dst, DDSURFACEDATA* src, const DDVERTEX* vertices, const std::function<void()>& stages)
{
    cSoftVertexBuffer* vb = src->lpDT->lpVB;
    void* data = nullptr;
    if (!vb || !lpDevice || FAILED(vb->Lock(0, kQuadBytes, &data)))
        return false;
    std::memcpy(data, vertices, kQuadBytes);
    vb->Unlock();
    if (!DDBeginScene() || !DDSetRenderTarget(0, dst))
        return false;
    // Runs once the scene is open and the target set, just before the draw that uses these states.
    stages();
    lpDevice->SetTexture(0, src->lpDT->lpTexture);
    lpDevice->SetStreamSource(0, vb, 0, sizeof(DDVERTEX));
    lpDevice->SetFVF(kQuadFVF);
    lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    return DDSetRenderTarget(0, lpDTCon->lpRestTarget);
}
