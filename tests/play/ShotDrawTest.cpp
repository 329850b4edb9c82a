/*
 * Draws shots and swords onto a small off-screen surface and checks single pixels of the result.
 * The fixture builds its sprite sheets in memory, writes them as bitmap files and loads them
 * through the drawing layer on a headless display. MakeShot fires a real shot and then overrides
 * its screen position, so expected pixels are plain offsets from (8, 8). The drawing layer keeps
 * much of its state in globals, which TearDown must put back for the next test.
 */
#include "ShotFixture.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "draw/Surface.h"
#include "headless/display/HeadlessDisplay.h"
#include "play/StageDraw.h"
#include "support/TempDir.h"

#include <algorithm>
#include <iterator>

namespace {

// The same colour is passed to DDSetTransmit as 255, 0, 255. The two must agree, or the border of
// the sprites would be drawn.
constexpr uint32_t kKey = 0xFF00FF;

// A BMP of 24 bits from 0x00RRGGBB pixels, top row first.
std::vector<unsigned char> Bmp24(int32_t width, int32_t height, const std::vector<uint32_t>& pixels)
{
    // Appends the low bytes of v, lowest first. A pixel 0x00RRGGBB written with 3 bytes thus comes
    // out as blue, green, red, the order a 24-bit bitmap needs.
    auto put = [](std::vector<unsigned char>& b, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // Bitmap rows are padded to a multiple of 4 bytes. A width of 64 needs 192 bytes and no
    // padding; a width of 5 needs 15 and gets 16.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    std::vector<unsigned char> b{'B', 'M'};
    // The 54 bytes are the 14 of the file header and the 40 of the info header. A 64 x 32 sheet
    // makes 54 + 192 * 32 = 6198 bytes.
    put(b, 54 + stride * static_cast<uint32_t>(height), 4);
    put(b, 0, 4);
    put(b, 54, 4);
    put(b, 40, 4);
    put(b, static_cast<uint32_t>(width), 4);
    put(b, static_cast<uint32_t>(height), 4);
    put(b, 1, 2);
    put(b, 24, 2);
    for (int i = 0; i < 6; ++i)
        put(b, 0, 4);
    // A positive height in the header means the bottom row is stored first, so the rows are
    // written in reverse.
    for (int32_t row = height - 1; row >= 0; --row) {
        for (int32_t x = 0; x < width; ++x)
            put(b, pixels[static_cast<size_t>(row * width + x)], 3);
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < stride; ++pad)
            b.push_back(0);
    }
    return b;
}

// A shot sheet of two shot columns and two rows: graphic 31 (column 1, row 1) shows
// `frame0` and `frame1` with a key-coloured border of 4 dots; all else is the key.
std::vector<unsigned char> ShotSheet(uint32_t frame0, uint32_t frame1)
{
    // The coloured squares end up at x 36 to 43 and 52 to 59, y 20 to 27. The sword test cuts its
    // source rectangle from the first of them.
    std::vector<uint32_t> pixels(64 * 32, kKey);
    for (int32_t y = 16 + 4; y < 32 - 4; ++y)
        for (int32_t x = 4; x < 12; ++x) {
            pixels[static_cast<size_t>(y * 64 + 32 + x)] = frame0;
            pixels[static_cast<size_t>(y * 64 + 48 + x)] = frame1;
        }
    return Bmp24(64, 32, pixels);
}

// The DirectDraw layer in a window at 32 bits with the shot sheets as user surfaces 20
// (left) and 21 (right), and a 64 x 64 target filled with palette colour 1.
class ShotDrawTest : public ShotFixture {
protected:
    void SetUp() override
    {
        ShotFixture::SetUp();
        display.SetDesktopBits(32);
        // A failed ASSERT here leaves SetUp early and skips the test body, but TearDown still
        // runs, so it has to cope with surfaces that were not created yet.
        ASSERT_TRUE(DDInit(0, &display, 640, 480, 32, 0, 1, 1, 60, 0, userSD, params, kSurfaces));
        DDSetTransmit(255, 0, 255);
        WriteBytes(dir.Path() + "/left.bmp", ShotSheet(0xFF0000, 0x00FF00));
        WriteBytes(dir.Path() + "/right.bmp", ShotSheet(0x0000FF, 0xFFFFFF));
        ASSERT_EQ(DDCreateSurfaceFromFile(&userSD[20], "left.bmp", 1, 32, 1, 0, nullptr, nullptr, 0, 0, 0), 0u);
        ASSERT_EQ(DDCreateSurfaceFromFile(&userSD[21], "right.bmp", 1, 32, 1, 0, nullptr, nullptr, 0, 0, 0), 0u);
        ASSERT_TRUE(DDCreateSurface(&target, 64, 64, 0, 1, 0, nullptr, 0));
        GamePalette[1] = PALETTEENTRY{0, 0, 0x40, 0};
        DDFillSurface(&target, 1);
        // The background is read back from the surface, so comparisons use the value the surface
        // really returns for palette colour 1.
        ground = Pixel(0, 0);
    }

