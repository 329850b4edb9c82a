// The player over a small stand-in for the editor's main window: what a script line does
// reaches the window as the user's input would, and the log tells what the window did.
#include "Dialog.h"
#include "MenuRegistry.h"
#include "ScriptPlayer.h"
#include "framework/FileDialog.h"
#include "qt/QtTestApp.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// The scripts and the expected log lines spell these window ids as plain numbers, so a change here
// has to be repeated in their text.
constexpr uint16_t kMain = 104;
constexpr uint16_t kNotice = 132;
constexpr uint16_t kMenu = 9128;
constexpr uint16_t kAccel = 9105;

// Registers what StubMain looks up by id, so Play calls it before it creates the window.
void RegisterResources()
{
    DialogTemplate main;
    main.id = kMain;
    main.caption = "stub";
    main.width = 400;
    main.height = 300;
    // The picture starts at y 40, so a script position of 70,45 in control 1006 is 70,85 in the
    // window. Control 1101 is disabled from the start, for the script whose click on it must be
    // refused.
    main.controls = {
        {1006, CtrlType::Picture, 0, 40, 320, 200, "", 0},
        {1100, CtrlType::Edit, 330, 40, 60, 24, "old", 0},
        {1101, CtrlType::Button, 330, 80, 60, 24, "off", WS_DISABLED},
    };
    RegisterDialogTemplate(main);
    DialogTemplate notice;
    notice.id = kNotice;
    notice.caption = "busy";
    notice.width = 200;
    notice.height = 60;
    RegisterDialogTemplate(notice);
    RegisterMenuResource(kMenu, {{"&File", {{40074, "&Open"}, {0, ""}, {40077, "Save"}, {40148, "View"}, {40060, "Work"}}}});
    // 40011 is not in the menu, so `command 40011` can be found only through this table.
    RegisterAcceleratorTable(kAccel, {{FVIRTKEY | FCONTROL, 'Z', 40011}});
}

// What reached the window.
struct Seen {
    std::vector<int> commands;
    std::vector<std::string> mouse;  // "message x,y left right shift"
    std::vector<int> keys;
    std::string closedWith;          // the chosen file, or "no"
};

class StubMain : public cDialog {
public:
    // The window keeps a reference to seen, which Play owns, so the records can still be read
    // after the window is gone.
    StubMain(cWindowRegistry* registry, Seen& seen) : cDialog(kMain, nullptr, 0, registry), seen_(seen)
    {
        SetFrameParams(400, 300, 0, 0, 0, 0, WS_CAPTION, 0, 1, 0, 0);  // one toolbar row
    }

