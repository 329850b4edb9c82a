#pragma once
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

// A file of `size` bytes that starts with `head`; the rest holds no blocks, so a file of
// gigabytes is made at once.
inline bool WriteSparseFile(const std::string& path, const std::vector<unsigned char>& head, uint64_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                    ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    return ::close(fd) == 0 && ok;
}

// This process's peak resident memory in bytes (VmHWM), or nothing.
inline std::optional<uint64_t> PeakResidentBytes()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return std::nullopt;
    char line[256];
    std::optional<uint64_t> peak;
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %llu kB", &kb) == 1)
            peak = static_cast<uint64_t>(kb) * 1024;
    std::fclose(status);
    return peak;
}

// How far the peak resident memory rose above the memory in use while `work` ran;
// nothing where the peak cannot be reset.
inline std::optional<uint64_t> PeakGrowthDuring(const std::function<void()>& work)
{
    std::FILE* reset = std::fopen("/proc/self/clear_refs", "w");
    const bool cleared = reset && std::fputs("5", reset) >= 0;
    if (reset && std::fclose(reset) != 0)
        return std::nullopt;
    const std::optional<uint64_t> before = PeakResidentBytes();
    if (!cleared || !before)
        return std::nullopt;
    work();
    const std::optional<uint64_t> after = PeakResidentBytes();
    if (!after)
        return std::nullopt;
    return *after > *before ? *after - *before : 0;
}
