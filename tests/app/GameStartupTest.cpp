// The game program's start-up, run and shutdown on a project made from the template.
#include "AppTestSupport.h"

#include "app/EditorNotice.h"
#include "draw/Font.h"
#include "draw/GlyphRasterizer.h"
#include "framework/SingleInstance.h"
#include "framework/DataRecord.h"
#include "framework/FileProblem.h"
#include "framework/ProgramEnd.h"
#include "framework/TempFile.h"
#include "framework/Thread.h"
#include "play/GameFonts.h"
#include "sound/SoundEffects.h"
#include "support/SparseFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace apptest;

namespace {

// Counts the starts of the font's preparation, the work a start does beside the window.
class PrepareCounter : public IGlyphRasterizer {
public:
    // Hands out no face: the test that installs this class reads only the count of Prepare calls
    // and expects the program to end before any font is needed.
    std::unique_ptr<IFontFace> OpenFace(const std::string&, int32_t, int32_t) override { return nullptr; }
    void Prepare() override { ++prepares; }
    int prepares = 0;
};

// A path that does not exist makes stat fail, and the && then returns false before the unset
// st_mode is read. stat follows links, so a link to a folder counts as one.
bool IsFolder(const char* path)
{
    struct stat s;
    return ::stat(path, &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace

TEST_F(GameProject, StartsRunsFramesAndClosesInOrder)
{
    EXPECT_EQ(RunClosingAfter(5), 0);

    // The comparison is for the whole list, so a step that is missing, added, repeated or moved
    // fails the test. A change to the start-up order has to be made here too.
    const std::vector<std::string> expected = {
        "G",       "H",       "data folder", "database", "system data", "System.ini", "screen mode", "DDInit",
        "1",       "surfaces", "fonts",      "3",        "input",       "options",    "music",       "sounds",
        "world map", "4",     "I",           "J",
    };
    EXPECT_EQ(Steps(), expected);
    EXPECT_EQ(CountingScene::inits, 1);
    ExpectClosedAfter(5);
    EXPECT_EQ(CountingScene::deletes, 1);  // the scenes go with the shutdown
    // The size is checked first, so that Boxes()[0] is not read from an empty list when no
    // question was asked.
    EXPECT_TRUE(boxes.Boxes().size() == 1 && SjisToUtf8(boxes.Boxes()[0].caption) == "デフォルトデータ作成の確認")
        << "only the default-data question is asked";
    for (const char* folder : {"data", "user_data/story", "user_data/vekr", "data/vekm/old_ver", "bmp/hbt", "bgm"})
        EXPECT_TRUE(IsFolder(folder)) << folder;
    EXPECT_NE(ReportLog().find("App : ver 680"), std::string::npos);
    const std::string end = "\nEnd : closed by the user (exit 0)\n";
    // Finding the text is not enough, it has to be the last thing written. The end line is 35
    // bytes with its line breaks, so in a log of 500 bytes its last occurrence must begin at 465.
    EXPECT_EQ(ReportLog().rfind(end), ReportLog().size() - end.size()) << "the last line tells the end";
    EXPECT_EQ(host.Title(), SystemData.m_strTitle);
    EXPECT_EQ(g_hMainWnd.load(), nullptr);
    EXPECT_FALSE(thGame.HasThread());
    EXPECT_EQ(nDataVersion, 680);
}

// What a save cut short by a crash left beside a replay goes at the next start; a
// temporary of a program that still runs, and the replay, stay.
TEST_F(GameProject, LeftoverTemporariesOfEndedProgramsGoAtStartUp)
{
    // A child that exits at once supplies a process id that did exist and now belongs to an ended
    // program.
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // The wait reaps the child. Until then it would stay as a zombie whose id still counts as in
    // use, and its temporary could pass for one of a running program.
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string leftover =
        "user_data/vekr/~pellicor-" + TemporaryHostName() + "-" + std::to_string(child) + "-Ab12Cd";
    std::filesystem::create_directories("user_data/vekr");
    WriteText("user_data/vekr/Stage_00.vekr_680", "x");
    WriteText(leftover, "x");
    // Process 1 runs as long as the system does, so a temporary with its id stands for a program
    // that is still at work.
    const std::string running = "~pellicor-" + TemporaryHostName() + "-1-Ab12Cd";
    WriteText(running, "x");
    EXPECT_EQ(RunClosingAfter(1), 0);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists("user_data/vekr/Stage_00.vekr_680"));
    EXPECT_TRUE(std::filesystem::exists(running));
}

TEST_F(GameProject, EscapeClosesTheRunningGame)
{
    // The scene is given no frame to close at, which leaves the Escape key as what ends the run.
    CountingScene::closeAfter = -1;
    // The key is queued when the title scene is made, not before GameMain, so it meets a window
    // that exists and a start-up that has come as far as the scene.
    SetSceneFactory(SCENE_TITLE, [this] {
        host.QueueEvent(WM_KEYDOWN, VK_ESCAPE);
        return new CountingScene;
    });
    EXPECT_EQ(GameMain("", SW_SHOWNORMAL, host), 0);
    // Only a lower bound can be asked for: how many frames pass before the window thread takes the
    // key depends on timing.
    EXPECT_GE(CountingScene::frames, 1);
    EXPECT_FALSE(thGame.HasThread());
}

TEST_F(GameProject, MissingSceneIsLoggedAndFramesGoOn)
{
    // Closes the window once the log names the missing scene. After 2000 tries of 2 ms, about 4
    // seconds, it closes it all the same, so a line that never comes fails the expectations below
    // and does not leave GameMain running.
    std::thread closer([this] {
        for (int i = 0; i < 2000 && ReportLog().find("not available") == std::string::npos; ++i)
            SleepMs(2);
        host.QueueEvent(WM_CLOSE);
    });
    // The counter is global and may hold frames of earlier runs, so the test compares it with its
    // value before the run and not with zero.
    const uint32_t framesBefore = g_nFrameCount;
    EXPECT_EQ(GameMain("", SW_SHOWNORMAL, host), 0);
    closer.join();
    EXPECT_NE(ReportLog().find("scene 0 (title): not available in this version"), std::string::npos);
    EXPECT_GT(g_nFrameCount, framesBefore);
    EXPECT_GT(host.HeadlessDisplay().PresentCount(), 0);
}

// A System.ini that cannot be read is told once, with the reason on its second line.
TEST_F(GameProject, AnUnreadableSystemIniTakesTheDefaultsWithAMessageAndItsReason)
{
    // The template's defaults ask for the start dialog, whose place Boot.dat takes here.
    std::filesystem::create_directories("user_data");
    BootSettings boot;
    boot.m_nDrawMode = 0;
    boot.m_bDontAsk = 1;
    ASSERT_TRUE(boot.Save("user_data\\Boot.dat"));
    // Each case pairs one way to spoil the file with the reason the player must read: absent, too
    // large, ended before its Exit line, and a folder in its place. The large one is sparse, 2u <<
    // 20 or 2097152 bytes, and takes hardly any disk space.
    const struct {
        std::function<void()> spoil;
        const char* reason;
    } cases[] = {
        {[] { std::filesystem::remove("System.ini"); }, "ファイルまたはフォルダがありません"},
        {[] { ASSERT_TRUE(WriteSparseFile("System.ini", {'E'}, 2u << 20)); }, "ファイルが大きすぎます"},
        {[] { WriteText("System.ini", "Direct3D=0\n"); }, "「Exit」の行の前でファイルが終わっています"},
        {[] { std::filesystem::create_directories("System.ini"); }, "通常のファイルではありません"},
    };
    for (const auto& c : cases) {
        // remove_all takes away whatever the case before left, be it a file or the folder of the
        // last case. The first case's own remove then finds nothing, which is no error.
        std::filesystem::remove_all("System.ini");
        c.spoil();
        boxes.Clear();
        RunClosingAfter(2);
        const std::string text = std::string("System.ini の読み込みに失敗しました！\n") + c.reason;
        // Other boxes may appear in the same run, so only those with the error caption whose text
        // begins with the file's name are kept. Comparing the whole list with a single entry is
        // what proves that the message came once.
        std::vector<std::string> told;  // the boxes about System.ini
        for (const auto& box : boxes.Boxes())
            if (box.caption == kErrorTitle && box.text.rfind("System.ini", 0) == 0)
                told.push_back(SjisToUtf8(box.text));
        EXPECT_EQ(told, std::vector<std::string>{text});
        EXPECT_NE(ReportLog().find(text), std::string::npos) << c.reason;
    }
}

// An options file that is there but refused is told, and the game starts on the defaults.
TEST_F(GameProject, AnOptionsFileTooLargeToReadIsToldAndTheDefaultsTaken)
{
    // The box is expected below even if an earlier test in this process had the same file refused.
    ForgetToldFileProblems();
    std::filesystem::create_directories("user_data");
    WriteBytes("user_data/Option.dat", {0xA8, 2, 0, 0});
    // Growing the file with truncate leaves a hole, so no gigabyte is written. The size is one
    // byte above the limit, 1073741825 against 1073741824, the smallest that must be refused.
    ASSERT_EQ(::truncate("user_data/Option.dat", static_cast<off_t>(kMaxDataFileBytes + 1)), 0);
    EXPECT_EQ(RunClosingAfter(2), 0);
    const std::string line = "user_data\\Option.dat: not read, the file is larger than 1073741824 bytes";
    EXPECT_TRUE(BoxShown("user_data\\Option.dat の読み込みに失敗しました！\n" + line));
    EXPECT_NE(ReportLog().find(line), std::string::npos);
    EXPECT_EQ(OptionData.m_nSeVolume, 7);
}

TEST_F(GameProject, StoredDrawingModeReplacesTheStartDialog)
{
    // The file asks for Direct3D=2 while Boot.dat stores mode 0. The 0 expected at the end can
    // therefore come only from the stored choice and not from System.ini.
    WriteText("System.ini", "Direct3D=2\nWindowMode=1\nBpp=32\nExit\n");
    std::filesystem::create_directories("user_data");
    BootSettings boot;
    boot.m_nDrawMode = 0;
    boot.m_bDontAsk = 1;
    ASSERT_TRUE(boot.Save("user_data\\Boot.dat"));
    EXPECT_EQ(RunClosingAfter(1), 0);
    std::vector<std::string> steps = Steps();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "start dialog"), 0);
    EXPECT_EQ(GameSettings.Direct3D, 0);
}

