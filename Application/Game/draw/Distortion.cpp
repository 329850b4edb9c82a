/*
 * Cuts an image into strips, quarters or bands and draws each piece with an ordinary blit, so that
 * moving or trimming the pieces gives the effect. The wave, split, burst and circle blits open an
 * unsorted draw batch, make their blits and flush it; with a Direct3D context the pieces appear at
 * that flush. DDBeginBatch empties the batch, so those four must not be called while a caller has
 * blits queued. Nothing is kept between calls: movement comes from the caller changing the phase,
 * shift or distance.
 */
#include "draw/Distortion.h"

#include "draw/Blit.h"
#include "draw/DrawBatch.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// One line or band of the circle: equal source and destination size.
void CircleBlit(DDSURFACEDATA* dst, int32_t x, int32_t y, int32_t w, int32_t h,
                DDSURFACEDATA* src, int32_t sx, int32_t sy, int32_t nMode) {
    if (lpDTCon)
        DDBltStretch(dst, x, y, w, h, src, sx, sy, w, h, nMode);
    else
        DDBlt(dst, x, y, w, h, src, sx, sy, nMode);
}

// Half chord of the circle of radius r at offset i from its centre, kept below r.
int32_t HalfChord(int32_t r, int32_t i) {
    // The products are 64-bit, so a large radius can't overflow. With r 10 and i 6 the difference
    // is 100 - 36 = 64 and the half chord 8; at or beyond the radius it is 0.
    const int64_t sq = int64_t(r) * r - int64_t(i) * i;
    int32_t c = sq > 0 ? int32_t(std::floor(std::sqrt(double(sq)))) : 0;
    // On the centre line the root is r itself; with r 10 it is cut to 9, so the widest line is 18
    // dots.
    return c >= r ? r - 1 : c;
}

}  // namespace

void DDDrawFrame(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                 int32_t nThick, uint32_t dwPalNum) {
    const int32_t t = nThick;
    DDBeginFillBatch();
    // The horizontal strips run the full width and the vertical ones the full height, so the
    // corners are filled twice with the same colour.
    DDFillRect(lpDstSD, x, y, nWidth, t, dwPalNum);
    DDFillRect(lpDstSD, x, y + nHeight - t, nWidth, t, dwPalNum);
    DDFillRect(lpDstSD, x, y, t, nHeight, dwPalNum);
    DDFillRect(lpDstSD, x + nWidth - t, y, t, nHeight, dwPalNum);
    DDFlushFillBatch();
}

void DDFramedBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                 DDSURFACEDATA* lpSrcSD, int32_t nThick, uint32_t dwPalNum) {
    DDBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, 0, 0, 0);
    // The outer rectangle grows by the thickness on each side: a 100 x 50 image at (20, 20) with
    // thickness 3 gets a 106 x 56 frame at (17, 17).
    DDDrawFrame(lpDstSD, x - nThick, y - nThick, nWidth + 2 * nThick, nHeight + 2 * nThick,
                nThick, dwPalNum);
}

void DDDrawNumber(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nDigitWidth,
                  int32_t nDigitHeight, DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy,
                  int32_t nMode, int32_t nValue, int32_t nMinDigits, int32_t bCentre) {
    if (nValue < 0)
        return;
    // Ten places hold the largest int32_t, 2147483647.
    int32_t digits[10];
    int32_t n = 0;
    // The body runs at least once, so 0 still gives one digit. Digits come out lowest first: 305
    // is stored as 5, 0, 3 and drawn from the back.
    do {
        digits[n++] = nValue % 10;
        nValue /= 10;
    } while (nValue != 0);
    int32_t offset = 0;
    // 305 in a field of 5 digits 8 dots wide starts 16 dots in, or 8 when centred. A number longer
    // than the field starts at x and runs on to the right.
    if (n < nMinDigits) {
        offset = (nMinDigits - n) * nDigitWidth;
        if (bCentre)
            offset /= 2;
    }
    for (int32_t k = n - 1; k >= 0; --k) {
        DDBlt(lpDstSD, x + offset, y, nDigitWidth, nDigitHeight, lpSrcSD,
              sx + digits[k] * nDigitWidth, sy, nMode);
        offset += nDigitWidth;
    }
}

void DDWaveBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
               int32_t nWaves, double dAmplitude, int32_t nPhase, int32_t nStrip,
               DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, int32_t nMode, int32_t bVertical) {
    // The loop advances by nStrip, so zero or less would not bring it to its end.
    if (nStrip <= 0)
        return;
    DDBeginBatch(0);
    const int32_t length = bVertical ? nWidth : nHeight;
    if (length > 0) {
        const double step = (360.0 / length) * nStrip;
        double sum = 0.0;
        for (int32_t o = 0; o < length; o += nStrip) {
            // The angle is advanced before use, so the first strip is already one step in. With
            // length 8, strips of 2, one wave, amplitude 4 and phase 0 the angles are 90, 180, 270
            // and 360 degrees and the shifts 4, 0, -4 and 0. The phase is in degrees too and is
            // multiplied by nWaves along with the position.
            sum += step;
            const int32_t d =
                int32_t(std::trunc(dAmplitude * std::sin((nPhase + sum) * nWaves * kPi / 180.0)));
            // The last strip takes what is left: length 10 in strips of 4 gives 4, 4 and 2.
            const int32_t thick = std::min(nStrip, length - o);
            if (bVertical)
                DDBlt(lpDstSD, x + o, y + d, thick, nHeight, lpSrcSD, sx + o, sy, nMode);
            else
                DDBlt(lpDstSD, x + d, y + o, nWidth, thick, lpSrcSD, sx, sy + o, nMode);
        }
    }
    DDFlushBatch();
}

void DDSplitBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                int32_t nStrip, int32_t nShift, DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy,
                int32_t nMode, int32_t bVertical) {
    if (nStrip == 0) {
        DDBlt(lpDstSD, x, y, nWidth, nHeight, lpSrcSD, sx, sy, nMode);
        return;
    }
    DDBeginBatch(0);
    // The division drops the remainder: 50 lines in strips of 8 give 6 strips, and the last 2
    // lines are not drawn.
    const int32_t n = (bVertical ? nWidth : nHeight) / nStrip;
    // Odd strips first (moved back), then even strips (moved forward).
    for (int32_t first : {1, 0}) {
        const int32_t shift = first == 1 ? -nShift : nShift;
        for (int32_t k = first; k < n; k += 2) {
            const int32_t o = k * nStrip;
            if (bVertical)
                DDBlt(lpDstSD, x + o, y + shift, nStrip, nHeight, lpSrcSD, sx + o, sy, nMode);
            else
                DDBlt(lpDstSD, x + shift, y + o, nWidth, nStrip, lpSrcSD, sx, sy + o, nMode);
        }
    }
    DDFlushBatch();
}

void DDDepthRotBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                   DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, DDSURFACEDATA* lpBackSD,
                   int32_t bx, int32_t by, int32_t nSrcWidth, int32_t nSrcHeight, int32_t nMode,
                   int32_t nPhase, int32_t nAxis) {
    if (nAxis != 0 && nAxis != 1)
        return;
    const int32_t s = nAxis == 0 ? nWidth : nHeight;
    const int32_t u = s >> 1;
    if (u <= 0)  // a face thinner than 2 dots has no centre line to turn about
        return;
    // v is the inset on each side: it grows from 0 to u - 1 through an even half and shrinks again
    // through an odd one. With size 64, phase 10 gives inset 10 and width 44; phase 40 gives q 1,
    // r 8, inset 23 and width 18. nPhase must be 0 or more, as a negative remainder would widen
    // the face.
    const int32_t q = nPhase / u;
    const int32_t r = nPhase % u;
    const int32_t v = (q % 2 == 0) ? r : u - r - 1;
    // Adding half the size puts the swap at the narrowest point: with size 64, phase 31 shows the
    // front and phase 32 the back, both 2 dots wide.
    const bool back = ((u + nPhase) / s) % 2 != 0;
    DDSURFACEDATA* face = back ? lpBackSD : lpSrcSD;
    const int32_t fx = back ? bx : sx;
    const int32_t fy = back ? by : sy;
    if (nAxis == 0)
        DDBltStretch(lpDstSD, x + v, y, nWidth - 2 * v, nHeight, face, fx, fy, nSrcWidth,
                     nSrcHeight, nMode);
    else
        DDBltStretch(lpDstSD, x, y + v, nWidth, nHeight - 2 * v, face, fx, fy, nSrcWidth,
                     nSrcHeight, nMode);
}

