#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/WinMessages.h"

// Software stand-ins for the device objects of the two drawing modes: pixel images
// that serve as textures, render targets and DirectDraw surfaces, vertex and index
// buffers, a rasterising device for the Direct3D mode, and the DirectDraw object with
// its palette and clipper. The numeric constants are the values the drawing code
// passes around, so that the drawing functions read like the device calls they make.

class IDisplayDevice;

using HRESULT = int32_t;
constexpr HRESULT D3D_OK = 0;
constexpr HRESULT DD_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT DDERR_SURFACELOST = static_cast<HRESULT>(0x887601C2u);
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT DDERR_INVALIDPARAMS = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT DDERR_SURFACEBUSY = static_cast<HRESULT>(0x887601AEu);
inline bool FAILED(HRESULT hr) { return hr < 0; }
inline bool SUCCEEDED(HRESULT hr) { return hr >= 0; }

// Pixel formats (D3DFORMAT values).
using D3DFORMAT = uint32_t;
constexpr D3DFORMAT D3DFMT_UNKNOWN = 0;
constexpr D3DFORMAT D3DFMT_R8G8B8 = 20;
constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
constexpr D3DFORMAT D3DFMT_R5G6B5 = 23;
constexpr D3DFORMAT D3DFMT_X1R5G5B5 = 24;
constexpr D3DFORMAT D3DFMT_A1R5G5B5 = 25;
constexpr D3DFORMAT D3DFMT_P8 = 41;
constexpr D3DFORMAT D3DFMT_D16 = 80;
constexpr D3DFORMAT D3DFMT_INDEX16 = 101;
int32_t FormatBits(D3DFORMAT format);  // 8, 16, 24, 32; 0 unknown

using D3DPOOL = uint32_t;
constexpr D3DPOOL D3DPOOL_DEFAULT = 0;
constexpr D3DPOOL D3DPOOL_MANAGED = 1;
constexpr D3DPOOL D3DPOOL_SYSTEMMEM = 2;

constexpr uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr uint32_t D3DUSAGE_WRITEONLY = 0x8;
constexpr uint32_t D3DUSAGE_DYNAMIC = 0x200;

constexpr uint32_t D3DFVF_XYZRHW = 0x004;
constexpr uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr uint32_t D3DFVF_TEX1 = 0x100;
constexpr uint32_t kQuadFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

constexpr uint32_t D3DPT_TRIANGLESTRIP = 5;
constexpr uint32_t D3DCLEAR_TARGET = 0x1;

// Render states.
constexpr uint32_t D3DRS_ZENABLE = 7;
constexpr uint32_t D3DRS_SRCBLEND = 19;
constexpr uint32_t D3DRS_DESTBLEND = 20;
constexpr uint32_t D3DRS_CULLMODE = 22;
constexpr uint32_t D3DRS_ALPHABLENDENABLE = 27;
constexpr uint32_t D3DRS_TEXTUREFACTOR = 60;
constexpr uint32_t D3DRS_COLORVERTEX = 141;
constexpr uint32_t D3DRS_DIFFUSEMATERIALSOURCE = 145;
constexpr uint32_t kRenderStateCount = 256;

constexpr uint32_t D3DCULL_NONE = 1;
constexpr uint32_t D3DMCS_COLOR1 = 1;
constexpr uint32_t D3DBLEND_ZERO = 1;
constexpr uint32_t D3DBLEND_ONE = 2;
constexpr uint32_t D3DBLEND_SRCCOLOR = 3;
constexpr uint32_t D3DBLEND_INVSRCCOLOR = 4;
constexpr uint32_t D3DBLEND_SRCALPHA = 5;
constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
constexpr uint32_t D3DBLEND_DESTALPHA = 7;
constexpr uint32_t D3DBLEND_INVDESTALPHA = 8;
constexpr uint32_t D3DBLEND_DESTCOLOR = 9;
constexpr uint32_t D3DBLEND_INVDESTCOLOR = 10;

