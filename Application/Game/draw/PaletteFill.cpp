/*
 * Turns palette numbers and RGB colours into pixels of the current display mode and fills
 * rectangles with them, on DirectDraw surfaces or, when lpDTCon is set, on Direct3D ones. Fills by
 * number pass through PalNumToRGB and end in DDFillRectColor, which picks a blit, a clear, a drawn
 * quad or plain pixel writes. Between DDBeginFillBatch and DDFlushFillBatch the quad fills of
 * render targets are collected and drawn later in order. The transparent colour is shared through
 * dwColorKey and the fields of the two contexts. The 16-bit conversions read pfSurface, so its
 * shifts and masks have to be set first.
 */
#include "draw/PaletteFill.h"

#include "draw/BitmapFile.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/DrawBatchState.h"
#include "draw/VirtualBackBuffer.h"

#include "framework/Log.h"
#include "framework/MessageBox.h"

#include <algorithm>
#include <unordered_map>

namespace {

// "%s 作成失敗！"
const char kMakeFailed[] = "%s \x8D\xEC\x90\xAC\x8E\xB8\x94s\x81I";
// "Lock 失敗！"
const char kLockFailed[] = "Lock \x8E\xB8\x94s\x81I";
// "※16bit色で　DDSetTransmit(BYTE cbRed,BYTE cbGreen,BYTE cbBlue)　は未対応！"
const char kTransmit16Unsupported[] =
    "\x81\xA6""16bit\x90""F\x82\xC5\x81@DDSetTransmit(BYTE cbRed,BYTE cbGreen,BYTE cbBlue)\x81@\x82\xCD\x96\xA2\x91"
    "\xCE\x89\x9E\x81I";
// "DDPalToRGB16はDirect3Dでは未対応"
const char kPalToRGB16Unsupported[] = "DDPalToRGB16\x82\xCD""Direct3D\x82\xC5\x82\xCD\x96\xA2\x91\xCE\x89\x9E";

// State shared by the batch calls: the requests gathered while bOpen is set, and the buffers of
// the group being drawn. The buffers are owned here and live for one group of DDFlushFillBatch. A
// request keeps the bare surface pointer, so the surface has to outlive the flush.
struct FillBatch {
    bool bOpen = false;
    std::vector<DDFILLREQUEST> requests;
    cSoftVertexBuffer* lpVB = nullptr;
    cSoftIndexBuffer* lpIB = nullptr;
};
FillBatch g_FillBatch;

// Nulls the pointers after the release, so a second call does nothing.
void ReleaseFillBuffers()
{
    if (g_FillBatch.lpVB) {
        g_FillBatch.lpVB->Release();
        g_FillBatch.lpVB = nullptr;
    }
    if (g_FillBatch.lpIB) {
        g_FillBatch.lpIB->Release();
        g_FillBatch.lpIB = nullptr;
    }
}

// Position of the lowest set bit: 0x07E0 gives 5. A zero mask, as an 8-bit mode reports it, is
// answered first because the loop would find no bit to stop at.
int32_t TrailingZeros(uint32_t mask)
{
    if (mask == 0)
        return 0;
    int32_t shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    return shift;
}

uint32_t RGBOf(const PALETTEENTRY& e)
{
    return static_cast<uint32_t>(e.peRed) << 16 | static_cast<uint32_t>(e.peGreen) << 8 | e.peBlue;
}

// A colour as the device surface pixel of a texture or the real back buffer at 16 bits.
uint32_t ColorToPixel16(uint32_t argb, const PIXELFORMATSHIFTS& pf, bool doubleGreen)
{
    // Channels are scaled from 0..255 down to their masks. With doubleGreen, green is scaled to
    // five bits and doubled, so 255 becomes 62 and the lowest green bit stays clear.
    uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    uint32_t green = doubleGreen ? (g * 31 / 255) * 2 : g * pf.dwGreenMask / 255;
    return (r * pf.dwRedMask / 255) << pf.nRedShift | green << pf.nGreenShift | (b * pf.dwBlueMask / 255)
               << pf.nBlueShift |
           (a * pf.dwAlphaMask / 255) << pf.nAlphaShift;
}

}  // namespace

