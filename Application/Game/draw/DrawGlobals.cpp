/*
 * Gives storage to the drawing layer's shared state: mode settings, device and context pointers,
 * pixel layouts, global surfaces and two palettes, starting from null pointers and zero settings.
 */
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"

// The drawing layer's plain globals.

int32_t bDDUseD3D = 0;
IDisplayDevice* hDDWnd = nullptr;
int32_t nDDWidth = 0;
int32_t nDDHeight = 0;
int32_t nDDBpp = 0;
int32_t nDDBytesPerPixel = 0;
int32_t nDDWindowMode = 0;
int32_t nDDBackBuffers = 0;
int32_t bDDVSync = 0;
int32_t nDDRefreshRate = 0;
int32_t bDDUseRefreshRate = 0;
DDSURFACEDATA* lpUserSD = nullptr;
DDSURFACEPARAM* lpUserSDParam = nullptr;
int32_t nUserSD = 0;
uint32_t dwColorKey = 0;
int32_t bDDInitialized = 0;
uint8_t bDDEverStarted = 0;
cSoftDirect3D* lpD3D = nullptr;
cSoftDevice3D* lpDevice = nullptr;
cSoftDirectDraw* lpDD = nullptr;
cSoftClipper* lpDDClipper = nullptr;
cSoftPalette* lpDDPalette = nullptr;
RECT rcDDClient;
int32_t nDesktopBpp = 0;

// Both start null, and a null lpDTCon already reads as the DirectDraw mode, so that test alone
// doesn't prove lpDDCon is set.
DTCONDATA* lpDTCon = nullptr;
DDCONDATA* lpDDCon = nullptr;

PIXELFORMATSHIFTS pfSurface;
PIXELFORMATSHIFTS pfBackBuffer;

DDSURFACEDATA PrimarySD;
DDSURFACEDATA BackBuffer;
DDSURFACEDATA VirBackBuffer;
DDSURFACEDATA WorkSD;
DDSURFACEDATA FadeSD;

PALETTEENTRY GamePalette[256];
PALETTEENTRY DDPaletteEntries[256];
