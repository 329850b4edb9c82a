/*
 * Copies rectangles of pixels between surfaces along one of three routes. With lpDTCon set,
 * DDBltStretch draws a textured quad, or hands it to an open batch, when the destination is a
 * render target and the source lies outside system memory; other pairs are copied pixel by pixel
 * under locks. Without lpDTCon the clipped rectangles go to DDSurfaceBlt or DDSurfaceBltFast. The
 * diffuse colour and texture operations are kept in lpDTCon and stay in force from call to call. A
 * directly drawn quad opens the scene if needed, and lpRestTarget is set again after the draw.
 */
#include "draw/Blit.h"

#include "draw/DrawBatchState.h"
#include "draw/DrawContext.h"
#include "draw/VirtualBackBuffer.h"

#include "framework/Log.h"
#include "framework/MessageBox.h"

#include <algorithm>
#include <cstring>

// The colour stays for later blits until it is changed, as DDBltStretch copies it into the four
// vertices of a quad. Without lpDTCon the call does nothing.
void DDSetDiffuse(uint32_t argb)
{
    if (lpDTCon)
        lpDTCon->dwDiffuse = argb;
}

// Opaque white is neutral under D3DTOP_MODULATE: the texture's colours are multiplied by 1.0.
void DDResetDiffuse() { DDSetDiffuse(0xFFFFFFFFu); }

void DDSetColorOp(uint32_t op)
{
    if (lpDTCon)
        lpDTCon->nColorOp = op;
}

void DDResetColorOp() { DDSetColorOp(D3DTOP_MODULATE); }

void DDSetAlphaOp(uint32_t op)
{
    if (lpDTCon)
        lpDTCon->nAlphaOp = op;
}

// D3DTOP_SELECTARG1 takes alpha from the texture alone, so the alpha byte of the diffuse colour
// has no effect on a directly drawn quad until DDSetAlphaOp picks an operation that reads it.
void DDResetAlphaOp() { DDSetAlphaOp(D3DTOP_SELECTARG1); }

bool DDBeginScene()
{
    if (!lpDTCon || !lpDevice)
        return false;
    // Direct3D refuses a BeginScene inside an open scene, so bInScene lets every quad ask for one.
    // On failure neither flag is set and the next call tries again.
    if (!lpDTCon->bInScene) {
        HRESULT hr = lpDevice->BeginScene();
        if (FAILED(hr)) {
            WriteLogBoth("BeginScene Err %x", static_cast<unsigned>(hr));
            return false;
        }
        lpDTCon->bInScene = 1;
        GetDisplayState().inScene = 1;
    }
    return true;
}

// The index is ignored: target 0 is the one set. An unsuitable surface gives false without a log
// line; only a refusal by the device is logged. On success Direct3D also resets the viewport to
// the whole new target.
bool DDSetRenderTarget(int32_t, DDSURFACEDATA* sd)
{
    if (!lpDevice || !sd || !sd->lpDT || !sd->lpDT->bRenderTarget || !sd->lpDT->lpSurface)
        return false;
    HRESULT hr = lpDevice->SetRenderTarget(0, sd->lpDT->lpSurface);
    if (FAILED(hr)) {
        WriteLogBoth("SetRenderTarget Err %x (%s)", static_cast<unsigned>(hr), sd->szFileName.c_str());
        return false;
    }
    return true;
}

// Follows one step only: a mirror of the mirror is not looked up. A null surface stays null, but
// sd itself must be valid.
void DDUseMirror(DDSURFACEDATA** sd)
{
    if (lpDTCon && *sd && (*sd)->lpMirrorSD)
        *sd = (*sd)->lpMirrorSD;
}

