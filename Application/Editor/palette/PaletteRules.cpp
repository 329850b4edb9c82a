#include "palette/PaletteRules.h"

#include "data/CommandKinds.h"

#include <algorithm>

int32_t InheritKindRowCount(int32_t origin)
{
    return origin == 0 ? 3 : origin == 1 ? 2 : 1;
}

int32_t ItemSourceRowCount(int32_t origin)
{
    return origin == 0 || origin == 1 ? 3 : 2;
}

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
    if (graphicKind == 4)
        return {{1, std::max(1, specialCount - 1)}, {0, 239}, true, false};
    return {{1, 119}, {0, 999}, false, true};
}

BlockActionRule BlockActionRuleOf(int32_t action)
{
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
    if (isStatus && subject != 2 && status == 0)
        return {kVarListChara, true, false};
    if (!isVariable)
        return {kVarListNone, false, false};
    return {variableKind == 0 ? kVarListCommon : kVarListStage, true, true};
}

StatusCondEnables StatusCondEnablesOf(const cEdCondition& c)
{
    StatusCondEnables e{};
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
    if (group == 0)
        return 1453;
    if (group <= 40)
        return static_cast<uint16_t>(1412 + group);
    return static_cast<uint16_t>(1413 + group);
}

std::array<uint8_t, kCharaGroupCount> CharaGroupFlags(const CheckedVector<cEdChara>& cells)
{
    std::array<uint8_t, kCharaGroupCount> flags{};
    for (const cEdChara& chara : cells)
        if (chara.m_bHasGroup && chara.m_wGroup >= 0 && chara.m_wGroup < kCharaGroupCount)
            flags[static_cast<size_t>(chara.m_wGroup)] = 1;
    return flags;
}

int32_t PickerCellAt(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= kPickerColumns * 32 || y >= kPickerRows * 32)
        return -1;
    return (x / 32) * kPickerRows + y / 32;
}

int32_t PickerSheetOfGraphicKind(int32_t graphicKind)
{
    switch (graphicKind) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return -1;
    default: return 0;
    }
}