    void TearDown() override
    {
        // Surfaces are released while the drawing layer is still up, and the global descriptors
        // are blanked only after DDUnInit.
        for (DDSURFACEDATA* sd : {&target, &userSD[20], &userSD[21]})
            DDReleaseSurface(sd);
        DDReleaseSurfaces(SwordImages);
        DDUnInit();
        for (DDSURFACEDATA* sd : {&PrimarySD, &BackBuffer, &VirBackBuffer, &WorkSD, &FadeSD})
            *sd = DDSURFACEDATA();
        std::fill(std::begin(GamePalette), std::end(GamePalette), PALETTEENTRY{});
        RegisteredSurfaces().clear();
        dwColorKey = 0;
        bDDInitialized = 0;
        SpriteSettings = cSpriteSettings();
        ShotFixture::TearDown();
    }

    // Drops the alpha byte so that results compare directly with 0x00RRGGBB values.
    uint32_t Pixel(int32_t x, int32_t y) { return target.lpDDPart->lpSurface->GetARGB(x, y) & 0xFFFFFF; }

    // A shot of graphic 31 with its screen rectangle at (8, 8).
    cShotObj& MakeShot(int32_t dir, int8_t giant)
    {
        cNpcObj& firer = AddFirer(900.0, 600.0, dir);
        cEdShot def = Def(kFormStraightA, dir ? kShotDirRight : kShotDirLeft, 10);
        def.m_wGraphic = 31;
        def.m_cGiant = giant;
        // Shots of earlier calls stay in the scene, but Fire returns just the ones it added, so
        // element 0 is the new shot. If nothing was fired, at() throws instead of reading past the
        // end.
        cShotObj& shot = *Fire(firer, def).at(0);
        shot.m_nScrLeft = shot.m_nScrTop = 8;
        return shot;
    }

