/*
 * Makes, fills, mirrors, locks and frees the game's picture surfaces on two back ends. While
 * lpDTCon is set a surface is a Direct3D texture held in the record's lpDT, otherwise a DirectDraw
 * surface held in lpDDPart. A file goes through ReadPicture, then CreateTextureFromBitmap turns it
 * into a texture or CopyPicture writes it to the DirectDraw surface. Surfaces made with device
 * objects get a number and an entry in RegisteredSurfaces, which stores bare pointers, so
 * DDReleaseSurface must run before such a record goes away. DDPixelLock gives direct access to the
 * pixels on both back ends.
 */
#include "draw/Surface.h"

#include "draw/BitmapFile.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "draw/PicturePrefetch.h"
#include "draw/VirtualBackBuffer.h"

#include "framework/CheckedVector.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"

#include <algorithm>
#include <iterator>

namespace {

// "このビデオカードでは横幅%dを超える画像はサポートされていません！"
const char kTooWide[] =
    "\x82\xB1\x82\xCC\x83r\x83""f\x83I\x83J\x81[\x83h\x82\xC5\x82\xCD\x89\xA1\x95\x9D%d\x82\xF0\x92\xB4\x82\xA6\x82\xE9"
    "\x89\xE6\x91\x9C\x82\xCD\x83T\x83|\x81[\x83g\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81I";
// "このビデオカードでは縦幅%dを超える画像はサポートされていません！"
const char kTooHigh[] =
    "\x82\xB1\x82\xCC\x83r\x83""f\x83I\x83J\x81[\x83h\x82\xC5\x82\xCD\x8F""c\x95\x9D%d\x82\xF0\x92\xB4\x82\xA6\x82\xE9"
    "\x89\xE6\x91\x9C\x82\xCD\x83T\x83|\x81[\x83g\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81I";
// "上記の理由でテクスチャの描画が失敗する可能性があります。(%s)"
const char kMayFail[] =
    "\x8F\xE3\x8BL\x82\xCC\x97\x9D\x97R\x82\xC5\x83""e\x83N\x83X\x83`\x83\x83\x82\xCC\x95`\x89\xE6\x82\xAA\x8E\xB8\x94s"
    "\x82\xB7\x82\xE9\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81""B(%s)";
// "空"
const char kEmpty[] = "\x8B\xF3";
// "VRAM不足のためシステムメモリにテクスチャを作成します。(%s)"
const char kNoVram[] =
    "VRAM\x95s\x91\xAB\x82\xCC\x82\xBD\x82\xDF\x83V\x83X\x83""e\x83\x80\x83\x81\x83\x82\x83\x8A\x82\xC9\x83""e\x83N"
    "\x83X\x83`\x83\x83\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC\x82\xB7\x81""B(%s)";
// "DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORTの指定は未対応です。DTMEMORYTYPE_VIDEO_RTでテクスチャを作成します。"
const char kNoRtUnsupported[] =
    "DDCreateSurfaceFromFile Err DTMEMORYTYPE_VIDEO_NORT\x82\xCC\x8Ew\x92\xE8\x82\xCD\x96\xA2\x91\xCE\x89\x9E\x82\xC5"
    "\x82\xB7\x81""BDTMEMORYTYPE_VIDEO_RT\x82\xC5\x83""e\x83N\x83X\x83`\x83\x83\x82\xF0\x8D\xEC\x90\xAC\x82\xB5\x82\xDC"
    "\x82\xB7\x81""B";
// "テクスチャの作成に失敗。(%s)"
const char kTextureFailed[] = "\x83""e\x83N\x83X\x83`\x83\x83\x82\xCC\x8D\xEC\x90\xAC\x82\xC9\x8E\xB8\x94s\x81""B(%s)";
// "%s の読み込みに失敗！"
const char kLoadFailed[] = "%s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81I";
// "D3DではDDLockは未対応"
const char kNoDDLock[] = "D3D\x82\xC5\x82\xCD""DDLock\x82\xCD\x96\xA2\x91\xCE\x89\x9E";

// The pointer is taken by reference so that the holder's own field becomes null; a second call on
// it then does nothing.
void ReleaseImage(cSoftImage*& image)
{
    if (image) {
        image->Release();
        image = nullptr;
    }
}

// Creation passes true, so a record that is filled again keeps its vertex buffer and the create
// functions make one only where lpVB is null. DDReleaseSurface passes false.
void ReleaseDeviceObjects(DTDATA* dt, bool keepVertexBuffer)
{
    ReleaseImage(dt->lpTexture);
    ReleaseImage(dt->lpSystemSurface);
    ReleaseImage(dt->lpSurface);
    if (!keepVertexBuffer && dt->lpVB) {
        dt->lpVB->Release();
        dt->lpVB = nullptr;
    }
}

// Shows the texture failure text, when the start-up set one, and closes the program.
void ReportTextureFailure()
{
    // The text goes through "%s", so a percent sign inside it is not taken as a format.
    if (lpDTCon && !lpDTCon->strTextureErr.empty())
        ErrMesBoxF("%s", lpDTCon->strTextureErr.c_str());
    // The close is asked for with or without a text. Callers still return their own failure after
    // this.
    RequestFatalClose();
}

// The texture helper: a texture of the asked size within the device's limits.
HRESULT CreateTextureClamped(uint32_t width, uint32_t height, uint32_t usage, D3DPOOL pool, cSoftImage** texture)
{
    // A limit of 0 counts as no limit. With a limit of 2048 a width of 4096 becomes 2048, and a
    // size of 0 is raised to 1. The texture can thus differ from the size asked for, so callers
    // read the real size back from its surface level.
    const D3DCAPS9& caps = lpDTCon->d3dCaps;
    width = std::min(width, caps.MaxTextureWidth ? caps.MaxTextureWidth : width);
    height = std::min(height, caps.MaxTextureHeight ? caps.MaxTextureHeight : height);
    return lpDevice->CreateTexture(std::max(width, 1u), std::max(height, 1u), 1, usage, lpDTCon->d3dfmtTexture, pool,
                                   texture);
}

// The file texture helper: the bitmap at the top left of a texture of the asked size;
// texels of the key colour (and those outside the picture) become transparent black.
// `spare`, the bitmap's own pixels when nothing needs them after, become the texture's
// pixels where they fill it, converted where they are.
HRESULT CreateTextureFromBitmap(const cBitmapFile& bitmap, uint32_t width, uint32_t height, uint32_t usage,
                                D3DPOOL pool, uint32_t key, cSoftImage** texture, cPixelBlock* spare = nullptr)
{
    // A failure here comes before `spare` is touched, so the caller can pass the same pixels again
    // in a second try with another pool.
    HRESULT hr = CreateTextureClamped(width, height, usage, pool, texture);
    if (FAILED(hr))
        return hr;
    cSoftImage& image = **texture;
    // The texture may be smaller than the picture, after clamping to the device limits, or larger,
    // after rounding up; only the part they share is copied.
    int32_t w = std::min(image.Width(), bitmap.nWidth), h = std::min(image.Height(), bitmap.nHeight);
    if (image.Format() == D3DFMT_A8R8G8B8 && image.BytesPerPixel() == 4) {
        // Handing the block over needs equal sizes in both directions, because its rows follow
        // each other with no gap.
        if (spare && image.Width() == bitmap.nWidth && image.Height() == bitmap.nHeight) {
            uint32_t* __restrict pixels = spare->data();
            const size_t count = spare->size();
            for (size_t i = 0; i < count; ++i) {
                // Alpha is set to FF before the comparison because the key carries FF too. With
                // key 0xFFFF00FF the pixel 0x00FF00FF becomes 0xFFFF00FF, matches, and is stored
                // as 0.
                const uint32_t argb = 0xFF000000u | pixels[i];
                pixels[i] = argb == key ? 0u : argb;
            }
            // The bitmap has given its pixels away after this; the caller may still use its width
            // and height, but not its pixels.
            image.TakePixels(spare->Release());
            return D3D_OK;
        }
        // 32 bits with alpha: the colours go into each row as they are, a row at a time.
        for (int32_t y = 0; y < h; ++y) {
            uint32_t* __restrict row = reinterpret_cast<uint32_t*>(image.Row(y));
            const uint32_t* __restrict source = bitmap.vPixels.data() + static_cast<size_t>(y) * bitmap.nWidth;
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t argb = 0xFF000000u | source[x];
                row[x] = argb == key ? 0u : argb;
            }
        }
        return D3D_OK;
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Other formats take the slower way, where SetARGB converts one texel at a time.
            uint32_t argb = 0xFF000000u | bitmap.Pixel(x, y);
            image.SetARGB(x, y, argb == key ? 0u : argb);
        }
    return D3D_OK;
}

