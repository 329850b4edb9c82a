/*
 * Fades the screen out and in one step per call, and holds the palette and pixel helpers that go
 * with it. DDFadeOut and DDFadeIn share one routine that draws the picture for the current angle
 * and then moves the angle, returning true once the end picture has been drawn. With Direct3D a
 * translucent black quad is laid over the target; with DirectDraw either the palette is blended or
 * the pixels are mixed from a copy taken at the first step. The angles live in file-level state,
 * so an unfinished fade resumes where it stopped.
 */
#include "draw/Fades.h"

#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/VirtualBackBuffer.h"
#include "framework/Log.h"
#include "framework/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

uint8_t DDBlendTable[kBlendTableSize];

namespace {

constexpr double kPi = 3.14159265358979323846;

// The angles of one fade function, per drawing mode, kept between calls. A fade-out
// runs from 90 down to 0 degrees, a fade-in from 0 up to 90.
struct FadeAngles {
    // Direct3D and DirectDraw each keep their own angle; start and end never change.
    double d3d;
    double dd;
    const double start;
    const double end;
};
FadeAngles g_FadeOut{90.0, 90.0, 90.0, 0.0};
FadeAngles g_FadeIn{0.0, 0.0, 0.0, 90.0};

double Sine(double degrees) { return std::sin(degrees * kPi / 180.0); }

// Lays black with alpha 255 - trunc(255 sin(angle)) over the (virtual) back buffer.
// False when the scene or a render target can't be set.
bool DrawFadeQuad(double angle) {
    // At 30 degrees a is 127, so the quad's alpha is 128; at 90 it is clear and at 0 fully black.
    const int32_t a = static_cast<int32_t>(std::trunc(255.0 * Sine(angle)));
    DDSURFACEDATA* target = &BackBuffer;
    // May swap the pointer for the virtual back buffer, so the sizes must be read after this call.
    DDRedirectBackBuffer(&target);
    const float w = static_cast<float>(target->nWidth);
    const float h = static_cast<float>(target->nHeight);
    // The share of the texture that the picture covers: a width of 640 in a 1024 texture gives
    // 0.625.
    const float tu = target->nTexWidth > 0 ? w / static_cast<float>(target->nTexWidth) : 0.0f;
    const float tv = target->nTexHeight > 0 ? h / static_cast<float>(target->nTexHeight) : 0.0f;
    const uint32_t diffuse = static_cast<uint32_t>(255 - a) << 24;
    // Triangle strip order: top left, bottom left, top right, bottom right. Direct3D 9 puts pixel
    // centres on whole coordinates, so the half-pixel shift lines the edges up with the pixels.
    const DDVERTEX quad[4] = {
        {-0.5f, -0.5f, 0.0f, 1.0f, diffuse, 0.0f, 0.0f},
        {-0.5f, h - 0.5f, 0.0f, 1.0f, diffuse, 0.0f, tv},
        {w - 0.5f, -0.5f, 0.0f, 1.0f, diffuse, tu, 0.0f},
        {w - 0.5f, h - 0.5f, 0.0f, 1.0f, diffuse, tu, tv},
    };
    // Colour and alpha both come from the vertex diffuse alone, so a bound texture can't tint the
    // quad.
    if (lpDevice) {
        lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    cSoftVertexBuffer* vb = target->lpDT ? target->lpDT->lpVB : nullptr;
    void* data = nullptr;
    if (!vb || FAILED(vb->Lock(0, kQuadBytes, &data)))
        return true;  // nothing drawn; the fade still steps
    std::copy(quad, quad + 4, static_cast<DDVERTEX*>(data));
    vb->Unlock();
    // A false return keeps RunFade from stepping, so the next call draws the same angle again.
    if (!lpDevice || !DDBeginScene() || !DDSetRenderTarget(0, target))
        return false;
    lpDevice->SetStreamSource(0, vb, 0, sizeof(DDVERTEX));
    lpDevice->SetFVF(kQuadFVF);
    lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    // Puts the usual target back. lpDTCon is not null here because RunFade calls this only in the
    // Direct3D mode.
    return DDSetRenderTarget(0, lpDTCon->lpRestTarget);
}

// The DirectDraw picture of one fade step at weight w (0 black .. 256 clear).
void DrawFadeDD(PALETTEENTRY* lpPalEntries, int32_t nFirst, int32_t nLast, int32_t w, uint8_t bRed,
                uint8_t bGreen, uint8_t bBlue, const PALETTEENTRY* lpSrcPalEntries) {
    if (nDDBpp == 8) {
        BlendPalette(lpPalEntries, nFirst, nLast, w, bRed, bGreen, bBlue, lpSrcPalEntries);
        // BlendPalette clamps its range while this test rejects it, so a range reaching outside
        // 0..255 changes the array but not the device palette.
        if (lpDDPalette && nFirst >= 0 && nFirst <= nLast && nLast <= 255)
            lpDDPalette->SetEntries(0, static_cast<uint32_t>(nFirst), static_cast<uint32_t>(nLast - nFirst + 1),
                                    lpPalEntries + nFirst);
    } else if (nDDBpp == 16 || nDDBpp == 24 || nDDBpp == 32) {
        DDFade_UnPal(&BackBuffer, w, bRed, bGreen, bBlue, &FadeSD);
    }
}

// Keeps the unfaded picture so that every step mixes from the original and not from the last faded
// result. At 8 bits only the palette changes, so no copy is needed.
void CopyScreenForFade() {
    if (nDDBpp != 8)
        DDBlt(&FadeSD, 0, 0, BackBuffer.nWidth, BackBuffer.nHeight, &BackBuffer, 0, 0, kBltOpaque);
}

// Moves a fade angle one step toward its end; true (and back to its start) once the
// end has been drawn.
bool StepFade(const FadeAngles& fade, double& angle, double dStep) {
    // The angle tested is the one just drawn. A fade-out with step 40 draws 90, 50, 10 and 0, and
    // only the fourth call returns true. dStep must be positive, or the end is not reached.
    if (angle != fade.end) {
        angle += fade.end > fade.start ? dStep : -dStep;
        // The product turns negative once the angle has passed the end in either direction: -30 in
        // a fade-out gives 30 * -90, so the angle is set to 0.
        if ((fade.end - angle) * (fade.end - fade.start) < 0.0)
            angle = fade.end;
        return false;
    }
    angle = fade.start;
    return true;
}

bool RunFade(FadeAngles& fade, PALETTEENTRY* lpPalEntries, int32_t nFirst, int32_t nLast, uint8_t bRed,
             uint8_t bGreen, uint8_t bBlue, double dStep, const PALETTEENTRY* lpSrcPalEntries, uint8_t bReset) {
    if (lpDTCon) {
        // Jumping to the end makes this call draw the final picture, return true and rewind the
        // fade. The colour arguments play no part in this branch, which fades to black.
        if (bReset)
            fade.d3d = fade.end;
        if (!DrawFadeQuad(fade.d3d))
            return false;
        return StepFade(fade, fade.d3d, dStep);
    }
    // Must come before the reset, which moves the angle off its start: a fade-in reset on its
    // first call draws at weight 256, straight from the copy made here.
    if (fade.dd == fade.start)
        CopyScreenForFade();
    if (bReset)
        fade.dd = fade.end;
    // Weight runs from 0 to 256, not 255, so that Mix returns the source value unchanged at 90
    // degrees; 45 degrees gives 181.
    const int32_t w = static_cast<int32_t>(std::trunc(256.0 * Sine(fade.dd)));
    DrawFadeDD(lpPalEntries, nFirst, nLast, w, bRed, bGreen, bBlue, lpSrcPalEntries);
    return StepFade(fade, fade.dd, dStep);
}

// Weight 256 yields value and 0 yields colour; value 200 at weight 64 over colour 0 gives 12800 >>
// 8 = 50. The weight must stay within 0..256 for the result to fit a byte.
int32_t Mix(int32_t value, int32_t nWeight, int32_t colour) {
    return (value * nWeight + colour * (256 - nWeight)) >> 8;
}

}  // namespace

bool DDFadeOut(PALETTEENTRY* lpPalEntries, int32_t nFirst, int32_t nLast, uint8_t bRed, uint8_t bGreen,
               uint8_t bBlue, double dStep, const PALETTEENTRY* lpSrcPalEntries, uint8_t bReset) {
    return RunFade(g_FadeOut, lpPalEntries, nFirst, nLast, bRed, bGreen, bBlue, dStep, lpSrcPalEntries, bReset);
}

bool DDFadeIn(PALETTEENTRY* lpPalEntries, int32_t nFirst, int32_t nLast, uint8_t bRed, uint8_t bGreen,
              uint8_t bBlue, double dStep, const PALETTEENTRY* lpSrcPalEntries, uint8_t bReset) {
    return RunFade(g_FadeIn, lpPalEntries, nFirst, nLast, bRed, bGreen, bBlue, dStep, lpSrcPalEntries, bReset);
}

// Entries outside the clamped range are left alone. Source and destination may be the same array,
// but repeated steps would then compound.
void BlendPalette(PALETTEENTRY* lpPalEntries, int32_t nFirst, int32_t nLast, int32_t nWeight, uint8_t bRed,
                  uint8_t bGreen, uint8_t bBlue, const PALETTEENTRY* lpSrcPalEntries) {
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, 255);
    for (int32_t i = nFirst; i <= nLast; ++i) {
        const PALETTEENTRY& s = lpSrcPalEntries[i];
        PALETTEENTRY& d = lpPalEntries[i];
        d.peRed = static_cast<uint8_t>(Mix(s.peRed, nWeight, bRed));
        d.peGreen = static_cast<uint8_t>(Mix(s.peGreen, nWeight, bGreen));
        d.peBlue = static_cast<uint8_t>(Mix(s.peBlue, nWeight, bBlue));
        // Marks the entry for palette animation, which keeps Windows from matching other colours
        // to it; the source's flags are not carried over.
        d.peFlags = PC_RESERVED;
    }
}

