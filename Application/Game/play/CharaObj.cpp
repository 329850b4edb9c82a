/*
 * Keeps the shared state of a running character: its hit boxes, its full copy, its start values
 * and its placement on the screen. Init brings an object into its starting state and enters it in
 * the first hero's list of targeting characters, so that hero must exist beforehand. Copies go
 * through AssignChara, which leaves the hero's list alone; RetargetHeroRecord moves that entry
 * when a copy replaces its source. Placement works by shifting the position and then clamping it.
 */
#include "play/CharaObj.h"

#include "play/AnimeSet.h"
#include "play/PlayObjects.h"
#include "play/StageRun.h"

#include <algorithm>
#include <cmath>

void cHitBox::Set(int32_t x, int32_t y, int32_t width, int32_t height)
{
    offsetX = baseOffsetX = x;
    offsetY = baseOffsetY = y;
    w = baseW = width;
    h = baseH = height;
}

// Works from the base values, so repeated calls don't compound: a base width of 16 becomes 32 at
// factor 2 and 16 again at factor 1. `rect` keeps its old edges until UpdateX and UpdateY run.
void cHitBox::Scale(int32_t factor)
{
    offsetX = baseOffsetX * factor;
    offsetY = baseOffsetY * factor;
    w = baseW * factor;
    h = baseH * factor;
}

void cHitBox::UpdateX(double x)
{
    // Truncation is toward zero, and the right edge is inclusive: x = 10.7 with offset -4 and
    // width 8 gives left 6 and right 13.
    rect.left = std::trunc(x) + offsetX;
    rect.right = rect.left + w - 1;
}

void cHitBox::UpdateY(double y)
{
    rect.top = std::trunc(y) + offsetY;
    rect.bottom = rect.top + h - 1;
}

cCharaObj::cCharaObj()
    : m_GroupRunning(kFlowGroupSlots, 0),
      m_GroupReleased(kFlowGroupSlots, 0),
      m_GroupStarted(kFlowGroupSlots, 0),
      m_vVar(kCharaVarCount, 0)
{
}

cCharaObj::cCharaObj(const cCharaObj& other) : cFieldObj(other)
{
    // During construction this virtual call runs cCharaObj's own version, even when a derived
    // object is being copied.
    AssignChara(other);
}

cCharaObj& cCharaObj::operator=(const cCharaObj& other)
{
    AssignChara(other);
    return *this;
}

cCharaObj::~cCharaObj() = default;

void RetargetHeroRecord(cCharaObj* from, cCharaObj* to)
{
    if (Player.empty())
        return;
    auto& list = Player.front().m_vTargetedBy;
    auto it = std::find(list.begin(), list.end(), from);
    if (it == list.end())
        return;
    // Renaming the entry when `to` is already listed would leave it there twice, so the old entry
    // is dropped instead: [A, T] with T to A becomes [A].
    if (to != nullptr && std::find(list.begin(), list.end(), to) == list.end())
        *it = to;
    else
        list.erase(it);
}