// Texture stage states and their values.
constexpr uint32_t D3DTSS_COLOROP = 1;
constexpr uint32_t D3DTSS_COLORARG1 = 2;
constexpr uint32_t D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4;
constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
constexpr uint32_t kTextureStageStateCount = 8;
constexpr uint32_t D3DTOP_DISABLE = 1;
constexpr uint32_t D3DTOP_SELECTARG1 = 2;
constexpr uint32_t D3DTOP_SELECTARG2 = 3;
constexpr uint32_t D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTOP_MODULATE2X = 5;
constexpr uint32_t D3DTOP_MODULATE4X = 6;
constexpr uint32_t D3DTOP_ADD = 7;
constexpr uint32_t D3DTOP_ADDSIGNED = 8;
constexpr uint32_t D3DTOP_ADDSIGNED2X = 9;
constexpr uint32_t D3DTOP_SUBTRACT = 10;
constexpr uint32_t D3DTOP_ADDSMOOTH = 11;
constexpr uint32_t D3DTOP_BLENDDIFFUSEALPHA = 12;
constexpr uint32_t D3DTOP_BLENDTEXTUREALPHA = 13;
constexpr uint32_t D3DTOP_BLENDFACTORALPHA = 14;
constexpr uint32_t D3DTA_DIFFUSE = 0;
constexpr uint32_t D3DTA_CURRENT = 1;
constexpr uint32_t D3DTA_TEXTURE = 2;
constexpr uint32_t D3DTA_TFACTOR = 3;

// Sampler states (the device samples by nearest texel and wraps).
constexpr uint32_t D3DSAMP_ADDRESSU = 1;
constexpr uint32_t D3DSAMP_ADDRESSV = 2;
constexpr uint32_t D3DSAMP_MAGFILTER = 5;
constexpr uint32_t D3DSAMP_MINFILTER = 6;
constexpr uint32_t D3DTADDRESS_WRAP = 1;
constexpr uint32_t D3DTEXF_POINT = 1;

constexpr uint32_t D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr uint32_t D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr uint32_t D3DSWAPEFFECT_DISCARD = 1;
constexpr uint32_t D3DSWAPEFFECT_COPY = 3;
constexpr uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 1;
constexpr uint32_t D3DCAPS2_DYNAMICTEXTURES = 0x20000000u;
constexpr uint32_t D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD = 0x20;
constexpr uint32_t D3DPTEXTURECAPS_POW2 = 0x2;
constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x20;
constexpr uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr uint32_t D3DDEVTYPE_HAL = 1;
constexpr uint32_t D3DBACKBUFFER_TYPE_MONO = 0;
constexpr int32_t D3D_SDK_VERSION = 32;

// DirectDraw flags.
constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_FLIP = 0x10;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;
constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_ALLOWREBOOT = 0x2;
constexpr uint32_t DDSCL_NORMAL = 0x8;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;
constexpr uint32_t DDBLTFAST_NOCOLORKEY = 0x0;
constexpr uint32_t DDBLTFAST_SRCCOLORKEY = 0x1;
constexpr uint32_t DDBLTFAST_WAIT = 0x10;
constexpr uint32_t DDBLT_COLORFILL = 0x400;
constexpr uint32_t DDBLT_KEYSRC = 0x8000;
constexpr uint32_t DDBLT_WAIT = 0x1000000;
constexpr uint32_t DDCKEY_SRCBLT = 0x8;
constexpr uint32_t DDLOCK_WAIT = 0x1;
constexpr uint32_t DDPCAPS_8BIT = 0x4;
constexpr uint32_t DDPCAPS_ALLOW256 = 0x400;
constexpr uint8_t PC_RESERVED = 0x1;
constexpr uint8_t PC_EXPLICIT = 0x2;

// A palette entry: red, green, blue, flags.
struct PALETTEENTRY {
    uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};

// Colour triple in the order blue, green, red.
struct RGBTRIPLE {
    uint8_t rgbtBlue = 0, rgbtGreen = 0, rgbtRed = 0;
};

// One vertex of a quad: position with rhw, diffuse colour, one texture coordinate.
struct DDVERTEX {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(DDVERTEX) == 28);
constexpr uint32_t kQuadBytes = 4 * sizeof(DDVERTEX);  // 112