void RotatePalette(PALETTEENTRY* lpPalEntries, int32_t nFirst, int32_t nLast, int32_t nCount, int32_t nDir,
                   const PALETTEENTRY* lpSrcPalEntries) {
    if (nDDBpp != 8 && nDDBpp != 16 && nDDBpp != 32)
        return;
    // The whole palette is copied before the range is checked, so a bad range or count still
    // yields a plain copy. With the same array for both, the rotation works in place.
    if (lpPalEntries != lpSrcPalEntries)
        std::copy(lpSrcPalEntries, lpSrcPalEntries + 256, lpPalEntries);
    if (nFirst < 0 || nLast > 255 || nFirst > nLast)
        return;
    const int32_t length = nLast - nFirst + 1;
    // Keeps the middle iterator of std::rotate inside the range; a count equal to the length
    // changes nothing.
    if (nCount < 0 || nCount > length)
        return;
    PALETTEENTRY* first = lpPalEntries + nFirst;
    PALETTEENTRY* end = lpPalEntries + nLast + 1;
    // Direction 0 moves entries to higher indices, 1 to lower, wrapping within the range: A B C D
    // with count 1 becomes D A B C or B C D A. Other values leave the copy unrotated.
    if (nDir == 0)
        std::rotate(first, end - nCount, end);
    else if (nDir == 1)
        std::rotate(first, first + nCount, end);
}

