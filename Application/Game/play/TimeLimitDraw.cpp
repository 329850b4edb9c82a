/*
 * Draws the remaining time and, while it runs low, requests a repeating warning sound.
 */
#include "app/GameRequests.h"
#include "draw/Distortion.h"
#include "globals/GameGlobals.h"
#include "play/PlayScene.h"
#include "play/SpriteSrc.h"
#include "sound/FrameTiming.h"

void PlayScene::DrawTimeLimit(DDSURFACEDATA* target, int32_t timeSound)
{
    if (m_bTimeOff)
        return;
    DDDrawNumber(target, 272, 24, 32, 32, UserSurface(kSurfWord), 0, 160, kBltTransparent, m_nTimeLeft, 3, 1);
    // A warning time of 0 never sounds, as the count must also be above 0.
    if (m_nTimeLeft > 0 && m_nTimeLeft <= CurStage.m_nWarningTime && timeSound &&
        CountCycle(2, static_cast<uint32_t>(CurStage.m_nFrameRate)))
        RequestSound(13);
}