TEST_F(GameProject, AStartThatFailsEndsWithItsMessage)
{
    // arrange is given the fixture as an argument because the table's lambdas capture nothing; the
    // row that refuses the window reaches the host through it.
    struct Case {
        const char* name;
        std::function<void(GameProject&)> arrange;
        const char* message;  // box text, UTF-8
    };
    // The loop restores data, default and System.ini before each row, but not the bmp folder. The
    // two rows that write there must stay last, or their damage would reach the rows after them.
    // In the palette row the uint64_t is needed: 4 << 30 is 4294967296, one more than 32 bits can
    // hold.
    const Case cases[] = {
        {"no default folder", [](GameProject&) { std::filesystem::remove_all("default"); },
         "「data」フォルダの作成に失敗…\n「default」フォルダに問題がある可能性があります。"},
        {"no database", [](GameProject&) { std::filesystem::remove_all("default/database"); },
         "データベースの読み込みに失敗…"},
        {"no system data", [](GameProject&) { std::filesystem::remove("default/System.dat"); },
         "data\\System.dat の読み込みに失敗…"},
        {"no world map", [](GameProject&) { std::filesystem::remove("default/WorldMap.dat"); },
         "data\\WorldMap.dat のロードに失敗！"},
        {"window mode depth differs from the desktop",
         [](GameProject&) { WriteText("System.ini", "Direct3D=0\nWindowMode=1\nBpp=16\nExit\n"); },
         "画面モードが不正です！\nウインドウモードではSystem.iniの設定と画面の色の設定を合わせて下さい！"},
        {"8 bits in a window", [](GameProject&) { WriteText("System.ini", "Direct3D=0\nWindowMode=1\nBpp=8\nExit\n"); },
         "画面モードが不正です！\nSystem.iniと画面の設定を見直して下さい！"},
        {"no window", [](GameProject& p) { p.host.RefuseCreate(true); }, "ウインドウが生成出来ません！"},
        {"a damaged debug picture, read ahead", [](GameProject&) { WriteText("bmp/Debug.bmp", "BM"); },
         "bmp\\Debug.bmp の読み込みに失敗！"},
        {"a palette picture too large to read",
         [](GameProject&) { ASSERT_TRUE(WriteSparseFile("bmp/plt/Palette.bmp", {'B', 'M'}, uint64_t{4} << 30)); },
         "bmp\\plt\\Palette.bmp の読み込みに失敗！\nファイルが大きすぎます"},
    };
    const std::string root = dir.Path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The start makes the data folder out of default. A data folder left by the previous row
        // would hide what this row removes from default, so both go and default is copied afresh.
        std::filesystem::remove_all(root + "/data");
        std::filesystem::remove_all(root + "/default");
        std::filesystem::copy(PELLICOR_DEFAULT_DIR, root + "/default", std::filesystem::copy_options::recursive);
        WriteText("System.ini", "Direct3D=0\nWindowMode=1\nBpp=32\nExit\n");
        // The refusal set by one row would last into the next, so it is lifted before arrange
        // runs. The order matters: the resets come first, then the row's own damage.
        host.RefuseCreate(false);
        boxes.Clear();
        c.arrange(*this);
        CountingScene::ResetCounts();
        EXPECT_EQ(RunClosingAfter(1), 1) << "a failed start is not reported as success";
        EXPECT_EQ(CountingScene::frames, 0) << "no frame runs after a failed start";
        EXPECT_TRUE(BoxShown(c.message));
        // The end line has to stay one line, so a box text "A\nB" is looked for as "A B".
        std::string cause = c.message;  // the box's lines on the end line's one
        std::replace(cause.begin(), cause.end(), '\n', ' ');
        EXPECT_NE(ReportLog().find("End : failure: " + cause + " (exit 1)\n"), std::string::npos) << ReportLog();
        EXPECT_FALSE(thGame.HasThread());
        EXPECT_EQ(g_hMainWnd.load(), nullptr);
    }
}

