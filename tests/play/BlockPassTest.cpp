/*
 * Tests how characters are pushed out of blocks, land, hit ceilings, die on deadly blocks and are
 * kept inside the scrolling view. Each test writes block types into the map, puts a character at
 * an exact place and calls one pass of the scene, then reads the position, the contact flags and
 * the result. A result of 2 means death and 0 means the character goes on. Blocks are 32 dots
 * wide, so column or row n starts at dot 32 * n. Speeds are set before the passes that choose
 * their order or side by the direction of movement.
 */
#include "PlayFixture.h"
#include "play/HeroObj.h"
#include "play/NpcObj.h"
#include "play/StageRun.h"

namespace {

class BlockPassTest : public PlayFixture {
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        // The block range is what the expected numbers use for the hero: 16 wide and 24 high. The
        // other ranges differ from it, so a pass that used the wrong one would give other edges.
        CurStage.m_HeroWalkBlock = {16, 24};
        CurStage.m_nHeroWalkBlockPos = 1;
        CurStage.m_HeroFlyBlock = {16, 24};
        CurStage.m_HeroWalkChara = {12, 20};
        CurStage.m_HeroFlyChara = {12, 20};
        CurStage.m_HeroShot = {10, 8};
        CurStage.m_HeroItem = {20, 20};
        SystemData.m_bCompatBlockRide = 0;
    }

    void TearDown() override
    {
        // SystemData outlives the fixture, and one test switches the old rule on, so it is put
        // back for the tests that follow.
        SystemData.m_bCompatBlockRide = 0;
        PlayFixture::TearDown();
    }

    // Type 0 makes a cell free again even though its graphic stays 1, which the loops use to clear
    // cells. Type 1 is solid and type 2 is deadly to the hero.
    void Put(int32_t column, int32_t row, int8_t type)
    {
        cBlockCell& cell = Cell(column, row);
        cell.m_wGraphic = 1;
        cell.m_cBlockType = type;
    }

    // The walking hero (16 x 24 block range), element 0 of the hero list.
    cHeroObj& Hero(int8_t flight = 0)
    {
        cEdChara def = Walker();
        def.m_cControl = 0;
        def.m_cFaction = 0;
        def.m_cFlight = flight;
        def.m_flows.clear();
        // The hero is the same object on each call, so a second call sets him up anew and
        // references from earlier calls then show the new hero.
        cHeroObj& hero = Player[0];
        hero.Create(1, def, 500, 500);
        return hero;
    }

    // A walking computer character (20 x 28).
    cNpcObj& Npc()
    {
        cEdChara def = Walker();
        def.m_flows.clear();
        // Adds one more character on each call. Tests that loop clear Charas first, after which
        // earlier references must not be used.
        Charas.emplace_back();
        Charas.back().Create(2, def, nullptr, 500, 500, 0);
        return Charas.back();
    }

    // Puts the hit rectangle's top left corner at (x, y) without any clamp.
    static void Place(cCharaObj& chara, double x, double y)
    {
        chara.m_dX = x;
        chara.m_dY = y;
        // The edges are inclusive, hence the minus 1: a hero at 390.3 with width 16 has his right
        // edge at 405.3. All four values are set together, because the passes read the stored
        // edges.
        chara.m_dRight = x + chara.m_nHitW - 1;
        chara.m_dBottom = y + chara.m_nHitH - 1;
    }

    int32_t Index(int32_t column, int32_t row) const
    {
        // Turns a cell into its place in BlockMap; the shift stands for a multiplication, so a map
        // row is a power of two cells long.
        return column + (row << scene.m_ScrollX.m_nPitchShift);
    }
};

