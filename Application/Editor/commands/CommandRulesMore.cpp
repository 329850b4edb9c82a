/*
 * Computes control states and starting values for command dialogs without touching a window. The
 * dialog rules each build a CtrlRule from plain integers: they append enable entries in order,
 * sometimes with check box states, and the caller applies them, so an exception is written after
 * the general case it overrides. Other functions fill a new command's parameters, create a missing
 * warp record or look up status and state descriptors with a range check. The one piece of state
 * kept between calls is the last chosen status index.
 */
#include "commands/CommandRulesMore.h"

#include <initializer_list>

namespace {

// Entries are appended and earlier ones stay in the list, so a second call for the same id
// overrides the first purely by coming later.
void Set(CtrlRule& rule, std::initializer_list<uint16_t> ids, bool on)
{
    for (uint16_t id : ids)
        rule.enable.emplace_back(id, on);
}

// The list grows to reach the highest index named and is never shortened; indexes that are skipped
// keep their value, or become 0 when the list had to grow. On an empty list {{4, 1}, {6, 1}} gives
// seven values: 0, 0, 0, 0, 1, 0, 1.
void SetParams(cEdCommand& command, std::initializer_list<std::pair<size_t, int32_t>> values)
{
    for (const auto& [index, value] : values) {
        if (command.m_params.size() <= index)
            command.m_params.resize(index + 1, 0);
        command.m_params[index] = value;
    }
}

// Display time 0 waits for the key (paused, fixed), 1 lasts to the stage's end (not paused).
void DisplayTime(CtrlRule& rule, int32_t displayTime)
{
    if (displayTime == 0) {
        Set(rule, {1456, 1113, 1231}, false);
        rule.check.emplace_back(1231, 1);
    } else if (displayTime == 1) {
        Set(rule, {1456}, true);
        Set(rule, {1113, 1231}, false);
        rule.check.emplace_back(1231, 0);
    } else {
        Set(rule, {1456, 1113, 1231}, true);
    }
}

// The two coordinate positions are neighbours, so the caller passes just the lower one: with first
// 7, positions 7 and 8 enable the X and Y edits.
bool IsCoordinatePosition(int32_t position, int32_t first) { return position == first || position == first + 1; }

}  // namespace

bool CtrlRule::Enabled(uint16_t id) const
{
    // An id without an entry also yields false, the same answer as a disabled one; Has tells the
    // two apart.
    bool on = false;
    for (const auto& [ctrl, state] : enable)
        if (ctrl == id)
            on = state;
    return on;
}

bool CtrlRule::Has(uint16_t id) const
{
    for (const auto& entry : enable)
        if (entry.first == id)
            return true;
    return false;
}

void EnsureWarpRecord(cEdCommand& command)
{
    // The table is tested as well because a kind number means a warp only in table 0. A record
    // that already exists is left untouched.
    if (command.m_cTable == 0 && command.m_cKind == CMD_WARP && !command.m_pMove)
        CreateMove(command.m_pMove);
}

void SetMoreCommandDefaults(cEdCommand& command, int32_t kind)
{
    // The range test comes first so that time and parallel flag of a command outside these kinds
    // stay as they were.
    if (kind < CMD_MESSAGE || kind > CMD_CODE)
        return;
    command.m_wTime = 0;
    command.m_cParallel = 1;
    switch (kind) {
    case CMD_MESSAGE:
        // A message runs alone, so the parallel flag set to 1 just above is taken back.
        command.m_cParallel = 0;
        command.m_strText.clear();
        SetParams(command, {{0, 0}, {5, 1}, {6, 0}, {7, 30}, {8, 1}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 1},
                            {15, 0}, {16, 1}});
        break;
    case CMD_WARP:
        // The record has to be created before the two lines below write through the pointer.
        CreateMove(command.m_pMove);
        command.m_pMove->m_wDistance = 2;
        command.m_pMove->m_bFlipX = 0;
        break;
    case CMD_SET_TARGET: SetParams(command, {{4, 1}, {6, 1}}); break;
    case CMD_STATUS: SetParams(command, {{2, 1}, {11, 1}, {16, 1}}); break;
    case CMD_GET_ITEM: SetParams(command, {{1, 1}}); break;
    case CMD_CHANGE_GRAPHIC: SetParams(command, {{0, 1}, {1, 1}, {2, 0}}); break;
    case CMD_CHANGE_ANIMESET: SetParams(command, {{0, 0}}); break;
    case CMD_EFFECT: SetParams(command, {{0, 1}, {6, 100}}); break;
    case CMD_PICTURE:
        SetParams(command, {{0, 1}, {6, 1}, {7, 100}, {9, 10}, {11, 0}, {12, 0}, {13, 0}});
        break;
    case CMD_ANIME:
    case CMD_CHARA_EFFECT:
    case CMD_SCR_EFFECT:
    case CMD_CHANGE_BACK:
    case CMD_SOUND:
    case CMD_BGM: SetParams(command, {{0, 1}}); break;
    // The remaining kinds in the range have no special values; they get only the time and the
    // parallel flag from above.
    default: break;
    }
}

