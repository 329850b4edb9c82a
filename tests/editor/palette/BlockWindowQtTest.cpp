/*
 * Drives the block data window by sending its page the WM_COMMAND messages its controls would
 * send, then checks the page's controls, the palette entries and the editor state. A test opens
 * the window on one entry through Open, edits with Select, Rename or Command, and reads back what
 * changed. The tests expect edits in the palettes after apply or OK, so the order of commands and
 * checks matters. The window and the pointer to the edited block live outside the fixture, which
 * is why every teardown clears them.
 */
#include "PaletteFixture.h"
#include "RightClick.h"
#include "framework/MessageBox.h"
#include "palette/BlockDataWindow.h"
#include "qt/QtTestApp.h"

#include <QComboBox>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class BlockWindowTest : public ::testing::Test, public PaletteFixture {
protected:
    void SetUp() override { TestApp(); }
    void TearDown() override
    {
        // The window was given the address of registry and a callback that raises closed, so it
        // has to go before these members do. Its holder is no fixture member and would otherwise
        // carry an open window into the next test.
        BlockWindowHolder().reset();
        lpEditBlock = nullptr;
    }
    cPageBlock& Open(int32_t palette, int32_t index)
    {
        // OpenBlockWindow takes neither palette nor index, so BeginPaletteEdit has to choose the
        // entry before it.
        BeginPaletteEdit<cEdBlock>(project, palette, index);
        OpenBlockWindow(project, &registry, [this] { ++closed; });
        return *BlockWindowHolder()->m_pPage;
    }
    void Command(cPageBlock& page, uint16_t id, uint16_t code = BN_CLICKED)
    {
        SendMessage(page.m_hWnd, WM_COMMAND, MakeWParam(id, code), 0);
    }
    void Select(cPageBlock& page, uint16_t id, int row)
    {
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(page.m_hWnd, id));
        combo->setCurrentIndex(row);
        // The notice carries no row, so the combo box must already stand on the new one when it
        // goes out.
        Command(page, id, CBN_SELCHANGE);
    }
    void Rename(cPageBlock& page, const char* name)
    {
        SetWindowTextSjis(GetDlgItem(page.m_hWnd, 1002), name);
        Command(page, 1002, EN_CHANGE);
    }

    cWindowRegistry registry;
    ScriptedMessageBoxes boxes;
    int closed = 0;
};

TEST_F(BlockWindowTest, ApplyThenCancelKeepsTheApply)
{
    cPageBlock& page = Open(kStagePalette, 3);
    EXPECT_EQ(GetWindowTextSjis(GetDlgItem(page.m_hWnd, 1023)), "No.3");
    // The button follows pending edits: off at the opening, on after a rename, off again once
    // applied.
    QWidget* apply = GetDlgItem(page.m_hWnd, ID_SHEET_APPLY);
    EXPECT_FALSE(apply->isEnabled()) << "nothing to apply at the opening";
    Rename(page, "applied");
    EXPECT_TRUE(apply->isEnabled());
    Command(page, ID_SHEET_APPLY);
    EXPECT_FALSE(apply->isEnabled()) << "applied";
    EXPECT_EQ(stage.m_PaletteBlocks[3].m_strName, "applied");
    EXPECT_EQ(state.bStageModified, 1);
    Rename(page, "lost");
    Command(page, ID_SHEET_CANCEL);
    EXPECT_EQ(stage.m_PaletteBlocks[3].m_strName, "applied");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(lpCurBlockData, nullptr) << "the window's pointers are cleared when it closes";
    EXPECT_EQ(lpEditBlock, nullptr);
}

TEST_F(BlockWindowTest, SteppedEntriesAreWrittenByOk)
{
    cPageBlock& page = Open(kCommonPalette, 9);
    Rename(page, "nine");
    Command(page, 1022);  // → wraps to entry 1
    EXPECT_EQ(state.m_nSelIndex, 1);
    EXPECT_EQ(GetWindowTextSjis(GetDlgItem(page.m_hWnd, 1002)), "c1");
    Rename(page, "one");
    Command(page, ID_SHEET_OK);
    // The page has a single name field, so "nine" left it when "c1" was loaded and must have been
    // kept until OK.
    EXPECT_EQ(common.m_Blocks[9].m_strName, "nine");
    EXPECT_EQ(common.m_Blocks[1].m_strName, "one");
    EXPECT_EQ(state.bCommonPaletteModified, 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page.m_hWnd, 1268))) << "a common entry cannot inherit";
}

