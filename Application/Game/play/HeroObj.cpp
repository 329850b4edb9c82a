/*
 * Builds the player's character from the stage's hit ranges, moves it, makes it jump and places it
 * on the screen. Create must come first, as it sets up the mode, size and jump state the rest
 * relies on. Update starts the speed and the per-update flags afresh and runs the flows, and Jump
 * reads the running flow that the scene records meanwhile. MoveX and MoveY turn drive, impact and
 * speed into a position and pull the camera along. Flow changes asked for during the run wait in
 * m_DeferredFlowChanges until it is over.
 */
#include "play/HeroObj.h"

#include "app/GameRequests.h"
#include "data/CommandKinds.h"
#include "globals/GameGlobals.h"
#include "play/FlowRun.h"
#include "play/ItemCommands.h"
#include "play/KeyCondNow.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StageRun.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kCellSize = 32;
constexpr int32_t kDisplayColourBase = 208;
constexpr double kRideJumpBoost = 1.0199999809265137;  // the single-precision 1.02
constexpr double kReleaseCut = 0.3;

int32_t CentredHot(int32_t size)
{
    // A size of 20 gives 6; a size above the cell gives a negative hot spot, 40 giving -4.
    return (kCellSize - size) >> 1;
}

// Offset of a box of `size` centred on the 32-dot cell, from the hot spot.
int32_t CentredBoxOffset(int32_t size, int32_t hot)
{
    return (kCellSize >> 1) - (size >> 1) - hot;
}

PlayScene& Scene()
{
    return *g_pPlayScene;
}

}  // namespace

void cHeroObj::BlockRange(int32_t& w, int32_t& h, int32_t& hotX, int32_t& hotY) const
{
    const bool flying = IsFlying();
    const HitRange& range = flying ? CurStage.m_HeroFlyBlock : CurStage.m_HeroWalkBlock;
    const int32_t bottom = flying ? CurStage.m_nHeroFlyBlockPos : CurStage.m_nHeroWalkBlockPos;
    w = range.width;
    h = range.height;
    hotX = CentredHot(w);
    // A non-zero position setting stands the box on the bottom edge of the cell, zero centres it:
    // a height of 28 gives 4 or 2.
    hotY = bottom != 0 ? kCellSize - h : CentredHot(h);
}

void cHeroObj::Create(int32_t id, const cEdChara& def, double x, double y)
{
    cEdChara copy = def;
    // A size factor of 0 counts as 1. The placed definition is const, so the change goes into the
    // copy.
    if (copy.m_cGiant == 0)
        copy.m_cGiant = 1;
    cCharaObj::Init(&copy, x, y, 0);

    int32_t w = 0, h = 0, hotX = 0, hotY = 0;
    BlockRange(w, h, hotX, hotY);
    cFieldObj::Init(id, copy.m_cControl, copy.m_cPlayer, copy.m_cFaction, copy.m_wGraphic, nullptr, 0, hotX, hotY, w,
                    h, kCellSize, kCellSize, 1, 0, 0);
    m_pInput = PlayerInputDevice(copy.m_cPlayer);

    SetMotionMode(copy.m_cFlight, 0);
    SetSizeFactor(copy.m_cGiant, 1);

    m_dFloorRate = 4.0 / RunStepsD();
    m_nDir = copy.m_cFacingRight;
    m_bRiseEnded = 0;
    m_nJumpHold = 0;
    m_bJumpReady = 1;
    m_bNoJump = 0;
    m_bNoDirKeys = 0;
    m_bNoButtons = 0;
    m_nFloorKind = 0;
    m_dFloorValue = 0.0;
    m_bFloorEffect = 0;
    m_nFloorCount = 0;

    // Built again, since SetSizeFactor comes after the list that SetMotionMode made from unscaled
    // sizes.
    BuildHitDisplay();
    m_Touching.clear();
    BuildFlows(m_Def.m_flows, m_nDir, 0, 0);
}

