#include "DrawTestSupport.h"
#include "framework/MemoryHint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using SoftDeviceTest = DrawTest;

// Draws a strip into a fresh 32 x 16 render target, either from a vertex buffer (rows
// of an aligned quad) or from memory (always as triangles), and returns its pixels.
std::vector<uint32_t> DrawStrip(const DDVERTEX* v, bool fromMemory, cSoftImage* texture)
{
    cSoftImage* target = nullptr;
    lpDevice->CreateTexture(32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target);
    lpDevice->SetRenderTarget(0, target);
    lpDevice->SetTexture(0, texture);
    SetTexelTimesDiffuse();
    lpDevice->SetFVF(kQuadFVF);
    if (fromMemory) {
        lpDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v);
    } else {
        cSoftVertexBuffer* vb = nullptr;
        lpDevice->CreateVertexBuffer(kQuadBytes, D3DUSAGE_WRITEONLY, kQuadFVF, D3DPOOL_MANAGED, &vb);
        void* data = nullptr;
        vb->Lock(0, 0, &data);
        std::memcpy(data, v, kQuadBytes);
        vb->Unlock();
        lpDevice->SetStreamSource(0, vb, 0, sizeof(DDVERTEX));
        lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        lpDevice->SetStreamSource(0, nullptr, 0, 0);
        vb->Release();
    }
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 32; ++x)
            pixels.push_back(target->GetARGB(x, y));
    lpDevice->SetTexture(0, nullptr);
    lpDevice->SetRenderTarget(0, BackBuffer.lpDT->lpSurface);
    target->Release();
    return pixels;
}

