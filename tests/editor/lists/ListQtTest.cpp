// The editable list on a dialog offscreen: clicks, the right button with the popup
// menu, keys of a modal owner and the element editor.
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "lists/CtrlList.h"
#include "lists/ListResources.h"
#include "MenuRegistry.h"
#include "qt/QtTestApp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr uint16_t kListDialog = 60101;
constexpr uint16_t kEditorDialog = 60102;
constexpr uint16_t kListId = 3000;
constexpr uint16_t kFileListId = 1328;  // the file list of the bitmap conversion tool
constexpr uint16_t kEditId = 3001;

// The templates must exist before a dialog is built from their ids. The list box is tall enough
// for six rows to leave free space below them, and the file list is narrower than the 64 dashes of
// its end row; two tests rely on this.
void RegisterTemplates()
{
    DialogTemplate dialog;
    dialog.id = kListDialog;
    dialog.caption = "list";
    dialog.width = 300;
    dialog.height = 300;
    dialog.controls.push_back(ControlTemplate{kListId, CtrlType::ListBox, 10, 10, 200, 240, "", WS_VISIBLE});
    dialog.controls.push_back(ControlTemplate{kFileListId, CtrlType::ListBox, 220, 10, 70, 120, "", WS_VISIBLE});
    dialog.controls.push_back(ControlTemplate{kEditId, CtrlType::Edit, 220, 140, 70, 20, "", WS_VISIBLE});
    RegisterDialogTemplate(dialog);
    DialogTemplate editor;
    editor.id = kEditorDialog;
    editor.caption = "editor";
    editor.width = 100;
    editor.height = 60;
    // The editor has no controls, since the scripts write to the element in place of a user.
    RegisterDialogTemplate(editor);
}

// The owner of both lists and of their data. What a list sends comes back through OnOwnCommand,
// which records the id and gives it to the list under test.
class ListDialog : public cBoundDialog {
public:
    // The comma expression registers the templates before the base constructor receives the id;
    // nothing in this class's own body could run early enough.
    explicit ListDialog(cWindowRegistry* registry)
        : cBoundDialog((RegisterTemplates(), kListDialog), nullptr, 1, registry)
    {
        for (int32_t v : {10, 20, 30, 40, 50})
            m_Work.push_back(v);
        // No bound vector, so the list edits m_Work directly. Five elements and the end row make
        // six rows, with the end row at 5.
        m_cgList.m_Bind.Set(kListId, nullptr, &m_Work, &m_nEdit, 1,
                            [](std::string& t, int32_t, const int32_t* e) { t = std::to_string(*e); }, 0, 0, 99, 0, 1,
                            0);
        // The result of FindListInstance is dereferenced at once, so the entry for this dialog and
        // control must exist. The file list has no edit element.
        SetListBinding<std::string>(m_cgFiles.m_Bind, *FindListInstance(188, kFileListId), nullptr, &m_Files,
                                    nullptr, PathRowText);
    }
    void OnInitDialog() override
    {
        cBoundDialog::OnInitDialog();
        RegisterListResources();
        AttachCtrl(this, m_cgList);
        AttachCtrl(this, m_cgFiles);
        // Kind 1 gives insert and delete rather than append and clear, so the tests below expect
        // 40033 and 40032 for the keys and 40043 for the menu.
        m_cgList.m_Ctrl.SetupCommands(108, 115, 1, 1);
        // A modal owner hands its keys to every list: only the list under test answers them.
        m_cgFiles.m_Ctrl.SetAccelIds({});
        m_bInitialized = 1;
    }
    void OnOwnCommand(WPARAM wParam, LPARAM) override
    {
        // Notifications of the list box arrive here too, with the control id in the low word. They
        // are dropped so that commands holds command ids alone.
        if (LoWord(wParam) == kListId)
            return;
        commands.push_back(static_cast<uint16_t>(LoWord(wParam)));
        // The list's accelerator and menu ids do not overlap, so one message runs at most one
        // command.
        if (!m_cgList.m_Ctrl.OnAccelCommand(wParam))
            m_cgList.m_Ctrl.OnMenuCommand(wParam);
    }
    cCtrlList<int32_t>& List() { return m_cgList.m_Ctrl; }

