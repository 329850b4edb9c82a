/*
 * Resolves the collisions of a character with block characters, which stand in its way and can be
 * ridden, in one step of play. BlockCharaPass collects contacts and the best candidate position
 * for each side, places the character by them, runs its triggers and then decides whether it was
 * crushed; characters without gravity go through FlyingPass instead. The ride is kept in the
 * character's m_bRiding, m_nRiddenId and m_RiddenRect: the pass stores where the ridden one stood,
 * and CarryRider adds how far it has moved since. Both passes answer 2 when the character dies,
 * else 0.
 */
#include "data/CommandKinds.h"
#include "framework/Log.h"
#include "play/BlockRect.h"
#include "play/CharaObj.h"
#include "play/HeroObj.h"
#include "play/NpcObj.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StageRun.h"

namespace {

constexpr int kDies = 2;
constexpr double kNone = -1.0;
// A block character up to 5 units below the feet still supports the rider, so a small gap does not
// end the ride.
constexpr double kBelowStrip = 5.0;
// Together with kNudge this limits the way out of the block map to 15 * 0.1 = 1.5 units for each
// contact.
constexpr int kNudgeTimes = 15;
constexpr double kNudge = 0.1;

// A block character that stands in the way of `chara` in this step.
bool IsCandidate(const cNpcObj& other, const cCharaObj& chara)
{
    // The id test keeps a character that is itself a block character from colliding with itself.
    return other.IsBlockChara() && !other.m_bDead && other.m_bActive && other.m_nId != chara.m_nId;
}

// Overlap width of a and k (0 when they do not overlap).
double OverlapWidth(const RectD& a, const RectD& k)
{
    if (!RectsOverlap(a, k))
        return 0.0;
    // Measured from k's left edge to a's right edge, both included: a from 0 to 31 and k from 20
    // to 51 give 31 - 20 + 1 = 12. It is a depth, not clipped to k: with k from 10 to 15 the
    // result is 22, not 6.
    if (a.left < k.left && k.left <= a.right)
        return a.right - k.left + 1;
    return k.right - a.left + 1;
}

double OverlapHeight(const RectD& a, const RectD& k)
{
    if (!RectsOverlap(a, k))
        return 0.0;
    if (a.top < k.top && k.top <= a.bottom)
        return a.bottom - k.top + 1;
    return k.bottom - a.top + 1;
}

bool Touches(const cFieldObj& k, double x1, double y1, double x2, double y2)
{
    return k.HitsRect(x1, y1, x2, y2);
}

// A candidate position of the pass: none until set; replaced only by a strictly better
// value (larger for `larger`, else smaller).
struct Candidate {
    double pos = kNone;
    double speed = 0.0;
    int32_t id = 0;

