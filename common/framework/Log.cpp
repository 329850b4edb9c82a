#include "framework/Log.h"

#include "framework/Path.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace {

std::string g_reportLogPath;

struct ECLogState {
    bool written = false;
    int enabled = 0;
    std::string path;
};
ECLogState g_ecLog;

FILE* OpenReportLogAtEnd()
{
    if (g_reportLogPath.empty())
        return nullptr;
    FILE* fp = std::fopen(ResolvePath(g_reportLogPath).c_str(), "r+");
    if (fp)
        std::fseek(fp, 0, SEEK_END);
    return fp;
}

} // namespace

int CreateReportLog(const char* absoluteFileName)
{
    if (!absoluteFileName)
        return 0;
    FILE* fp = std::fopen(ResolvePath(absoluteFileName).c_str(), "w");
    if (!fp)
        return 0;
    std::fclose(fp);
    g_reportLogPath = absoluteFileName;
    return 1;
}

FILE* OpenReportLogForAppend()
{
    return OpenReportLogAtEnd();
}

const std::string& ReportLogPath()
{
    return g_reportLogPath;
}

int WriteLog(const char* format, ...)
{
    FILE* fp = OpenReportLogAtEnd();
    if (!fp)
        return 0;
    va_list args;
    va_start(args, format);
    std::vfprintf(fp, format, args);
    va_end(args);
    std::fputs("\n", fp);
    std::fclose(fp);
    return 1;
}

