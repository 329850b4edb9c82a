/*
 * Stands in for a display by keeping the last frame in memory and answering mode questions from
 * values set beforehand. Frames are accepted only while it is open and not lost, and the stored
 * copy is packed without the caller's row padding.
 */
#include "headless/display/HeadlessDisplay.h"

#include <algorithm>

bool cHeadlessDisplay::Open(int32_t width, int32_t height, bool fullScreen)
{
    if (width <= 0 || height <= 0)
        return false;
    m_nWidth = width;
    m_nHeight = height;
    m_bFullScreen = fullScreen;
    m_bOpen = true;
    return true;
}

bool cHeadlessDisplay::Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    if (m_bLost || !m_bOpen || !pixels || width <= 0 || height <= 0 || pitch < width)
        return false;
    m_vFrame.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The pitch counts pixels, not bytes, and may exceed the width. The top byte is cleared so
    // that stored pixels compare as plain RGB.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            m_vFrame[static_cast<size_t>(y) * width + x] = pixels[static_cast<size_t>(y) * pitch + x] & 0xFFFFFFu;
    m_nFrameWidth = width;
    m_nFrameHeight = height;
    ++m_nPresents;
    return true;
}

bool cHeadlessDisplay::PresentUnchanged(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    if (m_bLost || !m_bOpen || !pixels || width <= 0 || height <= 0 || pitch < width)
        return false;
    // With another frame size the stored picture cannot stand for this one, so it is copied as
    // new. Present then does the counting, and the unchanged count stays as it was.
    if (width != m_nFrameWidth || height != m_nFrameHeight)
        return Present(pixels, width, height, pitch);
    ++m_nPresents;
    ++m_nUnchangedPresents;
    return true;
}

void cHeadlessDisplay::GetClientRect(int32_t rect[4]) const
{
    rect[0] = m_bFullScreen ? 0 : m_nLeft;
    rect[1] = m_bFullScreen ? 0 : m_nTop;
    // Right and bottom are exclusive: a 640 by 480 window at 10, 20 gives 10, 20, 650, 500.
    rect[2] = rect[0] + m_nWidth;
    rect[3] = rect[1] + m_nHeight;
}

bool cHeadlessDisplay::TestMode(int32_t width, int32_t height, int32_t bits, int32_t refreshRate) const
{
    if (width < 0 || height < 0)
        return false;
    if (std::find(m_vRefusedBits.begin(), m_vRefusedBits.end(), bits) != m_vRefusedBits.end())
        return false;
    // A rate of 0 names no particular rate and skips the list of refused ones.
    return refreshRate == 0 ||
           std::find(m_vRefusedRates.begin(), m_vRefusedRates.end(), refreshRate) == m_vRefusedRates.end();
}

bool cHeadlessDisplay::ChangeRefreshRate(int32_t refreshRate, bool testOnly)
{
    if (std::find(m_vRefusedRates.begin(), m_vRefusedRates.end(), refreshRate) != m_vRefusedRates.end())
        return false;
    // A test succeeds even when SetRefreshChangeFails is on, so a caller can meet a rate that
    // tests well and then fails to apply.
    if (testOnly)
        return true;
    if (m_bRefreshChangeFails)
        return false;
    m_nRefreshRate = refreshRate;
    return true;
}

uint32_t cHeadlessDisplay::FramePixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_nFrameWidth || y >= m_nFrameHeight)
        return 0;
    return m_vFrame[static_cast<size_t>(y) * m_nFrameWidth + x];
}
