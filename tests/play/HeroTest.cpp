/*
 * Checks the hero object against a small running stage: its boxes and their display, movement and
 * camera, the jump command, Update, changes to its flows, the sight window and key conditions. A
 * test creates a RunningStage first, adjusts CurStage where needed and then calls MakeHero,
 * because Create takes its sizes from CurStage. After that it sets the hero's fields directly and
 * calls one method at a time, so the expected values can be worked out by hand from the stage and
 * the definition.
 */
#include "play/RunningStage.h"

#include "data/CommandKinds.h"
#include "play/FlowRun.h"
#include "play/HeroObj.h"
#include "play/ItemCommands.h"
#include "play/KeyCondNow.h"
#include "play/StageRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A walking hero facing right with 10 HP and no flows, so the flows in a test are the ones it adds
// itself.
cEdChara HeroDef()
{
    cEdChara def;
    def.m_wGraphic = 1;
    def.m_cControl = 0;
    def.m_nHp = 10;
    def.m_cFacingRight = 1;
    def.m_flows.clear();
    return def;
}

// Walking block range 16 x 24 and character box 12 x 20, both on the cell bottom;
// shot box 10 x 8 and item box 20 x 20.
void SetWalkingRanges()
{
    // Ranges are given as width and height in dots; position 1 puts the box on the bottom of the
    // cell instead of in its middle.
    CurStage.m_HeroWalkBlock = {16, 24};
    CurStage.m_nHeroWalkBlockPos = 1;
    CurStage.m_HeroWalkChara = {12, 20};
    CurStage.m_nHeroWalkCharaPos = 1;
    CurStage.m_HeroShot = {10, 8};
    CurStage.m_HeroItem = {20, 20};
}

// The hero as element 0 of the hero list, created at (x, y).
cHeroObj& MakeHero(const cEdChara& def, double x = 1000, double y = 600)
{
    Player.resize(1);
    cHeroObj& hero = Player[0];
    hero.Create(1, def, x, y);
    return hero;
}

TEST(Hero, CreationTakesTheStageRangesAndSortsTheHitDisplay)
{
    RunningStage stage;
    SetWalkingRanges();
    CurStage.m_nHeroBlockShow = 2;
    CurStage.m_nHeroItemColor = 3;
    cEdChara def = HeroDef();
    def.m_cFacingRight = 0;
    def.m_cGiant = 0;  // read as 1
    def.m_flows.push_back(cEdFlow());
    cHeroObj& hero = MakeHero(def);

    EXPECT_EQ(hero.m_nHitW, 16);
    EXPECT_EQ(hero.m_nHitH, 24);
    // The 16 x 24 rectangle is centred across the 32-dot cell, which leaves (32 - 16) / 2 = 8 dots
    // on its left, and it stands on the bottom, which leaves 32 - 24 = 8 above it.
    EXPECT_EQ(hero.m_nHotX, 8);
    EXPECT_EQ(hero.m_nHotY, 8);  // standing on the cell bottom
    EXPECT_EQ(hero.m_nDrawW, 32);
    EXPECT_EQ(hero.m_nDir, 0);
    EXPECT_EQ(hero.m_Def.m_cGiant, 1);
    EXPECT_EQ(hero.m_bJumpReady, 1);
    EXPECT_DOUBLE_EQ(hero.m_dFloorRate, 4.0);
    EXPECT_EQ(hero.m_Flows.size(), 1u);
    // Character box: bottom aligned 12 x 20; shot and item boxes centred on the cell.
    EXPECT_EQ(hero.m_BoxChara.offsetX, 16 - 8 - 6);
    // Offsets count from the corner of the hit rectangle, not of the cell, hence the subtracted 8.
    // The character box starts 32 - 8 - 20 = 4 dots below that corner.
    EXPECT_EQ(hero.m_BoxChara.offsetY, 32 - 8 - 20);
    EXPECT_EQ(hero.m_BoxShot.offsetX, 16 - 5 - 8);
    EXPECT_EQ(hero.m_BoxShot.offsetY, 16 - 4 - 8);
    EXPECT_EQ(hero.m_BoxItem.w, 20);

    // Largest area first: item 400, hit rectangle 384, character box 240, shot box 80.
    ASSERT_EQ(hero.m_HitDisplay.size(), 4u);
    // Range numbers: 0 is the hit rectangle, 1 the character box, 2 the item box and 3 the shot
    // box. Drawing the largest first keeps the smaller ones visible on top.
    const int32_t order[] = {2, 0, 1, 3};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(hero.m_HitDisplay[i].range, order[i]) << i;
    // A colour number selects a group of four palette entries starting at 208, so item colour 3
    // begins at 208 + 3 * 4 = 220.
    EXPECT_EQ(hero.m_HitDisplay[0].color, 208 + 12);
    EXPECT_EQ(hero.m_HitDisplay[1].mode, 2);
}