CtrlRule MessageCtrls(const MessageInputs& in)
{
    CtrlRule rule;
    if (in.erase) {
        // Erasing needs none of the text settings, so DisplayTime is skipped and no check box is
        // changed.
        Set(rule, {1002, 1235, 1236, 1238, 1234, 1456, 1231, 1115, 1206, 1210, 1040, 1048, 1113, 1232, 1233}, false);
    } else {
        Set(rule, {1002, 1235, 1238, 1232, 1040, 1048, 1234, 1233}, true);
        Set(rule, {1236}, in.showVariables != 0);
        Set(rule, {1115}, in.showVariables && in.autoUpdate);
        Set(rule, {1206, 1210}, IsCoordinatePosition(in.position, 7));
        DisplayTime(rule, in.displayTime);
    }
    // The ID edit stands outside the branch because it depends on its own check box whether a
    // message is shown or erased.
    Set(rule, {1458}, in.idOn != 0);
    return rule;
}

CtrlRule WarpCtrls(int32_t mode, int32_t targetType)
{
    CtrlRule rule;
    const bool byTarget = mode == 2;
    Set(rule, {1128, 1122, 11240}, !byTarget);
    Set(rule, {1135, 1137, 1388, 1390, 1144, 1145, 1129}, byTarget);
    // Flipping is offered for target type 0 only. These false entries follow the true ones from
    // above and therefore win, and the ticks are removed too, so that a greyed box does not keep a
    // flip.
    if (byTarget && targetType != 0) {
        Set(rule, {1144, 1145}, false);
        rule.check = {{1144, 0}, {1145, 0}};
    }
    return rule;
}

CtrlRule TargetCtrls(int32_t kind, int32_t allForces, int32_t idOn)
{
    CtrlRule rule;
    if (kind == 0 || kind == 1) {
        // For kinds 0 and 1 the whole group is off, and the early return keeps allForces and idOn
        // from switching 1261 or 1263 on again.
        Set(rule, {1391, 1261, 1397, 1395, 1263, 1392, 1393, 1396, 1394}, false);
        return rule;
    }
    Set(rule, {1391}, kind == 2);
    Set(rule, {1397, 1395, 1392, 1393, 1396, 1394}, true);
    Set(rule, {1261}, allForces == 0);
    Set(rule, {1263}, idOn != 0);
    return rule;
}

CtrlRule EffectCtrls(int32_t effect, int32_t position)
{
    CtrlRule rule;
    if (effect != 0) {
        Set(rule, {1232, 1040, 1048, 1208, 1231}, true);
        // Here the coordinate positions are 3 and 4, not 7 and 8 as in the message dialog.
        Set(rule, {1206, 1210}, IsCoordinatePosition(position, 3));
    } else {
        Set(rule, {1232, 1206, 1210, 1040, 1048, 1208, 1231}, false);
    }
    return rule;
}

CtrlRule PictureCtrls(int32_t picture, int32_t position, int32_t displayTime, int32_t idOn)
{
    CtrlRule rule;
    if (picture != 0) {
        Set(rule, {1232, 1040, 1048, 1181, 1208, 1233}, true);
        Set(rule, {1206, 1210}, IsCoordinatePosition(position, 3));
        DisplayTime(rule, displayTime);
    } else {
        Set(rule, {1232, 1206, 1210, 1040, 1048, 1181, 1456, 1208, 1233, 1113, 1231}, false);
    }
    // Set after both branches, so the ID edit follows its check box even with no picture chosen.
    Set(rule, {1461}, idOn != 0);
    return rule;
}

CtrlRule ScreenColorCtrls(int32_t restore, int32_t flash)
{
    CtrlRule rule;
    if (restore) {
        Set(rule, {1245, 1246, 1247, 1251, 1248, 1208}, false);
        // Restoring also unticks the flash box, which 1208 depends on in the other branch.
        rule.check.emplace_back(1248, 0);
    } else {
        Set(rule, {1245, 1246, 1247, 1251, 1248}, true);
        Set(rule, {1208}, flash != 0);
    }
    return rule;
}

