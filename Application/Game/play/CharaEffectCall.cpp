#include "play/CharaDraw.h"
#include "play/CharaObj.h"

// Alone in its file: the only user of the renderer table.
int cCharaObj::RunCharaEffect(DDSURFACEDATA* target, cSpriteSrc* src, int32_t frozen, int32_t draw)
{
    int32_t type = 0;
    if (m_EffectRun.m_nEffect != 0 && m_EffectRun.m_Work.m_pDef != nullptr)
        type = m_EffectRun.m_Work.m_pDef->m_nKind;
    if (type < 0 || type >= kCharaEffectKindCount)
        type = 0;
    return CharaEffectHandlers[type](*this, target, src, frozen, draw);
}
