/*
 * Runs a character effect on a private copy of its prepared values, so stepping m_dValue never
 * alters the shared tables. Starting and restarting both choose the forward or reversed table and
 * reset the frame count.
 */
#include "play/EffectRun.h"

#include "globals/GameGlobals.h"

namespace {

const cEffectParam& PreparedCharaEffect(int16_t effect, int32_t reversed)
{
    return reversed ? CharaEffectParamsReversed.CheckedAt(effect) : CharaEffectParams.CheckedAt(effect);
}

}  // namespace

void cEffectRun::CopyParams(const cEffectParam& prepared)
{
    m_Work = prepared;
}

void cEffectRun::StartCharaEffect(int16_t effect, int32_t mode, int32_t repeat)
{
    m_nEffect = effect;
    m_nMode = mode;
    m_bRepeat = repeat;
    m_bReversed = mode == 1 ? 1 : 0;
    CopyParams(PreparedCharaEffect(effect, m_bReversed));
    m_nFrame = 0;
}

void cEffectRun::RestartCharaEffect()
{
    if (m_nMode == 2)
        m_bReversed = !m_bReversed;
    CopyParams(PreparedCharaEffect(m_nEffect, m_bReversed));
    m_nFrame = 0;
}

int cEffectRun::StepCharaEffect(int32_t start, int32_t end, double step)
{
    ++m_nFrame;
    bool goesOn;
    // The end value itself still counts as running: from 0 to 10 by 5, the third step ends the
    // pass.
    if (end < start) {
        m_Work.m_dValue -= step;
        goesOn = m_Work.m_dValue >= end;
    } else {
        m_Work.m_dValue += step;
        goesOn = m_Work.m_dValue <= end;
    }
    if (goesOn)
        return 0;
    // Without repeat, mode 2 restarts once, reversed, and ends after that pass.
    if (m_bRepeat || (m_nMode == 2 && !m_bReversed)) {
        RestartCharaEffect();
        return 0;
    }
    return 1;
}
