#include "framework/Log.h"
#include "framework/Thread.h"
#include "framework/Path.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <chrono>
#include <sstream>
#include <thread>

namespace {

std::string FileText(const std::string& path)
{
    auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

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
    EXPECT_NE(got[1].find(" PID 2 Build "), std::string::npos);
    EXPECT_NE(got[3].find(".", 12), std::string::npos); // three decimals on totals
    // the disk line never shows more than 2048 MB
    double mb = std::stod(got[7].substr(10));
    EXPECT_LE(mb, 2048.0);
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
    return std::stoi(cpuLine.substr(cpuLine.rfind(' ') + 1));
}

TEST(LogTest, LinesWrittenWhileTheClockIsMeasuredFollowTheSystemReportInOrder)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    ASSERT_EQ(WriteLog("App : ver %s", "680"), 1);
    ASSERT_EQ(StartSystemReport(), 1);
    const std::string big(1500, 'z');
    EXPECT_EQ(WriteLog("first %s", big.c_str()), 1);
    EXPECT_EQ(WriteLogBoth("second %d", 2), 1);
    FILE* file = OpenReportLogForAppend();
    ASSERT_TRUE(file);
    std::fputs("third\nfourth\n", file);
    std::fclose(file);
    EXPECT_EQ(WriteLog("fifth"), 1);
    FinishSystemReport();
    EXPECT_EQ(WriteLog("sixth"), 1);

    const std::vector<std::string> got = LinesOf("R.txt");
    ASSERT_EQ(got.size(), 14u);
    EXPECT_EQ(got[0], "App : ver 680");
    const char* prefixes[] = {"OS : ", "CPU : ", "Mem Total : ", "Mem Free : ", "Vir Total : ", "Vir Free : ",
                              "HD Free : "};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(got[i + 1].rfind(prefixes[i], 0), 0u) << got[i + 1];
    EXPECT_GT(ClockOf(got[2]), 0) << got[2];
    const std::vector<std::string> after(got.begin() + 8, got.end());
    EXPECT_EQ(after, (std::vector<std::string>{"first " + big, "second 2", "third", "fourth", "fifth", "sixth"}));
}

TEST(LogTest, AMeasureLeftToItsEndWritesTheReportAndLaterLinesGoStraightToTheLog)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    ASSERT_EQ(StartSystemReport(), 1);
    ASSERT_EQ(WriteLog("held"), 1);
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
    FinishSystemReport();
    EXPECT_EQ(LinesOf("R.txt").size(), 9u) << "nothing is written twice";
}

TEST(LogTest, WithoutAThreadForTheMeasureTheReportIsWrittenAtOnce)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    RefuseThreadStarts(1);
    ASSERT_EQ(StartSystemReport(), 1);
    RefuseThreadStarts(0);
    ASSERT_EQ(WriteLog("after"), 1);
    const std::vector<std::string> got = LinesOf("R.txt");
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
    ASSERT_EQ(CreateReportLog((dir.Path() + "/B.txt").c_str()), 1);
    EXPECT_EQ(LinesOf("A.txt").size(), 8u);
    EXPECT_EQ(LinesOf("A.txt").back(), "to A");
    EXPECT_EQ(FileText("B.txt"), "");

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

    WriteBytes("EC_Editor.txt", {'o', 'l', 'd', '\n'});
    SetECLog(1, "EC_Editor.txt");
    WriteECLog("first");
    EXPECT_EQ(WriteECLogF("second %d", 2), 1);
    EXPECT_EQ(FileText("EC_Editor.txt"), "first\nsecond 2\n");

    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    ASSERT_EQ(WriteLogBoth("both %s", "x"), 1);
    EXPECT_EQ(FileText("R.txt"), "both x\n");
    EXPECT_EQ(FileText("EC_Editor.txt"), "first\nsecond 2\nboth x\n");
    SetECLog(0, "EC_Editor.txt");
}

TEST(LogTest, LongLinesOfWriteLogBothAreCut)
{
    TempDir dir;
    ASSERT_EQ(CreateReportLog((dir.Path() + "/R.txt").c_str()), 1);
    std::string big(3000, 'y');
    ASSERT_EQ(WriteLogBoth("%s", big.c_str()), 1);
    EXPECT_EQ(FileText("R.txt").size(), 1024u);
}

TEST(LogTest, OperatingSystemVersionTest)
{
    int major = 0, minor = 0;
    char text[260];
    EXPECT_GT(GetOSName(text, &major, &minor), 0);
    EXPECT_EQ(IsOSVersionAtLeast(major, minor), 1);
    EXPECT_EQ(IsOSVersionAtLeast(major + 1, 0), 0);
    EXPECT_EQ(IsOSVersionAtLeast(major - 1, 99), 1);
}

} // namespace