GraphicChangeRange GraphicChangeRanges(int32_t graphicKind, int32_t exclusiveCount)
{
    GraphicChangeRange range;
    if (graphicKind == 1) {
        range.shiftOn = true;
        range.shiftMin = -19;
        range.shiftMax = 19;
    } else if (graphicKind == 4) {
        range.shiftOn = true;
        range.shiftMin = -239;
        range.shiftMax = 239;
        // The last valid index is one below the count: 40 entries allow images up to 39. Graphic
        // kinds other than 1 and 4 keep the struct's default ranges.
        range.imageMax = exclusiveCount - 1;
        range.pickerOn = false;
    }
    return range;
}

const StatusDescriptor* StatusOf(int32_t subject, int32_t status)
{
    // Subject 2 has its own table. The bounds 5 and 15 are written out here, so they have to
    // change together with the tables.
    if (subject == 2)
        return status >= 0 && status < 5 ? &SystemStatusTable[status] : nullptr;
    return status >= 0 && status < 15 ? &CharaStatusTable[status] : nullptr;
}

const StateDescriptor* StateOf(int32_t subject, int32_t state)
{
    // The negative test has to precede the cast to size_t, which would turn -1 into a huge index.
    if (subject == 2)
        return state >= 0 && state < static_cast<int32_t>(ScrollStateTable.size()) ? &ScrollStateTable[static_cast<size_t>(state)]
                                                                                  : nullptr;
    return state >= 0 && state < static_cast<int32_t>(CharaStateTable.size()) ? &CharaStateTable[static_cast<size_t>(state)]
                                                                              : nullptr;
}

StatusVarRows StatusLeftVarRows(const StatusOpInputs& in)
{
    // Only status 0 of a character subject is backed by a character variable; other statuses need
    // no variable combo.
    if (in.leftKind == 0 && in.leftSubject != 2 && in.leftStatus == 0)
        return kVarRowsChara;
    if (in.leftKind == 1)
        return in.leftVarKind == 0 ? kVarRowsCommon : kVarRowsStage;
    return kVarRowsNone;
}

StatusVarRows StatusRightVarRows(const StatusOpInputs& in)
{
    // The right side numbers its kinds differently: 2 is a status and 3 a variable, where the left
    // side uses 0 and 1.
    if (in.rightKind == 2 && in.rightSubject != 2 && in.rightStatus == 0)
        return kVarRowsChara;
    if (in.rightKind == 3)
        return in.rightVarKind == 0 ? kVarRowsCommon : kVarRowsStage;
    return kVarRowsNone;
}

CtrlRule StatusOpCtrls(const StatusOpInputs& in)
{
    CtrlRule rule;
    const bool leftStatus = in.leftKind == 0;
    Set(rule, {1400, 1401}, leftStatus);
    Set(rule, {11176}, !leftStatus);
    const StatusVarRows left = StatusLeftVarRows(in);
    Set(rule, {1402}, left != kVarRowsNone);
    // Character variables open the combo 1402 but not 1405, which belongs to common and stage
    // variables.
    Set(rule, {1405}, left == kVarRowsCommon || left == kVarRowsStage);
    Set(rule, {1399}, leftStatus && in.leftSubject != 2);
    Set(rule, {1403}, in.rightKind == 0);
    Set(rule, {1048, 1054}, in.rightKind == 1);
    Set(rule, {11178, 1176}, in.rightKind == 2);
    Set(rule, {11179}, in.rightKind == 3);
    const StatusVarRows right = StatusRightVarRows(in);
    Set(rule, {1051}, right != kVarRowsNone);
    Set(rule, {1052}, right == kVarRowsCommon || right == kVarRowsStage);
    return rule;
}

CtrlRule StatusChoiceCtrls(const StatusOpInputs& in)
{
    CtrlRule rule;
    // With a variable on the left, 1175 gets no entry at all, so Has(1175) is false and its state
    // can be left alone.
    if (in.leftKind == 1) {
        Set(rule, {1398, 11180}, false);
        return rule;
    }
    const StatusDescriptor* status = StatusOf(in.leftSubject, in.leftStatus);
    if (in.leftSubject != 2 && (in.leftStatus == 1 || in.leftStatus == 2)) {
        Set(rule, {1175}, false);
        Set(rule, {11180, 1398}, true);
    } else {
        // A status outside the table gives a null descriptor, which counts as no percentage.
        Set(rule, {1175}, status && status->bPercent);
        Set(rule, {11180, 1398}, false);
    }
    return rule;
}

int32_t& LastStatusIndex()
{
    // Starts at -1, meaning nothing chosen yet. The reference lets a dialog store its choice for
    // the next one to read.
    static int32_t last = -1;
    return last;
}
