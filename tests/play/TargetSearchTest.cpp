/*
 * Checks how characters are picked as targets and how speeds toward them are worked out, from the
 * nearest-candidate search to the homing step of a moving character. The search tests hand over
 * local lists or fill the globals Player and Charas, and compare the returned pointer with the
 * address of the expected entry. The aiming tests also depend on shared state:
 * SystemData.m_bCompatAutoScroll and the scroll axes of the stage's scene have to be set before
 * the call, because the scroll correction comes from them. Many tests walk a table whose case name
 * is printed when an expectation fails. A direction of 1 means left and 2 means right.
 */
#include "play/RunningStage.h"
#include "play/TargetSearch.h"

#include "play/FlowRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <string>
#include <vector>

namespace {

// A non-hero character whose drawing rectangle centres on (cx, cy).
cNpcObj CharaAt(int32_t cx, int32_t cy, int32_t onScreen = 1)
{
    cNpcObj chara;
    chara.m_nDrawW = 32;
    chara.m_nDrawH = 32;
    // Half of the 32-dot size is taken off, so a centre of 110 gives a left edge of 94, and 94 +
    // 16 is 110 again.
    chara.m_nScrLeft = cx - 16;
    chara.m_nScrTop = cy - 16;
    chara.m_bActive = 1;
    chara.m_bOnScreen = onScreen;
    return chara;
}

struct NearestCase {
    std::string name;
    std::vector<int32_t> onScreen;  // of the candidates at distance 10, 30, 30
    int32_t mode;
    int32_t expected;  // index, -1 none
};

TEST(TargetSearch, NearestCandidateByModeTable)
{
    RunningStage stage;
    // Seen from (100, 100), candidate 0 is 10 dots away and candidates 1 and 2 are both 30 away.
    // With {0, 1, 1} the on-screen preference passes over the nearer candidate 0, and the tie
    // between 1 and 2 goes to the lower index. Modes outside the known ones find nobody.
    const std::vector<NearestCase> cases = {
        {"on screen first, first of a tie", {0, 1, 1}, kNearestPreferOnScreen, 1},
        {"off screen when none is on", {0, 0, 0}, kNearestPreferOnScreen, 0},
        {"anywhere takes the nearest", {0, 1, 1}, kNearestAnywhere, 0},
        {"on screen only", {0, 1, 1}, kNearestOnScreenOnly, 1},
        {"on screen only, none on screen", {0, 0, 0}, kNearestOnScreenOnly, -1},
        {"unknown mode", {1, 1, 1}, 3, -1},
        {"negative mode", {1, 1, 1}, -1, -1},
    };
    for (const NearestCase& c : cases) {
        std::vector<cNpcObj> list = {CharaAt(110, 100, c.onScreen[0]), CharaAt(100, 130, c.onScreen[1]),
                                     CharaAt(130, 100, c.onScreen[2])};
        // Nearer than all, but inactive or dead: never found.
        list.push_back(CharaAt(101, 100));
        list.back().m_bActive = 0;
        list.push_back(CharaAt(100, 101));
        list.back().m_bDead = 1;
        cCharaObj* found = FindCharaByCriteria(100.0, 100.0, list, c.mode, CharaFilter{});
        // The address is taken after the last push_back, since growing the vector could move its
        // elements and leave the pointer dangling.
        cCharaObj* expected = c.expected < 0 ? nullptr : &list[static_cast<size_t>(c.expected)];
        EXPECT_EQ(found, expected) << c.name;
    }
}

TEST(TargetSearch, FiltersPickTheFirstPassingCharacter)
{
    RunningStage stage;
    // The five share one position, so only their fields and their order in the list decide which
    // is found. Each of the first four has one reason to be passed over: own identity or
    // invincible 1, block, invincible 2, and dead.
    std::vector<cNpcObj> list(5, CharaAt(0, 0));
    list[0].m_nId = 1;
    list[0].m_Def.m_cCharaId = 7;
    list[0].m_Def.m_cInvincible = 1;
    list[1].m_nId = 2;
    list[1].m_Def.m_cCharaId = 7;
    list[1].m_Def.m_cBlock = 1;
    list[2].m_nId = 3;
    list[2].m_Def.m_cCharaId = 7;
    list[2].m_Def.m_cInvincible = 2;
    list[3].m_nId = 4;
    list[3].m_Def.m_cCharaId = 7;
    list[3].m_bDead = 1;
    list[4].m_nId = 5;
    list[4].m_Def.m_cCharaId = 8;

    struct Case {
        std::string name;
        // Two different numbers are matched here: id is compared with m_Def.m_cCharaId when useId
        // is set, while identity is compared with m_nId when excludeIdentity is set. inv1 and inv2
        // exclude the m_cInvincible values 1 and 2 separately.
        int32_t useId, id, excludeIdentity, inv1, inv2, block, identity;
        int32_t expected;
    };
    // The filters add up along the list. Excluding invincible 1 drops index 0, adding blocks drops
    // index 1 and leaves index 2, and adding invincible 2 drops that as well. Index 3 is dead and
    // is skipped without a filter, so the last of these searches ends at index 4.
    const std::vector<Case> cases = {
        {"no filter", 0, 0, 0, 0, 0, 0, 0, 0},
        {"excluding own identity", 0, 0, 1, 0, 0, 0, 1, 1},
        {"excluding invincible 1", 0, 0, 0, 1, 0, 0, 0, 1},
        {"excluding invincible 1 and blocks", 0, 0, 0, 1, 0, 1, 0, 2},
        {"excluding every invincible and blocks", 0, 0, 0, 1, 1, 1, 0, 4},
        {"matching id 8", 1, 8, 0, 0, 0, 0, 0, 4},
        {"matching an id nobody has", 1, 9, 0, 0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        cCharaObj* found = FindCharaInList(list, c.useId, c.id, c.excludeIdentity, c.inv1, c.inv2, c.block, c.identity);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : &list[static_cast<size_t>(c.expected)]) << c.name;
    }

    // A list of pointers is searched the same way; the nearest search skips the
    // invincible kind that shots pass through.
    std::list<cCharaObj*> pointers = {&list[2], &list[4]};
    // Both entries lie at the same distance, so a tie would go to the first one, list[2]. Getting
    // list[4] shows that the entry with m_cInvincible 2 was skipped.
    EXPECT_EQ(FindNearestChara(0.0, 0.0, pointers), &list[4]);
}

TEST(TargetSearch, FindByIdLooksAtTheHeroFirst)
{
    RunningStage stage;
    Player.resize(1);
    Player[0].m_nId = 5;
    Charas.push_back(CharaAt(0, 0));
    // Shares id 5 with the hero on purpose: the lookup of 5 has two possible matches, and the
    // answer tells which container is searched first.
    Charas.back().m_nId = 5;
    Charas.push_back(CharaAt(0, 0));
    Charas.back().m_nId = 7;
    EXPECT_EQ(FindCharaById(5), &Player[0]);
    EXPECT_EQ(FindCharaById(7), &Charas.back());
    EXPECT_EQ(FindCharaById(9), nullptr);
}

// One aim from (ox, oy) to (tx, ty) at speed v, followed by the expected speeds, direction and
// return value. The result is 1 when the target counts as reached and stop is set, otherwise 0.
struct AimCase {
    std::string name;
    double ox, oy, tx, ty, v;
    int32_t noFlee, stop;
    double vx, vy;
    int32_t dir, result;
};

TEST(TargetSearch, AimSpeedWithoutScrollTable)
{
    RunningStage stage;
    // Flight runs along a diagonal with equal parts on both axes, so a speed of 4 gives 4 /
    // sqrt(2), about 2.83, on each.
    const double s = 4.0 / std::sqrt(2.0);
    // The straight cases scale the offset to the speed: (30, 40) is 50 away, so speed 5 gives 5 *
    // 30 / 50 = 3 and 5 * 40 / 50 = 4. A negative speed flees, unless noFlee is set; then it is
    // scaled like the others, and -4 gives -2.4 and -3.2.
    const std::vector<AimCase> cases = {
        {"straight to the lower right", 0, 0, 30, 40, 5, 0, 0, 3, 4, 2, 0},
        {"straight to the lower left", 0, 0, -30, 40, 5, 0, 0, -3, 4, 1, 0},
        {"on the target", 0, 0, 0, 0, 5, 0, 1, 0, 0, 0, 1},
        {"flees up and left", 0, 0, 10, 10, -4, 0, 0, -s, -s, 1, 0},
        {"flees down and right", 10, 10, 0, 0, -4, 0, 0, s, s, 2, 0},
        {"negative speed without fleeing", 0, 0, 30, 40, -4, 1, 0, -2.4, -3.2, 1, 0},
        {"half a dot away arrives", 0, 0, 0.5, 0, 1, 0, 1, 1, 0, 2, 1},
        {"two dots away does not", 0, 0, 2, 0, 1, 0, 1, 1, 0, 2, 0},
        {"arrival needs the stop flag", 0, 0, 0.5, 0, 1, 0, 0, 1, 0, 2, 0},
    };
    for (const AimCase& c : cases) {
        // The outputs start at 99, a value no case expects, so an output that is left unwritten
        // fails the comparison. On the target they must really become 0.
        double vx = 99, vy = 99;
        int32_t dir = 99;
        const int result = AimSpeed(vx, vy, dir, nullptr, c.ox, c.oy, c.tx, c.ty, c.v, 0, c.noFlee, c.stop);
        EXPECT_NEAR(vx, c.vx, 1e-12) << c.name;
        EXPECT_NEAR(vy, c.vy, 1e-12) << c.name;
        EXPECT_EQ(dir, c.dir) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST(TargetSearch, AimSpeedScrollCorrectionTable)
{
    RunningStage stage;
    RunningStage::SetAutoScroll(stage.scene.m_ScrollX, 1.0);
    // The axes scroll by different amounts, so mixing them up changes the expected speeds.
    RunningStage::SetAutoScroll(stage.scene.m_ScrollY, 0.5);
    cNpcObj follower = CharaAt(0, 0);
    follower.m_bFollowScroll = 1;
    cNpcObj stayer = CharaAt(0, 0);
    // The target (30, 40) is off the diagonal, yet the flight from it is still (-s, -s) and not
    // (-2.4, -3.2).
    const double s = 4.0 / std::sqrt(2.0);

    struct Case {
        std::string name;
        int32_t compat;
        const cFieldObj* mover;
        int32_t screenRelative;
        double v;          // to (30, 40): straight (3, 4) for 5, flight (-s, -s) for -4
        double baseX, baseY;
        double sign;       // of the scroll added
    };
    // The sign column says whether the scroll is added, ignored or taken off. For a stayer at
    // speed 5 without compatibility it is taken off: 3 - 1 = 2 and 4 - 0.5 = 3.5. Compatibility
    // adds it even without a mover. In flight the outcome depends on following and screenRelative
    // together: it is taken off when exactly one of them is set. The straight aim of a follower
    // that is not screen-relative is solved differently and has its own test below.
    const std::vector<Case> cases = {
        {"compatibility adds the scroll", 1, &stayer, 0, 5, 3, 4, 1},
        {"no mover, no correction", 0, nullptr, 0, 5, 3, 4, 0},
        {"a mover not following loses the scroll", 0, &stayer, 0, 5, 3, 4, -1},
        {"screen-relative, not following", 0, &stayer, 1, 5, 3, 4, -1},
        {"screen-relative and following", 0, &follower, 1, 5, 3, 4, 0},
        {"fleeing, compatibility", 1, nullptr, 0, -4, -s, -s, 1},
        {"fleeing, following, not screen-relative", 0, &follower, 0, -4, -s, -s, -1},
        {"fleeing, following, screen-relative", 0, &follower, 1, -4, -s, -s, 0},
        {"fleeing, not following, screen-relative", 0, &stayer, 1, -4, -s, -s, -1},
        {"fleeing, not following, not screen-relative", 0, &stayer, 0, -4, -s, -s, 0},
    };
    for (const Case& c : cases) {
        SystemData.m_bCompatAutoScroll = c.compat;
        double vx = 0, vy = 0;
        int32_t dir = 0;
        AimSpeed(vx, vy, dir, c.mover, 0, 0, 30, 40, c.v, c.screenRelative, 0, 0);
        EXPECT_NEAR(vx, c.baseX + c.sign * 1.0, 1e-12) << c.name;
        EXPECT_NEAR(vy, c.baseY + c.sign * 0.5, 1e-12) << c.name;
    }

    // A limited axis scrolls by nothing.
    SystemData.m_bCompatAutoScroll = 1;
    stage.scene.m_ScrollX.m_bLimited = 1;
    double vx = 0, vy = 0;
    int32_t dir = 0;
    AimSpeed(vx, vy, dir, nullptr, 0, 0, 30, 40, 5, 0, 0, 0);
    EXPECT_NEAR(vx, 3.0, 1e-12);
    // The vertical axis is not limited and still adds its scroll: 4 + 0.5 = 4.5, while the
    // horizontal speed keeps its plain 3.
    EXPECT_NEAR(vy, 4.5, 1e-12);
}

TEST(TargetSearch, InterceptionKeepsTheSpeedAndHeadsAlongTheLineOfSight)
{
    RunningStage stage;
    RunningStage::SetAutoScroll(stage.scene.m_ScrollX, 1.0);
    RunningStage::SetAutoScroll(stage.scene.m_ScrollY, 0.5);
    cNpcObj follower = CharaAt(0, 0);
    follower.m_bFollowScroll = 1;
    // These must match the scroll set above, because the checks take them off the returned speeds
    // again.
    const double sx = 1.0, sy = 0.5, v = 3.0;

    // Each direction: the speed keeps its size and, minus the scroll, points at the target.
    const double targets[][2] = {{100, 20}, {-100, 20}, {-100, -20}, {10, 100}, {10, -100}, {-10, -100}};
    for (const auto& t : targets) {
        double vx = 0, vy = 0;
        int32_t dir = 0;
        EXPECT_EQ(AimSpeed(vx, vy, dir, &follower, 0, 0, t[0], t[1], v, 0, 0, 0), 0);
        // What is left after taking off the scroll is the movement relative to the scrolling
        // field. Its cross product with the target offset must be 0, which makes the two parallel,
        // and the dot product must be positive, which rules out the solution that points away from
        // the target.
        const double wx = vx - sx, wy = vy - sy;
        EXPECT_NEAR(std::hypot(vx, vy), v, 1e-9) << t[0] << "," << t[1];
        EXPECT_NEAR(wx * t[1] - wy * t[0], 0.0, 1e-9) << t[0] << "," << t[1];
        EXPECT_GT(wx * t[0] + wy * t[1], 0.0) << t[0] << "," << t[1];
        // The direction follows the final speed, scroll included, not the side the target is on.
        // For (-10, -100) the relative speed is about (-0.34, -3.43); adding the scroll gives
        // (0.66, -2.93), so the direction is 2 although the target lies to the left.
        EXPECT_EQ(dir, vx < 0 ? 1 : 2);
    }

    // Too slow to make up for the scroll: the straight speed stays.
    double vx = 0, vy = 0;
    int32_t dir = 0;
    // Heading straight down relative to the scroll would need vx = 1, which alone exceeds the
    // speed of 0.2, so no interception exists.
    AimSpeed(vx, vy, dir, &follower, 0, 0, 0, 100, 0.2, 0, 0, 0);
    EXPECT_NEAR(vx, 0.0, 1e-12);
    EXPECT_NEAR(vy, 0.2, 1e-12);

    // On the target: the speeds stay as far as computed and the direction is untouched.
    dir = 7;
    EXPECT_EQ(AimSpeed(vx, vy, dir, &follower, 5, 5, 5, 5, 3, 0, 0, 1), 0);
    EXPECT_EQ(dir, 7);
}

TEST(TargetSearch, OneAxisAimTable)
{
    RunningStage stage;
    RunningStage::SetAutoScroll(stage.scene.m_ScrollX, 1.0);
    RunningStage::SetAutoScroll(stage.scene.m_ScrollY, 0.5);
    cNpcObj follower = CharaAt(0, 0);
    follower.m_bFollowScroll = 1;

    struct Case {
        std::string name;
        // Chooses AimSpeedY over AimSpeedX; speed then stands for the vertical part.
        bool yAxis;
        double own, target, v;
        int32_t compat, screenRelative, stop;
        const cFieldObj* mover;
        double speed;
        int32_t dir, result;
    };
    // With compatibility on, a follower gets the scroll of its own axis added: 2 + 1 = 3 for x,
    // and -2 + 0.5 = -1.5 for y. screenRelative switches that off again. Arrival needs a distance
    // below the speed: 1 dot at speed 2 arrives, 2 dots at speed 2 do not. Equal x positions count
    // as a target to the left.
    const std::vector<Case> cases = {
        {"x toward the right", false, 0, 10, 2, 0, 0, 0, nullptr, 2, 2, 0},
        {"x toward the left, arrived", false, 10, 9, 2, 0, 0, 1, nullptr, -2, 1, 1},
        {"x on the target moves left", false, 5, 5, 2, 0, 0, 0, nullptr, -2, 1, 0},
        {"x follower with compatibility", false, 0, 10, 2, 1, 0, 0, &follower, 3, 2, 0},
        {"x screen-relative takes no scroll", false, 0, 10, 2, 1, 1, 0, &follower, 2, 2, 0},
        {"y down, direction always 0", true, 0, 10, 2, 0, 0, 0, nullptr, 2, 0, 0},
        {"y follower with compatibility", true, 10, 0, 2, 1, 0, 0, &follower, -1.5, 0, 0},
        {"y exactly the speed away is not arrived", true, 0, 2, 2, 0, 0, 1, nullptr, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SystemData.m_bCompatAutoScroll = c.compat;
        // The axis not aimed along starts at 99 and must come back as 0, so a speed left from an
        // earlier move cannot remain on it.
        double speed = 99, other = 99;
        int32_t dir = 99;
        const int result = c.yAxis ? AimSpeedY(speed, other, dir, c.mover, c.own, c.target, c.v, c.screenRelative, c.stop)
                                   : AimSpeedX(speed, other, dir, c.mover, c.own, c.target, c.v, c.screenRelative, c.stop);
        EXPECT_DOUBLE_EQ(speed, c.speed) << c.name;
        EXPECT_EQ(other, 0.0) << c.name;
        EXPECT_EQ(dir, c.dir) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

TEST(TargetSearch, WaveSpeedAndAccelerationAdvanceThePhase)
{
    RunningStage stage(40, 30, 1);
    double phase = 0.0;
    // The speed is read at the phase before the step. At phase 0 the cosine is 1, leaving 32 times
    // 6 degrees in radians, about 3.35; after the step of 10 the angle would be 60 degrees and the
    // result half of that.
    EXPECT_NEAR(WaveSpeed(32, 6, phase, 10, 0), 32 * 0.10471975511965977, 1e-12);
    EXPECT_EQ(phase, 10.0);
    // The acceleration uses the phase before the step: 90 degrees at period 1.
    phase = 90.0;
    // One degree in radians.
    const double r = 0.017453292519943295;
    // At 90 degrees the sine is 1, so the acceleration is at its largest and points back: minus
    // the amplitude times the squared angular step.
    EXPECT_NEAR(WaveAccel(10, 1, phase, 5, 0), -10 * r * r, 1e-15);
    EXPECT_EQ(phase, 95.0);
    // The phase wraps at 360 * N; at N = 2 the speed is divided by N.
    RunningStage twoSteps(40, 30, 2);
    phase = 718.0;
    const double speed = WaveSpeed(32, 6, phase, 4, 0);
    // Phase 718 counts as 718 / 2 = 359 degrees, multiplied by the period count 6. The step then
    // takes it to 722, which wraps to 722 - 720 = 2.
    EXPECT_NEAR(speed, 32 * 6 * r * std::cos(6 * r * 359.0) / 2, 1e-12);
    EXPECT_EQ(phase, 2.0);
}

TEST(TargetSearch, ReachTable)
{
    struct Case {
        std::string name;
        // low and high bound the other range, and margin shrinks it from both ends. behind and
        // ahead extend the object's reach; when both are 0 and ownExtent is not set, the object is
        // a point at its centre.
        int32_t position, size, low, high, margin, behind, ahead, ownExtent;
        int result;
    };
    // The object spans 100 .. 131, its centre is 116.
    const std::vector<Case> cases = {
        {"a point at the centre meets a range over it", 100, 32, 110, 120, 0, 0, 0, 0, 1},
        {"a point at the centre misses a range beside it", 100, 32, 100, 110, 0, 0, 0, 0, 0},
        {"own extent meets a range at its edge", 100, 32, 100, 100, 0, 0, 0, 1, 1},
        {"reach ahead adds half the size", 100, 32, 140, 150, 0, 0, 10, 0, 1},
        {"reach ahead stops short", 100, 32, 143, 150, 0, 0, 10, 0, 0},
        {"reach behind adds half the size", 100, 32, 80, 90, 0, 10, 0, 0, 1},
        {"the margin narrows the other range", 100, 32, 110, 122, 5, 0, 0, 0, 1},
        {"the margin can make it miss", 100, 32, 110, 120, 5, 0, 0, 0, 0},
        {"the margin met at its edge", 100, 32, 111, 121, 5, 0, 0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWithinReach(c.position, c.size, c.low, c.high, c.margin, c.behind, c.ahead, c.ownExtent), c.result)
            << c.name;
}

TEST(TargetSearch, SheetChoiceTable)
{
    // The predicate answers whether a sheet number can be used. The second sheet lies 18 above the
    // first, so for 4 the candidates are 4 and 22, and these two lambdas each accept one of them.
    const auto onlyFirst = [](int32_t n) { return n < 18; };
    const auto onlySecond = [](int32_t n) { return n >= 18; };
    const auto both = [](int32_t) { return true; };
    EXPECT_EQ(ShotSheetIndex(4, 1, 0, both), 4);
    EXPECT_EQ(ShotSheetIndex(4, 0, 1, both), 4);
    // With the first flag off the second sheet is just a fallback for an unusable first one. With
    // both flags on the preference turns round: 22 is taken when usable and 4 otherwise.
    EXPECT_EQ(ShotSheetIndex(4, 0, 1, onlySecond), 22);
    EXPECT_EQ(ShotSheetIndex(4, 1, 1, both), 22);
    EXPECT_EQ(ShotSheetIndex(4, 1, 1, onlyFirst), 4);
}

TEST(TargetSearch, HomingSnapsTheCentreOntoTheTarget)
{
    RunningStage stage;
    cEdCommand command;
    command.m_pMove.reset(new cEdMove);
    // This option allows the snap; the last part of the test turns it off.
    command.m_pMove->m_bNoJitter = 1;
    cCommandRun run;
    run.m_lpCommand = &command;
    run.m_dSpeed = 4.0;

    cNpcObj chara = CharaAt(0, 0);
    chara.m_nHitW = chara.m_nBaseHitW = 32;
    chara.m_nHitH = chara.m_nBaseHitH = 32;
    chara.m_dX = 600;
    chara.m_dY = 500;
    // CharaAt placed the rectangle around (0, 0), so it has to be brought in line with the new
    // position before the centre is read.
    chara.UpdateScreenRect();
    const int32_t cx = CentreX(chara), cy = CentreY(chara);

    // Far away: only the speed is set.
    chara.HomeTo(run, &chara, cx + 30, cy + 40, 1, 1);
    EXPECT_NEAR(run.m_dVx, 2.4, 1e-12);
    EXPECT_NEAR(run.m_dVy, 3.2, 1e-12);
    EXPECT_EQ(run.m_nTurn, 2);
    EXPECT_EQ(chara.m_dX, 600);

    // Within one step: the centre jumps onto the target and the move stops.
    chara.HomeTo(run, &chara, cx + 3, cy - 2, 1, 1);
    EXPECT_EQ(chara.m_dX, 603);
    EXPECT_EQ(chara.m_dY, 498);
    EXPECT_EQ(run.m_dVx, 0.0);
    EXPECT_EQ(run.m_dVy, 0.0);

    // Without the snap option the character stays where it is.
    command.m_pMove->m_bNoJitter = 0;
    chara.HomeToX(run, &chara, cx + 1, 1, 1);
    EXPECT_EQ(chara.m_dX, 603);
    // Without the snap the full speed stays set, even though the target is less than one step
    // away.
    EXPECT_EQ(run.m_dVx, 4.0);
}

TEST(TargetSearch, MoveTargetPointHonoursTheAxisOptions)
{
    RunningStage stage;
    cEdCommand command;
    command.m_pMove.reset(new cEdMove);
    cCommandRun run;
    run.m_lpCommand = &command;
    run.m_nTargetX = 64;
    run.m_nTargetY = -32;
    cNpcObj chara = CharaAt(100, 200);

    struct Case {
        uint8_t noHorizontal, noVertical;
        int32_t x, y;
    };
    // The target is the centre plus the offset of the run: 100 + 64 = 164 and 200 - 32 = 168. A
    // suppressed axis is not written and keeps the -1 it started with. When both options are set,
    // noVertical wins and the horizontal target is still written.
    const Case cases[] = {{0, 0, 164, 168}, {0, 1, 164, -1}, {1, 0, -1, 168}, {1, 1, 164, -1}};
    for (const Case& c : cases) {
        command.m_pMove->m_bNoHorizontal = c.noHorizontal;
        command.m_pMove->m_bNoVertical = c.noVertical;
        int32_t x = -1, y = -1;
        chara.MoveTargetPoint(x, y, run);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

}  // namespace
