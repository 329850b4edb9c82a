#pragma once
#include <cstdint>

struct DDSURFACEDATA;

// The software drawing layer's state in plain types (its device header and the report's
// interface name the same Direct3D constants, so they meet only through these).
struct SoftLayerCaps {
    uint32_t deviceType = 0;
    uint32_t caps2 = 0;
    uint32_t caps3 = 0;
    uint32_t textureCaps = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
};
int32_t SoftLayerWindowMode();
int32_t SoftLayerBpp();
bool SoftLayerHasDirectDraw();
bool SoftLayerHasDirect3D();        // the Direct3D object
bool SoftLayerHasDirect3DContext();
bool SoftLayerHasDevice();
bool SoftLayerGetCaps(int adapter, SoftLayerCaps& caps);
void SoftLayerDrawSheetText(DDSURFACEDATA* sheet, int x, int y, const char* text);
int32_t SoftLayerRefreshRate();     // 0: unknown
int32_t SoftLayerAskedRefreshRate();  // the rate DDInit asked the display for; 0: none
