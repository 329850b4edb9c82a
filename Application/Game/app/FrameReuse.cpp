/*
 * Decides whether a frame must be drawn by comparing its key and the back buffer's stamp with
 * those of the last frame. The caller builds the key with AddDrawStates and AddSurface, asks
 * Begin, and on false draws and calls Drawn. An unchanging picture is therefore drawn twice, the
 * second time as a test against a saved copy, and skipped from the third frame on.
 */
#include "app/FrameReuse.h"

#include "draw/DrawContext.h"

#include <cstring>

namespace {

bool g_bEnabled = true;

// The back buffer the device shows, when the drawing goes there directly.
const cSoftImage* ShownBackBuffer()
{
    // Null when the drawing goes through the virtual back buffer or no Direct3D device exists,
    // which turns reuse off.
    if (!lpDTCon || !lpDevice || lpDTCon->bVirBackBuffer || lpDTCon->bCopyingVirBack || !BackBuffer.lpDT)
        return nullptr;
    return BackBuffer.lpDT->lpSurface;
}

uint64_t Bits(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

}  // namespace

bool cFrameReuse::Begin(const std::vector<uint64_t>& key)
{
    m_bChecking = false;
    const cSoftImage* back = g_bEnabled ? ShownBackBuffer() : nullptr;
    if (!back) {
        Forget();
        return false;
    }
    // Any write by other code changes the stamp, so a matching key alone is not enough.
    const bool untouched = m_nStamp != 0 && back->Stamp() == m_nStamp;
    if (!untouched || key != m_Key) {
        m_Key = key;
        m_bSteady = false;
        return false;
    }
    // Still false after a failed test, so a picture that blends onto itself is tested and drawn
    // every frame.
    if (m_bSteady)
        return true;
    // Drawn once more, to see whether the frame leaves the buffer as it finds it.
    const size_t bytes = static_cast<size_t>(back->Pitch()) * static_cast<size_t>(back->Height());
    m_Before.assign(back->Data(), back->Data() + bytes);
    m_bChecking = true;
    return false;
}

void cFrameReuse::Drawn()
{
    const cSoftImage* back = ShownBackBuffer();
    if (!back) {
        Forget();
        return;
    }
    // The sizes are compared first, since memcmp would read past the shorter buffer if the back
    // buffer changed size.
    if (m_bChecking)
        m_bSteady = m_Before.size() == static_cast<size_t>(back->Pitch()) * static_cast<size_t>(back->Height()) &&
                    std::memcmp(m_Before.data(), back->Data(), m_Before.size()) == 0;
    m_bChecking = false;
    // Taken after the drawing, so that the frame's own writes do not count as foreign ones in the
    // next Begin.
    m_nStamp = back->Stamp();
}

void cFrameReuse::SetEnabled(bool on) { g_bEnabled = on; }

void cFrameReuse::Forget()
{
    m_Key.clear();
    m_nStamp = 0;
    m_bSteady = false;
    m_bChecking = false;
}

void cFrameReuse::AddDrawStates(std::vector<uint64_t>& key)
{
    // Adding nothing is harmless here, because Begin refuses reuse under the same condition.
    if (!lpDTCon || !lpDevice)
        return;
    const DTCONDATA& c = *lpDTCon;
    key.insert(key.end(), {static_cast<uint64_t>(nDDBpp), static_cast<uint64_t>(nDDWidth),
                           static_cast<uint64_t>(nDDHeight), c.dwDiffuse, c.nColorOp, c.nAlphaOp, c.dwTransmit_32,
                           c.dwClear_32, c.wClear_16, static_cast<uint64_t>(c.bInScene), Bits(c.lpRestTarget),
                           Bits(BackBuffer.lpDT), Bits(lpDevice->GetRenderTarget())});
    for (uint32_t stage = 0; stage < 2; ++stage) {
        const cSoftImage* texture = lpDevice->GetTexture(stage);
        key.push_back(Bits(texture));
        // The stamp catches new pixels in a texture whose address is unchanged.
        key.push_back(texture ? texture->Stamp() : 0);
        for (uint32_t type = 0; type < kTextureStageStateCount; ++type)
            key.push_back(lpDevice->GetTextureStageState(stage, type));
    }
    for (uint32_t state = 0; state < kRenderStateCount; ++state)
        key.push_back(lpDevice->GetRenderState(state));
}

void cFrameReuse::AddSurface(std::vector<uint64_t>& key, const DDSURFACEDATA* sd)
{
    // Covers the surface and at most one mirror, so surfaces that mirror each other cannot loop. A
    // null surface adds a single 0.
    for (int depth = 0; depth < 2; ++depth) {
        key.push_back(Bits(sd));
        if (!sd)
            return;
        key.insert(key.end(), {static_cast<uint64_t>(sd->nWidth), static_cast<uint64_t>(sd->nHeight),
                               static_cast<uint64_t>(sd->nTexWidth), static_cast<uint64_t>(sd->nTexHeight),
                               static_cast<uint64_t>(sd->bLost), Bits(sd->lpDT)});
        if (const DTDATA* dt = sd->lpDT) {
            key.insert(key.end(), {Bits(dt->lpTexture), dt->lpTexture ? dt->lpTexture->Stamp() : 0,
                                   Bits(dt->lpSurface), dt->lpSurface ? dt->lpSurface->Stamp() : 0,
                                   static_cast<uint64_t>(dt->nMemoryType), static_cast<uint64_t>(dt->bColorKey),
                                   static_cast<uint64_t>(dt->bRenderTarget)});
        }
        // A surface drawn through its mirror's texture.
        if (sd->lpMirrorSD == sd)
            return;
        sd = sd->lpMirrorSD;
    }
}
