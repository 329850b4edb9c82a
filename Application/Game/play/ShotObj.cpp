/*
 * Creates, steers and moves shots and swords. Init turns the stored setting and launch parameters
 * into sizes and per-step speeds; Step then lets the trajectory handler change m_dSpeedX and
 * m_dSpeedY, adds acceleration and scroll, and leaves the displacement in m_dVx and m_dVy for
 * MoveX and MoveY. Swords skip the trajectories: StepSword places them beside their owner through
 * a list of timed positions. A non-zero result from Step means that the object has ended.
 * Frame-based values are divided by RunStepsD, because a frame may be run in several steps.
 */
#include "play/ShotObj.h"

#include "globals/GameGlobals.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/ShotPattern.h"
#include "play/StageRun.h"
#include "play/TargetSearch.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kShotSize = 16;
constexpr double kPi = 3.14159265358979323846;

// Drops the fraction, then divides by the 32-dot cell size: 95.9 lies in cell 2.
int32_t CellOf(double coordinate)
{
    return static_cast<int32_t>(std::trunc(coordinate)) >> 5;
}

// Auto-scroll speeds (0 while the axis is limited) are what a shot that moves with the
// scroll takes as its displacement.
bool ScrollCarriesShot(const cShotObj& shot)
{
    return shot.m_bFollowScroll && !SystemData.m_bCompatAutoScroll;
}

cCharaObj* Hero()
{
    return &Player.CheckedAt(0);
}

cCharaObj* NearestInGroup(const cShotObj& shot, int32_t group)
{
    return FindNearestFromCentre(shot, g_pPlayScene->m_CharaGroups.CheckedAt(group));
}

// Lets the target handlers treat a dead character like a missing one, so the shot keeps its
// course.
bool Alive(const cCharaObj* chara)
{
    return chara != nullptr && !chara->m_bDead;
}

// Aims once, at the step m_nTrajStart; a missing target still ends the trajectory.
template <typename FindTarget>
void AimOnce(cShotObj& shot, FindTarget&& find)
{
    if (shot.m_bTrajDone)
        return;
    if (shot.m_nStepCount == 0) {
        // StartTrajectory has to come first, because StepsForDistance divides by the speed it
        // sets.
        shot.StartTrajectory();
        shot.m_nTrajStart = shot.StepsForDistance(shot.m_Def.m_wTrajectoryParams[0]);
    }
    // A distance of 0 makes the start step 0, so the shot aims in its very first call.
    if (shot.m_nStepCount == shot.m_nTrajStart) {
        if (const cCharaObj* target = find(shot)) {
            shot.AimAt(*target, shot.m_dSpeedX, shot.m_dSpeedY);
            // The drive still points along the launch direction and has to be turned to the new
            // speed.
            if (shot.m_bAccel)
                shot.SetAccelDir(shot.m_dDriveX, shot.m_dDriveY, shot.m_dSpeedX, shot.m_dSpeedY);
        }
        shot.m_bTrajDone = 1;
    }
    ++shot.m_nStepCount;
}

// Homes from m_nTrajStart until m_nTrajEnd; a step without a target has no correction.
template <typename FindTarget>
void HomeWhile(cShotObj& shot, FindTarget&& find)
{
    if (shot.m_bTrajDone)
        return;
    if (shot.m_nStepCount == 0) {
        shot.StartTrajectory();
        shot.m_nTrajStart = shot.StepsForDistance(shot.m_Def.m_wTrajectoryParams[0]);
        shot.m_nTrajEnd = shot.StepsForDistance(shot.m_Def.m_wTrajectoryParams[1]);
    }
    // The end is tested before the start, so a shot whose end is not beyond its start finishes
    // without homing.
    if (shot.m_nStepCount == shot.m_nTrajEnd) {
        shot.m_bTrajDone = 1;
    } else if (shot.m_nStepCount >= shot.m_nTrajStart && shot.m_nStepCount < shot.m_nTrajEnd) {
        if (const cCharaObj* target = find(shot))
            shot.HomeToward(*target);
    }
    ++shot.m_nStepCount;
}

void TrajStraight(cShotObj&) {}

void TrajAimHero(cShotObj& shot)
{
    AimOnce(shot, [](cShotObj&) -> const cCharaObj* { return Hero(); });
}

