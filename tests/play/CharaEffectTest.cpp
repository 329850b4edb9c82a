// The character-effect renderers drawn through the drawing layer.
#include "PlayFixture.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/FontTestSupport.h"
#include "draw/PaletteFill.h"
#include "draw/Surface.h"
#include "play/CharaDraw.h"
#include "play/CharaEffects.h"
#include "play/NpcObj.h"
#include "play/SpriteSrc.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// This is the length of userSD and params and the count given to DDInit, so each kSurf index used
// below must stay under it.
constexpr int32_t kSurfaces = 71;
// The three fill numbers must differ: a pixel then tells whether it is background, sprite or an
// untouched work surface.
constexpr uint32_t kBack = 1;    // the target's colour
constexpr uint32_t kSprite = 3;  // every pixel of the character's frame
constexpr uint32_t kOther = 4;   // the work surfaces before a renderer runs
constexpr int32_t kLeft = 200;
constexpr int32_t kTop = 150;

// A 32-bit drawing layer (DirectDraw, or Direct3D with `d3d`), the work surfaces of the
// renderers, a character sheet of one frame in every form and a character at
// (kLeft, kTop) running a character effect of the record `def`.
class CharaEffectTest : public PlayFixture {
protected:
    // No drawing layer is created here, because each test picks its mode and size factor through
    // Start.
    void SetUp() override { PlayFixture::SetUp(); }

    void Start(int32_t d3d, int32_t factor, bool cell = false)
    {
        // Entries 1, 3 and 4 get different colours, for instance entry 3 is (120, 60, 9). Blue is
        // 9 throughout, so no entry equals the (255, 0, 255) passed to DDSetTransmit. Entry 7
        // wraps its red from 280 to 24, which is still distinct.
        for (int i = 0; i < 8; ++i)
            GamePalette[i] = PALETTEENTRY{static_cast<uint8_t>(40 * i), static_cast<uint8_t>(20 * i), 9, 0};
        ASSERT_TRUE(DDInit(d3d, &display, 640, 480, 32, 0, d3d, 1, 60, 0, userSD, params, kSurfaces));
        DDSetTransmit(255, 0, 255);
        for (int32_t n : {kSurfCharaWorkDD, kSurfCharaWorkDouble})
            ASSERT_TRUE(DDCreateSurface(&userSD[n], 640, 480, 1, 1, 1, nullptr, 0));
        for (int32_t n : {kSurfCharaWorkD3D, kSurfCharaWorkLarge})
            ASSERT_TRUE(DDCreateSurface(&userSD[n], 1024, 1024, 1, 1, 1, nullptr, 0));
        for (DDSURFACEDATA* sheet : {&normal, &second, &other})
            ASSERT_TRUE(DDCreateSurface(sheet, 128, 128, 1, 1, 1, nullptr, 0));
        ASSERT_TRUE(DDCreateSurface(&target, 640, 480, 0, 1, DTMEMORYTYPE_VIDEO_RT, nullptr, 0));
        // All sheets carry the same fill, so a test sees the same picture whichever sheet a
        // renderer picks; it cannot tell the forms apart.
        for (DDSURFACEDATA* sheet : {&normal, &second, &other})
            DDFillSurface(sheet, kSprite);
        started = true;

        src.pNormal = src.pNormalOther = &normal;
        src.pSecond = src.pSecondOther = &second;
        src.pChosen = &second;
        src.pChosenOther = &other;
        // With `cell` the source claims to be at the final size already (scale = factor).
        // Otherwise its scale is 1 and the renderer has to enlarge it, for instance from 32 to 96
        // dots at factor 3.
        src.bCell = cell ? 1 : 0;
        src.nScale = cell ? factor : 1;
        chara.m_Def.m_cGiant = static_cast<int8_t>(factor);
        chara.m_nScrLeft = kLeft;
        chara.m_nScrTop = kTop;
        chara.m_nBaseDrawW = chara.m_nBaseDrawH = 32;
        chara.m_nDrawW = chara.m_nDrawH = 32 * factor;
        Clear();
    }

