/*
 * Fires shots from placed characters and advances them one step at a time, comparing position,
 * velocity, hit box and lifetime with values worked out by hand. The usual path is to build a
 * definition, change the fields under test, pass it to Fire and then step the returned shot, where
 * a nonzero result means that the shot has ended. Speeds are tenths of a dot per frame, shared out
 * over the hit level's steps, while ranges count in units of 16 dots and times in tenths of a
 * second at 60 frames. The hit level and the definition therefore have to be set before firing.
 * Scene, characters, players and database come from the fixture and are shared by the cases of a
 * loop, so several loops clear them between cases.
 */
#include "ShotFixture.h"

#include <cmath>

namespace {

using ShotTest = ShotFixture;

TEST_F(ShotTest, StraightShotsMoveBySpeedPerStep)
{
    // The sine and cosine of 45 degrees. A diagonal shot keeps its total speed: 2 dots per step
    // over 10 steps cover 20 dots along the flight, which is 14.14 on each axis.
    constexpr double k = 0.7071067811865476;
    struct Case {
        int32_t hitLevel;
        int8_t direction;
        int16_t speed;  // tenths of a dot per frame
        int32_t steps;
        double dx, dy;
    };
    // The expected path is speed / 10 / hitLevel * steps. Speed 30 at level 2 gives 1.5 dots per
    // step, so 10 steps cover 15 dots; at level 3 it gives 1 dot per step.
    const Case cases[] = {
        {1, kShotDirRight, 30, 5, 15.0, 0.0},
        {2, kShotDirLeft, 30, 10, -15.0, 0.0},
        {1, kShotDirDown, 20, 4, 0.0, 8.0},
        {1, kShotDirUpLeft, 20, 10, -20.0 * k, -20.0 * k},
        {3, kShotDirDownRight, 30, 9, 9.0 * k, 9.0 * k},
        {1, kShotDirRight, 100, 3, 18.0, 0.0},  // 10 dots per step, limited to 6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << int(c.direction) << " level " << c.hitLevel);
        // Has to come before Fire, because the velocity per step is already fixed when the shot is
        // set up.
        SetHitLevel(c.hitLevel);
        scene.m_Shots.clear();
        cNpcObj& firer = AddFirer(900.0, 600.0, 1);
        cEdShot def = Def(kFormStraightA, c.direction, c.speed);
        const auto shots = Fire(firer, def);
        ASSERT_EQ(shots.size(), 1u);
        cShotObj& shot = *shots[0];
        const double x0 = shot.m_dX;
        const double y0 = shot.m_dY;
        // Stops at the first step that ends the shot, so the distances below always belong to the
        // full number of steps.
        for (int32_t i = 0; i < c.steps; ++i)
            ASSERT_EQ(StepShot(shot), 0);
        EXPECT_NEAR(shot.m_dX - x0, c.dx, 1e-9);
        EXPECT_NEAR(shot.m_dY - y0, c.dy, 1e-9);
        // A purely vertical shot has no horizontal sign to compare with, so its facing is left
        // unchecked. Facing is 1 for right and 0 for left.
        if (c.dx != 0.0) {
            EXPECT_EQ(shot.m_nDir, c.dx > 0.0 ? 1 : 0);
        }
        Charas.clear();
    }
    EXPECT_EQ(closeRequests, 0);
}

// Fires one ordinary enemy shot and one giant hero shot, and checks the values derived during
// set-up before any step is taken.
TEST_F(ShotTest, SetUpTakesSideSizeAndHitBoxFromTheDefinition)
{
    cNpcObj& firer = AddFirer(900.0, 600.0, 0);
    firer.m_nSide = 3;
    cEdShot def = Def(kFormStraightA, kShotDirLeft, 20);
    def.m_cGiant = 0;  // read as 1
    // With this set the shot takes its firer's side, here 3, which also decides the side group it
    // is listed in.
    def.m_bSameSide = 1;
    auto shots = Fire(firer, def);
    ASSERT_EQ(shots.size(), 1u);
    const cShotObj& shot = *shots[0];
    EXPECT_EQ(def.m_cGiant, 1);  // written back into the definition
    EXPECT_EQ(shot.m_nSide, 3);
    EXPECT_EQ(shot.m_Def.m_cSide, 3);
    EXPECT_EQ(shot.m_nHitW, 16);
    EXPECT_EQ(shot.m_nOwnerId, firer.m_nId);
    EXPECT_EQ(shot.m_bIsShot, 1);
    EXPECT_EQ(shot.m_Anime.Anime(), 1);
    // The enemy shot box 10 x 12 centred on the 16 x 16 picture.
    EXPECT_EQ(shot.m_nBoxX, 8 - 5);
    EXPECT_EQ(shot.m_nBoxY, 8 - 6);
    // The box starts (16 - 10) / 2 = 3 dots in and (16 - 12) / 2 = 2 dots down, counted from the
    // truncated position. Right and bottom edges are inclusive, so a height of 12 ends 11 dots
    // below the top.
    EXPECT_DOUBLE_EQ(shot.m_dHitL, std::trunc(shot.m_dX) + 3);
    EXPECT_DOUBLE_EQ(shot.m_dHitB, std::trunc(shot.m_dY) + 2 + 11);
    ASSERT_EQ(scene.m_ShotGroups[3].size(), 1u);
    EXPECT_EQ(scene.m_ShotGroups[3].front(), shots[0]);

    // A giant shot of the hero: 32 x 32, the hero's shot box doubled.
    scene.m_Shots.clear();
    cHeroObj& hero = Player[0];
    hero.m_nCtrl = 0;
    hero.m_nSide = 0;
    // Screen edges are inclusive as well: 100 to 131 is 32 dots, in agreement with the drawn size
    // set below.
    hero.m_nScrLeft = 100;
    hero.m_nScrTop = 100;
    hero.m_nScrRight = 131;
    hero.m_nScrBottom = 131;
    hero.m_nDrawW = hero.m_nDrawH = 32;
    cEdShot big = Def(kFormStraightA, kShotDirRight, 20);
    big.m_cGiant = 2;
    shots = Fire(hero, big);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]->m_nHitW, 32);
    EXPECT_EQ(shots[0]->m_nDrawW, 32);
    // The hero's box is 8 wide on a 16-dot picture. Size 2 doubles both the width and the offset,
    // giving 16 and 8.
    EXPECT_EQ(shots[0]->m_nBoxW, 16);
    EXPECT_EQ(shots[0]->m_nBoxX, 2 * (8 - 4));
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(ShotTest, RangeEndsTheShotOnceCovered)
{
    cNpcObj& firer = AddFirer(900.0, 600.0, 1);
    cEdShot def = Def(kFormStraightA, kShotDirRight, 30);
    def.m_bDistanceOn = 1;
    def.m_wDistance = 4;  // 64 dots less the 16-dot width: 48 dots, 16 steps of 3
    // Using at(0) makes an empty result throw, which fails the test instead of dereferencing
    // nothing.
    cShotObj& shot = *Fire(firer, def).at(0);
    EXPECT_EQ(shot.m_nRangeSteps, 16);
    const double x0 = shot.m_dX;
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(StepShot(shot), 0);
    EXPECT_DOUBLE_EQ(shot.m_dX - x0, 48.0);
    EXPECT_EQ(shot.Step(), 1);  // the 17th step ends it before it moves
}

