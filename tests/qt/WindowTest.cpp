/*
 * Tests the windowing layer's dialogs, property sheets, key hook, accelerators, message boxes and
 * icon style against live Qt widgets. Dialog templates are registered under numeric ids, small
 * cDialog subclasses open them, and the tests send messages, clicks or key events and then look at
 * counters, recorded commands, geometry or the window registry. A modal dialog blocks its caller
 * in DoModal, so such a test queues a timer first; the timer's callback runs inside the modal
 * loop, inspects the window and closes it. Posted keys take effect at DeliverPostedMessages, so
 * expectations about them come after that call. The fixture's registry is shared by the dialogs of
 * one test and is new for the next.
 */
#include "Dialog.h"
#include "PropSheet.h"
#include "QtDialogs.h"
#include "QtTestApp.h"
#include "framework/MessageBox.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The id is what joins a registered table to a dialog: a subclass hands it to the cDialog
// constructor, and a test that needs the measurements fetches the table again with
// FindDialogTemplate.
constexpr uint16_t kThreeControls = 500;
constexpr uint16_t kScrolled = 501;
constexpr uint16_t kPlain = 502;
// Dialogs whose cancel is another control than 1001 "ｷｬﾝｾﾙ".
constexpr uint16_t kCancelById = 503;
constexpr uint16_t kCancelFullWidth = 504;
constexpr uint16_t kNoCancel = 505;
// Pages taller and wider than any screen the tests have.
constexpr uint16_t kTall = 506;
constexpr uint16_t kWide = 507;
constexpr uint16_t kSizable = 508;
// Dialogs taller, wider, and both, than any screen the tests have, with their buttons at the
// bottom right.
constexpr uint16_t kTallWithButtons = 509;
constexpr uint16_t kWideWithButtons = 510;
constexpr uint16_t kLargeWithButtons = 511;

// The style is left at whatever DialogTemplate starts with, so a caller that needs another one
// changes the result before registering it, as is done for kSizable. The controls are taken by
// value and moved in, which lets callers pass a braced list without a second copy.
DialogTemplate Template(uint16_t id, const char* caption, int width, int height, std::vector<ControlTemplate> controls)
{
    DialogTemplate layout;
    layout.id = id;
    layout.caption = caption;
    layout.width = width;
    layout.height = height;
    layout.controls = std::move(controls);
    return layout;
}

// Runs before each test of the fixture, so the same ids are registered again and again in one
// process. A new template has to keep its id distinct from the others here, or two tests would
// share a layout.
void RegisterTemplates()
{
    // The numbers of a control are its id, then x, y, width and height inside the page, then its
    // caption in Shift-JIS bytes and its style. Id 1001 has no special number, so its caption is
    // what marks it as the cancel button.
    RegisterDialogTemplate(Template(kThreeControls, "three", 300, 200,
                                    {
                                        {1000, CtrlType::DefaultButton, 10, 160, 80, 24, "OK", 0},
                                        {1001, CtrlType::Button, 100, 160, 80, 24, "\xB7\xAC\xDD\xBE\xD9", 0},  // ｷｬﾝｾﾙ
                                        {1100, CtrlType::MultiLineEdit, 10, 10, 200, 100, "", 0},
                                    }));
    // The bars have a token place and size of 10 by 10 at the origin. The scroll test expects the
    // vertical one at the right edge of the drawing area, so the layout has to come from the frame
    // parameters and not from this table.
    RegisterDialogTemplate(Template(kScrolled, "scrolled", 200, 200,
                                    {
                                        {1008, CtrlType::HScrollBar, 0, 0, 10, 10, "", 0},
                                        {1009, CtrlType::VScrollBar, 0, 0, 10, 10, "", 0},
                                    }));
    RegisterDialogTemplate(Template(kPlain, "page", 120, 80, {}));
    // The caption "Close" is chosen so that the id IDCANCEL is the sole mark of the cancel button.
    RegisterDialogTemplate(Template(kCancelById, "by id", 200, 80,
                                    {
                                        {1000, CtrlType::DefaultButton, 10, 40, 80, 24, "OK", 0},
                                        {IDCANCEL, CtrlType::Button, 100, 40, 80, 24, "Close", 0},
                                    }));
    // The static text 1100 carries the half-width cancel caption and stands before the button. A
    // search by caption that forgot to look at the control type would answer 1100 instead of 1002.
    RegisterDialogTemplate(Template(kCancelFullWidth, "full width", 200, 80,
                                    {
                                        {1100, CtrlType::Static, 10, 10, 80, 24, "\xB7\xAC\xDD\xBE\xD9", 0},
                                        {1002, CtrlType::Button, 100, 40, 80, 24,
                                         "\x83L\x83\x83\x83\x93\x83Z\x83\x8B", 0},  // キャンセル
                                    }));
    RegisterDialogTemplate(Template(kNoCancel, "no cancel", 200, 80,
                                    {{1000, CtrlType::DefaultButton, 10, 40, 80, 24, "OK", 0}}));
    // The check box ends at 2900 + 24 = 2924, close to the bottom of the 3000 high page, so the
    // page has a control far outside the part first in sight.
    RegisterDialogTemplate(Template(kTall, "tall", 300, 3000, {{1000, CtrlType::CheckBox, 10, 2900, 80, 24, "last", 0}}));
    RegisterDialogTemplate(Template(kWide, "wide", 3000, 100, {}));
    // The sizing border is added to the default style rather than replacing it, so this dialog
    // differs from the plain ones in its border and size alone.
    DialogTemplate sizable = Template(kSizable, "sizable", 200, 100, {});
    sizable.style |= WS_THICKFRAME;
    RegisterDialogTemplate(sizable);
    // The order of the controls matters: the large dialog test reads entries 2 and 3 of this list
    // as OK and cancel to get the spacing of the row, here 100 - 10 = 90. Keep those two in place
    // when adding a control.
    RegisterDialogTemplate(Template(kTallWithButtons, "tall with buttons", 300, 3000,
                                    {
                                        {1100, CtrlType::Button, 10, 10, 80, 24, "first", WS_VISIBLE},
                                        {1101, CtrlType::CheckBox, 10, 2900, 80, 24, "last", WS_VISIBLE},
                                        {1000, CtrlType::DefaultButton, 10, 2960, 80, 24, "OK", WS_VISIBLE},
                                        {1001, CtrlType::Button, 100, 2960, 80, 24, "\xB7\xAC\xDD\xBE\xD9", WS_VISIBLE},
                                    }));
    // The positions follow from the size. For a height of 200 the check box lies at y 100 and the
    // buttons at 160; for 3000 they lie at 2900 and 2960. With a width of 3000, OK starts at 2820
    // and cancel at 2908, so the row's spacing is 88.
    for (const auto& [id, width, height] : {std::tuple{kWideWithButtons, 3000, 200}, std::tuple{kLargeWithButtons, 3000, 3000}})
        RegisterDialogTemplate(Template(id, "wide with buttons", width, height,
                                        {
                                            {1100, CtrlType::Button, 10, 10, 80, 24, "first", WS_VISIBLE},
                                            {1101, CtrlType::CheckBox, 2900, height - 100, 80, 24, "last", WS_VISIBLE},
                                            {1000, CtrlType::DefaultButton, width - 180, height - 40, 80, 24, "OK", WS_VISIBLE},
                                            {1001, CtrlType::Button, width - 92, height - 40, 80, 24,
                                             "\xB7\xAC\xDD\xBE\xD9", WS_VISIBLE},
                                        }));
}