TEST(Hero, FlyingGiantHeroIsScaledOnce)
{
    RunningStage stage;
    CurStage.m_HeroFlyBlock = {16, 16};
    CurStage.m_nHeroFlyBlockPos = 0;
    CurStage.m_HeroFlyChara = {12, 12};
    CurStage.m_HeroShot = {10, 8};
    CurStage.m_HeroItem = {16, 16};
    cEdChara def = HeroDef();
    def.m_cFlight = 1;
    def.m_cGiant = 2;
    cHeroObj& hero = MakeHero(def);

    EXPECT_EQ(hero.m_bNoGravity, 1);
    // Size 2 doubles each range exactly once: block 16 to 32, character 12 to 24, shot 10 x 8 to
    // 20 x 16, item 16 to 32. Scaling a box a second time would give four times the stage value.
    EXPECT_EQ(hero.m_nHitW, 32);
    EXPECT_EQ(hero.m_nDrawW, 64);
    EXPECT_EQ(hero.m_BoxChara.w, 24);
    EXPECT_EQ(hero.m_BoxShot.w, 20);
    EXPECT_EQ(hero.m_BoxShot.h, 16);
    EXPECT_EQ(hero.m_BoxItem.w, 32);

    // Landing from flight stops every speed and waits two steps.
    hero.m_dVx = hero.m_dDriveX = 3;
    hero.SetMotionMode(0, 1);
    EXPECT_EQ(hero.m_nModeChangeWait, 2);
    EXPECT_EQ(hero.m_dVx, 0.0);
    EXPECT_EQ(hero.m_dDriveX, 0.0);
    // The walking range is taken from CurStage when the mode changes, and the giant factor is
    // applied to it again.
    EXPECT_EQ(hero.m_nHitH, 2 * CurStage.m_HeroWalkBlock.height);
}

TEST(Hero, CameraFollowsUnlessTheAxisAutoScrolls)
{
    RunningStage stage(80, 60);
    cHeroObj& hero = MakeHero(HeroDef());
    cScrollAxis& axis = stage.scene.m_ScrollX;

    struct Case {
        std::string name;
        double x;
        int32_t autoScroll;
        double scrollBefore, scrollAfter;
    };
    // The camera puts the middle of the hero at the middle of the 640-dot screen: position = x +
    // width / 2 - 320, which is x - half.
    const int32_t half = 320 - hero.m_nHitW / 2;
    const std::vector<Case> cases = {
        {"centred on the hero", 1500, 0, 0, 1500.0 - half},
        {"held at the lower limit", 400, 0, 0, static_cast<double>(axis.m_nLower)},
        {"held at the upper limit", 2800, 0, 0, axis.m_nUpper - 640.0},
        {"auto-scroll keeps its position", 1500, 1, 777, 777},
    };
    for (const Case& c : cases) {
        axis.m_bAutoScroll = c.autoScroll;
        // The position is set before each case because the cases share one axis; 777 shows that an
        // auto-scrolling axis is left alone instead of being moved to the hero.
        axis.m_dPos = c.scrollBefore;
        hero.m_dX = c.x;
        // ClampX also moves the camera. The scroll position marks the left edge of the screen, so
        // it is held at 640 dots before the upper limit.
        hero.ClampX();
        EXPECT_EQ(axis.m_dPos, c.scrollAfter) << c.name;
    }
}