// When the range is shorter than one frame of movement, the step count is raised to a whole frame
// and the speed lowered to match, so that the shot still ends exactly at its range. Here 16 dots
// at 5 per step would take 3 steps; the shot takes 4 steps of 4 dots instead.
TEST_F(ShotTest, AFastShotCoversItsRangeInOneFrame)
{
    SetHitLevel(4);
    cNpcObj& firer = AddFirer(900.0, 600.0, 1);
    cEdShot def = Def(kFormStraightA, kShotDirRight, 200);  // 5 dots per step
    def.m_bDistanceOn = 1;
    def.m_wDistance = 2;  // 16 dots: 3 steps, within one frame of 4
    cShotObj& shot = *Fire(firer, def).at(0);
    EXPECT_EQ(shot.m_nRangeSteps, 4);
    EXPECT_DOUBLE_EQ(shot.m_dSpeedX, 4.0);
    const double x0 = shot.m_dX;
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(StepShot(shot), 0);
    EXPECT_DOUBLE_EQ(shot.m_dX - x0, 16.0);
    EXPECT_EQ(shot.Step(), 1);
}

// Reaching the range does not end a shot with m_bStayAtEnd. It loses its speed, its homing
// trajectory is replaced by the straight one, and it lives on until its lifetime runs out.
TEST_F(ShotTest, AShotKeptAtTheEndOfItsRangeStaysOrRidesTheScroll)
{
    for (int follow = 0; follow < 2; ++follow) {
        SCOPED_TRACE(follow);
        scene.m_Shots.clear();
        scene.m_ScrollX.m_dAutoSpeed = follow ? 0.5 : 0.0;
        cNpcObj& firer = AddFirer(900.0, 600.0, 1);
        cEdShot def = Def(kFormStraightA, kShotDirRight, 40);
        def.m_bDistanceOn = 1;
        def.m_wDistance = 2;  // 16 dots, 4 steps of 4
        def.m_bStayAtEnd = 1;
        def.m_cTrajectory = kTrajHomeHero;
        def.m_bSyncAutoScroll = static_cast<uint8_t>(follow);
        // The range no longer ends the shot, so the lifetime is what terminates the unbounded loop
        // below.
        def.m_bLifetimeOn = 1;
        def.m_wLifetime = 2;  // 12 steps
        cShotObj& shot = *Fire(firer, def).at(0);
        const double x0 = shot.m_dX;
        int32_t steps = 0;
        while (StepShot(shot) == 0)
            ++steps;
        // The lifetime runs from the moment of firing, not from the stop: 4 steps in flight and 8
        // at rest make up the 12.
        EXPECT_EQ(steps, 12);
        EXPECT_EQ(shot.m_Def.m_cTrajectory, kTrajStraight);
        EXPECT_EQ(shot.m_dSpeedX, 0.0);
        // Four steps of 4 dots plus, when carried, the scroll of every step.
        EXPECT_DOUBLE_EQ(shot.m_dX - x0, 16.0 + (follow ? 0.5 * 12 : 0.0));
        Charas.clear();
    }
}