TEST_F(BlockPassTest, WallsPushOutToTheNextCellBoundary)
{
    // Column 12 covers dots 384 .. 415, column 14 dots 448 .. 479; rows 12 and 13 are
    // the character's rows.
    struct Case {
        bool hero;
        bool leftWall;
        int8_t type;
        double x;
        double expectedX;
        int result;
    };
    const Case cases[] = {
        {true, true, 1, 390.3, 417.3, 0},   // boundary 416 plus one dot
        {false, true, 2, 390.3, 416.3, 0},  // a computer character stands at the boundary
        {true, true, 2, 390.3, 390.3, 2},   // the hero dies
        {true, false, 1, 440.5, 432.5, 0},  // right edge 455.5 goes back by 7 + 1
        {false, false, 2, 436.5, 428.5, 0}, // right edge 455.5, 20 wide
        {true, false, 2, 440.5, 440.5, 2},
    };
    for (const Case& c : cases) {
        for (int32_t row : {12, 13}) {
            // Both walls are cleared before one is set, so that the wall of the previous case
            // cannot take part.
            Put(12, row, 0);
            Put(14, row, 0);
            Put(c.leftWall ? 12 : 14, row, c.type);
        }
        Charas.clear();
        cCharaObj& chara = c.hero ? static_cast<cCharaObj&>(Hero()) : static_cast<cCharaObj&>(Npc());
        Place(chara, c.x, 392);
        // Values that a push has to overwrite: the impact goes to 0 and the last wall side becomes
        // 0 for left or 1 for right.
        chara.m_dImpactX = 3.0;
        chara.m_nLastWallSide = -1;
        const int result = c.leftWall ? scene.PushOutLeftWall(chara) : scene.PushOutRightWall(chara);
        EXPECT_EQ(result, c.result) << c.hero << " " << int(c.type) << " " << c.x;
        EXPECT_DOUBLE_EQ(chara.m_dX, c.expectedX) << c.hero << " " << int(c.type);
        if (c.result == 0) {
            EXPECT_EQ(c.leftWall ? chara.m_bContactL : chara.m_bContactR, 1);
            EXPECT_DOUBLE_EQ(chara.m_dImpactX, 0.0);
            EXPECT_EQ(chara.m_nLastWallSide, c.leftWall ? 0 : 1);
            EXPECT_DOUBLE_EQ(chara.m_dRight, chara.m_dX + chara.m_nHitW - 1);
        }
    }
}

TEST_F(BlockPassTest, HorizontalPassChecksTheWallAheadFirst)
{
    cHeroObj& hero = Hero();
    Put(12, 12, 1);  // solid on the left
    Put(13, 12, 2);  // deadly on the right
    Place(hero, 410.0, 392);  // 410 .. 425: in both
    hero.m_dVx = -1.0;
    // Moving left: the left wall pushes it to 417 first; 417 .. 432 still lies in the
    // deadly column 13, so the right wall then kills.
    EXPECT_EQ(scene.BlockPassX(hero), 2);
    EXPECT_DOUBLE_EQ(hero.m_dX, 417.0);

    Place(hero, 410.0, 392);
    // Place does not touch the contact flags, so the one set by the first pass has to be cleared
    // by hand.
    hero.m_bContactL = 0;
    hero.m_dVx = 1.0;  // moving right: the deadly wall first
    EXPECT_EQ(scene.BlockPassX(hero), 2);
    EXPECT_DOUBLE_EQ(hero.m_dX, 410.0);
    // The deadly wall ends the pass at once, so the left wall is not tested and neither moves the
    // hero nor sets its flag.
    EXPECT_EQ(hero.m_bContactL, 0);
}

TEST_F(BlockPassTest, FlyersPassThroughOrDieByTheirBlockContactMode)
{
    struct Case {
        uint8_t blockHit;
        int expected;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 2}};
    for (const Case& c : cases) {
        Charas.clear();
        cNpcObj& chara = Npc();
        // Without gravity the character counts as a flyer, and m_cBlockHit decides: 0 passes
        // through with its place unchanged, 1 survives and 2 dies.
        chara.m_bNoGravity = 1;
        chara.m_cBlockHit = c.blockHit;
        Put(12, 12, 1);
        Place(chara, 390.3, 384);
        EXPECT_EQ(scene.BlockPassX(chara), c.expected) << int(c.blockHit);
        chara.m_dVy = 1.0;
        // Placed again because the horizontal pass may have moved it out of the block.
        Place(chara, 390.3, 384);
        EXPECT_EQ(scene.BlockPassY(chara), c.expected) << int(c.blockHit);
        if (c.blockHit == 0) {
            EXPECT_DOUBLE_EQ(chara.m_dX, 390.3);
        }
    }
}

