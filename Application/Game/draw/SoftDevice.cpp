/*
 * Carries out Direct3D 9 and DirectDraw calls in software, on images in ordinary memory. A draw
 * call fetches vertices and goes through aligned quads and spans, or through triangles, to the
 * render target; Present then hands the back buffer to the window. On the DirectDraw side
 * cSoftDirectDraw makes surfaces, the DDSurface functions blit and lock them, and PresentPrimary
 * shows the primary. Objects are reference counted, and both sides share the video memory count
 * and its limit. SetSoftFastPaths chooses between quick row routines and plain pixel loops.
 */
#include "draw/SoftDevice.h"
#include "draw/DisplayDevice.h"
#include "framework/MemoryHint.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>


#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes of video memory in use by device-pool images, and the limit (0: none).
uint64_t g_nVideoBytes = 0;
uint64_t g_nVideoLimit = 0;
// cSoftDevice3D::Reset refuses to go on while this is above zero.
int32_t g_nDevicePoolCount = 0;
bool g_bFastPaths = true;
// Starts at 1, which leaves 0 free to mean that nothing has been shown yet.
std::atomic<uint64_t> g_nNextImageStamp{1};

// Relaxed order is enough: the numbers have to differ, but they order no other memory.
uint64_t NextImageStamp() { return g_nNextImageStamp.fetch_add(1, std::memory_order_relaxed); }

D3DCAPS9 MakeDefaultCaps()
{
    D3DCAPS9 caps;
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps.Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
    caps.TextureCaps = 0;
    caps.MaxTextureWidth = 4096;
    caps.MaxTextureHeight = 4096;
    return caps;
}

// Repeats the high bits in the low ones, so full intensity stays full: 31 gives 248 | 7 = 255, 16
// gives 128 | 4 = 132 and 0 stays 0.
uint32_t Expand5(uint32_t c) { return (c << 3) | (c >> 2); }
// Six bits to eight in the same way: 63 gives 252 | 3 = 255 and 32 gives 128 | 2 = 130.
uint32_t Expand6(uint32_t c) { return (c << 2) | (c >> 4); }

// Worked out in 64 bits, since the product can exceed 32. The reservation and the return in
// cSoftImage::Release both use this formula and have to keep agreeing.
uint64_t ImageBytes(uint32_t width, uint32_t height, D3DFORMAT format)
{
    return static_cast<uint64_t>(width) * height * static_cast<uint64_t>(std::max(FormatBits(format), 8) / 8);
}

// Counts the bytes before the image exists; a refusal leaves the count unchanged. With 90 bytes in
// use and a limit of 100, a request for 10 passes and one for 11 does not.
bool ReserveVideoMemory(uint64_t bytes)
{
    if (g_nVideoLimit != 0 && g_nVideoBytes + bytes > g_nVideoLimit)
        return false;
    g_nVideoBytes += bytes;
    return true;
}

// The pixels of `image` as a display takes them, with their pitch in pixels: the rows of
// a 32-bit RGB image as they lie (a display ignores the top byte), those of any other
// format converted into `frame`.
const uint32_t* ShownPixels(const cSoftImage& image, const PALETTEENTRY* palette, std::vector<uint32_t>& frame,
                            int32_t& pitch)
{
    // The pointer given back lies in the image itself here, so it is good as long as the image
    // keeps its block. The pitch must be a multiple of 4 to be told in pixels.
    if (image.Bits() == 32 && image.Pitch() % 4 == 0 &&
        (image.Format() == D3DFMT_X8R8G8B8 || image.Format() == D3DFMT_A8R8G8B8)) {
        pitch = image.Pitch() / 4;
        return reinterpret_cast<const uint32_t*>(image.Row(0));
    }
    const int32_t width = image.Width();
    // The caller owns this buffer and passes it in again for the next picture, so its memory is
    // reused.
    frame.resize(static_cast<size_t>(width) * static_cast<size_t>(image.Height()));
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < width; ++x)
            frame[static_cast<size_t>(y) * width + x] = image.GetARGB(x, y, palette) & 0xFFFFFFu;
    pitch = width;
    return frame.data();
}

}  // namespace

// Handed out by reference, so a change made by a caller holds for the whole program, including the
// size limits CreateTexture checks.
D3DCAPS9& SoftDeviceCaps()
{
    static D3DCAPS9 caps = MakeDefaultCaps();
    return caps;
}

void SetSoftVideoMemoryLimit(uint64_t bytes) { g_nVideoLimit = bytes; }
void SetSoftFastPaths(bool on) { g_bFastPaths = on; }
bool SoftFastPaths() { return g_bFastPaths; }

// Asked at run time, because the AVX2 routines are compiled in by attribute and would stop with an
// illegal instruction on a processor without them. kHasEights keeps the answer during static
// start-up, and the processor data is set up explicitly before it is queried.
bool SoftHasEights()
{
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

uint64_t SoftVideoMemoryInUse() { return g_nVideoBytes; }
int32_t SoftDevicePoolCount() { return g_nDevicePoolCount; }

// Zero marks a format that is not handled here. CreateTexture turns that into an error, and the
// cSoftImage constructor into a 32-bit image. Index buffers share the format type, so their 16
// bits are listed too.
int32_t FormatBits(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_P8:
        return 8;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_INDEX16:
        return 16;
    case D3DFMT_R8G8B8:
        return 24;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 32;
    default:
        return 0;
    }
}

// Drops the low bits of a channel without rounding: 0xFF804020 in 5-6-5 is 16 << 11 | 16 << 5 | 4
// = 0x8204. Formats other than 5-6-5 take the 5-5-5 layout, where A1R5G5B5 sets bit 15 from alpha
// 128 on.
uint32_t ARGBToPixel16(uint32_t argb, D3DFORMAT format)
{
    uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (format == D3DFMT_R5G6B5)
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    uint32_t pixel = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    if (format == D3DFMT_A1R5G5B5 && a >= 128)
        pixel |= 0x8000;
    return pixel;
}

// Because the high bits are repeated, converting the result back gives the same pixel, apart from
// the unused bit 15 of X1R5G5B5, which is dropped.
uint32_t Pixel16ToARGB(uint32_t pixel, D3DFORMAT format)
{
    if (format == D3DFMT_R5G6B5)
        return 0xFF000000u | Expand5((pixel >> 11) & 31) << 16 | Expand6((pixel >> 5) & 63) << 8 | Expand5(pixel & 31);
    uint32_t alpha = (format == D3DFMT_A1R5G5B5) ? ((pixel & 0x8000) ? 0xFFu : 0u) : 0xFFu;
    return alpha << 24 | Expand5((pixel >> 10) & 31) << 16 | Expand5((pixel >> 5) & 31) << 8 | Expand5(pixel & 31);
}

// ---- cSoftImage ----

void cSoftImage::FreeBytes::operator()(uint8_t* bytes) const
{
    // mapped holds the length of a huge-page mapping and is 0 for a block from the C heap, so a
    // block goes back the way it came.
    if (mapped)
        UnmapHugePages(bytes, mapped);
    else
        std::free(bytes);
}

// Negative sizes become 0 and an unknown format becomes A8R8G8B8, so the object is usable whatever
// was asked for. Rows follow one another without padding: a 24-bit image 5 pixels wide has a pitch
// of 15 bytes.
cSoftImage::cSoftImage(int32_t width, int32_t height, D3DFORMAT format, bool hugePages)
    : m_nWidth(std::max(width, 0)), m_nHeight(std::max(height, 0)), m_Format(format)
{
    m_nBits = FormatBits(format);
    if (m_nBits == 0) {
        m_Format = D3DFMT_A8R8G8B8;
        m_nBits = 32;
    }
    m_nPitch = m_nWidth * (m_nBits / 8);
    // At least one byte is asked for, so an empty image has a block too and a null pointer means
    // that memory ran out.
    const size_t bytes = std::max<size_t>(static_cast<size_t>(m_nPitch) * static_cast<size_t>(m_nHeight), 1);
#ifndef __SANITIZE_ADDRESS__
    // Huge pages are a try: if the mapping is refused, the heap block below takes over.
    // AddressSanitizer builds go straight to the heap, where the tool can watch the edges of the
    // block.
    if (hugePages && TakesHugePages(bytes))
        if (void* pixels = MapHugePages(bytes))
            m_pData = std::unique_ptr<uint8_t, FreeBytes>(static_cast<uint8_t*>(pixels), FreeBytes{WholeHugePages(bytes)});
#else
    (void)hugePages;
#endif
    if (!m_pData)
        m_pData.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
    if (!m_pData)
        throw std::bad_alloc();
    // A new image gets a stamp of its own, so it is not taken for one shown earlier.
    m_nStamp = NextImageStamp();
}

// The image holds one reference on its palette and on each attached back buffer and gives them
// back here. A back buffer that a caller still holds lives on by itself.
cSoftImage::~cSoftImage()
{
    for (cSoftImage* attached : m_vAttached)
        attached->Release();
    if (m_pPalette)
        m_pPalette->Release();
}

// The image deletes itself with the last reference, after it has been taken off the shared
// counters. The pointer must not be used once 0 has come back.
int32_t cSoftImage::Release()
{
    int32_t left = --m_nRef;
    if (left == 0) {
        // Held at 0 from below, because a wrapped unsigned count would make later reservations
        // fail.
        if (m_bCountsVideo)
            g_nVideoBytes -= std::min(g_nVideoBytes, ImageBytes(static_cast<uint32_t>(m_nWidth),
                                                                static_cast<uint32_t>(m_nHeight), m_Format));
        if (m_bDevicePool)
            --g_nDevicePoolCount;
        delete this;
    }
    return left;
}

// Takes ownership of a ready block; the assignment frees the old one. Length 0 makes the deleter
// call std::free, so the block has to come from the C heap and hold at least pitch times height
// bytes. The zero flag is cleared because the content is not known.
void cSoftImage::TakePixels(void* block)
{
    m_pData = std::unique_ptr<uint8_t, FreeBytes>(static_cast<uint8_t*>(block), FreeBytes{0});
    m_bChanged = true;
    m_bZero = false;
}

// Marks the image so that Release takes its bytes off again. The bytes themselves were added by
// ReserveVideoMemory, so this belongs after a successful reservation and is called once for an
// image.
void cSoftImage::CountVideoMemory(bool devicePool)
{
    m_bCountsVideo = true;
    m_bDevicePool = devicePool;
    if (devicePool)
        ++g_nDevicePoolCount;
}

// Gives the raw value in the image's own format, low byte first in memory. The coordinates are not
// checked, so callers have to clip beforehand. The 32-bit case copies the bytes and so asks no
// alignment of the row.
uint32_t cSoftImage::GetPixel(int32_t x, int32_t y) const
{
    const uint8_t* p = Row(y) + static_cast<size_t>(x) * (m_nBits / 8);
    switch (m_nBits) {
    case 8:
        return p[0];
    case 16:
        return static_cast<uint32_t>(p[0] | p[1] << 8);
    case 24:
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    default: {
        uint32_t value;
        std::memcpy(&value, p, 4);
        return value;
    }
    }
}

// Stores as many low bytes of value as a pixel has and ignores the rest: at 16 bits 0x12345 is
// stored as 0x2345. Coordinates are not checked here either.
void cSoftImage::SetPixel(int32_t x, int32_t y, uint32_t value)
{
    uint8_t* p = Row(y) + static_cast<size_t>(x) * (m_nBits / 8);
    switch (m_nBits) {
    case 8:
        p[0] = static_cast<uint8_t>(value);
        break;
    case 16:
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        break;
    case 24:
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
        break;
    default:
        std::memcpy(p, &value, 4);
        break;
    }
}

// Formats without alpha come out opaque. An 8-bit pixel without a palette gives its bare index,
// with the upper bytes 0.
uint32_t cSoftImage::GetARGB(int32_t x, int32_t y, const PALETTEENTRY* palette) const
{
    uint32_t pixel = GetPixel(x, y);
    switch (m_Format) {
    case D3DFMT_A8R8G8B8:
        return pixel;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
        return 0xFF000000u | (pixel & 0xFFFFFFu);
    case D3DFMT_P8:
        if (palette) {
            const PALETTEENTRY& e = palette[pixel & 0xFF];
            return 0xFF000000u | static_cast<uint32_t>(e.peRed) << 16 | static_cast<uint32_t>(e.peGreen) << 8 |
                   e.peBlue;
        }
        return pixel;
    default:
        return Pixel16ToARGB(pixel, m_Format);
    }
}

// The way back from GetARGB. For an 8-bit image the low byte is taken as the index; no near colour
// is searched for.
uint32_t cSoftImage::PixelOf(uint32_t argb) const
{
    switch (m_Format) {
    case D3DFMT_A8R8G8B8:
        return argb;
    case D3DFMT_X8R8G8B8:
        return 0xFF000000u | (argb & 0xFFFFFFu);
    case D3DFMT_R8G8B8:
        return argb & 0xFFFFFFu;
    case D3DFMT_P8:
        return argb & 0xFF;
    default:
        return ARGBToPixel16(argb, m_Format);
    }
}

// value is a raw pixel and not ARGB, which is why Clear converts with PixelOf first. The rectangle
// is clipped to the image, and one that ends up empty does nothing.
void cSoftImage::FillRect(const RECT& rect, uint32_t value)
{
    int32_t left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    int32_t right = std::min(rect.right, m_nWidth), bottom = std::min(rect.bottom, m_nHeight);
    if (left >= right || top >= bottom)
        return;
    if (!g_bFastPaths) {
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                SetPixel(x, y, value);
        return;
    }
    // Zero over pixels that are all zero yet: their pages stay untouched.
    if (value == 0 && m_bZero)
        return;
    // The first row pixel by pixel, the others copied from it.
    for (int32_t x = left; x < right; ++x)
        SetPixel(x, top, value);
    // The copies start at the rectangle's left edge and cover its width alone, so pixels to either
    // side stay as they are.
    size_t offset = static_cast<size_t>(left) * static_cast<size_t>(m_nBits / 8);
    size_t bytes = static_cast<size_t>(right - left) * static_cast<size_t>(m_nBits / 8);
    for (int32_t y = top + 1; y < bottom; ++y)
        std::memcpy(Row(y) + offset, Row(top) + offset, bytes);
}

