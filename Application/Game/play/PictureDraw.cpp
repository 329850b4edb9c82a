/*
 * Draws the pictures of one layer and drops those that have ended, walking the picture, surface
 * and parameter lists side by side so that an ended picture leaves all three at once.
 * ReleasePictures empties the same lists.
 */
#include "draw/Surface.h"
#include "globals/GameGlobals.h"
#include "play/PlayScene.h"

void PlayScene::DrawPictures(DDSURFACEDATA* target, int32_t layer, int32_t frozen)
{
    auto picture = m_Pictures.begin();
    auto surface = Off_Pic.surfaces.begin();
    auto param = Off_Pic.params.begin();
    // The three lists stay in step; a picture without its surface is not drawn.
    while (picture != m_Pictures.end() && surface != Off_Pic.surfaces.end()) {
        // The layer test comes first, so a picture on another layer is neither drawn nor counted
        // down by this call.
        const bool ended = picture->m_nLayer == layer && picture->Draw(target, &*surface, frozen) == 1;
        if (!ended) {
            ++picture;
            ++surface;
            if (param != Off_Pic.params.end())
                ++param;
            continue;
        }
        DDReleaseSurface(&*surface);
        surface = Off_Pic.surfaces.erase(surface);
        if (param != Off_Pic.params.end())
            param = Off_Pic.params.erase(param);
        picture = m_Pictures.erase(picture);
    }
}

void ReleasePictures(PlayScene& scene)
{
    DDReleaseSurfaces(Off_Pic);
    Off_Pic.surfaces.clear();
    Off_Pic.params.clear();
    scene.m_Pictures.clear();
}