// Acceleration is in tenths of a dot per frame, gained over one second, and is applied along the
// current velocity. A shot at rest therefore never starts moving.
TEST_F(ShotTest, AccelerationAddsATenthPerSecondAlongTheFlight)
{
    SetHitLevel(2);
    cNpcObj& firer = AddFirer(900.0, 600.0, 1);
    cEdShot still = Def(kFormStraightA, kShotDirRight, 0);
    still.m_bAccel = 1;
    still.m_wAccel = 100;
    cShotObj& idle = *Fire(firer, still).at(0);
    const double x0 = idle.m_dX;
    for (int i = 0; i < 120; ++i)
        StepShot(idle);
    EXPECT_EQ(idle.m_dX, x0);  // no velocity: no direction to accelerate in

    cEdShot def = Def(kFormStraightA, kShotDirUpRight, 10);
    def.m_bAccel = 1;
    def.m_wAccel = 50;  // 5 dots per frame more after one second
    cShotObj& shot = *Fire(firer, def).at(0);
    for (int i = 0; i < 120; ++i)
        StepShot(shot);
    // The stored velocity is per step, so it is multiplied by the steps per frame. After 120
    // steps, or 60 frames at level 2, it is 3 dots per step and thus 6 per frame.
    const double perFrame = std::hypot(shot.m_dSpeedX, shot.m_dSpeedY) * RunStepsD();
    EXPECT_NEAR(perFrame, 1.0 + 5.0, 1e-9);
    // Equal and opposite components show that the 45 degree course was kept while the speed grew.
    EXPECT_NEAR(shot.m_dSpeedX, -shot.m_dSpeedY, 1e-12);
}

// Lifetime is measured in frames, not steps: a tenth of a second is 6 frames, which is 12 steps at
// hit level 2.
TEST_F(ShotTest, ExistenceTimeCountsTenthsOfASecond)
{
    SetHitLevel(2);
    cNpcObj& firer = AddFirer(900.0, 600.0, 1);
    cEdShot def = Def(kFormStraightA, kShotDirRight, 10);
    def.m_bLifetimeOn = 1;
    def.m_wLifetime = 1;  // 6 frames of 2 steps
    cShotObj& shot = *Fire(firer, def).at(0);
    int32_t steps = 0;
    // The bound of 100 keeps a shot that never ends from hanging the test; the count below then
    // fails.
    while (StepShot(shot) == 0 && steps < 100)
        ++steps;
    EXPECT_EQ(steps, 12);
}