    void OnInitDialog() override
    {
        cDialog::OnInitDialog();
        auto* bar = new QMenuBar(m_hWnd);
        QMenu* file = LoadMenuPopup(kMenu, 0, m_hWnd);
        bar->addMenu(file);
        m_hMenu = bar;
        // Only the menu item is disabled; the tool button with the same command is enabled below.
        // The log has to tell the two apart: `menu` says disabled and `tool` says enabled for
        // 40077.
        FindMenuAction(file, 40077)->setEnabled(false);
        FindMenuAction(file, 40148)->setCheckable(true);
        FindMenuAction(file, 40148)->setChecked(true);
        m_hToolbar = new QToolBar(m_hWnd);
        m_hToolbar->setGeometry(0, 0, 400, 28);
        m_hToolbar->show();
        ToolButton buttons[2];
        // Save comes before open, so a click at 4,4 on 40074 must be measured from the second
        // button's own corner; measured from the toolbar's corner it would hit save.
        buttons[0].Set(8, 40077, TBSTATE_ENABLED, TBSTYLE_BUTTON, "save");
        buttons[1].Set(7, 40074, TBSTATE_ENABLED, TBSTYLE_BUTTON, "open");
        AddStdToolButtons(buttons, 2);
        AddAccelerator(m_hWnd, kAccel);
    }
    // Records the command first and then reacts to three of them, so that each reaction leaves a
    // trace in the player's log: a beep, a program start, or a notice that opens and closes.
    void OnCommand(WPARAM wParam, LPARAM) override
    {
        if (LoWord(wParam) >= 40000)  // not the edit's change notices
            seen_.commands.push_back(static_cast<int>(LoWord(wParam)));
        if (LoWord(wParam) == 40011)
            Beep();
        if (LoWord(wParam) == 40074)
            ReportProgramStart({"game", "data\\vekm\\a.vekm_680"});
        if (LoWord(wParam) == 40060)
            WorkBehindNotice();
    }
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        // The base class handles the message first, so m_Mouse is read below as the base leaves
        // it.
        LRESULT result = cDialog::DialogProc(window, message, wParam, lParam);
        switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDBLCLK: {
            // Right button messages and double clicks share the name `other`.
            const char* name = message == WM_LBUTTONDOWN ? "down" : message == WM_LBUTTONUP ? "up" : message == WM_MOUSEMOVE ? "move" : "other";
            // The position in the window (the view starts below the toolbar).
            std::ostringstream out;
            out << name << " " << m_Mouse.x << "," << m_Mouse.y + m_nDrawTop << " " << m_Mouse.leftDown << " "
                << m_Mouse.rightDown << " " << IsShiftDown();
            seen_.mouse.push_back(out.str());
            break;
        }
        case WM_KEYDOWN: seen_.keys.push_back(static_cast<int>(wParam)); break;
        // Cancel in the box, or a cancelled file dialog, returns early: the window stays and the
        // event loop runs on, so another close is needed. No, or Yes with a chosen file, hides the
        // window and ends the loop with 0.
        case WM_CLOSE: {
            int answer = MesBox("Save?", "Confirm", MB_YESNOCANCEL);
            if (answer == IDCANCEL)
                return 1;
            if (answer == IDYES) {
                std::string name;
                if (!SaveFileDialog(m_hWnd, name, "data\\vekm\\", "Where", "StageFile\0*.vekm_680\0\0", "vekm_680", 0))
                    return 1;
                // Set only once a file was chosen, so a close that was called off leaves
                // closedWith empty.
                seen_.closedWith = name;
            } else {
                seen_.closedWith = "no";
            }
            m_hWnd->hide();
            QApplication::exit(0);
            return 1;
        }
        default: break;
        }
        return result;
    }

private:
    // As the editor loads a stage: every window disabled behind the notice, which is
    // painted while the next line is already due.
    void WorkBehindNotice()
    {
        // The notice is a local object, so it is gone when this function returns; the log must
        // show its close before the script's next line runs.
        cDialog notice(kNotice, this, 1, m_pWindowRegistry);
        notice.Create(4, 1);
        // Ten milliseconds against a step of one: the next script line is overdue by the time
        // events are processed. Leaving out user input still lets timers and painting through,
        // which is the moment the player has to hold its line back.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    Seen& seen_;
};

struct Played {
    Seen seen;
    std::vector<std::string> log;
    bool failed = false;
    std::string edit;
};

// Runs a script against the stub window until it closes (or the script fails).
Played Play(const std::string& script)
{
    TestApp();
    RegisterResources();
    Played played;
    // Declared outside the inner block so that it lives until the log has been read back.
    TempDir dir;
    ScriptParseResult parsed = ParseScript(script);
    // A fatal check cannot be used in a function that returns a value. After a parse error the
    // play goes on with an empty list of lines.
    EXPECT_EQ(parsed.error, "");
    ScriptPlayer::Options options;
    options.stepMs = 1;
    options.endTimeoutMs = 2000;
    // Called when a line cannot be carried out. Leaving the loop with kScriptFailed makes exec
    // return that code, which Finish receives and the log ends with, as `exit 2`.
    options.fatal = [&played] {
        played.failed = true;
        QApplication::exit(ScriptPlayer::kScriptFailed);
    };
    {
        // The inner block ends before the log is read. Its objects go in reverse order, so the
        // window is destroyed before the player, the dialog handlers and the registry it was
        // given.
        cWindowRegistry registry;
        registry.InstallMessageHook();
        QtMessageBoxes boxes;
        QtFileDialogs dialogs;
        // These setters receive pointers to local objects, so they are set back to null before the
        // block ends.
        SetMessageBoxes(&boxes);
        SetFileDialogs(&dialogs);
        ScriptPlayer player(parsed.lines, "log.txt", options);
        // The player is installed before the window is created, since the log must include the
        // window's opening.
        player.Install();
        StubMain main(&registry, played.seen);
        main.Create(0, 1);
        int code = QApplication::exec();
        // Read while the window object still exists; after the block there is no control left to
        // ask.
        if (HWND edit = GetDlgItem(main.m_hWnd, 1100))
            played.edit = GetWindowTextSjis(edit);
        player.Finish(code);
        SetMessageBoxes(nullptr);
        SetFileDialogs(nullptr);
    }
    std::ifstream in("log.txt");
    for (std::string line; std::getline(in, line);)
        played.log.push_back(line);
    return played;
}

