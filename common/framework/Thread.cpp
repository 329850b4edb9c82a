#include "framework/Thread.h"

#include "framework/Log.h"
#include "framework/Timer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

struct cThread::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<ThreadMessage> queue;
    int suspendCount = 0;
    bool terminate = false;
    std::atomic<bool> ended{false};  // set under the mutex, told by `wake`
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

namespace {

// The start of a small file; empty when it cannot be read.
std::string FileStart(const char* file)
{
    char text[4096];
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    return got > 0 ? std::string(text, static_cast<size_t>(got)) : std::string();
}

// The first number in the file; -1 when it has none ("max", or no such file).
long long NumberIn(const std::string& file)
{
    const std::string text = FileStart(file.c_str());
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return end != text.c_str() ? value : -1;
}

bool Exists(const std::string& file) { return ::access(file.c_str(), F_OK) == 0; }

// True when the pids limits of the control group `group` (a path in the hierarchy mounted
// at `mount`) and of its parents leave room for `count` more threads; false where the
// hierarchy is not there to read.
bool RoomInGroups(const std::string& mount, std::string group, int count)
{
    if (!Exists(mount + "/cgroup.procs"))
        return false;
    for (;;) {
        const std::string dir = mount + (group == "/" ? std::string() : group);
        const long long most = NumberIn(dir + "/pids.max");
        if (most >= 0 && NumberIn(dir + "/pids.current") + count > most)
            return false;
        if (group == "/")
            return true;
        const size_t slash = group.rfind('/');
        group = slash == 0 || slash == std::string::npos ? "/" : group.substr(0, slash);
    }
}

// True when no limit of processes can refuse `count` more threads now: fewer threads in
// the whole system than the user's limit allows, room under every pids limit of the
// process's control groups, and under the system's own. False where that cannot be told.
bool NoProcessLimitNear(int count)
{
    {
        std::lock_guard lock(g_startRefusal.mutex);
        if (g_startRefusal.refused != 0)
            return false;
    }
    // The fourth field of loadavg: running/all the system's threads.
    const std::string load = FileStart("/proc/loadavg");
    const size_t slash = load.find('/');
    const long long all = slash == std::string::npos ? -1 : std::strtoll(load.c_str() + slash + 1, nullptr, 10);
    const long long threads = NumberIn("/proc/sys/kernel/threads-max"), ids = NumberIn("/proc/sys/kernel/pid_max");
    rlimit limit{};
    if (all < 0 || threads <= 0 || ids <= 0 || all + count >= threads || all + count >= ids ||
        ::getrlimit(RLIMIT_NPROC, &limit) != 0 ||
        (limit.rlim_cur != RLIM_INFINITY && static_cast<unsigned long long>(all + count) >= limit.rlim_cur))
        return false;
    const std::string groups = FileStart("/proc/self/cgroup");
    bool unified = false;
    for (size_t at = 0, end; at < groups.size(); at = end + 1) {
        end = groups.find('\n', at);
        if (end == std::string::npos)
            end = groups.size();
        const std::string line = groups.substr(at, end - at);
        // "0::/path" in the unified hierarchy; "N:pids:/path" (among others) in the older one.
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1), group = line.substr(second + 1);
        if (controllers.empty() && line.rfind("0:", 0) == 0) {
            unified = true;
            const std::string mount = Exists("/sys/fs/cgroup/cgroup.controllers") ? "/sys/fs/cgroup"
                                                                                   : "/sys/fs/cgroup/unified";
            if (!RoomInGroups(mount, group, count))
                return false;
        } else if (("," + controllers + ",").find(",pids,") != std::string::npos) {
            if (!RoomInGroups("/sys/fs/cgroup/pids", group, count))
                return false;
        }
    }
    return unified;
}

} // namespace

bool ThreadsCanStart(int count)
{
    // Made only where a limit may refuse them: making them costs the start its time.
    if (NoProcessLimitNear(count))
        return true;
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
        {
            std::lock_guard lock(shared->mutex);
            shared->ended = true;
        }
        shared->wake.notify_all();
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

void cThread::AwaitEnd() const
{
    if (!m_pShared)
        return;
    std::unique_lock lock(m_pShared->mutex);
    m_pShared->wake.wait(lock, [&] { return m_pShared->ended.load(); });
}

bool cThread::AwaitEndFor(uint32_t ms) const
{
    if (!m_pShared)
        return true;
    std::unique_lock lock(m_pShared->mutex);
    return m_pShared->wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_pShared->ended.load(); });
}

void cThread::Wait()
{
    if (!m_hThread.joinable())
        return;
    AwaitEnd();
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