TEST_F(ShotTest, AimingTrajectoriesAimOnceAtTheirStartStep)
{
    cNpcObj& firer = AddFirer(900.0, 600.0, 1);
    PlaceHero(100, 300);
    cEdShot def = Def(kFormStraightA, kShotDirRight, 20);  // 2 dots per step
    def.m_cTrajectory = kTrajAimHero;
    def.m_wTrajectoryParams[0] = 1;  // after 16 dots: step 8
    cShotObj& shot = *Fire(firer, def).at(0);
    // The first 8 steps cover the 16 dots of the start distance on the original course, and the
    // ninth step does the aiming.
    for (int i = 0; i < 8; ++i) {
        StepShot(shot);
        ASSERT_DOUBLE_EQ(shot.m_dSpeedX, 2.0) << i;
    }
    // The centres are taken from screen positions, so these are refreshed first. The expected
    // direction is measured before the step because the shot aims from where it stands and only
    // then moves.
    shot.UpdateScreenRect();
    const double dx = CentreX(Player[0]) - CentreX(shot);
    const double dy = CentreY(Player[0]) - CentreY(shot);
    StepShot(shot);
    EXPECT_EQ(shot.m_bTrajDone, 1);
    // Aiming turns the velocity without changing its length: the unit vector to the hero is scaled
    // by the old 2 dots per step.
    EXPECT_NEAR(shot.m_dSpeedX, 2.0 * dx / std::hypot(dx, dy), 1e-9);
    EXPECT_NEAR(shot.m_dSpeedY, 2.0 * dy / std::hypot(dx, dy), 1e-9);

    // A dead target is not aimed at, and the trajectory still ends.
    cEdShot atTarget = Def(kFormStraightA, kShotDirRight, 20);
    atTarget.m_cTrajectory = kTrajAimTarget;
    firer.m_pTarget = &Player[0];
    Player[0].m_bDead = 1;
    // The start distance is left unset here, so the trajectory acts on the very first step.
    cShotObj& second = *Fire(firer, atTarget).at(0);
    StepShot(second);
    EXPECT_EQ(second.m_bTrajDone, 1);
    EXPECT_DOUBLE_EQ(second.m_dSpeedX, 2.0);
    EXPECT_DOUBLE_EQ(second.m_dSpeedY, 0.0);
}

TEST_F(ShotTest, AimingAtTheNearestCharacterOfAGroup)
{
    cNpcObj& firer = AddFirer(900.0, 600.0, 1);
    // The reference to firer is used after further AddFirer calls, so adding characters must not
    // move those already present.
    cNpcObj& far = AddFirer(1300.0, 300.0, 0);
    cNpcObj& near = AddFirer(1000.0, 500.0, 0);
    // Both candidates are active and on screen, leaving distance as the only difference. The far
    // one is listed first, so simply taking the first entry of the group would fail.
    for (cNpcObj* c : {&far, &near}) {
        c->m_bActive = c->m_bOnScreen = 1;
        scene.m_CharaGroups[2].push_back(c);
    }
    cEdShot def = Def(kFormStraightA, kShotDirRight, 20);
    def.m_cTrajectory = kTrajAimNearest;
    // The second parameter selects the character group to search.
    def.m_wTrajectoryParams[1] = 2;
    cShotObj& shot = *Fire(firer, def).at(0);
    shot.UpdateScreenRect();
    const double dx = CentreX(near) - CentreX(shot);
    const double dy = CentreY(near) - CentreY(shot);
    StepShot(shot);
    EXPECT_NEAR(shot.m_dSpeedY / shot.m_dSpeedX, dy / dx, 1e-9);

    // An empty group: the shot flies on and the trajectory ends.
    def.m_wTrajectoryParams[1] = 5;
    cShotObj& lonely = *Fire(firer, def).at(0);
    StepShot(lonely);
    EXPECT_EQ(lonely.m_bTrajDone, 1);
    EXPECT_DOUBLE_EQ(lonely.m_dSpeedX, 2.0);
}

