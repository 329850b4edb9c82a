/*
 * Checks the character data window at two levels. The rule tests hand plain inputs to
 * DeriveCharaPage and look up by control id what it enables, with no window involved. The window
 * tests open a sheet of four pages on a placed character or a palette entry, send commands to the
 * pages, and compare the work copies, the stage and the editor state. The pages share one edit,
 * which a page change carries over to the page turned to; OK writes it back and cancel drops it.
 */
#include "PaletteFixture.h"
#include "RightClick.h"
#include "commands/CommandDialogs.h"
#include "commands/KeyCondDialog.h"
#include "framework/MessageBox.h"
#include "palette/CharaDataWindow.h"
#include "palette/PaletteRules.h"
#include "qt/ControlFit.h"
#include "qt/QtTestApp.h"
#include "qt/DialogDrive.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

namespace {

// Turns the rule result into a lookup by control id. A later pair for the same id overwrites an
// earlier one, so the map holds the last word of the rules. Reading an id that the rules don't
// list yields false, the same as a disabled control.
std::map<uint16_t, bool> Enabled(const CharaPageEnables& enables)
{
    std::map<uint16_t, bool> out;
    for (const auto& [id, on] : enables.enable)
        out[id] = on;
    return out;
}

TEST(CharaPageRules, OperationDecidesAppearanceSightBlockAndActionCondition)
{
    for (int32_t operation : {0, 1}) {
        const bool computer = operation == 1;
        CharaPageInputs in;
        in.operation = operation;
        in.origin = kEditStagePalette;
        in.sourceKind = 1;
        // The page number counts from 0 while the names page1 to page3 count from 1.
        in.page = 0;
        auto page1 = Enabled(DeriveCharaPage(in));
        for (uint16_t id : {1044, 1041, 1042, 1043, 1255, 1051, 1259})
            EXPECT_EQ(page1[id], computer) << id;
        EXPECT_TRUE(page1[1256] && page1[1025]) << "a palette entry may change its operation";
        EXPECT_FALSE(page1[1257]);
        in.page = 1;
        in.sightKind = 1;
        auto page2 = Enabled(DeriveCharaPage(in));
        EXPECT_EQ(page2[1262], computer);
        // Control 1262 belongs to the computer operation, 1267 and 1268 to the player's, so the
        // two sides are always opposite. 1268 needs a sight kind other than 0 as well.
        EXPECT_EQ(page2[1267], !computer);
        EXPECT_EQ(page2[1268], !computer);
        in.sightKind = 0;
        EXPECT_FALSE(Enabled(DeriveCharaPage(in))[1268]) << "whole screen: no range";
        in.page = 2;
        auto page3 = Enabled(DeriveCharaPage(in));
        // Ids are reused between pages: 1257 was off on the first page for both operations but
        // follows the operation here. A map only makes sense together with the page it was derived
        // for.
        for (uint16_t id : {1257, 1078, 1071, 1077})
            EXPECT_EQ(page3[id], computer) << id;
        EXPECT_TRUE(page3[1180]) << "the action range handler runs after the operation rule";
    }
}

TEST(CharaPageRules, PlacedAndDefaultCharactersKeepTheirOperation)
{
    for (int32_t origin : {kEditPlaced, kEditDefault}) {
        CharaPageInputs in;
        in.origin = origin;
        in.sourceKind = 1;
        auto page1 = Enabled(DeriveCharaPage(in));
        EXPECT_FALSE(page1[1256]);
        EXPECT_FALSE(page1[1025]);
        EXPECT_TRUE(page1[1024]);
    }
    // Fresh inputs drop the source kind set in the loop; the default stands for no source.
    CharaPageInputs in;
    in.origin = kEditCommonPalette;
    auto page1 = Enabled(DeriveCharaPage(in));
    EXPECT_FALSE(page1[1268] || page1[1269]);
    EXPECT_FALSE(page1[1024]) << "no source: the boxes are off";
}

TEST(CharaPageRules, TickedGroupsStayOffWhateverTheRules)
{
    CharaPageInputs in;
    in.page = 2;
    in.sourceKind = 2;
    in.inherit[33] = 1;  // group
    in.inherit[23] = 1;  // hit points
    // An inherited value isn't edited here, so the ticks win over whatever action range 3 would
    // decide. The request to clear the group is held back too, and comes through once the group's
    // tick is gone.
    in.actionRange = 3;
    CharaPageEnables enables = DeriveCharaPage(in);
    auto page3 = Enabled(enables);
    EXPECT_FALSE(page3[1180] || page3[1079] || page3[1061]);
    EXPECT_FALSE(enables.clearHasGroup) << "a ticked group is not touched";
    in.inherit[33] = 0;
    enables = DeriveCharaPage(in);
    EXPECT_TRUE(enables.clearHasGroup);
    // With range 0 and a group of its own, the character gets both controls back that the tick had
    // closed.
    in.actionRange = 0;
    in.hasGroup = 1;
    page3 = Enabled(DeriveCharaPage(in));
    EXPECT_TRUE(page3[1180] && page3[1079]);

    CharaPageInputs page2;
    page2.page = 1;
    page2.graphicKind = 0;
    page2.markKind = 0;
    auto shown = Enabled(DeriveCharaPage(page2));
    EXPECT_FALSE(shown[1038]);
    EXPECT_TRUE(shown[1446]);
    EXPECT_FALSE(shown[11040] || shown[1445]);
    // Kind 4 swaps the two image controls: 1038 opens and 1446 closes, the reverse of kind 0.
    page2.graphicKind = 4;
    page2.markKind = 1;
    shown = Enabled(DeriveCharaPage(page2));
    EXPECT_TRUE(shown[1038] && shown[11040]);
    EXPECT_FALSE(shown[1446]);
    const GraphicKindRule special = CharaGraphicKindRuleOf(4, 5);
    // The highest image number is one below the count passed in: 5 special images allow up to 4.
    EXPECT_EQ(special.image.maximum, 4);
    EXPECT_EQ(special.frame.minimum, -239);
    EXPECT_EQ(CharaGraphicKindRuleOf(1, 5).frame.maximum, 19);
}

// OK "1", cancel "2", apply "12321".
void SheetButton(cSheetCharaData& sheet, const char* name)
{
    // The sheet's buttons carry their number as object name. ASSERT_TRUE leaves only this helper,
    // so a test that lacks the button is marked failed but runs on.
    auto* button = sheet.m_hSheetWnd->findChild<QPushButton*>(name);
    ASSERT_TRUE(button) << name;
    button->click();
}

class CharaWindowTest : public ::testing::Test, public PaletteFixture {
protected:
    void SetUp() override
    {
        TestApp();
        stage.CharaCells().Assign(4, cEdChara());
        stage.CharaCells().Edit(2).m_strName = "placed";
        stage.CharaCells().Edit(2).m_wGraphic = 3;
        // Left without flows on purpose: the first window test expects the sheet to add one to its
        // work copy, while the stored list stays empty after cancel.
        stage.CharaCells().Edit(2).m_flows.clear();
    }
    void TearDown() override
    {
        // The sheet holds the addresses of registry and lastPage, so it has to be destroyed while
        // the fixture still exists.
        CharaWindowHolder().reset();
        lpEditChara = nullptr;
    }
    cSheetCharaData& OpenPlaced(int32_t cell)
    {
        // Both openers set the edit target first and then make the same OpenCharaWindow call,
        // which isn't told whether a placed cell or a palette entry is meant.
        BeginPlacedEdit<cEdChara>(stage, cell);
        return *OpenCharaWindow(project, &registry, &lastPage, [this] { ++closed; });
    }
    cSheetCharaData& OpenEntry(int32_t palette, int32_t index)
    {
        BeginPaletteEdit<cEdChara>(project, palette, index);
        return *OpenCharaWindow(project, &registry, &lastPage, [this] { ++closed; });
    }

