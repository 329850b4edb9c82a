#pragma once
// An X server for a test, with a window manager, and the waits around it.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// An X server of its own (Xvfb) for a test, with a window manager when one is named (one
// that runs a start-up command once it manages the screen, as openbox does); it
// ends with the object.
class XDisplay {
public:
    explicit XDisplay(const char* windowManager = nullptr, const char* screen = "800x600x24")
    {
        // A number drawn from a wide range, not the lowest free one: a program that starts
        // slowly and reaches for a display the test has ended must not find another
        // test's server there.
        std::random_device seed;
        std::mt19937 draw(seed() ^ static_cast<unsigned>(getpid()));
        std::uniform_int_distribution<int> numbers(1000, 29999);
        for (int attempt = 0; attempt < 20 && name_.empty(); ++attempt)
            StartServer(numbers(draw), screen);
        if (!name_.empty() && windowManager)
            StartManager(windowManager, true);
    }
    // Starts the window manager; with `waitReady`, returns once it manages the screen.
    void StartManager(const char* windowManager, bool waitReady)
    {
        // The manager says it is ready by running its start-up command, once it has
        // taken over the screen and manages what is mapped from then on: a window
        // mapped earlier, while it still starts, may never be shown (and the toolkit
        // then waits for it for good).
        const std::string ready = std::filesystem::temp_directory_path() /
                                  ("pellicor-wm-ready-" + std::to_string(getpid()) + "-" + name_.substr(1));
        std::filesystem::remove(ready);
        const std::string startup = waitReady ? "touch " + ready : "true";
        manager_ = fork();
        if (manager_ == 0) {
            setenv("DISPLAY", name_.c_str(), 1);
            execlp(windowManager, windowManager, "--startup", startup.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitReady ? 20 : 0);
        while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::filesystem::remove(ready);
    }
    ~XDisplay()
    {
        for (const pid_t pid : {manager_, server_})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // ":N", empty when the server did not start.
    const std::string& Name() const { return name_; }
    // The server ends (as at a lost session), the window manager left to notice.
    void EndServer()
    {
        if (server_ > 0 && kill(server_, SIGTERM) == 0)
            waitpid(server_, nullptr, 0);
        server_ = -1;
    }
    // What a command run on the display printed.
    std::string Run(const std::string& command) const
    {
        std::string output;
        // Bounded: a window that never answers (xdotool's --sync) fails its test instead of hanging it.
        const std::string bounded = command.rfind("timeout ", 0) == 0 ? command : "timeout 30 env " + command;
        if (FILE* pipe = popen(("DISPLAY=" + name_ + " " + bounded + " 2>/dev/null").c_str(), "r")) {
            char buffer[512];
            for (size_t got = 0; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                output.append(buffer, got);
            pclose(pipe);
        }
        return output;
    }

private:
    // Xvfb on display `number`; ends at once where another server has it.
    void StartServer(int number, const char* screen)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        const std::string display = ":" + std::to_string(number);
        server_ = fork();
        if (server_ == 0) {
            close(pipeFds[0]);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        // The server writes the number and its newline apart once it takes connections,
        // and ends when the newline finds the pipe closed: read up to the newline.
        std::string written;
        char c = 0;
        ssize_t got = 0;
        while ((got = read(pipeFds[0], &c, 1)) != 0 && c != '\n') {
            if (got > 0)
                written += c;
            else if (errno != EINTR)
                break;
        }
        close(pipeFds[0]);
        if (written == display.substr(1)) {
            name_ = display;
            return;
        }
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
        server_ = -1;
    }

    pid_t server_ = -1;
    pid_t manager_ = -1;
    std::string name_;
};

inline bool Installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Asks `done` every `stepMs` until it holds or `seconds` pass; its last answer.
template <class Done>
bool PollUntil(Done done, int seconds, int stepMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool held = done();
    while (!held && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
        held = done();
    }
    return held;
}