TEST_F(SoftDeviceTest, AlignedQuadsDrawAsTheirTwoTriangles)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    cSoftImage* texture = nullptr;
    ASSERT_EQ(lpDevice->CreateTexture(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            texture->SetARGB(x, y, 0xFF000000u | static_cast<uint32_t>(x * 30) << 16 | static_cast<uint32_t>(y * 60));
    struct Case {
        const char* what;
        int32_t x, y, w, h, sx, sy, sw, sh;
        uint32_t diffuse;
    };
    const Case cases[] = {
        {"unscaled", 3, 2, 8, 4, 0, 0, 8, 4, 0xFFFFFFFF},
        {"stretched", 1, 1, 24, 12, 0, 0, 8, 4, 0xFFFFFFFF},
        {"shrunk and mirrored", 0, 0, 5, 3, 8, 0, -8, 4, 0xFFFFFFFF},
        {"past the edges", -3, -2, 40, 20, 1, 1, 5, 2, 0xFFFFFFFF},
        {"half alpha", 2, 2, 10, 10, 0, 0, 8, 4, 0x80FFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DDVERTEX v[4];
        BuildQuadVertices(v, c.x, c.y, c.w, c.h, c.sx, c.sy, c.sw, c.sh, 8, 4, c.diffuse);
        std::vector<uint32_t> rows = DrawStrip(v, false, texture);
        std::vector<uint32_t> triangles = DrawStrip(v, true, texture);
        EXPECT_EQ(rows, triangles);
        // Exactly the covered pixels are drawn.
        int32_t drawn = 0;
        for (uint32_t p : rows)
            drawn += p != 0;
        int32_t w = std::min(c.x + c.w, 32) - std::max(c.x, 0), h = std::min(c.y + c.h, 16) - std::max(c.y, 0);
        EXPECT_EQ(drawn, w * h);
    }
    texture->Release();
}

TEST_F(SoftDeviceTest, ATurnedQuadBlendsEveryPixelOnce)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    // A diamond whose diagonal runs through pixel centres: each covered pixel is
    // blended once, so every one of them ends with the same colour.
    const DDVERTEX v[4] = {{8, 0, 0, 1, 0x80FF0000u, 0, 0},
                           {0, 8, 0, 1, 0x80FF0000u, 0, 0},
                           {16, 8, 0, 1, 0x80FF0000u, 0, 0},
                           {8, 16, 0, 1, 0x80FF0000u, 0, 0}};
    std::vector<uint32_t> pixels = DrawStrip(v, true, nullptr);
    int32_t drawn = 0;
    for (uint32_t p : pixels)
        if (p != 0) {
            ++drawn;
            EXPECT_EQ(p & 0xFFFFFF, 0x800000u);
        }
    EXPECT_EQ(drawn, 128);  // the diamond's area
}

// An image's stamp changes with every way its pixels can be written, and only then; an
// image made later never has the stamp of one gone before it.
TEST(SoftImageStamp, ChangesWithEveryWriteAndNeverRepeats)
{
    struct Case {
        const char* what;
        void (*touch)(cSoftImage& image, cSoftImage& attached);
        bool changes;
    };
    const Case cases[] = {
        {"reads", [](cSoftImage& image, cSoftImage&) {
             const cSoftImage& shown = image;
             (void)shown.GetARGB(1, 1);
             (void)shown.Row(2)[0];
             (void)shown.Data()[0];
         }, false},
        {"SetPixel", [](cSoftImage& image, cSoftImage&) { image.SetPixel(1, 1, 7); }, true},
        {"SetARGB", [](cSoftImage& image, cSoftImage&) { image.SetARGB(1, 1, 0xFF102030u); }, true},
        {"FillRect", [](cSoftImage& image, cSoftImage&) { image.FillRect(RECT{0, 0, 2, 2}, 9); }, true},
        {"writable row", [](cSoftImage& image, cSoftImage&) { image.Row(3)[0] = 1; }, true},
        {"writable data", [](cSoftImage& image, cSoftImage&) { image.Data()[0] = 1; }, true},
        {"lock", [](cSoftImage& image, cSoftImage&) {
             image.Lock();
             image.Unlock();
         }, true},
        {"restore of a lost image", [](cSoftImage& image, cSoftImage&) {
             image.m_bLost = true;
             image.Restore();
         }, true},
        {"flip", [](cSoftImage& image, cSoftImage&) { image.Flip(); }, true},
        {"flip of the chain it is in", [](cSoftImage&, cSoftImage& primary) { primary.Flip(); }, true},
    };
    std::vector<uint64_t> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cSoftImage* image = new cSoftImage(8, 8, D3DFMT_X8R8G8B8);
        cSoftImage* other = new cSoftImage(8, 8, D3DFMT_X8R8G8B8);
        image->m_vAttached.push_back(other);  // image flips with other behind it
        other->AddRef();
        cSoftImage* primary = new cSoftImage(8, 8, D3DFMT_X8R8G8B8);
        primary->m_vAttached.push_back(image);  // and is itself behind primary
        image->AddRef();
        const uint64_t before = image->Stamp();
        EXPECT_EQ(image->Stamp(), before);  // taking it changes nothing
        EXPECT_EQ(std::count(seen.begin(), seen.end(), before), 0);
        seen.push_back(before);
        c.touch(*image, *primary);
        const uint64_t after = image->Stamp();
        EXPECT_EQ(after != before, c.changes);
        if (c.changes) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), after), 0);
            seen.push_back(after);
        }
        primary->Release();
        image->Release();
        other->Release();
    }
}