TEST_F(BlockPassTest, FallingOntoAFloorLands)
{
    cNpcObj& chara = Npc();
    for (int32_t column : {12, 13})
        Put(column, 14, 1);  // floor at dots 448 ..
    // The left edge is in column 12 and the right edge, 419.5, in column 13, so both floor cells
    // lie under the feet.
    Place(chara, 400.5, 424.0);  // bottom 451: three dots into the floor
    chara.m_dVy = 3.0;
    chara.m_nAirSteps = 5;
    EXPECT_EQ(scene.BlockPassY(chara), 0);
    // The feet end on the last dot above the block, 447, since row 14 begins at 448.
    EXPECT_DOUBLE_EQ(chara.m_dBottom, 447.0);
    EXPECT_EQ(chara.m_bContactD, 1);
    EXPECT_DOUBLE_EQ(chara.m_dVy, 0.0);
    EXPECT_EQ(chara.m_nAirSteps, 0);
    EXPECT_EQ(chara.m_pFloor, &BlockMap[static_cast<size_t>(Index(12, 14))]);
    EXPECT_EQ(chara.m_pFloorProbe, chara.m_pFloor);
}

TEST_F(BlockPassTest, TheHeroLandsOnTheFloorCellNearestItsMiddle)
{
    cHeroObj& hero = Hero();
    Put(12, 14, 1);
    Put(13, 14, 1);
    Place(hero, 410.0, 430.0);  // 410 .. 425, middle 417: column 13
    hero.m_dVy = 2.0;
    EXPECT_EQ(scene.BlockPassY(hero), 0);
    EXPECT_EQ(hero.m_pFloor, &BlockMap[static_cast<size_t>(Index(13, 14))]);
    // The probe keeps the first floor cell from the left, while m_pFloor goes to the cell under
    // the middle. The two differ here because the hero stands across the border at 416.
    EXPECT_EQ(hero.m_pFloorProbe, &BlockMap[static_cast<size_t>(Index(12, 14))]);
}

TEST_F(BlockPassTest, RisingThroughABlocksUndersideLandsOnlyUnderTheOldRule)
{
    for (int compat : {0, 1}) {
        SystemData.m_bCompatBlockRide = compat;
        Charas.clear();
        cNpcObj& chara = Npc();
        Put(12, 14, 1);
        Place(chara, 390.5, 430.0);  // feet at 457 inside the block, head in the free row 13
        chara.m_dVy = -2.0;
        // Cleared so that a 1 can come only from this pass.
        chara.m_bContactD = 0;
        EXPECT_EQ(scene.BlockPassY(chara), 0);
        EXPECT_EQ(chara.m_bContactD, compat) << compat;
        // Under the old rule the feet are lifted 10 dots from 457 to 447 and the rise ends;
        // otherwise the character keeps both its place and its speed.
        EXPECT_DOUBLE_EQ(chara.m_dBottom, compat ? 447.0 : 457.0);
        EXPECT_DOUBLE_EQ(chara.m_dVy, compat ? 0.0 : -2.0);
    }
}

TEST_F(BlockPassTest, HeadHitsTheCeilingBelowIt)
{
    cHeroObj& hero = Hero();
    Put(12, 12, 1);  // dots 384 .. 415
    // The head is at 410 in whole dots, so 6 more bring it to the boundary 416, and the fraction
    // makes 416.5. There is no extra dot as there is at a left wall.
    Place(hero, 390.0, 410.5);
    hero.m_dVy = -3.0;
    EXPECT_EQ(scene.BlockPassY(hero), 0);
    EXPECT_DOUBLE_EQ(hero.m_dY, 416.5);
    EXPECT_EQ(hero.m_bContactU, 1);
    // Besides the speed, the rise itself must be ended, or a jump still in progress could push the
    // head up again.
    EXPECT_EQ(hero.m_bRiseEnded, 1);
    EXPECT_DOUBLE_EQ(hero.m_dVy, 0.0);
}

