// The real editor played by pellicor-editor-script on a copy of the sample: what a user
// does with the stage reaches its files, and the prompts keep unsaved work.
#include "data/Database.h"
#include "data/EditConfig.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "framework/ShiftJis.h"
#include "framework/TempFile.h"
#include "support/GateChecks.h"
#include "support/GreyBmp.h"
#include "support/SpawnGame.h"
#include "support/TempDir.h"
#include "support/XDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>

namespace {

namespace fs = std::filesystem;

struct Played {
    int code = -1;
    std::vector<std::string> log;
    std::string errors;  // standard error

    bool Has(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // The last line that starts with `prefix`: for the menu, its state at the end.
    std::string Last(const std::string& prefix) const
    {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->rfind(prefix, 0) == 0)
                return *it;
        return {};
    }
    // The first line that starts with `prefix` after the first that starts with `mark`; empty
    // when there is none.
    std::string After(const std::string& mark, const std::string& prefix) const
    {
        const int at = Find(mark);
        const int found = at < 0 ? -1 : Find(prefix, at);
        return found < 0 ? std::string() : log[static_cast<size_t>(found)];
    }
    // How many boxes name `part` in their text.
    int BoxesNaming(const std::string& part) const
    {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
            return line.rfind("box\t", 0) == 0 && line.find(part) != std::string::npos;
        }));
    }
    // The position of the first line that starts with `prefix`; -1 when none.
    int Find(const std::string& prefix, int from = 0) const
    {
        for (size_t i = static_cast<size_t>(std::max(from, 0)); i < log.size(); ++i)
            if (log[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    }
};

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A stage cell on screen: its column and row, and the point in the view (control 1006).
struct ViewCell {
    int32_t column = -1, row = -1;
    int32_t x = 0, y = 0;
    std::string At() const { return std::to_string(x) + " " + std::to_string(y); }
};

// Opens the first stage, shows a layer (`layer`: 40055 characters, 40056 items) and opens
// the window of what is placed at `at` with a right double click.
std::string OpenPlacedWindow(const std::string& at, const char* layer)
{
    return "answer-file data/vekm/Stage1.vekm_680\n"
           "command 40074\n"
           "command " + std::string(layer) + "\n"
           "dblclick 104 1006 " + at + " right\n";
}

// Opens the world map, makes `edits` in it, saves it and closes it.
std::string EditWorldMap(const std::string& edits)
{
    return "command 40064\n" + edits +
           "command 40015\n"
           "close 152\n";
}

class EditorScript : public ::testing::Test {
protected:
    void CopySample()
    {
        fs::copy(PELLICOR_EDITOR_SAMPLE, dir_.Path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    // Starts the drive in the project folder (the current directory) with its own lock
    // folder; its process id, or 0. A second drive at the same time has a `tag` of its own
    // for its files and its lock folder.
    pid_t Start(const std::string& script, const std::string& tag = std::string())
    {
        const std::string suffix = tag.empty() ? std::string() : "-" + tag;
        {
            std::ofstream out("script" + suffix + ".txt", std::ios::binary);
            out << script;
        }
        ::chmod(dir_.Path().c_str(), 0700);
        const std::string runtime = tag.empty() ? dir_.Path() : dir_.Path() + "/run" + suffix;
        fs::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        const std::string program = std::string(PELLICOR_BIN_DIR) + "/pellicor-editor-script";
        std::vector<std::string> env = {"QT_QPA_PLATFORM=" + platform_, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                        "XDG_RUNTIME_DIR=" + runtime, "HOME=" + dir_.Path()};
        const auto given = [this](const std::string& name) {
            return std::any_of(env_.begin(), env_.end(), [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
        };
        for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "DBUS_SESSION_BUS_ADDRESS"})
            if (const char* value = std::getenv(name); value && !given(name))
                env.push_back(std::string(name) + "=" + value);
        env.insert(env.end(), env_.begin(), env_.end());
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string scriptName = "script" + suffix + ".txt", logName = "log" + suffix + ".txt";
        char* argv[] = {const_cast<char*>(program.c_str()), scriptName.data(), logName.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, ("stderr" + suffix + ".txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const bool started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_TRUE(started) << program;
        return started ? pid : 0;
    }

    // Runs the drive to its end.
    Played Play(const std::string& script)
    {
        const pid_t pid = Start(script);
        return pid == 0 ? Played() : Collect(pid);
    }

    // Waits for a started drive to end; what it did.
    static Played Collect(pid_t pid, const std::string& tag = std::string())
    {
        const std::string suffix = tag.empty() ? std::string() : "-" + tag;
        Played played;
        played.code = Wait(pid);
        std::istringstream log(ReadText("log" + suffix + ".txt"));
        for (std::string line; std::getline(log, line);)
            played.log.push_back(line);
        played.errors = ReadText("stderr" + suffix + ".txt");
        return played;
    }

    // Runs the drive to its end, which has to be exit code 0 with no "error" line.
    Played PlayWell(const std::string& script)
    {
        Played played = Play(script);
        EXPECT_EQ(played.code, 0) << played.errors;
        const int error = played.Find("error");
        EXPECT_EQ(error, -1) << played.log[static_cast<size_t>(std::max(error, 0))];
        return played;
    }

    // Runs the drive to its end, which has to be exit code 0 with "exit\t0" as the last line.
    Played PlayToExit(const std::string& script)
    {
        Played played = Play(script);
        EXPECT_EQ(played.code, 0) << played.errors;
        EXPECT_EQ(played.log.empty() ? std::string() : played.log.back(), "exit\t0");
        return played;
    }

    // The exit code of a started program, -1 when it had to be stopped after 60 s.
    static int Wait(pid_t pid)
    {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "the program did not end";
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static constexpr const char* kFirstStage = "data\\vekm\\Stage1.vekm_680";  // the one opened at start

    static void LoadStage(cStage& stage, const char* path) { EXPECT_TRUE(stage.Load(path)) << path; }

    // The view of a freshly opened stage starts 10 columns and 7 rows before the hero;
    // the first shown cell with a block and the first without one, away from the edges.
    static void FindCells(const cStage& stage, ViewCell& block, ViewCell& empty)
    {
        int32_t heroColumn = -1, heroRow = -1;
        stage.FindHero(heroColumn, heroRow);
        const int32_t left = heroColumn < 0 ? 0 : std::clamp(heroColumn - 10, 0, std::max(0, stage.m_nWidth - 20));
        const int32_t top = heroRow < 0 ? 0 : std::clamp(heroRow - 7, 0, std::max(0, stage.m_nHeight - 15));
        for (int32_t row = top + 1; row < std::min(top + 13, stage.m_nHeight); ++row)
            for (int32_t column = left + 1; column < std::min(left + 18, stage.m_nWidth); ++column) {
                const cEdBlock& cell = stage.BlockCells()[static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift))];
                ViewCell& found = cell.IsEmpty() ? empty : block;
                if (found.column < 0)
                    found = {column, row, (column - left) * 32 + 16, (row - top) * 32 + 16};
            }
        ASSERT_GE(block.column, 0);
        ASSERT_GE(empty.column, 0);
    }

    // Opens the stage, picks the block with a right click and paints it with the pen.
    static std::string OpenAndPaint(const std::string& path, const ViewCell& block, const ViewCell& empty)
    {
        return "answer-file " + path + "\n"
               "command 40074\n"
               "press 104 1006 " + block.At() + " right\n"
               "release 104 1006 " + block.At() + " right\n"
               "click 104 1006 " + empty.At() + " left\n";
    }

    // Loads the stage the editor opens at start into `stage`; a placed object shown in its view
    // (`find`: FindChara or FindItem, no column when none) and the index of its cell.
    static std::pair<ViewCell, size_t> LoadPlaced(cStage& stage, ViewCell (*find)(const cStage&))
    {
        LoadStage(stage, kFirstStage);
        const ViewCell at = find(stage);
        return {at, at.column < 0 ? 0 : static_cast<size_t>(CellIndex(at.column, at.row, stage.m_nPitchShift))};
    }

    // The first placed character other than the hero among the shown cells.
    static ViewCell FindChara(const cStage& stage) { return FindPlaced(stage, stage.CharaCells()); }
    static ViewCell FindItem(const cStage& stage) { return FindPlaced(stage, stage.ItemCells()); }

    // A placed object other than the hero in the view the editor opens on.
    template <typename T>
    static ViewCell FindPlaced(const cStage& stage, const CellLayer<T>& cells)
    {
        int32_t heroColumn = -1, heroRow = -1;
        stage.FindHero(heroColumn, heroRow);
        const int32_t left = heroColumn < 0 ? 0 : std::clamp(heroColumn - 10, 0, std::max(0, stage.m_nWidth - 20));
        const int32_t top = heroRow < 0 ? 0 : std::clamp(heroRow - 7, 0, std::max(0, stage.m_nHeight - 15));
        for (int32_t row = top; row < std::min(top + 14, stage.m_nHeight); ++row)
            for (int32_t column = left; column < std::min(left + 18, stage.m_nWidth); ++column) {
                const T& cell = cells[static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift))];
                if (!cell.IsEmpty() && (column != heroColumn || row != heroRow))
                    return {column, row, (column - left) * 32 + 16, (row - top) * 32 + 16};
            }
        return {};
    }

    // Loads the stage the editor opens at start, and the cells of its view a user clicks.
    struct ShownCells {
        ViewCell block, empty, chara, item;
    };
    static ShownCells LoadFirstStage(cStage& stage)
    {
        ShownCells cells;
        LoadStage(stage, "data\\vekm\\Stage1.vekm_680");
        FindCells(stage, cells.block, cells.empty);
        cells.chara = FindChara(stage);
        cells.item = FindItem(stage);
        return cells;
    }

    // Loads the stage at `path` (as the script's file answer gives it) into `stage`; the script
    // that opens it and paints one of its shown blocks into a shown empty cell (the two in `cells`
    // where given).
    static std::string LoadAndPaint(cStage& stage, std::string path, ShownCells* cells = nullptr)
    {
        const std::string answer = path;
        std::replace(path.begin(), path.end(), '/', '\\');
        LoadStage(stage, path.c_str());
        ViewCell block, empty;
        FindCells(stage, block, empty);
        if (cells) {
            cells->block = block;
            cells->empty = empty;
        }
        return OpenAndPaint(answer, block, empty);
    }

    static const cEdBlock& BlockAt(const cStage& stage, const ViewCell& cell)
    {
        return stage.BlockCells()[static_cast<size_t>(CellIndex(cell.column, cell.row, stage.m_nPitchShift))];
    }

    // The offscreen screen made 1280 x 1024 (or the size given), its windows framed.
    void UseLargeScreen(int width = 1280, int height = 1024)
    {
        std::ofstream("screen.json") << R"({"windowFrameMargins": true, "screens": [{"name": "large", "x": 0, "y": 0,
            "width": )" << width << R"(, "height": )" << height << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        platform_ = "offscreen:configfile=" + dir_.Path() + "/screen.json";
    }

    // Plays `lines` (whole script lines), then a long wait, and sends SIGTERM once the wait runs;
    // the status the editor ended with, or -1 when it was still running 2 s later.
    int SigtermAfter(const std::string& lines)
    {
        const pid_t pid = Start(lines + "wait 60000\n");
        if (pid == 0)
            return -1;
        const std::string waiting = "run\t" + std::to_string(std::count(lines.begin(), lines.end(), '\n') + 1) + "\twait 60000";
        const auto started = std::chrono::steady_clock::now();
        while (ReadText("log.txt").find(waiting) == std::string::npos &&
               std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(::kill(pid, SIGTERM), 0);
        const auto sent = std::chrono::steady_clock::now();
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() - sent < std::chrono::seconds(2))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (WIFSIGNALED(status) || WIFEXITED(status))
            return status;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }

    TempDir dir_;
    std::string platform_ = "offscreen";
    std::vector<std::string> env_;  // more of the drive's environment
};

// ステージが変更された可能性があります。\n保存しますか？ (the box's text as the log writes it)
const std::string kSaveQuestion = "box\t保存確認\tステージが変更された可能性があります。\\n保存しますか？\t";

}  // namespace

TEST_F(EditorScript, PaintUndoRedoAndSaveReachTheStageFile)
{
    CopySample();
    const char* path = "data\\vekm\\Stage1.vekm_680";
    cStage before, after;
    ShownCells cells;
    const Played p = PlayToExit(LoadAndPaint(before, "data/vekm/Stage1.vekm_680", &cells) +
                                "key Ctrl+Z\n"
                                "dump menu\n"
                                "command 40053\n"
                                "command 40077\n"
                                "dump 103\n");
    // The load and the save run behind their notices; the windows take input again after.
    const int loading = p.Find("window\topen\t132\tステージの読み込み");
    const int loaded = p.Find("window\tclose\t132", loading);
    ASSERT_GE(loading, 0);
    EXPECT_LT(loaded, p.Find("window\topen\t104\tPellicor  ", loaded));
    const int saving = p.Find("window\topen\t132\tステージの保存", loaded);
    ASSERT_GT(saving, loaded);
    EXPECT_GT(p.Find("window\tclose\t132", saving), saving);
    const int palettes = p.Find("run\t10\tdump 103");
    ASSERT_GE(palettes, 0);
    const int view = p.Find("control\t103\t1006\t", palettes);
    ASSERT_GT(view, palettes);
    EXPECT_EQ(p.log[static_cast<size_t>(view)], "control\t103\t1006\tpicture\tenabled\tshown\t");
    EXPECT_TRUE(p.Has("file\topen\t読み込むファイルの選択\tdata\\vekm\tStageFile ( *.vekm_* )|*.vekm_*\t\tdata/vekm/Stage1.vekm_680"));
    const int opened = p.Find("window\topen\t104\tPellicor  ");
    ASSERT_GE(opened, 0) << "the main window rebuilt with the stage in its title";
    EXPECT_TRUE(p.log[static_cast<size_t>(opened)].ends_with("data\\vekm\\Stage1.vekm_680"));
    EXPECT_EQ(p.Find("box"), -1) << "no prompt: the stage was saved";
    // After the undo, redo is offered; at the end (after the redo) only undo is.
    EXPECT_EQ(p.After("run\t7\tdump menu", "menu\t104\t40053\t"), "menu\t104\t40053\tenabled\tunchecked");
    EXPECT_EQ(p.Last("menu\t104\t40052\t"), "menu\t104\t40052\tenabled\tunchecked");
    EXPECT_EQ(p.Last("menu\t104\t40053\t"), "menu\t104\t40053\tdisabled\tunchecked");
    EXPECT_EQ(p.Last("menu\t104\t40077\t"), "menu\t104\t40077\tenabled\tunchecked");

    LoadStage(after, path);
    EXPECT_TRUE(BlockAt(after, cells.empty) == BlockAt(before, cells.block));
    EXPECT_TRUE(BlockAt(after, cells.block) == BlockAt(before, cells.block));
    EXPECT_FALSE(fs::exists("data/work/Stage1.vekm_680")) << "the backup goes after a good save";
    // Every toolbar picture of the sample was found: the log names none as missing.
    EXPECT_EQ(ReadText("Report_Editor.txt").find("no toolbar picture"), std::string::npos);
}

// Clicks on a status bar (1) or a toolbar (124) are the bar's: they edit nothing.
TEST_F(EditorScript, PalettesShowOnlyWithAStageAndClicksOnTheBarsEditNothing)
{
    CopySample();
    cStage before;
    LoadStage(before, "data\\vekm\\Stage1.vekm_680");
    ViewCell block, empty;
    FindCells(before, block, empty);
    const std::string bars = std::to_string(empty.x) + " 5 left\n";
    const Played p = Play("command 40130\n"
                          "answer-file data/vekm/Stage1.vekm_680\n"
                          "command 40074\n"
                          "press 104 1006 " + block.At() + " right\n"
                          "release 104 1006 " + block.At() + " right\n"
                          "click 104 1 " + bars +
                          "click 104 124 400 5 left\n"
                          "dump menu\n"
                          "command 40064\n"
                          "click 152 1 " + bars +
                          "close 152\n"
                          "command 40130\n"
                          "wait 50\n");
    EXPECT_EQ(p.code, 0) << p.errors;
    const int none = p.Find("run\t1\tcommand 40130");
    const int open = p.Find("run\t3\tcommand 40074");
    ASSERT_GE(none, 0);
    ASSERT_GT(open, none);
    EXPECT_GT(p.Find("window\topen\t103", none), open) << "no palette while no stage is open";
    const int menu = p.Find("run\t8\tdump menu");
    ASSERT_GE(menu, 0);
    EXPECT_EQ(p.log[static_cast<size_t>(p.Find("menu\t104\t40052\t", menu))], "menu\t104\t40052\tdisabled\tunchecked");
    EXPECT_EQ(p.Find("box"), -1) << "neither the stage nor the world map changed";
    const int closed = p.Find("run\t12\tcommand 40130");
    ASSERT_GE(closed, 0);
    EXPECT_EQ(p.Find("window\topen\t103", closed), -1) << "no palette after the stage closed";
}

