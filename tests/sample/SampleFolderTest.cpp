// pellicor-make-sample run on a folder as `./pellicor.sh run` and a user run it: the sample
// goes where it is missing or unedited, a project edited there stays byte for byte.
#include "SampleFolder.h"
#include "support/SampleGame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <xxhash.h>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int code = -1;
    std::string output, errors;
};

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// pellicor-make-sample FOLDER, run in the current folder.
ToolRun MakeSample(const std::string& folder)
{
    const std::string program = std::string(PELLICOR_BIN_DIR) + "/pellicor-make-sample";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "tool.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "tool.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folder.c_str()), nullptr};
    pid_t pid = 0;
    ToolRun run;
    int status = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0 && waitpid(pid, &status, 0) == pid &&
        WIFEXITED(status))
        run.code = WEXITSTATUS(status);
    posix_spawn_file_actions_destroy(&actions);
    run.output = ReadText("tool.out");
    run.errors = ReadText("tool.err");
    return run;
}

// A line of the written list: the XXH3 hash of the bytes and the path.
std::string ListLine(const std::string& bytes, const std::string& path)
{
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIx64 " ", static_cast<uint64_t>(XXH3_64bits(bytes.data(), bytes.size())));
    return text + path + "\n";
}

// A folder below the build folder, as the build's own sample lies, removed afterwards
// with the folders kept aside beside it.
class BuildSampleFolder {
public:
    BuildSampleFolder()
    {
        std::string pattern = std::string(PELLICOR_BIN_DIR) + "/../sample-test-XXXXXX";
        if (::mkdtemp(pattern.data()))
            path_ = fs::canonical(pattern).string();
    }
    ~BuildSampleFolder()
    {
        std::error_code ec;
        if (path_.empty())
            return;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(path_).parent_path(), ec))
            if (entry.path().string().rfind(path_, 0) == 0)
                fs::remove_all(entry.path(), ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

constexpr const char* kStage = "data/vekm/Stage1.vekm_680";

}  // namespace

TEST(SampleFolder, AStageEditedInTheFolderKeepsItsBytesAndTheKeepingIsTold)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(CopySampleGame(dir.Path() + "/game", error)) << error;
    std::string stage = ReadText(fs::path("game") / kStage);
    ASSERT_GT(stage.size(), 100u);
    stage[100] = static_cast<char>(stage[100] ^ 1);
    WriteText(fs::path("game") / kStage, stage);
    WriteText("game/data/vekm/Mine.vekm_680", "mine");
    const std::string picture = ReadText("game/bmp/Block.bmp");

    const ToolRun run = MakeSample("game");
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(ReadText(fs::path("game") / kStage), stage);
    EXPECT_EQ(ReadText("game/data/vekm/Mine.vekm_680"), "mine");
    EXPECT_EQ(ReadText("game/bmp/Block.bmp"), picture);
    EXPECT_EQ(run.output, std::string("game: your edited project is kept as it is (") + kStage +
                              " differs from the sample as written); write the sample into another folder to have it again\n");
    EXPECT_FALSE(fs::exists(fs::path("game") / sample::kWrittenList));
    // Ready for the editor's test play all the same: the game program beside the tool, linked.
    EXPECT_TRUE(fs::is_symlink("game/pellicor-game"));
    EXPECT_TRUE(fs::equivalent("game/pellicor-game", fs::path(PELLICOR_BIN_DIR) / "pellicor-game"));
}

// A sample written by an earlier build (its list records other bytes) is written again
// where it was not edited; what the user added or set stays.
TEST(SampleFolder, AnUneditedEarlierSampleIsWrittenAgainAroundTheUsersOwnFiles)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(CopySampleGame(dir.Path(), error)) << error;
    const std::string picture = ReadText("bmp/Block.bmp"), stage = ReadText(kStage);
    const std::string older = picture.substr(0, picture.size() - 1);
    WriteText("bmp/Block.bmp", older);
    WriteText(sample::kWrittenList, std::string(sample::kWrittenListHeader) + "\n" + ListLine(older, "bmp/Block.bmp"));
    fs::remove(kStage);
    WriteText("System.ini", "WindowMode=0\r\n");
    WriteText("data/vekm/Mine.vekm_680", "mine");
    WriteText("pellicor-game", "the user's own");

    const ToolRun run = MakeSample(".");
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadText("bmp/Block.bmp"), picture);
    EXPECT_EQ(ReadText(kStage), stage);
    EXPECT_EQ(ReadText("System.ini"), "WindowMode=0\r\n");
    EXPECT_EQ(ReadText("data/vekm/Mine.vekm_680"), "mine");
    EXPECT_EQ(ReadText("pellicor-game"), "the user's own");
    EXPECT_NE(ReadText(sample::kWrittenList).find(ListLine(picture, "bmp/Block.bmp")), std::string::npos);
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().filename().string().rfind("~pellicor-", 0), std::string::npos) << entry.path();
}