// A game whose project folder was removed under it says so, not that a data folder could
// not be made.
TEST_F(GameProject, AStartInARemovedFolderSaysTheFolderIsGone)
{
    // The folder is entered first and removed afterwards. The process then has a working directory
    // that no longer exists, as when a project is deleted under a running game.
    const std::string gone = dir.Path() + "/gone";
    ASSERT_TRUE(std::filesystem::create_directory(gone));
    // The report log, which cannot be made there, goes to a state folder of the test's.
    const char* state = std::getenv("XDG_STATE_HOME");
    // The value is copied because the setenv that follows may invalidate the pointer getenv
    // returned.
    const std::string savedState = state ? state : "";
    ::setenv("XDG_STATE_HOME", (dir.Path() + "/state").c_str(), 1);
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    std::filesystem::remove(gone);
    const int code = RunClosingAfter(1);
    // The test goes back to a folder that exists, and restores the environment, before the first
    // expectation on the run. A failed check then cannot leave later tests in the removed folder.
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    if (state)
        ::setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(BoxShown("プロジェクトフォルダ「" + gone + "」は削除されています。"));
    // The missing folder would also make the creation of data fail, so the test checks that this
    // misleading message is in none of the boxes.
    for (const auto& box : boxes.Boxes())
        EXPECT_EQ(SjisToUtf8(box.text).find("「data」フォルダの作成"), std::string::npos);
}