void TrajAimNearest(cShotObj& shot)
{
    // Aiming uses one distance, which leaves parameter 1 for the group; homing uses two and has
    // its group in parameter 2.
    AimOnce(shot, [](cShotObj& s) -> const cCharaObj* { return NearestInGroup(s, s.m_Def.m_wTrajectoryParams[1]); });
}

void TrajAimTarget(cShotObj& shot)
{
    AimOnce(shot, [](cShotObj& s) -> const cCharaObj* { return Alive(s.m_pTarget) ? s.m_pTarget : nullptr; });
}

void TrajHomeHero(cShotObj& shot)
{
    HomeWhile(shot, [](cShotObj&) -> const cCharaObj* { return Hero(); });
}

void TrajHomeNearest(cShotObj& shot)
{
    HomeWhile(shot, [](cShotObj& s) -> const cCharaObj* { return NearestInGroup(s, s.m_Def.m_wTrajectoryParams[2]); });
}

void TrajHomeTarget(cShotObj& shot)
{
    HomeWhile(shot, [](cShotObj& s) -> const cCharaObj* { return Alive(s.m_pTarget) ? s.m_pTarget : nullptr; });
}

// Sets a speed component to 0 when the wave turned its sign in this step.
double StopOnSignFlip(double before, double after)
{
    // Tests the whole component, flight speed included, so the axis halts for a step instead of
    // reversing at once.
    return (before > 0.0 && after < 0.0) || (before < 0.0 && after > 0.0) ? 0.0 : after;
}

// The first call adds the wave's starting speed across the flight direction; later calls add only
// its acceleration. m_nStepCount serves just as a started mark here and stays at 1.
void TrajWave(cShotObj& shot)
{
    if (shot.m_bTrajDone)
        return;
    cEdShot& def = shot.m_Def;
    const double period = def.m_wTrajectoryParams[1];
    if (shot.m_nStepCount == 0) {
        shot.StartTrajectory();
        if (period == 0.0) {
            // No angular speed: no wave, the shot flies straight on.
            shot.m_bTrajDone = 1;
            return;
        }
        // Turns units of 16 dots into dots, 3 into 48, in the shot's own copy of the setting. It
        // must happen once only, which the step count set below ensures.
        def.m_wTrajectoryParams[0] = static_cast<int16_t>(def.m_wTrajectoryParams[0] * 16);
        shot.m_nStepCount = 1;
        // The across direction flips with the heading, so a shot facing left gets half a turn more
        // and swings to the same vertical side as one facing right.
        const double phase = shot.m_nDir != 0 ? def.m_wTrajectoryParams[2] : def.m_wTrajectoryParams[2] + 180.0;
        // Phase in degrees over degrees per frame, as steps: 90 at 6 per frame is 15 frames'
        // worth.
        shot.m_dWavePhase = RunStepsD() * (phase / period);
        double theta = std::atan2(shot.m_dSpeedY, shot.m_dSpeedX);
        if (theta < 0.0)
            theta += 2.0 * kPi;
        // A quarter turn from the heading, so that the wave pushes sideways and not along the
        // flight.
        const double across = theta - kPi / 2.0;
        shot.m_dWaveCos = std::cos(across);
        shot.m_dWaveSin = std::sin(across);
        const double u = WaveSpeed(def.m_wTrajectoryParams[0], period, shot.m_dWavePhase, 1.0, 0.0);
        shot.m_dSpeedX += u * shot.m_dWaveCos;
        shot.m_dSpeedY += u * shot.m_dWaveSin;
        return;
    }
    const double g = WaveAccel(def.m_wTrajectoryParams[0], period, shot.m_dWavePhase, 1.0, 0.0);
    shot.m_dSpeedX = StopOnSignFlip(shot.m_dSpeedX, shot.m_dSpeedX + g * shot.m_dWaveCos);
    shot.m_dSpeedY = StopOnSignFlip(shot.m_dSpeedY, shot.m_dSpeedY + g * shot.m_dWaveSin);
}

