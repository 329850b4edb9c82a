/*
 * Moves a field object and keeps its edges, boxes, cells and size in step with the stage. m_dX and
 * m_dY are the top left of the hit rectangle; ClampX and ClampY limit them and then derive
 * everything that depends on them, so speed and resizing both go through these two. The limits and
 * scroll position come from g_pPlayScene, which must be set before an object is clamped or tested
 * against the view. Init stores the base sizes from which SetSizeFactor later works.
 */
#include "play/FieldObj.h"

#include "play/PlayScene.h"
#include "play/StageRun.h"

#include <cmath>

namespace {

int32_t CellOf(double coordinate)
{
    // Cells are 32 dots wide: 100 lies in cell 3. The cast drops the fraction toward zero first,
    // so -0.5 counts as cell 0.
    return static_cast<int32_t>(coordinate) >> 5;
}

// Mode 0, 1 or 2 clamp of one axis; `low` and `high` are the position and its
// inclusive far edge. The result codes of the two axes differ only in modes 1 and 2,
// given by `farCodes`: the code for the far scroll limit, the far stage end and the
// far end of the padded space.
struct FarCodes {
    int scrollLimit;
    int stageEnd;
    int paddedEnd;
};

int ClampAxis(double& pos, int32_t size, const cScrollAxis& axis, int32_t mode, FarCodes far)
{
    const double high = pos + size - 1;
    switch (mode) {
    case kClampScrollRange:
        // Moves the object without reporting it. With m_nUpper 640 and size 32, position 610 has
        // its far edge at 641 and becomes 608, with the edge at 639.
        if (pos < axis.m_nLower)
            pos = axis.m_nLower;
        else if (axis.m_nUpper <= high)
            pos = axis.m_nUpper - size;
        return 0;
    case kClampStageArea:
        // Moving the object back at a stage end returns 0; a nonzero code means only that it
        // crossed a scroll limit, and then it is not moved.
        if (pos < axis.m_nStageStart) {
            pos = axis.m_nStageStart;
            return 0;
        }
        if (high >= axis.m_nStageEnd) {
            pos = axis.m_nStageEnd - size;
            return 0;
        }
        if (pos < axis.m_nLower)
            return 1;
        return high >= axis.m_nUpper ? far.scrollLimit : 0;
    case kClampWholeStage:
        // Only the ends of the padded space move the object. The tests run from the outermost
        // boundary inward, so the code names the farthest one crossed: 3, 2, 1 on the near side,
        // or the matching far code.
        if (pos < 0) {
            pos = 0;
            return 3;
        }
        if (high >= axis.m_nPaddedSize) {
            pos = axis.m_nPaddedSize - size;
            return far.paddedEnd;
        }
        if (pos < axis.m_nStageStart)
            return 2;
        if (high >= axis.m_nStageEnd)
            return far.stageEnd;
        if (pos < axis.m_nLower)
            return 1;
        return high >= axis.m_nUpper ? far.scrollLimit : 0;
    default:
        return 0;
    }
}

double LimitSpeed(double speed)
{
    const double limit = RunSpeedLimit();
    if (speed > limit)
        return limit;
    if (speed < -limit)
        return -limit;
    return speed;
}

}  // namespace

void cFieldObj::Assign(const cFieldObj& other)
{
    cFieldObj::operator=(other);
}

void cFieldObj::Init(int32_t id, int32_t ctrl, int32_t playerNo, int32_t side, int32_t image,
                     const cAnimeCounter::Table* animeTable, int32_t anime, int32_t hotX, int32_t hotY,
                     int32_t hitW, int32_t hitH, int32_t drawW, int32_t drawH, int32_t dir, int32_t motionMode,
                     int16_t cloneNo)
{
    m_nId = id;
    m_nCtrl = ctrl;
    m_nPlayerNo = playerNo;
    m_nSide = side;
    m_nImage = image;
    m_nLife = kUnlimitedLife;
    // Without a table the animation counter keeps its present state.
    if (animeTable != nullptr) {
        m_Anime.SetTable(*animeTable);
        m_Anime.SetAnime(anime, 1);
    }
    m_nHotX = m_nBaseHotX = hotX;
    m_nHotY = m_nBaseHotY = hotY;
    m_nHitW = m_nBaseHitW = hitW;
    m_nHitH = m_nBaseHitH = hitH;
    m_nDrawW = m_nBaseDrawW = drawW;
    m_nDrawH = m_nBaseDrawH = drawH;
    m_nDir = dir;
    m_dVx = m_dVy = 0.0;
    m_dDriveX = m_dDriveY = 0.0;
    m_bActive = 0;
    m_bOnScreen = 0;
    m_bCondLatched = 0;
    m_sCloneNo = cloneNo;
    SetMotionMode(motionMode);
}

