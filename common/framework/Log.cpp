#include "framework/Log.h"

#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "framework/Thread.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <stdio.h>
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
std::string g_reportLogFile;  // the same as a Linux path
bool g_reportToStderr = false;  // no log could be made: its lines go to standard error
bool g_unwritableTold = false;  // a line the log refused (a full disk) was told on standard error
std::string g_programName = "pellicor";  // before the notes of standard error
// The log's Linux path for a signal handler, which may not take locks or allocate: each
// new log gets a copy of its own, never freed.
std::atomic<const char*> g_signalLogFile{nullptr};

struct ECLogState {
    bool written = false;
    int enabled = 0;
    std::string path;
};
ECLogState g_ecLog;

// The report log opened to append to; -1 when there is none or it cannot be opened.
int OpenReportLog()
{
    return g_reportLogFile.empty() ? -1 : OpenLogFile(g_reportLogFile, LogOpening::Existing);
}

// Appends `text` to the log at `fd` in one write, so that it stays whole beside the lines
// of other programs; false (errno set) when not all of it was written.
bool WriteInOneCall(int fd, const std::string& text)
{
    ssize_t written = 0;
    do
        written = ::write(fd, text.data(), text.size());
    while (written < 0 && errno == EINTR);
    if (written >= 0 && static_cast<size_t>(written) != text.size())
        errno = ENOSPC;
    return written >= 0 && static_cast<size_t>(written) == text.size();
}

// The system report whose clock is still being measured: what the report log receives
// meanwhile waits here, in order, and follows the report when the measure ends.
struct PendingReport {
    std::mutex mutex;  // also orders every write of the report log
    std::condition_variable stop;
    bool stopRequested = false;
    bool pending = false;
    std::string held;
    std::thread measure;
    bool exitHookSet = false;
};

// Never destroyed: the end of the program may still flush through it.
PendingReport& Pending()
{
    static PendingReport* pending = new PendingReport;
    return *pending;
}

bool AppendToReportLogLocked(const std::string& text)
{
    PendingReport& p = Pending();
    if (p.pending) {
        p.held += text;
        return true;
    }
    const int fd = OpenReportLog();
    if (fd < 0) {
        if (!g_reportToStderr)
            return false;
        std::fputs(SjisToUtf8(text).c_str(), stderr);
        return true;
    }
    const bool written = WriteInOneCall(fd, text);
    const int error = errno;
    ::close(fd);
    if (written)
        return true;
    // A line the log cannot take (a full disk) goes to standard error, the reason told once.
    if (!g_unwritableTold) {
        g_unwritableTold = true;
        std::fprintf(stderr, "%s: %s cannot be written (%s); its lines go to standard error\n", g_programName.c_str(),
                     g_reportLogFile.c_str(), std::strerror(error));
    }
    std::fputs(SjisToUtf8(text).c_str(), stderr);
    return true;
}

bool AppendToReportLog(const std::string& text)
{
    std::lock_guard lock(Pending().mutex);
    return AppendToReportLogLocked(text);
}

std::string FormatUnbounded(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size <= 0)
        return {};
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(size));
    return text;
}

// A stream that gathers what is written to it and appends it to the report log when closed.
ssize_t HeldStreamWrite(void* cookie, const char* data, size_t size)
{
    static_cast<std::string*>(cookie)->append(data, size);
    return static_cast<ssize_t>(size);
}

int HeldStreamClose(void* cookie)
{
    auto* text = static_cast<std::string*>(cookie);
    const bool written = AppendToReportLog(*text);
    delete text;
    return written ? 0 : EOF;
}

// The time-stamp counter against the monotonic clock from Start to Finish.
class ClockMeasure {
    using Clock = std::chrono::steady_clock;

public:
    void Start()
    {
        m_q0 = Clock::now();
        m_q1 = Clock::now();
#if defined(__x86_64__) || defined(__i386__)
        m_t0 = __rdtsc();
#endif
    }
    Clock::time_point Started() const { return m_q1; }
    double Finish() const
    {
#if defined(__x86_64__) || defined(__i386__)
        const auto q2 = Clock::now();
        const uint64_t t1 = __rdtsc();
        const double elapsed = std::chrono::duration<double>((q2 - m_q1) - (m_q1 - m_q0)).count();
        if (elapsed <= 0)
            return 0.0;
        return static_cast<double>(t1 - m_t0) / elapsed;
#else
        return 0.0;
#endif
    }

private:
    Clock::time_point m_q0, m_q1;
    uint64_t m_t0 = 0;
};

