/*
 * Holds the motion rules of a character: jump speeds, placing on cells, block contacts,
 * knock-back, and the HP and SP changes that start a gauge. Positions are in dots on a map padded
 * with border cells of 32 dots, with y growing downward, so upward speeds are negative. Knock-back
 * is stored apart from the normal speed and fades step by step. Contact methods update the
 * character's state before they run its flows.
 */
#include "play/BlockMap.h"
#include "play/CharaObj.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StageRun.h"

#include <cmath>
#include <cstdlib>

int32_t HblToDot(int8_t hbl)
{
    return hbl * 16;
}

double PercentToFrameRate(int16_t percent)
{
    return percent * 0.01 / RunSteps2();
}

// Solves height = u * (u - g) / (2 * g) for the upward speed u, with gravity added before each
// move. For g = 1 and height 10 the speed is -5, and the steps 4 + 3 + 2 + 1 make 10.
double JumpSpeedForDots(const cCharaObj& chara, double height)
{
    const double g = RunGravity();
    double speed = (-g - std::sqrt((8 * height + g) * g)) * 0.5;
    if (chara.m_nCtrl == 0)
        speed *= 0.99 - CurStage.m_dGravity * 0.025;
    return speed;
}

double JumpSpeedForHeight(const cCharaObj& chara, int8_t hbl)
{
    return JumpSpeedForDots(chara, hbl * 16);
}

int32_t JumpStepsToTop(double speed)
{
    return static_cast<int32_t>(RunSteps() - speed / RunGravity());
}

int32_t JumpFramesForHeight(const cCharaObj& chara, int8_t hbl)
{
    return JumpStepsToTop(JumpSpeedForHeight(chara, hbl)) / RunSteps() / 6 + 1;
}

void cCharaObj::SetCellPos(int32_t column, int32_t row)
{
    SetCellPosX(column);
    SetCellPosY(row);
}

void cCharaObj::SetCellPosX(int32_t column)
{
    // The position is worked out at base size, then shifted for the current size, and clamped
    // last. Column 3 with 2 border cells and a hot spot of 4 gives 5 * 32 + 4 + 0.5 = 164.5.
    m_dX = (column + g_pPlayScene->m_ScrollX.m_nBorderCells) * 32 + m_nBaseHotX + 0.5;
    CentreOnResize(SizeFactor(), 1);
    ClampX();
}

void cCharaObj::SetCellPosY(int32_t row)
{
    m_dY = (row + g_pPlayScene->m_ScrollY.m_nBorderCells) * 32 + m_nBaseHotY;
    KeepFeetOnResize(SizeFactor(), 1);
    ClampY();
}

void cCharaObj::PlaceAtCell(int32_t column, int32_t row)
{
    m_dX = (column + g_pPlayScene->m_ScrollX.m_nBorderCells) * 32 + m_nBaseHotX + 0.5;
    m_dY = (row + g_pPlayScene->m_ScrollY.m_nBorderCells) * 32 + m_nBaseHotY;
    AdjustForResize(SizeFactor(), 1);
    ClampX();
    ClampY();
}

void cCharaObj::ClearContacts()
{
    m_bContactL = m_bContactR = m_bContactU = m_bContactD = 0;
}

// An upward knock-back suspends gravity until it has faded.
void cCharaObj::ApplyGravity()
{
    if (m_bNoGravity || m_bRiding || m_bHoldGravity || m_dImpactY < 0)
        return;
    m_dVy += RunGravity();
}

bool cCharaObj::IsSupported() const
{
    if (m_pFloorProbe != nullptr && m_pFloorProbe->HitModeFor(m_nSide) != 0)
        return true;
    return m_bRiding != 0;
}

void cCharaObj::LandOnBlock()
{
    m_dVy = 0;
    m_dDriveY = 0;
    m_bContactD = 1;
    m_nAirSteps = 0;
    m_bFalling = 0;
    m_bJumping = 0;
    m_bInAir = 0;
    m_bImpact = 0;
    if (m_nCtrl != 0)
        m_bRiseEnded = 0;
    // Lifts the character to the last dot above the block's cell: a bottom of 165 is 5 dots into
    // its cell, so it moves up 6 to 159.
    m_dY -= (static_cast<int32_t>(m_dBottom) & 31) + 1;
    ClampY();
    // The flows run last, so they find the landed state and may change it without being
    // overwritten here.
    RunFlowsByTrigger(*this, TRG_HIT_BLOCK);
    RunFlowsByTrigger(*this, TRG_BLOCK_UP_DOWN);
    RunFlowsByTrigger(*this, TRG_BLOCK_DOWN);
}

