// The one-copy lock and the notices to the editor.
#include "AppTestSupport.h"
#include "app/EditorNotice.h"
#include "framework/SingleInstance.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one test.
struct ScopedEnv {
    // Keeps the name as a pointer, so it must outlive the object; the tests pass constants.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // An unset variable is not the same as an empty one, so one that did not exist is removed
        // rather than set to empty.
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace

using Result = cSingleInstance::Result;

TEST(SingleInstanceTest, OneHolderAtATimeWithItsProcessId)
{
    TempDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path());
    cSingleInstance first("\x83Q\x81[\x83\x80");  // "ゲーム"
    // Same name, so both objects compete for one lock file.
    cSingleInstance second("\x83Q\x81[\x83\x80");
    ASSERT_EQ(first.Acquire(), Result::Held);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(first.Path().rfind(dir.Path() + "/", 0), 0u) << "the lock lies in the runtime folder";
    std::ifstream file(first.Path());
    long pid = 0;
    file >> pid;
    EXPECT_EQ(pid, static_cast<long>(getpid()));

    // The two objects exclude each other even though they live in the same process.
    EXPECT_EQ(second.Acquire(), Result::Taken) << "a running copy holds it";
    EXPECT_FALSE(second.AcquireWithin(20));
    first.Release();
    // Succeeds because the first holder has let go; the same call failed just before the release.
    EXPECT_TRUE(second.AcquireWithin(20));
    EXPECT_TRUE(second.Held());

    cSingleInstance other("Pellicor_Editor");
    EXPECT_EQ(other.Acquire(), Result::Held) << "another name is another lock";
}

// Without a runtime folder of the user's own, the lock goes to a 0700 folder of the
// user's own in the shared temporary folder.
TEST(SingleInstanceTest, WithoutAPrivateRuntimeFolderTheLockGoesToTheUsersOwnFolder)
{
    TempDir shared;
    ScopedEnv tmp("TMPDIR", shared.Path());
    const std::string own = shared.Path() + "/pellicor-" + std::to_string(geteuid());
    const std::string groupWritable = shared.Path() + "/group";
    ASSERT_EQ(mkdir(groupWritable.c_str(), 0700), 0);
    // The mode given to mkdir is reduced by the umask, so the group's write bit is set separately.
    ASSERT_EQ(chmod(groupWritable.c_str(), 0770), 0);
    // An empty variable, a folder that does not exist and a folder the group can write to must all
    // lead to the same fallback.
    for (const std::string& runtime : {std::string(), shared.Path() + "/missing", groupWritable}) {
        SCOPED_TRACE(runtime);
        ScopedEnv env("XDG_RUNTIME_DIR", runtime);
        cSingleInstance lock("Pellicor_Editor");
        EXPECT_EQ(lock.Path().rfind(own + "/pellicor-", 0), 0u) << lock.Path();
        // The first round makes the user's own folder; the later rounds find it there and must
        // accept it.
        ASSERT_EQ(lock.Acquire(), Result::Held) << lock.Error();
        struct stat s;
        ASSERT_EQ(lstat(own.c_str(), &s), 0);
        // The mask takes in the set-id and sticky bits too, so the mode must be exactly 0700.
        EXPECT_EQ(s.st_mode & 07777, 0700u);
        EXPECT_FALSE(std::filesystem::exists(shared.Path() + "/missing")) << "the runtime folder is not made";
    }
}