// A failure after the start (a scene's bitmap that cannot be read) ends the game with
// its message and a non-zero exit; a signal closes it in order; each end says why.
TEST_F(GameProject, EveryEndOfARunningGameLeavesItsCause)
{
    // Both cases act from inside the scene factory, when the start-up is already done, so what
    // they cause is the end of a running game and not a failed start.
    const struct {
        const char* name;
        std::function<Scene*()> scene;
        int exitCode;
        const char* end;
    } cases[] = {
        {"a scene that cannot start",
         [] {
             ErrMesBoxF("%s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81I", "bmp\\Title.bmp");
             // The message is given before the throw, and it is the message, not the thrown text,
             // that the end line names. The return is never reached, but without it the lambda
             // would return void and would not convert to a function that returns a Scene pointer.
             throw "TitleScene";
             return nullptr;
         },
         1, "End : failure: bmp\\Title.bmp の読み込みに失敗！ (exit 1)"},
        {"a signal",
         [] {
             // The signal is only noted for the game, not raised, so the test process itself is
             // not hit. With no frame to close at, the scene runs until the game acts on it.
             SetEndSignalForTest(SIGTERM);
             CountingScene::closeAfter = -1;
             return new CountingScene;
         },
         0, "End : signal 15 (SIGTERM), closed in order (exit 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetSceneFactory(SCENE_TITLE, c.scene);
        EXPECT_EQ(GameMain("", SW_SHOWNORMAL, host), c.exitCode);
        // The signal is cleared after each run, or it would still be pending for the next GameMain
        // of this process.
        SetEndSignalForTest(0);
        EXPECT_NE(ReportLog().find(std::string("\n") + c.end + "\n"), std::string::npos) << ReportLog();
        EXPECT_FALSE(thGame.HasThread());
    }
}

// A project the player cannot write is played all the same: its report log goes to the
// player's state folder, with a note of why.
TEST_F(GameProject, AReportLogThatCannotBeWrittenMovesToTheStateFolder)
{
    // A folder with the log's name cannot be opened for writing by anyone, so the case also works
    // when the tests run as root, whom file permissions would not stop.
    std::filesystem::create_directory("Report_Game.txt");
    const std::string state = dir.Path() + "/state";
    const char* saved = std::getenv("XDG_STATE_HOME");
    const std::string savedState = saved ? saved : "";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    // The note has to appear in two places, on standard error and in the moved log, so the error
    // stream is captured for the length of the run.
    testing::internal::CaptureStderr();
    const int exitCode = RunClosingAfter(2);
    const std::string errors = testing::internal::GetCapturedStderr();
    // The variable is put back, or removed if it was not set, before any expectation runs, so
    // later tests see the environment they started with.
    if (saved)
        setenv("XDG_STATE_HOME", savedState.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(CountingScene::frames, 2);
    const std::string note = "Report_Game.txt cannot be written (not a regular file); the report log is " + state +
                             "/pellicor/Report_Game.txt";
    EXPECT_NE(errors.find(note), std::string::npos) << errors;
    // The log is read from the state folder directly, since the usual name in the project is a
    // folder here.
    const std::string log = SjisToUtf8(ReadText(state + "/pellicor/Report_Game.txt"));
    EXPECT_NE(log.find(note), std::string::npos) << log;
    EXPECT_NE(log.find("App : ver 680"), std::string::npos) << log;
    EXPECT_NE(log.find("End : closed by the user (exit 0)"), std::string::npos) << log;
}

TEST_F(GameProject, MissingCommandLineStageStartsAtTheTitle)
{
    EXPECT_EQ(RunClosingAfter(2, "data\\vekm\\Nothing.vekm"), 0);
    const std::string text = "「data\\vekm\\Nothing.vekm」の読み込みに失敗しました！\nファイルまたはフォルダがありません";
    EXPECT_NE(ReportLog().find(text), std::string::npos);
    EXPECT_TRUE(BoxShown(text)) << "the player sees why";
    ExpectClosedAfter(2);
    // An empty FreeStage shows that the refused path was not kept as the stage to play.
    EXPECT_TRUE(GameSettings.FreeStage.empty());
}

TEST_F(GameProject, ASecondCopyAnsweredNoEndsAtOnce)
{
    // The test process takes the lock itself, under the same name as the game, and so plays the
    // part of the running copy. It keeps it until this object goes at the end of the test.
    cSingleInstance running("\x83Q\x81[\x83\x80");  // "ゲーム"
    ASSERT_EQ(running.Acquire(), cSingleInstance::Result::Held);
    const std::string runningLog = "App : ver 680\nthe running copy's line\n";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the second copy opens it.
    std::ofstream("Report_Game.txt") << runningLog;
    boxes.Answer(IDNO);
    PrepareCounter fonts;
    SetGlyphRasterizer(&fonts);
    EXPECT_EQ(RunClosingAfter(1), 0);
    // The rasterizer is a local of this test and must be unregistered before it goes out of scope.
    // That happens ahead of the first ASSERT, which could leave the function early.
    SetGlyphRasterizer(nullptr);
    ASSERT_FALSE(boxes.Boxes().empty());
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].caption), "二重起動");
    EXPECT_EQ(Steps(), std::vector<std::string>{}) << "no window is made";
    EXPECT_EQ(fonts.prepares, 0) << "the question comes before any start-up work";
    // The running copy's log stays whole; the second copy's lines follow.
    const std::string log = ReportLog();
    EXPECT_EQ(log.rfind(runningLog, 0), 0u) << log;
    // The search begins after the running copy's text, so only a line added by the second copy can
    // satisfy it.
    EXPECT_NE(log.find("End : ", runningLog.size()), std::string::npos) << log;
}