void cCharaObj::HitCeiling()
{
    m_bInAir = 1;
    m_bJumping = 1;
    m_bContactU = 1;
    m_bRiseEnded = 1;
    m_dVy = 0;
    m_dDriveY = 0;
    // Moves the top to the start of the next cell down: 149 is 21 dots into its cell, so 11 are
    // added to reach 160.
    m_dY += 32 - (static_cast<int32_t>(m_dY) & 31);
    ClampY();
    RunFlowsByTrigger(*this, TRG_HIT_BLOCK);
    RunFlowsByTrigger(*this, TRG_BLOCK_UP_DOWN);
    RunFlowsByTrigger(*this, TRG_BLOCK_UP);
}

void cCharaObj::LeaveRide(int32_t flag)
{
    m_bRiding = 0;
    // With a vertical knock-back in progress the speed is kept, or leaving the ride would cancel
    // it.
    if (m_dImpactY == 0.0)
        m_dVy = 0;
    if (flag)
        m_bCharaBelow = 1;
}

void cCharaObj::SavePrevRect()
{
    m_PrevRect = RectD{m_dX, m_dY, m_dRight, m_dBottom};
}

void cCharaObj::RestorePrevRect()
{
    m_dX = m_PrevRect.left;
    m_dY = m_PrevRect.top;
    m_dRight = m_PrevRect.right;
    m_dBottom = m_PrevRect.bottom;
}

namespace {

// Adds `delta` to `value`, a gain cut to what is missing to `maximum`, and keeps the
// value in 0 .. maximum. Returns the delta after the cut.
int32_t AddLimited(int32_t& value, int32_t delta, int32_t maximum)
{
    if (delta > 0 && delta > maximum - value)
        delta = maximum - value;
    int64_t sum = static_cast<int64_t>(value) + delta;
    if (sum > maximum)
        sum = maximum;
    if (sum < 0)
        sum = 0;
    value = static_cast<int32_t>(sum);
    return delta;
}

// Takes the value after the change. A loss of 20 down to 60 of 100 gives length 30, lost -10 and a
// shrink of a sixtieth of that. The 64-bit product keeps large values from overflowing.
void StartGauge(cGauge& gauge, int32_t value, int32_t delta, int32_t maximum)
{
    if (delta == 0 || maximum <= 0)
        return;
    gauge.count = 120;
    gauge.length = static_cast<int32_t>(static_cast<int64_t>(value) * 50 / maximum);
    gauge.lost = static_cast<double>(delta) * 50 / maximum;
    gauge.shrink = gauge.lost / 60;
}

}  // namespace

// Returns 1 when HP has run out, in which case no gauge starts. Invincibility stops losses unless
// forced, but not gains. The gauge shows the cut amount: 30 gained at 90 of 100 counts as 10.
int cCharaObj::ChangeHp(int32_t delta, int32_t force, int32_t showGauge)
{
    if (!force && delta <= 0 && m_Def.m_cInvincible != 0)
        return 0;
    delta = AddLimited(m_nHp, delta, m_Def.m_nHp);
    if (m_nHp <= 0) {
        m_nHp = 0;
        return 1;
    }
    if (showGauge)
        ShowHpChange(delta);
    return 0;
}

void cCharaObj::ChangeSp(int32_t delta, int32_t showGauge)
{
    delta = AddLimited(m_nSp, delta, m_Def.m_nSp);
    if (m_Def.m_nSp > 0 && showGauge)
        ShowSpChange(delta);
}

void cCharaObj::ShowHpChange(int32_t delta)
{
    StartGauge(m_HpGauge, m_nHp, delta, m_Def.m_nHp);
}

void cCharaObj::ShowSpChange(int32_t delta)
{
    StartGauge(m_SpGauge, m_nSp, delta, m_Def.m_nSp);
}

