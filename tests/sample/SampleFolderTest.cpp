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

// The hash the written list keeps (FNV-1a, 64 bits).
std::string ListLine(const std::string& bytes, const std::string& path)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const char byte : bytes)
        hash = (hash ^ static_cast<uint8_t>(byte)) * 0x100000001B3ull;
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIx64 " ", hash);
    return text + path + "\n";
}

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
    WriteText(sample::kWrittenList, ListLine(older, "bmp/Block.bmp"));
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