// A fill with zero clears what was written on an image in any way (an image never
// written on is all zero already, and a fill of zero leaves it as it is).
TEST(SoftImageZeroFill, ClearsWhateverWasWritten)
{
    const std::vector<std::pair<const char*, void (*)(cSoftImage&)>> writes = {
        {"nothing", [](cSoftImage&) {}},
        {"SetARGB", [](cSoftImage& image) { image.SetARGB(1, 1, 0xFF102030u); }},
        {"FillRect", [](cSoftImage& image) { image.FillRect(RECT{0, 0, 8, 8}, 9); }},
        {"writable row", [](cSoftImage& image) { image.Row(3)[0] = 1; }},
        {"writable data", [](cSoftImage& image) { image.Data()[5] = 1; }},
        {"restore, then a write", [](cSoftImage& image) {
             image.m_bLost = true;
             image.Restore();
             image.SetPixel(7, 7, 3);
         }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        cSoftImage* image = new cSoftImage(8, 8, D3DFMT_A8R8G8B8);
        write(*image);
        image->FillRect(RECT{0, 0, 8, 8}, image->PixelOf(0));
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_EQ(image->GetPixel(x, y), 0u) << x << "," << y;
        image->Release();
    }
}

// An image asked for huge pages reads as zeros and keeps what is written, whether its
// pixels are a mapping of their own (large, outside AddressSanitizer) or the heap's; its
// pixels replaced by a picture's heap block go back to the heap when it is released.
TEST(SoftImagePages, LargeImagesTakeTheirOwnMappingAndKeepTheirPixels)
{
    const struct {
        int32_t width, height;
        bool mapped;
    } cases[] = {{640, 480, true}, {64, 64, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        cSoftImage* image = new cSoftImage(c.width, c.height, D3DFMT_A8R8G8B8, true);
#ifndef __SANITIZE_ADDRESS__
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image->Data()) % kHugePageBytes == 0, c.mapped);
#endif
        for (int32_t y = 0; y < c.height; y += 7)
            for (int32_t x = 0; x < c.width; x += 5)
                EXPECT_EQ(image->GetPixel(x, y), 0u);
        image->SetARGB(c.width - 1, c.height - 1, 0xFF102030u);
        EXPECT_EQ(image->GetARGB(c.width - 1, c.height - 1), 0xFF102030u);
        const size_t bytes = static_cast<size_t>(image->Pitch()) * static_cast<size_t>(c.height);
        auto* block = static_cast<uint8_t*>(std::malloc(bytes));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x7F, bytes);
        image->TakePixels(block);
        EXPECT_EQ(image->GetPixel(c.width / 2, c.height / 2), 0x7F7F7F7Fu);
        image->Release();
    }
}

// A back buffer that no one wrote on since it was shown is shown again as unchanged (the
// display may keep its frame); any write on it shows it anew.
TEST_F(SoftDeviceTest, OnlyAnUnwrittenBackBufferIsShownAsUnchanged)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    GamePalette[5] = PALETTEENTRY{200, 100, 50, 0};
    struct Case {
        const char* what;
        void (*write)(cSoftImage& back);
    };
    const Case cases[] = {
        {"nothing", nullptr},
        {"a fill by the device", [](cSoftImage&) { DDFillRect(&BackBuffer, 4, 4, 4, 4, 5); }},
        {"nothing again", nullptr},
        {"a pixel set", [](cSoftImage& back) { back.SetARGB(5, 5, 0xFF010203u); }},
        {"a pixel through a lock", [](cSoftImage&) {
             DDPixelLock lock(&BackBuffer, nDDBpp);
             ASSERT_TRUE(lock.IsLocked());
             lock.Row32(5)[5] = 0x00405060u;
         }},
        {"nothing once more", nullptr},
    };
    cSoftImage& back = *BackBuffer.lpDT->lpSurface;
    ASSERT_EQ(lpDevice->Present(), D3D_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t unchanged = display.UnchangedPresentCount();
        if (c.write)
            c.write(back);
        ASSERT_EQ(lpDevice->Present(), D3D_OK);
        EXPECT_EQ(display.UnchangedPresentCount() - unchanged, c.write ? 0 : 1);
        EXPECT_EQ(display.FramePixel(5, 5), back.GetARGB(5, 5) & 0xFFFFFFu);
    }
}