// Locals of a test body are destroyed before TearDown, and the members here after it. Dialogs on
// the stack can therefore still take themselves out of the registry when they go. The registry is
// declared last and so is destroyed before the scripted message boxes.
class QtWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before a test makes a widget or starts a timer.
        TestApp();
        RegisterTemplates();
    }
    // Works off events that the test left in the queue while the registry and the scripted boxes
    // are still there, so that they don't run in the middle of the next test.
    void TearDown() override { QApplication::processEvents(); }
    ScriptedMessageBoxes boxes;
    cWindowRegistry registry;
};

// A dialog that binds a text field and counts what reaches it.
class TextDialog : public cDialog {
public:
    // The dialog keeps the pointer and writes through it when OK is pressed, so the string must
    // outlive the dialog. The tests declare it first for that reason.
    TextDialog(cWindowRegistry* registry, std::string* text) : cDialog(kThreeControls, nullptr, 0, registry), text_(text) {}
    void OnInitDialog() override
    {
        cDialog::OnInitDialog();
        TextBinding binding;
        // The limits are small so that a few characters reach them: ten to a line and two lines.
        // "abcdefghij" fills the first line exactly, the next letter wraps, and a further line
        // break is refused.
        binding.id = 1100;
        binding.target = text_;
        binding.lineWidth = 10;
        binding.lineCount = 2;
        field.Attach(this, binding);
        m_Controls.push_back(&field);
    }
    void OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Counted before the branches, so a command that closes the dialog is counted too. The
        // first test relies on this when it clicks cancel and expects 1.
        ++commands;
        if (LoWord(wParam) == 1000) {
            // The edit's text has to be read before Close, because closing takes the window away
            // and leaves m_hWnd null.
            ControlsToData();
            Close(1);
            return;
        }
        if (LoWord(wParam) == 1001) {
            Close(0);
            return;
        }
        // Reached by commands other than 1000 and 1001. The nested message is sent while this call
        // is still on the stack, which is the situation the test of commands within commands
        // needs; its result is kept for that test.
        cDialog::OnCommand(wParam, lParam);
        if (reenter)
            nested = SendMessage(m_hWnd, WM_COMMAND, MakeWParam(1000, 0), 0);
    }
    void OnPaint() override { ++paints; }
    cCtrlText field;
    int commands = 0;
    int paints = 0;
    bool reenter = false;
    // Starts at -1 so that a nested command answered with 0 can be told from one that was not
    // sent.
    LRESULT nested = -1;

private:
    std::string* text_;
};

// Counts the save command that an accelerator sends.
constexpr uint16_t kSave = 4242;
// The save command is taken here and is not passed on, so it raises saves and leaves the commands
// counter alone. The inherited constructor binds the text field as before.
struct Saver : public TextDialog {
    using TextDialog::TextDialog;
    int saves = 0;
    void OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LoWord(wParam) == kSave)
            ++saves;
        else
            TextDialog::OnCommand(wParam, lParam);
    }
};

class ScrollDialog : public cDialog {
public:
    explicit ScrollDialog(cWindowRegistry* registry) : cDialog(kScrolled, nullptr, 0, registry) {}
    void OnInitDialog() override
    {
        cDialog::OnInitDialog();
        // The two pages differ, 10 across and 20 down, so that the position after a page key shows
        // which bar moved and by which page.
        m_HScroll.SetRange(0, 99);
        m_HScroll.SetPage(10);
        m_VScroll.SetRange(0, 99);
        m_VScroll.SetPage(20);
    }
    // Counts the repaint and draws nothing, so the tests can check that scrolling asks for one.
    void OnPaint() override { ++paints; }
    int paints = 0;
};

// Stores where its window stood when the window goes, as the tool windows do.
class PlacedDialog : public cDialog {
public:
    PlacedDialog(cWindowRegistry* registry, std::optional<QPoint>* stored)
        : cDialog(kPlain, nullptr, 1, registry), stored_(stored)
    {
    }
    // The override is reached only while the object is still a PlacedDialog. Once destruction has
    // got to the cDialog part, a virtual call goes to the base version, and a destroy message sent
    // then would leave stored_ empty.
    LRESULT DialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        // The position is read before the base class handles the message, while the window is
        // still there to ask. The check of m_hWnd covers a destroy message that comes when the
        // window has already gone.
        if (message == WM_DESTROY && m_hWnd)
            *stored_ = m_hWnd->pos();
        return cDialog::DialogProc(window, message, wParam, lParam);
    }

private:
    std::optional<QPoint>* stored_;
};

// Records the commands that reach it and closes on `closing`.
class CommandLog : public cDialog {
public:
    // `closing` is the one command id that ends the dialog; others are recorded and leave it open.
    // There is no registry, so the dialog stands apart from the fixture's windows.
    CommandLog(uint16_t templateId, uint16_t closing) : cDialog(templateId, nullptr, 0, nullptr), closing_(closing) {}
    void OnCommand(WPARAM wParam, LPARAM) override
    {
        // The id is in the low word and the notification code in the high word, so {1001,
        // BN_CLICKED} is a click on control 1001. The base class is not called, which keeps the
        // record to what arrived from outside.
        commands.push_back({LoWord(wParam), HiWord(wParam)});
        if (LoWord(wParam) == closing_)
            Close(0);
    }
    std::vector<std::pair<uint32_t, uint32_t>> commands;

private:
    uint16_t closing_;
};

}  // namespace

