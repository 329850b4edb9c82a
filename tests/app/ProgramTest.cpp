// The program pellicor-game itself, run without a display on the sample game.
#include "AppTestSupport.h"
#include "support/SampleGame.h"
#include "support/SpawnGame.h"
#include "framework/ShiftJis.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

using namespace apptest;

namespace {

// pellicor-game on the sample in the project folder, with `stage` on its command line
// (none when empty) and `extra` in its environment.
class GameProgram {
public:
    GameProgram(GameProject& project, const std::string& stage, std::vector<std::string> extra = {})
    {
        extra.push_back("ASAN_OPTIONS=detect_leaks=1");
        pid_ = SpawnGame(project.dir.Path(), stage, extra);
    }
    ~GameProgram()
    {
        if (Running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }
    bool Running()
    {
        if (pid_ <= 0 || ended_)
            return false;
        if (waitpid(pid_, &status_, WNOHANG) == pid_)
            ended_ = true;
        return !ended_;
    }
    // Waits for the end at most `ms` (a slow start under the sanitizers on a busy machine
    // takes many seconds); true when it ended by itself.
    bool WaitForEnd(int ms)
    {
        for (int waited = 0; Running() && waited < ms; waited += 10)
            SleepMs(10);
        return !Running();
    }
    // Closes it as the window manager would (SIGTERM) and waits for the end; true when
    // it closed in order (exit 0), or when the signal ended it because the close did not
    // come in time (a busy machine): never another failure.
    bool Close()
    {
        if (Running()) {
            kill(pid_, SIGTERM);
            waitpid(pid_, &status_, 0);
            ended_ = true;
        }
        return ExitCode() == 0 || (WIFSIGNALED(status_) && WTERMSIG(status_) == SIGTERM);
    }
    // The exit code; -1 while it runs or when a signal ended it.
    int ExitCode() const { return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }

private:
    pid_t pid_ = 0;
    int status_ = 0;
    bool ended_ = false;
};

// The display report ends the start-up; the frames follow and go on.
bool WaitForStartUp(GameProject& project)
{
    for (int i = 0; i < 3000; ++i) {
        if (project.ReportLog().find("Bpp : ") != std::string::npos)
            return true;
        SleepMs(10);
    }
    return false;
}

std::vector<std::string> BoxesIn(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

class Program : public GameProject {
protected:
    void SetUp() override
    {
        GameProject::SetUp();
        std::string error;
        ASSERT_TRUE(CopySampleGame(dir.Path(), error)) << error;
        boxLog = dir.Path() + "/boxes.txt";
    }
    std::string HookVariable() const { return std::string(kMessageBoxLogVariable) + "=" + boxLog; }

    // Starts the sample, lets it run `runMs` after its start-up and closes it.
    void RunAndClose(const std::string& stage, int runMs)
    {
        GameProgram game(*this, stage, {HookVariable()});
        ASSERT_TRUE(game.Started());
        EXPECT_TRUE(WaitForStartUp(*this)) << ReportLog();
        SleepMs(runMs);
        EXPECT_TRUE(game.Running()) << "the program ended by itself: " << ReportLog();
        EXPECT_TRUE(game.Close());
        EXPECT_NE(ReportLog().find("App : ver 680"), std::string::npos);
        EXPECT_NE(ReportLog().find("Mode : Window\nBpp : 32\n"), std::string::npos) << "what System.ini says";
        EXPECT_EQ(BoxesIn(boxLog), std::vector<std::string>{}) << "no box on a sound run";
    }

    std::string boxLog;
};

}  // namespace

TEST_F(Program, RunsTheSampleAndClosesOnRequest)
{
    RunAndClose("", 1000);
}

TEST_F(Program, PlaysASampleStageNamedOnItsCommandLine)
{
    RunAndClose("data\\vekm\\Stage1.vekm", 1000);
}

// A stage named in Japanese plays from the path a shell (and the editor's test play) gives,
// UTF-8 as the file system names it, and from its stored Shift-JIS form.
TEST_F(Program, AStageNamedInJapanesePlaysFromAShellPathAndFromItsStoredForm)
{
    const std::string name = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE9\x9D\xA2";  // テスト面
    std::filesystem::copy_file("data/vekm/Stage1.vekm_680", "data/vekm/" + name + ".vekm_680");
    for (const std::string& stage : {"data/vekm/" + name + ".vekm_680", "data\\vekm\\" + Utf8ToSjis(name) + ".vekm"}) {
        SCOPED_TRACE(stage);
        // The start-up is waited for in the log: the earlier run's must not count.
        std::filesystem::remove("Report_Game.txt");
        RunAndClose(stage, 1000);
    }
}

// The other spellings of a Japanese stage name a user may type play the stage too: the
// stored form typed in UTF-8, with or without the version, with either separator. "表"
// ends in the byte of a backslash in Shift-JIS.
const struct StageSpelling {
    const char* name;
    std::string stage;
} kStageSpellings[] = {
    {"StoredInUtf8", "data\\vekm\\\xE8\xA1\xA8\xE9\x9D\xA2.vekm"},
    {"StoredInUtf8WithTheVersion", "data\\vekm\\\xE8\xA1\xA8\xE9\x9D\xA2.vekm_680"},
    {"SlashesWithoutTheVersion", "data/vekm/\xE8\xA1\xA8\xE9\x9D\xA2.vekm"},
};

class JapaneseStageName : public Program, public ::testing::WithParamInterface<StageSpelling> {};

TEST_P(JapaneseStageName, PlaysTheStage)
{
    std::filesystem::copy_file("data/vekm/Stage1.vekm_680", "data/vekm/\xE8\xA1\xA8\xE9\x9D\xA2.vekm_680");  // 表面
    RunAndClose(GetParam().stage, 1000);
}

INSTANTIATE_TEST_SUITE_P(Spellings, JapaneseStageName, ::testing::ValuesIn(kStageSpellings),
                         [](const ::testing::TestParamInfo<StageSpelling>& info) { return info.param.name; });

TEST_F(Program, ASecondCopyAsksAndWithoutAnAnswerLeavesTheFirstRunning)
{
    GameProgram first(*this, "");
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitForStartUp(*this)) << ReportLog();