    cWindowRegistry registry;
    ScriptedMessageBoxes boxes;
    // Works in both directions: the sheet opens on this page and stores here the page it was left
    // on, counted from 0.
    int32_t lastPage = 0;
    int closed = 0;
};

TEST_F(CharaWindowTest, EveryPageBindsItsControlsAndAFlowlessCharacterGetsOne)
{
    cSheetCharaData& sheet = OpenPlaced(2);
    for (int32_t i = 0; i < 4; ++i) {
        cPageCharaBase& page = *sheet.Page(i);
        // One sum over all binding lists; 0 means that no list has an entry without its control.
        EXPECT_EQ(Unattached(page.m_Combos8) + Unattached(page.m_Combos16) + Unattached(page.m_Values8) +
                      Unattached(page.m_Values16) + Unattached(page.m_Values32) + Unattached(page.m_Checks) +
                      Unattached(page.m_ChecksSigned) + Unattached(page.m_InheritChecks) + Unattached(page.m_Texts) +
                      Unattached(page.m_Buttons),
                  0)
            << "page " << i;
        // Pages behind the current one are hidden as a whole. isVisibleTo asks whether the button
        // would show if its page did, so the check holds for all four.
        EXPECT_FALSE(GetDlgItem(page.m_hWnd, 1021)->isVisibleTo(page.m_hWnd)) << "no stepping for a placed one";
    }
    EXPECT_EQ(GetWindowTextSjis(sheet.m_hSheetWnd), "\x83L\x83\x83\x83\x89\x83\x66\x81\x5B\x83\x5E");  // キャラデータ
    auto& flows = static_cast<cPageChara4&>(*sheet.Page(3));
    EXPECT_EQ(flows.m_WorkFlows.size(), 1u);
    EXPECT_FALSE(sheet.Page(0)->IsEnabled(1256)) << "a placed character keeps its operation";
    SendCommand(flows, 1067);
    EXPECT_EQ(flows.m_WorkFlows.size(), 1u) << "the last flow stays";
    SheetButton(sheet, "2");
    EXPECT_TRUE(stage.CharaCells()[2].m_flows.empty()) << "cancel writes nothing back";
    EXPECT_EQ(closed, 1);
}

// The window is as tall as its tallest settings page, with nothing cut at the bottom:
// the flow page lays its lists out in that height, no control over another (its item
// host's OK and cancel included).
TEST_F(CharaWindowTest, ThePagesFillTheWindowAndTheFlowPageKeepsItsControlsApart)
{
    cSheetCharaData& sheet = OpenPlaced(2);
    ExpectCentredOnScreen(sheet.m_hSheetWnd);
    int settingsBottom = 0;
    for (int32_t i = 0; i < 4; ++i) {
        QWidget* page = sheet.Page(i)->m_hWnd;
        int bottom = 0;
        // Direct children only, because their geometry is relative to the page; a widget nested in
        // a combo box is placed relative to that box.
        for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(page))
                bottom = std::max(bottom, child->geometry().bottom() + 1);
        // QRect::bottom() is y + height - 1, hence the + 1 above: a child at y 10 with height 20
        // reports 29 but needs a page 30 high.
        EXPECT_LE(bottom, page->height()) << "page " << i + 1;
        // The flow page is laid out in the height the settings pages dictate, so it may not count
        // towards that height.
        if (i < 3)
            settingsBottom = std::max(settingsBottom, bottom);
    }
    EXPECT_LE(sheet.Page(0)->m_hWnd->height() - settingsBottom, 16) << "empty below every settings page";

