/*
 * Starts, restarts and steps the run of a screen effect, whose value moves from start to end: mode
 * 1 plays it reversed, mode 2 forward and then reversed.
 */
#include "play/EffectRun.h"

#include "globals/GameGlobals.h"

#include <cmath>

namespace {

const cEffectParam& PreparedScrEffect(int16_t effect, int32_t reversed)
{
    return reversed ? ScrEffectParamsReversed.CheckedAt(effect) : ScrEffectParams.CheckedAt(effect);
}

}  // namespace

void cEffectRun::StartScrEffect(int16_t effect, int32_t mode, int32_t repeat)
{
    m_nEffect = effect;
    m_nMode = mode;
    m_bRepeat = repeat;
    m_bReversed = mode == 1 ? 1 : 0;
    CopyParams(PreparedScrEffect(effect, m_bReversed));
    m_nFrame = 0;
}

void cEffectRun::RestartScrEffect()
{
    if (m_nMode == 2)
        m_bReversed = !m_bReversed;
    CopyParams(PreparedScrEffect(m_nEffect, m_bReversed));
    m_nFrame = 0;
}

// The end is passed only by a whole unit: from 0 to 10 with step 0.5, 10.5 goes on and 11 ends.
// Returns 1 when nothing is left to play.
int cEffectRun::StepScrEffect(int32_t start, int32_t end, double step)
{
    ++m_nFrame;
    bool goesOn;
    if (end < start) {
        m_Work.m_dValue -= step;
        goesOn = std::trunc(m_Work.m_dValue) >= end;
    } else {
        m_Work.m_dValue += step;
        goesOn = std::trunc(m_Work.m_dValue) <= end;
    }
    if (goesOn)
        return 0;
    if (m_bRepeat || (m_nMode == 2 && !m_bReversed)) {
        RestartScrEffect();
        return 0;
    }
    return 1;
}
