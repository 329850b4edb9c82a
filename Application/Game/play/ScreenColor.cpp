/*
 * Runs a tint of the whole screen as a small state machine: Start records a change, and Frame
 * turns the frame counter into an alpha, where 255 leaves the picture untinted. Start saves the
 * colour, strength and last alpha it replaces, so that a return can fade out from where the tint
 * stood. State moves on in Frame only with `advance` set; without it a call can be repeated with
 * the same result.
 */
#include "play/ScreenColor.h"

#include "draw/DrawContext.h"

#include <cmath>

void cScreenColor::Start(uint8_t red, uint8_t green, uint8_t blue, int32_t strength, int32_t ret, int32_t time,
                         int32_t flash, int32_t repeats)
{
    if (ret) {
        const bool nothingToReturn = lpDTCon != nullptr ? !m_bActive : (nDDBpp == 8 && !m_bChanged);
        if (nothingToReturn)
            return;
    }
    m_byPrevRed = m_byRed;
    m_byPrevGreen = m_byGreen;
    m_byPrevBlue = m_byBlue;
    m_nPrevStrength = m_nStrength;
    m_nPrevAlpha = m_nAlpha;

    m_byRed = red;
    m_byGreen = green;
    m_byBlue = blue;
    m_nStrength = strength;
    m_bReturn = ret;
    // Tenths of a second become frames at 60 per second: 5 gives 30.
    m_nDuration = time * 6;
    m_bFlash = flash;
    m_nRepeats = repeats;
    m_bActive = 1;
    m_nCounter = 0;
    m_nFlashesDone = 0;
    if (!ret) {
        m_nAlpha = 0;
        m_bChanged = 1;
    } else {
        m_byRed = m_byPrevRed;
        m_byGreen = m_byPrevGreen;
        m_byBlue = m_byPrevBlue;
        m_nStrength = m_nPrevStrength;
        m_nAlpha = m_nPrevAlpha;
    }
}

int32_t cScreenColor::Frame(int32_t advance, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    const bool atEnd = m_nCounter >= m_nDuration;
    const double part = m_nDuration > 0 ? static_cast<double>(m_nCounter) / m_nDuration : 1.0;
    // Strength is a percentage: 40 gives about 102, so a finished fade rests near alpha 153.
    const double full = m_nStrength * 2.55;
    bool ends = false;
    // Taken before a flash resets the counter, so that the next flash starts from 0 and not from
    // 1.
    bool hold = atEnd;
    double alpha;
    if (m_bReturn) {
        red = m_byPrevRed;
        green = m_byPrevGreen;
        blue = m_byPrevBlue;
        alpha = m_nDuration > 0 ? m_nPrevAlpha + part * (255 - m_nPrevAlpha) : 255.0;
        ends = atEnd;
    } else {
        red = m_byRed;
        green = m_byGreen;
        blue = m_byBlue;
        if (m_bFlash) {
            alpha = 255.0 - (m_nDuration > 0 ? part : 1.0) * full;
            if (atEnd) {
                alpha = 255.0;
                if (advance) {
                    m_nCounter = 0;
                    ++m_nFlashesDone;
                    ends = m_nFlashesDone >= m_nRepeats;
                }
            }
        } else {
            alpha = 255.0 - (atEnd ? 1.0 : part) * full;
            // A tint with some strength stays active after its fade and holds its alpha; a fade to
            // strength 0 finishes.
            ends = atEnd && m_nStrength == 0;
        }
    }
    const int32_t a = static_cast<int32_t>(alpha);
    if (advance) {
        m_nAlpha = a;
        if (ends)
            m_bActive = 0;
        else if (!hold)
            ++m_nCounter;
    }
    return a;
}