void cHeroObj::SetMotionMode(int32_t flyMode, int32_t scale)
{
    // Read before the base call, which can change the flag; only a real change of gravity starts
    // the wait that Update counts down.
    const int32_t hadNoGravity = m_bNoGravity;
    m_Def.m_cFlight = static_cast<int8_t>(flyMode);
    cFieldObj::SetMotionMode(flyMode);
    if (m_bNoGravity != hadNoGravity) {
        m_nModeChangeWait = 2;
        // Coming under gravity drops speed and drive, so none of the flight carries over; going
        // the other way keeps them.
        if (!m_bNoGravity) {
            m_dVx = 0.0;
            m_dVy = 0.0;
            m_dDriveX = 0.0;
            m_dDriveY = 0.0;
        }
    }

    int32_t w = 0, h = 0, hotX = 0, hotY = 0;
    BlockRange(w, h, hotX, hotY);
    // Current and base sizes both restart from the stage's unscaled ranges, so the scaling below
    // never multiplies a size that is already scaled.
    m_nHitW = m_nBaseHitW = w;
    m_nHitH = m_nBaseHitH = h;
    m_nHotX = m_nBaseHotX = hotX;
    m_nHotY = m_nBaseHotY = hotY;
    m_nDrawW = m_nBaseDrawW = kCellSize;
    m_nDrawH = m_nBaseDrawH = kCellSize;

    const bool flying = IsFlying();
    switch (m_Def.m_cBodyHitRange) {
    case 0: {
        const HitRange& range = flying ? CurStage.m_HeroFlyChara : CurStage.m_HeroWalkChara;
        SetHitBox(flying ? CurStage.m_nHeroFlyCharaPos : CurStage.m_nHeroWalkCharaPos, range.width, range.height);
        break;
    }
    case 1:
        SetHitBox(0, CurStage.m_HeroShot.width, CurStage.m_HeroShot.height);
        break;
    case 2:
        SetHitBox(0, CurStage.m_HeroShotChara.width, CurStage.m_HeroShotChara.height);
        break;
    case 3:
        SetHitBox(0, kCellSize, kCellSize);
        break;
    default:
        break;
    }
    // These offsets need the unscaled hot spot, so they must be set before the scaling below. A
    // shot range 8 wide with hot spot 6 gets 16 - 4 - 6 = 6.
    const HitRange& shot = CurStage.m_HeroShot;
    m_BoxShot.Set(CentredBoxOffset(shot.width, m_nHotX), CentredBoxOffset(shot.height, m_nHotY), shot.width,
                  shot.height);
    const HitRange& item = CurStage.m_HeroItem;
    m_BoxItem.Set(CentredBoxOffset(item.width, m_nHotX), CentredBoxOffset(item.height, m_nHotY), item.width,
                  item.height);

    if (scale) {
        const int32_t k = SizeFactor();
        m_nHitW = m_nBaseHitW * k;
        m_nHitH = m_nBaseHitH * k;
        m_nHotX = m_nBaseHotX * k;
        m_nHotY = m_nBaseHotY * k;
        m_nDrawW = m_nBaseDrawW * k;
        m_nDrawH = m_nBaseDrawH * k;
        ScaleHitBoxes(k);
    }
    BuildHitDisplay();
}

void cHeroObj::BuildHitDisplay()
{
    struct Source {
        int32_t range;
        int32_t mode;
        int32_t colour;
        int32_t w;
        int32_t h;
    };
    const Source sources[] = {
        {0, CurStage.m_nHeroBlockShow, CurStage.m_nHeroBlockColor, m_nHitW, m_nHitH},
        {2, CurStage.m_nHeroItemShow, CurStage.m_nHeroItemColor, m_BoxItem.w, m_BoxItem.h},
        {1, CurStage.m_nHeroCharaShow, CurStage.m_nHeroCharaColor, m_BoxChara.w, m_BoxChara.h},
        {3, CurStage.m_nHeroShotShow, CurStage.m_nHeroShotColor, m_BoxShot.w, m_BoxShot.h},
    };
    // Rebuilding the list also puts the frame counters back to 0.
    m_HitDisplay.clear();
    for (const Source& source : sources) {
        HitDisplay entry;
        entry.range = source.range;
        entry.mode = source.mode;
        // Each colour takes four palette entries, as StepHitDisplay adds 0 to 3: colour 3 covers
        // 220 to 223.
        entry.color = kDisplayColourBase + 4 * source.colour;
        entry.w = source.w;
        entry.h = source.h;
        m_HitDisplay.push_back(entry);
    }
    // Larger areas come first so that smaller ones are drawn over them and stay visible; equal
    // areas keep the order of the table. The areas are compared in 64 bits so that the product
    // cannot overflow.
    std::stable_sort(m_HitDisplay.begin(), m_HitDisplay.end(), [](const HitDisplay& a, const HitDisplay& b) {
        return static_cast<int64_t>(a.w) * a.h > static_cast<int64_t>(b.w) * b.h;
    });
}

