/*
 * Supplies a 32-bit millisecond clock and the frame pacing, frame counting and stopwatch built on
 * it. Time comes from the steady clock unless a source is installed; the stepped clock is such a
 * source, and waiting on it advances the time instead of sleeping. CheckFrameTime notes when the
 * next frame is due, and WaitForFrameDue waits for that note.
 */
#include "framework/Timer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <time.h>

namespace {

std::mutex g_sourceMutex;
std::function<uint32_t()> g_source;
uint32_t g_stopwatchStart = 0;
std::atomic<bool> g_stepped{false};
std::atomic<uint32_t> g_steppedNow{0};
std::atomic<uint32_t> g_frameDue{0};

uint32_t SteadyMs()
{
    using namespace std::chrono;
    // The cut to 32 bits wraps about every 49.7 days, so times are compared by difference.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// a is before b on the wrapping clock
bool Before(uint32_t a, uint32_t b)
{
    // Holds for times less than 2^31 ms apart: 0xFFFFFFF0 is before 0x10, as the difference is
    // -32.
    return static_cast<int32_t>(a - b) < 0;
}

} // namespace

uint32_t timeGetTime()
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    // The source runs under the lock, so it must not call timeGetTime or SetTimeSource itself.
    return g_source ? g_source() : SteadyMs();
}

void SetTimeSource(std::function<uint32_t()> source)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_source = std::move(source);
}

void SleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void PaceUntil(uint32_t due)
{
    if (g_stepped.load()) {
        StepClockTo(due);
        return;
    }
    const int32_t ahead = static_cast<int32_t>(due - timeGetTime());
    if (ahead <= 0)
        return;
    // The start of that millisecond on the monotonic clock the steady clock reads.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The deadline is absolute, so a wait resumed after a signal does not grow longer. At 10.2507
    // s with 16 ms ahead it is 10.266 s.
    const int64_t deadlineMs = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + ahead;
    const timespec deadline{static_cast<time_t>(deadlineMs / 1000), static_cast<long>(deadlineMs % 1000) * 1000000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

void NoteFrameDue(uint32_t due)
{
    g_frameDue.store(due);
}

void WaitForFrameDue()
{
    // No frame is due more than a second ahead: a time beyond that is a stale note.
    constexpr uint32_t kLongestFrameMs = 1000;
    const uint32_t now = timeGetTime();
    const uint32_t due = g_frameDue.load();
    // Without a usable note this waits one millisecond, so a polling loop neither spins nor
    // stalls.
    PaceUntil(Before(now, due) && due - now <= kLongestFrameMs ? due : now + 1);
}

void UseSteppedClock(bool on, uint32_t start)
{
    // The start time is stored before the switch, so no reader of the stepped clock meets an old
    // value.
    g_steppedNow.store(start);
    g_stepped.store(on);
    if (on)
        SetTimeSource([] { return g_steppedNow.load(); });
    else
        SetTimeSource(nullptr);
}

void StepClockTo(uint32_t time)
{
    uint32_t now = g_steppedNow.load();
    // A failed exchange reloads `now`; the loop ends once another thread has stepped as far, and
    // the clock never runs backwards.
    while (Before(now, time) && !g_steppedNow.compare_exchange_weak(now, time)) {
    }
}

uint32_t cFrameTimer::GetFps(int count)
{
    if (!m_bFpsStarted) {
        m_bFpsStarted = true;
        m_nSecondStart = timeGetTime();
    }
    // A count of 0 reads the last finished figure without counting a frame.
    if (count == 0)
        return m_nFps;
    uint32_t now = timeGetTime();
    if (now - m_nSecondStart < 1000) {
        ++m_nFramesThisSecond;
        return m_nFps;
    }
    // The frame that closes a second is counted in neither second.
    m_nFps = m_nFramesThisSecond;
    m_nSecondStart = now;
    m_nFramesThisSecond = 0;
    return m_nFps;
}

bool cFrameTimer::CheckFrameTime(uint32_t fps)
{
    if (!m_bPacerStarted) {
        m_bPacerStarted = true;
        m_nNextFrameDue = timeGetTime();
    }
    uint32_t now = timeGetTime();
    if (fps == 0)
        return true;
    if (Before(now, m_nNextFrameDue)) {
        NoteFrameDue(m_nNextFrameDue);
        return false;
    }
    // Counted from now, not from the missed due time, so a late frame causes no burst of catching
    // up. At 60 fps the step is 16 ms.
    m_nNextFrameDue = now + 1000 / fps;
    return true;
}

cFrameTimer& FrameTiming()
{
    static cFrameTimer timer;
    return timer;
}

uint32_t GetFps(int count)
{
    return FrameTiming().GetFps(count);
}

bool CheckFrameTime(uint32_t fps)
{
    return FrameTiming().CheckFrameTime(fps);
}

uint32_t StartStopwatch()
{
    g_stopwatchStart = timeGetTime();
    return g_stopwatchStart;
}

uint32_t StopwatchElapsed()
{
    // Unsigned subtraction stays right across one wrap of the clock.
    return timeGetTime() - g_stopwatchStart;
}