    // `started` lets this run before any Start and more than once, which the enlarged-character
    // test relies on. The surfaces are released before DDUnInit closes the layer they were created
    // in.
    void TearDown() override
    {
        if (started) {
            for (DDSURFACEDATA& sd : userSD)
                DDReleaseSurface(&sd);
            for (DDSURFACEDATA* sd : {&normal, &second, &other, &target})
                DDReleaseSurface(sd);
            DDUnInit();
            started = false;
        }
        PlayFixture::TearDown();
    }

    // The effect of `kind` with parameters p0 to p4 running at value `v` from p1 to p2
    // (blinking and translucency: from 0 to p0 tenths).
    void Run(int32_t kind, std::vector<int32_t> p, double v, double step = 1.0)
    {
        // The timed kinds take their end from p0, the others their range from p1 and p2: {100, 4}
        // blinks from 0 to 100, {10, 32, 64} zooms from 32 to 64.
        const bool timed = kind == kCharaEffectBlink || kind == kCharaEffectTranslucent;
        def.m_nKind = kind;
        // Padding with zeros also overwrites parameters left by the previous run.
        p.resize(5, 0);
        for (int i = 0; i < 5; ++i)
            def.m_nParams[i] = p[static_cast<size_t>(i)];
        cEffectRun& run = chara.m_EffectRun;
        // The run is reset as a whole so that no progress of an earlier effect carries over. It
        // points at the fixture's single `def`, so only the latest Run is valid.
        run = cEffectRun();
        run.m_nEffect = 1;
        run.m_Work.m_pDef = &def;
        run.m_Work.m_dValue = v;
        run.m_Work.m_nStart = timed ? 0 : p[1];
        run.m_Work.m_nEnd = timed ? p[0] : p[2];
        run.m_Work.m_dStep = step;
    }

    // Goes through the handler table as the game's kind number selects it. The result is 0 while
    // the effect goes on and 1 on the call that ends it.
    int Frame(int32_t frozen = 0)
    {
        return CharaEffectHandlers[def.m_nKind](chara, &target, &src, frozen, 1);
    }

    // Repaints target and work surfaces, since a sprite pixel left by an earlier case would pass
    // for a fresh one.
    void Clear()
    {
        DDFillSurface(&target, kBack);
        for (int32_t n : {kSurfCharaWorkDD, kSurfCharaWorkD3D, kSurfCharaWorkLarge, kSurfCharaWorkDouble})
            DDFillSurface(&userSD[n], kOther);
    }

    // Finds the pixel value of a fill number by filling a 1 x 1 surface and reading it back, so
    // comparisons do not depend on the pixel format. EXPECT_TRUE is needed because ASSERT_TRUE
    // cannot be used in a function returning a value.
    uint32_t Colour(uint32_t number)
    {
        DDSURFACEDATA one;
        EXPECT_TRUE(DDCreateSurface(&one, 1, 1, 0, 1, 1, nullptr, 0));
        DDFillSurface(&one, number);
        const uint32_t pixel = fonttest::Image(&one)->GetPixel(0, 0);
        DDReleaseSurface(&one);
        return pixel;
    }

    bool SpriteAt(DDSURFACEDATA* sd, int32_t x, int32_t y) { return fonttest::Image(sd)->GetPixel(x, y) == Colour(kSprite); }
    // Samples 4 dots inside the corner, which only suits effects that leave the frame in its
    // place.
    bool Shown() { return SpriteAt(&target, kLeft + 4, kTop + 4); }

    fonttest::NullDisplay display;
    DDSURFACEDATA userSD[kSurfaces];
    DDSURFACEPARAM params[kSurfaces];
    DDSURFACEDATA normal, second, other, target;
    cSpriteSrc src;
    cNpcObj chara;
    cEdCharaEffect def;
    bool started = false;
};

