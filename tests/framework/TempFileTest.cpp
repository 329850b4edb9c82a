#include "framework/TempFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

// An access ACL as the system stores it ("system.posix_acl_access"): owner rw, user 4242
// rw, group r, mask rw, others none.
std::vector<char> AccessAcl()
{
    struct Entry {
        uint16_t tag, perm;
        uint32_t id;
    };
    const Entry entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 6, 4242}, {0x04, 4, 0xFFFFFFFF}, {0x10, 6, 0xFFFFFFFF},
                             {0x20, 0, 0xFFFFFFFF}};
    std::vector<char> bytes(4 + sizeof entries);
    const uint32_t version = 2;
    std::memcpy(bytes.data(), &version, 4);
    std::memcpy(bytes.data() + 4, entries, sizeof entries);
    return bytes;
}

std::vector<char> Attribute(const char* path, const char* name)
{
    std::vector<char> value(4096);
    const ssize_t got = ::getxattr(path, name, value.data(), value.size());
    value.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return value;
}

std::set<std::string> Names()
{
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator("."))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace

// Only what is provably a leftover goes: this host's temporaries whose program has ended,
// and any other (another host's on a shared folder, or one named without the host) only
// once it is older than any save. Names that are not temporaries stay.
TEST(TempFileTest, OnlyProvableLeftoversAreRemoved)
{
    TempDir dir;
    const std::string host = TemporaryHostName();
    const std::string dead = std::to_string(EndedPid()), self = std::to_string(::getpid());
    const auto twoDaysAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    const struct {
        std::string name;
        bool folder;
        bool old;
        bool removed;
    } cases[] = {
        {"~pellicor-" + host + "-" + dead + "-aB3xYz", false, false, true},
        {"~pellicor-" + host + "-" + dead + "-Q1w2E3", true, false, true},  // a copy of a folder cut short
        {"~pellicor-" + host + "-1-abcdef", false, true, false},            // its program still runs
        {"~pellicor-" + host + "-" + self + "-abcdef", false, true, false}, // this program's own save
        {"~pellicor-other.host-" + dead + "-abcdef", false, false, false},  // another machine may be saving
        {"~pellicor-other.host-" + dead + "-ghijkl", true, false, false},
        {"~pellicor-other.host-1-abcdef", false, true, true},
        {"~pellicor-other_host-" + dead + "-ghijkl", true, true, true},
        {"~pellicor-" + dead + "-aB3xYz", false, false, false},  // named before the host was
        {"~pellicor-" + dead + "-Q1w2E3", false, true, true},
        {"~pellicor-1-abcdef", true, true, true},
        {"~pellicor-" + dead + "-abc", false, true, false},
        {"~pellicor-" + host + "-" + dead + "-abcdef.vekm_680", false, true, false},
        {"~pellicor-bad!host-" + dead + "-abcdef", false, true, false},
        {"~pellicor--" + dead + "-abcdef", false, true, false},
        {"~pellicor-x-abcdef", false, true, false},
        {"Stage.vekr_680", false, true, false},
    };
    std::set<std::string> expected;
    int removed = 0;
    for (const auto& c : cases) {
        if (c.folder) {
            std::filesystem::create_directories(c.name + "/data");
            WriteBytes(c.name + "/data/x", {1});
            std::filesystem::last_write_time(c.name + "/data", twoDaysAgo);
        } else {
            WriteBytes(c.name, {1});
        }
        if (c.old)
            std::filesystem::last_write_time(c.name, twoDaysAgo);
        if (!c.removed)
            expected.insert(c.name);
        removed += c.removed ? 1 : 0;
    }

    EXPECT_EQ(RemoveLeftoverTemporaries("."), removed);
    EXPECT_EQ(Names(), expected);
}