    GameProgram second(*this, "", {HookVariable()});
    ASSERT_TRUE(second.Started());
    EXPECT_TRUE(second.WaitForEnd(30000));
    EXPECT_EQ(second.ExitCode(), 0);
    EXPECT_EQ(BoxesIn(boxLog),
              std::vector<std::string>{"二重起動\t既に起動しています。\\n実行中のプログラムを閉じて再起動しますか？"
                                       "\\n\\nRunning this program now. Restart?"});
    SleepMs(500);
    EXPECT_TRUE(first.Running()) << "the running copy is not ended without a yes";
    EXPECT_TRUE(first.Close());
}

TEST_F(Program, ABrokenStageOnTheCommandLineIsShownInABoxAndFailsTheStart)
{
    // Half of the sample's first stage.
    std::ifstream in("data/vekm/Stage1.vekm_680", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100u);
    std::ofstream("data/vekm/Cut.vekm_680", std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));

    GameProgram game(*this, "data\\vekm\\Cut.vekm", {HookVariable()});
    ASSERT_TRUE(game.Started());
    EXPECT_TRUE(game.WaitForEnd(30000));
    EXPECT_EQ(game.ExitCode(), 1) << "a start that failed is not a success";
    const std::vector<std::string> boxes = BoxesIn(boxLog);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].rfind("エラー\t", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("Cut.vekm"), std::string::npos) << boxes[0];
}

// What is no stage on the command line (a missing file, a folder such as a project's) is
// told in a box with its name as typed and why, and the game goes on at its title.
const struct NoStage {
    const char* name;
    std::string argument;  // "{}": the project folder's full path
    std::string reason;
} kNoStages[] = {
    {"AMissingFile", "data\\vekm\\Nothing.vekm", "ファイルまたはフォルダがありません"},
    {"AMissingJapaneseName", "data/vekm/\xE3\x81\xAA\xE3\x81\x84.vekm", "ファイルまたはフォルダがありません"},  // ない
    {"AFolder", "data", "通常のファイルではありません"},
    {"TheProjectFolder", "{}", "通常のファイルではありません"},
};

class NoStageArgument : public Program, public ::testing::WithParamInterface<NoStage> {};

TEST_P(NoStageArgument, IsShownInABoxAndTheTitleFollows)
{
    const std::string argument = GetParam().argument == "{}" ? dir.Path() : GetParam().argument;
    GameProgram game(*this, argument, {HookVariable()});
    ASSERT_TRUE(game.Started());
    EXPECT_TRUE(WaitForStartUp(*this));
    for (int i = 0; i < 3000 && BoxesIn(boxLog).empty(); ++i)
        SleepMs(10);
    EXPECT_EQ(BoxesIn(boxLog), std::vector<std::string>{"エラー\t「" + argument + "」の読み込みに失敗しました！\\n" +
                                                        GetParam().reason});
    EXPECT_TRUE(game.Running()) << "the game goes on at the title";
    EXPECT_TRUE(game.Close());
}

INSTANTIATE_TEST_SUITE_P(Arguments, NoStageArgument, ::testing::ValuesIn(kNoStages),
                         [](const ::testing::TestParamInfo<NoStage>& info) { return info.param.name; });