// Pixels of one picture, in one of the formats above, rows top-down. It stands for a
// texture with its one level, a render target, an off-screen plain surface, the
// device's back buffer and a DirectDraw surface. Reference counted like the objects
// it replaces; Release deletes it at zero.
class cSoftImage {
public:
    // With `hugePages`, large pixels take a mapping of their own in whole huge pages.
    cSoftImage(int32_t width, int32_t height, D3DFORMAT format, bool hugePages = false);
    cSoftImage(const cSoftImage&) = delete;
    cSoftImage& operator=(const cSoftImage&) = delete;

    int32_t AddRef() { return ++m_nRef; }
    int32_t Release();

    int32_t Width() const { return m_nWidth; }
    int32_t Height() const { return m_nHeight; }
    D3DFORMAT Format() const { return m_Format; }
    int32_t Bits() const { return m_nBits; }
    int32_t BytesPerPixel() const { return m_nBits / 8; }
    int32_t Pitch() const { return m_nPitch; }  // bytes
    // The writable accessors count as a change of the pixels (see Stamp).
    uint8_t* Data()
    {
        m_bChanged = true;
        m_bZero = false;
        return m_pData.get();
    }
    const uint8_t* Data() const { return m_pData.get(); }
    uint8_t* Row(int32_t y)
    {
        m_bChanged = true;
        m_bZero = false;
        return m_pData.get() + static_cast<size_t>(y) * static_cast<size_t>(m_nPitch);
    }
    const uint8_t* Row(int32_t y) const
    {
        return m_pData.get() + static_cast<size_t>(y) * static_cast<size_t>(m_nPitch);
    }
    // Takes `block` (from malloc, Pitch() x Height() bytes, every byte set) as its pixels.
    void TakePixels(void* block);
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_nWidth && y < m_nHeight; }

    // Raw pixel value at (x, y) of the image's depth; no range check.
    uint32_t GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t value);
    // The pixel as 0xAARRGGBB (formats without alpha read as opaque; 8 bits: palette
    // index in the low byte unless a palette is given).
    uint32_t GetARGB(int32_t x, int32_t y, const PALETTEENTRY* palette = nullptr) const;
    // Writes an 0xAARRGGBB colour converted to the image's format (8 bits: the low byte).
    void SetARGB(int32_t x, int32_t y, uint32_t argb) { SetPixel(x, y, PixelOf(argb)); }
    // An 0xAARRGGBB colour as a raw pixel value of the image's format.
    uint32_t PixelOf(uint32_t argb) const;
    void FillRect(const RECT& rect, uint32_t value);  // raw pixel value, rect clipped to the image

    // A number no other image has had, that changes once the pixels may have changed
    // (a writable access, a lock, a restore or a flip since it was last taken): an
    // equal stamp means the same pixels. Taken on the thread that draws.
    uint64_t Stamp() const;

    // Lock state (a second lock fails, as the devices refuse it).
    bool Lock();
    void Unlock();
    bool IsLocked() const { return m_bLocked; }

    // Creation values kept for the devices.
    D3DPOOL m_Pool = D3DPOOL_DEFAULT;
    uint32_t m_dwUsage = 0;
    uint32_t m_dwCaps = 0;  // DirectDraw caps

    // DirectDraw surface state: the source colour key and the lost flag.
    bool m_bHasColorKey = false;
    uint32_t m_dwColorKey = 0;
    bool m_bLost = false;
    class cSoftPalette* m_pPalette = nullptr;  // set by SetPalette (primary surface)
    std::vector<cSoftImage*> m_vAttached;      // flip chain of a primary surface

    HRESULT IsLost() const { return m_bLost ? DDERR_SURFACELOST : DD_OK; }
    // Counts the image in the video memory in use (and, in the device pool, among the
    // resources a device reset waits for) until it is deleted.
    void CountVideoMemory(bool devicePool);
    HRESULT Restore();  // contents are lost: cleared to 0
    // Swaps its pixels with the first attached back buffer (the flip chain turns).
    HRESULT Flip();

