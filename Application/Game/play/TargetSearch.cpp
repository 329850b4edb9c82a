/*
 * Filters and finds characters and computes the speeds that steer an object to a point, along a
 * wave or within reach. The HomeTo methods pass screen centres to the aim functions, which write
 * speeds and a turn into the command run and return 1 when the target is less than a step away;
 * the snap option then puts the centre on it. Auto-scroll enters the speeds according to the
 * compatibility flag, the mover and the screenRelative argument.
 */
#include "play/TargetSearch.h"

#include "globals/GameGlobals.h"
#include "play/FlowRun.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StageRun.h"

#include <cmath>

// Dead characters never pass; each of the other tests counts only when its option is set.
bool CharaFilter::Passes(const cCharaObj& chara) const
{
    if (useId && chara.m_Def.m_cCharaId != id)
        return false;
    if (chara.m_bDead)
        return false;
    if (excludeIdentity && chara.m_nId == identity)
        return false;
    if (excludeInvincible1 && chara.m_Def.m_cInvincible == 1)
        return false;
    if (excludeInvincible2 && chara.m_Def.m_cInvincible == 2)
        return false;
    if (excludeBlock && chara.m_Def.m_cBlock != 0)
        return false;
    return true;
}

int32_t CentreX(const cFieldObj& obj)
{
    return obj.m_nScrLeft + (obj.m_nDrawW >> 1);
}

int32_t CentreY(const cFieldObj& obj)
{
    return obj.m_nScrTop + (obj.m_nDrawH >> 1);
}

// Heroes are searched first, so a hero wins if a number occurs twice. The pointer refers to the
// list element itself.
cCharaObj* FindCharaById(int32_t identity)
{
    for (cHeroObj& hero : Player)
        if (hero.m_nId == identity)
            return &hero;
    for (cNpcObj& chara : Charas)
        if (chara.m_nId == identity)
            return &chara;
    return nullptr;
}

bool NearestSearchOnScreenOnly()
{
    return CurStage.m_bNoDamageOffScreen != 0;
}

namespace {

// An axis marked as limited counts as standing still, whatever speed it holds.
double AxisSpeed(const cScrollAxis& axis)
{
    return axis.m_bLimited ? 0.0 : axis.m_dAutoSpeed;
}

bool CompatAutoScroll()
{
    return SystemData.m_bCompatAutoScroll != 0;
}

int32_t DirectionOf(double vx)
{
    if (vx < 0.0)
        return 1;
    if (vx > 0.0)
        return 2;
    return 0;
}

// The speed u with |u| = V such that u - S points along d. Writes the speeds as far as
// they are computed; false when the equation gives no usable answer.
bool Intercept(double& vx, double& vy, double dx, double dy, double ownX, double ownY, double targetX,
               double targetY, double sx, double sy, double v)
{
    // Two equal points give no direction to solve for.
    if (dx == 0.0 && dy == 0.0)
        return false;
    // Solves along the longer distance, so the divisor cannot be zero. For d = (10, 0), a scroll
    // of (0, 3) and V = 5, the discriminant is 64 and ux is 4; vy becomes 3. The speed (4, 3) has
    // length 5, and less the scroll it is (4, 0), along d.
    if (std::fabs(dx) > std::fabs(dy)) {
        const double m = dy / dx;
        const double w = 1.0 + m * m;
        const double y = (2.0 * dy * dy * sx - 2.0 * dx * dy * sy) / (dx * dx);
        const double r = (sy * dx - sx * dy) * (sy * dx - sx * dy);
        const double discriminant = y * y - 4.0 * w * (r / (dx * dx) - v * v);
        if (discriminant < 0.0)
            return true;  // too slow to make up for the scroll: keep the straight speed
        // The root on the side of d: the other root when d points to the left.
        const double ux = (dx > 0.0 ? y + std::sqrt(discriminant) : y - std::sqrt(discriminant)) / (2.0 * w);
        vx = ux;
        if (sx - ux == 0.0)
            return false;
        // The number of steps until both meet along x; vy must cover dy and the scroll of that
        // time.
        const double t = (ownX - targetX) / (sx - ux);
        if (t == 0.0)
            return false;
        vy = (t * sy + dy) / t;
    } else {
        // The same solution with the axes exchanged. Equal distances come here too, and dy is then
        // not zero because two zeros were ruled out above.
        const double w = 1.0 + dx * dx / (dy * dy);
        const double y = (2.0 * dx * dx * sy - 2.0 * dx * dy * sx) / (dy * dy);
        const double r = (sx * dy - sy * dx) * (sx * dy - sy * dx);
        const double discriminant = y * y - 4.0 * w * (r / (dy * dy) - v * v);
        if (discriminant < 0.0)
            return true;
        const double uy = (dy > 0.0 ? y + std::sqrt(discriminant) : y - std::sqrt(discriminant)) / (2.0 * w);
        vy = uy;
        if (sy - uy == 0.0)
            return false;
        const double t = (ownY - targetY) / (sy - uy);
        if (t == 0.0)
            return false;
        vx = (t * sx + dx) / t;
    }
    return true;
}

}  // namespace

