/*
 * Works out what the definition windows allow: row counts, number ranges, enabled controls,
 * starting values of new conditions, and the cell or sheet of a picker. The functions keep no
 * state between calls; results come from the arguments and the constant tables here.
 * SetNewConditionDefaults writes into its argument, while the others return a value for the caller
 * to apply. DeriveCharaPage is the largest rule: it combines the CharaInheritGroups table with the
 * current choices on a page and yields an ordered list of control ids, each on or off.
 */
#include "palette/PaletteRules.h"

#include "data/CommandKinds.h"

#include <algorithm>

int32_t InheritKindRowCount(int32_t origin)
{
    // Any origin other than 0 or 1, including a negative one, gets the single row.
    return origin == 0 ? 3 : origin == 1 ? 2 : 1;
}

int32_t ItemSourceRowCount(int32_t origin)
{
    return origin == 0 || origin == 1 ? 3 : 2;
}

// Each row lists the control ids of one inheritance group. Unused places are zero, and as the
// longest row has six ids, at least one zero ends each row; a reader must not treat it as an id.
const uint16_t BlockInheritGroupCtrls[11][7] = {
    {1002},
    {1044, 1041, 1042, 1043, 1255, 1051},
    {1254, 1036, 1446, 1038},
    {1181},
    {1258},
    {1260, 11040, 1445},
    {1259},
    {1262},
    {1263, 1130},
    {1270, 12640},
    {1182},
};

GraphicKindRule GraphicKindRuleOf(int32_t graphicKind, int32_t specialCount)
{
    if (graphicKind == 1)
        return {{1, 119}, {0, 39}, true, true};
    // The upper limit is the last index of a list of specialCount elements, but at least 1 so that
    // the range does not turn over: a count of 6 gives 1 to 5, and a count of 0 gives 1 to 1.
    if (graphicKind == 4)
        return {{1, std::max(1, specialCount - 1)}, {0, 239}, true, false};
    return {{1, 119}, {0, 999}, false, true};
}

BlockActionRule BlockActionRuleOf(int32_t action)
{
    // Actions 4 and 5 share one rule. Those not listed, such as 2, get three zeros.
    switch (action) {
    case 1: return {1, 20, 7};
    case 3: return {0, 500, 200};
    case 4:
    case 5: return {1, 200, 30};
    default: return {0, 0, 0};
    }
}

StatusRule ConditionStatusRule(bool system, int32_t status)
{
    constexpr int32_t kBig = 999999;
    // The same status number has a different range in each table: status 1 allows -480 to 480 with
    // system set, but -999999 to 999999 without it. The flag is true just for statuses 1 and 2 of
    // the second table.
    if (system) {
        switch (status) {
        case 0: return {{-999, 999}, false};
        case 1:
        case 2: return {{-480, 480}, false};
        case 4: return {{-99, 99}, false};
        default: return {{-kBig, kBig}, false};
        }
    }
    switch (status) {
    case 1:
    case 2: return {{-kBig, kBig}, true};
    case 5: return {{-99, 99}, false};
    case 6: return {{-8, 8}, false};
    case 7: return {{-119, 119}, false};
    case 8: return {{-40, 40}, false};
    case 10:
    case 12: return {{-20, 20}, false};
    case 13: return {{-200, 200}, false};
    default: return {{-kBig, kBig}, false};
    }
}

VariableSideRule VariableSide(bool isStatus, bool isVariable, int32_t subject, int32_t status, int32_t variableKind)
{
    // This test comes first because a status side can still need a list: status 0 offers the
    // character variables unless the subject is 2. Any other status side falls through to the
    // empty rule.
    if (isStatus && subject != 2 && status == 0)
        return {kVarListChara, true, false};
    if (!isVariable)
        return {kVarListNone, false, false};
    return {variableKind == 0 ? kVarListCommon : kVarListStage, true, true};
}

StatusCondEnables StatusCondEnablesOf(const cEdCondition& c)
{
    StatusCondEnables e{};
    // The left side knows two operand kinds, status 0 and variable 1. The right side has four: 0
    // value, 1 random range, 2 status and 3 variable, so the same number means different things on
    // the two sides.
    const bool leftStatus = c.m_cLeftOperandKind == 0;
    const bool leftVariable = c.m_cLeftOperandKind == 1;
    e.leftSubject = e.leftStatus = leftStatus;
    e.leftVarKind = leftVariable;
    e.left = VariableSide(leftStatus, leftVariable, c.m_cSubject, c.m_cLeftIndex, c.m_cLeftVariableKind);
    const int32_t right = c.m_cRightOperandKind;
    e.value = right == 0;
    e.randomLow = e.randomHigh = right == 1;
    e.rightSubject = e.rightStatus = right == 2;
    e.rightVarKind = right == 3;
    e.right = VariableSide(right == 2, right == 3, c.m_cRightSubject, c.m_cRightIndex, c.m_cRightVariableKind);
    return e;
}

