/*
 * Presents a Direct3D frame and brings surfaces back after a loss. Whether lpDTCon is set decides
 * the path: DDFlip and DDRestoreSurface act only with it, DDRestore only without it, and each
 * returns true at once otherwise. When DDFlip returns false, DDRestoreSurface is the matching
 * recovery, and it can be called again after a false result. The installed pacer and font list are
 * kept as plain pointers that may be null.
 */
#include "draw/FrameEnd.h"

#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/Timer.h"

namespace {

DDFramePacer g_pacer = nullptr;
IDDFontList* g_pFontList = nullptr;

bool PaceFrame(uint32_t nRate, int nDisplay, DDSURFACEDATA* lpSheet) {
    if (g_pacer)
        return g_pacer(nRate, nDisplay, lpSheet);
    return CheckFrameTime(nRate);
}

// A file name of "E" counts as no file, so such a surface is remade empty and flagged bLost
// instead of being reloaded.
bool HasFile(const DDSURFACEDATA* sd) { return !sd->szFileName.empty() && sd->szFileName != "E"; }

void RestoreFonts() {
    if (!g_pFontList)
        return;
    for (int32_t i = 0; i < g_pFontList->FontCount(); ++i)
        g_pFontList->RestoreFont(i);
}

// Clearing the pointer matters because a restore that returns false is repeated: the second pass
// then finds null and releases nothing twice.
template <typename T>
void ReleaseAndClear(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

void DDSetFramePacer(DDFramePacer pacer) { g_pacer = pacer; }
void DDSetFontList(IDDFontList* list) { g_pFontList = list; }

bool DDFlip(uint32_t nRate, int nDisplay, DDSURFACEDATA* lpSheet) {
    if (!lpDTCon)
        return true;
    if (lpDTCon->bVirBackBuffer)
        DDCopyVirtualBackBuffer(&BackBuffer, &VirBackBuffer);
    // Without vertical sync the loop holds the frame until the pacer agrees; with bDDVSync set no
    // pacing is done here.
    if (!bDDVSync)
        while (!PaceFrame(nRate, nDisplay, lpSheet))
            WaitForFrameDue();
    DDEndScene();
    // A missing device is treated like a lost one, so the caller takes the same recovery path.
    const HRESULT hr = lpDevice ? lpDevice->Present() : D3DERR_DEVICELOST;
    if (hr == D3DERR_DEVICELOST) {
        // Paired with ShowNormal at the end of DDRestoreSurface, which runs under the same
        // condition.
        if (nDDWindowMode == 0 && hDDWnd)
            hDDWnd->Minimise();
        return false;
    }
    return true;
}

bool DDRestoreSurface() {
    WriteECLog("Restore In");
    if (!lpDTCon) {
        WriteECLog("DD\x82\xC5\x82\xCD" "DDRestoreSurface\x82\xCD\x96\xA2\x91\xCE\x89\x9E");  // DDではDDRestoreSurfaceは未対応
        return true;
    }
    // Reset fails while default-pool resources are still held, so textures, surfaces, font objects
    // and the back buffer reference all go before it. System-memory textures survive a reset and
    // are skipped.
    for (DDSURFACEDATA* sd : RegisteredSurfaces()) {
        if (!sd->lpDT || sd->lpDT->nMemoryType == DTMEMORYTYPE_SYSTEM)
            continue;
        ReleaseAndClear(sd->lpDT->lpTexture);
        ReleaseAndClear(sd->lpDT->lpSurface);
    }
    if (g_pFontList) {
        for (int32_t i = 0; i < g_pFontList->FontCount(); ++i) {
            WriteECLogF("Font i = %d", i);
            HRESULT hrFont = D3D_OK;
            HRESULT hrSprite = D3D_OK;
            g_pFontList->OnLostDevice(i, &hrFont, &hrSprite);
            if (FAILED(hrFont))
                WriteECLogF("lpFont->OnLostDevice hr = %d", hrFont);
            if (FAILED(hrSprite))
                WriteECLogF("lpFont->OnLostDevice hr = %d", hrSprite);
        }
    }
    if (BackBuffer.lpDT)
        ReleaseAndClear(BackBuffer.lpDT->lpSurface);
    WriteECLog("a-");
    // D3DERR_DEVICENOTRESET means the lost device may now be reset. While it still answers
    // D3DERR_DEVICELOST, false is returned and a later call tries again.
    if (!lpDevice || lpDevice->TestCooperativeLevel() != D3DERR_DEVICENOTRESET) {
        // 復旧失敗…リセット可能な状態ではありません…
        WriteECLog("\x95\x9C\x8B\x8C\x8E\xB8\x94\x73\x81\x63\x83\x8A\x83\x5A\x83\x62\x83\x67\x89\xC2\x94\x5C"
                   "\x82\xC8\x8F\xF3\x91\xD4\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x63");
        return false;
    }
    WriteECLog("a");
    if (FAILED(lpDevice->Reset(lpDTCon->d3dpp)))
        return false;
    // A reset puts the render states back to Direct3D's defaults, so they are set again before
    // anything draws.
    DDSetRenderStates();
    // GetBackBuffer adds a reference, which the next restore has to release before its own reset.
    if (BackBuffer.lpDT)
        lpDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &BackBuffer.lpDT->lpSurface);
    int32_t i = 0;
    for (DDSURFACEDATA* sd : RegisteredSurfaces()) {
        WriteECLogF("i = %d lpSD->szSurfaceType = %s lpSD->szFileName = %s Size = (%d,%d)", i++,
                    sd->szSurfaceType.c_str(), sd->szFileName.c_str(), sd->nWidth, sd->nHeight);
        const int32_t bColorKey = sd->lpDT ? sd->lpDT->bColorKey : 0;
        const int32_t nD3DMemoryType = sd->lpDT ? sd->lpDT->nMemoryType : 0;
        // The two create calls report success in opposite ways: 0 from DDCreateSurfaceFromFile,
        // non-zero from DDCreateSurface. A failure is only logged, and the remaining surfaces are
        // still remade.
        if (HasFile(sd)) {
            if (DDCreateSurfaceFromFile(sd, sd->szFileName, bColorKey, nDDBpp, sd->nMemoryType, nD3DMemoryType,
                                        sd->lpMirrorSD, nullptr, sd->nTileWidth, sd->nTileHeight, 1) != 0)
                WriteECLog("Err");
        } else {
            if (!DDCreateSurface(sd, sd->nWidth, sd->nHeight, bColorKey, sd->nMemoryType, nD3DMemoryType,
                                 sd->lpMirrorSD, 1))
                WriteECLog("Err");
            sd->bLost = 1;
        }
    }
    RestoreFonts();
    if (nDDWindowMode == 0 && hDDWnd)
        hDDWnd->ShowNormal();
    WriteECLog("Restore Out");
    return true;
}

bool DDRestore() {
    if (lpDTCon) {
        WriteECLog("D3D\x82\xC5\x82\xCD" "DDRestore\x82\xCD\x96\xA2\x91\xCE\x89\x9E");  // D3DではDDRestoreは未対応
        return true;
    }
    cSoftImage* primary = PrimarySD.lpDDPart ? PrimarySD.lpDDPart->lpSurface : nullptr;
    // The primary surface alone decides: unless it is lost, the back buffer and user surfaces are
    // not even checked.
    if (!primary || primary->IsLost() != DDERR_SURFACELOST)
        return true;
    primary->Restore();
    cSoftImage* back = BackBuffer.lpDDPart ? BackBuffer.lpDDPart->lpSurface : nullptr;
    if (back && back->IsLost() == DDERR_SURFACELOST)
        back->Restore();
    for (int32_t i = 0; lpUserSD && i < nUserSD; ++i) {
        DDSURFACEDATA* sd = &lpUserSD[i];
        cSoftImage* surface = sd->lpDDPart ? sd->lpDDPart->lpSurface : nullptr;
        if (!surface || surface->IsLost() != DDERR_SURFACELOST)
            continue;
        surface->Restore();
        if (sd->nMemoryType != 0)
            continue;  // system memory keeps its pixels
        // Restore gives the memory back but not the picture, so it is read from its file again or
        // flagged as lost.
        if (HasFile(sd))
            DDReloadSurface(sd, nDDBpp);
        else
            sd->bLost = 1;
    }
    // At 8 bits pixels are palette indices, so all 256 entries are written again.
    if (nDDBpp == 8 && lpDDPalette)
        lpDDPalette->SetEntries(0, 0, 256, DDPaletteEntries);
    RestoreFonts();
    return true;
}