private:
    ~cSoftImage();
    int32_t m_nRef = 1;
    int32_t m_nWidth;
    int32_t m_nHeight;
    D3DFORMAT m_Format;
    int32_t m_nBits;
    int32_t m_nPitch;
    struct FreeBytes {
        size_t mapped;  // the bytes of a huge-page mapping; 0: from malloc
        void operator()(uint8_t* bytes) const;
    };
    // Zeroed when made, so pages never drawn on cost nothing.
    std::unique_ptr<uint8_t, FreeBytes> m_pData;
    bool m_bZero = true;  // no byte written since the pixels were made or cleared
    bool m_bLocked = false;
    mutable bool m_bChanged = false;
    mutable uint64_t m_nStamp;
    bool m_bCountsVideo = false;
    bool m_bDevicePool = false;
};

// Converts between 0xAARRGGBB and a pixel of a 16-bit format (5-bit components widened
// by repeating their high bits).
uint32_t ARGBToPixel16(uint32_t argb, D3DFORMAT format);
uint32_t Pixel16ToARGB(uint32_t pixel, D3DFORMAT format);

// Bytes of a vertex or index buffer, locked for writing.
class cSoftBuffer {
public:
    explicit cSoftBuffer(uint32_t bytes) : m_vData(bytes) {}
    cSoftBuffer(const cSoftBuffer&) = delete;
    cSoftBuffer& operator=(const cSoftBuffer&) = delete;
    int32_t AddRef() { return ++m_nRef; }
    int32_t Release();
    uint32_t Size() const { return static_cast<uint32_t>(m_vData.size()); }
    // Lock(offset, size, &pointer): a size of 0 locks to the end.
    HRESULT Lock(uint32_t offset, uint32_t size, void** data);
    HRESULT Unlock();
    const uint8_t* Data() const { return m_vData.data(); }

protected:
    virtual ~cSoftBuffer() = default;

private:
    int32_t m_nRef = 1;
    std::vector<uint8_t> m_vData;
    bool m_bLocked = false;
};

class cSoftVertexBuffer : public cSoftBuffer {
public:
    using cSoftBuffer::cSoftBuffer;
};

class cSoftIndexBuffer : public cSoftBuffer {
public:
    using cSoftBuffer::cSoftBuffer;
    uint16_t Index(uint32_t i) const;  // 0 past the end
};

struct D3DPRESENT_PARAMETERS {
    uint32_t BackBufferWidth = 0;
    uint32_t BackBufferHeight = 0;
    D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
    uint32_t BackBufferCount = 0;
    uint32_t MultiSampleType = 0;
    uint32_t MultiSampleQuality = 0;
    uint32_t SwapEffect = 0;
    IDisplayDevice* hDeviceWindow = nullptr;
    int32_t Windowed = 0;
    int32_t EnableAutoDepthStencil = 0;
    D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    uint32_t Flags = 0;
    uint32_t FullScreen_RefreshRateInHz = 0;
    uint32_t PresentationInterval = 0;
};

struct D3DCAPS9 {
    uint32_t DeviceType = 0;
    uint32_t Caps2 = 0;
    uint32_t Caps3 = 0;
    uint32_t TextureCaps = 0;
    uint32_t MaxTextureWidth = 0;
    uint32_t MaxTextureHeight = 0;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    uint32_t Usage = 0;
    D3DPOOL Pool = D3DPOOL_DEFAULT;
    uint32_t Width = 0;
    uint32_t Height = 0;
};

struct D3DLOCKED_RECT {
    int32_t Pitch = 0;
    void* pBits = nullptr;
};

