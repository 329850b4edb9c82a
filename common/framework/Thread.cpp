#include "framework/Thread.h"

#include "framework/Log.h"
#include "framework/Timer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

struct cThread::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<ThreadMessage> queue;
    int suspendCount = 0;
    bool terminate = false;
    std::atomic<bool> ended{false};
};

namespace {

std::atomic<uint32_t> g_nextThreadId{1};
// A test's refusal of thread starts: `allowed` more go through, then `refused` fail.
struct StartRefusal {
    std::mutex mutex;
    int allowed = 0;
    int refused = 0;
} g_startRefusal;
thread_local cThread::Shared* t_current = nullptr;

// Thrown at a pause point of a thread that Exit has given up on.
struct ThreadTerminated {};

void PauseLocked(cThread::Shared& s, std::unique_lock<std::mutex>& lock)
{
    s.wake.wait(lock, [&] { return s.suspendCount == 0 || s.terminate; });
    if (s.terminate)
        throw ThreadTerminated{};
}

} // namespace

bool ThreadStartAllowed()
{
    std::lock_guard lock(g_startRefusal.mutex);
    if (g_startRefusal.refused == 0)
        return true;
    if (g_startRefusal.allowed > 0) {
        --g_startRefusal.allowed;
        return true;
    }
    --g_startRefusal.refused;
    return false;
}

bool ThreadsCanStart(int count)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<std::thread> threads;
    bool all = true;
    for (int i = 0; i < count && all; ++i) {
        std::thread thread;
        all = TryStartThread(thread, [&] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
        });
        if (all)
            threads.push_back(std::move(thread));
    }
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    return all;
}

void RefuseThreadStarts(int count, int after)
{
    std::lock_guard lock(g_startRefusal.mutex);
    g_startRefusal.allowed = after;
    g_startRefusal.refused = count;
}

int cThread::Start(ThreadFunc function, void* argument)
{
    if (m_hThread.joinable() || !function)
        return 0;
    auto shared = std::make_shared<Shared>();
    const bool started = TryStartThread(m_hThread, [shared, function, argument] {
        t_current = shared.get();
        try {
            function(argument);
        } catch (const ThreadTerminated&) {
        }
        t_current = nullptr;
        shared->ended = true;
    });
    if (!started)
        return 0;
    m_pShared = shared;
    m_nThreadId = g_nextThreadId++;
    return 1;
}

int cThread::Suspend()
{
    if (!m_pShared)
        return 1;
    std::lock_guard<std::mutex> lock(m_pShared->mutex);
    ++m_pShared->suspendCount;
    return 1;
}

int cThread::Resume()
{
    if (!m_pShared)
        return 1;
    {
        std::lock_guard<std::mutex> lock(m_pShared->mutex);
        if (m_pShared->suspendCount > 0)
            --m_pShared->suspendCount;
    }
    m_pShared->wake.notify_all();
    return 1;
}

bool cThread::HasEnded() const
{
    return !m_pShared || m_pShared->ended;
}

int cThread::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (!m_pShared)
        return 0;
    {
        std::lock_guard<std::mutex> lock(m_pShared->mutex);
        m_pShared->queue.push_back(ThreadMessage{message, wParam, lParam});
    }
    m_pShared->wake.notify_all();
    return 1;
}

void cThread::Wait()
{
    if (!m_hThread.joinable())
        return;
    while (!m_pShared->ended)
        SleepMs(1);
    m_hThread.join();
    m_pShared.reset();
}

void cThread::Exit()
{
    if (!m_hThread.joinable())
        return;
    Resume();
    WriteECLog("Exit A");
    PostMessage(WM_QUIT);
    WriteECLog("Exit B");
    WriteECLog("Exit C");
    int counter = 0;
    while (!m_pShared->ended) {
        SleepMs(1);
        PostMessage(WM_QUIT);
        if (++counter == 200) {
            // Ends the thread at its next pause point, suspended or not.
            {
                std::lock_guard<std::mutex> lock(m_pShared->mutex);
                m_pShared->terminate = true;
            }
            m_pShared->wake.notify_all();
        }
    }
    WriteECLog("Exit D");
    m_hThread.join();
    m_pShared.reset();
    WriteECLog("Exit E");
}

bool cThread::PeekMessage(ThreadMessage& message)
{
    Shared* s = t_current;
    if (!s)
        return false;
    std::unique_lock<std::mutex> lock(s->mutex);
    PauseLocked(*s, lock);
    if (s->queue.empty())
        return false;
    message = s->queue.front();
    s->queue.pop_front();
    return true;
}

void cThread::PausePoint()
{
    Shared* s = t_current;
    if (!s)
        return;
    std::unique_lock<std::mutex> lock(s->mutex);
    PauseLocked(*s, lock);
}