void DDBurstBlt(DDSURFACEDATA* lpDstSD, int32_t x, int32_t y, int32_t nWidth, int32_t nHeight,
                DDSURFACEDATA* lpSrcSD, int32_t sx, int32_t sy, int32_t nDistance, int32_t nMode) {
    // The halves are rounded down, so an odd last column or row is left out. A distance of 5 opens
    // a gap of 10 dots between the quarters.
    const int32_t hw = nWidth >> 1;
    const int32_t hh = nHeight >> 1;
    const int32_t d = nDistance;
    DDBeginBatch(0);
    DDBlt(lpDstSD, x - d, y - d, hw, hh, lpSrcSD, sx, sy, nMode);
    DDBlt(lpDstSD, x + hw + d, y - d, hw, hh, lpSrcSD, sx + hw, sy, nMode);
    DDBlt(lpDstSD, x - d, y + hh + d, hw, hh, lpSrcSD, sx, sy + hh, nMode);
    DDBlt(lpDstSD, x + hw + d, y + hh + d, hw, hh, lpSrcSD, sx + hw, sy + hh, nMode);
    DDFlushBatch();
}

void DDCircleBlt(DDSURFACEDATA* lpDstSD, int32_t nCentreX, int32_t nCentreY, int32_t nHalfWidth,
                 int32_t nHalfHeight, int32_t nRadius, int32_t nBand, DDSURFACEDATA* lpSrcSD,
                 int32_t nSrcCentreX, int32_t nSrcCentreY, int32_t nMode) {
    if (nRadius <= 0 || nBand <= 0 || !lpDstSD || !lpSrcSD)
        return;
    // Both calls get the pointer's address and can replace it, so they come before the source
    // width is read.
    DDUseMirror(&lpDstSD);
    DDUseMirror(&lpSrcSD);
    const int32_t left = std::max(0, nSrcCentreX - nHalfWidth);
    const int32_t right = std::min(nSrcCentreX + nHalfWidth, lpSrcSD->nWidth);
    const int32_t r = nRadius;
    const int32_t hh = nHalfHeight;

    // One line or band at offset i from the centres, nLines high, chord taken at offset m.
    auto drawAt = [&](int32_t i, int32_t nLines, int32_t m) {
        const int32_t c = HalfChord(r, m);
        int32_t srcX = nSrcCentreX - c;
        int32_t dstX = nCentreX - c;
        int32_t width = 2 * c;
        // Clipping on the left moves source and destination together, so the remaining dots stay
        // in place. With source centre 20, half width 10 and half chord 14, the source start goes
        // from 6 to 10 and the width from 28 to 24, then to 20 at the right limit of 30.
        if (srcX < left) {
            const int32_t diff = left - srcX;
            width -= diff;
            srcX += diff;
            dstX += diff;
        }
        if (srcX + width >= right)
            width = right - srcX;
        CircleBlit(lpDstSD, dstX, nCentreY + i, width, nLines, lpSrcSD, srcX, nSrcCentreY + i,
                   nMode);
    };

    DDBeginBatch(0);
    if (nBand == 1) {
        // Lines run from the bottom up, so the first one above -hh ends the loop.
        for (int32_t i = r - 1; i >= -r; --i) {
            if (i >= hh)
                continue;
            if (i < -hh)
                break;
            drawAt(i, 1, i);
        }
    } else {
        for (int32_t i = r - nBand; i >= -r; i -= nBand) {
            if (i >= hh)
                continue;
            if (i + nBand <= -hh)
                break;
            // The loop variable itself is moved, so later bands follow on from the shifted one.
            // With radius 16, bands of 4 and half height 10, offset 12 is skipped, 8 becomes 6,
            // and then come 2, -2, -6 and -10.
            if (i + nBand > hh)
                i = hh - nBand;
            if (i < -hh)
                i = -hh;
            // One chord serves the whole band, taken at its middle: the band at 6 uses offset 8,
            // which gives 13 for radius 16.
            drawAt(i, nBand, i + (nBand >> 1));
        }
    }
    DDFlushBatch();
}
