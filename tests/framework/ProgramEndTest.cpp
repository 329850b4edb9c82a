// Every end of a program leaves its cause in the report log, also an end by a signal
// while the program waits where it cannot close in order.
#include "framework/DisplayCrashGuard.h"
#include "framework/Log.h"
#include "framework/Path.h"
#include "framework/ProgramEnd.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string FileText(const std::string& path)
{
    auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

class ProgramEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramEnd();
        SetEndSignalForTest(0);
        std::string name = "Report.txt";
        MakeAbsolutePath(name);
        ASSERT_EQ(CreateReportLog(name.c_str()), 1);
    }
    void TearDown() override
    {
        CreateReportLog((dir.Path() + "/Report.txt").c_str());  // not standard error any longer
        ResetProgramEnd();
        SetEndSignalForTest(0);
    }
    TempDir dir;
};

TEST_F(ProgramEnd, TheEndLineGivesTheCause)
{
    const struct {
        int signal;
        const char* failure;
        bool fatal;
        int exitCode;
        const char* cause;
    } cases[] = {
        {0, nullptr, false, 0, "closed by the user (exit 0)"},
        {SIGTERM, nullptr, false, 0, "signal 15 (SIGTERM), closed in order (exit 0)"},
        {SIGINT, nullptr, false, 0, "signal 2 (SIGINT), closed in order (exit 0)"},
        {0, "bmp\\Title.bmp", true, 1, "failure: bmp\\Title.bmp (exit 1)"},
        // A box's text and its reason below it stay on the one end line.
        {0, "bmp\\Title.bmp\nno such file", true, 1, "failure: bmp\\Title.bmp no such file (exit 1)"},
        {0, nullptr, false, 1, "failure (exit 1)"},
        // A box that told of a failure the program went on from is no cause of a close.
        {0, "wave\\a.wav", false, 0, "closed by the user (exit 0)"},
    };
    for (const auto& c : cases) {
        ResetProgramEnd();
        SetEndSignalForTest(c.signal);
        if (c.failure)
            NoteFailure(c.failure);
        if (c.fatal)
            NoteFatalEnd();
        EXPECT_EQ(EndCause(c.exitCode), c.cause);
    }
}

TEST_F(ProgramEnd, TheFailureCurrentAtTheFatalCloseStaysItsCause)
{
    NoteFailure("first");
    NoteFatalEnd();
    NoteFailure("a box while closing");
    EXPECT_TRUE(FatalEndNoted());
    EXPECT_EQ(EndCause(1), "failure: first (exit 1)");
}

TEST_F(ProgramEnd, TheEndLineIsWrittenOnce)
{
    WriteEndLine(0);
    WriteEndLine(1);
    EXPECT_EQ(FileText("Report.txt"), "End : closed by the user (exit 0)\n");
}

// A child that installs the signals and then waits as in a box that is never answered
// (`closes`: it looks for the signal as the game's window loop does, and ends in order).
pid_t StartChild(int graceMs, bool closes)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    InstallEndSignals(graceMs);
    for (;;) {
        if (closes && EndSignal() != 0) {
            WriteEndLine(0);
            _exit(0);
        }
        ::usleep(1000);
    }
}

int WaitEnd(pid_t pid)
{
    // Generous: only a hang fails.
    int status = 0;
    for (int waited = 0; waited < 10000; waited += 5) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        ::usleep(5000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "still running 10 s after the signal";
    return status;
}

// The signal is sent once the child's handler for it shows in /proc.
bool HandlerInstalled(pid_t pid, int signal)
{
    for (int waited = 0; waited < 10000; waited += 5) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigCgt:", 0) == 0 &&
                (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0)
                return true;
        ::usleep(5000);
    }
    return false;
}

TEST_F(ProgramEnd, ASignalEndsAWaitingProgramWithItsLine)
{
    const struct {
        int graceMs;
        bool closes;
        int signal;
        bool bySignal;  // else exit 0
        const char* line;
    } cases[] = {
        {0, false, SIGTERM, true, "End : signal 15 (SIGTERM)\n"},
        {0, false, SIGINT, true, "End : signal 2 (SIGINT)\n"},
        {200, false, SIGTERM, true, "End : signal 15 (SIGTERM)\n"},  // a box that never closes
        {200, false, SIGHUP, true, "End : signal 1 (SIGHUP)\n"},
        {5000, true, SIGTERM, false, "End : signal 15 (SIGTERM), closed in order (exit 0)\n"},
    };
    for (const auto& c : cases) {
        CreateReportLog((dir.Path() + "/Report.txt").c_str());
        const pid_t pid = StartChild(c.graceMs, c.closes);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(HandlerInstalled(pid, c.signal));
        ASSERT_EQ(::kill(pid, c.signal), 0);
        const int status = WaitEnd(pid);
        if (c.bySignal) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << c.signal << " " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        EXPECT_EQ(FileText("Report.txt"), c.line) << c.signal;
    }
}