TEST_F(EditorScript, ClosingWithUnsavedChangesAsksAndKeepsTheWorkUntilAnswered)
{
    CopySample();
    // A stage of an older version: saving it asks for a file name.
    fs::copy_file("data/vekm/Stage1.vekm_680", "data/vekm/Old.vekm_640");
    const std::string original = ReadText("data/vekm/Old.vekm_640");
    cStage before;
    const Played p = Play(LoadAndPaint(before, "data/vekm/Old.vekm_640") +
                          "answer-box CANCEL\n"
                          "close\n"
                          "answer-box YES\n"
                          "answer-file cancel\n"
                          "close\n"
                          "answer-box NO\n"
                          "close\n");
    EXPECT_EQ(p.code, 0) << p.errors;
    // Cancel and Yes with a cancelled file dialog keep the editor open; No closes it.
    const int cancel = p.Find(kSaveQuestion + "CANCEL");
    const int yes = p.Find(kSaveQuestion + "YES", cancel);
    const int dialog = p.Find("file\tsave\t保存先のファイルの選択\tdata\\vekm\\\tStageFile ( *.vekm_680 )|*.vekm_680\t", yes);
    const int no = p.Find(kSaveQuestion + "NO", dialog);
    const int closed = p.Find("window\tclose\t104", cancel);
    ASSERT_GE(cancel, 0);
    ASSERT_GT(yes, cancel);
    ASSERT_GT(dialog, yes);
    EXPECT_NE(p.log[static_cast<size_t>(dialog)].find("Old.vekm_680\tcancel"), std::string::npos) << "the proposed name";
    ASSERT_GT(no, dialog);
    EXPECT_GT(closed, no) << "the window stayed open until No";
    EXPECT_EQ(ReadText("data/vekm/Old.vekm_640"), original) << "No writes nothing";
    EXPECT_FALSE(fs::exists("data/vekm/Old.vekm_680"));
}

// Ctrl+S over a read-only stage file: the box says why, the file keeps its bytes and the
// work stays unsaved (the close asks for it).
TEST_F(EditorScript, ASaveOverAReadOnlyStageSaysWhyAndKeepsTheWorkUnsaved)
{
    CopySample();
    cStage before;
    fs::permissions("data/vekm/Stage1.vekm_680", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string original = ReadText("data/vekm/Stage1.vekm_680");
    const Played p = Play(LoadAndPaint(before, "data/vekm/Stage1.vekm_680") +
                          "answer-box OK\n"
                          "key Ctrl+S\n"
                          "answer-box NO\n"
                          "close\n");
    EXPECT_EQ(p.code, 0) << p.errors;
    const int failed =
        p.Find("box\tエラー\tステージファイル data\\vekm\\Stage1.vekm_680 の保存に失敗しました！\\n読み取り専用です\tOK");
    ASSERT_GE(failed, 0);
    EXPECT_GT(p.Find(kSaveQuestion + "NO", failed), failed);
    EXPECT_EQ(ReadText("data/vekm/Stage1.vekm_680"), original);
}

TEST_F(EditorScript, AFolderWithoutProjectOrTemplateEndsTheStartWithOne)
{
    const Played p = Play("command 40074\n");
    EXPECT_EQ(p.code, 1) << p.errors;
    EXPECT_EQ(p.log.empty() ? "" : p.log.back(), "exit\t1");
    // Why, on standard error and as the log's last line, with the way to a project.
    const std::string why = fs::current_path().string() +
                            ": no project here (no data folder, nor a default folder to make one from); " +
                            PELLICOR_BIN_DIR + "/pellicor-make-sample FOLDER writes a game to start from";
    EXPECT_NE(p.errors.find("pellicor-editor: " + why + "\n"), std::string::npos) << p.errors;
    const std::string report = ReadText("Report_Editor.txt");
    EXPECT_TRUE(report.ends_with("End : failure: " + why + " (exit 1)\n")) << report;
    EXPECT_EQ(p.Find("run"), -1) << "no line runs";
    EXPECT_EQ(p.Find("window"), -1);
    EXPECT_FALSE(fs::exists("data"));
}

TEST_F(EditorScript, ABadLineEndsTheDriveWithTwoNamingIt)
{
    // Refused before the editor starts.
    Played p = Play("command 40074\nfrobnicate 104\n");
    EXPECT_EQ(p.code, 2);
    EXPECT_NE(p.errors.find("line 2: frobnicate 104: unknown action"), std::string::npos) << p.errors;
    EXPECT_TRUE(p.Has("error\tline 2: frobnicate 104: unknown action `frobnicate`"));
    EXPECT_FALSE(fs::exists("Report_Editor.txt")) << "the editor did not start";
}

TEST_F(EditorScript, ALineTheEditorCannotTakeEndsTheDriveWithTwoNamingIt)
{
    CopySample();
    const Played p = Play("wait 10\nclick 999 0 1 1 left\n");
    EXPECT_EQ(p.code, 2);
    EXPECT_NE(p.errors.find("line 2: click 999 0 1 1 left: no window 999 is shown"), std::string::npos) << p.errors;
    EXPECT_TRUE(p.Has("error\tline 2: click 999 0 1 1 left: no window 999 is shown"));
    EXPECT_EQ(p.log.back(), "exit\t2");
    EXPECT_GE(p.Find("menu\t104\t40074\tenabled"), 0) << "the menu as it stood";
}

// The block window (137): types a name (1002), applies (12321) and closes with OK (1) or
// cancel (2).
std::string RenameInBlockWindow(const std::string& name, int close)
{
    return "type 137 1002 " + name + "\n"
           "click 137 12321 5 5 left\n"
           "click 137 " + std::to_string(close) + " 5 5 left\n";
}

// The second shown palette window of the blocks layer is the stage's (common first);
// entry 1 is the second cell of its first row.
TEST_F(EditorScript, APaletteEntryEditedInItsWindowIsSavedWithTheStage)
{
    CopySample();
    const char* path = "data\\vekm\\Stage1.vekm_680";
    cStage before, after;
    LoadStage(before, path);
    ASSERT_GT(before.m_PaletteBlocks.size(), 1u);
    ViewCell block, empty;
    FindCells(before, block, empty);
    const Played p = PlayWell("answer-file data/vekm/Stage1.vekm_680\n"
                              "command 40074\n"
                              "click 103.2 1006 48 16 left\n"
                              "click 104 1006 " + empty.At() + " left\n"
                              "click 103.2 1006 48 16 right\n" +
                              RenameInBlockWindow("Edited", 1) +
                              "command 40077\n");
    EXPECT_GE(p.Find("window\topen\t137"), 0);
    EXPECT_EQ(p.Find("box"), -1) << "no prompt: the stage was saved";

    LoadStage(after, path);
    cEdBlock edited = before.m_PaletteBlocks[1];
    edited.m_strName = "Edited";
    EXPECT_EQ(after.m_PaletteBlocks[1].m_strName, "Edited");
    EXPECT_TRUE(after.m_PaletteBlocks[1] == edited) << "only the name changed";
    // The block painted from entry 1 inherits from it, its name too.
    const cEdBlock& painted = BlockAt(after, empty);
    EXPECT_EQ(painted.m_cInheritKind, kInheritStage);
    EXPECT_EQ(painted.m_wInheritIndex, 1);
    EXPECT_EQ(painted.m_strName, "Edited");
}

// A right double click on a placed block opens its window; cancel after apply keeps the
// applied change, which is one undo step.
TEST_F(EditorScript, AnApplyOnAPlacedBlockIsSavedAndUndoTakesItBack)
{
    CopySample();
    const char* path = "data\\vekm\\Stage1.vekm_680";
    cStage before, applied, undone;
    LoadStage(before, path);
    ViewCell block, empty;
    FindCells(before, block, empty);
    const Played p = PlayWell("answer-file data/vekm/Stage1.vekm_680\n"
                              "command 40074\n"
                              "dblclick 104 1006 " + block.At() + " right\n" +
                              RenameInBlockWindow("Placed", 2) +
                              "command 40077\n"
                              "command 40052\n"  // Undo: a greyed item would fail the line
                              "answer-file data/vekm/Undone.vekm_680\n"
                              "command 40076\n");

    LoadStage(applied, path);
    LoadStage(undone, "data\\vekm\\Undone.vekm_680");
    cEdBlock edited = BlockAt(before, block);
    edited.m_strName = "Placed";
    EXPECT_TRUE(BlockAt(applied, block) == edited);
    EXPECT_TRUE(BlockAt(undone, block) == BlockAt(before, block));
    EXPECT_TRUE(applied.m_PaletteBlocks == before.m_PaletteBlocks) << "the palette is untouched";
}

// A fill in each layer in turn (blocks, a character, an item over the same empty region),
// all undone, then all redone: the saves give the stage as it was and as it was edited.
TEST_F(EditorScript, FillsInEveryLayerUndoneAndRedoneSaveTheStagesBytes)
{
    CopySample();
    cStage before;
    const auto [block, empty, chara, item] = LoadFirstStage(before);
    ASSERT_GE(chara.column, 0);
    ASSERT_GE(item.column, 0);
    const size_t region = static_cast<size_t>(CellIndex(empty.column, empty.row, before.m_nPitchShift));
    ASSERT_TRUE(before.CharaCells()[region].IsEmpty() && before.ItemCells()[region].IsEmpty());
    const auto fillWith = [&](const ViewCell& picked) {
        return "press 104 1006 " + picked.At() + " right\n"
               "release 104 1006 " + picked.At() + " right\n"
               "click 104 1006 " + empty.At() + " left\n";
    };
    const auto saveAs = [](const char* name) {
        return std::string("answer-file data/vekm/") + name + ".vekm_680\ncommand 40076\n";
    };
    const Played p = PlayWell("answer-file data/vekm/Stage1.vekm_680\n"
                              "command 40074\n"
                              "command 40085\n"
                              "type 195 1036 5\n"
                              "click 195 1000 5 5 left\n" +
                              saveAs("Base") +
                              "click 103 40047 5 5 left\n" +
                              fillWith(block) + "key 104 Space\n" + fillWith(chara) + "key 104 Space\n" + fillWith(item) +
                              saveAs("Edited") +
                              "command 40052\ncommand 40052\ncommand 40052\n" + saveAs("Undone") +
                              "command 40053\ncommand 40053\ncommand 40053\n" + saveAs("Redone"));

    const std::string base = ReadText("data/vekm/Base.vekm_680"), edited = ReadText("data/vekm/Edited.vekm_680");
    ASSERT_FALSE(base.empty());
    EXPECT_TRUE(ReadText("data/vekm/Undone.vekm_680") == base) << "undoing every step gives the bytes back";
    EXPECT_TRUE(ReadText("data/vekm/Redone.vekm_680") == edited) << "redoing every step gives the edit back";
    cStage filled;
    LoadStage(filled, "data\\vekm\\Edited.vekm_680");
    EXPECT_TRUE(filled.BlockCells()[region] == BlockAt(before, block));
    EXPECT_EQ(filled.CharaCells()[region].m_wGraphic, before.CharaCells()[static_cast<size_t>(
                                                          CellIndex(chara.column, chara.row, before.m_nPitchShift))].m_wGraphic);
    EXPECT_EQ(filled.ItemCells()[region].m_wGraphic, before.ItemCells()[static_cast<size_t>(
                                                         CellIndex(item.column, item.row, before.m_nPitchShift))].m_wGraphic);
}

TEST_F(EditorScript, TheBitmapToolConvertsAListedFileIntoTheOutputFolder)
{
    CopySample();
    fs::create_directories("bmp/convert");
    const std::vector<unsigned char> bmp = GreyBmp8(100);
    WriteBytes("bmp/mine.bmp", bmp);

    const Played p = Play("command 40061\n"
                          "answer-file bmp/mine.bmp\n"
                          "click 188 1008 5 5 left\n"
                          "answer-box OK\n"
                          "click 188 1007 5 5 left\n"
                          "close 188\n");
    EXPECT_EQ(p.code, 0) << p.errors;
    EXPECT_TRUE(p.Has("box\t変換完了\t変換完了！\tOK"));
    const auto out = ReadBytes("bmp/convert/mine.bmp");
    ASSERT_EQ(out.size(), 54u + 1024u + 4u);
    EXPECT_GE(out[54 + 1024], 16) << "a project colour";
    EXPECT_LE(out[54 + 1024], 207);
    EXPECT_EQ(ReadBytes("bmp/mine.bmp"), bmp) << "the input stays";
}

TEST_F(EditorScript, FilesDroppedOnTheBitmapToolAreListedOnceAndConverted)
{
    CopySample();
    fs::create_directories("bmp/convert");
    fs::create_directories("bmp/drop");
    WriteBytes("bmp/drop/one.bmp", GreyBmp8(100));
    WriteBytes("bmp/drop/two.bmp", GreyBmp8(200));
    WriteBytes("bmp/drop/note.txt", {'x'});

    // a file on the list, the same file and then its folder on the dialog itself: two
    // names and the end row
    const Played p = PlayWell("command 40061\n"
                              "drop 188 1328 bmp/drop/one.bmp\n"
                              "drop 188 0 bmp/drop/one.bmp\n"
                              "drop 188 0 bmp/drop\n"
                              "dump 188\n"
                              "answer-box OK\n"
                              "click 188 1007 5 5 left\n"
                              "close 188\n");
    EXPECT_TRUE(p.Has("control\t188\t1328\tlist\tenabled\tshown\t0/3 bmp\\drop\\one.bmp")) << p.Last("control\t188\t1328");
    EXPECT_TRUE(p.Has("box\t変換完了\t変換完了！\tOK"));
    for (const char* name : {"bmp/convert/one.bmp", "bmp/convert/two.bmp"}) {
        const auto out = ReadBytes(name);
        ASSERT_EQ(out.size(), 54u + 1024u + 4u) << name;
        EXPECT_GE(out[54 + 1024], 16) << name;
    }
    EXPECT_FALSE(fs::exists("bmp/convert/note.txt"));
}

// The tool's file list is left with the list's own keys: Delete clears and deletes the
// name of the row clicked.
TEST_F(EditorScript, TheBitmapToolsFileListTakesTheDeleteKey)
{
    CopySample();
    fs::create_directories("bmp/drop");
    WriteBytes("bmp/drop/one.bmp", GreyBmp8(100));
    WriteBytes("bmp/drop/two.bmp", GreyBmp8(200));

    const Played p = PlayWell("command 40061\n"
                              "drop 188 0 bmp/drop\n"
                              "click 188 1328 20 5 left\n"
                              "key 188 Delete\n"
                              "dump 188\n"
                              "close 188\n");
    EXPECT_EQ(p.Last("control\t188\t1328"), "control\t188\t1328\tlist\tenabled\tshown\t0/2 bmp\\drop\\two.bmp");
}

TEST_F(EditorScript, TheSystemSheetSavesItsPagesOnOk)
{
    CopySample();
    // page 1, then Ctrl+Tab past page 2 to pages 3 and 4; Enter is the sheet's OK
    const Played p = PlayWell("command 40122\n"
                              "type 248 1317 E2E Game\n"
                              "click 248 1357 5 5 left\n"
                              "type 248 1327 2500\n"
                              "key 248 Ctrl+Tab\n"
                              "key 277 Ctrl+Tab\n"
                              "click 249 1329 5 5 left\n"
                              "key 249 Ctrl+Tab\n"
                              "click 250 1381 5 5 left\n"
                              "type 250 1013 Save!\n"
                              "key 250 Enter\n");
    EXPECT_EQ(p.Find("box"), -1);
    cSystemData saved;
    ASSERT_EQ(saved.Load("data\\System.dat"), 1);
    EXPECT_EQ(saved.m_strTitle, "E2E Game");
    EXPECT_EQ(saved.m_bStageClear1Up, 1);
    EXPECT_EQ(saved.m_nScorePer1Up, 2500);
    EXPECT_EQ(saved.m_CarryOver[2], 1);
    EXPECT_EQ(saved.m_MapMenu[0].m_strText, "Save!");
    EXPECT_EQ(saved.m_MapMenu[1].m_bEnabled, 0);
    // the palettes are hidden while the sheet is open; after OK those of the block layer
    // come back, and no other layer's
    const int opened = p.Find("run\t1\tcommand 40122");
    const int ok = p.Find("run\t11\tkey 250 Enter");
    ASSERT_GE(opened, 0);
    EXPECT_GT(p.Find("window\tclose\t103", opened), opened);
    EXPECT_GT(p.Find("window\topen\t103\t[ステージ]ブロックパレット", ok), ok);
    EXPECT_EQ(p.Find("window\topen\t103\t[コモン]キャラパレット"), -1);
}

TEST_F(EditorScript, TheDatabaseWindowWritesARenamedSoundAndAChangedFrameTime)
{
    CopySample();
    cDatabase before;
    ASSERT_TRUE(before.LoadDatabases());
    ASSERT_GE(before.m_Animes.size(), 2u);
    ASSERT_GE(before.m_Sounds.size(), 2u);
    // Ctrl+Tab walks the pages (212 sets, 226 animations, ... 199 sounds); from the path
    // edit of the sound page, Tab passes browse and play and lands on OK.
    const Played p = PlayToExit("command 40063\n"
                                "click 212 1002 5 5 left\n"
                                "key 212 Ctrl+Tab\n"
                                "click 226 1226 5 5 left\n"
                                "type 221 1204 5\n"
                                "click 221 1000 5 5 left\n"
                                "key 226 Ctrl+Tab\n"
                                "key Ctrl+Tab\nkey Ctrl+Tab\nkey Ctrl+Tab\nkey Ctrl+Tab\nkey Ctrl+Tab\nkey Ctrl+Tab\n"
                                "click 199 14390 5 5 left\n"
                                "type 199 1002 ジャンプ2\n"
                                "click 199 1003 5 5 left\n"
                                "key Tab\nkey Tab\nkey Tab\n"
                                "key Space\n");
    EXPECT_EQ(p.Find("error"), -1);
    cDatabase after;
    ASSERT_TRUE(after.LoadDatabases());
    ASSERT_FALSE(after.m_Animes[1].m_Frames.empty());
    EXPECT_EQ(after.m_Animes[1].m_Frames[0].m_nTime, 5);
    EXPECT_EQ(after.m_Sounds[1].m_strName, Utf8ToSjis("ジャンプ2"));
    EXPECT_EQ(after.m_Sounds[1].m_bNameFromFile, 0);
    EXPECT_EQ(after.m_Sounds[1].m_strFileName, before.m_Sounds[1].m_strFileName);
    EXPECT_EQ(after.m_Animes[1].m_strName, before.m_Animes[1].m_strName);
    EXPECT_EQ(after.m_Sounds.size(), before.m_Sounds.size());
    // Closed with OK: the main window and the block layer's two palettes come back, and
    // no window that was hidden before.
    const int ok = p.Find("run\t20\tkey Space");
    ASSERT_GE(ok, 0);
    std::vector<std::string> reopened;
    for (int i = p.Find("window\topen", ok); i >= 0; i = p.Find("window\topen", i + 1))
        reopened.push_back(p.log[static_cast<size_t>(i)].substr(0, p.log[static_cast<size_t>(i)].rfind('\t')));
    EXPECT_EQ(reopened, (std::vector<std::string>{"window\topen\t104", "window\topen\t103", "window\topen\t103"}));
    EXPECT_NE(p.Find("window\topen\t103\t[コモン]ブロックパレット", ok), -1);
}

namespace {

// Every file below `folder`, by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = ReadText(entry.path().string());
    return files;
}

// The positions at which two files differ (sizes compared first).
std::vector<size_t> Differences(const std::string& a, const std::string& b)
{
    std::vector<size_t> at;
    if (a.size() != b.size())
        return {std::min(a.size(), b.size())};
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            at.push_back(i);
    return at;
}

}  // namespace