std::string FormatLogLineV(const char* format, va_list args)
{
    // Lines longer than the 1023 bytes of the buffer are cut there.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

int WriteLogBoth(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string line = FormatLogLineV(format, args);
    va_end(args);
    FILE* fp = OpenReportLogAtEnd();
    if (!fp)
        return 0;
    std::fputs(line.c_str(), fp);
    std::fputs("\n", fp);
    WriteECLog(line.c_str());
    std::fclose(fp);
    return 1;
}

void SetECLog(int enabled, const char* fileName)
{
    g_ecLog.enabled = enabled;
    g_ecLog.path = fileName ? fileName : "";
}

int IsECLogEnabled()
{
    return g_ecLog.enabled;
}

void WriteECLog(const char* text)
{
    if (!g_ecLog.enabled)
        return;
    FILE* fp = nullptr;
    std::string path = ResolvePath(g_ecLog.path);
    if (!g_ecLog.written) {
        fp = std::fopen(path.c_str(), "w");
        if (fp)
            g_ecLog.written = true;
    } else {
        fp = std::fopen(path.c_str(), "r+");
        if (fp)
            std::fseek(fp, 0, SEEK_END);
    }
    if (!fp)
        return;
    std::fputs(text, fp);
    std::fputs("\n", fp);
    std::fclose(fp);
}

int WriteECLogF(const char* format, ...)
{
    if (!g_ecLog.enabled)
        return 0;
    va_list args;
    va_start(args, format);
    const std::string line = FormatLogLineV(format, args);
    va_end(args);
    WriteECLog(line.c_str());
    return 1;
}

// The kernel's name stands in for the system name; its release for the service-pack text.
int GetOSName(char* text, int* major, int* minor)
{
    int maj = 5, mnr = 1, build = 0;
    std::string name, release;
    utsname u{};
    if (uname(&u) == 0) {
        name = u.sysname;
        release = u.release;
        int a = 0, b = 0, c = 0;
        if (std::sscanf(u.release, "%d.%d.%d", &a, &b, &c) >= 2) {
            maj = a;
            mnr = b;
            build = c;
        }
    }
    if (major)
        *major = maj;
    if (minor)
        *minor = mnr;
    if (!text)
        return static_cast<int>(name.size());
    std::snprintf(text, 260, "%s %s PID %d Build %d", name.c_str(), release.c_str(), 2, build);
    return static_cast<int>(std::strlen(text));
}

int IsOSVersionAtLeast(int major, int minor)
{
    int maj = 0, mnr = 0;
    GetOSName(nullptr, &maj, &mnr);
    return (maj > major || (maj == major && mnr >= minor)) ? 1 : 0;
}

void GetMemoryStatus(MemoryStatus& status)
{
    status = MemoryStatus{};
    struct sysinfo si{};
    if (sysinfo(&si) == 0) {
        status.dwTotalPhys = static_cast<uint64_t>(si.totalram) * si.mem_unit;
        status.dwAvailPhys = static_cast<uint64_t>(si.freeram + si.bufferram) * si.mem_unit;
        status.dwTotalPageFile = static_cast<uint64_t>(si.totalram + si.totalswap) * si.mem_unit;
        status.dwAvailPageFile = static_cast<uint64_t>(si.freeram + si.freeswap) * si.mem_unit;
    }
    // MemAvailable counts reclaimable caches too, which is what "available" means here.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kb = 0;
    std::string unit;
    while (meminfo >> key >> kb >> unit) {
        if (key == "MemAvailable:") {
            status.dwAvailPhys = kb * 1024;
            break;
        }
    }
    if (status.dwTotalPhys > 0)
        status.dwMemoryLoad =
            static_cast<uint32_t>(100 - status.dwAvailPhys * 100 / status.dwTotalPhys);
    uint64_t addressSpace = uint64_t(1) << 47;
    rlimit lim{};
    if (getrlimit(RLIMIT_AS, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
        addressSpace = lim.rlim_cur;
    status.dwTotalVirtual = addressSpace;
    uint64_t pages = 0;
    std::ifstream statm("/proc/self/statm");
    uint64_t used = 0;
    if (statm >> pages)
        used = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    status.dwAvailVirtual = used < addressSpace ? addressSpace - used : 0;
}

uint64_t GetFreePhysMemory()
{
    MemoryStatus status;
    GetMemoryStatus(status);
    return status.dwAvailPhys;
}

void GetCPUName(CPUInfo& info)
{
    info = CPUInfo{};
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d) && a > 0) {
        std::memcpy(info.vendor + 0, &b, 4);
        std::memcpy(info.vendor + 4, &d, 4);
        std::memcpy(info.vendor + 8, &c, 4);
        if (__get_cpuid(1, &a, &b, &c, &d)) {
            info.mmx = (d >> 23) & 1;
            info.sse = (d >> 25) & 1;
            info.sse2 = (d >> 26) & 1;
        }
        unsigned maxExt = __get_cpuid_max(0x80000000, nullptr);
        if (maxExt >= 0x80000001 && __get_cpuid(0x80000001, &a, &b, &c, &d)) {
            info.amd3dnow = (d >> 31) & 1;
            info.amd3dnowExt = (d >> 30) & 1;
        }
        if (maxExt >= 0x80000004) {
            for (unsigned leaf = 0; leaf < 3; ++leaf) {
                unsigned r[4] = {};
                __get_cpuid(0x80000002 + leaf, &r[0], &r[1], &r[2], &r[3]);
                std::memcpy(info.brand + leaf * 16, r, 16);
            }
            info.brand[48] = 0;
        }
    }
#endif
    info.clock = MeasureCPUClock();
}

double MeasureCPUClock()
{
#if defined(__x86_64__) || defined(__i386__)
    using clock = std::chrono::steady_clock;
    auto q0 = clock::now();
    auto q1 = clock::now();
    uint64_t t0 = __rdtsc();
    auto start = clock::now();
    while (clock::now() - start < std::chrono::milliseconds(1000))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto q2 = clock::now();
    uint64_t t1 = __rdtsc();
    double elapsed = std::chrono::duration<double>((q2 - q1) - (q1 - q0)).count();
    if (elapsed <= 0)
        return 0.0;
    return static_cast<double>(t1 - t0) / elapsed;
#else
    return 0.0;
#endif
}

int32_t GetDiskFreeBytes(const char* rootPath)
{
    std::string path = rootPath && *rootPath ? ResolvePath(rootPath) : std::string(".");
    struct statvfs st{};
    if (statvfs(path.c_str(), &st) != 0)
        return 0;
    uint64_t bytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    return bytes > 2147483647ull ? 2147483647 : static_cast<int32_t>(bytes);
}

int WriteSystemReport()
{
    FILE* probe = OpenReportLogAtEnd();
    if (!probe)
        return 0;
    std::fclose(probe);
    char os[260] = {};
    GetOSName(os);
    CPUInfo cpu;
    GetCPUName(cpu);
    MemoryStatus mem;
    GetMemoryStatus(mem);
    const double mb = 1048576.0;
    FILE* fp = OpenReportLogAtEnd();
    if (!fp)
        return 0;
    std::fprintf(fp, "OS : %s\n", os);
    std::fprintf(fp, "CPU : %s %s %d\n", cpu.vendor, cpu.brand, static_cast<int>(cpu.clock * 0.000001));
    std::fprintf(fp, "Mem Total : %.3fMB\n", mem.dwTotalPhys / mb);
    std::fprintf(fp, "Mem Free : %3.fMB\n", mem.dwAvailPhys / mb);
    std::fprintf(fp, "Vir Total : %.3fMB\n", mem.dwTotalVirtual / mb);
    std::fprintf(fp, "Vir Free : %3.fMB\n", mem.dwAvailVirtual / mb);
    std::fprintf(fp, "HD Free : %3.fMB\n", GetDiskFreeBytes(nullptr) / mb);
    std::fclose(fp);
    return 1;
}
