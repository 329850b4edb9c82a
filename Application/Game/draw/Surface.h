#pragma once
#include "draw/SoftDevice.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>

// The game's surface record and how surfaces are made, kept, locked and released.

// Direct3D memory types of a surface.
constexpr int32_t DTMEMORYTYPE_VIDEO_RT = 0;    // render-target texture with a system copy
constexpr int32_t DTMEMORYTYPE_SYSTEM = 1;      // dynamic texture in system memory
constexpr int32_t DTMEMORYTYPE_VIDEO_NORT = 2;  // taken as DTMEMORYTYPE_VIDEO_RT

// The Direct3D part of a surface.
struct cBitmapFile;

struct DTDATA {
    int32_t nNumber = 0;
    cSoftImage* lpSurface = nullptr;        // level 0 of the texture, or the device's back buffer
    cSoftImage* lpSystemSurface = nullptr;  // system copy of a render-target texture
    cSoftVertexBuffer* lpVB = nullptr;      // the surface's four quad vertices
    cSoftImage* lpTexture = nullptr;
    D3DSURFACE_DESC d3dDesc;
    int32_t nMemoryType = 0;
    int32_t bColorKey = 0;
    int32_t bRenderTarget = 0;
    uint8_t* lpPalData = nullptr;  // palette index map, one byte a pixel at the texture pitch
};

// The DirectDraw part of a surface.
struct DDRAWPART {
    cSoftImage* lpSurface = nullptr;
    uint8_t* lpPalData = nullptr;
};

// A surface. Owned by whoever declares it; a fresh record is an empty surface. Copies
// share the parts (the owner releases once).
struct DDSURFACEDATA {
    DTDATA* lpDT = nullptr;
    DDRAWPART* lpDDPart = nullptr;
    std::string szSurfaceType;  // "OffScreen", "OffScreenFromFile", "BackBuffer", "VirBackBuffer", "WorkSD"
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nTexWidth = 0;
    int32_t nTexHeight = 0;
    std::string szFileName;  // the bitmap; "E" for a surface made empty under Direct3D
    int32_t nMemoryType = 0;  // DirectDraw: 0 video, 1 system memory
    int32_t nTileWidth = 0;
    int32_t nTileHeight = 0;
    DDSURFACEDATA* lpMirrorSD = nullptr;  // the surface whose texture this one shows mirrored
    int32_t bLost = 0;
};

// How one surface of a table or list is made.
struct DDSURFACEPARAM {
    std::string szFileName;  // "E": made empty
    int32_t bColorKey = 0;
    int32_t nDDMemoryType = 0;
    int32_t nD3DMemoryType = 0;
    DDSURFACEDATA* lpNoDevice = nullptr;  // Direct3D: the surface whose texture this one borrows
    PALETTEENTRY* lpPalette = nullptr;    // set: a palette index map is built
    int32_t bOptional = 0;
    int32_t nTileWidth = 0;
    int32_t nTileHeight = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
};

// Surface sets made at run time, surfaces and parameters kept in step. The growable
// array keeps its records in place when it grows (the registered-surface list points
// at them), like the linked form.
struct DDSurfaceArray {
    std::deque<DDSURFACEDATA> surfaces;
    std::deque<DDSURFACEPARAM> params;
};
struct DDSurfaceList {
    std::list<DDSURFACEDATA> surfaces;
    std::list<DDSURFACEPARAM> params;
};

// The registered-surface list: every Direct3D surface made outside restore mode, in
// creation order; the device restore walks it.
std::list<DDSURFACEDATA*>& RegisteredSurfaces();

void DDAllocDT(DDSURFACEDATA* sd);
// `fill` false leaves a new surface's pixels as they come, for a caller that writes each
// part before it reads it (its pages are then touched only where it draws).
bool DDCreateSurface(DDSURFACEDATA* sd, int32_t nWidth, int32_t nHeight, int32_t bColorKey, int32_t nDDMemoryType,
                     int32_t nD3DMemoryType, DDSURFACEDATA* lpNoDevice, int32_t bRestore, bool fill = true);