void cHeroObj::ScaleHitBoxes(int32_t factor)
{
    m_BoxChara.Scale(factor);
    m_BoxShot.Scale(factor);
    m_BoxItem.Scale(factor);
}

void cHeroObj::UpdateBoxesX()
{
    m_BoxChara.UpdateX(m_dX);
    m_BoxShot.UpdateX(m_dX);
    m_BoxItem.UpdateX(m_dX);
}

void cHeroObj::UpdateBoxesY()
{
    m_BoxChara.UpdateY(m_dY);
    m_BoxShot.UpdateY(m_dY);
    m_BoxItem.UpdateY(m_dY);
}

namespace {

// The camera follows the hero on an axis that does not auto-scroll.
void FollowWithCamera(cScrollAxis& axis, double pos, int32_t half, int32_t hitSize)
{
    if (axis.m_bAutoScroll)
        return;
    // Puts the middle of the hit rectangle at the middle of the view: position 1000, half 320 and
    // size 20 give 1000 - 310 = 690, and the hero's centre, 1010, is then 320 into the view. The
    // limits below override this near the ends of the range.
    axis.m_dPos = pos - (half - hitSize / 2);
    if (axis.m_dPos < axis.m_nLower)
        axis.m_dPos = axis.m_nLower;
    else if (axis.m_dPos + axis.m_nViewSize >= axis.m_nUpper)
        axis.m_dPos = axis.m_nUpper - axis.m_nViewSize;
}

}  // namespace

int cHeroObj::ClampX()
{
    // 320 is half the width of the 640-dot view. The camera follows the position as it was before
    // the base clamp.
    FollowWithCamera(Scene().m_ScrollX, m_dX, 320, m_nHitW);
    return cFieldObj::ClampX(IsFlying() ? kClampScrollRange : kClampStageArea);
}

int cHeroObj::ClampY()
{
    FollowWithCamera(Scene().m_ScrollY, m_dY, 240, m_nHitH);
    return cFieldObj::ClampY(IsFlying() ? kClampScrollRange : kClampStageArea);
}

void cHeroObj::UpdateScreenRect()
{
    const cScrollAxis& sx = Scene().m_ScrollX;
    const cScrollAxis& sy = Scene().m_ScrollY;
    // Under auto-scroll both positions are cut to whole dots separately; otherwise their
    // difference is cut once. With x 100.2, scroll 50.7 and hot spot 6 the first way gives 44, the
    // second 43. A following camera keeps a constant distance from the hero, so cutting the
    // difference holds the hero steady on the screen.
    if (sx.m_bAutoScroll)
        m_nScrLeft = static_cast<int32_t>(m_dX) - static_cast<int32_t>(sx.m_dPos) - m_nHotX;
    else
        m_nScrLeft = static_cast<int32_t>(m_dX - sx.m_dPos - m_nHotX);
    if (sy.m_bAutoScroll)
        m_nScrTop = static_cast<int32_t>(m_dY) - static_cast<int32_t>(sy.m_dPos) - m_nHotY;
    else
        m_nScrTop = static_cast<int32_t>(m_dY - sy.m_dPos - m_nHotY);
    // Right and bottom are inclusive: left 100 with width 32 ends at 131.
    m_nScrRight = m_nScrLeft + m_nDrawW - 1;
    m_nScrBottom = m_nScrTop + m_nDrawH - 1;
}

