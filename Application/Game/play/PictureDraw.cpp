#include "draw/Surface.h"
#include "play/PlayScene.h"

void PlayScene::DrawPictures(DDSURFACEDATA* target, int32_t layer, int32_t frozen)
{
    auto picture = m_Pictures.begin();
    auto surface = m_PictureSurfaces.surfaces.begin();
    auto param = m_PictureSurfaces.params.begin();
    // The three lists stay in step; a picture without its surface is not drawn.
    while (picture != m_Pictures.end() && surface != m_PictureSurfaces.surfaces.end()) {
        const bool ended = picture->m_nLayer == layer && picture->Draw(target, &*surface, frozen) == 1;
        if (!ended) {
            ++picture;
            ++surface;
            if (param != m_PictureSurfaces.params.end())
                ++param;
            continue;
        }
        DDReleaseSurface(&*surface);
        surface = m_PictureSurfaces.surfaces.erase(surface);
        if (param != m_PictureSurfaces.params.end())
            param = m_PictureSurfaces.params.erase(param);
        picture = m_Pictures.erase(picture);
    }
}

void ReleasePictures(PlayScene& scene)
{
    DDReleaseSurfaces(scene.m_PictureSurfaces);
    scene.m_PictureSurfaces.surfaces.clear();
    scene.m_PictureSurfaces.params.clear();
    scene.m_Pictures.clear();
}