// The list keeps the address of the record, so the record must stay where it is until
// DDReleaseSurface takes it out.
void RegisterSurface(DDSURFACEDATA* sd) { RegisteredSurfaces().push_back(sd); }

// Clear works on the bound target, so the surface is bound first and lpRestTarget is put back
// afterwards. When the binding fails nothing is cleared, since the clear would hit whatever target
// is still bound.
void ClearRenderTarget(DDSURFACEDATA* sd, uint32_t color)
{
    if (DDSetRenderTarget(0, sd)) {
        lpDevice->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
        DDSetRenderTarget(0, lpDTCon->lpRestTarget);
    }
}

// Counts the set bits wherever they lie in the mask: 0x1F gives 5 and 0x3F gives 6.
int32_t MaskBits(uint32_t mask)
{
    int32_t bits = 0;
    for (; mask; mask >>= 1)
        bits += static_cast<int32_t>(mask & 1);
    return bits;
}

// Position p mirrored within cells of size t.
int32_t MirrorInCell(int32_t p, int32_t t) { return (p / t + 1) * t - (p % t) - 1; }

// The palette entry nearest to a colour (the display's palette at 8 bits).
uint8_t NearestPaletteIndex(uint32_t rgb, const PALETTEENTRY* palette)
{
    int32_t r = static_cast<int32_t>((rgb >> 16) & 0xFF), g = static_cast<int32_t>((rgb >> 8) & 0xFF),
            b = static_cast<int32_t>(rgb & 0xFF);
    // The start value lies above the largest possible distance, 3 * 255 * 255 = 195075, so the
    // first entry is always accepted.
    int32_t best = 0, bestDistance = 1 << 30;
    for (int32_t i = 0; i < 256; ++i) {
        int32_t dr = r - palette[i].peRed, dg = g - palette[i].peGreen, db = b - palette[i].peBlue;
        int32_t distance = dr * dr + dg * dg + db * db;
        // The strict comparison keeps the lowest index when several entries are equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<uint8_t>(best);
}

// The GDI copy of a bitmap onto a DirectDraw surface, with its cell mirroring.
void GdiCopy(cSoftImage& surface, const cBitmapFile& bmp, int32_t tw, int32_t th)
{
    int32_t width = std::min(surface.Width(), bmp.nWidth), height = std::min(surface.Height(), bmp.nHeight);
    int32_t bits = surface.Bits();
    // These counts tell how many of the upper bits of an 8-bit channel fit into the 16-bit pixel.
    int32_t rBits = MaskBits(pfSurface.dwRedMask), gBits = MaskBits(pfSurface.dwGreenMask),
            bBits = MaskBits(pfSurface.dwBlueMask);
    // Writes one pixel in the surface's own depth. At 16 bits the low bits are cut off: red 200
    // with 5 red bits becomes 200 >> 3 = 25. CopyPicture scales instead and gets 24 for the same
    // value, so the two ways can differ by a step.
    auto put = [&](int32_t x, int32_t y, uint32_t rgb) {
        if (!surface.Contains(x, y))
            return;
        uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        uint32_t pixel;
        if (bits == 8)
            pixel = NearestPaletteIndex(rgb, DDPaletteEntries);
        else if (bits == 16)
            pixel = (r >> (8 - rBits)) << pfSurface.nRedShift | (g >> (8 - gBits)) << pfSurface.nGreenShift |
                    (b >> (8 - bBits)) << pfSurface.nBlueShift;
        else
            pixel = rgb;
        surface.SetPixel(x, y, pixel);
    };
    // Only whole cells are copied when the picture is mirrored.
    int32_t cellsX = tw > 0 ? width / tw : 1, cellsY = th > 0 ? height / th : 1;
    // A width of 100 with cells of 32 gives 3 cells and a span of 96; the last 4 columns keep what
    // the surface held. A picture narrower than one cell gives a span of 0 and nothing is copied.
    int32_t spanX = tw > 0 ? cellsX * tw : width, spanY = th > 0 ? cellsY * th : height;
    for (int32_t y = 0; y < spanY; ++y) {
        // With cells of 32, row 0 reads picture row 31 and row 33 reads row 62. The span covers
        // whole cells inside the picture, so the mirrored row is always one the picture has.
        const uint32_t* source = &bmp.vPixels[static_cast<size_t>(th > 0 ? MirrorInCell(y, th) : y) * bmp.nWidth];
        if (bits == 32) {
            // 0x00RRGGBB is the surface's own format: whole rows, or whole cells reversed.
            uint32_t* row = reinterpret_cast<uint32_t*>(surface.Row(y));
            if (tw > 0) {
                // Reversing a whole cell gives the same result as MirrorInCell for each of its
                // columns.
                for (int32_t cell = 0; cell < spanX; cell += tw)
                    std::reverse_copy(source + cell, source + cell + tw, row + cell);
            } else {
                std::copy(source, source + spanX, row);
            }
            continue;
        }
        for (int32_t x = 0; x < spanX; ++x)
            put(x, y, source[tw > 0 ? MirrorInCell(x, tw) : x]);
    }
}

// The innermost reuse scope of the current thread. Each thread has its own pointer, so a scope is
// not seen by work done on another thread.
thread_local cPictureReuse* t_pPictureReuse = nullptr;

// The picture of `file`: the one a reuse scope keeps when it is of that file, else the one
// read ahead or read now (into the scope's keeping, or into `storage`); null with `error`
// set when it cannot be.
const cBitmapFile* ReadPicture(const std::string& file, cBitmapFile& storage, std::string* error)
{
    cPictureReuse* reuse = t_pPictureReuse;
    // An empty m_strFile means that the scope holds no usable picture, so an empty file name must
    // not match it.
    if (reuse && !reuse->m_strFile.empty() && reuse->m_strFile == file)
        return reuse->m_pPicture.get();
    // The scope has room for one picture. Reading another file overwrites it, and a pointer
    // returned earlier from the same scope then shows the new picture.
    cBitmapFile& picture = reuse ? *reuse->m_pPicture : storage;
    // The picture read ahead is tried first; the file is loaded here only when that gives nothing.
    const bool read = TakePrefetchedPicture(file, picture) || LoadBitmapFile(file, picture, error);
    // After a failed read the name is cleared, so that a later request for the former file does
    // not get a picture that may have been overwritten.
    if (reuse)
        reuse->m_strFile = read ? file : std::string();
    return read ? &picture : nullptr;
}

// CopyBitmap from the picture already read, onto a surface that has its image.
bool CopyPicture(DDSURFACEDATA* sd, const cBitmapFile& bmp, const std::string& szFileName, int32_t nBpp,
                 PALETTEENTRY* lpPalette, int32_t nTileWidth, int32_t nTileHeight);

}  // namespace

