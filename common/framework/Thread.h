#pragma once
#include "framework/WinMessages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

struct ThreadMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// A worker thread with its own message queue. Suspension and termination are
// cooperative: a worker stops at its pause points (PeekMessage, PausePoint), which
// block while it is suspended and, once Exit has given up waiting, end the thread by
// unwinding it. A thread is never killed from outside.
class cThread {
public:
    using ThreadFunc = unsigned (*)(void*);

    cThread() = default;
    cThread(const cThread&) = delete;
    cThread& operator=(const cThread&) = delete;
    ~cThread() { Exit(); }

    int Start(ThreadFunc function, void* argument);
    int Suspend();
    int Resume();
    // Blocks until the thread's function has returned, without joining it.
    void AwaitEnd() const;
    // As AwaitEnd for at most `ms` milliseconds: true once the function has returned.
    bool AwaitEndFor(uint32_t ms) const;
    void Wait();
    void Exit();

    bool HasThread() const { return m_hThread.joinable(); }
    bool HasEnded() const;
    uint32_t ThreadId() const { return m_nThreadId; }
    int PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

    // On a worker thread: takes its next message (false when none); a pause point.
    static bool PeekMessage(ThreadMessage& message);
    // On a worker thread: blocks while the thread is suspended.
    static void PausePoint();

    struct Shared;

private:
    uint32_t m_nThreadId = 0;
    std::thread m_hThread;
    std::shared_ptr<Shared> m_pShared;
};

// False when the system refuses a new thread (a process limit), or a test asked for that.
bool ThreadStartAllowed();
// Tests: after `after` more thread starts, the next `count` fail as under a process limit
// (0: none fail).
void RefuseThreadStarts(int count, int after = 0);

// True when `count` more threads can run at once now (made, and ended again, where a
// limit of processes is near): a toolkit that makes threads of its own waits for ever for
// one the system refused it.
bool ThreadsCanStart(int count);
// The threads the window toolkit makes of its own as it starts and shows its first window.
constexpr int kToolkitThreads = 4;

// Starts `work` on a thread of its own in `thread` (std::thread or std::jthread); false,
// `thread` left empty, when no thread can be made.
template <class ThreadType, class Work>
bool TryStartThread(ThreadType& thread, Work&& work)
{
    if (!ThreadStartAllowed())
        return false;
    try {
        thread = ThreadType(std::forward<Work>(work));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Starts `work` on a thread of its own, or does it here when no thread can be made.
template <class ThreadType, class Work>
void StartThreadOrRunHere(ThreadType& thread, Work work)
{
    if (!TryStartThread(thread, work))
        work();
}