// The Direct3D device: it keeps the fixed-function states the drawing code sets and
// rasterises textured triangle strips into the render target with nearest-texel
// sampling, the texture stage operations and alpha blending.
class cSoftDevice3D {
public:
    cSoftDevice3D(IDisplayDevice* window, const D3DPRESENT_PARAMETERS& params);
    cSoftDevice3D(const cSoftDevice3D&) = delete;
    cSoftDevice3D& operator=(const cSoftDevice3D&) = delete;
    int32_t AddRef() { return ++m_nRef; }
    int32_t Release();

    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, D3DFORMAT format,
                          D3DPOOL pool, cSoftImage** texture);
    HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        cSoftImage** surface);
    HRESULT CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, D3DPOOL pool, cSoftVertexBuffer** vb);
    HRESULT CreateIndexBuffer(uint32_t bytes, uint32_t usage, D3DFORMAT format, D3DPOOL pool, cSoftIndexBuffer** ib);
    // Level 0 of a texture (the texture itself, with one more reference).
    HRESULT GetSurfaceLevel(cSoftImage* texture, uint32_t level, cSoftImage** surface);
    HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, cSoftImage** surface);
    HRESULT GetRenderTargetData(cSoftImage* target, cSoftImage* system);
    HRESULT UpdateSurface(cSoftImage* source, const RECT* sourceRect, cSoftImage* dest, const void* destPoint);

    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT SetRenderTarget(uint32_t index, cSoftImage* surface);
    cSoftImage* GetRenderTarget() const { return m_pRenderTarget; }
    cSoftImage* GetTexture(uint32_t stage) const { return stage < 2 ? m_pTexture[stage] : nullptr; }
    HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, uint32_t argb, float z, uint32_t stencil);
    HRESULT SetRenderState(uint32_t state, uint32_t value);
    uint32_t GetRenderState(uint32_t state) const;
    HRESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    uint32_t GetTextureStageState(uint32_t stage, uint32_t type) const;
    HRESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    HRESULT SetTexture(uint32_t stage, cSoftImage* texture);
    HRESULT SetStreamSource(uint32_t stream, cSoftVertexBuffer* vb, uint32_t offset, uint32_t stride);
    HRESULT SetIndices(cSoftIndexBuffer* ib);
    HRESULT SetFVF(uint32_t fvf);
    HRESULT DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitives);
    HRESULT DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                                 uint32_t startIndex, uint32_t primitives);
    // Draws vertices from memory (the same pipeline as DrawPrimitive).
    HRESULT DrawPrimitiveUP(uint32_t type, uint32_t primitives, const DDVERTEX* vertices);

    // Shows the back buffer on the window; D3DERR_DEVICELOST while the display is lost.
    HRESULT Present();
    HRESULT TestCooperativeLevel() const;
    HRESULT Reset(D3DPRESENT_PARAMETERS& params);
    bool IsInScene() const { return m_bInScene; }
    uint32_t PresentCount() const { return m_nPresents; }

