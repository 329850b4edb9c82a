/*
 * Resolves contacts between characters and map blocks, one axis at a time. A pass probes an edge
 * of the hit box for its strongest block, turns that into stop, die or nothing, and then pushes
 * the character out or lands it. Death is reported through the return value kDies, and acting on
 * it is left to the caller. The functions at the end hold a hero inside the view instead, with the
 * scroll position as the limit.
 */
#include "data/CommandKinds.h"
#include "play/BlockMap.h"
#include "play/BlockRect.h"
#include "play/CharaObj.h"
#include "play/HeroObj.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StageRun.h"

namespace {

constexpr int kDies = 2;

enum class Contact { None, Stop, Die };

// Holds only for characters without gravity; for a walker the value of m_cBlockHit makes no
// difference here.
bool StopsAtBlocks(const cCharaObj& chara)
{
    return chara.m_bNoGravity && chara.m_cBlockHit == 1;
}

bool DestroyedByBlocks(const cCharaObj& chara)
{
    return chara.m_bNoGravity && chara.m_cBlockHit == 2;
}

// Type 1 stops (a flyer destroyed by blocks dies); type 2 stops a computer character
// that is not such a flyer and kills everyone else.
Contact ContactWith(const cCharaObj& chara, int32_t type)
{
    switch (type) {
    case 1:
        return DestroyedByBlocks(chara) ? Contact::Die : Contact::Stop;
    case 2:
        return chara.m_nCtrl == 1 && !DestroyedByBlocks(chara) ? Contact::Stop : Contact::Die;
    default:
        return Contact::None;
    }
}

// Drops the fraction, so a position of 95.9 still probes dot 95 and not the next cell.
int32_t Trunc(double v)
{
    return static_cast<int32_t>(v);
}

cHeroObj* AsHero(cCharaObj& chara)
{
    return dynamic_cast<cHeroObj*>(&chara);
}

// Walkers moving up do not land on a block they touch with their feet, unless the old
// landing rule is asked for.
bool MayLand(const cCharaObj& chara)
{
    return SystemData.m_bCompatBlockRide != 0 || chara.m_bNoGravity || chara.m_dVy >= 0;
}

// The block on an edge of the character (integer dots) and what it does to it.
struct EdgeContact {
    int32_t cell;
    int32_t type;
    Contact contact;
};

// The mode is read for the same side that the probe used, so the type is the strongest one found
// along the edge. When nothing was hit, the cell is still valid and its type is 0.
EdgeContact ContactOnEdge(PlayScene& scene, const cCharaObj& chara, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int32_t cell = scene.FindHitCellOnEdge(chara, x1, y1, x2, y2);
    const int32_t type = BlockMap.CheckedAt(cell).HitModeFor(chara.m_nSide);
    return EdgeContact{cell, type, ContactWith(chara, type)};
}

// A wall at the left or right edge pushes the character to the cell boundary behind
// it: on the left one dot further for a solid block.
int PushOutWall(PlayScene& scene, cCharaObj& chara, bool left)
{
    if (PassesBlocks(chara))
        return 0;
    const int32_t x = Trunc(left ? chara.m_dX : chara.m_dRight);
    const EdgeContact edge = ContactOnEdge(scene, chara, x, Trunc(chara.m_dY), x, Trunc(chara.m_dBottom));
    if (edge.contact != Contact::Stop)
        return edge.contact == Contact::Die ? kDies : 0;
    if (left) {
        chara.m_bContactL = 1;
        // At x 70 the left edge is 6 dots into its cell, so it moves 26 dots to 96, or to 97 for a
        // solid block. The fraction of the position is kept.
        chara.m_dX += 32 - (x % 32) + (edge.type == 1 ? 1.0 : 0.0);
    } else {
        chara.m_bContactR = 1;
        // With the right edge at dot 70 this moves 7 dots back, which puts the edge on 63, the
        // last dot of the cell before.
        chara.m_dX -= (x % 32) + 1;
    }
    chara.m_dImpactX = 0;
    chara.ClampX();
    chara.m_nLastWallSide = left ? 0 : 1;
    // The flows run last, so they see the corrected position, the contact flag and the wall side.
    // The general triggers come before the one for the side.
    RunFlowsByTrigger(chara, TRG_HIT_BLOCK);
    RunFlowsByTrigger(chara, TRG_BLOCK_LEFT_RIGHT);
    RunFlowsByTrigger(chara, left ? TRG_BLOCK_LEFT : TRG_BLOCK_RIGHT);
    return 0;
}

}  // namespace