    std::vector<std::pair<uint16_t, QRect>> shown;
    // Reads positions from the dialog template instead of the live widgets. 1000 and 1001 are let
    // in without the visible style, and controls of no size are skipped as they cover nothing.
    for (const ControlTemplate& c : FindDialogTemplate(IDD_PAGE_CHARA4)->controls)
        if (((c.style & WS_VISIBLE) || c.id == 1000 || c.id == 1001) && c.width > 0 && c.height > 0)
            shown.push_back({c.id, QRect(c.x, c.y, c.width, c.height)});
    // Starting at a + 1 compares each pair once and no control with itself. Rectangles that merely
    // touch, such as x 0 to 9 and x 10 to 19, don't intersect.
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b)
            EXPECT_FALSE(shown[a].second.intersects(shown[b].second)) << shown[a].first << " " << shown[b].first;
}

// Every label and check box of every page shows its whole text (a long one wrapped where
// it wraps), and no shown control lies over another.
TEST_F(CharaWindowTest, EveryTextShowsWholeAndNoControlLiesOverAnother)
{
    cSheetCharaData& sheet = OpenEntry(kStagePalette, 1);
    for (int32_t i = 0; i < 4; ++i) {
        sheet.SetCurPage(i);
        // Lets Qt finish showing and laying out the page just turned to, since the texts are
        // measured against their final sizes.
        QApplication::processEvents();
        ExpectTextsWholeAndApart(sheet.Page(i)->m_hWnd, "page " + std::to_string(i + 1));
    }
    sheet.Finish(false);
}