// Remembers the scope that was current and takes its place, so scopes can nest. They must end in
// the reverse order and on the thread that made them, because the destructor simply puts the
// remembered pointer back.
cPictureReuse::cPictureReuse() : m_pPicture(std::make_unique<cBitmapFile>()), m_pOuter(t_pPictureReuse)
{
    t_pPictureReuse = this;
}

cPictureReuse::~cPictureReuse() { t_pPictureReuse = m_pOuter; }

// The list is built at the first call, so it exists however early that call comes.
std::list<DDSURFACEDATA*>& RegisteredSurfaces()
{
    static std::list<DDSURFACEDATA*> surfaces;
    return surfaces;
}

// Gives the record the part its back end needs and keeps one that is already there. The choice
// follows bDDUseD3D, while the create functions go by lpDTCon and use the matching part straight
// after this call, so both must name the same back end.
void DDAllocDT(DDSURFACEDATA* sd)
{
    if (!sd)
        return;
    if (bDDUseD3D) {
        if (!sd->lpDT)
            sd->lpDT = new DTDATA();
    } else if (!sd->lpDDPart) {
        sd->lpDDPart = new DDRAWPART();
    }
}

// Rounds a size up to what the device's textures allow; without lpDTCon it stays as it is.
void DDAdjustTextureSize(int32_t* width, int32_t* height)
{
    if (!lpDTCon)
        return;
    if (lpDTCon->bTexPow2) {
        for (int32_t* size : {width, height}) {
            uint32_t value = static_cast<uint32_t>(*size);
            // Clearing the lowest set bit leaves 0 for a power of two, so 512 stays 512, and 0 is
            // left alone too. For 640 the loop finds the highest bit, 512, and doubles it to 1024.
            if (value != 0 && (value & (value - 1)) != 0) {
                uint32_t high = 1;
                while (value >>= 1)
                    high <<= 1;
                *size = static_cast<int32_t>(high * 2);
            }
        }
    }
    // Squaring comes after the rounding, so the larger side is already a power of two where that
    // is required: 640 x 480 becomes 1024 x 512 and then 1024 x 1024.
    if (lpDTCon->bTexSquareOnly)
        *width = *height = std::max(*width, *height);
}

// Reports sizes above the device's limits. The callers take false as a warning, log one more line
// and go on, and CreateTextureClamped then cuts the size down. Both sides are tested, so a picture
// too large both ways logs both messages.
bool DDCheckTextureSize(int32_t width, int32_t height)
{
    if (!lpDTCon)
        return true;
    bool ok = true;
    // The cast makes a negative size a huge one, so it counts as too large.
    if (static_cast<uint32_t>(width) > lpDTCon->d3dCaps.MaxTextureWidth) {
        WriteLogBoth(kTooWide, static_cast<int>(lpDTCon->d3dCaps.MaxTextureWidth));
        ok = false;
    }
    if (static_cast<uint32_t>(height) > lpDTCon->d3dCaps.MaxTextureHeight) {
        WriteLogBoth(kTooHigh, static_cast<int>(lpDTCon->d3dCaps.MaxTextureHeight));
        ok = false;
    }
    return ok;
}

// Only these three codes give false; 0 and any other value give true.
bool DDCheckSurfaceError(uint32_t code)
{
    if (code == CREATESURFACE_ERR || code == LOADIMAGE_ERR || code == SETCOLORKEY_ERR) {
        WriteECLog(DDErrCodeName(code));
        return false;
    }
    return true;
}