// Writers set a flag, and a number is drawn when somebody asks, so many writes between two calls
// cost one stamp. Equal answers from two calls mean that no marked write came between them.
uint64_t cSoftImage::Stamp() const
{
    if (m_bChanged) {
        m_bChanged = false;
        m_nStamp = NextImageStamp();
    }
    return m_nStamp;
}

// One holder at a time; a second call fails and leaves the first lock in place. From here on the
// image counts as changed and no longer as known zero, because writes through the raw pointer
// cannot be seen.
bool cSoftImage::Lock()
{
    if (m_bLocked)
        return false;
    m_bLocked = true;
    m_bChanged = true;
    m_bZero = false;
    return true;
}

void cSoftImage::Unlock()
{
    // Written through a pointer taken while locked.
    m_bLocked = false;
    // Set again, since a Stamp call during the lock clears the flag while writes may still follow.
    m_bChanged = true;
}

// Lost pixels come back as zeros, and the zero flag then lets FillRect skip a fill with 0. An
// image that was not lost keeps its pixels. The attached back buffers are restored in either case.
HRESULT cSoftImage::Restore()
{
    if (m_bLost) {
        m_bChanged = true;
        std::memset(m_pData.get(), 0, static_cast<size_t>(m_nPitch) * static_cast<size_t>(m_nHeight));
        m_bZero = true;
        m_bLost = false;
    }
    for (cSoftImage* attached : m_vAttached)
        attached->Restore();
    return DD_OK;
}

// The pixel blocks move while the image objects stay where they are, so surface pointers remain
// good but a pixel pointer taken before now belongs to another image. With front A and back
// buffers B and C, the front gets B, the first back buffer C and the last one A.
HRESULT cSoftImage::Flip()
{
    if (m_bLost)
        return DDERR_SURFACELOST;
    if (m_vAttached.empty())
        return DDERR_INVALIDPARAMS;
    // The chain turns by one: the first back buffer becomes the front.
    auto front = std::move(m_pData);
    m_pData = std::move(m_vAttached.front()->m_pData);
    for (size_t i = 0; i + 1 < m_vAttached.size(); ++i)
        m_vAttached[i]->m_pData = std::move(m_vAttached[i + 1]->m_pData);
    m_vAttached.back()->m_pData = std::move(front);
    // Stamps and zero flags do not travel with the blocks, so the whole chain is marked as changed
    // and possibly not zero.
    m_bChanged = true;
    m_bZero = false;
    for (cSoftImage* attached : m_vAttached) {
        attached->m_bChanged = true;
        attached->m_bZero = false;
    }
    return DD_OK;
}

// ---- buffers ----

int32_t cSoftBuffer::Release()
{
    int32_t left = --m_nRef;
    if (left == 0)
        delete this;
    return left;
}

// Size 0 stands for no particular length and passes the check. Comparing size with what is left
// after offset avoids a sum that could wrap: in 100 bytes, offset 90 with size 10 passes and size
// 11 fails. On failure data is not written.
HRESULT cSoftBuffer::Lock(uint32_t offset, uint32_t size, void** data)
{
    if (m_bLocked || offset > m_vData.size() || (size != 0 && size > m_vData.size() - offset))
        return D3DERR_INVALIDCALL;
    m_bLocked = true;
    *data = m_vData.data() + offset;
    return D3D_OK;
}

HRESULT cSoftBuffer::Unlock()
{
    if (!m_bLocked)
        return D3DERR_INVALIDCALL;
    m_bLocked = false;
    return D3D_OK;
}

// Reads two bytes, low byte first, the order in which DDFlushFillBatch writes them. An index
// beyond the end reads as 0.
uint16_t cSoftIndexBuffer::Index(uint32_t i) const
{
    size_t at = static_cast<size_t>(i) * 2;
    if (at + 1 >= Size())
        return 0;
    return static_cast<uint16_t>(Data()[at] | Data()[at + 1] << 8);
}

// ---- the Direct3D device ----

