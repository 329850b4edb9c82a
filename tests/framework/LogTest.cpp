/*
 * Drives the report log and the error check log through real files in a temporary folder and
 * compares the text that lands in them. Names such as R.txt are read back relative to the current
 * folder, although the log is created under dir.Path(), so the tests depend on TempDir making its
 * folder the current one. The log's path, the error check setting and a running clock measure live
 * in the process, not in the test, so several tests end a measure or put a setting back before
 * they leave.
 */
#include "framework/Log.h"
#include "framework/Thread.h"
#include "framework/Path.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string FileText(const std::string& path)
{
    auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// One line from WriteLog and seven from WriteSystemReport make the eight lines expected, so
// another line in the report shifts both the count and the indices below.
TEST(LogTest, ReportLogStartsWithVersionAndSystemReport)
{
    TempDir dir;
    SetECLog(0, "EC_Game.txt");
    std::string name = "Report_Game.txt";
    ASSERT_EQ(MakeAbsolutePath(name), 1);
    ASSERT_EQ(CreateReportLog(name.c_str()), 1);
    ASSERT_EQ(WriteLog("App : ver %s", "680"), 1);
    ASSERT_EQ(WriteSystemReport(), 1);
    std::istringstream lines(FileText("Report_Game.txt"));
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0], "App : ver 680");
    const char* prefixes[] = {"OS : ", "CPU : ", "Mem Total : ", "Mem Free : ", "Vir Total : ",
                              "Vir Free : ", "HD Free : "};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(got[i + 1].rfind(prefixes[i], 0), 0u) << got[i + 1];
    // got[1] is the OS line, since the App line holds index 0.
    EXPECT_NE(got[1].find(" PID 2 Build "), std::string::npos);
    EXPECT_NE(got[3].find(".", 12), std::string::npos); // three decimals on totals
    // the disk line never shows more than 2048 MB
    double mb = std::stod(got[7].substr(10));
    EXPECT_LE(mb, 2048.0);
    // The error check log was set to off, and setting its name alone must not create the file.
    EXPECT_FALSE(std::filesystem::exists("EC_Game.txt"));
}

std::vector<std::string> LinesOf(const std::string& path)
{
    std::istringstream text(FileText(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// The processor line's clock in MHz.
int ClockOf(const std::string& cpuLine)
{
    // Takes what follows the last space, so a line ending in " 3000" gives 3000. std::stoi throws
    // when no number stands there, which fails the calling test.
    return std::stoi(cpuLine.substr(cpuLine.rfind(' ') + 1));
}

// StartSystemReport leaves the clock measure running, and lines written meanwhile must come out
// behind the seven report lines, in the order of the calls. Three ways of writing are mixed here:
// WriteLog, WriteLogBoth and a stream from OpenReportLogForAppend.
TEST(LogTest, LinesWrittenWhileTheClockIsMeasuredFollowTheSystemReportInOrder)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    ASSERT_EQ(WriteLog("App : ver %s", "680"), 1);
    ASSERT_EQ(StartSystemReport(), 1);
    // Longer than the 1024 bytes at which WriteLogBoth cuts, to show that WriteLog keeps a long
    // line whole even while the measure runs.
    const std::string big(1500, 'z');
    EXPECT_EQ(WriteLog("first %s", big.c_str()), 1);
    EXPECT_EQ(WriteLogBoth("second %d", 2), 1);
    FILE* file = OpenReportLogForAppend();
    ASSERT_TRUE(file);
    std::fputs("third\nfourth\n", file);
    std::fclose(file);
    EXPECT_EQ(WriteLog("fifth"), 1);
    // Ends the measure now, so "sixth" is written after the report and the held lines are in the
    // file.
    FinishSystemReport();
    EXPECT_EQ(WriteLog("sixth"), 1);

    const std::vector<std::string> got = LinesOf("R.txt");
    // One App line, seven report lines and six later ones.
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(got[0], "App : ver 680");
    const char* prefixes[] = {"OS : ", "CPU : ", "Mem Total : ", "Mem Free : ", "Vir Total : ", "Vir Free : ",
                              "HD Free : "};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(got[i + 1].rfind(prefixes[i], 0), 0u) << got[i + 1];
    EXPECT_GT(ClockOf(got[2]), 0) << got[2];
    // Skips the App line and the seven report lines: 1 + 7 = 8.
    const std::vector<std::string> after(got.begin() + 8, got.end());
    EXPECT_EQ(after, (std::vector<std::string>{"first " + big, "second 2", "third", "fourth", "fifth", "sixth"}));
}

TEST(LogTest, AMeasureLeftToItsEndWritesTheReportAndLaterLinesGoStraightToTheLog)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    ASSERT_EQ(StartSystemReport(), 1);
    ASSERT_EQ(WriteLog("held"), 1);
    // Polls for at most about 8 seconds (800 waits of 10 ms) until the seven report lines and
    // "held" are there. FinishSystemReport is not called before this, as that would hide a measure
    // that cannot end by itself.
    for (int i = 0; i < 800 && LinesOf("R.txt").size() < 8; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(LinesOf("R.txt").size(), 8u) << "the measure ends by itself";
    ASSERT_EQ(WriteLog("straight"), 1);
    const std::vector<std::string> got = LinesOf("R.txt");
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0].rfind("OS : ", 0), 0u);
    EXPECT_GT(ClockOf(got[1]), 0) << got[1];
    EXPECT_EQ(got[7], "held");
    EXPECT_EQ(got[8], "straight");
    // The measure has already ended, so finishing it again must add nothing to the nine lines.
    FinishSystemReport();
    EXPECT_EQ(LinesOf("R.txt").size(), 9u) << "nothing is written twice";
}