void SetNewConditionDefaults(cEdCondition& c, int32_t kind)
{
    // Only the listed fields are written, and the others keep what the caller put there. A kind
    // not listed leaves the condition unchanged.
    switch (kind) {
    case COND_COMMON_VAR:
    case COND_STAGE_VAR:
    case COND_CHARA_VAR: c.m_wLeftNumber = 1; break;
    case COND_STATUS:
        c.m_wLeftNumber = 1;
        c.m_wRightNumber = 1;
        break;
    case COND_STATUS2: c.m_cLeftIndex = 1; break;
    case COND_DISTANCE: c.m_nValue = 10; break;
    default: break;
    }
}

uint16_t CharaGroupBoxId(int32_t group)
{
    // Group 0 takes id 1453, which lies inside the run of the others, so the run skips it: group
    // 40 gives 1452 and group 41 gives 1454.
    if (group == 0)
        return 1453;
    if (group <= 40)
        return static_cast<uint16_t>(1412 + group);
    return static_cast<uint16_t>(1413 + group);
}

std::array<uint8_t, kCharaGroupCount> CharaGroupFlags(const CellLayer<cEdChara>& cells)
{
    std::array<uint8_t, kCharaGroupCount> flags{};
    cells.ForEachRecord([&flags](const cEdChara& chara) {
        // The group number serves as an array index, so numbers outside the array are left out, as
        // are characters whose group flag is off.
        if (chara.m_bHasGroup && chara.m_wGroup >= 0 && chara.m_wGroup < kCharaGroupCount)
            flags[static_cast<size_t>(chara.m_wGroup)] = 1;
    });
    return flags;
}

int32_t PickerCellAt(int32_t x, int32_t y)
{
    // The check also keeps small negative coordinates out, since -5 / 32 is 0 and would pass for
    // the first cell.
    if (x < 0 || y < 0 || x >= kPickerColumns * 32 || y >= kPickerRows * 32)
        return -1;
    // Cells are numbered down the columns, unlike PaletteCellAt: x 70 and y 40 lie in column 2,
    // row 1, which is 2 * kPickerRows + 1.
    return (x / 32) * kPickerRows + y / 32;
}

int32_t PickerSheetOfGraphicKind(int32_t graphicKind)
{
    // Kind 4 has no sheet and gives -1, which callers must not use as an index; unknown kinds
    // share sheet 0.
    switch (graphicKind) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return -1;
    default: return 0;
    }
}

// ---------------------------------------------------------------- character window

GraphicKindRule CharaGraphicKindRuleOf(int32_t graphicKind, int32_t specialCount)
{
    // The flags match GraphicKindRuleOf, but the second range is signed here: -19 to 19 for kind 1
    // instead of 0 to 39.
    if (graphicKind == 1)
        return {{1, 119}, {-19, 19}, true, true};
    if (graphicKind == 4)
        return {{1, std::max(1, specialCount - 1)}, {-239, 239}, true, false};
    return {{1, 119}, {-999, 999}, false, true};
}

// The position in the table is the inheritance flag that DeriveCharaPage uses as an index, for
// example 9 for the first row of page 1. Inserting or reordering rows shifts the numbers written
// out there. Box ids repeat between pages, so an id identifies a row only together with its page.
const CharaInheritGroup CharaInheritGroups[cEdChara::kInheritGroupCount] = {
    {0, 1024, {1002}},
    {0, 1025, {1256, 1257}},
    {0, 1026, {1261}},
    {0, 1027, {1263}},
    {0, 1028, {1044, 1041, 1042, 1043, 1255, 1051}},
    {0, 1029, {1052}},
    {0, 1030, {1259}},
    {0, 1031, {1040, 1046, 1053}},
    {0, 1032, {1048, 1050, 1055}},
    {1, 1024, {1254, 1036, 1446, 1038}},
    {1, 1025, {1263}},
    {1, 1026, {1256}},
    {1, 1027, {1258}},
    {1, 1028, {1270, 1452, 1186}},
    {1, 1029, {1264, 1179}},
    {1, 1030, {1260, 11040, 1445}},
    {1, 1031, {1059}},
    {1, 1032, {1265}},
    {1, 1033, {1261, 1271}},
    {1, 1034, {1262}},
    {1, 1035, {1266}},
    {1, 11036, {1061}},
    {1, 1041, {1267, 1268}},
    {2, 1024, {1061}},
    {2, 1025, {1063}},
    {2, 1026, {1231}},
    {2, 1027, {1065}},
    {2, 1028, {1067}},
    {2, 1029, {1230}},
    {2, 1030, {1081}},
    {2, 1031, {1069}},
    {2, 1032, {1259}},
    {2, 1033, {1257, 1078}},
    {2, 1034, {1180, 1079}},
    {2, 1035, {1071}},
    {2, 11036, {1077}},
    {3, 1024, {}},
};

