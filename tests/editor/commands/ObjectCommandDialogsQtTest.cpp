/*
 * Opens the object command dialogs as real Qt windows, works their controls and then checks what
 * they wrote into the command. Run builds the dialog that CommandDialogOf names for the command's
 * kind, queues a callback for the moment it is up and blocks until the callback closes it with
 * command 1000 (result 1) or 1001 (result 0). Inside the callback the tests read controls by id;
 * after Run they read the command. The dialogs get their lists from global environments, which the
 * fixture fills before a test and resets after it.
 */
#include "commands/ObjectCommandDialogs.h"
#include "commands/ObjectCommandRules.h"
#include "data/Block.h"
#include "data/Chara.h"
#include "data/Database.h"
#include "data/Inherit.h"
#include "data/Item.h"
#include "data/ValidationContext.h"
#include "framework/MessageBox.h"
#include "palette/EditModel.h"
#include "qt/DialogDrive.h"
#include "qt/QtTestApp.h"

#include "Bitmap.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Holds the data the dialogs list and the previous values of some globals. Other globals point
// into members of this object, so they must be put back before it is destroyed; TearDown runs
// early enough for that.
class ObjectCommandDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        database.m_Effects.resize(2);
        database.m_Sounds.resize(2);
        database.m_SwordTypes.resize(3);
        CommandEnvironment().database = &database;
        // Entry 0 is not offered in the dialogs, so three blocks make two rows and the four stage
        // items below make three. The named blocks, entries 1 and 2, therefore appear in rows 0
        // and 1.
        for (auto* list : {&commonBlocks, &stageBlocks})
            list->resize(3);
        commonBlocks[1].m_strName = "wall";
        stageBlocks[2].m_strName = "door";
        commonItems.resize(2);
        stageItems.resize(4);
        commonLists.blocks = &commonBlocks;
        commonLists.items = &commonItems;
        stageLists.blocks = &stageBlocks;
        stageLists.items = &stageItems;
        savedCommon = CommonPaletteLists();
        savedStage = StagePaletteLists();
        CommonPaletteLists() = commonLists;
        StagePaletteLists() = stageLists;
        savedContext = CurrentValidationContext();
        // Editing the stage palette lets a summon refer to both palettes; with kEditCommonPalette
        // only the common one is offered, as the block summon test shows.
        nEditSource = kEditStagePalette;
    }
    void TearDown() override
    {
        // Both environments go back to their default state. This also drops the pointer to the
        // database member and the shot sheet callback a test may have installed, whose bitmap was
        // local to that test.
        CommandEnvironment() = CommandEnv();
        ObjectCommandEnvironment() = ObjectCommandEnv();
        CommonPaletteLists() = savedCommon;
        StagePaletteLists() = savedStage;
        CurrentValidationContext() = savedContext;
        nEditSource = kEditPlaced;
    }
    // Runs the dialog of a kind on `command`; `act` drives it once it is up.
    int32_t Run(cEdCommand& command, int32_t isNew, uint16_t dialogId, std::function<void(cDlgCmdObject&)> act)
    {
        cListEditContext target;
        target.m_pElement = &command;
        target.m_bNew = isNew;
        // CharaKind brings commands of both tables to one kind, so an item list's stage clear
        // finds the same dialog as a character's.
        const CommandDialogEntry& entry = CommandDialogOf(command.CharaKind());
        cDlgCmd* dialog = entry.create(dialogId, nullptr, target, &registry, nullptr);
        // Has to be registered before DoModal, which does not return until the dialog closes; the
        // callback must therefore end by sending 1000 or 1001. The cast is unchecked, so Run suits
        // only kinds whose dialog derives from cDlgCmdObject.
        WhenModal(dialogId, [act](cDialog& d) { act(static_cast<cDlgCmdObject&>(d)); });
        const int32_t result = dialog->DoModal(0);
        delete dialog;
        return result;
    }
    static cEdCommand Command(int32_t table, int32_t kind)
    {
        cEdCommand command;
        command.m_cTable = static_cast<int8_t>(table);
        command.m_cKind = static_cast<int8_t>(kind);
        return command;
    }
    static bool Enabled(cDialog& d, uint16_t id) { return GetDlgItem(d.m_hWnd, id)->isEnabled(); }
    static std::string Row(cDialog& d, uint16_t id, int row)
    {
        // qobject_cast gives null for another widget type, so the id must belong to a combo box.
        // The text comes back as UTF-8.
        return qobject_cast<QComboBox*>(GetDlgItem(d.m_hWnd, id))->itemText(row).toStdString();
    }
    static int Rows(cDialog& d, uint16_t id) { return qobject_cast<QComboBox*>(GetDlgItem(d.m_hWnd, id))->count(); }

    cDatabase database;
    CheckedVector<cEdBlock> commonBlocks, stageBlocks;
    CheckedVector<cEdItem> commonItems, stageItems;
    PaletteLists commonLists, stageLists, savedCommon, savedStage;
    ValidationContext savedContext;
    cWindowRegistry registry;
    ScriptedMessageBoxes boxes;
};