    bool IsSet() const { return pos != kNone; }
    bool Offer(double value, double kSpeed, int32_t kId, bool larger)
    {
        // An equal value does not replace, so the first one visited wins a tie. The result lets
        // takeFloor change the ridden character only together with the winning position.
        if (IsSet() && (larger ? value <= pos : value >= pos))
            return false;
        pos = value;
        speed = kSpeed;
        id = kId;
        return true;
    }
};

struct Candidates {
    Candidate l, r, u, d;
};

// The ridden character: a block character (ids are unique in the list).
cNpcObj* FindRidden(cBlockCharaIndex& index, std::list<cNpcObj>& list, int32_t id)
{
    cNpcObj* found = nullptr;
    index.Visit(list, [&](cNpcObj& other) {
        if (other.m_nId == id)
            found = &other;
        return found != nullptr;
    });
    return found;
}

// The first candidate that overlaps `rect`.
cNpcObj* FirstOverlapping(cBlockCharaIndex& index, const cCharaObj& chara, std::list<cNpcObj>& list,
                          const RectD& rect)
{
    cNpcObj* found = nullptr;
    index.Visit(list, [&](cNpcObj& k) {
        if (IsCandidate(k, chara) && RectsOverlap(rect, CharaRect(k)))
            found = &k;
        return found != nullptr;
    });
    return found;
}

bool OverlapsExcept(cBlockCharaIndex& index, const cCharaObj& chara, const RectD& rect, std::list<cNpcObj>& list,
                    int32_t exceptId)
{
    if (PassesBlocks(chara))
        return false;
    return index.Visit(list, [&](const cNpcObj& k) {
        return IsCandidate(k, chara) && k.m_nId != exceptId && RectsOverlap(rect, CharaRect(k));
    });
}

bool TouchesStripBelow(const cCharaObj& chara, const cFieldObj& k)
{
    return Touches(k, chara.m_dX, chara.m_dBottom, chara.m_dRight, chara.m_dBottom + kBelowStrip);
}

// Sideways placement by a left or right candidate; a block character that the
// character rides does not ask it to turn.
void PlaceSideways(cCharaObj& chara, const Candidate& candidate)
{
    if (!(chara.m_bRiding && candidate.id == chara.m_nRiddenId))
        chara.m_bCharaBelow = 1;
    chara.m_dX = candidate.pos;
    chara.ClampX();
}

// The block character over the upper half pushes the character under itself.
void PushUnder(cCharaObj& chara, const cNpcObj& k)
{
    chara.m_dDriveY = 0;
    chara.m_bJumping = 1;
    chara.m_bInAir = 1;
    chara.m_bRiseEnded = 1;
    // The speed of k replaces the character's own, so a rise into k ends here and a descending k
    // takes the character down with it.
    chara.m_dVy = k.m_dVy;
    chara.m_dY = k.m_dBottom + 1.0;
    chara.ClampY();
}

// Places a flyer by one candidate. A block character moving away (its speed has the
// sign `away`) while the character does not follow it does not drag it along: the
// contact is cleared and the axis is resolved again without it.
void PlaceFlyer(PlayScene& scene, cCharaObj& chara, std::list<cNpcObj>& list, const Candidate& candidate,
                int away, int32_t horizontal, int32_t& contact)
{
    if (!candidate.IsSet())
        return;
    (horizontal ? chara.m_dDriveX : chara.m_dDriveY) = 0;
    const double own = horizontal ? chara.m_dVx : chara.m_dVy;
    // On the left side away is -1: a block character at speed -2 gives 2 > 0 and a flyer at speed
    // 0 gives 0 <= 0, so the flyer is not pulled along. A flyer at speed -1 gives 1 and is placed.
    if (candidate.speed * away > 0 && own * away <= 0) {
        contact = 0;
        scene.ResolveBlockCharasOnAxis(chara, list, horizontal);
    } else if (horizontal) {
        chara.m_dX = candidate.pos;
        chara.m_bCharaBelow = 1;
        chara.ClampX();
    } else {
        chara.m_dY = candidate.pos;
        chara.ClampY();
    }
}

// Each overlapping block character counts on the axis where the overlap is shallower, sideways on
// a tie. The character moves only after the visit, so the contacts are all measured against the
// same rectangle r.
int FlyingPass(PlayScene& scene, cCharaObj& chara, std::list<cNpcObj>& list)
{
    const RectD r = CharaRect(chara);
    Candidates c;
    bool touched = false;
    scene.m_BlockCharaIndex.Visit(list, [&](cNpcObj& k) {
        if (!IsCandidate(k, chara))
            return false;
        const RectD kr = CharaRect(k);
        if (!RectsOverlap(r, kr))
            return false;
        touched = true;
        if (OverlapWidth(r, kr) <= OverlapHeight(r, kr)) {
            // The strip leaves out one unit at each end, so touching just a corner is no contact
            // on this side.
            if (Touches(k, r.left, r.top + 1, r.left, r.bottom - 1)) {
                chara.m_bContactL = 1;
                // A right edge of 99 gives x = 100, and the largest x clears every block character
                // on the left. On the right the smallest wins: a left edge of 200 and a width of
                // 32 give 168.
                c.l.Offer(kr.right + 1.0, k.m_dVx, k.m_nId, true);
            }
            if (Touches(k, r.right, r.top + 1, r.right, r.bottom - 1)) {
                chara.m_bContactR = 1;
                c.r.Offer(kr.left - chara.m_nHitW, k.m_dVx, k.m_nId, false);
            }
        } else {
            if (Touches(k, r.left + 1, r.top, r.right - 1, r.top)) {
                chara.m_bContactU = 1;
                c.u.Offer(kr.bottom + 1.0, k.m_dVy, k.m_nId, true);
            }
            if (Touches(k, r.left + 1, r.bottom, r.right - 1, r.bottom)) {
                chara.m_bContactD = 1;
                c.d.Offer(kr.top - chara.m_nHitH, k.m_dVy, k.m_nId, false);
            }
        }
        return false;
    });
    if (touched)
        RunFlowsByTrigger(chara, TRG_HIT_BLOCK_CHARA);
    // With m_cBlockHit at 2 a contact kills instead of placing the character. An overlap that
    // reached none of the edge strips leaves it alive.
    if (chara.m_cBlockHit == 2)
        return c.l.IsSet() || c.r.IsSet() || c.u.IsSet() || c.d.IsSet() ? kDies : 0;

    // The order decides conflicts: when both sides place, the right one has the last word on x,
    // and the lower one on y.
    PlaceFlyer(scene, chara, list, c.l, -1, 1, chara.m_bContactL);
    PlaceFlyer(scene, chara, list, c.r, 1, 1, chara.m_bContactR);
    PlaceFlyer(scene, chara, list, c.u, -1, 0, chara.m_bContactU);
    PlaceFlyer(scene, chara, list, c.d, 1, 0, chara.m_bContactD);
    return 0;
}

}  // namespace

