// The screen colour over frames in each mode, and the screen effects' handlers: the
// frame drawn again through the effect, the value advanced unless frozen, the end.
#include "PlayDrawFixture.h"

#include "data/EffectPrep.h"
#include "draw/DrawContext.h"
#include "globals/GameGlobals.h"
#include "play/MessageObj.h"
#include "play/PlayScene.h"
#include "play/ScrEffects.h"
#include "play/ScreenColor.h"
#include "play/StageResources.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Alphas of `frames` frames of a colour change.
std::vector<int32_t> Alphas(cScreenColor& colour, int frames)
{
    std::vector<int32_t> out;
    for (int i = 0; i < frames && colour.m_bActive; ++i) {
        uint8_t r = 0, g = 0, b = 0;
        out.push_back(colour.Frame(1, r, g, b));
    }
    return out;
}

// The screen colour outside a started layer: DirectDraw at `bpp`, or Direct3D.
class ScreenColorTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        lpDTCon = nullptr;
        nDDBpp = savedBpp;
    }
    void UseDirect3D() { lpDTCon = &con; }
    void UseDirectDraw(int32_t bpp)
    {
        lpDTCon = nullptr;
        nDDBpp = bpp;
    }
    DTCONDATA con;
    int32_t savedBpp = nDDBpp;
};

TEST_F(ScreenColorTest, PlainChangeFadesInAndHoldsItsStrength)
{
    UseDirect3D();
    cScreenColor colour;
    colour.Start(255, 0, 0, 100, 0, 1, 0, 0);
    EXPECT_EQ(Alphas(colour, 9), (std::vector<int32_t>{255, 212, 170, 127, 85, 42, 0, 0, 0}));
    EXPECT_EQ(colour.m_bActive, 1);
    // Half strength holds at 255 - 127.5.
    colour.Start(0, 0, 255, 50, 0, 0, 0, 0);
    EXPECT_EQ(Alphas(colour, 3), (std::vector<int32_t>{127, 127, 127}));
    // Strength 0 ends the change when its time is over.
    colour.Start(0, 0, 255, 0, 0, 1, 0, 0);
    EXPECT_EQ(Alphas(colour, 20).size(), 7u);
    EXPECT_EQ(colour.m_bActive, 0);
}

TEST_F(ScreenColorTest, FlashWithNoRepeatsFlashesOnce)
{
    UseDirect3D();
    cScreenColor colour;
    colour.Start(255, 255, 255, 100, 0, 1, 1, 0);
    EXPECT_EQ(Alphas(colour, 20), (std::vector<int32_t>{255, 212, 170, 127, 85, 42, 255}));
    colour.Start(255, 255, 255, 100, 0, 1, 1, 2);
    EXPECT_EQ(Alphas(colour, 40).size(), 14u);
}

