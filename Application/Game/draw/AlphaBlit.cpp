/*
 * Blits that mix a source into a destination, each with one route for Direct3D and one for
 * DirectDraw, chosen by whether lpDTCon is set. Under Direct3D a Direct3DPair prepares the
 * rectangle and surfaces, then UsesFxQuad decides between a textured quad with its own stage
 * settings and the fx pixel loops on a locked pair. Under DirectDraw the two rectangle blits go
 * through DirectDrawPixels, which locks both surfaces and runs the same fx loops with a blend
 * table. The whole-surface tint exists as a quad only.
 */
#include "draw/AlphaBlit.h"

#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/FxDraw.h"
#include "draw/FxKernels.h"
#include "framework/Log.h"

namespace {

// Under Direct3D: the source rectangle through the mirror mapping, then both surfaces
// substituted. The adjusted width and height serve the quad only.
struct Direct3DPair {
    DDSURFACEDATA* dst;
    DDSURFACEDATA* src;
    int32_t sx, sy, sw, sh;

    Direct3DPair(DDSURFACEDATA* d, DDSURFACEDATA* s, int32_t x, int32_t y, int32_t w, int32_t h, bool mirrorRect)
        : sx(x), sy(y), sw(w), sh(h)
    {
        // The mapping gets the surface as passed in, before the substitution below, and changes
        // the four members in place.
        if (mirrorRect)
            DDMirrorSrcRect(s, &sx, &sy, &sw, &sh);
        dst = Direct3DTarget(d);
        src = Direct3DTarget(s);
    }
};

// The DirectDraw pixel path: false when a lock fails; at 8 bits nothing is mixed
// without a blend table.
template <class Loop>
bool DirectDrawPixels(DDSURFACEDATA* dst, DDSURFACEDATA* src, const uint8_t* blendTable, Loop loop)
{
    FxPairLock lock(dst, src);
    if (!lock.IsLocked())
        return false;
    // The 8-bit loops index the table without a null check, so a missing one skips the loop. The
    // result is still true: false from here means a failed lock.
    if (nDDBpp != 8 || blendTable)
        loop(lock);
    return true;
}

} // namespace

bool DDAlphaBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, DDSURFACEDATA* lpSrcSD,
                int32_t sx, int32_t sy, int32_t nMode, const uint8_t* lpBlendTable, int32_t nAlpha)
{
    if (!lpDstSD || !lpSrcSD)
        return false;
    if (lpDTCon) {
        Direct3DPair pair(lpDstSD, lpSrcSD, sx, sy, nWidth, nHeight, true);
        if (UsesFxQuad(pair.dst, pair.src)) {
            DDVERTEX v[4];
            // The complement turns nAlpha into opacity: 0 gives 255, 128 gives 127, 255 gives 0.
            // White in the low 24 bits leaves the texture's colours unchanged when multiplied.
            const uint32_t diffuse = static_cast<uint32_t>(~nAlpha & 0xFF) << 24 | 0x00FFFFFFu;
            BuildQuadVertices(v, x, y, nWidth, nHeight, pair.sx, pair.sy, pair.sw, pair.sh, pair.src->nTexWidth,
                              pair.src->nTexHeight, diffuse);
            const bool restored = DrawFxQuad(pair.dst, pair.src, v, [] {
                SetStageOp(D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
                SetStageOp(D3DTSS_ALPHAOP, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
            });
            // The alpha stage goes back to the texture's alpha alone, so the diffuse alpha used
            // for this quad no longer takes part.
            if (restored) {
                lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
                lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            }
            return true;
        }
        // The loops get neither nAlpha nor a table; their Direct3D branches read no table. The
        // result is true even when the lock fails.
        FxPairLock lock(pair.dst, pair.src);
        if (lock.IsLocked())
            fx::AlphaPixels(lock.mode, lock.dst, x, y, nWidth, nHeight, lock.src, pair.sx, pair.sy, nMode, nullptr);
        return true;
    }
    return DirectDrawPixels(lpDstSD, lpSrcSD, lpBlendTable, [&](const FxPairLock& lock) {
        fx::AlphaPixels(lock.mode, lock.dst, x, y, nWidth, nHeight, lock.src, sx, sy, nMode, lpBlendTable);
    });
}

bool DDHalfBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, DDSURFACEDATA* lpSrcSD,
               int32_t sx, int32_t sy, int32_t nMode, const uint8_t* lpBlendTable)
{
    // 128 becomes a diffuse alpha of 127, about half, which matches the fixed half mix of the
    // pixel loops.
    return DDAlphaBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, sx, sy, nMode, lpBlendTable, 128);
}

