/*
 * Checks how a computer-run character is built from its definition and the stage's hit sizes, and
 * how it is placed, activated, moved, updated and made to jump. Create builds the character on the
 * fixture's stage of 40 x 30 cells, whose border of 10 cells makes stage cell 0 padded cell 10.
 * Tests that write m_dX or m_dY before asking about activation call ClampX or ClampY first.
 * Activation takes two calls in order, UpdateActiveByRange and then UpdateActiveByGroup, which
 * share scene.m_GroupFlags and the character's own state.
 */
#include "PlayFixture.h"
#include "play/NpcObj.h"

#include <cmath>

namespace {

class NpcTest : public PlayFixture {
protected:
    // The definition is the part that tests vary; id, place and the last argument are the same for
    // each character. The block test reads box rectangles straight from the result, so they must
    // already match the position when this returns.
    cNpcObj Create(const cEdChara& def, const cItemObj* item = nullptr)
    {
        cNpcObj chara;
        chara.Create(3, def, item, 500.5, 500.0, 1);
        chara.m_dX = 500.5;  // the creator places it
        chara.m_dY = 500.0;
        chara.ClampX();
        chara.ClampY();
        return chara;
    }

    static cEdChara Flyer()
    {
        cEdChara def = Walker();
        def.m_cFlight = 1;
        return def;
    }

