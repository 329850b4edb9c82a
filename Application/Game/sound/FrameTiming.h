#pragma once
#include <cstdint>
#include <string>

// Timing services of the game program on timeGetTime: the stopwatch of a frame's
// work, the one-second cycle counter, the Direct3D frame pacing with its averages,
// and the numbered file names. The framework holds GetFps, CheckFrameTime,
// StartStopwatch and cThread::Wait.

struct DDSURFACEDATA;
class IDrawingLayerInfo;

// With recompute set the stopwatch value becomes the time since StartStopwatch;
// returns the stopwatch value.
uint32_t GetStopwatch(int recompute);

// mode 0: resets the counter (0); mode 2: 1 while the counter is 0; any other mode
// counts a call and answers 1 on every n-th call.
int CountCycle(int mode, uint32_t n);

// The Direct3D frame pacing: a one-second window of `rate` frames, each due at
// dwTime_OneSec + nFrameCt_OneSec x 1000 / rate, with 16-sample averages of the frame
// rate and of the frame's work time.
class cFramePacer {
public:
    static constexpr int kRingSize = 16;

    // True when the next frame may be presented. `layer` is the drawing layer (no
    // Direct3D device: always true); with `display` and `sheet` the averages are
    // sampled and drawn on the back buffer.
    bool CheckFrameTimeAvg(uint32_t rate, int display, DDSURFACEDATA* sheet, IDrawingLayerInfo* layer);

    uint32_t TimeOneSec() const { return dwTime_OneSec; }
    uint32_t FrameCountOneSec() const { return nFrameCt_OneSec; }
    uint32_t FrameTimeAverage() const { return m_FrameTime.average; }
    uint32_t FpsAverage() const { return m_Fps.average; }

private:
    struct Ring {
        uint32_t samples[kRingSize] = {};
        int index = 0;
        uint32_t average = 0;
        void Add(uint32_t value);
    };

    bool m_bStarted = false;
    uint32_t dwTime_OneSec = 0;
    uint32_t nFrameCt_OneSec = 0;
    Ring m_FrameTime;
    Ring m_Fps;
    bool m_bDisplayDrawn = true;
};

cFramePacer& FramePacer();

// The program's pacer with the installed drawing layer.
bool CheckFrameTimeAvg(uint32_t rate, int display, DDSURFACEDATA* sheet);

// destination = path with "_", the digits d1 and d2 put before its extension; 0 (and
// destination the unchanged path) when the path has no extension.
int AddNumberSuffix(std::string& destination, const std::string& path, int d1, int d2);
