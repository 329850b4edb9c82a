/*
 * Drives the palette windows and their dialogs through window messages and direct handler calls,
 * and reads the outcome from the project data, the edit state and the Qt widgets. TestHost plays
 * the editor around the windows: it finds them for each other, answers the count question and
 * records what is sent to the main window. A modal dialog blocks the call that opens it, so a zero
 * timer is set beforehand and its callback works on the dialog from inside the dialog's event
 * loop. TestApp has to run before a widget is made, because Qt needs its application object first.
 */
#include "PaletteFixture.h"
#include "framework/MessageBox.h"
#include "palette/CharaGroupWindow.h"
#include "palette/DataMoveDialog.h"
#include "palette/PaletteWindow.h"
#include "qt/QtTestApp.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

namespace {

class TestHost : public IPaletteHost {
public:
    DialogPtr<cDlgPlt> windows[2];
    int32_t askedCount = -1;
    int32_t answerCount = 0;
    bool answer = true;
    std::vector<uint32_t> sentToMain;

    // Windows exist for kind 0 alone; for another kind the caller gets null.
    cDlgPlt* PaletteWindow(int32_t palette, int32_t kind) override
    {
        return kind == 0 ? windows[palette].get() : nullptr;
    }
    bool AskCount(cDlgPlt&, int32_t& value) override
    {
        // The value brings the current count in and takes the new one out. It is written even when
        // the answer is a cancel, so the caller has to go by the return value.
        askedCount = value;
        value = answerCount;
        return answer;
    }
    // The low word of wParam is the command id in a WM_COMMAND; the message itself and lParam are
    // not recorded.
    void SendToMain(uint32_t message, WPARAM wParam, LPARAM) override { sentToMain.push_back(LoWord(wParam)); }
};

class PaletteWindowTest : public ::testing::Test, public PaletteFixture {
protected:
    void SetUp() override
    {
        TestApp();
        for (int32_t palette = 0; palette < 2; ++palette) {
            // The window is stored in the host before Create runs, so a lookup through
            // PaletteWindow during creation can already find it. The first window is created while
            // the pointer to the other is still null.
            host.windows[palette].reset(new cDlgPlt(&registry, project, config, host, palette, 0));
            host.windows[palette]->Create(0, 1);
        }
    }
    void TearDown() override
    {
        // Destroys the windows while the host, registry and config they were given are still
        // whole, not in the middle of the host's own destruction.
        for (auto& window : host.windows)
            window.reset();
    }
    cDlgPlt& Stage() { return *host.windows[kStagePalette]; }
    cDlgPlt& Common() { return *host.windows[kCommonPalette]; }
    void Command(cDlgPlt& window, uint16_t id) { SendMessage(window.m_hWnd, WM_COMMAND, MakeWParam(id, 0), 0); }

