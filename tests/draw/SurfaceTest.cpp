/*
 * Checks how surfaces are made from files or empty, mirrored, borrowed, restored and released,
 * with a software device standing in for the graphics card. A typical test writes small bitmaps
 * into the fixture's directory, starts the drawing layer in a mode, makes surfaces from the files
 * and reads pixels back to compare them with the picture. The layer keeps its state in globals, so
 * tests that go through several modes or device limits reset it before each start and shut it down
 * at the end of each round. Other tests count file opens, to hold the picture reuse and the
 * reading ahead to their number of reads.
 */
#include "DrawTestSupport.h"
#include "support/FileOpens.h"

#include "data/GameTables.h"
#include "draw/PicturePrefetch.h"
#include "framework/Thread.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using SurfaceTest = DrawTest;

// A surface keeps the picture's own size, while its texture follows the device: 300 x 200 stays as
// it is without rules, grows to 512 x 256 where sides must be powers of two, and to 512 x 512
// where they must also be equal.
TEST_F(SurfaceTest, TexturesFollowTheDevicesSizeRules)
{
    WriteFile("wide.bmp", MakeBmp24(300, 200, std::vector<uint32_t>(300 * 200, 0x123456)));
    struct Case {
        uint32_t caps;
        int32_t texWidth, texHeight;
    };
    for (Case c : {Case{0, 300, 200}, Case{D3DPTEXTURECAPS_POW2, 512, 256},
                   Case{D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 512, 512}}) {
        SCOPED_TRACE(c.caps);
        ResetLayerGlobals();
        // The caps go in after the reset and before Start, so that the device runs under this
        // round's rules from its first texture on.
        SoftDeviceCaps().TextureCaps = c.caps;
        ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
        DDSURFACEDATA sd;
        ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "wide.bmp", 0, 32, 0, 0, nullptr, nullptr, 0, 0, 0), 0u);
        EXPECT_EQ(sd.nWidth, 300);
        EXPECT_EQ(sd.nHeight, 200);
        EXPECT_EQ(sd.nTexWidth, c.texWidth);
        EXPECT_EQ(sd.nTexHeight, c.texHeight);
        EXPECT_EQ(sd.szSurfaceType, "OffScreenFromFile");
        // The picture's last pixel is found at its own coordinates, so the picture lies unscaled
        // in the texture's top left corner, and its colour has gained full alpha.
        EXPECT_EQ(Pixel(sd, 299, 199), 0xFF123456u);
        // Only an enlarged texture has a column 300, the first one outside the picture.
        if (c.texWidth > 300) {
            EXPECT_EQ(Pixel(sd, 300, 0), 0u);  // the rest of the texture is transparent
        }
        DDReleaseSurface(&sd);
        DDUnInit();
    }
}

TEST_F(SurfaceTest, ADerivedSurfaceWithItsOwnTextureReleasesIt)
{
    // A mirrored copy made with device objects of its own (the sanitizer's leak check
    // sees a texture left behind).
    WriteFile("a.bmp", MakeBmp24(8, 8, std::vector<uint32_t>(64, 0x00FF00)));
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSURFACEDATA source, mirror;
    ASSERT_EQ(DDCreateSurfaceFromFile(&source, "a.bmp", 0, 32, 0, 0, nullptr, nullptr, 0, 0, 0), 0u);
    ASSERT_EQ(DDCreateSurfaceFromFile(&mirror, "a.bmp", 0, 32, 0, 0, nullptr, nullptr, 0, 0, 0), 0u);
    // The link is set after the load, and the load named no surface to borrow from. So mirror
    // points at source and yet owns a texture, and its release has to go by what it owns and not
    // by the link alone.
    mirror.lpMirrorSD = &source;
    ASSERT_NE(mirror.lpDT->lpTexture, nullptr);
    DDReleaseSurface(&mirror);
    EXPECT_EQ(mirror.lpDT, nullptr);
    DDReleaseSurface(&source);
    DDUnInit();
}

// Too large a bitmap is reported but not refused: the load returns 0, the surface keeps the width
// of 100 and only the texture is held to the device's 64.
TEST_F(SurfaceTest, ABitmapLargerThanTheDeviceAllowsStillLoadsWithBothMessages)
{
    SoftDeviceCaps().MaxTextureWidth = 64;
    SoftDeviceCaps().MaxTextureHeight = 32;
    WriteFile("big.bmp", MakeBmp24(100, 50, std::vector<uint32_t>(100 * 50, 0x010101)));
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSURFACEDATA sd;
    EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "big.bmp", 0, 32, 0, 0, nullptr, nullptr, 0, 0, 0), 0u);
    EXPECT_EQ(sd.nWidth, 100);
    EXPECT_EQ(sd.nTexWidth, 64);
    std::string log = ReportLog();
    // "横幅64を超える" / "縦幅32を超える" / "上記の理由で…(big.bmp)"
    EXPECT_NE(log.find("\x89\xA1\x95\x9D""64\x82\xF0"), std::string::npos);
    // The literals are split because a hex escape takes in every hex digit that follows it.
    // Unsplit, the c after \x8F and the 32 after \x9D would join the escapes and make them too
    // large for a char.
    EXPECT_NE(log.find("\x8F""c\x95\x9D""32\x82\xF0"), std::string::npos);
    EXPECT_NE(log.find("(big.bmp)"), std::string::npos);
    DDReleaseSurface(&sd);
}