// Widens each component to 0..255, mixes it and narrows it again, rounding down. A 5-bit 31 at
// weight 128 over black goes 255, 127, 15. The result carries no alpha bits.
uint16_t FadePixel16(uint16_t pixel, int32_t nWeight, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                     const PIXELFORMATSHIFTS& pf) {
    auto channel = [&](int32_t shift, uint32_t mask, uint8_t colour) -> uint32_t {
        // A format without this component would otherwise divide by zero.
        if (mask == 0)
            return 0;
        const int32_t value = static_cast<int32_t>(((pixel >> shift) & mask) * 255 / mask);
        const uint32_t mixed = static_cast<uint32_t>(Mix(value, nWeight, colour));
        return (mixed * mask / 255) << shift;
    };
    return static_cast<uint16_t>(channel(pf.nRedShift, pf.dwRedMask, bRed) |
                                 channel(pf.nGreenShift, pf.dwGreenMask, bGreen) |
                                 channel(pf.nBlueShift, pf.dwBlueMask, bBlue));
}

// Only the top byte of dst is used; the three colours come from src.
uint32_t FadePixel32(uint32_t src, uint32_t dst, int32_t nWeight, uint8_t bRed, uint8_t bGreen, uint8_t bBlue) {
    auto channel = [&](int32_t shift, uint8_t colour) -> uint32_t {
        return static_cast<uint32_t>(Mix(static_cast<int32_t>((src >> shift) & 0xFF), nWeight, colour)) << shift;
    };
    return (dst & 0xFF000000u) | channel(16, bRed) | channel(8, bGreen) | channel(0, bBlue);
}

