// Character drawing: the frame chosen among the animation layers, the frame offset of
// the animation set, the sprite drawn through the running effect with its mark, the
// death drawing, the gauges and the carried-item mark.
#include "PlayDrawFixture.h"

#include "draw/DrawContext.h"
#include "play/CharaDraw.h"
#include "play/HeroObj.h"
#include "play/NpcObj.h"

#include <gtest/gtest.h>

#include <vector>

// The effect renderer as the characters see it: records each call and draws the plain
// sprite; its result is scripted.
namespace {
struct EffectCalls {
    int calls = 0;
    int result = 0;
    int32_t lastDraw = -1;
    int32_t lastFrozen = -1;
    cSpriteSrc lastSrc;
} g_Effect;
}  // namespace

int cCharaObj::RunCharaEffect(DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    ++g_Effect.calls;
    g_Effect.lastDraw = draw;
    g_Effect.lastFrozen = frozen;
    if (src != nullptr)
        g_Effect.lastSrc = *src;
    if (draw && target != nullptr && src != nullptr)
        DDBlt(target, m_nScrLeft, m_nScrTop, m_nDrawW, m_nDrawH, src->pChosen, src->sx, src->sy, kBltTransparent);
    return g_Effect.result;
}

namespace {

// An animation showing `frame` for `frames` frames, then reporting its end; 0 frames:
// showing it for ever.
cAnimeCounter Anime(int32_t frame, int32_t frames)
{
    cAnimeCounter::Table table;
    CheckedVector<AnimeStep> steps;
    steps.push_back(AnimeStep{frame, frames > 0 ? frames : 1000000, 1});
    steps.push_back(AnimeStep{frames > 0 ? -4 : -2, 0, 1});
    table.push_back(steps);
    cAnimeCounter counter;
    counter.SetTable(table);
    counter.SetAnime(0, 1);
    return counter;
}

cAnimeLayer Layer(int32_t frame, int32_t timed, int32_t lenLeft, int32_t paused = 0)
{
    cAnimeLayer layer;
    layer.m_Anime = Anime(frame, 0);
    layer.m_bTimed = timed;
    layer.m_nLenLeft = lenLeft;
    layer.m_bPaused = paused;
    return layer;
}

class CharaAnimeTest : public ::testing::Test {
protected:
    RunningStage stage;
    cNpcObj chara;
    void SetUp() override { chara.m_Anime = Anime(1, 0); }
};

TEST_F(CharaAnimeTest, ChoosesTheLayerFrameByTheStepRule)
{
    struct Case {
        const char* name;
        std::vector<cAnimeLayer> layers;  // front first, counts after this frame's step + 1
        int32_t shown;
    };
    const Case cases[] = {
        {"no layers: the base frame", {}, 1},
        {"the timed layer with fewer frames left", {Layer(10, 1, 6), Layer(20, 1, 4)}, 20},
        {"a timed layer over an untimed one", {Layer(10, 0, 0), Layer(20, 1, 9)}, 20},
        {"the front untimed layer", {Layer(10, 0, 0), Layer(20, 0, 0)}, 10},
        {"a paused layer is passed over", {Layer(10, 1, 2, 1), Layer(20, 1, 9)}, 20},
        {"two run out: the one further back", {Layer(10, 1, 1), Layer(20, 1, 1)}, 20},
        {"after that, a count nearer to 0 takes over", {Layer(10, 1, 0), Layer(20, 1, -3), Layer(30, 1, 0)}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chara.m_AnimeLayers.assign(c.layers.begin(), c.layers.end());
        EXPECT_EQ(chara.StepAnime(0), c.shown);
    }
}

TEST_F(CharaAnimeTest, FrozenStepAdvancesNothing)
{
    chara.m_Anime = Anime(1, 2);
    chara.m_AnimeLayers = {Layer(10, 1, 5)};
    chara.m_AnimeLayers.front().m_Anime = Anime(10, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(chara.StepAnime(1), 10);
    EXPECT_EQ(chara.m_AnimeLayers.front().m_nLenLeft, 5);
    // Unfrozen, the layer's animation ends and the layer goes; the base shows again.
    EXPECT_EQ(chara.StepAnime(0), 1);
    EXPECT_TRUE(chara.m_AnimeLayers.empty());
}

TEST_F(CharaAnimeTest, FrameOffsetAddsTheSetOffsetsOfTheState)
{
    cEdAnimeSet& set = Database.m_AnimeSets[0];
    set.m_nFlyShift = 100;
    set.m_nBlockShift = 20;
    set.m_nInvincibleShift = 3;
    struct Case {
        int8_t fly, block, invincible;
        int32_t offset;
    };
    const Case cases[] = {{0, 0, 0, 7}, {1, 0, 0, 107}, {0, 1, 0, 27}, {0, 0, 2, 10}, {3, 1, 1, 130}};
    for (const Case& c : cases) {
        chara.m_Def.m_wGraphicShift = 7;
        chara.m_Def.m_cFlight = c.fly;
        chara.m_Def.m_cBlock = c.block;
        chara.m_Def.m_cInvincible = c.invincible;
        chara.m_Def.m_cInvincibleEffect = 3;
        SystemData.m_bInvincibleEffect = 1;
        cSpriteSrc src;
        EXPECT_EQ(chara.FrameOffset(src), c.offset);
        EXPECT_EQ(src.nColorFlag, 0);  // DirectDraw: no palette variant
    }
    SystemData.m_bInvincibleEffect = 0;
}

class CharaDrawTest : public PlayDrawTest {
protected:
    void SetUp() override
    {
        PlayDrawTest::SetUp();
        g_Effect = EffectCalls();
        StartLayer();
        // Sheet 0 (surface 4 + facing, second form 22 + facing): image 1 is row 1;
        // frame f is column f. Frame 2 of image 1 painted 50, the mark 3 painted 60.
        Paint(22, 64, 32, 32, 32, 50);
        Paint(44, 0, 96, 32, 32, 60);
        Paint(44, 8, 104, 16, 16, 0);  // a transparent hole in the mark
        CurStage.m_nFrameRate = 60;
        cEdChara def;
        def.m_wGraphic = 1;
        def.m_cGraphicKind = 1;
        def.m_cControl = 1;
        def.m_nHp = 100;
        def.m_nSp = 50;
        Player.assign(1, cHeroObj());
        npc.Create(5, def, nullptr, 400, 400, 0);
        npc.m_dX = 400;
        npc.m_dY = 400;
        npc.m_Anime = Anime(2, 0);
        npc.m_bActive = 1;
        npc.m_bOnScreen = 1;
    }
    cNpcObj npc;
};

TEST_F(CharaDrawTest, DrawsTheFrameThroughTheEffectWithItsMark)
{
    npc.Draw(&BackBuffer, 0);
    ASSERT_EQ(g_Effect.calls, 1);
    EXPECT_EQ(g_Effect.lastDraw, 1);
    EXPECT_EQ(g_Effect.lastSrc.pChosen, &surfaces[22]);  // the second form, facing 0
    EXPECT_EQ(g_Effect.lastSrc.sx, 64);
    EXPECT_EQ(g_Effect.lastSrc.sy, 32);
    const int32_t x = npc.m_nScrLeft;
    const int32_t y = npc.m_nScrTop;
    EXPECT_EQ(Screen(x, y), 50u);

    npc.m_Def.m_cMarkDisplay = 1;
    npc.m_Def.m_wMark = 3;
    npc.Draw(&BackBuffer, 0);
    EXPECT_EQ(Screen(x, y), 60u);
    EXPECT_EQ(Screen(x + 10, y + 10), 50u);  // the sprite shows through the mark's hole

    // The held screen position replaces the rectangle's left.
    npc.m_bHoldScrX = 1;
    npc.m_nHoldScrX = 100;
    npc.Draw(&BackBuffer, 0);
    EXPECT_EQ(npc.m_nScrLeft, 100);
    EXPECT_EQ(npc.m_nScrRight, 100 + npc.m_nDrawW - 1);
}

TEST_F(CharaDrawTest, HiddenCharaOnlyStepsItsEffectAndAnEndedEffectIsCleared)
{
    npc.m_bHidden = 1;
    npc.m_EffectRun.m_nEffect = 4;
    g_Effect.result = 1;
    npc.Draw(&BackBuffer, 1);
    EXPECT_EQ(g_Effect.lastDraw, 0);
    EXPECT_EQ(g_Effect.lastFrozen, 1);
    EXPECT_EQ(npc.m_EffectRun.m_nEffect, 0);
    EXPECT_EQ(CountScreen(0, 0, 640, 480, 50), 0);
}

TEST_F(CharaDrawTest, DeathDrawingEndsByEffectOrByFrameCount)
{
    // Computer character without an effect: removable at once.
    EXPECT_EQ(npc.DrawDeath(&BackBuffer, 0), 1);
    // With an effect: 0 while it runs, 1 when it ends.
    npc.m_EffectRun.m_nEffect = 2;
    EXPECT_EQ(npc.DrawDeath(&BackBuffer, 0), 0);
    g_Effect.result = 1;
    EXPECT_EQ(npc.DrawDeath(&BackBuffer, 0), 1);
    EXPECT_EQ(npc.m_EffectRun.m_nEffect, 0);

    // The hero without an effect: one second of frames, not counting frozen ones.
    cHeroObj& hero = Player[0];
    hero.m_nCtrl = 0;
    int frames = 0;
    while (hero.DrawDeath(&BackBuffer, 0) == 0 && frames < 200) {
        ++frames;
        EXPECT_EQ(hero.DrawDeath(&BackBuffer, 1), 0);
    }
    EXPECT_EQ(frames, 60);
}

TEST_F(CharaDrawTest, GaugeShowsBarAndChangeFromTheAccessoryRows)
{
    // Accessory taller than 208 rows: rows from 208 by 2; HP at x 0.
    const uint32_t frame = 70, bar = 71, low = 72, loss = 73, gain = 74;
    const uint32_t rows[] = {frame, bar, low, loss, gain};
    for (int i = 0; i < 5; ++i)
        Paint(49, 0, 208 + 2 * i, 50, 2, rows[i]);
    npc.UpdateScreenRect();
    const int32_t x = npc.m_nScrLeft + npc.m_nDrawW / 2 - 25;
    const int32_t y = npc.m_nScrTop - 3;

    npc.m_nHp = 60;
    npc.m_HpGauge = cGauge{120, -20.0, -0.5, 30};
    npc.DrawHpGauge(&BackBuffer);
    EXPECT_EQ(CountScreen(x, y, 30, 2, bar), 60);
    EXPECT_EQ(CountScreen(x + 30, y, 20, 2, loss), 40);
    EXPECT_EQ(npc.m_HpGauge.count, 119);
    EXPECT_DOUBLE_EQ(npc.m_HpGauge.lost, -19.5);

    // A gain ends at the bar's end; below 60 frames left the change is gone.
    DDFillSurface(&BackBuffer, 0);
    npc.m_HpGauge = cGauge{60, 10.0, 0.5, 30};
    npc.DrawHpGauge(&BackBuffer);
    EXPECT_EQ(CountScreen(x + 20, y, 10, 2, gain), 20);
    EXPECT_EQ(CountScreen(x, y, 20, 2, bar), 40);
    EXPECT_EQ(npc.m_HpGauge.lost, 0.0);

    // Nothing for a dead character or a count of 0.
    DDFillSurface(&BackBuffer, 0);
    npc.m_HpGauge.count = 0;
    npc.DrawHpGauge(&BackBuffer);
    npc.m_HpGauge.count = 10;
    npc.m_bDead = 1;
    npc.DrawHpGauge(&BackBuffer);
    EXPECT_EQ(CountScreen(x, y, 50, 2, bar), 0);
}

TEST_F(CharaDrawTest, GaugeOfAShortAccessoryPictureAndLowValue)
{
    DDReleaseSurface(&surfaces[49]);
    ASSERT_TRUE(DDCreateSurface(&surfaces[49], 128, 200, 1, 1, DTMEMORYTYPE_SYSTEM, nullptr, 0));
    DDFillSurface(&surfaces[49], 0);
    // SP at x 64, rows from 128 by 16; the low bar (row 160) when SP is at or below
    // 20 % of its maximum.
    Paint(49, 64, 128, 50, 2, 80);
    Paint(49, 64, 160, 50, 2, 82);
    SystemData.m_StatusItems[3].m_nLowThreshold = 20;
    SystemData.m_StatusItems[3].m_nLowUnit = 1;
    npc.UpdateScreenRect();
    npc.m_nSp = 10;
    npc.m_SpGauge = cGauge{50, 0.0, 0.0, 10};
    npc.DrawSpGauge(&BackBuffer);
    const int32_t x = npc.m_nScrLeft + npc.m_nDrawW / 2 - 25;
    const int32_t y = npc.m_nScrTop - 7;
    EXPECT_EQ(CountScreen(x, y, 10, 2, 82), 20);
    EXPECT_EQ(CountScreen(x + 10, y, 40, 2, 80), 80);
}

TEST_F(CharaDrawTest, CarriedItemMarkBlinksInA96FrameCycle)
{
    cEdItem item;
    item.m_wGraphic = 2;
    item.m_cGraphicKind = 2;
    Paint(42, 0, 32, 16, 16, 90);  // small item 2: column 0, row 2
    cItemObj carried;
    carried.SetFromDef(9, item, 1);
    npc.m_Item = carried;
    npc.UpdateScreenRect();
    const int32_t x = npc.m_nScrLeft + npc.m_nDrawW / 2 - carried.m_nDrawW / 4;
    const int32_t y = npc.m_nScrTop - carried.m_nDrawH / 2;
    std::vector<int> shown;
    for (int frame = 1; frame <= 192; ++frame) {
        DDFillRect(&BackBuffer, x, y, 16, 16, 0);
        npc.DrawCarriedMark(&BackBuffer);
        if (Screen(x, y) == 90u)
            shown.push_back(frame);
    }
    ASSERT_EQ(shown.size(), 66u);
    EXPECT_EQ(shown.front(), 64);
    EXPECT_EQ(shown[32], 96);
    EXPECT_EQ(shown[33], 160);

    npc.m_bOnScreen = 0;
    npc.m_nMarkCount = 70;
    npc.DrawCarriedMark(&BackBuffer);
    EXPECT_EQ(npc.m_nMarkCount, 70);
}

class CharaColourTest : public PlayDrawTest {};

TEST_F(CharaColourTest, InvinciblePaletteVariantOnlyUnderDirect3DWithTheSetting)
{
    StartLayer(DrawMode::D3DWindow, 32);
    cNpcObj chara;
    chara.m_Def.m_cInvincible = 1;
    chara.m_Def.m_cInvincibleEffect = 3;
    SystemData.m_bInvincibleEffect = 1;
    cSpriteSrc src;
    chara.FrameOffset(src);
    EXPECT_EQ(src.nColorFlag, 1);
    EXPECT_EQ(src.pDrawState, &InvincibleColorStates[3]);
    SystemData.m_bInvincibleEffect = 0;
    chara.FrameOffset(src);
    EXPECT_EQ(src.nColorFlag, 0);
    EXPECT_EQ(src.pDrawState, nullptr);
}

}  // namespace

namespace {

TEST_F(CharaDrawTest, HeroDrawsItsHitRangesOverTheSprite)
{
    cHeroObj& hero = Player[0];
    hero.m_Def = npc.m_Def;
    hero.m_nCtrl = 0;
    hero.m_dX = 400;
    hero.m_dY = 400;
    hero.m_nDrawW = hero.m_nDrawH = 32;
    hero.m_Anime = Anime(2, 0);
    hero.m_HitDisplay.assign(2, cHeroObj::HitDisplay());
    hero.m_HitDisplay[0] = cHeroObj::HitDisplay{0, 1, 5, 0, 0, 4, 4, 0};   // filled
    hero.m_HitDisplay[1] = cHeroObj::HitDisplay{0, 2, 6, 0, 0, 8, 6, 15};  // frame, shade 6 + 1
    hero.UpdateScreenRect();
    hero.Draw(&BackBuffer, 0);
    const int32_t x = hero.m_nScrLeft + hero.m_nHotX;
    const int32_t y = hero.m_nScrTop + hero.m_nHotY;
    // The frame (24 dots) is drawn after the filled square and covers 7 of its 16 dots.
    EXPECT_EQ(CountScreen(x, y, 8, 6, 7), 24);
    EXPECT_EQ(CountScreen(x, y, 4, 4, 5), 9);
    EXPECT_EQ(hero.m_HitDisplay[1].frame, 16);
}

TEST_F(CharaDrawTest, PlaySceneDrawsLivingCharasAndReportsFinishedDeaths)
{
    PlayScene& scene = stage->scene;
    npc.m_HpGauge = cGauge{10, 0.0, 0.0, 50};
    Paint(49, 0, 210, 50, 2, 71);
    EXPECT_EQ(scene.DrawChara(npc, 0), 0);
    EXPECT_EQ(Screen(npc.m_nScrLeft, npc.m_nScrTop), 50u);
    EXPECT_EQ(CountScreen(npc.m_nScrLeft - 9, npc.m_nScrTop - 3, 50, 2, 71), 100);

    // Hidden: the gauges still show, the sprite does not.
    DDFillSurface(&BackBuffer, 0);
    npc.m_bHidden = 1;
    EXPECT_EQ(scene.DrawChara(npc, 0), 0);
    EXPECT_EQ(Screen(npc.m_nScrLeft, npc.m_nScrTop), 0u);
    EXPECT_EQ(CountScreen(npc.m_nScrLeft - 9, npc.m_nScrTop - 3, 50, 2, 71), 100);

    // Inactive but started: only the effect steps.
    npc.m_bActive = 0;
    npc.m_bStarted = 1;
    const int before = g_Effect.calls;
    EXPECT_EQ(scene.DrawChara(npc, 0), 0);
    EXPECT_EQ(g_Effect.calls, before + 1);
    EXPECT_EQ(g_Effect.lastDraw, 0);

    npc.m_bDead = 1;
    EXPECT_EQ(scene.DrawChara(npc, 0), 1);
}

}  // namespace