TEST(Hero, HorizontalMoveNeverLeavesAndFloorSpeedChanges)
{
    RunningStage stage;
    cHeroObj& hero = MakeHero(HeroDef());
    const cScrollAxis& axis = stage.scene.m_ScrollX;

    // Walking at the stage edge: stopped there, result 0.
    hero.m_dX = axis.m_nStageStart + 1.0;
    // One dot from the edge, a speed of -5 would end 4 dots outside the stage.
    hero.m_dVx = -5.0;
    EXPECT_EQ(hero.MoveX(), 0);
    EXPECT_EQ(hero.m_dX, axis.m_nStageStart);

    struct Case {
        double factor, drive, expected;
    };
    // r = 4 / N / N / 60 at N = 1.
    const double r = 4.0 / 60.0;
    // The speed changes by (factor - 1) * r away from zero: factor 0.5 takes 0.5 * r off 2, and
    // factor 2 turns -2 into -2 - r. With factor 0 the change of r, about 0.067, is larger than
    // the speed 0.01, so the result stops at 0 instead of changing sign.
    const Case cases[] = {{1.0, 2.0, 2.0}, {0.5, 2.0, 2.0 - 0.5 * r}, {2.0, -2.0, -2.0 - r}, {0.0, 0.01, 0.0}};
    for (const Case& c : cases) {
        // The inputs are set again for each case, because MoveX changes the position and speeds of
        // the shared hero.
        hero.m_dX = 1000;
        hero.m_dVx = 0;
        hero.m_dImpactX = 0;
        hero.m_dDriveX = c.drive;
        hero.m_bBrakeX = 0;
        hero.m_bFloorEffect = 1;
        hero.m_nFloorKind = 3;
        hero.m_dFloorValue = c.factor;
        hero.MoveX();
        EXPECT_DOUBLE_EQ(hero.m_dDriveX, c.expected) << c.factor;
        EXPECT_DOUBLE_EQ(hero.m_dVx, c.expected) << c.factor;
    }

    // An impact replaces the drive speed.
    hero.m_dImpactX = -3;
    hero.m_dDriveX = 2;
    hero.m_dVx = 0;
    hero.MoveX();
    EXPECT_EQ(hero.m_dVx, -3.0);
    // The drive speed is kept and not overwritten, so it is still there once the impact is over.
    EXPECT_EQ(hero.m_dDriveX, 2.0);
}

TEST(Hero, WalkingHeroFallingOutReportsSeven)
{
    RunningStage stage;
    cHeroObj& hero = MakeHero(HeroDef());
    // The bottom of the hero is already 2 dots below the end of the stage and still moving down.
    hero.m_dY = stage.scene.m_ScrollY.m_nStageEnd - hero.m_nHitH + 2.0;
    hero.m_dVy = 3.0;
    EXPECT_EQ(hero.MoveY(), 7);
    hero.m_dY = 600;
    hero.m_dVy = 1.0;
    EXPECT_EQ(hero.MoveY(), 0);
}

TEST(Hero, ScreenRectangleTruncatesByAxisKind)
{
    RunningStage stage;
    cHeroObj& hero = MakeHero(HeroDef());
    stage.scene.m_ScrollX.m_dPos = 50.6;
    stage.scene.m_ScrollY.m_dPos = 50.6;
    hero.m_dX = 100.2;
    hero.m_dY = 100.2;
    stage.scene.m_ScrollY.m_bAutoScroll = 1;
    hero.UpdateScreenRect();
    // This axis subtracts first and truncates once: 100.2 - 50.6 = 49.6 becomes 49.
    EXPECT_EQ(hero.m_nScrLeft, static_cast<int32_t>(100.2 - 50.6 - hero.m_nHotX));
    // The auto-scrolling axis truncates both values before subtracting, so the same numbers give
    // 100 - 50 = 50, one dot more.
    EXPECT_EQ(hero.m_nScrTop, 100 - 50 - hero.m_nHotY);
    // The right edge is inclusive: a cell 32 dots wide ends at left + 31.
    EXPECT_EQ(hero.m_nScrRight, hero.m_nScrLeft + 31);
}

// A jump command run of kind `p0` with a hold limit of `limit` steps and speed -8.
struct JumpSetup {
    cEdCommand command;
    cCommandRun run;