void cCharaObj::AssignChara(const cCharaObj& other)
{
    if (this == &other)
        return;
    cFieldObj::Assign(other);
    m_pTarget = other.m_pTarget;
    m_vTargetedBy = other.m_vTargetedBy;
    m_vShotsTargeting = other.m_vShotsTargeting;
    m_Def = other.m_Def;
    m_nFlowSerial = other.m_nFlowSerial;
    // The runs can't be assigned like the other lists, because they have to be linked to this
    // object and not to `other`.
    CopyFlowRuns(other.m_Flows);
    m_GroupRunning = other.m_GroupRunning;
    m_GroupReleased = other.m_GroupReleased;
    m_GroupStarted = other.m_GroupStarted;
    m_bReleaseGroups = other.m_bReleaseGroups;
    m_bDeleteFlows = other.m_bDeleteFlows;
    m_dStartX = other.m_dStartX;
    m_dStartY = other.m_dStartY;
    m_bAnimeSet = other.m_bAnimeSet;
    m_dImpactX = other.m_dImpactX;
    m_dImpactY = other.m_dImpactY;
    m_bImpact = other.m_bImpact;
    m_dImpactYApplied = other.m_dImpactYApplied;
    m_bHoldGravity = other.m_bHoldGravity;
    m_nLastWallSide = other.m_nLastWallSide;
    m_bFalling = other.m_bFalling;
    m_bInAir = other.m_bInAir;
    m_bJumping = other.m_bJumping;
    m_bRiseEnded = other.m_bRiseEnded;
    m_nAirSteps = other.m_nAirSteps;
    m_pFloorProbe = other.m_pFloorProbe;
    m_pFloor = other.m_pFloor;
    m_pPrevFloor = other.m_pPrevFloor;
    m_nModeChangeWait = other.m_nModeChangeWait;
    m_bHoldScrX = other.m_bHoldScrX;
    m_bHoldScrY = other.m_bHoldScrY;
    m_nHoldScrX = other.m_nHoldScrX;
    m_nHoldScrY = other.m_nHoldScrY;
    m_bDead = other.m_bDead;
    m_nDeathFrames = other.m_nDeathFrames;
    m_bContactL = other.m_bContactL;
    m_bContactR = other.m_bContactR;
    m_bContactU = other.m_bContactU;
    m_bContactD = other.m_bContactD;
    m_bCharaBelow = other.m_bCharaBelow;
    m_bRiding = other.m_bRiding;
    m_nRiddenId = other.m_nRiddenId;
    m_RiddenRect = other.m_RiddenRect;
    m_PrevRect = other.m_PrevRect;
    m_nHp = other.m_nHp;
    m_HpGauge = other.m_HpGauge;
    m_nSp = other.m_nSp;
    m_SpGauge = other.m_SpGauge;
    m_vVar = other.m_vVar;
    m_nImmune = other.m_nImmune;
    m_ImmuneList = other.m_ImmuneList;
    m_AnimeLayers = other.m_AnimeLayers;
    m_EffectRun = other.m_EffectRun;
    m_bErase = other.m_bErase;
    m_nSightR = other.m_nSightR;
    m_bHidden = other.m_bHidden;
    m_BoxChara = other.m_BoxChara;
    m_BoxShot = other.m_BoxShot;
}

void cCharaObj::Init(const cEdChara* def, double startX, double startY, int16_t cloneNo)
{
    m_sCloneNo = cloneNo;
    m_vTargetedBy.clear();
    m_vShotsTargeting.clear();

    // The lists above are cleared first: if this object is itself the first hero, clearing later
    // would wipe the entry made here.
    cCharaObj& hero = Player.CheckedAt(0);
    m_pTarget = &hero;
    // Init may run again on an object that is already listed; the search keeps it to one entry.
    if (std::find(hero.m_vTargetedBy.begin(), hero.m_vTargetedBy.end(), this) == hero.m_vTargetedBy.end())
        hero.m_vTargetedBy.push_back(this);

    m_nFlowSerial = 0;
    m_GroupRunning.assign(kFlowGroupSlots, 0);
    m_GroupReleased.assign(kFlowGroupSlots, 0);
    m_GroupStarted.assign(kFlowGroupSlots, 0);

    m_bReleaseGroups = m_bDeleteFlows = 0;
    m_dStartX = startX;
    m_dStartY = startY;
    m_dImpactX = m_dImpactY = 0.0;
    m_bImpact = 0;
    m_dImpactYApplied = 0.0;
    m_bHoldGravity = 0;
    m_nLastWallSide = -1;
    m_bFalling = 1;
    m_bInAir = m_bJumping = m_bRiseEnded = 0;
    m_nAirSteps = 0;
    m_pFloorProbe = m_pFloor = m_pPrevFloor = nullptr;
    m_nModeChangeWait = 0;
    m_bHoldScrX = m_bHoldScrY = 0;
    m_nHoldScrX = m_nHoldScrY = 0;
    m_bDead = 0;
    m_nDeathFrames = 0;
    ClearContacts();
    m_bCharaBelow = m_bRiding = 0;
    m_nRiddenId = 0;
    m_RiddenRect = RectD{};
    m_PrevRect = RectD{};
    m_nHp = m_nSp = 0;
    m_HpGauge = cGauge{};
    m_SpGauge = cGauge{};
    m_vVar.assign(kCharaVarCount, 0);

    // Without a definition HP and SP stay 0, but m_Def keeps its earlier content, and the settings
    // below are still taken from it.
    if (def != nullptr) {
        m_Def = *def;
        m_nHp = m_Def.m_nHp;
        m_nSp = m_Def.m_nSp;
    }

    m_bFollowScroll = m_Def.m_bSyncAutoScroll;
    m_bErase = m_bHidden = 0;
    m_nSightR = HblToDot(m_Def.m_cSightRange);
    m_dBrake = PercentToFrameRate(m_Def.m_wStopEase);

    m_EffectRun.Clear();
    if (m_Def.m_wEffect != 0)
        m_EffectRun.StartCharaEffect(m_Def.m_wEffect, m_Def.m_cEffectRun, m_Def.m_bEffectLoop);

    m_nImmune = 0;
    m_ImmuneList.clear();
    SetAnime(*this, m_Def.m_wAnimeSet, 1);
    m_AnimeLayers.clear();
}