cNpcObj* PlayScene::FindBlockCharaBelow(cCharaObj& chara)
{
    cNpcObj* found = nullptr;
    m_BlockCharaIndex.Visit(Charas, [&](cNpcObj& k) {
        if (IsCandidate(k, chara) && TouchesStripBelow(chara, k))
            found = &k;
        return found != nullptr;
    });
    return found;
}

// BlockCharaPass asks this before FindBlockCharaBelow, so the ride does not jump to a neighbour
// while the ridden one is still underfoot.
int PlayScene::IsRiddenCharaBelow(cCharaObj& chara)
{
    return m_BlockCharaIndex.Visit(Charas, [&](const cNpcObj& k) {
        return IsCandidate(k, chara) && k.m_nId == chara.m_nRiddenId && TouchesStripBelow(chara, k);
    }) ? 1 : 0;
}

// Each of the four corners must lie inside a block character, either now or in the start
// rectangle, and different corners may lie in different ones. One corner that is free in both
// rectangles is enough for 0.
int PlayScene::IsEmbeddedInBlockCharas(cCharaObj& chara, const RectD& start)
{
    if (PassesBlocks(chara))
        return 0;
    const RectD now = CharaRect(chara);
    auto inside = [this, &chara](double x, double y) {
        return m_BlockCharaIndex.Visit(Charas, [&](const cNpcObj& k) {
            return IsCandidate(k, chara) && x >= k.m_dX && x <= k.m_dRight && y >= k.m_dY && y <= k.m_dBottom;
        });
    };
    auto corner = [&inside](const RectD& r, int i) {
        // Bit 0 of i picks the right edge and bit 1 the bottom, so 0 is the top left corner and 3
        // the bottom right. The bottom corners are taken one unit higher, so a floor that reaches
        // only into the last unit does not count.
        const double x = (i & 1) ? r.right : r.left;
        const double y = (i & 2) ? r.bottom - 1 : r.top;
        return inside(x, y);
    };
    for (int i = 0; i < 4; ++i)
        if (!corner(now, i) && !corner(start, i))
            return 0;
    return 1;
}

// Finds candidates as FlyingPass does, but for the requested axis alone, whatever the shape of the
// overlap. Drive and speed stay as they are; PlaceFlyer has cleared the drive before it calls
// this.
void PlayScene::ResolveBlockCharasOnAxis(cCharaObj& chara, std::list<cNpcObj>& list, int32_t horizontal)
{
    const RectD r = CharaRect(chara);
    Candidates c;
    m_BlockCharaIndex.Visit(list, [&](cNpcObj& k) {
        if (!IsCandidate(k, chara))
            return false;
        const RectD kr = CharaRect(k);
        if (OverlapWidth(r, kr) == 0.0)
            return false;
        if (horizontal) {
            if (Touches(k, r.left, r.top + 1, r.left, r.bottom - 1)) {
                chara.m_bContactL = 1;
                c.l.Offer(kr.right + 1.0, k.m_dVx, k.m_nId, true);
            }
            if (Touches(k, r.right, r.top, r.right, r.bottom)) {
                chara.m_bContactR = 1;
                c.r.Offer(kr.left - chara.m_nHitW, k.m_dVx, k.m_nId, false);
            }
        } else {
            if (Touches(k, r.left + 1, r.top, r.right - 1, r.top)) {
                chara.m_bContactU = 1;
                c.u.Offer(kr.bottom + 1.0, k.m_dVy, k.m_nId, true);
            }
            if (Touches(k, r.left, r.bottom, r.right, r.bottom)) {
                chara.m_bContactD = 1;
                c.d.Offer(kr.top - chara.m_nHitH, k.m_dVy, k.m_nId, false);
            }
        }
        return false;
    });
    if (horizontal) {
        for (const Candidate* side : {&c.l, &c.r})
            if (side->IsSet())
                PlaceSideways(chara, *side);
        return;
    }
    for (const Candidate* side : {&c.u, &c.d}) {
        if (side->IsSet()) {
            chara.m_dY = side->pos;
            chara.ClampY();
        }
    }
}