namespace {

// The initial speed per step of a movement that loses 1/N per step and covers 16 * v
// dots in all.
double ImpactSpeed(double v)
{
    // Solves n * s * s + s = 32 * v. For n = 1 and v = 31 the speed is 31, and 31 + 30 + ... + 1 =
    // 496 = 16 * 31.
    const double n = RunStepsD();
    if (v > 0)
        return (std::sqrt(1 + 128 * n * v) - 1) / (2 * n);
    if (v < 0)
        return -(std::sqrt(1 - 128 * n * v) - 1) / (2 * n);
    return 0.0;
}

bool Opposes(double speed, double impact)
{
    constexpr double kTolerance = 1e-8;
    return (speed > kTolerance && impact < -kTolerance) || (speed < -kTolerance && impact > kTolerance);
}

}  // namespace

void cCharaObj::SetImpact(int8_t strength, double dx, double dy)
{
    if (strength == 0)
        return;
    int32_t s = strength;
    const int32_t resist = m_Def.m_cImpactResist;
    // Resistance pulls the strength toward 0 but not past it: -8 with resistance 3 becomes -5, and
    // 2 becomes 0. The size is limited to 20.
    if (s < 0) {
        s += resist;
        if (s < -20)
            s = -20;
        if (s > 0)
            s = 0;
    } else {
        s -= resist;
        if (s < 0)
            s = 0;
        if (s > 20)
            s = 20;
    }
    SplitImpact(s, dx, dy);
    // Needs the new impact from SplitImpact: movement against it is dropped so that it does not
    // eat up the knock-back.
    if (m_dDriveX != 0 && Opposes(m_dDriveX, m_dImpactX))
        m_dDriveX = 0;
    if (m_dDriveY != 0 && Opposes(m_dDriveY, m_dImpactY))
        m_dDriveY = 0;
    if (Opposes(m_dVy, m_dImpactY))
        m_dVy = 0;
    m_bImpact = 1;
}

void cCharaObj::SplitImpact(int32_t strength, double dx, double dy)
{
    if (strength == 0)
        return;
    const double sum = std::fabs(dx) + std::fabs(dy);
    if (sum == 0) {
        m_dImpactX = m_dImpactY = 0.0;
        return;
    }
    // The strength is shared by the parts of the direction: 10 along 3, -1 gives 7.5 and -2.5. A
    // negative strength turns the direction round.
    m_dImpactX = ImpactSpeed(strength * dx / sum);
    m_dImpactY = ImpactSpeed(strength * dy / sum);
}

void cCharaObj::TakeCharaImpact(const cCharaObj& attacker)
{
    double dy = attacker.m_dVy;
    // For an attacker without flight, rising or falling slowly counts as no vertical motion, so
    // the push is sideways.
    if (attacker.m_Def.m_cFlight == 0 && attacker.m_dVy < 8 * RunSteps() * RunGravity())
        dy = 0;
    SetImpact(attacker.m_Def.m_cBodyImpact, attacker.m_dVx, dy);
}

void cCharaObj::ApplyImpactY()
{
    if (m_dImpactY != 0) {
        if (IsFlying()) {
            m_dVy += m_dImpactY;
        } else if (m_dImpactY > 0 && IsSupported()) {
            m_dImpactY = 0;
        } else {
            // Swaps the share added last step for the current one: speed -6 with -5 applied and an
            // impact of -4 becomes -5. Adding without subtracting would pile up the impact.
            m_dVy = m_dImpactY + (m_dVy - m_dImpactYApplied);
        }
    }
    m_dImpactYApplied = m_dImpactY;
}

void cCharaObj::DecayImpactX()
{
    // The loss per step must match the 1/N assumed by ImpactSpeed, or the distance covered
    // changes.
    ReduceTowardZero(m_dImpactX, 1.0 / RunStepsD());
}

void cCharaObj::DecayImpactY()
{
    ReduceTowardZero(m_dImpactY, 1.0 / RunStepsD());
}

bool cCharaObj::TouchesHittingBlock() const
{
    const int32_t shift = g_pPlayScene->m_ScrollX.m_nPitchShift;
    const int32_t cells[4][2] = {{m_nCellL, m_nCellT}, {m_nCellL, m_nCellB}, {m_nCellR, m_nCellT}, {m_nCellR, m_nCellB}};
    for (const auto& cell : cells) {
        // Rows are a power of two apart: with a shift of 7, column 3 of row 2 is index 259.
        if (BlockMap.CheckedAt(cell[0] + (cell[1] << shift)).HitModeFor(m_nSide) != 0)
            return true;
    }
    return false;
}