TEST_F(ObjectCommandDialogs, EveryDialogAttachesItsOwnBindingsInBothTables)
{
    const std::pair<int32_t, int32_t> kinds[] = {{0, CMD_SHOT},         {0, CMD_SWORD},       {0, CMD_SUMMON_BLOCK},
                                                 {0, CMD_SUMMON_CHARA}, {0, CMD_SUMMON_ITEM}, {0, CMD_FLOW_CONTROL},
                                                 {0, CMD_STAGE_CLEAR},  {0, CMD_GAME_WAIT},   {1, 2},
                                                 {1, 3}};
    for (const auto& [table, kind] : kinds) {
        cEdCommand command = Command(table, kind);
        const uint16_t id = CommandDialogOf(command.CharaKind()).dialogId;
        EXPECT_EQ(Run(command, 1, id,
                      [](cDlgCmdObject& d) {
                          // Each value and check slot must be tied to a control. The two counts
                          // are added because either one above 0 is an error.
                          EXPECT_EQ(Unattached(d.m_Values8) + Unattached(d.m_Checks32), 0) << d.m_nDialogId;
                          SendCommand(d, 1000);
                      }),
                  1)
            << kind;
    }
    // No dialog may have raised a message box, neither on opening nor on OK with its defaults
    // untouched.
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ObjectCommandDialogs, NewShotShowsItsDefaultsAndPreviewsTheClampedGraphic)
{
    cBitmap sheet;
    // The sheet is cut into columns 32 pixels wide that hold 480 / 16 = 30 graphics each. Graphic
    // 1 is column 0, row 1, so its y starts at 16. Graphic 120 is 4 * 30, which means column 4,
    // row 0, so its x starts at 4 * 32 = 128.
    sheet.Create(160, 480, 32, 0);
    sheet.Fill(0u);
    QImage& image = const_cast<QImage&>(sheet.Image());
    for (int y = 16; y < 32; ++y)  // graphic 1
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    for (int y = 0; y < 16; ++y)  // graphic 120 (column 4, row 0)
        for (int x = 128; x < 144; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    ObjectCommandEnvironment().shotSheet = [&sheet] { return &sheet; };
    auto pixel = [](cDialog& d) {
        // Reads a pixel from the middle of the 16-pixel cell and masks off alpha, so only the
        // colour is compared.
        return qobject_cast<QLabel*>(GetDlgItem(d.m_hWnd, 1070))->pixmap().toImage().pixel(8, 8) & 0xFFFFFF;
    };
    cEdCommand command = Command(0, CMD_SHOT);
    EXPECT_EQ(Run(command, 1, 209,
                  [&](cDlgCmdObject& d) {
                      EXPECT_EQ(pixel(d), 0xFF0000u) << "graphic 1 drawn";
                      EXPECT_FALSE(Enabled(d, 1261)) << "same force as the user";
                      EXPECT_EQ(Row(d, 1266, qobject_cast<QComboBox*>(GetDlgItem(d.m_hWnd, 1266))->currentIndex()),
                                QString::fromUtf8("しない").toStdString());
                      EXPECT_FALSE(Enabled(d, 12640)) << "no item";
                      d.Value16(1036)->SetValue(999);
                      // The change notification is sent by hand after the value is set, so that
                      // the dialog limits the number and redraws the preview.
                      SendCommand(d, 1036, EN_CHANGE);
                      EXPECT_EQ(pixel(d), 0x0000FFu) << "999 is drawn as 120";
                      SelectRow(d, 1270, 2);
                      EXPECT_TRUE(Enabled(d, 12640));
                      EXPECT_EQ(Rows(d, 12640), 3) << "the stage palette's items from entry 1";
                      SendCommand(d, 1000);
                  }),
              1);
    // The record gets the limited 120 and not the 999 that was entered.
    EXPECT_EQ(command.m_pShot->m_wGraphic, 120);
    EXPECT_EQ(command.m_pShot->m_cHitItemSource, 2);
    EXPECT_EQ(command.m_wTime, 1);
    EXPECT_EQ(command.m_pShot->m_wSpeed, 20);
}

TEST_F(ObjectCommandDialogs, FormationAndMovementDefaultsApplyOnlyToChangesInTheOpenDialog)
{
    cEdCommand command = Command(0, CMD_SHOT);
    // The command is opened as an existing one, so its record has to be made here first. The
    // values 5, 3 and 2 differ from the formation's defaults 0, 1 and 0, which proves that opening
    // the dialog does not reset them.
    CreateShot(command.m_pShot);
    command.m_pShot->m_cFormation = 3;
    command.m_pShot->m_wFormationParams[0] = 5;
    command.m_pShot->m_wFormationParams[1] = 3;
    command.m_pShot->m_wFormationParams[2] = 2;
    EXPECT_EQ(Run(command, 0, 209,
                  [&](cDlgCmdObject& d) {
                      EXPECT_EQ(d.Value16(1041)->GetValue(), 5);
                      EXPECT_EQ(d.Value16(1042)->GetValue(), 3);
                      EXPECT_EQ(d.Value16(1043)->GetValue(), 2);
                      EXPECT_FALSE(Enabled(d, 1063));
                      EXPECT_TRUE(d.Check(1063)->GetCheck());
                      SelectRow(d, 12641, 2);  // 拡散
                      EXPECT_EQ(d.Value16(1041)->GetValue(), 30);
                      EXPECT_FALSE(Enabled(d, 1042));
                      EXPECT_FALSE(Enabled(d, 1043));
                      EXPECT_FALSE(Enabled(d, 1136));
                      EXPECT_TRUE(Enabled(d, 1062));
                      EXPECT_TRUE(Enabled(d, 1063));
                      // Coming back to formation 3 gives its defaults 0, 1 and 0, not the 5, 3 and
                      // 2 it was opened with: the dialog does not remember values per formation.
                      SelectRow(d, 12641, 3);  // 落雷 again
                      EXPECT_EQ(d.Value16(1041)->GetValue(), 0);
                      EXPECT_EQ(d.Value16(1042)->GetValue(), 1);
                      EXPECT_EQ(d.Value16(1043)->GetValue(), 0);
                      SelectRow(d, 12641, 4);  // 爆発
                      EXPECT_FALSE(d.Check(1063)->GetCheck());
                      SelectRow(d, 1265, 8);  // ウェーブ
                      EXPECT_EQ(GetWindowTextSjis(GetDlgItem(d.m_hWnd, 1154)), ShotMoveParam(8, 0).label);
                      EXPECT_EQ(d.Value16(1044)->GetValue(), 4);
                      EXPECT_EQ(d.Value16(1058)->GetValue(), 4);
                      SelectRow(d, 1265, 0);  // 直進
                      EXPECT_FALSE(Enabled(d, 1044));
                      EXPECT_FALSE(Enabled(d, 1060));
                      SendCommand(d, 1001);
                  }),
              0);
    EXPECT_EQ(command.m_pShot->m_wFormationParams[0], 5) << "cancel keeps the record";
    EXPECT_EQ(command.m_pShot->m_cFormation, 3);
}

TEST_F(ObjectCommandDialogs, SwordRunTimeFollowsItsType)
{
    // The run time is the sum of the chosen type's position times, limited to 9999: type 1 gives
    // 12 + 8 + 20 = 40, while type 2 adds up to 10000 and is cut. The times must be set before
    // Run, as the first type's 1 is already shown on opening. The control is disabled because its
    // value is derived.
    CurrentValidationContext().swordPositionTimes = {{1}, {12, 8, 20}, {5000, 5000}};
    cEdCommand command = Command(0, CMD_SWORD);
    EXPECT_EQ(Run(command, 1, 224,
                  [&](cDlgCmdObject& d) {
                      EXPECT_FALSE(Enabled(d, 1113));
                      EXPECT_EQ(d.Value16(1113)->GetValue(), 1);
                      SelectRow(d, 1221, 1);
                      EXPECT_EQ(d.Value16(1113)->GetValue(), 40);
                      SelectRow(d, 1221, 2);
                      EXPECT_EQ(d.Value16(1113)->GetValue(), 9999);
                      SendCommand(d, 1000);
                  }),
              1);
    EXPECT_EQ(command.m_wTime, 9999);
    EXPECT_EQ(command.m_pShot->m_cTrajectory, 2);
    EXPECT_EQ(command.m_pShot->m_nPower, 10);
}

TEST_F(ObjectCommandDialogs, BlockSummonListsThePaletteItsSourceNames)
{
    cEdCommand command = Command(0, CMD_SUMMON_BLOCK);
    EXPECT_EQ(Run(command, 1, 258,
                  [&](cDlgCmdObject& d) {
                      EXPECT_EQ(Rows(d, 1379), 2);
                      EXPECT_EQ(Row(d, 1385, 0), "001 wall");
                      EXPECT_TRUE(d.Check(1057)->GetCheck());
                      EXPECT_FALSE(d.Check(1054)->GetCheck());
                      SelectRow(d, 1129, 1);  // ブロックを消す
                      for (uint16_t id : {1379, 1385, 1054, 1057})
                          EXPECT_FALSE(Enabled(d, id)) << id;
                      SelectRow(d, 1129, 0);
                      EXPECT_TRUE(Enabled(d, 1385));
                      // Changing the palette refills list 1385 from the stage blocks; "door" is
                      // entry 2 and lands in row 1 because entry 0 is left out.
                      SelectRow(d, 1379, 1);
                      EXPECT_EQ(Row(d, 1385, 1), "002 door");
                      SelectRow(d, 12641, 5);  // 包囲
                      EXPECT_TRUE(Enabled(d, 1136));
                      EXPECT_EQ(d.Value16(1041)->GetValue(), 6);
                      SendCommand(d, 1000);
                  }),
              1);
    EXPECT_EQ(command.m_pShot->m_cSummonPalette, 1);
    EXPECT_EQ(command.m_pShot->m_cFormation, 5);

    nEditSource = kEditCommonPalette;
    cEdCommand chara = Command(0, CMD_SUMMON_CHARA);
    EXPECT_EQ(Run(chara, 1, 256,
                  [&](cDlgCmdObject& d) {
                      EXPECT_EQ(Rows(d, 1379), 1) << "only the common palette";
                      EXPECT_EQ(d.Value16(1394)->GetValue(), 100);
                      EXPECT_TRUE(Enabled(d, 1394));
                      EXPECT_FALSE(Enabled(d, 1261));
                      SelectRow(d, 1129, 2);  // 番号で指定
                      EXPECT_TRUE(Enabled(d, 1261));
                      SendCommand(d, 1000);
                  }),
              1);
    EXPECT_EQ(chara.m_pShot->m_cSummonSide, 2);
}

TEST_F(ObjectCommandDialogs, StageClearFromAnItemListStoresItsNineParameters)
{
    cEdCommand command = Command(1, 2);
    EXPECT_EQ(Run(command, 1, 245,
                  [&](cDlgCmdObject& d) {
                      EXPECT_FALSE(Enabled(d, 1314));
                      EXPECT_FALSE(Enabled(d, 1316));
                      EXPECT_FALSE(Enabled(d, 1324));
                      EXPECT_EQ(qobject_cast<QComboBox*>(GetDlgItem(d.m_hWnd, 1324))->currentIndex(), 1);
                      SelectRow(d, 1313, 1);
                      EXPECT_TRUE(Enabled(d, 1314));
                      // The tick is set first and the click then sent as command 1438, so that the
                      // dialog finds the new state when it enables the dependent fields.
                      d.m_Checks32[1].m_Ctrl.SetCheck(1);
                      SendCommand(d, 1438);
                      EXPECT_TRUE(Enabled(d, 1320));
                      EXPECT_TRUE(Enabled(d, 1324));
                      SelectRow(d, 1313, 2);
                      EXPECT_FALSE(Enabled(d, 1314));
                      SendCommand(d, 1000);
                  }),
              1);
    EXPECT_EQ(std::vector<int32_t>(command.m_params.begin(), command.m_params.end()),
              (std::vector<int32_t>{2, 1, 0, 0, 0, 1, 0, 0, 1}));
    EXPECT_EQ(command.m_cTable, 1);

    cEdCommand wait = Command(0, CMD_GAME_WAIT);
    EXPECT_EQ(Run(wait, 1, 244, [](cDlgCmdObject& d) { SendCommand(d, 1000); }), 1);
    // The length of a game wait is kept in its first parameter, 20 by default, while the command's
    // own time stays 0.
    EXPECT_EQ(wait.m_params[0], 20);
    EXPECT_EQ(wait.m_wTime, 0);
}

TEST_F(ObjectCommandDialogs, AnExistingStageClearShowsItsChecksAndOkKeepsThem)
{
    // The numbers 12, 34, 5 and 6 are all different, so a field saved in another one's place would
    // show in the final comparison.
    const std::vector<int32_t> params = {0, 1, 1, 12, 34, 1, 5, 6, 1};
    // The cast gives both pairs the same type, which the braced list needs for its element type to
    // be deduced.
    for (const auto& [table, kind] : {std::pair{0, int32_t(CMD_STAGE_CLEAR)}, std::pair{1, 2}}) {
        cEdCommand command = Command(table, kind);
        command.m_params.assign(params.begin(), params.end());
        EXPECT_EQ(Run(command, 0, 245,
                      [](cDlgCmdObject& d) {
                          for (uint16_t id : {1437, 1438})
                              EXPECT_TRUE(qobject_cast<QAbstractButton*>(GetDlgItem(d.m_hWnd, id))->isChecked()) << id;
                          // The dependent fields have to be usable right on opening, from the
                          // stored ticks alone, as no click is sent.
                          for (uint16_t id : {1316, 1318, 1320, 1322, 1324})
                              EXPECT_TRUE(Enabled(d, id)) << id;
                          SendCommand(d, 1000);
                      }),
                  1);
        EXPECT_EQ(std::vector<int32_t>(command.m_params.begin(), command.m_params.end()), params) << table;
    }
}

}  // namespace
