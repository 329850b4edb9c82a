/*
 * Moves one camera axis and keeps its view inside the scroll range. SetRange and SetAutoSpeed
 * prepare the limits and the speed; Advance adds the speed and clamps the result, and m_bLimited
 * tells whether that clamp put the view on a limit.
 */
#include "play/ScrollAxis.h"

#include "play/StageRun.h"

void cScrollAxis::Clamp()
{
    if (m_nLower > m_dPos) {
        m_dPos = m_nLower;
        m_bLimited = 1;
        return;
    }
    if (m_dPos + m_nViewSize < m_nUpper) {
        m_bLimited = 0;
        return;
    }
    m_dPos = m_nUpper - m_nViewSize;
    // A range smaller than the view rests on its lower limit.
    if (m_dPos < m_nLower)
        m_dPos = m_nLower;
    m_bLimited = 1;
}

void cScrollAxis::Advance()
{
    m_dPos += m_dAutoSpeed;
    Clamp();
}

void cScrollAxis::SetAutoSpeed(int32_t on, int32_t speed)
{
    if (on == 0) {
        m_dAutoSpeed = 0.0;
        m_bAutoScroll = 0;
        return;
    }
    m_bAutoScroll = 1;
    // Tenths of a dot per frame, divided among the steps of a frame.
    m_dAutoSpeed = speed * 0.1 / RunStepsD();
}

void cScrollAxis::SetRange(int32_t lowCells, int32_t highCells, int32_t useLow, int32_t useHigh)
{
    m_nLower = useLow ? m_nStageStart + lowCells * 32 : m_nStageStart;
    if (useHigh) {
        // The high cell is included: cell 19 ends the range 640 dots past the stage start.
        m_nUpper = m_nStageStart + (highCells + 1) * 32;
        if (m_nUpper < m_nLower)
            m_nUpper = m_nLower;
    } else {
        m_nUpper = m_nStageEnd;
    }
}
