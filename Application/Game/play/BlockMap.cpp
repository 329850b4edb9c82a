/*
 * Gives a cell's contact mode: unmet conditions or the exempt side make it 0, otherwise the block
 * type counts.
 */
#include "play/BlockMap.h"

#include "play/PlayScene.h"

uint8_t cBlockCell::HitModeFor(int32_t side)
{
    if (!m_conditions.empty() && !g_pPlayScene->CheckBlockConditions(*this))
        return 0;
    if (side == m_cExemptFaction)
        return 0;
    return static_cast<uint8_t>(m_cBlockType);
}