int cHeroObj::MoveX()
{
    // An impact replaces the speed and leaves the drive unused. Otherwise the drive is added to
    // the speed that Update restarted, which may already hold the scroll speed.
    if (m_dImpactX != 0.0) {
        m_dVx = m_dImpactX;
    } else if (m_dDriveX != 0.0) {
        Decelerate(m_dDriveX, m_bBrakeX);
        if (m_bFloorEffect && m_nFloorKind == 3) {
            // Floor kind 3 speeds the drive up for values above 1 and slows it below 1. With 4
            // steps a frame and the rate of 1.0 from Create, value 2 adds 1 / 4 / 60, about
            // 0.0042, in each step.
            const double change = m_dFloorRate / RunStepsD() / 60.0 * (m_dFloorValue - 1.0);
            // The change follows the sign of the drive and stops at 0, so a slowing floor can halt
            // the hero but not turn it round.
            if (m_dDriveX > 0.0) {
                m_dDriveX = std::max(0.0, m_dDriveX + change);
            } else if (m_dDriveX < 0.0) {
                m_dDriveX = std::min(0.0, m_dDriveX - change);
            }
        }
        m_dVx += m_dDriveX;
    }
    const double limit = RunSpeedLimit();
    // The limit holds for an impact and for the scroll speed too, not just for the drive.
    m_dVx = std::clamp(m_dVx, -limit, limit);
    m_dX += m_dVx;
    ClampX();
    return 0;
}

int cHeroObj::MoveY()
{
    const bool flying = IsFlying();
    ApplyImpactY();
    // The vertical drive counts only in flight and only without an impact; a walking hero gets its
    // vertical speed from elsewhere, such as Jump.
    if (flying && m_dImpactY == 0.0) {
        Decelerate(m_dDriveY, m_bBrakeY);
        m_dVy += m_dDriveY;
    }
    const int result = ApplySpeedY(flying ? kClampScrollRange : kClampWholeStage);
    ClampY();
    // Results 5 and 6 reach the caller only in flight; a walking hero reports 7 for both.
    if (!flying && (result == 5 || result == 6))
        return 7;
    return result;
}

int cHeroObj::Update(int32_t dying)
{
    PlayScene& scene = Scene();
    // DoChangeFlows compares this pointer with the hero to decide whether a change must wait, so
    // it has to be set before the flows run.
    scene.m_pRunChara = this;
    scene.m_bCheckDeaths = 0;

    const bool flying = IsFlying();
    // An axis that has reached its limit passes on no scroll speed.
    const double sx = scene.m_ScrollX.m_bLimited ? 0.0 : scene.m_ScrollX.m_dAutoSpeed;
    const double sy = scene.m_ScrollY.m_bLimited ? 0.0 : scene.m_ScrollY.m_dAutoSpeed;
    // The compatible mode ignores m_bFollowScroll: flight takes the scroll speed on both axes,
    // walking on neither. In both modes a walking hero keeps its vertical speed, or a jump would
    // stop at the next update.
    if (SystemData.m_bCompatAutoScroll) {
        if (flying) {
            m_dVx = sx;
            m_dVy = sy;
        } else {
            m_dVx = 0.0;
        }
    } else if (m_bFollowScroll) {
        m_dVx = sx;
        if (flying)
            m_dVy = sy;
    } else {
        m_dVx = 0.0;
        if (flying)
            m_dVy = 0.0;
    }

    // These flags last for one update at most, so whatever wants one kept must set it again each
    // time.
    m_bHoldGravity = 0;
    m_bBrakeX = 1;
    m_bBrakeY = 1;
    m_bHidden = 0;
    m_bNoDirKeys = 0;
    m_bNoButtons = 0;
    m_bAnimeSet = 0;
    m_bJumpChecked = 0;
    if (m_nModeChangeWait > 0)
        --m_nModeChangeWait;

    if (RunFlowStep(dying, 0))
        return 1;
    scene.m_pRunChara = nullptr;
    scene.m_pRunFlow = nullptr;
    scene.m_pRunCommand = nullptr;

    // Applied only now, so that the flow list does not change while RunFlowStep works on it. The 1
    // marks the change as due; with 0 it could be queued again.
    for (cEdCommand& change : m_DeferredFlowChanges)
        DoChangeFlows(*this, change, 1);
    m_DeferredFlowChanges.clear();
    ServeFlowRequests();

    // The standing animation takes over only if nothing set an animation in this update and the
    // hero has no drive of its own; being carried along by the scroll does not count.
    if (!m_bAnimeSet && m_dDriveX == 0.0 && m_dDriveY == 0.0) {
        const int32_t standing = IsFlying() ? 2 : 0;
        if (m_Anime.Anime() != standing)  // a standing animation already running goes on
            m_Anime.SetAnime(standing, 1);
    }

    // No jump was handled in this update, so the hold count and its flags go back to the state for
    // a new jump.
    if (!m_bJumpChecked) {
        m_nJumpHold = 0;
        m_bJumpReady = 1;
        m_bRiseEnded = 0;
    }
    return m_nHp <= 0 ? 1 : 0;
}