    JumpSetup(int32_t p0, int32_t limit)
    {
        command.m_cKind = CMD_JUMP;
        // Parameter 0 is the kind; the other four hold the speed and height table that kind 2
        // reads.
        command.m_params.assign(5, 0);
        command.m_params[0] = p0;
        // The run points at the command beside it, so a copied JumpSetup would still refer to the
        // command of its source.
        run.m_lpCommand = &command;
        run.m_nRunSteps = limit;
        run.m_dSpeed = -8.0;
        run.m_nLeft = limit;
    }
};

TEST(Hero, ShortPressCutsTheRise)
{
    RunningStage stage;
    cHeroObj& hero = MakeHero(HeroDef());
    hero.m_bFalling = 0;
    JumpSetup jump(0, 6);
    // The first call takes the speed from the run, marks both hero and run as started and counts
    // the first held step.
    hero.Jump(jump.run);
    EXPECT_EQ(hero.m_dVy, -8.0);
    EXPECT_EQ(hero.m_bJumping, 1);
    EXPECT_EQ(jump.run.m_bInit, 1);

    // Only one check per step.
    hero.Jump(jump.run);
    EXPECT_EQ(hero.m_nJumpHold, 1);

    // Next step the key is up (a keyed jump with no key held).
    hero.m_bJumpChecked = 0;
    jump.command.m_params[0] = 1;
    hero.Jump(jump.run);
    // Letting go while rising keeps 0.3 of the speed, -8 to -2.4, and the hold count goes back to
    // 0.
    EXPECT_DOUBLE_EQ(hero.m_dVy, -8.0 * 0.3);
    EXPECT_EQ(hero.m_bInAir, 1);
    EXPECT_EQ(hero.m_nJumpHold, 0);
    EXPECT_EQ(hero.m_bJumpReady, 1);
}

TEST(Hero, FullHoldReachesTheTopOnItsOwn)
{
    RunningStage stage;
    cHeroObj& hero = MakeHero(HeroDef());
    hero.m_bFalling = 0;
    JumpSetup jump(0, 3);
    // Kind 0 needs no key, so each step counts as held until the limit of 3 ends the rise.
    for (int step = 0; step < 3; ++step) {
        hero.m_bJumpChecked = 0;
        hero.Jump(jump.run);
    }
    EXPECT_EQ(hero.m_nJumpHold, 3);
    EXPECT_EQ(hero.m_bInAir, 1);
    // Unlike after a short press, the hero is not ready for another jump yet.
    EXPECT_EQ(hero.m_bJumpReady, 0);
    // A flying hero never jumps.
    hero.m_Def.m_cFlight = 1;
    hero.m_bJumpChecked = 0;
    hero.Jump(jump.run);
    // The mark is still 0, which shows that Jump returned before doing its check.
    EXPECT_EQ(hero.m_bJumpChecked, 0);
}

TEST(Hero, RidingHeroJumpsOnTheLastSubStep)
{
    // Three sub-steps a frame; the number of the current one is set by hand in the loop.
    RunningStage stage(40, 30, 3);
    cHeroObj& hero = MakeHero(HeroDef());
    hero.m_bFalling = 0;
    hero.m_bRiding = 1;
    hero.m_dVy = 1.0;  // riders are not rising, so the standing check does not reset
    JumpSetup jump(0, 20);
    for (int32_t sub = 1; sub <= 3; ++sub) {
        stage.scene.m_nSubStep = sub;
        hero.m_bJumpChecked = 0;
        hero.Jump(jump.run);
        // Before the last sub-step the hero stays on its support and the run is not started.
        if (sub < 3) {
            EXPECT_EQ(hero.m_bRiding, 1) << sub;
            EXPECT_EQ(jump.run.m_bInit, 0) << sub;
        }
    }
    // The factor is 1.02 as a float widened to double, so a jump off a support starts slightly
    // faster than the -8 of the run.
    EXPECT_DOUBLE_EQ(hero.m_dVy, -8.0 * 1.0199999809265137);
    EXPECT_EQ(hero.m_bRiding, 0);
    EXPECT_EQ(jump.run.m_bInit, 1);
}

