/*
 * Paces Direct3D frames against timeGetTime and keeps averages that can be drawn on screen. The
 * pacer compares the frames counted in the current window with the time since it began: an early
 * frame is refused and its due time noted, a due one is counted. The free function of the same
 * name runs one shared pacer on the installed drawing layer. The stopwatch value and the cycle
 * counter are shared by all callers too.
 */
#include "sound/FrameTiming.h"

#include "framework/Path.h"
#include "framework/Timer.h"
#include "sound/DrawingLayerInfo.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

uint32_t g_stopwatchValue = 0;
uint32_t g_cycleCounter = 0;

} // namespace

uint32_t GetStopwatch(int recompute)
{
    if (recompute)
        g_stopwatchValue = StopwatchElapsed();
    return g_stopwatchValue;
}

int CountCycle(int mode, uint32_t n)
{
    if (mode == 0) {
        g_cycleCounter = 0;
        return 0;
    }
    if (mode == 2)
        return g_cycleCounter == 0 ? 1 : 0;
    // With n = 3 the counting calls answer 0, 0, 1 and start over; n of 0 or 1 answers 1 at each
    // call.
    if (++g_cycleCounter >= n) {
        g_cycleCounter = 0;
        return 1;
    }
    return 0;
}

void cFramePacer::Ring::Add(uint32_t value)
{
    samples[index] = value;
    if (++index < kRingSize)
        return;
    index = 0;
    uint32_t sum = 0;
    for (uint32_t sample : samples)
        sum += sample;
    // The shift divides by 16, so it must follow kRingSize. Until the ring first fills, the
    // average stays 0.
    average = sum >> 4;
}

bool cFramePacer::CheckFrameTimeAvg(uint32_t rate, int display, DDSURFACEDATA* sheet, IDrawingLayerInfo* layer)
{
    if (!layer || !layer->HasDirect3DDevice() || rate == 0)
        return true;
    const uint32_t now = timeGetTime();
    if (!m_bStarted) {
        m_bStarted = true;
        dwTime_OneSec = now;
    }
    const bool showing = display && sheet;
    // One sample per drawn text: refused calls in between, while the caller waits, add nothing.
    if (showing && m_bDisplayDrawn) {
        m_bDisplayDrawn = false;
        m_FrameTime.Add(GetStopwatch(0));
        m_Fps.Add(GetFps(0));
    }
    // Compared as the time since the window began, so the clock may wrap.
    const double due = static_cast<double>(nFrameCt_OneSec) * 1000.0 / rate;
    // At rate 60 with 31 frames counted, due is 516.67 ms: a call at 516 is refused and notes 517.
    if (due > static_cast<double>(now - dwTime_OneSec)) {
        NoteFrameDue(dwTime_OneSec + static_cast<uint32_t>(std::ceil(due)));
        return false;
    }
    if (++nFrameCt_OneSec >= rate) {
        nFrameCt_OneSec = 0;
        dwTime_OneSec = now;
    }
    if (showing) {
        char text[128];
        std::snprintf(text, sizeof text, "FPS-Ave %" PRIu32 "(%" PRIu32 ")\ndwTime_OneSec %" PRIu32
                      "\nnFrameCt_OneSec %" PRIu32, m_Fps.average, m_FrameTime.average, dwTime_OneSec,
                      nFrameCt_OneSec);
        layer->DrawSheetText(sheet, 0, 16, text);
        m_bDisplayDrawn = true;
    }
    return true;
}

cFramePacer& FramePacer()
{
    static cFramePacer pacer;
    return pacer;
}

bool CheckFrameTimeAvg(uint32_t rate, int display, DDSURFACEDATA* sheet)
{
    return FramePacer().CheckFrameTimeAvg(rate, display, sheet, DrawingLayerInfo());
}

int AddNumberSuffix(std::string& destination, const std::string& path, int d1, int d2)
{
    destination = path;
    std::string extension;
    if (!GetExtension(extension, path))
        return 0;
    const size_t dot = destination.rfind('.');
    // Cuts at the last dot, so "a.wav" with 1 and 2 becomes "a_12.wav"; d1 and d2 must be 0 to 9.
    destination.resize(dot);
    destination += '_';
    destination += static_cast<char>('0' + d1);
    destination += static_cast<char>('0' + d2);
    destination += '.';
    destination += extension;
    return 1;
}