bool cHeroObj::JumpKeyHeld() const
{
    const cFlowRun* flow = Scene().m_pRunFlow;
    if (flow == nullptr || flow->m_vKeyConds.empty() || m_pInput == nullptr)
        return false;
    // Only the last key condition of the running flow decides. Update clears the running flow when
    // the flows are done, so outside them the answer is false.
    const cEdKeyCond* last = flow->m_vKeyConds.back();
    return last != nullptr && KeyCondsHoldNow(*m_pInput, *last);
}

void cHeroObj::Jump(cCommandRun& run)
{
    // At most one jump command is handled per update; later ones leave the state alone.
    if (IsFlying() || m_bJumpChecked || run.m_lpCommand == nullptr)
        return;
    PlayScene& scene = Scene();
    cEdCommand& command = *run.m_lpCommand;
    auto param = [&command](int32_t i) { return command.m_params.CheckedAt(i); };

    const bool automatic = param(0) == 0;
    const bool held = automatic || JumpKeyHeld();
    const cFlowRun* flow = scene.m_pRunFlow;
    const bool hasKeys = flow != nullptr && !flow->m_vKeyConds.empty();

    // Height by running speed. The limits are tenths of a dot per frame: 40 with 4 steps gives lo
    // = 1.0. With heights 5 and 2, a drive of 0.5 above hi gives 3 * 0.5 + 2 = 3.5, cut to 3, or
    // 48 dots. Testing lo first means a lo of 0 never becomes a divisor.
    if (param(0) == 2) {
        const double s = std::fabs(m_dDriveX);
        const double lo = param(1) / (10.0 * RunStepsD());
        const double hi = param(3) / (10.0 * RunStepsD());
        int32_t height = 0;
        if (s >= lo)
            height = param(2);
        else if (s <= hi)
            height = param(4);
        else
            height = static_cast<int32_t>((param(2) - param(4)) * (s / lo) + param(4));
        run.m_dSpeed = JumpSpeedForDots(*this, height * 16.0);
    }

    const bool groundOrRiding = !m_bInAir || m_bRiding;
    if (held && !m_bNoJump) {
        ++m_nJumpHold;
        // Once the key has been held for m_nRunSteps and the hero is rising or riding, the
        // take-off is final. Clearing m_bJumpReady stops a held key from jumping again until it is
        // released or the hero lands.
        if (m_nJumpHold >= run.m_nRunSteps && groundOrRiding && m_bJumpReady && !m_bRiseEnded &&
            (m_dVy < 0.0 || m_bRiding)) {
            m_bInAir = 1;
            // The speed is given only early in the hold, and m_bInit lets it be given once. A
            // riding hero waits for the last step of the frame and gets 1.02 times the speed.
            m_bJumpReady = 0;
        } else if (!m_bFalling && m_nJumpHold <= RunSteps() && groundOrRiding && m_bJumpReady && !m_bRiseEnded &&
                   !m_bImpact && !run.m_bInit) {
            m_bJumping = 1;
            if (!m_bRiding) {
                m_dVy = run.m_dSpeed;
                run.m_bInit = 1;
                RequestDbSound(command.m_wSound);
            } else if (scene.m_nSubStep == RunSteps()) {
                m_dVy = run.m_dSpeed * kRideJumpBoost;
                m_bRiding = 0;
                run.m_bInit = 1;
                RequestDbSound(command.m_wSound);
            }
        }
    } else {
        // Letting go before m_nRunSteps makes a low jump: up is negative, so a speed of -4 becomes
        // -1.2.
        if (m_nJumpHold > 0 && m_nJumpHold < run.m_nRunSteps && !m_bInAir && !m_bRiseEnded && !m_bNoJump &&
            !m_bImpact) {
            m_bRiding = 0;
            if (m_dVy < 0.0)
                m_dVy *= kReleaseCut;
            m_bInAir = 1;
        }
        m_nJumpHold = 0;
        m_bJumpReady = 1;
        m_bRiseEnded = 0;
    }

    // Back on support and no longer rising, the hero is ready again. A flow without keys clears
    // m_bInit so that the same command can jump once more; one with keys sets m_nLeft to 0
    // instead, and only after release.
    if (IsSupported() && m_dVy >= 0.0 && (!hasKeys || !held)) {
        m_nJumpHold = 0;
        m_bJumpReady = 1;
        m_bRiseEnded = 0;
        m_bImpact = 0;
        if (!hasKeys)
            run.m_bInit = 0;
        else
            run.m_nLeft = 0;
    }
    m_bJumpChecked = 1;
}

