/*
 * Runs the two software effects: each call locks both surfaces, hands their views to an fx kernel
 * and returns true once the locks hold, even if the kernel wrote nothing.
 */
#include "draw/BlurBlit.h"

#include "draw/FxDraw.h"
#include "draw/FxKernels.h"
#include "framework/Log.h"

bool DDBlurBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rx, int32_t ry,
               DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, int32_t transparent)
{
    // A zero radius makes the window empty, so dst stays as it is and no lock is taken.
    if (rx == 0 || ry == 0)
        return true;
    FxPairLock lock(lpDstSD, lpSrcSD);
    if (!lock.IsLocked())
        return false;
    if (lock.mode.bpp == 8) {
        WriteECLog("8\x83\x72\x83\x62\x83\x67\x82\xDA\x82\xA9\x82\xB5\x82\xCD\x95\x73\x89\xC2\x94\x5C\x81\x49"); // 8ビットぼかしは不可能！
        return true;
    }
    fx::BlurPixels(lock.mode, lock.dst, x, y, w, h, rx, ry, lock.src, sx, sy, transparent);
    return true;
}

bool DDMosaicBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t w, int32_t h, int32_t n,
                 DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, int32_t transparent)
{
    // A negative n passes this test, but MosaicPixels draws nothing for it.
    if (n == 0)
        return true;
    FxPairLock lock(lpDstSD, lpSrcSD);
    if (!lock.IsLocked())
        return false;
    fx::MosaicPixels(lock.mode, lock.dst, x, y, w, h, n, lock.src, sx, sy, transparent);
    return true;
}