bool DDColorChangeBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                      DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, int32_t nMode, const PALETTEENTRY* lpPalEntries,
                      const uint8_t* lpBlendTable, uint32_t dwPalNum, int32_t nLevel)
{
    if (!lpDstSD || !lpSrcSD || !lpPalEntries)
        return false;
    // Only the low byte selects the entry, so 0x105 reads entry 5 and the index stays within 0 to
    // 255. The table must reach that far.
    const uint8_t palNum = static_cast<uint8_t>(dwPalNum & 0xFF);
    const PALETTEENTRY& entry = lpPalEntries[palNum];
    const fx::PaletteColour colour{entry.peRed, entry.peGreen, entry.peBlue, entry.peFlags};
    if (lpDTCon) {
        if (nLevel <= 0)
            return true;
        Direct3DPair pair(lpDstSD, lpSrcSD, sx, sy, nWidth, nHeight, true);
        if (UsesFxQuad(pair.dst, pair.src)) {
            // The texture's share out of 255 for levels 1 to 4; the rest is the palette colour.
            // Level 1 keeps about half of the source, level 4 about 6 percent, and higher levels
            // give the plain palette colour. The pixel loop has a table of its own.
            static constexpr uint32_t factors[4] = {128, 80, 48, 16};
            const uint32_t f = nLevel <= 4 ? factors[nLevel - 1] : 0;
            const uint32_t factor = f << 24 | uint32_t{entry.peRed} << 16 | uint32_t{entry.peGreen} << 8 | entry.peBlue;
            DDVERTEX v[4];
            BuildQuadVertices(v, x, y, nWidth, nHeight, pair.sx, pair.sy, pair.sw, pair.sh, pair.src->nTexWidth,
                              pair.src->nTexHeight, 0xFFFFFFFFu);
            DrawFxQuad(pair.dst, pair.src, v, [factor] {
                lpDevice->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
                SetStageOp(D3DTSS_COLOROP, D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR);
                // Alpha comes from the texture alone, so the level changes colours but not which
                // texels are transparent.
                lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
                lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            });
            return true;
        }
        FxPairLock lock(pair.dst, pair.src);
        if (lock.IsLocked())
            fx::ColourChangePixels(lock.mode, lock.dst, x, y, nWidth, nHeight, lock.src, pair.sx, pair.sy, nMode,
                                   colour, palNum, nullptr, nLevel);
        return true;
    }
    // Only zero stops here, whereas Direct3D also drops negative levels. Each level is one more
    // halving of the distance at 16 and 32 bits: 200 toward 100 goes to 150, then 125. At 8 bits
    // each level is one more table lookup.
    if (nLevel == 0)
        return true;
    return DirectDrawPixels(lpDstSD, lpSrcSD, lpBlendTable, [&](const FxPairLock& lock) {
        fx::ColourChangePixels(lock.mode, lock.dst, x, y, nWidth, nHeight, lock.src, sx, sy, nMode, colour, palNum,
                               lpBlendTable, nLevel);
    });
}

int32_t DDChangeColor(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight, int32_t nAlpha,
                      uint8_t bRed, uint8_t bGreen, uint8_t bBlue)
{
    // The surface is both source and destination, so it is tinted from its own picture.
    return DDChangeColorEx(lpDstSD, x, y, nWidth, nHeight, lpDstSD, nAlpha, bRed, bGreen, bBlue);
}

int32_t DDChangeColorEx(DDSURFACEDATA* lpDstSD, int32_t, int32_t, int32_t, int32_t, DDSURFACEDATA* lpSrcSD,
                        int32_t nAlpha, uint8_t bRed, uint8_t bGreen, uint8_t bBlue)
{
    // Each path returns 1, so the result does not tell a caller whether anything was drawn.
    if (!lpDTCon) {
        // "DDrawでは DDChangeColor(...) は未対応"
        WriteECLog("DDraw\x82\xC5\x82\xCD DDChangeColor(DDSURFACEDATA *lpDstSD,int x,int y,int nWidth,int nHeight,"
                   "int nAlpha,BYTE bRed,BYTE bGreen,BYTE bBlue) \x82\xCD\x96\xA2\x91\xCE\x89\x9E");
        return 1;
    }
    if (!lpDstSD || !lpSrcSD)
        return 1;
    DDSURFACEDATA* dst = Direct3DTarget(lpDstSD);
    DDSURFACEDATA* src = Direct3DTarget(lpSrcSD);
    if (!src->lpDT)
        return 1;
    // nAlpha is inverted into opacity, so 55 gives 200. The tint multiplies the texture: a channel
    // of 255 keeps it, 0 removes it.
    const uint32_t diffuse = static_cast<uint32_t>((255 - nAlpha) & 0xFF) << 24 | uint32_t{bRed} << 16 |
                             uint32_t{bGreen} << 8 | bBlue;
    DDVERTEX v[4];
    // Both rectangles take the destination's size, which maps pixels one to one; the source only
    // supplies the texture size.
    BuildQuadVertices(v, 0, 0, dst->nWidth, dst->nHeight, 0, 0, dst->nWidth, dst->nHeight, src->nTexWidth,
                      src->nTexHeight, diffuse);
    DrawFxQuad(dst, src, v, [] {
        SetStageOp(D3DTSS_COLOROP, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        SetStageOp(D3DTSS_ALPHAOP, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    });
    return 1;
}