TEST_F(GameProject, ASecondCopyThatCannotTakeTheLockSaysSoAndEnds)
{
    // Held by this process: there is no other copy to end, and the lock stays taken.
    cSingleInstance running("\x83Q\x81[\x83\x80");  // "ゲーム"
    ASSERT_EQ(running.Acquire(), cSingleInstance::Result::Held);
    boxes.Answer(IDYES);
    EXPECT_EQ(RunClosingAfter(1), 1);
    // Two boxes are needed: the question about the running copy, answered with yes, and then the
    // failure. The ASSERT protects the index used on the next line.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[1].text), "プログラムの終了に失敗しました。");
    EXPECT_EQ(Steps(), std::vector<std::string>{}) << "no window is made";
    EXPECT_TRUE(running.Held());
}

TEST_F(GameProject, ALockThatCannotBeMadeIsNoRunningCopy)
{
    // A folder in the lock's place: the lock cannot be made, and no copy runs.
    ASSERT_EQ(::mkdir(SingleInstancePath("\x83Q\x81[\x83\x80").c_str(), 0700), 0);  // "ゲーム"
    EXPECT_EQ(RunClosingAfter(1), 0);
    for (const auto& box : boxes.Boxes())
        EXPECT_NE(SjisToUtf8(box.caption), "二重起動");
    ExpectClosedAfter(1);  // the game runs
    // The reason is built with strerror and not written out, because its wording belongs to the C
    // library. EISDIR is the error for opening a folder for writing.
    EXPECT_NE(ReportLog().find(std::string(".lock: ") + std::strerror(EISDIR) + "; running without the one-copy guard"),
              std::string::npos)
        << ReportLog();
}