TEST_F(SurfaceTest, RenderTargetsFallBackToSystemMemoryWhenVideoMemoryRunsOut)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    // Set after Start, since the layer's own surfaces are counted as in use by then. The 100 left
    // over is too little for the 256 pixels of a 16 x 16 target.
    SetSoftVideoMemoryLimit(SoftVideoMemoryInUse() + 100);
    DDSURFACEDATA sd;
    ASSERT_TRUE(DDCreateSurface(&sd, 16, 16, 0, 0, DTMEMORYTYPE_VIDEO_NORT, nullptr, 0));
    // The call succeeds all the same, so a caller that needs a render target has to look at
    // bRenderTarget, and at nMemoryType for where the surface ended up.
    EXPECT_EQ(sd.lpDT->nMemoryType, DTMEMORYTYPE_SYSTEM);
    EXPECT_EQ(sd.lpDT->bRenderTarget, 0);
    EXPECT_NE(ReportLog().find("VRAM"), std::string::npos);
    // This name marks a surface made without a file; the parameter tables below use it in the same
    // way.
    EXPECT_EQ(sd.szFileName, "E");
    DDReleaseSurface(&sd);
    // The limit belongs to the device as a whole and would outlive this test, so it is put back
    // here.
    SetSoftVideoMemoryLimit(0);
}

// LoadSurfaceTable takes a list of indexes into the table given to Start, so one start serves two
// loads here: entries 0, 1 and 2 succeed, then 3 and 0 fail.
TEST_F(SurfaceTest, TheUserSurfaceTableLoadsSkippingMissingOptionalFiles)
{
    for (DrawMode mode : {DrawMode::D3DWindow, DrawMode::DDWindow}) {
        SCOPED_TRACE(ModeName(mode));
        ResetLayerGlobals();
        // The first mode's round ends with one box shown, which would upset the counts of the
        // second.
        boxes.Clear();
        WriteFile("a.bmp", MakeBmp24(4, 2, std::vector<uint32_t>(8, 0x00FF00)));
        userParams[0] = DDSURFACEPARAM{"a.bmp", 1, 1, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
        // Neither this file nor needed.bmp exists. The 1 in the seventh field is what sets them
        // apart: it lets this entry be passed over without a message, where the other makes the
        // whole load fail.
        userParams[1] = DDSURFACEPARAM{"gone.bmp", 1, 1, 0, nullptr, nullptr, 1, 0, 0, 0, 0};
        userParams[2] = DDSURFACEPARAM{"E", 1, 1, 0, nullptr, nullptr, 0, 0, 0, 24, 12};
        userParams[3] = DDSURFACEPARAM{"needed.bmp", 1, 1, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
        ASSERT_TRUE(Start(mode, 32, userSD, userParams, 4));
        const int32_t loaded[] = {0, 1, 2};
        EXPECT_TRUE(LoadSurfaceTable(userSD, loaded, 3));
        EXPECT_EQ(userSD[0].nWidth, 4);
        EXPECT_EQ(userSD[1].lpDDPart, nullptr);
        // Under Direct3D a skipped entry still has its lpDT, only with no texture in it, so a test
        // of lpDT alone does not tell that the picture is absent.
        if (mode == DrawMode::D3DWindow) {
            EXPECT_EQ(userSD[1].lpDT->lpTexture, nullptr);
        }
        EXPECT_EQ(userSD[2].nWidth, 24);
        EXPECT_EQ(userSD[2].nHeight, 12);
        EXPECT_TRUE(boxes.Boxes().empty());
        // The failing entry comes first and a good one after it; the call returns false and shows
        // a single box, which names the file at fault.
        const int32_t required[] = {3, 0};
        EXPECT_FALSE(LoadSurfaceTable(userSD, required, 2));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // "needed.bmp の読み込みに失敗！"
        EXPECT_EQ(boxes.Boxes()[0].text, "needed.bmp \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81I");
        DDUnInit();
    }
}

TEST_F(SurfaceTest, AnEmptySurfaceThatCannotBeMadeReportsMemory)
{
    // The last two fields are the width and height. A surface of 0 x 0 cannot be made, and as
    // there is no file to name, the message speaks of memory instead.
    userParams[0] = DDSURFACEPARAM{"E", 0, 1, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32, userSD, userParams, 1));
    const int32_t first[] = {0};
    EXPECT_FALSE(LoadSurfaceTable(userSD, first, 1));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "\x83\x81\x83\x82\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC"
                                     "\x82\xB7\x81I");  // メモリが不足しています！
}