TEST_F(BlockWindowTest, InheritanceBoxesFollowTheSourceKind)
{
    stage.m_PaletteBlocks[2].m_cInheritKind = kInheritCommon;
    stage.m_PaletteBlocks[2].m_wInheritIndex = 5;
    cPageBlock& page = Open(kStagePalette, 2);
    EXPECT_EQ(qobject_cast<QComboBox*>(GetDlgItem(page.m_hWnd, 1268))->count(), 2);
    ASSERT_TRUE(page.IsEnabled(1024));
    // Ticking "継承→" of the name copies it from common entry 5 and greys the field.
    page.m_InheritChecks[0].m_Ctrl.SetCheck(1);
    Command(page, 1024);
    EXPECT_EQ(GetWindowTextSjis(GetDlgItem(page.m_hWnd, 1002)), "c5");
    EXPECT_FALSE(page.IsEnabled(1002));
    // "継承しない" clears and greys every box.
    Select(page, 1268, 0);
    // The box ids run without a gap, so id - 1024 is the index into m_InheritChecks: 1030 is box
    // 6.
    for (uint16_t id = 1024; id <= 1034; ++id) {
        EXPECT_FALSE(page.IsEnabled(id)) << id;
        EXPECT_EQ(page.m_InheritChecks[id - 1024].m_Ctrl.GetCheck(), 0) << id;
    }
    // Only the ticked box had greyed the name, so clearing the box opens the field again.
    EXPECT_TRUE(page.IsEnabled(1002));
    Command(page, ID_SHEET_APPLY);
    EXPECT_EQ(stage.m_PaletteBlocks[2].m_bbInherit[0], 0);
}

TEST_F(BlockWindowTest, ActionAndGraphicKindNarrowTheirFields)
{
    cPageBlock& page = Open(kStagePalette, 1);
    Select(page, 1263, 1);  // ジャンプ
    EXPECT_EQ(page.m_cgActionX.m_Ctrl.GetValue(), 7);
    EXPECT_TRUE(page.IsEnabled(1130));
    Select(page, 1263, 2);  // ジャンプ禁止
    EXPECT_FALSE(page.IsEnabled(1130));
    // The count has to be set before the kind is chosen, because the limit is derived from it
    // then: 20 images give a highest number of 19.
    page.m_nSpecialCount = 20;
    Select(page, 1254, 4);  // 専用bmp
    EXPECT_EQ(page.Value16(1036)->m_Max, 19);
    EXPECT_FALSE(page.IsEnabled(1446));
    EXPECT_TRUE(page.IsEnabled(1038));
}

TEST_F(BlockWindowTest, DistanceConditionsAreNeverPasted)
{
    cPageBlock& page = Open(kStagePalette, 1);
    cEdCondition distance;
    distance.m_cKind = 7;
    cEdCondition variable;
    variable.m_cKind = 1;
    QWidget* apply = GetDlgItem(page.m_hWnd, ID_SHEET_APPLY);
    page.m_cgConditions.m_Ctrl.m_Clipboard = {variable, distance};
    Command(page, 40040);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_FALSE(apply->isEnabled()) << "a refused paste changes nothing";
    Command(page, ID_SHEET_APPLY);
    EXPECT_TRUE(stage.m_PaletteBlocks[1].m_conditions.empty());
    // The same variable condition passes when pasted alone, so it was the distance condition that
    // had the whole pair refused.
    page.m_cgConditions.m_Ctrl.m_Clipboard = {variable};
    Command(page, 40040);
    EXPECT_TRUE(apply->isEnabled());
    Command(page, ID_SHEET_APPLY);
    EXPECT_EQ(stage.m_PaletteBlocks[1].m_conditions.size(), 1u);
}

TEST_F(BlockWindowTest, ARightClickOnTheConditionListShowsItsMenuAndChangesNothing)
{
    stage.m_PaletteBlocks[1].m_conditions.assign(2, cEdCondition());
    cPageBlock& page = Open(kStagePalette, 1);
    auto* list = qobject_cast<QListWidget*>(page.m_cgConditions.m_Ctrl.m_hWnd);
    ASSERT_TRUE(list);
    QWidget* apply = GetDlgItem(page.m_hWnd, ID_SHEET_APPLY);
    // Starts as true so that the check below fails if the menu never runs the callback, which
    // reads the button while the menu is up.
    bool applyOn = true;
    EXPECT_NE(MenuOnRightClick(list, 1, [&] { applyOn = apply->isEnabled(); }).indexOf(QString::fromUtf8("切り取り")), -1);
    EXPECT_FALSE(applyOn);
    EXPECT_EQ(page.m_cgConditions.m_Ctrl.GetCurIndex(), 0) << "the page itself selects nothing";
}

}  // namespace