TEST_F(CharaWindowTest, NoInheritanceClearsEveryFlag)
{
    cEdChara& placed = stage.CharaCells().Edit(2);
    placed.m_cInheritKind = 1;
    placed.m_wInheritIndex = 1;
    // Sized before single flags are set, as index 36 must exist.
    placed.m_bbInherit.assign(cEdChara::kInheritGroupCount, 0);
    // Three flags far apart, so that clearing just the name's flag would not pass.
    placed.m_bbInherit[0] = placed.m_bbInherit[20] = placed.m_bbInherit[36] = 1;
    cSheetCharaData& sheet = OpenPlaced(2);
    EXPECT_FALSE(sheet.Page(0)->IsEnabled(1002)) << "the inherited name";
    SelectRow(*sheet.Page(0), 1268, 0);
    EXPECT_TRUE(sheet.Page(0)->IsEnabled(1002));
    EXPECT_FALSE(sheet.Page(0)->IsEnabled(1024));
    sheet.Finish(true);
    EXPECT_EQ(placed.m_cInheritKind, 0);
    for (uint8_t flag : placed.m_bbInherit)
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(state.bStageModified, 1);
}

TEST_F(CharaWindowTest, APageChangeSharesTheEditAndStepsWrap)
{
    cSheetCharaData& sheet = OpenEntry(kStagePalette, 3);
    cPageCharaBase& page2 = *sheet.Page(1);
    sheet.SetCurPage(1);
    page2.Value8(1256)->SetValue(6);
    // SetValue only fills the field; the notice makes the page take the value into its work copy.
    // On this page 1256 is the Z value, on the first page it is the operation.
    SendCommand(page2, 1256, EN_UPDATE);
    sheet.SetCurPage(2);
    EXPECT_EQ(sheet.Page(2)->m_Work.m_cZ, 6);
    SendCommand(*sheet.Page(2), 1022);
    EXPECT_EQ(state.m_nSelIndex, 1) << "past the last entry comes entry 1";
    EXPECT_EQ(sheet.Page(2)->m_Work.m_strName, "sc1");
    SendCommand(*sheet.Page(2), 1021);
    EXPECT_EQ(state.m_nSelIndex, 3);
    EXPECT_EQ(GetWindowTextSjis(GetDlgItem(sheet.Page(2)->m_hWnd, 1023)), "No.3");
    auto& flows = static_cast<cPageChara4&>(*sheet.Page(3));
    sheet.SetCurPage(3);
    SendCommand(flows, 1066);
    // Moves off the first flow beforehand, otherwise the check for row 0 after the step would
    // prove nothing.
    flows.m_cgFlowList.m_Ctrl.SetCurSel(1, 1);
    SendCommand(flows, 1082, LBN_SELCHANGE);
    SendCommand(flows, 1022);
    EXPECT_EQ(flows.m_cgFlowList.m_Ctrl.GetCurIndex(), 0) << "a step starts at the first flow";
    SendCommand(flows, 1021);
    sheet.Finish(true);
    // Z was changed before four steps, from 3 to 1 and back twice, and still has to reach entry 3
    // with OK.
    EXPECT_EQ(stage.m_PaletteCharas[3].m_cZ, 6);
    EXPECT_EQ(lastPage, 3);
}

