// The command-line tools answer --help and an unknown option with their usage and write
// nothing, wherever they run.
#include "support/Roundtrip.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int code = -1;
    std::string output, error;
};

// Runs a tool of the build in the current folder, its outputs caught in `outputs`.
ToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments, const fs::path& outputs)
{
    std::string command = std::string("'") + PELLICOR_BIN_DIR + "/" + tool + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    const fs::path out = outputs / "stdout", err = outputs / "stderr";
    command += " >'" + out.string() + "' 2>'" + err.string() + "'";
    ToolRun run;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    run.output = ReadToolOutput(out);
    run.error = ReadToolOutput(err);
    return run;
}

TEST(ToolArguments, HelpAndUnknownOptionsShowTheUsageAndWriteNothing)
{
    TempDir dir;
    const fs::path folder = fs::path(dir.Path()) / "empty";
    fs::create_directories(folder);
    fs::current_path(folder);
    const char* const tools[] = {"pellicor-make-sample", "pellicor-make-default", "pellicor-roundtrip"};
    const struct {
        std::vector<std::string> arguments;
        int code;
        bool usageOnStdout;
    } cases[] = {
        {{"--help"}, 0, true},
        {{"out", "-x"}, 2, false},
    };
    // All at once, each with its own outputs.
    std::vector<std::future<ToolRun>> runs;
    for (const char* tool : tools)
        for (const auto& c : cases) {
            const fs::path outputs = fs::path(dir.Path()) / ("out" + std::to_string(runs.size()));
            fs::create_directories(outputs);
            runs.push_back(std::async(std::launch::async, RunTool, tool, c.arguments, outputs));
        }
    size_t next = 0;
    for (const char* tool : tools)
        for (const auto& c : cases) {
            const std::string what = std::string(tool) + " " + c.arguments.back();
            const ToolRun run = runs[next++].get();
            EXPECT_EQ(run.code, c.code) << what;
            const std::string& usage = c.usageOnStdout ? run.output : run.error;
            EXPECT_NE(usage.find(std::string("usage: ") + tool), std::string::npos) << what;
            EXPECT_TRUE((c.usageOnStdout ? run.error : run.output).empty()) << what;
        }
    EXPECT_TRUE(fs::is_empty(folder)) << fs::directory_iterator(folder)->path();
    fs::current_path(dir.Path());
}

} // namespace
