/*
 * Finds and settles the contacts of a step: shots against characters, bodies against bodies, then
 * shots against shots. The side lists hold pointers to characters and shots, and the shots
 * themselves live in the scene, so a removed shot must leave both places. Defeats go through
 * DefeatChara, whose result can cut DetectHits short and is handed to its caller. KillChara also
 * carries out the end of the stage or the hero's death.
 */
#include "data/CommandKinds.h"
#include "globals/GameGlobals.h"
#include "play/BlockRect.h"
#include "play/HitPasses.h"
#include "play/NpcObj.h"
#include "play/PlayHost.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t kSides = 8;
constexpr int8_t kShotsPassThrough = 2;

using ShotGroup = std::list<cShotObj*>;
using CharaGroup = std::list<cCharaObj*>;

// Takes the shot at `it` out of its side list and out of the scene's shots.
ShotGroup::iterator RemoveShot(PlayScene& scene, ShotGroup& group, ShotGroup::iterator it)
{
    // The pointer is read before the list entry goes. Erasing the scene's node ends the shot
    // itself, so references to it or its definition are dead after this call; the returned
    // iterator is the one to go on with.
    cShotObj* shot = *it;
    auto next = group.erase(it);
    auto node = std::find_if(scene.m_Shots.begin(), scene.m_Shots.end(),
                             [shot](const cShotObj& s) { return &s == shot; });
    if (node != scene.m_Shots.end())
        scene.m_Shots.erase(node);
    return next;
}

bool TakesPart(const cCharaObj& chara)
{
    return chara.m_bActive && !chara.m_bDead;
}

bool OffScreenExcluded(const cFieldObj& object)
{
    // Being off the screen matters only in stages that switch off damage there.
    return CurStage.m_bNoDamageOffScreen && !object.m_bOnScreen;
}

bool Pierces(const cShotObj& shot, const cCharaObj& chara)
{
    return chara.IsBlockChara() ? shot.m_Def.m_cPierceBlockCharas != 0 : shot.m_Def.m_cPierceCharas != 0;
}

bool AlreadyHit(const cShotObj& shot, const cCharaObj* chara)
{
    // A shot that stays in play after a hit, by piercing for example, strikes each character only
    // once.
    return std::find(shot.m_HitChars.begin(), shot.m_HitChars.end(), chara) != shot.m_HitChars.end();
}

bool HasBodyAttack(const cCharaObj& chara)
{
    // An attack without power still counts if it has an impact.
    return chara.m_Def.m_nBodyPower != 0 || chara.m_Def.m_cBodyImpact != 0;
}

}  // namespace

void RequestPlaySound(int32_t n)
{
    if (g_pPlayHost != nullptr)
        g_pPlayHost->RequestSound(n);
}

int GiveItemOfDef(int32_t kind, int16_t index, cCharaObj& chara)
{
    const cEdItem* def = FindItemDef(kind, index);
    if (def == nullptr)
        return 0;
    // The item is a local, so its address holds only until GiveItem returns.
    cItemObj item;
    item.SetFromDef(0, *def, 0);
    item.m_bActive = 1;
    return GiveItem(&item, &chara);
}

int PlayScene::DefeatChara(cCharaObj& chara)
{
    // The hero does not die here: the caller gets kHitHeroDies and has to act on it, as KillChara
    // does.
    if (chara.m_nCtrl == 0)
        return kHitHeroDies;
    // Returning 0, the same as kHitGoOn, keeps Die from running twice for one character.
    if (chara.m_bDead)
        return 0;
    return chara.Die();
}

int PlayScene::KillChara(cCharaObj& chara, std::list<cNpcObj>& /*list*/)
{
    const int result = DefeatChara(chara);
    if (result == kHitStageEnd) {
        EndStage();
        m_nState = 4;
    } else if (result == kHitHeroDies) {
        RequestPlaySound(kSoundHeroDies);
        // The stage ends only if the hero's Die returns 1, but the caller gets kHitHeroDies either
        // way.
        if (Player.CheckedAt(0).Die() == 1) {
            EndStage();
            m_nState = 4;
        }
    }
    return result;
}