void TrajFall(cShotObj& shot)
{
    if (shot.m_bTrajDone)
        return;
    if (shot.m_nStepCount == 0) {
        shot.StartTrajectory();
        shot.m_nTrajStart = shot.StepsForDistance(shot.m_Def.m_wTrajectoryParams[0]);
    }
    if (shot.m_nStepCount >= shot.m_nTrajStart) {
        // Step stops adding m_dSpeedY once gravity acts on the shot, so the vertical speed is
        // handed to m_dVy for the fall to continue from it.
        shot.m_dVy = shot.m_dSpeedY;
        shot.m_bNoGravity = 0;
        shot.m_bTrajDone = 1;
    }
    ++shot.m_nStepCount;
}

}  // namespace

// Step indexes this table by m_cTrajectory, so the order must match the stored numbers. Entries 5
// and 7 share one handler.
const TrajectoryHandler TrajectoryHandlers[kTrajectoryCount] = {
    TrajStraight, TrajAimHero,     TrajAimNearest, TrajAimTarget, TrajHomeHero,
    TrajHomeNearest, TrajHomeTarget, TrajHomeNearest, TrajWave,   TrajFall,
};

// Built on the first call and shared by the shots. Init hands out its address, so it has to be
// static and stay unchanged.
const cAnimeCounter::Table& ShotAnimeTable()
{
    // Animation 0 (swords) holds frame 0; animation 1 (shots) turns frames 0 and 1
    // every tenth of a second.
    static const cAnimeCounter::Table table = [] {
        cAnimeCounter::Table t;
        CheckedVector<AnimeStep> still;
        still.push_back(AnimeStep{0, 6, 1});
        still.push_back(AnimeStep{-2, 0, 1});
        CheckedVector<AnimeStep> flying;
        flying.push_back(AnimeStep{0, 6, 1});
        flying.push_back(AnimeStep{1, 6, 1});
        flying.push_back(AnimeStep{-2, 0, 1});
        t.push_back(still);
        t.push_back(flying);
        return t;
    }();
    return table;
}

// The target lists the shots aimed at it by pointer; removing this one keeps a destroyed shot out
// of that list. A shot that is not listed changes nothing.
cShotObj::~cShotObj()
{
    if (m_pTarget != nullptr) {
        auto& shots = m_pTarget->m_vShotsTargeting;
        shots.erase(std::remove(shots.begin(), shots.end(), this), shots.end());
    }
}