// Opening a stage, saving the common palette and the stage under a new name, OK in the
// database window and in the system settings without a change, and the end of the editor
// (which writes the project options and the variable names) write the bytes that were
// read: of the sample, and of a new project made from the template.
struct UneditedProject {
    bool fromTemplate;
    const char* stage;
};

void PrintTo(const UneditedProject& project, std::ostream* out)
{
    *out << (project.fromTemplate ? "template " : "sample ") << project.stage;
}

class EditorScriptUnedited : public EditorScript, public ::testing::WithParamInterface<UneditedProject> {};

INSTANTIATE_TEST_SUITE_P(SampleAndTemplate, EditorScriptUnedited,
                         ::testing::Values(UneditedProject{false, "Stage1.vekm_680"},
                                           UneditedProject{true, "Default.vekm_680"}),
                         [](const auto& info) { return std::string(info.param.fromTemplate ? "Template" : "Sample"); });

TEST_P(EditorScriptUnedited, SavesWithoutAnEditWriteTheBytesThatWereRead)
{
    const UneditedProject c = GetParam();
    CopySample();
    if (c.fromTemplate) {
        fs::remove_all("data");
        fs::copy(PELLICOR_DEFAULT_DIR, "data", fs::copy_options::recursive);
        fs::remove("e_data/EditConfig.dat");  // no last stage to reopen
    }
    const auto before = FilesBelow("data");
    const Played p = PlayWell(std::string("answer-file data/vekm/") + c.stage + "\n"
                              "command 40074\n"
                              "answer-file data/vekm/Copy.vekm_680\n"
                              "command 40076\n"
                              "command 40063\n"
                              "key 212 Enter\n"
                              "command 40122\n"
                              "key 248 Enter\n");
    EXPECT_EQ(p.Find("box"), -1);
    // Each window closed with OK: the main window came back after it.
    for (const char* ok : {"run\t6\tkey 212 Enter", "run\t8\tkey 248 Enter"}) {
        const int line = p.Find(ok);
        ASSERT_GE(line, 0) << ok;
        EXPECT_GT(p.Find("window\topen\t104\t", line), line) << ok;
    }
    auto after = FilesBelow("data");
    EXPECT_EQ(after["vekm/Copy.vekm_680"], before.at(std::string("vekm/") + c.stage)) << "the stage saved anew";
    after.erase("vekm/Copy.vekm_680");
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(Differences(after[name], bytes), std::vector<size_t>{}) << name;
}

// One field changed in the database window: OK writes all ten files, and only that field's
// bytes differ ("飛行時のコマのズレ" of the first animation set, whose sample number 0 is
// shown as 1).
TEST_F(EditorScript, ADatabaseFieldChangedOnOkChangesOnlyItsBytes)
{
    CopySample();
    const auto before = FilesBelow("data/database");
    cDatabase database;
    ASSERT_TRUE(database.LoadDatabases());
    ASSERT_EQ(database.m_AnimeSets[0].m_nFlyShift, 0);
    const Played p = PlayWell("command 40063\n"
                              "type 212 1201 1\n"
                              "key 212 Enter\n");
    const auto after = FilesBelow("data/database");
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(Differences(after.at(name), bytes),
                  name == "AnimeSet.dat" ? std::vector<size_t>{0x14} : std::vector<size_t>{})
            << name;
    ASSERT_TRUE(database.LoadDatabases());
    EXPECT_EQ(database.m_AnimeSets[0].m_nFlyShift, 1);
}

// The sword type page (222): the name follows the left bitmap only, and "新規" at 99
// entries only beeps; the special bitmap page (141): the size combo follows "巨大キャラ".
// Escape cancels the window: no database file changes.
TEST_F(EditorScript, DatabasePagesFollowTheirNameSizeAndCountRules)
{
    CopySample();
    const std::string swordTypes = ReadText("data/database/SwordType.dat");
    const Played p = PlayWell("command 40063\n"
                              "key 212 Ctrl+Tab\nkey Ctrl+Tab\nkey Ctrl+Tab\n"
                              "click 222 14390 5 5 left\n"
                              "type 222 1208 bmp\\\\sword\\\\Left.bmp\n"
                              "type 222 1210 bmp\\\\sword\\\\Right.bmp\n"
                              "click 222 11071 5 5 left\n"
                              "type 101 1003 99\n"
                              "click 101 1000 5 5 left\n"
                              "click 222 1066 5 5 left\n"
                              "dump 222\n"
                              "key 222 Ctrl+Shift+Tab\n"
                              "click 141 14391 5 5 left\n"
                              "dump 141\n"
                              "click 141 14391 5 5 left\n"
                              "dump 141\n"
                              "key 141 Escape\n");
    const int added = p.Find("run\t11\t");
    ASSERT_GE(added, 0);
    EXPECT_EQ(p.log[static_cast<size_t>(added) + 1], "beep") << "the hundredth entry is refused";
    EXPECT_TRUE(p.Has("control\t222\t1207\tlist\tenabled\tshown\t0/100 01 Left"));
    EXPECT_TRUE(p.Has("control\t222\t1002\tedit\tdisabled\tshown\tLeft"));
    const int checked = p.Find("run\t15\t");
    const int unchecked = p.Find("run\t17\t");
    ASSERT_GT(checked, 0);
    ASSERT_GT(unchecked, checked);
    EXPECT_GT(p.Find("control\t141\t1266\tcombo\tenabled", checked), checked);
    EXPECT_GT(p.Find("control\t141\t1266\tcombo\tdisabled", unchecked), unchecked);
    EXPECT_EQ(ReadText("data/database/SwordType.dat"), swordTypes);
}

TEST_F(EditorScript, WorldMapChipsPaintedUndoneAndSavedLoadBack)
{
    CopySample();
    cWorldMap before;
    ASSERT_TRUE(before.Load(kWorldMapFileName));
    auto cell = [](const cWorldMap& map, int32_t x, int32_t y) {
        return map.m_Cells[static_cast<size_t>(x + (y << map.m_nPitchShift))];
    };
    ASSERT_NE(cell(before, 5, 5), 0);
    // Chip 0 (grass) from the palette onto cells (5, 5) and (6, 5) of the sea; the second
    // is undone.
    const Played p = PlayToExit(EditWorldMap("click 154 1006 16 16 left\n"
                                             "click 152 1006 176 176 left\n"
                                             "click 152 1006 208 176 left\n"
                                             "key 152 Ctrl+Z\n"
                                             "dump menu\n"));
    EXPECT_GE(p.Find("window\topen\t152\tワールドマップ"), 0);
    EXPECT_GE(p.Find("window\topen\t154\tマップチップパレット"), 0);
    EXPECT_EQ(p.Find("box"), -1) << "saved: closing asks nothing";
    EXPECT_EQ(p.After("run\t6\tdump menu", "menu\t152\t40053\t"), "menu\t152\t40053\tenabled\tunchecked");
    const int closed = p.Find("window\tclose\t152");
    EXPECT_GE(closed, 0);

    cWorldMap after;
    ASSERT_TRUE(after.Load(kWorldMapFileName));
    EXPECT_EQ(cell(after, 5, 5), 0);
    EXPECT_EQ(cell(after, 6, 5), cell(before, 6, 5));
    EXPECT_EQ(after.m_Events.size(), before.m_Events.size());
}

// ワールドマップが変更された可能性があります。\n保存しますか？
const std::string kWorldMapSaveQuestion = "box\t保存確認\tワールドマップが変更された可能性があります。\\n保存しますか？\t";

TEST_F(EditorScript, TheWorldMapsExitMenuItemAsksToSaveAndTheEditorGoesOn)
{
    CopySample();
    cStage before;
    const std::string stage = ReadText("data/vekm/Stage1.vekm_680");
    const std::string map = ReadText("data/WorldMap.dat");
    // An unsaved stage cell and an unsaved world map cell; ファイル → 終了 chosen with
    // Alt+F and X (kept by Cancel), then with the mouse (No: the map is read again).
    const Played p = PlayToExit(LoadAndPaint(before, "data/vekm/Stage1.vekm_680") +
                                "command 40064\n"
                                "click 154 1006 16 16 left\n"
                                "click 152 1006 176 176 left\n"
                                "answer-box CANCEL\n"
                                "key 152 Alt+F X\n"
                                "answer-box NO\n"
                                "command 40055\n"
                                "answer-box NO\n");
    const int kept = p.Find(kWorldMapSaveQuestion + "CANCEL");
    const int left = p.Find(kWorldMapSaveQuestion + "NO", kept + 1);
    ASSERT_GE(kept, 0);
    ASSERT_GT(left, kept);
    EXPECT_EQ(p.Find("window\tclose\t152", kept), p.Find("window\tclose\t152", left)) << "Cancel kept the map open";
    EXPECT_GT(p.Find("window\tclose\t152", left), left);
    // The editor went on to its own end, which asked for the stage.
    EXPECT_GT(p.Find(kSaveQuestion + "NO", left), left);
    EXPECT_EQ(ReadText("data/WorldMap.dat"), map);
    EXPECT_EQ(ReadText("data/vekm/Stage1.vekm_680"), stage);
}

TEST_F(EditorScript, WorldMapEventsCancelledInTheirDialogAreGone)
{
    CopySample();
    cWorldMap before;
    ASSERT_TRUE(before.Load(kWorldMapFileName));
    ASSERT_FALSE(before.FindEventAt(3, 3));
    ASSERT_FALSE(before.FindEventAt(4, 3));
    // A template inserted and cancelled; an event about to be placed on (3, 3) cancelled;
    // one placed on (4, 3) with OK.
    const Played p = PlayToExit(EditWorldMap("command 40050\n"
                                             "click 158 1066 10 10 left\n"
                                             "type 161 1002 gone\n"
                                             "click 161 1001 10 10 left\n"
                                             "click 152 1006 112 112 left\n"
                                             "type 161 1002 gone\n"
                                             "click 161 1001 10 10 left\n"
                                             "click 152 1006 144 112 left\n"
                                             "type 161 1002 kept\n"
                                             "click 161 1000 10 10 left\n"
                                             "dump 158\n"));
    EXPECT_GE(p.Find("window\topen\t158\tイベントパレット"), 0);
    EXPECT_GE(p.Find("window\topen\t161\tイベント"), 0);
    EXPECT_EQ(p.Find("box"), -1);
    EXPECT_EQ(p.Find("error"), -1);

    cWorldMap after;
    ASSERT_TRUE(after.Load(kWorldMapFileName));
    EXPECT_EQ(after.m_Templates.size(), before.m_Templates.size());
    for (const cWorldMapEvent& event : after.m_Templates)
        EXPECT_NE(event.m_strName, "gone");
    EXPECT_FALSE(after.FindEventAt(3, 3));
    const cWorldMapEvent* kept = after.FindEventAt(4, 3);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->m_strName, "kept");
    EXPECT_EQ(after.m_Events.size(), before.m_Events.size() + 1);
}

namespace {

// The stand-in game's recorded runs, once it wrote them (it starts before the editor ends).
std::string FakeGameRuns(bool expectRun)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(expectRun ? 5 : 0);
    while (!fs::exists("fake-game-argv.txt") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ReadText("fake-game-argv.txt");
}

void InstallProgram(const char* built, const char* name)
{
    fs::copy_file(std::string(PELLICOR_BIN_DIR) + "/" + built, name, fs::copy_options::overwrite_existing);
    ::chmod(name, 0755);
}

}  // namespace

// The path goes as the file system names it, whole: as a shell would pass it.
class EditorScriptTestPlayPath : public EditorScript, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(ShellCharactersAndJapanese, EditorScriptTestPlayPath,
                         ::testing::Values("a b;$(touch pwned).vekm_680",
                                           "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.vekm_680"));  // テスト