    cEditConfig config;
    cWindowRegistry registry;
    TestHost host;
    ScriptedMessageBoxes boxes;
};

TEST_F(PaletteWindowTest, TitlesFollowPaletteAndKindAndCloseIsIgnored)
{
    EXPECT_EQ(GetWindowTextSjis(Stage().m_hWnd), PaletteTitle(kStagePalette, 0));
    EXPECT_EQ(std::string(PaletteTitle(kCommonPalette, 2)),
              "[\x83R\x83\x82\x83\x93]\x83\x41\x83\x43\x83\x65\x83\x80\x83p\x83\x8C\x83\x62\x83g");
    SendMessage(Stage().m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_NE(Stage().m_hWnd, nullptr);
}

TEST_F(PaletteWindowTest, PopupCommandsEditTheListAndTheStatusShowsTheSelection)
{
    Stage().Model().SelectAt(3);
    Command(Stage(), ID_PLT_CUT);
    Stage().Model().SelectAt(1);
    Command(Stage(), ID_PLT_PASTE);  // a cut is never pasted
    EXPECT_EQ(stage.m_PaletteBlocks[1].m_strName, "s1");
    // The insert goes to selection 1 and completes the cut, so s3 moves from 3 to 1. The selection
    // keeps its number, which turns the pen and the status text from s1 to s3.
    Command(Stage(), ID_PLT_INSERT_COPIED);
    EXPECT_EQ(Names(stage.m_PaletteBlocks),
              (std::vector<std::string>{"", "s3", "s1", "s2", "s4", "s5", "s6", "s7", "s8", "s9"}));
    EXPECT_EQ(state.bStageModified, 1);
    EXPECT_EQ(state.m_PenBlocks[0].m_strName, "s3") << "the refresh gives the pen the entry at the selection";
    EXPECT_EQ(Stage().StatusText(), "1 : s3");
    // The selection is in the stage palette, so the common window has no entry to show.
    EXPECT_EQ(Common().StatusText(), "");

    Command(Stage(), ID_PLT_APPEND_NEW);
    EXPECT_EQ(stage.m_PaletteBlocks.back().m_strName, "new");
    // The append left the selection at 1, so this deletes s3 and the selection falls back to 0.
    Command(Stage(), ID_PLT_DELETE);
    EXPECT_EQ(stage.m_PaletteBlocks[1].m_strName, "s1");
    EXPECT_EQ(state.m_nSelIndex, 0);
    Command(Stage(), ID_PLT_DELETE);  // entry 0 is never deleted from the menu
    EXPECT_EQ(stage.m_PaletteBlocks[0].m_strName, "");
    // Cut and insert kept the size, the append added one and the first delete took one, which
    // makes 10 again.
    EXPECT_EQ(stage.m_PaletteBlocks.size(), 10u);
}

TEST_F(PaletteWindowTest, CountCommandResizesAndCancelChangesNothing)
{
    host.answerCount = 4;
    Command(Common(), ID_PLT_COUNT);
    // The question starts from 9 for ten elements, as entry 0 is not counted; the answer 4 then
    // leaves 5.
    EXPECT_EQ(host.askedCount, 9);
    EXPECT_EQ(common.m_Blocks.size(), 5u);
    EXPECT_EQ(state.bCommonPaletteModified, 1);
    // Cleared because the size alone could not tell a cancel from a resize: the host still hands
    // back 4, which is the count already. The flag staying 0 shows that nothing was done.
    state.bCommonPaletteModified = 0;
    host.answer = false;
    Command(Common(), ID_PLT_COUNT);
    EXPECT_EQ(common.m_Blocks.size(), 5u);
    EXPECT_EQ(state.bCommonPaletteModified, 0);
}

// More rows than the window shows: its scroll bar reaches the rest.
TEST_F(PaletteWindowTest, TheScrollBarReachesRowsBelowTheWindow)
{
    const int32_t shownRows = Common().m_nDrawHeight / 32;
    // Fills exactly three rows more than fit. With 10 rows shown it would be 13 * 8 - 1 = 103,
    // which with entry 0 makes 104 cells, or 13 full rows, so the bar ends at 3.
    host.answerCount = (shownRows + 3) * 8 - 1;
    Command(Common(), ID_PLT_COUNT);
    auto* bar = qobject_cast<QScrollBar*>(GetDlgItem(Common().m_hWnd, 1009));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 3);
    // triggerAction behaves like a user's action on the bar and emits actionTriggered, which
    // setValue does not.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(Common().m_nTopRow, 3);
}

TEST_F(PaletteWindowTest, ToolButtonsFollowInTheOtherPaletteAndKeysGoToTheMainWindow)
{
    Command(Common(), ID_PEN_FILL);
    EXPECT_EQ(state.m_nPenTool, 3);
    // The command went to the common window, so a checked button here shows that the stage
    // window's toolbar followed. Toolbar actions are found by their object name, which is the
    // command id.
    QAction* fill = Stage().m_hToolbar->findChild<QAction*>(QString::number(ID_PEN_FILL));
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->isChecked());
    Command(Stage(), ID_CLICK_MENU);
    EXPECT_EQ(state.m_nPaletteClickMode, 1);
    // 40005 is passed on to the host as it is, while the F5 key arrives there as command 40006.
    Command(Stage(), 40005);
    SendMessage(Stage().m_hWnd, WM_KEYDOWN, VK_F5, 0);
    EXPECT_EQ(host.sentToMain, (std::vector<uint32_t>{40005, 40006}));
}

TEST_F(PaletteWindowTest, RightClickInEditModeOpensNothingOnEntryZero)
{
    state.m_nPaletteClickMode = 0;
    // The click position is set in m_Mouse by hand, since the handler is called directly and with
    // zero arguments. (5, 5) is cell 0.
    Stage().m_Mouse.x = 5;
    Stage().m_Mouse.y = 5;
    Stage().OnRButtonDown(0, 0);
    EXPECT_EQ(state.bStageModified, 0);
    // Pixel row 160 is palette row 5, which starts at cell 40, while the last entry is 9.
    Stage().m_Mouse.y = 32 * 5;  // below the last entry
    Stage().OnRButtonDown(0, 0);
    EXPECT_EQ(state.bStageModified, 1);
}

TEST_F(PaletteWindowTest, DataMoveDialogMovesTheRangeOnOk)
{
    // Queued before the command below, which does not return until the dialog has closed.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // The dialog's own object hangs on its widget as the property DLG_CLASS, which leads from
        // the active modal widget back to the fields.
        auto* object = static_cast<cDlgDataMove*>(GetProp(dialog, "DLG_CLASS"));
        ASSERT_NE(object, nullptr);
        object->m_cgFirst.m_Ctrl.SetValue(5);
        object->m_cgLast.m_Ctrl.SetValue(7);
        object->m_cgDestination.m_Ctrl.SetValue(2);
        // Presses OK, control 1000. That ends the dialog, so Command returns with the range 5..7
        // already moved in front of entry 2.
        SendMessage(dialog, WM_COMMAND, MakeWParam(1000, BN_CLICKED), 0);
    });
    Command(Stage(), ID_PLT_MOVE);
    EXPECT_EQ(Names(stage.m_PaletteBlocks),
              (std::vector<std::string>{"", "s1", "s5", "s6", "s7", "s2", "s3", "s4", "s8", "s9"}));
    EXPECT_EQ(state.bStageModified, 1);
}