namespace {

// Used by the constructor and by Reset, so a reset device starts out like a new one. Stage 0
// multiplies texture and diffuse colour but takes alpha from the texture alone, and stage 1 is
// off. Blending is off, and the texture factor is opaque white.
void SetDefaultStates(uint32_t renderStates[kRenderStateCount], uint32_t stages[2][kTextureStageStateCount])
{
    std::fill(renderStates, renderStates + kRenderStateCount, 0u);
    renderStates[D3DRS_ZENABLE] = 1;
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRS_CULLMODE] = 3;
    renderStates[D3DRS_ALPHABLENDENABLE] = 0;
    renderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    renderStates[D3DRS_COLORVERTEX] = 1;
    renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    for (int s = 0; s < 2; ++s) {
        stages[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        stages[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        stages[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
        stages[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        stages[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        stages[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    }
}

float Channel(uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.0f; }

// Clamped first, since the stage operations and blend sums can leave 0..1, then rounded to the
// nearest: 0.5 gives 127.5 + 0.5 = 128.
uint32_t ToByte(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

// One texture stage operation on one component (values 0..1).
float Combine(uint32_t op, float a1, float a2, float diffuseAlpha, float textureAlpha, float factorAlpha)
{
    // Results are not clamped here: ADD can give 1.6 and SUBTRACT -0.2, and ToByte cuts them
    // later. An operation that is not listed multiplies.
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return a1 * a2;
    case D3DTOP_MODULATE2X:
        return a1 * a2 * 2;
    case D3DTOP_MODULATE4X:
        return a1 * a2 * 4;
    case D3DTOP_ADD:
        return a1 + a2;
    case D3DTOP_ADDSIGNED:
        return a1 + a2 - 0.5f;
    case D3DTOP_ADDSIGNED2X:
        return (a1 + a2 - 0.5f) * 2;
    case D3DTOP_SUBTRACT:
        return a1 - a2;
    case D3DTOP_ADDSMOOTH:
        return a1 + a2 - a1 * a2;
    case D3DTOP_BLENDDIFFUSEALPHA:
        return a1 * diffuseAlpha + a2 * (1 - diffuseAlpha);
    case D3DTOP_BLENDTEXTUREALPHA:
        return a1 * textureAlpha + a2 * (1 - textureAlpha);
    case D3DTOP_BLENDFACTORALPHA:
        return a1 * factorAlpha + a2 * (1 - factorAlpha);
    default:
        return a1 * a2;
    }
}

// Works on one channel at a time. The colour factors use that channel's own value, while the alpha
// factors use the pixel's alpha for the colour channels as well. An unknown value counts as one.
float BlendFactor(uint32_t blend, float srcC, float srcA, float dstC, float dstA)
{
    switch (blend) {
    case D3DBLEND_ZERO:
        return 0;
    case D3DBLEND_ONE:
        return 1;
    case D3DBLEND_SRCCOLOR:
        return srcC;
    case D3DBLEND_INVSRCCOLOR:
        return 1 - srcC;
    case D3DBLEND_SRCALPHA:
        return srcA;
    case D3DBLEND_INVSRCALPHA:
        return 1 - srcA;
    case D3DBLEND_DESTALPHA:
        return dstA;
    case D3DBLEND_INVDESTALPHA:
        return 1 - dstA;
    case D3DBLEND_DESTCOLOR:
        return dstC;
    case D3DBLEND_INVDESTCOLOR:
        return 1 - dstC;
    default:
        return 1;
    }
}

// The nearest texel to a texture coordinate, wrapped into 0..size-1.
int32_t TexelIndex(float coordinate, int32_t size)
{
    // The small push keeps a coordinate that float rounding left just short of a whole texel from
    // falling one too low: 7.99995 becomes 8.00005 and gives 8.
    double position = static_cast<double>(coordinate) * size + 1e-4;
    if (position >= 0 && position < size)
        return static_cast<int32_t>(position);  // the floor of a number in range
    // Outside the texture the position wraps. The size is added because % keeps the sign: -4 in a
    // texture 16 wide gives -4 + 16 = 12.
    int64_t t = static_cast<int64_t>(std::floor(position));
    return static_cast<int32_t>(((t % size) + size) % size);
}

// The blended colour of a source over a destination pixel (both 0xAARRGGBB).
uint32_t Blend(uint32_t src, uint32_t dst, uint32_t srcBlend, uint32_t destBlend)
{
    // Alpha goes through the same factors as the colours. With the source alpha pair, 200 at alpha
    // 128 over 100 gives (200 * 128 + 100 * 127) / 255, rounded to 150.
    float srcA = Channel(src, 24), dstA = Channel(dst, 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float s = Channel(src, shift), d = Channel(dst, shift);
        float fs = BlendFactor(srcBlend, s, srcA, d, dstA);
        float fd = BlendFactor(destBlend, s, srcA, d, dstA);
        out |= ToByte(s * fs + d * fd) << shift;
    }
    return out;
}

}  // namespace

// The back buffer carries two references, one as back buffer and one as the current target, so
// changing the target does not free it.
cSoftDevice3D::cSoftDevice3D(IDisplayDevice* window, const D3DPRESENT_PARAMETERS& params)
    : m_pWindow(window), m_Params(params)
{
    SetDefaultStates(m_RenderState, m_StageState);
    m_pBackBuffer = new cSoftImage(static_cast<int32_t>(params.BackBufferWidth),
                                   static_cast<int32_t>(params.BackBufferHeight), params.BackBufferFormat, true);
    m_pRenderTarget = m_pBackBuffer;
    m_pRenderTarget->AddRef();
}

cSoftDevice3D::~cSoftDevice3D()
{
    for (cSoftImage*& texture : m_pTexture)
        if (texture)
            texture->Release();
    if (m_pStream)
        m_pStream->Release();
    if (m_pIndices)
        m_pIndices->Release();
    if (m_pRenderTarget)
        m_pRenderTarget->Release();
    if (m_pBackBuffer)
        m_pBackBuffer->Release();
}

int32_t cSoftDevice3D::Release()
{
    int32_t left = --m_nRef;
    if (left == 0)
        delete this;
    return left;
}

// Refuses more than one level, sizes beyond the caps and render targets outside the default pool.
// Video memory is reserved before the image is built, so a refusal leaves nothing to undo. The new
// image's first reference belongs to the caller.
HRESULT cSoftDevice3D::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                     D3DFORMAT format, D3DPOOL pool, cSoftImage** texture)
{
    *texture = nullptr;
    const D3DCAPS9& caps = SoftDeviceCaps();
    if (width == 0 || height == 0 || levels > 1 || FormatBits(format) == 0 || width > caps.MaxTextureWidth ||
        height > caps.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
        return D3DERR_INVALIDCALL;
    // Default and managed pool textures count against the limit; those in other pools do not.
    bool video = pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED;
    if (video && !ReserveVideoMemory(ImageBytes(width, height, format)))
        return D3DERR_OUTOFVIDEOMEMORY;
    cSoftImage* image = new cSoftImage(static_cast<int32_t>(width), static_cast<int32_t>(height), format);
    image->m_Pool = pool;
    image->m_dwUsage = usage;
    // The default pool is the kind that has to be released before Reset, so it is counted
    // separately.
    if (video)
        image->CountVideoMemory(pool == D3DPOOL_DEFAULT);
    *texture = image;
    return D3D_OK;
}

// Counted neither as video memory nor as device pool, whatever pool is named, so such a surface
// does not hold up Reset. The size limits of the caps are not applied here.
HRESULT cSoftDevice3D::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                                   cSoftImage** surface)
{
    *surface = nullptr;
    if (width == 0 || height == 0 || FormatBits(format) == 0)
        return D3DERR_INVALIDCALL;
    cSoftImage* image = new cSoftImage(static_cast<int32_t>(width), static_cast<int32_t>(height), format);
    image->m_Pool = pool;
    *surface = image;
    return D3D_OK;
}

HRESULT cSoftDevice3D::CreateVertexBuffer(uint32_t bytes, uint32_t, uint32_t, D3DPOOL, cSoftVertexBuffer** vb)
{
    *vb = bytes ? new cSoftVertexBuffer(bytes) : nullptr;
    return bytes ? D3D_OK : D3DERR_INVALIDCALL;
}

// Indices are 16 bits wide, and other formats are refused. Usage and pool play no part.
HRESULT cSoftDevice3D::CreateIndexBuffer(uint32_t bytes, uint32_t, D3DFORMAT format, D3DPOOL, cSoftIndexBuffer** ib)
{
    bool ok = bytes != 0 && format == D3DFMT_INDEX16;
    *ib = ok ? new cSoftIndexBuffer(bytes) : nullptr;
    return ok ? D3D_OK : D3DERR_INVALIDCALL;
}

// A texture and its single level are the same object here. The caller gets the texture itself with
// one more reference, which it has to release, and writes to the surface show in the texture at
// once.
HRESULT cSoftDevice3D::GetSurfaceLevel(cSoftImage* texture, uint32_t level, cSoftImage** surface)
{
    *surface = nullptr;
    if (!texture || level != 0)
        return D3DERR_INVALIDCALL;
    texture->AddRef();
    *surface = texture;
    return D3D_OK;
}

// The caller gets a reference of its own. Held across Reset, it keeps the old image alive while
// the device moves on to a new one.
HRESULT cSoftDevice3D::GetBackBuffer(uint32_t, uint32_t index, uint32_t, cSoftImage** surface)
{
    *surface = nullptr;
    if (index != 0 || !m_pBackBuffer)
        return D3DERR_INVALIDCALL;
    m_pBackBuffer->AddRef();
    *surface = m_pBackBuffer;
    return D3D_OK;
}

// Size and format have to match, since the rows are copied byte for byte. A locked destination is
// refused because somebody still holds a pointer into it.
HRESULT cSoftDevice3D::GetRenderTargetData(cSoftImage* target, cSoftImage* system)
{
    if (!target || !system || system->IsLocked() || target->Width() != system->Width() ||
        target->Height() != system->Height() || target->Format() != system->Format())
        return D3DERR_INVALIDCALL;
    for (int32_t y = 0; y < target->Height(); ++y)
        std::memcpy(system->Row(y), target->Row(y), static_cast<size_t>(target->Pitch()));
    return D3D_OK;
}

// Copies whole images: a source rectangle is refused, and so are differing sizes or formats,
// because one row length serves both sides.
HRESULT cSoftDevice3D::UpdateSurface(cSoftImage* source, const RECT* sourceRect, cSoftImage* dest, const void*)
{
    if (!source || !dest || sourceRect || source->Width() != dest->Width() || source->Height() != dest->Height() ||
        source->Format() != dest->Format())
        return D3DERR_INVALIDCALL;
    for (int32_t y = 0; y < source->Height(); ++y)
        std::memcpy(dest->Row(y), source->Row(y), static_cast<size_t>(source->Pitch()));
    return D3D_OK;
}

// Scenes do not nest, so a second call before EndScene is an error. The draw calls below do not
// look at the flag.
HRESULT cSoftDevice3D::BeginScene()
{
    if (m_bInScene)
        return D3DERR_INVALIDCALL;
    m_bInScene = true;
    return D3D_OK;
}

HRESULT cSoftDevice3D::EndScene()
{
    if (!m_bInScene)
        return D3DERR_INVALIDCALL;
    m_bInScene = false;
    return D3D_OK;
}

// Takes the back buffer or an image made with render-target usage. The new surface gets its
// reference before the old one loses its own, so setting the current target again does not let the
// count reach 0 in between.
HRESULT cSoftDevice3D::SetRenderTarget(uint32_t index, cSoftImage* surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    if (surface != m_pBackBuffer && !(surface->m_dwUsage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    surface->AddRef();
    if (m_pRenderTarget)
        m_pRenderTarget->Release();
    m_pRenderTarget = surface;
    return D3D_OK;
}

// Fills past blending and texture stages. Without rectangles the whole target is filled. A lost
// device answers success and leaves the pixels alone, as the draw calls do.
HRESULT cSoftDevice3D::Clear(uint32_t count, const RECT* rects, uint32_t flags, uint32_t argb, float, uint32_t)
{
    if (!m_pRenderTarget)
        return D3DERR_INVALIDCALL;
    if (!(flags & D3DCLEAR_TARGET) || m_bLost)
        return D3D_OK;
    cSoftImage& target = *m_pRenderTarget;
    RECT whole{0, 0, target.Width(), target.Height()};
    uint32_t n = (count == 0 || !rects) ? 1 : count;
    for (uint32_t i = 0; i < n; ++i) {
        const RECT& r = (count == 0 || !rects) ? whole : rects[i];
        int32_t left = std::max(r.left, 0), top = std::max(r.top, 0);
        int32_t right = std::min(r.right, target.Width()), bottom = std::min(r.bottom, target.Height());
        if (g_bFastPaths && left < right && top < bottom) {
            // The colour converted once and filled as a raw value.
            target.FillRect(RECT{left, top, right, bottom}, target.PixelOf(argb));
            continue;
        }
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                target.SetARGB(x, y, argb);
    }
    return D3D_OK;
}

// Values are stored unchecked and read at the next draw, so the order of the calls before a draw
// does not matter.
HRESULT cSoftDevice3D::SetRenderState(uint32_t state, uint32_t value)
{
    if (state >= kRenderStateCount)
        return D3DERR_INVALIDCALL;
    m_RenderState[state] = value;
    return D3D_OK;
}

uint32_t cSoftDevice3D::GetRenderState(uint32_t state) const
{
    return state < kRenderStateCount ? m_RenderState[state] : 0;
}

HRESULT cSoftDevice3D::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value)
{
    if (stage >= 2 || type >= kTextureStageStateCount)
        return D3DERR_INVALIDCALL;
    m_StageState[stage][type] = value;
    return D3D_OK;
}

uint32_t cSoftDevice3D::GetTextureStageState(uint32_t stage, uint32_t type) const
{
    return (stage < 2 && type < kTextureStageStateCount) ? m_StageState[stage][type] : 0;
}

// Accepted but not stored: sampling takes the nearest texel and wraps, whatever is asked for here.
HRESULT cSoftDevice3D::SetSamplerState(uint32_t sampler, uint32_t, uint32_t)
{
    return sampler < 2 ? D3D_OK : D3DERR_INVALIDCALL;
}

// A null texture unbinds the stage. The stage holds its own reference, so the caller may release a
// bound texture. Stage 1 can be bound, but shading reads stage 0.
HRESULT cSoftDevice3D::SetTexture(uint32_t stage, cSoftImage* texture)
{
    if (stage >= 2)
        return D3DERR_INVALIDCALL;
    if (texture)
        texture->AddRef();
    if (m_pTexture[stage])
        m_pTexture[stage]->Release();
    m_pTexture[stage] = texture;
    return D3D_OK;
}

// Offset and stride are taken as they come; FetchVertex checks them against the buffer when a draw
// reads vertices.
HRESULT cSoftDevice3D::SetStreamSource(uint32_t stream, cSoftVertexBuffer* vb, uint32_t offset, uint32_t stride)
{
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    if (vb)
        vb->AddRef();
    if (m_pStream)
        m_pStream->Release();
    m_pStream = vb;
    m_nStreamOffset = offset;
    m_nStride = stride;
    return D3D_OK;
}

HRESULT cSoftDevice3D::SetIndices(cSoftIndexBuffer* ib)
{
    if (ib)
        ib->AddRef();
    if (m_pIndices)
        m_pIndices->Release();
    m_pIndices = ib;
    return D3D_OK;
}

HRESULT cSoftDevice3D::SetFVF(uint32_t fvf)
{
    m_dwFVF = fvf;
    return D3D_OK;
}

namespace {

// The end is worked out in 64 bits, so a large index cannot wrap back into the buffer. A stride
// shorter than a vertex is refused. The copy by memcpy asks no alignment of the offset.
bool FetchVertex(const cSoftVertexBuffer* vb, uint32_t offset, uint32_t stride, uint32_t index, DDVERTEX& vertex)
{
    uint64_t at = static_cast<uint64_t>(offset) + static_cast<uint64_t>(index) * stride;
    if (stride < sizeof(DDVERTEX) || at + sizeof(DDVERTEX) > vb->Size())
        return false;
    std::memcpy(&vertex, vb->Data() + at, sizeof(DDVERTEX));
    return true;
}

}  // namespace

// Handles triangle strips in the one vertex layout kQuadFVF. Two triangles are tried as an upright
// rectangle first, and what DrawAlignedQuad declines is drawn as triangles. A vertex outside the
// buffer ends the call with an error, though triangles before it may already be drawn.
HRESULT cSoftDevice3D::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitives)
{
    if (m_bLost)
        return D3D_OK;  // a lost device draws nothing and reports nothing
    if (type != D3DPT_TRIANGLESTRIP || !m_pStream || m_dwFVF != kQuadFVF)
        return D3DERR_INVALIDCALL;
    DDVERTEX quad[4];
    if (primitives == 2) {
        for (uint32_t k = 0; k < 4; ++k)
            if (!FetchVertex(m_pStream, m_nStreamOffset, m_nStride, startVertex + k, quad[k]))
                return D3DERR_INVALIDCALL;
        if (DrawAlignedQuad(quad))
            return D3D_OK;
    }
    DDVERTEX v[3];
    // Triangle i uses vertices i, i + 1 and i + 2. The winding alternates along the strip, which
    // DrawTriangle evens out.
    for (uint32_t i = 0; i < primitives; ++i) {
        for (uint32_t k = 0; k < 3; ++k)
            if (!FetchVertex(m_pStream, m_nStreamOffset, m_nStride, startVertex + i + k, v[k]))
                return D3DERR_INVALIDCALL;
        DrawTriangle(v[0], v[1], v[2]);
    }
    return D3D_OK;
}

// Works like DrawPrimitive with the vertices looked up through the index buffer. A strip of n
// triangles reads n + 2 indices of two bytes, so two triangles from index 0 need 8 bytes.
HRESULT cSoftDevice3D::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t, uint32_t,
                                            uint32_t startIndex, uint32_t primitives)
{
    if (m_bLost)
        return D3D_OK;  // a lost device draws nothing and reports nothing
    if (type != D3DPT_TRIANGLESTRIP || !m_pStream || !m_pIndices || m_dwFVF != kQuadFVF)
        return D3DERR_INVALIDCALL;
    if (static_cast<uint64_t>(startIndex + primitives + 2) * 2 > m_pIndices->Size())
        return D3DERR_INVALIDCALL;
    auto fetch = [&](uint32_t i, DDVERTEX& vertex) {
        // The base may be negative, so the sum is made in signed 64 bits and tested before it is
        // used as a vertex number.
        int64_t index = static_cast<int64_t>(baseVertex) + m_pIndices->Index(startIndex + i);
        return index >= 0 && FetchVertex(m_pStream, m_nStreamOffset, m_nStride, static_cast<uint32_t>(index), vertex);
    };
    DDVERTEX quad[4];
    if (primitives == 2) {
        for (uint32_t k = 0; k < 4; ++k)
            if (!fetch(k, quad[k]))
                return D3DERR_INVALIDCALL;
        if (DrawAlignedQuad(quad))
            return D3D_OK;
    }
    DDVERTEX v[3];
    for (uint32_t i = 0; i < primitives; ++i) {
        for (uint32_t k = 0; k < 3; ++k)
            if (!fetch(i + k, v[k]))
                return D3DERR_INVALIDCALL;
        DrawTriangle(v[0], v[1], v[2]);
    }
    return D3D_OK;
}

// The array has to hold primitives + 2 vertices, as its length cannot be checked here. This way
// leads straight to the triangles, without the aligned quad.
HRESULT cSoftDevice3D::DrawPrimitiveUP(uint32_t type, uint32_t primitives, const DDVERTEX* vertices)
{
    if (m_bLost)
        return D3D_OK;  // a lost device draws nothing and reports nothing
    if (type != D3DPT_TRIANGLESTRIP || !vertices)
        return D3DERR_INVALIDCALL;
    for (uint32_t i = 0; i < primitives; ++i)
        DrawTriangle(vertices[i], vertices[i + 1], vertices[i + 2]);
    return D3D_OK;
}

// False means a shape this cannot take, such as a turned quad or one with several colours, and the
// caller then draws triangles. True means dealt with, even if nothing was visible. Mirrored quads
// are accepted, since the edges are sorted and the texture coordinates go along with them.
bool cSoftDevice3D::DrawAlignedQuad(const DDVERTEX* q)
{
    // A strip (left, top), (left, bottom), (right, top), (right, bottom) of one colour
    // covers exactly the pixel centres inside it: drawn row by row.
    if (q[0].x != q[1].x || q[2].x != q[3].x || q[0].y != q[2].y || q[1].y != q[3].y || q[0].u != q[1].u ||
        q[2].u != q[3].u || q[0].v != q[2].v || q[1].v != q[3].v)
        return false;
    if (q[1].diffuse != q[0].diffuse || q[2].diffuse != q[0].diffuse || q[3].diffuse != q[0].diffuse)
        return false;
    cSoftImage* target = m_pRenderTarget;
    if (!target)
        return true;
    double left = std::min(q[0].x, q[2].x), right = std::max(q[0].x, q[2].x);
    double top = std::min(q[0].y, q[1].y), bottom = std::max(q[0].y, q[1].y);
    // Such a quad holds no pixel centres, and the divisions below would be by zero.
    if (left == right || top == bottom)
        return true;
    // Pixel centres on the right or bottom edge belong to the next quad.
    int32_t x0 = static_cast<int32_t>(std::max(0.0, std::ceil(left)));
    // Rounding both edges up gives a half-open range: from 9.5 to 25.5 the pixels are 10 to 25,
    // sixteen of them, and a neighbour starting at 25.5 begins with 26.
    int32_t x1 = static_cast<int32_t>(std::min(static_cast<double>(target->Width()), std::ceil(right)));
    int32_t y0 = static_cast<int32_t>(std::max(0.0, std::ceil(top)));
    int32_t y1 = static_cast<int32_t>(std::min(static_cast<double>(target->Height()), std::ceil(bottom)));
    // If the strip runs from right to left, its coordinates change places together with the edges,
    // which keeps a mirrored picture mirrored.
    double uAtLeft = q[0].x == left ? q[0].u : q[2].u, uAtRight = q[0].x == left ? q[2].u : q[0].u;
    double vAtTop = q[0].y == top ? q[0].v : q[1].v, vAtBottom = q[0].y == top ? q[1].v : q[0].v;
    if (g_bFastPaths && x0 < x1 && y0 < y1) {
        // The same coordinates as below, worked out once per column and once per row.
        const cSoftImage* texture = m_pTexture[0];
        // Null tables stand for no texture, and the texel is then opaque white.
        const SideTexels* columns = nullptr;
        const SideTexels* rows = nullptr;
        if (texture && texture->Width() > 0 && texture->Height() > 0) {
            columns = &TexelsAlong(0, left, right, uAtLeft, uAtRight, x0, x1 - x0, texture->Width());
            rows = &TexelsAlong(1, top, bottom, vAtTop, vAtBottom, y0, y1 - y0, texture->Height());
        }
        if (DrawAlignedSpans(x0, x1, y0, y1, columns ? columns->index.data() : nullptr,
                             rows ? rows->index.data() : nullptr, columns && columns->contiguous, q[0].diffuse))
            return true;
    }
    // Reached with the fast paths off, with nothing in view, or when texel alpha mixes into the
    // colours. The coordinate formula is the one in TexelsAlong, and both have to stay alike for
    // the two ways to draw the same picture.
    for (int32_t py = y0; py < y1; ++py) {
        float v = static_cast<float>(vAtTop + (py - top) / (bottom - top) * (vAtBottom - vAtTop));
        for (int32_t px = x0; px < x1; ++px) {
            float u = static_cast<float>(uAtLeft + (px - left) / (right - left) * (uAtRight - uAtLeft));
            WriteBlended(px, py, ShadePixel(q[0].diffuse, u, v));
        }
    }
    return true;
}

// Gives the texel index for count pixels along one side, from a small cache if that side was drawn
// before. The reference points at a cache or scratch entry and is good until the next call for the
// same axis. The axes have entries of their own, so columns and rows can be held together.
const cSoftDevice3D::SideTexels& cSoftDevice3D::TexelsAlong(int axis, double nearEdge, double farEdge, double tNear,
                                                             double tFar, int32_t first, int32_t count, int32_t size)
{
    // With the near edge on a whole or half pixel, each centre's distance from it is
    // offset + k exactly, so equal keys give equal indices.
    const double offset = first - nearEdge, extent = farEdge - nearEdge;
    // Sides starting at other fractions use the scratch entry, which is worked out anew on each
    // call.
    SideTexels* side = &m_SideScratch[axis];
    if (std::abs(nearEdge) < 1 << 20 && nearEdge * 2 == std::floor(nearEdge * 2)) {
        // One slot for every cut and scale of the same side: a sprite cut at the edge
        // drawn again does not push out other sprites.
        // The high bits of the coordinate's bits times an odd constant: the few cells
        // of a sheet land in different slots.
        uint64_t bits;
        std::memcpy(&bits, &tNear, sizeof bits);
        size_t slot = static_cast<size_t>((bits * 0x9E3779B97F4A7C15u) >> 60) % kSideSlots;
        side = &m_SideCache[axis][slot];
        // The position on the screen is missing from the comparison because it enters the formula
        // through offset alone, so a sprite moved by whole pixels still finds its entry.
        if (side->count == count && side->size == size && side->offset == offset && side->extent == extent &&
            side->tNear == tNear && side->tFar == tFar)
            return *side;
    }
    side->offset = offset;
    side->extent = extent;
    side->tNear = tNear;
    side->tFar = tFar;
    side->count = count;
    side->size = size;
    side->index.resize(static_cast<size_t>(count));
    // Stays true while index k is the first index plus k, which lets the spans read texels
    // straight from memory. 3, 4, 5 qualifies; a mirrored 5, 4, 3, a stretched 3, 3, 4 and a
    // wrapped 15, 0 do not.
    side->contiguous = true;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t p = first + k;
        const int32_t t = TexelIndex(static_cast<float>(tNear + (p - nearEdge) / extent * (tFar - tNear)), size);
        side->index[static_cast<size_t>(k)] = t;
        side->contiguous = side->contiguous && t == side->index[0] + k;
    }
    return *side;
}

namespace {

// Pixel access by format, chosen once per span: 32-bit with alpha, 32-bit without,
// and every other format through the image's own conversion.
enum class PixelKind { Alpha32, Opaque32, Other };

PixelKind KindOf(const cSoftImage& image)
{
    if (image.Format() == D3DFMT_A8R8G8B8)
        return PixelKind::Alpha32;
    if (image.Format() == D3DFMT_X8R8G8B8)
        return PixelKind::Opaque32;
    return PixelKind::Other;
}

// The kind is a template argument, so no test on the format is left in the pixel loop. row must be
// the row of y; the Other kind ignores it and goes by x and y.
template <PixelKind K>
uint32_t ReadARGB(const cSoftImage& image, const uint8_t* row, int32_t x, int32_t y)
{
    if constexpr (K == PixelKind::Other) {
        return image.GetARGB(x, y);
    } else {
        uint32_t value;
        std::memcpy(&value, row + static_cast<size_t>(x) * 4, 4);
        return K == PixelKind::Opaque32 ? (0xFF000000u | (value & 0xFFFFFFu)) : value;
    }
}

// An X8 target gets its unused byte set to 0xFF, the same as cSoftImage::PixelOf stores, so both
// ways leave equal memory.
template <PixelKind K>
void WriteARGB(cSoftImage& image, uint8_t* row, int32_t x, int32_t y, uint32_t argb)
{
    if constexpr (K == PixelKind::Other) {
        image.SetARGB(x, y, argb);
    } else {
        uint32_t value = K == PixelKind::Opaque32 ? (0xFF000000u | (argb & 0xFFFFFFu)) : argb;
        std::memcpy(row + static_cast<size_t>(x) * 4, &value, 4);
    }
}

// ToByte of each channel value read back as a float.
struct RoundTable {
    uint8_t value[256];
    // The float blend turns bytes into floats and back. The table keeps that round trip for the
    // shortcuts that leave out the arithmetic.
    RoundTable()
    {
        for (uint32_t i = 0; i < 256; ++i)
            value[i] = static_cast<uint8_t>(ToByte(static_cast<float>(i) / 255.0f));
    }
    uint32_t Apply(uint32_t argb) const
    {
        return static_cast<uint32_t>(value[argb >> 24]) << 24 | static_cast<uint32_t>(value[(argb >> 16) & 0xFF]) << 16 |
               static_cast<uint32_t>(value[(argb >> 8) & 0xFF]) << 8 | value[argb & 0xFF];
    }
};
const RoundTable kRound;

// Source over destination for source alpha a: per channel round((s * a + d * (255 - a)) / 255),
// byte for byte what the float blend rounded by ToByte gives, two channels at a time.
uint32_t BlendOver(uint32_t src, uint32_t dst)
{
    // Red and blue share one word, alpha and green another, with 16 bits of room a channel. Adding
    // 128 and then a 256th of the sum divides by 255 with rounding: 200 over 100 at alpha 128
    // gives 38300 + 128 = 38428, plus 150 makes 38578, and the shift leaves 150.
    const uint32_t a = src >> 24, na = 255 - a;
    auto pair = [a, na](uint32_t s, uint32_t d) {
        uint32_t t = s * a + d * na + 0x00800080u;  // each half at most 65153
        return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    };
    return pair(src & 0x00FF00FFu, dst & 0x00FF00FFu) | pair((src >> 8) & 0x00FF00FFu, (dst >> 8) & 0x00FF00FFu) << 8;
}

// The merged blends depend on this at alpha 0 and 255, where the pixel loop in DrawSpans would
// apply the table.
bool RoundIsIdentity()
{
    for (uint32_t i = 0; i < 256; ++i)
        if (kRound.value[i] != i)
            return false;
    return true;
}
// Has to stay below kRound, which it reads: within one source file, definition order decides the
// order of start-up.
const bool kRoundIdentity = RoundIsIdentity();

// Describes one rectangle for DrawSpans and is filled by DrawAlignedSpans. It owns nothing, so
// images, shade tables and texel indices have to outlive the call. x1 and y1 lie one past the last
// pixel, and texelX and texelY count from x0 and y0.
struct SpanJob {
    cSoftImage* target;
    const cSoftImage* texture;  // null: every texel is white
    const uint8_t (*shade)[256];
    bool identity;              // the shading gives the texel back
    bool colourIdentity;        // the same for red, green and blue
    bool constant;              // the shading gives one colour whatever the texel
    bool blend;
    bool sourceOver;            // source alpha, inverse source alpha
    bool contiguous;            // the columns are one texel apart, left to right
    uint32_t srcBlend, destBlend;
    const int32_t* texelX;      // per column
    const int32_t* texelY;      // per row
    int32_t x0, x1, y0, y1;
};

// The rows of an aligned quad whose columns are one texel apart over a 32-bit target:
// where each row's pixels and texels start.
struct RowsOfTexels {
    uint8_t* out;  // the first pixel of row 0
    size_t outPitch;
    const uint8_t* texels;  // the first texel column of texture row 0
    size_t texelPitch;
    const int32_t* texelY;  // the texture row of each row
    int32_t count;          // pixels a row
    uint32_t* Out(int32_t row) const { return reinterpret_cast<uint32_t*>(out + static_cast<size_t>(row) * outPitch); }
    // row counts from the top of the quad. texelY turns it into a texture row, which may repeat or
    // skip when the height is stretched.
    const uint32_t* In(int32_t row) const
    {
        return reinterpret_cast<const uint32_t*>(texels + static_cast<size_t>(texelY[row]) * texelPitch);
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
// The texel where the sign of its alpha says opaque, else the destination; both with
// the fixed bits set.
__attribute__((target("avx2"))) inline __m256i PickOpaque(__m256i t, __m256i d, __m256i fix)
{
    // blendv looks at the top bit of a lane, here the top bit of the texel's alpha. That is enough
    // because the callers have checked that alpha is 0 or 255.
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_or_si256(d, fix)),
                                                _mm256_castsi256_ps(_mm256_or_si256(t, fix)), _mm256_castsi256_ps(t)));
}

// Unshaded texels each fully opaque or fully clear over a 32-bit target, eight at a
// time: OverRowOpaqueOrClear where the processor has the instructions. The last few go
// by masked loads and stores.
__attribute__((target("avx2"), always_inline)) inline int32_t OpaqueOrClearEights(uint32_t* out, const uint32_t* in,
                                                                                   int32_t count, uint32_t fixed)
{
    // Alpha + 1 leaves the top seven bits clear for alpha 0 and 255 alone.
    const __m256i fix = _mm256_set1_epi32(static_cast<int>(fixed)), one = _mm256_set1_epi32(0x01000000);
    const __m256i high = _mm256_set1_epi32(static_cast<int>(0xFE000000u));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        // The group is left undrawn, and the caller goes on from pixel i with a real blend.
        if (!_mm256_testz_si256(_mm256_add_epi32(t, one), high))
            return i;
        __m256i* o = reinterpret_cast<__m256i*>(out + i);
        _mm256_storeu_si256(o, PickOpaque(t, _mm256_loadu_si256(o), fix));
    }
    if (i < count) {
        // Switches on as many lanes as pixels are left: with 3 left, lanes 0, 1 and 2. The others
        // load as 0, which passes the alpha test, and are not stored, so nothing past the end of
        // the row is touched.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        __m256i t = _mm256_maskload_epi32(reinterpret_cast<const int*>(in + i), lanes);
        if (!_mm256_testz_si256(_mm256_add_epi32(t, one), high))
            return i;
        int* o = reinterpret_cast<int*>(out + i);
        _mm256_maskstore_epi32(o, lanes, PickOpaque(t, _mm256_maskload_epi32(o, lanes), fix));
        i = count;
    }
    return i;
}

// OpaqueOrClearEights over rows first .. last - 1 of a quad; see OverRowsOpaqueOrClear.
__attribute__((target("avx2"))) int32_t OpaqueOrClearEightsRows(const RowsOfTexels& quad, int32_t first, int32_t last,
                                                                 uint32_t fixed, int32_t& done)
{
    const RowsOfTexels rows = quad;  // not read again through the stores
    for (int32_t row = first; row < last; ++row) {
        const int32_t drawn = OpaqueOrClearEights(rows.Out(row), rows.In(row), rows.count, fixed);
        // done is set at a stop alone. When the rows are finished, last is given back and the
        // caller does not read done.
        if (drawn < rows.count) {
            done = drawn;
            return row;
        }
    }
    return last;
}
const bool kHasEights = SoftHasEights();
#endif

// A row of unshaded texels over a 32-bit target while each texel is fully opaque or
// fully clear: the texel or the destination picked, four pixels at a time. Gives back
// how many pixels it drew; it stops before the first group holding another alpha.
template <PixelKind Dst>
int32_t OverRowOpaqueOrClear(uint32_t* out, const uint32_t* in, int32_t count)
{
    // Bits forced on in the result: full alpha for an X8 target, nothing for a target with alpha.
    constexpr uint32_t fixed = Dst == PixelKind::Opaque32 ? 0xFF000000u : 0u;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i fix = _mm_set1_epi32(static_cast<int>(fixed)), one = _mm_set1_epi32(0x01000000);
    const __m128i high = _mm_set1_epi32(static_cast<int>(0xFE000000u));
    for (; i + 4 <= count; i += 4) {
        __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        // The byte mask is 0xFFFF when the four lanes compare equal, that is, when the four alphas
        // are 0 or 255.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(_mm_add_epi32(t, one), high), _mm_setzero_si128())) !=
            0xFFFF)
            break;
        __m128i* o = reinterpret_cast<__m128i*>(out + i);
        // The arithmetic shift spreads the top bit of alpha over the lane: ones for an opaque
        // texel, zeros for a clear one.
        __m128i opaque = _mm_srai_epi32(t, 31);
        __m128i d = _mm_or_si128(_mm_loadu_si128(o), fix);
        _mm_storeu_si128(o, _mm_or_si128(_mm_and_si128(opaque, _mm_or_si128(t, fix)), _mm_andnot_si128(opaque, d)));
    }
#endif
    // Takes the last pixels of the row and, after a break above, the leading pixels of that group
    // that still qualify. A clear texel leaves the destination as it is apart from the forced
    // bits.
    for (; i < count; ++i) {
        uint32_t a = in[i] >> 24;
        if (a == 255)
            out[i] = fixed | in[i];
        else if (a == 0)
            out[i] |= fixed;
        else
            break;
    }
    return i;
}