// A folder others can write to, or one that is not the user's own, holds no lock:
// the lock is refused, not taken for a running copy.
TEST(SingleInstanceTest, AFolderOthersControlIsRefused)
{
    TempDir shared;
    ScopedEnv tmp("TMPDIR", shared.Path());
    // An empty runtime folder sends the lock to the user's own folder, the place each case fills
    // with something unsuitable.
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    const std::string own = shared.Path() + "/pellicor-" + std::to_string(geteuid());
    const std::string elsewhere = shared.Path() + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    const struct {
        const char* name;
        // Returns whether the obstacle could be set up.
        std::function<bool()> plant;
    } cases[] = {
        {"writable by the group", [&] { return mkdir(own.c_str(), 0700) == 0 && chmod(own.c_str(), 0770) == 0; }},
        {"writable by all", [&] { return mkdir(own.c_str(), 0700) == 0 && chmod(own.c_str(), 01777) == 0; }},
        {"a link to a folder", [&] { return symlink(elsewhere.c_str(), own.c_str()) == 0; }},
        {"a file", [&] { return std::ofstream(own).good(); }},
        {"another user's", [&] { return geteuid() == 0 && mkdir(own.c_str(), 0700) == 0 && chown(own.c_str(), 65534, 65534) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes a planted link itself and not the folder it points to, so elsewhere is still
        // there for the check below.
        std::filesystem::remove_all(own);
        if (!c.plant()) {
            // Giving a folder to another user needs root. Only that case may be skipped; if any
            // other cannot be set up, the test fails.
            EXPECT_TRUE(std::string(c.name) == "another user's" && geteuid() != 0) << "cannot plant";
            continue;
        }
        cSingleInstance lock("Pellicor_Editor");
        EXPECT_EQ(lock.Acquire(), Result::Unusable);
        // The message has to start with the folder it is about, followed by the reason.
        EXPECT_EQ(lock.Error().rfind(own + ": ", 0), 0u) << lock.Error();
        EXPECT_FALSE(lock.Held());
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing is made through the link";
    }
}

// Whatever lies in the lock's place that is not the user's own plain file of one name is
// refused and left as it was: a link's target, or the other name of a hard link, keeps its bytes.
TEST(SingleInstanceTest, ALockFileOfTheWrongKindIsRefusedAndLeftAlone)
{
    TempDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path());
    const std::string path = SingleInstancePath("Pellicor_Editor");
    const std::string victim = dir.Path() + "/victim";
    // The lambdas use the comma operator, so the result is that of the last call alone. The
    // temporary stream is closed when the return expression ends, so its text is in the file
    // before the lock is tried.
    const struct {
        const char* name;
        std::function<bool()> plant;
    } cases[] = {
        {"a link to a file", [&] { return std::ofstream(victim) << "keep me", symlink(victim.c_str(), path.c_str()) == 0; }},
        {"a link to nothing", [&] { return symlink((dir.Path() + "/made").c_str(), path.c_str()) == 0; }},
        {"a hard link to a file", [&] { return std::ofstream(victim) << "keep me", link(victim.c_str(), path.c_str()) == 0; }},
        {"a folder", [&] { return mkdir(path.c_str(), 0700) == 0; }},
        {"a pipe", [&] { return mkfifo(path.c_str(), 0600) == 0; }},
        {"another user's file",
         [&] { return geteuid() == 0 && std::ofstream(path) << "4242\n", chown(path.c_str(), 65534, 65534) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        if (!c.plant()) {
            EXPECT_TRUE(std::string(c.name) == "another user's file" && geteuid() != 0) << "cannot plant";
            continue;
        }
        struct stat before;
        // lstat describes a link itself rather than its target, so replacing the link would show
        // up in the comparison.
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        {
            // The inner block ends the lock's life before the second look, so its destructor is
            // covered by the check too.
            cSingleInstance lock("Pellicor_Editor");
            EXPECT_EQ(lock.Acquire(), Result::Unusable);
            EXPECT_EQ(lock.Error().rfind(path + ": ", 0), 0u) << lock.Error();
            // No holder is reported, not even for the file that contains a number.
            EXPECT_EQ(lock.HolderPid(), 0);
        }
        struct stat after;
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        // Opening the dangling link must not create its target.
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/made"));
    }
    std::ifstream kept(victim);
    std::string text;
    std::getline(kept, text);
    // The text written through the planting steps is intact, so neither the link nor the hard link
    // led to a change in the victim.
    EXPECT_EQ(text, "keep me");
}

TEST(EditorNoticeTest, NoticesReachTheEditorsSocket)
{
    TempDir dir;
    const std::string path = dir.Path() + "/editor.sock";
    // The socket is bound before the sends, so both notices wait in its queue until they are read.
    int fd = apptest::BindDatagramSocket(path);
    ASSERT_GE(fd, 0);

    {
        ScopedEnv socketPath(kEditorSocketVariable, path);
        EXPECT_TRUE(SendEditorNotice(1, 1));
        EXPECT_TRUE(SendEditorNotice(0, 0));
    }
    // A notice carries its two arguments and then the sender's process id.
    const int32_t expected[2][3] = {{1, 1, static_cast<int32_t>(getpid())}, {0, 0, static_cast<int32_t>(getpid())}};
    for (const auto& want : expected) {
        unsigned char bytes[64];
        // MSG_DONTWAIT makes a missing notice fail at once instead of blocking. The buffer is
        // larger than a notice, so one that is too long would show in the returned size.
        ASSERT_EQ(recv(fd, bytes, sizeof bytes, MSG_DONTWAIT), kEditorNoticeBytes);
        for (int i = 0; i < 3; ++i) {
            // The bytes are put together lowest first. The top byte is widened to unsigned before
            // the shift, so it cannot shift into the sign bit of an int.
            const int32_t value = static_cast<int32_t>(bytes[i * 4] | bytes[i * 4 + 1] << 8 | bytes[i * 4 + 2] << 16 |
                                                       static_cast<uint32_t>(bytes[i * 4 + 3]) << 24);
            EXPECT_EQ(value, want[i]) << "value " << i;
        }
    }
    close(fd);

    // Without an editor the notices go nowhere.
    unsetenv(kEditorSocketVariable);
    EXPECT_FALSE(SendEditorNotice(1, 1));
    // A path with no socket behind it must give false, just like an unset variable.
    ScopedEnv gone(kEditorSocketVariable, dir.Path() + "/missing.sock");
    EXPECT_FALSE(SendEditorNotice(0, 1));
}
