/*
 * Turns the movement, turn and jump commands of a character's flow into speeds. A setup function
 * fills the run once with values such as angle, target offset, speed and step count, mirrored or
 * multiplied by clone number where its command needs it. The handler then works once per step: the
 * move handlers put a speed in m_dVx and m_dVy of the run and mostly hand it to ApplyMove, which
 * changes facing, speed and animation of the character. Setup and handler share the run's work
 * fields, whose meaning differs per command. InstallMovementCommands connects both halves to the
 * command table.
 */
#include "app/GameRequests.h"
#include "globals/GameGlobals.h"
#include "play/CharaObj.h"
#include "play/CommandTable.h"
#include "play/FlowRun.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StageRun.h"
#include "play/TargetSearch.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerDegree = kPi / 180.0;

// Directions after resolving an option.
enum : int32_t {
    // The numbers equal the option values that ResolveDir passes through unchanged. 4 and 5 are
    // left out because they are options relative to the facing, which ResolveDir turns into kUp or
    // kDown.
    kLeft = 2,
    kRight = 3,
    kUp = 6,
    kDown = 7,
    kUpLeft = 8,
    kDownLeft = 9,
    kUpRight = 10,
    kDownRight = 11,
};

// A value with its clone multiplier.
int32_t WithClone(int16_t value, int16_t multiplier, int32_t cloneNo)
{
    // Clone 0 gets the plain value. With value 30 and multiplier 15, clone 2 gets 60. The sum is
    // formed in 32 bits, so it may exceed the 16-bit range of its inputs.
    return value + multiplier * cloneNo;
}

