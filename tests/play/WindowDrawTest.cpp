// Message windows, effects and pictures drawn through the drawing layer.
#include "draw/FontTestSupport.h"

#include "data/GameDatabase.h"
#include "globals/GameGlobals.h"
#include "play/EffectObj.h"
#include "play/GameFonts.h"
#include "play/PictureObj.h"
#include "play/PlayScene.h"

using namespace fonttest;

namespace {

// Fixture that connects a font, a scene and cleared variables to the globals the drawing code
// reads. Those globals hold plain pointers to members of the fixture, so TearDown has to reset
// them before the members go away.
class WindowDraw : public TextFixture {
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        CreateFont(font, 16, 0, 16, 0);  // proportional: half-width glyphs of 8 x 16
        GameFonts[kSmallFont] = &font;
        g_pPlayScene = &scene;
        DDFillSurface(&BackBuffer, kBackColor);
        // Read back from the surface, so it is the stored pixel value of the background in the
        // current draw mode and can be compared with Pixel directly.
        backBufferEmpty = Pixel(&BackBuffer, 0, 0);
        // Message texts such as "#C1" read these variables, so each test starts with zeros and
        // sets what it needs.
        SaveData.m_CommonVars.assign(256, 0);
    }
    void TearDown() override
    {
        // The surfaces are released one by one before the vectors are emptied, because the entries
        // are what the release works on.
        for (DDSURFACEDATA& sd : EffectImages.surfaces)
            DDReleaseSurface(&sd);
        EffectImages.surfaces.clear();
        EffectImages.params.clear();
        DDReleaseSurfaces(Off_Msg);
        Off_Msg.surfaces.clear();
        Off_Msg.params.clear();
        GameFonts[kSmallFont] = nullptr;
        g_pPlayScene = nullptr;
        font.Release();
        // The base class goes last, the reverse of SetUp, so its part is still in place while the
        // surfaces and the font are released.
        TextFixture::TearDown();
    }

    // True when the pattern glyph of `code` (8 x 16) shows at (x, y) of the back buffer.
    bool GlyphShown(unsigned code, int32_t x, int32_t y)
    {
        const uint32_t text = FillPixel(kTextColor);
        for (int32_t j = 0; j < 16; ++j)
            for (int32_t i = 0; i < 8; ++i)
                if (PatternFace::Covers(code, i, j) && Pixel(&BackBuffer, x + i, y + j) != text)
                    return false;
        return true;
    }

    // Builds a text window with the arguments that do not matter here fixed. refresh is passed on
    // twice, so its two settings are always switched together.
    static cMessageObj Text(const std::string& text, int32_t noOpening, int32_t displayMode = 0,
                            int32_t displayTime = 0, int32_t format = 0, int32_t refresh = 0)
    {
        return cMessageObj(kMessageText, text, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, displayMode, displayTime, 0, 0,
                           noOpening, format, refresh, refresh, 0, 0, 0);
    }

    Font font;
    PlayScene scene;
    uint32_t backBufferEmpty = 0;
};
// Runs each test of the fixture once per entry of kDrawModes, so expected colours have to come
// from FillPixel or from a pixel read back.
INSTANTIATE_TEST_SUITE_P(Modes, WindowDraw, testing::ValuesIn(kDrawModes), ModeName);

// "AB" in a window of 18 x 18 centred on the screen: the glyphs at (1, 1) of the window,
// the rest of the window transparent.
TEST_P(WindowDraw, TextWindowShowsItsTextCentred)
{
    cMessageObj message = Text("AB", 1);
    // Two glyphs of 8 dots and a border of 1 on each side make 18; the height is 16 + 2 in the
    // same way.
    EXPECT_EQ(18, message.m_nWidth);
    EXPECT_EQ(18, message.m_nHeight);
    ASSERT_EQ(1u, Off_Msg.surfaces.size());
    EXPECT_EQ(0, message.Draw(&BackBuffer, 0));
    // Centred on (320, 240), the window starts at 320 - 9 = 311 and 240 - 9 = 231, which puts the
    // first glyph at (312, 232). The checked area starts 2 dots outside the window and stops where
    // the area of the second glyph begins, at 320.
    ExpectGlyphOn(&BackBuffer, backBufferEmpty, 309, 229, 11, 22, 'A', 312, 232, 8, 16);
    ExpectGlyphOn(&BackBuffer, backBufferEmpty, 320, 229, 11, 22, 'B', 320, 232, 8, 16);
}

