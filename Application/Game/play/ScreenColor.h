#pragma once
#include <cstdint>

// The tint of the whole screen set by the screen-colour command: toward a colour with
// a strength, faded in over a time, flashing, or returning to the previous colour.
struct cScreenColor {
    int32_t m_bChanged = 0;    // a change has been made since the stage began
    uint8_t m_byRed = 0;
    uint8_t m_byGreen = 0;
    uint8_t m_byBlue = 0;
    int32_t m_nStrength = 0;   // percent
    int32_t m_bReturn = 0;
    int32_t m_nDuration = 0;   // frames
    int32_t m_bFlash = 0;
    int32_t m_nRepeats = 0;
    int32_t m_bActive = 0;
    int32_t m_nCounter = 0;
    int32_t m_nFlashesDone = 0;
    int32_t m_nAlpha = 255;    // 255 no tint
    uint8_t m_byPrevRed = 0;
    uint8_t m_byPrevGreen = 0;
    uint8_t m_byPrevBlue = 0;
    int32_t m_nPrevStrength = 0;
    int32_t m_nPrevAlpha = 255;

    // `time` in tenths of a second. A return is ignored when there is nothing to return
    // from (no active change under Direct3D, no change yet at 8 bits under DirectDraw).
    void Start(uint8_t red, uint8_t green, uint8_t blue, int32_t strength, int32_t ret, int32_t time, int32_t flash,
               int32_t repeats);

    // The alpha of this frame and the colour to draw it in; with `advance` the state
    // moves on past the frame (the counter, the flashes and the end of the change).
    int32_t Frame(int32_t advance, uint8_t& red, uint8_t& green, uint8_t& blue);
};