TEST(Hero, JumpHeightByRunningSpeedTable)
{
    struct Case {
        double drive;
        int32_t height;  // half blocks
    };
    // Thresholds: lo = 40 / 10 = 4, hi = 10 / 10 = 1; heights 6 (fast) and 2 (slow).
    const Case cases[] = {{5.0, 6}, {4.0, 6}, {1.0, 2}, {0.5, 2}, {2.0, 4}, {3.0, 5}};
    for (const Case& c : cases) {
        RunningStage stage;
        CurStage.m_dGravity = 0.4;
        CurStage.SetHitLevel(1);
        cHeroObj& hero = MakeHero(HeroDef());
        JumpSetup jump(2, 6);
        // Thresholds are stored in tenths of a speed unit, heights in half blocks of 16 dots.
        jump.command.m_params[1] = 40;
        jump.command.m_params[2] = 6;
        jump.command.m_params[3] = 10;
        jump.command.m_params[4] = 2;
        // The drive speed is negative to show that its size counts and not its direction.
        hero.m_dDriveX = -c.drive;
        hero.Jump(jump.run);
        // The expectation uses the same JumpSpeedForDots, so this checks the chosen height and not
        // the speed formula.
        EXPECT_DOUBLE_EQ(jump.run.m_dSpeed, JumpSpeedForDots(hero, c.height * 16.0)) << c.drive;
    }
}

TEST(Hero, StandingWithoutKeyConditionsResetsTheJump)
{
    RunningStage stage;
    cHeroObj& hero = MakeHero(HeroDef());
    // Kind 1 needs a key and none is held, so the jump is reset instead of continued.
    JumpSetup jump(1, 6);
    hero.m_bRiding = 1;  // supported
    hero.m_dVy = 0;
    hero.m_nJumpHold = 4;
    hero.m_bImpact = 1;
    jump.run.m_bInit = 1;
    hero.Jump(jump.run);
    EXPECT_EQ(hero.m_nJumpHold, 0);
    EXPECT_EQ(hero.m_bImpact, 0);
    EXPECT_EQ(jump.run.m_bInit, 0);
    EXPECT_EQ(jump.run.m_nLeft, 6);
    // The reset still counts as this step's check.
    EXPECT_EQ(hero.m_bJumpChecked, 1);
}

TEST(Hero, UpdateFollowsTheAutoScrollTable)
{
    struct Case {
        std::string name;
        int32_t compat, follow, flight;
        double vx, vy;
    };
    // In the two compatibility rows the follow flag is the opposite of what the horizontal result
    // would suggest, which shows that it is ignored there. In the other rows it alone decides
    // whether vx is the scroll speed 2 or 0. In both modes the flight flag decides vy: a walking
    // hero keeps its own, a flying one gets 0.
    const std::vector<Case> cases = {
        {"compatibility, flying", 1, 0, 1, 2.0, 0.0},
        {"compatibility, walking", 1, 1, 0, 0.0, 9.0},
        {"following, flying", 0, 1, 1, 2.0, 0.0},
        {"following, walking", 0, 1, 0, 2.0, 9.0},
        {"not following, flying", 0, 0, 1, 0.0, 0.0},
        {"not following, walking", 0, 0, 0, 0.0, 9.0},
    };
    for (const Case& c : cases) {
        RunningStage stage;
        RunningStage::SetAutoScroll(stage.scene.m_ScrollX, 2.0);
        RunningStage::SetAutoScroll(stage.scene.m_ScrollY, 0.5);
        stage.scene.m_ScrollY.m_bLimited = 1;
        SystemData.m_bCompatAutoScroll = c.compat;
        cEdChara def = HeroDef();
        def.m_cFlight = static_cast<int8_t>(c.flight);
        cHeroObj& hero = MakeHero(def);
        hero.m_bFollowScroll = c.follow;
        // 9 differs from both scroll speeds, so an unchanged value can be told from one that
        // Update has set.
        hero.m_dVx = 9.0;
        hero.m_dVy = 9.0;
        EXPECT_EQ(hero.Update(0), 0) << c.name;
        EXPECT_EQ(hero.m_dVx, c.vx) << c.name;
        EXPECT_EQ(hero.m_dVy, c.vy) << c.name;
    }
}