// Makes an empty surface. With bRestore set the record keeps its stored memory type, colour key,
// number and vertex buffer, and only what has to be made again is made. The fill argument decides
// whether the new surface is cleared.
bool DDCreateSurface(DDSURFACEDATA* sd, int32_t nWidth, int32_t nHeight, int32_t bColorKey, int32_t nDDMemoryType,
                     int32_t nD3DMemoryType, DDSURFACEDATA* lpNoDevice, int32_t bRestore, bool fill)
{
    if (!sd)
        return false;
    if (!lpDTCon) {
        if (!lpDD)
            return false;
        DDAllocDT(sd);
        // A record used before gives up its old surface first, since CreateSurface overwrites the
        // pointer.
        ReleaseImage(sd->lpDDPart->lpSurface);
        DDSURFACEDESC2 desc;
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = static_cast<uint32_t>(std::max(nWidth, 0));
        desc.dwHeight = static_cast<uint32_t>(std::max(nHeight, 0));
        // Memory type 1 asks for system memory; other values leave the placement to DirectDraw.
        desc.dwCaps = DDSCAPS_OFFSCREENPLAIN | (nDDMemoryType == 1 ? DDSCAPS_SYSTEMMEMORY : 0);
        int32_t memoryType = nDDMemoryType;
        if (FAILED(lpDD->CreateSurface(&desc, &sd->lpDDPart->lpSurface))) {
            // System memory was already the request here, so there is nothing to fall back to.
            if (nDDMemoryType == 1) {
                WriteLogBoth("CreateSurface System Err");
                return false;
            }
            // The second try uses system memory, and the record then notes type 1, the place where
            // the surface really is.
            desc.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
            if (FAILED(lpDD->CreateSurface(&desc, &sd->lpDDPart->lpSurface))) {
                WriteLogBoth("CreateSurface Video -> System Err");
                return false;
            }
            memoryType = 1;
        }
        // A colour key that cannot be set is logged, but the surface still counts as made.
        if (bColorKey == 1 && FAILED(DDSetColorKey(sd->lpDDPart->lpSurface, DDCKEY_SRCBLT, dwColorKey, dwColorKey)))
            WriteLogBoth("SetColorKey Err");
        // The size first, so that the fill covers the new surface whatever the record held.
        sd->nWidth = sd->nTexWidth = nWidth;
        sd->nHeight = sd->nTexHeight = nHeight;
        sd->nMemoryType = memoryType;
        if (fill)
            DDFillRect(sd, 0, 0, nWidth, nHeight, 0);
        return true;
    }

    DDAllocDT(sd);
    DTDATA* dt = sd->lpDT;
    if (!bRestore) {
        sd->szSurfaceType = "OffScreen";
        // "E" stands in place of a file name for a surface that has no picture; LoadSurfaceTable
        // tests its parameters for the same mark.
        sd->szFileName = "E";
        dt->nMemoryType = nD3DMemoryType;
        ReleaseDeviceObjects(dt, true);
        dt->bColorKey = bColorKey == 1 ? 1 : 0;
        if (!lpNoDevice) {
            // The counter only goes up here, and DDReleaseSurface uses the number to find registry
            // entries.
            dt->nNumber = lpDTCon->nSurfaceCount++;
            if (!dt->lpVB && FAILED(lpDevice->CreateVertexBuffer(kQuadBytes, D3DUSAGE_WRITEONLY, kQuadFVF,
                                                                 D3DPOOL_MANAGED, &dt->lpVB))) {
                WriteLogBoth("CreateVertexBuffer Err");
                return false;
            }
        }
    }
    // With lpNoDevice the record gets its sizes but no texture, no number and no registry entry.
    if (lpNoDevice) {
        sd->nWidth = sd->nTexWidth = nWidth;
        sd->nHeight = sd->nTexHeight = nHeight;
        sd->nMemoryType = nDDMemoryType;
        return true;
    }
    int32_t texWidth = nWidth, texHeight = nHeight;
    DDAdjustTextureSize(&texWidth, &texHeight);
    if (!DDCheckTextureSize(texWidth, texHeight))
        WriteLogBoth(kMayFail, kEmpty);
    // An empty or negative size ends here, because the clamping helper would otherwise turn it
    // into a texture one texel wide or high.
    if (texWidth <= 0 || texHeight <= 0)
        return false;
    // An empty surface is drawn into, so the type without a render target is treated as the one
    // with it.
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT)
        dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
    HRESULT hr;
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
        dt->bRenderTarget = 1;
        hr = CreateTextureClamped(static_cast<uint32_t>(texWidth), static_cast<uint32_t>(texHeight),
                                  D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, &dt->lpTexture);
        // Lack of video memory is not an error yet: changing the type lets the system memory step
        // below run. Other failures end the call.
        if (hr == D3DERR_OUTOFVIDEOMEMORY) {
            WriteLogBoth(kNoVram, kEmpty);
            dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
        } else if (FAILED(hr)) {
            return false;
        }
    }
    // On a restore a system memory texture is not made again, because that pool survives the loss
    // of the device; the steps below just fetch its surface level anew.
    if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && !bRestore) {
        dt->bRenderTarget = 0;
        hr = CreateTextureClamped(static_cast<uint32_t>(texWidth), static_cast<uint32_t>(texHeight),
                                  D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM, &dt->lpTexture);
        if (FAILED(hr)) {
            WriteLogBoth("D3DXCreateTexture Err hr = %x", static_cast<unsigned>(hr));
            ReportTextureFailure();
            return false;
        }
    }
    // GetSurfaceLevel hands out a new reference, so the old one is given back first or it would
    // leak.
    ReleaseImage(dt->lpSurface);
    hr = lpDevice->GetSurfaceLevel(dt->lpTexture, 0, &dt->lpSurface);
    if (FAILED(hr)) {
        WriteLogBoth("GetSurfaceLevel Err hr = %x", static_cast<unsigned>(hr));
        return false;
    }
    // The description comes from the surface itself, since clamping may have changed the size that
    // was asked for.
    dt->d3dDesc = D3DSURFACE_DESC{dt->lpSurface->Format(), dt->lpSurface->m_dwUsage, dt->lpSurface->m_Pool,
                                  static_cast<uint32_t>(dt->lpSurface->Width()),
                                  static_cast<uint32_t>(dt->lpSurface->Height())};
    // A render target in the default pool cannot be locked, so it gets a twin in system memory.
    // DDPixelLock copies the pixels there and back, which needs the same size and format on both
    // sides. The twin outlives a lost device and is therefore kept on a restore.
    if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT && !bRestore) {
        ReleaseImage(dt->lpSystemSurface);
        hr = lpDevice->CreateOffscreenPlainSurface(dt->d3dDesc.Width, dt->d3dDesc.Height, dt->d3dDesc.Format,
                                                   D3DPOOL_SYSTEMMEM, &dt->lpSystemSurface);
        if (FAILED(hr)) {
            WriteLogBoth("CreateOffscreenPlainSurface Err hr = %x", static_cast<unsigned>(hr));
            ReportTextureFailure();
            return false;
        }
    }
    // nWidth and nHeight hold the size asked for, nTexWidth and nTexHeight the real texture. A 640
    // x 480 surface can sit in a 1024 x 512 texture.
    sd->nWidth = nWidth;
    sd->nHeight = nHeight;
    sd->nTexWidth = static_cast<int32_t>(dt->d3dDesc.Width);
    sd->nTexHeight = static_cast<int32_t>(dt->d3dDesc.Height);
    if (dt->bRenderTarget && fill)
        ClearRenderTarget(sd, lpDTCon->dwTransmit_32);
    // A restored surface is already in the registry, and a second entry would list it twice.
    if (!bRestore)
        RegisterSurface(sd);
    return true;
}

