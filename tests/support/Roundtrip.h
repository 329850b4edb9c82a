#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

// The whole content of a file, empty when it cannot be read.
inline std::string ReadToolOutput(const std::string& path)
{
    std::string text;
    if (FILE* fp = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, fp)) > 0)
            text.append(buffer, n);
        std::fclose(fp);
    }
    return text;
}

// Runs build/bin/pellicor-roundtrip IN OUT and returns its exit code (-1 when it could not
// run), with what it wrote to standard error and to standard output when asked.
inline int RunRoundtrip(const std::string& in, const std::string& out, std::string* errorText = nullptr,
                        std::string* outputText = nullptr)
{
    const std::string errFile = out + ".stderr", outFile = out + ".stdout";
    std::string cmd = std::string("'") + PELLICOR_BIN_DIR + "/pellicor-roundtrip' '" + in + "' '" + out + "' 2>'" +
                      errFile + "' >'" + outFile + "'";
    int status = std::system(cmd.c_str());
    if (errorText)
        *errorText = ReadToolOutput(errFile);
    if (outputText)
        *outputText = ReadToolOutput(outFile);
    std::remove(errFile.c_str());
    std::remove(outFile.c_str());
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

struct RoundtripRun {
    RoundtripRun(std::string inPath, std::string outPath) : in(std::move(inPath)), out(std::move(outPath)) {}
    std::string in, out;
    int code = -1;
    std::string error, output;
};

// Runs the tool over every IN OUT pair of `runs` (distinct OUTs), four at a time.
inline void RunRoundtrips(std::vector<RoundtripRun>& runs)
{
    constexpr size_t kAtOnce = 4;
    for (size_t first = 0; first < runs.size(); first += kAtOnce) {
        std::vector<std::future<void>> batch;
        for (size_t i = first; i < std::min(runs.size(), first + kAtOnce); ++i)
            batch.push_back(std::async(std::launch::async, [&run = runs[i]] {
                run.code = RunRoundtrip(run.in, run.out, &run.error, &run.output);
            }));
        for (std::future<void>& done : batch)
            done.get();
    }
}