TEST_P(EditorScriptTestPlayPath, TestPlayStartsTheMarkedGameOnceWithTheStagePathAsOneArgument)
{
    const std::string name = GetParam();
    CopySample();
    InstallProgram("pellicor-fake-game", "fakegame");
    fs::copy_file("data/vekm/Stage1.vekm_680", "data/vekm/" + name);
    // The first press right after the open starts it (the main window was rebuilt).
    const Played p = Play("answer-file data/vekm/" + name + "\n"
                          "command 40074\n"
                          "key F5\n"
                          "wait 200\n"
                          "key F5\n"
                          "wait 200\n");
    EXPECT_EQ(p.code, 0) << p.errors;
    const std::string path = "data/vekm/" + name;
    EXPECT_EQ(FakeGameRuns(true), "run\narg\t" + path + "\n") << "started once, the path whole";
    const int started = p.Find("process\t./fakegame\t" + path);
    EXPECT_GT(started, p.Find("run\t3\tkey F5"));
    EXPECT_LT(started, p.Find("run\t5\tkey F5"));
    EXPECT_EQ(p.Find("box"), -1) << "the second press inside the time window shows nothing";
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(EditorScript, AConfiguredProgramWithoutTheGameMarkIsNotStarted)
{
    CopySample();
    InstallProgram("pellicor-fake-game-unmarked", "plain");
    cPrjOption options;
    ASSERT_TRUE(options.Load(kPrjOptionFile));
    options.m_bAutoSearch = 0;
    options.m_strGamePath = "plain";
    ASSERT_TRUE(options.Save(kPrjOptionFile));
    const Played p = Play(
        "answer-file data/vekm/Stage1.vekm_680\n"
        "command 40074\n"
        "command 40131\n");
    EXPECT_EQ(p.code, 0) << p.errors;
    const int box = p.Find("box\t");
    ASSERT_GE(box, 0);
    // The second line names what was looked for and what to do.
    EXPECT_NE(p.log[static_cast<size_t>(box)].find("\tゲームプログラムが見つかりません！\\nプロジェクトオプションのゲームプログラム"
                                                   "「plain」がないか、ゲームプログラムではありません。"),
              std::string::npos)
        << p.log[static_cast<size_t>(box)];
    EXPECT_EQ(p.Find("process"), -1);
    EXPECT_EQ(FakeGameRuns(false), "");
}

// A stage path has one form: in the titles after a start, an open and a save under a new
// name, and as the last stage of EditConfig; the test play passes the file it names.
TEST_F(EditorScript, AStagePathHasOneFormInTitlesTestPlayAndTheSettings)
{
    CopySample();
    InstallProgram("pellicor-fake-game", "fakegame");
    cEditConfig config;
    ASSERT_TRUE(config.Load(kEditConfigFile));
    config.m_strLastStage = ".\\data\\vekm\\Stage2.vekm_680";
    ASSERT_TRUE(config.Save(kEditConfigFile));
    const Played p = Play("answer-file data/vekm/Stage1.vekm_680\n"
                          "command 40074\n"
                          "answer-file data/vekm/Stage3.vekm_680\n"
                          "command 40076\n"
                          "command 40060\n"
                          "wait 200\n");
    EXPECT_EQ(p.code, 0) << p.errors;
    std::vector<std::string> titles;
    for (const std::string& line : p.log)
        if (line.rfind("window\topen\t104\t", 0) == 0 || line.rfind("window\ttitle\t104\t", 0) == 0)
            titles.push_back(line.substr(line.rfind('\t') + 1));
    for (const char* stage : {"Stage2", "Stage1", "Stage3"}) {
        const std::string path = std::string("data\\vekm\\") + stage + ".vekm_680";
        EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](const std::string& t) { return t.ends_with("  " + path); }))
            << path;
    }
    for (const std::string& title : titles)
        EXPECT_EQ(title.find(".\\"), std::string::npos) << title;
    EXPECT_EQ(FakeGameRuns(true), "run\narg\tdata/vekm/Stage3.vekm_680\n");
    ASSERT_TRUE(config.Load(kEditConfigFile));
    EXPECT_EQ(config.m_strLastStage, "data\\vekm\\Stage3.vekm_680");
}

namespace {

// The new-stage dialog over the open first stage, with these choices stored beforehand;
// the main window is dumped afterwards.
const char* const kNewStageScript = "answer-file data/vekm/Stage1.vekm_680\n"
                                    "command 40074\n"
                                    "command 40079\n"
                                    "answer-box YES\n"
                                    "click 247 1000 5 5 left\n"
                                    "dump 104\n";

void StoreNewStageChoices(int32_t choice, const char* paletteFile)
{
    cEditConfig config;
    config.Load(kEditConfigFile);
    config.m_strTemplateStage = "data\\vekm\\Stage1.vekm_***";
    config.m_nPaletteChoice = choice;
    config.m_strPaletteFile = paletteFile;
    ASSERT_TRUE(config.Save(kEditConfigFile));
}

}  // namespace

TEST_F(EditorScript, ANewStageThatCannotBeBuiltLeavesTheOpenStage)
{
    CopySample();
    StoreNewStageChoices(3, "data\\vekp\\none.vekp");
    const Played p = Play(kNewStageScript);
    EXPECT_EQ(p.code, 0) << p.errors;
    EXPECT_GE(p.Find("box\t新規作成の確認\t現在のステージは破棄されます。\\n新規作成しますか？\\n\tYES"), 0);
    EXPECT_GE(p.Find("box\tエラー\tステージパレットファイル data\\vekp\\none.vekp が見つかりません！"), 0);
    const int dump = p.Find("dump\t104\t");
    ASSERT_GE(dump, 0);
    EXPECT_TRUE(p.log[static_cast<size_t>(dump)].ends_with("Stage1.vekm_680")) << p.log[static_cast<size_t>(dump)];
}

TEST_F(EditorScript, ANewStageFromTheTemplateIsUnsavedAndKeepsTheChoices)
{
    CopySample();
    StoreNewStageChoices(1, "");
    const Played p = Play(kNewStageScript);
    EXPECT_EQ(p.code, 0) << p.errors;
    const int dump = p.Find("dump\t104\t");
    ASSERT_GE(dump, 0);
    EXPECT_EQ(p.log[static_cast<size_t>(dump)], "dump\t104\tPellicor") << "a new stage has no path";
    EXPECT_EQ(p.Find("box\tエラー"), -1);
    EXPECT_GE(p.Find("window\topen\t132\tステージの新規作成"), 0);
    cEditConfig saved;
    ASSERT_TRUE(saved.Load(kEditConfigFile));
    EXPECT_EQ(saved.m_strTemplateStage, "data\\vekm\\Stage1.vekm_***");
    EXPECT_EQ(saved.m_nPaletteChoice, 1);
}

// Escape closes the stage's dialogs as their "ｷｬﾝｾﾙ" does (their cancel is not IDCANCEL):
// the main window takes the next line, the stage and the new-stage choices stay as they were.
TEST_F(EditorScript, EscapeCancelsTheStagesDialogsAndChangesNothing)
{
    CopySample();
    StoreNewStageChoices(2, "data\\vekp\\mine.vekp");
    const std::string stage = ReadText("data/vekm/Stage1.vekm_680");
    const Played p = PlayWell("answer-file data/vekm/Stage1.vekm_680\n"
                              "command 40074\n"
                              "command 40079\n"
                              "key 247 Escape\n"
                              "dump 104\n"
                              "command 40085\n"
                              "key 195 Escape\n"
                              "dump 104\n");
    for (const char* dialog : {"247", "195"}) {
        const int closed = p.Find(std::string("window\tclose\t") + dialog);
        EXPECT_GT(closed, p.Find(std::string("window\topen\t") + dialog)) << dialog;
        EXPECT_LT(closed, p.Find("dump\t104\t", p.Find(std::string("run\t") + (dialog[0] == '2' ? "4" : "7")))) << dialog;
    }
    EXPECT_EQ(p.Find("box\t"), -1) << "the stage is unchanged: nothing to ask";
    const int dump = p.Find("dump\t104\t");
    ASSERT_GE(dump, 0);
    EXPECT_TRUE(p.log[static_cast<size_t>(dump)].ends_with("Stage1.vekm_680")) << p.log[static_cast<size_t>(dump)];
    EXPECT_EQ(ReadText("data/vekm/Stage1.vekm_680"), stage);
    cEditConfig config;
    ASSERT_TRUE(config.Load(kEditConfigFile));
    EXPECT_EQ(config.m_strTemplateStage, "data\\vekm\\Stage1.vekm_***");
    EXPECT_EQ(config.m_nPaletteChoice, 2);
    EXPECT_EQ(config.m_strPaletteFile, "data\\vekp\\mine.vekp");
}

// A common palette entry renamed before a new stage replaces the open one is still asked
// for when the editor closes, and Yes writes it.
TEST_F(EditorScript, ACommonPaletteChangeOutlivesANewStageAndIsAskedForAtTheEnd)
{
    CopySample();
    StoreNewStageChoices(1, "");
    cPalette before, after;
    ASSERT_TRUE(before.Load("data\\CommonPalette.vekc"));
    ASSERT_GT(before.m_Blocks.size(), 1u);
    const Played p = Play("answer-file data/vekm/Stage1.vekm_680\n"
                          "command 40074\n"
                          "click 103.1 1006 48 16 right\n" +
                          RenameInBlockWindow("Edited", 1) +
                          "command 40079\n"
                          "answer-box YES\n"
                          "click 247 1000 5 5 left\n"
                          "answer-box YES\n"
                          "close\n");
    EXPECT_EQ(p.code, 0) << p.errors;
    EXPECT_GE(p.Find("box\t保存確認\tコモンパレットが変更された可能性があります。\\n保存しますか？\tYES"), 0);
    ASSERT_TRUE(after.Load("data\\CommonPalette.vekc"));
    EXPECT_EQ(after.m_Blocks[1].m_strName, "Edited");
}

// Two editors on one project: the second, open all along, saves after the first saved a
// changed common palette and stage and closed. Only the stage, which both changed, is
// asked about; No keeps the first's stage and says so. The common palette, which the
// second never changed, stays the first's unasked, and no close asks about the editor's
// own settings.
TEST_F(EditorScript, ASecondEditorIsAskedOnlyAboutFilesItChanged)
{
    CopySample();
    UseLargeScreen();
    cStage stage;
    ViewCell block, empty;
    LoadStage(stage, kFirstStage);
    FindCells(stage, block, empty);
    // Another empty cell for the second editor's paint, on the same row.
    ViewCell other = empty;
    for (int32_t step = 1; step < 8 && other.column == empty.column; ++step) {
        const int32_t column = empty.column + step;
        if (column < stage.m_nWidth &&
            stage.BlockCells()[static_cast<size_t>(CellIndex(column, empty.row, stage.m_nPitchShift))].IsEmpty())
            other = {column, empty.row, empty.x + 32 * step, empty.y};
    }
    ASSERT_NE(other.column, empty.column);
    const std::string paint = "click 104 1006 " + block.At() + " right\n";
    const pid_t second = Start("wait-file first-closed\n" + paint +
                                   "click 104 1006 " + other.At() + " left\n"
                                   // No to the question, then the box that tells of it.
                                   "answer-box NO\n"
                                   "answer-box OK\n"
                                   "command 40077\n"
                                   // The close asks for the stage still unsaved.
                                   "answer-box NO\n",
                               "second");
    ASSERT_NE(second, 0);
    // The second editor has read the project before the first saves.
    const auto started = std::chrono::steady_clock::now();
    while (ReadText("log-second.txt").find("waiting\t1\twait-file") == std::string::npos &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Played first = PlayWell(paint + "click 104 1006 " + empty.At() + " left\n"
                                  "click 103.1 1006 48 16 right\n" +
                                  RenameInBlockWindow("Edited", 1) +
                                  "command 40077\n"
                                  "drag 103.1 700 40\n");
    const std::string firstStage = ReadText("data/vekm/Stage1.vekm_680");
    const std::string firstPalette = ReadText("data/CommonPalette.vekc");
    std::ofstream("first-closed") << "";
    const Played p = Collect(second, "second");
    EXPECT_EQ(p.code, 0) << p.errors;
    EXPECT_EQ(p.Find("error"), -1) << p.log[static_cast<size_t>(std::max(p.Find("error"), 0))];

    const std::string overwrite = "box\t上書きの確認\t";
    EXPECT_EQ(first.Find(overwrite), -1);
    const int asked = p.Find(overwrite);
    ASSERT_GE(asked, 0);
    EXPECT_EQ(p.log[static_cast<size_t>(asked)].rfind(overwrite + kFirstStage + " は、", 0), 0u) << p.log[static_cast<size_t>(asked)];
    const std::string question = overwrite + kFirstStage + " は、";
    EXPECT_EQ(p.Find(question, asked + 1), -1) << p.log[static_cast<size_t>(std::max(p.Find(question, asked + 1), 0))];
    const int told = p.Find("box\t", asked + 1);
    ASSERT_GT(told, asked);
    EXPECT_EQ(p.log[static_cast<size_t>(told)].rfind(overwrite + kFirstStage +
                                                      " は保存しませんでした。\\nほかで変更されたディスク上のファイルを残しています。\t",
                                                      0),
              0u)
        << p.log[static_cast<size_t>(told)];
    EXPECT_GE(p.Find(kSaveQuestion + "NO", told), 0) << "the stage is still unsaved at the close";

    EXPECT_EQ(ReadText("data/vekm/Stage1.vekm_680"), firstStage);
    EXPECT_EQ(ReadText("data/CommonPalette.vekc"), firstPalette);
    cPalette common;
    ASSERT_TRUE(common.Load("data\\CommonPalette.vekc"));
    EXPECT_EQ(common.m_Blocks[1].m_strName, "Edited");
    // The settings are the second editor's, written unasked.
    const std::string report = ReadText("Report_Editor.txt");
    EXPECT_EQ(report.find("EditConfig.dat: changed on disk"), std::string::npos) << report;
    cEditConfig config;
    EXPECT_TRUE(config.Load(kEditConfigFile));
}

// A right double click on a placed character opens its window; on the flow page a new
// flow gets a key condition and a straight movement, OK writes them into the character
// and the saved stage holds them (PlayThrough plays such a stage in the game).
TEST_F(EditorScript, AFlowAddedToAPlacedCharacterIsSavedWithTheStage)
{
    CopySample();
    UseLargeScreen();  // the character window whole, as the drive clicks and tabs through it
    cStage before, after;
    const auto [chara, cell] = LoadPlaced(before, FindChara);
    ASSERT_GE(chara.column, 0);
    // Ctrl+Tab walks to page 4; from its edit button Tab passes delete and lands on OK.
    const Played p = PlayWell(OpenPlacedWindow(chara.At(), "40055") +
                              "key 140 Ctrl+Tab\nkey Ctrl+Tab\nkey Ctrl+Tab\n"
                              "click 201 1066 5 5 left\n"
                              "click 201 1091 5 5 left\n"
                              "click 204 1111 5 5 left\n"
                              "click 204 1000 5 5 left\n"
                              "click 201 1068 5 5 left\n"
                              "click 205 1268 5 5 left\n"
                              "click 208 1000 5 5 left\n"
                              "click 201 1070 5 5 left\n"
                              "key Tab\nkey Tab\nkey Space\n"
                              "command 40077\n");
    EXPECT_EQ(p.Find("beep"), -1);
    EXPECT_EQ(p.Find("box\t保存確認"), -1) << "no save prompt: the stage was saved";

    LoadStage(after, kFirstStage);
    const cEdChara& old = before.CharaCells()[cell];
    const cEdChara& edited = after.CharaCells()[cell];
    ASSERT_EQ(edited.m_flows.size(), old.m_flows.size() + 1);
    const cEdFlow& flow = edited.m_flows[0];
    ASSERT_EQ(flow.m_keyConds.size(), 1u);
    EXPECT_EQ(flow.m_keyConds[0].m_bUnlimited, 1);
    ASSERT_EQ(flow.m_commands.size(), 1u);
    EXPECT_EQ(flow.m_commands[0].m_cKind, CMD_MOVE_STRAIGHT);
    ASSERT_TRUE(flow.m_commands[0].m_pMove);
    EXPECT_EQ(flow.m_commands[0].m_pMove->m_wSpeed, 10);
    EXPECT_EQ(flow.m_commands[0].m_wTime, 1);
    for (size_t i = 0; i < old.m_flows.size(); ++i)
        EXPECT_TRUE(edited.m_flows[i + 1] == old.m_flows[i]) << "the old flows follow unchanged";
    EXPECT_EQ(edited.m_strName, old.m_strName);
}

// The placed hero gets a code command on page 4 of its window: a statement the check
// rejects is refused with its box, the accepted one is written by OK and saved with the stage,
// and the stage loads back with only that command added.
TEST_F(EditorScript, ACodeCommandGivenToAPlacedCharacterIsSavedWithTheStage)
{
    CopySample();
    UseLargeScreen();  // the character window whole, as the drive clicks and tabs through it
    const char* path = "data\\vekm\\Stage1.vekm_680";
    cStage before, after;
    LoadStage(before, path);
    int32_t column = -1, row = -1;
    before.FindHero(column, row);
    ASSERT_GE(column, 0);
    const int32_t left = std::clamp(column - 10, 0, std::max(0, before.m_nWidth - 20));
    const int32_t top = std::clamp(row - 7, 0, std::max(0, before.m_nHeight - 15));
    const std::string at = std::to_string((column - left) * 32 + 16) + " " + std::to_string((row - top) * 32 + 16);
    const Played p = PlayWell(OpenPlacedWindow(at, "40055") +
                              "key 140 Ctrl+Tab\nkey Ctrl+Tab\nkey Ctrl+Tab\n"
                              "click 201 1068 5 5 left\n"
                              "click 205 1303 5 5 left\n"
                              "type 252 1377 x = 1\n"
                              "answer-box OK\n"
                              "click 252 1000 5 5 left\n"
                              // Two bad calls with one text: a box for each.
                              "type 252 1377 v1 = rand(rand(1),rand(2))\n"
                              "answer-box OK\nanswer-box OK\n"
                              "click 252 1000 5 5 left\n"
                              "type 252 1377 hp = hp + 10\n"
                              "click 252 1000 5 5 left\n"
                              // From 挿入, Tab passes 編集 and 削除 and lands on OK.
                              "key 201 Tab\nkey 201 Tab\nkey 201 Tab\nkey Space\n"
                              "command 40077\n");
    EXPECT_GE(p.Find("box\t\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC" /* エラー */), 0) << "the check's box";
    const std::string badCall = "box\tエラー\t関数 rand の引数が不正です！\tOK";
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), badCall), 2) << "a box for each bad call";

    LoadStage(after, path);
    const size_t cell = static_cast<size_t>(CellIndex(column, row, before.m_nPitchShift));
    ASSERT_LT(cell, after.CharaCells().size());
    cEdChara hero = after.CharaCells()[cell];
    ASSERT_FALSE(hero.m_flows.empty());
    auto& commands = hero.m_flows[0].m_commands;
    auto code = std::find_if(commands.begin(), commands.end(), [](const cEdCommand& c) { return c.m_cKind == CMD_CODE; });
    ASSERT_NE(code, commands.end());
    EXPECT_EQ(code->m_strText, "hp = hp + 10");
    EXPECT_EQ(code->m_cParallel, 1);
    EXPECT_EQ(code->m_wTime, 0);
    EXPECT_TRUE(code->m_params.empty());
    commands.erase(code);
    EXPECT_TRUE(hero == before.CharaCells()[cell]) << "only the command was added";
    after.CharaCells().Set(cell, before.CharaCells()[cell]);
    EXPECT_TRUE(after.CharaCells() == before.CharaCells());
    EXPECT_TRUE(after.BlockCells() == before.BlockCells());
}