TEST(Hero, UpdateResetsTheStepAndEndsJumpsThatDidNotRun)
{
    RunningStage stage;
    cHeroObj& hero = MakeHero(HeroDef());
    // These flags last for one step: Update clears them, so whatever needs them has to set them
    // again in the next step.
    hero.m_bHoldGravity = hero.m_bHidden = hero.m_bNoDirKeys = hero.m_bNoButtons = 1;
    hero.m_bBrakeX = 0;
    hero.m_nModeChangeWait = 2;
    // A hold count without a jump command running in this step means the jump was abandoned;
    // Update drops the count and makes the hero ready again.
    hero.m_nJumpHold = 3;
    hero.m_bJumpReady = 0;
    hero.m_bRiseEnded = 1;
    hero.m_Anime.SetAnime(1, 1);
    EXPECT_EQ(hero.Update(0), 0);
    EXPECT_EQ(hero.m_bHoldGravity, 0);
    EXPECT_EQ(hero.m_bHidden, 0);
    EXPECT_EQ(hero.m_bNoDirKeys, 0);
    EXPECT_EQ(hero.m_bNoButtons, 0);
    EXPECT_EQ(hero.m_bBrakeX, 1);
    // The wait is counted down by one per update, not cleared.
    EXPECT_EQ(hero.m_nModeChangeWait, 1);
    EXPECT_EQ(hero.m_nJumpHold, 0);
    EXPECT_EQ(hero.m_bJumpReady, 1);
    EXPECT_EQ(hero.m_bRiseEnded, 0);
    EXPECT_EQ(hero.m_Anime.Anime(), 0);  // standing
    EXPECT_EQ(stage.scene.m_pRunChara, nullptr);

    // A hero without HP reports its death.
    hero.m_nHp = 0;
    // The result 1 is the same one an NPC gives when it dies.
    EXPECT_EQ(hero.Update(0), 1);
}

TEST(Hero, FlowChangesOfTheHerosOwnFlowsWaitForTheEndOfItsUpdate)
{
    RunningStage stage;
    cHeroObj& hero = MakeHero(HeroDef());
    cEdCommand change;
    change.m_cTable = 1;
    change.m_cKind = FCMD_FLOW_CHANGE;
    // Parameter 0 is the operation, 0 add, 1 replace and 2 delete; parameter 1 is the flow id it
    // applies to.
    change.m_params.assign(2, 0);  // add
    change.m_flows.push_back(cEdFlow());
    change.m_flows.push_back(cEdFlow());

    // While the hero's own flows run the change is kept.
    stage.scene.m_pRunChara = &hero;
    EXPECT_EQ(RunItemCommand(hero, change), 0);
    EXPECT_TRUE(hero.m_Flows.empty());
    ASSERT_EQ(hero.m_DeferredFlowChanges.size(), 1u);
    hero.Update(0);
    // Runs and definition must grow together, because each run points at its flow in the
    // definition.
    EXPECT_EQ(hero.m_Flows.size(), 2u);
    EXPECT_EQ(hero.m_Def.m_flows.size(), 2u);
    EXPECT_TRUE(hero.m_DeferredFlowChanges.empty());

    // Otherwise it applies at once: replacing an id nobody has appends.
    stage.scene.m_pRunChara = nullptr;
    change.m_params[0] = 1;
    change.m_params[1] = 5;
    RunItemCommand(hero, change);
    // The two flows carried by the command are added to the two already there.
    EXPECT_EQ(hero.m_Flows.size(), 4u);
    // Deleting id 0 removes every flow.
    change.m_params[0] = 2;
    change.m_params[1] = 0;
    RunItemCommand(hero, change);
    EXPECT_TRUE(hero.m_Flows.empty());
    EXPECT_TRUE(hero.m_Def.m_flows.empty());
}

