/*
 * Tests the item window from opening on a placed item to closing it. The window's two pages edit
 * working copies, and Finish(true) is what carries them into the stage cell; commands are inserted
 * on page 2 through a chooser that opens a dialog for each kind. Nested dialogs are driven by
 * WhenModal callbacks, each queued before the command that opens its dialog. lpEditItem,
 * lpCurItemData and the flow page runner are shared state, so the fixture or the test using them
 * resets them.
 */
#include "PaletteFixture.h"
#include "RightClick.h"
#include "commands/ItemCommandDialogs.h"
#include "data/Database.h"
#include "data/ItemCommands.h"
#include "framework/MessageBox.h"
#include "palette/CharaDataWindow.h"
#include "palette/ItemDataWindow.h"
#include "qt/DialogDrive.h"
#include "qt/QtTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

class ItemWindowTest : public ::testing::Test, public PaletteFixture {
protected:
    void SetUp() override
    {
        TestApp();
        Name(common.m_Items, "ci", 3);
        Name(stage.m_PaletteItems, "si", 4);
        stage.ItemCells().Assign(4, cEdItem());
        // Cell 2 is the placed item the tests open; its name and graphic differ from a default
        // item.
        stage.ItemCells().Edit(2).m_strName = "placed";
        stage.ItemCells().Edit(2).m_wGraphic = 3;
    }
    void TearDown() override
    {
        // The window holds the registry, the address of lastPage and a callback that captures the
        // fixture, so it has to go before those members do.
        ItemWindowHolder().reset();
        lpEditItem = nullptr;
    }
    // The edit must be aimed at the cell before the window opens, since OpenItemWindow is given no
    // cell. The reference is good only while the window exists; `closed` counts the calls of the
    // close callback.
    cSheetItemData& OpenPlaced(int32_t cell)
    {
        BeginPlacedEdit<cEdItem>(stage, cell);
        return *OpenItemWindow(project, &registry, &lastPage, [this] { ++closed; });
    }
    static std::string ComboText(cDialog& page, uint16_t id)
    {
        return qobject_cast<QComboBox*>(GetDlgItem(page.m_hWnd, id))->currentText().toStdString();
    }

    cDatabase database;
    cWindowRegistry registry;
    ScriptedMessageBoxes boxes;
    int32_t lastPage = 0;
    int closed = 0;
};

TEST_F(ItemWindowTest, BothPagesBindTheirControlsAndShowTheItem)
{
    stage.ItemCells().Edit(2).m_cGiant = 3;
    cEdCommand none;
    stage.ItemCells().Edit(2).m_commands.push_back(none);
    cSheetItemData& sheet = OpenPlaced(2);
    ExpectCentredOnScreen(sheet.m_hSheetWnd);
    EXPECT_EQ(lpCurItemData, &sheet);
    for (cPageItemBase* page : {static_cast<cPageItemBase*>(sheet.Page1()), static_cast<cPageItemBase*>(sheet.Page2())}) {
        // Unattached is summed over every group of controls, so one control missing its window
        // makes the total non-zero; the template id in the message tells which page it was.
        EXPECT_EQ(Unattached(page->m_Combos8) + Unattached(page->m_Combos16) + Unattached(page->m_Values16) +
                      Unattached(page->m_Values8) + Unattached(page->m_Checks) + Unattached(page->m_InheritChecks) +
                      Unattached(page->m_Buttons),
                  0)
            << page->m_wTemplateId;
        EXPECT_FALSE(GetDlgItem(page->m_hWnd, 1021)->isVisibleTo(page->m_hWnd)) << "no stepping for a placed one";
    }
    EXPECT_EQ(sheet.Page1()->m_cgName.m_Ctrl.m_hWnd != nullptr, true);
    sheet.SetCurPage(1);
    // The stored giant value 3 is shown as "×9", the text of its row and not the number.
    EXPECT_EQ(ComboText(*sheet.Page2(), 1266), QString::fromUtf8("×9").toStdString());
    // Starts non-empty, so that an empty result proves the text was overwritten.
    std::string row = "x";
    sheet.Page2()->CommandRowText(row, none);
    EXPECT_EQ(row, "") << "a command of kind 0 shows an empty row";
    EXPECT_FALSE(sheet.Page2()->IsEnabled(1024)) << "no source: page 2's boxes are off";
    sheet.Finish(false);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(lpCurItemData, nullptr);
}