uint32_t DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const std::string& szFileName, int32_t bColorKey, int32_t nBpp,
                                 int32_t nDDMemoryType, int32_t nD3DMemoryType, DDSURFACEDATA* lpNoDevice,
                                 PALETTEENTRY* lpPalette, int32_t nTileWidth, int32_t nTileHeight, int32_t bRestore);
bool DDCheckSurfaceError(uint32_t code);
void DDAdjustTextureSize(int32_t* width, int32_t* height);
bool DDCheckTextureSize(int32_t width, int32_t height);

bool AddSurface(DDSurfaceArray& set, int32_t nWidth, int32_t nHeight, int32_t bColorKey, int32_t nDDMemoryType,
                int32_t nD3DMemoryType, DDSURFACEDATA* lpNoDevice);
bool AddSurface(DDSurfaceList& set, int32_t nWidth, int32_t nHeight, int32_t bColorKey, int32_t nDDMemoryType,
                int32_t nD3DMemoryType, DDSURFACEDATA* lpNoDevice);
bool RemoveSurface(DDSurfaceList& set, DDSURFACEDATA* sd);

// (Re)makes the user surfaces (`lpUserSDParam`) named by the `count` indices.
bool LoadSurfaceTable(DDSURFACEDATA* lpSD, const int32_t* indices, int32_t count);

void DDReleaseSurface(DDSURFACEDATA* sd);
void DDReleaseSurfaces(DDSurfaceArray& set);
void DDReleaseSurfaces(DDSurfaceList& set);

// While one lives on a thread, the picture last read there for a surface is kept, and a
// surface made next from the same file takes it instead of reading the file again.
class cPictureReuse {
public:
    cPictureReuse();
    ~cPictureReuse();
    cPictureReuse(const cPictureReuse&) = delete;
    cPictureReuse& operator=(const cPictureReuse&) = delete;

    std::string m_strFile;                 // the file of the picture kept; empty when none is
    std::unique_ptr<cBitmapFile> m_pPicture;

private:
    cPictureReuse* m_pOuter;
};

bool DDReloadSurface(DDSURFACEDATA* sd, int32_t nBpp);
bool CopyBitmap(DDSURFACEDATA* sd, const std::string& szFileName, int32_t nBpp, PALETTEENTRY* lpPalette,
                int32_t nTileWidth, int32_t nTileHeight);
bool DDBuildMirror(DDSURFACEDATA* sd, DDSURFACEDATA* src, int32_t nTileWidth, int32_t nTileHeight);
void DDMirrorSrcRect(DDSURFACEDATA* sd, int32_t* x, int32_t* y, int32_t* w, int32_t* h);
bool IsBitmapLarger(int32_t* result, const std::string& szFileName, int32_t nWidth, int32_t nHeight);
bool DDLock(DDSURFACEDATA* sd, DDSURFACEDESC2* desc, uint8_t** lpBits, int32_t nBpp);

// Scoped access to the pixels of a surface; unlocks when it goes out of scope.
class DDPixelLock {
public:
    DDPixelLock() = default;
    DDPixelLock(DDSURFACEDATA* sd, int32_t nBpp) { Lock(sd, nBpp); }
    ~DDPixelLock() { Unlock(); }
    DDPixelLock(const DDPixelLock&) = delete;
    DDPixelLock& operator=(const DDPixelLock&) = delete;

    bool Lock(DDSURFACEDATA* sd, int32_t nBpp);
    void Unlock();
    bool IsLocked() const { return lpBits != nullptr; }

    // Pixel access by depth (no range check).
    uint8_t* Row8(int32_t y) const { return static_cast<uint8_t*>(lpBits) + static_cast<ptrdiff_t>(y) * nPitch; }
    uint16_t* Row16(int32_t y) const
    {
        return static_cast<uint16_t*>(lpBits) + static_cast<ptrdiff_t>(y) * nPitch;
    }
    uint32_t* Row32(int32_t y) const
    {
        return static_cast<uint32_t*>(lpBits) + static_cast<ptrdiff_t>(y) * nPitch;
    }

    DDSURFACEDATA* m_lpSD = nullptr;  // the surface actually locked
    void* lpBits = nullptr;
    int32_t nPitch = 0;  // pixels
    int32_t nBpp = 0;
    int32_t nBytesPerPixel = 0;

private:
    cSoftImage* m_lpImage = nullptr;
};