// Truncation toward zero, kept inside the 32-bit range.
int32_t TruncateToInt(double value)
{
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so these cases
    // are caught before the cast. NaN gives 0, larger values stop at the limits, and -2.9 gives
    // -2.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Null when the run has no command or the command carries no move data. Callers take that as
// nothing to do.
const cEdMove* MoveOf(const cCommandRun& run)
{
    return run.m_lpCommand != nullptr ? run.m_lpCommand->m_pMove.get() : nullptr;
}

// The move handlers and CmdJump call this before their own checks, so the hold is released even in
// a step that then moves nothing.
void ClearScreenHold(cCharaObj& chara)
{
    chara.m_bHoldScrX = 0;
    chara.m_bHoldScrY = 0;
}

int32_t FlowInputDir()
{
    // Without a scene or a running flow the answer is 0, which ResolveDir treats as neutral input.
    const cFlowRun* flow = g_pPlayScene != nullptr ? g_pPlayScene->m_pRunFlow : nullptr;
    return flow != nullptr ? flow->m_nInputDir : 0;
}

double CentreXOf(const cFieldObj& obj)
{
    // The half width is an integer division: a width of 33 adds 16.
    return obj.m_dX + obj.m_nHitW / 2;
}

// ---- set-up, once when the flow is built ----

void SetupTargetOffsets(cCommandRun& run, const cEdMove& move, int32_t facing)
{
    // Cells of 32 pixels plus single pixels: 2 cells and 5 dots give 69. Facing 1 is right, so the
    // data is meant for a character facing left, and a flip turns 69 into -69.
    run.m_nTargetX = move.m_wTargetX * 32 + move.m_wTargetXDot;
    run.m_nTargetY = move.m_wTargetY * 32 + move.m_wTargetYDot;
    if (facing == 1) {
        if (move.m_bFlipX)
            run.m_nTargetX = -run.m_nTargetX;
        if (move.m_bFlipY)
            run.m_nTargetY = -run.m_nTargetY;
    }
}

void SetupAngle(cCommandRun& run, const cEdMove& move, const cCharaObj& chara, int32_t facing)
{
    // The mirror works on the angle after the clone share was added: 30 becomes 330, and 0 becomes
    // 360, which the loop brings back to 0. A negative angle is not raised into 0 to 359; sine and
    // cosine accept it as it is.
    run.m_nAngle = WithClone(move.m_wAngle, move.m_wAngleClone, chara.m_sCloneNo);
    if (move.m_bMirrorAngle && facing == 1)
        run.m_nAngle = 360 - run.m_nAngle;
    while (run.m_nAngle >= 360)
        run.m_nAngle -= 360;
}

// Straight moves aim by target point only when asked to; charges always have the offsets.
void SetupAimedMove(cCommandRun& run, cCharaObj& chara, int32_t facing, bool alwaysTarget)
{
    const cEdMove* move = MoveOf(run);
    if (move == nullptr)
        return;
    // The angle and offsets are only stored here. The speed vector waits for the handler's first
    // step, when the character's position and target are current.
    SetupAngle(run, *move, chara, facing);
    if (alwaysTarget || move->m_cAimType == 1)
        SetupTargetOffsets(run, *move, facing);
    if (move->m_cTimingType != 0)
        run.SetupDistance(chara.m_sCloneNo);
}

void SetupStraight(cCommandRun& run, cCharaObj& chara, int32_t facing)
{
    SetupAimedMove(run, chara, facing, false);
}

void SetupCharge(cCommandRun& run, cCharaObj& chara, int32_t facing)
{
    SetupAimedMove(run, chara, facing, true);
}

void SetupHoming(cCommandRun& run, cCharaObj& chara, int32_t facing)
{
    const cEdMove* move = MoveOf(run);
    if (move == nullptr)
        return;
    SetupTargetOffsets(run, *move, facing);
    // For homing the radius fields hold the inaccuracy. Times the steps it becomes the delay that
    // AimWithDelay reads from m_nWork1: 5 at 2 steps gives 10. Zero or less means aiming at the
    // current point in every step.
    run.m_nWork1 = WithClone(move->m_wRadius, move->m_wRadiusClone, chara.m_sCloneNo) * RunSteps();
    if (move->m_cTimingType != 0)
        run.SetupDistance(chara.m_sCloneNo);
}

void SetupDistanceOnly(cCommandRun& run, cCharaObj& chara, int32_t /*facing*/)
{
    const cEdMove* move = MoveOf(run);
    if (move != nullptr && move->m_cTimingType != 0)
        run.SetupDistance(chara.m_sCloneNo);
}

void SetupCircle(cCommandRun& run, cCharaObj& chara, int32_t facing)
{
    const cEdMove* move = MoveOf(run);
    if (move == nullptr)
        return;
    const int32_t n = RunSteps();
    const int32_t clone = chara.m_sCloneNo;
    int32_t added = 0;
    // A horizontal flip reverses the rotation and moves both end angles by half a turn; a vertical
    // flip only reverses. With both flips the rotation is back where it was and the half turn
    // remains. Rotations 2 and 3 are not swapped, as CmdMoveCircle derives them from the facing.
    if (facing == 1) {
        if (move->m_bFlipX) {
            if (run.m_cDir == 0 || run.m_cDir == 1)
                run.m_cDir = static_cast<int8_t>(1 - run.m_cDir);
            added = 180;
        }
        if (move->m_bFlipY && (run.m_cDir == 0 || run.m_cDir == 1))
            run.m_cDir = static_cast<int8_t>(1 - run.m_cDir);
    }
    int32_t radius = WithClone(move->m_wRadius, move->m_wRadiusClone, clone);
    // The radius is held to 0 to 20 units of 16 pixels. At 0 the handler does nothing.
    radius = radius < 0 ? 0 : radius > 20 ? 20 : radius;
    run.m_nWork1 = radius * 16 * n;
    // Here m_wAngle is the start angle and m_wDistance the end angle. Both are kept multiplied by
    // the step count, which the divisions by n below take out again.
    run.m_nWork2 = (added + WithClone(move->m_wAngle, move->m_wAngleClone, clone)) * n;
    run.m_nWork3 = (added + WithClone(move->m_wDistance, move->m_wDistanceClone, clone)) * n;
    // The order is decided on the plain values, without clone share. From 0 to 180 degrees with n
    // = 2 the range is 360.
    const int32_t range =
        move->m_wAngle < move->m_wDistance ? run.m_nWork3 - run.m_nWork2 : run.m_nWork2 - run.m_nWork3;
    if (move->m_cTimingType == 0) {
        // A run time of 0 steps turns the whole range in its single step.
        const int32_t steps = run.m_nRunSteps > 0 ? run.m_nRunSteps : 1;
        // Degrees per step: a range of 360 over 90 steps with n = 2 gives 2. The timing numbers
        // differ from SetupDistance: here 0 derives the speed from the time and 1 the time from
        // the speed.
        run.m_dSpeed = static_cast<double>(range) / steps / n;
    } else if (move->m_cTimingType == 1 && run.m_dSpeed != 0.0) {
        run.m_nRunSteps = std::abs(TruncateToInt(range / run.m_dSpeed / n));
    }
}

void SetupJump(cCommandRun& run, cCharaObj& chara, int32_t /*facing*/)
{
    // The command is used without a null check, so the run must have one. The computed frame count
    // is written into the command itself as well as into the run, and the height is narrowed to 8
    // bits before use.
    cEdCommand& command = *run.m_lpCommand;
    const int8_t height = static_cast<int8_t>(command.m_params.CheckedAt(2));
    run.m_dSpeed = JumpSpeedForHeight(chara, height);
    command.m_wTime = static_cast<int16_t>(JumpFramesForHeight(chara, height));
    run.m_nRunSteps = command.m_wTime * RunSteps() * 6;
}

// ---- handlers, once per step ----

void CmdMoveStraight(cCharaObj& chara, cCommandRun& run)
{
    ClearScreenHold(chara);
    const cEdMove* move = MoveOf(run);
    if (move == nullptr)
        return;
    // The vector is worked out on the first step and kept in the run, so later turns of the
    // character or shifts of the aim do not bend the path.
    if (!run.m_bInit) {
        run.m_bInit = 1;
        if (move->m_cAimType == 0) {
            // Angle 0 goes through DirVelocity, which gives exact zeros; for a move straight up,
            // the cosine of 90 degrees would leave a tiny sideways speed.
            if (run.m_nAngle != 0)
                chara.AngleVelocity(run, run.m_dSpeed, run.m_cDir, run.m_nAngle);
            else
                chara.DirVelocity(run, run.m_dSpeed, run.m_cDir);
        } else {
            chara.TargetVelocity(run, *move, run.m_dSpeed, run.m_nTargetX, run.m_nTargetY);
        }
        // TargetVelocity can return a vertical speed for a character under gravity; it is dropped
        // here so that gravity alone governs the height.
        if (!chara.m_bNoGravity)
            run.m_dVy = 0.0;
    } else if (move->m_bReverseOnTurn && chara.IsFacingLocked() && chara.m_nDir != run.m_nLastDir) {
        run.m_dVx = -run.m_dVx;
        run.m_dVy = -run.m_dVy;
    }
    chara.ApplyMove(run.m_dVx, run.m_dVy, run.m_nTurn, run, *move, 0);
    // Taken after ApplyMove, so a turn made by this move itself does not count as a change of
    // facing in the next step.
    run.m_nLastDir = chara.m_nDir;
}

void CmdMoveGroundTurn(cCharaObj& chara, cCommandRun& run)
{
    ClearScreenHold(chara);
    const cEdMove* move = MoveOf(run);
    if (move == nullptr || chara.m_bNoGravity)
        return;
    // While an impact speed acts, the character keeps walking ahead and the floor edge test is
    // left out.
    if (chara.m_dImpactX != 0.0 || chara.m_dImpactY != 0.0) {
        run.m_dVx = chara.DirSign() * run.m_dSpeed;
        run.m_dVy = 0.0;
        run.m_nTurn = 0;
    } else {
        chara.GroundTurnStep(run);
    }
    // The last argument lets the turn through even when the facing is locked.
    chara.ApplyMove(run.m_dVx, run.m_dVy, run.m_nTurn, run, *move, 1);
}

// One axis of the circle movement: its speed from the accumulator (moved on by the steps
// per frame times the speed) and the phase in degrees.
double CircleTerm(const cCommandRun& run, double& accumulator, double phase)
{
    return WaveSpeed(run.m_nWork1, 1.0, accumulator, RunStepsD() * run.m_dSpeed, phase);
}

void CmdMoveCircle(cCharaObj& chara, cCommandRun& run)
{
    ClearScreenHold(chara);
    const cEdMove* move = MoveOf(run);
    if (move == nullptr || run.m_nWork1 == 0)
        return;
    // Both axes start at the start angle but have an accumulator of their own, since CircleTerm
    // moves on the one it is given. An axis that is switched off does not advance.
    if (!run.m_bInit) {
        run.m_bInit = 1;
        run.m_dWork1 = run.m_nWork2;
        run.m_dWork2 = run.m_nWork2;
    }
    // Rotation 2 follows the facing and 3 opposes it: facing right gives 1 and 0. It is read anew
    // in each step, so a turn on the way reverses the circle.
    int32_t rotation = run.m_cDir;
    if (rotation == 2)
        rotation = chara.m_nDir == 1 ? 1 : 0;
    else if (rotation == 3)
        rotation = chara.m_nDir == 0 ? 1 : 0;
    // The two phases lie half a turn apart, which flips the vertical speed against the horizontal
    // one and so sets the sense of rotation. Under gravity the vertical part is left out and a
    // sideways swing remains.
    const double phase = rotation == 1 ? 90.0 : 270.0;
    run.m_dVx = 0.0;
    run.m_dVy = 0.0;
    if (!move->m_bNoHorizontal)
        run.m_dVx = -CircleTerm(run, run.m_dWork1, 0.0) * run.m_dSpeed;
    if (chara.m_bNoGravity && !move->m_bNoVertical)
        run.m_dVy = -CircleTerm(run, run.m_dWork2, phase) * run.m_dSpeed;
    chara.ApplyMove(run.m_dVx, run.m_dVy, 0, run, *move, 0);
}

// Turns the aimed speed of a charge by `angle` degrees on the screen, keeping its size.
void RotateCharge(cCharaObj& chara, cCommandRun& run)
{
    // Screen y grows downward, so the vertical speed is negated going into the angle and again
    // coming out. Speed 4 to the right turned by 90 becomes 4 upward. Under gravity only the
    // horizontal share is written: turned by 60, 4 becomes 2.
    const double phi = std::atan2(-run.m_dVy, run.m_dVx) + run.m_nAngle * kRadPerDegree;
    run.m_dVx = std::cos(phi) * run.m_dSpeed;
    if (chara.m_bNoGravity)
        run.m_dVy = -std::sin(phi) * run.m_dSpeed;
}

void CmdMoveCharge(cCharaObj& chara, cCommandRun& run)
{
    ClearScreenHold(chara);
    const cEdMove* move = MoveOf(run);
    if (move == nullptr)
        return;
    // The aim is taken once, so a charge does not follow a target that moves afterwards. The flag
    // is set before the target is examined, so a target missing or dead at this moment is not
    // aimed at in later steps either.
    if (!run.m_bInit) {
        run.m_bInit = 1;
        cCharaObj* target = chara.m_pTarget;
        if (target == nullptr) {
            run.m_dVx = 0.0;
            run.m_dVy = 0.0;
            return;
        }
        if (target->m_bDead)
            return;
        if (chara.m_bNoGravity) {
            int32_t x = 0;
            int32_t y = 0;
            target->MoveTargetPoint(x, y, run);
            chara.SteerToward(run, *move, target, x, y);
        } else if (move->m_bNoHorizontal) {
            run.m_dVx = 0.0;
        } else {
            // Under gravity only the horizontal distance counts, from centre to centre plus the
            // target offset.
            double other = 0.0;
            AimSpeedX(run.m_dVx, other, run.m_nTurn, target, CentreX(chara), CentreX(*target) + run.m_nTargetX,
                      run.m_dSpeed, chara.m_bFollowScroll, 0);
        }
        if (run.m_nAngle != 0)
            RotateCharge(chara, run);
    }
    if (!chara.m_bNoGravity)
        run.m_dVy = 0.0;
    chara.ApplyMove(run.m_dVx, run.m_dVy, run.m_nTurn, run, *move, 0);
}

// One homing aim: toward the current point without inaccuracy, else every `delay` steps
// toward the point recorded `delay` steps earlier.
template <typename CurrentPoint, typename Steer>
void AimWithDelay(cCommandRun& run, CurrentPoint&& current, Steer&& steer)
{
    // With delay 3 and points p0, p3, p6 at those ticks: tick 0 aims at p0, tick 3 at p0 again,
    // tick 6 at p3. Between these ticks the speed in the run stays as it was.
    const int32_t delay = run.m_nWork1;
    if (delay <= 0) {
        steer(current());
        return;
    }
    // Tick 0 starts the queue afresh with the current point, so that front() has an entry on the
    // first aim. Afterwards one push and one pop keep it at a single point.
    if (run.m_nTick == 0) {
        run.m_lSpawned.clear();
        run.m_lSpawned.push_back(current());
    }
    if (run.m_nTick % delay == 0) {
        steer(run.m_lSpawned.front());
        run.m_lSpawned.push_back(current());
        run.m_lSpawned.pop_front();
    }
}

void CmdMoveHoming(cCharaObj& chara, cCommandRun& run)
{
    ClearScreenHold(chara);
    const cEdMove* move = MoveOf(run);
    cCharaObj* target = chara.m_pTarget;
    // Leaving here also skips the tick count, so the delay stands still while there is no living
    // target.
    if (move == nullptr || target == nullptr || target->m_bDead)
        return;
    if (chara.m_bNoGravity) {
        AimWithDelay(
            run,
            [&] {
                int32_t x = 0;
                int32_t y = 0;
                target->MoveTargetPoint(x, y, run);
                return cCommandRun::Point{static_cast<double>(x), static_cast<double>(y)};
            },
            [&](const cCommandRun::Point& point) {
                chara.SteerToward(run, *move, target, static_cast<int32_t>(point.x), static_cast<int32_t>(point.y));
            });
    } else {
        if (move->m_bNoHorizontal)
            return;
        // Height plays no part under gravity, so the recorded point carries 0 as its y and the
        // steering ignores it.
        AimWithDelay(
            run, [&] { return cCommandRun::Point{static_cast<double>(CentreX(*target) + run.m_nTargetX), 0.0}; },
            [&](const cCommandRun::Point& point) {
                chara.HomeToX(run, target, static_cast<int32_t>(point.x), chara.m_bFollowScroll, move->m_bNoJitter);
            });
        run.m_dVy = 0.0;
    }
    chara.ApplyMove(run.m_dVx, run.m_dVy, run.m_nTurn, run, *move, 0);
    ++run.m_nTick;
}

void CmdMoveAvoidOffscreen(cCharaObj& chara, cCommandRun& run)
{
    ClearScreenHold(chara);
    const cEdMove* move = MoveOf(run);
    if (move == nullptr)
        return;
    // The speed is computed anew in each step, because it depends on where the character is on the
    // screen now.
    chara.AvoidOffscreenStep(run);
    if (!chara.m_bNoGravity)
        run.m_dVy = 0.0;
    chara.ApplyMove(run.m_dVx, run.m_dVy, 0, run, *move, 0);
}

void CmdMoveDisable(cCharaObj& chara, cCommandRun& /*run*/)
{
    // Clears what earlier commands added to the speeds in this step, along with the stored
    // inertia. A move command that runs later in the same step still adds its speed.
    chara.m_dVx = chara.m_dVy = 0.0;
    chara.m_dDriveX = chara.m_dDriveY = 0.0;
    chara.m_dImpactX = chara.m_dImpactY = 0.0;
    chara.m_bHoldScrX = chara.m_bHoldScrY = 0;
    chara.m_bHoldGravity = 1;
}

void CmdTurn(cCharaObj& chara, cCommandRun& run)
{
    // Acts only on characters with a locked facing; for others ApplyMove sets the facing from the
    // movement.
    if (!chara.IsFacingLocked())
        return;
    // The sound is requested even when the chosen case leaves the facing as it is.
    if (run.m_nTick == 0) {
        RequestDbSound(run.m_lpCommand->m_wSound);
        const cCharaObj* target = chara.m_pTarget;
        switch (run.m_lpCommand->m_params.CheckedAt(0)) {
        case 0:
            chara.m_nDir = 0;
            break;
        case 1:
            chara.m_nDir = 1;
            break;
        case 2:
        case 3:
            if (target != nullptr) {
                // 1 is right. With equal centres toward becomes 0, so option 2 faces left and
                // option 3 right.
                const int32_t toward = CentreXOf(*target) > CentreXOf(chara) ? 1 : 0;
                chara.m_nDir = run.m_lpCommand->m_params.CheckedAt(0) == 2 ? toward : 1 - toward;
            }
            break;
        case 4:
            // Values other than 0 and 1 name no side, and the facing is kept.
            if (chara.m_nLastWallSide == 0 || chara.m_nLastWallSide == 1)
                chara.m_nDir = chara.m_nLastWallSide;
            break;
        case 5:
            if (chara.m_nLastWallSide == 0 || chara.m_nLastWallSide == 1)
                chara.m_nDir = 1 - chara.m_nLastWallSide;
            break;
        default:
            break;
        }
    }
    // The counter wraps, so a lasting command repeats its turn and sound at this interval: with 6
    // steps it acts in steps 0, 6, 12.
    if (++run.m_nTick >= RunTenthSteps())
        run.m_nTick = 0;
}

void CmdJump(cCharaObj& chara, cCommandRun& run)
{
    ClearScreenHold(chara);
    chara.Jump(run);
    ++run.m_nTick;
}

}  // namespace