    // Each data member stands before the list bound to it and is destroyed after it, because the
    // bindings keep pointers to them.
    CheckedVector<int32_t> m_Work;
    int32_t m_nEdit = -1;
    cCtrlEntry<cCtrlList<int32_t>, ListBind<int32_t>> m_cgList;
    CheckedVector<std::string> m_Files;
    cCtrlEntry<cCtrlList<std::string>, ListBind<std::string>> m_cgFiles;
    std::vector<uint16_t> commands;
};

// An element editor (of any dialog id) that runs `script` once it is shown, then closes
// with `result`.
class ScriptedEditor : public cDialog {
public:
    // Builds on kEditorDialog whatever dialog id the list asked for, so a test can open the editor
    // of any list without that dialog's template.
    ScriptedEditor(const cListEditorArgs& args, std::function<void()> script, int32_t result)
        : cDialog(kEditorDialog, args.m_pParent, args.m_nKind, args.m_pRegistry), script_(std::move(script)),
          result_(result)
    {
    }
    void OnInitDialog() override
    {
        cDialog::OnInitDialog();
        // A zero timer fires from the event loop, after OnInitDialog has returned. The script
        // therefore runs while the list is waiting for the editor, and Close then ends that wait
        // with result_.
        QTimer::singleShot(0, [this] {
            script_();
            Close(result_);
        });
    }

private:
    std::function<void()> script_;
    int32_t result_;
};

class ListOnDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        ListBeepHook() = [this] { ++beeps; };
        dialog = std::make_unique<ListDialog>(&registry);
        dialog->Create(0, 1);
        ASSERT_NE(dialog->m_hWnd, nullptr);
        dialog->m_hWnd->activateWindow();
        // Clicks set the focus and commands run only in the focused list, so the window has to be
        // active before a test starts.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->m_hWnd));
        widget = qobject_cast<QListWidget*>(GetDlgItem(dialog->m_hWnd, kListId));
        ASSERT_NE(widget, nullptr);
    }
    void TearDown() override
    {
        // The dialog goes first, while the registry and the beep hook it may still use exist. The
        // hook captures the fixture, so it must not outlive the test.
        dialog.reset();
        ListBeepHook() = nullptr;
    }
    // Sends the click to the viewport, since visualItemRect gives viewport coordinates. The row
    // must be scrolled into view.
    void Click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, modifiers,
                          widget->visualItemRect(widget->item(row)).center());
    }
    // SelectAt takes screen coordinates on a real dialog, hence the mapping.
    QPoint Global(int row) { return widget->viewport()->mapToGlobal(widget->visualItemRect(widget->item(row)).center()); }
    std::vector<int32_t> Values() { return {dialog->m_Work.begin(), dialog->m_Work.end()}; }

    int beeps = 0;
    cWindowRegistry registry;
    // Declared after the registry it was given, so it is destroyed before it even without
    // TearDown.
    std::unique_ptr<ListDialog> dialog;
    QListWidget* widget = nullptr;
};

TEST_F(ListOnDialog, CtrlAndShiftClicksSelectRows)
{
    Click(1);
    EXPECT_EQ(dialog->m_nEdit, 20);
    Click(3, Qt::ControlModifier);
    EXPECT_EQ(dialog->List().m_nCurRow, 3);
    EXPECT_EQ(dialog->m_nEdit, 40);
    EXPECT_EQ(CountSelected(dialog->List().m_SelFlags), 2);
    // Shift extends from the last clicked row, 3, up to row 0. That range takes in rows 0 to 3,
    // four in all, and row 0 becomes current.
    Click(0, Qt::ShiftModifier);
    EXPECT_EQ(CountSelected(dialog->List().m_SelFlags), 4);
    EXPECT_EQ(dialog->m_nEdit, 10);
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(widget->item(row)->isSelected()) << row;
    EXPECT_EQ(widget->item(0)->text().toStdString(), "10");
}