// The lines that open the window of a placed item, insert a "フローの変更" on its page 2 and
// choose its operation (`operation`: the keys down to it) and the flow id C.
std::string NewItemFlowChange(const ViewCell& item, const std::string& operation)
{
    return OpenPlacedWindow(item.At(), "40056") +
           "key 202 Ctrl+Tab\n"
           "click 203 1068 5 5 left\n"
           "click 216 1267 5 5 left\n"
           "key 217 " + operation + "\n"
           "key 217 Tab\n"
           "key 217 Down Down Down\n";
}

// A right double click on a placed item opens its window; on page 2 a new item command
// "フローの変更" is inserted through the item command chooser, OK writes it into the item
// and the saved stage loads back with it and nothing else changed.
TEST_F(EditorScript, AFlowChangeGivenToAPlacedItemIsSavedWithTheStage)
{
    CopySample();
    cStage before, after;
    const auto [item, cell] = LoadPlaced(before, FindItem);
    ASSERT_GE(item.column, 0);
    const Played p = PlayWell(NewItemFlowChange(item, "Down Down") +  // 操作: 削除, 削除ID: C
                              "dump 217\n"
                              "click 217 1000 5 5 left\n"
                              "key 203 Enter\n"  // the sheet's default button: OK
                              "command 40077\n");
    EXPECT_GE(p.Find("control\t217\t1096\tcombo\tenabled\tshown\t3 C"), 0) << "削除 enables the flow id";
    EXPECT_GE(p.Find("control\t217\t1179\tbutton\tdisabled"), 0);
    EXPECT_EQ(p.Find("box\t保存確認"), -1) << "no save prompt: the stage was saved";

    LoadStage(after, kFirstStage);
    const cEdItem& old = before.ItemCells()[cell];
    cEdItem expected = old;
    cEdCommand command;
    command.m_cTable = 1;
    command.m_cKind = FCMD_FLOW_CHANGE;
    command.m_params = CheckedVector<int32_t>{2, 3};
    expected.m_commands.insert(expected.m_commands.begin(), command);
    EXPECT_TRUE(after.ItemCells()[cell] == expected);
    EXPECT_TRUE(after.m_PaletteItems == before.m_PaletteItems) << "the palette is untouched";
}

// "フローの設定" of the flow-change dialog opens the flow page as "フローデータ": with the
// operation "変更" its flow carries the chosen id; a straight movement is added to it, both
// OKs and the sheet's write it into the item, and the saved stage loads back with it.
TEST_F(EditorScript, TheFlowOfAFlowChangeIsSavedWithThePlacedItem)
{
    CopySample();
    cStage before, after;
    const auto [item, cell] = LoadPlaced(before, FindItem);
    ASSERT_GE(item.column, 0);
    const Played p = PlayWell(NewItemFlowChange(item, "Down") +  // 操作: 変更, ID: C
                              "click 217 1179 5 5 left\n"
                              "click 201 1068 5 5 left\n"
                              "click 205 1268 5 5 left\n"
                              "click 208 1000 5 5 left\n"
                              "click 201 1068 5 5 left\n"
                              "click 205 1290 5 5 left\n"  // アイテムの取得, with its note here
                              "dump 268\n"
                              "click 268 1001 5 5 left\n"
                              "dump 201\n"
                              "click 201 1000 5 5 left\n"
                              "click 217 1000 5 5 left\n"
                              "key 203 Enter\n"
                              "command 40077\n");
    EXPECT_GE(p.Find("window\topen\t201\tフローデータ"), 0);
    EXPECT_GE(p.Find("control\t201\t1096\tcombo\tdisabled\tshown\t3 C"), 0) << "変更 fixes the flow id";
    EXPECT_GE(p.Find("control\t201\t1001\tbutton\tenabled\tshown"), 0);
    EXPECT_GE(p.Find("control\t268\t1450\tstatic\tenabled\tshown"), 0);
    EXPECT_EQ(p.Find("box\t保存確認"), -1) << "no save prompt: the stage was saved";

    LoadStage(after, kFirstStage);
    const cEdItem& edited = after.ItemCells()[cell];
    ASSERT_EQ(edited.m_commands.size(), before.ItemCells()[cell].m_commands.size() + 1);
    const cEdCommand& command = edited.m_commands[0];
    EXPECT_EQ(command.m_cKind, FCMD_FLOW_CHANGE);
    EXPECT_TRUE(command.m_params == (CheckedVector<int32_t>{1, 3}));
    ASSERT_EQ(command.m_flows.size(), 1u);
    EXPECT_EQ(command.m_flows[0].m_cId, 3);
    ASSERT_EQ(command.m_flows[0].m_commands.size(), 1u);
    EXPECT_EQ(command.m_flows[0].m_commands[0].m_cKind, CMD_MOVE_STRAIGHT);
    EXPECT_TRUE(command.m_flows[0].m_commands[0].m_pMove);
}

// Escape closes the item window; the editor goes on taking clicks (no page of the closed
// window is left among the windows that see every event).
TEST_F(EditorScript, EscapeClosesTheItemWindowAndTheEditorGoesOn)
{
    CopySample();
    cStage before;
    LoadStage(before, "data\\vekm\\Stage1.vekm_680");
    const ViewCell item = FindItem(before);
    ASSERT_GE(item.column, 0);
    const Played p = PlayWell(OpenPlacedWindow(item.At(), "40056") +
                              "key 202 Escape\n"
                              "wait 100\n"
                              "click 104 1006 " + item.At() + " left\n"
                              "answer-box NO\n");
}