CharaPageEnables DeriveCharaPage(const CharaPageInputs& in)
{
    CharaPageEnables out;
    // Pairs are appended, not merged, so an id can occur several times. They have to be applied in
    // order with the last one winning: on page 0, id 1257 is set by its group and later turned
    // off.
    auto set = [&out](std::initializer_list<uint16_t> ids, bool on) {
        for (uint16_t id : ids)
            out.enable.emplace_back(id, on);
    };
    // Groups have different numbers of controls, and the zeros filling the unused places are
    // skipped.
    auto group = [&out](int32_t flag, bool on) {
        for (uint16_t id : CharaInheritGroups[flag].ctrls)
            if (id)
                out.enable.emplace_back(id, on);
    };
    // Origins 0 and 3 do not let the operation be changed: on page 0 both the box 1025 and the
    // controls of its group end up off.
    const bool fixedOperation = in.origin == 0 || in.origin == 3;
    const bool computer = in.operation != 0;
    // the boxes
    for (int32_t flag = 0; flag < cEdChara::kInheritGroupCount; ++flag)
        if (CharaInheritGroups[flag].page == in.page)
            set({CharaInheritGroups[flag].box}, in.sourceKind != 0);
    if (in.page == 0) {
        if (fixedOperation)
            set({1025}, false);
        set({1269}, in.sourceKind != 0 && in.origin != 2 && in.origin != 3);
        if (in.origin == 2 || in.origin == 3)
            set({1268}, false);
    }
    // the groups
    for (int32_t flag = 0; flag < cEdChara::kInheritGroupCount; ++flag)
        if (CharaInheritGroups[flag].page == in.page)
            group(flag, in.inherit[static_cast<size_t>(flag)] == 0);
    // An inherited group was turned off by the pass above. The rules below test this before
    // setting such controls, or they would switch them on again.
    auto free = [&in](int32_t flag) { return in.inherit[static_cast<size_t>(flag)] == 0; };
    // the operation rule, then the handlers
    switch (in.page) {
    case 0:
        if (fixedOperation)
            set({1256, 1257}, false);
        set({1257}, false);  // one player only
        if (free(4))
            group(4, computer);
        if (free(6))
            set({1259}, computer);
        break;
    case 1: {
        if (free(19))
            set({1262}, computer);
        if (free(9)) {
            // Only the two flags are used here, and they do not depend on the special count, so
            // the 2 has no effect on the result.
            const GraphicKindRule rule = CharaGraphicKindRuleOf(in.graphicKind, 2);
            set({1038}, rule.frameEnabled);
            set({1446}, rule.pickEnabled);
        }
        if (free(15))
            set({11040, 1445}, in.markKind != 0);
        // Both controls need operation 0, and 1268 also needs a sight kind other than 0.
        if (free(22)) {
            set({1267}, !computer);
            set({1268}, !computer && in.sightKind != 0);
        }
        break;
    }
    case 2:
        if (free(32))
            set({1257, 1078}, computer);
        if (free(33))
            group(33, computer);
        if (free(34))
            set({1071}, computer);
        if (free(35))
            set({1077}, computer);
        if (free(33)) {
            if (in.actionRange == 3) {
                // The inputs are const, so the result asks the caller to clear the group flag;
                // action range 3 leaves neither control of this group enabled.
                out.clearHasGroup = true;
                set({1180, 1079}, false);
            } else {
                set({1180}, true);
                set({1079}, in.hasGroup != 0);
            }
        }
        break;
    default: break;
    }
    return out;
}