TEST_F(QtWindows, DialogIsBuiltFromItsTableAndControlsAreFoundById)
{
    std::string text = "hello";
    TextDialog dialog(&registry, &text);
    dialog.Create(0, 1);
    ASSERT_NE(dialog.m_hWnd, nullptr);
    // The property leads from a bare widget back to its dialog object. WhenModal finds the dialog
    // of the active modal window in the same way.
    EXPECT_EQ(GetProp(dialog.m_hWnd, "DLG_CLASS"), &dialog);
    for (int id : {1000, 1001, 1100}) {
        HWND control = GetDlgItem(dialog.m_hWnd, id);
        ASSERT_NE(control, nullptr) << id;
        // The decimal id doubles as the Qt object name, so a control can be found by either route.
        EXPECT_EQ(control->objectName(), QString::number(id));
        EXPECT_EQ(GetDlgCtrlID(control), id);
    }
    // Compared as Shift-JIS bytes: the caption has gone from the table into a Unicode widget and
    // must come back unchanged.
    EXPECT_EQ(GetWindowTextSjis(GetDlgItem(dialog.m_hWnd, 1001)), "\xB7\xAC\xDD\xBE\xD9");
    EXPECT_EQ(GetDlgItem(dialog.m_hWnd, 1234), nullptr);
    ASSERT_EQ(registry.Windows().size(), 1u);

    // Attaching writes the text without raising a change; a click reaches OnCommand.
    EXPECT_EQ(dialog.commands, 0);
    // The binding sets the line width and line count but no length, so 4096 is the limit the field
    // has without one.
    EXPECT_EQ(dialog.field.m_nMaxLength, 4096);
    static_cast<QPushButton*>(GetDlgItem(dialog.m_hWnd, 1001))->click();
    EXPECT_EQ(dialog.commands, 1);
    // Command 1001 called Close, which leaves the object alive but without a window.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(QtWindows, TypingIntoTheTextFieldWrapsAndRefusesExtraLinesAndForeignText)
{
    std::string text = "abcdefghij";
    TextDialog dialog(&registry, &text);
    dialog.Create(0, 1);
    auto* edit = static_cast<QPlainTextEdit*>(GetDlgItem(dialog.m_hWnd, 1100));
    ASSERT_NE(edit, nullptr);
    // insertPlainText writes at the cursor, so the cursor is moved behind the ten letters first;
    // otherwise the new letter would go in elsewhere and the wrap would fall at another place.
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    edit->setTextCursor(cursor);
    edit->insertPlainText("k");
    EXPECT_EQ(edit->toPlainText(), "abcdefghij\nk");
    // Ten letters, the inserted line break and the "k" make 12, so the cursor stays behind the
    // typed letter after the text has been rewrapped.
    EXPECT_EQ(edit->textCursor().position(), 12);
    edit->insertPlainText("\n");  // a third line
    EXPECT_EQ(edit->toPlainText(), "abcdefghij\nk");
    edit->insertPlainText(QString::fromUtf8("\xF0\x9F\x98\x80"));  // no Shift-JIS form
    EXPECT_EQ(edit->toPlainText(), "abcdefghij\nk");
    static_cast<QPushButton*>(GetDlgItem(dialog.m_hWnd, 1000))->click();
    // The widget holds "\n" between lines, while the bound string gets "\r\n". The wrap made
    // during typing is stored as a real line break.
    EXPECT_EQ(text, "abcdefghij\r\nk");
}

TEST_F(QtWindows, OpenFlagsHideAndDisableTheRegisteredWindowsUntilClose)
{
    std::string a, b;
    TextDialog first(&registry, &a), second(&registry, &b);
    first.Create(0, 1);
    second.Create(0, 1);
    TextDialog modal(&registry, &b);
    bool hidden = false, disabled = false;
    // Queued before DoModal, since that call does not return until the dialog closes. The callback
    // then runs inside the modal loop, when the open flags are in force.
    QTimer::singleShot(0, [&] {
        hidden = first.m_hWnd->isHidden() && second.m_hWnd->isHidden();
        disabled = !first.m_hWnd->isEnabled() && !second.m_hWnd->isEnabled();
        // A second DoModal on an open dialog must return 0 at once instead of starting another
        // loop; the first call goes on and still returns the 7 from Close.
        EXPECT_EQ(modal.DoModal(0), 0);  // already open
        modal.Close(7);
    });
    // The flags are bits added together, so one call both hides and disables the registered
    // windows. What is seen inside the loop is kept in variables, because closing puts the windows
    // back.
    EXPECT_EQ(modal.DoModal(2 + 4), 7);
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(disabled);
    EXPECT_FALSE(first.m_hWnd->isHidden());
    EXPECT_TRUE(first.m_hWnd->isEnabled());
    EXPECT_TRUE(second.m_hWnd->isEnabled());
    EXPECT_EQ(modal.m_hWnd, nullptr);
}

TEST_F(QtWindows, CommandArrivingDuringACommandIsIgnored)
{
    std::string text;
    TextDialog dialog(&registry, &text);
    dialog.Create(0, 1);
    dialog.reenter = true;
    // The command comes from the edit, so it is neither OK nor cancel and gets as far as the line
    // in TextDialog::OnCommand that sends the nested OK.
    SendMessage(dialog.m_hWnd, WM_COMMAND, MakeWParam(1100, EN_KILLFOCUS), 0);
    // The result is 0 and not the initial -1, so the nested message was sent and answered. Had it
    // been carried out, command 1000 would have closed the dialog and cleared m_hWnd.
    EXPECT_EQ(dialog.nested, 0);
    EXPECT_NE(dialog.m_hWnd, nullptr);  // the nested OK never ran
}

TEST_F(QtWindows, FrameGeometryFollowsStyleBarsAndToolbarRows)
{
    cWindow window;
    // The drawing area may range from 100 by 100 to 640 by 480. The tracking sizes are those of
    // the outer window, so both limits grow by the two side borders across, and by the caption and
    // two borders down.
    window.SetFrameParams(0, 0, 100, 100, 640, 480, WS_CAPTION | WS_THICKFRAME, 0, 0, 0, 0);
    MINMAXINFO info;
    window.GetMinMaxInfo(info);
    int frameX = 2 * GetSystemMetrics(SM_CXFRAME);
    int frameY = GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(info.ptMinTrackSize.x, 100 + frameX);
    EXPECT_EQ(info.ptMinTrackSize.y, 100 + frameY);
    EXPECT_EQ(info.ptMaxTrackSize.x, 640 + frameX);
    EXPECT_EQ(info.ptMaxTrackSize.y, 480 + frameY);

    cWindow bars;
    // The last argument, 3, asks for both scroll bars. With WS_DLGFRAME the border is measured by
    // SM_CXDLGFRAME and not by the sizing border's SM_CXFRAME.
    bars.SetFrameParams(300, 200, 0, 0, 0, 0, WS_DLGFRAME, 0, 2, 1, 3);
    int hbar = GetSystemMetrics(SM_CYHSCROLL), vbar = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(bars.m_nDrawTop, 56);
    EXPECT_EQ(bars.m_rcClient.right, 300 + vbar);
    // The bars are added around the drawing area and take nothing from it: 56 above, then the 200
    // of the drawing, the horizontal bar and 20 more. The drawing width and height therefore stay
    // at 300 and 200.
    EXPECT_EQ(bars.m_rcClient.bottom, 200 + hbar + 20 + 56);
    EXPECT_EQ(bars.m_nDrawWidth, 300);
    EXPECT_EQ(bars.m_nDrawHeight, 200);
    EXPECT_EQ(bars.m_rcWindowSize.right, 300 + vbar + 2 * GetSystemMetrics(SM_CXDLGFRAME));
}

TEST_F(QtWindows, PlaceKeepsTheWindowInsideTheWorkArea)
{
    QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    std::string text;
    TextDialog dialog(&registry, &text);
    dialog.SetFrameParams(200, 100, 0, 0, 0, 0, WS_POPUP, 0, 0, 0, 0);
    dialog.Create(0, 1);
    // The position the window got from Create is noted, because Place must leave it alone as long
    // as nothing has been requested.
    POINT before = dialog.GetPos();
    dialog.Place();  // no request, no parent: stays
    EXPECT_EQ(dialog.GetPos().x, before.x);
    // The request lies past the right edge and above the top, so both axes have to be corrected in
    // a single call.
    dialog.m_nReqX = work.right() + 50;
    dialog.m_nReqY = -30;
    dialog.Place();
    // The window is pulled back until its right edge meets that of the work area. The sum x() +
    // width() is used because QRect::right() is one less than that.
    EXPECT_EQ(dialog.m_nPosX, work.x() + work.width() - dialog.m_rcWindowSize.right);
    EXPECT_EQ(dialog.m_rcWindowSize.right, 200 + dialog.m_nFrameLeft + dialog.m_nFrameRight);
    EXPECT_EQ(dialog.m_nPosY, 0);
    EXPECT_EQ(dialog.GetPos().x, dialog.m_nPosX);
}

TEST_F(QtWindows, PressedEdgeReachesOneUpdateOnly)
{
    // Static, so that the lambda below can read it without a capture and the object outlives the
    // calls made through the button source.
    static MouseButtons buttons;
    SetMouseButtonSource([] { return buttons; });
    // The latches belong to the class and not to one object, so a press left over from earlier use
    // has to be cleared before the count starts.
    cMouseState::ResetLatches();
    cMouseState first, second;
    first.Update(7);
    buttons.left = true;
    first.Update(7);
    // The second object updates while the button is still down but sees no press, because the
    // first update has already taken the edge. The windows share one mouse, and a click must not
    // be handled by two of them.
    second.Update(7);
    EXPECT_EQ(first.leftPressed, 1);
    EXPECT_EQ(second.leftPressed, 0);
    // A held button gives no further press: the edge comes from the change since the last update,
    // not from the state.
    first.Update(7);
    EXPECT_EQ(first.leftPressed, 0);
    buttons.left = false;
    first.Update(7);
    EXPECT_EQ(first.leftReleased, 1);
    first.Update(7);
    EXPECT_EQ(first.leftReleased, 0);
    // Removes the test's button source, so that later tests don't read this variable.
    SetMouseButtonSource(nullptr);
}

TEST_F(QtWindows, ScrollKeysMoveTheDialogsOwnBarsAndRepaint)
{
    ScrollDialog dialog(&registry);
    // The final 3 gives the window both scroll bars, and the drawing area is 150 by 150.
    dialog.SetFrameParams(150, 150, 0, 0, 0, 0, WS_POPUP, 0, 0, 0, 3);
    dialog.Create(0, 1);
    ASSERT_NE(dialog.m_VScroll.m_hWnd, nullptr);
    // The key is sent, but the scrolling it causes is looked at after the posted messages have
    // been delivered. Page down moves the vertical bar by its page, from 0 to 20, and causes one
    // repaint.
    SendMessage(dialog.m_hWnd, WM_KEYDOWN, VK_NEXT, 0);
    DeliverPostedMessages();
    EXPECT_EQ(dialog.m_VScroll.GetPos(), 20);
    EXPECT_EQ(dialog.paints, 1);
    SendMessage(dialog.m_hWnd, WM_HOOKED_KEY, VK_END, 0);  // the hook's key becomes a key down
    DeliverPostedMessages();
    // End moves the horizontal bar right by its page of 10 and not to the end of its range.
    EXPECT_EQ(dialog.m_HScroll.GetPos(), 10);
    SendMessage(dialog.m_hWnd, WM_KEYDOWN, VK_LEFT, 0);
    SendMessage(dialog.m_hWnd, WM_KEYDOWN, VK_LEFT, 0);
    DeliverPostedMessages();
    // Two presses of the left arrow take one step each: 10 - 2 = 8.
    EXPECT_EQ(dialog.m_HScroll.GetPos(), 8);
    // The scroll bar sits along the drawing area and eats right clicks.
    EXPECT_EQ(dialog.m_VScroll.m_hWnd->x(), dialog.m_nDrawWidth);
    EXPECT_EQ(GetProp(dialog.m_VScroll.m_hWnd, "CTRL_SCROLL_CLASS"), &dialog.m_VScroll);
}

TEST_F(QtWindows, DragBeyondTheEdgeScrollsByDistance)
{
    ScrollDialog dialog(&registry);
    dialog.SetFrameParams(150, 150, 0, 0, 0, 0, WS_POPUP, 0, 0, 0, 3);
    dialog.Create(0, 1);
    // Starts the bar in the middle so that the steps to the left are not cut off at 0.
    dialog.m_HScroll.ScrollBy(50);
    int h = -1, v = -1;
    // The pointer is 40 left of the drawing area, while y = 10 lies within it, so scrolling is due
    // on the horizontal axis alone.
    dialog.m_Mouse.x = -40;
    dialog.m_Mouse.y = 10;
    for (int i = 0; i < 3; ++i)
        dialog.DragScroll(&h, &v);
    // At this distance each call moves one step: 50 becomes 47 after three. The vertical result
    // keeps its -1, since an axis that does not scroll is not written.
    EXPECT_EQ(h, 47);
    EXPECT_EQ(v, -1);
    // Nearer to the edge the scrolling is slower: of 16 calls just two move the bar, from 47 to
    // 45. The loop counts the calls that changed the position, so one jump of two would fail.
    dialog.m_Mouse.x = -10;
    int steps = 0;
    for (int i = 0; i < 16; ++i) {
        int before = h;
        dialog.DragScroll(&h, &v);
        steps += h != before;
    }
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(h, 45);
}

TEST_F(QtWindows, HookPostsDialogKeysButLeavesTabAndComposition)
{
    std::string text;
    TextDialog dialog(&registry, &text);
    dialog.Create(0, 1);
    // HookProc is given a key but no window, so the dialog has to be the active window for the
    // keys to find their way to it.
    QApplication::setActiveWindow(dialog.m_hWnd);
    QApplication::processEvents();
    ASSERT_EQ(GetActiveWindow(), dialog.m_hWnd);

    // Stands in front of the dialog's own message target, records what arrives and passes it on,
    // so the dialog behaves as it would without it.
    struct Seen : public cMessageTarget {
        cMessageTarget* inner = nullptr;
        std::vector<std::pair<uint32_t, WPARAM>> messages;
        LRESULT ReceiveMessage(HWND w, uint32_t m, WPARAM wp, LPARAM lp) override
        {
            messages.push_back({m, wp});
            return inner->ReceiveMessage(w, m, wp, lp);
        }
    } seen;
    seen.inner = GetMessageTarget(dialog.m_hWnd);
    SetMessageTarget(dialog.m_hWnd, &seen);

    // Tab is left alone so that it can move the focus. Return comes during a composition, where it
    // belongs to the input method, and so must not reach the dialog either.
    cHook::HookProc(0, VK_TAB, 1);
    cHook::HookProc(0, VK_DOWN, 1);
    cHook::SetComposing(true);
    cHook::HookProc(0, VK_RETURN, 1);
    cHook::SetComposing(false);
    cHook::HookProc(0, 'A', 1);
    DeliverPostedMessages();
    // The dialog's own target is put back before `seen` is destroyed. `seen` goes first at the end
    // of the test, and the dialog's closing messages would otherwise be sent to an object that no
    // longer exists.
    SetMessageTarget(dialog.m_hWnd, seen.inner);
    std::vector<std::pair<uint32_t, WPARAM>> keys;
    // Other messages may arrive in between, such as those of painting or focus, so just the two
    // kinds of key message are compared.
    for (auto& m : seen.messages)
        if (m.first == WM_HOOKED_KEY || m.first == WM_KEYDOWN)
            keys.push_back(m);
    // The arrow appears twice: it is posted as a hooked key, and the dialog turns that into a key
    // down. The letter is no dialog key and comes as a plain key down.
    EXPECT_EQ(keys, (std::vector<std::pair<uint32_t, WPARAM>>{
                        {WM_HOOKED_KEY, VK_DOWN}, {WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, 'A'}}));
    EXPECT_EQ(cHook::IsDialogKey(VK_F8), 1);
    // VK_F1 + 8 is F9, the first function key after the F8 tested above.
    EXPECT_EQ(cHook::IsDialogKey(VK_F1 + 8), 0);
}

TEST_F(QtWindows, AcceleratorsApplyToTheActiveWindowOnly)
{
    // Both windows get the same table, so which of them takes the key can depend on nothing but
    // the active window.
    RegisterAcceleratorTable(77, {{FVIRTKEY | FCONTROL, 'S', kSave}});
    std::string a, b;
    Saver first(&registry, &a), second(&registry, &b);
    first.Create(0, 1);
    second.Create(0, 1);
    first.AddAccelerator(first.m_hWnd, 77);
    second.AddAccelerator(second.m_hWnd, 77);
    QApplication::setActiveWindow(second.m_hWnd);
    QApplication::processEvents();
    MSG key;
    key.message = WM_KEYDOWN;
    key.wParam = 'S';
    key.modifiers = Qt::ControlModifier;
    // The return value 1 says that the message has been used up and must not be dispatched
    // further; 0 leaves it to the normal handling.
    EXPECT_EQ(registry.PreTranslate(key), 1);
    EXPECT_EQ(first.saves, 0);
    EXPECT_EQ(second.saves, 1);
    // The table asks for Ctrl, so the same letter without it is left to the window as ordinary
    // input.
    key.modifiers = Qt::NoModifier;
    EXPECT_EQ(registry.PreTranslate(key), 0);
    // Disabled while another window has the user, the active window takes no accelerator.
    registry.EnableAll(0);
    key.modifiers = Qt::ControlModifier;
    EXPECT_EQ(registry.PreTranslate(key), 0);
    EXPECT_EQ(second.saves, 1);
    registry.EnableAll(1);
    EXPECT_EQ(registry.PreTranslate(key), 1);
    EXPECT_EQ(second.saves, 2);
}

TEST_F(QtWindows, SheetShowsItsPagesAndIsDeletedAfterTheUserClosesIt)
{
    struct Sheet : public cPropSheet {
        // `holder` is the caller's own pointer to the sheet. It is handed to the registry by
        // reference so that it can be set to null when the registry deletes the sheet.
        Sheet(cWindowRegistry* registry, Sheet*& holder) : cPropSheet(1, nullptr, registry)
        {
            for (int i = 0; i < 3; ++i) {
                pages[i] = std::make_unique<cDialog>(kPlain, nullptr, 2, registry);
                // The sheet's list holds plain pointers, while `pages` owns the dialogs, so they
                // live as long as the sheet object does.
                m_Pages.push_back(pages[i].get());
            }
            m_pRegistryKey = this;
            registry->AddSheet(this, holder);
        }
        std::unique_ptr<cDialog> pages[3];
    };
    Sheet* sheet = nullptr;
    // The constructor receives `sheet` by reference before the new address has been assigned to
    // it. It may pass the reference on, but must not read a useful value from it.
    sheet = new Sheet(&registry, sheet);
    sheet->Create();
    ASSERT_NE(sheet->m_hSheetWnd, nullptr);
    EXPECT_EQ(sheet->GetCurPage(), 0);
    sheet->SetCurPage(2);
    EXPECT_EQ(sheet->GetCurPage(), 2);
    EXPECT_EQ(PropSheetCurrentPage(sheet->m_hSheetWnd), sheet->pages[2]->m_hWnd);
    // A page that is not in front still knows the window of its sheet.
    EXPECT_EQ(sheet->pages[1]->m_hSheetWnd, sheet->m_hSheetWnd);
    // The three pages are listed as windows of the registry; the sheet itself is kept in a
    // separate list.
    EXPECT_EQ(registry.Windows().size(), 3u);

    // Closing the window does not delete the sheet at once. The registry does that on its next
    // PreTranslate, here with an empty message, and reports 1. By then the close handling has
    // returned, so the object is not deleted underneath it.
    sheet->m_hSheetWnd->close();
    EXPECT_EQ(registry.PreTranslate(MSG{}), 1);
    EXPECT_EQ(sheet, nullptr);
    EXPECT_TRUE(registry.Sheets().empty());
    EXPECT_TRUE(registry.Windows().empty());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(QtWindows, AModelessDialogLeavesTheRegistryWithItsObject)
{
    // Initialised twice; its widget gone before it (as with a page of a deleted sheet window).
    for (bool widgetFirst : {false, true}) {
        auto dialog = std::make_unique<cDialog>(kPlain, nullptr, 1, &registry);
        dialog->Create(0, 1);
        // Create has already initialised the dialog. The second call must not enter it again, or
        // one entry would remain after the dialog is gone.
        dialog->OnInitDialog();
        EXPECT_EQ(registry.Windows().size(), 1u) << widgetFirst;
        if (widgetFirst) {
            // The widget is deleted behind the dialog's back. The dialog has to notice and clear
            // m_hWnd, so that its destructor doesn't go to a dead window.
            delete dialog->m_hWnd;
            EXPECT_EQ(dialog->m_hWnd, nullptr);
        }
        dialog.reset();
        EXPECT_TRUE(registry.Windows().empty()) << widgetFirst;
        MSG key;
        key.message = WM_KEYDOWN;
        key.wParam = VK_SPACE;
        // PreTranslate looks through the registered windows, so an entry left behind would lead it
        // to the deleted object.
        EXPECT_EQ(registry.PreTranslate(key), 0);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(QtWindows, EachKeyPressReachesTheAcceleratorsOnceThoughKeysShareAnAddress)
{
    RegisterAcceleratorTable(78, {{FVIRTKEY | FCONTROL, 'S', kSave}});
    std::string text;
    Saver dialog(&registry, &text);
    dialog.Create(0, 1);
    dialog.AddAccelerator(dialog.m_hWnd, 78);
    registry.InstallMessageHook();
    QApplication::setActiveWindow(dialog.m_hWnd);
    // The focused edit passes Ctrl+S on to the dialog: one press, one command. Every key
    // is built in the same place, as the toolkit does with the keyboard's.
    HWND edit = GetDlgItem(dialog.m_hWnd, 1100);
    // The events go to the edit, not to the dialog. An event that a child leaves unhandled is
    // passed to its parent by Qt, so the same press may be met more than once on its way.
    edit->setFocus();
    // One optional gives each event the same storage, and so the same address. A filter that knew
    // an event by its address would take a new press for one it had already seen.
    std::optional<QKeyEvent> key;
    auto send = [&](QEvent::Type type, int code) {
        key.emplace(type, code, Qt::ControlModifier);
        QApplication::sendEvent(edit, &*key);
        key.reset();
    };
    for (int i = 0; i < 3; ++i) {
        send(QEvent::KeyPress, Qt::Key_Control);
        send(QEvent::KeyPress, Qt::Key_S);
        send(QEvent::KeyRelease, Qt::Key_S);
    }
    // Three presses make three saves: fewer would mean that a new key was taken for an old one,
    // more that a press was translated again at the parent.
    EXPECT_EQ(dialog.saves, 3);
}

TEST_F(QtWindows, AModalDialogWithoutASizingBorderKeepsItsSize)
{
    // Its minimum and maximum are its size: the window manager offers no maximise.
    for (const auto& [id, fixed] : {std::pair{kPlain, true}, std::pair{kSizable, false}}) {
        cDialog dialog(id, nullptr, 0, &registry);
        QSize least, most, size;
        // The sizes have to be read inside the modal loop, as the window no longer exists once
        // DoModal has returned.
        QTimer::singleShot(0, [&] {
            least = dialog.m_hWnd->minimumSize();
            most = dialog.m_hWnd->maximumSize();
            size = dialog.m_hWnd->size();
            dialog.Close(1);
        });
        EXPECT_EQ(dialog.DoModal(0), 1) << id;
        // A window whose minimum and maximum both equal its size can't be resized. For the dialog
        // with a sizing border, at least one of them must differ.
        EXPECT_EQ(least == size && most == size, fixed) << id;
    }
}

TEST_F(QtWindows, KeysTypedIntoAnOpenMenuReachNeitherTheHookNorTheAcceleratorsBelowIt)
{
    RegisterAcceleratorTable(79, {{FVIRTKEY | FCONTROL, 'S', kSave}});
    std::string text;
    Saver dialog(&registry, &text);
    dialog.Create(0, 1);
    // The table is added without naming a window, unlike in the tests that pass m_hWnd.
    dialog.AddAccelerator(nullptr, 79);
    registry.InstallMessageHook();
    QApplication::setActiveWindow(dialog.m_hWnd);
    struct Seen : public cMessageTarget {
        cMessageTarget* inner = nullptr;
        int hooked = 0;
        LRESULT ReceiveMessage(HWND w, uint32_t m, WPARAM wp, LPARAM lp) override
        {
            hooked += m == WM_HOOKED_KEY;
            return inner->ReceiveMessage(w, m, wp, lp);
        }
    } seen;
    seen.inner = GetMessageTarget(dialog.m_hWnd);
    SetMessageTarget(dialog.m_hWnd, &seen);
    auto* menu = new QMenu(dialog.m_hWnd);
    menu->addAction("item");
    const auto press = [](QWidget* to, int code, Qt::KeyboardModifiers modifiers) {
        QKeyEvent key(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(to, &key);
    };
    // The open menu comes first and the hidden one second. The second round shows that the same
    // keys do reach the dialog, so the zeros of the first are due to the menu and not to a hook
    // that isn't working.
    for (bool open : {true, false}) {
        if (open)
            menu->popup(dialog.m_hWnd->mapToGlobal(QPoint(10, 10)));
        else
            menu->hide();
        QWidget* to = open ? static_cast<QWidget*>(menu) : dialog.m_hWnd;
        press(to, Qt::Key_Down, Qt::NoModifier);
        press(to, Qt::Key_S, Qt::ControlModifier);
        DeliverPostedMessages();
        // The counters are not reset between the rounds, so the 1 is the total of both. Ctrl+S
        // counts as a save and the arrow as a hooked key.
        EXPECT_EQ(dialog.saves, open ? 0 : 1) << open;
        EXPECT_EQ(seen.hooked, open ? 0 : 1) << open;
    }
    // The recorder is a local and goes before the dialog does, so the dialog gets its own target
    // back first.
    SetMessageTarget(dialog.m_hWnd, seen.inner);
}

TEST_F(QtWindows, AcceleratorsSeeEveryKeyThatReachesTheFilter)
{
    // Key events made one after another on the stack share an address: the second one
    // (the key itself after its modifier) must still be translated.
    RegisterAcceleratorTable(78, {{FVIRTKEY | FCONTROL, 'Z', kSave}});
    std::string text;
    Saver window(&registry, &text);
    window.Create(0, 1);
    window.AddAccelerator(nullptr, 78);
    registry.InstallMessageHook();
    QApplication::setActiveWindow(window.m_hWnd);
    QApplication::processEvents();
    const std::pair<int, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Control, Qt::ControlModifier},
                                                          {Qt::Key_Z, Qt::ControlModifier}};
    // Each event is built anew in the loop body and sent to the window itself, without a focused
    // child in between.
    for (const auto& [key, modifiers] : keys) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(window.m_hWnd, &press);
    }
    EXPECT_EQ(window.saves, 1);
}

TEST_F(QtWindows, AToolbarWithoutItsPictureShowsItsTipsAsText)
{
    cDialog window(kPlain, nullptr, 1, &registry);
    window.Create(0, 1);
    auto* toolbar = new QToolBar(window.m_hWnd);
    window.m_hToolbar = toolbar;
    ToolButton buttons[2];
    // The arguments are the index in the picture, the command id, the state, the style and the
    // tip. The tip becomes the button's text when there is no picture to show.
    buttons[0].Set(0, 40048, TBSTATE_ENABLED, TBSTYLE_CHECK, "blocks");
    buttons[1].Set(1, 40049, TBSTATE_ENABLED, TBSTYLE_CHECK, "charas");
    // The file does not exist. The buttons must still be made, and no message box may appear for
    // it.
    window.AddToolButtons(buttons, 2, "e_bmp\\NoSuchToolBar.bmp");
    EXPECT_TRUE(boxes.Boxes().empty());
    ASSERT_EQ(toolbar->actions().size(), 2);
    EXPECT_EQ(toolbar->actions()[0]->text(), "blocks");
    // As with dialog controls, the object name is the id in decimal, here that of the command.
    EXPECT_EQ(toolbar->actions()[1]->objectName(), "40049");
}

TEST_F(QtWindows, ADeletedToolWindowTakesItsDestroyMessageWhileWhole)
{
    for (bool throughBase : {false, true}) {
        std::optional<QPoint> stored;
        auto* dialog = new PlacedDialog(&registry, &stored);
        dialog->Create(0, 1);
        // Moves the window to a known place, so that the stored value can't be right by chance.
        dialog->m_hWnd->move(30, 40);
        if (throughBase) {
            cDialog* base = dialog;
            // Goes through a pointer to the base class, where the real type is no longer visible
            // to the caller. DeleteDialog also sets the pointer it is given to null.
            DeleteDialog(base);
            EXPECT_EQ(base, nullptr);
        } else {
            DialogPtr<PlacedDialog>{dialog}.reset();
        }
        // Empty if the destroy message came after the PlacedDialog part had been destroyed,
        // because the override would then not have been called. This is why dialogs are deleted
        // through these two helpers and not with a plain delete.
        ASSERT_TRUE(stored.has_value()) << throughBase;
        EXPECT_EQ(*stored, QPoint(30, 40)) << throughBase;
        EXPECT_TRUE(registry.Windows().empty()) << throughBase;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(QtWindows, TheCancelButtonIsTheTablesIdCancelElseTheOneCaptionedCancel)
{
    // The four tables cover the choice: half-width caption, the id itself, full-width caption, and
    // neither, which gives 0.
    const struct {
        uint16_t dialog;
        uint16_t cancel;
    } cases[] = {{kThreeControls, 1001}, {kCancelById, IDCANCEL}, {kCancelFullWidth, 1002}, {kNoCancel, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CancelButtonId(*FindDialogTemplate(c.dialog)), c.cancel) << c.dialog;
}

// Esc (and the close box of a dialog that leaves WM_CLOSE alone) clicks the cancel button;
// a dialog without one, or with it disabled, gets IDCANCEL.
TEST_F(QtWindows, EscapeAndTheCloseBoxClickTheDialogsCancelButton)
{
    const struct {
        uint16_t dialog;
        bool closeBox;
        bool disabled;
        std::vector<std::pair<uint32_t, uint32_t>> commands;
    } cases[] = {
        {kThreeControls, false, false, {{1001, BN_CLICKED}}},
        {kThreeControls, true, false, {{1001, BN_CLICKED}}},
        {kCancelFullWidth, false, false, {{1002, BN_CLICKED}}},
        {kCancelById, false, false, {{IDCANCEL, 0}}},
        {kNoCancel, false, false, {{IDCANCEL, 0}}},
        {kThreeControls, false, true, {{IDCANCEL, 0}}},
    };
    for (const auto& c : cases) {
        // The closing id is the cancel button that the table has, or IDCANCEL where there is none
        // to click by caption. In the case with the button disabled it stays 1001, so the IDCANCEL
        // that arrives is recorded but does not close the dialog.
        CommandLog dialog(c.dialog, c.dialog == kThreeControls ? 1001 : c.dialog == kCancelFullWidth ? 1002 : IDCANCEL);
        QTimer::singleShot(0, [&] {
            if (c.disabled)
                EnableWindow(GetDlgItem(dialog.m_hWnd, 1001), false);
            if (c.closeBox) {
                dialog.m_hWnd->close();
            } else {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(dialog.m_hWnd, &escape);
            }
            // Ends a dialog that the key or close box left open, since DoModal would otherwise not
            // return. The value 5 marks this way out, and the test expects it for the disabled
            // button alone.
            if (dialog.m_hWnd && dialog.m_hWnd->isVisible())
                dialog.Close(5);
        });
        EXPECT_EQ(dialog.DoModal(0), c.disabled ? 5 : 0) << c.dialog;
        EXPECT_EQ(dialog.commands, c.commands) << c.dialog << " " << c.closeBox << c.disabled;
    }
}

// A sheet stands over its owner on the screen: a page larger than the screen scrolls in
// its tab, whole, and is still the sheet's current page.
TEST_F(QtWindows, ASheetFitsTheScreenOverItsOwnerAndScrollsAPageTooLargeForIt)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(work.left() + 40, work.top() + 60, 300, 200);
    owner.show();
    const struct {
        uint16_t large;
        bool scrolls;
    } cases[] = {{kPlain, false}, {kTall, true}, {kWide, true}};
    for (const auto& c : cases) {
        // The pages are declared before the sheet, so the sheet is destroyed first and its list of
        // plain pointers stays valid for its whole life.
        cDialog small(kPlain, nullptr, 2, &registry), large(c.large, nullptr, 2, &registry);
        cPropSheet sheet(1, nullptr, nullptr);
        sheet.m_hParentWnd = &owner;
        sheet.m_Pages.push_back(&small);
        sheet.m_Pages.push_back(&large);
        sheet.Create();
        ASSERT_NE(sheet.m_hSheetWnd, nullptr);
        QApplication::processEvents();
        // A second fit must give a result as good as the first: inside the screen, and with no
        // page lost or wrapped twice.
        sheet.FitOnScreen();  // again, as after the buttons were added under the tabs
        QApplication::processEvents();
        const QRect outer = OuterRectOf(sheet.m_hSheetWnd);
        EXPECT_TRUE(work.contains(outer)) << c.large;
        // The centring is checked for the small sheet only. A sheet that nearly fills the screen
        // is moved to fit it and can't stay centred on its owner. The 3 pixels allow for rounding.
        if (!c.scrolls) {
            EXPECT_NEAR(outer.center().x(), OuterRectOf(&owner).center().x(), 3);
            EXPECT_NEAR(outer.center().y(), OuterRectOf(&owner).center().y(), 3);
        }
        sheet.SetCurPage(1);
        EXPECT_EQ(PropSheetCurrentPage(sheet.m_hSheetWnd), large.m_hWnd) << c.large;
        const DialogTemplate& layout = *FindDialogTemplate(c.large);
        // The page keeps at least the size of its template even where it does not fit. It is the
        // view around it that shrinks, so controls are not squeezed together.
        EXPECT_GE(large.m_hWnd->width(), layout.width) << c.large;
        EXPECT_GE(large.m_hWnd->height(), layout.height) << c.large;
        QScrollArea* scroller = nullptr;
        // Goes up from the page to the nearest scroll area. For a page that fits, the walk ends at
        // the top window with null.
        for (QWidget* up = large.m_hWnd->parentWidget(); up && !scroller; up = up->parentWidget())
            scroller = qobject_cast<QScrollArea*>(up);
        EXPECT_EQ(scroller != nullptr, c.scrolls) << c.large;
        if (scroller) {
            // The tall page must be able to scroll down and the wide one across; a maximum of 0
            // would mean that the bar has nowhere to go.
            QScrollBar* bar = c.large == kTall ? scroller->verticalScrollBar() : scroller->horizontalScrollBar();
            EXPECT_GT(bar->maximum(), 0) << c.large;
            EXPECT_EQ(scroller->widget(), large.m_hWnd) << c.large;
        }
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A sheet made without an owner (a data window opened from a palette or the stage) belongs
// to the window it was opened from: the window manager keeps it above that window when the
// editor activates it again, rather than burying the sheet that has all others disabled.
TEST_F(QtWindows, ASheetWithoutAnOwnerBelongsToTheWindowItWasOpenedFrom)
{
    QWidget opener;
    // The sheet is given neither an owner nor a registry below, so the active window is what can
    // tell it where it was opened from. The opener therefore has to be shown and active before
    // Create.
    opener.show();
    opener.activateWindow();
    QApplication::setActiveWindow(&opener);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &opener);
    cDialog page(kPlain, nullptr, 2, &registry);
    cPropSheet sheet(1, nullptr, nullptr);
    sheet.m_Pages.push_back(&page);
    sheet.Create();
    ASSERT_NE(sheet.m_hSheetWnd, nullptr);
    ASSERT_NE(sheet.m_hSheetWnd->windowHandle(), nullptr);
    // The tie is made between the native windows, which affects stacking but not ownership. A Qt
    // parent would also have deleted the sheet's window together with the opener.
    EXPECT_EQ(sheet.m_hSheetWnd->windowHandle()->transientParent(), opener.windowHandle());
    EXPECT_EQ(sheet.m_hSheetWnd->parentWidget(), nullptr);  // the opener does not delete it
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A dialog taller or wider than the screen lies inside the work area; its controls scroll,
// but for its row of buttons at the bottom, which stays in sight, narrowed with the window,
// and still reaches the dialog.
TEST_F(QtWindows, ADialogLargerThanTheScreenScrollsAndKeepsItsButtonsInSight)
{
    class Large : public cDialog {
    public:
        Large(uint16_t id, cWindowRegistry* registry) : cDialog(id, nullptr, 0, registry) {}
        // Records the id without calling the base class, so the dialog stays open after OK has
        // been clicked and can still be examined.
        void OnCommand(WPARAM wParam, LPARAM) override { commands.push_back(LoWord(wParam)); }
        std::vector<uint16_t> commands;
    };
    for (uint16_t id : {kTallWithButtons, kWideWithButtons, kLargeWithButtons}) {
        Large dialog(id, &registry);
        dialog.Create(0, 1);
        ASSERT_NE(dialog.m_hWnd, nullptr);
        QApplication::processEvents();
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(work.contains(OuterRectOf(dialog.m_hWnd))) << id;
        // A control counts as in sight when its whole rectangle, mapped into the dialog, lies
        // inside the dialog. The mapping goes through the containers in between, so a scrolled
        // position is taken into account.
        const auto inSight = [&](int control) {
            HWND widget = GetDlgItem(dialog.m_hWnd, control);
            return widget &&
                   dialog.m_hWnd->rect().contains(QRect(widget->mapTo(dialog.m_hWnd, QPoint()), widget->size()));
        };
        EXPECT_TRUE(inSight(1100)) << id;
        EXPECT_FALSE(inSight(1101)) << id << ": beyond the part in sight until scrolled to";
        for (int button : {1000, 1001})
            EXPECT_TRUE(inSight(button)) << id << " " << button;
        const QRect ok = GetDlgItem(dialog.m_hWnd, 1000)->geometry(), cancel = GetDlgItem(dialog.m_hWnd, 1001)->geometry();
        EXPECT_EQ(ok.size(), QSize(80, 24)) << id;
        const DialogTemplate& layout = *FindDialogTemplate(id);
        // OK and cancel share a parent, so their difference can be compared with the template's:
        // 90 for the tall dialog and 88 for the two wide ones. The row may be moved as a whole,
        // but not pressed together.
        EXPECT_EQ(cancel.left() - ok.left(), layout.controls[3].x - layout.controls[2].x) << id << ": the row keeps its spacing";
        auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(dialog.m_hWnd, 1000));
        ASSERT_NE(button, nullptr);
        button->click();
        // The buttons no longer stand where the template put them, so this checks that a click
        // still arrives as the dialog's own command, and arrives once.
        EXPECT_EQ(dialog.commands, (std::vector<uint16_t>{1000})) << id;
        // Takes the window away before the next size is tried.
        dialog.Destroy();
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A modal box or a modal dialog of fixed size is a utility window with a close button only:
// no window manager minimises it out of reach, with the editor it blocks. A dialog that is
// sized keeps the toolkit's dialog type.
TEST_F(QtWindows, ModalBoxesAndFixedDialogsOfferNeitherMinimiseNorMaximise)
{
    const auto closeOnly = [](Qt::WindowFlags flags) {
        // The type is compared through the mask, because Qt's window types share bits: testing for
        // the Tool flag alone could also accept another type that contains the same bits.
        return (flags & Qt::WindowType_Mask) == Qt::Tool && flags.testFlag(Qt::WindowCloseButtonHint) &&
               flags.testFlag(Qt::WindowTitleHint) && !flags.testFlag(Qt::WindowMinimizeButtonHint) &&
               !flags.testFlag(Qt::WindowMaximizeButtonHint);
    };
    for (const auto& [id, fixed] : {std::pair{kPlain, true}, std::pair{kSizable, false}}) {
        cDialog dialog(id, nullptr, 0, &registry);
        Qt::WindowFlags flags;
        QTimer::singleShot(0, [&] {
            flags = dialog.m_hWnd->windowFlags();
            dialog.Close(1);
        });
        EXPECT_EQ(dialog.DoModal(0), 1) << id;
        EXPECT_EQ(closeOnly(flags), fixed) << id << " " << std::hex << flags.toInt();
    }
    // The same fixed template as in the first round above, opened without a modal loop, so the
    // difference in flags comes from the way it is opened.
    cDialog modeless(kPlain, nullptr, 0, &registry);
    modeless.Create(0, 1);
    ASSERT_NE(modeless.m_hWnd, nullptr);
    EXPECT_FALSE(closeOnly(modeless.m_hWnd->windowFlags())) << "a modeless dialog is left alone";
    modeless.Destroy();

    // A window manager that minimises such a box all the same gets it back at once.
    GetDialogTestHooks().messageBox = nullptr;
    Qt::WindowFlags box;
    bool minimised = false, back = false;
    QTimer::singleShot(0, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!shown)
            return;
        box = shown->windowFlags();
        shown->setWindowState(Qt::WindowMinimized);
        // Noted at once, to prove that the box really was minimised; otherwise `back` would be
        // true even if nothing had happened.
        minimised = shown->isMinimized();
        // Restoring needs the event loop, so the result is looked at 50 ms later. Passing `shown`
        // as the context drops the callback if the box is gone by then. The click on OK ends Show
        // and gives IDOK.
        QTimer::singleShot(50, shown, [&, shown] {
            back = !shown->isMinimized() && shown->isVisible();
            shown->button(QMessageBox::Ok)->click();
        });
    });
    EXPECT_EQ(QtMessageBoxes().Show(nullptr, "text", "caption", MB_OK), IDOK);
    EXPECT_TRUE(closeOnly(box)) << std::hex << box.toInt();
    EXPECT_TRUE(minimised);
    EXPECT_TRUE(back);
}

// The editor's style keeps each standard icon it read, for each direction of layout: what
// it gives is what the style it stands for gives, asked in either order.
TEST(IconCachingStyle, GivesTheStylesOwnIconForEachDirection)
{
    TestApp();
    // Made from the name of the current style before UseIconCachingStyle replaces it, so that
    // there is an untouched style of the same kind to compare with.
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    ASSERT_NE(plain, nullptr);
    UseIconCachingStyle();
    QWidget leftToRight, rightToLeft;
    rightToLeft.setLayoutDirection(Qt::RightToLeft);
    for (const QStyle::StandardPixmap icon :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ArrowBack, QStyle::SP_FileIcon})
        for (int round = 0; round < 2; ++round)
            for (QWidget* widget : {&rightToLeft, &leftToRight}) {
                QStyleOption option;
                // Copies the widget's state into the option, including the direction of layout on
                // which the choice of icon depends.
                option.initFrom(widget);
                const QImage got = QApplication::style()->standardIcon(icon, &option, widget).pixmap(16).toImage();
                const QImage want = plain->standardIcon(icon, &option, widget).pixmap(16).toImage();
                // Two null images compare equal, so without this check an icon that neither style
                // can supply would pass.
                EXPECT_FALSE(want.isNull()) << icon;
                EXPECT_EQ(got, want) << icon << " " << widget->layoutDirection() << " round " << round;
            }
}

// The editor's style stands for a style of the kind in use, which the user may have named.
TEST(IconCachingStyle, StandsForTheKindOfStyleInUse)
{
    TestApp();
    for (const QString kind : {"windows", "fusion"}) {
        // setStyle returns null for a name it doesn't know, so the test stops here if the platform
        // lacks that style.
        ASSERT_NE(QApplication::setStyle(kind), nullptr) << kind.toStdString();
        UseIconCachingStyle();
        const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
        ASSERT_NE(proxy, nullptr);
        // The proxy has to wrap a style of the kind that was set just before. In the second round
        // the application still has the caching style from the first, and the newly named kind
        // must win over it.
        EXPECT_EQ(proxy->baseStyle()->name().toStdString(), kind.toStdString());
    }
}
