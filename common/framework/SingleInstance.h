#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>

// The one-running-copy lock of a program: an exclusive flock on a lock file that holds
// the owner's process id, in a folder only the user can write: $XDG_RUNTIME_DIR when it
// is such a folder, else the user's own pellicor-<uid> folder in $TMPDIR (or /tmp).
class cSingleInstance {
public:
    enum class Result {
        Held,     // this process holds the lock
        Taken,    // a running copy holds it
        Unusable  // the lock cannot be made (Error says why)
    };

    explicit cSingleInstance(std::string name);
    ~cSingleInstance() { Release(); }
    cSingleInstance(const cSingleInstance&) = delete;
    cSingleInstance& operator=(const cSingleInstance&) = delete;

    // Opens the lock file and tries to take the lock.
    Result Acquire();
    // The id that the holder wrote into the file; 0 when none can be read.
    pid_t HolderPid() const;
    // Waits up to `ms` milliseconds for the holder to let go, then takes the lock.
    bool AcquireWithin(uint32_t ms);
    void Release();
    bool Held() const { return m_bHeld; }
    const std::string& Path() const { return m_strPath; }
    // Why the last Acquire found the lock unusable (the path and the system's reason).
    const std::string& Error() const { return m_strError; }

private:
    Result Fail(const std::string& what, const char* reason);

    std::string m_strPath;
    std::string m_strError;
    int m_nFd = -1;
    bool m_bHeld = false;
};

// The lock file of a lock name (UTF-8 or Shift-JIS bytes; written as hex so any name
// makes a plain file name).
std::string SingleInstancePath(const std::string& name);

// The log's line for a start without the lock: that a second copy is not kept out, and why.
std::string UnguardedStartNote(const cSingleInstance& instance);