// Sizes are settled before the position is clamped, and speeds before the range is turned into
// steps, since each later part reads the earlier ones. A giant factor of 0 becomes 1 in the
// caller's `def` as well as in the copy kept here.
void cShotObj::Init(int32_t id, cCharaObj& firer, int32_t kind, cEdShot& def, const cShotParams& params)
{
    if (def.m_cGiant == 0)
        def.m_cGiant = 1;
    m_Def = def;

    const bool isShot = kind != CMD_SWORD;
    // Faces the way it is launched; a launch with no horizontal speed takes the firer's direction.
    const int32_t facing = params.vx > 0.0 ? 1 : params.vx == 0.0 ? firer.m_nDir : 0;
    int32_t hitW = kShotSize;
    int32_t hitH = kShotSize;
    if (!isShot) {
        const cEdSwordPos& first =
            Database.m_SwordTypes.CheckedAt(static_cast<uint8_t>(m_Def.m_cTrajectory)).m_Positions.CheckedAt(0);
        hitW = first.m_nSrcWidth;
        hitH = first.m_nSrcHeight;
    }
    cFieldObj::Init(id, firer.m_nCtrl, firer.m_nPlayerNo, m_Def.m_cSide, m_Def.m_wGraphic, &ShotAnimeTable(),
                    isShot ? 1 : 0, 0, 0, hitW, hitH, kShotSize, kShotSize, facing, 1, params.cloneNo);
    m_nOwnerId = firer.m_nId;
    m_bIsShot = isShot ? 1 : 0;

    // Replaces the side that cFieldObj::Init was given from the setting, so both the copy and
    // m_nSide have to change.
    if (m_Def.m_bSameSide) {
        m_Def.m_cSide = static_cast<int8_t>(firer.m_nSide);
        m_nSide = firer.m_nSide;
    }

    if (isShot) {
        const HitRange& size = firer.m_nCtrl == 0 ? CurStage.m_HeroShotChara : CurStage.m_EnemyShotChara;
        // Centres the box in the 16-dot cell: a width of 10 starts at 3.
        m_nBoxX = m_nBaseBoxX = kShotSize / 2 - (size.width >> 1);
        m_nBoxY = m_nBaseBoxY = kShotSize / 2 - (size.height >> 1);
        m_nBoxW = m_nBaseBoxW = size.width;
        m_nBoxH = m_nBaseBoxH = size.height;
    } else {
        m_nBoxX = m_nBaseBoxX = 0;
        m_nBoxY = m_nBaseBoxY = 0;
        m_nBoxW = m_nBaseBoxW = hitW;
        m_nBoxH = m_nBaseBoxH = hitH;
    }

    // Follows the base boxes because ScaleHitBoxes multiplies those.
    SetSizeFactor(m_Def.m_cGiant, 1);

    m_dX = params.x;
    ClampX();
    m_dY = params.y;
    cFieldObj::ClampY(kClampWholeStage);

    const double n = RunStepsD();
    m_dSpeedX = params.vx / n;
    m_dSpeedY = params.vy / n;

    if (m_Def.m_bAccel) {
        m_bAccel = 1;
        // Tenths become whole units and each clone number adds its share. SetAccelDir reads
        // m_dAccel, so it is set first.
        m_dAccel = (m_Def.m_wAccel + m_Def.m_wAccelClone * params.cloneNo) * 0.1 / n;
        SetAccelDir(m_dDriveX, m_dDriveY, params.vx, params.vy);
    } else {
        m_dAccel = 0.0;
        m_dDriveX = m_dDriveY = 0.0;
        m_bAccel = 0;
    }

    m_dVx = m_dVy = 0.0;
    m_bFollowScroll = m_Def.m_bSyncAutoScroll;

    // Tenths of a second times 6 frames times the steps per frame: 10 gives 60 frames of steps.
    if (m_Def.m_bLifetimeOn)
        m_nLifeSteps = static_cast<int32_t>(params.time * n * 6);

    if (m_Def.m_bDistanceOn) {
        // The range counts 16-dot units and includes the shot's own width: 4 units with a 16-dot
        // shot leave 48 dots to travel.
        const double d = std::max(0, params.range * 16 - m_nHitW);
        const double s = std::fabs(params.speed) / n;
        if (d > 0.0 && s > 0.0) {
            m_nRangeSteps = static_cast<int32_t>(std::floor(d / s));
        } else {
            // Without distance or speed there is nothing to divide, so the range lasts one frame
            // of steps.
            m_nRangeSteps = static_cast<int32_t>(std::floor(n));
            if (std::floor(n * s) > m_nHitW)
                m_nRangeSteps = static_cast<int32_t>(std::floor(m_nHitW / s));
        }
        if (m_nRangeSteps < n) {
            // The range would be crossed within one frame: cover it in exactly N steps.
            const double sum = std::fabs(params.vx) + std::fabs(params.vy);
            // Shares the distance between the axes by their part of the summed speeds: for 40 dots
            // at vx 3, vy 1 the frame covers 30 and 10.
            m_dSpeedX = sum > 0.0 ? (d / n) * params.vx / sum : 0.0;
            m_dSpeedY = sum > 0.0 ? (d / n) * params.vy / sum : 0.0;
            m_nRangeSteps = static_cast<int32_t>(std::floor(n));
        }
    }

    m_nStepCount = 0;
    m_nSwordPos = 0;
    m_nTrajStart = m_nTrajEnd = 0;
    m_bTrajDone = 0;
    m_pTarget = firer.m_pTarget;
}

// Splits m_dAccel along the given direction, keeping its length: a direction of 3, 4 takes 0.6 and
// 0.8 of it. No direction gives no drive.
void cShotObj::SetAccelDir(double& x, double& y, double vx, double vy) const
{
    if (vx != 0.0 && vy != 0.0) {
        const double length = std::sqrt(vx * vx + vy * vy);
        x = m_dAccel * vx / length;
        y = m_dAccel * vy / length;
    } else if (vx != 0.0) {
        x = vx > 0.0 ? m_dAccel : -m_dAccel;
        y = 0.0;
    } else if (vy != 0.0) {
        x = 0.0;
        y = vy > 0.0 ? m_dAccel : -m_dAccel;
    } else {
        x = y = 0.0;
    }
    // Spreads the gain over the steps of 60 frames, so that it can be added at every step.
    const double scale = RunStepsD() * 60.0;
    x /= scale;
    y /= scale;
}

