/*
 * Runs the start dialog and the name entry dialog through their real modal loop and checks what a
 * user sees and what is left behind afterwards. A callback queued by RunModal reads the live
 * controls into locals and then presses a button that ends the loop, so the expectations run only
 * once DoModal has returned. The fixture's temporary folder is the current one, which is why paths
 * such as "user_data/Boot.dat" are relative. Two plain tests without dialogs cover the string a
 * name entry edits and the environment in which a dialog can be shown.
 */
#include "game/GameDialogs.h"
#include "game/QtGameDialogs.h"
#include "data/OptionData.h"
#include "play/PlayScene.h"

#include "QtWin.h"
#include "WindowRegistry.h"
#include "framework/MessageBox.h"
#include "qt/QtTestApp.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Gives null when the control is not a button. The callers dereference the result unchecked, so
// the id has to name a button of that dialog.
QAbstractButton* ButtonOf(cDialog& dialog, int id)
{
    return qobject_cast<QAbstractButton*>(GetDlgItem(dialog.m_hWnd, id));
}

// Runs the dialog modally; `act` runs once it is shown.
int32_t RunModal(cDialog& dialog, std::function<void()> act)
{
    // Has to be queued before DoModal, which blocks: the zero timer fires once the modal event
    // loop runs. `act` must end the dialog, or DoModal does not return.
    QTimer::singleShot(0, act);
    return dialog.DoModal(0);
}

void Type(QWidget* widget, const QString& text)
{
    // Each character travels as the event's text with key code 0, so no keyboard layout is
    // involved. sendEvent delivers at once, so one character is handled before the next is sent.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

class GameDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // With the folder already there, a missing Boot.dat means that the dialog wrote none, not
        // that it had nowhere to write.
        std::filesystem::create_directories("user_data");
    }
    TempDir dir;
    cWindowRegistry registry;
};

}  // namespace

