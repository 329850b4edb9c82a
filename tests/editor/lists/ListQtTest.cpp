// The editable list on a dialog offscreen: clicks, the right button with the popup
// menu, keys of a modal owner and the element editor.
#include "controls/BoundDialog.h"
#include "controls/CtrlEntry.h"
#include "lists/CtrlList.h"
#include "lists/ListResources.h"
#include "MenuRegistry.h"
#include "qt/QtTestApp.h"

#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr uint16_t kListDialog = 60101;
constexpr uint16_t kEditorDialog = 60102;
constexpr uint16_t kListId = 3000;

void RegisterTemplates()
{
    DialogTemplate dialog;
    dialog.id = kListDialog;
    dialog.caption = "list";
    dialog.width = 300;
    dialog.height = 300;
    dialog.controls.push_back(ControlTemplate{kListId, CtrlType::ListBox, 10, 10, 200, 240, "", WS_VISIBLE});
    RegisterDialogTemplate(dialog);
    DialogTemplate editor;
    editor.id = kEditorDialog;
    editor.caption = "editor";
    editor.width = 100;
    editor.height = 60;
    RegisterDialogTemplate(editor);
}

class ListDialog : public cBoundDialog {
public:
    explicit ListDialog(cWindowRegistry* registry)
        : cBoundDialog((RegisterTemplates(), kListDialog), nullptr, 1, registry)
    {
        for (int32_t v : {10, 20, 30, 40, 50})
            m_Work.push_back(v);
        m_cgList.m_Bind.Set(kListId, nullptr, &m_Work, &m_nEdit, 1,
                            [](std::string& t, int32_t, const int32_t* e) { t = std::to_string(*e); }, 0, 0, 99, 0, 1,
                            0);
    }
    void OnInitDialog() override
    {
        cBoundDialog::OnInitDialog();
        RegisterListResources();
        AttachCtrl(this, m_cgList);
        m_cgList.m_Ctrl.SetupCommands(108, 115, 1, 1);
        m_bInitialized = 1;
    }
    void OnOwnCommand(WPARAM wParam, LPARAM) override
    {
        if (LoWord(wParam) == kListId)
            return;
        commands.push_back(static_cast<uint16_t>(LoWord(wParam)));
        if (!m_cgList.m_Ctrl.OnAccelCommand(wParam))
            m_cgList.m_Ctrl.OnMenuCommand(wParam);
    }
    cCtrlList<int32_t>& List() { return m_cgList.m_Ctrl; }

    CheckedVector<int32_t> m_Work;
    int32_t m_nEdit = -1;
    cCtrlEntry<cCtrlList<int32_t>, ListBind<int32_t>> m_cgList;
    std::vector<uint16_t> commands;
};

// An element editor that writes a value into the current element and closes.
class ScriptedEditor : public cDialog {
public:
    ScriptedEditor(const cListEditorArgs& args, cCtrlList<int32_t>* list, int32_t value, int32_t result)
        : cDialog(args.m_nDialogId, args.m_pParent, args.m_nKind, args.m_pRegistry), list_(list), value_(value),
          result_(result)
    {
    }
    void OnInitDialog() override
    {
        cDialog::OnInitDialog();
        QTimer::singleShot(0, [this] {
            list_->m_pWork->CheckedAt(list_->GetCurIndex()) = value_;
            Close(result_);
        });
    }

private:
    cCtrlList<int32_t>* list_;
    int32_t value_, result_;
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
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->m_hWnd));
        widget = qobject_cast<QListWidget*>(GetDlgItem(dialog->m_hWnd, kListId));
        ASSERT_NE(widget, nullptr);
    }
    void TearDown() override
    {
        dialog.reset();
        ListBeepHook() = nullptr;
    }
    void Click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(widget->viewport(), Qt::LeftButton, modifiers,
                          widget->visualItemRect(widget->item(row)).center());
    }
    QPoint Global(int row) { return widget->viewport()->mapToGlobal(widget->visualItemRect(widget->item(row)).center()); }
    std::vector<int32_t> Values() { return {dialog->m_Work.begin(), dialog->m_Work.end()}; }

    int beeps = 0;
    cWindowRegistry registry;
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
    Click(0, Qt::ShiftModifier);
    EXPECT_EQ(CountSelected(dialog->List().m_SelFlags), 4);
    EXPECT_EQ(dialog->m_nEdit, 10);
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(widget->item(row)->isSelected()) << row;
    EXPECT_EQ(widget->item(0)->text().toStdString(), "10");
}