TEST_F(BlockPassTest, FallFlagAfterEightFramesWithoutFloor)
{
    SetHitLevel(3);  // 24 steps make 8 frames
    cHeroObj& hero = Hero();
    Place(hero, 400, 400);
    cNpcObj& chara = Npc();
    Place(chara, 500, 400);
    hero.m_bJumpReady = 0;
    hero.m_bFalling = chara.m_bFalling = 0;
    // Runs 23 steps, one short of the 8 frames at 3 steps each, so that the flag has to change
    // exactly with the next call.
    for (int step = 1; step < 24; ++step) {
        scene.PushOutFloor(hero);
        scene.PushOutFloor(chara);
    }
    EXPECT_EQ(hero.m_bFalling, 0);
    EXPECT_EQ(chara.m_bFalling, 0);
    scene.PushOutFloor(hero);
    scene.PushOutFloor(chara);
    EXPECT_EQ(hero.m_bFalling, 1);
    EXPECT_EQ(hero.m_bJumpReady, 1);
    EXPECT_EQ(chara.m_bFalling, 1);
    EXPECT_EQ(hero.m_pFloorProbe, nullptr);

    // A hero riding a block character is not falling.
    hero.m_nAirSteps = 0;
    hero.m_bFalling = 0;
    hero.m_bRiding = 1;
    for (int step = 0; step < 24; ++step)
        scene.PushOutFloor(hero);
    EXPECT_EQ(hero.m_bFalling, 0);
}

TEST_F(BlockPassTest, DeadlyBlocksKillTheHeroFromEverySideAndCarryComputers)
{
    enum Side { kFloor, kCeiling, kLeft, kRight };
    for (Side side : {kFloor, kCeiling, kLeft, kRight}) {
        for (bool hero : {true, false}) {
            // Clears a wider area than the four sides need, so that deadly cells from the previous
            // round are gone.
            for (int32_t column = 11; column < 16; ++column)
                for (int32_t row = 11; row < 16; ++row)
                    Put(column, row, 0);
            Charas.clear();
            cCharaObj& chara = hero ? static_cast<cCharaObj&>(Hero()) : static_cast<cCharaObj&>(Npc());
            // The character stands in cell (13, 13): dots 416 .. 447.
            Place(chara, 420.5, 418.0);
            int result = -1;
            switch (side) {
            case kFloor:
                Put(13, 14, 2);
                // Ten dots lower puts the hero's feet at 451 and the computer character's at 455,
                // both in row 14, which starts at 448.
                chara.m_dY = chara.m_dY + 10;  // feet into row 14
                Place(chara, chara.m_dX, chara.m_dY);
                chara.m_dVy = 1.0;
                result = scene.BlockPassY(chara);
                break;
            case kCeiling:
                Put(13, 12, 2);
                Place(chara, chara.m_dX, 410.0);
                chara.m_dVy = -1.0;
                result = scene.BlockPassY(chara);
                break;
            case kLeft:
                // Two rows are filled so that the wall covers the character's height whichever of
                // the two sizes is used.
                Put(12, 13, 2);
                Put(12, 14, 2);
                Place(chara, 410.5, 418.0);
                chara.m_dVx = -1.0;
                result = scene.BlockPassX(chara);
                break;
            case kRight:
                Put(14, 13, 2);
                Put(14, 14, 2);
                Place(chara, 440.5, 418.0);
                chara.m_dVx = 1.0;
                result = scene.BlockPassX(chara);
                break;
            }
            EXPECT_EQ(result, hero ? 2 : 0) << side << " " << hero;
        }
    }

    // Standing on a deadly block: the computer character lands on it, the hero dies.
    Charas.clear();
    cNpcObj& chara = Npc();
    Put(13, 14, 2);
    // From 420.5 the character reaches to 439.5 and stays within column 13, so the deadly cells
    // left in column 14 by the last round do not matter.
    Place(chara, 420.5, 428.0);
    chara.m_dVy = 1.0;
    EXPECT_EQ(scene.CheckFloorBlock(chara), 0);
    EXPECT_EQ(chara.m_bContactD, 1);
    EXPECT_DOUBLE_EQ(chara.m_dBottom, 447.0);
    cHeroObj& hero = Hero();
    Place(hero, 420.5, 428.0);
    // CheckFloorBlock gives the same verdicts as the vertical pass: the deadly block carries the
    // computer character and kills the hero.
    EXPECT_EQ(scene.CheckFloorBlock(hero), 2);
}