// OverRowOpaqueOrClear over rows first .. last - 1: gives back the row where it stopped
// (last when it drew them all) and in done how many pixels of that row it drew.
template <PixelKind Dst>
int32_t OverRowsOpaqueOrClear(const RowsOfTexels& rows, int32_t first, int32_t last, int32_t& done)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasEights)
        return OpaqueOrClearEightsRows(rows, first, last, Dst == PixelKind::Opaque32 ? 0xFF000000u : 0u, done);
#endif
    for (int32_t row = first; row < last; ++row) {
        done = OverRowOpaqueOrClear<Dst>(rows.Out(row), rows.In(row), rows.count);
        if (done < rows.count)
            return row;
    }
    return last;
}

#if defined(__SSE2__)
// Source over destination on two pixels widened to 16 bits a channel: the same
// rounding as BlendOver.
inline __m128i BlendOverWide(__m128i s, __m128i d)
{
    // The shuffle copies the fourth word, alpha, over the four words of its pixel. Sums reach at
    // most 65153 + 254 = 65407, so the unsigned 16-bit lanes do not overflow.
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    __m128i na = _mm_sub_epi16(_mm_set1_epi16(255), a);
    __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, na)), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// BlendOverWide on four pixels.
__attribute__((target("avx2"))) inline __m256i BlendOverWideEights(__m256i s, __m256i d)
{
    __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    __m256i na = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    __m256i t = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, na)),
                                 _mm256_set1_epi16(0x80));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// OverRowShadedAlpha eight pixels at a time where the processor has the instructions:
