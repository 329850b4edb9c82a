/*
 * Keeps one picture's place and lifetime and draws it. Draw returns 1 once a timed picture has run
 * out, which makes PlayScene::DrawPictures erase it together with its surface.
 */
#include "play/PictureObj.h"

#include "draw/Blit.h"
#include "play/MessageObj.h"
#include "play/PlayScene.h"

cPictureObj::cPictureObj(int32_t picture, double x, double y, int32_t width, int32_t height, int32_t fixed,
                         int32_t layer, int32_t zoom, int32_t displayMode, int32_t displayTime, int32_t countFrozen,
                         int32_t idFlag, int32_t id)
    : m_nPicture(picture), m_dX(x), m_dY(y), m_nWidth(width), m_nHeight(height), m_bScaled(zoom != 100 ? 1 : 0),
      m_nLayer(layer), m_nDisplayMode(displayMode), m_nTimeLeft(displayTime), m_bCountFrozen(countFrozen),
      m_bFixed(fixed), m_bIdFlag(idFlag), m_nIdValue(id)
{
}

int cPictureObj::Draw(DDSURFACEDATA* target, DDSURFACEDATA* picture, int32_t frozen)
{
    // A frozen frame leaves the count alone unless m_bCountFrozen is set. A count of 3 drops to 2,
    // 1 and 0 on three drawn frames and ends the picture on the fourth.
    if (m_nDisplayMode == kMessageTimed && !(frozen && !m_bCountFrozen) && --m_nTimeLeft < 0)
        return 1;
    const PlayScene& scene = *g_pPlayScene;
    // Both positions are cut to whole dots before the subtraction: 100.2 with scroll 50.9 gives
    // 50, not 49.
    int32_t x = static_cast<int32_t>(m_dX) - static_cast<int32_t>(scene.m_ScrollX.m_dPos);
    int32_t y = static_cast<int32_t>(m_dY) - static_cast<int32_t>(scene.m_ScrollY.m_dPos);
    if (m_bFixed)
        HoldFirstPosition(m_bStored, m_nStoredX, m_nStoredY, x, y);
    if (m_bScaled)
        DDBltStretch(target, x, y, m_nWidth, m_nHeight, picture, 0, 0, picture->nWidth, picture->nHeight, 1);
    else
        DDBlt(target, x, y, m_nWidth, m_nHeight, picture, 0, 0, 1);
    return 0;
}