// A save through a symbolic link leaves its temporary beside the file the link ends at,
// whatever the chain; the folder a link lies in is cleared together with those folders.
TEST(TempFileTest, LeftoversBesideTheFilesThatLinksEndAtAreRemoved)
{
    TempDir dir;
    const std::string leftover = "~pellicor-" + TemporaryHostName() + "-" + std::to_string(EndedPid()) + "-aB3xYz";
    const std::string live = "~pellicor-" + TemporaryHostName() + "-1-abcdef";
    for (const char* folder : {"vekm/real", "far", "chain", "missing", "linked", "alone"})
        std::filesystem::create_directories(folder);
    WriteBytes("vekm/real/Big.vekm_680", {1});
    WriteBytes("far/Pal.vekc", {1});
    std::filesystem::create_symlink("real/Big.vekm_680", "vekm/Big.vekm_680");
    std::filesystem::create_symlink("../far/Pal.vekc", "chain/Pal.vekc");
    std::filesystem::create_symlink("../chain/Pal.vekc", "vekm/Pal.vekc");
    std::filesystem::create_symlink("../missing/New.vekm_680", "vekm/New.vekm_680");  // a save makes it
    std::filesystem::create_symlink("../linked", "vekm/folder");  // a folder: no save goes through it
    const struct {
        std::string path;
        bool removed;
    } cases[] = {
        {"vekm/real/" + leftover, true},
        {"far/" + leftover, true},
        {"missing/" + leftover, true},
        {"vekm/real/" + live, false},  // its program still runs
        {"chain/" + leftover, false},  // a link passed on the way: no save writes there
        {"linked/" + leftover, false},
        {"alone/" + leftover, false},  // no link of vekm leads there
    };
    int removed = 0;
    for (const auto& c : cases) {
        WriteBytes(c.path, {1});
        removed += c.removed ? 1 : 0;
    }
    EXPECT_EQ(RemoveLeftoverTemporaries("vekm"), removed);
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(c.path), !c.removed) << c.path;
    EXPECT_EQ(std::filesystem::read_symlink("vekm/Big.vekm_680"), "real/Big.vekm_680");
}

// A file the programs write on their own (the player's files, the editor's settings, the
// stage backup) is project content that may come from someone else: a symbolic link that
// leads out of the project refuses its save and the file outside keeps its bytes; a hard
// link to a file outside gets a file of its own. The project's fixed files follow links.
TEST(TempFileTest, FilesWrittenUnaskedAreNotSavedThroughLinksOutOfTheProject)
{
    TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories("outside/folder");
    fs::create_directories("project/user_data/story");
    fs::create_directories("project/e_data");
    fs::create_directories("project/data/work");
    fs::create_directories("project/data/database");
    fs::create_directories("project/inside");
    const std::vector<unsigned char> mine = {'m', 'i', 'n', 'e'}, saved = {'n', 'e', 'w'};
    const std::string outside = dir.Path() + "/outside/";
    ASSERT_EQ(::chdir("project"), 0);
    const std::string missing = outside + "missing.txt";  // a link to no file yet
    const struct {
        std::string name;
        std::string link;  // where a symbolic link in its place leads; "" for none
        std::string victim;  // the file outside that must keep its bytes, or the target inside
        bool refused;
    } cases[] = {
        {"user_data/Option.dat", outside + "option.txt", outside + "option.txt", true},
        {"user_data/story/Story01.dat", "../../../outside/story.txt", outside + "story.txt", true},
        {"user_data/KeyConfig.dat", missing, missing, true},
        {"e_data/EditConfig.dat", outside + "config.txt", outside + "config.txt", true},
        {"data/work/Stage1.vekm_680", outside + "stage.txt", outside + "stage.txt", true},
        {"user_data/challenge/Challenge.dat", "", outside + "folder/Challenge.dat", true},  // its folder leads out
        {"user_data/Boot.dat", "", outside + "boot.txt", false},  // a hard link
        {"user_data/free/Stage1.rkg", "../../inside/rank.dat", "inside/rank.dat", false},
        {"data/database/Database.dat", outside + "shared.dat", outside + "shared.dat", false},
    };
    fs::create_directories("user_data/free");
    fs::create_symlink(outside + "folder", "user_data/challenge");
    for (const auto& c : cases) {
        if (c.victim != missing)
            WriteBytes(c.victim, mine);
        if (!c.link.empty())
            fs::create_symlink(c.link, c.name);
        else if (c.name == "user_data/Boot.dat")
            fs::create_hard_link(c.victim, c.name);
    }
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ReplaceFileWith(c.name, saved.data(), saved.size(), &error), !c.refused) << c.name;
        if (c.refused) {
            EXPECT_EQ(error, "the file is a link that leads outside the project folder") << c.name;
            EXPECT_EQ(fs::exists(c.victim), c.victim != missing) << c.name;
            if (c.victim != missing) {
                EXPECT_EQ(ReadBytes(c.victim), mine) << c.name;
            }
        } else if (c.link.empty()) {
            EXPECT_EQ(ReadBytes(c.victim), mine) << c.name;  // the other name keeps the old bytes
            EXPECT_EQ(ReadBytes(c.name), saved) << c.name;
        } else {
            EXPECT_EQ(ReadBytes(c.victim), saved) << c.name;  // through the link, as before
            EXPECT_TRUE(fs::is_symlink(c.name)) << c.name;
        }
    }
    for (const char* folder : {"../outside", "../outside/folder", "user_data", "user_data/story", "e_data", "data/work"})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().rfind("~pellicor-", 0), std::string::npos) << entry.path();
}