// Compares whole lines, tabs included, so a fragment of a log line does not count.
bool Has(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

}  // namespace

TEST(ScriptPlayer, InputReachesTheWindowAndTheLogTellsWhatHappened)
{
    // Answers stand before the close that will need them. There is one `close` line but two pairs
    // of answers: the cancelled file dialog keeps the window open, and the close that follows the
    // last line uses the second pair.
    const Played p = Play(
        "press 104 1006 70 45 left shift\n"
        "move 104 1006 100 45 left shift\n"
        "release 104 1006 100 45 left\n"
        "click 104 40074 4 4 left\n"  // the toolbar's open button
        "command 40074\n"             // the menu's open item
        "command 40011\n"             // the accelerator's undo: the stub beeps
        "key Ctrl+Z\n"
        "type 104 1100 \xE3\x81\x82" "b\n"
        "dump 104\n"
        "answer-box YES\n"
        "answer-file cancel\n"
        "close\n"
        "answer-box YES\n"
        "answer-file data/vekm/a.vekm_680\n");
    EXPECT_FALSE(p.failed);
    // Mouse positions in the view: the picture control sits 40 pixels down the window.
    ASSERT_GE(p.seen.mouse.size(), 3u);
    EXPECT_EQ(p.seen.mouse[0], "down 70,85 1 0 1");
    EXPECT_EQ(p.seen.mouse[1], "move 100,85 1 0 1");
    EXPECT_EQ(p.seen.mouse[2], "up 100,85 0 0 0");
    // Four lines give four commands: the tool button and the menu item both send 40074, then
    // `command 40011` and Ctrl+Z both send 40011.
    EXPECT_EQ(p.seen.commands, (std::vector<int>{40074, 40074, 40011, 40011}));
    // The script and the log hold UTF-8 while the window's text is Shift-JIS, hence the different
    // bytes for the same character. The literal is split because `b` is a hex digit and would be
    // read into the escape before it.
    EXPECT_EQ(p.edit, "\x82\xA0" "b");  // あb replaced "old"
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "beep"), 2);
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "process\tgame\tdata\\vekm\\a.vekm_680"), 2);
    EXPECT_TRUE(Has(p.log, "window\topen\t104\tstub"));
    EXPECT_TRUE(Has(p.log, "control\t104\t1100\tedit\tenabled\tshown\t\xE3\x81\x82" "b"));
    EXPECT_TRUE(Has(p.log, "control\t104\t1101\tbutton\tdisabled\tshown\toff"));
    EXPECT_TRUE(Has(p.log, "tool\t104\t40077\tenabled\tunchecked"));
    // The first close is kept by the cancelled file dialog, the second goes through.
    EXPECT_EQ(std::count(p.log.begin(), p.log.end(), "box\tConfirm\tSave?\tYES"), 2);
    // The zero byte between the filter's name and its pattern is written to the log as `|`.
    EXPECT_TRUE(Has(p.log, "file\tsave\tWhere\tdata\\vekm\\\tStageFile|*.vekm_680\t\tcancel"));
    EXPECT_TRUE(Has(p.log, "file\tsave\tWhere\tdata\\vekm\\\tStageFile|*.vekm_680\t\tdata/vekm/a.vekm_680"));
    // The slash before `data` requires a folder in front of it, so the dialog must hand the stub a
    // longer path than the relative one in the script.
    EXPECT_NE(p.seen.closedWith.find("/data/vekm/a.vekm_680"), std::string::npos) << p.seen.closedWith;
    EXPECT_TRUE(Has(p.log, "window\tclose\t104"));
    // The menu as it stood last, then the exit code.
    ASSERT_GE(p.log.size(), 5u);
    // Counted from the end: four menu lines and the exit line. The menu entry with id 0 gets no
    // line of its own.
    EXPECT_EQ(p.log[p.log.size() - 5], "menu\t104\t40074\tenabled\tunchecked");
    EXPECT_EQ(p.log[p.log.size() - 4], "menu\t104\t40077\tdisabled\tunchecked");
    EXPECT_EQ(p.log[p.log.size() - 3], "menu\t104\t40148\tenabled\tchecked");
    EXPECT_EQ(p.log[p.log.size() - 2], "menu\t104\t40060\tenabled\tunchecked");
    EXPECT_EQ(p.log.back(), "exit\t0");
}

