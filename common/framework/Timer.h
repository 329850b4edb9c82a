#pragma once
#include <cstdint>
#include <functional>

// Milliseconds of a steady clock as a wrapping 32-bit count; compare times by
// unsigned difference. Tests may replace the source.
uint32_t timeGetTime();
void SetTimeSource(std::function<uint32_t()> source); // empty: the steady clock again
void SleepMs(uint32_t ms);

// The waits of the frame pacers: one sleep until the clock reaches `due` (an absolute
// time, so that a late wake-up is not added to the next frame); nothing when it has.
// With the stepped clock installed (a test drive's) timeGetTime counts only what these
// waits and StepClockTo add, so a frame takes no real time yet the game sees the same
// timing.
void PaceUntil(uint32_t due);
// A pacer that answers "not yet" notes when the frame is due; the wait goes there in
// one sleep (1 ms when no time within the next second was noted).
void NoteFrameDue(uint32_t due);
void WaitForFrameDue();
void UseSteppedClock(bool on, uint32_t start = 0);
// Moves the stepped clock on to `time` when it is behind it.
void StepClockTo(uint32_t time);

// Frame timing: the frames-per-second counter and the frame pacer. Each program uses
// one instance (FrameTiming()) from one thread.
class cFrameTimer {
public:
    // count 1: count this frame; 0: only ask. Returns the frames of the last full second.
    uint32_t GetFps(int count);
    // True when a frame is due; the next one is due 1000 / fps ms (integer) after this
    // answer, which a false answer notes (NoteFrameDue). fps 0 is unpaced.
    bool CheckFrameTime(uint32_t fps);

private:
    bool m_bFpsStarted = false;
    uint32_t m_nSecondStart = 0;
    uint32_t m_nFramesThisSecond = 0;
    uint32_t m_nFps = 0;
    bool m_bPacerStarted = false;
    uint32_t m_nNextFrameDue = 0;
};

cFrameTimer& FrameTiming();
uint32_t GetFps(int count);
bool CheckFrameTime(uint32_t fps);

// The millisecond stopwatch.
uint32_t StartStopwatch();
uint32_t StopwatchElapsed();
