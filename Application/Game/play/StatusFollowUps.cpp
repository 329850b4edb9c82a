/*
 * Carries changed status values on into the play scene, which takes the scroll settings of the
 * running stage again or redraws the sight mask; without a scene both functions do nothing.
 */
#include "draw/DrawContext.h"
#include "globals/GameGlobals.h"
#include "play/PlayScene.h"
#include "play/StageResources.h"
#include "play/StatusOps.h"

void ReapplyAutoScroll(int32_t axis)
{
    PlayScene* scene = g_pPlayScene;
    if (scene == nullptr)
        return;
    if (axis == 0)
        scene->m_ScrollX.SetAutoSpeed(CurStage.m_nScrollKindX, CurStage.m_nAutoScrollX);
    else if (axis == 1)
        scene->m_ScrollY.SetAutoSpeed(CurStage.m_nScrollKindY, CurStage.m_nAutoScrollY);
}

// Without a drawing layer there is no mask to draw.
void RebuildHeroSight()
{
    if (g_pPlayScene != nullptr && bDDInitialized)
        g_pPlayScene->BuildSightMask(&SightMaskSurface, &SightWorkSurface);
}
