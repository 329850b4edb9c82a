/*
 * Decides whether the conditions attached to blocks, characters, items and flows hold. The four
 * owner checks supply a list, a judge mode, a latch and a subject to CheckOwner, which deals with
 * empty lists and latches before CheckConditionList combines the single results of CheckCondition.
 * Blocks and items are judged with player 0 as the subject, characters with themselves, flows with
 * the character passed in.
 */
#include "data/Condition.h"
#include "globals/GameGlobals.h"
#include "play/BlockMap.h"
#include "play/CharaObj.h"
#include "play/ItemObj.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StatusOps.h"

namespace {

// The owner check shared by blocks, characters, items and flows.
int CheckOwner(PlayScene& scene, CheckedVector<cEdCondition>& list, int32_t judge, uint8_t latchOption,
               uint8_t& latch, cCharaObj& subject)
{
    // Must come before the list walk, which would return 0 for an empty list under judge 1. The
    // latch stays untouched here.
    if (list.empty())
        return 1;
    if (latchOption && latch)
        return 1;
    if (!scene.CheckConditionList(list, judge, subject))
        return 0;
    // Recorded on success even when the option is off; only the test above gives the latch an
    // effect.
    latch = 1;
    return 1;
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
    // Judge 0 needs every condition, judge 1 needs one, and both stop at the deciding entry:
    // results 1, 0, 1 give 0 under judge 0 and 1 under judge 1.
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
        // Kinds 4 to 7 do their own comparison and return directly; kinds 1 to 3 only fetch a
        // value for CompareByOp below.
        return CheckStatusCondition(condition, subject) ? 1 : 0;
    case 5:
        return CheckStatusCondition2(subject, condition) ? 1 : 0;
    case 6:
        return CheckStatusCondition3(subject, condition) ? 1 : 0;
    case 7:
        return CheckDistanceCondition(subject, condition) ? 1 : 0;
    default:
        return 0;
    }
    return CompareByOp(value, condition.m_nValue, condition.m_cComparison) ? 1 : 0;
}
