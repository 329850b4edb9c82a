#pragma once
#include "draw/DisplayDevice.h"
#include "draw/SoftDevice.h"
#include "draw/Surface.h"

#include <cstdint>
#include <string>

// The drawing layer's mode settings, contexts and global surfaces, and its start-up
// and release. A null `lpDTCon` means the DirectDraw mode; every drawing function
// decides its back end by that test.

// Shifts and masks of the four components of a pixel: component = (p >> shift) & mask.
struct PIXELFORMATSHIFTS {
    int32_t nRedShift = 0;
    int32_t nGreenShift = 0;
    int32_t nBlueShift = 0;
    int32_t nAlphaShift = 0;
    uint32_t dwRedMask = 0;
    uint32_t dwGreenMask = 0;
    uint32_t dwBlueMask = 0;
    uint32_t dwAlphaMask = 0;
};

// The Direct3D context.
struct DTCONDATA {
    D3DFORMAT d3dfmtBackBuffer = D3DFMT_UNKNOWN;
    D3DFORMAT d3dfmtTexture = D3DFMT_UNKNOWN;
    D3DPRESENT_PARAMETERS d3dpp;
    uint32_t nAdapter = 0;
    uint32_t d3dDevType = 0;
    D3DFORMAT d3dfmtDisplay = D3DFMT_UNKNOWN;
    D3DCAPS9 d3dCaps;
    int32_t bTexPow2 = 0;
    int32_t bTexSquareOnly = 0;
    int32_t bDynamicTextures = 0;
    int32_t bVirBackBuffer = 0;
    DDSURFACEDATA* lpRestTarget = nullptr;
    int32_t bCopyingVirBack = 0;
    RGBTRIPLE rgbTransmit;
    RGBTRIPLE rgbKey_16;
    uint32_t dwClear_32 = 0;
    uint32_t dwTransmit_32 = 0;
    uint16_t wClear_16 = 0;
    uint16_t wTransmit_16 = 0;
    int32_t bInScene = 0;
    uint32_t dwDiffuse = 0xFFFFFFFFu;
    uint32_t nColorOp = D3DTOP_MODULATE;
    uint32_t nAlphaOp = D3DTOP_MODULATE;
    int32_t nSurfaceCount = 0;
    int32_t nFontCount = 0;
    std::string strTextureErr;
};

// The DirectDraw context.
struct DDCONDATA {
    RGBTRIPLE rgbTransmit;
    RGBTRIPLE rgbKey_16;
    int32_t nFontCount = 0;
    int32_t bKey16Set = 0;  // rgbKey_16 was set by the start-up (no pixel matches it before)
};

// Error codes of the DirectDraw start-up and of DDCreateSurfaceFromFile; 0 success.
enum DDERRCODE : uint32_t {
    DDERR_NONE = 0,
    CREATEEX_ERR = 1,
    SETCOOPLEVEL_ERR = 2,
    SETDISPLAYMODE_ERR = 3,
    CREATESURFACE_ERR = 4,
    GETATTACHEDSURFACE_ERR = 5,
    CREATEPALETTE_ERR = 6,
    SETPALETTE_ERR = 7,
    LOADIMAGE_ERR = 8,
    SETCOLORKEY_ERR = 9,
    CLIPPER_ERR = 10,
    SETHWND_ERR = 11,
    SETCLIPPER_ERR = 12,
};
// The code's name ("CREATEEX_ERR" ...), empty for other values.
const char* DDErrCodeName(uint32_t code);

// Mode settings.
extern int32_t bDDUseD3D;
extern IDisplayDevice* hDDWnd;
extern int32_t nDDWidth;
extern int32_t nDDHeight;
extern int32_t nDDBpp;
extern int32_t nDDBytesPerPixel;
extern int32_t nDDWindowMode;  // 0 full screen, 1 window
extern int32_t nDDBackBuffers;
extern int32_t bDDVSync;
extern int32_t nDDRefreshRate;
extern int32_t bDDUseRefreshRate;
extern DDSURFACEDATA* lpUserSD;
extern DDSURFACEPARAM* lpUserSDParam;
extern int32_t nUserSD;
extern uint32_t dwColorKey;
extern int32_t bDDInitialized;
extern uint8_t bDDEverStarted;
extern cSoftDirect3D* lpD3D;
extern cSoftDevice3D* lpDevice;
extern cSoftDirectDraw* lpDD;
extern cSoftClipper* lpDDClipper;
extern cSoftPalette* lpDDPalette;
extern RECT rcDDClient;
extern int32_t nDesktopBpp;

extern DTCONDATA* lpDTCon;  // set only in the Direct3D mode
extern DDCONDATA* lpDDCon;  // set only in the DirectDraw modes

extern PIXELFORMATSHIFTS pfSurface;     // pixels of surfaces
extern PIXELFORMATSHIFTS pfBackBuffer;  // the Direct3D back buffer at 16 bits

// Global surfaces.
extern DDSURFACEDATA PrimarySD;      // DirectDraw
extern DDSURFACEDATA BackBuffer;     // all modes
extern DDSURFACEDATA VirBackBuffer;  // Direct3D
extern DDSURFACEDATA WorkSD;         // Direct3D
extern DDSURFACEDATA FadeSD;         // DirectDraw

bool DDInit(int32_t bUseD3D, IDisplayDevice* hWnd, int32_t nWidth, int32_t nHeight, int32_t nBpp, int32_t bVSync,
            int32_t nWindowMode, int32_t nBackBuffers, int32_t nRefreshRate, int32_t bUseRefreshRate,
            DDSURFACEDATA* lpUserSD, DDSURFACEPARAM* lpUserSDParam, int32_t nUserSD);
void DDUnInit();
int32_t DDInitD3D(IDisplayDevice* hWnd, int32_t nWidth, int32_t nHeight, int32_t nBpp, int32_t nBackBuffers);
uint32_t DDInitFullScreen(IDisplayDevice* hWnd, int32_t nWidth, int32_t nHeight, int32_t nBpp, int32_t nBackBuffers);
uint32_t DDInitWindow(IDisplayDevice* hWnd);
bool DDCheckInitError(uint32_t code);
void DDSetRenderStates();

// Fills the parameter table of the user surfaces from the system surface table:
// a plain entry borrows the texture of its source surface (the `lpMirrorSD` that the
// start-up links), a palette-conversion entry gets `GamePalette`.
struct SurfaceParams;
void BuildUserSurfaceParams(const SurfaceParams* params, DDSURFACEDATA* surfaces, DDSURFACEPARAM* out, int32_t count);