namespace {

// DDCreateSurfaceFromFile with the file's picture already read (`decoded`), or read from
// the file when it is null, at the step where the file is read.
uint32_t CreateSurfaceFromPicture(DDSURFACEDATA* sd, const std::string& szFileName, const cBitmapFile* decoded,
                                  int32_t bColorKey, int32_t nBpp, int32_t nDDMemoryType, int32_t nD3DMemoryType,
                                  DDSURFACEDATA* lpNoDevice, PALETTEENTRY* lpPalette, int32_t nTileWidth,
                                  int32_t nTileHeight, int32_t bRestore)
{
    // A missing record is reported as a failed creation.
    if (!sd)
        return CREATESURFACE_ERR;
    cBitmapFile loaded;
    const cBitmapFile* picture = decoded;
    // Reads at most one picture: a `decoded` one is used as it is, and `loaded` is filled only
    // when neither the caller nor a reuse scope supplies the storage.
    auto read = [&](std::string* error) {
        if (!picture)
            picture = ReadPicture(szFileName, loaded, error);
        return picture != nullptr;
    };
    if (!lpDTCon) {
        // The file comes first on this back end because its size decides the size of the surface.
        if (!read(nullptr)) {
            WriteECLog(szFileName.c_str());
            return LOADIMAGE_ERR;
        }
        const cBitmapFile& bitmap = *picture;
        if (!DDCreateSurface(sd, bitmap.nWidth, bitmap.nHeight, bColorKey, nDDMemoryType, 0, nullptr, 0))
            return CREATESURFACE_ERR;
        if (!CopyPicture(sd, bitmap, szFileName, nBpp, lpPalette, nTileWidth, nTileHeight))
            return LOADIMAGE_ERR;
        sd->nTileWidth = nTileWidth;
        sd->nTileHeight = nTileHeight;
        sd->nWidth = sd->nTexWidth = bitmap.nWidth;
        sd->nHeight = sd->nTexHeight = bitmap.nHeight;
        sd->szFileName = szFileName;
        sd->nMemoryType = nDDMemoryType;
        return 0;
    }

    DDAllocDT(sd);
    DTDATA* dt = sd->lpDT;
    // The old objects are released before the file is read. If the read then fails, the record has
    // its new name and vertex buffer but no texture.
    if (!bRestore) {
        sd->szSurfaceType = "OffScreenFromFile";
        sd->szFileName = szFileName;
        dt->nMemoryType = nD3DMemoryType;
        ReleaseDeviceObjects(dt, true);
        dt->bColorKey = bColorKey == 1 ? 1 : 0;
        if (!lpNoDevice) {
            dt->nNumber = lpDTCon->nSurfaceCount++;
            HRESULT hr = D3D_OK;
            if (!dt->lpVB)
                hr = lpDevice->CreateVertexBuffer(kQuadBytes, D3DUSAGE_WRITEONLY, kQuadFVF, D3DPOOL_MANAGED, &dt->lpVB);
            if (FAILED(hr)) {
                WriteLogBoth("CreateVertexBuffer Err %x", static_cast<unsigned>(hr));
                return CREATESURFACE_ERR;
            }
        }
    }
    std::string error;
    if (!read(&error)) {
        // An empty name fails without a log line, though the caller still gets the error code.
        if (!szFileName.empty())
            WriteLogBoth("LoadImage Err %s", szFileName.c_str());
        return LOADIMAGE_ERR;
    }
    const cBitmapFile& bitmap = *picture;
    if (!lpNoDevice) {
        // A picture read here for this surface alone gives its pixels to the texture.
        cPixelBlock* spare = picture == &loaded && nTileWidth == 0 && nTileHeight == 0 ? &loaded.vPixels : nullptr;
        // The texture size is worked out apart from the picture size, which goes into nWidth and
        // nHeight unchanged.
        int32_t texWidth = bitmap.nWidth, texHeight = bitmap.nHeight;
        DDAdjustTextureSize(&texWidth, &texHeight);
        if (!DDCheckTextureSize(texWidth, texHeight))
            WriteLogBoth(kMayFail, szFileName.c_str());
        const RGBTRIPLE& keyColor = nDDBpp == 16 ? lpDTCon->rgbKey_16 : lpDTCon->rgbTransmit;
        // The key gets alpha FF to match the texels it is compared with: red 255, green 0, blue
        // 255 gives 0xFFFF00FF.
        uint32_t key = 0xFF000000u | static_cast<uint32_t>(keyColor.rgbtRed) << 16 |
                       static_cast<uint32_t>(keyColor.rgbtGreen) << 8 | keyColor.rgbtBlue;
        if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_NORT) {
            WriteECLog(kNoRtUnsupported);
            dt->nMemoryType = DTMEMORYTYPE_VIDEO_RT;
        }
        HRESULT hr;
        if (dt->nMemoryType == DTMEMORYTYPE_VIDEO_RT) {
            // A texture from a file lies in the managed pool and is no render target, so
            // DDPixelLock can lock it directly and no twin in system memory is made.
            dt->bRenderTarget = 0;
            hr = CreateTextureFromBitmap(bitmap, static_cast<uint32_t>(texWidth), static_cast<uint32_t>(texHeight), 0,
                                         D3DPOOL_MANAGED, key, &dt->lpTexture, spare);
            if (hr == D3DERR_OUTOFVIDEOMEMORY) {
                WriteLogBoth(kNoVram, szFileName.c_str());
                dt->nMemoryType = DTMEMORYTYPE_SYSTEM;
            } else if (FAILED(hr)) {
                WriteLogBoth(kTextureFailed, szFileName.c_str());
                // The device's own result is returned here, not one of the *_ERR codes.
                return static_cast<uint32_t>(hr);
            }
        }
        if (dt->nMemoryType == DTMEMORYTYPE_SYSTEM && !bRestore) {
            hr = CreateTextureFromBitmap(bitmap, static_cast<uint32_t>(texWidth), static_cast<uint32_t>(texHeight),
                                         D3DUSAGE_DYNAMIC, D3DPOOL_SYSTEMMEM, key, &dt->lpTexture, spare);
            if (FAILED(hr)) {
                WriteLogBoth("D3DXCreateTextureFromFileEx Err %x %s", static_cast<unsigned>(hr), szFileName.c_str());
                ReportTextureFailure();
                return static_cast<uint32_t>(hr);
            }
        }
        ReleaseImage(dt->lpSurface);
        if (FAILED(lpDevice->GetSurfaceLevel(dt->lpTexture, 0, &dt->lpSurface)))
            return LOADIMAGE_ERR;
        dt->d3dDesc = D3DSURFACE_DESC{dt->lpSurface->Format(), dt->lpSurface->m_dwUsage, dt->lpSurface->m_Pool,
                                      static_cast<uint32_t>(dt->lpSurface->Width()),
                                      static_cast<uint32_t>(dt->lpSurface->Height())};
        sd->nWidth = bitmap.nWidth;
        sd->nHeight = bitmap.nHeight;
        sd->nTexWidth = static_cast<int32_t>(dt->d3dDesc.Width);
        sd->nTexHeight = static_cast<int32_t>(dt->d3dDesc.Height);
        if (nTileWidth != 0 || nTileHeight != 0) {
            // The cells turned over from the picture in memory.
            DDSURFACEDATA temporary;
            // The inner call has cell sizes of 0, so it builds a plain texture and goes no deeper.
            // It gets the picture already in memory, which is why a mirrored picture never gives
            // its pixels away as `spare`.
            CreateSurfaceFromPicture(&temporary, szFileName, &bitmap, bColorKey, nBpp, nDDMemoryType, nD3DMemoryType,
                                     nullptr, nullptr, 0, 0, 0);
            bool built = DDBuildMirror(sd, &temporary, nTileWidth, nTileHeight);
            // This comes before the result is tested, so both outcomes free the local record and
            // remove its address from the registry.
            DDReleaseSurface(&temporary);
            if (!built) {
                WriteLogBoth("CreateMirror Err");
                return 1;
            }
        }
        if (!bRestore)
            RegisterSurface(sd);
    } else {
        // Without device objects the texture size is simply the picture's, with no rounding.
        sd->nWidth = sd->nTexWidth = bitmap.nWidth;
        sd->nHeight = sd->nTexHeight = bitmap.nHeight;
    }
    sd->nTileWidth = nTileWidth;
    sd->nTileHeight = nTileHeight;
    sd->nMemoryType = nDDMemoryType;
    if (lpPalette && nBpp != 8) {
        DDPalToSurface(nullptr, sd);
    } else {
        // Without a palette the record must not keep the copy that belonged to an earlier picture.
        delete[] dt->lpPalData;
        dt->lpPalData = nullptr;
    }
    return 0;
}

}  // namespace

// Passes no decoded picture, so the file is read, or taken from a reuse scope, inside the call.
// The result is 0 on success.
uint32_t DDCreateSurfaceFromFile(DDSURFACEDATA* sd, const std::string& szFileName, int32_t bColorKey, int32_t nBpp,
                                 int32_t nDDMemoryType, int32_t nD3DMemoryType, DDSURFACEDATA* lpNoDevice,
                                 PALETTEENTRY* lpPalette, int32_t nTileWidth, int32_t nTileHeight, int32_t bRestore)
{
    return CreateSurfaceFromPicture(sd, szFileName, nullptr, bColorKey, nBpp, nDDMemoryType, nD3DMemoryType,
                                    lpNoDevice, lpPalette, nTileWidth, nTileHeight, bRestore);
}