// A folder the programs make, or a file they move, on their own stays in the project: never
// made or moved through a link that leads out of it, nor through a link to nothing; the
// refusal gives the gate's reason, and the folder outside gets nothing.
TEST(TempFileTest, FoldersMadeAndFilesMovedOnTheirOwnStayInTheProject)
{
    TempDir dir;
    namespace fs = std::filesystem;
    const std::string outside = dir.Path() + "/outside";
    fs::create_directories("outside");
    fs::create_directories("project/data/vekm");
    fs::create_directories("project/data/work");
    ASSERT_EQ(::chdir("project"), 0);
    fs::create_symlink(outside, "user_data");
    fs::create_symlink(outside, "data/vekm/old_ver");
    fs::create_symlink(outside + "/made", "e_data");
    fs::create_symlink("../vekm/none.dat", "data/work/Soon.vekm_680");
    fs::create_directories("data/vekm/kept");
    const std::vector<unsigned char> old = {'o', 'l', 'd'};
    WriteBytes("data/vekm/Old.vekm_640", old);
    WriteBytes("data/vekm/kept/Old.vekm_640", {'k'});
    const std::string outFolder = "the folder is a link that leads outside the project folder";
    const std::string outFile = "the file is a link that leads outside the project folder";
    const struct {
        const char* folder;
        bool made;
        std::string refused;
    } folders[] = {
        {"user_data/story", false, outFolder}, {"e_data", false, outFolder}, {"user_data", true, ""}, {"bmp", true, ""},
    };
    for (const auto& c : folders) {
        std::string refused = "-";
        EXPECT_EQ(MakeOwnFolder(c.folder, &refused), c.made) << c.folder;
        EXPECT_EQ(refused, c.refused) << c.folder;
    }
    EXPECT_TRUE(fs::is_directory("bmp"));
    const struct {
        const char* to;
        std::string refused;  // "" with `moved` false: a file is there
        bool moved;
    } moves[] = {
        {"data/vekm/old_ver/Old.vekm_640", outFile, false},
        {"data/work/Soon.vekm_680", "the file is a symbolic link to no file", false},
        {"data/vekm/kept/Old.vekm_640", "", false},
        {"data/work/Old.vekm_640", "", true},
    };
    for (const auto& c : moves) {
        std::string refused = "-";
        EXPECT_EQ(MoveOwnFile("data/vekm/Old.vekm_640", c.to, &refused), c.moved) << c.to;
        EXPECT_EQ(refused, c.refused) << c.to;
        EXPECT_EQ(fs::exists("data/vekm/Old.vekm_640"), !c.moved) << c.to;
    }
    EXPECT_EQ(ReadBytes("data/work/Old.vekm_640"), old);
    EXPECT_EQ(ReadBytes("data/vekm/kept/Old.vekm_640"), (std::vector<unsigned char>{'k'}));
    EXPECT_FALSE(fs::exists("data/vekm/none.dat"));
    EXPECT_TRUE(fs::is_empty(outside));
}

// The start's clear-up of leftovers never reaches out of the project: not through a
// project folder that is a link, nor beside the file a link leads to.
TEST(TempFileTest, LeftoversOutsideTheProjectStayWhateverTheLinks)
{
    TempDir dir;
    namespace fs = std::filesystem;
    const std::string leftover = "~pellicor-" + TemporaryHostName() + "-" + std::to_string(EndedPid()) + "-aB3xYz";
    fs::create_directories("outside/saves");
    fs::create_directories("outside/files");
    fs::create_directories("project/data");
    WriteBytes("outside/files/Shared.dat", {1});
    for (const char* path : {"outside/saves/", "outside/files/", "project/data/"})
        WriteBytes(path + leftover, {1});
    ASSERT_EQ(::chdir("project"), 0);
    fs::create_symlink(dir.Path() + "/outside/saves", "user_data");
    fs::create_symlink(dir.Path() + "/outside/files/Shared.dat", "data/Shared.dat");
    EXPECT_EQ(RemoveLeftoverTemporaries("user_data"), 0);
    EXPECT_EQ(RemoveLeftoverTemporaries("data"), 1);
    EXPECT_FALSE(fs::exists("data/" + leftover));
    EXPECT_TRUE(fs::exists(dir.Path() + "/outside/saves/" + leftover));
    EXPECT_TRUE(fs::exists(dir.Path() + "/outside/files/" + leftover));
}