TEST_F(ListOnDialog, RightClickRowThenMenuDeletes)
{
    Click(0);
    QPoint point = Global(2);
    // Row 2 was not selected, so it replaces the selection of row 0, as a right click outside the
    // selection does.
    ASSERT_EQ(dialog->List().SelectAt(point.x(), point.y()), 1);
    EXPECT_EQ(CountSelected(dialog->List().m_SelFlags), 1);
    EXPECT_EQ(dialog->List().m_SelFlags[2], 1);
    EXPECT_EQ(dialog->List().m_nCurRow, 2);
    EXPECT_EQ(dialog->m_nEdit, 30);
    // Three pixels above the lower edge of the list box, well below its sixth and last row.
    QPoint below = widget->mapToGlobal(QPoint(5, widget->height() - 3));
    EXPECT_EQ(dialog->List().SelectAt(below.x(), below.y()), 0) << "no row there";
    QMenu* menu = dialog->List().PopupMenu();
    ASSERT_NE(menu, nullptr);
    QAction* erase = FindMenuAction(menu, 40043);
    ASSERT_NE(erase, nullptr);
    EXPECT_EQ(erase->text(), SjisToQString("\x8D\xED\x8F\x9C"));
    EXPECT_EQ(FindMenuAction(menu, 40041), nullptr) << "menu 115 has no clear item";
    EXPECT_EQ(GetFocus(), widget);
    // The trigger runs through OnOwnCommand to OnMenuCommand at once. Deleting 30 moves 40 into
    // the current row 2, and four elements with the end row leave five rows.
    erase->trigger();
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 20, 40, 50}));
    EXPECT_EQ(dialog->m_nEdit, 40);
    EXPECT_EQ(widget->count(), 5);
}

TEST_F(ListOnDialog, KeysReachAModalOwner)
{
    Click(1);
    // As a modal owner the dialog passes key messages on to its lists; lParam tells them whether
    // Ctrl is held. The flag is put back to 1 afterwards, as the dialog was created.
    dialog->m_bModeless = 0;
    SendMessage(dialog->m_hWnd, WM_KEYDOWN, 'I', cHook::kCtrlHeld);
    EXPECT_EQ(dialog->commands, std::vector<uint16_t>{40033});
    // The blank element goes in before the current row 1 and is then the only one selected, so the
    // Delete key that follows removes it and not 20.
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 0, 20, 30, 40, 50}));
    SendMessage(dialog->m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
    dialog->m_bModeless = 1;
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 20, 30, 40, 50})) << "only the new row was selected";
}

TEST_F(ListOnDialog, InsertAndEditKeepsOrTakesBack)
{
    cDialog* editor = nullptr;
    // Hides the fixture's registry of the same name: the editor gets an empty one, without the
    // list dialog in it.
    cWindowRegistry registry;
    for (int32_t result : {0, 1}) {
        SCOPED_TRACE(result);
        Click(2);
        dialog->List().SetEditorFactory([this, result](const cListEditorArgs& args) {
            EXPECT_EQ(args.m_pAnchor, &dialog->List());
            // The index is looked up when the script runs, since the insert has by then made the
            // new element the current one.
            return new ScriptedEditor(
                args, [this] { dialog->m_Work.CheckedAt(dialog->List().GetCurIndex()) = 77; }, result);
        });
        // With result 0 the inserted element is taken back although the script has already written
        // 77 to it; with 1 it stays. In both cases the editor pointer is null again and the vector
        // is released.
        int32_t kept = dialog->List().InsertAndEdit(0, &editor, kEditorDialog, &registry, 2, 1);
        EXPECT_EQ(kept, result);
        EXPECT_EQ(editor, nullptr);
        EXPECT_EQ(dialog->List().m_bEditorOpen, 0);
    }
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 20, 77, 30, 40, 50}));
    // 30 was in row 2 before the insert and is now in row 3: after the editor closes, the row that
    // was current before is current again.
    EXPECT_EQ(dialog->List().m_nCurRow, 3);
    EXPECT_EQ(dialog->m_nEdit, 30);

    Click(6);  // the end row: nothing to edit
    EXPECT_EQ(dialog->List().EditCurrent(&editor, kEditorDialog, &registry, 0, 1), 0);
}