void cCommandRun::SetupDistance(int32_t cloneNo)
{
    const cEdMove* move = MoveOf(*this);
    if (move == nullptr)
        return;
    // Unit 1 takes the distance as it is, others count 16 each: 10 becomes 160. Over 80 steps that
    // is a speed of 2. At speed 3 it gives 53 steps, and the remaining distance of 1 is not
    // travelled.
    double distance = WithClone(move->m_wDistance, move->m_wDistanceClone, cloneNo);
    if (move->m_cDistanceUnit != 1)
        distance *= 16;
    if (move->m_cTimingType == 1) {
        // A run time of 0 steps covers the distance in its single step.
        m_dSpeed = m_nRunSteps > 0 ? distance / m_nRunSteps : distance;
    } else if (move->m_cTimingType == 2) {
        // Without speed the command never gets anywhere: it ends at once.
        m_nRunSteps = m_dSpeed != 0.0 ? TruncateToInt(distance / m_dSpeed) : 0;
    }
}

// Options 0 and 1 are ahead and behind. 4 and 5 are vertical and swap with the facing: facing left
// 4 is up, facing right it is down. Values not listed come back unchanged, so callers must expect
// numbers that are no direction.
int32_t cCharaObj::ResolveDir(int32_t option)
{
    const bool right = m_nDir == 1;
    switch (option) {
    case 0:
        return right ? kRight : kLeft;
    case 1:
        return right ? kLeft : kRight;
    case 4:
        return right ? kDown : kUp;
    case 5:
        return right ? kUp : kDown;
    case kDirectionInput: {
        // Indexed by the input direction 1 to 8; entry 0 is only a filler, since 0 has been
        // answered with the facing before.
        static constexpr int32_t kFromInput[9] = {0, kLeft, kRight, kUp, kDown, kUpLeft, kDownLeft, kUpRight, kDownRight};
        const int32_t input = FlowInputDir();
        if (input < 1 || input > 8)  // neutral, or left and right at once
            return right ? kRight : kLeft;
        int32_t dir = kFromInput[input];
        // Under gravity a diagonal input becomes plain left or right, so the character moves at
        // full speed and not at the diagonal share. Up and down stay, and DirVelocity gives them
        // no speed.
        if (!m_bNoGravity) {
            if (dir == kUpLeft || dir == kDownLeft)
                dir = kLeft;
            else if (dir == kUpRight || dir == kDownRight)
                dir = kRight;
        }
        return dir;
    }
    default:
        return option;
    }
}