double AutoScrollSpeedX()
{
    return g_pPlayScene != nullptr ? AxisSpeed(g_pPlayScene->m_ScrollX) : 0.0;
}

double AutoScrollSpeedY()
{
    return g_pPlayScene != nullptr ? AxisSpeed(g_pPlayScene->m_ScrollY) : 0.0;
}

// Sets the speed toward the target and corrects it for the scroll. The compatibility mode adds the
// scroll; otherwise a mover that does not follow it has it subtracted, and one that does gets an
// intercept course unless screenRelative is set. With noFlee a negative speed skips the diagonal
// flight and points straight away from the target.
int AimSpeed(double& vx, double& vy, int32_t& direction, const cFieldObj* mover, double ownX, double ownY,
             double targetX, double targetY, double speed, int32_t screenRelative, int32_t noFlee,
             int32_t stopAtTarget)
{
    vx = 0.0;
    vy = 0.0;
    const double dx = targetX - ownX;
    const double dy = targetY - ownY;
    const double sx = AutoScrollSpeedX();
    const double sy = AutoScrollSpeedY();
    const bool follows = mover != nullptr && mover->m_bFollowScroll;

    if (!noFlee && speed < 0.0) {
        // Flight runs along a diagonal, with the speed divided by the root of 2 on each axis to
        // keep its length: -4 gives about 2.83 on both.
        const double s = -speed * (1.0 / std::sqrt(2.0));
        vx = ownX >= targetX ? s : -s;
        vy = ownY >= targetY ? s : -s;
        direction = DirectionOf(vx);
        if (CompatAutoScroll()) {
            vx += sx;
            vy += sy;
        } else if (mover != nullptr && (screenRelative != 0) != follows) {
            vx -= sx;
            vy -= sy;
        }
        return 0;
    }

    double length = std::sqrt(dx * dx + dy * dy);
    // Avoids a division by zero; both speeds then come out as 0 before the scroll is applied.
    if (length == 0.0)
        length = 1.0;
    vx = speed * dx / length;
    vy = speed * dy / length;

    if (CompatAutoScroll()) {
        vx += sx;
        vy += sy;
    } else if (mover != nullptr) {
        if (!follows) {
            vx -= sx;
            vy -= sy;
        } else if (!screenRelative && (sx != 0.0 || sy != 0.0)) {
            const double v = std::sqrt(vx * vx + vy * vy);
            // A failed intercept returns before the turn is set, so direction keeps the value of
            // the caller.
            if (!Intercept(vx, vy, dx, dy, ownX, ownY, targetX, targetY, sx, sy, v))
                return 0;
        }
    }

    direction = DirectionOf(vx);
    // Arrival is judged on each axis alone, against the speed before the scroll correction: speed
    // 4 with distances 3 and -2 returns 1.
    if (stopAtTarget && std::fabs(dx) < std::fabs(speed) && std::fabs(dy) < std::fabs(speed))
        return 1;
    return 0;
}

namespace {

// Equal positions count as being past the target and give -v. The scroll is added only in the
// compatibility mode, for a mover that follows it and is not screen-relative.
int AimOneAxis(double& speed, double& otherSpeed, const cFieldObj* mover, double own, double target, double v,
               double scroll, int32_t screenRelative, int32_t stopAtTarget)
{
    speed = own >= target ? -v : v;
    if (!screenRelative && mover != nullptr && mover->m_bFollowScroll && CompatAutoScroll())
        speed += scroll;
    otherSpeed = 0.0;
    return stopAtTarget && std::fabs(v) > std::fabs(own - target) ? 1 : 0;
}

}  // namespace

// The turn comes from the positions and not from the sign of v, so a negative speed moves away
// while still turned to the target.
int AimSpeedX(double& speed, double& otherSpeed, int32_t& direction, const cFieldObj* mover, double own,
              double target, double v, int32_t screenRelative, int32_t stopAtTarget)
{
    direction = own >= target ? 1 : 2;
    return AimOneAxis(speed, otherSpeed, mover, own, target, v, AutoScrollSpeedX(), screenRelative, stopAtTarget);
}

// A vertical move asks for no turn, hence the 0.
int AimSpeedY(double& speed, double& otherSpeed, int32_t& direction, const cFieldObj* mover, double own,
              double target, double v, int32_t screenRelative, int32_t stopAtTarget)
{
    direction = 0;
    return AimOneAxis(speed, otherSpeed, mover, own, target, v, AutoScrollSpeedY(), screenRelative, stopAtTarget);
}

namespace {

constexpr double kRadPerDegree = 0.017453292519943295;

// r and the phase angle of the step; then the phase advances and wraps.
double WaveAngle(double period, double& phase, double phaseStep, double phaseOffset, double& r)
{
    const double n = RunStepsD();
    r = period * kRadPerDegree;
    // The phase is kept multiplied by the steps n: with n = 4, a phase of 360 stands for 90
    // degrees and the wrap comes at 1440. One subtraction suffices only while phaseStep stays
    // below 360 * n. A whole-numbered period makes the wrap free of a jump.
    const double angle = r * (phase / n + phaseOffset);
    phase += phaseStep;
    if (phase >= 360.0 * n)
        phase -= 360.0 * n;
    return angle;
}

}  // namespace