TEST_F(ItemWindowTest, NoInheritanceClearsThePageTwoFlagsAndASoundEditOnPageTwoIsApplied)
{
    // Three sounds make row 2 selectable further down. The database has to be in the project
    // before the window opens.
    database.m_Sounds.resize(3);
    project.database = &database;
    cEdItem& placed = stage.ItemCells().Edit(2);
    placed.m_cInheritKind = 2;
    placed.m_wInheritIndex = 1;
    placed.m_bbInherit.assign(cEdItem::kInheritGroupCount, 0);
    // Flag 0 belongs to the name on page 1, flag 9 to a control on page 2, so one change of the
    // source can be checked on both pages.
    placed.m_bbInherit[0] = placed.m_bbInherit[9] = 1;
    cSheetItemData& sheet = OpenPlaced(2);
    cPageItem1& page1 = *sheet.Page1();
    EXPECT_FALSE(page1.IsEnabled(1002)) << "the inherited name";
    // Row 0 means no source. Picking it on page 1 has to clear all inherit flags, including those
    // whose controls are on the other page.
    SelectRow(page1, 1268, 0);
    EXPECT_TRUE(page1.IsEnabled(1002));
    EXPECT_EQ(page1.m_Work.m_bbInherit[9], 0) << "a flag shown on page 2 is cleared too";
    sheet.SetCurPage(1);
    cPageItem2& page2 = *sheet.Page2();
    EXPECT_FALSE(page2.IsEnabled(1025));
    EXPECT_TRUE(page2.IsEnabled(1265));
    SelectRow(page2, 1131, 2);
    sheet.Finish(true);
    EXPECT_EQ(placed.m_wSound, 2) << "leaving page 2 hands its copy to page 1 before the apply";
    EXPECT_EQ(placed.m_cInheritKind, 0);
    EXPECT_EQ(placed.m_bbInherit[9], 0);
}

TEST_F(ItemWindowTest, InsertingACommandThatIsCancelledRemovesItAgain)
{
    cSheetItemData& sheet = OpenPlaced(2);
    sheet.SetCurPage(1);
    cPageItem2& page2 = *sheet.Page2();
    WhenModal(IDD_ITEM_CMD_SELECT, [](cDialog& chooser) {
        int named = 0;
        for (int32_t row = 1; row < kCmdSelectRows; ++row)
            named += GetDlgItem(chooser.m_hWnd, CommandButtonOfRow(row))->isVisibleTo(chooser.m_hWnd) ? 1 : 0;
        int built = 0;
        for (int32_t kind = 1; kind < kFlowCommandKindCount; ++kind)
            built += ItemCommandDialogOf(kind).create ? 1 : 0;
        // Compares how many rows are visible with how many kinds have a dialog to create: a kind
        // without one must not be offered.
        EXPECT_EQ(named, built);
        EXPECT_GE(built, 3) << "the flow change, stage clear and game wait at least";
        EXPECT_EQ(GetWindowTextSjis(GetDlgItem(chooser.m_hWnd, 1267)), ItemCommandNames[1]->text);
        // Closing the chooser counts as cancelling, so the command inserted beforehand is taken
        // out and the list is empty again.
        SendMessage(chooser.m_hWnd, WM_CLOSE, 0, 0);
    });
    SendCommand(page2, 1068);
    EXPECT_TRUE(page2.m_WorkCommands.empty());

    WhenModal(IDD_ITEM_CMD_SELECT, [](cDialog& chooser) {
        WhenModal(IDD_CMD_FLOW_CHANGE, [](cDialog& dialog) {
            auto& d = static_cast<cDlgCmdObject&>(dialog);
            EXPECT_FALSE(GetDlgItem(d.m_hWnd, 1096)->isEnabled()) << "追加: no flow id";
            // Row 2 of the first box turns on the flow id box and turns off button 1179. This row
            // and the id row 26 chosen next become the parameters {2, 26}.
            SelectRow(d, 1178, 2);
            EXPECT_TRUE(GetDlgItem(d.m_hWnd, 1096)->isEnabled());
            EXPECT_FALSE(GetDlgItem(d.m_hWnd, 1179)->isEnabled());
            SelectRow(d, 1096, 26);
            SendCommand(d, 1000);
        });
        SendCommand(chooser, 1267);
    });
    SendCommand(page2, 1068);
    ASSERT_EQ(page2.m_WorkCommands.size(), 1u);
    EXPECT_EQ(page2.m_WorkCommands[0].m_cTable, 1);
    EXPECT_EQ(page2.m_WorkCommands[0].m_cKind, FCMD_FLOW_CHANGE);
    EXPECT_EQ(std::vector<int32_t>(page2.m_WorkCommands[0].m_params.begin(), page2.m_WorkCommands[0].m_params.end()),
              (std::vector<int32_t>{2, 26}));
    // Until here the command exists only in the page's working list; Finish(true) brings it to the
    // stage.
    sheet.Finish(true);
    ASSERT_EQ(stage.ItemCells()[2].m_commands.size(), 1u);
}

