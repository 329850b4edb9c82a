/*
 * Turns hits into HP changes, keeps the immunity that follows a hit and carries out a character's
 * death. TakeCharaHit passes the result of HitDelta to ChangeHp before it adds the effect, the
 * impact and the triggered flows. Immunity is held as counters that TickHitImmunity lowers and
 * IsHitImmuneTo reads. Die runs its flows before it settles score and carried item, and only then
 * cuts the target pointers that tie the character to others.
 */
#include "play/CharaObj.h"
#include "play/Damage.h"

#include "data/CommandKinds.h"
#include "globals/GameGlobals.h"
#include "play/EffectObj.h"
#include "play/FlowRun.h"
#include "play/ItemObj.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/ShotObj.h"
#include "play/StageRun.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr int64_t kMaxDamage = 999999;
constexpr int64_t kMaxScore = 999999;

}  // namespace

int32_t HitDelta(int32_t power, int32_t defence)
{
    int64_t damage = power;
    // Power 50 against defence 20 returns -30, and power 10 against 20 returns 0. Power -15 skips
    // the defence and returns +15.
    if (power > 0)
        damage = std::clamp<int64_t>(static_cast<int64_t>(power) - defence, 0, kMaxDamage);
    // Negated in 64 bits, because the lowest int32_t has no positive counterpart in 32 bits.
    return static_cast<int32_t>(
        std::clamp<int64_t>(-damage, -std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()));
}

void cCharaObj::StartHitImmunity()
{
    const int32_t frames = m_nCtrl == 0 ? HeroImmuneAnyFrames() : NpcImmuneAnyFrames();
    m_nImmune = RunSteps() * frames;
}

void cCharaObj::AddHitImmunityTo(const cCharaObj* attacker)
{
    StartHitImmunity();
    const int32_t frames = m_nCtrl == 0 ? HeroImmuneSameFrames() : NpcImmuneSameFrames();
    // Entries are not merged: a second hit by the same attacker adds another, and the immunity
    // lasts until the last one runs out.
    m_ImmuneList.push_back(cImmuneEntry{const_cast<cCharaObj*>(attacker), RunSteps() * frames});
}

void cCharaObj::TickHitImmunity()
{
    if (m_nImmune > 0)
        --m_nImmune;
    for (auto it = m_ImmuneList.begin(); it != m_ImmuneList.end();) {
        if (--it->steps <= 0)
            it = m_ImmuneList.erase(it);
        else
            ++it;
    }
}

bool cCharaObj::IsHitImmuneTo(const cCharaObj* attacker) const
{
    if (IsHitImmune())
        return true;
    return std::any_of(m_ImmuneList.begin(), m_ImmuneList.end(),
                       [attacker](const cImmuneEntry& entry) { return entry.attacker == attacker; });
}

int cCharaObj::TakeCharaHit(cCharaObj& attacker)
{
    const cEdChara& def = attacker.m_Def;
    const int result = ChangeHp(HitDelta(def.m_nBodyPower, m_Def.m_nDefence), 0, 1);
    if (def.m_wBodyEffect != 0 && g_pPlayScene != nullptr)
        g_pPlayScene->m_Effects.push_back(
            cEffectObj::MakeHitEffect(def.m_wBodyEffect, attacker.m_BoxChara.rect, m_BoxChara.rect, attacker.SizeFactor()));
    TakeCharaImpact(attacker);
    // Tests for nonzero, so a healing touch with negative power also runs the damaged flows.
    if (def.m_nBodyPower != 0)
        RunFlowsByTrigger(*this, TRG_DAMAGED);
    if (def.m_cBodyImpact != 0)
        RunFlowsByTrigger(*this, TRG_IMPACTED);
    return result;
}

int cCharaObj::Die()
{
    RunFlowsByTrigger(*this, TRG_DIED);
    Update(1);

    SaveData.m_nStageScore = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(SaveData.m_nStageScore) + m_Def.m_nScore, 0, kMaxScore));

    int given = 0;
    if (cItemObj* item = GetCarriedItem())
        given = GiveItem(item, &Player.CheckedAt(0));
    // Leaves before the targets are released and before m_bDead is set, so the caller must not
    // expect either after a result of 1.
    if ((g_pPlayScene != nullptr && g_pPlayScene->m_nEndRequest == 1) || given == 1)
        return 1;

    ReleaseTargetRelations();
    m_bDead = 1;
    m_EffectRun.StartCharaEffect(m_Def.m_wDeathEffect, m_Def.m_cDeathEffectRun, 0);
    return 0;
}

void cCharaObj::ReleaseTargetRelations()
{
    // Writes the other characters' m_pTarget directly, which leaves this list unchanged while it
    // is being walked.
    for (cCharaObj* chara : m_vTargetedBy)
        if (chara != nullptr)
            chara->m_pTarget = nullptr;
    m_vTargetedBy.clear();
    if (m_pTarget != nullptr) {
        auto& list = m_pTarget->m_vTargetedBy;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_pTarget = nullptr;
    }
    for (cShotObj* shot : m_vShotsTargeting)
        if (shot != nullptr)
            shot->m_pTarget = nullptr;
    m_vShotsTargeting.clear();
}
