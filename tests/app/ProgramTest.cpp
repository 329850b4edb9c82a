// The program pellicor-game itself, run without a display on the sample game.
#include "AppTestSupport.h"
#include "SampleProject.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace apptest;

namespace {

// Starts pellicor-game on the sample with `stage` on its command line (none when empty),
// lets it run `runMs` after its start-up and closes it as the window manager would
// (SIGTERM). The program's own sanitizer findings end it with a failure.
void RunSampleAndClose(GameProject& project, const std::string& stage, int runMs)
{
    std::string error;
    ASSERT_TRUE(sample::WriteSampleProject(error)) << error;
    const std::string program = std::string(PELLICOR_BIN_DIR) + "/pellicor-game";
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                    "XDG_RUNTIME_DIR=" + project.dir.Path(), "HOME=" + project.dir.Path(),
                                    "ASAN_OPTIONS=detect_leaks=1", "UBSAN_OPTIONS=halt_on_error=1"};
    if (const char* path = std::getenv("PATH"))
        env.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    if (!stage.empty())
        argv.push_back(const_cast<char*>(stage.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

    // The display report ends the start-up; the frames follow and go on.
    bool started = false;
    for (int i = 0; i < 3000 && !started; ++i) {
        started = project.ReportLog().find("Bpp : ") != std::string::npos;
        if (!started)
            SleepMs(10);
    }
    EXPECT_TRUE(started) << project.ReportLog();
    SleepMs(started ? runMs : 0);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself: " << project.ReportLog();
    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(project.ReportLog().find("App : ver 680"), std::string::npos);
}

}  // namespace

TEST_F(GameProject, TheProgramRunsTheSampleAndClosesOnRequest)
{
    RunSampleAndClose(*this, "", 1000);
}

TEST_F(GameProject, TheProgramPlaysASampleStageNamedOnItsCommandLine)
{
    RunSampleAndClose(*this, "data\\vekm\\Stage1.vekm", 3000);
}