TEST_F(ListOnDialog, WindowModesHideOrDisableTheOtherWindowsWhileTheEditorRuns)
{
    cWindowRegistry others;
    // Registered in others, the registry handed to EditCurrent below, so this is the window the
    // modes act on. Its template has been registered by the fixture's dialog.
    cDialog other(kEditorDialog, nullptr, 1, &others);
    other.Create(0, 1);
    ASSERT_NE(other.m_hWnd, nullptr);
    struct ModeCase {
        int32_t mode, result;
        bool visible, enabled;  // the other window while the editor runs
    };
    // Mode 0 leaves the other windows alone, 1 hides them and 2 disables them. Both results are
    // tried for 1 and 2, because the windows must come back after a cancel as well.
    const ModeCase cases[] = {{0, 1, true, true}, {1, 0, false, true}, {1, 1, false, true}, {2, 0, true, false},
                              {2, 1, true, false}};
    cDialog* editor = nullptr;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " result " << c.result);
        Click(1);
        // Each case expects at least one of the two to be true, so a script that never ran would
        // fail.
        bool visible = false, enabled = false;
        dialog->List().SetEditorFactory([&](const cListEditorArgs& args) {
            return new ScriptedEditor(
                args,
                [&] {
                    visible = other.m_hWnd->isVisible();
                    enabled = other.m_hWnd->isEnabled();
                },
                c.result);
        });
        EXPECT_EQ(dialog->List().EditCurrent(&editor, kEditorDialog, &others, c.mode, 0), c.result);
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_TRUE(other.m_hWnd->isVisible()) << "back whatever the result";
        EXPECT_TRUE(other.m_hWnd->isEnabled());
    }
    other.Destroy();
}

// The command list of the flow page: its editor gets the element through the edit
// context, is placed at the list's corner for a new command and centred for an edit,
// and a cancelled new command is taken back.
TEST_F(ListOnDialog, ContextEditorsOfAnInstance)
{
    // This entry supplies what the earlier calls pass by hand, such as editor dialog 205 and where
    // the editor is placed.
    const ListInstance* commands = FindListInstance(201, 1095);
    ASSERT_NE(commands, nullptr);
    cDialog* editor = nullptr;
    cListEditContext context;
    context.m_nValue[0] = 5;  // the owner's own values pass through
    cListEditorArgs seen;
    // Installs an editor that writes value through the context's element pointer and closes with
    // result. The pointer is read when the script runs; seen is captured by reference, so its
    // content can be checked after the call.
    auto editorWrites = [&](int32_t value, int32_t result) {
        dialog->List().SetEditorFactory([&, value, result](const cListEditorArgs& args) {
            seen = args;
            return new ScriptedEditor(args, [&, value] { *static_cast<int32_t*>(seen.m_pContext->m_pElement) = value; },
                                      result);
        });
    };

    Click(1);
    editorWrites(21, 1);
    // An edit works on the element in place: 20 becomes 21, nothing is inserted, and the row text
    // is renewed without further calls.
    EXPECT_EQ(dialog->List().EditCurrentAs(*commands, &editor, &registry, &context), 1);
    EXPECT_EQ(seen.m_nDialogId, 205);
    EXPECT_EQ(seen.m_pContext, &context);
    EXPECT_EQ(context.m_bNew, 0);
    EXPECT_EQ(context.m_nValue[0], 5);
    EXPECT_EQ(seen.m_pAnchor, &dialog->List());
    EXPECT_EQ(seen.m_bCentre, 1);
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 21, 30, 40, 50}));
    EXPECT_EQ(widget->item(1)->text().toStdString(), "21") << "the row shows the edited element";

    // The new element goes in before row 3, where 40 stands. The editor writes 99 and cancels, so
    // the vector must come out as it was.
    Click(3);
    editorWrites(99, 0);
    EXPECT_EQ(dialog->List().InsertAndEditAs(*commands, &editor, &registry, &context), 0);
    EXPECT_EQ(context.m_bNew, 1);
    EXPECT_EQ(seen.m_pAnchor, &dialog->List());
    EXPECT_EQ(seen.m_bCentre, 0) << "at the list's top-left corner";
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 21, 30, 40, 50})) << "the new command is taken back";

    Click(3);
    editorWrites(99, 1);
    EXPECT_EQ(dialog->List().InsertAndEditAs(*commands, &editor, &registry, &context), 1);
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 21, 30, 99, 40, 50}));
    dialog->RedrawList();
    // 40 stood in row 3 when the insert started and is in row 4 now that 99 lies before it.
    EXPECT_EQ(dialog->List().m_nCurRow, 4) << "the row that was current before the insert";
    EXPECT_EQ(CountSelected(dialog->List().m_SelFlags), 1);

    Click(6);  // the end row
    EXPECT_EQ(dialog->List().EditCurrentAs(*commands, &editor, &registry, &context), 0);
}

