#include "framework/MessageBox.h"
#include "framework/WinMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>

// Several messages share a number, and the first in the table wins: 256 is also WM_KEYDOWN, 512
// also WM_MOUSEMOVE. A number without a name comes back as its digits.
TEST(MessageNames, FindsFirstNameOfANumberElseTheNumber)
{
    EXPECT_STREQ(GetMessageName(16), "WM_CLOSE");
    EXPECT_STREQ(GetMessageName(256), "WM_KEYFIRST");
    EXPECT_STREQ(GetMessageName(271), "WM_IME_COMPOSITION");
    EXPECT_STREQ(GetMessageName(512), "WM_MOUSEFIRST");
    EXPECT_STREQ(GetMessageName(911), "WM_PENWINLAST");
    EXPECT_STREQ(GetMessageName(32768), "WM_APP");
    EXPECT_STREQ(GetMessageName(1025), "1025");
    int count = 0;
    const MessageName* table = MessageNameTable(&count);
    EXPECT_EQ(count, 192);
    EXPECT_STREQ(table[count - 1].name, "WM_USER");
}

#include "framework/CheckedVector.h"
#include "framework/FileDialog.h"

namespace {

// A full-screen device that records what the boxes do to it.
class FakeDevice : public IDialogBoxDevice {
public:
    bool direct3D = true;
    // What both SetDialogBoxMode and FlipToGDISurface return, so one flag makes either way of
    // preparing for a box fail.
    bool modeWorks = true;
    // Counts like the ShowCursor of Windows, where the cursor is visible from 0 up. It starts
    // hidden at -1, so a single Show is enough.
    int cursorCount = -1;
    std::vector<std::string> calls;
    uint32_t palette0 = 0x123456;
    bool IsDirect3D() const override { return direct3D; }
    void EndScene() override { calls.push_back("EndScene"); }
    bool SetDialogBoxMode(bool on) override
    {
        calls.push_back(on ? "DialogOn" : "DialogOff");
        return modeWorks;
    }
    bool FlipToGDISurface() override
    {
        calls.push_back("Flip");
        return modeWorks;
    }
    int ShowCursor(bool show) override
    {
        cursorCount += show ? 1 : -1;
        calls.push_back(show ? "Show" : "Hide");
        return cursorCount;
    }
    int BitsPerPixel() const override { return 8; }
    uint32_t GetPaletteEntry(int) override { return palette0; }
    void SetPaletteEntry(int, uint32_t colour) override
    {
        palette0 = colour;
        calls.push_back("Palette");
    }
};

class FullScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from a fresh state, then makes the display active on the fake device. The state
        // keeps a bare pointer to a member of the fixture, so TearDown has to reset it before the
        // device is destroyed.
        GetDisplayState() = DisplayState();
        GetDisplayState().active = 1;
        GetDisplayState().device = &device;
    }
    void TearDown() override { GetDisplayState() = DisplayState(); }
    FakeDevice device;
    ScriptedMessageBoxes boxes;
};

}  // namespace

TEST(MessageBoxes, ErrorBoxesCarryTheErrorTitleAndDebugBoxesStayHidden)
{
    ScriptedMessageBoxes boxes;
    // A single answer is queued, for the first box. The second finds none left and gets IDOK,
    // while the debug box returns 0 and is not recorded.
    boxes.Answer(IDCANCEL);
    EXPECT_EQ(MesBox("q", "t", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(ErrMesBoxF("%s:%d", "x", 3), IDOK);
    EXPECT_EQ(DebugMesBoxF("never %d", 1), 0);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].caption, "\x83G\x83\x89\x81[");
    EXPECT_EQ(boxes.Boxes()[1].text, "x:3");
    EXPECT_EQ(boxes.Boxes()[1].type, MB_OK);
}

// A caller's own box for a failure stays away when what it called has told the user already,
// on this thread; a box of another thread does not count.
TEST(MessageBoxes, ACallersBoxIsShownOnlyWhenNothingItCalledToldTheFailure)
{
    ScriptedMessageBoxes boxes;
    // The count taken before the work tells whether a box was shown since. "reader: why" raises
    // it, so "caller" stays away.
    uint64_t before = BoxesShownOnThread();
    ErrMesBox("reader: why");
    ErrMesBoxUnlessTold(before, "caller");
    before = BoxesShownOnThread();
    // The other thread has a count of its own, so its box does not silence "caller told". Joining
    // first fixes the order of the recorded texts.
    std::thread([] { ErrMesBox("elsewhere"); }).join();
    ErrMesBoxUnlessTold(before, "caller told");
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes())
        texts.push_back(box.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"reader: why", "elsewhere", "caller told"}));
    EXPECT_EQ(boxes.Boxes().back().caption, kErrorTitle);
}