TEST(Hero, ItemContactsAreRememberedUntilForgotten)
{
    RunningStage stage;
    cHeroObj& hero = MakeHero(HeroDef());
    cItemObj a, b;
    EXPECT_TRUE(hero.IsNewItemContact(&a));
    // Contacts are kept as addresses, and the same item may be in the list twice.
    hero.m_Touching.push_back(&a);
    hero.m_Touching.push_back(&b);
    hero.m_Touching.push_back(&a);
    EXPECT_FALSE(hero.IsNewItemContact(&a));
    // Both entries of the item have to go; if one were left, the next contact would not count as
    // new.
    hero.ForgetItemContact(&a);
    EXPECT_TRUE(hero.IsNewItemContact(&a));
    EXPECT_FALSE(hero.IsNewItemContact(&b));
}

TEST(Hero, HitDisplayPositionsColoursAndCounter)
{
    RunningStage stage;
    SetWalkingRanges();
    CurStage.m_nHeroBlockShow = 1;
    CurStage.m_nHeroBlockColor = 1;
    CurStage.m_nHeroShotShow = 2;
    cHeroObj& hero = MakeHero(HeroDef());
    hero.m_nScrLeft = 100;
    hero.m_nScrTop = 200;

    struct Drawn {
        int32_t mode, x, y, w, h, colour;
    };
    std::vector<Drawn> drawn;
    const auto record = [&drawn](int32_t mode, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
        drawn.push_back(Drawn{mode, x, y, w, h, colour});
    };
    // Nine frames bring the counter from 0 to 8 for the last drawing; the list is emptied each
    // time, so just that frame is compared.
    for (int frame = 0; frame < 9; ++frame) {
        drawn.clear();
        hero.StepHitDisplay(0, record);
    }
    // Largest first: the hit rectangle (filled), then the shot box (frame); the others are off.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].mode, 1);
    // Screen position plus the free space in the cell: 100 + 8 = 108. The other boxes add their
    // offset to this corner.
    EXPECT_EQ(drawn[0].x, 108);
    EXPECT_EQ(drawn[0].y, 208);
    EXPECT_EQ(drawn[0].w, 16);
    // The colour moves on by one every 8 frames through the four entries of its group, so counter
    // 8 gives 212 + 8 / 8.
    EXPECT_EQ(drawn[0].colour, 212 + 1);  // ninth frame: counter 8
    EXPECT_EQ(drawn[1].mode, 2);
    EXPECT_EQ(drawn[1].x, 108 + hero.m_BoxShot.offsetX);
    EXPECT_EQ(drawn[1].y, 208 + hero.m_BoxShot.offsetY);
    EXPECT_EQ(drawn[1].colour, 208 + 1);

    // A cycling palette keeps the colour; the counter wraps after 32 frames.
    for (int frame = 9; frame < 32; ++frame)
        hero.StepHitDisplay(1, record);
    // At counter 31 the shot box would otherwise have reached 208 + 3; with argument 1 it stays on
    // the first entry of its group.
    EXPECT_EQ(drawn.back().colour, 208);
    EXPECT_EQ(hero.m_HitDisplay[0].frame, 0);
}

TEST(Hero, SightWindowFollowsTheHeroAndLooksAhead)
{
    RunningStage stage;
    cEdChara def = HeroDef();
    def.m_cSight = 0;
    def.m_cSightRange = 4;  // 64 dots
    cHeroObj& hero = MakeHero(def);
    hero.m_nScrLeft = 300;
    hero.m_nScrTop = 200;
    int32_t x = -1, y = -1;
    // Sight kind 0 means no darkness, so there is no window to place.
    EXPECT_FALSE(hero.SightWindow(1280, 960, x, y));

    struct Case {
        int8_t kind;
        int32_t dir;
        int32_t x;
    };
    // The mask is twice the screen in each direction, and the window is placed so that the mask's
    // middle falls on the hero's: 640 - (300 + 16) = 324. Looking right subtracts 64 - 16 = 48,
    // giving 276, which moves the lit middle ahead of the hero; looking left adds 48, giving 372.
    const Case cases[] = {{1, 1, 640 - 16 - 300}, {2, 1, 640 - 16 - 300 + 16 - 64}, {4, 0, 640 - 16 - 300 - 16 + 64}};
    for (const Case& c : cases) {
        hero.m_Def.m_cSight = c.kind;
        hero.m_nDir = c.dir;
        ASSERT_TRUE(hero.SightWindow(1280, 960, x, y));
        EXPECT_EQ(x, c.x) << int(c.kind);
        EXPECT_EQ(y, 480 - 16 - 200) << int(c.kind);
    }
    // Far to the left the window stops at the mask's edge.
    hero.m_nScrLeft = 700;
    hero.m_nScrTop = -400;
    hero.SightWindow(1280, 960, x, y);
    // 640 - 16 - 700 = -76 is raised to 0.
    EXPECT_EQ(x, 0);
    // 480 - 16 + 400 = 864 is lowered to 960 - 480 = 480, the last position at which a full screen
    // still fits in the mask.
    EXPECT_EQ(y, 480);
}