constexpr std::chrono::milliseconds kClockMeasureTime{1000};

// The identity fields of the processor; the clock is left alone.
void ReadCPUIdentity(CPUInfo& info)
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
}

// The seven lines of the system report; `cpu` holds the measured clock.
std::string SystemReportText(const char* os, const CPUInfo& cpu, const MemoryStatus& mem, int32_t diskFree)
{
    const double mb = 1048576.0;
    char line[1024];
    std::string text;
    auto add = [&](int n) { text.append(line, std::min<size_t>(n < 0 ? 0 : n, sizeof line - 1)); };
    add(std::snprintf(line, sizeof line, "OS : %s\n", os));
    add(std::snprintf(line, sizeof line, "CPU : %s %s %d\n", cpu.vendor, cpu.brand,
                      static_cast<int>(cpu.clock * 0.000001)));
    add(std::snprintf(line, sizeof line, "Mem Total : %.3fMB\n", mem.dwTotalPhys / mb));
    add(std::snprintf(line, sizeof line, "Mem Free : %3.fMB\n", mem.dwAvailPhys / mb));
    add(std::snprintf(line, sizeof line, "Vir Total : %.3fMB\n", mem.dwTotalVirtual / mb));
    add(std::snprintf(line, sizeof line, "Vir Free : %3.fMB\n", mem.dwAvailVirtual / mb));
    add(std::snprintf(line, sizeof line, "HD Free : %3.fMB\n", diskFree / mb));
    return text;
}

} // namespace

namespace {

// Makes the log at the Linux path, emptied unless `emptied` is false (another copy of the
// program writes there), and appends there from now on; false with the reason otherwise.
bool StartReportLogAt(const std::string& linuxPath, const std::string& storedPath, std::string* reason = nullptr,
                      bool emptied = true)
{
    FinishSystemReport();
    // Kept as it is when another copy writes there; made when it is not there yet.
    const int fd = OpenLogFile(linuxPath, emptied ? LogOpening::Emptied : LogOpening::Kept, reason);
    if (fd < 0)
        return false;
    ::close(fd);
    g_reportLogPath = storedPath;
    g_reportLogFile = linuxPath;
    g_reportToStderr = false;
    g_unwritableTold = false;
    static std::deque<std::string>* kept = new std::deque<std::string>;  // never freed: see g_signalLogFile
    kept->push_back(linuxPath);
    g_signalLogFile.store(kept->back().c_str());
    return true;
}

// The user's own folder for what programs leave behind: $XDG_STATE_HOME, else
// ~/.local/state; "" without either.
std::string UserStateFolder()
{
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return state;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.local/state";
    return {};
}

// Makes every missing folder of an absolute Linux path.
void MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
}

}  // namespace

int CreateReportLog(const char* absoluteFileName)
{
    if (!absoluteFileName)
        return 0;
    return StartReportLogAt(ResolvePath(absoluteFileName), absoluteFileName) ? 1 : 0;
}

std::string CreateReportLogOrElsewhere(const char* fileName, std::string& note, bool emptied)
{
    note.clear();
    std::string stored = fileName;
    MakeAbsolutePath(stored);
    const std::string here = ResolvePath(stored);
    std::string reason;
    if (StartReportLogAt(here, stored, &reason, emptied))
        return here;
    std::string elsewhere;
    if (const std::string state = UserStateFolder(); !state.empty()) {
        MakeFolders(state + "/pellicor");
        elsewhere = state + "/pellicor/" + fileName;
        if (!StartReportLogAt(elsewhere, elsewhere, nullptr, emptied))
            elsewhere.clear();
    }
    note = here + " cannot be written (" + reason + "); ";
    if (elsewhere.empty()) {
        g_reportLogPath.clear();
        g_reportLogFile.clear();
        g_signalLogFile.store(nullptr);
        g_reportToStderr = true;
        note += "the program goes on without its report log";
    } else {
        note += "the report log is " + elsewhere;
    }
    return elsewhere;
}

void StartProgramReportLog(const char* fileName, const char* program, bool emptied)
{
    g_programName = program;
    std::string note;
    const std::string log = CreateReportLogOrElsewhere(fileName, note, emptied);
    if (note.empty())
        return;
    std::fprintf(stderr, "%s: %s\n", program, note.c_str());
    if (!log.empty())
        WriteLog("%s", note.c_str());
}