// the alpha of eight texels each fully opaque or fully clear picked from the two ends
// of the table, others looked up one by one; the last few by masked loads and stores.
__attribute__((target("avx2"))) void ShadedAlphaEights(uint32_t* out, const uint32_t* in, int32_t count,
                                                       const uint8_t* alphaShade, uint32_t texFixed, uint32_t fixed)
{
    const __m256i fix = _mm256_set1_epi32(static_cast<int>(fixed)), texFix = _mm256_set1_epi32(static_cast<int>(texFixed));
    const __m256i one = _mm256_set1_epi32(0x01000000), high = _mm256_set1_epi32(static_cast<int>(0xFE000000u));
    const __m256i colour = _mm256_set1_epi32(0xFFFFFF), zero = _mm256_setzero_si256();
    // The two ends of the alpha table, moved to the top byte, serve groups of clear and opaque
    // texels without a lookup for each pixel.
    const __m256 clearAlpha = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(uint32_t{alphaShade[0]} << 24)));
    const __m256 opaqueAlpha = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(uint32_t{alphaShade[255]} << 24)));
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int32_t i = 0; i < count; i += 8) {
        const bool whole = i + 8 <= count;
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), steps);
        // Masked loads leave the unused lanes 0, and the masked store below skips them, so the
        // last step does not reach past the row.
        __m256i t = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i))
                          : _mm256_maskload_epi32(reinterpret_cast<const int*>(in + i), lanes);
        t = _mm256_or_si256(t, texFix);
        __m256i src;
        if (_mm256_testz_si256(_mm256_add_epi32(t, one), high)) {
            __m256 alpha = _mm256_blendv_ps(clearAlpha, opaqueAlpha, _mm256_castsi256_ps(t));
            src = _mm256_or_si256(_mm256_and_si256(t, colour), _mm256_castps_si256(alpha));
        } else {
            // Mixed alphas go through memory because the table is indexed by one byte at a time.
            alignas(32) uint32_t texels[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(texels), t);
            for (uint32_t& texel : texels)
                texel = static_cast<uint32_t>(alphaShade[texel >> 24]) << 24 | (texel & 0xFFFFFFu);
            src = _mm256_load_si256(reinterpret_cast<const __m256i*>(texels));
        }
        int* o = reinterpret_cast<int*>(out + i);
        __m256i dst = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o)) : _mm256_maskload_epi32(o, lanes);
        dst = _mm256_or_si256(dst, fix);
        __m256i lo = BlendOverWideEights(_mm256_unpacklo_epi8(src, zero), _mm256_unpacklo_epi8(dst, zero));
        __m256i hi = BlendOverWideEights(_mm256_unpackhi_epi8(src, zero), _mm256_unpackhi_epi8(dst, zero));
        // Unpacking and packing both work within the 128-bit halves, so the pixels come out in the
        // order they went in.
        __m256i blended = _mm256_or_si256(_mm256_packus_epi16(lo, hi), fix);
        if (whole)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), blended);
        else
            _mm256_maskstore_epi32(o, lanes, blended);
    }
}
#endif

// A row of texels whose colour channels shade to themselves and whose alpha goes
// through its table, source over a 32-bit target.
template <PixelKind Tex, PixelKind Dst>
void OverRowShadedAlpha(uint32_t* out, const uint32_t* in, int32_t count, const uint8_t* alphaShade)
{
    // An X8 texel counts as opaque whatever its top byte holds, so these bits are set before the
    // alpha table is read.
    constexpr uint32_t texFixed = Tex == PixelKind::Opaque32 ? 0xFF000000u : 0u;
    constexpr uint32_t fixed = Dst == PixelKind::Opaque32 ? 0xFF000000u : 0u;
    auto source = [alphaShade](uint32_t texel) {
        texel |= texFixed;
        return static_cast<uint32_t>(alphaShade[texel >> 24]) << 24 | (texel & 0xFFFFFFu);
    };
    int32_t i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    // The eight-pixel routine handles the end of the row as well, so nothing is left for the loops
    // below.
    if (kHasEights) {
        ShadedAlphaEights(out, in, count, alphaShade, texFixed, fixed);
        return;
    }
#endif
#if defined(__SSE2__)
    const __m128i fix = _mm_set1_epi32(static_cast<int>(fixed)), zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        uint32_t s[4] = {source(in[i]), source(in[i + 1]), source(in[i + 2]), source(in[i + 3])};
        // With alpha 0 in all four sources the blend would give the destination back, so load and
        // store are saved. An X8 target cannot skip them, as its top byte has to be set.
        if (!fixed && (s[0] | s[1] | s[2] | s[3]) >> 24 == 0)
            continue;  // nothing of the source
        __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        __m128i* o = reinterpret_cast<__m128i*>(out + i);
        __m128i dst = _mm_or_si128(_mm_loadu_si128(o), fix);
        __m128i lo = BlendOverWide(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
        __m128i hi = BlendOverWide(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
        _mm_storeu_si128(o, _mm_or_si128(_mm_packus_epi16(lo, hi), fix));
    }
#endif
    for (; i < count; ++i)
        out[i] = fixed | BlendOver(source(in[i]), fixed | out[i]);
}

// One colour source over a 32-bit target: the source widened once, four pixels at a time.
template <PixelKind Dst>
void OverRowConstant(uint32_t* out, int32_t count, uint32_t src)
{
    constexpr uint32_t fixed = Dst == PixelKind::Opaque32 ? 0xFF000000u : 0u;
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i fix = _mm_set1_epi32(static_cast<int>(fixed)), zero = _mm_setzero_si128();
    // Two widened copies of the colour, which serve as the source for the low and the high pair of
    // pixels alike.
    const __m128i wide = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src)), zero);
    for (; i + 4 <= count; i += 4) {
        __m128i* o = reinterpret_cast<__m128i*>(out + i);
        __m128i dst = _mm_or_si128(_mm_loadu_si128(o), fix);
        __m128i lo = BlendOverWide(wide, _mm_unpacklo_epi8(dst, zero));
        __m128i hi = BlendOverWide(wide, _mm_unpackhi_epi8(dst, zero));
        _mm_storeu_si128(o, _mm_or_si128(_mm_packus_epi16(lo, hi), fix));
    }
#endif
    // Takes the pixels that do not fill a group of four, or the whole row without SSE2. BlendOver
    // rounds as the wide version does, so the seam does not show.
    for (; i < count; ++i)
        out[i] = fixed | BlendOver(src, fixed | out[i]);
}

// Draws one rectangle by the shortest way its job allows: whole rows of source-over texels, rows
// of a single colour, or pixel by pixel. The ways are meant to give the same bytes, so a change to
// the rounding in one has to be made in the others.
template <PixelKind Tex, PixelKind Dst>
void DrawSpans(const SpanJob& job)
{
    cSoftImage& target = *job.target;
    constexpr bool kWords = Dst != PixelKind::Other;
    if constexpr (kWords && Tex != PixelKind::Other) {
        // With rounding that changes nothing, source over gives the destination at
        // alpha 0 and the source at alpha 255: one blend serves every pixel.
        // Texels read ahead of the writes: not from the target itself.
        if (job.texture && job.texture != job.target && job.colourIdentity && job.blend && job.sourceOver &&
            job.contiguous && kRoundIdentity) {
            // Unshaded texels can be picked instead of blended as long as their alpha is 0 or 255.
            // An X8 texture goes to the blending routine directly.
            const bool opaqueOrClear = Tex == PixelKind::Alpha32 && job.identity;
            const RowsOfTexels rows{target.Row(job.y0) + static_cast<size_t>(job.x0) * 4,
                                    static_cast<size_t>(target.Pitch()),
                                    job.texture->Data() + static_cast<size_t>(job.texelX[0]) * 4,
                                    static_cast<size_t>(job.texture->Pitch()),
                                    job.texelY,
                                    job.x1 - job.x0};
            const int32_t rowCount = job.y1 - job.y0;
            // The two routines hand over inside a row. If picking stops in row 3 after 16 pixels,
            // the blend takes row 3 from pixel 16 to its end, and picking is tried again from row
            // 4.
            for (int32_t row = 0; row < rowCount; ++row) {
                int32_t done = 0;
                if (opaqueOrClear) {
                    row = OverRowsOpaqueOrClear<Dst>(rows, row, rowCount, done);
                    if (row == rowCount)
                        break;
                }
                OverRowShadedAlpha<Tex, Dst>(rows.Out(row) + done, rows.In(row) + done, rows.count - done,
                                             job.shade[3]);
            }
            return;
        }
    }
    for (int32_t py = job.y0; py < job.y1; ++py) {
        uint8_t* dstRow = target.Row(py);
        const uint8_t* texRow = nullptr;
        int32_t ty = 0;
        if (job.texture) {
            ty = job.texelY[py - job.y0];
            texRow = job.texture->Row(ty);
        }
        if constexpr (kWords) {
            if (job.constant) {
                // One colour: worked out at the first pixel, copied to the rest of the row.
                uint32_t texel = job.texture ? ReadARGB<Tex>(*job.texture, texRow, job.texelX[0], ty) : 0xFFFFFFFFu;
                uint32_t src = static_cast<uint32_t>(job.shade[3][texel >> 24]) << 24 |
                               static_cast<uint32_t>(job.shade[2][(texel >> 16) & 0xFF]) << 16 |
                               static_cast<uint32_t>(job.shade[1][(texel >> 8) & 0xFF]) << 8 |
                               job.shade[0][texel & 0xFF];
                // The destination does not matter here, so one value fills the row. It is read
                // back after the first write because WriteARGB may have set the top byte.
                if (!job.blend || (job.sourceOver && src >> 24 == 255)) {
                    WriteARGB<Dst>(target, dstRow, job.x0, py, job.blend ? kRound.Apply(src) : src);
                    uint32_t value;
                    std::memcpy(&value, dstRow + static_cast<size_t>(job.x0) * 4, 4);
                    std::fill(reinterpret_cast<uint32_t*>(dstRow) + job.x0 + 1,
                              reinterpret_cast<uint32_t*>(dstRow) + job.x1, value);
                    continue;
                }
                if (job.blend && job.sourceOver && kRoundIdentity) {
                    // Rounding that changes nothing: one blend serves alpha 0 and 255 too.
                    OverRowConstant<Dst>(reinterpret_cast<uint32_t*>(dstRow) + job.x0, job.x1 - job.x0, src);
                    continue;
                }
            }
        }
        // Among the cases left for this loop are 16-bit images, mirrored or stretched columns,
        // other blend factors and a texture that is its own target.
        for (int32_t px = job.x0; px < job.x1; ++px) {
            uint32_t texel = job.texture ? ReadARGB<Tex>(*job.texture, texRow, job.texelX[px - job.x0], ty)
                                         : 0xFFFFFFFFu;
            uint32_t src = texel;
            if (!job.identity)
                src = static_cast<uint32_t>(job.shade[3][texel >> 24]) << 24 |
                      static_cast<uint32_t>(job.shade[2][(texel >> 16) & 0xFF]) << 16 |
                      static_cast<uint32_t>(job.shade[1][(texel >> 8) & 0xFF]) << 8 | job.shade[0][texel & 0xFF];
            if (!job.blend) {
                WriteARGB<Dst>(target, dstRow, px, py, src);
                continue;
            }
            uint32_t alpha = src >> 24;
            if (job.sourceOver && alpha == 0) {
                // Nothing of the source: the destination read back and written again.
                uint32_t dst = ReadARGB<Dst>(target, dstRow, px, py);
                uint32_t out = kRound.Apply(dst);
                // An Alpha32 pixel that would not change is not written. The other kinds are
                // written in any case, which sets the top byte of an X8 pixel.
                if (Dst != PixelKind::Alpha32 || out != dst)
                    WriteARGB<Dst>(target, dstRow, px, py, out);
                continue;
            }
            if (job.sourceOver && alpha == 255) {
                WriteARGB<Dst>(target, dstRow, px, py, kRound.Apply(src));
                continue;
            }
            uint32_t dst = ReadARGB<Dst>(target, dstRow, px, py);
            WriteARGB<Dst>(target, dstRow, px, py,
                           job.sourceOver ? BlendOver(src, dst) : Blend(src, dst, job.srcBlend, job.destBlend));
        }
    }
}

// Turns the destination kind, known at run time, into a template argument. Together with the
// texture kind chosen in DrawAlignedSpans this selects one of nine compiled versions of DrawSpans.
template <PixelKind Tex>
void DrawSpansTo(PixelKind dst, const SpanJob& job)
{
    switch (dst) {
    case PixelKind::Alpha32:
        return DrawSpans<Tex, PixelKind::Alpha32>(job);
    case PixelKind::Opaque32:
        return DrawSpans<Tex, PixelKind::Opaque32>(job);
    default:
        return DrawSpans<Tex, PixelKind::Other>(job);
    }
}

}  // namespace