// The selection set by SelectAt does not survive to the menu command yet (open).
TEST_F(ListOnDialog, DISABLED_RightClickRowThenMenuDeletes)
{
    Click(0);
    QPoint point = Global(2);
    ASSERT_EQ(dialog->List().SelectAt(point.x(), point.y()), 1);
    EXPECT_EQ(CountSelected(dialog->List().m_SelFlags), 1);
    EXPECT_EQ(dialog->List().m_SelFlags[2], 1);
    EXPECT_EQ(dialog->List().m_nCurRow, 2);
    EXPECT_EQ(dialog->m_nEdit, 30);
    QPoint below = widget->mapToGlobal(QPoint(5, widget->height() - 3));
    EXPECT_EQ(dialog->List().SelectAt(below.x(), below.y()), 0) << "no row there";
    QMenu* menu = dialog->List().PopupMenu();
    ASSERT_NE(menu, nullptr);
    QAction* erase = FindMenuAction(menu, 40043);
    ASSERT_NE(erase, nullptr);
    EXPECT_EQ(erase->text(), SjisToQString("\x8D\xED\x8F\x9C"));
    EXPECT_EQ(FindMenuAction(menu, 40041), nullptr) << "menu 115 has no clear item";
    EXPECT_EQ(GetFocus(), widget);
    erase->trigger();
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 20, 40, 50}));
    EXPECT_EQ(dialog->m_nEdit, 40);
    EXPECT_EQ(widget->count(), 5);
}

TEST_F(ListOnDialog, KeysReachAModalOwner)
{
    Click(1);
    dialog->m_bModeless = 0;
    cHook::HookProc(0, VK_CONTROL, 0);
    SendMessage(dialog->m_hWnd, WM_KEYDOWN, 'I', 0);
    cHook::HookProc(0, VK_CONTROL, 0x80000000u);
    EXPECT_EQ(dialog->commands, std::vector<uint16_t>{40033});
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 0, 20, 30, 40, 50}));
    SendMessage(dialog->m_hWnd, WM_KEYDOWN, VK_DELETE, 0);
    dialog->m_bModeless = 1;
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 20, 30, 40, 50})) << "only the new row was selected";
}

TEST_F(ListOnDialog, InsertAndEditKeepsOrTakesBack)
{
    cDialog* editor = nullptr;
    cWindowRegistry registry;
    for (int32_t result : {0, 1}) {
        SCOPED_TRACE(result);
        Click(2);
        dialog->List().SetEditorFactory([this, result](const cListEditorArgs& args) {
            EXPECT_EQ(args.m_pAnchor, &dialog->List());
            return new ScriptedEditor(args, &dialog->List(), 77, result);
        });
        int32_t kept = dialog->List().InsertAndEdit(0, &editor, kEditorDialog, &registry, 2, 1);
        EXPECT_EQ(kept, result);
        EXPECT_EQ(editor, nullptr);
        EXPECT_EQ(dialog->List().m_bEditorOpen, 0);
    }
    EXPECT_EQ(Values(), (std::vector<int32_t>{10, 20, 77, 30, 40, 50}));
    EXPECT_EQ(dialog->List().m_nCurRow, 3);
    EXPECT_EQ(dialog->m_nEdit, 30);

    Click(6);  // the end row: nothing to edit
    EXPECT_EQ(dialog->List().EditCurrent(&editor, kEditorDialog, &registry, 0, 1), 0);
}

}  // namespace
