// The row and span drawing of the devices against their per-pixel drawing: one frame
// of many kinds of blits in each mode, and source-over quads on the device, must come
// out the same to the byte.
#include "DrawTestSupport.h"
#include "draw/AlphaBlit.h"
#include "draw/Blit.h"
#include "draw/DrawBatch.h"
#include "draw/LensBlit.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A 64 x 64 sheet: discs on the key colour (255, 0, 255) with colours that vary by pixel.
std::vector<uint32_t> SheetPixels()
{
    std::vector<uint32_t> pixels(64 * 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            int32_t cx = x % 32 - 16, cy = y % 32 - 16;
            pixels[static_cast<size_t>(y) * 64 + x] =
                cx * cx + cy * cy > 14 * 14 ? 0xFF00FFu
                                            : static_cast<uint32_t>((x * 9) & 0xFF) << 16 |
                                                  static_cast<uint32_t>((y * 13) & 0xFF) << 8 |
                                                  static_cast<uint32_t>((x * y) & 0xFF);
        }
    return pixels;
}

struct Case {
    DrawMode mode;
    int32_t bpp;
};

class FastPathTest : public DrawTest, public ::testing::WithParamInterface<Case> {
protected:
    // Starts the mode, draws the frame and gives back the bytes of the back buffer
    // followed by those of an off-screen target.
    std::vector<uint8_t> DrawFrame(bool fast)
    {
        SetSoftFastPaths(fast);
        ResetLayerGlobals();
        const Case c = GetParam();
        EXPECT_TRUE(Start(c.mode, c.bpp));
        if (lpDTCon && c.bpp == 16)
            lpDTCon->rgbKey_16 = RGBTRIPLE{255, 0, 255};
        DDSetTransmit(255, 0, 255);
        if (!lpDTCon && c.bpp == 16) {
            lpDDCon->rgbKey_16 = RGBTRIPLE{255, 0, 255};
            lpDDCon->bKey16Set = 1;
        }
        for (int i = 0; i < 256; ++i)
            GamePalette[i] = PALETTEENTRY{static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i),
                                          static_cast<uint8_t>(i * 7), 0};
        DDSURFACEDATA sheet, target;
        EXPECT_EQ(DDCreateSurfaceFromFile(&sheet, "sheet.bmp", 1, c.bpp, 1, 0, nullptr, nullptr, 0, 0, 0), 0u);
        EXPECT_TRUE(DDCreateSurface(&target, 96, 64, 1, 0, 0, nullptr, 0));