TEST_F(CharaEffectTest, BlinkingAlternatesInRunsOfItsInterval)
{
    // Each frame adds 1/6, so 17 frames reach about 2.8 of 100 and the effect cannot end during
    // the first part.
    Start(0, 1);
    Run(kCharaEffectBlink, {100, 4}, 0.0, 1.0 / 6);
    std::string shown;
    for (int frame = 0; frame < 17; ++frame) {
        Clear();
        EXPECT_EQ(Frame(), 0);
        shown += Shown() ? '1' : '0';
    }
    // The first change comes when the counter first reaches the interval.
    EXPECT_EQ(shown, "00000111100001111");

    Run(kCharaEffectBlink, {2, 4}, 0.0, 1.0 / 6);  // two tenths: 12 frames
    // `frames` ends as the number of the call that reported the end: twelve calls return 0 and the
    // thirteenth does not. The limit of 100 stops the loop if no end comes.
    int frames = 1;
    while (Frame() == 0 && frames < 100)
        ++frames;
    EXPECT_EQ(frames, 13);
}

TEST_F(CharaEffectTest, FrozenRenderersDrawButNeverEnd)
{
    Start(0, 1);
    const int32_t kinds[] = {kCharaEffectNone, kCharaEffectBurst, kCharaEffectWaveH, kCharaEffectBlink,
                             kCharaEffectZoom, kCharaEffectColor, kCharaEffectTranslucent, kCharaEffectMosaic};
    for (int32_t kind : kinds) {
        // Blinking and translucency end at p0 = 1, the rest at p2 = 0, so a single step from 0.5
        // to 1.5 passes either end. Three frozen calls must leave 0.5 untouched.
        Run(kind, {1, 0, 0, 2, 2}, 0.5, 1.0);  // one step from the end
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(Frame(1), 0) << kind;
        EXPECT_DOUBLE_EQ(chara.m_EffectRun.m_Work.m_dValue, 0.5) << kind;
        EXPECT_EQ(Frame(0), kind == kCharaEffectNone ? 0 : 1) << kind;
    }
}

TEST_F(CharaEffectTest, DrawingRectanglesFollowTheValue)
{
    Start(0, 1);
    struct Case {
        int32_t kind;
        std::vector<int32_t> p;
        double v;
        int32_t x, y;  // a point relative to the character's top left
        bool sprite;
    };
    // The frame covers 0 to 31 with its centre at 16. Zoom 64 spans -16 to 47, so -10 is inside
    // and -17 outside; zoom 16 spans 8 to 23. A burst of 8 moves the top left quarter to -8 to 7
    // and leaves 8 to 23 empty.
    const Case cases[] = {
        {kCharaEffectNone, {}, 0, 4, 4, true},
        {kCharaEffectNone, {}, 0, -2, 4, false},
        {kCharaEffectZoom, {10, 32, 64}, 64, -10, -10, true},  // 64 dots wide about the centre
        {kCharaEffectZoom, {10, 32, 64}, 64, -17, 16, false},
        {kCharaEffectZoom, {10, 32, 64}, 16, 4, 4, false},     // shrunk to 16 dots
        {kCharaEffectZoom, {10, 32, 64}, 16, 16, 16, true},
        {kCharaEffectBurst, {10, 0, 32}, 8, 16, 16, false},    // quarters pushed apart
        {kCharaEffectBurst, {10, 0, 32}, 8, -7, -7, true},
        {kCharaEffectCircle, {10, 32, 0, 1}, 8, 2, 2, false},  // only a circle of radius 8
        {kCharaEffectCircle, {10, 32, 0, 1}, 8, 16, 16, true},
    };
    for (const Case& c : cases) {
        Clear();
        // A step of 0 keeps the value at v, so the rectangle drawn is that of v itself.
        Run(c.kind, c.p, c.v, 0.0);
        Frame();
        EXPECT_EQ(SpriteAt(&target, kLeft + c.x, kTop + c.y), c.sprite)
            << c.kind << " v " << c.v << " at " << c.x << "," << c.y;
    }
}