TEST_P(WindowDraw, OpeningFrameGrowsForNineFrames)
{
    cMessageObj message = Text("AB", 0);
    ASSERT_EQ(1, message.m_bOpening);
    for (int frame = 1; frame <= 9; ++frame) {
        // Cleared before each draw, so no glyph or frame from an earlier draw can be mistaken for
        // the current one.
        DDFillSurface(&BackBuffer, kBackColor);
        message.Draw(&BackBuffer, 1);
        EXPECT_FALSE(GlyphShown('A', 312, 232)) << frame;
    }
    // The growing box stays inside the window, centred on it.
    EXPECT_NE(backBufferEmpty, Pixel(&BackBuffer, 320, 240));
    // The window starts at 311, so 310 is the first column outside it.
    EXPECT_EQ(backBufferEmpty, Pixel(&BackBuffer, 310, 240));
    DDFillSurface(&BackBuffer, kBackColor);
    // The tenth draw is the first one that shows the text.
    message.Draw(&BackBuffer, 1);
    EXPECT_TRUE(GlyphShown('A', 312, 232));
}

TEST_P(WindowDraw, RefreshReformatsAndResizesTheWindow)
{
    // Set before the window is built, because the constructor already turns "#C1" into the value.
    // One digit gives a width of 8 + 2 = 10, and the later 12 gives 16 + 2 = 18.
    SaveData.m_CommonVars[1] = 5;
    cMessageObj message = Text("#C1", 1, 2, 100, 1, 1);
    EXPECT_EQ("5", message.m_strText);
    EXPECT_EQ(10, message.m_nWidth);
    SaveData.m_CommonVars[1] = 12;
    message.Draw(&BackBuffer, 0);
    EXPECT_EQ("12", message.m_strText);
    EXPECT_EQ(18, message.m_nWidth);
    // Still one entry: the refresh resizes the window's surface and leaves no second one behind.
    ASSERT_EQ(1u, Off_Msg.surfaces.size());
    EXPECT_EQ(18, Off_Msg.surfaces.front().nWidth);
    ExpectGlyphOn(&BackBuffer, backBufferEmpty, 311, 231, 9, 18, '1', 312, 232, 8, 16);

    // Without the refresh flag the text stays; a finished window releases its surface.
    cMessageObj still = Text("#C1", 1, 2, 0, 1, 0);
    SaveData.m_CommonVars[1] = 3;
    EXPECT_EQ(2u, Off_Msg.surfaces.size());
    EXPECT_EQ(1, still.Draw(&BackBuffer, 0));
    EXPECT_EQ("12", still.m_strText);
    // The entry that remains belongs to the first window, which is still showing.
    EXPECT_EQ(1u, Off_Msg.surfaces.size());
}

TEST_P(WindowDraw, LostWindowIsRenderedAgain)
{
    cMessageObj message = Text("A", 1);
    // Wiping the pixels as well as setting the flag means the glyph can only reappear if the text
    // is really rendered again.
    DDFillSurface(message.m_pSurface, 0);
    message.m_pSurface->bLost = 1;
    message.Draw(&BackBuffer, 0);
    EXPECT_EQ(0, message.m_pSurface->bLost);
    // One glyph makes the window 10 wide, so it starts at 320 - 5 = 315 and the glyph at 316.
    EXPECT_TRUE(GlyphShown('A', 316, 232));
}

