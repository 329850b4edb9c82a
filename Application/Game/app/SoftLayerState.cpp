/*
 * Answers questions about the software drawing layer by reading its globals at the moment of the
 * call, so no result here is cached. Pointers are reduced to flags.
 */
#include "app/SoftLayerState.h"

#include "draw/Blit.h"
#include "draw/DisplayDevice.h"
#include "draw/DrawContext.h"

int32_t SoftLayerWindowMode() { return nDDWindowMode; }
int32_t SoftLayerBpp() { return nDDBpp; }
bool SoftLayerHasDirectDraw() { return lpDD != nullptr; }
bool SoftLayerHasDirect3D() { return lpD3D != nullptr; }
bool SoftLayerHasDirect3DContext() { return lpDTCon != nullptr; }
bool SoftLayerHasDevice() { return lpDevice != nullptr; }

// On false, caps keeps its earlier contents, because the fields are written only after the query
// succeeds.
bool SoftLayerGetCaps(int adapter, SoftLayerCaps& caps)
{
    D3DCAPS9 soft;
    if (!lpD3D || adapter < 0 || lpD3D->GetDeviceCaps(static_cast<uint32_t>(adapter), 0, &soft) != D3D_OK)
        return false;
    caps.deviceType = soft.DeviceType;
    caps.caps2 = soft.Caps2;
    caps.caps3 = soft.Caps3;
    caps.textureCaps = soft.TextureCaps;
    caps.maxTextureWidth = soft.MaxTextureWidth;
    caps.maxTextureHeight = soft.MaxTextureHeight;
    return true;
}

void SoftLayerDrawSheetText(DDSURFACEDATA* sheet, int x, int y, const char* text)
{
    DDDrawSheetText(&BackBuffer, x, y, 8, 16, sheet, text);
}

int32_t SoftLayerRefreshRate() { return hDDWnd ? hDDWnd->RefreshRate() : 0; }

// The stored rate counts only while bDDUseRefreshRate is set; otherwise the answer is 0.
int32_t SoftLayerAskedRefreshRate() { return bDDUseRefreshRate ? nDDRefreshRate : 0; }
