// ./pellicor.sh edit FOLDER on a folder that holds no project: refused before anything is
// built, installed or written there.
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The code stays -1 when the script could not be started or did not exit by itself, so it cannot
// be mistaken for an exit status.
struct ScriptRun {
    int code = -1;
    std::string errors;
};

// pellicor.sh with ARGS, its PATH holding only what the folder check needs: a script that
// went on to install or build would fail at once for want of the tools.
ScriptRun RunScript(const std::vector<std::string>& args)
{
    fs::create_directory("tools");
    // A second run in the same folder finds the links in place; creating one again would throw.
    for (const char* tool : {"bash", "dirname"})
        if (!fs::exists(fs::path("tools") / tool))
            fs::create_symlink(fs::path("/usr/bin") / tool, fs::path("tools") / tool);
    const std::string script = std::string(PELLICOR_SOURCE_DIR) + "/pellicor.sh";
    // Kept in a named string because `env` points into it until the spawn. That array is the
    // script's whole environment: nothing is inherited from the test.
    const std::string path = "PATH=" + fs::absolute("tools").string();
    // posix_spawn does not search PATH, hence the full path of bash.
    std::vector<char*> argv{const_cast<char*>("/usr/bin/bash"), const_cast<char*>(script.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char* env[] = {const_cast<char*>(path.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Truncated on each run, so the text read back belongs to this run alone.
    posix_spawn_file_actions_addopen(&actions, 2, "script.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ScriptRun run;
    pid_t pid = 0;
    int status = 0;
    // The order matters: the status is meaningful only after a successful spawn and wait. Waiting
    // also means the error file is complete when it is read below.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env) == 0 && waitpid(pid, &status, 0) == pid &&
        WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in("script.err");
    std::ostringstream text;
    text << in.rdbuf();
    run.errors = text.str();
    return run;
}

}  // namespace

TEST(PellicorScript, EditRefusesAFolderWithoutAProjectAndLeavesItAsItWas)
{
    TempDir dir;
    const struct {
        const char* folder;
        const char* why;
    } cases[] = {
        {"empty", "no project here (no data folder, nor a default folder to make one from)"},
        {"missing", "no such folder"},
    };
    fs::create_directory("empty");
    // The temporary stream closes at the end of the statement, so the note is on disk before the
    // script runs.
    std::ofstream("empty/notes.txt") << "mine";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const ScriptRun run = RunScript({"edit", c.folder});
        EXPECT_EQ(run.code, 1) << run.errors;
        const std::string folder = dir.Path() + "/" + c.folder;
        // rfind from position 0 giving 0 means "starts with". The folder was passed as a relative
        // name, yet the message must give its full path.
        EXPECT_EQ(run.errors.rfind(folder + ": " + c.why, 0), 0u) << run.errors;
        EXPECT_NE(run.errors.find("build/bin/pellicor-make-sample " + folder + " writes a game to start from"),
                  std::string::npos)
            << run.errors;
    }
    // The exact content is compared, so a file added beside the note fails as much as a lost one.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator("empty"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"notes.txt"}) << "no link, no log";
    EXPECT_FALSE(fs::exists("missing"));
}