namespace {

// Shared by both kinds of set. A surface and its parameters are appended together so that the two
// stay in step, and both entries remain when the creation fails; the caller sees that from the
// result alone.
template <typename Set>
bool AddSurfaceTo(Set& set, int32_t nWidth, int32_t nHeight, int32_t bColorKey, int32_t nDDMemoryType,
                  int32_t nD3DMemoryType, DDSURFACEDATA* lpNoDevice)
{
    set.surfaces.emplace_back();
    DDSURFACEPARAM param;
    param.bColorKey = bColorKey;
    param.nDDMemoryType = nDDMemoryType;
    param.nD3DMemoryType = nD3DMemoryType;
    param.lpNoDevice = lpNoDevice;
    set.params.push_back(param);
    // The surface is created in its place inside the set, because the registry stores its address.
    return DDCreateSurface(&set.surfaces.back(), nWidth, nHeight, bColorKey, nDDMemoryType, nD3DMemoryType,
                           lpNoDevice, 0);
}

}  // namespace

bool AddSurface(DDSurfaceArray& set, int32_t nWidth, int32_t nHeight, int32_t bColorKey, int32_t nDDMemoryType,
                int32_t nD3DMemoryType, DDSURFACEDATA* lpNoDevice)
{
    return AddSurfaceTo(set, nWidth, nHeight, bColorKey, nDDMemoryType, nD3DMemoryType, lpNoDevice);
}

bool AddSurface(DDSurfaceList& set, int32_t nWidth, int32_t nHeight, int32_t bColorKey, int32_t nDDMemoryType,
                int32_t nD3DMemoryType, DDSURFACEDATA* lpNoDevice)
{
    return AddSurfaceTo(set, nWidth, nHeight, bColorKey, nDDMemoryType, nD3DMemoryType, lpNoDevice);
}

// Finds the record by its address, not its contents, and moves through the parameters at the same
// pace to reach the entry that belongs to it. A record from elsewhere gives false and changes
// nothing.
bool RemoveSurface(DDSurfaceList& set, DDSURFACEDATA* sd)
{
    auto surface = set.surfaces.begin();
    auto param = set.params.begin();
    for (; surface != set.surfaces.end(); ++surface) {
        if (&*surface == sd)
            break;
        if (param != set.params.end())
            ++param;
    }
    if (surface == set.surfaces.end())
        return false;
    // The release must come before the erase, while the record still exists and can be taken out
    // of the registry.
    DDReleaseSurface(&*surface);
    set.surfaces.erase(surface);
    // If there are fewer parameters than surfaces, the second iterator has stopped at the end and
    // there is nothing to erase.
    if (param != set.params.end())
        set.params.erase(param);
    return true;
}

// Loads the listed entries of the user table. A count of 0 succeeds even without an index list.
bool LoadSurfaceTable(DDSURFACEDATA* lpSD, const int32_t* indices, int32_t count)
{
    if (!lpSD || !lpUserSDParam || (count > 0 && !indices))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t a = indices[i];
        // A bad index is logged and passed over; it does not stop the rest of the list.
        if (a < 0 || a >= nUserSD) {
            WriteECLogF("LoadSurfaceTable index %d", a);
            continue;
        }
        // The old contents go first, so an index that appears twice is simply loaded again.
        DDReleaseSurface(&lpSD[a]);
        const DDSURFACEPARAM& param = lpUserSDParam[a];
        if (param.szFileName != "E") {
            uint32_t code = DDCreateSurfaceFromFile(&lpSD[a], param.szFileName, param.bColorKey, nDDBpp,
                                                    param.nDDMemoryType, param.nD3DMemoryType, param.lpNoDevice,
                                                    param.lpPalette, param.nTileWidth, param.nTileHeight, 0);
            // A failed optional entry is skipped. A required one stops the loading, and the
            // entries loaded before it stay loaded.
            if (!DDCheckSurfaceError(code) && !param.bOptional) {
                ErrMesBoxF(kLoadFailed, param.szFileName.c_str());
                return false;
            }
        } else if (!DDCreateSurface(&lpSD[a], param.nWidth, param.nHeight, param.bColorKey, param.nDDMemoryType,
                                    param.nD3DMemoryType, param.lpNoDevice, 0) &&
                   !param.bOptional) {
            // A required surface without a picture that cannot be made is reported as lack of
            // memory, since there is no file to name.
            ReportOutOfMemory();
            return false;
        }
    }
    return true;
}

// Goes by the part the record holds and not by lpDTCon, so a record can still be freed after that
// has changed. The part's pointer is cleared at the end, and a second call finds nothing to do.
void DDReleaseSurface(DDSURFACEDATA* sd)
{
    if (!sd)
        return;
    if (DTDATA* dt = sd->lpDT) {
        // A derived surface made without device objects of its own has none to give back
        // and no number in the registry; one made with its own has both.
        const bool ownsDeviceObjects = dt->lpTexture || dt->lpSurface || dt->lpSystemSurface || dt->lpVB;
        if (!sd->lpMirrorSD || ownsDeviceObjects) {
            ReleaseDeviceObjects(dt, false);
            int32_t number = dt->nNumber;
            // Entries go by address or by number, so another record that carries the same number
            // leaves the registry as well.
            RegisteredSurfaces().remove_if([number, sd](DDSURFACEDATA* entry) {
                return entry == sd || (entry->lpDT && entry->lpDT->nNumber == number);
            });
        }
        delete[] dt->lpPalData;
        delete dt;
        sd->lpDT = nullptr;
        return;
    }
    if (DDRAWPART* part = sd->lpDDPart) {
        ReleaseImage(part->lpSurface);
        delete[] part->lpPalData;
        delete part;
        sd->lpDDPart = nullptr;
    }
}

// The records themselves stay in the set, without their parts, and can be filled again.
void DDReleaseSurfaces(DDSurfaceArray& set)
{
    for (DDSURFACEDATA& sd : set.surfaces)
        DDReleaseSurface(&sd);
}

void DDReleaseSurfaces(DDSurfaceList& set)
{
    for (DDSURFACEDATA& sd : set.surfaces)
        DDReleaseSurface(&sd);
}

// Puts the picture back into an existing DirectDraw surface from the file name, cell sizes and
// palette state kept in the record. With Direct3D there is nothing to do here, and that counts as
// success.
bool DDReloadSurface(DDSURFACEDATA* sd, int32_t nBpp)
{
    if (lpDTCon)
        return true;
    if (!sd || !sd->lpDDPart)
        return false;
    // The stored palette copy serves only as a sign that the surface uses a palette; the colours
    // come from GamePalette.
    PALETTEENTRY* palette = sd->lpDDPart->lpPalData ? GamePalette : nullptr;
    return CopyBitmap(sd, sd->szFileName, nBpp, palette, sd->nTileWidth, sd->nTileHeight);
}