// Trims both rectangles in place and tells whether anything is left to draw. The values may be
// half changed when it returns false, so they are of no use to the caller then.
bool DDClipBlt(DDSURFACEDATA* dst, int32_t* x, int32_t* y, int32_t* w, int32_t* h, DDSURFACEDATA* src, int32_t* sx,
               int32_t* sy, int32_t* sw, int32_t* sh)
{
    if (*w <= 0 || *h <= 0 || *sw == 0 || *sh == 0)
        return false;
    const int32_t sw0 = *sw, sh0 = *sh;
    if (*sw == *w && *sh == *h) {
        int32_t left = std::max(*sx, 0), top = std::max(*sy, 0);
        int32_t right = std::min(*sx + *sw, src->nWidth), bottom = std::min(*sy + *sh, src->nHeight);
        // What hangs over the left edge is cut from the source too: x = -10, sx = 0, w = 32
        // becomes x = 0, sx = 10, w = 22.
        if (*x < 0) {
            left -= *x;
            *x = 0;
        } else if (*x + (right - left) > dst->nWidth) {
            right = left + dst->nWidth - *x;
        }
        if (*y < 0) {
            top -= *y;
            *y = 0;
        } else if (*y + (bottom - top) > dst->nHeight) {
            bottom = top + dst->nHeight - *y;
        }
        *sx = left;
        *sy = top;
        *sw = *w = right - left;
        *sh = *h = bottom - top;
    } else {
        if (static_cast<double>(*sw) / *w == 0 || static_cast<double>(*sh) / *h == 0)
            return false;
        bool d3d = lpDTCon != nullptr;
        int32_t left = *sx, right = *sx + *sw, top = *sy, bottom = *sy + *sh;
        // A negative size reads the source backwards: sx = 64 with sw = -32 covers columns 32 to
        // 64. The edges are put in order for the clamps, and the direction is restored after them.
        if (d3d && *sw < 0)
            std::swap(left, right);
        if (d3d && *sh < 0)
            std::swap(top, bottom);
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, src->nWidth);
        bottom = std::min(bottom, src->nHeight);
        if (d3d && sw0 < 0) {
            *sx = right;
            *sw = left - right;
        } else {
            *sx = left;
            *sw = right - left;
        }
        if (d3d && sh0 < 0) {
            *sy = bottom;
            *sh = top - bottom;
        } else {
            *sy = top;
            *sh = bottom - top;
        }
        // The destination shrinks by the share of the source that survived: a source width of 64
        // cut to 48 turns w = 100 into 75. For a mirrored source the share is negative, hence the
        // negation below.
        double fx = static_cast<double>(right - left) / sw0;
        double fy = static_cast<double>(bottom - top) / sh0;
        *w = static_cast<int32_t>(fx * *w);
        *h = static_cast<int32_t>(fy * *h);
        if (d3d) {
            if (sw0 < 0)
                *w = -*w;
            if (sh0 < 0)
                *h = -*h;
        } else {
            // Cuts one axis at 0 or at limit, with the matching share of the source: pos = -20,
            // size = 100, ssize = 50 moves the source start by 10 and leaves size = 80, ssize =
            // 40. A scaled blit with lpDTCon set skips this and keeps its overhang.
            auto clip = [](int32_t* pos, int32_t* size, int32_t* spos, int32_t* ssize, int32_t limit) {
                if (*pos < 0) {
                    if (*pos + *size < 0 || *size == 0)
                        return false;
                    int32_t moved = static_cast<int32_t>(-static_cast<double>(*pos) / *size * *ssize);
                    *spos += moved;
                    *ssize -= moved;
                    *size += *pos;
                    *pos = 0;
                } else if (*pos + *size > limit) {
                    if (*pos >= limit || *size == 0)
                        return false;
                    *ssize = static_cast<int32_t>(static_cast<double>(limit - *pos) / *size * *ssize);
                    *size = limit - *pos;
                }
                return true;
            };
            if (!clip(x, w, sx, sw, dst->nWidth) || !clip(y, h, sy, sh, dst->nHeight))
                return false;
        }
    }
    // A source wholly outside its surface leaves the clamps with a zero or reversed size, so a
    // size that lost its sign means there is nothing to draw.
    auto sameSign = [](int32_t a, int32_t b) { return (a > 0 && b > 0) || (a < 0 && b < 0); };
    return sameSign(*sw, sw0) && sameSign(*sh, sh0) && *w > 0 && *h > 0;
}

