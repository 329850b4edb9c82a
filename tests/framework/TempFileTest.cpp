#include "framework/TempFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A process id that no running program has (a child that has ended).
pid_t EndedPid()
{
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::set<std::string> Names()
{
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator("."))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace

TEST(TempFileTest, OnlyTheLeftoversOfEndedProgramsAreRemoved)
{
    TempDir dir;
    const std::string dead = "~pellicor-" + std::to_string(EndedPid()) + "-";
    const std::string self = "~pellicor-" + std::to_string(::getpid()) + "-";
    WriteBytes(dead + "aB3xYz", {1});
    std::filesystem::create_directories(dead + "Q1w2E3/data");  // a copy of a folder cut short
    WriteBytes("~pellicor-1-abcdef", {1});                       // its program still runs
    WriteBytes(self + "abcdef", {1});                             // this program's own save
    for (const std::string& other : {dead + "abc", dead + "abcdef.vekm_680", std::string("Stage.vekr_680"),
                                     std::string("~pellicor-x-abcdef")})
        WriteBytes(other, {1});
    const std::set<std::string> before = Names();

    EXPECT_EQ(RemoveLeftoverTemporaries("."), 2);
    std::set<std::string> expected = before;
    expected.erase(dead + "aB3xYz");
    expected.erase(dead + "Q1w2E3");
    EXPECT_EQ(Names(), expected);
}

TEST(TempFileTest, TemporariesAreMadeInTheGivenFolderWithTheUsualPermissions)
{
    TempDir dir;
    std::filesystem::create_directories("bmp");
    std::string path;
    const int fd = CreateTemporaryFile("bmp", path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(FolderOf(path), "bmp");
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("~pellicor-" + std::to_string(::getpid()) + "-", 0),
              0u);
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(path).permissions()), 0666 & ~mask);
    const std::string folder = CreateTemporaryFolder(".");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(FolderOf("name"), ".");
}
