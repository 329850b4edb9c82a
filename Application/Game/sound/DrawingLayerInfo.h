#pragma once
#include <cstdint>
#include <string>

// What the report log and the frame pacer read of the drawing layer. The drawing
// layer installs its implementation when it has started (DDInit) and removes it when
// it ends; while none is installed, no drawing layer runs.

struct DDSURFACEDATA;

// The Direct3D device capability record, members in their declared order.
struct DeviceCaps {
    uint32_t DeviceType = 0;
    uint32_t AdapterOrdinal = 0;
    uint32_t Caps = 0;
    uint32_t Caps2 = 0;
    uint32_t Caps3 = 0;
    uint32_t PresentationIntervals = 0;
    uint32_t CursorCaps = 0;
    uint32_t DevCaps = 0;
    uint32_t PrimitiveMiscCaps = 0;
    uint32_t RasterCaps = 0;
    uint32_t ZCmpCaps = 0;
    uint32_t SrcBlendCaps = 0;
    uint32_t DestBlendCaps = 0;
    uint32_t AlphaCmpCaps = 0;
    uint32_t ShadeCaps = 0;
    uint32_t TextureCaps = 0;
    uint32_t TextureFilterCaps = 0;
    uint32_t CubeTextureFilterCaps = 0;
    uint32_t VolumeTextureFilterCaps = 0;
    uint32_t TextureAddressCaps = 0;
    uint32_t VolumeTextureAddressCaps = 0;
    uint32_t LineCaps = 0;
    uint32_t MaxTextureWidth = 0;
    uint32_t MaxTextureHeight = 0;
    uint32_t MaxVolumeExtent = 0;
    uint32_t MaxTextureRepeat = 0;
    uint32_t MaxTextureAspectRatio = 0;
    uint32_t MaxAnisotropy = 0;
    float MaxVertexW = 0.0f;
    float GuardBandLeft = 0.0f;
    float GuardBandTop = 0.0f;
    float GuardBandRight = 0.0f;
    float GuardBandBottom = 0.0f;
    float ExtentsAdjust = 0.0f;
    uint32_t StencilCaps = 0;
    uint32_t FVFCaps = 0;
    uint32_t TextureOpCaps = 0;
    uint32_t MaxTextureBlendStages = 0;
    uint32_t MaxSimultaneousTextures = 0;
    uint32_t VertexProcessingCaps = 0;
    uint32_t MaxActiveLights = 0;
    uint32_t MaxUserClipPlanes = 0;
    uint32_t MaxVertexBlendMatrices = 0;
    uint32_t MaxVertexBlendMatrixIndex = 0;
    float MaxPointSize = 0.0f;
    uint32_t MaxPrimitiveCount = 0;
    uint32_t MaxVertexIndex = 0;
    uint32_t MaxStreams = 0;
    uint32_t MaxStreamStride = 0;
    uint32_t VertexShaderVersion = 0;
    uint32_t MaxVertexShaderConst = 0;
    uint32_t PixelShaderVersion = 0;
    float PixelShader1xMaxValue = 0.0f;
    uint32_t DevCaps2 = 0;
    float MaxNpatchTessellationLevel = 0.0f;
    uint32_t Reserved5 = 0;
    uint32_t MasterAdapterOrdinal = 0;
    uint32_t AdapterOrdinalInGroup = 0;
    uint32_t NumberOfAdaptersInGroup = 0;
    uint32_t DeclTypes = 0;
    uint32_t NumSimultaneousRTs = 0;
    uint32_t StretchRectFilterCaps = 0;
    uint32_t VS20Caps_Caps = 0;
    uint32_t VS20Caps_DynamicFlowControlDepth = 0;
    uint32_t VS20Caps_NumTemps = 0;
    uint32_t VS20Caps_StaticFlowControlDepth = 0;
    uint32_t PS20Caps_Caps = 0;
    uint32_t PS20Caps_DynamicFlowControlDepth = 0;
    uint32_t PS20Caps_NumTemps = 0;
    uint32_t PS20Caps_StaticFlowControlDepth = 0;
    uint32_t PS20Caps_NumInstructionSlots = 0;
    uint32_t VertexTextureFilterCaps = 0;
    uint32_t MaxVShaderInstructionsExecuted = 0;
    uint32_t MaxPShaderInstructionsExecuted = 0;
    uint32_t MaxVertexShader30InstructionSlots = 0;
    uint32_t MaxPixelShader30InstructionSlots = 0;
};

// Capability bits the report names.
constexpr uint32_t D3DCAPS2_DYNAMICTEXTURES = 0x20000000;
constexpr uint32_t D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD = 0x00000020;
constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x00000002;
constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;

// Resource usages of a format check.
constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x00000001;
constexpr uint32_t D3DUSAGE_DEPTHSTENCIL = 0x00000002;
constexpr uint32_t D3DUSAGE_WRITEONLY = 0x00000008;
constexpr uint32_t D3DUSAGE_SOFTWAREPROCESSING = 0x00000010;
constexpr uint32_t D3DUSAGE_DONOTCLIP = 0x00000020;
constexpr uint32_t D3DUSAGE_POINTS = 0x00000040;
constexpr uint32_t D3DUSAGE_RTPATCHES = 0x00000080;
constexpr uint32_t D3DUSAGE_NPATCHES = 0x00000100;
constexpr uint32_t D3DUSAGE_DYNAMIC = 0x00000200;
constexpr uint32_t D3DUSAGE_AUTOGENMIPMAP = 0x00000400;
constexpr uint32_t D3DUSAGE_DMAP = 0x00004000;

enum class ResourceKind { Surface, Texture };
enum class FormatCheck { Ok, NotAvailable, InvalidCall, OtherError };

class IDrawingLayerInfo {
public:
    virtual ~IDrawingLayerInfo() = default;

    virtual int32_t WindowMode() const = 0;  // nDDWindowMode: 0 full screen, 1 window
    virtual int32_t Bpp() const = 0;         // nDDBpp

    // The DirectDraw object (lpDD).
    virtual bool HasDirectDraw() const = 0;
    // Video memory in bytes; false when it cannot be read.
    virtual bool GetAvailableVidMem(uint32_t& total, uint32_t& free) const = 0;
    virtual bool GetMonitorFrequency(uint32_t& hertz) const = 0;

    // The Direct3D context (lpDTCon) and its device.
    virtual bool HasDirect3DContext() const = 0;
    virtual bool HasDirect3DDevice() const = 0;
    virtual uint32_t GetAvailableTextureMem() const = 0;
    // False when the adapter does not exist.
    virtual bool GetAdapterIdentifier(int adapter, std::string& driver, uint64_t& driverVersion) const = 0;
    virtual bool GetDeviceCaps(int adapter, DeviceCaps& caps) const = 0;
    // Whether the display format can be made as `kind` with `usage` on the adapter.
    virtual FormatCheck CheckDeviceFormat(int adapter, uint32_t usage, ResourceKind kind) const = 0;

    // Draws text (lines split at '\n') with the 8 x 16 dot cells of `sheet` on the back buffer.
    virtual void DrawSheetText(DDSURFACEDATA* sheet, int x, int y, const std::string& text) = 0;
};

// Not owned; null when no drawing layer runs.
void SetDrawingLayerInfo(IDrawingLayerInfo* info);
IDrawingLayerInfo* DrawingLayerInfo();