// Centres the box on 16 horizontally and puts its bottom at 32 or its middle at 16, less the hot
// spot. With a hot spot of 0, a bottom-aligned 20 by 28 box gets offset (6, 4); centred, it gets
// (6, 2). The result also becomes the base size, so an enlarged character needs Scale afterwards.
void cCharaObj::SetHitBox(int32_t bottomAligned, int32_t w, int32_t h)
{
    const int32_t x = 16 - m_nHotX - (w >> 1);
    const int32_t y = bottomAligned ? 32 - m_nHotY - h : 16 - m_nHotY - (h >> 1);
    m_BoxChara.Set(x, y, w, h);
}

void cCharaObj::KeepFeetOnResize(int32_t factor, int32_t oldFactor)
{
    if (factor == oldFactor)
        return;
    // Negative when shrinking, which moves the character down by as much as growing moved it up.
    // From factor 1 to 2 with a base height of 32 and a hot spot of 16, the normal branch moves it
    // up by 16.
    const int32_t change = factor - oldFactor;
    if (SystemData.m_bCompatFlyEnlarge)
        m_dY -= static_cast<double>(change * m_nBaseHitH);
    else
        m_dY = m_dY - static_cast<double>(change * m_nBaseDrawH) + static_cast<double>(change * m_nBaseHotY);
    ClampY();
}

namespace {

// Moves `pos` by the distance from the drawn centre to `target`.
void ShiftCentreTo(double& pos, int32_t centre, int32_t target)
{
    // Only the difference is applied, so the fraction in `pos` survives: centre 100 and target 130
    // turn 50.5 into 80.5.
    if (centre < target)
        pos += target - centre;
    else
        pos -= centre - target;
}

}  // namespace

void cCharaObj::SetScreenCenterX(int32_t x)
{
    // The centre comes from the stored screen position, which must therefore match m_dX at the
    // call. With left 90 and width 33 it is 106, so a target of 100 lowers m_dX by 6 before
    // clamping.
    ShiftCentreTo(m_dX, m_nScrLeft + m_nDrawW / 2, x);
    ClampX();
}

void cCharaObj::SetScreenCenterY(int32_t y)
{
    ShiftCentreTo(m_dY, m_nScrTop + m_nDrawH / 2, y);
    ClampY();
}

void cCharaObj::SetScreenCenter(int32_t x, int32_t y)
{
    SetScreenCenterX(x);
    SetScreenCenterY(y);
}

void cCharaObj::SetScreenCenterStop(int32_t x, int32_t y, cCommandRun& run)
{
    SetScreenCenter(x, y);
    run.m_dVx = run.m_dVy = 0.0;
}

void cCharaObj::SetScreenCenterXStop(int32_t x, cCommandRun& run)
{
    SetScreenCenterX(x);
    // Both speeds are cleared although just one axis is placed, so the run loses its vertical
    // motion too.
    run.m_dVx = run.m_dVy = 0.0;
}

void cCharaObj::SetScreenCenterYStop(int32_t y, cCommandRun& run)
{
    SetScreenCenterY(y);
    run.m_dVx = run.m_dVy = 0.0;
}
