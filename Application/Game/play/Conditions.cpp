#include "data/Condition.h"
#include "globals/GameGlobals.h"
#include "play/BlockMap.h"
#include "play/CharaObj.h"
#include "play/ItemObj.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"

namespace {

// The owner check shared by blocks, characters, items and flows.
int CheckOwner(PlayScene& scene, CheckedVector<cEdCondition>& list, int32_t judge, uint8_t latchOption,
               uint8_t& latch, cCharaObj& subject)
{
    if (list.empty())
        return 1;
    if (latchOption && latch)
        return 1;
    if (!scene.CheckConditionList(list, judge, subject))
        return 0;
    latch = 1;
    return 1;
}

bool Compare(int32_t left, int32_t op, int32_t right)
{
    switch (op) {
    case 0: return left == right;
    case 1: return left != right;
    case 2: return left >= right;
    case 3: return left <= right;
    case 4: return left > right;
    case 5: return left < right;
    default: return false;
    }
}

}  // namespace

int PlayScene::CheckBlockConditions(cBlockCell& cell)
{
    return CheckOwner(*this, cell.m_conditions, cell.m_cJudge, cell.m_bLatch, cell.m_bCondLatched,
                      Player.CheckedAt(0));
}

int PlayScene::CheckCharaConditions(cCharaObj& chara)
{
    return CheckOwner(*this, chara.m_Def.m_conditions, chara.m_Def.m_cJudge, chara.m_Def.m_bLatch,
                      chara.m_bCondLatched, chara);
}

int PlayScene::CheckItemConditions(cItemObj& item)
{
    return CheckOwner(*this, item.m_Def.m_conditions, item.m_Def.m_cJudge, item.m_Def.m_bLatch, item.m_bCondLatched,
                      Player.CheckedAt(0));
}

int PlayScene::CheckFlowConditions(cFlowRun& run, cCharaObj& chara)
{
    cEdFlow& flow = *run.m_lpFlow;
    return CheckOwner(*this, flow.m_conditions, flow.m_cJudge, flow.m_bLatch, run.m_bCondLatched, chara);
}

int PlayScene::CheckConditionList(CheckedVector<cEdCondition>& list, int32_t judge, cCharaObj& subject)
{
    if (judge == 0) {
        for (cEdCondition& condition : list)
            if (!CheckCondition(condition, subject))
                return 0;
        return 1;
    }
    if (judge == 1) {
        for (cEdCondition& condition : list)
            if (CheckCondition(condition, subject))
                return 1;
        return 0;
    }
    return 0;
}

int PlayScene::CheckCondition(cEdCondition& condition, cCharaObj& subject)
{
    int32_t value = 0;
    switch (condition.m_cKind) {
    case 1:
        value = SaveData.m_CommonVars.CheckedAt(condition.m_wLeftNumber);
        break;
    case 2:
        value = m_StageVars.CheckedAt(condition.m_wLeftNumber);
        break;
    case 3:
        value = subject.m_vVar.CheckedAt(condition.m_wLeftNumber);
        break;
    case 4:
    case 5:
    case 6:
    case 7:
        // The status and distance conditions are evaluated by the status code, which
        // this version does not have.
        ReportMissingOperation("status conditions");
        return 0;
    default:
        return 0;
    }
    return Compare(value, condition.m_cComparison, condition.m_nValue) ? 1 : 0;
}