// Only parameters are built here, from the system table and the links between the surfaces, so no
// device is started.
TEST_F(SurfaceTest, TheSystemTableBorrowsTexturesForPlainEntries)
{
    DDSURFACEDATA surfaces[kSysSurfaceCount];
    DDSURFACEPARAM params[kSysSurfaceCount];
    // The link alone decides the borrowing: entry 5 gets entry 4 as its lpNoDevice, while entry 4,
    // which has no link, gets null. Links therefore have to be in place before the parameters are
    // built.
    surfaces[5].lpMirrorSD = &surfaces[4];
    BuildUserSurfaceParams(SysSurfaceParams, surfaces, params, kSysSurfaceCount);
    EXPECT_EQ(params[0].szFileName, "bmp\\plt\\Palette.bmp");
    EXPECT_EQ(params[0].nDDMemoryType, 1);
    EXPECT_EQ(params[5].lpNoDevice, &surfaces[4]);
    EXPECT_EQ(params[5].nTileWidth, 32);
    EXPECT_EQ(params[4].lpNoDevice, nullptr);
    EXPECT_EQ(params[63].szFileName, "E");
    EXPECT_EQ(params[63].nWidth, 256);
    for (int i = 0; i < kSysSurfaceCount; ++i)
        EXPECT_EQ(params[i].lpPalette != nullptr, SysSurfaceParams[i].palConvert != 0) << i;
}

// A set holds its surfaces and their parameters in two containers that are matched by position, so
// each addition and removal has to touch both.
TEST_F(SurfaceTest, SurfaceSetsAddAndRemoveInStep)
{
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    DDSurfaceList list;
    ASSERT_TRUE(AddSurface(list, 8, 8, 1, 1, 0, nullptr));
    ASSERT_TRUE(AddSurface(list, 16, 4, 0, 0, 0, nullptr));
    // The failed surface's entry is not taken back: the set has three entries afterwards, and the
    // one of width 0 is still last after the removal below.
    EXPECT_FALSE(AddSurface(list, 0, 0, 0, 0, 0, nullptr));  // cannot be made
    ASSERT_EQ(list.params.size(), 3u);
    DDSURFACEDATA* second = &*std::next(list.surfaces.begin());
    DDSURFACEDATA stranger;
    EXPECT_FALSE(RemoveSurface(list, &stranger));
    // The surface is found by its address, and the parameters at the same position go with it. The
    // first and the failed third entry remain; the stranger above matched nothing and changed
    // nothing.
    EXPECT_TRUE(RemoveSurface(list, second));
    ASSERT_EQ(list.surfaces.size(), 2u);
    EXPECT_EQ(list.params.front().bColorKey, 1);
    EXPECT_EQ(list.params.back().nWidth, 0);
    DDReleaseSurfaces(list);

    DDSurfaceArray array;
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(AddSurface(array, 4, 4, 0, 1, 0, nullptr));
    EXPECT_EQ(array.surfaces.size(), array.params.size());
    // Releasing empties the surfaces but leaves their entries in the array, which is why front()
    // can still be read.
    DDReleaseSurfaces(array);
    EXPECT_EQ(array.surfaces.front().lpDDPart, nullptr);
}

// The registry holds plain pointers to surfaces, so a set that moved its entries while growing
// would leave the registry pointing at freed memory. Forty additions are enough to make a
// container that starts small grow several times.
TEST_F(SurfaceTest, ARegisteredSurfaceStaysInPlaceWhileItsSetGrows)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSurfaceArray array;
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(AddSurface(array, 4, 4, 0, 0, 0, nullptr));
    // Counts the registered pointers that are the present address of an entry holding an lpDT. Had
    // growth moved some entries without registering them anew, fewer than 40 would match.
    size_t found = 0;
    for (DDSURFACEDATA* sd : RegisteredSurfaces())
        for (DDSURFACEDATA& entry : array.surfaces)
            found += sd == &entry && sd->lpDT != nullptr;
    EXPECT_EQ(found, 40u);
    DDReleaseSurfaces(array);
    EXPECT_EQ(RegisteredSurfaces().size(), 2u);  // VirBackBuffer and WorkSD
}