void cFieldObj::SetMotionMode(int32_t mode)
{
    static const struct {
        int32_t noGravity;
        uint8_t blockHit;
    } kModes[] = {{0, 1}, {1, 0}, {1, 1}, {1, 2}};
    // An unknown mode leaves both flags as they were. Mode 0 is the only one with gravity.
    if (mode < 0 || mode > 3)
        return;
    m_bNoGravity = kModes[mode].noGravity;
    m_cBlockHit = kModes[mode].blockHit;
}

int cFieldObj::ClampX(int32_t mode)
{
    // Left and right share the codes 1 to 3. ClampY gives the bottom 4 to 6, so its callers can
    // tell top from bottom.
    const int result = ClampAxis(m_dX, m_nHitW, g_pPlayScene->m_ScrollX, mode, FarCodes{1, 2, 3});
    // Derived after the clamp, which may have moved m_dX; the boxes and cells would otherwise
    // describe the old place.
    m_dRight = m_dX + m_nHitW - 1;
    UpdateBoxesX();
    m_nCellL = CellOf(m_dX);
    m_nCellR = CellOf(m_dRight);
    return result;
}

int cFieldObj::ClampY(int32_t mode)
{
    const int result = ClampAxis(m_dY, m_nHitH, g_pPlayScene->m_ScrollY, mode, FarCodes{4, 5, 6});
    m_dBottom = m_dY + m_nHitH - 1;
    UpdateBoxesY();
    m_nCellT = CellOf(m_dY);
    m_nCellB = CellOf(m_dBottom);
    return result;
}

int cFieldObj::ApplySpeedX(int32_t mode)
{
    // The limited speed is stored back, so excess does not build up over several steps.
    m_dVx = LimitSpeed(m_dVx);
    m_dX += m_dVx;
    const int result = ClampX(mode);
    return result >= 1 && result <= 3 ? result : 0;
}

int cFieldObj::ApplySpeedY(int32_t mode)
{
    m_dVy = LimitSpeed(m_dVy);
    m_dY += m_dVy;
    const int result = ClampY(mode);
    return result >= 1 && result <= 6 ? result : 0;
}

void cFieldObj::ApplyGravity()
{
    if (!m_bNoGravity)
        m_dVy += RunGravity();
}

void ReduceTowardZero(double& speed, double amount)
{
    if (speed > 0) {
        speed -= amount;
        // Stops at zero instead of reversing: speed 0.3 reduced by 0.5 becomes 0, not -0.2.
        if (speed < 0)
            speed = 0;
    } else if (speed < 0) {
        speed += amount;
        if (speed > 0)
            speed = 0;
    }
}

void cFieldObj::Decelerate(double& speed, int32_t braking) const
{
    if (braking)
        ReduceTowardZero(speed, m_dBrake);
}

void cFieldObj::SetSizeFactor(int32_t factor, int32_t oldFactor)
{
    if (factor == oldFactor)
        return;
    // Computed from the base values, not the current ones, so repeated changes of factor do not
    // accumulate. The sizes must be set before AdjustForResize, whose clamp uses the new m_nHitW.
    m_nHitW = m_nBaseHitW * factor;
    m_nHitH = m_nBaseHitH * factor;
    m_nHotX = m_nBaseHotX * factor;
    m_nHotY = m_nBaseHotY * factor;
    m_nDrawW = m_nBaseDrawW * factor;
    m_nDrawH = m_nBaseDrawH * factor;
    AdjustForResize(factor, oldFactor);
    ScaleHitBoxes(factor);
}

void cFieldObj::AdjustForResize(int32_t factor, int32_t oldFactor)
{
    CentreOnResize(factor, oldFactor);
    KeepFeetOnResize(factor, oldFactor);
}