TEST(MessageBoxes, ABoxNoOneCanAnswerTakesTheSafeButton)
{
    const struct {
        uint32_t type;
        // The least committing button is taken: Cancel where there is one, else No, else OK. The
        // icon flag in the third case must not disturb the choice.
        int answer;
    } cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO | MB_ICONQUESTION, IDNO}, {MB_YESNOCANCEL, IDCANCEL}};
    SetMessageBoxes(nullptr);  // no display and no handler: the fallback
    for (const auto& c : cases) {
        EXPECT_EQ(SafeButton(c.type), c.answer) << c.type;
        EXPECT_EQ(MesBox("text", "title", c.type), c.answer) << c.type;
    }
}

TEST(MessageBoxes, TheEnvironmentHookRecordsEachBoxAsALineAndAnswersAsTold)
{
    char folder[] = "/tmp/pellicor-boxes-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/boxes.txt";
    const struct {
        const char* answer;  // null: none given
        int yesNo;
    } cases[] = {{nullptr, IDNO}, {"yes", IDYES}, {"no", IDNO}};
    for (const auto& c : cases) {
        setenv(kMessageBoxLogVariable, path.c_str(), 1);
        if (c.answer)
            setenv(kMessageBoxAnswerVariable, c.answer, 1);
        else
            unsetenv(kMessageBoxAnswerVariable);
        // Made anew in each round, after the variables are set, so that it sees that round's
        // answer. With no answer given, a yes/no box falls back to IDNO.
        std::unique_ptr<IMessageBoxes> hook = MessageBoxHookFromEnvironment();
        ASSERT_NE(hook, nullptr);
        EXPECT_EQ(hook->Show(nullptr, "\x8A\xF9\x82\xC9\nRestart?", "\x93\xF1\x8F" "d", MB_YESNO), c.yesNo);
    }
    unsetenv(kMessageBoxAnswerVariable);
    unsetenv(kMessageBoxLogVariable);
    EXPECT_EQ(MessageBoxHookFromEnvironment(), nullptr) << "no file named: no hook";

    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char text[256] = {};
    const size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    // The caption comes first, then a tab and the text. Its line break is written as a backslash
    // and an n, which keeps one box on one line, and the text is converted to UTF-8. The three
    // rounds append to one file, hence three equal lines.
    const std::string line = "\xE4\xBA\x8C\xE9\x87\x8D\t\xE6\x97\xA2\xE3\x81\xAB\\nRestart?\n";  // 二重	既に\nRestart?
    EXPECT_EQ(std::string(text, length), line + line + line);
    std::remove(path.c_str());
    rmdir(folder);
}

TEST(MessageBoxes, OutOfMemoryShowsItsBoxAndClosesTheProgram)
{
    ScriptedMessageBoxes boxes;
    int closes = 0;
    SetFatalCloseHook([&] { ++closes; });
    ReportOutOfMemory();
    // The hook refers to the local counter, so it must be cleared before the test returns.
    SetFatalCloseHook(nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "\x83\x81\x83\x82\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81I");
    EXPECT_EQ(closes, 1);
}

TEST_F(FullScreen, Direct3DBoxEndsTheSceneShowsTheCursorAndHidesItAfterwards)
{
    GetDisplayState().inScene = 1;
    EXPECT_EQ(ErrMesBox("e"), 1);
    // The open scene ends before the dialog mode starts, and the cursor is hidden again before
    // that mode is left.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"EndScene", "DialogOn", "Show", "Hide", "DialogOff"}));
    EXPECT_EQ(GetDisplayState().inScene, 0);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(FullScreen, RefusedDialogModeShowsNoBox)
{
    // When the device refuses, the box is not shown and the result is 0, which is none of the
    // button numbers. Without Direct3D the refusal comes from the flip, so no dialog mode call
    // appears.
    device.modeWorks = false;
    EXPECT_EQ(ErrMesBox("e"), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    device.direct3D = false;
    device.calls.clear();
    EXPECT_EQ(DDMesBox("e", "t", MB_OK), 0);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"Flip"}));
}

