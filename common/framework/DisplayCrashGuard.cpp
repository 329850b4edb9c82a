/*
 * Ends the program as a failure when SIGSEGV or SIGBUS arrives while the local X server named by
 * DISPLAY is gone. The constructor works out the server's socket addresses in advance and leaves
 * them, with the cause, in file-wide variables, since a signal handler is given no object to read
 * them from. The handler tests the existing connections first and a new one second; if neither
 * shows a lost server, it reinstates the earlier action and returns.
 */
#include "framework/DisplayCrashGuard.h"

#include "framework/ProgramEnd.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char* s_Cause = nullptr;
// One byte shorter than sun_path, so a path that fits here also fits behind the leading zero byte
// of the abstract name.
char s_Path[sizeof(sockaddr_un::sun_path) - 1]{};
sockaddr_un s_Addresses[2]{};
socklen_t s_Lengths[2]{};
struct sigaction s_PreviousSegv{};
struct sigaction s_PreviousBus{};

bool ServerAnswers()
{
    for (int i = 0; i < 2; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Without a socket nothing is learnt about the server, so it counts as answering and this
        // test does not blame the display.
        if (fd < 0)
            return true;
        const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&s_Addresses[i]), s_Lengths[i]) == 0;
        close(fd);
        if (answers)
            return true;
    }
    return false;
}

// A socket of this process connected to the server, which the server has closed.
bool ConnectionHungUp()
{
    const size_t pathLength = std::strlen(s_Path);
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_un peer{};
        socklen_t length = sizeof peer;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sun_family != AF_UNIX ||
            length <= offsetof(sockaddr_un, sun_path))
            continue;
        // An abstract name (a leading zero byte) or a file's path.
        const size_t named = length - offsetof(sockaddr_un, sun_path);
        const char* name = peer.sun_path[0] == '\0' ? peer.sun_path + 1 : peer.sun_path;
        // An abstract name has no terminator, so its length comes from getpeername alone; a file's
        // path may be followed by zero bytes, which strnlen leaves out.
        const size_t nameLength = peer.sun_path[0] == '\0' ? named - 1 : strnlen(peer.sun_path, named);
        if (nameLength != pathLength || std::memcmp(name, s_Path, pathLength) != 0)
            continue;
        pollfd state{fd, POLLRDHUP, 0};
        if (poll(&state, 1, 0) == 1 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0)
            return true;
    }
    return false;
}

void OnCrash(int signal, siginfo_t*, void*)
{
    if (ConnectionHungUp() || !ServerAnswers())
        EndNowAsFailure(s_Cause);
    sigaction(signal, signal == SIGSEGV ? &s_PreviousSegv : &s_PreviousBus, nullptr);
}

}  // namespace

DisplayCrashGuard::DisplayCrashGuard(const char* cause)
{
    const char* display = std::getenv("DISPLAY");
    if (!display)
        return;
    if (std::strncmp(display, "unix:", 5) == 0)
        display += 4;
    if (display[0] != ':' || display[1] < '0' || display[1] > '9')
        return;  // a server elsewhere: not told from here
    std::string path = "/tmp/.X11-unix/X";
    // Stops before a screen number: ":12.0" gives /tmp/.X11-unix/X12.
    for (const char* digit = display + 1; *digit >= '0' && *digit <= '9'; ++digit)
        path += *digit;
    if (path.size() >= sizeof s_Path)
        return;
    // The handler reads these variables, so they must be complete before sigaction installs it.
    s_Cause = cause;
    path.copy(s_Path, path.size());
    s_Path[path.size()] = '\0';
    // The server's abstract socket, then its file.
    for (int i = 0; i < 2; ++i) {
        sockaddr_un& address = s_Addresses[i];
        address = {};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path + (i == 0 ? 1 : 0), sizeof address.sun_path - 2);
        // For display :0 the path has 17 bytes, so the lengths after the offset are 18 for the
        // abstract address and 17 for the file's.
        s_Lengths[i] = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (i == 0 ? 1 : 0));
    }
    struct sigaction action{};
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    m_bArmed = sigaction(SIGSEGV, &action, &s_PreviousSegv) == 0 && sigaction(SIGBUS, &action, &s_PreviousBus) == 0;
}

DisplayCrashGuard::~DisplayCrashGuard()
{
    if (!m_bArmed)
        return;
    sigaction(SIGSEGV, &s_PreviousSegv, nullptr);
    sigaction(SIGBUS, &s_PreviousBus, nullptr);
}