void cFieldObj::CentreOnResize(int32_t factor, int32_t oldFactor)
{
    // Keeps the middle in place: with base width 32, going from factor 1 to 2 widens the object by
    // 32 and moves its left edge back by 16. Shrinking moves it forward again.
    m_dX -= static_cast<double>((factor - oldFactor) * (m_nBaseHitW / 2));
    ClampX(kClampWholeStage);
}

void cFieldObj::UpdateScreenRect()
{
    const PlayScene& scene = *g_pPlayScene;
    // The scroll position is truncated before the subtraction. With no hot spot, 100.5 at scroll
    // 10.7 gives 90; truncating only the difference would give 89.
    m_nScrLeft = static_cast<int32_t>((m_dX - m_nHotX) - std::trunc(scene.m_ScrollX.m_dPos));
    m_nScrRight = m_nScrLeft + m_nDrawW - 1;
    m_nScrTop = static_cast<int32_t>((m_dY - m_nHotY) - std::trunc(scene.m_ScrollY.m_dPos));
    m_nScrBottom = m_nScrTop + m_nDrawH - 1;
}

bool cFieldObj::IsOnScreen() const
{
    return IsInActivityRange(0, 0);
}

bool cFieldObj::IsInActivityRange(int32_t ignoreX, int32_t ignoreY) const
{
    const double scrollX = g_pPlayScene->m_ScrollX.m_dPos;
    const double scrollY = g_pPlayScene->m_ScrollY.m_dPos;
    // The view is 640 by 480 dots. A right edge exactly on the scroll position is still inside, a
    // left edge at scroll + 640 is not. An ignored axis passes.
    if (!ignoreX && !(m_dRight >= scrollX && scrollX + 640 > m_dX))
        return false;
    if (!ignoreY && !(m_dBottom >= scrollY && scrollY + 480 > m_dY))
        return false;
    return true;
}

bool cFieldObj::IsInsideArea(int32_t wholeStage) const
{
    const cScrollAxis& ax = g_pPlayScene->m_ScrollX;
    const cScrollAxis& ay = g_pPlayScene->m_ScrollY;
    if (wholeStage)
        return m_dX >= 0 && m_dRight < ax.m_nPaddedSize && m_dY >= 0 && m_dBottom < ay.m_nPaddedSize;
    return ax.m_nStageStart <= m_dX && m_dRight < ax.m_nStageEnd && ay.m_nStageStart <= m_dY &&
           m_dBottom < ay.m_nStageEnd;
}

bool cFieldObj::HitsRect(double left, double top, double right, double bottom) const
{
    // Edges are inclusive on both sides, so rectangles that share just an edge coordinate hit.
    return !(m_dX > right || m_dRight < left || m_dY > bottom || m_dBottom < top);
}

bool cFieldObj::IsBeyondDespawnMargin(const cStageSlot& margins) const
{
    if (m_bOnScreen)
        return false;
    const cScrollAxis& ax = g_pPlayScene->m_ScrollX;
    const cScrollAxis& ay = g_pPlayScene->m_ScrollY;
    const double scrollX = ax.m_dPos;
    const double scrollY = ay.m_dPos;
    // Margins count 32-dot cells: at scroll 500 with a left margin of 2, an object qualifies once
    // its right edge is at 436 or less. Each side is tested only when its flag is set.
    if (margins.m_bLeft && static_cast<int32_t>(scrollX - 32.0 * margins.m_nLeftMargin) >= m_dRight)
        return true;
    if (margins.m_bRight && static_cast<int32_t>(scrollX + 32.0 * margins.m_nRightMargin + 640) <= m_dX)
        return true;
    if (margins.m_bBottom && static_cast<int32_t>(scrollY + 32.0 * margins.m_nBottomMargin + 480) <= m_dY)
        return true;
    if (margins.m_bTop && static_cast<int32_t>(scrollY - 32.0 * margins.m_nTopMargin) >= m_dBottom)
        return true;
    // Applies whatever the side flags say. The whole-stage clamp stops objects exactly at 0 or
    // with the far edge at m_nPaddedSize - 1, so the comparisons must include equality to catch
    // them there.
    return m_dX <= 0 || m_dRight >= ax.m_nPaddedSize - 1 || m_dY <= 0 || m_dBottom >= ay.m_nPaddedSize - 1;
}