// Any result other than kHitGoOn leaves at once, so the contacts not yet looked at are dropped for
// this call. The stage is not ended here; that is left to the caller.
int PlayScene::DetectHits(std::list<cNpcObj>& /*list*/)
{
    // A. Shots against characters, on the steps of the hit schedule.
    if (CurStage.m_nHitPrecision == 0 || m_SubStepSchedule.CheckedAt(m_nSubStep - 1) == 1) {
        // m_nSubStep counts from 1 and the schedule from 0. With precision 0 the schedule is not
        // asked and the shots are tested in every step.
        for (int32_t i = 0; i < kSides; ++i) {
            ShotGroup& shots = m_ShotGroups.CheckedAt(i);
            for (int32_t j = 0; j < kSides && !shots.empty(); ++j) {
                CharaGroup& charas = m_CharaGroups.CheckedAt(j);
                // Shots do not hit characters of their own side.
                if (j == i || charas.empty())
                    continue;
                for (auto s = shots.begin(); s != shots.end();) {
                    cShotObj& shot = **s;
                    const cEdShot& def = shot.m_Def;
                    bool remove = false;
                    for (cCharaObj* chara : charas) {
                        if (OffScreenExcluded(shot) || OffScreenExcluded(*chara) || !TakesPart(*chara) ||
                            chara->m_Def.m_cInvincible == kShotsPassThrough ||
                            !RectsOverlap(chara->m_BoxShot.rect, shot.HitRect()) || AlreadyHit(shot, chara))
                            continue;
                        // The trigger fires before power and immunity are looked at, so a harmless
                        // shot can still start flows. Such a contact is not noted in m_HitChars,
                        // and the trigger fires again at the next check while the two overlap.
                        RunFlowsByTrigger(*chara, TRG_HIT_SHOT);
                        if (def.m_nPower == 0 && def.m_cImpact == 0 && def.m_cHitItemSource == 0)
                            continue;
                        if (chara->IsHitImmune())
                            continue;
                        if (chara->TakeShotHit(shot)) {
                            if (chara->m_nCtrl == 1)
                                RequestPlaySound(kSoundDefeated);
                            const int result = DefeatChara(*chara);
                            if (result == kHitStageEnd || result == kHitHeroDies)
                                return result;
                        } else {
                            RequestPlaySound(kSoundHit);
                            // Only a survivor becomes immune, and to hits in general; body attacks
                            // below give immunity to the one attacker.
                            chara->StartHitImmunity();
                        }
                        // Removal waits until the loop over this side's characters ends, because
                        // the shot is still in use there. A shot that does not pierce can
                        // therefore hit several overlapping characters of one side in the same
                        // pass.
                        if (!shot.m_bIsShot || Pierces(shot, *chara))
                            shot.m_HitChars.push_back(chara);
                        else
                            remove = true;
                        if (def.m_cHitItemSource != 0) {
                            // The item goes to the hero whoever was hit, and a non-zero result
                            // from it also ends the pass.
                            const int given = GiveItemOfDef(def.m_cHitItemSource, def.m_wHitItem, Player.CheckedAt(0));
                            if (given != 0)
                                return given;
                        }
                    }
                    s = remove ? RemoveShot(*this, shots, s) : std::next(s);
                }
            }
        }
    }

    // B. Body attacks between characters of different sides.
    for (int32_t i = 0; i < kSides; ++i) {
        // Starting at i + 1 takes each pair of sides once and leaves out fights within a side.
        for (int32_t j = i + 1; j < kSides; ++j) {
            for (cCharaObj* a : m_CharaGroups.CheckedAt(i)) {
                for (cCharaObj* b : m_CharaGroups.CheckedAt(j)) {
                    if (a->IsBlockChara() || b->IsBlockChara() || !TakesPart(*a) || !TakesPart(*b) ||
                        OffScreenExcluded(*a) || OffScreenExcluded(*b) ||
                        !RectsOverlap(a->m_BoxChara.rect, b->m_BoxChara.rect))
                        continue;
                    RunFlowsByTrigger(*a, TRG_HIT_CHARA);
                    RunFlowsByTrigger(*b, TRG_HIT_CHARA);
                    struct Blow {
                        cCharaObj* victim;
                        cCharaObj* attacker;
                        bool hit;
                        int killed;
                    };
                    // Both blows land before either defeat is carried out, so two characters can
                    // defeat each other in one contact. The order still matters below: if the
                    // defeat of `a` ends the pass, that of `b` is not reached.
                    Blow blows[2] = {{a, b, false, 0}, {b, a, false, 0}};
                    for (Blow& blow : blows) {
                        if (HasBodyAttack(*blow.attacker) && !blow.victim->IsHitImmuneTo(blow.attacker)) {
                            blow.killed = blow.victim->TakeCharaHit(*blow.attacker);
                            blow.hit = true;
                        }
                    }
                    if (blows[0].hit || blows[1].hit)
                        RequestPlaySound(kSoundHit);
                    for (Blow& blow : blows) {
                        if (!blow.hit)
                            continue;
                        if (blow.killed) {
                            if (blow.victim->m_nCtrl == 1)
                                RequestPlaySound(kSoundDefeated);
                            const int result = DefeatChara(*blow.victim);
                            if (result == kHitStageEnd || result == kHitHeroDies)
                                return result;
                        } else {
                            blow.victim->AddHitImmunityTo(blow.attacker);
                        }
                    }
                }
            }
        }
    }

    // C. Shots that vanish when they meet a shot of another side.
    for (int32_t i = 0; i < kSides; ++i) {
        ShotGroup& first = m_ShotGroups.CheckedAt(i);
        for (int32_t j = i + 1; j < kSides; ++j) {
            ShotGroup& second = m_ShotGroups.CheckedAt(j);
            for (auto a = first.begin(); a != first.end();) {
                const cEdShot& defA = (*a)->m_Def;
                bool removeA = false;
                for (auto b = second.begin(); b != second.end();) {
                    const cEdShot& defB = (*b)->m_Def;
                    if ((!defA.m_cVanishOnShot && !defB.m_cVanishOnShot) ||
                        !RectsOverlap((*a)->HitRect(), (*b)->HitRect())) {
                        ++b;
                        continue;
                    }
                    // Copied out before any removal, since defB is gone once RemoveShot has run.
                    bool vanishA = defA.m_cVanishOnShot != 0;
                    bool vanishB = defB.m_cVanishOnShot != 0;
                    // When both can vanish the lower value loses: 3 against 5 removes only the
                    // first, 5 against 5 removes both. If just one can vanish, it goes whatever
                    // the values are.
                    if (vanishA && vanishB) {
                        vanishA = defA.m_cVanishValue <= defB.m_cVanishValue;
                        vanishB = defB.m_cVanishValue <= defA.m_cVanishValue;
                    }
                    // The first shot stays until the inner loop ends, so it can still take out
                    // further shots after its own fate is settled.
                    removeA = removeA || vanishA;
                    b = vanishB ? RemoveShot(*this, second, b) : std::next(b);
                }
                a = removeA ? RemoveShot(*this, first, a) : std::next(a);
            }
        }
    }
    return kHitGoOn;
}