TEST(Hero, PresentKeyConditionTable)
{
    struct Case {
        std::string name;
        std::vector<uint8_t> states;  // entries 0.. with 0 untested, 1 pressed, 2 released
        int8_t judge;
        std::vector<int32_t> down;
        bool holds;
    };
    // Judge 0 wants every tested entry to match, 1 at least one and 2 exactly one. Untested
    // entries do not count, so an empty condition holds for 0 and fails for 1.
    const std::vector<Case> cases = {
        {"nothing tested, all", {}, 0, {}, true},
        {"nothing tested, one or more", {}, 1, {}, false},
        {"pressed key down", {0, 0, 1}, 0, {2}, true},
        {"pressed key up", {0, 0, 1}, 0, {}, false},
        {"released key up", {0, 0, 2}, 0, {}, true},
        {"all: one of two misses", {0, 1, 1}, 0, {1}, false},
        {"one or more: one of two", {0, 1, 1}, 1, {1}, true},
        {"exactly one: both pressed fails", {0, 1, 1}, 2, {1, 2}, false},
        {"exactly one: one pressed", {0, 1, 1}, 2, {2}, true},
        {"action key Z with a direction", {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, {2, 11}, true},
    };
    for (const Case& c : cases) {
        cEdKeyCond condition;
        // The case lists are shorter than the 19 entries of a condition; the rest stay 0,
        // untested.
        condition.m_keyStates.assign(19, 0);
        for (size_t i = 0; i < c.states.size(); ++i)
            condition.m_keyStates[i] = c.states[i];
        condition.m_cJudge = c.judge;
        // Stands in for the input devices: an entry is down when the case lists it.
        const auto pressed = [&c](int32_t entry) {
            return std::find(c.down.begin(), c.down.end(), entry) != c.down.end();
        };
        EXPECT_EQ(KeyCondHoldsOn(condition, pressed), c.holds) << c.name;
    }
}

TEST(Hero, CopiesPointIntoTheirOwnDefinition)
{
    RunningStage stage;
    cEdChara def = HeroDef();
    cEdFlow flow;
    cEdCommand wait;
    wait.m_cKind = CMD_WAIT;
    flow.m_commands.push_back(wait);
    def.m_flows.push_back(flow);
    cHeroObj& hero = MakeHero(def);
    hero.m_DeferredFlowChanges.push_back(wait);
    hero.m_nJumpHold = 3;
    hero.m_dFloorValue = 0.5;
    cItemObj touched;
    hero.m_Touching.push_back(&touched);

    const cHeroObj copy(hero);
    ASSERT_EQ(copy.m_Flows.size(), 1u);
    // A plain member copy would leave these pointers in the definition of the source, where they
    // would dangle once that hero is gone. Flows and their commands both have to be pointed at the
    // copy.
    EXPECT_EQ(copy.m_Flows[0].m_lpFlow, &copy.m_Def.m_flows[0]);
    EXPECT_EQ(copy.m_Flows[0].m_vCommands[0].m_lpCommand, &copy.m_Def.m_flows[0].m_commands[0]);
    EXPECT_EQ(copy.m_DeferredFlowChanges.size(), 1u);
    EXPECT_EQ(copy.m_nJumpHold, 3);
    EXPECT_EQ(copy.m_dFloorValue, 0.5);
    EXPECT_EQ(copy.m_HitDisplay.size(), 4u);
    // The item addresses are copied as they are, so the copy does not treat a known item as a new
    // contact.
    EXPECT_FALSE(copy.IsNewItemContact(&touched));
}

}  // namespace