TEST_F(CharaEffectTest, AnEnlargedCharacterDrawsFromTheWorkCopyUnlessItsCellIsAtSize)
{
    // Which work surface holds the frame at its top left after one frame.
    struct Case {
        // The two flags name kSurfCharaWorkDD and kSurfCharaWorkLarge, expected for the sheet
        // cell; the at-size pass derives its own expectation from them.
        int32_t kind;
        bool spriteWork, largeWork;
    };
    const Case cases[] = {
        {kCharaEffectBurst, true, false},       {kCharaEffectSplitH, true, false},
        {kCharaEffectSplitV, true, false},      {kCharaEffectWaveH, true, false},
        {kCharaEffectWaveV, true, false},       {kCharaEffectRotateA, false, false},
        {kCharaEffectRotateB, true, false},     {kCharaEffectRotateDepth, false, false},
        {kCharaEffectCircle, true, false},      {kCharaEffectZoom, true, false},
        {kCharaEffectLens, false, true},        {kCharaEffectColor, true, false},
        {kCharaEffectTranslucent, true, false}, {kCharaEffectMosaic, false, true},
        {kCharaEffectBlur, false, true},
    };
    for (bool atSize : {false, true}) {
        SCOPED_TRACE(atSize ? "a special-bitmap cell of scale 3" : "a sheet cell");
        // The fixture is already set up on entry, so it is taken down and rebuilt to give each
        // pass a new drawing layer. The framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
        Start(0, 3, atSize);
        for (const Case& c : cases) {
            Clear();
            Run(c.kind, {10, 4, 4, 2, 2}, 4, 0.0);
            Frame();
            EXPECT_EQ(SpriteAt(&userSD[kSurfCharaWorkDD], 0, 0), c.spriteWork && !atSize) << c.kind;
            // The lens copies a frame at size into the large work surface as it is.
            const bool large = c.largeWork && (!atSize || c.kind == kCharaEffectLens);
            EXPECT_EQ(SpriteAt(&userSD[kSurfCharaWorkLarge], 0, 0), large) << c.kind;
        }
    }
}

TEST_F(CharaEffectTest, RotationsAAndBAreOneUnderDirect3D)
{
    Start(1, 1);
    std::vector<uint32_t> pictures[2];
    for (int32_t kind : {kCharaEffectRotateA, kCharaEffectRotateB}) {
        Clear();
        Run(kind, {10, 0, 360}, 30, 0.0);
        Frame();
        // Indexing by the difference relies on the two rotation kinds being consecutive numbers.
        std::vector<uint32_t>& picture = pictures[kind - kCharaEffectRotateA];
        // The 64 x 64 window reaches 32 dots from the centre, enough for the turned 32-dot square,
        // whose corners lie about 23 dots out.
        for (int32_t y = kTop - 16; y < kTop + 48; ++y)
            for (int32_t x = kLeft - 16; x < kLeft + 48; ++x)
                picture.push_back(fonttest::Image(&target)->GetPixel(x, y));
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    // Two empty pictures would be equal as well, so some sprite pixels must be present.
    EXPECT_NE(std::count(pictures[0].begin(), pictures[0].end(), Colour(kSprite)), 0);
}

TEST_F(CharaEffectTest, AHiddenCharacterOnlyAdvancesItsEffect)
{
    Start(0, 1);
    Run(kCharaEffectMosaic, {10, 1, 8}, 1, 1.0);
    // With the last argument 0 the handler must not touch target or source, which are null here,
    // yet the value still moves from 1 to 2.
    EXPECT_EQ(CharaEffectHandlers[kCharaEffectMosaic](chara, nullptr, nullptr, 0, 0), 0);
    EXPECT_DOUBLE_EQ(chara.m_EffectRun.m_Work.m_dValue, 2.0);
    EXPECT_FALSE(Shown());
}

}  // namespace