int PlayScene::OverlapsBlockCharaExcept(cCharaObj& chara, std::list<cNpcObj>& list, int32_t exceptId)
{
    return OverlapsExcept(m_BlockCharaIndex, chara, CharaRect(chara), list, exceptId) ? 1 : 0;
}

// Relies on m_nRiddenId and m_RiddenRect as BlockCharaPass left them; m_bRiding is not asked here.
// When the ridden character is no longer in the list, nothing is carried.
int PlayScene::CarryRider(cCharaObj& chara, std::list<cNpcObj>& list)
{
    if (chara.m_bNoGravity)
        return 0;
    cNpcObj* k = FindRidden(m_BlockCharaIndex, list, chara.m_nRiddenId);
    if (k == nullptr)
        return 0;
    // If the ridden one stood at 100 and is now at 103, 3 is added to the speed, so the rider's
    // own walking is kept on top of the ride.
    chara.m_dVx += k->m_dX - chara.m_RiddenRect.left;
    // Vertically the movement replaces the speed, and only when the ridden one flies or falls;
    // otherwise the rider keeps its own vertical speed.
    if (k->m_bNoGravity || k->m_bFalling)
        chara.m_dVy = k->m_dY - chara.m_RiddenRect.top;
    if (chara.m_nCtrl == 0)
        RunFlowsByTrigger(*k, TRG_RIDDEN_BY_HERO);
    RunFlowsByTrigger(*k, TRG_RIDDEN_BY_CHARA);
    return 0;
}