private:
    ~cSoftDevice3D();
    void DrawTriangle(const DDVERTEX& a, const DDVERTEX& b, const DDVERTEX& c);
    bool DrawAlignedQuad(const DDVERTEX* quad);  // false: not an axis-aligned quad of one colour
    // The aligned quad by rows, with texel positions and shading worked out once per
    // quad; false when the stage states mix texel channels (then the caller shades).
    // texelX, texelY: the texel column of each pixel column and row of each pixel row;
    // contiguous: the columns one texel apart, left to right.
    bool DrawAlignedSpans(int32_t x0, int32_t x1, int32_t y0, int32_t y1, const int32_t* texelX,
                          const int32_t* texelY, bool contiguous, uint32_t diffuse);
    // Texel indices along one side of an aligned quad (axis 0 across, 1 down): for the
    // pixel centres first .. first + count - 1 between the edges nearEdge and farEdge,
    // the texture coordinate running from tNear to tFar over size texels.
    struct SideTexels {
        double offset = 0, extent = 0, tNear = 0, tFar = 0;
        int32_t count = -1, size = 0;
        bool contiguous = false;  // one texel apart, ascending
        std::vector<int32_t> index;
    };
    const SideTexels& TexelsAlong(int axis, double nearEdge, double farEdge, double tNear, double tFar,
                                  int32_t first, int32_t count, int32_t size);
    uint32_t ShadePixel(uint32_t diffuse, float u, float v) const;
    uint32_t ShadeTexel(uint32_t diffuse, uint32_t texel) const;
    void WriteBlended(int32_t x, int32_t y, uint32_t argb);

    int32_t m_nRef = 1;
    IDisplayDevice* m_pWindow;
    D3DPRESENT_PARAMETERS m_Params;
    cSoftImage* m_pBackBuffer = nullptr;
    cSoftImage* m_pRenderTarget = nullptr;
    cSoftImage* m_pTexture[2] = {nullptr, nullptr};
    cSoftVertexBuffer* m_pStream = nullptr;
    uint32_t m_nStreamOffset = 0;
    uint32_t m_nStride = 0;
    cSoftIndexBuffer* m_pIndices = nullptr;
    uint32_t m_dwFVF = 0;
    bool m_bInScene = false;
    uint32_t m_nPresents = 0;
    uint64_t m_nShownStamp = 0;  // the back buffer's stamp when it was last shown; 0 none
    bool m_bLost = false;
    uint32_t m_RenderState[kRenderStateCount] = {};
    uint32_t m_StageState[2][kTextureStageStateCount] = {};
    std::vector<uint32_t> m_vPresentFrame;
    // Shading of one texel channel by channel value, for the stage states it was made for.
    struct ShadeTable {
        bool valid = false;
        uint32_t diffuse = 0, factor = 0;
        uint32_t stage[kTextureStageStateCount] = {};
        uint8_t channel[4][256] = {};  // blue, green, red, alpha
        bool identity = false;         // every channel shades to itself
        bool colourIdentity = false;   // red, green and blue shade to themselves
        bool constant = false;         // every texel shades to one colour
    } m_ShadeTable;
    // Sides met again (the same sprite cell drawn at another whole-pixel place) come
    // from here; others are worked out in the scratch of their axis.
    static constexpr size_t kSideSlots = 16;
    SideTexels m_SideCache[2][kSideSlots];
    SideTexels m_SideScratch[2];
};

// Row and span drawing of the devices (on by default); off, every pixel takes the
// general per-pixel route. The results are the same either way.
void SetSoftFastPaths(bool on);
bool SoftFastPaths();
// The processor has the eight-pixel (AVX2) instructions.
bool SoftHasEights();

// The Direct3D object: device capabilities and device creation.
class cSoftDirect3D {
public:
    int32_t AddRef() { return ++m_nRef; }
    int32_t Release();
    HRESULT GetDeviceCaps(uint32_t adapter, uint32_t type, D3DCAPS9* caps) const;
    HRESULT CreateDevice(uint32_t adapter, uint32_t type, IDisplayDevice* focus, uint32_t behaviour,
                         D3DPRESENT_PARAMETERS* params, cSoftDevice3D** device);

private:
    ~cSoftDirect3D() = default;
    int32_t m_nRef = 1;
};
// The capabilities every software device reports (tests change them).
D3DCAPS9& SoftDeviceCaps();
// Video memory: textures in the device and managed pools and DirectDraw video surfaces
// count against the limit (0: no limit); creation beyond it fails as out of video memory.
void SetSoftVideoMemoryLimit(uint64_t bytes);
uint64_t SoftVideoMemoryInUse();
// Live device-pool textures (a device reset fails while any exists).
int32_t SoftDevicePoolCount();

// Null when the display device offers no Direct3D.
cSoftDirect3D* Direct3DCreate9(IDisplayDevice* display, int32_t sdkVersion);

// Description of a DirectDraw surface for creation and locking.
struct DDSURFACEDESC2 {
    uint32_t dwSize = 0;
    uint32_t dwFlags = 0;
    uint32_t dwHeight = 0;
    uint32_t dwWidth = 0;
    int32_t lPitch = 0;
    uint32_t dwBackBufferCount = 0;
    void* lpSurface = nullptr;
    uint32_t dwCaps = 0;
    int32_t nBitCount = 0;  // the pixel depth (filled by Lock and GetPixelFormat)
    uint32_t dwRBitMask = 0, dwGBitMask = 0, dwBBitMask = 0;
};

