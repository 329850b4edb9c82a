#pragma once
#include "draw/Surface.h"

#include <cstdint>

// The position of the first frame is kept (shifted by `offset`) and every frame gets it
// back without the offset.
inline void HoldFirstPosition(int32_t& stored, int32_t& storedX, int32_t& storedY, int32_t& x, int32_t& y,
                              int32_t offsetX = 0, int32_t offsetY = 0)
{
    if (!stored) {
        storedX = x + offsetX;
        storedY = y + offsetY;
        stored = 1;
    }
    x = storedX - offsetX;
    y = storedY - offsetY;
}

// A picture of the picture database shown over the stage.
class cPictureObj {
public:
    int32_t m_nPicture = 0;
    double m_dX = 0.0;  // stage dots
    double m_dY = 0.0;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_bScaled = 0;  // stretched from the whole picture
    int32_t m_nLayer = 0;   // 0 behind the objects, 1 in front
    int32_t m_nDisplayMode = 0;
    int32_t m_nTimeLeft = 0;
    int32_t m_bCountFrozen = 0;
    int32_t m_bFixed = 0;
    int32_t m_bStored = 0;
    int32_t m_nStoredX = 0;
    int32_t m_nStoredY = 0;
    int32_t m_bIdFlag = 0;
    int32_t m_nIdValue = 0;

    cPictureObj(int32_t picture, double x, double y, int32_t width, int32_t height, int32_t fixed, int32_t layer,
                int32_t zoom, int32_t displayMode, int32_t displayTime, int32_t countFrozen, int32_t idFlag,
                int32_t id);

    // One frame; 1 when the picture has ended.
    int Draw(DDSURFACEDATA* target, DDSURFACEDATA* picture, int32_t frozen);
};
