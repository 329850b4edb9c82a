/*
 * Zeroes the score, time, HP and SP totals and nothing else.
 */
#include "data/SaveData.h"

void cSaveData::ClearStageTotals()
{
    m_nTotalScore = 0;
    m_nTimeLeftTotal = 0;
    m_nClearTimeTotal = 0;
    m_nHpLeftTotal = 0;
    m_nSpLeftTotal = 0;
}
