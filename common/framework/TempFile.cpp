#include "framework/TempFile.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "~pellicor-";
constexpr size_t kRandomChars = 6;

std::vector<char> Pattern(const std::string& linuxFolder)
{
    std::string pattern = (linuxFolder.empty() ? std::string(".") : linuxFolder) + "/" + std::string(kPrefix) +
                          std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    return buffer;
}

// The PID in a temporary's name, or 0 when the name is not one of ours.
pid_t OwnerOf(std::string_view name)
{
    if (name.substr(0, kPrefix.size()) != kPrefix)
        return 0;
    name.remove_prefix(kPrefix.size());
    const size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || name.size() - dash - 1 != kRandomChars)
        return 0;
    pid_t pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 100000000)
            return 0;
        pid = pid * 10 + (c - '0');
    }
    for (char c : name.substr(dash + 1))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return 0;
    return pid;
}

bool Runs(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

int CreateTemporaryFile(const std::string& linuxFolder, std::string& path)
{
    std::vector<char> pattern = Pattern(linuxFolder);
    int fd = ::mkstemp(pattern.data());
    path = fd >= 0 ? pattern.data() : "";
    if (fd >= 0) {
        // mkstemp makes the file private; a saved file gets the usual permissions.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return fd;
}

std::string CreateTemporaryFolder(const std::string& linuxFolder)
{
    std::vector<char> pattern = Pattern(linuxFolder);
    return ::mkdtemp(pattern.data()) ? std::string(pattern.data()) : std::string();
}

std::string FolderOf(const std::string& linuxPath)
{
    const size_t slash = linuxPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : linuxPath.substr(0, slash);
}

int RemoveLeftoverTemporaries(const std::string& linuxFolder)
{
    std::vector<std::string> leftovers;
    if (DIR* dir = ::opendir(linuxFolder.empty() ? "." : linuxFolder.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            const pid_t owner = OwnerOf(e->d_name);
            if (owner > 0 && owner != ::getpid() && !Runs(owner))
                leftovers.push_back(linuxFolder + "/" + e->d_name);
        }
        ::closedir(dir);
    }
    int removed = 0;
    for (const std::string& path : leftovers) {
        std::error_code ec;
        if (std::filesystem::remove_all(path, ec) > 0 && !ec)
            ++removed;
    }
    return removed;
}