void cCharaObj::DirVelocity(cCommandRun& run, double speed, int32_t option)
{
    run.m_dVx = 0.0;
    run.m_dVy = 0.0;
    const int32_t dir = ResolveDir(option);
    // Leaves with zero speeds and the turn request as it was.
    if (dir < kLeft || dir > kDownRight)
        return;
    // Both parts of a diagonal get speed / sqrt(2), so 4 becomes about 2.83 each way and the total
    // stays 4.
    const double diagonal = speed * kSqrt2Inverse;
    const bool flyer = m_bNoGravity != 0;
    int32_t turn = 0;
    switch (dir) {
    case kLeft:
        run.m_dVx = -speed;
        turn = 1;
        break;
    case kRight:
        run.m_dVx = speed;
        turn = 2;
        break;
    case kUp:
        run.m_dVy = flyer ? -speed : 0.0;
        break;
    case kDown:
        run.m_dVy = flyer ? speed : 0.0;
        break;
    case kUpLeft:
    case kDownLeft:
        run.m_dVx = -diagonal;
        run.m_dVy = flyer ? (dir == kUpLeft ? -diagonal : diagonal) : 0.0;
        turn = 1;
        break;
    case kUpRight:
    case kDownRight:
        run.m_dVx = diagonal;
        run.m_dVy = flyer ? (dir == kUpRight ? -diagonal : diagonal) : 0.0;
        turn = 2;
        break;
    default:
        return;  // 4 and 5 are no directions
    }
    // With a locked facing the request already in the run is kept, not cleared.
    if (!IsFacingLocked())
        run.m_nTurn = turn;
}