bool cHeroObj::IsNewItemContact(const cItemObj* item) const
{
    return std::find(m_Touching.begin(), m_Touching.end(), item) == m_Touching.end();
}

void cHeroObj::ForgetItemContact(const cItemObj* item)
{
    // The list holds bare addresses, so an item must be taken out before it goes; a later item at
    // the same address would otherwise pass for an old contact.
    m_Touching.remove(const_cast<cItemObj*>(item));
}

void cHeroObj::StepHitDisplay(
    int32_t paletteCycles,
    const std::function<void(int32_t mode, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour)>& draw)
{
    constexpr int32_t kDisplayFrames = 32;
    for (HitDisplay& entry : m_HitDisplay) {
        if (entry.mode == 0)
            continue;
        // Starts from the hit rectangle's corner on the screen; the other boxes add their own
        // offsets to it.
        entry.x = m_nScrLeft + m_nHotX;
        entry.y = m_nScrTop + m_nHotY;
        const cHitBox* box = entry.range == 1 ? &m_BoxChara : entry.range == 2 ? &m_BoxItem
                           : entry.range == 3 ? &m_BoxShot : nullptr;
        if (box != nullptr) {
            entry.x += box->offsetX;
            entry.y += box->offsetY;
        }
        // The shade changes every 8 frames: base 220 at frame 17 gives 222.
        const int32_t colour = paletteCycles ? entry.color : entry.color + entry.frame / 8;
        draw(entry.mode, entry.x, entry.y, entry.w, entry.h, colour);
        if (++entry.frame >= kDisplayFrames)
            entry.frame = 0;
    }
}

bool cHeroObj::SightWindow(int32_t maskW, int32_t maskH, int32_t& x, int32_t& y) const
{
    enum : int8_t { kSightAll = 0, kSightCircleAhead = 2, kSightSquareAhead = 4 };
    const int8_t kind = m_Def.m_cSight;
    if (kind == kSightAll)
        return false;
    // Lines the hole up with the hero's centre. With a mask 1280 wide, a hero 32 wide and left
    // edge 300, x is 640 - 16 - 300 = 324, so the hole shows at 316.
    x = maskW / 2 - m_nDrawW / 2 - m_nScrLeft;
    // The kinds that look ahead move the hole m_nSightR less half the width in front of the hero:
    // radius 100 and sign 1 take 84 off x, so the hole shows at 400.
    if (kind == kSightCircleAhead || kind == kSightSquareAhead)
        x += DirSign() * (m_nDrawW / 2) - DirSign() * m_nSightR;
    // Keeps the window inside the mask. The inner max keeps the upper bound from falling below 0
    // when the mask is smaller than the view, as std::clamp needs ordered bounds.
    x = std::clamp(x, 0, std::max(0, maskW - 640));
    y = std::clamp(maskH / 2 - m_nDrawH / 2 - m_nScrTop, 0, std::max(0, maskH - 480));
    return true;
}
