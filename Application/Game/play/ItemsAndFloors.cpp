/*
 * Applies what the hero touches: items on the stage, floor blocks with a movement effect and floor
 * blocks that hand out an item. Both floor methods work on the probed floor cell, provided its
 * block treats the hero's side, and do nothing for a hero without gravity. They keep their
 * progress in counters on the hero, scaled by RunSteps so that durations do not depend on the
 * number of steps. A non-zero result from giving an item goes straight back to the caller.
 */
#include "data/CommandKinds.h"
#include "play/BlockMap.h"
#include "play/BlockRect.h"
#include "play/HitPasses.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StageRun.h"

namespace {

enum FloorAction : int32_t {
    kFloorJump = 1,
    kFloorNoJump = 2,
    kFloorSpeedRate = 3,
    kFloorPushLeft = 4,
    kFloorPushRight = 5,
};

constexpr int32_t kFloorItemFrames = 60;

// The floor cell under the hero when its block treats the hero's side.
cBlockCell* ActiveFloor(cHeroObj& hero)
{
    cBlockCell* floor = hero.m_pFloorProbe;
    return floor != nullptr && floor->HitModeFor(hero.m_nSide) != 0 ? floor : nullptr;
}

}  // namespace

int PlayScene::HeroTakesItems(cHeroObj& hero)
{
    for (auto it = Items.begin(); it != Items.end();) {
        cItemObj& item = *it;
        const int32_t mode = item.m_Def.m_cPickup;
        if (!item.m_bActive || item.m_bCarried) {
            ++it;
            continue;
        }
        if (!RectsOverlap(CharaRect(item), hero.m_BoxItem.rect)) {
            // Once the hero has left the item, the contact is dropped so that the next touch
            // counts as new.
            if (mode == kPickupEveryContact)
                hero.ForgetItemContact(&item);
            ++it;
            continue;
        }
        // The flows run before the pickup mode is looked at, so an item that can't be taken still
        // triggers them.
        RunFlowsByTrigger(hero, TRG_HIT_ITEM);
        if (mode == kPickupNever || (mode == kPickupEveryContact && !hero.IsNewItemContact(&item))) {
            ++it;
            continue;
        }
        if (mode == kPickupEveryContact)
            hero.m_Touching.push_back(&item);
        const int result = GiveItem(&item, &hero);
        // The item is erased only after GiveItem has finished with it, and before the result is
        // tested, so a taken item is gone even when the list stops the stage.
        it = mode == kPickupOnce ? Items.erase(it) : std::next(it);
        if (result != 0)
            return result;
    }
    return 0;
}

int PlayScene::ApplyFloorEffect(cHeroObj& hero)
{
    if (hero.m_bNoGravity)
        return 0;
    const int32_t steps = RunSteps();
    cBlockCell* floor = ActiveFloor(hero);
    // A new effect starts only when none is running; a running one is left to finish first.
    if (floor != nullptr && !hero.m_bFloorEffect) {
        const int32_t x = floor->m_nActionX;
        switch (floor->m_cAction) {
        case kFloorJump:
            RequestPlaySound(kSoundFloorJump);
            hero.m_dVy = JumpSpeedForHeight(hero, static_cast<int8_t>(x));
            hero.m_bJumping = 1;
            hero.m_bInAir = 1;
            hero.m_bJumpReady = 0;
            hero.m_nJumpHold = JumpStepsToTop(hero.m_dVy);
            break;
        case kFloorNoJump:
            hero.m_bNoJump = 1;
            break;
        case kFloorSpeedRate:
            hero.m_nFloorKind = kFloorSpeedRate;
            // The value is a percentage: 150 multiplies the speed by 1.5.
            hero.m_dFloorValue = x * 0.01;
            hero.m_bFloorEffect = steps;
            break;
        case kFloorPushLeft:
        case kFloorPushRight:
            hero.m_nFloorKind = floor->m_cAction;
            // The push is shared among the steps: a value of 20 with 2 steps adds 1.0 on each of
            // two calls.
            hero.m_dFloorValue = x * 0.1 / steps;
            hero.m_bFloorEffect = steps;
            break;
        default:
            break;
        }
        if (floor->m_cAction != kFloorNoJump)
            hero.m_bNoJump = 0;
    }
    if (hero.m_bFloorEffect) {
        switch (hero.m_nFloorKind) {
        case kFloorSpeedRate:
            hero.m_dVx *= hero.m_dFloorValue;
            break;
        case kFloorPushLeft:
            hero.m_dVx -= hero.m_dFloorValue;
            // A push cancels impact speed in the opposite direction, which would otherwise work
            // against it.
            if (hero.m_dImpactX > 0)
                hero.m_dImpactX = 0;
            break;
        case kFloorPushRight:
            hero.m_dVx += hero.m_dFloorValue;
            if (hero.m_dImpactX < 0)
                hero.m_dImpactX = 0;
            break;
        default:
            break;
        }
        // At the end the hero is pressed onto the floor so that the next step finds it.
        if (--hero.m_bFloorEffect == 0 && hero.m_dVy >= 0)
            hero.m_dVy += 1.0;
    }
    return 0;
}

int PlayScene::TakeFloorBlockItem(cHeroObj& hero)
{
    if (hero.m_bNoGravity)
        return 0;
    bool given = false;
    cBlockCell* floor = ActiveFloor(hero);
    if (floor != nullptr && hero.m_nFloorCount == 0 && FindItemDef(floor->m_cItemSource, floor->m_wItem) != nullptr) {
        const int result = GiveItemOfDef(floor->m_cItemSource, floor->m_wItem, hero);
        if (result != 0)
            return result;
        given = true;
        // With 2 steps the wait is 120 calls, and this call already counts as the first.
        hero.m_nFloorCount = RunSteps() * kFloorItemFrames;
    }
    if (hero.m_nFloorCount != 0) {
        if (hero.m_bFalling) {
            // Falling ends the wait, so the next landing on an item block gives at once.
            hero.m_nFloorCount = 0;
        } else {
            if (hero.m_nFloorCount > 0)
                --hero.m_nFloorCount;
            // Changing to another floor cell ends the wait too, except on the call that has just
            // set it.
            if (hero.m_pFloor != hero.m_pPrevFloor && !given) {
                hero.m_nFloorCount = 0;
                if (hero.m_dVy >= 0)
                    hero.m_dVy += 1.0;
            }
        }
    }
    return 0;
}