void cCharaObj::AngleVelocity(cCommandRun& run, double speed, int32_t option, int32_t angle)
{
    // Angles count from left = 0 over up = 90 to right = 180. Option right with angle 330 gives
    // 510, the same as 150: right by 0.87 and up by 0.5 of the speed. That mirrors option left
    // with angle 30, which is why SetupAngle uses 360 minus the angle. An unresolved option starts
    // from left and requests no turn.
    int32_t base = 0;
    int32_t turn = -1;  // -1: no turn request
    switch (ResolveDir(option)) {
    case kLeft:
        base = 0;
        turn = 1;
        break;
    case kRight:
        base = 180;
        turn = 2;
        break;
    case kUp:
        base = 90;
        turn = 0;
        break;
    case kDown:
        base = 270;
        turn = 0;
        break;
    case kUpLeft:
        base = 45;
        turn = 1;
        break;
    case kDownLeft:
        base = 315;
        turn = 1;
        break;
    case kUpRight:
        base = 135;
        turn = 2;
        break;
    case kDownRight:
        base = 225;
        turn = 2;
        break;
    default:
        break;
    }
    if (turn >= 0 && !IsFacingLocked())
        run.m_nTurn = turn;
    const double theta = (angle + base) * kRadPerDegree;
    run.m_dVx = -std::cos(theta) * speed;
    run.m_dVy = m_bNoGravity ? -std::sin(theta) * speed : 0.0;
}