void BuildQuadVertices(DDVERTEX* v, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, int32_t sw,
                       int32_t sh, int32_t tw, int32_t th, uint32_t diffuse)
{
    // Pixel centres lie on whole coordinates in this Direct3D interface, so the half pixel shift
    // lines texels up with pixels: x = 0, w = 32 spans -0.5 to 31.5.
    float left = static_cast<float>(x) - 0.5f, top = static_cast<float>(y) - 0.5f;
    float right = static_cast<float>(x + w) - 0.5f, bottom = static_cast<float>(y + h) - 0.5f;
    float texWidth = static_cast<float>(tw ? tw : 1), texHeight = static_cast<float>(th ? th : 1);
    // A negative sw makes uR smaller than uL, which mirrors the picture without reordering the
    // vertices. With sx = 16, sw = 32 and tw = 64, u runs from 0.25 to 0.75.
    float uL = static_cast<float>(sx) / texWidth, uR = static_cast<float>(sx + sw) / texWidth;
    float vT = static_cast<float>(sy) / texHeight, vB = static_cast<float>(sy + sh) / texHeight;
    v[0] = DDVERTEX{left, top, 0, 1, diffuse, uL, vT};
    v[1] = DDVERTEX{left, bottom, 0, 1, diffuse, uL, vB};
    v[2] = DDVERTEX{right, top, 0, 1, diffuse, uR, vT};
    v[3] = DDVERTEX{right, bottom, 0, 1, diffuse, uR, vB};
}

void ClearForOpaqueBlit(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!lpDevice || !lpDTCon)
        return;
    uint32_t color;
    // dst only selects the colour; Clear itself acts on whatever target the device has at that
    // moment.
    if (dst != &BackBuffer)
        color = nDDBpp == 16 ? lpDTCon->wClear_16 : lpDTCon->dwClear_32;
    else
        color = lpDTCon->dwTransmit_32;  // also at 16 bits: the transparent colour as ARGB
    RECT rect{x, y, x + w, y + h};
    lpDevice->Clear(1, &rect, D3DCLEAR_TARGET, color, 1.0f, 0);
}

uint32_t DDBlt(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h, DDSURFACEDATA* src, int32_t sx,
               int32_t sy, int32_t nMode)
{
    if (lpDTCon)
        return DDBltStretch(dst, x, y, w, h, src, sx, sy, w, h, nMode);
    if (!dst || !src || !dst->lpDDPart || !src->lpDDPart || !dst->lpDDPart->lpSurface || !src->lpDDPart->lpSurface)
        return 0;
    // Equal sizes keep DDClipBlt in its unscaled branch, as DDSurfaceBltFast gets a destination
    // point and a source rectangle but no destination size.
    int32_t sw = w, sh = h;
    if (!DDClipBlt(dst, &x, &y, &w, &h, src, &sx, &sy, &sw, &sh))
        return 0;
    RECT rect{sx, sy, sx + sw, sy + sh};
    return static_cast<uint32_t>(DDSurfaceBltFast(dst->lpDDPart->lpSurface, x, y, src->lpDDPart->lpSurface, &rect,
                                                  static_cast<uint32_t>(nMode) | DDBLTFAST_WAIT));
}

void DDBltEx(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h, DDSURFACEDATA* src, int32_t sx,
             int32_t sy, int32_t nMode, const DDDRAWSTATE* lpState)
{
    // Without lpDTCon the values in lpState are ignored.
    if (lpDTCon)
        DDBltStretchEx(dst, x, y, w, h, src, sx, sy, w, h, nMode, lpState);
    else
        DDBlt(dst, x, y, w, h, src, sx, sy, nMode);
}