// Gives dots per step from tenths of a dot per frame: 30 at two steps per frame is 1.5. Needed
// before StepsForDistance and AimAt, which use m_dTrajSpeed.
void cShotObj::StartTrajectory()
{
    m_dTrajSpeed = (m_Def.m_wSpeed + m_Def.m_wSpeedClone * m_sCloneNo) * 0.1 / RunStepsD();
}

// Distances count 16-dot units: 5 at 2 dots per step take 40 steps. Zero speed gives 0, so a start
// or end set by it falls on the first step.
int32_t cShotObj::StepsForDistance(int32_t hbl) const
{
    if (m_dTrajSpeed == 0.0)
        return 0;
    return static_cast<int32_t>(hbl * 16 / m_dTrajSpeed);
}

void cShotObj::AimAt(const cCharaObj& target, double& vx, double& vy)
{
    UpdateScreenRect();
    int32_t direction = 0;
    AimSpeed(vx, vy, direction, &target, CentreX(*this), CentreY(*this), CentreX(target), CentreY(target),
             m_dTrajSpeed, m_bFollowScroll, 1, 0);
}

// Without acceleration the speed is replaced at every homing step, so the shot turns at once. With
// it, the speed is set only on the first homing step; afterwards just the drive turns and the shot
// curves.
void cShotObj::HomeToward(const cCharaObj& target)
{
    double vx = 0.0;
    double vy = 0.0;
    AimAt(target, vx, vy);
    if (!m_bAccel) {
        m_dSpeedX = vx;
        m_dSpeedY = vy;
        return;
    }
    if (m_nStepCount == m_nTrajStart) {
        m_dSpeedX = vx;
        m_dSpeedY = vy;
    }
    SetAccelDir(m_dDriveX, m_dDriveY, vx, vy);
}

// Rebuilds the displacement from scroll and own speed, in an order where the trajectory acts
// before its speed is added. Under gravity m_dVy is left alone at the start, since it carries the
// fall from step to step.
int cShotObj::Step()
{
    if (!m_bIsShot)
        return StepSword();

    if (ScrollCarriesShot(*this)) {
        m_dVx = AutoScrollSpeedX();
        if (IgnoresGravity())
            m_dVy = AutoScrollSpeedY();
    } else {
        m_dVx = 0.0;
        if (IgnoresGravity())
            m_dVy = 0.0;
    }

    const uint8_t kind = static_cast<uint8_t>(m_Def.m_cTrajectory);
    // A number outside the table runs no handler, and the shot keeps its speed.
    if (kind < kTrajectoryCount)
        TrajectoryHandlers[kind](*this);

    if (m_bAccel) {
        m_dSpeedX += m_dDriveX;
        if (IgnoresGravity())
            m_dSpeedY += m_dDriveY;
        else
            m_dVy += m_dDriveY;
    }
    m_dVx += m_dSpeedX;
    if (IgnoresGravity())
        m_dVy += m_dSpeedY;

    // The count is tested before it is lowered: a lifetime of 0 ends in the first step, one of 3
    // in the fourth.
    if (m_Def.m_bLifetimeOn) {
        if (m_nLifeSteps <= 0)
            return 1;
        --m_nLifeSteps;
    }

    // Zero horizontal movement keeps the last direction, for example in a vertical flight.
    if (m_dVx != 0.0)
        m_nDir = m_dVx > 0.0 ? 1 : 0;

    if (m_Def.m_bDistanceOn) {
        if (m_nRangeSteps > 0) {
            --m_nRangeSteps;
            return 0;
        }
        if (!m_Def.m_bStayAtEnd)
            return 1;
        // Stays where the range ended, carried only by the auto-scroll.
        m_dSpeedX = m_dSpeedY = 0.0;
        // Keeps a trajectory handler from giving the resting shot a new speed in later steps.
        m_Def.m_cTrajectory = kTrajStraight;
        if (m_bFollowScroll) {
            if (!g_pPlayScene->m_ScrollX.m_bLimited)
                m_dVx = g_pPlayScene->m_ScrollX.m_dAutoSpeed;
            if (IgnoresGravity() && !g_pPlayScene->m_ScrollY.m_bLimited)
                m_dVy = g_pPlayScene->m_ScrollY.m_dAutoSpeed;
        } else {
            m_dVx = m_dVy = 0.0;
        }
    }
    return 0;
}