void cCharaObj::TargetVelocity(cCommandRun& run, const cEdMove& move, double speed, int32_t targetX, int32_t targetY)
{
    // The scene is used without a check, so this may run only while one exists. Screen centre plus
    // scroll position gives the centre on the stage.
    const cScrollAxis& axisX = g_pPlayScene->m_ScrollX;
    const cScrollAxis& axisY = g_pPlayScene->m_ScrollY;
    const int32_t screenCentreX = m_nScrLeft + m_nDrawW / 2;
    const int32_t screenCentreY = m_nScrTop + m_nDrawH / 2;
    const double centreX = screenCentreX + axisX.m_dPos;
    const double centreY = screenCentreY + axisY.m_dPos;
    auto distance = [&](int32_t target, double start, double centre, int32_t screenCentre, const cScrollAxis& axis) {
        // The result is the way still to go from the centre. Type 0 counts from the start
        // position, 1 from the character itself, 2 from the stage start behind the border cells, 3
        // from the screen corner. The 16 in types 2 and 3 aims at the middle of a 32-pixel cell.
        switch (move.m_cTargetCoordType) {
        case 0:
            return target + start - centre;
        case 1:
            return static_cast<double>(target);
        case 2:
            return 32.0 * axis.m_nBorderCells + target + 16 - centre;
        case 3:
            return static_cast<double>(target + 16 - screenCentre);
        default:
            return 0.0;
        }
    };
    const double dx = move.m_bTargetXOn ? distance(targetX, m_dStartX, centreX, screenCentreX, axisX) : 0.0;
    const double dy = move.m_bTargetYOn ? distance(targetY, m_dStartY, centreY, screenCentreY, axisY) : 0.0;
    // A way of 30 and 40 is 50 long, so speed 5 splits into 3 and 4. A blocked axis still counts
    // in the length: without vertical movement the horizontal speed stays 3. At length 0 both
    // speeds remain 0, which avoids a division by zero.
    const double d = std::sqrt(dx * dx + dy * dy);
    run.m_dVx = 0.0;
    run.m_dVy = 0.0;
    if (d != 0.0) {
        if (!move.m_bNoHorizontal)
            run.m_dVx = dx / d * speed;
        if (!move.m_bNoVertical)
            run.m_dVy = dy / d * speed;
    }
    // The small threshold keeps rounding noise from turning the character.
    if (!IsFacingLocked())
        run.m_nTurn = run.m_dVx < -1e-8 ? 1 : run.m_dVx > 1e-8 ? 2 : 0;
    if (move.m_bUntilTarget && speed != 0.0) {
        // Steps until arrival, rounded down: 50 at speed 5 gives 10. With less than one step to
        // go, such as 3 at speed 5, a move without jitter stands still and does not overshoot the
        // point.
        run.m_nLeft = TruncateToInt(std::fabs(d) / std::fabs(speed));
        if (move.m_bNoJitter && run.m_nLeft < 1) {
            if (move.m_bTargetXOn && !move.m_bNoHorizontal) {
                run.m_dVx = 0.0;
                run.m_nTurn = 0;
            }
            if (move.m_bTargetYOn && !move.m_bNoVertical)
                run.m_dVy = 0.0;
        }
    }
}