TEST_F(SurfaceTest, ReleasingABorrowingSurfaceLeavesTheTextureItShows)
{
    WriteFile("c.bmp", MakeBmp24(64, 32, std::vector<uint32_t>(64 * 32, 0x445566)));
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSURFACEDATA source, mirrored;
    ASSERT_EQ(DDCreateSurfaceFromFile(&source, "c.bmp", 1, 32, 0, 0, nullptr, nullptr, 0, 0, 0), 0u);
    mirrored.lpMirrorSD = &source;
    // Naming source as the surface to borrow from gives mirrored an lpDT without a texture, and
    // the 32 becomes the width of the cells it is flipped in.
    ASSERT_EQ(DDCreateSurfaceFromFile(&mirrored, "c.bmp", 1, 32, 0, 0, &source, nullptr, 32, 0, 0), 0u);
    EXPECT_EQ(mirrored.lpDT->lpTexture, nullptr);
    EXPECT_EQ(mirrored.nTileWidth, 32);
    // The borrower goes first, so that reading source afterwards tells whether the shared texture
    // was left alone.
    DDReleaseSurface(&mirrored);
    EXPECT_EQ(mirrored.lpDT, nullptr);
    ASSERT_NE(source.lpDT, nullptr);
    EXPECT_EQ(Pixel(source, 10, 10), 0xFF445566u);
    DDReleaseSurface(&source);
}

TEST_F(SurfaceTest, MirroredSourceRectanglesFlipWithinTheirCell)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSURFACEDATA source, sd;
    // The rectangle is worked out from the link and the cell width alone; neither surface needs a
    // picture.
    sd.lpMirrorSD = &source;
    sd.nTileWidth = 32;
    struct Case {
        int32_t x, w, outX, outW;
    };
    // A flipped rectangle starts at its mirrored right edge and has a negative width. For x = 68,
    // w = 8 the cell starts at 64 and the offset is 4, so the edge is 64 + 32 - 4 = 92 and the
    // width -8. A width of 40 does not fit in one cell of 32 and passes unchanged.
    for (Case c : {Case{64, 32, 96, -32}, Case{68, 8, 92, -8}, Case{0, 40, 0, 40}}) {
        int32_t x = c.x, y = 0, w = c.w, h = 32;
        DDMirrorSrcRect(&sd, &x, &y, &w, &h);
        EXPECT_EQ(x, c.outX) << c.x;
        EXPECT_EQ(w, c.outW) << c.x;
        EXPECT_EQ(h, 32);
    }
}

TEST_F(SurfaceTest, CellMirroredCopiesFlipEachCellInEveryMode)
{
    // Two 2 x 1 cells: (1 2)(3 4) becomes (2 1)(4 3).
    std::vector<uint32_t> colours = {0, 0x110000, 0x220000, 0x330000, 0x440000};
    WriteFile("cells8.bmp", MakeBmp8(4, 1, {1, 2, 3, 4}, colours));
    WriteFile("cells24.bmp", MakeBmp24(4, 1, {0x110000, 0x220000, 0x330000, 0x440000}));
    struct Case {
        DrawMode mode;
        int32_t bpp;
        const char* file;
    };
    for (Case c : {Case{DrawMode::DDFull, 8, "cells8.bmp"}, Case{DrawMode::DDWindow, 32, "cells24.bmp"},
                   Case{DrawMode::D3DWindow, 32, "cells24.bmp"}}) {
        SCOPED_TRACE(ModeName(c.mode));
        ResetLayerGlobals();
        ASSERT_TRUE(Start(c.mode, c.bpp));
        DDSURFACEDATA sd;
        // The cell width is 2 and the cell height 0, so columns are flipped and rows stay where
        // they are.
        ASSERT_EQ(DDCreateSurfaceFromFile(&sd, c.file, 0, c.bpp, 1, 0, nullptr, nullptr, 2, 0, 0), 0u);
        // In 8 bits a raw pixel is an index into the palette, in 32 bits the colour itself. The
        // mask below drops the fourth byte, which is no part of the picture's colour, and leaves
        // the small indexes as they are.
        const uint32_t expected8[] = {2, 1, 4, 3};
        const uint32_t expected32[] = {0x220000, 0x110000, 0x440000, 0x330000};
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(RawPixel(sd, x, 0) & 0xFFFFFF, c.bpp == 8 ? expected8[x] : expected32[x]) << x;
        DDReleaseSurface(&sd);
        DDUnInit();
    }
}