// A file the sample wrote (its list names it) that the user deleted is an edit like any
// other: the project stays as it is and the deletion is told.
struct DeletedCase {
    const char* name;
    bool edit;  // bmp/Block.bmp changed as well
    std::string told;
};

class SampleFileDeleted : public ::testing::TestWithParam<DeletedCase> {};

TEST_P(SampleFileDeleted, KeepsTheProjectAndIsTold)
{
    TempDir dir;
    std::string error;
    ASSERT_TRUE(CopySampleGame(dir.Path() + "/game", error)) << error;
    const std::string block = ReadText("game/bmp/Block.bmp");
    const std::string list = std::string(sample::kWrittenListHeader) + "\n" + ListLine(block, "bmp/Block.bmp") +
                             ListLine(ReadText(fs::path("game") / kStage), kStage);
    WriteText(fs::path("game") / sample::kWrittenList, list);
    fs::remove(fs::path("game") / kStage);
    if (GetParam().edit)
        WriteText("game/bmp/Block.bmp", "mine");

    const ToolRun run = MakeSample("game");
    EXPECT_EQ(run.code, 0) << run.errors;
    EXPECT_EQ(run.output, "game: your edited project is kept as it is " + GetParam().told +
                              "; write the sample into another folder to have it again\n");
    EXPECT_FALSE(fs::exists(fs::path("game") / kStage));
    EXPECT_EQ(ReadText("game/bmp/Block.bmp"), GetParam().edit ? "mine" : block);
    EXPECT_EQ(ReadText(fs::path("game") / sample::kWrittenList), list);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampleFileDeleted,
    ::testing::Values(DeletedCase{"Alone", false, std::string("(") + kStage + " is deleted)"},
                      DeletedCase{"BesideAnEdit", true,
                                  std::string("(bmp/Block.bmp differs from the sample as written; ") + kStage +
                                      " is deleted)"}),
    [](const ::testing::TestParamInfo<DeletedCase>& info) { return info.param.name; });

// The build's own sample as a version before the written list wrote it (no list, or one
// in an earlier form): whether the user edited it cannot be known, so it is kept whole
// under a new name, said, and the sample is written anew. A folder elsewhere is the
// user's and stays (above).
class EarlierBuildSample : public ::testing::TestWithParam<const char*> {};

TEST_P(EarlierBuildSample, IsKeptAsideAndTheSampleWrittenAnew)
{
    TempDir dir;
    BuildSampleFolder build;
    ASSERT_FALSE(build.Path().empty());
    const fs::path folder = build.Path();
    std::string error;
    ASSERT_TRUE(CopySampleGame(folder.string(), error)) << error;
    std::string stage = ReadText(folder / kStage);
    stage[100] = static_cast<char>(stage[100] ^ 1);
    WriteText(folder / kStage, stage);
    fs::create_directories(folder / "user_data");
    WriteText(folder / "user_data/Save.dat", "the player's");
    if (*GetParam())
        WriteText(folder / sample::kWrittenList, GetParam());

    const ToolRun run = MakeSample(folder.string());
    EXPECT_EQ(run.code, 0) << run.errors;
    const fs::path aside = folder.string() + "-earlier";
    EXPECT_EQ(run.output, folder.string() + ": the sample an earlier version wrote there is kept whole in " +
                              aside.string() + "; the sample is written anew\n");
    EXPECT_EQ(ReadText(aside / kStage), stage);
    EXPECT_EQ(ReadText(aside / "user_data/Save.dat"), "the player's");
    EXPECT_EQ(ReadText(folder / kStage), ReadText(fs::path(PELLICOR_SAMPLE_GAME) / kStage));
    EXPECT_FALSE(fs::exists(folder / "user_data/Save.dat"));
    EXPECT_NE(ReadText(folder / sample::kWrittenList).find(ListLine(ReadText(folder / kStage), kStage)),
              std::string::npos);
    for (const fs::path& where : {folder, aside})
        for (const fs::directory_entry& entry : fs::directory_iterator(where))
            EXPECT_EQ(entry.path().filename().string().rfind("~pellicor-", 0), std::string::npos) << entry.path();

    // Written now with the list, it is brought up to date from then on, not moved again.
    if (*GetParam())
        return;
    const ToolRun again = MakeSample(folder.string());
    EXPECT_EQ(again.code, 0) << again.errors;
    EXPECT_EQ(again.output, "");
    EXPECT_FALSE(fs::exists(folder.string() + "-earlier-2"));
}

// No list, and a list in the form of a build before the lists' hash was XXH3.
INSTANTIATE_TEST_SUITE_P(Lists, EarlierBuildSample, ::testing::Values("", "cbf29ce484222325 bmp/Block.bmp\n"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "AnEarlierList" : "NoList");
                         });