int cShotObj::MoveY()
{
    if (m_dDriveY != 0.0)
        m_dVy += m_dDriveY;
    if (m_dVy != 0.0)
        return ApplySpeedY(kClampWholeStage);
    return 0;
}

int cShotObj::MoveX()
{
    if (m_dDriveX != 0.0)
        m_dVx += m_dDriveX;
    // ClampX also refreshes the edges, hit box and cells, so it follows the move. Its result is
    // dropped: reaching the side of the play space does not end the shot here.
    if (m_dVx != 0.0) {
        const double limit = RunSpeedLimit();
        m_dVx = std::clamp(m_dVx, -limit, limit);
        m_dX += m_dVx;
        ClampX();
    }
    return 0;
}

// Returns 3 when the shot was held at a side of the padded space, otherwise 0. The right edge is
// inclusive: in 1000 dots a 16-dot shot is put back to 984, its last dot being 999.
int cShotObj::ClampX()
{
    const int32_t padded = g_pPlayScene->m_ScrollX.m_nPaddedSize;
    int result = 0;
    if (m_dX < 0.0) {
        m_dX = 0.0;
        result = 3;
    } else if (m_dX + m_nHitW - 1 >= padded) {
        m_dX = padded - m_nHitW;
        result = 3;
    }
    m_dRight = m_dX + m_nHitW - 1;
    UpdateBoxesX();
    m_nCellL = CellOf(m_dX);
    m_nCellR = CellOf(m_dRight);
    return result;
}

void cShotObj::UpdateBoxesX()
{
    // Whole dots only, so the box does not shift with the fraction of the position.
    m_dHitL = std::trunc(m_dX) + m_nBoxX;
    m_dHitR = m_dHitL + m_nBoxW - 1;
}

void cShotObj::UpdateBoxesY()
{
    m_dHitT = std::trunc(m_dY) + m_nBoxY;
    m_dHitB = m_dHitT + m_nBoxH - 1;
}

// Works from the base box, so repeated calls do not multiply an already enlarged one.
void cShotObj::ScaleHitBoxes(int32_t factor)
{
    m_nBoxX = m_nBaseBoxX * factor;
    m_nBoxY = m_nBaseBoxY * factor;
    m_nBoxW = m_nBaseBoxW * factor;
    m_nBoxH = m_nBaseBoxH * factor;
}

void cShotObj::KeepFeetOnResize(int32_t factor, int32_t oldFactor)
{
    if (factor == oldFactor)
        return;
    // Moves up by half the growth, which holds the vertical centre: from factor 1 to 3 a base
    // height of 16 grows by 32 and the top rises 16.
    m_dY -= static_cast<double>((factor - oldFactor) * (m_nBaseHitH / 2));
    cFieldObj::ClampY(kClampWholeStage);
}

bool cShotObj::HitsBlock() const
{
    if (m_Def.m_cPierceBlocks == 1)
        return false;
    const int32_t shift = g_pPlayScene->m_ScrollX.m_nPitchShift;
    const int32_t side = m_nSide;
    auto hits = [shift, side](double x, double y) {
        // The map's row length is a power of two, so the row is shifted instead of multiplied.
        return BlockMap.CheckedAt(CellOf(x) + (CellOf(y) << shift)).HitModeFor(side) != 0;
    };
    if (m_nHitW > 32) {
        // Every cell under the rectangle: 32-dot steps ending exactly on the far edges.
        for (double y = m_dY;; y = std::min(y + 32.0, m_dBottom)) {
            // Testing 48 dots from x 0 visits 0, 32 and 47; the far edge ends the loop.
            for (double x = m_dX;; x = std::min(x + 32.0, m_dRight)) {
                if (hits(x, y))
                    return true;
                if (x >= m_dRight)
                    break;
            }
            if (y >= m_dBottom)
                break;
        }
        return false;
    }
    // A side of at most 32 dots touches no more than two cells, and its end points lie in them.
    return hits(m_dX, m_dY) || hits(m_dX, m_dBottom) || hits(m_dRight, m_dY) || hits(m_dRight, m_dBottom);
}