// "フローの設定" of the flow-change dialog: the flow page in item-flow mode on the command's
// own flows. Its OK writes them into the command at once, whatever the dialog does next.
TEST_F(ItemWindowTest, FlowSettingEditsTheCommandsOwnFlows)
{
    // The runner is a shared hook and captures this fixture, so the test sets it back to null at
    // its end.
    FlowChangePageRunner() = [this](cDialog* host) { return RunItemFlowPage(host, project, &registry); };
    cSheetItemData& sheet = OpenPlaced(2);
    sheet.SetCurPage(1);
    cPageItem2& page2 = *sheet.Page2();
    int pages = 0;
    // `end`: the button that closes the page, 0 for the close box.
    auto flowPage = [&pages](uint16_t end) {
        WhenModal(IDD_PAGE_CHARA4, [&pages, end](cDialog& dialog) {
            ++pages;
            auto& page = static_cast<cPageChara4&>(dialog);
            EXPECT_EQ(GetWindowTextSjis(page.m_hWnd), "\x83t\x83\x8D\x81[\x83" "f\x81[\x83^");  // フローデータ
            for (uint16_t id : {1021, 1022, 1023, 1024, 1060})
                EXPECT_FALSE(GetDlgItem(page.m_hWnd, id)->isVisibleTo(page.m_hWnd)) << id;
            EXPECT_TRUE(GetDlgItem(page.m_hWnd, 1000)->isVisibleTo(page.m_hWnd));
            EXPECT_FALSE(page.IsEnabled(1096)) << "変更: the flow id is the chosen one";
            EXPECT_EQ(page.m_EditFlow.m_cId, 3);
            // The shared flow pointer is set only while the page is open; the dialog's callback
            // finds it null again afterwards.
            EXPECT_EQ(lpCurItemData != nullptr && FlowChangeEdit().flows != nullptr, true);
            // Inserts a flow and then a command into it, so every visit to the page leaves a
            // change that its closing button either keeps or drops.
            SendCommand(page, 1066);
            WhenModal(IDD_CMD_SELECT, [](cDialog& chooser) {
                WhenModal(208, [](cDialog& kind) { SendCommand(kind, 1000); });
                SendCommand(chooser, 1268);
            });
            SendCommand(page, 1068);
            EXPECT_EQ(page.m_WorkFlows.CheckedAt(0).m_commands.size(), 1u);
            EXPECT_EQ(page.m_WorkFlows.CheckedAt(0).m_cId, 3) << "a new flow takes the chosen id too";
            if (end)
                SendCommand(page, end);
            else
                SendMessage(page.m_hWnd, WM_CLOSE, 0, 0);
        });
    };
    // A new command: one default flow is made first; the page's OK and the dialog's OK keep it.
    WhenModal(IDD_ITEM_CMD_SELECT, [&flowPage](cDialog& chooser) {
        WhenModal(IDD_CMD_FLOW_CHANGE, [&flowPage](cDialog& dialog) {
            EXPECT_TRUE(GetDlgItem(dialog.m_hWnd, 1179)->isVisibleTo(dialog.m_hWnd));
            SelectRow(dialog, 1178, 1);
            SelectRow(dialog, 1096, 3);
            flowPage(1000);
            SendCommand(dialog, 1179);
            EXPECT_TRUE(dialog.m_hWnd->isEnabled()) << "enabled again after the page";
            EXPECT_EQ(FlowChangeEdit().flows, nullptr);
            SendCommand(dialog, 1000);
        });
        SendCommand(chooser, 1267);
    });
    SendCommand(page2, 1068);
    EXPECT_EQ(pages, 1);
    ASSERT_EQ(page2.m_WorkCommands.size(), 1u);
    const CheckedVector<cEdFlow>& kept = page2.m_WorkCommands[0].m_flows;
    ASSERT_EQ(kept.size(), 2u) << "the default flow and the inserted one";
    EXPECT_EQ(kept[0].m_commands.size(), 1u);
    EXPECT_EQ(kept[0].m_commands[0].m_cKind, CMD_MOVE_STRAIGHT);

    // The existing command: the page's OK commits though the dialog is cancelled; the
    // page's cancel and close box keep nothing.
    for (const uint16_t pageEnd : {uint16_t(1001), uint16_t(0), uint16_t(1000)}) {
        // Selects the command again so that 1070 opens it for editing.
        page2.m_cgCommands.m_Ctrl.SetCurSel(0, 1);
        WhenModal(IDD_CMD_FLOW_CHANGE, [&flowPage, pageEnd](cDialog& dialog) {
            flowPage(pageEnd);
            SendCommand(dialog, 1179);
            // The dialog is cancelled in every pass, so a third flow can only have come from the
            // page's own OK.
            SendCommand(dialog, 1001);
        });
        SendCommand(page2, 1070);
        EXPECT_EQ(page2.m_WorkCommands[0].m_flows.size(), pageEnd == 1000 ? 3u : 2u) << pageEnd;
    }
    // One visit for the new command and three for the existing one.
    EXPECT_EQ(pages, 4);
    sheet.Finish(true);
    ASSERT_EQ(stage.ItemCells()[2].m_commands.size(), 1u);
    EXPECT_EQ(stage.ItemCells()[2].m_commands[0].m_flows.size(), 3u);
    FlowChangePageRunner() = nullptr;
}

