#pragma once
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

// Starts the built program `name` headless in the current folder (the project), with
// `argument` on its command line when it is not empty, its user folders in `home` and
// `extraEnv` added to its environment (an entry there replaces one of the same name);
// under `wrapper` (a program and its arguments, found on the PATH) when given; its
// standard error written to the file `standardError` when given. The process id, or 0
// when it did not start.
inline pid_t SpawnProgram(const std::string& name, const std::string& home, const std::string& argument,
                          std::vector<std::string> extraEnv, const std::vector<std::string>& wrapper = {},
                          const char* standardError = nullptr)
{
    const std::string program = std::string(PELLICOR_BIN_DIR) + "/" + name;
    const std::vector<std::string> base = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "QT_QPA_PLATFORM=offscreen",
                                           "XDG_RUNTIME_DIR=" + home, "HOME=" + home, "UBSAN_OPTIONS=halt_on_error=1"};
    std::vector<std::string> env;
    for (const std::string& entry : base) {
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : extraEnv)
            replaced = replaced || extra.compare(0, key.size(), key) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    for (const char* name : {"PATH", "DBUS_SESSION_BUS_ADDRESS"})
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& arg : wrapper)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(const_cast<char*>(program.c_str()));
    if (!argument.empty())
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    if (standardError)
        posix_spawn_file_actions_addopen(&files, 2, standardError, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&files);
    return started ? pid : 0;
}

// The game program so, with `stage` as its argument.
inline pid_t SpawnGame(const std::string& home, const std::string& stage, std::vector<std::string> extraEnv,
                       const std::vector<std::string>& wrapper = {})
{
    return SpawnProgram("pellicor-game", home, stage, std::move(extraEnv), wrapper);
}

// Waits for a started game to end; its exit code, or -1 when it ended by a signal or had
// to be stopped after `seconds`.
inline int WaitForGame(pid_t pid, int seconds = 60)
{
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