void DDBltStretchEx(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h, DDSURFACEDATA* src, int32_t sx,
                    int32_t sy, int32_t sw, int32_t sh, int32_t nMode, const DDDRAWSTATE* lpState)
{
    if (lpDTCon && lpState) {
        DDSetDiffuse(lpState->dwDiffuse);
        DDSetColorOp(lpState->nColorOp);
        DDBltStretch(dst, x, y, w, h, src, sx, sy, sw, sh, nMode);
        // The defaults come back, not the values in force before the call, so a colour set earlier
        // with DDSetDiffuse is gone after a blit with lpState.
        DDResetDiffuse();
        DDResetColorOp();
        return;
    }
    DDBltStretch(dst, x, y, w, h, src, sx, sy, sw, sh, nMode);
}

namespace {

// The pixel copy of a blit that cannot be drawn as a quad.
void LockedBlt(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h, DDSURFACEDATA* src, int32_t sx,
               int32_t sy, int32_t sw, int32_t sh, int32_t nMode)
{
    DDPixelLock dstLock(dst, nDDBpp);
    if (!dstLock.IsLocked())
        return;
    DDPixelLock srcLock(src, nDDBpp);
    if (!srcLock.IsLocked())
        return;
    const DDSURFACEDATA* d = dstLock.m_lpSD;
    const DDSURFACEDATA* s = srcLock.m_lpSD;
    bool transparent = nMode == kBltTransparent;
    bool convert = nDDBpp == 16 && IsRealBackBuffer(d);
    auto copy = [&](int32_t dx, int32_t dy, int32_t px, int32_t py) {
        // The rectangles arrive here without going through DDClipBlt, so each pixel is tested
        // against both surfaces.
        if (dx < 0 || dy < 0 || dx >= d->nWidth || dy >= d->nHeight)
            return;
        if (px < 0 || py < 0 || px >= s->nWidth || py >= s->nHeight)
            return;
        if (nDDBpp == 16) {
            uint32_t p = srcLock.Row16(py)[px];
            // Bits 15 and 13 both clear count as transparent: 0x5FFF is skipped, 0x8000 is copied.
            if (transparent && !(p & 0xA000))
                return;
            // The back buffer has its own channel layout. Green is doubled, as for a channel one
            // bit wider (31 becomes 62), while red and blue keep their values.
            if (convert) {
                uint32_t r = (p >> pfSurface.nRedShift) & pfSurface.dwRedMask;
                uint32_t g = (p >> pfSurface.nGreenShift) & pfSurface.dwGreenMask;
                uint32_t b = (p >> pfSurface.nBlueShift) & pfSurface.dwBlueMask;
                p = r << pfBackBuffer.nRedShift | (g * 2) << pfBackBuffer.nGreenShift | b << pfBackBuffer.nBlueShift;
            }
            dstLock.Row16(dy)[dx] = static_cast<uint16_t>(p);
        } else if (nDDBpp == 32) {
            uint32_t p = srcLock.Row32(py)[px];
            // A top byte of 0 counts as transparent: 0x00FFFFFF is skipped, 0x01000000 is copied.
            if (transparent && p < 0x1000000u)
                return;
            dstLock.Row32(dy)[dx] = p;
        }
    };
    if (sw == w && sh == h) {
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                copy(x + i, y + j, sx + i, sy + j);
        return;
    }
    float rowFactor = static_cast<float>(sh) / static_cast<float>(h);
    // Scaling repeats or drops source pixels without blending: with sw = 16 and w = 32, i = 5
    // gives 2.5 and reads offset 2.
    double columnFactor = static_cast<double>(sw) / w;
    for (int32_t j = 0; j < h; ++j) {
        int32_t row = sy + static_cast<int32_t>(static_cast<float>(j) * rowFactor);
        for (int32_t i = 0; i < w; ++i) {
            int32_t offset = static_cast<int32_t>(i * columnFactor);
            if (sw < 0) {
                // sx is the exclusive right edge of a mirrored row: sx = 64, sw = -32, w = 32
                // reads columns 63 down to 32.
                offset -= 1;
                if (offset < sw || offset > -1)
                    continue;
            } else if (offset < 0 || offset > sw - 1) {
                continue;
            }
            copy(x + i, y + j, sx + offset, row);
        }
    }
}

}  // namespace