void cCharaObj::GroundTurnStep(cCommandRun& run)
{
    run.m_dVy = 0.0;
    run.m_nTurn = 0;
    run.m_dVx = DirSign() * run.m_dSpeed;
    // Turns round at once and adds how far the character with m_nRiddenId has moved from the
    // stored rectangle. That shift counts double when it goes the new way: facing right at speed
    // 2, a shift of -1 gives -4, a shift of 1 gives -1. If no character has the id, the plain
    // reversed speed stays.
    if (m_bCharaBelow) {
        const bool right = m_nDir == 1;
        run.m_nTurn = right ? 1 : 2;
        run.m_dVx = -run.m_dVx;
        for (const cNpcObj& other : Charas) {
            if (other.m_nId != m_nRiddenId)
                continue;
            const double delta = other.m_dX - m_RiddenRect.left;
            if ((right && delta < 0) || (!right && delta > 0))
                run.m_dVx += 2 * delta;
            else
                run.m_dVx += delta;
            break;
        }
        // Cleared so that one report causes one turn.
        m_bCharaBelow = 0;
        return;
    }
    const cScrollAxis& axisX = g_pPlayScene->m_ScrollX;
    const int32_t lastRow = g_pPlayScene->m_ScrollY.m_nPaddedCells - 1;
    // Looks 1.1 pixels below the feet: a bottom of 95 reads row 3, which begins at 96. The row is
    // then held inside the map, so a character above or below it still reads a valid block.
    int32_t row = TruncateToInt(m_dBottom + 1.1) / 32;
    row = row > lastRow ? lastRow : row < 0 ? 0 : row;
    const bool floorLeft = BlockMap.CheckedAt(m_nCellL + (row << axisX.m_nPitchShift)).HitModeFor(m_nSide) != 0;
    const bool floorRight = BlockMap.CheckedAt(m_nCellR + (row << axisX.m_nPitchShift)).HitModeFor(m_nSide) != 0;
    // Floor under only one side means the other hangs over an edge, so the turn goes to the side
    // with floor. Floor under both or neither changes nothing. The speed of this step keeps the
    // old direction; DirSign picks up the new facing in the next.
    if (floorLeft && !floorRight)
        run.m_nTurn = 1;
    else if (floorRight && !floorLeft)
        run.m_nTurn = 2;
}

void cCharaObj::AvoidOffscreenStep(cCommandRun& run)
{
    int32_t dir = run.m_cDir;
    // Only the options relative to the facing are resolved; other values are compared as they are.
    if (dir == 0 || dir == 1 || dir == 4 || dir == 5)
        dir = ResolveDir(dir);
    const bool left = dir == kLeft || dir == kUpLeft || dir == kDownLeft;
    const bool right = dir == kRight || dir == kUpRight || dir == kDownRight;
    const bool up = dir == kUp || dir == kUpLeft || dir == kUpRight;
    const bool down = dir == kDown || dir == kDownLeft || dir == kDownRight;
    const double speed = run.m_dSpeed;
    run.m_dVx = 0.0;
    run.m_dVy = 0.0;

    // One axis: `low` and `high` are the object's screen edges, `view` the screen size.
    auto axisSpeed = [speed](bool toLow, bool toHigh, int32_t low, int32_t high, int32_t view, double autoSpeed,
                             const cScrollAxis& axis) {
        // Without automatic scrolling the object moves only when less than 32 pixels of it would
        // remain in view on the far side: going left, once its left edge is beyond 608 on a 640
        // screen.
        if (autoSpeed == 0.0) {
            if (toLow && low > view - 32)
                return -speed;
            if (toHigh && high < 32)
                return speed;
            return 0.0;
        }
        // With automatic scrolling the margin grows by k and the scroll speed is added, so the
        // object keeps its speed relative to the view. At scroll speed 2 and speed 3 the left
        // limit is 605 and the result -1. It applies only while the scroll position lies within
        // the stage's room.
        const double k = std::fabs(autoSpeed + 1);
        const double scroll = axis.m_dPos - axis.m_nStageStart;
        const double room = axis.m_nStageEnd - axis.m_nStageStart - view;
        if (toLow && low > view - 32 - k && scroll > 0 && autoSpeed + scroll <= room)
            return autoSpeed - speed;
        if (toHigh && high < k + 32 && autoSpeed + scroll > 0 && scroll < room)
            return autoSpeed + speed;
        return 0.0;
    };
    run.m_dVx = axisSpeed(left, right, m_nScrLeft, m_nScrRight, 640, AutoScrollSpeedX(), g_pPlayScene->m_ScrollX);
    run.m_dVy = axisSpeed(up, down, m_nScrTop, m_nScrBottom, 480, AutoScrollSpeedY(), g_pPlayScene->m_ScrollY);
}