// The change per step of amplitude * sin(angle) when the phase advances by 1. Each call moves the
// phase on, so it should be called once for each step.
double WaveSpeed(double amplitude, double period, double& phase, double phaseStep, double phaseOffset)
{
    double r = 0.0;
    const double angle = WaveAngle(period, phase, phaseStep, phaseOffset, r);
    return amplitude * r * std::cos(angle) / RunStepsD();
}

// The second derivative of the same wave, hence r and the step count squared. It advances the
// phase as WaveSpeed does, so the two must not share one phase within a step.
double WaveAccel(double amplitude, double period, double& phase, double phaseStep, double phaseOffset)
{
    double r = 0.0;
    const double angle = WaveAngle(period, phase, phaseStep, phaseOffset, r);
    return -amplitude * r * r * std::sin(angle) / (RunStepsD() * RunStepsD());
}

// Tests whether the reach around the centre overlaps the other span, which the margin shortens at
// both ends. Half of the own size counts only on a side that has reach. Position 100, size 32 and
// 48 ahead give 116 to 180; another span of 170 to 202 with margin 4 is 174 to 198, so the result
// is 1.
int IsWithinReach(int32_t position, int32_t size, int32_t otherLow, int32_t otherHigh, int32_t margin,
                  int32_t reachBehind, int32_t reachAhead, int32_t ownExtent)
{
    const int32_t half = size >> 1;
    const int32_t centre = position + half;
    int32_t low = centre - (reachBehind > 0 ? half : 0) - reachBehind;
    int32_t high = centre + (reachAhead > 0 ? half : 0) + reachAhead;
    // With no reach at all the span would be a single point; ownExtent widens it to the own body.
    if (ownExtent && reachBehind == 0 && reachAhead == 0) {
        low = centre - half;
        high = centre + half;
    }
    return low <= otherHigh - margin && otherLow + margin <= high ? 1 : 0;
}

namespace {

// The snap option of a move ("ブレを防止"): on arrival the centre is put on the target.
bool SnapsToTarget(const cCommandRun& run)
{
    return run.m_lpCommand != nullptr && run.m_lpCommand->m_pMove && run.m_lpCommand->m_pMove->m_bNoJitter;
}

}  // namespace

// noFlee is passed as 0, so a negative m_dSpeed takes the diagonal flight of AimSpeed.
void cCharaObj::HomeTo(cCommandRun& run, const cFieldObj* mover, int32_t targetX, int32_t targetY,
                       int32_t screenRelative, int32_t stopAtTarget)
{
    const int reached = AimSpeed(run.m_dVx, run.m_dVy, run.m_nTurn, mover, CentreX(*this), CentreY(*this), targetX,
                                 targetY, run.m_dSpeed, screenRelative, 0, stopAtTarget);
    if (reached == 1 && SnapsToTarget(run))
        SetScreenCenterStop(targetX, targetY, run);
}

void cCharaObj::HomeToX(cCommandRun& run, const cFieldObj* mover, int32_t target, int32_t screenRelative,
                        int32_t stopAtTarget)
{
    const int reached = AimSpeedX(run.m_dVx, run.m_dVy, run.m_nTurn, mover, CentreX(*this), target, run.m_dSpeed,
                                  screenRelative, stopAtTarget);
    if (reached == 1 && SnapsToTarget(run))
        SetScreenCenterXStop(target, run);
}

void cCharaObj::HomeToY(cCommandRun& run, const cFieldObj* mover, int32_t target, int32_t screenRelative,
                        int32_t stopAtTarget)
{
    // The speeds are passed in exchanged order, because the first argument receives the speed of
    // the aimed axis and the second is set to 0.
    const int reached = AimSpeedY(run.m_dVy, run.m_dVx, run.m_nTurn, mover, CentreY(*this), target, run.m_dSpeed,
                                  screenRelative, stopAtTarget);
    if (reached == 1 && SnapsToTarget(run))
        SetScreenCenterYStop(target, run);
}

// The stored target is an offset from the own centre. A move limited to one axis writes only that
// coordinate, so the caller must have filled the other beforehand. If both limits are set,
// m_bNoVertical decides and only x is written.
void cCharaObj::MoveTargetPoint(int32_t& x, int32_t& y, const cCommandRun& run) const
{
    const cEdMove* move = run.m_lpCommand != nullptr ? run.m_lpCommand->m_pMove.get() : nullptr;
    const bool horizontalOnly = move != nullptr && move->m_bNoVertical;
    const bool verticalOnly = move != nullptr && move->m_bNoHorizontal;
    if (horizontalOnly) {
        x = CentreX(*this) + run.m_nTargetX;
    } else if (verticalOnly) {
        y = CentreY(*this) + run.m_nTargetY;
    } else {
        x = CentreX(*this) + run.m_nTargetX;
        y = CentreY(*this) + run.m_nTargetY;
    }
}
