#pragma once
// Shared pieces of the benchmark programs: a timer, the median of repeated runs, a
// scratch folder, and the table row every program prints.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

}  // namespace bench