TEST_F(ProgramEnd, ASecondSignalEndsAProgramThatHasNotClosedYet)
{
    const pid_t pid = StartChild(60000, false);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(HandlerInstalled(pid, SIGTERM));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // The first one's close is still pending (a minute): the second ends it, by the
    // first signal taken (either may come first).
    ASSERT_TRUE(HandlerInstalled(pid, SIGINT));
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    const int status = WaitEnd(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const int signal = WTERMSIG(status);
    EXPECT_TRUE(signal == SIGTERM || signal == SIGINT) << signal;
    EXPECT_EQ(FileText("Report.txt"), signal == SIGTERM ? "End : signal 15 (SIGTERM)\n" : "End : signal 2 (SIGINT)\n");
}

// A program that closed in order on the signal, whose tearing down outlasts the signal's
// deadline, ends with the exit code its end line gives, not by the signal.
TEST_F(ProgramEnd, AClosedProgramSlowToTearDownEndsWithItsLinesExitCode)
{
    const pid_t pid = fork();
    if (pid == 0) {
        InstallEndSignals(200);
        while (EndSignal() == 0)
            ::usleep(1000);
        WriteEndLine(0);
        for (;;)
            ::usleep(1000);
    }
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(HandlerInstalled(pid, SIGTERM));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const int status = WaitEnd(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(FileText("Report.txt"), "End : signal 15 (SIGTERM), closed in order (exit 0)\n");
}

// A library that cannot go on (a display connection broken) ends the program at once
// from whichever threads meet it: one end line, after the lines the system report still
// held back, and exit 1.
TEST_F(ProgramEnd, AnEndAtOnceFromTwoThreadsWritesOneLineAfterTheHeldReport)
{
    const pid_t pid = fork();
    if (pid == 0) {
        StartSystemReport();
        WriteLog("a line the report holds back");
        std::thread other([] { EndNowAsFailure("the display went"); });
        EndNowAsFailure("the display went");
    }
    ASSERT_GT(pid, 0);
    const int status = WaitEnd(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string log = FileText("Report.txt");
    const std::string end = "a line the report holds back\nEnd : failure: the display went (exit 1)\n";
    EXPECT_EQ(log.rfind(end), log.size() - end.size()) << log;
    EXPECT_EQ(log.find("End : "), log.rfind("End : ")) << log;
    EXPECT_NE(log.find("HD Free : "), std::string::npos) << log;
}

// An exit() that is not main's return (a library whose display connection broke) ends
// the program there with its cause, running no exit handler made meanwhile (no
// destructor that would touch what is still in use); after the end line was written in
// order, the exit is that line's. Allowed again, exit() is the C library's.
TEST_F(ProgramEnd, AnExitFromALibraryEndsWithItsCauseAndNoExitHandler)
{
    const struct {
        const char* what;
        bool caught;
        bool closedInOrder;
        int exitCode;
        const char* log;
    } cases[] = {
        {"caught", true, false, 1, "End : failure: the display went (exit 1)\n"},
        {"after the end line", true, true, 0, "End : closed by the user (exit 0)\n"},
        {"allowed", false, false, 3, "exit handler\n"},
    };
    for (const auto& c : cases) {
        fs::resize_file("Report.txt", 0);
        const pid_t pid = fork();
        if (pid == 0) {
            CatchForeignExits("the display went");
            std::atexit([] {
                WriteLog("exit handler");
                _exit(3);  // before the test program's own handlers
            });
            if (!c.caught)
                AllowExits();
            if (c.closedInOrder)
                WriteEndLine(0);
            std::exit(3);
        }
        ASSERT_GT(pid, 0);
        const int status = WaitEnd(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << c.what << ": " << status;
        EXPECT_EQ(FileText("Report.txt"), c.log) << c.what;
    }
}

// A write to a connection whose other end has gone (a display's server ended) fails with
// EPIPE, for the program to tell, instead of ending the program by SIGPIPE untold.
TEST_F(ProgramEnd, AWriteToAClosedConnectionFailsInsteadOfEndingTheProgram)
{
    const pid_t pid = fork();
    if (pid == 0) {
        InstallEndSignals(0);
        int ends[2];
        if (pipe(ends) != 0)
            _exit(90);
        ::close(ends[0]);
        _exit(write(ends[1], "x", 1) == -1 && errno == EPIPE ? 0 : 91);
    }
    ASSERT_GT(pid, 0);
    const int status = WaitEnd(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A crash while a display guard is up is the display's loss where the X server of DISPLAY
// no longer takes connections or has hung up the program's: it ends with the guard's cause
// (what the program asked to run before an end at once comes first). While the server
// answers, the crash stays a crash.
TEST_F(ProgramEnd, ACrashUnderADisplayGuardIsTheDisplaysLossOnlyWhereTheServerIsGone)
{
    enum class Server { kNone, kAnswers, kHungUp };
    const struct {
        const char* what;
        Server server;
        bool lost;
    } cases[] = {
        {"no server", Server::kNone, true},
        {"the server answers", Server::kAnswers, false},
        {"the server hung up the program's connection", Server::kHungUp, true},
    };
    for (const auto& c : cases) {
        fs::resize_file("Report.txt", 0);
        // A number no test's X server takes; the server, where there is one, its abstract socket.
        const std::string number = std::to_string(30000 + getpid() % 10000);
        const std::string path = "/tmp/.X11-unix/X" + number;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path + 1, path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        int server = -1;
        if (c.server != Server::kNone) {
            server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), length), 0) << c.what;
            ASSERT_EQ(listen(server, 4), 0);
        }
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", (":" + number).c_str(), 1);
            if (c.server == Server::kHungUp) {
                const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
                if (connect(connection, reinterpret_cast<const sockaddr*>(&address), length) != 0)
                    _exit(90);
                char byte = 0;
                if (read(connection, &byte, 1) != 0)  // until the server closes it
                    _exit(91);
            }
            BeforeEndingAtOnce([] { WriteLog("before the end"); });
            const DisplayCrashGuard guard("the display went");
            volatile std::uintptr_t unmapped = 16;  // read at run time: no null check, no warning
            *reinterpret_cast<volatile int*>(unmapped) = 1;
            _exit(92);
        }
        ASSERT_GT(pid, 0);
        if (c.server == Server::kHungUp)
            ::close(accept(server, nullptr, nullptr));
        const int status = WaitEnd(pid);
        if (server >= 0)
            ::close(server);
        if (c.lost) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what << ": " << status;
            EXPECT_EQ(FileText("Report.txt"), "before the end\nEnd : failure: the display went (exit 1)\n") << c.what;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status)) << c.what << ": " << status;
            EXPECT_EQ(FileText("Report.txt").find("End : "), std::string::npos) << c.what;
        }
    }
}