// The order of the phases matters: contacts are measured before the character moves, the crush
// test needs the contacts that placement may have cleared, and the ride is checked at the final
// position.
int PlayScene::BlockCharaPass(cCharaObj& chara, std::list<cNpcObj>& list)
{
    if (PassesBlocks(chara))
        return 0;
    if (chara.m_bNoGravity)
        return FlyingPass(*this, chara, list);

    // e is the whole character, h its upper half and f its lower third without the outer columns.
    // At a height of 32, h reaches 16 down from the top and f starts 10 above the bottom.
    const RectD e = CharaRect(chara);
    const RectD h{e.left, e.top, e.right, e.top + chara.m_nHitH / 2};
    const RectD f{e.left + 1, e.bottom - chara.m_nHitH / 3, e.right - 1, e.bottom};
    // The columns of the previous step with the rows of the current one. This leaves out the
    // sideways movement, so an overlap with k's previous rectangle points to a hit from above or
    // below.
    const RectD swept{chara.m_PrevRect.left, e.top, chara.m_PrevRect.right, e.bottom};
    // Both limits shrink as RunStepsD() grows: at 2 they are 0.2 and 1.
    const double tolerance = 0.4 / RunStepsD();
    const double fastFall = 2 / RunStepsD();
    const double startX = chara.m_dX;
    bool touched = false;
    bool landed = false;
    cNpcObj* ridden = nullptr;
    Candidates c;

    auto takeFloor = [&](cNpcObj& k) {
        // A rising floor is a contact for the crush test, while a still or sinking one only offers
        // its position. The smallest y wins, which is the highest floor.
        if (k.m_dVy < 0)
            chara.m_bContactD = 1;
        if (c.d.Offer(k.m_dY - chara.m_nHitH, k.m_dVy, k.m_nId, false)) {
            ridden = &k;
            chara.m_nRiddenId = k.m_nId;
            chara.m_RiddenRect = CharaRect(k);
        }
    };
    auto sideL = [&](const cNpcObj& k) {
        chara.m_bContactL = 1;
        // The sides leave half a unit more room than in FlyingPass: a right edge of 99 gives x =
        // 100.5, and in sideR a left edge of 200 with a width of 32 gives 167.5.
        c.l.Offer(k.m_dRight + 1.5, k.m_dVx, k.m_nId, true);
    };
    auto sideR = [&](const cNpcObj& k) {
        chara.m_bContactR = 1;
        c.r.Offer(k.m_dX - chara.m_nHitW - 0.5, k.m_dVx, k.m_nId, false);
    };

    // 1. Contacts with every block character that overlaps the character.
    m_BlockCharaIndex.Visit(list, [&](cNpcObj& k) {
        if (!IsCandidate(k, chara))
            return false;
        const RectD kr = CharaRect(k);
        if (!RectsOverlap(e, kr))
            return false;
        touched = true;
        if (OverlapWidth(h, kr) != 0.0) {
            const bool sweptOver = RectsOverlap(swept, k.m_PrevRect);
            // A fast fall can carry even the upper half into k within one step. Having been higher
            // than k in the previous step makes it a floor, not a wall.
            if (chara.m_dVy > fastFall && sweptOver && chara.m_PrevRect.top < k.m_PrevRect.top) {
                WriteECLog("D Hit");
                takeFloor(k);
            } else if ((OverlapWidth(h, kr) - OverlapHeight(h, kr) > tolerance && e.bottom > kr.bottom) ||
                       (sweptOver && chara.m_PrevRect.top > k.m_PrevRect.top &&
                        !RectsOverlap(chara.m_PrevRect, kr))) {
                // A ceiling: the overlap is wider than deep and k ends above the feet, or the
                // character came from below without having touched k's present place. Only a
                // descending ceiling is a contact.
                if (k.m_dVy > 0)
                    chara.m_bContactU = 1;
                c.u.Offer(kr.bottom + 1.0, k.m_dVy, k.m_nId, true);
                // A rider that moves up into a ceiling is held from below as well; if the ceiling
                // also descends, both contacts are set and phase 5 crushes the character.
                if (chara.m_bRiding && chara.m_dVy < 0)
                    chara.m_bContactD = 1;
            } else {
                const bool onLeft = Touches(k, e.left, e.top, e.left, h.bottom);
                const bool onRight = Touches(k, e.right, e.top, e.right, h.bottom);
                // A wide k can touch both edges, so the direction of movement picks the side to
                // try first. Standing still is treated like moving right.
                if (chara.m_dVx < 0) {
                    if (onLeft)
                        sideL(k);
                    else if (onRight)
                        sideR(k);
                } else {
                    if (onRight)
                        sideR(k);
                    else if (onLeft)
                        sideL(k);
                }
            }
        } else if (OverlapHeight(e, kr) > OverlapWidth(e, kr)) {
            // The upper half is free here. An overlap higher than wide is a wall and both edges
            // are tested; otherwise k can only be a floor.
            if (Touches(k, e.right, e.top, e.right, e.bottom))
                sideR(k);
            if (Touches(k, e.left, e.top, e.left, e.bottom))
                sideL(k);
        } else if (Touches(k, f.left, f.top, f.right, f.bottom)) {
            takeFloor(k);
        }
        return false;
    });

    // 2. Placement by the candidates.
    const bool pinched = c.l.IsSet() && c.r.IsSet();
    bool placeSideways = true;
    // A ceiling places the character only when there is no floor. With both, the ceiling's
    // position is not used, and the contacts decide in phase 5 whether the character is crushed.
    if (c.u.IsSet() && !c.d.IsSet()) {
        bool refused = false;
        // Only a rising ceiling can be refused: the character does not follow it while touching
        // the block map or when the new place would overlap another block character.
        if (c.u.speed < 0) {
            // The character's cells stay those of its current position.
            const RectD moved{e.left, c.u.pos, e.right, e.bottom};
            refused = chara.TouchesHittingBlock() || OverlapsExcept(m_BlockCharaIndex, chara, moved, list, c.u.id);
        }
        if (!refused) {
            chara.m_dY = c.u.pos;
            chara.m_bJumping = 1;
            chara.m_bInAir = 1;
            chara.m_bRiseEnded = 1;
            chara.m_dDriveY = 0;
            chara.m_dVy = c.u.speed;
            chara.ClampY();
            CheckFloorBlock(chara);
        }
    } else if (pinched && !c.d.IsSet()) {
        // Held from both sides without floor or ceiling, the character is pushed down by whatever
        // covers its upper half. Clearing both contacts keeps phase 5 from counting this as
        // crushed.
        if (cNpcObj* above = FirstOverlapping(m_BlockCharaIndex, chara, list, h))
            PushUnder(chara, *above);
        chara.m_bContactL = 0;
        chara.m_bContactR = 0;
        placeSideways = false;
    } else if (c.d.IsSet() && !pinched) {
        // The character does not follow a sinking floor while it touches the block map; the ride
        // ends and it stays where it is.
        if (c.d.speed > 0 && chara.TouchesHittingBlock()) {
            chara.m_bRiding = 0;
        } else {
            chara.m_dDriveY = 0;
            // Keeps phase 7 from searching for support again, since takeFloor has already stored
            // the ridden id and rectangle.
            landed = true;
            if (!chara.m_bRiding) {
                // The ridden one's triggers run here only when a ride begins; in later steps
                // CarryRider runs them.
                chara.m_bRiding = 1;
                if (ridden != nullptr) {
                    if (chara.m_nCtrl == 0)
                        RunFlowsByTrigger(*ridden, TRG_RIDDEN_BY_HERO);
                    RunFlowsByTrigger(*ridden, TRG_RIDDEN_BY_CHARA);
                }
            }
            chara.m_dY = c.d.pos;
            chara.ClampY();
            chara.m_dVy = 0;
            chara.m_nAirSteps = 0;
            chara.m_bJumping = 0;
            chara.m_bInAir = 0;
            chara.m_bFalling = 0;
            chara.m_bImpact = 0;
            if (chara.m_nCtrl == 1)
                chara.m_bRiseEnded = 0;
            else if (chara.m_nCtrl == 0)
                Player.CheckedAt(0).m_bNoJump = 0;
        }
    }

    // 3. Sideways placement.
    if (placeSideways) {
        for (const Candidate* side : {&c.l, &c.r}) {
            if (side->IsSet()) {
                chara.m_dDriveX = 0;
                PlaceSideways(chara, *side);
            }
        }
        if (pinched && !c.d.IsSet()) {
            // Reached only with a ceiling. The left and right placements contradict each other, so
            // x returns to its value before the pass and the character can only give way downward.
            chara.m_dX = startX;
            chara.ClampX();
            if (cNpcObj* above = FirstOverlapping(m_BlockCharaIndex, chara, list, h)) {
                PushUnder(chara, *above);
                if (above->m_dVy > 0)
                    chara.m_bContactU = 1;
            }
            chara.m_bContactL = 0;
            chara.m_bContactR = 0;
        }
    }

    // 4. Triggers of the character.
    if (touched || chara.m_bRiding)
        RunFlowsByTrigger(chara, TRG_HIT_BLOCK_CHARA);
    // The triggers come before the crush test, so they also run in the step in which the character
    // dies.
    if (chara.m_bRiding)
        RunFlowsByTrigger(chara, TRG_ON_BLOCK_CHARA);

    // 5. Crushed between block characters, or by them and blocks.
    if ((chara.m_bContactL && chara.m_bContactR) || (chara.m_bContactU && chara.m_bContactD) ||
        IsEmbeddedInBlockCharas(chara, e))
        return kDies;

    // 6. Back out of the block map toward the block character that pushed.
    struct Nudge {
        int32_t contact;
        double dx;
        double dy;
    };
    // The nudge goes toward the side of the contact, so a left contact changes x by -0.1 at a
    // time. It stops at the first position that no longer touches the block map.
    const Nudge nudges[4] = {{chara.m_bContactL, -kNudge, 0}, {chara.m_bContactR, kNudge, 0},
                             {chara.m_bContactU, 0, -kNudge}, {chara.m_bContactD, 0, kNudge}};
    for (const Nudge& nudge : nudges) {
        if (!nudge.contact)
            continue;
        for (int i = 0; i < kNudgeTimes && chara.TouchesHittingBlock(); ++i) {
            if (nudge.dx != 0) {
                chara.m_dX += nudge.dx;
                chara.ClampX();
            } else {
                chara.m_dY += nudge.dy;
                chara.ClampY();
            }
        }
    }

    // 7. Keeping the ride.
    if (chara.m_bRiding && !landed) {
        // A negative m_dImpactY ends the ride even when there is still support below.
        if (chara.m_dImpactY < 0) {
            chara.LeaveRide(1);
        } else if (IsRiddenCharaBelow(chara)) {
            chara.m_nAirSteps = 0;
            chara.m_bImpact = 0;
            // CarryRider measures the next movement from this rectangle, so without renewal the
            // same distance would be added again.
            if (cNpcObj* k = FindRidden(m_BlockCharaIndex, list, chara.m_nRiddenId))
                chara.m_RiddenRect = CharaRect(*k);
        } else if (cNpcObj* below = FindBlockCharaBelow(chara)) {
            // Another block character is within reach of the feet: the ride passes over to it
            // without LeaveRide and without running its ridden triggers.
            chara.m_nAirSteps = 0;
            chara.m_bImpact = 0;
            chara.m_nRiddenId = below->m_nId;
            chara.m_RiddenRect = CharaRect(*below);
        } else {
            chara.LeaveRide(1);
        }
    }
    return 0;
}
