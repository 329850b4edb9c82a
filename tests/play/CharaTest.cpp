/*
 * Puts characters into a known state by setting fields directly, calls one or two methods and
 * compares the fields they leave. Most tests start from Walking, which gives a 20 x 28 hit
 * rectangle with its edges and cells already worked out. Expected speeds depend on the hit level N
 * and on gravity, which live in shared state, so tests with such numbers call SetHitLevel before
 * the method under test. Positions count in dots, cells are 32 dots wide, and negative vertical
 * speeds go up.
 */
#include "PlayFixture.h"
#include "play/NpcObj.h"
#include "play/StageRun.h"

#include <cmath>

namespace {

class CharaTest : public PlayFixture {
protected:
    // A walking character of hit size 20 x 28 created at (500.5, 500).
    cNpcObj Walking(const cEdChara& def = Walker())
    {
        // The position is written again after Create so that every test starts from exactly
        // (500.5, 500). The clamps then bring edges and cells into line: right 500.5 + 20 - 1 =
        // 519.5, bottom 500 + 28 - 1 = 527. A test that moves the character by hand needs them
        // again before it uses edges or cells.
        cNpcObj chara;
        chara.Create(1, def, nullptr, 500.5, 500.0, 0);
        chara.m_dX = 500.5;
        chara.m_dY = 500.0;
        chara.ClampX();
        chara.ClampY();
        return chara;
    }
};

TEST_F(CharaTest, InitTargetsTheHeroAndIsListedThereOnce)
{
    cEdChara def = Walker();
    def.m_cSightRange = 3;
    def.m_wStopEase = 50;
    // The level has to be set before Init, which works the brake out from it.
    SetHitLevel(2);
    cNpcObj chara;
    chara.Init(&def, 10.0, 20.0, 2);
    // The second Init repeats the first to show that the hero's list of pursuers does not gain a
    // duplicate entry.
    chara.Init(&def, 10.0, 20.0, 2);
    cHeroObj& hero = Player[0];
    EXPECT_EQ(chara.m_pTarget, &hero);
    ASSERT_EQ(hero.m_vTargetedBy.size(), 1u);
    EXPECT_EQ(hero.m_vTargetedBy[0], &chara);
    EXPECT_EQ(chara.m_nHp, 100);
    EXPECT_EQ(chara.m_nSp, 20);
    EXPECT_EQ(chara.m_dStartX, 10.0);
    EXPECT_EQ(chara.m_sCloneNo, 2);
    EXPECT_EQ(chara.m_nLastWallSide, -1);
    EXPECT_EQ(chara.m_bFalling, 1);
    EXPECT_EQ(chara.m_vVar.size(), 9u);
    EXPECT_EQ(chara.m_GroupRunning.size(), 27u);
    // The range is stored in half blocks of 16 dots: 3 * 16 = 48.
    EXPECT_EQ(chara.m_nSightR, 48);
    EXPECT_DOUBLE_EQ(chara.m_dBrake, 0.125);  // 50 % / (2 * 2)
    EXPECT_EQ(chara.m_Anime.GetFrame(), 0);   // animation set 0, part 0
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(CharaTest, HitBoxOffsetsCentreOnTheSpriteCellOrStandOnIt)
{
    struct Case {
        int32_t bottom, w, h, hotX, hotY, offsetX, offsetY;
    };
    // Across, the offset is 16 - hotX - w / 2 in integer division, so width 21 counts as 10. Down,
    // a standing box uses 32 - hotY - h and a centred one 16 - hotY - h / 2. A box larger than the
    // 32-dot cell gets negative offsets: 16 - 6 - 20 = -10 and 32 - 4 - 40 = -12.
    const Case cases[] = {
        {0, 21, 10, 6, 4, 0, 7},     // 16 - 6 - 10, 16 - 4 - 5
        {1, 20, 20, 6, 4, 0, 8},     // 32 - 4 - 20
        {0, 32, 32, 0, 0, 0, 0},
        {1, 40, 40, 6, 4, -10, -12},
    };
    cNpcObj chara;
    for (const Case& c : cases) {
        chara.m_nHotX = c.hotX;
        chara.m_nHotY = c.hotY;
        chara.SetHitBox(c.bottom, c.w, c.h);
        EXPECT_EQ(chara.m_BoxChara.offsetX, c.offsetX) << c.w;
        EXPECT_EQ(chara.m_BoxChara.offsetY, c.offsetY) << c.w;
        EXPECT_EQ(chara.m_BoxChara.baseOffsetY, c.offsetY);
        EXPECT_EQ(chara.m_BoxChara.baseW, c.w);
    }
}

TEST_F(CharaTest, KeepingTheFeetOnAResize)
{
    cNpcObj chara = Walking();
    chara.m_nBaseDrawH = 32;
    chara.m_nBaseHotY = 8;
    // The first argument is the new size factor and the second the old one; equal factors must not
    // move the character.
    chara.KeepFeetOnResize(2, 1);
    EXPECT_DOUBLE_EQ(chara.m_dY, 476.0);  // up by 32 - 8
    chara.KeepFeetOnResize(2, 2);
    EXPECT_DOUBLE_EQ(chara.m_dY, 476.0);
    SystemData.m_bCompatFlyEnlarge = 1;   // keep the hit rectangle's bottom
    chara.KeepFeetOnResize(3, 2);
    EXPECT_DOUBLE_EQ(chara.m_dY, 448.0);  // up by the base hit height 28
    // Only y is moved. The hit height is still 28 here, so the bottom is 448 + 28 - 1 = 475.
    EXPECT_DOUBLE_EQ(chara.m_dBottom, 475.0);
}

TEST_F(CharaTest, ScreenCentrePlacingMovesByTheCentresDistanceAndClamps)
{
    cNpcObj chara = Walking();
    chara.UpdateScreenRect();
    // Half of the 32-dot sprite is added to the left edge to get the centre.
    const int32_t centre = chara.m_nScrLeft + 16;
    chara.SetScreenCenterX(centre);
    EXPECT_DOUBLE_EQ(chara.m_dX, 500.5);
    chara.SetScreenCenterX(centre + 10);
    EXPECT_DOUBLE_EQ(chara.m_dX, 510.5);  // the screen rectangle is not updated in between
    // The distance is still measured from the screen rectangle of the last update, so this asks
    // for 510.5 - 600 = -89.5 and the clamp makes it 0.
    chara.SetScreenCenterX(centre - 600);
    EXPECT_DOUBLE_EQ(chara.m_dX, 0.0);    // clamped to the padded space
    EXPECT_EQ(chara.m_nCellL, 0);

    cCommandRun run;
    run.m_dVx = 3.0;
    run.m_dVy = 4.0;
    // Placement measures from the stored screen rectangle, so it is refreshed before the vertical
    // case. The 5 dots asked for then give 500 + 5, and both speeds of the command run are
    // cleared.
    chara.UpdateScreenRect();
    chara.SetScreenCenterYStop(chara.m_nScrTop + 16 + 5, run);
    EXPECT_DOUBLE_EQ(chara.m_dY, 505.0);
    EXPECT_EQ(run.m_dVx, 0.0);
    EXPECT_EQ(run.m_dVy, 0.0);
}

TEST_F(CharaTest, ConversionsOfStoredValues)
{
    EXPECT_EQ(HblToDot(-3), -48);
    EXPECT_EQ(HblToDot(40), 640);
    SetHitLevel(3);
    // The percentage is divided by N squared: 0.9 / (3 * 3) = 0.1.
    EXPECT_DOUBLE_EQ(PercentToFrameRate(90), 0.1);

    SetHitLevel(1);
    CurStage.m_dGravity = 2.0;
    CurStage.SetHitLevel(1);
    cNpcObj chara = Walking();
    const double g = RunGravity();
    // Gravity is added before each move, so a start speed s rises by s - g, s - 2g and so on.
    // Setting that sum equal to the height h gives s = (g + sqrt((8h + g) * g)) / 2, negated here
    // because up is negative. Four half blocks are 64 dots, so both functions must agree.
    const double plain = (-g - std::sqrt((8 * 64.0 + g) * g)) * 0.5;
    EXPECT_DOUBLE_EQ(JumpSpeedForDots(chara, 64.0), plain);
    EXPECT_DOUBLE_EQ(JumpSpeedForHeight(chara, 4), plain);
    chara.m_nCtrl = 0;  // the hero jumps lower on heavy stages
    // At gravity 2.0 the factor is 0.99 - 0.05 = 0.94.
    EXPECT_DOUBLE_EQ(JumpSpeedForDots(chara, 64.0), plain * (0.99 - 2.0 * 0.025));

    EXPECT_EQ(JumpStepsToTop(-16 * g), 17);
    chara.m_nCtrl = 1;
    const int32_t steps = JumpStepsToTop(JumpSpeedForHeight(chara, 4));
    // Six steps make one frame here, and the added 1 covers the started frame.
    EXPECT_EQ(JumpFramesForHeight(chara, 4), steps / 6 + 1);
}

TEST_F(CharaTest, AJumpAtTheComputedSpeedRisesByTheHeight)
{
    // Replays the jump step by step to check the closed formula at several levels. The climb stops
    // at the first speed that is no longer upward, and since it consists of whole steps the height
    // may miss 96 by up to two gravity steps.
    for (int32_t level : {1, 3, 15}) {
        SetHitLevel(level);
        cNpcObj chara = Walking();
        double speed = JumpSpeedForDots(chara, 96.0);
        double rise = 0.0;
        for (;;) {
            speed += RunGravity();  // gravity before the move
            if (speed >= 0)
                break;
            rise -= speed;
        }
        EXPECT_NEAR(rise, 96.0, RunGravity() * 2) << level;
    }
}

TEST_F(CharaTest, LandingAndHittingACeilingSnapToTheCellEdge)
{
    cNpcObj chara = Walking();
    // Puts the bottom edge at 100.7, which is 4 whole dots into the cell starting at 96. Landing
    // moves it back by 5 to 95.7, the last dot of the cell above, and keeps the fraction.
    chara.m_dY = 100.7 - 27;
    chara.ClampY();
    chara.m_dVy = 3.0;
    chara.m_dDriveY = 1.0;
    chara.m_nAirSteps = 5;
    chara.m_bJumping = chara.m_bInAir = chara.m_bImpact = chara.m_bRiseEnded = 1;
    chara.LandOnBlock();
    EXPECT_DOUBLE_EQ(chara.m_dY, 100.7 - 27 - 5);  // 100 & 31 = 4, plus 1
    EXPECT_DOUBLE_EQ(chara.m_dBottom, 95.7);
    EXPECT_EQ(chara.m_dVy, 0.0);
    EXPECT_EQ(chara.m_dDriveY, 0.0);
    EXPECT_EQ(chara.m_bContactD, 1);
    EXPECT_EQ(chara.m_nAirSteps, 0);
    // The sum is 0 only when each flag is clear, including the falling flag that Init sets.
    EXPECT_EQ(chara.m_bFalling + chara.m_bJumping + chara.m_bInAir + chara.m_bImpact + chara.m_bRiseEnded, 0);

    // The same character goes on, so the air flag just cleared by landing is seen to be set again
    // by the ceiling. The push down is 32 - 9 = 23 dots, again keeping the fraction.
    chara.m_dY = 105.3;
    chara.m_dVy = -4.0;
    chara.HitCeiling();
    EXPECT_DOUBLE_EQ(chara.m_dY, 128.3);  // 105 & 31 = 9: up to the next cell's first dot
    EXPECT_EQ(chara.m_bContactU, 1);
    EXPECT_EQ(chara.m_bRiseEnded, 1);
    EXPECT_EQ(chara.m_bInAir, 1);
    EXPECT_EQ(chara.m_dVy, 0.0);
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(CharaTest, TheHeroKeepsItsRiseEndedFlagOnLanding)
{
    cNpcObj chara = Walking();
    // Control 0 marks the hero. For it, code after a landing cannot count on this flag being
    // cleared, unlike for other characters.
    chara.m_nCtrl = 0;
    chara.m_bRiseEnded = 1;
    chara.LandOnBlock();
    EXPECT_EQ(chara.m_bRiseEnded, 1);
}

TEST_F(CharaTest, GravityIsSkippedWhenRidingHeldOrPushedUp)
{
    SetHitLevel(1);
    struct Case {
        int32_t riding, hold;
        double impactY;
        double expected;
    };
    // One step of gravity is 0.5 at N = 1. Only an upward impact suspends it; a downward impact of
    // 1.0 lets it act.
    const Case cases[] = {{0, 0, 0.0, 0.5}, {1, 0, 0.0, 0.0}, {0, 1, 0.0, 0.0}, {0, 0, -1.0, 0.0}, {0, 0, 1.0, 0.5}};
    for (const Case& c : cases) {
        cNpcObj chara = Walking();
        chara.m_dVy = 0.0;
        chara.m_bRiding = c.riding;
        chara.m_bHoldGravity = c.hold;
        chara.m_dImpactY = c.impactY;
        chara.ApplyGravity();
        EXPECT_DOUBLE_EQ(chara.m_dVy, c.expected);
    }
}

TEST_F(CharaTest, LeavingARideAndThePreviousRectangle)
{
    cNpcObj chara = Walking();
    chara.m_bRiding = 1;
    chara.m_dVy = 2.0;
    chara.LeaveRide(1);
    EXPECT_EQ(chara.m_bRiding, 0);
    EXPECT_EQ(chara.m_dVy, 0.0);
    EXPECT_EQ(chara.m_bCharaBelow, 1);
    // The second call finds the ride already over, a vertical impact in force and argument 0: the
    // speed of 2.0 survives and no character is noted below.
    chara.m_dVy = 2.0;
    chara.m_dImpactY = 1.0;
    chara.m_bCharaBelow = 0;
    chara.LeaveRide(0);
    EXPECT_EQ(chara.m_dVy, 2.0);
    EXPECT_EQ(chara.m_bCharaBelow, 0);

    chara.SavePrevRect();
    const int32_t cell = chara.m_nCellL;
    chara.m_dX = 900.0;
    chara.ClampX();
    // Position and edges come back, but the left cell still belongs to x = 900 (cell 28, not 15).
    // Whoever restores the rectangle must clamp again before using the cells.
    chara.RestorePrevRect();
    EXPECT_EQ(chara.m_dX, 500.5);
    EXPECT_EQ(chara.m_dRight, 519.5);
    EXPECT_NE(chara.m_nCellL, cell);  // cells are not recomputed
}

TEST_F(CharaTest, HitPointChanges)
{
    struct Case {
        int32_t hp, delta, force, invincible;
        int result;
        int32_t after;
        double gaugeLost;  // 0: no gauge
    };
    // Maximum is 100 and a full gauge is 50 long, so a loss of 20 gives -20 * 50 / 100 = -10.
    // Changes are cut to the range 0 to 100 first. Invincibility stops losses only, and `force`
    // overrides it. The result is 1 on death.
    const Case cases[] = {
        {90, 100, 0, 0, 0, 100, 5.0},    // cut to +10: 10 * 50 / 100
        {50, -20, 0, 0, 0, 30, -10.0},
        {50, -5, 0, 1, 0, 50, 0.0},      // invincible
        {50, -5, 1, 1, 0, 45, -2.5},     // forced
        {50, 5, 0, 1, 0, 55, 2.5},       // a gain passes
        {10, -30, 0, 0, 1, 0, 0.0},      // death: no gauge
        {100, 0, 0, 0, 0, 100, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hp << " " << c.delta);
        cEdChara def = Walker();
        def.m_cInvincible = static_cast<int8_t>(c.invincible);
        cNpcObj chara = Walking(def);
        chara.m_nHp = c.hp;
        EXPECT_EQ(chara.ChangeHp(c.delta, c.force, 1), c.result);
        EXPECT_EQ(chara.m_nHp, c.after);
        EXPECT_DOUBLE_EQ(chara.m_HpGauge.lost, c.gaugeLost);
        if (c.gaugeLost != 0) {
            EXPECT_EQ(chara.m_HpGauge.count, 120);
            // The length is cut to a whole number: 55 points give 27. The shrink per count is the
            // lost part over 60.
            EXPECT_EQ(chara.m_HpGauge.length, c.after * 50 / 100);
            EXPECT_DOUBLE_EQ(chara.m_HpGauge.shrink, c.gaugeLost / 60);
        }
    }
}

TEST_F(CharaTest, SkillPointChanges)
{
    cNpcObj chara = Walking();
    chara.m_nSp = 15;
    // 15 + 10 is cut to the maximum of 20, so the gauge shows only the 5 really gained: 5 * 50 /
    // 20 = 12.5.
    chara.ChangeSp(10, 1);
    EXPECT_EQ(chara.m_nSp, 20);
    EXPECT_DOUBLE_EQ(chara.m_SpGauge.lost, 12.5);  // +5 of 20
    chara.ChangeSp(-100, 0);
    EXPECT_EQ(chara.m_nSp, 0);

    cEdChara def = Walker();
    def.m_nSp = 0;
    cNpcObj without = Walking(def);
    // With a maximum of 0 there is no share to compute for a gauge, so neither the points nor the
    // gauge may change.
    for (int32_t delta : {5, -5, 100}) {
        without.ChangeSp(delta, 1);
        EXPECT_EQ(without.m_nSp, 0);
        EXPECT_EQ(without.m_SpGauge.count, 0);
    }
}

TEST_F(CharaTest, ImpactSpeedsFromStrengthResistanceAndDirection)
{
    SetHitLevel(1);
    struct Case {
        int8_t strength;
        int8_t resist;
        double dx, dy;
        double impactX, impactY;
    };
    // An impact loses 1 per step at N = 1, so a speed v covers v * (v + 1) / 2 dots. For 2 half
    // blocks, 32 dots, v = (sqrt(1 + 8 * 32) - 1) / 2, about 7.5. In general the root is taken of
    // 1 + 128 * strength.
    const double two = (std::sqrt(257.0) - 1) / 2;          // 2 half blocks, N = 1
    const double twenty = -(std::sqrt(1 + 128 * 20.0) - 1) / 2;
    const double one = (std::sqrt(129.0) - 1) / 2;
    const Case cases[] = {
        {2, 0, 1.0, 0.0, two, 0.0},
        {-30, 0, 1.0, 0.0, twenty, 0.0},    // limited to -20
        {4, 2, 0.0, -3.0, 0.0, -two},       // 4 - 2 = 2 straight up
        {2, 0, 1.0, 1.0, one, one},         // split in halves
        {2, 0, 0.0, 0.0, 0.0, 0.0},         // no direction: both 0
        {5, 8, 1.0, 0.0, 0.5, -0.25},       // resisted: the previous speeds stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.strength) << " " << int(c.resist));
        cEdChara def = Walker();
        def.m_cImpactResist = c.resist;
        cNpcObj chara = Walking(def);
        // Nonzero starting speeds tell the case that sets both to 0 from the one that leaves them
        // alone. Only the direction's sign matters in the straight cases: -3.0 gives the same
        // speed as -1.0 would.
        chara.m_dImpactX = 0.5;
        chara.m_dImpactY = -0.25;
        chara.SetImpact(c.strength, c.dx, c.dy);
        EXPECT_DOUBLE_EQ(chara.m_dImpactX, c.impactX);
        EXPECT_DOUBLE_EQ(chara.m_dImpactY, c.impactY);
        EXPECT_EQ(chara.m_bImpact, 1);
    }
    cNpcObj still = Walking();
    // Strength 0 does not even raise the impact flag, whereas a fully resisted impact above still
    // does.
    still.SetImpact(0, 1.0, 0.0);
    EXPECT_EQ(still.m_bImpact, 0);
}

TEST_F(CharaTest, ImpactCancelsOpposingMotion)
{
    SetHitLevel(1);
    cEdChara def = Walker();
    def.m_cImpactResist = 8;
    cNpcObj chara = Walking(def);
    chara.m_dImpactX = 0.5;   // kept: 5 against 8 leaves them
    chara.m_dImpactY = -0.5;
    chara.m_dDriveX = -1.0;
    chara.m_dDriveY = -1.0;
    chara.m_dVy = 2.0;
    chara.SetImpact(5, 1.0, 0.0);
    // Horizontal drive -1 runs against impact 0.5 and is cleared. Vertical drive -1 goes the same
    // way as impact -0.5 and stays, while the fall of 2 runs against it and is stopped.
    EXPECT_EQ(chara.m_dDriveX, 0.0);
    EXPECT_EQ(chara.m_dDriveY, -1.0);
    EXPECT_EQ(chara.m_dVy, 0.0);
}

TEST_F(CharaTest, BodyImpactIgnoresTheSmallFallOfAWalker)
{
    SetHitLevel(1);
    cEdChara def = Walker();
    def.m_cBodyImpact = 2;
    cNpcObj attacker = Walking(def);
    attacker.m_dVx = 3.0;
    attacker.m_dVy = 1.0;  // below 8 * N * g = 4
    cNpcObj victim = Walking();
    victim.TakeCharaImpact(attacker);
    // The victim gets the full 2 half blocks sideways. Had the fall of 1.0 counted as a direction,
    // the strength would have been split in halves between the axes.
    EXPECT_DOUBLE_EQ(victim.m_dImpactX, (std::sqrt(257.0) - 1) / 2);
    EXPECT_EQ(victim.m_dImpactY, 0.0);
}

TEST_F(CharaTest, VerticalImpactAppliesByMotionMode)
{
    cNpcObj walker = Walking();
    walker.m_dImpactY = -3.0;
    walker.m_dImpactYApplied = -1.0;
    walker.m_dVy = 0.5;
    walker.ApplyImpactY();
    // The share applied last time is taken out before the new one goes in: own motion is 0.5 -
    // (-1.0) = 1.5, and -3.0 + 1.5 = -1.5. The new share is remembered for the next call.
    EXPECT_DOUBLE_EQ(walker.m_dVy, -3.0 + (0.5 + 1.0));
    EXPECT_DOUBLE_EQ(walker.m_dImpactYApplied, -3.0);

    // A downward impact on a walker that stands on something is dropped, together with the
    // remembered share.
    walker.m_dImpactY = 2.0;
    walker.m_bRiding = 1;  // stands on something
    walker.ApplyImpactY();
    EXPECT_EQ(walker.m_dImpactY, 0.0);
    EXPECT_EQ(walker.m_dImpactYApplied, 0.0);

    cEdChara def = Walker();
    def.m_cFlight = 1;
    cNpcObj flyer = Walking(def);
    flyer.m_dVy = 1.0;
    flyer.m_dImpactY = 2.0;
    flyer.m_bRiding = 1;
    flyer.ApplyImpactY();
    // A flyer simply adds the impact, 1.0 + 2.0, even while the riding flag is set.
    EXPECT_DOUBLE_EQ(flyer.m_dVy, 3.0);
}

TEST_F(CharaTest, ImpactDecaysByOneNthPerStep)
{
    SetHitLevel(2);
    cNpcObj chara = Walking();
    chara.m_dImpactX = 1.2;
    chara.m_dImpactY = -0.3;
    chara.DecayImpactX();
    chara.DecayImpactY();
    // At N = 2 each step takes off 0.5. The vertical -0.3 is smaller than that, so it ends at 0
    // instead of changing sign.
    EXPECT_DOUBLE_EQ(chara.m_dImpactX, 0.7);
    EXPECT_EQ(chara.m_dImpactY, 0.0);
}

TEST_F(CharaTest, BlocksTreatSidesByTypeExclusionAndConditions)
{
    // The list must be long enough for the condition below, which reads common variable 7.
    SaveData.m_CommonVars.assign(256, 0);
    cNpcObj chara = Walking();  // side 1; x 500.5 .. 519.5, y 500 .. 527
    EXPECT_FALSE(chara.TouchesHittingBlock());
    // Only the cell under the bottom right corner is made solid, so one touching corner is enough.
    // The reference is used to change that cell through the rest of the test.
    cBlockCell& corner = Cell(chara.m_nCellR, chara.m_nCellB);
    corner.m_wGraphic = 3;
    corner.m_cBlockType = 2;
    EXPECT_TRUE(chara.TouchesHittingBlock());
    EXPECT_EQ(corner.HitModeFor(1), 2);

    corner.m_cExemptFaction = 1;
    EXPECT_EQ(corner.HitModeFor(1), 0);
    EXPECT_EQ(corner.HitModeFor(3), 2);
    EXPECT_FALSE(chara.TouchesHittingBlock());

    corner.m_cExemptFaction = -1;
    cEdCondition condition;
    condition.m_cKind = 1;  // common variable 7 == 1
    condition.m_wLeftNumber = 7;
    condition.m_cComparison = 0;
    condition.m_nValue = 1;
    corner.m_conditions.push_back(condition);
    EXPECT_EQ(corner.HitModeFor(3), 0);
    // Once the condition holds, asking for the hit mode also records this in the cell's latched
    // flag, which matters for the last check.
    SaveData.m_CommonVars[7] = 1;
    EXPECT_EQ(corner.HitModeFor(3), 2);
    EXPECT_EQ(corner.m_bCondLatched, 1);

    chara.m_pFloorProbe = &corner;
    EXPECT_TRUE(chara.IsSupported());
    SaveData.m_CommonVars[7] = 0;
    EXPECT_FALSE(chara.IsSupported());
    // The variable is 0 again, so the condition fails; the support comes from the flag recorded
    // earlier, which counts only once m_bLatch is set.
    corner.m_bLatch = 1;  // once held, the block stays
    EXPECT_TRUE(chara.IsSupported());
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(CharaTest, CopyingRelinksTheFlowsToTheNewDefinition)
{
    cEdChara def = Walker();
    def.m_flows.assign(2, cEdFlow());
    def.m_flows[1].m_commands.assign(3, cEdCommand());
    def.m_flows[1].m_keyConds.assign(1, cEdKeyCond());
    cNpcObj chara = Walking(def);
    chara.m_Flows[1].m_nCurrent = 2;
    // Flows, commands and key conditions are held as pointers into the character's own definition.
    // A plain member copy would leave them pointing into the source and dangling once it is gone,
    // so copying must redirect them while keeping progress such as the current command. The target
    // is not owned and stays the same pointer.
    cNpcObj copy(chara);
    ASSERT_EQ(copy.m_Flows.size(), 2u);
    EXPECT_EQ(copy.m_Flows[1].m_lpFlow, &copy.m_Def.m_flows[1]);
    EXPECT_EQ(copy.m_Flows[1].m_vCommands[2].m_lpCommand, &copy.m_Def.m_flows[1].m_commands[2]);
    EXPECT_EQ(copy.m_Flows[1].m_vKeyConds[0], &copy.m_Def.m_flows[1].m_keyConds[0]);
    EXPECT_EQ(copy.m_Flows[1].m_nCurrent, 2);
    EXPECT_EQ(copy.m_pTarget, chara.m_pTarget);

    cNpcObj assigned;
    // Assignment has to relink as well, here into a character that had no flows before.
    assigned = copy;
    EXPECT_EQ(assigned.m_Flows[0].m_lpFlow, &assigned.m_Def.m_flows[0]);
    EXPECT_EQ(assigned.m_dX, copy.m_dX);
}

}  // namespace