    static constexpr int32_t kSurfaces = 22;
    TempDir dir;
    cHeadlessDisplay display;
    DDSURFACEDATA userSD[kSurfaces];
    DDSURFACEPARAM params[kSurfaces];
    DDSURFACEDATA target;
    uint32_t ground = 0;
};

TEST_F(ShotDrawTest, ShotsDrawTheirCellOfTheSheetOfTheirFacing)
{
    struct Case {
        int32_t dir;
        int32_t advances;  // frames advanced before a frozen draw
        uint32_t colour;
    };
    // Each frame lasts 6 advances, so 12 advances wrap round to the first one. Facing 0 uses the
    // left sheet and facing 1 the right one, and the four colours differ, so a wrong sheet or
    // frame shows up at once.
    const Case cases[] = {
        {0, 0, 0xFF0000},
        {0, 6, 0x00FF00},  // the second frame after a tenth of a second
        {0, 12, 0xFF0000},
        {1, 0, 0x0000FF},
        {1, 6, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir << " after " << c.advances);
        DDFillSurface(&target, 1);
        cShotObj& shot = MakeShot(c.dir, 1);
        for (int32_t i = 0; i < c.advances; ++i)
            shot.m_Anime.Advance();
        shot.Draw(&target, 1);
        // The coloured square fills offsets 4 to 11 of the 16 x 16 cell. The two pixels tested are
        // its opposite corners.
        EXPECT_EQ(Pixel(8 + 4, 8 + 4), c.colour);
        EXPECT_EQ(Pixel(8 + 11, 8 + 11), c.colour);
        EXPECT_EQ(Pixel(8 + 3, 8 + 4), ground);  // the key is skipped
        EXPECT_EQ(Pixel(8 + 12, 8 + 4), ground);
        Charas.clear();
    }
}

TEST_F(ShotDrawTest, GiantShotsStretchAndHiddenShotsDrawNothing)
{
    cShotObj& giant = MakeShot(0, 2);
    giant.Draw(&target, 1);
    // At size 2 the offsets double: 4 becomes 8, and 11 becomes the pair 22 and 23.
    EXPECT_EQ(Pixel(8 + 8, 8 + 8), 0xFF0000u);
    EXPECT_EQ(Pixel(8 + 23, 8 + 23), 0xFF0000u);
    EXPECT_EQ(Pixel(8 + 7, 8 + 8), ground);
    EXPECT_EQ(Pixel(8 + 24, 8 + 8), ground);

    DDFillSurface(&target, 1);
    cShotObj& hidden = MakeShot(0, 1);
    hidden.m_Def.m_bTransparent = 1;
    // Drawn unfrozen on purpose: a visible shot would advance its animation here, so a frame still
    // at 0 shows that a hidden one leaves it alone.
    hidden.Draw(&target, 0);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(Pixel(x, y), ground) << x << "," << y;
    EXPECT_EQ(hidden.m_Anime.GetFrame(), 0);  // not advanced either
}

TEST_F(ShotDrawTest, SwordsDrawTheirPositionsCutOut)
{
    Database.m_SwordTypes.assign(1, cEdSwordType());
    cEdSwordType& type = Database.m_SwordTypes[0];
    type.m_Positions.assign(1, cEdSwordPos());
    cEdSwordPos& pos = type.m_Positions[0];
    pos.m_nSrcX = 32 + 4;
    pos.m_nSrcY = 16 + 4;
    pos.m_nSrcWidth = 8;
    pos.m_nSrcHeight = 8;
    pos.m_nTime = 1;
    // Index 1 is the sheet for an owner facing right, so only that one is loaded.
    SwordImages.surfaces.resize(4);  // left, right and their linked copies
    SwordImages.params.resize(4);
    ASSERT_EQ(DDCreateSurfaceFromFile(&SwordImages.surfaces[1], "right.bmp", 1, 32, 1, 0, nullptr, nullptr, 0, 0, 0),
              0u);

    cNpcObj& owner = AddFirer(900.0, 600.0, 1);
    cEdShot def = Def(kFormStraightA, kShotDirRight, 0);
    cShotParams params;
    cShotObj sword;
    sword.Init(1, owner, CMD_SWORD, def, params);
    // A result of 0 means the sword is still running after its first step.
    ASSERT_EQ(sword.Step(), 0);
    // Set after the step, so the pixels checked do not depend on where the owner stands.
    sword.m_nScrLeft = sword.m_nScrTop = 8;
    sword.Draw(&target, 0);
    // The source rectangle starts inside the key-coloured border, so the colour begins right at
    // the sword's corner and ends 8 dots later.
    EXPECT_EQ(Pixel(8, 8), 0x0000FFu);
    EXPECT_EQ(Pixel(15, 15), 0x0000FFu);
    EXPECT_EQ(Pixel(16, 8), ground);
    EXPECT_EQ(closeRequests, 0);
}

}  // namespace