TEST_F(ItemWindowTest, ChooserWithoutAnItemWindowOpensNothing)
{
    cEdCommand command;
    cListEditContext target;
    target.m_pElement = &command;
    target.m_bNew = 1;
    cDlgItemCmdSelect chooser(nullptr, target, &registry, nullptr);
    EXPECT_EQ(lpCurItemData, nullptr);
    WhenModal(IDD_ITEM_CMD_SELECT, [](cDialog& d) { SendCommand(d, 1267); });
    EXPECT_EQ(chooser.DoModal(0), 0) << "no change without an item window";

    // A stored kind outside the item table is chosen again as for a new command.
    cEdCommand stray;
    stray.m_cTable = 1;
    // The constructor alone has to turn m_bNew from 0 to 1 for this kind; the dialog is never
    // opened.
    stray.m_cKind = 40;
    target.m_pElement = &stray;
    target.m_bNew = 0;
    cDlgItemCmdSelect again(nullptr, target, &registry, nullptr);
    EXPECT_EQ(again.m_Target.m_bNew, 1);
}

TEST_F(ItemWindowTest, ARightClickOnAnInnerListShowsItsMenuAndChangesNothing)
{
    // Two entries per list, so that the right click can land on row 1 and not just on the first.
    stage.ItemCells().Edit(2).m_conditions.assign(2, cEdCondition());
    stage.ItemCells().Edit(2).m_commands.assign(2, cEdCommand());
    cSheetItemData& sheet = OpenPlaced(2);
    auto* apply = sheet.m_hSheetWnd->findChild<QPushButton*>("12321");
    ASSERT_TRUE(apply);
    for (int32_t index : {0, 1}) {
        sheet.SetCurPage(index);
        HWND widget = index == 0 ? sheet.Page1()->m_cgConditions.m_Ctrl.m_hWnd : sheet.Page2()->m_cgCommands.m_Ctrl.m_hWnd;
        auto* list = qobject_cast<QListWidget*>(widget);
        ASSERT_TRUE(list) << index;
        // Starts as true, so the check below also fails if the callback that reads the button
        // never runs.
        bool applyOn = true;
        EXPECT_NE(MenuOnRightClick(list, 1, [&] { applyOn = apply->isEnabled(); }).indexOf(QString::fromUtf8("切り取り")), -1)
            << index;
        EXPECT_FALSE(applyOn) << index;
        apply->setEnabled(false);  // the offscreen platform deactivates the window as a menu closes
    }
}

}  // namespace