// Reads 256 palette colours back out of a picture already converted to the screen depth. They
// stand as a 16 by 16 block of pixels starting at row 8, so entry 37 is read from x = 5, y = 10.
// Entries whose pixel lies outside the surface, or is clear under Direct3D, keep what the caller
// had in them. The symbol is weak, so a strong definition elsewhere in the program takes its
// place.
int32_t DDSetPalette_UnPal(PALETTEENTRY* lpPalEntries, DDSURFACEDATA* lpSrcSD) __attribute__((weak));
int32_t DDSetPalette_UnPal(PALETTEENTRY* lpPalEntries, DDSURFACEDATA* lpSrcSD)
{
    DDPixelLock lock(lpSrcSD, nDDBpp);
    if (!lock.IsLocked())
        return 1;
    int32_t width = lock.m_lpSD->nWidth, height = lock.m_lpSD->nHeight;
    for (int32_t i = 0; i < 256; ++i) {
        int32_t x = i % 16, y = 8 + i / 16;
        if (x >= width || y >= height)
            continue;
        PALETTEENTRY& e = lpPalEntries[i];
        if (nDDBpp == 16) {
            uint32_t p = lock.Row16(y)[x];
            if (lpDTCon && ((p >> pfSurface.nAlphaShift) & pfSurface.dwAlphaMask) == 0)
                continue;
            uint32_t r = (p >> pfSurface.nRedShift) & pfSurface.dwRedMask;
            uint32_t g = (p >> pfSurface.nGreenShift) & pfSurface.dwGreenMask;
            uint32_t b = (p >> pfSurface.nBlueShift) & pfSurface.dwBlueMask;
            // Under Direct3D the channels are widened to 0..255, so 16 of 31 becomes 131. Under
            // DirectDraw they stay raw channel values, the form that DDPalToRGB16 packs again by
            // masking.
            if (lpDTCon) {
                r = r * 255 / pfSurface.dwRedMask;
                g = g * 255 / pfSurface.dwGreenMask;
                b = b * 255 / pfSurface.dwBlueMask;
            }
            // peFlags keeps its old value here, while the 32-bit branch stores the pixel's top
            // byte in it.
            e.peRed = static_cast<uint8_t>(r);
            e.peGreen = static_cast<uint8_t>(g);
            e.peBlue = static_cast<uint8_t>(b);
        } else if (nDDBpp == 32) {
            uint32_t p = lock.Row32(y)[x];
            if (lpDTCon && (p >> 24) == 0)
                continue;
            e = PALETTEENTRY{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                             static_cast<uint8_t>(p >> 24)};
        }
    }
    return 1;
}

// Gives false when the bitmap cannot be loaded; a temporary surface that could not be made still
// gives true. Outside 8-bit mode the colours are read from the converted picture, on top of what
// the colour table gave.
bool DDLoadPaletteFromFile(PALETTEENTRY* pal, const std::string& szFileName, int32_t)
{
    cBitmapFile bmp;
    if (!LoadBitmapFile(szFileName, bmp))
        return false;
    bool done = false;
    // done stays false, so the pixels read further down are laid over these entries. The table's
    // colours remain where a pixel is missing or clear.
    if (lpDTCon && bmp.nBitCount == 8) {
        for (int i = 0; i < 256; ++i)
            pal[i] = PALETTEENTRY{bmp.vColors[i].peRed, bmp.vColors[i].peGreen, bmp.vColors[i].peBlue, 0xFF};
    } else if (nDDBpp == 8 && bmp.nBitCount == 8) {
        // Entries 10 to 245 are marked as the program's own; the ten at either end are the range
        // Windows keeps for its system colours.
        for (int i = 0; i < 256; ++i)
            pal[i] = PALETTEENTRY{bmp.vColors[i].peRed, bmp.vColors[i].peGreen, bmp.vColors[i].peBlue,
                                  (i >= 10 && i <= 245) ? PC_RESERVED : PC_EXPLICIT};
        done = true;
    }
    if (nDDBpp == 8) {
        if (lpDDCon && lpDDPalette)
            lpDDPalette->SetEntries(0, 0, 256, pal);
    } else if (!done && (nDDBpp == 16 || nDDBpp == 24 || nDDBpp == 32)) {
        DDSURFACEDATA temporary;
        if (DDCreateSurfaceFromFile(&temporary, szFileName, 0, nDDBpp, 1, 1, nullptr, nullptr, 0, 0, 0) == 0)
            DDSetPalette_UnPal(pal, &temporary);
        // Released whether or not the creation succeeded.
        DDReleaseSurface(&temporary);
    }
    return true;
}