TEST_P(WindowDraw, PictureStaysWhereItWasCreatedWhenFixed)
{
    DDSURFACEDATA picture;
    ASSERT_TRUE(DDCreateSurface(&picture, 8, 8, 1, 0, 0, nullptr, 0));
    DDFillSurface(&picture, 9);
    MakeTarget(96, 96);
    const uint32_t color = FillPixel(9);
    // Set before the pictures are built, since the fixed one keeps the screen position that
    // belongs to this scroll.
    scene.m_ScrollX.m_dPos = 10.5;
    scene.m_ScrollY.m_dPos = 20.9;

    cPictureObj loose(1, 30.7, 40.2, 8, 8, 0, 1, 100, 0, 0, 0, 0, 0);
    cPictureObj fixed(1, 30.7, 40.2, 8, 8, 1, 1, 100, 0, 0, 0, 0, 0);
    cPictureObj stretched(1, 60.0, 60.0, 16, 16, 0, 1, 200, 0, 0, 0, 0, 0);
    EXPECT_EQ(1, stretched.m_bScaled);
    EXPECT_EQ(0, loose.Draw(&target, &picture, 0));
    // Position and scroll are cut to whole numbers separately. Vertically that gives 40 - 20 = 20,
    // while cutting the difference 19.3 would give 19.
    EXPECT_EQ(color, Pixel(&target, 20, 20));  // int(30.7) - int(10.5), int(40.2) - int(20.9)
    EXPECT_EQ(background, Pixel(&target, 19, 20));
    EXPECT_EQ(background, Pixel(&target, 28, 20));
    stretched.Draw(&target, &picture, 0);
    // The last pixel of the doubled picture: it starts at 60 - 10 = 50 and 60 - 20 = 40 and is 16
    // dots wide and high.
    EXPECT_EQ(color, Pixel(&target, 50 + 15, 40 + 15));

    fixed.Draw(&target, &picture, 0);
    scene.m_ScrollX.m_dPos = 0.0;
    scene.m_ScrollY.m_dPos = 0.0;
    // Clearing here makes sure the pixel checked next comes from the draw after the scroll
    // changed.
    DDFillSurface(&target, kBackColor);
    fixed.Draw(&target, &picture, 0);
    EXPECT_EQ(color, Pixel(&target, 20, 20));
    loose.Draw(&target, &picture, 0);
    EXPECT_EQ(color, Pixel(&target, 30, 40));
    DDReleaseSurface(&picture);
}

TEST_P(WindowDraw, PictureDisplayTime)
{
    DDSURFACEDATA picture;
    ASSERT_TRUE(DDCreateSurface(&picture, 8, 8, 1, 0, 0, nullptr, 0));
    MakeTarget(32, 32);
    struct Case {
        // countFrozen is handed to the picture and lets frozen draws use up its time; frozen is
        // what each Draw call is given.
        int32_t mode, time, countFrozen, frozen, frames;
    };
    // frames: draws that return 0 before the end (-1: still shown after 50)
    const Case cases[] = {{2, 3, 0, 0, 3}, {2, 0, 0, 0, 0}, {2, 3, 1, 1, 3}, {2, 3, 0, 1, -1}, {0, 3, 0, 0, -1}};
    for (const Case& c : cases) {
        cPictureObj obj(1, 0, 0, 8, 8, 0, 0, 100, c.mode, c.time, c.countFrozen, 0, 0);
        int frames = 0;
        // The limit of 50 ends the loop for pictures that never finish.
        while (frames < 50 && obj.Draw(&target, &picture, c.frozen) == 0)
            ++frames;
        EXPECT_EQ(c.frames < 0 ? 50 : c.frames, frames) << c.mode << " " << c.time << " " << c.frozen;
    }
    DDReleaseSurface(&picture);
}