        DDFillRect(&BackBuffer, 0, 0, 640, 480, 3);
        DDFillRect(&target, 0, 0, 96, 64, 0);
        DDFillRect(&target, 10, 10, 40, 20, 9);
        for (int32_t i = 0; i < 24; ++i)  // keyed, some across the edges
            DDBlt(&BackBuffer, i * 29 - 20, (i * 53) % 500 - 10, 32, 32, &sheet, (i % 2) * 32, (i / 2 % 2) * 32,
                  kBltTransparent);
        DDBlt(&BackBuffer, 300, 20, 32, 32, &sheet, 0, 0, kBltOpaque);
        DDBlt(&target, -5, 3, 40, 40, &sheet, 10, 10, kBltTransparent);
        DDBlt(&target, 50, 20, 32, 32, &sheet, 32, 0, kBltOpaque);
        DDBltStretch(&BackBuffer, 100, 100, 48, 40, &sheet, 0, 0, 32, 32, kBltTransparent);
        DDBltStretch(&BackBuffer, 160, 100, 20, 24, &sheet, 32, 32, 32, 32, kBltTransparent);
        DDBltStretch(&BackBuffer, 200, 100, 32, 32, &sheet, 32, 0, -32, 32, kBltTransparent);
        DDDRAWSTATE tint{0x80FF8040u, D3DTOP_MODULATE};
        DDBltEx(&BackBuffer, 240, 100, 32, 32, &sheet, 0, 32, kBltTransparent, &tint);
        DDDRAWSTATE add{0xFF204060u, D3DTOP_ADD};
        DDBltEx(&BackBuffer, 280, 100, 32, 32, &sheet, 32, 32, kBltTransparent, &add);
        DDSetAlphaOp(D3DTOP_MODULATE);
        DDSetDiffuse(0x60FFFFFFu);
        DDBlt(&BackBuffer, 320, 100, 32, 32, &sheet, 0, 0, kBltTransparent);
        DDResetDiffuse();
        DDResetAlphaOp();
        for (int32_t a : {0, 60, 128, 255})
            DDAlphaBlt(&BackBuffer, 20 + a, 200, 32, 32, &sheet, 0, 0, kBltTransparent, nullptr, a);
        // Every alpha, over a ground of many colours.
        DDBlt(&BackBuffer, 0, 330, 64, 64, &sheet, 0, 0, kBltOpaque);
        DDBlt(&BackBuffer, 64, 330, 64, 64, &sheet, 0, 0, kBltOpaque);
        for (int32_t a = 0; a < 256; ++a)
            DDAlphaBlt(&BackBuffer, (a % 16) * 7, 330 + (a / 16) * 4, 16, 16, &sheet, (a * 7) % 48, (a * 3) % 48,
                       kBltTransparent, nullptr, a);
        for (int32_t x : {-3, -6, 615, 621}) {  // rows of every length modulo four, cut at both edges
            DDAlphaBlt(&BackBuffer, x, 150, 32, 32, &sheet, 0, 0, kBltTransparent, nullptr, 100);
            DDBlt(&BackBuffer, x, 190, 32, 32, &sheet, 32, 0, kBltTransparent);
        }
        for (int32_t level = 1; level <= 5; ++level)
            DDColorChangeBlt(&BackBuffer, 20 + level * 40, 260, 32, 32, &sheet, 32, 0, kBltTransparent,
                             DDPaletteEntries, nullptr, 40, level);
        DDBeginBatch(0);
        for (int32_t i = 0; i < 10; ++i)
            DDBlt(&BackBuffer, 400 + i * 7, 300 + i * 5, 32, 32, &sheet, (i % 2) * 32, 0, kBltTransparent);
        DDFlushBatch();
        DDFillRectColor(&BackBuffer, 450, 20, 100, 60, lpDTCon ? 0x80402010u : 0x00123456u);
        DDRotBlt(&BackBuffer, 500, 400, 32, 32, 16, 16, 30, &sheet, 0, 0, kBltTransparent);
        DDBlt(&BackBuffer, 560, 400, 96, 64, &target, 0, 0, kBltTransparent);
        DDChangeColor(&BackBuffer, 0, 0, 640, 480, 200, 255, 40, 0);
        DDEndScene();

        std::vector<uint8_t> bytes;
        for (DDSURFACEDATA* sd : {&BackBuffer, &target}) {
            cSoftImage* image = sd->lpDT ? sd->lpDT->lpSurface : sd->lpDDPart->lpSurface;
            bytes.insert(bytes.end(), image->Data(), image->Data() + static_cast<size_t>(image->Pitch()) * image->Height());
        }
        DDReleaseSurface(&sheet);
        DDReleaseSurface(&target);
        DDUnInit();
        SetSoftFastPaths(true);
        return bytes;
    }
};

TEST_P(FastPathTest, AFrameOfManyBlitsIsTheSameByRowsAsByPixels)
{
    WriteFile("sheet.bmp", MakeBmp24(64, 64, SheetPixels()));
    std::vector<uint8_t> general = DrawFrame(false);
    std::vector<uint8_t> fast = DrawFrame(true);
    ASSERT_EQ(fast.size(), general.size());
    ASSERT_GT(fast.size(), 640u * 480u);
    size_t differing = 0, first = fast.size();
    for (size_t i = 0; i < fast.size(); ++i)
        if (fast[i] != general[i]) {
            ++differing;
            first = std::min(first, i);
        }
    EXPECT_EQ(differing, 0u) << "first differing byte " << first;
    // The frame is more than its fill colour.
    EXPECT_GT(std::set<uint8_t>(general.begin(), general.end()).size(), 50u);
}

