/*
 * Holds the rules behind the command editor as plain functions that touch no window. One group
 * prepares a cEdCommand: it sizes the parameter list, creates the move record where one is needed
 * and fills in starting values. The other group turns dialog inputs into results, with
 * DeriveMoveCtrls returning a list of control ids with on/off flags, plus the ratio text built
 * through MoveRatio and MoveRatioText. The caller applies that state.
 */
#include "commands/CommandRules.h"

#include "util/EdUtil.h"

namespace {

bool HasTimeSpeedDistance(int32_t kind)
{
    return kind == CMD_MOVE_STRAIGHT || kind == CMD_MOVE_GROUND_TURN || kind == CMD_MOVE_CHARGE ||
           kind == CMD_MOVE_HOMING || kind == CMD_MOVE_AVOID_OFFSCREEN;
}

}  // namespace

void ResizeCommandParams(cEdCommand& command)
{
    // Values within the new count survive and added ones are 0; a negative count gives an empty
    // list.
    const int32_t count = cEdCommand::ParamCount(command.m_cTable, command.m_cKind);
    command.m_params.resize(static_cast<size_t>(count > 0 ? count : 0), 0);
}

// Only table 0 has move kinds, and an existing record is kept, so repeated calls lose no edits.
void EnsureMoveRecord(cEdCommand& command)
{
    if (command.m_cTable == 0 && command.m_cKind >= CMD_MOVE_STRAIGHT && command.m_cKind <= CMD_MOVE_DISABLE &&
        !command.m_pMove)
        CreateMove(command.m_pMove);
}

void SetNewCommandDefaults(cEdCommand& command, int32_t kind)
{
    // Goes by the argument and never sets m_cKind, so the caller must keep the two in step.
    if (kind < CMD_WAIT || kind > CMD_JUMP)
        return;
    command.m_wTime = 1;
    if (kind >= CMD_MOVE_STRAIGHT && kind <= CMD_MOVE_DISABLE) {
        CreateMove(command.m_pMove);
        cEdMove& move = *command.m_pMove;
        if (kind == CMD_MOVE_CIRCLE) {
            move.m_cTimingType = 1;
            move.m_wSpeed = 20;
            move.m_wAngle = 0;
            move.m_wDistance = 360;
            move.m_wRadius = 6;
        } else if (kind != CMD_MOVE_DISABLE) {
            move.m_wMaxSpeed = 200;
            if (kind == CMD_MOVE_HOMING)
                move.m_wRadius = 0;
        }
    } else if (kind == CMD_TURN) {
        // Only grows the list, whereas a jump replaces it whole with five values.
        if (command.m_params.size() < 1)
            command.m_params.resize(1, 0);
        command.m_params[0] = 5;
    } else if (kind == CMD_JUMP) {
        command.m_cParallel = 1;
        command.m_params = CheckedVector<int32_t>{0, 100, 7, 0, 4};
    }
}

double MoveRatio(int32_t distance, int32_t distanceUnit, int32_t speed)
{
    if (speed == 0)
        return 0.0;
    // Unit 1 is already dots, other units count 16 dots each: distance 5 in unit 0 at speed 20
    // gives 80 / 20 = 4.0.
    const double dots = distanceUnit == 1 ? distance : distance * 16.0;
    return dots / speed;
}

bool MoveRatioAccepted(double ratio)
{
    // Refuses ratios near zero, including the 0.0 that MoveRatio returns for speed 0.
    return ratio <= -0.1 || ratio >= 0.1;
}

std::string MoveRatioText(double ratio)
{
    return FormatNewString("\x8B\x97\x97\xA3(dot)\x81\x80\x91\xAC\x93x\x81@\x81\x81\x81@%0.2lf (\x81\xA6\x95\xAA\x90g\x82\xCD\x96\xB3\x8E\x8B)" /* 距離(dot)÷速度　＝　%0.2lf (※分身は無視) */, ratio);
}

MoveCtrlState DeriveMoveCtrls(const MoveCtrlInputs& in)
{
    MoveCtrlState out;
    auto set = [&out](std::initializer_list<uint16_t> ids, bool on) {
        for (uint16_t id : ids)
            out.enable.emplace_back(id, on);
    };
    if (in.kind == CMD_MOVE_STRAIGHT) {
        if (in.aimType == 0) {
            set({1128, 1398}, true);
            set({1129, 1397, 1149, 1135, 1137, 1388, 1390, 1144, 1145, 1146, 1147}, false);
            set({1150}, in.direction != 12);
        } else {
            set({1128, 1398}, false);
            set({1129, 1397, 1149, 1146, 1147}, true);
            // Target types 2 and 3 keep 1144 and 1145 off even when their axis is on, and ask for
            // the flips to be cleared.
            const bool fixedCoords = in.targetType == 2 || in.targetType == 3;
            out.clearFlips = fixedCoords;
            set({1135, 1137}, in.targetXOn != 0);
            set({1144}, in.targetXOn != 0 && !fixedCoords);
            set({1388, 1390}, in.targetYOn != 0);
            set({1145}, in.targetYOn != 0 && !fixedCoords);
            set({1150}, true);
        }
    }
    if (HasTimeSpeedDistance(in.kind)) {
        switch (in.timingType) {
        case 0:
            set({1113, 1115, 1118, 1120}, true);
            set({1122, 11240, 1131}, false);
            break;
        case 1:
            set({1113, 1115, 1122, 11240, 1131}, true);
            set({1118, 1120}, false);
            break;
        case 2: {
            set({1113, 1115}, false);
            set({1118, 1120, 1122, 11240, 1131}, true);
            out.ratioShown = true;
            out.ratioText = MoveRatioText(MoveRatio(in.distance, in.distanceUnit, in.speed));
            break;
        }
        // Adds no entry for the timing controls, so the result says nothing about them.
        default: break;
        }
        set({1139, 1141}, in.inertia != 0);
    }
    if (in.kind == CMD_MOVE_CIRCLE) {
        set({1113, 1115}, in.timingType == 0);
        set({1118, 1120}, in.timingType != 0);
    }
    if (HasTimeSpeedDistance(in.kind) || in.kind == CMD_MOVE_CIRCLE)
        set({1263}, in.noMoveAnime != 0);
    return out;
}

int32_t JumpExtraEnabled(int32_t jumpType)
{
    if (jumpType == 0 || jumpType == 1)
        return 0;
    // Types outside 0 to 2 give -1, which would pass as true in a plain boolean test.
    return jumpType == 2 ? 1 : -1;
}