// Prepares the shade table and the job, then draws the rectangle. A render target is required, and
// the ranges must not be empty, since DrawSpans writes the first pixel of a row without a test.
// False means that nothing was drawn and the caller has to shade pixel by pixel.
bool cSoftDevice3D::DrawAlignedSpans(int32_t x0, int32_t x1, int32_t y0, int32_t y1, const int32_t* texelX,
                                     const int32_t* texelY, bool contiguous, uint32_t diffuse)
{
    const uint32_t* stage = m_StageState[0];
    // A texel channel's shade depends on that channel alone unless the colour is mixed
    // by the texel's alpha.
    if (stage[D3DTSS_COLOROP] == D3DTOP_BLENDTEXTUREALPHA)
        return false;
    ShadeTable& table = m_ShadeTable;
    uint32_t factor = m_RenderState[D3DRS_TEXTUREFACTOR];
    // The shades depend on the vertex colour, the texture factor and the states of stage 0, so
    // these form the table's key. A run of sprites drawn alike fills it once.
    if (!table.valid || table.diffuse != diffuse || table.factor != factor ||
        !std::equal(stage, stage + kTextureStageStateCount, table.stage)) {
        // A texel with k in all four bytes gives the shade of k for the four channels in one call,
        // so 256 calls fill 1024 entries. This works because no channel reads another one, which
        // the early return has made sure of.
        for (uint32_t k = 0; k < 256; ++k) {
            uint32_t shaded = ShadeTexel(diffuse, k * 0x01010101u);
            for (int c = 0; c < 4; ++c)
                table.channel[c][k] = static_cast<uint8_t>(shaded >> (8 * c));
        }
        // colourIdentity covers blue, green and red, and identity alpha as well. A sprite faded
        // through its alpha can have the first without the second. constant is set when the texel
        // plays no part, as in a fill taking colour and alpha from the texture factor.
        table.colourIdentity = true;
        table.constant = true;
        for (int c = 0; c < 4; ++c)
            for (uint32_t k = 0; k < 256; ++k) {
                if (c < 3)
                    table.colourIdentity = table.colourIdentity && table.channel[c][k] == k;
                table.constant = table.constant && table.channel[c][k] == table.channel[c][0];
            }
        table.identity = table.colourIdentity;
        for (uint32_t k = 0; k < 256; ++k)
            table.identity = table.identity && table.channel[3][k] == k;
        table.valid = true;
        table.diffuse = diffuse;
        table.factor = factor;
        std::copy(stage, stage + kTextureStageStateCount, table.stage);
    }
    // Both index tables are needed to read a texture. Without them the job is untextured, even if
    // a texture is bound.
    const cSoftImage* texture = texelX && texelY ? m_pTexture[0] : nullptr;
    SpanJob job{};
    job.contiguous = contiguous;
    job.target = m_pRenderTarget;
    job.texture = texture;
    job.shade = table.channel;
    job.identity = table.identity;
    job.colourIdentity = table.colourIdentity;
    job.constant = table.constant;
    job.blend = m_RenderState[D3DRS_ALPHABLENDENABLE] != 0;
    job.srcBlend = m_RenderState[D3DRS_SRCBLEND];
    job.destBlend = m_RenderState[D3DRS_DESTBLEND];
    // This pair has integer routines; other factors go through the float Blend.
    job.sourceOver = job.srcBlend == D3DBLEND_SRCALPHA && job.destBlend == D3DBLEND_INVSRCALPHA;
    job.texelX = texelX;
    job.texelY = texelY;
    job.x0 = x0;
    job.x1 = x1;
    job.y0 = y0;
    job.y1 = y1;
    PixelKind dst = KindOf(*m_pRenderTarget);
    // Without a texture the texel kind makes no difference, so the Alpha32 version is reused.
    switch (texture ? KindOf(*texture) : PixelKind::Alpha32) {
    case PixelKind::Alpha32:
        DrawSpansTo<PixelKind::Alpha32>(dst, job);
        break;
    case PixelKind::Opaque32:
        DrawSpansTo<PixelKind::Opaque32>(dst, job);
        break;
    default:
        DrawSpansTo<PixelKind::Other>(dst, job);
        break;
    }
    return true;
}

// Tests the pixel centres in the triangle's bounding box against its three edges. The edge values
// divided by the area are the weights that mix the corner colours and texture coordinates.
void cSoftDevice3D::DrawTriangle(const DDVERTEX& a, const DDVERTEX& b, const DDVERTEX& c)
{
    cSoftImage* target = m_pRenderTarget;
    if (!target)
        return;
    const DDVERTEX* v0 = &a;
    const DDVERTEX* v1 = &b;
    const DDVERTEX* v2 = &c;
    auto edge = [](const DDVERTEX& p, const DDVERTEX& q, double x, double y) {
        return (static_cast<double>(q.x) - p.x) * (y - p.y) - (static_cast<double>(q.y) - p.y) * (x - p.x);
    };
    // Twice the signed area. Zero means a triangle with no inside, and the finite test stops
    // infinite or undefined coordinates before they are turned into integers.
    double area = edge(*v0, *v1, v2->x, v2->y);
    if (area == 0 || !std::isfinite(area))
        return;
    // Either winding is drawn. Swapping two corners makes the area positive, so a point inside has
    // three edge values of at least 0.
    if (area < 0) {
        std::swap(v1, v2);
        area = -area;
    }
    // A pixel centre on an edge belongs to the triangle when the edge is a top or left edge.
    auto topLeft = [](const DDVERTEX& p, const DDVERTEX& q) {
        // With y growing downwards and the corners in this order, an edge going up is a left edge
        // and a level one going right is a top edge. Two triangles sharing an edge run along it in
        // opposite directions, so a centre on it is drawn by one of them.
        double dy = static_cast<double>(q.y) - p.y, dx = static_cast<double>(q.x) - p.x;
        return dy < 0 || (dy == 0 && dx > 0);
    };
    bool tl12 = topLeft(*v1, *v2), tl20 = topLeft(*v2, *v0), tl01 = topLeft(*v0, *v1);
    double minX = std::min({v0->x, v1->x, v2->x}), maxX = std::max({v0->x, v1->x, v2->x});
    double minY = std::min({v0->y, v1->y, v2->y}), maxY = std::max({v0->y, v1->y, v2->y});
    int32_t x0 = static_cast<int32_t>(std::max(0.0, std::ceil(minX)));
    // The last pixel is included here, unlike the half-open ranges of DrawAlignedQuad. Centres on
    // a right or bottom edge are turned away by the edge test.
    int32_t x1 = static_cast<int32_t>(std::min(static_cast<double>(target->Width() - 1), std::floor(maxX)));
    int32_t y0 = static_cast<int32_t>(std::max(0.0, std::ceil(minY)));
    int32_t y1 = static_cast<int32_t>(std::min(static_cast<double>(target->Height() - 1), std::floor(maxY)));
    for (int32_t py = y0; py <= y1; ++py) {
        for (int32_t px = x0; px <= x1; ++px) {
            // w0 belongs to the edge opposite v0: it is 0 on that edge and equals the area at v0,
            // so divided by the area it is the weight of v0.
            double w0 = edge(*v1, *v2, px, py), w1 = edge(*v2, *v0, px, py), w2 = edge(*v0, *v1, px, py);
            if (w0 < 0 || w1 < 0 || w2 < 0)
                continue;
            if ((w0 == 0 && !tl12) || (w1 == 0 && !tl20) || (w2 == 0 && !tl01))
                continue;
            double l0 = w0 / area, l1 = w1 / area, l2 = w2 / area;
            uint32_t diffuse = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                double value = l0 * ((v0->diffuse >> shift) & 0xFF) + l1 * ((v1->diffuse >> shift) & 0xFF) +
                               l2 * ((v2->diffuse >> shift) & 0xFF);
                // Clamped because the weighted sum may stray slightly past 0 or 255, and the extra
                // bits would run into the next channel.
                diffuse |= static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)) << shift;
            }
            float u = static_cast<float>(l0 * v0->u + l1 * v1->u + l2 * v2->u);
            float v = static_cast<float>(l0 * v0->v + l1 * v1->v + l2 * v2->v);
            WriteBlended(px, py, ShadePixel(diffuse, u, v));
        }
    }
}

// A missing or empty texture counts as an opaque white texel, which leaves a multiplied colour as
// it was. No palette is passed, so an 8-bit texel is its bare index.
uint32_t cSoftDevice3D::ShadePixel(uint32_t diffuse, float u, float v) const
{
    uint32_t texel = 0xFFFFFFFFu;
    if (const cSoftImage* texture = m_pTexture[0]) {
        if (texture->Width() > 0 && texture->Height() > 0)
            texel = texture->GetARGB(TexelIndex(u, texture->Width()), TexelIndex(v, texture->Height()));
    }
    return ShadeTexel(diffuse, texel);
}

// Works out stage 0, first colour, then alpha. DrawAlignedSpans keeps the results in tables by
// channel, so if one channel here comes to depend on another, its early return has to cover the
// new case.
uint32_t cSoftDevice3D::ShadeTexel(uint32_t diffuse, uint32_t texel) const
{
    uint32_t factor = m_RenderState[D3DRS_TEXTUREFACTOR];
    auto argument = [&](uint32_t arg) {
        // The low four bits select the argument, and modifier bits above them are ignored. At
        // stage 0 the current colour is the diffuse one, so D3DTA_CURRENT falls to the default.
        switch (arg & 0xF) {
        case D3DTA_TEXTURE:
            return texel;
        case D3DTA_TFACTOR:
            return factor;
        default:
            return diffuse;
        }
    };
    const uint32_t* stage = m_StageState[0];
    float diffuseAlpha = Channel(diffuse, 24), textureAlpha = Channel(texel, 24), factorAlpha = Channel(factor, 24);
    uint32_t result = 0;
    uint32_t colorOp = stage[D3DTSS_COLOROP];
    uint32_t c1 = argument(stage[D3DTSS_COLORARG1]), c2 = argument(stage[D3DTSS_COLORARG2]);
    for (int shift = 0; shift < 24; shift += 8) {
        float value = colorOp == D3DTOP_DISABLE
                          ? Channel(diffuse, shift)
                          : Combine(colorOp, Channel(c1, shift), Channel(c2, shift), diffuseAlpha, textureAlpha,
                                    factorAlpha);
        result |= ToByte(value) << shift;
    }
    uint32_t alphaOp = stage[D3DTSS_ALPHAOP];
    uint32_t a1 = argument(stage[D3DTSS_ALPHAARG1]), a2 = argument(stage[D3DTSS_ALPHAARG2]);
    // A disabled colour operation switches off the stage for alpha too, so either one lets the
    // diffuse alpha through.
    float alpha = (alphaOp == D3DTOP_DISABLE || colorOp == D3DTOP_DISABLE)
                      ? diffuseAlpha
                      : Combine(alphaOp, Channel(a1, 24), Channel(a2, 24), diffuseAlpha, textureAlpha, factorAlpha);
    return result | ToByte(alpha) << 24;
}

// A target must be set and the coordinates must lie inside it; the callers see to both. The
// destination is read through GetARGB, so a target without alpha counts as opaque in the blend.
void cSoftDevice3D::WriteBlended(int32_t x, int32_t y, uint32_t argb)
{
    cSoftImage& target = *m_pRenderTarget;
    if (!m_RenderState[D3DRS_ALPHABLENDENABLE]) {
        target.SetARGB(x, y, argb);
        return;
    }
    target.SetARGB(x, y, Blend(argb, target.GetARGB(x, y), m_RenderState[D3DRS_SRCBLEND],
                               m_RenderState[D3DRS_DESTBLEND]));
}

// Hands the back buffer to the window. Once it fails, the device stays lost until Reset succeeds,
// even if the window comes back.
HRESULT cSoftDevice3D::Present()
{
    if (m_bLost || !m_pWindow || m_pWindow->IsLost()) {
        m_bLost = true;
        return D3DERR_DEVICELOST;
    }
    cSoftImage& back = *m_pBackBuffer;
    int32_t pitch = 0;
    const uint32_t* pixels = ShownPixels(back, nullptr, m_vPresentFrame, pitch);
    // A back buffer no one wrote on since it was shown last is shown again as it is.
    const uint64_t stamp = back.Stamp();
    const bool same = m_nShownStamp == stamp;
    // Forgotten before the attempt, so a failed Present leaves no stamp that could match later,
    // and the next picture is sent in full. Stamps start at 1, so 0 fits no image.
    m_nShownStamp = 0;
    if (!(same ? m_pWindow->PresentUnchanged(pixels, back.Width(), back.Height(), pitch)
               : m_pWindow->Present(pixels, back.Width(), back.Height(), pitch))) {
        m_bLost = true;
        return D3DERR_DEVICELOST;
    }
    m_nShownStamp = stamp;
    ++m_nPresents;
    return D3D_OK;
}

// Tells two stages of recovery apart: DEVICELOST while the window is lost and the caller can do
// nothing but wait, DEVICENOTRESET once it is back and Reset is due.
HRESULT cSoftDevice3D::TestCooperativeLevel() const
{
    if (!m_pWindow || m_pWindow->IsLost())
        return D3DERR_DEVICELOST;
    return m_bLost ? D3DERR_DEVICENOTRESET : D3D_OK;
}

// Makes a new back buffer and puts the states back to their defaults. While the window is lost
// nothing is touched. If device-pool images remain, it fails with textures unbound and the old
// back buffer as target, so it can be tried again once they are gone. Vertex and index buffers
// stay bound.
HRESULT cSoftDevice3D::Reset(D3DPRESENT_PARAMETERS& params)
{
    if (!m_pWindow || m_pWindow->IsLost())
        return D3DERR_DEVICELOST;
    // The device lets go of what it holds; every other device-pool resource must be
    // gone already, as the device demands.
    for (cSoftImage*& texture : m_pTexture)
        if (texture) {
            texture->Release();
            texture = nullptr;
        }
    if (m_pRenderTarget)
        m_pRenderTarget->Release();
    m_pRenderTarget = m_pBackBuffer;
    m_pRenderTarget->AddRef();
    // Tested after the unbinding, since a texture whose last reference was the device's has just
    // left the count.
    if (g_nDevicePoolCount > 0)
        return D3DERR_INVALIDCALL;
    m_Params = params;
    // Both references to the old back buffer are dropped before the new one is made, so the two do
    // not take memory together unless a caller still holds the old one.
    m_pRenderTarget->Release();
    if (m_pBackBuffer)
        m_pBackBuffer->Release();
    m_pBackBuffer = new cSoftImage(static_cast<int32_t>(params.BackBufferWidth),
                                   static_cast<int32_t>(params.BackBufferHeight), params.BackBufferFormat, true);
    m_pRenderTarget = m_pBackBuffer;
    m_pRenderTarget->AddRef();
    SetDefaultStates(m_RenderState, m_StageState);
    m_bInScene = false;
    m_bLost = false;
    return D3D_OK;
}

// ---- the Direct3D object ----

int32_t cSoftDirect3D::Release()
{
    int32_t left = --m_nRef;
    if (left == 0)
        delete this;
    return left;
}

// Copies the caps as they stand now, including changes made through SoftDeviceCaps.
HRESULT cSoftDirect3D::GetDeviceCaps(uint32_t adapter, uint32_t, D3DCAPS9* caps) const
{
    if (adapter != 0 || !caps)
        return D3DERR_INVALIDCALL;
    *caps = SoftDeviceCaps();
    return D3D_OK;
}