TEST(LogTest, WithoutAThreadForTheMeasureTheReportIsWrittenAtOnce)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    // With thread starts refused, StartSystemReport has to do the whole report inside the call and
    // still return 1. The refusal is lifted straight afterwards, as it would otherwise reach later
    // tests.
    RefuseThreadStarts(1);
    ASSERT_EQ(StartSystemReport(), 1);
    RefuseThreadStarts(0);
    ASSERT_EQ(WriteLog("after"), 1);
    const std::vector<std::string> got = LinesOf("R.txt");
    // Seven report lines and "after"; the clock must be a real figure here too.
    ASSERT_EQ(got.size(), 8u);
    EXPECT_GT(ClockOf(got[1]), 0) << got[1];
    EXPECT_EQ(got[7], "after");
    FinishSystemReport();
}

TEST(LogTest, ANewReportLogEndsTheMeasureIntoTheOldOneAndAMissingLogStartsNone)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/A.txt").c_str()), 1);
    ASSERT_EQ(StartSystemReport(), 1);
    ASSERT_EQ(WriteLog("to A"), 1);
    // Creating B while the measure for A runs must first complete A: seven report lines plus "to
    // A" make eight. B starts empty, so nothing held for A leaks into it.
    ASSERT_EQ(CreateReportLog((dir.Path() + "/B.txt").c_str()), 1);
    EXPECT_EQ(LinesOf("A.txt").size(), 8u);
    EXPECT_EQ(LinesOf("A.txt").back(), "to A");
    EXPECT_EQ(FileText("B.txt"), "");

    // With the file gone, starting a report and writing a line both return 0, and neither they nor
    // FinishSystemReport may bring the file back.
    std::filesystem::remove("B.txt");
    EXPECT_EQ(StartSystemReport(), 0);
    EXPECT_EQ(WriteLog("x"), 0);
    FinishSystemReport();
    EXPECT_FALSE(std::filesystem::exists("B.txt"));
}

TEST(LogTest, WriteLogWithoutCreatedLogWritesNothing)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    // The log's path is still set, but its file is missing. The writers must report 0 instead of
    // creating it anew.
    std::filesystem::remove("R.txt");
    EXPECT_EQ(WriteLog("x"), 0);
    EXPECT_EQ(WriteLogBoth("x"), 0);
    EXPECT_FALSE(std::filesystem::exists("R.txt"));
}