namespace {

struct Frame {
    std::string window;
    int x = 0, y = 0, w = 0, h = 0;
    bool Overlaps(const Frame& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    bool Inside(const Frame& o) const { return x >= o.x && y >= o.y && x + w <= o.x + o.w && y + h <= o.y + o.h; }
};

// Whether a frame of `dump frames` is one of window `number`.
bool IsFrameOf(const Frame& frame, const std::string& number)
{
    return frame.window.rfind("frame\t" + number + "\t", 0) == 0;
}

// The work area and the window frames of the `dump frames` after log line `from`.
std::vector<Frame> FramesAfter(const Played& p, int from, Frame& screen)
{
    std::vector<Frame> frames;
    const int at = p.Find("screen\t", from);
    if (at < 0)
        return frames;
    std::sscanf(p.log[static_cast<size_t>(at)].c_str(), "screen\t%d %d %d %d", &screen.x, &screen.y, &screen.w, &screen.h);
    for (size_t i = static_cast<size_t>(at) + 1; i < p.log.size() && p.log[i].rfind("frame\t", 0) == 0; ++i) {
        Frame f;
        char window[16] = {};
        std::sscanf(p.log[i].c_str(), "frame\t%15[0-9]\t%d %d %d %d", window, &f.x, &f.y, &f.w, &f.h);
        f.window = p.log[i];
        frames.push_back(f);
    }
    return frames;
}

void ExpectSideBySideOnScreen(const Played& p, int from, size_t windows)
{
    Frame screen;
    const std::vector<Frame> frames = FramesAfter(p, from, screen);
    EXPECT_EQ(screen.w, 1280);
    EXPECT_EQ(screen.h, 1024);
    EXPECT_EQ(frames.size(), windows) << "after line " << from;
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(frames[i].Inside(screen)) << frames[i].window;
        for (size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_FALSE(frames[i].Overlaps(frames[j])) << frames[i].window << "\n" << frames[j].window;
    }
}

}  // namespace

// A first start (no stored placements) on a 1280 x 1024 screen: the main window, the two
// palettes of each layer and the group window lie side by side, wholly on the screen; the
// stage settings sheet and the new-stage dialog open on the screen over the main window,
// the dialog centred on it as far as the screen allows; the character data window fits a
// 1024 x 768 screen; the world map window and its chip palette open on the screen.
TEST_F(EditorScript, FirstStartWindowsLieSideBySideOnTheScreen)
{
    CopySample();
    UseLargeScreen();
    cStage stage;
    LoadStage(stage, "data\\vekm\\Stage1.vekm_680");  // the stage edited last
    const ViewCell chara = FindChara(stage);
    ASSERT_GE(chara.column, 0);
    const Played p = PlayWell("dump frames\n"
                              "key 104 Space\n"
                              "dump frames\n"
                              "key 104 Space\n"
                              "dump frames\n"
                              "command 40013\n"
                              "dump frames\n"
                              "close 144\n"
                              "command 40079\n"
                              "dump frames\n"
                              "click 247 1001 5 5 left\n"
                              "command 40055\n"
                              "dblclick 104 1006 " + chara.At() + " right\n"
                              "dump frames\n"
                              "key 140 Escape\n"
                              "command 40064\n"
                              "dump frames\n"
                              "close 152\n");
    ExpectSideBySideOnScreen(p, p.Find("run\t1\t"), 3);  // blocks
    ExpectSideBySideOnScreen(p, p.Find("run\t3\t"), 4);  // characters and their group window
    ExpectSideBySideOnScreen(p, p.Find("run\t5\t"), 3);  // items
    Frame screen;
    const std::vector<Frame> sheet = FramesAfter(p, p.Find("run\t7\t"), screen);
    ASSERT_EQ(sheet.size(), 1u) << "the other windows are hidden";
    EXPECT_TRUE(sheet[0].Inside(screen)) << sheet[0].window;
    const auto find = [](const std::vector<Frame>& frames, const std::string& window) {
        for (const Frame& frame : frames)
            if (frame.window.rfind("frame\t" + window + "\t", 0) == 0)
                return frame;
        ADD_FAILURE() << "no frame of window " << window;
        return Frame();
    };
    const std::vector<Frame> newStage = FramesAfter(p, p.Find("run\t10\t"), screen);
    const Frame dialog = find(newStage, "247"), owner = find(newStage, "104");
    EXPECT_TRUE(dialog.Inside(screen)) << dialog.window;
    EXPECT_NEAR(dialog.y + dialog.h / 2, owner.y + owner.h / 2, 1);
    EXPECT_NEAR(dialog.x, std::max(0, owner.x + owner.w / 2 - dialog.w / 2), 1);
    const Frame charaData = find(FramesAfter(p, p.Find("run\t14\t"), screen), "0");
    EXPECT_TRUE(charaData.Inside(screen)) << charaData.window;
    EXPECT_LE(charaData.w, 1024) << charaData.window;
    EXPECT_LE(charaData.h, 768) << charaData.window;
    const std::vector<Frame> worldMap = FramesAfter(p, p.Find("run\t17\t"), screen);
    ASSERT_EQ(worldMap.size(), 2u) << "the world map window and its chip palette only";
    for (const Frame& frame : worldMap)
        EXPECT_TRUE(frame.Inside(screen)) << frame.window;
}

// Closing the stage settings shows the windows of the current layer again, and no other
// window on the way; a larger stage is made under the progress window "サイズを変更しています...".
TEST_F(EditorScript, TheStageSettingsCloseWithoutAFlashAndAResizeShowsItsProgress)
{
    CopySample();
    const Played p = Play("command 40013\n"
                          "close 144\n"
                          "command 40013\n"
                          "type 144 11210 70\n"
                          "key 144 Enter\n"
                          "answer-box NO\n");
    EXPECT_EQ(p.code, 0) << p.errors;
    const int closed = p.Find("run\t2\t");
    ASSERT_GE(closed, 0);
    EXPECT_GT(p.Find("window\topen\t103\t[コモン]ブロックパレット", closed), closed);
    EXPECT_GT(p.Find("window\topen\t104", closed), closed);
    for (const char* other : {"window\topen\t103\t[コモン]キャラパレット", "window\topen\t103\t[ステージ]アイテムパレット",
                              "window\topen\t271"})
        EXPECT_EQ(p.Find(other, closed), -1) << other;
    EXPECT_GT(p.Find("window\topen\t132\tステージサイズの変更", closed), closed);
}

// With no game program, one press of F5 (both its accelerator and its key) gives one box;
// its advice links the game, replacing a link that leads nowhere.
TEST_F(EditorScript, F5WithoutAGameProgramShowsOneBox)
{
    CopySample();
    const struct {
        bool danglingLink;
        const char* command;
    } cases[] = {{false, "（ln -s "}, {true, "（ln -sf "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        if (c.danglingLink)
            fs::create_symlink("/nonexistent/pellicor-game", "pellicor-game");
        const Played p = Play("key 104 F5\n"
                              "wait 200\n");
        EXPECT_EQ(p.code, 0) << p.errors;
        const int box = p.Find("box\t");
        ASSERT_GE(box, 0);
        const std::string& text = p.log[static_cast<size_t>(box)];
        EXPECT_NE(text.find("\tゲームプログラムが見つかりません！\\nプロジェクトフォルダ「" + fs::current_path().string() +
                            "」に "),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(c.command), std::string::npos) << text;
        EXPECT_NE(text.find(" pellicor-game）、プロジェクトオプションで"), std::string::npos);
        EXPECT_EQ(p.Find("box\t", box + 1), -1) << p.log[static_cast<size_t>(std::max(p.Find("box\t", box + 1), 0))];
    }
}

// The boxes of an open or save that failed, and of a picture the start-up could not read,
// give the reason on a line of their own, once.
TEST_F(EditorScript, OpenSaveAndStartFailuresAreToldOnceWithTheirReason)
{
    CopySample();
    // A good stage whose path is too long to open.
    const std::string deep = "data/vekm/" + std::string(120, 'd') + "/" + std::string(120, 'e');
    fs::create_directories(deep);
    fs::copy_file("data/vekm/Stage1.vekm_680", deep + "/Deep.vekm_680");
    std::string stored = deep + "/Deep.vekm_680";
    std::replace(stored.begin(), stored.end(), '/', '\\');
    // A stage that is a link to a file outside the project.
    const fs::path outside = dir_.Path() + "-outside";
    fs::create_directories(outside);
    fs::copy_file("data/vekm/Stage1.vekm_680", outside / "Theirs.vekm_680");
    fs::create_symlink(outside / "Theirs.vekm_680", "data/vekm/Linked.vekm_680");
    const std::string theirs = ReadText((outside / "Theirs.vekm_680").string());
    cStage linked;
    const struct {
        std::string script;
        std::string box;
    } cases[] = {
        {"answer-file " + deep + "/Deep.vekm_680\nanswer-box OK\ncommand 40074\n",
         "box\tエラー\tステージファイル " + stored + " の読み込みに失敗しました！\\nパスが長すぎます\tOK"},
        {LoadAndPaint(linked, "data/vekm/Linked.vekm_680") + "answer-box OK\nkey Ctrl+S\nanswer-box NO\nclose\n",
         "box\tエラー\tステージファイル data\\vekm\\Linked.vekm_680 の保存に失敗しました！"
         "\\nプロジェクトフォルダの外へ通じるリンクです\tOK"},
    };
    for (const auto& c : cases) {
        const Played p = Play(c.script);
        EXPECT_EQ(p.code, 0) << p.errors;
        const int box = p.Find("box\tエラー");
        ASSERT_GE(box, 0) << c.box;
        EXPECT_EQ(p.log[static_cast<size_t>(box)], c.box);
        EXPECT_EQ(p.Find("box\tエラー", box + 1), -1) << "told once";
    }
    EXPECT_EQ(ReadText((outside / "Theirs.vekm_680").string()), theirs);
    fs::remove_all(outside);

    // A sheet of the image set that is missing.
    fs::remove("bmp/Block.bmp");
    const Played p = Play("wait 100\n");
    EXPECT_EQ(p.code, 1) << p.errors;
    const int box = p.Find("box\t");
    ASSERT_GE(box, 0);
    EXPECT_EQ(p.log[static_cast<size_t>(box)].rfind(
                  "box\tエラー\tbmp\\Block.bmp が読み込めません！\\nファイルまたはフォルダがありません\t", 0),
              0u) << p.log[static_cast<size_t>(box)];
    EXPECT_EQ(p.BoxesNaming("Block.bmp"), 1) << "told once";
}

TEST_F(EditorScript, SigtermEndsTheRunningEditorAtOnce)
{
    CopySample();
    const int status = SigtermAfter("");
    EXPECT_NE(status, -1) << "still running 2 s after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    const std::string report = ReadText("Report_Editor.txt");
    EXPECT_NE(report.find("\nEnd : signal 15 (SIGTERM)\n"), std::string::npos) << report;
}

// SIGTERM while a window of the editor waits for its answer (an edit made in it or not)
// ends the editor at once: the signal's line ends the report log and no project file
// changes.
struct ModalWindow {
    const char* name;
    const char* lines;  // what opens it (and edits in it)
    const char* id;     // its number among the drive's frames (0: a sheet)
};

void PrintTo(const ModalWindow& window, std::ostream* out)
{
    *out << window.name;
}

class EditorScriptSigtermInWindow : public EditorScript, public ::testing::WithParamInterface<ModalWindow> {};

INSTANTIATE_TEST_SUITE_P(Windows, EditorScriptSigtermInWindow,
                         ::testing::Values(ModalWindow{"SystemSheetEdited", "command 40122\ntype 248 1317 E2E Game\n", "0"},
                                           ModalWindow{"Database", "command 40063\n", "0"},
                                           ModalWindow{"StageSettings", "command 40013\n", "0"},
                                           ModalWindow{"NewStage", "command 40079\n", "247"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(EditorScriptSigtermInWindow, EndsTheEditorAtOnceAndWritesNothing)
{
    CopySample();
    const auto before = FilesBelow(".");
    const int status = SigtermAfter(std::string(GetParam().lines) + "dump frames\n");
    EXPECT_NE(status, -1) << "still running 2 s after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const std::string report = ReadText("Report_Editor.txt");
    const std::string end = "\nEnd : signal 15 (SIGTERM)\n";
    EXPECT_EQ(report.rfind(end), report.size() - end.size()) << report;
    const std::string log = ReadText("log.txt");
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("\nframe\t") + GetParam().id + "\t"), std::string::npos) << "the window is up\n" << log;
    const auto after = FilesBelow(".");
    std::set<std::string> changed;
    for (const auto& [name, bytes] : after)
        if (before.count(name) == 0 || before.at(name) != bytes)
            changed.insert(name);
    for (const auto& [name, bytes] : before)
        if (after.count(name) == 0)
            changed.insert(name);
    // The drive's own files, the log and the one-copy lock (the folder is also the runtime folder).
    for (const char* own : {"Report_Editor.txt", "log.txt", "stderr.txt", "script.txt"})
        changed.erase(own);
    std::erase_if(changed, [](const std::string& name) { return name.rfind("pellicor-", 0) == 0 && name.ends_with(".lock"); });
    EXPECT_EQ(changed, std::set<std::string>());
}

// Both programs answer --help and -h with their usage and refuse an unknown option,
// and write nothing in the folder they run in.
TEST_F(EditorScript, ProgramsAnswerHelpAndRefuseUnknownOptionsWritingNothing)
{
    const fs::path folder = fs::path(dir_.Path()) / "empty";
    fs::create_directories(folder);
    const struct {
        const char* program;
        const char* argument;
        int code;
        bool usageOnStdout;
    } cases[] = {
        {"pellicor-editor", "--help", 0, true}, {"pellicor-editor", "-h", 0, true},
        {"pellicor-editor", "-x", 2, false},    {"pellicor-game", "--help", 0, true},
        {"pellicor-game", "-h", 0, true},       {"pellicor-game", "--window", 2, false},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.program) + " " + c.argument;
        const std::string command = "cd '" + folder.string() + "' && HOME=/nonexistent DISPLAY= '" + PELLICOR_BIN_DIR +
                                    "/" + c.program + "' " + c.argument + " >'" + dir_.Path() + "/out' 2>'" +
                                    dir_.Path() + "/err'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << what;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << what;
        const std::string out = ReadText(dir_.Path() + "/out"), err = ReadText(dir_.Path() + "/err");
        const std::string usage = "usage: " + std::string(c.program);
        EXPECT_NE((c.usageOnStdout ? out : err).find(usage), std::string::npos) << what << "\n" << out << err;
        EXPECT_EQ(c.usageOnStdout ? err : out, "") << what;
        if (!c.usageOnStdout) {
            EXPECT_NE(err.find(std::string("unknown option ") + c.argument), std::string::npos) << err;
        }
        EXPECT_TRUE(fs::is_empty(folder)) << what << ": " << fs::directory_iterator(folder)->path();
    }
}

TEST_F(EditorScript, PicturesThatProjectDataNamesOutsideTheProjectAreNotOpened)
{
    CopySample();
    // A picture beside the project folder, named by a special bitmap of the database.
    const fs::path outside = dir_.Path() + "-outside";
    fs::create_directories(outside);
    fs::copy_file("bmp/Block.bmp", outside / "secret.bmp");
    const std::string named = "..\\" + outside.filename().string() + "\\secret.bmp";
    {
        cDatabase database;
        ASSERT_EQ(database.LoadDatabases(), 1);
        if (database.m_BmpCharaExcs.size() < 2)
            database.m_BmpCharaExcs.resize(2);
        database.m_BmpCharaExcs[1].m_strFileName = named;
        ASSERT_EQ(database.SaveDatabases(), 1);
    }
    const Played p = Play("wait 100\n");
    fs::remove_all(outside);
    // The start-up stops as for a picture that cannot be read; its one box and the log say why.
    EXPECT_EQ(p.code, 1) << p.errors;
    const int box = p.Find("box\t");
    ASSERT_GE(box, 0);
    EXPECT_EQ(p.log[static_cast<size_t>(box)].rfind("box\tエラー\t" + named +
                                                    " が読み込めません！\\nプロジェクトフォルダの外にあります\t", 0),
              0u) << p.log[static_cast<size_t>(box)];
    EXPECT_EQ(p.BoxesNaming(named), 1) << "told once";
    EXPECT_NE(ReadText("Report_Editor.txt").find(named + ": not opened, the path does not stay inside the project folder"),
              std::string::npos);
}

TEST_F(EditorScript, LeftoversOfDeadSavesGoAtStartUpAndThoseOfRunningProgramsStay)
{
    CopySample();
    // A child that has ended gives a process id that no longer runs.
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const std::string deadName = "~pellicor-" + TemporaryHostName() + "-" + std::to_string(dead) + "-AbC123";
    const std::string liveName = "~pellicor-" + TemporaryHostName() + "-" + std::to_string(::getpid()) + "-AbC123";
    for (const char* folder : {".", "e_data", "data", "data/vekm", "user_data"}) {
        fs::create_directories(folder);
        std::ofstream(std::string(folder) + "/" + deadName) << "half a save";
        std::ofstream(std::string(folder) + "/" + liveName) << "a save in progress";
    }
    Play("wait 100\n");
    for (const char* folder : {".", "e_data", "data", "data/vekm", "user_data"}) {
        EXPECT_FALSE(fs::exists(std::string(folder) + "/" + deadName)) << folder;
        EXPECT_TRUE(fs::exists(std::string(folder) + "/" + liveName)) << folder;
    }
}

// A project received with links planted where the editor writes on its own (its report
// log, its settings): the files they lead to outside the project keep their bytes; the log
// goes to the state folder and the refused save of the settings is told with its reason.
TEST_F(EditorScript, LinksPlantedForItsLogAndSettingsLeaveTheFilesTheyLeadToAlone)
{
    CopySample();
    const std::string outside = dir_.Path() + ".outside";
    struct Removed {
        std::string path;
        ~Removed() { fs::remove_all(path); }
    } removed{outside};
    fs::create_directories(outside);
    const std::string victimText = "the user's own file\n";
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic links" : "hard links");
        for (const char* name : {"Report_Editor.txt", "e_data/EditConfig.dat"}) {
            const std::string victim = outside + "/" + fs::path(name).filename().string();
            std::ofstream(victim, std::ios::binary) << victimText;
            fs::remove(name);
            if (symbolic)
                fs::create_symlink(victim, name);
            else
                fs::create_hard_link(victim, name);
        }
        fs::remove(".local/state/pellicor/Report_Editor.txt");
        const Played p = Play("wait 100\n");
        EXPECT_EQ(p.code, 0) << p.errors;
        for (const char* name : {"Report_Editor.txt", "EditConfig.dat"})
            EXPECT_EQ(ReadText(outside + "/" + name), victimText) << name;
        EXPECT_NE(p.errors.find("Report_Editor.txt cannot be written (" +
                                std::string(symbolic ? "it is a symbolic link" : "it has another hard link") + ")"),
                  std::string::npos)
            << p.errors;
        const std::string log = ReadText(".local/state/pellicor/Report_Editor.txt");
        EXPECT_NE(log.find("End : closed by the user (exit 0)"), std::string::npos) << log;
        const std::string refused = "e_data\\EditConfig.dat: the file is a link that leads outside the project folder";
        EXPECT_EQ(log.find(refused) != std::string::npos, symbolic) << log;
        EXPECT_EQ(p.Find("box\t") >= 0 && p.log[static_cast<size_t>(p.Find("box\t"))].find(refused) != std::string::npos,
                  symbolic);
    }
}

namespace {

// What the editor writes, creates, copies, moves or makes on its own, as a trace (strace -f
// -e trace=file) of its start, a stage saved in place, the world map, database and system saves
// and the close lists them, with the template copy and the old version's move: each place with
// the drive that writes there. The report log opens without following links at all;
// stages, palettes and converted pictures go where the user chose; the fixed files of data/ and
// data/database/ that exist follow links by design.
struct EditorOwnPlace {
    const char* path;
    bool folder;
    const char* drive;  // "paint" (Stage1 painted and saved in place), "old" (an old version saved), or a script
    bool written = true;  // written in, or over, when the link leads to a file or folder that is there
};

const EditorOwnPlace kEditorOwnPlaces[] = {
    {"e_data/EditConfig.dat", false, "wait 100\n"},
    {"data/vekm/Default.vekm_680", false, "wait 100\n", false},  // a template there is kept
    {"data/work/Stage1.vekm_680", false, "paint"},
    {"data/vekm/old_ver/Old.vekm_640", false, "old", false},  // never moved over a file
    {"e_data", true, "wait 100\n"},
    {"data/work", true, "paint"},
    {"data/vekm/old_ver", true, "old"},
    {"e_bmp", true, "wait 100\n", false},
    {"user_data", true, "wait 100\n", false},
    {"user_data/story", true, "wait 100\n", false},
    {"user_data/vekr", true, "wait 100\n", false},
};


class EditorOwnPlaces : public EditorScript, public ::testing::WithParamInterface<std::tuple<int, Plant>> {};

}  // namespace

// A link planted where the editor writes on its own, to nothing yet (in a folder outside that
// exists), to a file outside or to a folder outside, changes nothing outside the project; each
// refusal is told once, with its reason.
TEST_P(EditorOwnPlaces, LeaveEverythingOutsideTheProjectAsItWas)
{
    const auto [row, plant] = GetParam();
    const EditorOwnPlace& place = kEditorOwnPlaces[row];
    SCOPED_TRACE(place.path);
    CopySample();
    const std::string outside = dir_.Path() + ".outside";
    const RemovedAtEnd removed{outside};
    fs::create_directories(outside + "/folder");
    std::ofstream(outside + "/folder/mine.txt", std::ios::binary) << "the user's own file\n";
    fs::create_directories("default/vekm");
    fs::copy_file(std::string(PELLICOR_DEFAULT_DIR) + "/vekm/Default.vekm_680", "default/vekm/Default.vekm_680");
    std::string drive = place.drive;
    if (drive == "paint" || drive == "old") {
        cStage stage;
        std::string path = "data/vekm/Stage1.vekm_680";
        if (drive == "old") {
            fs::copy_file(path, "data/vekm/Old.vekm_640");
            path = "data/vekm/Old.vekm_640";
        }
        // An old version is saved in the current one under the name the dialog proposes.
        drive = LoadAndPaint(stage, path) + (drive == "old" ? "answer-file data/vekm/Old.vekm_680\n" : "") +
                "command 40077\nwait 100\n";
    }
    const std::string name = fs::path(place.path).filename().string();
    if (plant == Plant::ToFile)
        std::ofstream(outside + "/" + name, std::ios::binary) << "the user's own file\n";
    if (plant == Plant::ToFolder)
        fs::create_directories(outside + "/" + name);
    fs::remove_all(place.path);
    if (fs::path(place.path).has_parent_path())
        fs::create_directories(fs::path(place.path).parent_path());
    fs::create_symlink(outside + (plant == Plant::ToNothing ? "/folder/" : "/") + name, place.path);
    const auto before = SnapshotOf(outside);
    const Played p = Play(drive);
    EXPECT_EQ(p.code, 0) << p.errors;
    EXPECT_EQ(SnapshotOf(outside), before);
    EXPECT_TRUE(fs::is_symlink(place.path));
    const std::string log = ReadText("Report_Editor.txt");
    EXPECT_NE(log.find("End : closed by the user (exit 0)"), std::string::npos) << log;
    // Each refusal told once, with its reason, in the log and where it is a save's in one box.
    for (const auto& [line, times] : GateRefusals(log))
        EXPECT_EQ(times, 1) << line;
    std::string boxes;
    for (const std::string& line : p.log)
        if (line.rfind("box\t", 0) == 0)
            boxes += line + "\n";
    for (const auto& [line, times] : GateRefusals(boxes))
        EXPECT_EQ(times, 1) << line;
    if (plant == Plant::ToNothing || place.written) {
        EXPECT_FALSE(GateRefusals(log).empty()) << log;
    }
    if (std::string(place.drive) == "old") {
        EXPECT_TRUE(fs::exists("data/vekm/Old.vekm_640")) << "the old version stays where it was";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EditorOwnPlaces,
                         ::testing::ValuesIn(PlantsFor(kEditorOwnPlaces)));

// An editor refused at its start for want of threads (a process limit) writes its lines after
// those of the log there, which may be a running copy's: no path before the one-copy lock
// empties a log.
TEST_F(EditorScript, AStartRefusedForWantOfThreadsEmptiesNoLog)
{
    CopySample();
    const std::string running = "App : ver 680\nthe running copy's line\n";
    std::ofstream("Report_Editor.txt", std::ios::binary) << running;
    ::chmod("Report_Editor.txt", 0666);
    ::chmod(dir_.Path().c_str(), 0777);
    // The limit binds a user other than root: where the test is root the program runs as
    // nobody, from a copy in the project folder, since the build may lie in a folder only
    // its owner may enter.
    std::string program = std::string(PELLICOR_BIN_DIR) + "/pellicor-editor";
    const bool root = ::geteuid() == 0;
    if (root) {
        const std::string copy = dir_.Path() + "/pellicor-editor";
        struct stat built {};
        std::error_code ec;
        // A link where others may run the program already, else a copy they may run.
        if (::stat(program.c_str(), &built) != 0 || (built.st_mode & S_IXOTH) == 0 ||
            (fs::create_hard_link(program, copy, ec), ec)) {
            ASSERT_TRUE(fs::copy_file(program, copy, fs::copy_options::overwrite_existing, ec)) << ec.message();
            ::chmod(copy.c_str(), 0755);
        }
        program = copy;
    }
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + dir_.Path(), "XDG_RUNTIME_DIR=" + dir_.Path(),
                                    "ASAN_OPTIONS=detect_leaks=0"};
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(90);
        if (::access(program.c_str(), X_OK) != 0)
            ::_exit(92);
        const rlimit one = {1, 1};
        ::setrlimit(RLIMIT_NPROC, &one);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 2);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(91);
    }
    ASSERT_GT(child, 0);
    const int code = Wait(child);
    if (code == 92)
        GTEST_SKIP() << "the user nobody cannot reach " << program << " (a folder above it is closed to others)";
    EXPECT_EQ(code, 1);
    const std::string log = ReadText("Report_Editor.txt");
    EXPECT_EQ(log.rfind(running, 0), 0u) << log;
    EXPECT_NE(log.find("End : failure: the system refuses new threads", running.size()), std::string::npos) << log;
}