// Needs a back buffer format of at least 16 bits. A full-screen mode is tried on the display
// before the device is made. A windowed size of 0 is filled in and written back to params, so the
// caller learns the real size.
HRESULT cSoftDirect3D::CreateDevice(uint32_t adapter, uint32_t, IDisplayDevice* focus, uint32_t,
                                    D3DPRESENT_PARAMETERS* params, cSoftDevice3D** device)
{
    *device = nullptr;
    if (adapter != 0 || !focus || !params || FormatBits(params->BackBufferFormat) < 16)
        return D3DERR_INVALIDCALL;
    int32_t width = params->Windowed ? 0 : static_cast<int32_t>(params->BackBufferWidth);
    int32_t height = params->Windowed ? 0 : static_cast<int32_t>(params->BackBufferHeight);
    if (!params->Windowed &&
        !focus->TestMode(width, height, FormatBits(params->BackBufferFormat),
                         static_cast<int32_t>(params->FullScreen_RefreshRateInHz)))
        return D3DERR_INVALIDCALL;
    if (params->Windowed) {
        // A windowed device takes the client area's size when none is given.
        int32_t rect[4];
        focus->GetClientRect(rect);
        if (params->BackBufferWidth == 0)
            params->BackBufferWidth = static_cast<uint32_t>(rect[2] - rect[0]);
        if (params->BackBufferHeight == 0)
            params->BackBufferHeight = static_cast<uint32_t>(rect[3] - rect[1]);
    }
    *device = new cSoftDevice3D(focus, *params);
    return D3D_OK;
}

// Gives null when the display reports a DirectX version below 9 or the SDK version does not match,
// so callers have to test the result.
cSoftDirect3D* Direct3DCreate9(IDisplayDevice* display, int32_t sdkVersion)
{
    if (!display || sdkVersion != D3D_SDK_VERSION || display->DirectXVersion() < 9)
        return nullptr;
    return new cSoftDirect3D();
}

// ---- DirectDraw ----

int32_t cSoftPalette::Release()
{
    int32_t left = --m_nRef;
    if (left == 0)
        delete this;
    return left;
}

// start is tested first, so 256 - start cannot wrap: from 250 on there is room for 6 entries.
// Surfaces look the palette up when they are shown, so no pixels change here.
HRESULT cSoftPalette::SetEntries(uint32_t, uint32_t start, uint32_t count, const PALETTEENTRY* entries)
{
    if (!entries || start > 256 || count > 256 - start)
        return DDERR_INVALIDPARAMS;
    std::copy(entries, entries + count, m_Entries + start);
    return DD_OK;
}

HRESULT cSoftPalette::GetEntries(uint32_t, uint32_t start, uint32_t count, PALETTEENTRY* entries) const
{
    if (!entries || start > 256 || count > 256 - start)
        return DDERR_INVALIDPARAMS;
    std::copy(m_Entries + start, m_Entries + start + count, entries);
    return DD_OK;
}

int32_t cSoftClipper::Release()
{
    int32_t left = --m_nRef;
    if (left == 0)
        delete this;
    return left;
}

// The window is kept as a bare pointer. DDSetClipper accepts the clipper once it is set.
HRESULT cSoftClipper::SetHWnd(uint32_t, IDisplayDevice* window)
{
    if (!window)
        return DDERR_INVALIDPARAMS;
    m_pWindow = window;
    return DD_OK;
}

// 16 bits means 5-6-5, in line with the masks GetPixelFormat reports. Depths other than 8, 16 and
// 24 become X8R8G8B8.
D3DFORMAT DirectDrawFormat(int32_t bpp)
{
    switch (bpp) {
    case 8:
        return D3DFMT_P8;
    case 16:
        return D3DFMT_R5G6B5;
    case 24:
        return D3DFMT_R8G8B8;
    default:
        return D3DFMT_X8R8G8B8;
    }
}

cSoftDirectDraw::cSoftDirectDraw(IDisplayDevice* display) : m_pDisplay(display)
{
    // Surfaces get the desktop's depth until SetDisplayMode sets another.
    m_nBpp = display ? display->DesktopBits() : 32;
}

int32_t cSoftDirectDraw::Release()
{
    int32_t left = --m_nRef;
    if (left == 0)
        delete this;
    return left;
}

// The flags decide later whether SetDisplayMode is allowed and whether the primary takes the
// mode's size or the window's, so this call comes before both.
HRESULT cSoftDirectDraw::SetCooperativeLevel(IDisplayDevice* window, uint32_t flags)
{
    if (!window)
        return DDERR_INVALIDPARAMS;
    m_dwCoopFlags = flags;
    return DD_OK;
}

// Asks the display whether it can show the mode and records it; on failure the earlier mode stays
// recorded. Surfaces made before keep their depth, and blits between different depths are refused,
// so surfaces belong after this call.
HRESULT cSoftDirectDraw::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bpp, uint32_t refresh, uint32_t)
{
    if (!(m_dwCoopFlags & DDSCL_EXCLUSIVE) || !m_pDisplay ||
        !m_pDisplay->TestMode(static_cast<int32_t>(width), static_cast<int32_t>(height), static_cast<int32_t>(bpp),
                              static_cast<int32_t>(refresh)))
        return E_FAIL;
    m_nBpp = static_cast<int32_t>(bpp);
    m_nWidth = static_cast<int32_t>(width);
    m_nHeight = static_cast<int32_t>(height);
    return DD_OK;
}

// Brings back the desktop's depth for surfaces made from now on. The recorded width and height
// stay.
HRESULT cSoftDirectDraw::RestoreDisplayMode()
{
    if (m_pDisplay)
        m_nBpp = m_pDisplay->DesktopBits();
    return DD_OK;
}

// Makes either the primary with its back buffers or a plain surface. The format follows the
// current depth and is not read from desc. The primary is not counted as video memory, while plain
// surfaces are unless they ask for system memory.
HRESULT cSoftDirectDraw::CreateSurface(DDSURFACEDESC2* desc, cSoftImage** surface)
{
    *surface = nullptr;
    if (!desc)
        return DDERR_INVALIDPARAMS;
    D3DFORMAT format = DirectDrawFormat(m_nBpp);
    if (desc->dwCaps & DDSCAPS_PRIMARYSURFACE) {
        int32_t width = m_nWidth, height = m_nHeight;
        // Without full screen the primary stands for the window, so it takes the size the client
        // area has at this moment.
        if (!(m_dwCoopFlags & DDSCL_FULLSCREEN) && m_pDisplay) {
            int32_t rect[4];
            m_pDisplay->GetClientRect(rect);
            width = rect[2] - rect[0];
            height = rect[3] - rect[1];
        }
        if (width <= 0 || height <= 0)
            return DDERR_INVALIDPARAMS;
        cSoftImage* primary = new cSoftImage(width, height, format);
        primary->m_dwCaps = desc->dwCaps;
        // Back buffers need both the flip capability and a count, and at most three are made. The
        // primary holds their first reference and drops it when it is destroyed.
        if ((desc->dwCaps & DDSCAPS_FLIP) && (desc->dwFlags & DDSD_BACKBUFFERCOUNT)) {
            for (uint32_t i = 0; i < desc->dwBackBufferCount && i < 3; ++i) {
                cSoftImage* back = new cSoftImage(width, height, format);
                back->m_dwCaps = DDSCAPS_BACKBUFFER;
                primary->m_vAttached.push_back(back);
            }
        }
        *surface = primary;
        return DD_OK;
    }
    if (desc->dwWidth == 0 || desc->dwHeight == 0 || desc->dwWidth > 16384 || desc->dwHeight > 16384)
        return DDERR_INVALIDPARAMS;
    bool video = !(desc->dwCaps & DDSCAPS_SYSTEMMEMORY);
    // Reserved before the image is made, so a refusal leaves nothing to undo. A request with
    // DDSCAPS_SYSTEMMEMORY skips the limit.
    if (video && !ReserveVideoMemory(ImageBytes(desc->dwWidth, desc->dwHeight, format)))
        return DDERR_OUTOFVIDEOMEMORY;
    cSoftImage* image = new cSoftImage(static_cast<int32_t>(desc->dwWidth), static_cast<int32_t>(desc->dwHeight), format);
    image->m_dwCaps = desc->dwCaps | (video ? DDSCAPS_VIDEOMEMORY : 0);
    if (video)
        image->CountVideoMemory(false);
    *surface = image;
    return DD_OK;
}

// Gives the first back buffer with a reference that the caller has to release. After a Flip the
// same object is still the first back buffer, holding other pixels.
HRESULT cSoftDirectDraw::GetAttachedSurface(cSoftImage* primary, uint32_t caps, cSoftImage** surface)
{
    *surface = nullptr;
    if (!primary || !(caps & DDSCAPS_BACKBUFFER) || primary->m_vAttached.empty())
        return DDERR_INVALIDPARAMS;
    *surface = primary->m_vAttached.front();
    (*surface)->AddRef();
    return DD_OK;
}

// entries must hold 256 colours, as that many are copied without a count.
HRESULT cSoftDirectDraw::CreatePalette(uint32_t, const PALETTEENTRY* entries, cSoftPalette** palette)
{
    *palette = nullptr;
    if (!entries)
        return DDERR_INVALIDPARAMS;
    cSoftPalette* made = new cSoftPalette();
    std::copy(entries, entries + 256, made->m_Entries);
    *palette = made;
    return DD_OK;
}

HRESULT cSoftDirectDraw::CreateClipper(uint32_t, cSoftClipper** clipper)
{
    *clipper = new cSoftClipper();
    return DD_OK;
}

// DDGetPixelFormat splits these masks into shifts and resting masks. Zero masks at 8 bits say that
// a pixel is a palette number and has no colour fields.
HRESULT cSoftDirectDraw::GetPixelFormat(DDSURFACEDESC2* desc) const
{
    if (!desc)
        return DDERR_INVALIDPARAMS;
    desc->nBitCount = m_nBpp;
    switch (m_nBpp) {
    case 8:
        desc->dwRBitMask = desc->dwGBitMask = desc->dwBBitMask = 0;
        break;
    case 16:
        desc->dwRBitMask = 0xF800;
        desc->dwGBitMask = 0x07E0;
        desc->dwBBitMask = 0x001F;
        break;
    default:
        desc->dwRBitMask = 0xFF0000;
        desc->dwGBitMask = 0xFF00;
        desc->dwBBitMask = 0xFF;
        break;
    }
    return DD_OK;
}

// An 8-bit primary goes through its palette here, so a palette change shows with the next call. If
// the display refuses the picture, the primary and its back buffers are marked lost together, and
// Restore has to clear the mark.
HRESULT cSoftDirectDraw::PresentPrimary(cSoftImage* primary)
{
    if (!primary || !m_pDisplay)
        return DDERR_INVALIDPARAMS;
    if (primary->m_bLost)
        return DDERR_SURFACELOST;
    const PALETTEENTRY* palette = primary->m_pPalette ? primary->m_pPalette->Entries() : nullptr;
    int32_t pitch = 0;
    const uint32_t* pixels = ShownPixels(*primary, palette, m_vFrame, pitch);
    if (!m_pDisplay->Present(pixels, primary->Width(), primary->Height(), pitch)) {
        primary->m_bLost = true;
        for (cSoftImage* attached : primary->m_vAttached)
            attached->m_bLost = true;
        return DDERR_SURFACELOST;
    }
    return DD_OK;
}

cSoftDirectDraw* DirectDrawCreateEx(IDisplayDevice* display)
{
    if (!display)
        return nullptr;
    return new cSoftDirectDraw(display);
}

// low is a raw pixel in the surface's own format. It is not cut to the pixel size, so a key wider
// than a pixel matches none, a case the copy routines test for.
HRESULT DDSetColorKey(cSoftImage* surface, uint32_t flags, uint32_t low, uint32_t)
{
    if (!surface || !(flags & DDCKEY_SRCBLT))
        return DDERR_INVALIDPARAMS;
    surface->m_bHasColorKey = true;
    surface->m_dwColorKey = low;
    return DD_OK;
}

// A null palette removes the current one. The new palette gets its reference before the old one
// loses its own, so setting the same one twice does not free it in between.
HRESULT DDSetPalette(cSoftImage* surface, cSoftPalette* palette)
{
    if (!surface || surface->Bits() != 8)
        return DDERR_INVALIDPARAMS;
    if (palette)
        palette->AddRef();
    if (surface->m_pPalette)
        surface->m_pPalette->Release();
    surface->m_pPalette = palette;
    return DD_OK;
}

// Checks its arguments and keeps nothing. The blits below refuse a rectangle outside the surface
// and do not clip it, with or without a clipper.
HRESULT DDSetClipper(cSoftImage* surface, cSoftClipper* clipper)
{
    return (surface && clipper && clipper->Window()) ? DD_OK : DDERR_INVALIDPARAMS;
}

