/*
 * Switches drawing between the real and the virtual back buffer: one call sets the flag and the
 * render target, the redirect reads that flag to swap a surface pointer, and the copy blits one
 * buffer onto the other.
 */
#include "draw/VirtualBackBuffer.h"

#include "draw/Blit.h"
#include "draw/DrawContext.h"

void DDUseVirtualBackBuffer(int32_t bOn)
{
    if (!lpDTCon)
        return;
    // Copies while the flag is still set, so the picture drawn so far is carried over before
    // drawing moves to the real buffer.
    if (!bOn && lpDTCon->bVirBackBuffer && VirBackBuffer.lpDT && VirBackBuffer.lpDT->lpSurface)
        DDCopyVirtualBackBuffer(&BackBuffer, &VirBackBuffer);
    lpDTCon->bVirBackBuffer = bOn;
    lpDTCon->lpRestTarget = bOn ? &BackBuffer : &VirBackBuffer;
    if (lpDTCon->lpRestTarget->lpDT && lpDTCon->lpRestTarget->lpDT->lpSurface)
        DDSetRenderTarget(0, lpDTCon->lpRestTarget);
}

bool DDRedirectBackBuffer(DDSURFACEDATA** sd)
{
    if (lpDTCon && lpDTCon->bVirBackBuffer && *sd == &BackBuffer) {
        *sd = &VirBackBuffer;
        return true;
    }
    return false;
}

void DDCopyVirtualBackBuffer(DDSURFACEDATA* dst, DDSURFACEDATA* src)
{
    if (!lpDTCon || !src)
        return;
    lpDTCon->bCopyingVirBack = 1;
    DDSetAlphaOp(D3DTOP_DISABLE);
    DDBlt(dst, 0, 0, src->nWidth, src->nHeight, src, 0, 0, kBltOpaque);
    DDResetAlphaOp();
    lpDTCon->bCopyingVirBack = 0;
}

bool IsRealBackBuffer(const DDSURFACEDATA* sd) { return sd == &BackBuffer && nDDWindowMode == 0; }