// Start and end are distances converted to steps: at 2 dots per step one unit of 16 dots lasts 8
// steps. Limits of 1 and 2 therefore correct the course on steps 9 to 16 only.
TEST_F(ShotTest, HomingCorrectsOnlyBetweenItsStartAndEnd)
{
    cNpcObj& firer = AddFirer(900.0, 600.0, 1);
    PlaceHero(500, 100);
    struct Case {
        int16_t start, end;  // hbl
        int32_t homedSteps;  // steps whose correction changes the course
    };
    const Case cases[] = {
        {0, 0, 0},  // an end of 0 never homes
        {0, 1, 8},  // 16 dots at 2 dots per step
        {1, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        cEdShot def = Def(kFormStraightA, kShotDirRight, 20);
        def.m_cTrajectory = kTrajHomeHero;
        def.m_wTrajectoryParams[0] = c.start;
        def.m_wTrajectoryParams[1] = c.end;
        cShotObj& shot = *Fire(firer, def).at(0);
        int32_t homed = 0;
        // Forty steps run well past the latest end, at step 16, so corrections made too late would
        // be counted too.
        for (int i = 0; i < 40; ++i) {
            // The hero jumps about, so that every correction turns the shot.
            if (i % 2)
                PlaceHero(500, 100);
            else
                PlaceHero(100, 500);
            const double before = std::atan2(shot.m_dSpeedY, shot.m_dSpeedX);
            shot.UpdateScreenRect();
            const double dx = CentreX(Player[0]) - CentreX(shot);
            const double dy = CentreY(Player[0]) - CentreY(shot);
            StepShot(shot);
            const double after = std::atan2(shot.m_dSpeedY, shot.m_dSpeedX);
            // Exact comparison works because a step without correction leaves the velocity
            // untouched. A corrected step has to point along the line measured before it and keep
            // its speed of 2.
            if (after != before) {
                ++homed;
                EXPECT_NEAR(after, std::atan2(dy, dx), 1e-9);
                EXPECT_NEAR(std::hypot(shot.m_dSpeedX, shot.m_dSpeedY), 2.0, 1e-9);
            }
        }
        EXPECT_EQ(homed, c.homedSteps);
        EXPECT_EQ(shot.m_bTrajDone, 1);
    }
}

// The wave is an offset across the flight with an amplitude, an angular speed per frame and a
// start angle. At 6 degrees per frame and one step per frame, the 60 steps below make one full
// period.
TEST_F(ShotTest, WaveSwingsAcrossTheFlight)
{
    cNpcObj& firer = AddFirer(900.0, 600.0, 1);
    cEdShot def = Def(kFormStraightA, kShotDirRight, 20);
    def.m_cTrajectory = kTrajWave;
    def.m_wTrajectoryParams[0] = 1;  // 16 dots
    def.m_wTrajectoryParams[1] = 6;  // degrees per frame: a period of 60 frames
    def.m_wTrajectoryParams[2] = 0;
    cShotObj& shot = *Fire(firer, def).at(0);
    const double x0 = shot.m_dX;
    const double y0 = shot.m_dY;
    double top = y0;
    double bottom = y0;
    for (int i = 0; i < 60; ++i) {
        StepShot(shot);
        top = std::min(top, shot.m_dY);
        bottom = std::max(bottom, shot.m_dY);
        // Step 15 stands at 15 * 6 = 90 degrees, the full amplitude of 16 dots. Y grows downwards,
        // so the crest is negative.
        if (i == 14) {  // a quarter period: near the crest, above the line
            EXPECT_NEAR(shot.m_dY - y0, -16.0, 2.0);
        }
    }
    // The amplitude in the shot's definition has been converted from units of 16 dots to dots.
    EXPECT_EQ(shot.m_Def.m_wTrajectoryParams[0], 16);
    EXPECT_NEAR(top - y0, -16.0, 2.0);
    EXPECT_GT(bottom - y0, 8.0);  // and below it in the second half
    EXPECT_NEAR(shot.m_dX - x0, 120.0, 1e-9);  // the flight itself is untouched

    // Facing left starts half a period later and swings to the same side.
    cEdShot left = def;
    left.m_cDirection = kShotDirLeft;
    // Given again in units of 16 dots, so that this case does not depend on what firing the first
    // shot did to def.
    left.m_wTrajectoryParams[0] = 1;
    cShotObj& mirrored = *Fire(firer, left).at(0);
    const double start = mirrored.m_dY;
    for (int i = 0; i < 15; ++i)
        StepShot(mirrored);
    EXPECT_NEAR(mirrored.m_dY - start, -16.0, 2.0);

    // No angular speed: no wave.
    cEdShot flat = def;
    flat.m_wTrajectoryParams[0] = 1;
    flat.m_wTrajectoryParams[1] = 0;
    cShotObj& straight = *Fire(firer, flat).at(0);
    const double flatY = straight.m_dY;
    for (int i = 0; i < 10; ++i)
        StepShot(straight);
    EXPECT_EQ(straight.m_dY, flatY);
}

// Gravity stays switched off until the start distance is covered, here 16 dots or 8 steps, and
// already acts on the step that switches it on.
TEST_F(ShotTest, FallingShotsDropAfterTheirDistance)
{
    cNpcObj& firer = AddFirer(900.0, 600.0, 1);
    cEdShot def = Def(kFormStraightA, kShotDirRight, 20);
    def.m_cTrajectory = kTrajFall;
    def.m_wTrajectoryParams[0] = 1;  // 8 steps
    cShotObj& shot = *Fire(firer, def).at(0);
    const double y0 = shot.m_dY;
    for (int i = 0; i < 8; ++i)
        StepShot(shot);
    EXPECT_EQ(shot.m_dY, y0);
    EXPECT_EQ(shot.m_bNoGravity, 1);
    StepShot(shot);
    EXPECT_EQ(shot.m_bNoGravity, 0);
    EXPECT_DOUBLE_EQ(shot.m_dY - y0, 0.5);  // gravity 0.5 per step
    // The falling speed grows before the move: 0.5 dots on the first falling step and 1.0 on the
    // second add up to 1.5.
    StepShot(shot);
    EXPECT_DOUBLE_EQ(shot.m_dY - y0, 1.5);
}

// A shot wider than a 32-dot cell has to be probed between its corners as well. With corners
// alone, a 48-dot shot at 30 would touch columns 0 and 2 and miss a block in column 1; the probe
// at 30 + 32 = 62 finds it.
TEST_F(ShotTest, BlockTestCoversWideShotsCellByCell)
{
    cNpcObj& firer = AddFirer(900.0, 600.0, 1);
    struct Case {
        int8_t giant;     // 16 dots per step of size
        int8_t pierce;
        int32_t blockColumn;  // relative to the shot's first column
        bool hits;
    };
    // The shot's left edge lies 30 dots into its first column.
    const Case cases[] = {
        {3, 0, 1, true},   // 48 wide: 0, 32 and 47 dots across reach columns 0, 1, 2
        {3, 0, 2, true},
        {3, 0, 3, false},
        {1, 0, 1, true},   // 16 wide: its right corners lie in column 1
        {1, 0, 2, false},
        {3, 1, 1, false},  // passes through blocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.giant) << " column " << c.blockColumn);
        scene.m_Shots.clear();
        cEdShot def = Def(kFormStraightA, kShotDirRight, 0);
        def.m_cGiant = c.giant;
        def.m_cPierceBlocks = c.pierce;
        cShotObj& shot = *Fire(firer, def).at(0);
        // The position is overwritten after firing to get an exact offset within the cell, and the
        // clamps are run by hand before the block test.
        shot.m_dX = 40 * 32 + 30;
        shot.m_dY = 30 * 32 + 4;
        shot.ClampX();
        shot.ClampY(kClampWholeStage);
        cBlockCell& cell = Cell(40 + c.blockColumn, 30);
        cell.m_wGraphic = 1;
        cell.m_cBlockType = 1;
        cell.m_cExemptFaction = -1;
        EXPECT_EQ(shot.HitsBlock(), c.hits);
        // The grid is shared by all cases. A block left in column 1 or 2 would make the third
        // case, which expects no hit, report one.
        cell.m_cBlockType = 0;
    }
}

// Drives one sword through its list of positions by calling Init and Step directly. Each step
// places it against the owner's current screen rectangle, and the expected sums add 320 to turn
// screen into stage coordinates.
TEST_F(ShotTest, SwordFollowsItsOwnerThroughThePositions)
{
    SetHitLevel(2);
    Database.m_SwordTypes.assign(1, cEdSwordType());
    cEdSwordType& type = Database.m_SwordTypes[0];
    type.m_Positions.assign(2, cEdSwordPos());
    cEdSwordPos& front = type.m_Positions[0];
    front.m_nDirection = kSwordFront;
    front.m_nSrcWidth = 24;
    front.m_nSrcHeight = 8;
    front.m_nOffsetX = 4;
    front.m_nOffsetY = -2;
    front.m_bMirrorX = 1;
    front.m_bMirrorY = 0;
    front.m_nTime = 1;  // 6 frames of 2 steps
    cEdSwordPos& up = type.m_Positions[1];
    up.m_nDirection = kSwordUp;
    up.m_nSrcWidth = 10;
    up.m_nSrcHeight = 30;
    up.m_nTime = 0;

    cNpcObj& owner = AddFirer(900.0, 600.0, 1);  // screen 580..611 x 280..311
    cEdShot def = Def(kFormStraightA, kShotDirRight, 0);
    def.m_cTrajectory = 0;  // sword type 0
    cShotParams params;
    cShotObj sword;
    sword.Init(7, owner, CMD_SWORD, def, params);
    EXPECT_EQ(sword.m_bIsShot, 0);
    EXPECT_EQ(sword.m_nHitW, 24);
    EXPECT_EQ(sword.m_Anime.Anime(), 0);

    // In front of an owner facing right: its right edge + 1, the x offset mirrored.
    for (int step = 1; step <= 13; ++step) {
        ASSERT_EQ(sword.Step(), 0) << step;
        ASSERT_DOUBLE_EQ(sword.m_dX, 320 + 612 - 4) << step;
        // Vertically the sword is centred on the owner: the middle at 280 + 16, less half the
        // height of 8, plus the offset of -2, which is not mirrored.
        ASSERT_DOUBLE_EQ(sword.m_dY, 320 + 280 + 16 - 4 - 2) << step;
        ASSERT_EQ(sword.m_nSwordPos, step == 13 ? 1 : 0);
    }
    EXPECT_EQ(sword.m_nDrawW, 24);
    EXPECT_DOUBLE_EQ(sword.m_dHitR, 320 + 612 - 4 + 23);

    // Above the owner, centred; the owner turned left. The last position ends it.
    owner.m_nDir = 0;
    // A position time of 0 lasts a single step. The sword is still placed by the step that returns
    // 1, so its final position can be checked.
    EXPECT_EQ(sword.Step(), 1);
    EXPECT_EQ(sword.m_nDir, 0);
    EXPECT_EQ(sword.m_nHitH, 30);
    EXPECT_DOUBLE_EQ(sword.m_dX, 320 + 580 + 16 - 5);
    EXPECT_DOUBLE_EQ(sword.m_dY, 320 + 280 - 30);

    // Behind an owner facing left, the sword faces right.
    front.m_nDirection = kSwordBack;
    // The sequence has run out, so index and step count are rewound to use the same sword again.
    sword.m_nSwordPos = 0;
    sword.m_nStepCount = 0;
    EXPECT_EQ(sword.Step(), 0);
    EXPECT_EQ(sword.m_nDir, 1);
    // The x offset is mirrored by the owner's facing, not the sword's: with the owner facing left
    // it is added as stored, though the sword itself faces right.
    EXPECT_DOUBLE_EQ(sword.m_dX, 320 + 611 + 1 + 4);

    // Without its owner the sword ends.
    Charas.clear();
    EXPECT_EQ(sword.Step(), 1);
    EXPECT_EQ(closeRequests, 0);
}

// The target keeps a list of the shots homing on it, in firing order. Entries must go when their
// shots do, or the target would be left with pointers to removed shots.
TEST_F(ShotTest, HomingShotsStayListedWithTheirTargetWhileTheyLive)
{
    cNpcObj& firer = AddFirer(900.0, 600.0, 1);
    cNpcObj& target = AddFirer(1200.0, 600.0, 0);
    firer.m_pTarget = &target;
    cEdShot homing = Def(kFormStraightA, kShotDirRight, 20, 2);
    homing.m_cTrajectory = kTrajHomeTarget;
    const auto shots = Fire(firer, homing);
    ASSERT_EQ(shots.size(), 2u);
    ASSERT_EQ(target.m_vShotsTargeting.size(), 2u);
    EXPECT_EQ(target.m_vShotsTargeting[0], shots[0]);
    EXPECT_EQ(shots[0]->m_pTarget, &target);

    cEdShot straight = Def(kFormStraightA, kShotDirRight, 20);
    const auto plain = Fire(firer, straight);
    // The firer still has a target, but a straight shot neither takes it over nor joins the list.
    EXPECT_EQ(plain.at(0)->m_pTarget, nullptr);
    EXPECT_EQ(target.m_vShotsTargeting.size(), 2u);

    // A removed shot leaves the list.
    scene.m_Shots.pop_front();
    ASSERT_EQ(target.m_vShotsTargeting.size(), 1u);
    EXPECT_EQ(target.m_vShotsTargeting[0], shots[1]);
    scene.m_Shots.clear();
    EXPECT_TRUE(target.m_vShotsTargeting.empty());
}

}  // namespace