// The host's name in a temporary's name is cut to characters that are safe in a file name
// and that the name's parts are not split at.
TEST(TempFileTest, TheHostsNameIsKeptToSafeCharacters)
{
    const std::pair<std::string, std::string> cases[] = {
        {"build-07.example.org", "build_07.example.org"},
        {"a/b c\\d~e", "a_b_c_d_e"},
        {"\xE3\x83\x9B\xE3\x82\xB9\xE3\x83\x88", "_________"},
        {std::string(40, 'h'), std::string(32, 'h')},
        {"", "host"},
    };
    for (const auto& [raw, safe] : cases)
        EXPECT_EQ(SafeHostName(raw), safe) << raw;
    EXPECT_EQ(TemporaryHostName(), SafeHostName(TemporaryHostName()));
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
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind(
                  "~pellicor-" + TemporaryHostName() + "-" + std::to_string(::getpid()) + "-", 0),
              0u);
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(path).permissions()), 0666 & ~mask);
    const std::string folder = CreateTemporaryFolder(".");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(FolderOf("name"), ".");
}

// The new file carries the old one's extended attributes, its ACL among them, as it
// carries its mode.
TEST(TempFileTest, ASaveKeepsTheFilesExtendedAttributesAndAcl)
{
    TempDir dir;
    const std::vector<uint8_t> old = {1, 2, 3};
    ASSERT_TRUE(ReplaceFileWith("shared.dat", old.data(), old.size()));
    if (::setxattr("shared.dat", "user.origin", "project a", 9, 0) != 0)
        GTEST_SKIP() << "the file system keeps no user attributes: " << std::strerror(errno);
    std::vector<char> big(3000, 'x');
    ASSERT_EQ(::setxattr("shared.dat", "user.big", big.data(), big.size(), 0), 0);
    const std::vector<char> acl = AccessAcl();
    const bool withAcl = ::setxattr("shared.dat", "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    struct stat before{};
    ASSERT_EQ(::stat("shared.dat", &before), 0);

    const std::vector<uint8_t> now = {4, 5};
    std::string error;
    ASSERT_TRUE(ReplaceFileWith("shared.dat", now.data(), now.size(), &error)) << error;
    EXPECT_EQ(ReadBytes("shared.dat"), now);
    EXPECT_EQ(Attribute("shared.dat", "user.origin"), std::vector<char>({'p', 'r', 'o', 'j', 'e', 'c', 't', ' ', 'a'}));
    EXPECT_EQ(Attribute("shared.dat", "user.big"), big);
    struct stat after{};
    ASSERT_EQ(::stat("shared.dat", &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (withAcl) {
        EXPECT_EQ(Attribute("shared.dat", "system.posix_acl_access"), acl);
    }
}

// The state a commit gives is the saved file's as it stands once renamed into place (the
// rename changes its change time), and stays that file's when another program replaces the
// path afterwards; a commit that did not happen gives none.
TEST(TempFileTest, TheCommittedStateIsTheSavedFilesOwn)
{
    TempDir dir;
    const std::vector<uint8_t> bytes = {1, 2, 3, 4};
    cReplacingFile file;
    ASSERT_TRUE(file.Open("saved.dat"));
    ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
    EXPECT_EQ(file.Committed(), nullptr);
    ASSERT_TRUE(file.Commit());
    ASSERT_NE(file.Committed(), nullptr);
    const struct stat committed = *file.Committed();
    struct stat onDisk{};
    ASSERT_EQ(::stat("saved.dat", &onDisk), 0);
    EXPECT_EQ(committed.st_ino, onDisk.st_ino);
    EXPECT_EQ(committed.st_size, 4);
    EXPECT_EQ(committed.st_mtim.tv_sec, onDisk.st_mtim.tv_sec);
    EXPECT_EQ(committed.st_mtim.tv_nsec, onDisk.st_mtim.tv_nsec);
    EXPECT_EQ(committed.st_ctim.tv_sec, onDisk.st_ctim.tv_sec);
    EXPECT_EQ(committed.st_ctim.tv_nsec, onDisk.st_ctim.tv_nsec);

    ASSERT_TRUE(ReplaceFileWith("saved.dat", bytes.data(), 2));
    EXPECT_EQ(file.Committed()->st_ino, committed.st_ino);

    cReplacingFile unmade;
    EXPECT_FALSE(unmade.Commit());
    EXPECT_EQ(unmade.Committed(), nullptr);
}