TEST_F(BlockPassTest, SecondPassesTestBothWallsAndBothEnds)
{
    cNpcObj& chara = Npc();
    Put(12, 13, 1);
    Put(13, 12, 1);
    Place(chara, 410.5, 420.0);  // left edge in column 12, head in row 13
    EXPECT_EQ(scene.BlockPassX2(chara), 0);
    EXPECT_EQ(chara.m_bContactL, 1);
    // This pass adds the extra dot for a computer character too: 416 - 410 = 6, plus 1, takes
    // 410.5 to 417.5, while PushOutLeftWall stops such a character at the boundary.
    EXPECT_DOUBLE_EQ(chara.m_dX, 417.5);
    EXPECT_EQ(scene.CheckFloorBlock(chara), 0);
    EXPECT_EQ(chara.m_bContactU, 0);  // the head is in row 13: free

    Place(chara, 417.5, 410.0);  // head in row 12 under the solid cell
    EXPECT_EQ(scene.CheckFloorBlock(chara), 0);
    EXPECT_EQ(chara.m_bContactU, 1);
    // The ceiling is found although the test sets no upward speed; 6 dots bring the head down to
    // the boundary 416.
    EXPECT_DOUBLE_EQ(chara.m_dY, 416.0);
}

TEST_F(BlockPassTest, AutoScrollKeepsTheHeroInTheView)
{
    scene.m_ScrollY.m_bAutoScroll = 1;
    scene.m_ScrollY.m_dPos = 400.0;
    cHeroObj& hero = Hero();
    Place(hero, 500.0, 900.0);  // below the view (400 .. 879)
    EXPECT_EQ(scene.KeepInViewY(hero), 2);
    EXPECT_EQ(hero.m_bContactD, 1);
    // The hero is put at 855, so his feet are at 878, one dot inside the last visible one, 879. He
    // is moved and flagged even though the result is 2.
    EXPECT_DOUBLE_EQ(hero.m_dY, 400.0 + 480 - 24 - 1);

    // This sets up the same hero object again as a flyer, who is pushed back into the view at the
    // lower edge but does not die there.
    cHeroObj& flyer = Hero(1);
    Place(flyer, 500.0, 900.0);
    EXPECT_EQ(scene.KeepInViewY(flyer), 0);
    EXPECT_EQ(flyer.m_bContactD, 1);

    Place(flyer, 500.0, 350.0);  // above the view
    EXPECT_EQ(scene.KeepInViewY(flyer), 0);
    EXPECT_EQ(flyer.m_bContactU, 1);
    EXPECT_DOUBLE_EQ(flyer.m_dY, 400.0);

    // Horizontally: without auto-scroll a walker is left alone.
    cHeroObj& walker = Hero();
    Place(walker, 330.0, 500.0);
    // Vertical auto-scroll is still on from above, so the unchanged 330 also shows that each axis
    // looks at its own flag.
    scene.m_ScrollX.m_dPos = 400.0;
    scene.KeepInViewX(walker);
    EXPECT_DOUBLE_EQ(walker.m_dX, 330.0);
    scene.m_ScrollX.m_bAutoScroll = 1;
    scene.KeepInViewX(walker);
    EXPECT_EQ(walker.m_bContactL, 1);
    EXPECT_DOUBLE_EQ(walker.m_dX, 400.0);
    Place(walker, 1100.0, 500.0);
    scene.KeepInViewX(walker);
    EXPECT_EQ(walker.m_bContactR, 1);
    // The result is 1023, which puts the right edge at 1038, again one dot inside the view that
    // ends at 1039.
    EXPECT_DOUBLE_EQ(walker.m_dX, 400.0 + 640 - 16 - 1);
}

}  // namespace
