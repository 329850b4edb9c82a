// Stage drawing: sprite sources, backgrounds, blocks, the status bar, the sight mask, the shot work sheets, items and the hero's sight.
#include "PlayDrawFixture.h"

#include "draw/DrawContext.h"
#include "draw/Font.h"
#include "draw/FontTestSupport.h"
#include "draw/GlyphRasterizer.h"
#include "play/GameFonts.h"
#include "play/HeroObj.h"
#include "play/ItemObj.h"
#include "play/PlayScene.h"
#include "play/StageResources.h"

#include <gtest/gtest.h>

namespace {

// Checks which sheet and which cell a sprite is taken from. The sheets are identified by their
// index in the fixture's surfaces array, so the numbers in the tables below are positions in that
// array.
class SpriteSrcTest : public PlayDrawTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first and StartLayer builds on it; a test class that overrides
        // SetUp has to keep this order.
        PlayDrawTest::SetUp();
        StartLayer();
    }
};

TEST_F(SpriteSrcTest, SelectsSheetAndCellByKindAndUse)
{
    // An object facing right. The rows that pass it and expect the second sheet of a facing pair
    // depend on its m_nDir of 1.
    cFieldObj right;
    right.m_nDir = 1;
    struct Case {
        const char* name;
        int32_t use, kind, image, frame, offset;
        const cFieldObj* object;
        int32_t normal, second, other;
        int32_t sx, sy;
    };
    // Block cells are 32 dots and run down columns of 15: block 17 is column 1, row 2, so (32,
    // 64). Characters take 15 images per pair of facing sheets: image 16 is row 1 of the pair 6
    // and 7, and frame 2 plus offset 3 gives x = 5 * 32 = 160. Without an object, frame 21 itself
    // carries the facing, leaving column 1. The shot picture ignores the object's facing, and the
    // last row falls back to the first sheet at (0, 0).
    const Case cases[] = {
        {"block 17", kUsePicture, kSpriteBlock, 17, 0, 0, nullptr, 2, 3, 2, 32, 64},
        {"running chara facing right", kUseRunning, kSpriteChara, 16, 2, 3, &right, 7, 25, 6, 160, 32},
        {"picture of chara frame 21: facing 1", kUsePicture, kSpriteChara, 1, 21, 0, nullptr, 5, 23, 4, 32, 32},
        {"running item: 32 per animation frame", kUseItem, kSpriteItem, 31, 0, 1, nullptr, 40, 41, 40, 160, 32},
        {"running shot facing right", kUseRunning, kSpriteShot, 31, 0, 0, &right, 64, 64, 63, 64, 32},
        {"shot picture", kUsePicture, kSpriteShot, 2, 0, 0, &right, 63, 63, 64, 0, 64},
        {"chara cell beyond its sheet", kUseRunning, kSpriteChara, 1, 9, 0, &right, 4, 22, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cSpriteSrc src;
        src.Select(c.use, c.kind, c.image, c.frame, c.object, c.offset);
        EXPECT_EQ(src.pNormal, &surfaces[c.normal]);
        EXPECT_EQ(src.pSecond, &surfaces[c.second]);
        EXPECT_EQ(src.pNormalOther, &surfaces[c.other]);
        // Until SelectSpriteSurfaces changes it, the second form is the one drawn from. The shot
        // rows can't show the difference, because their two forms are the same sheet.
        EXPECT_EQ(src.pChosen, src.pSecond);
        EXPECT_EQ(src.sx, c.sx);
        EXPECT_EQ(src.sy, c.sy);
        EXPECT_EQ(src.bCell, 0);
        EXPECT_EQ(src.nScale, 1);
    }
    // DirectDraw with video stretching draws from the first forms.
    SelectSpriteSurfaces(1);
    cSpriteSrc src;
    src.Select(kUsePicture, kSpriteBlock, 0, 0, nullptr, 0);
    EXPECT_EQ(src.pChosen, &surfaces[2]);
    // The mark sheet is a global pointer that follows the same switch, not something Select picks.
    // The block test below runs without the switch and so paints its marks on surface 44.
    EXPECT_EQ(g_pMarkSheet, &surfaces[43]);
}

TEST_F(SpriteSrcTest, SpecialBitmapCellsFollowTheCellScale)
{
    // The image number indexes this table directly, so entry 0 is just a filler and entry 2 is the
    // giant one.
    Database.m_BmpCharaExcs.assign(3, cEdBmpCharaExc());
    Database.m_BmpCharaExcs[2].m_bGiant = 1;
    Database.m_BmpCharaExcs[2].m_nGiantSize = 4;
    // Two entries with four surfaces each. Within an entry the facing adds 1 and the second form
    // adds 2: entry 1 facing right uses surface 1, its second form 3 and the other facing 0, while
    // entry 2 starts at surface 4.
    ResizePictureSet(CharaSpecialSurfaces, 8);
    cFieldObj right;
    right.m_nDir = 1;
    cSpriteSrc src;
    // Entry 1, plain cells: frame 18 in row 1, column 2.
    src.Select(kUseRunning, kSpriteSpecial, 1, 17, &right, 1);
    EXPECT_EQ(src.pNormal, &CharaSpecialSurfaces.surfaces[1]);
    EXPECT_EQ(src.pSecond, &CharaSpecialSurfaces.surfaces[3]);
    EXPECT_EQ(src.pNormalOther, &CharaSpecialSurfaces.surfaces[0]);
    EXPECT_EQ(src.sx, 64);
    EXPECT_EQ(src.sy, 32);
    // Entry 2, cells of 4 x 32 dots, 4 a row: frame 6 in row 1, column 2.
    src.Select(kUsePicture, kSpriteSpecial, 2, 6, nullptr, 0);
    EXPECT_EQ(src.bCell, 1);
    EXPECT_EQ(src.nScale, 4);
    EXPECT_EQ(src.sx, 256);
    EXPECT_EQ(src.sy, 128);
    EXPECT_EQ(src.pNormal, &CharaSpecialSurfaces.surfaces[4]);
    // The picture set and the database are globals, so the test empties what it put into them.
    ResizePictureSet(CharaSpecialSurfaces, 0);
    Database.m_BmpCharaExcs.clear();
}

TEST_F(SpriteSrcTest, MiniSpritesAreSixteenDotsOfTheirSheet)
{
    // The block is painted over its full 32 x 32 cell, yet 16 x 16 dots of it are expected on the
    // screen.
    Paint(3, 32, 32, 32, 32, 40);   // block 16
    Paint(42, 32, 16, 16, 16, 41);  // small item 16
    DrawMiniSprite(&BackBuffer, 100, 100, kSpriteBlock, 16, 0);
    DrawMiniSprite(&BackBuffer, 200, 100, kSpriteItem, 16, 0);
    // Kind 7 has no mini sprite. The count over the whole screen below proves that it drew
    // nothing: just the 2 * 256 dots of the other two sprites differ from 0.
    DrawMiniSprite(&BackBuffer, 300, 100, 7, 0, 0);
    // The counted window is larger than the sprite, so a sprite drawn too large would raise the
    // count above 256.
    EXPECT_EQ(CountScreen(96, 96, 24, 24, 40), 256);
    EXPECT_EQ(CountScreen(196, 96, 24, 24, 41), 256);
    EXPECT_EQ(CountScreen(0, 0, 640, 480, 0), 640 * 480 - 512);
}

// Draws the layers of a stage into BackBuffer and counts dots by colour. The stage, block map,
// hero and status items are globals that each test fills for itself.
class StageLayerTest : public PlayDrawTest {
protected:
    void SetUp() override
    {
        PlayDrawTest::SetUp();
        StartLayer();
        scene = &stage->scene;
    }
    // A background of the stage drawn from user surface 55 + index.
    static cStageBackground& AddBack(int32_t front, double factor)
    {
        CurStage.m_Backgrounds.push_back(cStageBackground());
        cStageBackground& back = CurStage.m_Backgrounds.back();
        back.m_bShowAtStart = 1;
        back.m_bFront = front;
        // These fields hold the parallax factor here. When automatic scrolling is on for an axis,
        // the same field is its speed in dots per call of ScrollBacks.
        back.m_dScrollX = back.m_dScrollY = factor;
        return back;
    }
    // Borrowed from the fixture's stage in SetUp and not owned here.
    PlayScene* scene = nullptr;
};

TEST_F(StageLayerTest, WithoutShownBackgroundsTheScreenIsColour16)
{
    scene->DrawBacks(&BackBuffer, 0);
    EXPECT_EQ(CountScreen(0, 0, 640, 480, 16), 640 * 480);
    // Wipes the 16 left by the first call, so the second count can't pass on old dots.
    DDFillSurface(&BackBuffer, 0);
    AddBack(0, 1.0).m_bShowAtStart = 0;
    scene->DrawBacks(&BackBuffer, 0);
    EXPECT_EQ(CountScreen(0, 0, 640, 480, 16), 640 * 480);
}

TEST_F(StageLayerTest, BackgroundsTileFromTheParallaxPositionAndFillsCover)
{
    // Background 0: 64 x 48, its top-left dot 30, the rest 31.
    Paint(55, 0, 0, 64, 48, 31);
    Paint(55, 0, 0, 1, 1, 30);
    AddBack(0, 0.5);
    // The view 100 dots into the stage on x, 20 on y: start (50, 10).
    scene->m_ScrollX.m_dPos = 320 + 100;
    // Positions include the 320 dots of border around the stage, which is why 320 is added before
    // the distance into the stage.
    scene->m_ScrollY.m_dPos = 320 + 20;
    scene->DrawBacks(&BackBuffer, 0);
    // The tile at the start position is cut by 50 and 10 dots, so the next tile's corner is the
    // first one visible, at (14, 38).
    const int32_t firstX = 64 - 50, firstY = 48 - 10;
    EXPECT_EQ(Screen(firstX, firstY), 30u);
    EXPECT_EQ(Screen(firstX + 64, firstY + 48), 30u);
    EXPECT_EQ(Screen(firstX - 1, firstY), 31u);
    // One marked dot per tile corner: x = 14, 78 and so on to 590, and y = 38, 86 and so on to
    // 470, ten of each.
    EXPECT_EQ(CountScreen(0, 0, 640, 480, 30), 10 * 10);

    // A colour-filled background in front covers the whole screen.
    AddBack(1, 1.0).m_bColorFill = 1;
    CurStage.m_Backgrounds.back().m_nColor = 99;
    scene->DrawBacks(&BackBuffer, 1);
    EXPECT_EQ(CountScreen(0, 0, 640, 480, 99), 640 * 480);
    CurStage.m_Backgrounds.clear();
}

TEST_F(StageLayerTest, AutomaticScrollWrapsItsOffsetIntoThePicture)
{
    cStageBackground& back = AddBack(0, 20.0);
    back.m_bAutoScrollX = 1;
    back.m_dScrollX = 20.0;
    back.m_bAutoScrollY = 1;
    back.m_dScrollY = -30.0;
    // The picture is 64 x 48, and a positive speed lowers the offset. On x, 0 - 20 wraps to 44,
    // and later 4 - 20 = -16 wraps to 48. On y the speed of -30 raises it: 30, then 60 - 48 = 12.
    // The offset stays from 0 up to, but not including, the picture's size.
    const double expectX[] = {44, 24, 4, 48};
    const double expectY[] = {30, 12, 42, 24};
    for (int i = 0; i < 4; ++i) {
        scene->ScrollBacks();
        EXPECT_DOUBLE_EQ(CurStage.m_Backgrounds[0].m_dOffsetX, expectX[i]);
        EXPECT_DOUBLE_EQ(CurStage.m_Backgrounds[0].m_dOffsetY, expectY[i]);
    }
    CurStage.m_Backgrounds.clear();
}

TEST_F(StageLayerTest, BlocksOfTheLayerInTheViewWithTheirMarks)
{
    const int32_t pitchShift = 6;
    // A row of the map is 1 << 6 = 64 cells long. The map's size and the index in the lambda below
    // must both agree with this shift.
    scene->m_ScrollX.m_nPitchShift = pitchShift;
    BlockMap.assign(static_cast<size_t>(64 * scene->m_ScrollY.m_nPaddedCells), cBlockCell());
    for (cBlockCell& cell : BlockMap)
        cell.m_wGraphic = 0;
    auto cell = [&](int32_t col, int32_t row) -> cBlockCell& { return BlockMap[size_t(col + (row << pitchShift))]; };
    Paint(3, 0, 32, 32, 32, 45);  // block 1
    Paint(44, 0, 64, 32, 32, 46);  // mark 2
    // Colour 0 is transparent, so the left half of the mark lets the block under it show through.
    Paint(44, 0, 64, 16, 32, 0);
    // View at (330, 340): cell (10, 10) starts at (-10, -20).
    scene->m_ScrollX.m_dPos = 330;
    scene->m_ScrollY.m_dPos = 340;
    // Cell (11, 11) starts at 11 * 32 - 330 = 22 on x and 11 * 32 - 340 = 12 on y; each further
    // column adds 32.
    cell(11, 11).m_wGraphic = 1;
    cell(12, 11).m_wGraphic = 1;
    cell(12, 11).m_bFront = 1;
    cell(13, 11).m_wGraphic = 1;
    cell(13, 11).m_bTransparent = 1;
    cell(14, 11).m_wGraphic = 1;
    cell(14, 11).m_cMarkDisplay = 1;
    cell(14, 11).m_wMark = 2;
    scene->DrawBlocks(&BackBuffer, 0);
    EXPECT_EQ(CountScreen(22, 12, 32, 32, 45), 1024);
    // This window spans columns 12 and 13: the front block waits for the other layer, and the
    // transparent one isn't drawn.
    EXPECT_EQ(CountScreen(54, 12, 64, 32, 45), 0);
    EXPECT_EQ(CountScreen(118, 12, 16, 32, 45), 512);
    EXPECT_EQ(CountScreen(134, 12, 16, 32, 46), 512);
    scene->DrawBlocks(&BackBuffer, 1);
    EXPECT_EQ(CountScreen(54, 12, 32, 32, 45), 1024);
    BlockMap.clear();
}

TEST_F(StageLayerTest, StatusBarSpacesItsItemsAndFillsTheGauges)
{
    // HP shown as an icon (16) and its gauge (50), lives as an icon with 2 digits (16 +
    // 32): gap (638 - 114) / 3 = 174.
    CurStage.m_bStatusWindow = 1;
    // Entry 2 is the HP and entry 4 the lives.
    auto& items = SystemData.m_StatusItems;
    items[2].m_bShow = 1;
    items[2].m_bSymbol = 1;
    items[4].m_bShow = 1;
    items[4].m_bSymbol = 1;
    items[4].m_nDigits = 2;
    Paint(46, 0, 0, 640, 20, 20);
    Paint(49, 32, 32, 16, 16, 21);  // HP icon
    Paint(49, 0, 128, 50, 16, 22);  // gauge frame
    Paint(49, 0, 144, 50, 16, 23);  // gauge fill
    Paint(49, 64, 32, 16, 16, 24);  // lives icon
    Player.assign(1, cHeroObj());
    Player[0].m_Def.m_nHp = 40;
    Player[0].m_nHp = 10;
    scene->DrawStatus(&BackBuffer);
    EXPECT_EQ(CountScreen(174, 3, 16, 16, 21), 256);
    // 12.5 dots are cut down to 12; the gauge's frame shows in the remaining 38.
    EXPECT_EQ(CountScreen(190, 3, 12, 16, 23), 12 * 16);  // 50 * 10 / 40
    EXPECT_EQ(CountScreen(202, 3, 38, 16, 22), 38 * 16);
    EXPECT_EQ(CountScreen(174 + 66 + 174, 3, 16, 16, 24), 256);
    EXPECT_EQ(Screen(0, 0), 20u);

    // Without the stage's status window nothing is drawn.
    DDFillSurface(&BackBuffer, 0);
    CurStage.m_bStatusWindow = 0;
    scene->DrawStatus(&BackBuffer);
    EXPECT_EQ(CountScreen(0, 0, 640, 20, 0), 640 * 20);
}

// The number of a gauge stands at the item's own x, over its icon, not at the gauge.
TEST_F(StageLayerTest, StatusBarNumberStandsAtTheItemsX)
{
    fonttest::PatternRasterizer raster;
    SetGlyphRasterizer(&raster);
    DDSURFACEDATA box;
    ASSERT_TRUE(DDCreateSurface(&box, 64, 32, 0, 0, 0, nullptr, 0));
    Font fonts[2];
    Font& digits = fonts[0];
    digits.Create("\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", 0, 10, 0, 10, fonttest::kTextColor, &box, 1,
                  fonttest::kFrameColor, nullptr, 0);
    // The status bar reaches its fonts through these globals, which point at locals of this test
    // until they are cleared below.
    GameFonts[0] = &fonts[0];
    GameFonts[1] = &fonts[1];
    CurStage.m_bStatusWindow = 1;
    auto& items = SystemData.m_StatusItems;
    items[2].m_bShow = 1;
    items[2].m_bSymbol = 1;
    items[2].m_bShowNumber = 1;  // HP alone: gap (638 - 66) / 2 = 286
    Player.assign(1, cHeroObj());
    Player[0].m_Def.m_nHp = 40;
    Player[0].m_nHp = 10;
    scene->DrawStatus(&BackBuffer);
    // The drawn dots are already in BackBuffer, so the fonts, their surface and the rasterizer can
    // go before the checks. The global pointers must not outlive the locals they refer to.
    GameFonts[0] = GameFonts[1] = nullptr;
    digits.Release();
    DDReleaseSurface(&box);
    SetGlyphRasterizer(nullptr);
    const uint32_t text = fonttest::kTextColor;
    // The icon covers x 286 to 301 and the gauge the 50 dots from 302.
    EXPECT_GT(CountScreen(286, 6, 16, 10, text), 0) << "the digits over the icon";
    EXPECT_EQ(CountScreen(302, 6, 50, 10, text), 0) << "none over the gauge";
}

TEST_F(StageLayerTest, SightMaskHasItsHoleByTheSightKind)
{
    Player.assign(1, cHeroObj());
    cHeroObj& hero = Player[0];
    DDSURFACEDATA mask, work;
    hero.m_nSightR = 0;
    scene->BuildSightMask(&mask, &work);
    // With no radius the mask is twice the screen each way, so it still reaches every edge when
    // centred on a hero anywhere on the screen. A radius r adds 2 * r to both sides: 1280 + 80 =
    // 1360.
    ASSERT_EQ(mask.nWidth, 1280);
    ASSERT_EQ(mask.nHeight, 960);
    EXPECT_EQ(Pixel(mask, 640, 480), 16u);

    hero.m_nSightR = 40;
    hero.m_Def.m_cSight = 3;  // square
    scene->BuildSightMask(&mask, &work);
    ASSERT_EQ(mask.nWidth, 1360);
    EXPECT_EQ(Pixel(mask, 680 - 40, 520 - 40), 0u);
    // The hole is half open: from the centre (680, 520) it runs from -40 to +39, and +40 is dark
    // again.
    EXPECT_EQ(Pixel(mask, 680 + 39, 520 + 39), 0u);
    EXPECT_EQ(Pixel(mask, 680 + 40, 520), 16u);

    hero.m_Def.m_cSight = 1;  // circle
    scene->BuildSightMask(&mask, &work);
    EXPECT_EQ(Pixel(mask, 680, 520), 0u);
    // The corner lies about 53.7 dots from the centre, outside the radius of 40.
    EXPECT_EQ(Pixel(mask, 680 - 38, 520 - 38), 16u);  // a corner of the square stays dark
    DDReleaseSurface(&mask);
    DDReleaseSurface(&work);
}

TEST_F(StageLayerTest, ShotCellsSitInTheMiddleOfTheWorkCells)
{
    Paint(20, 16 * 3, 16 * 2, 16, 16, 60);  // shot cell (3, 2), facing 0
    Paint(21, 0, 16 * 29, 16, 16, 61);      // cell (0, 29), facing 1
    BuildShotSheets();
    // A 16-dot shot is set 8 dots into its 32-dot work cell, so it covers 8 to 23 on each axis and
    // dot 7 stays empty.
    EXPECT_EQ(Pixel(surfaces[63], 32 * 3 + 8, 32 * 2 + 8), 60u);
    EXPECT_EQ(Pixel(surfaces[63], 32 * 3 + 7, 32 * 2 + 8), 0u);
    EXPECT_EQ(Pixel(surfaces[63], 32 * 3 + 23, 32 * 2 + 23), 60u);
    EXPECT_EQ(Pixel(surfaces[64], 8, 32 * 29 + 8), 61u);
}

TEST_F(StageLayerTest, ItemDrawsItsAnimationCellStretchedWhenGiant)
{
    Paint(41, 0, 32, 32, 32, 70);   // item 1, animation frame 0
    Paint(41, 32, 32, 32, 32, 71);  // frame 1
    cEdItem def;
    def.m_wGraphic = 1;
    // The lambda holds def by reference, so changes made to def between calls reach the next item.
    // The screen rectangle is updated last because it depends on the position, and the checks read
    // it.
    auto place = [&def](cItemObj& item, int32_t id, double x) {
        item.SetFromDef(id, def, 0);
        item.m_dX = x;
        item.m_dY = 400;
        item.UpdateScreenRect();
    };
    cItemObj item;
    place(item, 3, 400);
    item.Draw(&BackBuffer, 1);
    EXPECT_EQ(CountScreen(item.m_nScrLeft, item.m_nScrTop, 32, 32, 70), 1024);
    // Nothing but Draw is called between the two checks, so drawing itself moves the animation on
    // to frame 1.
    for (int i = 0; i < 15; ++i)
        item.Draw(&BackBuffer, 0);
    EXPECT_EQ(CountScreen(item.m_nScrLeft, item.m_nScrTop, 32, 32, 71), 1024);

    def.m_cGiant = 2;
    cItemObj giant;
    place(giant, 4, 500);
    giant.Draw(&BackBuffer, 1);
    // Size 2 doubles each side of the 32-dot cell: 64 * 64 = 4096.
    EXPECT_EQ(CountScreen(giant.m_nScrLeft, giant.m_nScrTop, 64, 64, 70), 4096);

    def.m_bTransparent = 1;
    cItemObj hidden;
    hidden.SetFromDef(5, def, 0);
    DDFillSurface(&BackBuffer, 0);
    hidden.Draw(&BackBuffer, 0);
    EXPECT_EQ(CountScreen(0, 0, 640, 480, 0), 640 * 480);
}

TEST_F(StageLayerTest, HeroSightDarkensAroundTheHero)
{
    Player.assign(1, cHeroObj());
    cHeroObj& hero = Player[0];
    hero.m_nSightR = 32;
    hero.m_Def.m_cSight = 3;
    hero.m_nDrawW = hero.m_nDrawH = 32;
    hero.m_nScrLeft = 100;
    hero.m_nScrTop = 200;
    // DrawSight is given just the target, so the mask has to be in these globals before it is
    // called.
    scene->BuildSightMask(&SightMaskSurface, &SightWorkSurface);
    hero.DrawSight(&BackBuffer);
    // The hole (colour 0, transparent) is the 64 x 64 square around the hero's centre.
    EXPECT_EQ(CountScreen(0, 0, 640, 480, 16), 640 * 480 - 64 * 64);
    // The hero's centre is 100 + 32 / 2 = 116 and 200 + 32 / 2 = 216, and the radius of 32 reaches
    // that far to each side.
    EXPECT_EQ(CountScreen(116 - 32, 216 - 32, 64, 64, 0), 64 * 64);
    // Sight kind 0 means no darkening, even though the mask is still built and the radius still
    // set.
    hero.m_Def.m_cSight = 0;
    DDFillSurface(&BackBuffer, 0);
    hero.DrawSight(&BackBuffer);
    EXPECT_EQ(CountScreen(0, 0, 640, 480, 0), 640 * 480);
    DDReleaseSurface(&SightMaskSurface);
    DDReleaseSurface(&SightWorkSurface);
}

}  // namespace