namespace {

// The frame lines of each `dump frames` of a run, sorted.
std::vector<std::vector<std::string>> FrameDumps(const Played& p)
{
    std::vector<std::vector<std::string>> dumps;
    for (int at = p.Find("screen\t"); at >= 0; at = p.Find("screen\t", at + 1)) {
        dumps.emplace_back();
        for (size_t i = static_cast<size_t>(at) + 1; i < p.log.size() && p.log[i].rfind("frame\t", 0) == 0; ++i)
            dumps.back().push_back(p.log[i]);
        std::sort(dumps.back().begin(), dumps.back().end());
    }
    return dumps;
}

}  // namespace

// Every window moved by the user stores where it was left when the editor closes, and
// opens there at the next start, and again when a stage is opened (the palettes are made
// anew): the blocks', characters' and items' palettes, the group window, the main window,
// the world map window with its chip and event palettes.
// Escape closes each sheet of the main window as its cancel button does: the other
// windows come back and no file changes, an edit made in the sheet included.
TEST_F(EditorScript, EscapeClosesEachSheetAndWritesNothing)
{
    CopySample();
    const auto before = FilesBelow("data");
    const Played p = PlayWell("command 40122\n"
                              "type 248 1317 E2E Game\n"
                              "key 248 Escape\n"
                              "command 40063\n"
                              "key 212 Escape\n"
                              "command 40013\n"
                              "key 144 Escape\n"
                              "command 40062\n"
                              "key 193 Escape\n");
    EXPECT_EQ(p.Find("box"), -1);
    for (const char* escape : {"run\t3\t", "run\t5\t", "run\t7\t", "run\t9\t"}) {
        const int line = p.Find(escape);
        ASSERT_GE(line, 0) << escape;
        EXPECT_GT(p.Find("window\topen\t104\t", line), line) << escape;
    }
    EXPECT_EQ(FilesBelow("data"), before);
}

// On a 1024 x 768 screen the project options stand whole over the main window (their
// inheritance page scrolls); Escape closes them and writes nothing.
TEST_F(EditorScript, TheProjectOptionsOpenOverTheMainWindowOnASmallScreen)
{
    CopySample();
    UseLargeScreen(1024, 768);
    const std::string options = ReadText("data/PrjOption.dat");
    const Played p = PlayWell("dump frames\n"
                              "command 40062\n"
                              "dump frames\n"
                              "key 193 Escape\n"
                              "dump frames\n");
    Frame screen;
    Frame owner;
    for (const Frame& frame : FramesAfter(p, p.Find("run\t1\t"), screen))
        if (frame.window.rfind("frame\t104\t", 0) == 0)
            owner = frame;
    ASSERT_GT(owner.w, 0);
    const std::vector<Frame> sheet = FramesAfter(p, p.Find("run\t3\t"), screen);
    ASSERT_EQ(sheet.size(), 1u) << "the other windows are hidden";
    EXPECT_EQ(sheet[0].window.rfind("frame\t0\t", 0), 0u) << sheet[0].window;
    EXPECT_TRUE(sheet[0].Inside(screen)) << sheet[0].window;
    const auto over = [](int centre, int size, int first, int room) {
        return std::clamp(centre - size / 2, first, first + room - size);
    };
    EXPECT_NEAR(sheet[0].x, over(owner.x + owner.w / 2, sheet[0].w, screen.x, screen.w), 1) << sheet[0].window;
    EXPECT_NEAR(sheet[0].y, over(owner.y + owner.h / 2, sheet[0].h, screen.y, screen.h), 1) << sheet[0].window;
    Frame ignored;
    EXPECT_EQ(FramesAfter(p, p.Find("run\t5\t"), ignored).size(), FramesAfter(p, p.Find("run\t1\t"), ignored).size())
        << "the windows are back";
    EXPECT_EQ(ReadText("data/PrjOption.dat"), options);
}

TEST_F(EditorScript, MovedWindowsComeBackWhereTheyWereLeft)
{
    CopySample();
    UseLargeScreen();
    const std::string shown = "dump frames\n"
                              "key 104 Space\n"
                              "dump frames\n"
                              "key 104 Space\n"
                              "dump frames\n"
                              "command 40064\n"
                              "dump frames\n"
                              "command 40050\n"
                              "dump frames\n"
                              "answer-box NO\n"
                              "close 152\n";
    const Played moved = Play("drag 104 30 20\n"
                              "drag 103.1 700 40\n"
                              "drag 103.2 700 400\n"
                              "dump frames\n"
                              "key 104 Space\n"
                              "drag 103.1 720 60\n"
                              "drag 103.2 720 420\n"
                              "drag 271 500 900\n"
                              "dump frames\n"
                              "key 104 Space\n"
                              "drag 103.1 740 80\n"
                              "drag 103.2 740 440\n"
                              "dump frames\n"
                              "command 40064\n"
                              "drag 152 40 30\n"
                              "drag 154 1000 60\n"
                              "dump frames\n"
                              "command 40050\n"
                              "drag 158 950 90\n"
                              "dump frames\n"
                              "answer-box NO\n"
                              "close 152\n");
    EXPECT_EQ(moved.code, 0) << moved.errors;
    EXPECT_EQ(moved.Find("error"), -1) << moved.log[static_cast<size_t>(std::max(moved.Find("error"), 0))];
    cEditConfig config;
    ASSERT_TRUE(config.Load(kEditConfigFile));
    const std::pair<int32_t, int32_t> places[cEditConfig::kPlacementCount] = {
        {30, 20}, {700, 40}, {700, 400}, {720, 60}, {720, 420}, {740, 80}, {740, 440}, {500, 900}, {40, 30}, {1000, 60}, {950, 90}};
    for (int i = 0; i < cEditConfig::kPlacementCount; ++i) {
        const cWindowPlacement& place = config.m_Placements[i];
        EXPECT_EQ(place.m_bValid, 1) << i;
        EXPECT_EQ(std::make_pair(place.m_nX, place.m_nY), places[i]) << i;
    }

    const Played again = Play(shown + "answer-file data/vekm/Stage1.vekm_680\n"
                                      "command 40074\n"
                                      "dump frames\n");
    EXPECT_EQ(again.code, 0) << again.errors;
    EXPECT_EQ(again.Find("error"), -1) << again.log[static_cast<size_t>(std::max(again.Find("error"), 0))];
    const std::vector<std::vector<std::string>> left = FrameDumps(moved), found = FrameDumps(again);
    ASSERT_EQ(left.size(), 5u);
    ASSERT_EQ(found.size(), 6u);
    for (size_t i = 0; i < left.size(); ++i)
        EXPECT_EQ(found[i], left[i]) << "dump " << i;
    EXPECT_EQ(found[5], left[0]) << "after the stage was opened";
}

namespace {

// A window of the editor, or some of the dialogs of a family (those from `first`, at most
// `count`: a few a run, so that each run stays short), on a screen of the size given.
struct SmallScreenCase {
    const char* name;
    int width, height;
    int first = 0, count = 0;
};

void PrintTo(const SmallScreenCase& c, std::ostream* out)
{
    *out << c.name << (c.count ? " from " + std::to_string(c.first) : "") << " " << c.width << "x" << c.height;
}

std::string SmallScreenName(const ::testing::TestParamInfo<SmallScreenCase>& info)
{
    std::string name = info.param.name;
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name + (info.param.count ? std::to_string(info.param.first) : "") + "_" + std::to_string(info.param.width);
}

class EditorScriptSmallScreen : public EditorScript, public ::testing::WithParamInterface<SmallScreenCase> {};
class EditorScriptSmallScreenDialogs : public EditorScript, public ::testing::WithParamInterface<SmallScreenCase> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Windows, EditorScriptSmallScreen,
    ::testing::ValuesIn(std::vector<SmallScreenCase>{
        {"main", 1024, 768}, {"main", 800, 600},
        {"palettes", 1024, 768}, {"palettes", 800, 600},
        {"stage settings", 1024, 768}, {"stage settings", 800, 600},
        {"background", 1024, 768}, {"background", 800, 600},
        {"new stage", 1024, 768}, {"new stage", 800, 600},
        {"block data", 1024, 768}, {"block data", 800, 600},
        {"chara data", 1024, 768}, {"chara data", 800, 600},
        {"item data", 1024, 768}, {"item data", 800, 600},
        {"database", 1024, 768}, {"database", 800, 600},
        {"world map", 1024, 768}, {"world map", 800, 600},
        {"system", 1024, 768}, {"system", 800, 600},
        {"project options", 1024, 768}, {"project options", 800, 600},
        {"bitmap tool", 1024, 768}, {"bitmap tool", 800, 600}}),
    SmallScreenName);

// Each window, opened the way a user opens it, lies wholly inside the work area of a
// small screen, title bar and borders included; the main window, the palettes and the
// group window of a first start do not cover each other.
TEST_P(EditorScriptSmallScreen, TheWindowLiesInsideTheWorkArea)
{
    const SmallScreenCase c = GetParam();
    CopySample();
    UseLargeScreen(c.width, c.height);
    cStage stage;
    const auto [block, empty, chara, item] = LoadFirstStage(stage);
    ASSERT_GE(chara.column, 0);
    ASSERT_GE(item.column, 0);
    // What opens the window, the number it shows under, and what closes it.
    const std::map<std::string, std::tuple<std::string, std::string, std::string>> paths = {
        {"main", {"", "104", ""}},
        {"palettes", {"key 104 Space\n", "103", ""}},  // of the characters, with their group window
        {"stage settings", {"command 40013\n", "0", "close 144\n"}},
        {"background", {"command 40013\nclick 144 1219 5 5 left\n", "136", "key 136 Escape\nclose 144\n"}},
        {"new stage", {"command 40079\n", "247", "click 247 1001 5 5 left\n"}},
        {"block data", {"dblclick 104 1006 " + block.At() + " right\n", "137", ""}},
        {"chara data", {"command 40055\ndblclick 104 1006 " + chara.At() + " right\n", "0", "key 140 Escape\n"}},
        {"item data", {"command 40056\ndblclick 104 1006 " + item.At() + " right\n", "0", ""}},
        {"database", {"command 40063\n", "0", "key 212 Escape\n"}},
        {"world map", {"command 40064\n", "152", "close 152\n"}},
        {"system", {"command 40122\n", "0", "key 248 Escape\n"}},
        {"project options", {"command 40062\n", "0", "key 193 Escape\n"}},
        {"bitmap tool", {"command 40061\n", "188", "close 188\n"}},
    };
    const auto& [open, shown, close] = paths.at(c.name);
    const Played p = PlayWell(open + "dump frames\n" + close);
    Frame screen;
    const std::vector<Frame> frames = FramesAfter(p, 0, screen);
    EXPECT_EQ(screen.w, c.width);
    EXPECT_EQ(screen.h, c.height);
    ASSERT_FALSE(frames.empty());
    bool found = false;
    for (const Frame& frame : frames) {
        EXPECT_TRUE(frame.Inside(screen)) << frame.window;
        found = found || IsFrameOf(frame, shown);
    }
    EXPECT_TRUE(found) << "window " << shown << " is shown";
    if (c.name == std::string("palettes")) {
        // Where the main window (as wide as its menus) and the palettes beside it are wider
        // than the screen, the palettes cover its right edge and no more than the screen makes them.
        EXPECT_EQ(frames.size(), 4u) << "the main window, two palettes and the group window";
        const bool roomy = c.width >= 1024;
        for (size_t i = 0; i < frames.size(); ++i)
            for (size_t j = i + 1; j < frames.size(); ++j) {
                const bool mainAndPalette = (IsFrameOf(frames[i], "104") && IsFrameOf(frames[j], "103")) ||
                                            (IsFrameOf(frames[i], "103") && IsFrameOf(frames[j], "104"));
                if (roomy || !mainAndPalette || !frames[i].Overlaps(frames[j])) {
                    EXPECT_FALSE(frames[i].Overlaps(frames[j])) << frames[i].window << "\n" << frames[j].window;
                    continue;
                }
                const Frame& main = IsFrameOf(frames[i], "104") ? frames[i] : frames[j];
                const Frame& palette = IsFrameOf(frames[i], "104") ? frames[j] : frames[i];
                EXPECT_EQ(main.x, screen.x) << main.window;
                EXPECT_GE(palette.x + palette.w, screen.x + screen.w - 8) << palette.window;
            }
    }
}

namespace {

// The buttons of a chooser, one a dialog: ids from `first` to `last` but `skipped`.
std::vector<int> ChooserButtons(int first, int last, int skipped = 0)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        if (id != skipped)
            ids.push_back(id);
    return ids;
}

// The dialogs of each family: the buttons of its chooser (the character commands leave out
// the row without a command), and the dialogs opened without a chooser.
const std::map<std::string, std::pair<std::vector<int>, int>>& DialogFamilies()
{
    static const std::map<std::string, std::pair<std::vector<int>, int>> families = {
        {"character commands", {ChooserButtons(1267, 1303, 1299), 0}},
        {"item commands", {ChooserButtons(1267, 1287), 0}},
        {"conditions", {ChooserButtons(1267, 1273), 1}},  // and the key condition
        {"events", {{}, 2}},                              // the world map settings and an event
    };
    return families;
}