// The report log where the project's file cannot be written: the user's state folder,
// else standard error, with a note that says why.
TEST_F(ProgramEnd, AReportLogThatCannotBeWrittenGoesToTheStateFolderOrStandardError)
{
    const std::string state = dir.Path() + "/state";
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string savedState = saved ? saved : "";
    const struct {
        const char* what;
        bool folderInPlace;  // else a FIFO
        bool stateWritable;
    } cases[] = {
        {"a folder in its place", true, true},
        {"a FIFO in its place", false, true},
        {"and no state folder", true, false},
    };
    for (const auto& c : cases) {
        fs::remove_all("Report_Game.txt");
        fs::remove_all(state);
        if (c.folderInPlace)
            fs::create_directory("Report_Game.txt");
        else
            ASSERT_EQ(::mkfifo("Report_Game.txt", 0644), 0);
        // A file where the state folder would be: nothing can be made below it.
        if (c.stateWritable)
            setenv("XDG_STATE_HOME", state.c_str(), 1);
        else
            setenv("XDG_STATE_HOME", (dir.Path() + "/Report.txt").c_str(), 1);
        std::string note;
        const std::string log = CreateReportLogOrElsewhere("Report_Game.txt", note);
        EXPECT_NE(note.find("Report_Game.txt cannot be written ("), std::string::npos) << c.what << ": " << note;
        if (c.stateWritable) {
            EXPECT_EQ(log, state + "/pellicor/Report_Game.txt") << c.what;
            EXPECT_NE(note.find("the report log is " + log), std::string::npos) << note;
            EXPECT_EQ(WriteLog("line"), 1);
            EXPECT_EQ(FileText(log), "line\n") << c.what;
        } else {
            EXPECT_EQ(log, "") << c.what;
            EXPECT_NE(note.find("without its report log"), std::string::npos) << note;
            testing::internal::CaptureStderr();
            EXPECT_EQ(WriteLog("line"), 1);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "line\n");
        }
    }
    fs::remove_all("Report_Game.txt");
    if (saved)
        setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

}  // namespace
