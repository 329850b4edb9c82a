// The program pellicor-game itself, run without a display on the sample game.
#include "AppTestSupport.h"
#include "SampleProject.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace apptest;

TEST_F(GameProject, TheProgramRunsTheSampleAndClosesOnRequest)
{
    std::string error;
    ASSERT_TRUE(sample::WriteSampleProject(error)) << error;
    const std::string program = std::string(PELLICOR_BIN_DIR) + "/pellicor-game";
    std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                    "XDG_RUNTIME_DIR=" + dir.Path(), "HOME=" + dir.Path()};
    if (const char* path = std::getenv("PATH"))
        env.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    // The display report ends the start-up; the title's frames follow and go on.
    bool started = false;
    for (int i = 0; i < 3000 && !started; ++i) {
        started = ReportLog().find("Bpp : ") != std::string::npos;
        if (!started)
            SleepMs(10);
    }
    ASSERT_TRUE(started) << ReportLog();
    SleepMs(1000);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself: " << ReportLog();
    // A close request (the window manager's, here SIGTERM) ends it in order.
    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReportLog().find("App : ver 680"), std::string::npos);
}