std::vector<SmallScreenCase> SmallScreenDialogCases()
{
    constexpr int kAtOnce = 5;
    std::vector<SmallScreenCase> cases;
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{800, 600}})
        for (const auto& [family, dialogs] : DialogFamilies())
            for (int first = 0; first < static_cast<int>(dialogs.first.size()) + dialogs.second; first += kAtOnce)
                cases.push_back({family.c_str(), width, height, first, kAtOnce});
    return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Dialogs, EditorScriptSmallScreenDialogs, ::testing::ValuesIn(SmallScreenDialogCases()),
                         SmallScreenName);

// Every command, condition and event dialog, opened through its chooser the way a user
// opens it, lies inside the work area of a small screen, and its OK and cancel buttons
// are in sight however wide it is (a dialog wider than the screen scrolls the rest).
TEST_P(EditorScriptSmallScreenDialogs, EachDialogLiesInsideTheWorkAreaWithOkAndCancelInSight)
{
    const SmallScreenCase c = GetParam();
    CopySample();
    UseLargeScreen(c.width, c.height);
    cStage stage;
    const auto [block, empty, chara, item] = LoadFirstStage(stage);
    ASSERT_GE(chara.column, 0);
    ASSERT_GE(item.column, 0);
    const std::string charaFlows =
        "command 40055\ndblclick 104 1006 " + chara.At() + " right\nkey 140 Ctrl+Tab\nkey Ctrl+Tab\nkey Ctrl+Tab\n";
    // What opens the owner, what opens the chooser (its window number), what closes the owner,
    // and what opens each dialog that has no chooser.
    struct Family {
        std::string open;
        std::string choose;
        int chooser;
        std::string close;
        std::vector<std::string> others;
    };
    const std::map<std::string, Family> families = {
        {"character commands", {charaFlows, "click 201 1068 5 5 left\n", 205, "key 201 Escape\n", {}}},
        {"item commands",
         {"command 40056\ndblclick 104 1006 " + item.At() + " right\nkey 202 Ctrl+Tab\n", "click 203 1068 5 5 left\n",
          216, "key 203 Escape\n", {}}},
        {"conditions", {charaFlows, "click 201 1083 5 5 left\n", 170, "key 201 Escape\n", {"click 201 1091 5 5 left\n"}}},
        {"events",
         {"command 40064\n", "", 0, "answer-box NO\nclose 152\n",
          {"command 40056\n", "command 40050\nclick 158 1066 10 10 left\n"}}},
    };
    const Family& family = families.at(c.name);
    std::vector<std::string> openers = family.others;
    for (int button : DialogFamilies().at(c.name).first)
        openers.push_back(family.choose + "click " + std::to_string(family.chooser) + " " + std::to_string(button) +
                          " 5 5 left\n");
    ASSERT_LT(c.first, static_cast<int>(openers.size()));
    openers = std::vector<std::string>(openers.begin() + c.first,
                                       openers.begin() + std::min<size_t>(openers.size(), c.first + c.count));
    std::string script = family.open;
    for (const std::string& opener : openers)
        script += opener + "dump frames\ndump buttons\nkey Escape\n";
    const Played p = PlayWell(script + family.close);

    int dialogs = 0;
    for (int at = p.Find("run\t"); at >= 0; at = p.Find("run\t", at + 1)) {
        if (p.log[static_cast<size_t>(at)].find("\tdump frames") == std::string::npos)
            continue;
        ++dialogs;
        Frame screen;
        const std::vector<Frame> frames = FramesAfter(p, at, screen);
        ASSERT_EQ(screen.w, c.width);
        ASSERT_FALSE(frames.empty());
        for (const Frame& frame : frames)
            EXPECT_TRUE(frame.Inside(screen)) << frame.window;
        // The dialog in front is the window shown last; its OK and cancel are in sight.
        int shown = at;
        while (shown >= 0 && p.log[static_cast<size_t>(shown)].rfind("window\topen\t", 0) != 0)
            --shown;
        ASSERT_GE(shown, 0);
        const std::string& front = p.log[static_cast<size_t>(shown)];
        const std::string number = front.substr(12, front.find('\t', 12) - 12);
        const int buttons = p.Find("run\t", at + 1), end = p.Find("run\t", buttons + 1);
        for (const char* id : {"1000", "1001"}) {
            const int line = p.Find("button\t" + number + "\t" + id + "\t", buttons);
            ASSERT_TRUE(line >= 0 && (end < 0 || line < end)) << front << ": no button " << id;
            EXPECT_NE(p.log[static_cast<size_t>(line)].find("\tin sight\t"), std::string::npos)
                << p.log[static_cast<size_t>(line)] << " (" << front << ")";
        }
    }
    EXPECT_EQ(dialogs, static_cast<int>(openers.size()));
}

// The choosers offer the dialogs that the fit table above opens, and no more.
TEST_F(EditorScript, TheChoosersOfferTheDialogsOfTheFitTable)
{
    CopySample();
    cStage stage;
    const auto [block, empty, chara, item] = LoadFirstStage(stage);
    const Played p = PlayWell("command 40055\ndblclick 104 1006 " + chara.At() +
                              " right\nkey 140 Ctrl+Tab\nkey Ctrl+Tab\nkey Ctrl+Tab\n"
                              "click 201 1068 5 5 left\ndump 205\nkey Escape\n"
                              "click 201 1083 5 5 left\ndump 170\nkey Escape\n"
                              "key 201 Escape\n"
                              "command 40056\ndblclick 104 1006 " + item.At() + " right\nkey 202 Ctrl+Tab\n"
                              "click 203 1068 5 5 left\ndump 216\nkey Escape\n"
                              "key 203 Escape\n");
    for (const auto& [chooser, family] : {std::pair{205, "character commands"}, std::pair{170, "conditions"},
                                          std::pair{216, "item commands"}}) {
        std::vector<int> offered;
        const std::string prefix = "control\t" + std::to_string(chooser) + "\t";
        for (const std::string& line : p.log)
            if (line.rfind(prefix, 0) == 0 && line.find("\tbutton\tenabled\tshown\t") != std::string::npos)
                offered.push_back(std::stoi(line.substr(prefix.size())));
        EXPECT_EQ(offered, DialogFamilies().at(family).first) << family;
    }
}

// Numbers typed digit by digit into bound fields are the numbers typed: a field does not
// jump to its minimum while the user is still typing (5 on the way to 50); leaving the field
// or confirming the dialog brings a number below the minimum up to it.
TEST_F(EditorScript, ANumberTypedDigitByDigitIsThatNumber)
{
    CopySample();
    struct Field {
        std::string window, id, typed, shown;
    };
    const std::vector<Field> fields = {
        {"153", "11210", "50", "50"},    // world map width, 20 to 200
        {"153", "11211", "35", "35"},    // world map height, 15 to 150
        {"144", "11223", "0.5", "0.5"},  // gravity, 0.1 to 1.0
        {"144", "1256", "-25", "-25"},   // automatic scroll, -480 to 480
        {"241", "11222", "45", "45"},    // frame rate, 30 to 120
        {"241", "11222", "450", "120"},  // past the maximum at once
    };
    std::string typing[3];
    for (const Field& f : fields)
        typing[f.window == "153" ? 0 : f.window == "144" ? 1 : 2] += "type " + f.window + " " + f.id + " " + f.typed +
                                                                    "\ndump " + f.window + "\n";
    const Played p = PlayWell("command 40064\ncommand 40056\n" + typing[0] +
                              "click 153 1000 5 5 left\n"
                              "command 40056\n"
                              "dump 153\n"
                              "type 153 11210 5\n"  // below the minimum, confirmed at once
                              "key 153 Enter\n"
                              "command 40015\n"
                              "close 152\n"
                              "command 40013\n" + typing[1] +
                              "key 144 Ctrl+Tab\n" + typing[2] +
                              "type 241 11222 45\n"
                              "key 241 Enter\n"
                              "command 40077\n");
    // The line that ran `source` after log line `from`.
    const auto ran = [&p](const std::string& source, int from) {
        for (int line = p.Find("run\t", from); line >= 0; line = p.Find("run\t", line + 1))
            if (p.log[static_cast<size_t>(line)].size() > source.size() &&
                p.log[static_cast<size_t>(line)].compare(p.log[static_cast<size_t>(line)].size() - source.size(),
                                                         source.size(), source) == 0)
                return line;
        return -1;
    };
    // Each dump after a field was typed into shows the number typed.
    int at = 0;
    for (const Field& f : fields) {
        at = ran("\ttype " + f.window + " " + f.id + " " + f.typed, at);
        ASSERT_GE(at, 0) << f.id;
        const int shown = p.Find("control\t" + f.window + "\t" + f.id + "\tedit\t", at);
        ASSERT_GE(shown, 0) << f.id;
        EXPECT_EQ(p.log[static_cast<size_t>(shown)],
                  "control\t" + f.window + "\t" + f.id + "\tedit\tenabled\tshown\t" + f.shown)
            << "typed " << f.typed;
    }
    // OK wrote the numbers: the settings opened again show them.
    const int again = ran("\tcommand 40056", ran("\tclick 153 1000 5 5 left", 0));
    ASSERT_GE(again, 0);
    EXPECT_GE(p.Find("control\t153\t11210\tedit\tenabled\tshown\t50", again), again);
    EXPECT_GE(p.Find("control\t153\t11211\tedit\tenabled\tshown\t35", again), again);

    cWorldMap map;
    ASSERT_TRUE(map.Load(kWorldMapFileName));
    EXPECT_EQ(map.m_nWidth, 20) << "5 confirmed is brought up to the minimum";
    EXPECT_EQ(map.m_nHeight, 35);
    cStage stage;
    LoadStage(stage, kFirstStage);
    EXPECT_DOUBLE_EQ(stage.m_dGravity, 0.5);
    EXPECT_EQ(stage.m_nAutoScrollX, -25);
    EXPECT_EQ(stage.m_nFrameRate, 45);
}

// Escape closes the bitmap tool, which has no cancel button, as its close box does.
TEST_F(EditorScript, EscapeClosesTheBitmapTool)
{
    CopySample();
    const Played p = PlayWell("command 40061\n"
                              "key 188 Escape\n"
                              "dump frames\n");
    const int escape = p.Find("run\t2\t");
    ASSERT_GE(escape, 0);
    EXPECT_GT(p.Find("window\tclose\t188", escape), escape);
    Frame screen;
    for (const Frame& frame : FramesAfter(p, escape, screen))
        EXPECT_EQ(frame.window.rfind("frame\t188\t", 0), std::string::npos) << frame.window;
}

// The real editor on an X display of a test's (the drive is offscreen only), in the project
// folder; its process id, or 0.
pid_t StartEditorOn(const XDisplay& x, const std::string& folder)
{
    // A UTF-8 locale, as a user's: the window titles are then Japanese for the window manager
    // too. The X libraries keep what they allocate until the end.
    return SpawnProgram("pellicor-editor", folder, "",
                        {"DISPLAY=" + x.Name(), "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8", "ASAN_OPTIONS=detect_leaks=0"});
}

// The search for shown windows whose titles match `pattern` (a regular expression, UTF-8).
std::string SearchByTitle(const std::string& pattern)
{
    return "LC_ALL=C.UTF-8 xdotool search --onlyvisible --name '" + pattern + "'";
}

// The first shown window whose title matches `pattern` (a regular expression), waited for;
// "" when none comes.
std::string ShownWindow(const XDisplay& x, const std::string& pattern)
{
    std::string found;
    PollUntil([&] { return !(found = x.Run(SearchByTitle(pattern))).empty(); }, 30, 50);
    return found.substr(0, found.find('\n'));
}

// SIGTERM ends the editor at once; true when it ended.
bool EndEditor(pid_t pid)
{
    ::kill(pid, SIGTERM);
    return PollUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 20, 50);
}

// The real editor in a copy of the sample on an 800 x 600 display of its own under openbox,
// its start over (the main window and the palettes, its last windows, up); ended with the
// test, also where a check failed.
class EditorOnSmallScreen : public EditorScript {
protected:
    void SetUp() override
    {
        EditorScript::SetUp();
        for (const char* program : {"Xvfb", "openbox", "xdotool", "xprop"})
            if (!Installed(program))
                GTEST_SKIP() << "no " << program;
        CopySample();
        ::chmod(dir_.Path().c_str(), 0700);
        x_.emplace("openbox", "800x600x24");
        ASSERT_FALSE(x_->Name().empty()) << "Xvfb did not start";
        pid_ = StartEditorOn(*x_, dir_.Path());
        ASSERT_NE(pid_, 0);
        main_ = ShownWindow(*x_, "^Pellicor");
        ASSERT_FALSE(main_.empty());
        // Keys typed before the palettes are up can land in one as the window manager
        // gives it the focus.
        palette_ = ShownWindow(*x_, "ブロックパレット$");
        ASSERT_FALSE(palette_.empty());
    }
    void TearDown() override
    {
        if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        x_.reset();
        EditorScript::TearDown();
    }

    std::optional<XDisplay> x_;
    pid_t pid_ = 0;
    std::string main_;
    std::string palette_;
};

// A sheet or data window that hides the editor's other windows is shown again at once when
// the window manager minimises it: the screen is never left empty. Each sheet is opened
// through its menu, as a user opens it.
struct MinimisedSheet {
    const char* name;
    const char* title;
    const char* keys;
};

const MinimisedSheet kMinimisedSheets[] = {
    {"stage_settings", "ステージの設定", "alt+s e"},
    {"database", "データベース", "alt+p d"},
    {"system", "システムの設定", "alt+p s"},
    {"project_options", "プロジェクトオプション", "alt+p o"},
};

class EditorMinimisedSheet : public EditorOnSmallScreen, public ::testing::WithParamInterface<MinimisedSheet> {};

TEST_P(EditorMinimisedSheet, ComesBackUnderAWindowManager)
{
    const MinimisedSheet sheet = GetParam();
    const XDisplay& x = *x_;
    x.Run("xdotool windowactivate --sync " + main_ + " key --delay 200 " + sheet.keys);
    const std::string window = ShownWindow(x, std::string("^") + sheet.title + "$");
    ASSERT_FALSE(window.empty()) << "the sheet is not on the screen";
    // Minimised (the wait ends once the manager has hidden it, or after 2 s where it came
    // back before the wait saw it), then shown again by the editor.
    x.Run("timeout 2 xdotool windowminimize --sync " + window);
    EXPECT_TRUE(PollUntil(
        [&] {
            return x.Run("xprop -id " + window + " _NET_WM_STATE").find("_NET_WM_STATE_HIDDEN") == std::string::npos &&
                   x.Run(SearchByTitle("^" + std::string(sheet.title) + "$")).find(window) != std::string::npos;
        },
        20, 100));
    x.Run("xdotool windowactivate --sync " + window + " key Escape");
    EXPECT_TRUE(PollUntil([&] { return !x.Run(SearchByTitle("ブロックパレット$")).empty(); }, 20, 50))
        << "the other windows are back";
    EXPECT_TRUE(EndEditor(pid_));
}

INSTANTIATE_TEST_SUITE_P(Sheets, EditorMinimisedSheet, ::testing::ValuesIn(kMinimisedSheets),
                         [](const ::testing::TestParamInfo<MinimisedSheet>& info) { return info.param.name; });

// Where the screen is too small for the main window and the palettes side by side, the
// palettes stay above the main window, also once it is activated: it never covers their
// first cells and tool buttons.
TEST_F(EditorOnSmallScreen, ThePalettesStayAboveTheMainWindow)
{
    const XDisplay& x = *x_;
    const std::string& main = main_;
    const std::string& palette = palette_;
    x.Run("xdotool windowactivate --sync " + main);
    // The window manager's stacking, bottom first.
    const std::string stacking = x.Run("xprop -root -notype _NET_CLIENT_LIST_STACKING");
    std::vector<unsigned long> order;
    for (size_t at = stacking.find("0x"); at != std::string::npos; at = stacking.find("0x", at + 2))
        order.push_back(std::stoul(stacking.substr(at), nullptr, 16));
    const auto place = [&](const std::string& id) {
        return std::find(order.begin(), order.end(), std::stoul(id)) - order.begin();
    };
    EXPECT_LT(place(main), static_cast<long>(order.size())) << stacking;
    EXPECT_GT(place(palette), place(main)) << stacking;
    EXPECT_TRUE(EndEditor(pid_));
}