// One quad: place and size on the target, then place and size on the texture.
struct Quad {
    int32_t x, y, w, h, sx, sy, sw, sh;
};

// Draws the quads source over a width x height target whose fourth byte varies, by
// rows or by pixels, and gives back the target's bytes.
std::vector<uint8_t> DrawQuads(bool fast, D3DFORMAT targetFormat, int32_t width, int32_t height, cSoftImage* texture,
                               uint32_t diffuse, const std::vector<Quad>& quads, bool diffuseOnly = false)
{
    SetSoftFastPaths(fast);
    cSoftImage* target = nullptr;
    lpDevice->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, targetFormat, D3DPOOL_DEFAULT, &target);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            target->SetPixel(x, y, static_cast<uint32_t>(x) * 0x05030107u + static_cast<uint32_t>(y) * 0x11002900u);
    lpDevice->SetRenderTarget(0, target);
    lpDevice->SetTexture(0, texture);
    lpDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    lpDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    lpDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetTexelTimesDiffuse();
    if (diffuseOnly) {  // one colour whatever the texel, as a fade lays it
        lpDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        lpDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        lpDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    }
    lpDevice->SetFVF(kQuadFVF);
    cSoftVertexBuffer* vb = nullptr;
    lpDevice->CreateVertexBuffer(kQuadBytes, D3DUSAGE_WRITEONLY, kQuadFVF, D3DPOOL_MANAGED, &vb);
    lpDevice->SetStreamSource(0, vb, 0, sizeof(DDVERTEX));
    for (const Quad& q : quads) {
        void* data = nullptr;
        vb->Lock(0, 0, &data);
        BuildQuadVertices(static_cast<DDVERTEX*>(data), q.x, q.y, q.w, q.h, q.sx, q.sy, q.sw, q.sh, texture->Width(),
                          texture->Height(), diffuse);
        vb->Unlock();
        lpDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    lpDevice->SetStreamSource(0, nullptr, 0, 0);
    vb->Release();
    std::vector<uint8_t> bytes(target->Data(), target->Data() + static_cast<size_t>(target->Pitch()) * height);
    lpDevice->SetTexture(0, nullptr);
    lpDevice->SetRenderTarget(0, BackBuffer.lpDT->lpSurface);
    target->Release();
    SetSoftFastPaths(true);
    return bytes;
}

// A texture of runs of clear and opaque texels and one row with alphas in between.
cSoftImage* MakeRunsTexture(D3DFORMAT format, int32_t width, int32_t height)
{
    cSoftImage* texture = nullptr;
    lpDevice->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t alpha = (x / (y + 1) + x / 11) % 2 ? 255 : 0;
            if (y == 5 && x % 13 == 7)
                alpha = static_cast<uint32_t>(x * 4);
            texture->SetPixel(x, y, alpha << 24 | (static_cast<uint32_t>(x * 0x030507 + y * 0x402010) & 0xFFFFFFu));
        }
    return texture;
}

using SpanTest = DrawTest;

// Source-over quads straight on the device: texels fully clear, fully opaque and in
// between, in runs of every length, rows of every length modulo eight.
TEST_F(SpanTest, SourceOverRowsAreTheSameByRowsAsByPixels)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    std::vector<Quad> rows;
    for (int32_t y = 0; y < 8; ++y)
        rows.push_back({y - 3, y, 40 + y, 1, 0, y, 40 + y, 1});
    auto draw = [&rows](bool fast, D3DFORMAT targetFormat, cSoftImage* texture, uint32_t diffuse) {
        return DrawQuads(fast, targetFormat, 48, 8, texture, diffuse, rows);
    };
    for (D3DFORMAT textureFormat : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        cSoftImage* texture = MakeRunsTexture(textureFormat, 64, 8);
        ASSERT_NE(texture, nullptr);
        for (D3DFORMAT targetFormat : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})
            for (uint32_t diffuse : {0xFFFFFFFFu, 0x80FFFFFFu, 0x00FFFFFFu}) {
                SCOPED_TRACE(::testing::Message() << textureFormat << " on " << targetFormat << ", diffuse " << std::hex
                                                  << diffuse);
                std::vector<uint8_t> fast = draw(true, targetFormat, texture, diffuse);
                EXPECT_EQ(fast, draw(false, targetFormat, texture, diffuse));
                if (diffuse == 0xFFFFFFFFu) {
                    EXPECT_NE(fast, draw(true, targetFormat, texture, 0x00FFFFFFu));  // the quads drew
                }
            }
        texture->Release();
    }
}