// A DirectDraw blit drawn by rows and by pixels: the destination's bytes. `stretch`
// draws the source rectangle that many times as wide (less one pixel) through Blt.
std::vector<uint8_t> BltBothWays(bool fast, D3DFORMAT format, bool hasKey, uint32_t key, uint32_t flags, int32_t x,
                                 int32_t y, const RECT& from, int32_t stretch)
{
    cSoftImage* dest = new cSoftImage(48, 10, format);
    cSoftImage* source = new cSoftImage(40, 8, format);
    const uint32_t bits = dest->Bits() == 32 ? 0xFFFFFFFFu : (1u << dest->Bits()) - 1;
    uint32_t seed = 5;
    for (cSoftImage* image : {dest, source})
        for (int32_t py = 0; py < image->Height(); ++py)
            for (int32_t px = 0; px < image->Width(); ++px) {
                seed = seed * 1664525u + 1013904223u;
                image->SetPixel(px, py, (px + py) % 3 == 0 ? key : (seed ^ seed >> 13) & bits);
            }
    source->m_bHasColorKey = hasKey;
    source->m_dwColorKey = key;
    SetSoftFastPaths(fast);
    if (stretch == 0) {
        EXPECT_EQ(DDSurfaceBltFast(dest, x, y, source, &from, flags), DD_OK);
    } else {
        const RECT to{x, y, x + (from.right - from.left) * stretch - (stretch > 1), y + from.bottom - from.top};
        EXPECT_EQ(DDSurfaceBlt(dest, &to, source, &from, flags ? DDBLT_KEYSRC : 0, 0), DD_OK);
    }
    SetSoftFastPaths(true);
    std::vector<uint8_t> bytes(dest->Data(), dest->Data() + static_cast<size_t>(dest->Pitch()) * dest->Height());
    dest->Release();
    source->Release();
    return bytes;
}

// DirectDraw blits by rows against their per-pixel route: the same bytes at every depth,
// keyed or not, at widths of every remainder of the vector lengths.
TEST(DirectDrawBltTest, RowsMatchThePerPixelRoute)
{
    struct Depth {
        const char* what;
        D3DFORMAT format;
        uint32_t key;
    };
    const Depth depths[] = {
        {"8", D3DFMT_P8, 7},
        {"16", D3DFMT_R5G6B5, 0xF81F},
        {"16, key wider than a pixel", D3DFMT_R5G6B5, 0x1F81F},
        {"24", D3DFMT_R8G8B8, 0xFF00FF},
        {"32", D3DFMT_X8R8G8B8, 0x00FF00FF},
        {"32, key with a fourth byte", D3DFMT_X8R8G8B8, 0xFF123456},
    };
    struct Keying {
        const char* what;
        bool hasKey;
        uint32_t flags;
    };
    const Keying keyings[] = {
        {"keyed", true, DDBLTFAST_SRCCOLORKEY},
        {"not keyed", true, DDBLTFAST_NOCOLORKEY},
        {"keyed without a key", false, DDBLTFAST_SRCCOLORKEY},
    };
    std::vector<RECT> froms;
    for (int32_t w = 1; w <= 17; ++w)
        froms.push_back(RECT{1, 1, 1 + w, 6});
    for (int32_t w : {31, 32, 33})
        froms.push_back(RECT{40 - w, 0, 40, 8});
    for (const Depth& d : depths)
        for (const Keying& k : keyings)
            for (const RECT& from : froms)
                for (int32_t stretch : {0, 1, 2}) {
                    if ((from.right - from.left) * stretch > 45)
                        continue;
                    const int32_t x = from.right - from.left > 30 ? 2 : 5;
                    EXPECT_EQ(BltBothWays(true, d.format, k.hasKey, d.key, k.flags, x, 1, from, stretch),
                              BltBothWays(false, d.format, k.hasKey, d.key, k.flags, x, 1, from, stretch))
                        << d.what << ", " << k.what << ", width " << from.right - from.left << ", stretch "
                        << stretch;
                }
}

}  // namespace
