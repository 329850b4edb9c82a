#include "framework/SingleInstance.h"

#include "framework/Timer.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Null for a folder that no one but this user can put a file or a link into, else why not.
const char* CheckOwnFolder(const std::string& folder)
{
    struct stat s;
    if (::lstat(folder.c_str(), &s) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(s.st_mode))
        return "not a folder";
    if (s.st_uid != ::geteuid())
        return "not this user's own folder";
    if ((s.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others may write in it";
    return nullptr;
}

// $XDG_RUNTIME_DIR when it is such a folder, else the user's own folder in the shared one.
std::string LockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && !CheckOwnFolder(runtime))
        return runtime;
    const char* shared = std::getenv("TMPDIR");
    std::string folder = shared && *shared == '/' ? shared : "/tmp";
    return folder + "/pellicor-" + std::to_string(::geteuid());
}

}  // namespace

std::string SingleInstancePath(const std::string& name)
{
    std::string path = LockFolder() + "/pellicor-";
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : name) {
        path += hex[c >> 4];
        path += hex[c & 15];
    }
    path += ".lock";
    return path;
}

cSingleInstance::cSingleInstance(std::string name) : m_strPath(SingleInstancePath(name)) {}

cSingleInstance::Result cSingleInstance::Fail(const std::string& what, const char* reason)
{
    m_strError = what + ": " + reason;
    return Result::Unusable;
}

cSingleInstance::Result cSingleInstance::Acquire()
{
    if (m_bHeld)
        return Result::Held;
    if (m_nFd < 0) {
        const std::string folder = m_strPath.substr(0, m_strPath.rfind('/'));
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return Fail(folder, std::strerror(errno));
        if (const char* reason = CheckOwnFolder(folder))
            return Fail(folder, reason);
        const int fd = ::open(m_strPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd < 0)
            return Fail(m_strPath, std::strerror(errno));
        // Nothing is written to a file before it is known to be this user's own plain file,
        // with no other name that a write would change.
        struct stat s;
        const bool own = ::fstat(fd, &s) == 0 && S_ISREG(s.st_mode) && s.st_uid == ::geteuid();
        if (!own || s.st_nlink > 1) {
            ::close(fd);
            return Fail(m_strPath, own ? "it has another hard link" : "not a plain file of this user's own");
        }
        m_nFd = fd;
    }
    if (::flock(m_nFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return Result::Taken;
        return Fail(m_strPath, std::strerror(errno));
    }
    m_bHeld = true;
    m_strError.clear();
    char text[32];
    int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(::getpid()));
    if (::ftruncate(m_nFd, 0) == 0 && ::pwrite(m_nFd, text, static_cast<size_t>(length), 0) != length)
        ::ftruncate(m_nFd, 0);
    return Result::Held;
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
    while (Acquire() != Result::Held) {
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

std::string UnguardedStartNote(const cSingleInstance& instance)
{
    return "one-copy lock: " + instance.Error() + "; running without the one-copy guard";
}