bool CopyBitmap(DDSURFACEDATA* sd, const std::string& szFileName, int32_t nBpp, PALETTEENTRY* lpPalette,
                int32_t nTileWidth, int32_t nTileHeight)
{
    // A surface without a file name has nothing to copy, which is not an error.
    if (lpDTCon || szFileName.empty())
        return true;
    if (!sd || !sd->lpDDPart || !sd->lpDDPart->lpSurface)
        return false;
    cBitmapFile bmp;
    // This loads the file directly and uses neither a reuse scope nor a picture read ahead.
    if (!LoadBitmapFile(szFileName, bmp))
        return false;
    return CopyPicture(sd, bmp, szFileName, nBpp, lpPalette, nTileWidth, nTileHeight);
}

namespace {

// Writes the picture into the DirectDraw surface and updates the record to match. The caller must
// have made lpDDPart and its surface, as they are used without a test.
bool CopyPicture(DDSURFACEDATA* sd, const cBitmapFile& bmp, const std::string& szFileName, int32_t nBpp,
                 PALETTEENTRY* lpPalette, int32_t nTileWidth, int32_t nTileHeight)
{
    cSoftImage& surface = *sd->lpDDPart->lpSurface;
    bool cellsX = nTileWidth > 0, cellsY = nTileHeight > 0;
    // Pixels are written directly at 8 bits, and at 16 bits when the picture has at least 24;
    // other combinations go through GdiCopy.
    if (nBpp == 8 || (nBpp == 16 && bmp.nBitCount >= 24)) {
        DDSURFACEDESC2 desc;
        uint8_t* bits = nullptr;
        if (DDLock(sd, &desc, &bits, nBpp) && bits) {
            int32_t width = static_cast<int32_t>(desc.dwWidth), height = static_cast<int32_t>(desc.dwHeight);
            // At 8 bits the sizes must agree exactly; otherwise the mismatch is logged and no
            // pixel is written.
            if (nBpp == 8 && (width != bmp.nWidth || height != bmp.nHeight)) {
                WriteECLogF("CopyBitmap Err %s Surface(%d,%d) Bmp(%d,%d)", szFileName.c_str(), width, height,
                            bmp.nWidth, bmp.nHeight);
            } else {
                bool keySet = lpDDCon && lpDDCon->bKey16Set;
                uint32_t keyRgb = lpDDCon ? static_cast<uint32_t>(lpDDCon->rgbKey_16.rgbtRed) << 16 |
                                                static_cast<uint32_t>(lpDDCon->rgbKey_16.rgbtGreen) << 8 |
                                                lpDDCon->rgbKey_16.rgbtBlue
                                          : 0;
                int32_t copyWidth = std::min(width, bmp.nWidth), copyHeight = std::min(height, bmp.nHeight);
                for (int32_t y = 0; y < copyHeight; ++y) {
                    int32_t my = cellsY ? MirrorInCell(y, nTileHeight) : y;
                    // The first row of an incomplete last cell maps past the picture and ends the
                    // loop. With 100 rows and cells of 32, row 96 maps to row 127, so rows 96 to
                    // 99 are not drawn.
                    if (my >= bmp.nHeight)
                        break;
                    for (int32_t x = 0; x < copyWidth; ++x) {
                        int32_t mx = cellsX ? MirrorInCell(x, nTileWidth) : x;
                        // The same rule for columns, but this break ends just the current row.
                        if (mx >= bmp.nWidth)
                            break;
                        if (nBpp == 8) {
                            // A picture with its own indices keeps them; one without is matched to
                            // the display palette pixel by pixel.
                            uint8_t index = bmp.vIndices.empty() ? NearestPaletteIndex(bmp.Pixel(mx, my),
                                                                                       DDPaletteEntries)
                                                                 : bmp.Index(mx, my);
                            bits[static_cast<size_t>(y) * desc.lPitch + x] = index;
                            continue;
                        }
                        uint32_t rgb = bmp.Pixel(mx, my);
                        uint32_t value;
                        // A pixel of the key colour gets the exact surface key, because scaling it
                        // could land on a neighbouring value that would then be drawn.
                        if (keySet && rgb == keyRgb) {
                            value = dwColorKey;
                        } else {
                            // Scales 0..255 to the range of the channel: red 200 with mask 31
                            // gives 200 * 31 / 255 = 24. The masks are taken as starting at bit 0,
                            // with the shift applied afterwards.
                            value = (((rgb >> 16) & 0xFF) * pfSurface.dwRedMask / 255) << pfSurface.nRedShift |
                                    (((rgb >> 8) & 0xFF) * pfSurface.dwGreenMask / 255) << pfSurface.nGreenShift |
                                    ((rgb & 0xFF) * pfSurface.dwBlueMask / 255) << pfSurface.nBlueShift;
                            // An ordinary colour that happens to land on the key would vanish, so
                            // it moves by one step of blue. Full blue goes down, 31 to 30, and
                            // other values go up, 12 to 13, so the change never runs into another
                            // channel.
                            if (value == dwColorKey) {
                                uint32_t blue = (value >> pfSurface.nBlueShift) & pfSurface.dwBlueMask;
                                if (blue == pfSurface.dwBlueMask)
                                    value -= 1u << pfSurface.nBlueShift;
                                else
                                    value += 1u << pfSurface.nBlueShift;
                            }
                        }
                        // A pixel takes two bytes, the low one first, and rows are lPitch bytes
                        // apart.
                        uint8_t* p = bits + static_cast<size_t>(y) * desc.lPitch + 2 * static_cast<size_t>(x);
                        p[0] = static_cast<uint8_t>(value);
                        p[1] = static_cast<uint8_t>(value >> 8);
                    }
                }
            }
            // Reached after a size mismatch too, so the lock taken above is always given back.
            DDSurfaceUnlock(&surface);
        }
    } else {
        GdiCopy(surface, bmp, nTileWidth, nTileHeight);
    }
    sd->nWidth = bmp.nWidth;
    sd->nHeight = bmp.nHeight;
    sd->nTileWidth = nTileWidth;
    sd->nTileHeight = nTileHeight;
    sd->szFileName = szFileName;
    if (lpPalette && nBpp != 8)
        return DDPalToSurface(nullptr, sd);
    // DDReloadSurface takes a palette copy as the sign to use the palette again, so none may be
    // left from an earlier picture.
    delete[] sd->lpDDPart->lpPalData;
    sd->lpDDPart->lpPalData = nullptr;
    return true;
}

}  // namespace

// Draws src into sd with each cell of nTileWidth columns turned left to right. It works for cells
// in width alone; when the width is 0 or a height is given it draws nothing and returns true.
bool DDBuildMirror(DDSURFACEDATA* sd, DDSURFACEDATA* src, int32_t nTileWidth, int32_t nTileHeight)
{
    if (!lpDTCon || nTileWidth == 0 || nTileHeight != 0)
        return true;
    if (!sd || !src)
        return false;
    // Cleared first because columns beyond the last whole cell are not drawn.
    ClearRenderTarget(sd, lpDTCon->dwClear_32);
    int32_t cells = src->nWidth / nTileWidth;
    // A negative source width reads from the right edge leftwards. With cells of 32, cell 1 is
    // drawn at columns 32 to 63 and read from 64 back to 32.
    for (int32_t c = 0; c < cells; ++c)
        DDBltStretch(sd, c * nTileWidth, 0, nTileWidth, src->nHeight, src, (c + 1) * nTileWidth, 0, -nTileWidth,
                     src->nHeight, kBltOpaque);
    return true;
}