// Long opaque runs (a picture laid whole), each row broken once by a clear or a
// half-clear texel at another place among the runs of 32.
TEST_F(SpanTest, LongOpaqueRunsAreTheSameByRowsAsByPixels)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    cSoftImage* texture = nullptr;
    lpDevice->CreateTexture(128, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    ASSERT_NE(texture, nullptr);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            const uint32_t alpha = x != 29 + 9 * y ? 255u : y % 2 ? 0u : 0x80u;
            texture->SetPixel(x, y, alpha << 24 | (static_cast<uint32_t>(x * 0x030507 + y * 0x402010) & 0xFFFFFFu));
        }
    std::vector<Quad> rows;
    for (int32_t y = 0; y < 8; ++y)
        rows.push_back({y - 2, y, 96 + y, 1, y, y, 96 + y, 1});
    for (D3DFORMAT targetFormat : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        SCOPED_TRACE(::testing::Message() << "on " << targetFormat);
        EXPECT_EQ(DrawQuads(true, targetFormat, 112, 8, texture, 0xFFFFFFFFu, rows),
                  DrawQuads(false, targetFormat, 112, 8, texture, 0xFFFFFFFFu, rows));
    }
    texture->Release();
}

// Quads of many rows over texels fully opaque or fully clear, where one texel of one
// row holds an alpha in between: at the start, in the middle and among the last few
// of its row, in the first, a middle and the last row; widths of every length modulo
// eight. The rows after the one stopped at must still be drawn as the rest.
TEST_F(SpanTest, QuadsStoppedAtAnAlphaInBetweenAreTheSameByRowsAsByPixels)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    struct Stop {
        int32_t row, column;  // of the texel holding the alpha in between
    };
    const Stop stops[] = {{0, 0}, {3, 9}, {3, 21}, {7, 22}, {5, 16}, {-1, -1}};
    for (const Stop& stop : stops) {
        cSoftImage* texture = nullptr;
        lpDevice->CreateTexture(32, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        ASSERT_NE(texture, nullptr);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                uint32_t alpha = (x + y) % 5 < 3 ? 255u : 0u;
                if (y == stop.row && x == stop.column)
                    alpha = 0x7Fu;
                texture->SetPixel(x, y, alpha << 24 | (static_cast<uint32_t>(x * 0x0B0305 + y * 0x204010) & 0xFFFFFFu));
            }
        std::vector<Quad> quads;
        for (int32_t w = 1; w <= 23; ++w)  // each quad from column 0, so the stop falls at its column
            quads.push_back({(w * 11) % 48 - 4, (w % 4) * 10 - 2, w, 8, 0, 0, w, 8});
        for (D3DFORMAT targetFormat : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})
            for (uint32_t diffuse : {0xFFFFFFFFu, 0x80FFFFFFu}) {  // texels as they are; alpha through a table
                SCOPED_TRACE(::testing::Message() << "stop at row " << stop.row << " column " << stop.column << " on "
                                                  << targetFormat << ", diffuse " << std::hex << diffuse);
                EXPECT_EQ(DrawQuads(true, targetFormat, 48, 40, texture, diffuse, quads),
                          DrawQuads(false, targetFormat, 48, 40, texture, diffuse, quads));
            }
        texture->Release();
    }
}

