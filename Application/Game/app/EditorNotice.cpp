/*
 * Packs a notice into one datagram and sends it to the socket named in the environment, opening
 * and closing a socket per call. Every failure comes back as false, so the game goes on without an
 * editor.
 */
#include "app/EditorNotice.h"

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

std::string EditorSocketPath()
{
    const char* path = std::getenv(kEditorSocketVariable);
    return path ? std::string(path) : std::string();
}

bool SendEditorNotice(int32_t kind, int32_t value)
{
    const std::string path = EditorSocketPath();
    sockaddr_un address{};
    // The path must leave room for the closing zero, which the zeroed address supplies.
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    uint8_t bytes[kEditorNoticeBytes];
    const int32_t values[3] = {kind, value, static_cast<int32_t>(::getpid())};
    // Shifting fixes the byte order: 1 becomes 1, 0, 0, 0.
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(values[i]) >> (8 * b));
    // A full queue fails at once instead of stalling the game.
    ssize_t sent = ::sendto(fd, bytes, sizeof bytes, MSG_DONTWAIT | MSG_NOSIGNAL,
                            reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
    return sent == static_cast<ssize_t>(sizeof bytes);
}