TEST_F(ListOnDialog, FileListShowsAddedNamesOnce)
{
    auto* files = qobject_cast<QListWidget*>(GetDlgItem(dialog->m_hWnd, kFileListId));
    ASSERT_NE(files, nullptr);
    auto rows = [files] {
        std::vector<std::string> texts;
        for (int row = 0; row < files->count(); ++row)
            texts.push_back(files->item(row)->text().toStdString());
        return texts;
    };
    const std::string end(64, '-');
    cCtrlList<std::string>& list = dialog->m_cgFiles.m_Ctrl;
    // The second "b.bmp" is dropped and the order of first appearance kept. "A.bmp" differs in
    // case and is added; "a.bmp" is already there.
    list.AddItems({"b.bmp", "a.bmp", "b.bmp"}, 1);
    list.AddItem("A.bmp", 1);
    list.AddItem("a.bmp", 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"b.bmp", "a.bmp", "A.bmp", end}));
    // Lets Qt finish the pending layout, which decides whether the scroll bar is shown.
    QCoreApplication::processEvents();
    EXPECT_FALSE(files->horizontalScrollBar()->isVisible()) << "the end row is cut at the edge";
    EXPECT_EQ(files->currentRow(), list.m_nCurRow);
    EXPECT_TRUE(files->item(list.m_nCurRow)->isSelected());

    list.ResetItems();
    EXPECT_EQ(rows(), std::vector<std::string>{end});
    EXPECT_TRUE(files->item(0)->isSelected()) << "the end row stays current";
}

TEST_F(ListOnDialog, ARowWithLineBreaksStaysOneRow)
{
    auto* files = qobject_cast<QListWidget*>(GetDlgItem(dialog->m_hWnd, kFileListId));
    ASSERT_NE(files, nullptr);
    // A carriage return with its line feed counts as one break and gives one space, as does either
    // character alone.
    dialog->m_cgFiles.m_Ctrl.AddItem("one\r\ntwo\nthree\rfour", 1);
    ASSERT_EQ(files->count(), 2);
    EXPECT_EQ(files->item(0)->text().toStdString(), "one two three four");
}

TEST_F(ListOnDialog, FocusLeavingASingleSelectionListSelectsItsRowAgain)
{
    auto* files = qobject_cast<QListWidget*>(GetDlgItem(dialog->m_hWnd, kFileListId));
    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(dialog->m_hWnd, kEditId));
    ASSERT_TRUE(files && edit);
    dialog->m_cgFiles.m_Ctrl.AddItems({"a.bmp", "b.bmp"}, 0);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(1)).center());
    ASSERT_EQ(dialog->m_cgFiles.m_Ctrl.m_nCurRow, 1);
    QCoreApplication::processEvents();
    // Clears the selection in the widget while the list still has row 1 as current. Moving the
    // focus to the edit field must then select that row again.
    files->clearSelection();
    edit->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(files->item(1)->isSelected());
}