TEST(LogTest, ErrorCheckLogOffWritesNothingOnTruncatesFirstThenAppends)
{
    TempDir dir;
    SetECLog(0, "EC_Editor.txt");
    WriteECLog("a");
    EXPECT_EQ(WriteECLogF("%d", 1), 0);
    EXPECT_FALSE(std::filesystem::exists("EC_Editor.txt"));

    // Old content that must be gone after the first write with the log on, while the second write
    // has to append.
    WriteBytes("EC_Editor.txt", {'o', 'l', 'd', '\n'});
    SetECLog(1, "EC_Editor.txt");
    WriteECLog("first");
    EXPECT_EQ(WriteECLogF("second %d", 2), 1);
    EXPECT_EQ(FileText("EC_Editor.txt"), "first\nsecond 2\n");

    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    // WriteLogBoth reaches the report log and, as it is on, the error check log as well.
    ASSERT_EQ(WriteLogBoth("both %s", "x"), 1);
    EXPECT_EQ(FileText("R.txt"), "both x\n");
    EXPECT_EQ(FileText("EC_Editor.txt"), "first\nsecond 2\nboth x\n");
    // Switched off again because the setting outlasts the test, and later calls of WriteLogBoth
    // would write to this file too.
    SetECLog(0, "EC_Editor.txt");
}

TEST(LogTest, LongLinesOfWriteLogBothAreCut)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    std::string big(3000, 'y');
    ASSERT_EQ(WriteLogBoth("%s", big.c_str()), 1);
    // The limit covers the whole output of the call: 3000 characters come out as 1024 bytes in the
    // file.
    EXPECT_EQ(FileText("R.txt").size(), 1024u);
}

// Programs that write one log at once (a second copy writes into the running copy's) keep
// every line whole and lose none.
TEST(LogTest, LinesOfSeveralProgramsWritingAtOnceStayWholeAndAllThere)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    constexpr int kPrograms = 4, kLines = 400;
    const auto filler = [](int program, int line) { return std::string(static_cast<size_t>((line * 37 + program * 11) % 900), static_cast<char>('a' + program)); };
    std::vector<pid_t> children;
    for (int program = 0; program < kPrograms; ++program) {
        const pid_t child = ::fork();
        // The child leaves through _exit, so it runs neither the destructor of TempDir, which
        // belongs to the parent, nor the rest of the test program.
        if (child == 0) {
            for (int line = 0; line < kLines; ++line)
                WriteLog("%d %d %s.", program, line, filler(program, line).c_str());
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    // The log is read after every child has ended, otherwise lines still to come would count as
    // lost.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::pair<int, int>> seen;
    for (const std::string& text : LinesOf("R.txt")) {
        int program = -1, line = -1;
        char rest[1024] = {};
        // The longest third field is 899 letters and a full stop, below the 1000 that sscanf takes
        // and the 1024 of the buffer.
        ASSERT_EQ(std::sscanf(text.c_str(), "%d %d %1000s", &program, &line, rest), 3) << text;
        ASSERT_TRUE(program >= 0 && program < kPrograms && line >= 0 && line < kLines) << text;
        EXPECT_EQ(std::string(rest), filler(program, line) + ".") << "a broken line: " << text;
        // The set catches a doubled line at its insertion, and its final size of 4 * 400 = 1600
        // shows that none is missing.
        EXPECT_TRUE(seen.insert({program, line}).second) << "twice: " << text;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kPrograms * kLines));
}

