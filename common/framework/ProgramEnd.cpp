#include "framework/ProgramEnd.h"

#include "framework/Log.h"
#include "framework/ShiftJis.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace {

struct SignalName {
    int number;
    const char* name;
    bool crash;
};
const SignalName kSignals[] = {
    {SIGTERM, "SIGTERM", false}, {SIGINT, "SIGINT", false},   {SIGHUP, "SIGHUP", false},
    {SIGSEGV, "SIGSEGV", true},  {SIGBUS, "SIGBUS", true},    {SIGFPE, "SIGFPE", true},
    {SIGILL, "SIGILL", true},    {SIGABRT, "SIGABRT", true},
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
constexpr bool kCatchCrashes = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kCatchCrashes = false;
#else
constexpr bool kCatchCrashes = true;
#endif
#else
constexpr bool kCatchCrashes = true;
#endif

std::atomic<int> g_signal{0};
std::atomic<bool> g_lineWritten{false};
std::atomic<int> g_closedExitCode{-1};  // the exit code of an end line written in order
std::atomic<bool> g_fatal{false};
int g_graceMs = 0;
bool g_timerMade = false;
timer_t g_timer{};

std::mutex g_failureMutex;
std::string g_lastFailure;
std::string g_fatalFailure;

const char* NameOf(int signal)
{
    for (const SignalName& s : kSignals)
        if (s.number == signal)
            return s.name;
    return "";
}

// Decimal digits of a small non-negative number; no library call (signal handlers).
size_t AppendNumber(char* out, int value)
{
    char digits[12];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < sizeof digits);
    for (size_t i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return n;
}

size_t AppendText(char* out, const char* text)
{
    const size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return n;
}

// "End : signal 15 (SIGTERM)\n", written from a signal handler.
void WriteSignalLine(int signal)
{
    if (g_lineWritten.exchange(true))
        return;
    char line[96];
    size_t n = AppendText(line, "End : signal ");
    n += AppendNumber(line + n, signal);
    if (*NameOf(signal)) {
        n += AppendText(line + n, " (");
        n += AppendText(line + n, NameOf(signal));
        line[n++] = ')';
    }
    line[n++] = '\n';
    AppendToReportLogFromSignal(line, n);
}

// The signal's own action, after its line.
[[noreturn]] void EndBySignal(int signal)
{
    WriteSignalLine(signal);
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void OnEndSignal(int signal)
{
    for (const SignalName& s : kSignals)
        if (s.number == signal && s.crash)
            EndBySignal(signal);
    int none = 0;
    const bool first = g_signal.compare_exchange_strong(none, signal);
    if (!first || g_graceMs <= 0 || !g_timerMade)
        EndBySignal(first ? signal : g_signal.load());
    itimerspec deadline{};
    deadline.it_value.tv_sec = g_graceMs / 1000;
    deadline.it_value.tv_nsec = static_cast<long>(g_graceMs % 1000) * 1000000L;
    if (timer_settime(g_timer, 0, &deadline, nullptr) != 0)
        EndBySignal(signal);
}

void OnGraceOver(int)
{
    // A program that has closed in order and written its end line, but is slow to tear
    // down, ends with the code that line gives.
    if (const int exitCode = g_closedExitCode.load(); exitCode >= 0)
        _exit(exitCode);
    EndBySignal(g_signal.load() ? g_signal.load() : SIGTERM);
}

void SetHandler(int signal, void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void IgnoreSignal(int) {}

}  // namespace

void InstallEndSignals(int graceMs)
{
    g_graceMs = graceMs;
    if (graceMs > 0 && !g_timerMade) {
        // A signal, not a thread, ends the wait: a process at its thread limit still ends.
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGALRM;
        SetHandler(SIGALRM, OnGraceOver);
        g_timerMade = timer_create(CLOCK_MONOTONIC, &event, &g_timer) == 0;
    }
    for (const SignalName& s : kSignals)
        if (!s.crash || kCatchCrashes)
            SetHandler(s.number, OnEndSignal);
    // A handler, not SIG_IGN, which the programs started from here would inherit.
    SetHandler(SIGPIPE, IgnoreSignal);
}

void RemoveEndSignals()
{
    for (const SignalName& s : kSignals)
        SetHandler(s.number, SIG_DFL);
    SetHandler(SIGPIPE, SIG_DFL);
    if (g_timerMade) {
        timer_delete(g_timer);
        g_timerMade = false;
        SetHandler(SIGALRM, SIG_DFL);
    }
}

int EndSignal()
{
    return g_signal.load();
}

void SetEndSignalForTest(int signal)
{
    g_signal.store(signal);
}

void NoteFailure(const std::string& message)
{
    // The lines of a box (a reason below its text) as one line of the log.
    std::string line = message;
    std::replace(line.begin(), line.end(), '\n', ' ');
    std::lock_guard lock(g_failureMutex);
    g_lastFailure = std::move(line);
}

void NoteFatalEnd()
{
    std::lock_guard lock(g_failureMutex);
    if (!g_fatal.exchange(true))
        g_fatalFailure = g_lastFailure;
}

bool FatalEndNoted()
{
    return g_fatal.load();
}

std::string EndCause(int exitCode)
{
    std::string failure;
    {
        std::lock_guard lock(g_failureMutex);
        failure = g_fatal ? g_fatalFailure : g_lastFailure;
    }
    const std::string code = " (exit " + std::to_string(exitCode) + ")";
    if (const int signal = g_signal.load()) {
        const std::string name = *NameOf(signal) ? std::string(" (") + NameOf(signal) + ")" : std::string();
        return "signal " + std::to_string(signal) + name + ", closed in order" + code;
    }
    if (g_fatal || exitCode != 0)
        return (failure.empty() ? std::string("failure") : "failure: " + failure) + code;
    return "closed by the user" + code;
}

namespace {
std::atomic<const char*> g_foreignExitCause{nullptr};
std::atomic<const char*> g_displayLossCause{nullptr};
std::atomic<bool> g_endingNow{false};
std::atomic<void (*)()> g_beforeEndingAtOnce{nullptr};

[[noreturn]] int OnDisplayLost(void*)
{
    const char* cause = g_displayLossCause.load();
    EndNowAsFailure(cause ? cause : "the display's connection broke");
}
}  // namespace

void EndNowAsFailure(const char* cause)
{
    // The first thread writes the line and ends the program; any other waits for that.
    if (g_endingNow.exchange(true))
        for (;;)
            pause();
    // Closed in order already: the line written stays the last, and its code the exit's.
    if (const int exitCode = g_closedExitCode.load(); exitCode >= 0)
        std::_Exit(exitCode);
    if (void (*hook)() = g_beforeEndingAtOnce.load())
        hook();
    NoteFailure(cause);
    NoteFatalEnd();
    FinishSystemReport();  // the lines it holds back come first
    WriteEndLine(1);
    std::_Exit(1);
}

void BeforeEndingAtOnce(void (*hook)())
{
    g_beforeEndingAtOnce = hook;
}

void CatchForeignExits(const char* cause)
{
    g_foreignExitCause = cause;
}

void AllowExits()
{
    g_foreignExitCause = nullptr;
}

void CatchDisplayLoss(const char* cause)
{
    g_displayLossCause = cause;
    CatchForeignExits(cause);
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);  // the one the window system uses
    if (!x11)
        return;
    using Handler = int (*)(void*);
    if (auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetIOErrorHandler")))
        set(OnDisplayLost);
    dlclose(x11);
}

// Takes the C library's place for every caller but the C library itself (main's return):
// the programs export it, so that the libraries they load call it too.
extern "C" void exit(int status) noexcept
{
    if (const char* cause = g_foreignExitCause.load())
        EndNowAsFailure(cause);
    using Exit = void (*)(int);
    static const auto libraryExit = reinterpret_cast<Exit>(dlsym(RTLD_NEXT, "exit"));
    if (libraryExit)
        libraryExit(status);
    std::_Exit(status);
}

void WriteEndLine(int exitCode)
{
    // A signal's deadline waits while the line is written, so that it is never cut short.
    itimerspec left{};
    const bool timed = g_timerMade && timer_gettime(g_timer, &left) == 0 &&
                       (left.it_value.tv_sec != 0 || left.it_value.tv_nsec != 0);
    if (timed) {
        const itimerspec stopped{};
        timer_settime(g_timer, 0, &stopped, nullptr);
    }
    if (!g_lineWritten.exchange(true)) {
        const std::string line = "End : " + EndCause(exitCode);
        if (!WriteLog("%s", line.c_str()))
            std::fprintf(stderr, "%s\n", SjisToUtf8(line).c_str());
        g_closedExitCode = exitCode;
    }
    if (timed)
        timer_settime(g_timer, 0, &left, nullptr);
}

void ResetProgramEnd()
{
    std::lock_guard lock(g_failureMutex);
    g_lineWritten = false;
    g_closedExitCode = -1;
    g_fatal = false;
    g_lastFailure.clear();
    g_fatalFailure.clear();
}