// With no thread to be had, the helpers' work is done on the window thread and the start
// ends with a message when the game thread cannot be made.
TEST_F(GameProject, WithoutThreadsTheStartEndsWithAMessage)
{
    RefuseThreadStarts(1000);
    const int exitCode = RunClosingAfter(1);
    // The refusal is lifted before the expectations, so that a failed check cannot leave later
    // tests without threads.
    RefuseThreadStarts(0);
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(BoxShown("ゲームスレッドの生成に失敗！"));
    EXPECT_NE(ReportLog().find("ゲームスレッドの生成に失敗！"), std::string::npos);
    EXPECT_NE(ReportLog().find("CPU : "), std::string::npos) << "the system report is written";
    EXPECT_EQ(CountingScene::frames, 0);
    EXPECT_FALSE(thGame.HasThread());
    EXPECT_EQ(g_hMainWnd.load(), nullptr);
}

TEST_F(GameProject, TheReportNamesTheModeDepthAndRefreshRateInForce)
{
    const struct {
        int32_t displayRate;  // 0: the display does not say
        // The rate 0 is used before and after 75. The last row must report 60, which shows both
        // the value taken when the display is silent and that the 75 of the run before is not
        // kept.
        const char* report;
    } cases[] = {{0, "Mode : Window\nBpp : 32\n"}, {75, "RR : 75\n"}, {0, "RR : 60\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        host.HeadlessDisplay().ChangeRefreshRate(c.displayRate, false);
        CountingScene::ResetCounts();
        EXPECT_EQ(RunClosingAfter(1), 0);
        EXPECT_NE(ReportLog().find(c.report), std::string::npos) << ReportLog();
    }
}

TEST_F(GameProject, TheStartUpGivesTheScenesTheGameFonts)
{
    // Atomic because the factory is called while GameMain runs, on a thread that need not be the
    // one reading the flag below.
    std::atomic<bool> fontsSet{false};
    CountingScene::closeAfter = 1;
    SetSceneFactory(SCENE_TITLE, [&fontsSet] {
        // The addresses are compared index by index, so a font in the wrong place fails as well as
        // a missing one.
        bool all = true;
        for (int i = 0; i < kFontCount; ++i)
            all = all && GameFonts[i] == &Fonts[i];
        fontsSet = all;
        return new CountingScene;
    });
    EXPECT_EQ(GameMain("", SW_SHOWNORMAL, host), 0);
    EXPECT_TRUE(fontsSet.load()) << "menus, messages and the status bar draw with them";
    for (Font* font : GameFonts)
        EXPECT_EQ(font, nullptr) << "released with the fonts";
}

TEST_F(GameProject, Direct3DStartsOrFallsBackToDirectDraw)
{
    struct Case {
        const char* name;
        int32_t directXLevel;  // 0: the display offers no Direct3D
        int32_t drawingMode;   // Direct3D setting in force afterwards
        bool fellBack;
    };
    // Both rows ask for Direct3D=1. With level 9 the setting stays 1 and DirectDraw is never
    // started; with level 0 it ends as 0 and the DirectDraw step is recorded exactly once.
    for (const Case& c : {Case{"Direct3D", 9, 1, false}, Case{"no Direct3D", 0, 0, true}}) {
        SCOPED_TRACE(c.name);
        WriteText("System.ini", "Direct3D=1\nWindowMode=1\nBpp=32\nExit\n");
        host.HeadlessDisplay().SetDirectXVersion(c.directXLevel);
        {
            // The list is shared with the run, so it is cleared under the fixture's mutex. The
            // inner block releases the lock before GameMain starts recording steps again.
            std::lock_guard lock(mutex);
            steps.clear();
        }
        CountingScene::ResetCounts();
        EXPECT_EQ(RunClosingAfter(2), 0);
        ExpectClosedAfter(2);
        EXPECT_EQ(GameSettings.Direct3D, c.drawingMode);
        std::vector<std::string> s = Steps();
        EXPECT_EQ(std::count(s.begin(), s.end(), "DDInit DirectDraw"), c.fellBack ? 1 : 0);
        EXPECT_EQ(GameSettings.Bpp, 32) << "the same depth either way";
    }
}

TEST_F(GameProject, TheEditorHearsOfTheStartAndTheEnd)
{
    const std::string path = dir.Path() + "/editor.sock";
    int fd = BindDatagramSocket(path);
    ASSERT_GE(fd, 0);
    setenv(kEditorSocketVariable, path.c_str(), 1);
    // Empties the socket without waiting: once no notice is left, recv returns -1 and the loop
    // ends. A datagram of another length ends it too. Each call therefore returns only what came
    // since the call before.
    auto received = [fd] {
        std::vector<std::pair<int, int>> notices;
        unsigned char bytes[16];
        while (recv(fd, bytes, sizeof bytes, MSG_DONTWAIT) == kEditorNoticeBytes)
            notices.emplace_back(bytes[0], bytes[4]);
        return notices;
    };

    CountingScene::closeAfter = 1;
    SetSceneFactory(SCENE_TITLE, [] { return new CountingScene; });
    EXPECT_EQ(GameMain("", SW_SHOW, host), 0);
    EXPECT_EQ(g_bStartedByEditor, 1);
    using Notices = std::vector<std::pair<int, int>>;
    // The first number of a pair is 1 for the start and 0 for the end. The second is the result,
    // so a good run closes with {0, 1} and the failed start below with {0, 0}.
    EXPECT_EQ(received(), (Notices{{1, 1}, {0, 1}}));

    // A failed start-up tells the editor with 0.
    std::filesystem::remove_all("data");
    std::filesystem::remove_all("default");
    EXPECT_EQ(GameMain("", SW_SHOW, host), 1);
    EXPECT_EQ(received(), (Notices{{1, 1}, {0, 0}}));
    unsetenv(kEditorSocketVariable);
    close(fd);
}

// At 16 bits a project with true-colour bitmaps keys out its own transparent colour:
// the start-up stores it as the 16-bit key of the drawing context in either mode.
TEST_F(GameProject, SixteenBitStartUpKeysTheProjectsTransparentColour)
{
    // The settings are changed in the default folder, because the start-up makes the project's
    // data from it.
    cSystemData system;
    ASSERT_TRUE(system.Load("default/System.dat"));
    system.m_nBitmapMode = 1;
    system.m_byTransR = 255;
    system.m_byTransG = 0;
    system.m_byTransB = 128;
    ASSERT_TRUE(system.Save("default/System.dat"));
    // In a window the depth in System.ini must match the desktop's, so Bpp=16 would be refused at
    // start without this.
    host.HeadlessDisplay().SetDesktopBits(16);
    for (int32_t direct3D : {0, 1}) {
        SCOPED_TRACE(direct3D);
        WriteText("System.ini", "Direct3D=" + std::to_string(direct3D) + "\nWindowMode=1\nBpp=16\nVSync=0\nExit\n");
        RGBTRIPLE key{};
        // Stays -1 if no DirectDraw context is seen, so an unvisited branch cannot be mistaken for
        // a flag that is 0 or 1.
        int32_t keySet = -1;
        CountingScene::ResetCounts();
        // The drawing contexts belong to the run and cannot be read after GameMain returns, so the
        // key is copied out while the scene is being made.
        SetSceneFactory(SCENE_TITLE, [&] {
            if (lpDTCon)
                key = lpDTCon->rgbKey_16;
            if (lpDDCon) {
                key = lpDDCon->rgbKey_16;
                keySet = lpDDCon->bKey16Set;
            }
            CountingScene::closeAfter = 1;
            return new CountingScene;
        });
        EXPECT_EQ(GameMain("", SW_SHOWNORMAL, host), 0);
        EXPECT_EQ(GameSettings.Direct3D, direct3D);
        EXPECT_EQ(GameSettings.Bpp, 16);
        // The key must come back exactly as stored, 255, 0, 128, and not rounded to the coarser
        // steps of a 16-bit colour.
        EXPECT_EQ(key.rgbtRed, 255);
        EXPECT_EQ(key.rgbtGreen, 0);
        EXPECT_EQ(key.rgbtBlue, 128);
        if (direct3D == 0) {
            EXPECT_EQ(keySet, 1);
        }
    }
}
