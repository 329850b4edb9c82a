#pragma once
#include <cstdint>

// One camera axis of the play scene (x or y) over the padded play space: the view's
// position, the scroll range and the stage's extent in dots.
class cScrollAxis {
public:
    double m_dPos = 0.0;         // first dot of the view
    int32_t m_bLimited = 0;      // the last clamp put the view on a limit
    int32_t m_nAxis = 0;         // 0 x, 1 y
    int32_t m_nViewSize = 0;     // 640 or 480
    int32_t m_nLower = 0;        // scroll range in dots
    int32_t m_nUpper = 0;
    int32_t m_nStageStart = 0;   // the stage without its border, dots
    int32_t m_nStageEnd = 0;
    int32_t m_nBorderCells = 0;
    int32_t m_nPaddedSize = 0;   // the whole padded space, dots
    int32_t m_nPaddedCells = 0;
    int32_t m_nPitch = 0;
    int32_t m_nPitchShift = 0;
    double m_dAutoSpeed = 0.0;   // dots per step
    int32_t m_bAutoScroll = 0;

    // Auto-scroll on or off with a speed in tenths of a dot per frame.
    void SetAutoSpeed(int32_t on, int32_t speed);
};