// Reads lpSrcSD and writes lpDstSD, returning 0 when either can't be locked. In the Direct3D mode
// it only logs and returns 1.
int32_t DDFade_UnPal(DDSURFACEDATA* lpDstSD, int32_t nWeight, uint8_t bRed, uint8_t bGreen, uint8_t bBlue,
                     DDSURFACEDATA* lpSrcSD) {
    if (lpDTCon) {
        WriteECLog("D3D\x82\xC5\x82\xCD" "DDFade_UnPal\x82\xCD\x96\xA2\x91\xCE\x89\x9E");  // D3DではDDFade_UnPalは未対応
        return 1;
    }
    DDPixelLock dst;
    DDPixelLock src;
    if (!dst.Lock(lpDstSD, nDDBpp))
        return 0;
    if (!src.Lock(lpSrcSD, nDDBpp))
        return 0;
    // Only the part both surfaces cover is mixed.
    const int32_t width = std::min(lpDstSD->nWidth, lpSrcSD->nWidth);
    const int32_t height = std::min(lpDstSD->nHeight, lpSrcSD->nHeight);
    if (nDDBpp == 16) {
        for (int32_t y = 0; y < height; ++y) {
            const uint16_t* s = src.Row16(y);
            uint16_t* d = dst.Row16(y);
            for (int32_t x = 0; x < width; ++x)
                d[x] = FadePixel16(s[x], nWeight, bRed, bGreen, bBlue, pfSurface);
        }
    } else if (nDDBpp == 32) {
        // FadePixel32 by tables: each channel's 256 results worked out once.
        uint32_t red[256], green[256], blue[256];
        for (uint32_t v = 0; v < 256; ++v) {
            // A grey pixel fades all three channels in one call: v = 200 at weight 128 over black
            // gives 0x646464, split into the tables. They depend on weight and colour, so they are
            // rebuilt on each call.
            const uint32_t faded = FadePixel32(v << 16 | v << 8 | v, 0, nWeight, bRed, bGreen, bBlue);
            red[v] = faded & 0xFF0000u;
            green[v] = faded & 0xFF00u;
            blue[v] = faded & 0xFFu;
        }
        for (int32_t y = 0; y < height; ++y) {
            const uint32_t* s = src.Row32(y);
            // The destination row is read as well as written, since its top byte is kept.
            uint32_t* d = dst.Row32(y);
            for (int32_t x = 0; x < width; ++x)
                d[x] = (d[x] & 0xFF000000u) | red[(s[x] >> 16) & 0xFF] | green[(s[x] >> 8) & 0xFF] | blue[s[x] & 0xFF];
        }
    }
    src.Unlock();
    dst.Unlock();
    return 1;
}

// Reads a palette out of a picture: a 16 by 16 block of pixels starting at row 8 holds the 256
// entries, so entry 37 is at x 5, y 10. A failed lock also returns 1 and leaves the entries
// untouched.
int32_t DDSetPalette_UnPal(PALETTEENTRY* lpPalEntries, DDSURFACEDATA* lpSrcSD) {
    DDPixelLock lock;
    if (!lock.Lock(lpSrcSD, nDDBpp)) {
        if (lpDTCon)
            WriteECLog("DDSetPalette_UnPal Lock Err");
        return 1;
    }
    const DDSURFACEDATA* sd = lock.m_lpSD;
    for (int32_t i = 0; i < 256; ++i) {
        const int32_t x = i % 16;
        const int32_t y = 8 + i / 16;
        if (x >= sd->nWidth || y >= sd->nHeight)
            continue;  // a picture too small for the block leaves the entry as it was
        PALETTEENTRY& e = lpPalEntries[i];
        if (nDDBpp == 16) {
            const uint32_t p = lock.Row16(y)[x];
            const uint32_t r = (p >> pfSurface.nRedShift) & pfSurface.dwRedMask;
            const uint32_t g = (p >> pfSurface.nGreenShift) & pfSurface.dwGreenMask;
            const uint32_t b = (p >> pfSurface.nBlueShift) & pfSurface.dwBlueMask;
            // Here the raw component is stored, so a full 5-bit red stays 31; the Direct3D branch
            // stretches it to 255 and skips pixels with zero alpha. Neither touches peFlags.
            if (!lpDTCon) {
                e.peRed = static_cast<uint8_t>(r);
                e.peGreen = static_cast<uint8_t>(g);
                e.peBlue = static_cast<uint8_t>(b);
            } else if (((p >> pfSurface.nAlphaShift) & pfSurface.dwAlphaMask) != 0) {
                auto scale = [](uint32_t v, uint32_t mask) { return static_cast<uint8_t>(mask ? v * 255 / mask : 0); };
                e.peRed = scale(r, pfSurface.dwRedMask);
                e.peGreen = scale(g, pfSurface.dwGreenMask);
                e.peBlue = scale(b, pfSurface.dwBlueMask);
            }
        } else if (nDDBpp == 32) {
            const uint32_t p = lock.Row32(y)[x];
            // In the Direct3D mode a pixel with zero alpha leaves its entry unchanged.
            if (lpDTCon && (p >> 24) == 0)
                continue;
            e.peRed = static_cast<uint8_t>(p >> 16);
            e.peGreen = static_cast<uint8_t>(p >> 8);
            e.peBlue = static_cast<uint8_t>(p);
            e.peFlags = static_cast<uint8_t>(p >> 24);
        }
    }
    return 1;
}

bool LoadBlendTable(uint8_t* lpTable, const std::string& szFileName) {
    // The Direct3D mode succeeds without opening the file or touching lpTable.
    if (lpDTCon)
        return true;
    FILE* file = OpenProjectFile(szFileName);
    if (!file)
        return false;
    // A short read still counts as success; only a file that can't be opened returns false.
    const size_t got = std::fread(lpTable, 1, kBlendTableSize, file);
    (void)got;  // a shorter file leaves the rest of the table as it was
    std::fclose(file);
    return true;
}
