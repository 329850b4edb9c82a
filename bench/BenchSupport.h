#pragma once
// Shared pieces of the benchmark programs: a timer, the median of repeated runs, a
// scratch folder, and the table row every program prints.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {

inline double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Median time in ms of `runs` calls of `work` (after one warm-up call).
template <class Work>
double MedianMs(int runs, Work&& work)
{
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double start = NowMs();
        work();
        times.push_back(NowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// One row of the table: the work, its time, the anchor's time, the ratio and the goal.
inline void Row(const std::string& work, double ms, const std::string& anchor, double anchorMs,
                const std::string& goal)
{
    double ratio = anchorMs > 0 ? ms / anchorMs : 0;
    std::printf("| %s | %.3f ms | %s %.3f ms | %.2fx | %s |\n", work.c_str(), ms, anchor.c_str(), anchorMs, ratio,
                goal.c_str());
    std::fflush(stdout);
}

// A program timed against its anchor in pairs run in turns (program, anchor, program, ...),
// so that a change of the machine's load falls on both alike: the medians of each and the
// median of the pairs' ratios, with the lowest and highest ratio.
struct PairedTimes {
    double ms = 0, anchorMs = 0;
    double ratio = 0, lowestRatio = 0, highestRatio = 0;
};

// `pairs` pairs of runs after a warm-up of each; `program` and `anchor` give the time of a
// run in ms, negative when it failed. None when a run failed.
template <class Program, class Anchor>
std::optional<PairedTimes> TimeInPairs(int pairs, Program&& program, Anchor&& anchor)
{
    if (program() < 0 || anchor() < 0)
        return std::nullopt;
    std::vector<double> times, anchorTimes, ratios;
    for (int i = 0; i < pairs; ++i) {
        const double ms = program();
        const double anchorMs = anchor();
        if (ms < 0 || anchorMs <= 0)
            return std::nullopt;
        times.push_back(ms);
        anchorTimes.push_back(anchorMs);
        ratios.push_back(ms / anchorMs);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    return PairedTimes{median(times), median(anchorTimes), median(ratios), *lowest, *highest};
}

// The row of TimeInPairs: the ratio is the median of the pairs', their spread beside it.
inline void PairedRow(const std::string& work, const PairedTimes& times, const std::string& anchor,
                      const std::string& goal)
{
    std::printf("| %s | %.3f ms | %s %.3f ms | %.2fx (pairs %.2f-%.2fx) | %s |\n", work.c_str(), times.ms,
                anchor.c_str(), times.anchorMs, times.ratio, times.lowestRatio, times.highestRatio, goal.c_str());
    std::fflush(stdout);
}

// A row of memory: the bytes taken, the anchor's bytes, the ratio and the goal.
inline void BytesRow(const std::string& work, double bytes, const std::string& anchor, double anchorBytes,
                     const std::string& goal)
{
    double ratio = anchorBytes > 0 ? bytes / anchorBytes : 0;
    std::printf("| %s | %.3f MB | %s %.3f MB | %.2fx | %s |\n", work.c_str(), bytes / 1e6, anchor.c_str(),
                anchorBytes / 1e6, ratio, goal.c_str());
    std::fflush(stdout);
}

// A fresh folder under the temporary directory, removed when the program ends.
class ScratchDir {
public:
    explicit ScratchDir(const char* name)
    {
        std::string templ = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        std::vector<char> buffer(templ.begin(), templ.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        m_path = buffer.data();
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Starts the program `argv[0]` in `folder` with `env` added to the environment (NAME=value
// entries), its output going to /dev/null; its process id, or -1.
inline pid_t StartProgram(const std::vector<std::string>& argv, const std::string& folder,
                          const std::vector<std::string>& env = {})
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (!folder.empty() && chdir(folder.c_str()) != 0)
        _exit(127);
    for (const std::string& entry : env)
        putenv(const_cast<char*>(entry.c_str()));
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
        _exit(127);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// True when the program ended by itself with exit code 0.
inline bool EndedWell(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the program (as StartProgram) and waits for it. Milliseconds from the start to
// its exit, or a negative number when it could not run or failed.
inline double RunProgramMs(const std::vector<std::string>& argv, const std::string& folder,
                           const std::vector<std::string>& env = {})
{
    const double start = NowMs();
    const pid_t pid = StartProgram(argv, folder, env);
    if (pid < 0 || !EndedWell(pid))
        return -1;
    return NowMs() - start;
}

// Runs the program (as StartProgram) to its end: the most memory it held resident, in
// bytes; negative when it could not run or failed.
inline double PeakResidentBytes(const std::vector<std::string>& argv, const std::string& folder,
                                const std::vector<std::string>& env = {})
{
    const pid_t pid = StartProgram(argv, folder, env);
    int status = 0;
    struct rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// Milliseconds from the start of the program until `seen()` holds (asked every 0.1 ms
// while it runs, and once more when it has ended); negative when it never holds or the
// program fails.
template <class Seen>
double MsUntil(const std::vector<std::string>& argv, const std::string& folder, const std::vector<std::string>& env,
               Seen&& seen)
{
    const double start = NowMs();
    const pid_t pid = StartProgram(argv, folder, env);
    if (pid < 0)
        return -1;
    double at = -1;
    int status = 0;
    bool ended = false;
    while (at < 0 && !ended) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (seen())
            at = NowMs() - start;
        else if (!ended)
            usleep(100);
    }
    const bool well = ended ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : EndedWell(pid);
    return well ? at : -1;
}

// Milliseconds of processor time (user and system) the process has used so far; a
// negative number when it has gone.
inline double ProcessCpuMs(pid_t pid)
{
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!file)
        return -1;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char* fields = read ? std::strrchr(line, ')') : nullptr;  // the name may hold blanks
    unsigned long user = 0, system = 0;
    // After the name: state, then 10 numbers before utime and stime.
    if (!fields || std::sscanf(fields + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return -1;
    return static_cast<double>(user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The folder of this program.
inline std::string ProgramFolder()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

// Writes the sample game into `folder` with pellicor-make-sample of this program's
// folder; false, said on standard error in the name of `program`, when it could not.
inline bool WriteSampleGame(const std::string& folder, const char* program)
{
    if (RunProgramMs({ProgramFolder() + "/pellicor-make-sample", folder}, "") >= 0)
        return true;
    std::fprintf(stderr, "%s: the sample game could not be written\n", program);
    return false;
}

}  // namespace bench
