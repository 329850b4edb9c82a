#include "framework/SingleInstance.h"

#include "framework/Timer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::string SingleInstancePath(const std::string& name)
{
    // The runtime folder is the user's own; the shared /tmp gets the user's id in the name,
    // so that another user's copy is not taken for this user's.
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    const bool own = folder && *folder;
    std::string path = own ? folder : "/tmp";
    path += "/pellicor-";
    if (!own)
        path += std::to_string(::getuid()) + "-";
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : name) {
        path += hex[c >> 4];
        path += hex[c & 15];
    }
    path += ".lock";
    return path;
}

cSingleInstance::cSingleInstance(std::string name) : m_strPath(SingleInstancePath(name)) {}

bool cSingleInstance::Acquire()
{
    if (m_bHeld)
        return true;
    if (m_nFd < 0)
        m_nFd = ::open(m_strPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_nFd < 0)
        return false;
    if (::flock(m_nFd, LOCK_EX | LOCK_NB) != 0)
        return false;
    m_bHeld = true;
    char text[32];
    int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(::getpid()));
    if (::ftruncate(m_nFd, 0) == 0 && ::pwrite(m_nFd, text, static_cast<size_t>(length), 0) != length)
        ::ftruncate(m_nFd, 0);
    return true;
}

pid_t cSingleInstance::HolderPid() const
{
    if (m_nFd < 0)
        return 0;
    char text[32] = {};
    ssize_t got = ::pread(m_nFd, text, sizeof text - 1, 0);
    if (got <= 0)
        return 0;
    long pid = std::strtol(text, nullptr, 10);
    return pid > 1 && pid != ::getpid() ? static_cast<pid_t>(pid) : 0;
}

bool cSingleInstance::AcquireWithin(uint32_t ms)
{
    // Real time: another process ends on the wall clock, whatever clock the game runs on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!Acquire()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        SleepMs(1);
    }
    return true;
}

void cSingleInstance::Release()
{
    if (m_nFd >= 0) {
        if (m_bHeld)
            ::ftruncate(m_nFd, 0);
        ::close(m_nFd);  // closing lets go of the lock
    }
    m_nFd = -1;
    m_bHeld = false;
}