TEST(ScriptPlayer, AMenuItemIsChosenInItsOpenedMenuByAClickOrByKeys)
{
    // The click opens File on the menu bar and clicks Open; Alt+F opens it and O chooses.
    const Played p = Play("command 40074\n"
                          "key 104 Alt+F O\n"
                          "answer-box NO\n"
                          "close\n");
    EXPECT_FALSE(p.failed) << (p.log.empty() ? "" : p.log.back());
    // Each way of choosing must deliver the command exactly once.
    EXPECT_EQ(p.seen.commands, (std::vector<int>{40074, 40074}));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed with its choice";
    EXPECT_EQ(p.log.back(), "exit\t0");
}

TEST(ScriptPlayer, ALineDueWhileTheNoticeIsShownWaitsForItToClose)
{
    const Played p = Play("command 40060\n"
                          "click 104 1006 70 45 left\n"
                          "answer-box NO\n"
                          "close\n");
    EXPECT_FALSE(p.failed) << (p.log.empty() ? "" : p.log.back());
    const auto at = [&p](const std::string& line) { return std::find(p.log.begin(), p.log.end(), line) - p.log.begin(); };
    EXPECT_LT(at("window\topen\t132\tbusy"), at("window\tclose\t132"));
    EXPECT_LT(at("window\tclose\t132"), at("run\t2\tclick 104 1006 70 45 left"));
    ASSERT_GE(p.seen.mouse.size(), 2u);
    EXPECT_EQ(p.seen.mouse[0], "down 70,85 1 0 0");
    EXPECT_EQ(p.log.back(), "exit\t0");
}

TEST(ScriptPlayer, ALineThatCannotBeCarriedOutEndsThePlayNamingIt)
{
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"click 105 1006 1 1 left", "error\tline 1: click 105 1006 1 1 left: no window 105 is shown"},
        {"wait 1\nclick 104.2 0 1 1 left", "error\tline 2: click 104.2 0 1 1 left: no window 104.2 is shown"},
        {"click 104 1999 1 1 left", "error\tline 1: click 104 1999 1 1 left: no control 1999 of window 104"},
        {"click 104 1101 1 1 left", "error\tline 1: click 104 1101 1 1 left: control 1101 of window 104 is disabled"},
        {"command 40077", "error\tline 1: command 40077: menu item 40077 is disabled"},
        {"command 40999", "error\tline 1: command 40999: no menu item or accelerator has this command"},
        {"answer-box NO\nanswer-box CANCEL\nclose", "error\tline 2: answer-box CANCEL: no message box came for this answer"},
        {"answer-box OK\nclose", "error\tline 1: answer-box OK: the box has no such button"},
    };
    // Each case gets a window and a log of its own. In the one with a leftover answer, NO already
    // lets the window close with 0, yet the log must still end in `exit 2`. OK is a word the
    // parser accepts, but the stub's box offers only Yes, No and Cancel.
    for (const auto& c : cases) {
        const Played p = Play(c.script);
        // The error is looked for anywhere in the log because the exit line is written after it.
        EXPECT_TRUE(Has(p.log, c.error)) << c.script << "\n" << (p.log.empty() ? "" : p.log.back());
        EXPECT_EQ(p.log.empty() ? "" : p.log.back(), "exit\t2") << c.script;
    }
}