// A report log planted as a link (to a file of the user's) or sharing its file with another
// name is not written: the file stays as it was, the log goes to the state folder, and
// the note says why.
TEST(LogTest, AReportLogThatIsALinkGoesToTheStateFolderAndTheLinkedFileStays)
{
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories("project");
    const std::vector<unsigned char> mine = {'m', 'i', 'n', 'e', '\n'};
    const char* const previous = std::getenv("XDG_STATE_HOME");
    // Copied because setenv may make the pointer from getenv invalid.
    const std::string kept = previous ? previous : "";
    ::setenv("XDG_STATE_HOME", (dir.Path() + "/state").c_str(), 1);
    ASSERT_EQ(::chdir("project"), 0);
    const struct {
        bool symbolic;
        const char* reason;
    } cases[] = {{true, "it is a symbolic link"}, {false, "it has another hard link"}};
    for (const auto& c : cases) {
        // The flag must make no difference here: with either value the linked file is neither
        // emptied nor appended to.
        for (const bool emptied : {true, false}) {
            SCOPED_TRACE(c.reason);
            // Written afresh in each round, so damage done in one cannot pass into the next.
            WriteBytes(dir.Path() + "/mine.txt", mine);
            // Removes the link itself, not the file it leads to. The log in the state folder goes
            // too, so that the text compared below comes from this round alone.
            fs::remove("Report_Game.txt");
            fs::remove(dir.Path() + "/state/pellicor/Report_Game.txt");
            if (c.symbolic)
                fs::create_symlink(dir.Path() + "/mine.txt", "Report_Game.txt");
            else
                fs::create_hard_link(dir.Path() + "/mine.txt", "Report_Game.txt");
            std::string note;
            const std::string log = CreateReportLogOrElsewhere("Report_Game.txt", note, emptied);
            EXPECT_EQ(log, dir.Path() + "/state/pellicor/Report_Game.txt");
            EXPECT_NE(note.find(std::string("cannot be written (") + c.reason + ")"), std::string::npos) << note;
            ASSERT_EQ(WriteLog("a line"), 1);
            EXPECT_EQ(FileText(log), "a line\n");
            EXPECT_EQ(ReadBytes(dir.Path() + "/mine.txt"), mine);
        }
    }
    // Leaves the project folder and moves the report log to a plain file, so later writes do not
    // go to the state folder of this test.
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    CreateReportLog((dir.Path() + "/R.txt").c_str());
    if (previous)
        ::setenv("XDG_STATE_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

// A line the log cannot take (the disk is full) goes to standard error, with the reason
// told once; the log keeps what was written before.
TEST(LogTest, LinesALogCannotTakeGoToStandardErrorWithTheReason)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    ASSERT_EQ(WriteLog("before"), 1);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);  // standard error: a file would meet the same limit
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], 2);
        // The default action of SIGXFSZ would end the child. Ignored, it lets the write fail with
        // "File too large", which is the reason expected in the message.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit full = {7, 7};  // no byte past "before\n"
        ::setrlimit(RLIMIT_FSIZE, &full);
        // A line that ends up on standard error still counts as written, so the two calls add up
        // to 2.
        const int written = WriteLog("first lost") + WriteLog("second lost");
        ::_exit(written == 2 ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    ::close(pipeFds[1]);
    int status = 0;
    // Waiting before reading works because the child's few lines fit in the pipe's buffer.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(FileText("R.txt"), "before\n");
    std::string told;
    char buffer[4096];
    // Ends at end of file, which comes only because the parent has closed its own writing end.
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    // The reason stands once, ahead of both lost lines.
    EXPECT_NE(told.find(": " + dir.Path() + "/R.txt cannot be written (File too large); its lines go to standard error\n"
                        "first lost\nsecond lost\n"),
              std::string::npos)
        << told;
}

TEST(LogTest, OperatingSystemVersionTest)
{
    int major = 0, minor = 0;
    char text[260];
    EXPECT_GT(GetOSName(text, &major, &minor), 0);
    EXPECT_EQ(IsOSVersionAtLeast(major, minor), 1);
    EXPECT_EQ(IsOSVersionAtLeast(major + 1, 0), 0);
    // The major number decides first: a lower major passes even with minor 99, and a higher one
    // fails even with 0.
    EXPECT_EQ(IsOSVersionAtLeast(major - 1, 99), 1);
}

} // namespace