TEST_F(SurfaceTest, CellMirroringFlipsWholeCellsEachWayAndLeavesTheRestAsCreated)
{
    // A 5 x 5 picture of distinct colours in cells of 2: the fifth column and row are no
    // whole cell and keep the new surface's fill.
    std::vector<uint32_t> colours;
    // The steps keep every colour distinct, so a pixel taken from the wrong place cannot pass for
    // the right one. The last is 0x102030 + 24 * 0x010203 = 0x285078, with no carry from one byte
    // to the next.
    for (uint32_t n = 0; n < 25; ++n)
        colours.push_back(0x102030 + n * 0x010203);
    WriteFile("cells.bmp", MakeBmp24(5, 5, colours));
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    // Made at the same size but without a picture, to learn what a new surface is filled with
    // instead of fixing that value in the test.
    DDSURFACEDATA blank;
    ASSERT_TRUE(DDCreateSurface(&blank, 5, 5, 0, 1, 0, nullptr, 0));
    const uint32_t fill = RawPixel(blank, 4, 4);
    // Gives the place p has after a flip within its cell of t. With t = 2, p = 2 gives 2 + 2 - 1 -
    // 0 = 3 and p = 3 gives 2; a t of 0 means no flip on that axis.
    auto mirror = [](int32_t p, int32_t t) { return t > 0 ? p / t * t + t - 1 - p % t : p; };
    for (auto [tw, th] : {std::pair{0, 0}, std::pair{2, 0}, std::pair{0, 2}, std::pair{2, 2}}) {
        SCOPED_TRACE(testing::Message() << tw << " x " << th);
        DDSURFACEDATA sd;
        ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "cells.bmp", 0, 32, 1, 0, nullptr, nullptr, tw, th, 0), 0u);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                // Cells of 2 cover 5 / 2 * 2 = 4 columns or rows. An axis without cells is copied
                // whole, so with 2 x 0 column 4 keeps the fill in every row, while row 4 is copied
                // up to it.
                const bool copied = (tw == 0 || x < 4) && (th == 0 || y < 4);
                EXPECT_EQ(RawPixel(sd, x, y) & 0xFFFFFF,
                          copied ? colours[static_cast<size_t>(mirror(y, th) * 5 + mirror(x, tw))] : fill & 0xFFFFFF)
                    << x << "," << y;
            }
        DDReleaseSurface(&sd);
    }
    DDReleaseSurface(&blank);
    DDUnInit();
}

TEST_F(SurfaceTest, ACellMirroredSurfaceReadsItsPictureOnceInEveryMode)
{
    WriteFile("cells.bmp", MakeBmp24(4, 1, {0x110000, 0x220000, 0x330000, 0x440000}));
    for (auto [mode, bpp] : {std::pair{DrawMode::DDFull, 8}, std::pair{DrawMode::DDWindow, 32},
                             std::pair{DrawMode::D3DWindow, 32}}) {
        SCOPED_TRACE(ModeName(mode));
        ResetLayerGlobals();
        ASSERT_TRUE(Start(mode, bpp));
        DDSURFACEDATA sd;
        // OpensDuring runs the call and returns how often that one file was opened meanwhile. It
        // is given the full path, where the load gets the bare name.
        EXPECT_EQ(OpensDuring(dir.Path() + "/cells.bmp",
                              [&] {
                                  EXPECT_EQ(DDCreateSurfaceFromFile(&sd, "cells.bmp", 0, bpp, 1, 0, nullptr, nullptr,
                                                                    2, 0, 0),
                                            0u);
                              }),
                  1);
        DDReleaseSurface(&sd);
        DDUnInit();
    }
}

TEST_F(SurfaceTest, SurfacesMadeInTurnFromOneFileReadItOnceWhileAReuseScopeLives)
{
    WriteFile("a.bmp", MakeBmp24(4, 1, {0x110000, 0x220000, 0x330000, 0x440000}));
    WriteFile("b.bmp", MakeBmp24(2, 1, {0x550000, 0x660000}));
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    DDSURFACEDATA plain, mirrored, other, again;
    auto make = [](DDSURFACEDATA& sd, const char* file, int32_t tile) {
        EXPECT_EQ(DDCreateSurfaceFromFile(&sd, file, 0, 32, 1, 0, nullptr, nullptr, tile, 0, 0), 0u) << file;
    };
    const std::string a = dir.Path() + "/a.bmp";
    // Only opens of a.bmp count: plain reads it, mirrored is made from the kept picture, other
    // puts b.bmp in its place, and again has to read a second time. The scope thus holds the
    // picture of the latest file and no more.
    EXPECT_EQ(OpensDuring(a,
                          [&] {
                              cPictureReuse reuse;
                              make(plain, "a.bmp", 0);
                              make(mirrored, "a.bmp", 2);
                              make(other, "b.bmp", 0);
                              make(again, "a.bmp", 0);  // another file came between
                          }),
              2);
    EXPECT_EQ(RawPixel(plain, 0, 0) & 0xFFFFFF, 0x110000u);
    // Made from the picture that plain left behind, yet flipped: the first cell (1 2) now starts
    // with its second colour.
    EXPECT_EQ(RawPixel(mirrored, 0, 0) & 0xFFFFFF, 0x220000u);
    EXPECT_EQ(RawPixel(other, 1, 0) & 0xFFFFFF, 0x660000u);
    EXPECT_EQ(RawPixel(again, 3, 0) & 0xFFFFFF, 0x440000u);
    // Without a scope every surface reads its file.
    EXPECT_EQ(OpensDuring(a,
                          [&] {
                              make(plain, "a.bmp", 0);
                              make(mirrored, "a.bmp", 2);
                          }),
              2);
    for (DDSURFACEDATA* sd : {&plain, &mirrored, &other, &again})
        DDReleaseSurface(sd);
}