void AppendToReportLogFromSignal(const char* text, size_t size)
{
    if (const char* path = g_signalLogFile.load()) {
        const int fd = ::open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat st{};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
            ::write(fd, text, size) == static_cast<ssize_t>(size)) {
            ::close(fd);
            return;
        }
        if (fd >= 0)
            ::close(fd);
    }
    if (::write(STDERR_FILENO, text, size) < 0)
        return;
}

FILE* OpenReportLogForAppend()
{
    {
        std::lock_guard lock(Pending().mutex);
        if (!Pending().pending && !g_reportToStderr) {
            const int fd = OpenReportLog();
            if (fd < 0)
                return nullptr;
            ::close(fd);
        }
    }
    // What is written gathers and goes to the log in one call when the stream closes.
    static const cookie_io_functions_t kHeld = {nullptr, HeldStreamWrite, nullptr, HeldStreamClose};
    auto* text = new std::string;
    FILE* fp = fopencookie(text, "w", kHeld);
    if (!fp)
        delete text;
    return fp;
}

const std::string& ReportLogPath()
{
    return g_reportLogPath;
}

int WriteLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = FormatUnbounded(format, args);
    va_end(args);
    line += '\n';
    return AppendToReportLog(line) ? 1 : 0;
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
    if (!AppendToReportLog(line + "\n"))
        return 0;
    WriteECLog(line.c_str());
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
    const int fd = OpenLogFile(ResolvePath(g_ecLog.path), g_ecLog.written ? LogOpening::Existing : LogOpening::Emptied);
    if (fd < 0)
        return;
    g_ecLog.written = true;
    WriteInOneCall(fd, std::string(text) + "\n");
    ::close(fd);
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
    ReadCPUIdentity(info);
    info.clock = MeasureCPUClock();
}

double MeasureCPUClock()
{
    ClockMeasure measure;
    measure.Start();
    while (std::chrono::steady_clock::now() - measure.Started() < kClockMeasureTime)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return measure.Finish();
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

namespace {

// What the system report says besides the clock; false when the log cannot be opened.
struct SystemFacts {
    char os[260] = {};
    CPUInfo cpu;
    MemoryStatus mem;
    int32_t diskFree = 0;
};

bool GatherSystemFacts(SystemFacts& facts)
{
    const int probe = OpenReportLog();
    if (probe < 0)
        return false;
    ::close(probe);
    GetOSName(facts.os);
    ReadCPUIdentity(facts.cpu);
    GetMemoryStatus(facts.mem);
    facts.diskFree = GetDiskFreeBytes(nullptr);
    return true;
}

} // namespace

int WriteSystemReport()
{
    SystemFacts facts;
    if (!GatherSystemFacts(facts))
        return 0;
    facts.cpu.clock = MeasureCPUClock();
    return AppendToReportLog(SystemReportText(facts.os, facts.cpu, facts.mem, facts.diskFree)) ? 1 : 0;
}

int StartSystemReport()
{
    FinishSystemReport();
    SystemFacts facts;
    if (!GatherSystemFacts(facts))
        return 0;

    PendingReport& p = Pending();
    std::unique_lock lock(p.mutex);
    if (!p.exitHookSet) {
        std::atexit(FinishSystemReport);
        p.exitHookSet = true;
    }
    p.pending = true;
    p.stopRequested = false;
    p.held.clear();
    ClockMeasure measure;
    measure.Start();
    const bool behind = TryStartThread(p.measure, [&p, measure, facts]() mutable {
        std::unique_lock lock(p.mutex);
        p.stop.wait_until(lock, measure.Started() + kClockMeasureTime, [&p] { return p.stopRequested; });
        facts.cpu.clock = measure.Finish();
        std::string text = SystemReportText(facts.os, facts.cpu, facts.mem, facts.diskFree);
        text += p.held;
        p.held.clear();
        p.pending = false;
        AppendToReportLogLocked(text);
    });
    if (!behind) {
        // Measured here instead, while the start waits.
        p.pending = false;
        lock.unlock();
        return WriteSystemReport();
    }
    return 1;
}

void FinishSystemReport()
{
    PendingReport& p = Pending();
    std::thread measure;
    {
        std::lock_guard lock(p.mutex);
        if (!p.measure.joinable())
            return;
        p.stopRequested = true;
        measure = std::move(p.measure);
    }
    p.stop.notify_all();
    measure.join();
}