class cSoftPalette {
public:
    int32_t AddRef() { return ++m_nRef; }
    int32_t Release();
    HRESULT SetEntries(uint32_t flags, uint32_t start, uint32_t count, const PALETTEENTRY* entries);
    HRESULT GetEntries(uint32_t flags, uint32_t start, uint32_t count, PALETTEENTRY* entries) const;
    const PALETTEENTRY* Entries() const { return m_Entries; }

private:
    friend class cSoftDirectDraw;
    ~cSoftPalette() = default;
    int32_t m_nRef = 1;
    PALETTEENTRY m_Entries[256] = {};
};

class cSoftClipper {
public:
    int32_t AddRef() { return ++m_nRef; }
    int32_t Release();
    HRESULT SetHWnd(uint32_t flags, IDisplayDevice* window);
    IDisplayDevice* Window() const { return m_pWindow; }

private:
    ~cSoftClipper() = default;
    int32_t m_nRef = 1;
    IDisplayDevice* m_pWindow = nullptr;
};

// The DirectDraw object: display mode, surfaces of the display's depth, palettes.
class cSoftDirectDraw {
public:
    explicit cSoftDirectDraw(IDisplayDevice* display);
    int32_t AddRef() { return ++m_nRef; }
    int32_t Release();  // the count left
    HRESULT SetCooperativeLevel(IDisplayDevice* window, uint32_t flags);
    HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp, uint32_t refresh, uint32_t flags);
    HRESULT RestoreDisplayMode();
    HRESULT CreateSurface(DDSURFACEDESC2* desc, cSoftImage** surface);
    HRESULT GetAttachedSurface(cSoftImage* primary, uint32_t caps, cSoftImage** surface);
    HRESULT CreatePalette(uint32_t flags, const PALETTEENTRY* entries, cSoftPalette** palette);
    HRESULT CreateClipper(uint32_t flags, cSoftClipper** clipper);
    // The primary's pixel format: depth and component masks.
    HRESULT GetPixelFormat(DDSURFACEDESC2* desc) const;
    int32_t DisplayBits() const { return m_nBpp; }
    IDisplayDevice* Display() const { return m_pDisplay; }
    // Shows the primary surface on the display (8 bits through its palette).
    HRESULT PresentPrimary(cSoftImage* primary);

private:
    ~cSoftDirectDraw() = default;
    int32_t m_nRef = 1;
    IDisplayDevice* m_pDisplay;
    uint32_t m_dwCoopFlags = 0;
    int32_t m_nBpp = 32;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    std::vector<uint32_t> m_vFrame;
};
cSoftDirectDraw* DirectDrawCreateEx(IDisplayDevice* display);
// The pixel format DirectDraw uses at a depth (8 palette, 16 5-6-5, 24, 32 X8R8G8B8).
D3DFORMAT DirectDrawFormat(int32_t bpp);

// Surface operations of DirectDraw on images.
HRESULT DDSetColorKey(cSoftImage* surface, uint32_t flags, uint32_t low, uint32_t high);
HRESULT DDSetPalette(cSoftImage* surface, cSoftPalette* palette);
HRESULT DDSetClipper(cSoftImage* surface, cSoftClipper* clipper);
// BltFast(x, y, source, source rect, flags): an unscaled copy, keyed with
// DDBLTFAST_SRCCOLORKEY; the rectangle must lie inside both surfaces.
HRESULT DDSurfaceBltFast(cSoftImage* dest, int32_t x, int32_t y, cSoftImage* source, const RECT* sourceRect,
                         uint32_t flags);
// Blt(dest rect, source, source rect, flags, fill): a scaled copy (nearest pixel), or a
// colour fill of the raw value with DDBLT_COLORFILL. Rectangles must lie inside.
HRESULT DDSurfaceBlt(cSoftImage* dest, const RECT* destRect, cSoftImage* source, const RECT* sourceRect,
                     uint32_t flags, uint32_t fillValue);
HRESULT DDSurfaceLock(cSoftImage* surface, DDSURFACEDESC2* desc, uint32_t flags);
HRESULT DDSurfaceUnlock(cSoftImage* surface);
