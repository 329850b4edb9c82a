/*
 * Holds the window-independent rules of the object command dialogs: starting values, parameter
 * descriptors, shot cell positions and control enabling. SetObjectCommandDefaults fills a new
 * command according to its kind, while EnsureShotRecord only adds the record where it is needed
 * and absent. The lookups answer a choice outside their tables with an empty result, so a caller
 * can pass on whatever a control shows. DeriveEnables evaluates the rows that EnableRulesOf finds
 * for a template id, reading control values through a callback and leaving the actual enabling to
 * its caller.
 */
#include "commands/ObjectCommandRules.h"

#include <algorithm>
#include <map>

namespace {

// The value must be 0 to 31, since a wider shift is undefined; DeriveEnables tests this before it
// calls.
constexpr uint32_t Bit(int32_t value) { return 1u << value; }

// A range test, so it depends on the numeric order of the kinds: one inserted between CMD_SHOT and
// CMD_SUMMON_ITEM would get a shot record too.
bool UsesShotRecord(int32_t kind) { return kind >= CMD_SHOT && kind <= CMD_SUMMON_ITEM; }

void SetParam(cEdCommand& command, size_t index, int32_t value)
{
    // The list only grows here, and the entries added before the index are 0.
    if (command.m_params.size() <= index)
        command.m_params.resize(index + 1, 0);
    command.m_params[index] = value;
}

}  // namespace

void EnsureShotRecord(cEdCommand& command)
{
    if (UsesShotRecord(command.CharaKind()) && !command.m_pShot)
        CreateShot(command.m_pShot);
}

void SetObjectCommandDefaults(cEdCommand& command)
{
    const int32_t kind = command.CharaKind();
    if (UsesShotRecord(kind)) {
        CreateShot(command.m_pShot);
        cEdShot& shot = *command.m_pShot;
        command.m_wAnime = 1;
        command.m_wSound = 1;
        switch (kind) {
        case CMD_SHOT:
            command.m_wTime = 1;
            shot.m_wGraphic = 1;
            shot.m_wSpeed = 20;
            shot.m_nPower = 1;
            shot.m_cPierceBlocks = 1;
            shot.m_cZ = 3;
            shot.m_wEffect = 1;
            break;
        case CMD_SWORD:
            shot.m_cPierceBlocks = 1;
            shot.m_cPierceCharas = 1;
            shot.m_cVanishOnShot = 0;
            shot.m_nPower = 10;
            shot.m_cZ = 3;
            shot.m_wEffect = 1;
            break;
        // Within the shot record range this leaves the three summons.
        default:
            command.m_wTime = 1;
            shot.m_wSummonDef = 1;
            if (kind == CMD_SUMMON_BLOCK) {
                shot.m_bFailOnHero = 0;
                shot.m_bFailOnEnemy = 1;
                shot.m_bFlipX = 1;
            } else {
                // A summoned character or item keeps its lifetime in the range fields.
                shot.m_bNoScore = 1;
                shot.m_bDistanceOn = 1;
                shot.m_wDistance = 100;
                if (kind == CMD_SUMMON_ITEM)
                    shot.m_bFlipX = 1;
            }
            break;
        }
        return;
    }
    switch (kind) {
    case CMD_FLOW_CONTROL:
        command.m_wTime = 0;
        command.m_cParallel = 1;
        break;
    case CMD_STAGE_CLEAR:
        command.m_wTime = 0;
        command.m_cParallel = 0;
        SetParam(command, 1, 1);
        // Index 8 makes the list at least nine entries long.
        SetParam(command, 8, 1);
        break;
    case CMD_GAME_WAIT:
        command.m_wTime = 0;
        command.m_cParallel = 0;
        SetParam(command, 0, 20);
        break;
    default: break;
    }
}

const ParamDescriptor& FormationParam(int32_t formation, int32_t i)
{
    // Static, because the function returns a reference that must outlive the call.
    static const ParamDescriptor none;
    if (formation < 0 || formation >= 6 || i < 0 || i > 2)
        return none;
    // The table is flat with three descriptors per formation: formation 4, parameter 2 is entry
    // 14.
    return ShotFormationParams[formation * 3 + i];
}