TEST_F(CharaWindowTest, PlayerCharacterPagesAndTimingNote)
{
    stage.m_PaletteCharas[1].m_cControl = 0;
    cSheetCharaData& sheet = OpenEntry(kStagePalette, 1);
    // All four pages follow the operation from the opening on, before any of them is turned to.
    EXPECT_FALSE(sheet.Page(0)->IsEnabled(1044));
    EXPECT_TRUE(sheet.Page(0)->IsEnabled(1256));
    EXPECT_TRUE(sheet.Page(1)->IsEnabled(1267));
    EXPECT_FALSE(sheet.Page(1)->IsEnabled(1262));
    EXPECT_FALSE(sheet.Page(2)->IsEnabled(1071));
    SelectRow(*sheet.Page(0), 1256, 1);
    EXPECT_TRUE(sheet.Page(0)->IsEnabled(1044));

    auto& flows = static_cast<cPageChara4&>(*sheet.Page(3));
    sheet.SetCurPage(3);
    // The group is chosen first so that the timing has one to take away: timing 3 resets it to 0
    // and greys its box.
    SelectRow(flows, 1097, 3);
    SelectRow(flows, 1089, 3);
    // rfind with position 0 can match only at the very start, so this tests how the note begins
    // and leaves the rest open.
    EXPECT_EQ(GetWindowTextSjis(GetDlgItem(flows.m_hWnd, 1417)).rfind("\x81\xA6\x8E\xC0\x8D\x73", 0), 0u);
    EXPECT_FALSE(flows.IsEnabled(1097));
    EXPECT_EQ(flows.m_WorkFlows[0].m_cGroup, 0) << "a timing other than always takes the group away";
    EXPECT_EQ(flows.m_WorkFlows[0].m_cTrigger, 3);
    SelectRow(flows, 1089, 0);
    EXPECT_TRUE(flows.IsEnabled(1097));
    EXPECT_EQ(GetWindowTextSjis(GetDlgItem(flows.m_hWnd, 1417)), " ");
}

TEST_F(CharaWindowTest, AFlowGetsAKeyConditionAndAStraightMovement)
{
    cSheetCharaData& sheet = OpenPlaced(2);
    sheet.SetCurPage(3);
    auto& flows = static_cast<cPageChara4&>(*sheet.Page(3));
    SendCommand(flows, 1066);
    EXPECT_EQ(flows.m_WorkFlows.size(), 2u);
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(flows.m_hWnd, 1082));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 3) << "two flows and the end row";

    // The answer has to be prepared before the command is sent: the dialog is modal, so
    // SendCommand doesn't return until it has been closed.
    WhenModal(IDD_KEY_COND, [](cDialog& dialog) {
        SelectRow(dialog, 1092, 1);
        SendCommand(dialog, 1000);
    });
    SendCommand(flows, 1091);
    WhenModal(IDD_KEY_COND, [](cDialog& dialog) { SendCommand(dialog, 1001); });
    SendCommand(flows, 1091);
    EXPECT_EQ(flows.m_EditFlow.m_keyConds.size(), 1u) << "the cancelled insert is taken back";

    // Nested because the chooser opens dialog 208 from within its own command; the inner answer
    // must be waiting before 1268 is sent.
    WhenModal(IDD_CMD_SELECT, [](cDialog& chooser) {
        WhenModal(208, [](cDialog& dialog) { SendCommand(dialog, 1000); });
        SendCommand(chooser, 1268);
    });
    SendCommand(flows, 1068);
    ASSERT_EQ(flows.m_EditFlow.m_commands.size(), 1u);
    // m_EditFlow is the flow being edited and m_WorkFlows the whole list, so a new command has to
    // show up in both without the user leaving the flow.
    EXPECT_EQ(flows.m_WorkFlows[0].m_commands.size(), 1u) << "stored into the flow list at once";
    EXPECT_NE(list->item(0)->text().indexOf(QString::fromUtf8("×1")), -1) << list->item(0)->text().toStdString();

    SheetButton(sheet, "1");
    const cEdChara& placed = stage.CharaCells()[2];
    ASSERT_EQ(placed.m_flows.size(), 2u);
    ASSERT_EQ(placed.m_flows[0].m_keyConds.size(), 1u);
    EXPECT_EQ(placed.m_flows[0].m_keyConds[0].m_keyStates[2], 1);
    ASSERT_EQ(placed.m_flows[0].m_commands.size(), 1u);
    EXPECT_EQ(placed.m_flows[0].m_commands[0].m_cKind, CMD_MOVE_STRAIGHT);
    EXPECT_TRUE(placed.m_flows[0].m_commands[0].m_pMove);
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace

namespace {

TEST_F(CharaWindowTest, ARightClickOnAFlowPageListShowsItsMenuAndChangesNothing)
{
    // Two flows give the flow list a second row to click, which makes the change of the current
    // row visible.
    stage.CharaCells().Edit(2).m_flows.assign(2, cEdFlow());
    cSheetCharaData& sheet = OpenPlaced(2);
    sheet.SetCurPage(3);
    auto& flows = static_cast<cPageChara4&>(*sheet.Page(3));
    auto* apply = sheet.m_hSheetWnd->findChild<QPushButton*>("12321");
    // The flow list 1082 comes first, because the apply button can only be judged before one list
    // takes the focus from another.
    for (uint16_t id : {uint16_t(1082), uint16_t(1086), uint16_t(1094), uint16_t(1095)}) {
        auto* list = qobject_cast<QListWidget*>(GetDlgItem(flows.m_hWnd, id));
        ASSERT_TRUE(list) << id;
        bool applyOn = true;
        EXPECT_NE(MenuOnRightClick(list, id == 1082 ? 1 : 0, [&] { applyOn = apply->isEnabled(); }).indexOf(QString::fromUtf8("切り取り")), -1)
            << id;
        if (id == 1082) {
            // later lists take the focus from the one before: a notice the sheet hears of
            EXPECT_FALSE(applyOn);
        }
    }
    EXPECT_EQ(flows.m_cgFlowList.m_Ctrl.GetCurIndex(), 1) << "the row under the cursor became current";
    SheetButton(sheet, "2");
}

TEST_F(CharaWindowTest, ClosingByKeyLeavesNoPageWithTheRegistry)
{
    registry.InstallMessageHook();
    // Space on OK, then Escape on the sheet: each closes it, on the second page as the user left it.
    for (const auto& [key, expectClosed] : {std::pair{Qt::Key_Space, 1}, std::pair{Qt::Key_Escape, 2}}) {
        // Set again in each round, as the sheet writes its last page back here.
        lastPage = 1;
        cSheetCharaData& sheet = OpenPlaced(2);
        QApplication::setActiveWindow(sheet.m_hSheetWnd);
        auto* ok = sheet.m_hSheetWnd->findChild<QPushButton*>("1");
        ASSERT_TRUE(ok);
        // Both keys go to the OK button. Space clicks it, while a push button has no use for
        // Escape and passes it on to its parents, up to the sheet.
        ok->setFocus();
        QTest::keyClick(ok, key);
        // Widgets dropped with deleteLater go only when their DeferredDelete event is delivered,
        // which processEvents alone may not do. Several rounds catch events posted while earlier
        // ones were handled.
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The count runs on over both rounds, so it is 1 after Space and 2 after Escape.
        EXPECT_EQ(closed, expectClosed);
        EXPECT_FALSE(CharaWindowHolder()) << key;
        EXPECT_TRUE(registry.Windows().empty()) << key;
        EXPECT_TRUE(registry.Sheets().empty()) << key;
        // Sends one more key to an unrelated window after the sheet is gone, to check that nothing
        // still acts on keys for the closed pages.
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QTest::keyClick(&other, Qt::Key_Space);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

}  // namespace