int PlayScene::PushOutLeftWall(cCharaObj& chara)
{
    return PushOutWall(*this, chara, true);
}

int PlayScene::PushOutRightWall(cCharaObj& chara)
{
    return PushOutWall(*this, chara, false);
}

int PlayScene::BlockPassX(cCharaObj& chara)
{
    if (PassesBlocks(chara))
        return 0;
    if (StopsAtBlocks(chara)) {
        if (PushOutRightWall(chara) == kDies)
            return kDies;
        PushOutLeftWall(chara);
        return 0;
    }
    // The side the character moves toward is pushed out first, and the other side is then probed
    // from the corrected position. A character without horizontal speed starts with the left.
    const bool right = chara.m_dVx > 0;
    const int first = right ? PushOutRightWall(chara) : PushOutLeftWall(chara);
    if (first == kDies)
        return kDies;
    return right ? PushOutLeftWall(chara) : PushOutRightWall(chara);
}

// Unlike BlockPassX, both sides are handled in a fixed order, and the left push still runs when
// the right one reported death.
int PlayScene::BlockPassX2(cCharaObj& chara)
{
    const int right = PushOutRightWall(chara);
    const int left = PushOutLeftWall(chara);
    return right == kDies || left == kDies ? kDies : 0;
}

int PlayScene::PushOutCeiling(cCharaObj& chara)
{
    if (PassesBlocks(chara))
        return 0;
    const int32_t y = Trunc(chara.m_dY);
    const EdgeContact edge = ContactOnEdge(*this, chara, Trunc(chara.m_dX), y, Trunc(chara.m_dRight), y);
    if (edge.contact == Contact::Stop)
        chara.HitCeiling();
    return edge.contact == Contact::Die ? kDies : 0;
}

int PlayScene::PushOutFloor(cCharaObj& chara)
{
    if (PassesBlocks(chara))
        return 0;
    const int32_t bottom = Trunc(chara.m_dBottom);
    const EdgeContact edge = ContactOnEdge(*this, chara, Trunc(chara.m_dX), bottom, Trunc(chara.m_dRight), bottom);
    cBlockCell& block = BlockMap.CheckedAt(edge.cell);
    // The probe pointer stays set for a block that was touched but not landed on, and is null when
    // there is nothing underfoot.
    chara.m_pFloorProbe = &block;
    const int32_t type = edge.type;
    if (type == 0) {
        chara.m_pFloorProbe = nullptr;
        chara.m_nAirSteps += 1;
        // Tested for equality, so falling is set on the one step where the count reaches the
        // limit, not again on each later step. A riding hero is left out.
        if (chara.m_nAirSteps == RunAirSteps()) {
            cHeroObj* hero = AsHero(chara);
            if (hero == nullptr) {
                chara.m_bFalling = 1;
            } else if (!hero->m_bRiding) {
                hero->m_bJumpReady = 1;
                hero->m_bFalling = 1;
            }
        }
        return 0;
    }
    // A type 2 block is recorded as the floor before the contact is judged, so the pointer is set
    // even when the character dies on it.
    if (type == 2)
        chara.m_pFloor = &block;
    if (edge.contact == Contact::Die)
        return kDies;
    // A rising walker leaves here before a type 1 block can replace its floor pointer, and without
    // landing.
    if (!MayLand(chara))
        return 0;
    // A hero gets its floor from the denser foot probes, which prefer the block nearest its
    // middle; others keep the cell the edge probe found.
    if (type == 1)
        chara.m_pFloor = AsHero(chara) != nullptr ? &BlockMap.CheckedAt(FindFloorCell(chara)) : &block;
    chara.LandOnBlock();
    return 0;
}