TEST_F(ListOnDialog, CopyKeyOfAModalOwnerLeavesTheSystemClipboardAlone)
{
    QGuiApplication::clipboard()->setText("outside");
    Click(1);
    // Both the dialog and its key hook hold this flag, so both are switched, and both are set back
    // once the key has been handled.
    dialog->m_bModeless = dialog->m_Hook.m_bModeless = 0;  // as a modal dialog
    // Ctrl+C is also the widget's own copy key and would put the row text on the system clipboard.
    // The text "outside" shows that it was held back while the list's clipboard received 20.
    QTest::keyPress(widget, Qt::Key_C, Qt::ControlModifier);
    QCoreApplication::processEvents();  // the hooked key arrives while Ctrl is held
    QTest::keyRelease(widget, Qt::Key_C, Qt::ControlModifier);
    dialog->m_bModeless = dialog->m_Hook.m_bModeless = 1;
    EXPECT_EQ(dialog->commands, std::vector<uint16_t>{40001});
    EXPECT_EQ(dialog->List().m_Clipboard, CheckedVector<int32_t>{20});
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "outside");
}

TEST_F(ListOnDialog, AcceleratorsOfAModelessOwnerReachTheFocusedList)
{
    // For a modeless owner the accelerators are taken from the message stream, so the hook has to
    // be installed before the key is sent.
    registry.InstallMessageHook();
    Click(1);
    QTest::keyClick(widget, Qt::Key_Delete);
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 30, 40, 50}));
    EXPECT_EQ(dialog->commands, std::vector<uint16_t>{40032});

    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(dialog->m_hWnd, kEditId));
    // The same key in the edit field must not reach the list: the values stay the four left by the
    // first Delete.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 30, 40, 50})) << "the table is the list's only while it has the focus";
}

TEST_F(ListOnDialog, AScrolledListStaysScrolledThroughTheRebuildOfAClick)
{
    // Adds 55 blank elements behind the list's back; Fill then builds the rows, enough of them to
    // scroll well past six.
    dialog->m_Work.resize(60);
    dialog->List().Fill();
    QScrollBar* bar = widget->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    for (int step = 0; step < 6; ++step)
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The list notes its top row before the bar moves, so after six steps it is one behind: 5
    // against 6.
    EXPECT_EQ(dialog->List().m_nTopRow, 5) << "the top row before the last step";
    EXPECT_EQ(bar->value(), 6);
    // A click rebuilds the rows, which would scroll an ordinary widget back to the top. The
    // position must hold at 6, and the list's own top row catches up with it.
    Click(8);
    EXPECT_EQ(bar->value(), 6);
    EXPECT_EQ(dialog->List().m_nTopRow, 6);
    EXPECT_EQ(dialog->List().m_nCurRow, 8);
}

TEST_F(ListOnDialog, RightClickInsideASelectionCutsTheWholeSelection)
{
    Click(1);
    Click(3, Qt::ControlModifier);
    // The real right click goes first, to show that the widget itself does not reduce the
    // selection before SelectAt looks at it.
    QTest::mouseClick(widget->viewport(), Qt::RightButton, {}, widget->visualItemRect(widget->item(1)).center());
    QPoint point = Global(1);
    ASSERT_EQ(dialog->List().SelectAt(point.x(), point.y()), 1);
    EXPECT_EQ(dialog->List().m_nCurRow, 1);
    // Row 1 belongs to the selection, so rows 1 and 3 are both cut: 20 and 40 go to the clipboard
    // in row order, although row 1 alone is current.
    FindMenuAction(dialog->List().PopupMenu(), 40038)->trigger();  // 切り取り
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 30, 50}));
    EXPECT_EQ(dialog->List().m_Clipboard, (CheckedVector<int32_t>{20, 40}));
}

}  // namespace