// One colour with alpha laid source over targets of both formats, rows of every
// length modulo four, cut at the edges.
TEST_F(SpanTest, OneColourRowsAreTheSameByRowsAsByPixels)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    cSoftImage* texture = MakeRunsTexture(D3DFMT_A8R8G8B8, 64, 8);
    ASSERT_NE(texture, nullptr);
    std::vector<Quad> rows;
    for (int32_t y = 0; y < 8; ++y)
        rows.push_back({y - 3, y, 40 + y, 1, 0, y, 40 + y, 1});
    rows.push_back({-2, 2, 60, 3, 0, 0, 64, 8});
    for (D3DFORMAT targetFormat : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8})
        for (uint32_t diffuse : {0x00000000u, 0x01FFFFFFu, 0x7F102030u, 0x80000000u, 0xFEC08040u, 0xFF000000u}) {
            SCOPED_TRACE(::testing::Message() << targetFormat << ", diffuse " << std::hex << diffuse);
            std::vector<uint8_t> fast = DrawQuads(true, targetFormat, 48, 8, texture, diffuse, rows, true);
            EXPECT_EQ(fast, DrawQuads(false, targetFormat, 48, 8, texture, diffuse, rows, true));
            if (diffuse >> 24 != 0) {
                EXPECT_NE(fast, DrawQuads(true, targetFormat, 48, 8, texture, 0, rows, true));  // the quads drew
            }
        }
    texture->Release();
}

// Quads of many places, sizes, cuts at the edges, stretches and mirrors, so that the
// sides worked out once and met again are many more than are kept.
TEST_F(SpanTest, ManyDifferentQuadsAreTheSameByRowsAsByPixels)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    cSoftImage* texture = MakeRunsTexture(D3DFMT_A8R8G8B8, 32, 8);
    std::vector<Quad> quads;
    for (int32_t i = 0; i < 400; ++i) {
        Quad q{(i * 13) % 76 - 8, (i * 5) % 48 - 4, i % 2 ? 8 : 3 + i % 9, 2 + i % 5, (i * 5) % 32, i % 8, 0, 0};
        q.sw = i % 3 ? q.w : q.w / 2 + 1;
        q.sh = i % 4 ? q.h : q.h * 2;
        if (i % 7 == 0) {
            q.sx += q.sw;
            q.sw = -q.sw;
        }
        quads.push_back(q);
    }
    // Sides that differ in one thing only, each drawn twice over: where they start on
    // the texture; their length on the target; where the cut falls; how much is cut.
    for (int32_t round = 0; round < 2; ++round)
        for (int32_t k = 0; k < 32; ++k)
            quads.push_back({10, 2, 8, 4, k, 0, 32 - k, 4});
    const Quad pairs[][2] = {{{60, 20, 8, 4, 0, 0, 8, 4}, {0, 20, 4, 4, 0, 0, 8, 4}},
                             {{-2, 30, 8, 4, 0, 0, 8, 4}, {58, 30, 8, 4, 0, 0, 8, 4}},
                             {{60, 10, 8, 4, 0, 0, 8, 4}, {20, 10, 8, 4, 0, 0, 8, 4}}};
    for (const auto& pair : pairs)
        for (int32_t round = 0; round < 2; ++round)
            quads.insert(quads.end(), {pair[0], pair[1]});
    EXPECT_EQ(DrawQuads(true, D3DFMT_A8R8G8B8, 64, 40, texture, 0xFFFFFFFFu, quads),
              DrawQuads(false, D3DFMT_A8R8G8B8, 64, 40, texture, 0xFFFFFFFFu, quads));
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Modes, FastPathTest,
                         ::testing::Values(Case{DrawMode::D3DWindow, 32}, Case{DrawMode::D3DFull, 16},
                                           Case{DrawMode::D3DWindow, 16}, Case{DrawMode::DDWindow, 32},
                                           Case{DrawMode::DDFull, 16}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(ModeName(info.param.mode)) + std::to_string(info.param.bpp);
                         });

}  // namespace