// A picture's texture has its colours opaque and its key colour clear, whether the
// picture was read for that surface alone or is kept for the next surfaces of its file.
TEST_F(SurfaceTest, APictureTextureIsOpaqueWithItsKeyClearReadAloneOrKept)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    // The key is 0x112233, a colour the picture below has at its second and fifth pixels; the load
    // is asked for keying by the 1 after the file name.
    lpDTCon->rgbTransmit.rgbtRed = 0x11;
    lpDTCon->rgbTransmit.rgbtGreen = 0x22;
    lpDTCon->rgbTransmit.rgbtBlue = 0x33;
    const std::vector<uint32_t> colours = {0x102030, 0x112233, 0x405060, 0x112233, 0x708090, 0xA0B0C0};
    WriteFile("k.bmp", MakeBmp24(3, 2, colours));
    auto make = [this, &colours](DDSURFACEDATA& sd) {
        ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "k.bmp", 1, 32, 0, 0, nullptr, nullptr, 0, 0, 0), 0u);
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(Pixel(sd, i % 3, i / 3), colours[i] == 0x112233 ? 0u : 0xFF000000u | colours[i]) << i;
    };
    DDSURFACEDATA alone, first, second;
    make(alone);
    {
        // The first surface reads the file and leaves the picture in the scope, and the second is
        // made from what was kept. Both have to match the one made alone, so preparing a texture
        // must not spoil the kept picture.
        cPictureReuse reuse;
        make(first);
        make(second);
    }
    for (DDSURFACEDATA* sd : {&alone, &first, &second})
        DDReleaseSurface(sd);
    DDUnInit();
}

TEST_F(SurfaceTest, APictureReadAheadIsTakenOnceByTheFirstSurfaceOfItsFileInEveryMode)
{
    WriteFile("a.bmp", MakeBmp24(2, 1, {0x110000, 0x220000}));
    // It has a bitmap's two letters but breaks off long before the end of a header, so the file
    // opens and then fails to load, unlike missing.bmp, which cannot be opened at all.
    WriteFile("bad.bmp", {'B', 'M', 1, 2, 3});
    for (auto [mode, bpp] : {std::pair{DrawMode::DDWindow, 32}, std::pair{DrawMode::D3DWindow, 32}}) {
        SCOPED_TRACE(ModeName(mode));
        ResetLayerGlobals();
        ASSERT_TRUE(Start(mode, bpp));
        DDSURFACEDATA first, second, bad, missing;
        auto make = [bpp](DDSURFACEDATA& sd, const char* file) {
            return DDCreateSurfaceFromFile(&sd, file, 0, bpp, 1, 0, nullptr, nullptr, 0, 0, 0);
        };
        // The thread's read serves the first surface, which waits for it; the second reads the file.
        EXPECT_EQ(OpensDuring(dir.Path() + "/a.bmp",
                              [&] {
                                  PrefetchPictures({"a.bmp", "bad.bmp", "missing.bmp"});
                                  EXPECT_EQ(make(first, "a.bmp"), 0u);
                                  EXPECT_EQ(make(second, "a.bmp"), 0u);
                                  // Files that cannot be read fail as they do without reading ahead.
                                  EXPECT_EQ(make(bad, "bad.bmp"), static_cast<uint32_t>(LOADIMAGE_ERR));
                                  EXPECT_EQ(make(missing, "missing.bmp"), static_cast<uint32_t>(LOADIMAGE_ERR));
                                  // Ended inside the counted call, so that an open made late by
                                  // the reading thread would still be counted.
                                  EndPicturePrefetch();
                              }),
                  2);
        EXPECT_EQ(RawPixel(first, 1, 0) & 0xFFFFFF, 0x220000u);
        EXPECT_EQ(RawPixel(second, 0, 0) & 0xFFFFFF, 0x110000u);
        for (DDSURFACEDATA* sd : {&first, &second, &bad, &missing})
            DDReleaseSurface(sd);
        DDUnInit();
    }
}