TEST_F(PaletteWindowTest, PickerStoresTheCellUnderTheClickAndSpecialBitmapsOpenNothing)
{
    int16_t cell = -1;
    // Kind 4 has no sheet, so this returns 0 at once. No timer is set for it, so nothing would
    // close a dialog that opened here.
    EXPECT_EQ(SelectGraphicCellByKind(&cell, 4, nullptr, nullptr), 0);
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* object = static_cast<cDlgGraphicCell*>(GetProp(dialog, "DLG_CLASS"));
        // Pixel (68, 100) is column 2, row 3, and 2 * 15 + 3 = 33.
        object->m_Mouse.x = 2 * 32 + 4;
        object->m_Mouse.y = 3 * 32 + 4;
        object->OnLButtonDown(0, 0);
    });
    EXPECT_EQ(SelectGraphicCell(&cell, 0, nullptr, nullptr), IDOK);
    EXPECT_EQ(cell, 33);
}

// The picker has no buttons: Escape and the close box leave it without a pick.
TEST_F(PaletteWindowTest, EscapeAndTheCloseBoxLeaveThePickerWithoutAPick)
{
    for (bool closeBox : {false, true}) {
        int16_t cell = 7;
        bool stayedOpen = false;
        // stayedOpen can be captured by reference because the callback runs inside the
        // SelectGraphicCell call below, while the variable is still in scope.
        QTimer::singleShot(0, [closeBox, &stayedOpen] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* object = static_cast<cDlgGraphicCell*>(GetProp(dialog, "DLG_CLASS"));
            if (closeBox) {
                dialog->close();
            } else {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(dialog, &escape);
            }
            stayedOpen = object->m_hWnd && object->m_hWnd->isVisible();
            // A picker that ignored the key or the close box is closed here, so the modal loop
            // ends and the test fails on stayedOpen instead of hanging.
            if (stayedOpen)
                object->Close(0);
        });
        EXPECT_EQ(SelectGraphicCell(&cell, 0, nullptr, nullptr), 0) << closeBox;
        EXPECT_FALSE(stayedOpen) << closeBox;
        // The start value 7 has to survive: the cell is written on a pick and left alone
        // otherwise.
        EXPECT_EQ(cell, 7) << closeBox;
    }
}

}  // namespace

namespace {

TEST(CharaGroupWindow, ChecksTheStagesGroupsAndClicksChangeNothing)
{
    TestApp();
    cStage stage{StageForm::Editor};
    stage.Reset();
    cEditConfig config;
    cWindowRegistry registry;
    cDlgCharaGroup window(&registry, stage, config, nullptr, 0, 100);
    window.Create(0, 1);
    for (int32_t group = 0; group < kCharaGroupCount; ++group)
        ASSERT_FALSE(window.IsChecked(group));
    // The flag and the number are both set, since a group number without m_bHasGroup does not
    // count. Refresh then brings the boxes in line with the stage.
    stage.CharaCells().Edit(0).m_bHasGroup = 1;
    stage.CharaCells().Edit(0).m_wGroup = 5;
    stage.CharaCells().Edit(1).m_bHasGroup = 1;
    stage.CharaCells().Edit(1).m_wGroup = 59;
    window.Refresh();
    EXPECT_TRUE(window.IsChecked(5));
    EXPECT_TRUE(window.IsChecked(59));
    // A click would toggle an ordinary check box. The boxes show what the stage uses, and no
    // character has group 7, so this one must stay unchecked.
    qobject_cast<QAbstractButton*>(GetDlgItem(window.m_hWnd, CharaGroupBoxId(7)))->click();
    EXPECT_FALSE(window.IsChecked(7));
    SendMessage(window.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_NE(window.m_hWnd, nullptr);
}

}  // namespace

// The picture goes to a label over the window: a label given a new picture on every paint
// made the window paint again for ever.
TEST_F(PaletteWindowTest, AShownPaletteStopsPaintingOnceItsPictureIsUpAndRepaintsOnAChange)
{
    Stage().m_hWnd->show();
    auto* label = qobject_cast<QLabel*>(GetDlgItem(Stage().m_hWnd, 1006));
    ASSERT_NE(label, nullptr);
    // Runs the event loop for a limited time, 20 rounds of at most about 5 ms, so a window that
    // keeps repainting cannot hold the test here.
    auto settle = [] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    settle();
    // The key changes when the label gets another pixmap, so the same key after a second settle
    // means that no new picture was set.
    const qint64 shown = label->pixmap().cacheKey();
    settle();
    EXPECT_EQ(label->pixmap().cacheKey(), shown);
    // A new selection changes the picture, so the next paint has to hand the label a new pixmap.
    // OnPaint is called directly, without waiting for a paint event.
    Stage().Model().SelectAt(2);
    Stage().OnPaint();
    EXPECT_NE(label->pixmap().cacheKey(), shown);
}
