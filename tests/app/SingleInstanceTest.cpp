// The one-copy lock and the notices to the editor.
#include "AppTestSupport.h"
#include "app/EditorNotice.h"
#include "framework/SingleInstance.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one test.
struct ScopedEnv {
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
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

TEST(SingleInstanceTest, OneHolderAtATimeWithItsProcessId)
{
    TempDir dir;
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path());
    cSingleInstance first("\x83Q\x81[\x83\x80");  // "ゲーム"
    cSingleInstance second("\x83Q\x81[\x83\x80");
    ASSERT_TRUE(first.Acquire());
    EXPECT_EQ(first.Path().rfind(dir.Path() + "/", 0), 0u) << "the lock lies in the runtime folder";
    std::ifstream file(first.Path());
    long pid = 0;
    file >> pid;
    EXPECT_EQ(pid, static_cast<long>(getpid()));

    EXPECT_FALSE(second.Acquire());
    EXPECT_FALSE(second.AcquireWithin(20));
    first.Release();
    EXPECT_TRUE(second.AcquireWithin(20));
    EXPECT_TRUE(second.Held());

    cSingleInstance other("Pellicor_Editor");
    EXPECT_TRUE(other.Acquire()) << "another name is another lock";
}

TEST(SingleInstanceTest, WithoutARuntimeFolderTheSharedFolderNamesTheUser)
{
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    const cSingleInstance lock("Pellicor_Editor");
    EXPECT_EQ(lock.Path().rfind("/tmp/pellicor-" + std::to_string(getuid()) + "-", 0), 0u) << lock.Path();
}

TEST(EditorNoticeTest, NoticesReachTheEditorsSocket)
{
    TempDir dir;
    const std::string path = dir.Path() + "/editor.sock";
    int fd = apptest::BindDatagramSocket(path);
    ASSERT_GE(fd, 0);

    {
        ScopedEnv socketPath(kEditorSocketVariable, path);
        EXPECT_TRUE(SendEditorNotice(1, 1));
        EXPECT_TRUE(SendEditorNotice(0, 0));
    }
    const int32_t expected[2][3] = {{1, 1, static_cast<int32_t>(getpid())}, {0, 0, static_cast<int32_t>(getpid())}};
    for (const auto& want : expected) {
        unsigned char bytes[64];
        ASSERT_EQ(recv(fd, bytes, sizeof bytes, MSG_DONTWAIT), kEditorNoticeBytes);
        for (int i = 0; i < 3; ++i) {
            const int32_t value = static_cast<int32_t>(bytes[i * 4] | bytes[i * 4 + 1] << 8 | bytes[i * 4 + 2] << 16 |
                                                       static_cast<uint32_t>(bytes[i * 4 + 3]) << 24);
            EXPECT_EQ(value, want[i]) << "value " << i;
        }
    }
    close(fd);

    // Without an editor the notices go nowhere.
    unsetenv(kEditorSocketVariable);
    EXPECT_FALSE(SendEditorNotice(1, 1));
    ScopedEnv gone(kEditorSocketVariable, dir.Path() + "/missing.sock");
    EXPECT_FALSE(SendEditorNotice(0, 1));
}