const ParamDescriptor& ShotMoveParam(int32_t moveType, int32_t i)
{
    static const ParamDescriptor none;
    if (moveType < 0 || moveType >= 10 || i < 0 || i > 2)
        return none;
    return ShotTrajectoryParams[moveType * 3 + i];
}

FormationRule FormationRuleOf(int32_t formation)
{
    // Formations 3 and 5 tick the aim check, lock it and open the target combo; 4 clears and locks
    // it. Any other value, even one out of range, leaves the aim check to the user.
    switch (formation) {
    case 3:
    case 5: return {false, 1, false, true};
    case 4: return {false, 0, false, false};
    default: return {true, -1, formation == 0 || formation == 2, false};
    }
}

int32_t ClampShotGraphic(int32_t number) { return std::clamp(number, 1, 120); }

std::pair<int32_t, int32_t> ShotCellOrigin(int32_t number)
{
    const int32_t n = ClampShotGraphic(number);
    // Number 45 lies in column 1, row 15, so its corner is (32, 240). Number 30 starts column 1 at
    // (32, 0). As numbers begin at 1, the cell at (0, 0) is not reached.
    return {(n / 30) * 32, (n % 30) * 16};
}

const std::vector<EnableRule>& EnableRulesOf(uint16_t dialogId)
{
    // Each row is target, source, accepted values. Row order matters, as DeriveEnables returns its
    // results in the same order.
    static const std::map<uint16_t, std::vector<EnableRule>> rules = {
        // shot
        {209,
         {{1261, 1148, Bit(0)},
          {1126, 1177, Bit(1)},
          {1129, 1177, Bit(1)},
          {1122, 1176, Bit(1)},
          {11240, 1176, Bit(1)},
          {1157, 1176, Bit(1)},
          {1394, 1393, Bit(1)},
          {11241, 1393, Bit(1)},
          {1124, 1146, Bit(1)},
          {12640, 1270, Bit(1) | Bit(2)}}},
        // sword
        {224, {{1261, 1148, Bit(0)}, {12640, 1270, Bit(1) | Bit(2)}}},
        // block summon
        {258,
         {{1379, 1129, Bit(0) | Bit(2)},
          {1385, 1129, Bit(0) | Bit(2)},
          {1054, 1129, Bit(0) | Bit(2)},
          {1057, 1129, Bit(0) | Bit(2)}}},
        // character summon
        {256, {{1394, 1393, Bit(1)}, {1261, 1129, Bit(2)}}},
        // item summon
        {257, {{1394, 1393, Bit(1)}}},
        // flow operation
        {225, {{1096, 11175, Bit(2)}}},
        // stage clear
        {245,
         {{1314, 1313, Bit(1)},
          {1316, 1437, Bit(1)},
          {1318, 1437, Bit(1)},
          {1320, 1438, Bit(1)},
          {1322, 1438, Bit(1)},
          {1324, 1438, Bit(1)}}},
        // flow change
        {217, {{1096, 1178, Bit(1) | Bit(2)}, {1179, 1178, Bit(0) | Bit(1)}}},
    };
    static const std::vector<EnableRule> none;
    auto found = rules.find(dialogId);
    return found == rules.end() ? none : found->second;
}

std::vector<std::pair<uint16_t, bool>> DeriveEnables(uint16_t dialogId,
                                                     const std::function<int32_t(uint16_t)>& valueOf)
{
    std::vector<std::pair<uint16_t, bool>> out;
    for (const EnableRule& rule : EnableRulesOf(dialogId)) {
        const int32_t value = valueOf(rule.source);
        // A negative value, such as the -1 for a control the dialog lacks, disables the target.
        // With Bit(1) | Bit(2) the mask is 6: value 2 gives 6 & 4 and enables, value 0 gives 6 & 1
        // and disables.
        out.emplace_back(rule.target, value >= 0 && value < 32 && (rule.values & Bit(value)) != 0);
    }
    return out;
}