TEST_F(ScreenColorTest, ReturnFadesBackFromTheHeldColourOrIsIgnored)
{
    UseDirect3D();
    cScreenColor colour;
    colour.Start(0, 0, 0, 0, 1, 1, 0, 0);  // nothing active: ignored
    EXPECT_EQ(colour.m_bActive, 0);
    colour.Start(10, 20, 30, 100, 0, 0, 0, 0);
    Alphas(colour, 2);
    colour.Start(0, 0, 0, 0, 1, 1, 0, 0);
    uint8_t r = 0, g = 0, b = 0;
    EXPECT_EQ(colour.Frame(1, r, g, b), 0);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(Alphas(colour, 20), (std::vector<int32_t>{42, 85, 127, 170, 212, 255}));
    EXPECT_EQ(colour.m_bActive, 0);

    // DirectDraw at 8 bits: a return needs a change made since the stage began, even
    // one that has ended.
    UseDirectDraw(8);
    cScreenColor palette;
    palette.Start(0, 0, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(palette.m_bActive, 0);
    palette.Start(0, 0, 0, 0, 0, 0, 0, 0);
    Alphas(palette, 3);
    ASSERT_EQ(palette.m_bActive, 0);
    palette.Start(0, 0, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(palette.m_bActive, 1);
}

TEST(ShakeTest, OffsetSwingsBetweenTheAmplitudes)
{
    double offset = 0;
    int32_t direction = 0;
    std::vector<double> seen;
    for (int i = 0; i < 8; ++i) {
        StepShake(offset, direction, 3.0, 4);
        seen.push_back(offset);
    }
    EXPECT_EQ(seen, (std::vector<double>{3, 4, 1, -2, -4, -1, 2, 4}));
}

class ScreenDrawTest : public PlayDrawTest {
protected:
    void SetUp() override
    {
        PlayDrawTest::SetUp();
        saved = Database;
        scene = &stage->scene;
    }
    void TearDown() override
    {
        Database = saved;
        PlayDrawTest::TearDown();
    }
    // Screen effect 1 of `kind` with parameters p0..p4, prepared both ways.
    void Define(int32_t kind, std::initializer_list<int32_t> p)
    {
        Database.m_ScrEffects.assign(2, cEdScrEffect());
        cEdScrEffect& e = Database.m_ScrEffects[1];
        e.m_nKind = kind;
        int i = 0;
        for (int32_t v : p)
            e.m_nParams[i++] = v;
        Database.m_ScrEffectsReversed = Database.m_ScrEffects;
        ScrEffectParams.assign(2, cEffectParam());
        ScrEffectParamsReversed.assign(2, cEffectParam());
        PrepareScrEffect(ScrEffectParams[1], 1, 0, Database);
        PrepareScrEffect(ScrEffectParamsReversed[1], 1, 1, Database);
        scene->m_ScrEffect.StartScrEffect(1, 0, 0);
    }
    // The back buffer painted with column stripes: x % 8 + 1.
    void PaintStripes()
    {
        for (int32_t x = 0; x < 640; ++x)
            DDFillRect(&BackBuffer, x, 0, 1, 480, uint32_t(x % 8 + 1));
    }
    cDatabase saved;
    PlayScene* scene = nullptr;
};

TEST_F(ScreenDrawTest, MoveDrawsTheFrameAtItsPointAndEnds)
{
    StartLayer();
    Define(kScrEffectMove, {1, 10, 20, 70, 80});
    PaintStripes();
    scene->RunScrEffect(0);
    EXPECT_EQ(CountScreen(0, 0, 10, 480, 16), 4800);
    EXPECT_EQ(CountScreen(10, 0, 630, 20, 16), 630 * 20);
    EXPECT_EQ(Screen(10, 20), 1u);
    EXPECT_EQ(Screen(17, 479), 8u);
    // Frozen: drawn where it is, nothing advances.
    const double value = scene->m_ScrEffect.m_Work.m_dValue;
    scene->RunScrEffect(1);
    EXPECT_EQ(scene->m_ScrEffect.m_Work.m_dValue, value);
    // After one tenth of a second (six frames) the point has reached the end point.
    for (int frame = 2; frame <= 7; ++frame)
        scene->RunScrEffect(0);
    EXPECT_NEAR(scene->m_ScrEffect.m_Work.m_nWord1, 70, 1);
    EXPECT_NEAR(scene->m_ScrEffect.m_Work.m_nWord2, 80, 1);
    // The run ends when the truncated time passes p0: after 12 or 13 frames.
    int frames = 7;
    while (scene->m_ScrEffect.m_nEffect != 0 && frames < 30) {
        scene->RunScrEffect(0);
        ++frames;
    }
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 13);
}

TEST_F(ScreenDrawTest, BlinkHidesTheObjectsEveryIntervalFrames)
{
    StartLayer();
    Define(kScrEffectBlink, {10, 3, 0, 0, 0});
    std::vector<int> hidden;
    for (int frame = 0; frame < 12; ++frame) {
        PaintStripes();
        scene->RunScrEffect(0);
        hidden.push_back(Screen(0, 0) == 16u ? 1 : 0);
    }
    EXPECT_EQ(hidden, (std::vector<int>{1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0}));
}

TEST_F(ScreenDrawTest, ShakeLeavesTheUncoveredStripInColour16)
{
    StartLayer();
    // 4 dots, 1 cycle in 1 tenth: 4 * 4 / 6 dots a frame.
    Define(kScrEffectShakeH, {1, 4, 1, 0, 0});
    PaintStripes();
    scene->RunScrEffect(0);  // drawn at offset 0, then moves
    EXPECT_EQ(Screen(0, 0), 1u);
    PaintStripes();
    scene->RunScrEffect(0);  // offset 2.67: the strip left of the copy is colour 16
    EXPECT_EQ(CountScreen(0, 0, 2, 480, 16), 2 * 480);
    EXPECT_EQ(Screen(2, 0), 1u);
    EXPECT_EQ(Screen(3, 0), 2u);
}

TEST_F(ScreenDrawTest, ScreenColourTintsTheBackBufferUnderDirect3D)
{
    StartLayer(DrawMode::D3DWindow, 32);
    DDFillSurfaceColor(&BackBuffer, 0xFFFFFFFFu);
    scene->m_ScreenColor.Start(255, 0, 0, 100, 0, 0, 0, 0);
    scene->DrawScreenColor(1);
    EXPECT_EQ(Pixel(BackBuffer, 5, 5) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(scene->m_ScreenColor.m_nCounter, 0);
}

TEST_F(ScreenDrawTest, ScreenColourEndsAtOnceInDirectDrawAboveEightBits)
{
    StartLayer(DrawMode::DDFull, 32);
    scene->m_ScreenColor.Start(255, 0, 0, 100, 0, 1, 0, 0);
    scene->DrawScreenColor(1);
    EXPECT_EQ(scene->m_ScreenColor.m_bActive, 1);  // frozen: nothing happens
    scene->DrawScreenColor(0);
    EXPECT_EQ(scene->m_ScreenColor.m_bActive, 0);
}

// A retry sets the stage up again: a tint, a screen effect and the message windows of the
// last try are gone (their surfaces given back), and the hero's darkness is there from
// the first frame.
TEST_F(ScreenDrawTest, ARetryStartsWithoutTheLastTrysTintEffectAndMessages)
{
    StartLayer(DrawMode::D3DWindow, 32);
    cEdChara hero;
    hero.m_wCol = 3;
    hero.m_wRow = 3;
    hero.m_wGraphic = 1;
    hero.m_cControl = 0;
    hero.m_nCarriedItem = -1;
    hero.m_nHp = 10;
    hero.m_cSightRange = 4;  // 64 dots
    hero.m_flows.clear();
    CurStage.m_Charas.clear();
    CurStage.m_Charas.push_back(hero);
    CurStage.m_Items.clear();
    CurStage.m_Blocks.clear();
    SaveData = cSaveData();

    Define(kScrEffectMove, {10, 10, 20, 70, 80});
    scene->m_ScreenColor.Start(255, 0, 0, 100, 0, 0, 0, 0);
    DDFillSurfaceColor(&BackBuffer, 0xFFFFFFFFu);
    scene->DrawScreenColor(0);
    const size_t surfacesBefore = Off_Msg.surfaces.size();
    scene->m_Messages.emplace_back();
    scene->m_Messages.back().m_nWidth = 40;
    scene->m_Messages.back().m_nHeight = 20;
    ASSERT_TRUE(scene->m_Messages.back().CreateSurface());
    ASSERT_EQ(Off_Msg.surfaces.size(), surfacesBefore + 1);

    scene->SetStage(0, 0);
    EXPECT_EQ(scene->m_ScreenColor.m_bActive, 0);
    EXPECT_EQ(scene->m_ScreenColor.m_nAlpha, 255);
    EXPECT_EQ(scene->m_ScrEffect.m_nEffect, 0);
    EXPECT_TRUE(scene->m_Messages.empty());
    EXPECT_EQ(Off_Msg.surfaces.size(), surfacesBefore);
    EXPECT_EQ(Player.at(0).m_nSightR, 64);
    EXPECT_EQ(SightMaskSurface.nWidth, 2 * 64 + 1280);
    EXPECT_EQ(SightMaskSurface.nHeight, 2 * 64 + 960);
    DDFillSurfaceColor(&BackBuffer, 0xFFFFFFFFu);
    scene->DrawScreenColor(0);
    EXPECT_EQ(Pixel(BackBuffer, 5, 5) & 0xFFFFFFu, 0xFFFFFFu) << "no tint after the retry";
    DDReleaseSurface(&SightMaskSurface);
    DDReleaseSurface(&SightWorkSurface);
}

}  // namespace
