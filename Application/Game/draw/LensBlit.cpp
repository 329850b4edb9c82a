/*
 * Checks and prepares the lens and rotation blits, then passes them to the pixel loops or the
 * device. The lens works on locked pixels in both modes. The rotation does so under DirectDraw and
 * where UsesFxQuad declines, and otherwise draws a turned textured quad. A failed lock gives false
 * only under DirectDraw; under Direct3D both functions return true even if nothing was drawn.
 */
#include "draw/LensBlit.h"

#include "draw/DrawContext.h"
#include "draw/FxDraw.h"
#include "draw/FxKernels.h"

#include <cmath>

bool DDLensBlt(DDSURFACEDATA* lpDstSD, int32_t nCentreX, int32_t nCentreY, int32_t nRadius, int32_t nDepth,
               DDSURFACEDATA* lpSrcSD, int32_t nSrcCentreX, int32_t nSrcCentreY, int32_t nMode, int32_t bClearOutside)
{
    if (nDepth < 0 || nRadius < 0)
        return true;
    const double rim = std::sqrt(static_cast<double>(nRadius) * nRadius + static_cast<double>(nDepth) * nDepth);
    // The sphere's radius is cut to a whole number and must exceed the depth. Radius 3 with depth
    // 4 gives 5 and draws; radius 1 with depth 4 gives 4.12, cut to 4, and draws nothing.
    // LensPixels makes the same test, but here it saves the locks.
    if (static_cast<int32_t>(rim) <= nDepth)
        return true;
    FxPairLock lock(lpDstSD, lpSrcSD);
    if (!lock.IsLocked())
        return lpDTCon != nullptr;
    fx::LensPixels(lock.mode, lock.dst, nCentreX, nCentreY, nRadius, nDepth, lock.src, nSrcCentreX, nSrcCentreY, nMode,
                   bClearOutside);
    return true;
}

bool DDRotBlt(DDSURFACEDATA* lpDstSD, int32_t nCentreX, int32_t nCentreY, int32_t nWidth, int32_t nHeight,
              int32_t nPivotX, int32_t nPivotY, int32_t nAngle, DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy,
              int32_t nMode)
{
    if (!lpDTCon) {
        FxPairLock lock(lpDstSD, lpSrcSD);
        if (!lock.IsLocked())
            return false;
        fx::RotPixels(lock.mode, lock.dst, nCentreX, nCentreY, nWidth, nHeight, nPivotX, nPivotY, nAngle, lock.src,
                      sx, sy, nMode);
        return true;
    }
    if (!lpDstSD || !lpSrcSD)
        return true;
    int32_t tx = sx, ty = sy, tw = nWidth, th = nHeight;
    // Maps the source rectangle using the caller's surface, so it has to come before
    // Direct3DTarget replaces that surface.
    DDMirrorSrcRect(lpSrcSD, &tx, &ty, &tw, &th);
    DDSURFACEDATA* dst = Direct3DTarget(lpDstSD);
    DDSURFACEDATA* src = Direct3DTarget(lpSrcSD);
    if (!UsesFxQuad(dst, src)) {
        FxPairLock lock(dst, src);
        if (lock.IsLocked())
            fx::RotPixels(lock.mode, lock.dst, nCentreX, nCentreY, nWidth, nHeight, nPivotX, nPivotY, nAngle, lock.src,
                          tx, ty, nMode);
        return true;
    }
    const double a = fx::RotationRadians(nAngle);
    const float s = static_cast<float>(std::sin(a));
    const float c = static_cast<float>(std::cos(a));
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-dot shift lines texels up
    // with pixels. With the pivot in the middle, such as 16 of 32, the offset is nCentreX - 0.5.
    const float offsetX = static_cast<float>(nPivotX - (nWidth >> 1) + nCentreX) - 0.5f;
    const float offsetY = static_cast<float>(nPivotY - (nHeight >> 1) + nCentreY) - 0.5f;
    // Texture coordinates are fractions of the texture's size, not the picture's: 32 dots from 16
    // in a 64-wide texture run from 0.25 to 0.75.
    const float u0 = static_cast<float>(tx) / static_cast<float>(src->nTexWidth);
    const float u1 = static_cast<float>(tx + tw) / static_cast<float>(src->nTexWidth);
    const float v0 = static_cast<float>(ty) / static_cast<float>(src->nTexHeight);
    const float v1 = static_cast<float>(ty + th) / static_cast<float>(src->nTexHeight);
    // Top-left, bottom-left, top-right, bottom-right.
    const int32_t corners[4][2] = {{-nPivotX, -nPivotY},
                                   {-nPivotX, nHeight - nPivotY},
                                   {nWidth - nPivotX, -nPivotY},
                                   {nWidth - nPivotX, nHeight - nPivotY}};
    const float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v0, v1};
    DDVERTEX v[4];
    for (int i = 0; i < 4; ++i) {
        const float dx = static_cast<float>(corners[i][0]), dy = static_cast<float>(corners[i][1]);
        // With y growing downward a positive angle turns clockwise: at 90 degrees the corner
        // offset (10, 0) becomes (0, 10), below the pivot.
        v[i] = {dx * c - dy * s + offsetX, dx * s + dy * c + offsetY, 0.0f, 1.0f, lpDTCon->dwDiffuse, us[i], vs[i]};
    }
    DrawFxQuad(dst, src, v, [] {
        SetStageOp(D3DTSS_COLOROP, lpDTCon->nColorOp, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        SetStageOp(D3DTSS_ALPHAOP, lpDTCon->nAlphaOp, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    });
    return true;
}
