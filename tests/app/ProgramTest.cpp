// The program pellicor-game itself, run without a display on the sample game.
#include "AppTestSupport.h"
#include "SampleProject.h"
#include "support/SpawnGame.h"

#include <csignal>
#include <sys/wait.h>

using namespace apptest;

namespace {

// Starts pellicor-game on the sample with `stage` on its command line (none when empty),
// lets it run `runMs` after its start-up and closes it as the window manager would
// (SIGTERM). The program's own sanitizer findings end it with a failure.
void RunSampleAndClose(GameProject& project, const std::string& stage, int runMs)
{
    std::string error;
    ASSERT_TRUE(sample::WriteSampleProject(error)) << error;
    const pid_t pid = SpawnGame(project.dir.Path(), stage, {"ASAN_OPTIONS=detect_leaks=1"});
    ASSERT_NE(pid, 0);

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
