// The shots, effect objects and message windows of a frame.
#include "draw/DrawBatch.h"
#include "play/PlayScene.h"

void PlayScene::DrawShots(DDSURFACEDATA* target, int32_t layer, int32_t zLayers, int32_t frozen)
{
    DDBeginBatch(1);
    for (cShotObj& shot : m_Shots) {
        // With zLayers zero the layer is not compared, so one call draws every shot.
        if (zLayers && shot.m_Def.m_cZ != layer)
            continue;
        shot.UpdateScreenRect();
        shot.Draw(target, frozen);
    }
    DDFlushBatch();
}

void PlayScene::DrawEffectObjects(DDSURFACEDATA* target, int32_t frozen)
{
    DDBeginBatch(1);
    for (auto it = m_Effects.begin(); it != m_Effects.end();) {
        // A non-zero result means the effect has ended; erase already returns the next element, so
        // only the other branch advances the iterator.
        if (it->Draw(target, frozen))
            it = m_Effects.erase(it);
        else
            ++it;
    }
    DDFlushBatch();
}

void PlayScene::DrawMessageObjects(DDSURFACEDATA* target, int32_t frozen)
{
    for (auto it = m_Messages.begin(); it != m_Messages.end();) {
        if (it->Draw(target, frozen))
            it = m_Messages.erase(it);
        else
            ++it;
    }
}

void PlayScene::ClearMessages()
{
    // Surfaces are released while the messages still exist, because clear leaves nothing to reach
    // them through.
    for (cMessageObj& message : m_Messages)
        message.ReleaseSurface();
    m_Messages.clear();
}