namespace {

// The pixel type of a depth other than 24 bits.
template <int Bytes>
using PixelOf = std::conditional_t<Bytes == 4, uint32_t, std::conditional_t<Bytes == 2, uint16_t, uint8_t>>;

// Keyed pixels one at a time from i on: the source pixel unless it is the key.
template <int Bytes>
void KeyedTail(uint8_t* out, const uint8_t* in, int32_t i, int32_t count, PixelOf<Bytes> key)
{
    // Does what the vector loops leave over, with i as the first pixel not yet drawn. Copying
    // through memcpy asks no alignment of the rows.
    for (; i < count; ++i) {
        PixelOf<Bytes> value;
        std::memcpy(&value, in + static_cast<size_t>(i) * Bytes, Bytes);
        if (value != key)
            std::memcpy(out + static_cast<size_t>(i) * Bytes, &value, Bytes);
    }
}

#if defined(__SSE2__)
// Keyed pixels, sixteen bytes at a time: the source pixel unless it is the key, else the
// destination's. Gives back how many pixels it drew.
template <int Bytes>
int32_t KeyedSixteenBytes(uint8_t* out, const uint8_t* in, int32_t count, PixelOf<Bytes> key)
{
    const __m128i k = Bytes == 4   ? _mm_set1_epi32(static_cast<int>(key))
                      : Bytes == 2 ? _mm_set1_epi16(static_cast<short>(key))
                                   : _mm_set1_epi8(static_cast<char>(key));
    int32_t i = 0;
    // A step is four pixels at 32 bits, eight at 16 and sixteen at 8. The comparison fills a
    // pixel's lane with ones or zeros, so the selection below takes whole pixels.
    for (; i + 16 / Bytes <= count; i += 16 / Bytes) {
        __m128i* o = reinterpret_cast<__m128i*>(out + static_cast<size_t>(i) * Bytes);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + static_cast<size_t>(i) * Bytes));
        const __m128i isKey = Bytes == 4   ? _mm_cmpeq_epi32(s, k)
                              : Bytes == 2 ? _mm_cmpeq_epi16(s, k)
                                           : _mm_cmpeq_epi8(s, k);
        _mm_storeu_si128(o, _mm_or_si128(_mm_and_si128(isKey, _mm_loadu_si128(o)), _mm_andnot_si128(isKey, s)));
    }
    return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// Keyed rows as KeyedSixteenBytes, 32 bytes at a time. Pitches in bytes.
template <int Bytes>
__attribute__((target("avx2"))) void KeyedRows(uint8_t* out, size_t outPitch, const uint8_t* in, size_t inPitch,
                                               int32_t count, int32_t rows, PixelOf<Bytes> key)
{
    const __m256i k = Bytes == 4   ? _mm256_set1_epi32(static_cast<int>(key))
                      : Bytes == 2 ? _mm256_set1_epi16(static_cast<short>(key))
                                   : _mm256_set1_epi8(static_cast<char>(key));
    // Pixels past the last full 32 bytes go to KeyedTail: a row of 21 pixels at 16 bits leaves 5
    // after one step.
    for (int32_t j = 0; j < rows; ++j, out += outPitch, in += inPitch) {
        int32_t i = 0;
        for (; i + 32 / Bytes <= count; i += 32 / Bytes) {
            __m256i* o = reinterpret_cast<__m256i*>(out + static_cast<size_t>(i) * Bytes);
            const __m256i s =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + static_cast<size_t>(i) * Bytes));
            const __m256i isKey = Bytes == 4   ? _mm256_cmpeq_epi32(s, k)
                                  : Bytes == 2 ? _mm256_cmpeq_epi16(s, k)
                                               : _mm256_cmpeq_epi8(s, k);
            // blendv chooses by the top bit of each byte. This serves the three pixel sizes alike,
            // because the comparison fills the bytes of a pixel with the same value.
            _mm256_storeu_si256(o, _mm256_blendv_epi8(s, _mm256_loadu_si256(o), isKey));
        }
        KeyedTail<Bytes>(out, in, i, count, key);
    }
}
#endif

// One row of a DirectDraw blit: source pixels at the given columns of row `sy` to
// (x, y) onwards, the source's key skipped when `keyed`. Both images have one depth.
template <int Bytes>
void CopyRowOf(uint8_t* out, const uint8_t* in, const int32_t* columns, int32_t count, bool keyed, uint32_t key)
{
    if (!columns) {
        // Columns one apart from the first: whole rows.
        if (!keyed) {
            std::memcpy(out, in, static_cast<size_t>(count) * Bytes);
            return;
        }
        if constexpr (Bytes != 3) {
            // Without this test the key would be cut to the pixel size and could match by
            // accident: at 16 bits 0x1F81F would turn into 0xF81F.
            if (key > PixelOf<Bytes>(~PixelOf<Bytes>(0))) {
                std::memcpy(out, in, static_cast<size_t>(count) * Bytes);  // no pixel can be the key
                return;
            }
            int32_t i = 0;
#if defined(__SSE2__)
            i = KeyedSixteenBytes<Bytes>(out, in, count, static_cast<PixelOf<Bytes>>(key));
#endif
            KeyedTail<Bytes>(out, in, i, count, static_cast<PixelOf<Bytes>>(key));
            return;
        }
        // No integer type has 24 bits, so three bytes are copied into a zeroed word and compared
        // there.
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = in + static_cast<size_t>(i) * Bytes;
            uint32_t value = 0;
            std::memcpy(&value, p, Bytes);
            if (!(value == key))
                std::memcpy(out + static_cast<size_t>(i) * Bytes, p, Bytes);
        }
        return;
    }
    // Stretched rows: columns[i] is the source column of pixel i, counted from the start of the
    // source row, and may repeat.
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = in + static_cast<size_t>(columns[i]) * Bytes;
        uint32_t value = 0;
        std::memcpy(&value, p, Bytes);  // little-endian: the pixel's raw value
        if (keyed && value == key)
            continue;
        std::memcpy(out + static_cast<size_t>(i) * Bytes, p, Bytes);
    }
}

// `columns` null: the columns from `firstColumn` on, one apart.
void CopyRow(cSoftImage& dest, int32_t x, int32_t y, const cSoftImage& source, int32_t sy, const int32_t* columns,
             int32_t firstColumn, int32_t count, bool keyed)
{
    uint8_t* out = dest.Row(y) + static_cast<size_t>(x) * static_cast<size_t>(dest.BytesPerPixel());
    const uint8_t* in = source.Row(sy);
    // Entries of a column table are absolute, so with a table in stays at the start of the row.
    if (!columns)
        in += static_cast<size_t>(firstColumn) * static_cast<size_t>(source.BytesPerPixel());
    switch (source.BytesPerPixel()) {
    case 1:
        return CopyRowOf<1>(out, in, columns, count, keyed, source.m_dwColorKey);
    case 2:
        return CopyRowOf<2>(out, in, columns, count, keyed, source.m_dwColorKey);
    case 3:
        return CopyRowOf<3>(out, in, columns, count, keyed, source.m_dwColorKey);
    default:
        return CopyRowOf<4>(out, in, columns, count, keyed, source.m_dwColorKey);
    }
}

// The rows of `src` to (x, y) onwards, whole: the depth looked up once for the rectangle.
template <int Bytes>
void CopyRectOf(cSoftImage& dest, int32_t x, int32_t y, const cSoftImage& source, const RECT& src, bool keyed)
{
    const int32_t count = src.right - src.left;
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (Bytes != 3) {
        // The rectangle goes to KeyedRows in one call when the key fits a pixel. A wider key falls
        // to the row loop below, which then copies plainly.
        if (keyed && kHasEights && source.m_dwColorKey <= PixelOf<Bytes>(~PixelOf<Bytes>(0))) {
            KeyedRows<Bytes>(dest.Row(y) + static_cast<size_t>(x) * Bytes, static_cast<size_t>(dest.Pitch()),
                             source.Row(src.top) + static_cast<size_t>(src.left) * Bytes,
                             static_cast<size_t>(source.Pitch()), count, src.bottom - src.top,
                             static_cast<PixelOf<Bytes>>(source.m_dwColorKey));
            return;
        }
    }
#endif
    for (int32_t j = 0; j < src.bottom - src.top; ++j)
        CopyRowOf<Bytes>(dest.Row(y + j) + static_cast<size_t>(x) * Bytes,
                         source.Row(src.top + j) + static_cast<size_t>(src.left) * Bytes, nullptr, count, keyed,
                         source.m_dwColorKey);
}

// Turns the pixel size into a template argument. Both images must have the same size of pixel and
// the rectangles must have been checked, as nothing is clipped from here on.
void CopyRect(cSoftImage& dest, int32_t x, int32_t y, const cSoftImage& source, const RECT& src, bool keyed)
{
    switch (source.BytesPerPixel()) {
    case 1:
        return CopyRectOf<1>(dest, x, y, source, src, keyed);
    case 2:
        return CopyRectOf<2>(dest, x, y, source, src, keyed);
    case 3:
        return CopyRectOf<3>(dest, x, y, source, src, keyed);
    default:
        return CopyRectOf<4>(dest, x, y, source, src, keyed);
    }
}

// An empty rectangle passes, even one on the far edge. One whose right lies left of its left, or
// whose bottom lies above its top, does not.
bool RectInside(const RECT& r, const cSoftImage& image)
{
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= image.Width() &&
           r.bottom <= image.Height();
}

}  // namespace

// Copies without stretching, so the destination takes the source rectangle's size. Reaching
// outside either image is an error and is not clipped. Keying needs both the flag and a key set on
// the source.
HRESULT DDSurfaceBltFast(cSoftImage* dest, int32_t x, int32_t y, cSoftImage* source, const RECT* sourceRect,
                         uint32_t flags)
{
    if (!dest || !source || dest->Bits() != source->Bits())
        return DDERR_INVALIDPARAMS;
    if (dest->m_bLost || source->m_bLost)
        return DDERR_SURFACELOST;
    RECT src = sourceRect ? *sourceRect : RECT{0, 0, source->Width(), source->Height()};
    RECT dst{x, y, x + (src.right - src.left), y + (src.bottom - src.top)};
    if (!RectInside(src, *source) || !RectInside(dst, *dest))
        return DDERR_INVALIDPARAMS;
    bool keyed = (flags & DDBLTFAST_SRCCOLORKEY) && source->m_bHasColorKey;
    // A copy within one image goes through the pixel loop, because memcpy must not be given
    // overlapping rows.
    if (g_bFastPaths && dest != source) {
        CopyRect(*dest, x, y, *source, src, keyed);
        return DD_OK;
    }
    for (int32_t j = 0; j < src.bottom - src.top; ++j)
        for (int32_t i = 0; i < src.right - src.left; ++i) {
            uint32_t pixel = source->GetPixel(src.left + i, src.top + j);
            if (keyed && pixel == source->m_dwColorKey)
                continue;
            dest->SetPixel(x + i, y + j, pixel);
        }
    return DD_OK;
}

// Fills or copies, stretching when the sizes differ. A fill takes fillValue as a raw pixel and
// does not look at the source. A lost surface answers DDERR_SURFACELOST, so the caller can restore
// it and draw again.
HRESULT DDSurfaceBlt(cSoftImage* dest, const RECT* destRect, cSoftImage* source, const RECT* sourceRect,
                     uint32_t flags, uint32_t fillValue)
{
    if (!dest)
        return DDERR_INVALIDPARAMS;
    if (dest->m_bLost)
        return DDERR_SURFACELOST;
    RECT dst = destRect ? *destRect : RECT{0, 0, dest->Width(), dest->Height()};
    if (!RectInside(dst, *dest))
        return DDERR_INVALIDPARAMS;
    if (flags & DDBLT_COLORFILL) {
        dest->FillRect(dst, fillValue);
        return DD_OK;
    }
    if (!source || source->Bits() != dest->Bits())
        return DDERR_INVALIDPARAMS;
    if (source->m_bLost)
        return DDERR_SURFACELOST;
    RECT src = sourceRect ? *sourceRect : RECT{0, 0, source->Width(), source->Height()};
    if (!RectInside(src, *source))
        return DDERR_INVALIDPARAMS;
    int32_t dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    int32_t sw = src.right - src.left, sh = src.bottom - src.top;
    // There is nothing to draw, and dw and dh are divisors below.
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return DD_OK;
    bool keyed = (flags & DDBLT_KEYSRC) && source->m_bHasColorKey;
    if (g_bFastPaths && dest != source) {
        // Unstretched rows copy whole; stretched ones by their columns.
        std::vector<int32_t> columns(sw == dw ? 0 : static_cast<size_t>(dw));
        // Destination column i takes source column i * sw / dw, rounded down: from 4 to 8 pixels
        // wide, column 5 reads column 2. The product is made in 64 bits so that it cannot
        // overflow.
        for (int32_t i = 0; i < static_cast<int32_t>(columns.size()); ++i)
            columns[static_cast<size_t>(i)] = src.left + static_cast<int32_t>(static_cast<int64_t>(i) * sw / dw);
        // Null tells CopyRow that the columns follow one another. The height is scaled row by row
        // in either case.
        const int32_t* stretched = columns.empty() ? nullptr : columns.data();
        for (int32_t j = 0; j < dh; ++j) {
            int32_t sy = src.top + static_cast<int32_t>(static_cast<int64_t>(j) * sh / dh);
            CopyRow(*dest, dst.left, dst.top + j, *source, sy, stretched, src.left, dw, keyed);
        }
        return DD_OK;
    }
    // Scales with the same rounding as above, so both ways pick the same source pixels.
    for (int32_t j = 0; j < dh; ++j) {
        int32_t sy = src.top + static_cast<int32_t>(static_cast<int64_t>(j) * sh / dh);
        for (int32_t i = 0; i < dw; ++i) {
            int32_t sx = src.left + static_cast<int32_t>(static_cast<int64_t>(i) * sw / dw);
            uint32_t pixel = source->GetPixel(sx, sy);
            if (keyed && pixel == source->m_dwColorKey)
                continue;
            dest->SetPixel(dst.left + i, dst.top + j, pixel);
        }
    }
    return DD_OK;
}

// Hands out the whole surface: lpSurface points at its first row and lPitch is the step between
// rows in bytes. A surface already locked answers DDERR_SURFACEBUSY, so a lock has to be followed
// by DDSurfaceUnlock. desc is written on success alone.
HRESULT DDSurfaceLock(cSoftImage* surface, DDSURFACEDESC2* desc, uint32_t)
{
    if (!surface || !desc)
        return DDERR_INVALIDPARAMS;
    if (surface->m_bLost)
        return DDERR_SURFACELOST;
    if (!surface->Lock())
        return DDERR_SURFACEBUSY;
    desc->dwWidth = static_cast<uint32_t>(surface->Width());
    desc->dwHeight = static_cast<uint32_t>(surface->Height());
    desc->lPitch = surface->Pitch();
    desc->lpSurface = surface->Data();
    desc->nBitCount = surface->Bits();
    return DD_OK;
}

// Also answers DD_OK for a surface that was not locked. Writes through the old pointer after this
// call would not be marked as a change.
HRESULT DDSurfaceUnlock(cSoftImage* surface)
{
    if (!surface)
        return DDERR_INVALIDPARAMS;
    surface->Unlock();
    return DD_OK;
}
