#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>

// The one-running-copy lock of a program: an exclusive flock on a lock file in
// $XDG_RUNTIME_DIR (else /tmp) that holds the owner's process id.
class cSingleInstance {
public:
    explicit cSingleInstance(std::string name);
    ~cSingleInstance() { Release(); }
    cSingleInstance(const cSingleInstance&) = delete;
    cSingleInstance& operator=(const cSingleInstance&) = delete;

    // Opens the lock file and tries to take the lock; true when this process holds it,
    // false when another one holds it (or the file cannot be opened).
    bool Acquire();
    // The id that the holder wrote into the file; 0 when none can be read.
    pid_t HolderPid() const;
    // Waits up to `ms` milliseconds for the holder to let go, then takes the lock.
    bool AcquireWithin(uint32_t ms);
    void Release();
    bool Held() const { return m_bHeld; }
    const std::string& Path() const { return m_strPath; }

private:
    std::string m_strPath;
    int m_nFd = -1;
    bool m_bHeld = false;
};

// The lock file of a lock name (UTF-8 or Shift-JIS bytes; written as hex so any name
// makes a plain file name).
std::string SingleInstancePath(const std::string& name);
