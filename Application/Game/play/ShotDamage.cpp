/*
 * Applies a shot's hit to the character: first the HP change, then the hit effect and the push,
 * and last the flows, which therefore see the new HP. The result is the one ChangeHp gave.
 */
#include "play/CharaObj.h"

#include "data/CommandKinds.h"
#include "play/Damage.h"
#include "play/EffectObj.h"
#include "play/FlowRun.h"
#include "play/PlayScene.h"
#include "play/ShotObj.h"

int cCharaObj::TakeShotHit(cShotObj& shot)
{
    const cEdShot& def = shot.m_Def;
    const int result = ChangeHp(HitDelta(def.m_nPower, m_Def.m_nDefence), 0, 1);
    if (def.m_wEffect != 0 && g_pPlayScene != nullptr)
        g_pPlayScene->m_Effects.push_back(
            cEffectObj::MakeHitEffect(def.m_wEffect, shot.HitRect(), m_BoxShot.rect, shot.SizeFactor()));
    TakeShotImpact(shot);
    // Decided by the shot's power, not by the HP actually lost.
    if (def.m_nPower != 0)
        RunFlowsByTrigger(*this, TRG_DAMAGED);
    if (def.m_cImpact != 0)
        RunFlowsByTrigger(*this, TRG_IMPACTED);
    return result;
}