int PlayScene::BlockPassY(cCharaObj& chara)
{
    if (PassesBlocks(chara))
        return 0;
    chara.m_pFloorProbe = nullptr;
    if (StopsAtBlocks(chara)) {
        if (PushOutFloor(chara) == kDies || PushOutCeiling(chara) == kDies)
            return kDies;
        return 0;
    }
    // Downward speed is positive. A falling character meets the floor first and a rising or
    // resting one the ceiling, so the second probe already uses the position left by the first.
    const bool falling = chara.m_dVy > 0;
    const int first = falling ? PushOutFloor(chara) : PushOutCeiling(chara);
    if (first == kDies)
        return kDies;
    return falling ? PushOutCeiling(chara) : PushOutFloor(chara);
}

// Looks for ground without the air step count of PushOutFloor: with nothing underfoot, neither the
// count nor the falling flag changes. The ceiling is checked after a landing as well as when there
// was no contact.
int PlayScene::CheckFloorBlock(cCharaObj& chara)
{
    if (PassesBlocks(chara))
        return 0;
    const int32_t bottom = Trunc(chara.m_dBottom);
    const EdgeContact feet = ContactOnEdge(*this, chara, Trunc(chara.m_dX), bottom, Trunc(chara.m_dRight), bottom);
    if (feet.contact != Contact::None) {
        const int32_t cell = AsHero(chara) != nullptr ? FindFloorCell(chara) : feet.cell;
        if (feet.contact == Contact::Die)
            return kDies;
        if (!MayLand(chara))
            return 0;
        chara.m_pFloorProbe = chara.m_pFloor = &BlockMap.CheckedAt(cell);
        chara.LandOnBlock();
    }
    return PushOutCeiling(chara);
}

void PlayScene::KeepInViewX(cHeroObj& hero)
{
    // The view holds a hero only while it scrolls by itself or the hero has no gravity; otherwise
    // the hero may leave it.
    if (!m_ScrollX.m_bAutoScroll && !hero.m_bNoGravity)
        return;
    hero.UpdateScreenRect();
    if (hero.m_nScrLeft + hero.m_nHotX < 0) {
        hero.m_bContactL = 1;
        hero.m_dX = m_ScrollX.m_dPos;
        hero.ClampX();
    } else if (hero.m_nScrRight - hero.m_nHotX + 1 >= 640) {
        hero.m_bContactR = 1;
        // With the scroll at 100 and a hit width of 32, the hero is placed at 100 + 640 - 32 - 1 =
        // 707.
        hero.m_dX = m_ScrollX.m_dPos + 640 - hero.m_nHitW - 1.0;
        hero.ClampX();
    }
}

int PlayScene::KeepInViewY(cHeroObj& hero)
{
    if (!m_ScrollY.m_bAutoScroll && !hero.m_bNoGravity)
        return 0;
    hero.UpdateScreenRect();
    if (hero.m_nScrTop + hero.m_nHotY < 0) {
        hero.m_bContactU = 1;
        hero.m_dY = m_ScrollY.m_dPos;
        hero.ClampY();
        return 0;
    }
    if (hero.m_nScrBottom - hero.m_nHotY + 1 >= 480) {
        hero.m_bContactD = 1;
        hero.m_dY = m_ScrollY.m_dPos + 480 - hero.m_nHitH - 1.0;
        hero.ClampY();
        // The bottom of the view is deadly for a hero with gravity, although the position was
        // clamped just before. One without gravity is merely held there.
        return hero.m_bNoGravity ? 0 : kDies;
    }
    return 0;
}