// Adds one effect of two 8 x 8 frames, used under number 1, together with its images. The base
// fixture releases those images in its TearDown.
class EffectDraw : public WindowDraw {
protected:
    void SetUp() override
    {
        WindowDraw::SetUp();
        Database.m_Effects.assign(2, cEdEffect());
        cEdEffect& effect = Database.m_Effects[1];
        effect.m_nWidth = 8;
        effect.m_nHeight = 8;
        effect.m_Frames.assign(2, cEdEffectFrame());
        effect.m_Frames[0].m_nFrame = 0;
        effect.m_Frames[1].m_nFrame = 1;
        // Has to come after the frames are filled in, since the step table is built from the
        // database.
        PostProcessEffects(EffectStepTable, Database);
        // Frames side by side: frame 0 colour 20, frame 1 colour 21; the second form 22.
        EffectImages.surfaces.resize(2);
        ASSERT_TRUE(DDCreateSurface(&EffectImages.surfaces[0], 16, 8, 1, 0, 0, nullptr, 0));
        ASSERT_TRUE(DDCreateSurface(&EffectImages.surfaces[1], 16, 8, 1, 0, 0, nullptr, 0));
        DDFillRect(&EffectImages.surfaces[0], 0, 0, 8, 8, 20);
        DDFillRect(&EffectImages.surfaces[0], 8, 0, 8, 8, 21);
        DDFillSurface(&EffectImages.surfaces[1], 22);
        MakeTarget(64, 64);
    }
    void TearDown() override
    {
        Database.m_Effects.clear();
        EffectStepTable.clear();
        WindowDraw::TearDown();
    }
};
INSTANTIATE_TEST_SUITE_P(Modes, EffectDraw, testing::ValuesIn(kDrawModes), ModeName);

TEST_P(EffectDraw, PlaysItsFramesAndEndsWithItsAnimation)
{
    cEffectObj effect(1, 4.0, 6.0, 8, 8, 0);
    EXPECT_EQ(0, effect.m_bScaled);
    std::vector<uint32_t> shown;
    int frames = 0;
    // Draw returns 0 while the effect is running, so the count is the length of its run; the limit
    // stops an effect that never ends.
    while (effect.Draw(&target, 0) == 0) {
        shown.push_back(Pixel(&target, 4, 6));
        ++frames;
        ASSERT_LT(frames, 1000);
    }
    ASSERT_GE(frames, 2);
    EXPECT_EQ(FillPixel(20), shown.front());
    EXPECT_EQ(FillPixel(21), shown.back());

    // Frozen it stands on its frame; the rest of its run is unchanged.
    cEffectObj frozen(1, 4.0, 6.0, 8, 8, 0);
    // Three times the whole run: if frozen draws advanced the animation, the effect would end
    // inside this loop.
    for (int i = 0; i < 3 * frames; ++i)
        ASSERT_EQ(0, frozen.Draw(&target, 1));
    EXPECT_EQ(FillPixel(20), Pixel(&target, 4, 6));
    int after = 0;
    while (frozen.Draw(&target, 0) == 0)
        ++after;
    // The full length is still ahead, so the frozen draws used up nothing.
    EXPECT_EQ(frames, after);
}

// An effect whose command holds the game plays through its frames during the wait,
// when every draw is frozen.
TEST_P(EffectDraw, AnEffectThatHoldsTheGamePlaysWhileFrozen)
{
    cEffectObj running(1, 4.0, 6.0, 8, 8, 0);
    int frames = 0;
    while (running.Draw(&target, 0) == 0 && frames < 1000)
        ++frames;
    // The last argument is the only difference from the effect above, and it makes frozen draws
    // advance the animation, so both runs have the same length.
    cEffectObj holding(1, 4.0, 6.0, 8, 8, 1);
    int frozenFrames = 0;
    while (holding.Draw(&target, 1) == 0 && frozenFrames < 1000)
        ++frozenFrames;
    EXPECT_EQ(frames, frozenFrames);
    EXPECT_EQ(FillPixel(21), Pixel(&target, 4, 6));
}

TEST_P(EffectDraw, StretchedFromTheSecondForm)
{
    cEffectObj effect(1, 10.0, 10.0, 16, 16, 0);
    EXPECT_EQ(1, effect.m_bScaled);
    effect.Draw(&target, 0);
    // Colour 22 exists only in the second surface. The 16-dot picture covers 10 .. 25, so (25, 25)
    // is its last pixel and (26, 26) is background.
    EXPECT_EQ(FillPixel(22), Pixel(&target, 25, 25));
    EXPECT_EQ(background, Pixel(&target, 26, 26));
}

TEST_P(EffectDraw, EffectWithoutFramesEndsAtOnce)
{
    // Emptied before the object is created, so there is no frame to show and the first draw
    // already reports the end.
    Database.m_Effects[1].m_Frames.clear();
    cEffectObj effect(1, 0.0, 0.0, 8, 8, 0);
    EXPECT_EQ(1, effect.Draw(&target, 0));
}

}  // namespace