TEST_F(SurfaceTest, PicturesReadAheadTogetherEachReachTheSurfaceOfTheirOwnFileInAnyOrder)
{
    // Sizes apart, so that the readers finish out of the list's order.
    const std::vector<std::pair<std::string, int32_t>> files = {
        {"p0.bmp", 160}, {"p1.bmp", 2}, {"p2.bmp", 1}, {"p3.bmp", 96}, {"p4.bmp", 3}};
    std::vector<std::string> paths;
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& [name, width] = files[i];
        // Each file has one colour of its own, 0x100000 for the first up to 0x500000 for the
        // fifth. Together with the differing widths this shows up a picture handed to the wrong
        // surface.
        WriteFile(name, MakeBmp24(width, 1, std::vector<uint32_t>(static_cast<size_t>(width), 0x100000u * (i + 1))));
        paths.push_back(name);
    }
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    std::vector<DDSURFACEDATA> surfaces(files.size());
    // Runs once with the readers and twice with thread starts refused. The checks are the same
    // each time, so reading ahead may change when a file is read but not what a surface shows.
    auto readAheadAndTake = [&] {
        PrefetchPictures(paths);
        PrefetchPictures(paths);  // the game's start asks again for what its program asked
        // The surfaces ask in another order than the list's, so a picture has to be found by its
        // file's name and not by its turn.
        for (size_t i : {3u, 1u, 4u, 0u, 2u}) {
            SCOPED_TRACE(files[i].first);
            EXPECT_EQ(DDCreateSurfaceFromFile(&surfaces[i], files[i].first, 0, 32, 1, 0, nullptr, nullptr, 0, 0, 0), 0u);
            EXPECT_EQ(surfaces[i].nWidth, files[i].second);
            EXPECT_EQ(RawPixel(surfaces[i], files[i].second - 1, 0) & 0xFFFFFF, 0x100000u * (i + 1));
        }
    };
    // The large pictures are read once, ahead, though they were asked for twice.
    int opens3 = 0;
    // The counts are nested so that a single run gives both: the outer one watches p0.bmp and the
    // inner one p3.bmp, whose result leaves the lambda through opens3.
    EXPECT_EQ(OpensDuring(dir.Path() + "/p0.bmp", [&] { opens3 = OpensDuring(dir.Path() + "/p3.bmp", readAheadAndTake); }),
              1);
    EXPECT_EQ(opens3, 1);
    EndPicturePrefetch();
    for (DDSURFACEDATA& sd : surfaces)
        DDReleaseSurface(&sd);
    // Without the readers (no thread could be made) each surface reads its own file.
    for (int made : {0, 1}) {
        SCOPED_TRACE(made);
        RefuseThreadStarts(4, made);
        readAheadAndTake();
        // Lifted as soon as the surfaces are made, so that the refusal does not reach beyond the
        // part under test.
        RefuseThreadStarts(0);
        EndPicturePrefetch();
        for (DDSURFACEDATA& sd : surfaces)
            DDReleaseSurface(&sd);
    }
    DDUnInit();
}

TEST_F(SurfaceTest, ASixteenBitDirectDrawSurfaceNeverShowsTheKeyWhereThePictureIsOpaque)
{
    ASSERT_TRUE(Start(DrawMode::DDFull, 16));
    DDSetTransmit(255, 0, 255);  // key 0xF81F
    // The full colour of the key is given beside its 16-bit value. From the 16 bits alone a pixel
    // that merely rounds to 0xF81F could not be told from one that really is the key.
    lpDDCon->rgbKey_16 = RGBTRIPLE{255, 0, 255};
    lpDDCon->bKey16Set = 1;
    // (255, 1, 255) and (255, 4, 255) land on the key's value; (255, 0, 255) is the key itself.
    WriteFile("k.bmp", MakeBmp24(3, 1, {0xFF01FF, 0xFF00FF, 0xFF04FF}));
    DDSURFACEDATA sd;
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "k.bmp", 1, 16, 1, 0, nullptr, nullptr, 0, 0, 0), 0u);
    // The key itself stays as it was and the picture gives way: the two opaque pixels become
    // 0xF81F - 1, a change of one blue step, and only the middle one is left out of a keyed blit.
    EXPECT_EQ(dwColorKey, 0xF81Fu);
    EXPECT_EQ(RawPixel(sd, 0, 0), 0xF81Eu);  // moved one step of blue off the key
    EXPECT_EQ(RawPixel(sd, 1, 0), 0xF81Fu);
    EXPECT_EQ(RawPixel(sd, 2, 0), 0xF81Eu);
    DDReleaseSurface(&sd);
}

TEST_F(SurfaceTest, APixelLockOfARenderTargetReadsWhatWasDrawnAndWritesBack)
{
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSURFACEDATA sd;
    ASSERT_TRUE(DDCreateSurface(&sd, 4, 4, 0, 0, 0, nullptr, 0));
    DDFillRectColor(&sd, 0, 0, 4, 4, 0xFF102030);
    {
        // The lock lasts as long as this object, hence the inner block.
        DDPixelLock lock(&sd, 32);
        ASSERT_TRUE(lock.IsLocked());
        EXPECT_EQ(lock.Row32(2)[2], 0xFF102030u);
        lock.Row32(3)[1] = 0xFFABCDEF;
        // A surface takes one lock at a time. The second attempt fails quietly, so callers have to
        // ask IsLocked before they touch a row.
        DDPixelLock second(&sd, 32);
        EXPECT_FALSE(second.IsLocked());
    }
    // Read only after the block, when the locks are gone and the pixel written through the first
    // one has to be on the render target.
    EXPECT_EQ(Pixel(sd, 1, 3), 0xFFABCDEFu);
    DDReleaseSurface(&sd);
}