TEST_F(GameDialogs, StartWritesTheChoiceToBootDat)
{
    struct Case {
        // Mode 1 is Direct3D (button 1002) and mode 0 is DirectDraw (button 1003). The second case
        // starts at 1, clicks 1003 and 1004, and so expects 0 and 1 in the file.
        int32_t drawMode;
        bool chooseDirectDraw, tick;
        int32_t savedMode, savedDontAsk;
    } cases[] = {
        {1, false, false, 1, 0},
        {1, true, true, 0, 1},
        {2, false, false, 2, 0},  // neither button checked: the value stays
    };
    for (const Case& c : cases) {
        BootSettings boot;
        boot.m_nDrawMode = c.drawMode;
        StartDialog dialog(&registry, &boot, "Title", 0, 0, 0);
        // tickChecked starts as true so that the check for an empty tick box fails if the callback
        // never ran.
        bool d3dChecked = false, ddChecked = false, tickChecked = true;
        std::string caption;
        int32_t result = RunModal(dialog, [&] {
            // The initial states are taken before the clicks below change them.
            d3dChecked = ButtonOf(dialog, 1002)->isChecked();
            ddChecked = ButtonOf(dialog, 1003)->isChecked();
            tickChecked = ButtonOf(dialog, 1004)->isChecked();
            caption = GetWindowTextSjis(dialog.m_hWnd);
            if (c.chooseDirectDraw)
                ButtonOf(dialog, 1003)->click();
            if (c.tick)
                ButtonOf(dialog, 1004)->click();
            ButtonOf(dialog, 1000)->click();
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(caption, "Title");
        EXPECT_EQ(d3dChecked, c.drawMode == 1);
        EXPECT_FALSE(ddChecked);
        EXPECT_FALSE(tickChecked);
        // The file of the previous round is still there, but neighbouring cases expect different
        // bytes (1 and 0, then 0 and 1, then 2 and 0), so a round that wrote nothing is noticed.
        std::vector<unsigned char> bytes = ReadBytes("user_data/Boot.dat");
        // An assertion, because the lines below index into the bytes.
        ASSERT_EQ(bytes.size(), 20u);
        EXPECT_EQ(bytes[8], c.savedMode);
        EXPECT_EQ(bytes[12], c.savedDontAsk);
    }
}

TEST_F(GameDialogs, StopAndCloseEndWithZeroAndWriteNothing)
{
    // Way 0 presses the cancel button, way 1 closes the window by message; both must give the same
    // result.
    for (int way = 0; way < 2; ++way) {
        BootSettings boot;
        StartDialog dialog(&registry, &boot, "", 0, 0, 0);
        int32_t result = RunModal(dialog, [&] {
            if (way == 0)
                ButtonOf(dialog, 1001)->click();
            else
                SendMessage(dialog.m_hWnd, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(std::filesystem::exists("user_data/Boot.dat"));
    }
}

TEST_F(GameDialogs, EnglishTexts)
{
    BootSettings boot;
    StartDialog start(&registry, &boot, "", 1, 0, 0);
    std::vector<std::string> texts;
    RunModal(start, [&] {
        // The order of the ids is the order of the expected texts below: group box, the two
        // buttons, note, tick box, then the drawing modes.
        for (int id : {1006, 1000, 1001, 1005, 1004, 1002, 1003})
            texts.push_back(GetWindowTextSjis(GetDlgItem(start.m_hWnd, id)));
        ButtonOf(start, 1001)->click();
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"Drawing mode", "Start", "Cancel",
                                               "Configure the detail settings at \"System.ini\".",
                                               "Do not ask this dialog again", "Direct3D", "DirectDraw"}));

    std::string name = "abc";
    NameEntryDialog entry(&registry, &name, 1, 0, 0, 0);
    std::string label;
    RunModal(entry, [&] {
        label = GetWindowTextSjis(GetDlgItem(entry.m_hWnd, 1007));
        ButtonOf(entry, 1000)->click();
    });
    EXPECT_EQ(label, "     Name");
}

TEST_F(GameDialogs, TheStartDialogsNoteStaysInsideItsGroupBoxInEitherLanguage)
{
    for (int english = 0; english < 2; ++english) {
        BootSettings boot;
        StartDialog start(&registry, &boot, "", english, 0, 0);
        QRect note, group, lastRadio;
        int lines = 0;
        RunModal(start, [&] {
            QWidget* label = GetDlgItem(start.m_hWnd, 1005);
            note = label->geometry();
            // A height in pixels, not a number of lines: what the wrapped text needs at the width
            // the label really has.
            lines = label->heightForWidth(note.width());
            group = GetDlgItem(start.m_hWnd, 1006)->geometry();
            lastRadio = GetDlgItem(start.m_hWnd, 1003)->geometry();
            ButtonOf(start, 1001)->click();
        });
        EXPECT_TRUE(group.contains(note)) << "language " << english;
        // Every line of it shows, below the drawing modes.
        EXPECT_GE(note.height(), lines) << "language " << english;
        // QRect::bottom() is the last row inside the rectangle, so a strict comparison means no
        // shared row: a radio button at top 40 with height 20 ends at 59, and the note may start
        // at 60.
        EXPECT_GT(note.top(), lastRadio.bottom()) << "language " << english;
    }
}

TEST_F(GameDialogs, TheNameEntrysLabelEndsBeforeItsTextBoxAndAboveTheButton)
{
    std::string name = "abc";
    NameEntryDialog entry(&registry, &name, 0, 0, 0, 0);
    QRect label, field, button;
    RunModal(entry, [&] {
        label = GetDlgItem(entry.m_hWnd, 1007)->geometry();
        field = GetDlgItem(entry.m_hWnd, 1003)->geometry();
        button = GetDlgItem(entry.m_hWnd, 1000)->geometry();
        ButtonOf(entry, 1000)->click();
    });
    // right() is the last column inside the label, so "less than" rules out a shared column.
    EXPECT_LT(label.right(), field.left());
    EXPECT_FALSE(label.intersects(button));
}

TEST_F(GameDialogs, OnlyADialogWithACaptionGetsATitleBarAndOneWithoutDrawsItsFrame)
{
    // The start dialog's template has a caption; the name entry's has none.
    BootSettings boot;
    StartDialog start(&registry, &boot, "", 0, 0, 0);
    std::string name = "abc";
    NameEntryDialog entry(&registry, &name, 0, 0, 0, 0);
    // The casts give both tuples one type, which the braced list needs. The button both ends its
    // dialog and names the case in failure messages.
    for (auto [dialog, button, titled] : {std::tuple{static_cast<cDialog*>(&start), 1001, true},
                                          std::tuple{static_cast<cDialog*>(&entry), 1000, false}}) {
        Qt::WindowFlags flags;
        QImage shot;
        QColor light, dark;
        RunModal(*dialog, [&] {
            flags = dialog->m_hWnd->windowFlags();
            shot = dialog->m_hWnd->grab().toImage();
            light = dialog->m_hWnd->palette().color(QPalette::Light);
            dark = dialog->m_hWnd->palette().color(QPalette::Shadow);
            ButtonOf(*dialog, button)->click();
        });
        // The window type is a value spread over several bits, so it is masked out and compared
        // whole rather than tested as a flag.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << button;
        EXPECT_EQ(flags.testFlag(Qt::WindowTitleHint), titled) << button;
        EXPECT_EQ(flags.testFlag(Qt::FramelessWindowHint), !titled) << button;
        // Without the window manager's frame the dialog's edge is raised: light above, dark below.
        ASSERT_FALSE(shot.isNull());
        // The middle of the first and last rows, away from the corners where the edges meet.
        const QPoint middleTop(shot.width() / 2, 0), middleBottom(shot.width() / 2, shot.height() - 1);
        // Both edge colours must match for the dialog without a caption; for the one with a
        // caption at least one must differ.
        EXPECT_EQ(shot.pixel(middleTop) == light.rgb() && shot.pixel(middleBottom) == dark.rgb(), !titled) << button;
    }
}

TEST_F(GameDialogs, NameEntryKeepsAtMostThreeCharacters)
{
    std::string name = "aaa";
    NameEntryDialog dialog(&registry, &name, 0, 0, 0, 0);
    std::string shown;
    int selectedStart = -1, selectedEnd = -1;
    int32_t result = RunModal(dialog, [&] {
        HWND field = GetDlgItem(dialog.m_hWnd, 1003);
        shown = GetWindowTextSjis(field);
        // Read before typing, which would change the selection. 0 to 3 covers the whole of "aaa".
        GetEditSelection(field, selectedStart, selectedEnd);
        // Typing replaces the selected name; a fourth character is refused.
        Type(field, QString::fromUtf8("\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88"));  // あいうえ
        ButtonOf(dialog, 1000)->click();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown, "aaa");
    EXPECT_EQ(selectedStart, 0);
    EXPECT_EQ(selectedEnd, 3);
    // The limit counts characters, not bytes: in Shift-JIS each of these takes two.
    EXPECT_EQ(name, "\x82\xA0\x82\xA2\x82\xA4");  // あいう, six bytes

    // Without a bound string the box is empty and nothing is stored.
    NameEntryDialog unbound(&registry, nullptr, 0, 0, 0, 0);
    // Starts non-empty so that the comparison with "" proves the box was read.
    std::string empty = "x";
    RunModal(unbound, [&] {
        empty = GetWindowTextSjis(GetDlgItem(unbound.m_hWnd, 1003));
        ButtonOf(unbound, 1000)->click();
    });
    EXPECT_EQ(empty, "");
}

TEST(NameEntryBindingTest, OptionsSceneThenPlaySceneThenNone)
{
    cOptionData options;
    PlayScene play;
    struct Case {
        int32_t gameMode;
        PlayScene* play;
        // The address is compared, not the text, since two different strings may hold equal names.
        // Mode 5 takes the options' name even beside a play scene; the other modes tried take the
        // scene's, or null without one.
        std::string* expected;
    } cases[] = {
        {5, nullptr, &options.m_strRankName},
        {5, &play, &options.m_strRankName},
        {0, &play, &play.m_strRankName},
        {4, &play, &play.m_strRankName},
        {0, nullptr, nullptr},
        {3, nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameEntryBinding(c.gameMode, options, c.play), c.expected) << c.gameMode;
}

TEST(DialogDisplayTest, OnlyADisplaySomeoneCanAnswerOn)
{
    const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    // Copies, because a later setenv may invalidate what getenv returned; nullopt keeps "not set"
    // apart from "set but empty".
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names)
        saved.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    struct Case {
        // Null means the variable is unset. An offscreen or minimal platform rules a dialog out
        // even with a display named, and an empty display name counts as none.
        const char* platform;
        const char* display;
        const char* wayland;
        bool expected;
    } cases[] = {
        {nullptr, ":0", nullptr, true},
        {nullptr, nullptr, "wayland-0", true},
        {"xcb", ":0", nullptr, true},
        {"offscreen", ":0", nullptr, false},
        {"minimal", nullptr, "wayland-0", false},
        {nullptr, nullptr, nullptr, false},
        {nullptr, "", "", false},
    };
    for (const Case& c : cases) {
        const char* values[] = {c.platform, c.display, c.wayland};
        // Variables a case leaves null are removed, or the value of the case before would leak
        // into it.
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_EQ(DialogDisplayAvailable(), c.expected) << (c.platform ? c.platform : "-");
    }
    // Puts the environment back for later tests in this process; the checks above do not stop the
    // test, so this is reached after a mismatch too.
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], saved[i]->c_str(), 1);
        else
            unsetenv(names[i]);
    }
}