    // The giant factor multiplies the 32 dot block: 1 gives a hit size of 32, 2 gives 64.
    static cEdChara BlockChara(int8_t giant)
    {
        cEdChara def = Walker();
        def.m_cBlock = 1;
        def.m_cGiant = giant;
        return def;
    }
};

TEST_F(NpcTest, CreationTakesTheStagesEnemySizesByMotionMode)
{
    cNpcObj walker = Create(Walker());  // block size 20 x 28 standing on the cell bottom
    EXPECT_EQ(walker.m_nId, 3);
    EXPECT_EQ(walker.m_nCtrl, 1);
    EXPECT_EQ(walker.m_nSide, 1);
    EXPECT_EQ(walker.m_nImage, 1);
    EXPECT_EQ(walker.m_sCloneNo, 1);
    // Width 20 centred in a 32 dot cell leaves (32 - 20) / 2 = 6 on the left, and height 28
    // standing on the bottom leaves 32 - 28 = 4 above. These are the hot spot values.
    EXPECT_EQ(walker.m_nHitW, 20);
    EXPECT_EQ(walker.m_nHitH, 28);
    EXPECT_EQ(walker.m_nHotX, 6);
    EXPECT_EQ(walker.m_nHotY, 4);
    EXPECT_EQ(walker.m_nDrawW, 32);
    EXPECT_EQ(walker.m_bNoGravity, 0);
    EXPECT_EQ(walker.m_cBlockHit, 1);
    EXPECT_EQ(walker.m_Anime.Anime(), 1);
    // Character box: walking contact size 16 x 20 standing on the cell bottom.
    EXPECT_EQ(walker.m_BoxChara.offsetX, 2);
    // Box offsets count from the corner of the hit rectangle, not from the cell. Across, (32 - 16)
    // / 2 - 6 = 2; down, 32 - 20 - 4 = 8.
    EXPECT_EQ(walker.m_BoxChara.offsetY, 8);
    EXPECT_EQ(walker.m_BoxChara.w, 16);
    // Shot box: 22 x 26 centred on the cell.
    EXPECT_EQ(walker.m_BoxShot.offsetX, 16 - 11 - 6);
    // Half the cell less half the box less the hot spot gives -1 on both axes, so this box starts
    // one dot outside the hit rectangle.
    EXPECT_EQ(walker.m_BoxShot.offsetY, 16 - 13 - 4);
    EXPECT_EQ(walker.m_BoxShot.baseH, 26);
    EXPECT_EQ(walker.m_Item.m_nImage, 0);

    cNpcObj flyer = Create(Flyer());  // block size 24 x 24 centred
    EXPECT_EQ(flyer.m_nHotX, 4);
    EXPECT_EQ(flyer.m_nHotY, 4);
    EXPECT_EQ(flyer.m_bNoGravity, 1);
    EXPECT_EQ(flyer.m_cBlockHit, 0);
    EXPECT_EQ(flyer.m_Anime.Anime(), 0);
    EXPECT_EQ(flyer.m_BoxChara.offsetX, 16 - 4 - 9);  // flying contact 18 x 18, centred
    EXPECT_EQ(flyer.m_BoxChara.offsetY, 16 - 4 - 9);
    // The fixture raises this count from the fatal close hook, so 0 means that nothing asked for a
    // close while the characters were built.
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(NpcTest, CharacterBoxByHitRangeKind)
{
    struct Case {
        int8_t kind;
        int32_t w, h, offsetX, offsetY;
    };
    // Kind 0 takes the walking contact size and stands on the cell bottom, while 1 and 2 take the
    // shot size 22 x 26 and the size 10 x 12, both centred. Kind 3 is the whole cell, so its
    // offsets are just the hot spot negated.
    const Case cases[] = {
        {0, 16, 20, 2, 8},
        {1, 22, 26, 16 - 6 - 11, 16 - 4 - 13},
        {2, 10, 12, 16 - 6 - 5, 16 - 4 - 6},
        {3, 32, 32, -6, -4},
    };
    for (const Case& c : cases) {
        cEdChara def = Walker();
        def.m_cBodyHitRange = c.kind;
        cNpcObj chara = Create(def);
        EXPECT_EQ(chara.m_BoxChara.w, c.w) << int(c.kind);
        EXPECT_EQ(chara.m_BoxChara.h, c.h) << int(c.kind);
        EXPECT_EQ(chara.m_BoxChara.offsetX, c.offsetX) << int(c.kind);
        EXPECT_EQ(chara.m_BoxChara.offsetY, c.offsetY) << int(c.kind);
    }
}

TEST_F(NpcTest, BlockCharacterBoxesCoverItsWholeRectangleWhenEnlarged)
{
    // At normal size a block has an empty character box and can be met through its shot box; the
    // enlarged one below fills both.
    cNpcObj normal = Create(BlockChara(1));
    EXPECT_EQ(normal.m_nHitW, 32);
    EXPECT_EQ(normal.m_nHotX, 0);
    EXPECT_EQ(normal.m_BoxChara.w, 0);
    EXPECT_EQ(normal.m_BoxChara.h, 0);
    EXPECT_EQ(normal.m_BoxShot.w, 32);

    cNpcObj big = Create(BlockChara(2));
    EXPECT_EQ(big.m_nHitW, 64);
    EXPECT_EQ(big.m_nHitH, 64);
    for (const cHitBox* box : {&big.m_BoxChara, &big.m_BoxShot}) {
        EXPECT_EQ(box->offsetX, 0);
        EXPECT_EQ(box->offsetY, 0);
        EXPECT_EQ(box->w, 64);
        EXPECT_EQ(box->h, 64);
        EXPECT_EQ(box->rect.left, std::trunc(big.m_dX));
        // The right edge is inclusive: from 500.5 the box starts at 500 and ends at 563, which is
        // 64 dots.
        EXPECT_EQ(box->rect.right, std::trunc(big.m_dX) + 63);
    }
}

TEST_F(NpcTest, EnlargedWalkerScalesItsBoxesAndKeepsItsCentre)
{
    cEdChara def = Walker();
    def.m_cGiant = 2;
    cNpcObj chara = Create(def);
    chara.PlaceAtCell(5, 5);
    EXPECT_EQ(chara.m_nHitW, 40);
    // The hit width grows from 20 to 40, so the left edge moves back by half the growth: 486.5 -
    // 10 = 476.5.
    EXPECT_DOUBLE_EQ(chara.m_dX, 15 * 32 + 6 + 0.5 - 10);  // centred on the larger size
    // The result is 456. With the hit height doubled to 56 the feet are at 512, the bottom of
    // padded cell 15, just as at normal size.
    EXPECT_DOUBLE_EQ(chara.m_dY, 15 * 32 + 4 - 32 + 4);    // the drawing's bottom stays
    EXPECT_EQ(chara.m_BoxChara.w, 32);
    EXPECT_EQ(chara.m_BoxChara.offsetY, 16);
    // The base size stays as the stage gives it and the enlarged size is kept beside it, 22 and
    // 44.
    EXPECT_EQ(chara.m_BoxShot.baseW, 22);
    EXPECT_EQ(chara.m_BoxShot.w, 44);

    cEdChara zero = Walker();
    zero.m_cGiant = 0;  // read as 1
    cNpcObj normal = Create(zero);
    // The correction is written back into the character's own definition, so later readers see 1
    // and not 0.
    EXPECT_EQ(normal.m_Def.m_cGiant, 1);
    EXPECT_EQ(normal.m_nHitW, 20);
}

TEST_F(NpcTest, CarriedItemIsCopiedWhole)
{
    cItemObj item;
    item.m_nImage = 7;
    item.m_nId = 4;
    item.m_Def.m_wGraphic = 7;
    item.m_bCarried = 1;
    cNpcObj chara = Create(Walker(), &item);
    EXPECT_EQ(chara.m_Item.m_nImage, 7);
    EXPECT_EQ(chara.m_Item.m_Def.m_wGraphic, 7);
    EXPECT_EQ(chara.m_Item.m_bCarried, 1);
    // The pointer leads to the character's own member, not to the item passed in.
    EXPECT_EQ(chara.GetCarriedItem(), &chara.m_Item);
    // A copy has to answer with its own item; a pointer taken over from the source would lead into
    // the other character.
    cNpcObj copy(chara);
    EXPECT_EQ(copy.m_Item.m_nId, 4);
    EXPECT_EQ(copy.GetCarriedItem(), &copy.m_Item);
}

TEST_F(NpcTest, PlacingAtACellAddsTheBorderAndTheHotSpot)
{
    cNpcObj chara = Create(Walker());
    chara.PlaceAtCell(3, 4);
    // Column 3 is padded column 13, so x is 416 + 6 + 0.5 = 422.5; the half dot is part of the
    // placement.
    EXPECT_DOUBLE_EQ(chara.m_dX, 13 * 32 + 6 + 0.5);
    EXPECT_DOUBLE_EQ(chara.m_dY, 14 * 32 + 4);
    chara.SetCellPos(5, 6);
    EXPECT_DOUBLE_EQ(chara.m_dX, 15 * 32 + 6 + 0.5);
    EXPECT_DOUBLE_EQ(chara.m_dY, 16 * 32 + 4);
    // The cell row counts the border: stage row 6 is padded row 16.
    EXPECT_EQ(chara.m_nCellT, 16);
}

TEST_F(NpcTest, ActivationRangeKinds)
{
    // Range 1 ignores the vertical axis, 2 the horizontal one and 3 both. So kind 1 is active at y
    // 1000, below the view, but not at x 1200.5, right of it.
    struct Case {
        int8_t range;
        int32_t ignoreX, ignoreY;
        double x, y;
        int active;
    };
    // The view is x 320 .. 959, y 320 .. 799.
    const Case cases[] = {
        {0, 0, 0, 500.5, 500, 1}, {0, 0, 0, 1200.5, 500, 0}, {1, 0, 1, 500.5, 1000, 1},
        {1, 0, 1, 1200.5, 500, 0}, {2, 1, 0, 1200.5, 500, 1}, {3, 1, 1, 1500.5, 1100, 1},
    };
    for (const Case& c : cases) {
        cEdChara def = Walker();
        def.m_cActionRange = c.range;
        cNpcObj chara = Create(def);
        EXPECT_EQ(chara.m_bIgnoreX, c.ignoreX);
        EXPECT_EQ(chara.m_bIgnoreY, c.ignoreY);
        chara.m_dX = c.x;
        chara.m_dY = c.y;
        chara.ClampX();
        chara.ClampY();
        EXPECT_EQ(chara.UpdateActiveByRange(scene.m_GroupFlags), c.active) << int(c.range) << " " << c.x;
        EXPECT_EQ(chara.m_bInRange, c.active);
    }
}

TEST_F(NpcTest, GroupsActivateTheirMembers)
{
    cEdChara def = Walker();
    def.m_bHasGroup = 1;
    def.m_wGroup = 12;
    cNpcObj near = Create(def);
    cNpcObj far = Create(def);
    far.m_dX = 1500.5;
    far.ClampX();
    // A falling walker may go on running out of range, so this is cleared to leave the group as
    // the one thing that can activate it.
    far.m_bFalling = 0;
    EXPECT_EQ(far.UpdateActiveByRange(scene.m_GroupFlags), 0);
    EXPECT_EQ(far.UpdateActiveByGroup(scene.m_GroupFlags), 0);
    // This call raises the flag of group 12, after which the far member's group call succeeds.
    // Range checks therefore have to run before the group checks that depend on them.
    EXPECT_EQ(near.UpdateActiveByRange(scene.m_GroupFlags), 1);
    EXPECT_EQ(scene.m_GroupFlags[12], 1);
    EXPECT_EQ(far.UpdateActiveByGroup(scene.m_GroupFlags), 1);
    EXPECT_EQ(far.m_bStarted, 1);
}

TEST_F(NpcTest, AJumpingOrFallingWalkerKeepsRunningOutOfRange)
{
    cNpcObj chara = Create(Walker());
    chara.m_bFalling = 0;
    chara.m_dX = 1500.5;
    chara.ClampX();
    // The range result stays out of range from here on, so the answers below differ by the jumping
    // and falling flags alone.
    chara.UpdateActiveByRange(scene.m_GroupFlags);
    EXPECT_EQ(chara.UpdateActiveByGroup(scene.m_GroupFlags), 0);
    chara.m_bJumping = 1;
    EXPECT_EQ(chara.UpdateActiveByGroup(scene.m_GroupFlags), 1);
    chara.m_bJumping = 0;
    chara.m_bFalling = 1;  // started before: falls on
    EXPECT_EQ(chara.UpdateActiveByGroup(scene.m_GroupFlags), 1);

    cEdChara def = Flyer();
    cNpcObj flyer = Create(def);
    flyer.m_dX = 1500.5;
    flyer.ClampX();
    // The exception is for walkers: a flyer with the same jumping flag stops when out of range.
    flyer.m_bJumping = 1;
    flyer.m_bStarted = 1;
    flyer.UpdateActiveByRange(scene.m_GroupFlags);
    EXPECT_EQ(flyer.UpdateActiveByGroup(scene.m_GroupFlags), 0);
}

TEST_F(NpcTest, OnceActiveAlwaysActiveRule)
{
    cEdChara def = Walker();
    def.m_cActionJudge = 1;
    cNpcObj chara = Create(def);
    chara.m_bFalling = 0;
    chara.UpdateActiveByRange(scene.m_GroupFlags);
    EXPECT_EQ(chara.UpdateActiveByGroup(scene.m_GroupFlags), 1);
    // 500.5 less the hot spot 6 and the camera position 320 is 174.5, cut to 174.
    EXPECT_EQ(chara.m_nScrLeft, 174);  // the screen rectangle is updated
    chara.m_dX = 1500.5;
    chara.m_dY = 1200;
    chara.ClampX();
    chara.ClampY();
    EXPECT_EQ(chara.UpdateActiveByRange(scene.m_GroupFlags), 1);
    EXPECT_EQ(chara.UpdateActiveByGroup(scene.m_GroupFlags), 1);
}

TEST_F(NpcTest, MovesReportLeavingTheStage)
{
    SetHitLevel(1);
    cNpcObj chara = Create(Walker());
    chara.m_dDriveX = 5.0;
    chara.m_dBrake = 1.0;
    chara.m_bBrakeX = 1;
    chara.m_dVx = 0.0;
    EXPECT_EQ(chara.MoveX(), 0);
    EXPECT_DOUBLE_EQ(chara.m_dX, 504.5);  // braked to 4 first
    EXPECT_DOUBLE_EQ(chara.m_dDriveX, 4.0);

    // From 504.5 the impact alone gives 501.5: neither the velocity 10 nor the drive 4 is added,
    // and the drive is not braked in this step.
    chara.m_dImpactX = -3.0;  // impact replaces the displacement
    chara.m_dVx = 10.0;
    chara.MoveX();
    EXPECT_DOUBLE_EQ(chara.m_dX, 501.5);
    EXPECT_DOUBLE_EQ(chara.m_dDriveX, 4.0);

    chara.m_dImpactX = 0;
    chara.m_dDriveX = 0;
    // The padded stage is 40 * 32 + 640 = 1920 dots wide, so a hit width of 20 may go no further
    // right than 1900. The move would end at 1904 and is cut back.
    chara.m_dX = 1898.0;
    chara.m_dVx = 6.0;
    EXPECT_EQ(chara.MoveX(), 4);
    EXPECT_DOUBLE_EQ(chara.m_dX, 1900.0);
    // 301 is left of the stage start at 320 but still inside the border, which is enough for a
    // report.
    chara.m_dX = 300.0;
    chara.m_dVx = 1.0;
    EXPECT_EQ(chara.MoveX(), 2);

    // A walker whose bottom reaches the stage end falls out, though it stays inside.
    chara.m_dY = 1250.0;
    // The feet come to 1255 + 28 = 1283, past the stage end at (30 + 10) * 32 = 1280.
    chara.m_dVy = 5.0;
    EXPECT_EQ(chara.MoveY(), 7);
    EXPECT_DOUBLE_EQ(chara.m_dY, 1255.0);
    chara.m_dY = 400.0;
    chara.m_dVy = 1.0;
    EXPECT_EQ(chara.MoveY(), 0);

    cNpcObj flyer = Create(Flyer());
    flyer.m_dY = 2.0;
    flyer.m_dVy = -5.0;
    EXPECT_EQ(flyer.MoveY(), 8);
    // A flyer past the same stage end gets 5, not the walker's 7.
    flyer.m_dY = 1270.0;
    flyer.m_dVy = 5.0;
    EXPECT_EQ(flyer.MoveY(), 5);
    flyer.m_dY = 500.0;
    flyer.m_dVy = 0.0;
    flyer.m_dDriveY = -2.0;
    // Without the brake the whole drive of -2 is applied: 500 - 2 = 498.
    flyer.m_bBrakeY = 0;
    EXPECT_EQ(flyer.MoveY(), 0);
    EXPECT_DOUBLE_EQ(flyer.m_dY, 498.0);
}

TEST_F(NpcTest, UpdateFollowsTheAutoScrollAndStandsStill)
{
    cEdChara def = Flyer();
    def.m_bSyncAutoScroll = 1;
    cNpcObj flyer = Create(def);
    scene.m_ScrollX.m_dAutoSpeed = 1.5;
    scene.m_ScrollY.m_dAutoSpeed = -0.5;
    scene.m_ScrollY.m_bLimited = 1;
    // This speed has to be overwritten: a flyer's velocity is set anew by the update, not added
    // to.
    flyer.m_dVy = 9.0;
    flyer.m_nModeChangeWait = 2;
    EXPECT_EQ(flyer.Update(0), 0);
    EXPECT_EQ(flyer.m_dVx, 1.5);
    EXPECT_EQ(flyer.m_dVy, 0.0);  // that axis is limited
    EXPECT_EQ(flyer.m_nModeChangeWait, 1);
    EXPECT_EQ(flyer.m_bBrakeX, 1);
    EXPECT_EQ(flyer.m_Anime.Anime(), 2);  // standing while flying

    // With this setting the flyer no longer takes over the auto-scroll speed.
    SystemData.m_bCompatAutoScroll = 1;
    flyer.Update(0);
    EXPECT_EQ(flyer.m_dVx, 0.0);

    cNpcObj walker = Create(Walker());
    walker.m_dVy = 2.0;
    walker.m_dDriveX = 1.0;
    walker.Update(0);
    EXPECT_EQ(walker.m_dVy, 2.0);        // a walker keeps its fall
    EXPECT_EQ(walker.m_Anime.Anime(), 1); // moving: no standing animation
    walker.m_dDriveX = 0.0;
    walker.Update(0);
    EXPECT_EQ(walker.m_Anime.Anime(), 0);
    walker.m_nHp = 0;
    EXPECT_EQ(walker.Update(0), 1);
    // The scene must not be left pointing at a character after its update, also when that update
    // ends early on zero hit points.
    EXPECT_EQ(scene.m_pRunChara, nullptr);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(NpcTest, JumpIsRefusedInTheAir)
{
    cNpcObj chara = Create(Walker());
    cEdCommand command;
    cCommandRun run;
    run.m_lpCommand = &command;
    run.m_dSpeed = -7.0;
    chara.m_bFalling = 1;
    chara.Jump(run);
    EXPECT_EQ(chara.m_bJumping, 0);

    struct Case {
        int32_t falling, riseEnded, impact, airSteps;
        bool jumps;
    };
    // The first row has nothing against the jump; the others set one obstacle each, so a refusal
    // can be traced to it.
    const Case cases[] = {{0, 0, 0, 0, true}, {1, 0, 0, 0, false}, {0, 1, 0, 0, false},
                          {0, 0, 1, 0, false}, {0, 0, 0, 1, false}};
    for (const Case& c : cases) {
        // One character serves all the rows, so what a jump changes is reset first. Riding starts
        // at 1 because a jump must clear it and a refused one must keep it.
        chara.m_dVy = 0.0;
        chara.m_bJumping = chara.m_bInAir = 0;
        chara.m_bRiding = 1;
        chara.m_bFalling = c.falling;
        chara.m_bRiseEnded = c.riseEnded;
        chara.m_bImpact = c.impact;
        chara.m_nAirSteps = c.airSteps;
        chara.Jump(run);
        EXPECT_EQ(chara.m_dVy, c.jumps ? -7.0 : 0.0);
        EXPECT_EQ(chara.m_bJumping, c.jumps ? 1 : 0);
        EXPECT_EQ(chara.m_bInAir, c.jumps ? 1 : 0);
        EXPECT_EQ(chara.m_bRiding, c.jumps ? 0 : 1);
    }
    EXPECT_EQ(closeRequests, 0);
}

}  // namespace