TEST_F(SurfaceTest, ReloadingAndSizeQueriesWorkOnlyUnderDirectDraw)
{
    WriteFile("r.bmp", MakeBmp24(5, 3, std::vector<uint32_t>(15, 0x0000FF)));
    ASSERT_TRUE(Start(DrawMode::DDWindow, 32));
    DDSURFACEDATA sd;
    ASSERT_EQ(DDCreateSurfaceFromFile(&sd, "r.bmp", 0, 32, 0, 0, nullptr, nullptr, 0, 0, 0), 0u);
    // Wipes the picture, so that the blue found after the reload can only have come from the file.
    DDFillSurfaceColor(&sd, 0);
    ASSERT_TRUE(DDReloadSurface(&sd, 32));
    EXPECT_EQ(RawPixel(sd, 4, 2) & 0xFFFFFF, 0xFFu);
    // Starts at a value that is neither answer, so that the first call is seen to write its
    // result.
    int32_t larger = -1;
    EXPECT_TRUE(IsBitmapLarger(&larger, "r.bmp", 4, 3));
    EXPECT_EQ(larger, 1);
    // A bitmap of exactly the given size is not larger. With 4 x 3 above, one side too many was
    // enough.
    EXPECT_TRUE(IsBitmapLarger(&larger, "r.bmp", 5, 3));
    EXPECT_EQ(larger, 0);
    EXPECT_FALSE(IsBitmapLarger(&larger, "none.bmp", 5, 3));
    EXPECT_EQ(larger, 0);
    DDReleaseSurface(&sd);
}

}  // namespace

namespace {

TEST_F(SurfaceTest, RestoreModeRemakesDeviceTexturesKeepingNumberAndRegistration)
{
    WriteFile("s.bmp", MakeBmp24(4, 4, std::vector<uint32_t>(16, 0x224466)));
    ASSERT_TRUE(Start(DrawMode::D3DWindow, 32));
    DDSURFACEDATA file, empty, system;
    ASSERT_EQ(DDCreateSurfaceFromFile(&file, "s.bmp", 1, 32, 0, DTMEMORYTYPE_VIDEO_NORT, nullptr, nullptr, 0, 0, 0),
              0u);
    EXPECT_NE(ECLog().find("DTMEMORYTYPE_VIDEO_NORT"), std::string::npos);
    ASSERT_TRUE(DDCreateSurface(&empty, 8, 8, 1, 0, 0, nullptr, 0));
    ASSERT_TRUE(DDCreateSurface(&system, 8, 8, 1, 0, DTMEMORYTYPE_SYSTEM, nullptr, 0));
    // This surface has no file to be read from again, so finding the colour after the restore
    // shows that its memory was kept and not remade.
    DDFillSurfaceColor(&system, 0xFF010203);
    int32_t number = file.lpDT->nNumber;
    size_t registered = RegisteredSurfaces().size();
    // What a device reset does first: the device textures go, the system one stays.
    for (DDSURFACEDATA* sd : {&file, &empty}) {
        sd->lpDT->lpTexture->Release();
        // The pointers are cleared as well as released, since a restore has to see that the
        // texture is gone and must not use the old one.
        sd->lpDT->lpTexture = nullptr;
        sd->lpDT->lpSurface->Release();
        sd->lpDT->lpSurface = nullptr;
    }
    // The final 1 asks for a restore: the surface keeps its lpDT, number and registration, and
    // gets new device objects. The memory type is taken from lpDT, so that the surface returns to
    // where it really was, which can differ from what was first asked for.
    EXPECT_EQ(DDCreateSurfaceFromFile(&file, file.szFileName, 1, 32, 0, file.lpDT->nMemoryType, nullptr, nullptr, 0, 0,
                                      1),
              0u);
    EXPECT_TRUE(DDCreateSurface(&empty, 8, 8, 1, 0, empty.lpDT->nMemoryType, nullptr, 1));
    EXPECT_TRUE(DDCreateSurface(&system, 8, 8, 1, 0, system.lpDT->nMemoryType, nullptr, 1));
    EXPECT_EQ(file.lpDT->nNumber, number);
    EXPECT_EQ(RegisteredSurfaces().size(), registered);
    EXPECT_EQ(Pixel(file, 3, 3), 0xFF224466u);
    EXPECT_NE(empty.lpDT->lpSystemSurface, nullptr);  // kept
    EXPECT_EQ(Pixel(system, 1, 1), 0xFF010203u);      // system memory survives
    for (DDSURFACEDATA* sd : {&file, &empty, &system})
        DDReleaseSurface(sd);
}

}  // namespace