int cShotObj::StepSword()
{
    // Looked up by id at every step, so a sword ends once its owner can no longer be found.
    cCharaObj* owner = FindCharaById(m_nOwnerId);
    if (owner == nullptr)
        return 1;
    owner->UpdateScreenRect();
    m_nDir = owner->m_nDir;

    const cEdSwordType& type = Database.m_SwordTypes.CheckedAt(static_cast<uint8_t>(m_Def.m_cTrajectory));
    const cEdSwordPos& pos = type.m_Positions.CheckedAt(m_nSwordPos);
    const int32_t factor = SizeFactor();
    // The count is 0 at the start of each position, so base and enlarged sizes are taken anew
    // before the placement uses them.
    if (m_nStepCount == 0) {
        m_nBaseDrawW = m_nBaseHitW = m_nBaseBoxW = pos.m_nSrcWidth;
        m_nBaseDrawH = m_nBaseHitH = m_nBaseBoxH = pos.m_nSrcHeight;
        m_nDrawW = m_nHitW = m_nBoxW = factor * pos.m_nSrcWidth;
        m_nDrawH = m_nHitH = m_nBoxH = factor * pos.m_nSrcHeight;
    }

    const int32_t left = owner->m_nScrLeft;
    const int32_t top = owner->m_nScrTop;
    const int32_t right = owner->m_nScrRight;
    const int32_t bottom = owner->m_nScrBottom;
    const double scrollX = g_pPlayScene->m_ScrollX.m_dPos;
    const double scrollY = g_pPlayScene->m_ScrollY.m_dPos;
    const bool ownerRight = owner->m_nDir != 0;
    // Lines up the vertical centres of owner and sword. Owner coordinates are on the screen, so
    // the scroll position is added to get back to the play space.
    const int32_t besideY = top + (owner->m_nDrawH >> 1) - (m_nDrawH >> 1);
    switch (pos.m_nDirection) {
    case kSwordFront:
        m_dX = (ownerRight ? right + 1 : left - m_nDrawW) + scrollX;
        m_dY = besideY + scrollY;
        break;
    case kSwordBack:
        // A sword behind the owner faces the other way.
        m_nDir = ownerRight ? 0 : 1;
        m_dX = (ownerRight ? left - m_nDrawW : right + 1) + scrollX;
        m_dY = besideY + scrollY;
        break;
    case kSwordUp:
        m_dX = left + (owner->m_nDrawW >> 1) - (m_nDrawW >> 1) + scrollX;
        m_dY = top - m_nDrawH + scrollY;
        break;
    case kSwordDown:
        m_dX = left + (owner->m_nDrawW >> 1) - (m_nDrawW >> 1) + scrollX;
        m_dY = bottom + 1 + scrollY;
        break;
    default:
        break;
    }

    // The mirror flags count only for an owner facing right; facing left uses the stored offsets
    // as they are. Offsets grow with the size factor.
    if (ownerRight) {
        m_dX += factor * (pos.m_bMirrorX ? -pos.m_nOffsetX : pos.m_nOffsetX);
        m_dY += factor * (pos.m_bMirrorY ? -pos.m_nOffsetY : pos.m_nOffsetY);
    } else {
        m_dX += factor * pos.m_nOffsetX;
        m_dY += factor * pos.m_nOffsetY;
    }

    ClampX();
    cFieldObj::ClampY(kClampWholeStage);

    ++m_nStepCount;
    // Time is in tenths of a second: 1 at two steps per frame allows 12 steps, and the 13th call
    // moves on.
    if (m_nStepCount <= pos.m_nTime * 6 * RunSteps())
        return 0;
    m_nStepCount = 0;
    ++m_nSwordPos;
    // Ends after the last position; otherwise the next call loads the new one.
    return m_nSwordPos >= static_cast<int32_t>(type.m_Positions.size()) ? 1 : 0;
}

// The group has to point to the stored copy, not to the argument, so the address is taken after
// push_back. The shot's m_nSide must be settled by then, as it selects the group.
void AddShotToScene(const cShotObj& shot)
{
    PlayScene& scene = *g_pPlayScene;
    scene.m_Shots.push_back(shot);
    cShotObj& copy = scene.m_Shots.back();
    scene.m_ShotGroups.CheckedAt(copy.m_nSide).push_back(&copy);
}