void cCharaObj::SteerToward(cCommandRun& run, const cEdMove& move, const cCharaObj* target, int32_t x, int32_t y)
{
    // With one axis blocked, the homing is given just the coordinate of the other.
    if (!move.m_bNoHorizontal && !move.m_bNoVertical)
        HomeTo(run, target, x, y, m_bFollowScroll, move.m_bNoJitter);
    else if (!move.m_bNoVertical)
        HomeToY(run, target, y, m_bFollowScroll, move.m_bNoJitter);
    else
        HomeToX(run, target, x, m_bFollowScroll, move.m_bNoJitter);
}

void cCharaObj::ApplyMove(double vx, double vy, int32_t turn, const cCommandRun& run, const cEdMove& move,
                          int32_t groundTurn)
{
    // Turn 1 faces left, 2 faces right, 0 leaves the facing alone. A locked facing blocks this
    // unless the ground turn asks for it.
    if (!move.m_bKeepFacing && !(IsFacingLocked() && groundTurn == 0)) {
        if (turn == 1)
            m_nDir = 0;
        else if (turn == 2)
            m_nDir = 1;
    }
    if (move.m_bInertia) {
        // With inertia the value acts as an acceleration: 6 at n = 2 adds 0.05 per step to a drive
        // speed that lasts between steps. Against the current drive it is scaled by m_dTurnFactor
        // and the brake flag is left alone; otherwise the flag is cleared. The limit applies to
        // the whole drive speed, not just to this command's share.
        const double n = RunStepsD();
        auto drive = [&](double& driveSpeed, int32_t& brake, double v) {
            double increment = v / n / 60;
            if ((driveSpeed < 0 && v > 0) || (driveSpeed > 0 && v < 0))
                increment *= move.m_dTurnFactor;
            else
                brake = 0;
            driveSpeed += increment;
            if (driveSpeed > run.m_dMaxSpeed)
                driveSpeed = run.m_dMaxSpeed;
            if (driveSpeed < -run.m_dMaxSpeed)
                driveSpeed = -run.m_dMaxSpeed;
        };
        drive(m_dDriveX, m_bBrakeX, vx);
        drive(m_dDriveY, m_bBrakeY, vy);
    } else {
        // Added, not assigned, so several move commands in one step combine.
        m_dVx += vx;
        m_dVy += vy;
    }
    if (move.m_bNoMoveAnime)
        return;
    m_bAnimeSet = 1;
    m_Anime.ChangeAnime(m_bNoGravity ? 3 : 1, 1);
}

void InstallMovementCommands()
{
    // CMD_MOVE_DISABLE and CMD_TURN have no setup because their handlers read nothing prepared.
    // Ground turn and offscreen avoidance need only speed and time from the distance, so they
    // share one. A new move command that relies on prepared run values needs an entry in both
    // groups.
    RegisterMoveSetup(CMD_MOVE_STRAIGHT, SetupStraight);
    RegisterMoveSetup(CMD_MOVE_GROUND_TURN, SetupDistanceOnly);
    RegisterMoveSetup(CMD_MOVE_CIRCLE, SetupCircle);
    RegisterMoveSetup(CMD_MOVE_CHARGE, SetupCharge);
    RegisterMoveSetup(CMD_MOVE_HOMING, SetupHoming);
    RegisterMoveSetup(CMD_MOVE_AVOID_OFFSCREEN, SetupDistanceOnly);
    RegisterMoveSetup(CMD_JUMP, SetupJump);

    RegisterCommandHandler(CMD_MOVE_STRAIGHT, CmdMoveStraight);
    RegisterCommandHandler(CMD_MOVE_GROUND_TURN, CmdMoveGroundTurn);
    RegisterCommandHandler(CMD_MOVE_CIRCLE, CmdMoveCircle);
    RegisterCommandHandler(CMD_MOVE_CHARGE, CmdMoveCharge);
    RegisterCommandHandler(CMD_MOVE_HOMING, CmdMoveHoming);
    RegisterCommandHandler(CMD_MOVE_AVOID_OFFSCREEN, CmdMoveAvoidOffscreen);
    RegisterCommandHandler(CMD_MOVE_DISABLE, CmdMoveDisable);
    RegisterCommandHandler(CMD_TURN, CmdTurn);
    RegisterCommandHandler(CMD_JUMP, CmdJump);
}
