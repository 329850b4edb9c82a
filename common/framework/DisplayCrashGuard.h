#pragma once
#include <csignal>

// The X libraries read replies that a broken display connection never gives, and crash:
// while a guard lives, a crash with a connection to the X server of DISPLAY hung up, or
// with that server no longer taking connections, ends the program as a failure with
// `cause` (the display's loss). (A server that is ending may still take connections a
// while, and another may take its number.) Any other crash goes to the handler before
// the guard's (the faulting instruction runs again). One guard at a time.
class DisplayCrashGuard {
public:
    explicit DisplayCrashGuard(const char* cause);
    ~DisplayCrashGuard();
    DisplayCrashGuard(const DisplayCrashGuard&) = delete;
    DisplayCrashGuard& operator=(const DisplayCrashGuard&) = delete;

private:
    bool m_bArmed = false;
};
