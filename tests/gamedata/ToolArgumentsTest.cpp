// The command-line tools answer --help and an unknown option with their usage and write
// nothing, wherever they run.
#include "support/Roundtrip.h"
#include "support/TempDir.h"
#include "framework/ToolArguments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
        {{"-h"}, 0, true},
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

// The game's one argument is a stage path: only a first argument that starts with '-'
// and names no file is an option.
TEST(ToolArguments, TheGamesStagePathIsNoOption)
{
    TempDir dir;
    fs::current_path(dir.Path());
    std::ofstream("-stage.vekm") << "";
    const struct {
        std::vector<std::string> arguments;
        int answer;
        int first;
        bool usageOnStdout, usageOnStderr;
    } cases[] = {
        {{}, -1, 1, false, false},
        {{"data\\vekm\\Stage1.vekm"}, -1, 1, false, false},
        {{"my", "stage.vekm"}, -1, 1, false, false},
        {{"-stage.vekm"}, -1, 1, false, false},
        {{"--", "-x.vekm"}, -1, 2, false, false},
        {{"--help"}, 0, 1, true, false},
        {{"-h", "x"}, 0, 1, true, false},
        {{"-x"}, 2, 1, false, true},
        {{"--full-screen", "a.vekm"}, 2, 1, false, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = {"pellicor-game"};
        words.insert(words.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int first = 0;
        const int answer = CheckStageArguments(static_cast<int>(words.size()), argv.data(), "usage: game\n", &first);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string what = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(answer, c.answer) << what;
        if (answer < 0) {
            EXPECT_EQ(first, c.first) << what;
        }
        EXPECT_EQ(out, c.usageOnStdout ? "usage: game\n" : "") << what;
        EXPECT_EQ(err.find("usage: game") != std::string::npos, c.usageOnStderr) << what;
        if (c.usageOnStderr) {
            EXPECT_NE(err.find("unknown option " + what), std::string::npos) << err;
        }
    }
}

} // namespace

// The game's stage path in its stored form, whichever way a user types it: the file as the
// file system names it, or the stored path typed in UTF-8 (no version, either separator);
// "表" ends in the byte of '\' in Shift-JIS, so the folders split after conversion.
TEST(ToolArguments, TheGamesStagePathIsTakenInItsStoredForm)
{
    TempDir dir;
    fs::create_directories("data/vekm");
    const std::string name = "\xE8\xA1\xA8\xE9\x9D\xA2";  // 表面
    const std::string sjis = "\x95\x5C\x96\xCA";
    std::ofstream("data/vekm/" + name + ".vekm_680") << "stage";
    const struct {
        std::string typed, stored;
    } cases[] = {
        {"data/vekm/" + name + ".vekm_680", "data\\vekm\\" + sjis + ".vekm_680"},
        {"data\\vekm\\" + name + ".vekm", "data\\vekm\\" + sjis + ".vekm"},
        {"data/vekm/" + name + ".vekm", "data/vekm/" + sjis + ".vekm"},
        {"data\\vekm\\" + sjis + ".vekm", "data\\vekm\\" + sjis + ".vekm"},  // already stored
        {"data\\vekm\\Stage1.vekm", "data\\vekm\\Stage1.vekm"},
        {"data", "data"},
        {"data/\xF0\x9F\x98\x80.vekm", "data/\xF0\x9F\x98\x80.vekm"},  // no Shift-JIS form: as typed
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredStageArgument(c.typed), c.stored) << c.typed;
}