// A result of 0 does not prove that something was drawn: a missing surface, an empty clip, a
// batched blit, a locked copy and a successful draw can all give it.
uint32_t DDBltStretch(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h, DDSURFACEDATA* src, int32_t sx,
                      int32_t sy, int32_t sw, int32_t sh, int32_t nMode)
{
    DDMirrorSrcRect(src, &sx, &sy, &sw, &sh);
    if (!lpDTCon) {
        if (!dst || !src || !dst->lpDDPart || !src->lpDDPart || !dst->lpDDPart->lpSurface ||
            !src->lpDDPart->lpSurface)
            return 0;
        if (!DDClipBlt(dst, &x, &y, &w, &h, src, &sx, &sy, &sw, &sh))
            return 0;
        RECT destRect{x, y, x + w, y + h}, sourceRect{sx, sy, sx + sw, sy + sh};
        return static_cast<uint32_t>(DDSurfaceBlt(dst->lpDDPart->lpSurface, &destRect, src->lpDDPart->lpSurface,
                                                  &sourceRect, DDBLT_WAIT | (nMode == 1 ? DDBLT_KEYSRC : 0), 0));
    }
    if (!dst || !src)
        return 0;
    DDUseMirror(&dst);
    DDUseMirror(&src);
    // While bCopyingVirBack is set, the caller's surfaces are replaced by this fixed pair and skip
    // DDRedirectBackBuffer; the rectangles are still the caller's.
    if (lpDTCon->bCopyingVirBack) {
        dst = &BackBuffer;
        src = &VirBackBuffer;
    } else {
        DDRedirectBackBuffer(&dst);
        DDRedirectBackBuffer(&src);
    }
    if (!dst->lpDT || !src->lpDT || !src->lpDT->lpSurface)
        return 0;  // nothing to draw from (a released or lost surface)
    if (dst->lpDT->bRenderTarget && src->lpDT->nMemoryType != DTMEMORYTYPE_SYSTEM) {
        if (!DDClipBlt(dst, &x, &y, &w, &h, src, &sx, &sy, &sw, &sh))
            return 0;
        // An open batch takes the clipped rectangles, and the vertex buffer, scene and render
        // target are left alone here.
        if (TheDrawBatch().bOpen) {
            DDBatchAppend(dst, src, x, y, w, h, sx, sy, sw, sh, nMode);
            return 0;
        }
        DTDATA* dt = src->lpDT;
        DDVERTEX v[4];
        BuildQuadVertices(v, x, y, w, h, sx, sy, sw, sh, src->nTexWidth, src->nTexHeight, lpDTCon->dwDiffuse);
        void* data = nullptr;
        // The quad goes into the source's own lpVB, overwriting the one from its previous direct
        // blit.
        if (!dt->lpVB || FAILED(dt->lpVB->Lock(0, kQuadBytes, &data)))
            return 0;
        std::memcpy(data, v, kQuadBytes);
        dt->lpVB->Unlock();
        if (!DDBeginScene() || !DDSetRenderTarget(0, dst))
            return 0;
        // Has to come after DDSetRenderTarget, as the clear hits the current target, and before
        // the draw, which it would otherwise wipe out.
        if (nMode == kBltOpaque && dt->bColorKey)
            ClearForOpaqueBlit(dst, x, y, w, h);
        lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, lpDTCon->nColorOp);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, lpDTCon->nAlphaOp);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        lpDevice->SetTexture(0, dt->lpTexture);
        lpDevice->SetStreamSource(0, dt->lpVB, 0, sizeof(DDVERTEX));
        lpDevice->SetFVF(kQuadFVF);
        HRESULT hr = lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        // Without this, drawing that follows the blit would still land on dst.
        DDSetRenderTarget(0, lpDTCon->lpRestTarget);
        return static_cast<uint32_t>(hr);
    }
    LockedBlt(dst, x, y, w, h, src, sx, sy, sw, sh, nMode);
    return 0;
}