// Translates a source rectangle for a surface that shows another one mirrored, so that the
// reversed part of the original is drawn. Other surfaces keep their rectangle.
void DDMirrorSrcRect(DDSURFACEDATA* sd, int32_t* x, int32_t* y, int32_t* w, int32_t* h)
{
    if (!lpDTCon || !sd || !sd->lpMirrorSD)
        return;
    // A negative size means reading backwards from pos. With cells of 32, position 32 and size 32
    // become 64 and -32. Position 40 and size 10 become 40 + 32 - 2 * 8 = 56 and -10, which covers
    // 46 to 55. This holds for a part that lies inside one cell; a size above one cell is left as
    // it is.
    auto mirror = [](int32_t* pos, int32_t* size, int32_t t) {
        if (t <= 0)
            return;
        if (*size == t) {
            *pos += *size;
            *size = -*size;
        } else if (*size < t) {
            *pos = *pos + t - 2 * (*pos % t);
            *size = -*size;
        }
    };
    mirror(x, w, sd->nTileWidth);
    mirror(y, h, sd->nTileHeight);
}

// The return value tells whether the picture could be read, and the answer itself goes into
// *result. With Direct3D it returns true and leaves *result untouched, so the caller must set it
// beforehand.
bool IsBitmapLarger(int32_t* result, const std::string& szFileName, int32_t nWidth, int32_t nHeight)
{
    if (lpDTCon)
        return true;
    cBitmapFile storage;
    // Inside a reuse scope the picture read here is kept, and creating a surface from the same
    // file next does not read it again.
    const cBitmapFile* bmp = ReadPicture(szFileName, storage, nullptr);
    if (!bmp) {
        *result = 0;
        return false;
    }
    *result = (bmp->nWidth > nWidth || bmp->nHeight > nHeight) ? 1 : 0;
    return true;
}

// With Direct3D this logs a line and returns true without setting desc or lpBits. Callers should
// therefore start with a null pointer and test it as well as the result.
bool DDLock(DDSURFACEDATA* sd, DDSURFACEDESC2* desc, uint8_t** lpBits, int32_t nBpp)
{
    if (lpDTCon) {
        WriteECLog(kNoDDLock);
        return true;
    }
    if (!sd || !sd->lpDDPart || !sd->lpDDPart->lpSurface || !desc)
        return false;
    *desc = DDSURFACEDESC2();
    // DirectDraw wants the size field filled in before the description is passed to the lock.
    desc->dwSize = 124;
    if (FAILED(DDSurfaceLock(sd->lpDDPart->lpSurface, desc, DDLOCK_WAIT)))
        return false;
    // At any other depth *lpBits stays as it was although the surface is now locked, so the caller
    // still has to unlock it.
    if (nBpp == 8 || nBpp == 16 || nBpp == 24 || nBpp == 32)
        *lpBits = static_cast<uint8_t*>(desc->lpSurface);
    return true;
}

// Gives the caller a pixel pointer and a row length. For a render target it works on a copy in
// system memory, which Unlock writes back.
bool DDPixelLock::Lock(DDSURFACEDATA* sd, int32_t bpp)
{
    // An earlier lock held by this object is ended first, or its surface would stay locked.
    Unlock();
    // Below 8 bits the bytes per pixel would be 0, and the pitch is divided by them.
    if (!sd || bpp < 8)
        return false;
    nBpp = bpp;
    nBytesPerPixel = bpp / 8;
    if (lpDTCon) {
        // Both calls may replace sd, so the tests below and the stored m_lpSD refer to the record
        // that is really locked.
        DDUseMirror(&sd);
        DDRedirectBackBuffer(&sd);
        DTDATA* dt = sd->lpDT;
        if (!dt || !dt->lpSurface)
            return false;
        cSoftImage* image;
        if (dt->bRenderTarget && sd != &BackBuffer) {
            // The current pixels are fetched first, so that a caller who changes a few of them
            // does not lose the rest on the way back.
            if (!dt->lpSystemSurface || FAILED(lpDevice->GetRenderTargetData(dt->lpSurface, dt->lpSystemSurface))) {
                WriteECLog("FAILED( lpDevice->GetRenderTargetData(lpSD->lpDT->lpSurface,lpSD->lpDT->lpSystemSurface) )");
                return false;
            }
            image = dt->lpSystemSurface;
            if (!image->Lock()) {
                WriteECLog("FAILED( lpSD->lpDT->lpSystemSurface->LockRect(&lock, NULL, 0) )");
                return false;
            }
        } else {
            image = dt->lpSurface;
            if (!image->Lock()) {
                DebugMesBoxF("FAILED( lpSD->lpDT->lpSurface->LockRect(&(lock), NULL, 0) )");
                return false;
            }
        }
        // Stored only once the lock has succeeded, so Unlock never tries to end a lock that was
        // not obtained.
        m_lpSD = sd;
        m_lpImage = image;
        lpBits = image->Data();
        // The pitch counts pixels, not bytes: 2560 bytes at 4 bytes per pixel give 640.
        nPitch = image->Pitch() / nBytesPerPixel;
        return true;
    }
    DDSURFACEDESC2 desc;
    uint8_t* bits = nullptr;
    if (!DDLock(sd, &desc, &bits, bpp))
        return false;
    // Here the fields are set before the bits are tested, because the surface is already locked
    // and Unlock needs them to give it back.
    m_lpSD = sd;
    m_lpImage = sd->lpDDPart->lpSurface;
    if (!bits) {
        Unlock();
        return false;
    }
    lpBits = bits;
    nPitch = desc.lPitch / nBytesPerPixel;
    return true;
}

// Ends the lock and clears the fields, so that a second call does nothing.
void DDPixelLock::Unlock()
{
    // Nothing is locked, so it just clears what may be left over.
    if (!m_lpSD || !m_lpImage) {
        m_lpSD = nullptr;
        m_lpImage = nullptr;
        lpBits = nullptr;
        return;
    }
    if (lpDTCon && m_lpSD->lpDT) {
        DTDATA* dt = m_lpSD->lpDT;
        // The image must be unlocked before UpdateSurface can read from it.
        m_lpImage->Unlock();
        // Only a lock on the twin in system memory needs the copy back to the render target; a
        // texture locked directly already holds the changes.
        if (m_lpImage == dt->lpSystemSurface && FAILED(lpDevice->UpdateSurface(dt->lpSystemSurface, nullptr,
                                                                              dt->lpSurface, nullptr)))
            DebugMesBoxF("FAILED( lpDevice->UpdateSurface(m_lpSD->lpDT->lpSystemSurface, NULL, "
                         "m_lpSD->lpDT->lpSurface, NULL)");
    } else {
        DDSurfaceUnlock(m_lpImage);
    }
    m_lpSD = nullptr;
    m_lpImage = nullptr;
    lpBits = nullptr;
}