// Takes the transparent colour from the top left pixel of a picture converted to the screen depth,
// so the key has been through the same conversion as the pixels it stands for. The temporary
// surface is released on every way out.
bool SetTrans(const std::string& szFileName)
{
    DDSURFACEDATA temporary;
    uint32_t code = DDCreateSurfaceFromFile(&temporary, szFileName, 0, nDDBpp, 1, 1, nullptr, nullptr, 0, 0, 0);
    if (!DDCheckSurfaceError(code)) {
        WriteECLogF(kMakeFailed, szFileName.c_str());
        DDReleaseSurface(&temporary);
        return false;
    }
    if (lpDTCon) {
        DDPixelLock lock(&temporary, nDDBpp);
        if (!lock.IsLocked()) {
            WriteECLog(kLockFailed);
            DDReleaseSurface(&temporary);
            return false;
        }
        if (nDDBpp == 32) {
            uint32_t p = lock.Row32(0)[0];
            DDSetTransmit(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
        } else if (nDDBpp == 16) {
            // The raw pixel is the key. It is stored here because DDSetTransmit does not touch
            // dwColorKey in 16-bit Direct3D mode.
            uint32_t p = lock.Row16(0)[0];
            dwColorKey = p;
            cBitmapFile bmp;
            if (!LoadBitmapFile(szFileName, bmp)) {
                lock.Unlock();
                DDReleaseSurface(&temporary);
                return false;
            }
            // An 8-bit file also leaves its first table colour in rgbKey_16, at full precision,
            // which the 16-bit surface pixel no longer has.
            if (bmp.nBitCount == 8)
                lpDTCon->rgbKey_16 = RGBTRIPLE{bmp.vColors[0].peBlue, bmp.vColors[0].peGreen, bmp.vColors[0].peRed};
            // The channels are passed unscaled, 0..31 for a five-bit field, since DDSetTransmit
            // masks them in this mode and does not scale.
            DDSetTransmit(static_cast<uint8_t>((p >> pfSurface.nRedShift) & pfSurface.dwRedMask),
                          static_cast<uint8_t>((p >> pfSurface.nGreenShift) & pfSurface.dwGreenMask),
                          static_cast<uint8_t>((p >> pfSurface.nBlueShift) & pfSurface.dwBlueMask));
            WriteECLogF("SetTrans(filename) lpDTCon->wTransmit_16 = (%x)", lpDTCon->wTransmit_16);
        }
        // The lock object lives on to the end of the block, so it is unlocked by hand before the
        // surface under it is released.
        lock.Unlock();
        DDReleaseSurface(&temporary);
        return true;
    }
    DDSURFACEDESC2 desc;
    uint8_t* bits = nullptr;
    if (!DDLock(&temporary, &desc, &bits, nDDBpp) || !bits) {
        WriteECLog(kLockFailed);
        // A lock that was taken but gave no pointer has to be undone before the release.
        if (bits == nullptr && temporary.lpDDPart && temporary.lpDDPart->lpSurface &&
            temporary.lpDDPart->lpSurface->IsLocked())
            DDSurfaceUnlock(temporary.lpDDPart->lpSurface);
        DDReleaseSurface(&temporary);
        return false;
    }
    // The key is the pixel just as the surface stores it. At 32 bits its low byte is blue, the
    // first member of RGBTRIPLE.
    uint32_t value = temporary.lpDDPart->lpSurface->GetPixel(0, 0);
    dwColorKey = value;
    if (nDDBpp == 32 && lpDDCon)
        lpDDCon->rgbTransmit =
            RGBTRIPLE{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
    DDSurfaceUnlock(temporary.lpDDPart->lpSurface);
    DDReleaseSurface(&temporary);
    return true;
}

// Spreads one transparent colour over the forms used by the two drawing paths. Under Direct3D the
// clear values are 0, transparent black, and dwTransmit_32 is the colour with full alpha. Under
// DirectDraw the key becomes one raw pixel value in dwColorKey; 8 and 24-bit modes leave it alone.
void DDSetTransmit(uint8_t cbRed, uint8_t cbGreen, uint8_t cbBlue)
{
    if (lpDTCon) {
        lpDTCon->rgbTransmit = RGBTRIPLE{cbBlue, cbGreen, cbRed};
        WriteECLogF("SetTrans lpDTCon->rgbTransmit.rgbtRed = %d,lpDTCon->rgbTransmit.rgbtGreen = "
                    "%d,lpDTCon->rgbTransmit.rgbtBlue = %d",
                    cbRed, cbGreen, cbBlue);
        lpDTCon->dwClear_32 = 0;
        lpDTCon->dwTransmit_32 = 0xFF000000u | static_cast<uint32_t>(cbRed) << 16 |
                                 static_cast<uint32_t>(cbGreen) << 8 | cbBlue;
        lpDTCon->wClear_16 = 0;
        if (nDDBpp == 32) {
            lpDTCon->wTransmit_16 = 0;
            dwColorKey = lpDTCon->dwClear_32;
        } else if (nDDBpp == 16) {
            const PIXELFORMATSHIFTS& pf = pfSurface;
            // Masked, not scaled: in this mode the arguments have to be channel values that fit
            // the masks. The lowest alpha bit is set as well.
            lpDTCon->wTransmit_16 = static_cast<uint16_t>(
                (cbRed & pf.dwRedMask) << pf.nRedShift | (cbGreen & pf.dwGreenMask) << pf.nGreenShift |
                (cbBlue & pf.dwBlueMask) << pf.nBlueShift | (pf.dwAlphaMask & 1) << pf.nAlphaShift);
        }
        return;
    }
    const PIXELFORMATSHIFTS& pf = pfSurface;
    if (nDDBpp == 16) {
        // Scaled down from 0..255: on a 5-6-5 display green 128 gives 128 * 63 / 255 = 31. The
        // outer mask keeps the key within the 16 bits a pixel can hold.
        dwColorKey = ((cbRed * pf.dwRedMask / 255) << pf.nRedShift | (cbGreen * pf.dwGreenMask / 255)
                                                                         << pf.nGreenShift |
                      (cbBlue * pf.dwBlueMask / 255) << pf.nBlueShift) &
                     0xFFFF;
        WriteECLog(kTransmit16Unsupported);
        // The key is taken apart again so that the message shows the colour left after rounding. A
        // zero mask is shown as 0 and not divided by.
        uint32_t r = (dwColorKey >> pf.nRedShift) & pf.dwRedMask, g = (dwColorKey >> pf.nGreenShift) & pf.dwGreenMask,
                 b = (dwColorKey >> pf.nBlueShift) & pf.dwBlueMask;
        DebugMesBoxF("Tr %d RGB32(%d,%d,%d) -> RGB16(%d,%d,%d)", static_cast<int>(dwColorKey), cbRed, cbGreen, cbBlue,
                     static_cast<int>(pf.dwRedMask ? r * 255 / pf.dwRedMask : 0),
                     static_cast<int>(pf.dwGreenMask ? g * 255 / pf.dwGreenMask : 0),
                     static_cast<int>(pf.dwBlueMask ? b * 255 / pf.dwBlueMask : 0));
    } else if (nDDBpp == 32) {
        dwColorKey = static_cast<uint32_t>(cbRed) << 16 | static_cast<uint32_t>(cbGreen) << 8 | cbBlue;
        if (lpDDCon)
            lpDDCon->rgbTransmit = RGBTRIPLE{cbBlue, cbGreen, cbRed};
    }
}

// Splits the masks DirectDraw reports into a shift and a mask resting at bit 0: 0xF800 gives shift
// 11 and mask 31. The alpha fields are not written. Under Direct3D, or before lpDD exists, the
// structure is left unchanged.
void DDGetPixelFormat(PIXELFORMATSHIFTS* pf)
{
    if (lpDTCon || !lpDD || !pf)
        return;
    DDSURFACEDESC2 desc;
    lpDD->GetPixelFormat(&desc);
    pf->nRedShift = TrailingZeros(desc.dwRBitMask);
    pf->dwRedMask = desc.dwRBitMask >> pf->nRedShift;
    pf->nGreenShift = TrailingZeros(desc.dwGBitMask);
    pf->dwGreenMask = desc.dwGBitMask >> pf->nGreenShift;
    pf->nBlueShift = TrailingZeros(desc.dwBBitMask);
    pf->dwBlueMask = desc.dwBBitMask >> pf->nBlueShift;
}

// Packs by masking, so the channels are expected at the width of the display's fields, as
// DDSetPalette_UnPal leaves them in this mode. Under Direct3D it logs a message and gives 0.
uint16_t DDPalToRGB16(const PALETTEENTRY& entry)
{
    if (lpDTCon) {
        WriteECLog(kPalToRGB16Unsupported);
        return 0;
    }
    const PIXELFORMATSHIFTS& pf = pfSurface;
    return static_cast<uint16_t>((entry.peBlue & pf.dwBlueMask) << pf.nBlueShift |
                                 (entry.peGreen & pf.dwGreenMask) << pf.nGreenShift |
                                 (entry.peRed & pf.dwRedMask) << pf.nRedShift);
}

// Builds the surface's index map, one byte a pixel holding the palette number of its colour. The
// surface keeps the array, and an earlier one is dropped first. Rows lie one lock pitch apart, so
// a reader of the map has to step by that pitch and not by the width.
bool DDPalToSurface(void*, DDSURFACEDATA* sd)
{
    DDPixelLock lock(sd, nDDBpp);
    if (!lock.IsLocked()) {
        ReportOutOfMemory();
        return false;
    }
    uint8_t*& map = lpDTCon ? sd->lpDT->lpPalData : sd->lpDDPart->lpPalData;
    delete[] map;
    size_t pitch = static_cast<size_t>(lock.nPitch);
    // The parentheses zero the map, which gives index 0 to pixels the loop skips, as in 8-bit
    // mode.
    map = new uint8_t[static_cast<size_t>(std::max(sd->nHeight, 0)) * pitch]();
    // The first palette entry of each colour wins.
    std::unordered_map<uint32_t, uint8_t> first;
    // Walking down from 255 lets a lower index overwrite a higher one: if 5 and 90 share a colour,
    // 5 remains. Keys are raw pixels for DirectDraw at 16 bits and 0xRRGGBB otherwise.
    for (int i = 255; i >= 0; --i) {
        uint32_t key = nDDBpp == 16 && !lpDTCon ? DDPalToRGB16(GamePalette[i]) : RGBOf(GamePalette[i]);
        first[key] = static_cast<uint8_t>(i);
    }
    const PIXELFORMATSHIFTS& pf = pfSurface;
    int32_t width = std::min(sd->nWidth, lock.nPitch);
    for (int32_t y = 0; y < sd->nHeight; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t key;
            if (nDDBpp == 16) {
                uint32_t p = lock.Row16(y)[x];
                if (lpDTCon) {
                    // On a keyed texture the pixel 0 is the transparent one, so it takes index 0
                    // without a search for black.
                    if (sd->lpDT->bColorKey && p == 0) {
                        map[static_cast<size_t>(y) * pitch + x] = 0;
                        continue;
                    }
                    key = (((p >> pf.nRedShift) & pf.dwRedMask) * 255 / pf.dwRedMask) << 16 |
                          (((p >> pf.nGreenShift) & pf.dwGreenMask) * 255 / pf.dwGreenMask) << 8 |
                          (((p >> pf.nBlueShift) & pf.dwBlueMask) * 255 / pf.dwBlueMask);
                } else {
                    key = p;
                }
            } else if (nDDBpp == 24) {
                const uint8_t* p = lock.Row8(y) + static_cast<size_t>(x) * 3;
                key = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            } else if (nDDBpp == 32) {
                key = lock.Row32(y)[x] & 0xFFFFFFu;
            } else {
                continue;
            }
            // A colour the palette lacks becomes 0 and cannot be told from index 0 afterwards.
            auto found = first.find(key);
            map[static_cast<size_t>(y) * pitch + x] = found == first.end() ? 0 : found->second;
        }
    }
    return true;
}

// A number above 255 is treated as 0. In 16 and 32-bit Direct3D modes number 0 gives the clear
// colour and the others are made opaque. DirectDraw gets the raw pixel value for its depth.
uint32_t PalNumToRGB(uint32_t dwPalNum)
{
    if (dwPalNum > 255) {
        if (lpDTCon)
            WriteECLogF("PalNumToRGB(DWORD dwPalNum) Err dwPalNum = %d", static_cast<int>(dwPalNum));
        dwPalNum = 0;
    }
    const PALETTEENTRY& e = GamePalette[dwPalNum];
    if (lpDTCon) {
        if (nDDBpp == 16 || nDDBpp == 32)
            return dwPalNum == 0 ? lpDTCon->dwClear_32 : 0xFF000000u | RGBOf(e);
        return dwPalNum;
    }
    switch (nDDBpp) {
    case 8:
        return dwPalNum;
    case 16:
        return DDPalToRGB16(e);
    default:
        return RGBOf(e);
    }
}

uint32_t DDFillRect(DDSURFACEDATA* sd, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t dwPalNum)
{
    return DDFillRectColor(sd, x, y, w, h, PalNumToRGB(dwPalNum));
}

uint32_t DDFillSurface(DDSURFACEDATA* sd, uint32_t dwPalNum)
{
    return sd ? DDFillRect(sd, 0, 0, sd->nWidth, sd->nHeight, dwPalNum) : 0;
}

uint32_t DDFillSurfaceColor(DDSURFACEDATA* sd, uint32_t color)
{
    return sd ? DDFillRectColor(sd, 0, 0, sd->nWidth, sd->nHeight, color) : 0;
}

// color is ARGB under Direct3D and a raw pixel under DirectDraw, as PalNumToRGB gives it. An empty
// rectangle, a missing texture and a failed lock all give 0, so 0 does not prove that pixels were
// written.
uint32_t DDFillRectColor(DDSURFACEDATA* sd, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color)
{
    if (!sd)
        return 0;
    if (!lpDTCon) {
        if (!sd->lpDDPart || !sd->lpDDPart->lpSurface)
            return static_cast<uint32_t>(DDERR_INVALIDPARAMS);
        // The rectangle is cut to the surface on every side.
        RECT rect{std::max(x, 0), std::max(y, 0), std::min(x + w, sd->nWidth), std::min(y + h, sd->nHeight)};
        if (rect.right <= rect.left || rect.bottom <= rect.top)
            return 0;
        return static_cast<uint32_t>(
            DDSurfaceBlt(sd->lpDDPart->lpSurface, &rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, color));
    }
    // Both calls take the address of sd and may point it at another surface, so the texture and
    // the bounds are read after them.
    DDUseMirror(&sd);
    DDRedirectBackBuffer(&sd);
    DTDATA* dt = sd->lpDT;
    if (!dt || !dt->lpSurface)
        return 0;
    if (dt->bRenderTarget) {
        // The clipped rectangle serves the clear, the batch and the quad alike: x = -5 with w = 20
        // becomes x = 0 with w = 15.
        int32_t left = std::max(x, 0), top = std::max(y, 0);
        int32_t right = std::min(x + w, sd->nWidth), bottom = std::min(y + h, sd->nHeight);
        if (right <= left || bottom <= top)
            return 0;
        x = left;
        y = top;
        w = right - left;
        h = bottom - top;
        uint32_t empty = sd == &BackBuffer ? lpDTCon->dwTransmit_32 : lpDTCon->dwClear_32;
        // The empty colour goes through Clear, which stores it as it is, past blending and texture
        // stages. This happens at once even while a batch is open; the batch takes the quad fills
        // below.
        if (dt->bColorKey && (nDDBpp == 16 || nDDBpp == 32) && color == empty) {
            if (DDBeginScene() && DDSetRenderTarget(0, sd)) {
                RECT rect{x, y, x + w, y + h};
                lpDevice->Clear(1, &rect, D3DCLEAR_TARGET, color, 1.0f, 0);
                DDSetRenderTarget(0, lpDTCon->lpRestTarget);
            }
            return 0;
        }
        if (g_FillBatch.bOpen) {
            g_FillBatch.requests.push_back(DDFILLREQUEST{sd, x, y, w, h, color});
            return 0;
        }
        DDVERTEX v[4];
        BuildQuadVertices(v, x, y, w, h, 0, 0, 0, 0, 1, 1, color);
        void* data = nullptr;
        if (!dt->lpVB || FAILED(dt->lpVB->Lock(0, kQuadBytes, &data)))
            return 0;
        std::copy(reinterpret_cast<const uint8_t*>(v), reinterpret_cast<const uint8_t*>(v) + kQuadBytes,
                  static_cast<uint8_t*>(data));
        dt->lpVB->Unlock();
        if (!DDBeginScene() || !DDSetRenderTarget(0, sd))
            return 0;
        // Colour and alpha both come from the texture factor, so neither a bound texture nor the
        // vertex colour affects the fill.
        lpDevice->SetRenderState(D3DRS_TEXTUREFACTOR, color);
        lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        lpDevice->SetStreamSource(0, dt->lpVB, 0, sizeof(DDVERTEX));
        lpDevice->SetFVF(kQuadFVF);
        HRESULT hr = lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        DDSetRenderTarget(0, lpDTCon->lpRestTarget);
        return static_cast<uint32_t>(hr);
    }
    DDPixelLock lock(sd, nDDBpp);
    if (!lock.IsLocked())
        return 0;
    bool realBack = IsRealBackBuffer(sd);
    // The real back buffer has shifts and masks of its own, so it needs its own 16-bit value.
    // 32-bit rows take the ARGB value unchanged.
    uint32_t pixel16 = realBack ? ColorToPixel16(color, pfBackBuffer, true) : ColorToPixel16(color, pfSurface, false);
    int32_t width = lock.m_lpSD->nWidth, height = lock.m_lpSD->nHeight;
    for (int32_t j = std::max(y, 0); j < std::min(y + h, height); ++j)
        for (int32_t i = std::max(x, 0); i < std::min(x + w, width); ++i) {
            if (nDDBpp == 16)
                lock.Row16(j)[i] = static_cast<uint16_t>(pixel16);
            else if (nDDBpp == 32)
                lock.Row32(j)[i] = color;
        }
    return 0;
}

bool IsFillBatchOpen() { return g_FillBatch.bOpen; }

// Opens an empty batch; requests still waiting from an earlier one are dropped, not drawn. Without
// Direct3D the batch stays closed.
void DDBeginFillBatch()
{
    if (!lpDTCon)
        return;
    g_FillBatch.bOpen = true;
    ReleaseFillBuffers();
    g_FillBatch.requests.clear();
}

// Draws the requests in the order they came, joining neighbours on the same surface into one
// vertex buffer. Surfaces A, A, B, A make three groups, so a later fill still covers an earlier
// one. The batch is closed on return, also when nothing was collected.
void DDFlushFillBatch()
{
    if (!lpDTCon || g_FillBatch.requests.empty()) {
        g_FillBatch.requests.clear();
        g_FillBatch.bOpen = false;
        return;
    }
    std::vector<DDFILLREQUEST>& requests = g_FillBatch.requests;
    size_t i = 0;
    while (i < requests.size()) {
        size_t end = i + 1;
        while (end < requests.size() && requests[end].lpSD == requests[i].lpSD)
            ++end;
        uint32_t n = static_cast<uint32_t>(end - i);
        std::vector<DDVERTEX> vertices(4 * static_cast<size_t>(n));
        // The colour sits in the vertices, so quads of different colours can share one buffer and
        // one set of states.
        for (uint32_t k = 0; k < n; ++k) {
            const DDFILLREQUEST& r = requests[i + k];
            BuildQuadVertices(&vertices[4 * k], r.x, r.y, r.w, r.h, 0, 0, 0, 0, 1, 1, r.dwColor);
            const float uv[4][2] = {{0, 0}, {0, static_cast<float>(r.h)}, {static_cast<float>(r.w), 0},
                                    {static_cast<float>(r.w), static_cast<float>(r.h)}};
            for (int c = 0; c < 4; ++c) {
                vertices[4 * k + c].u = uv[c][0];
                vertices[4 * k + c].v = uv[c][1];
            }
        }
        if (FAILED(lpDevice->CreateVertexBuffer(kQuadBytes * n, D3DUSAGE_WRITEONLY, kQuadFVF, D3DPOOL_MANAGED,
                                                &g_FillBatch.lpVB))) {
            WriteLogBoth("CreateVertexBuffer Err");
            ++i;
            continue;
        }
        void* data = nullptr;
        if (SUCCEEDED(g_FillBatch.lpVB->Lock(0, 0, &data))) {
            std::copy(reinterpret_cast<const uint8_t*>(vertices.data()),
                      reinterpret_cast<const uint8_t*>(vertices.data()) + kQuadBytes * n, static_cast<uint8_t*>(data));
            g_FillBatch.lpVB->Unlock();
        }
        lpDevice->CreateIndexBuffer(8 * n, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &g_FillBatch.lpIB);
        if (g_FillBatch.lpIB && SUCCEEDED(g_FillBatch.lpIB->Lock(0, 0, &data))) {
            uint8_t* bytes = static_cast<uint8_t*>(data);
            // Index k names vertex k, written low byte first, so the quad numbered k starts at
            // index 4 * k.
            for (uint32_t k = 0; k < 4 * n; ++k) {
                bytes[2 * k] = static_cast<uint8_t>(k);
                bytes[2 * k + 1] = static_cast<uint8_t>(k >> 8);
            }
            g_FillBatch.lpIB->Unlock();
        }
        DDSURFACEDATA* target = requests[i].lpSD;
        if (DDBeginScene() && DDSetRenderTarget(0, target)) {
            // The colour is taken from the vertices and not from the texture factor, which would
            // be one value for the whole group. With the alpha operation disabled the vertex alpha
            // is used.
            lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
            lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            lpDevice->SetTexture(0, WorkSD.lpDT ? WorkSD.lpDT->lpTexture : nullptr);
            lpDevice->SetStreamSource(0, g_FillBatch.lpVB, 0, sizeof(DDVERTEX));
            lpDevice->SetIndices(g_FillBatch.lpIB);
            lpDevice->SetFVF(kQuadFVF);
            for (uint32_t k = 0; k < n; ++k)
                lpDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4 * k, 4, 4 * k, 2);
        }
        // The device holds references of its own to bound buffers. Without unbinding, the buffers
        // would live on after the release below until something else is bound.
        lpDevice->SetStreamSource(0, nullptr, 0, 0);
        lpDevice->SetIndices(nullptr);
        ReleaseFillBuffers();
        DDSetRenderTarget(0, lpDTCon->lpRestTarget);
        i = end;
    }
    requests.clear();
    g_FillBatch.bOpen = false;
}