TEST_F(FullScreen, WindowedDisplayChangesNothing)
{
    // Windowed takes precedence over the active full-screen device: the box appears and the device
    // receives no call.
    GetDisplayState().windowed = 1;
    EXPECT_EQ(DDSetDialogBoxMode(1), 1);
    EXPECT_EQ(ErrMesBox("e"), IDOK);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(FullScreen, FileDialogOverEightBitDirectDrawBlackensPaletteEntryZero)
{
    device.direct3D = false;
    ScriptedFileDialogs dialogs;
    dialogs.Cancel();
    std::string name = "old";
    EXPECT_EQ(OpenFileDialog(nullptr, name, "A\0*.a\0", "", "t", "a", 0), 0);
    EXPECT_EQ(name, "");
    // One call blackens entry 0 and the other puts the old colour back. Cancelling the dialog also
    // empties the name passed in.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"Palette", "Palette"}));
    EXPECT_EQ(device.palette0, 0x123456u);
}

TEST(FileDialogs, MultipleSelectionAppendsFullPaths)
{
    ScriptedFileDialogs dialogs;
    // Several chosen files arrive as the folder followed by bare names, which are joined with a
    // backslash; a single one arrives as a full path. The second call appends to the list without
    // clearing it.
    dialogs.Answer(std::vector<std::string>{"/p/data", "a.vekm_680", "b.vekm_680"});
    dialogs.Answer("/p/data/one.vekm_680");
    std::list<std::string> names;
    std::string name;
    // The filter is pairs of label and pattern, each ended by a null; the literal's own closing
    // null ends the list.
    ASSERT_EQ(OpenFileDialog(nullptr, name, "StageFile\0*.vekm_*;*.x\0All\0*.*\0", "data", "t", "", 1, &names), 1);
    ASSERT_EQ(OpenFileDialog(nullptr, name, "StageFile\0*.vekm_*\0", "data", "t", "", 1, &names), 1);
    EXPECT_EQ(names, (std::list<std::string>{"/p/data\\a.vekm_680", "/p/data\\b.vekm_680", "/p/data/one.vekm_680"}));
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_TRUE(dialogs.Requests()[0].multiSelect);
    ASSERT_EQ(dialogs.Requests()[0].filter.size(), 2u);
    EXPECT_EQ(dialogs.Requests()[0].filter[0].second, "*.vekm_*;*.x");
    EXPECT_EQ(dialogs.Requests()[0].filter[1].first, "All");
}

TEST(FileDialogs, SaveProposesTheKeptNameAndFolderAnswers)
{
    ScriptedFileDialogs dialogs;
    // A chosen path comes whole however deep its folder lies.
    const std::string deep = "/p/" + std::string(600, 'd') + "/new.vekr_680";
    dialogs.Answer(deep);
    // The name goes in as the proposal and comes out as the chosen path.
    std::string name = "proposed.vekr_680";
    ASSERT_EQ(SaveFileDialog(nullptr, name, "user_data", "t", "Replay\0*.vekr_*\0", "vekr_680", 1), 1);
    EXPECT_EQ(dialogs.Requests()[0].proposedName, "proposed.vekr_680");
    EXPECT_EQ(name, deep);
    std::string folder = "x";
    // No answer is queued for this dialog, so it counts as cancelled: the result is 0 and the
    // folder is emptied.
    EXPECT_EQ(BrowseFolder(nullptr, folder, "bmp", "t"), 0);
    EXPECT_EQ(folder, "");
    EXPECT_EQ(dialogs.Requests()[1].initialFolder.front(), '/');  // made absolute
}

TEST(FileDialogs, AChosenPathLongerThanItsFieldIsRefusedWithABox)
{
    ScriptedMessageBoxes boxes;
    // The limit is inclusive: 259 characters fit in 259, and 260 bring up the box.
    EXPECT_EQ(ChosenPathFits(nullptr, std::string(259, 'a'), 259), 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(ChosenPathFits(nullptr, std::string(260, 'a'), 259), 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, kChosenPathTooLong);
}

TEST(FileDialogs, ConfirmExitAsksYesOrNo)
{
    ScriptedMessageBoxes boxes;
    boxes.Answer(IDNO);
    EXPECT_EQ(ConfirmExit(nullptr), 0);
    // The queued No is used up, and the default answer of the scripted boxes lets the exit go
    // ahead.
    EXPECT_EQ(ConfirmExit(nullptr), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, "\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n");
    EXPECT_EQ(boxes.Boxes()[0].caption, "\x8FI\x97\xB9\x8Am\x94""F");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO);
}
