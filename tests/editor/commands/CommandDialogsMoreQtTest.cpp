/*
 * Drives command dialogs through their real controls and checks both the control states while a
 * dialog is up and what the command holds after it closes. The fixture fills a database, variable
 * lists and item lists, and hangs them with recording sound and music hooks into two shared
 * environments. Run looks up the dialog of a kind, registers a handler and enters the modal loop;
 * the handler does the clicking and must end by closing the dialog, or the loop would not return.
 * Controls are addressed by number, with 1000 as "OK" and 1001 as cancel throughout.
 */
#include "commands/CommandDialogsMore.h"
#include "data/Database.h"
#include "dialogs/InputDialogs.h"
#include "framework/MessageBox.h"
#include "qt/DialogDrive.h"
#include "qt/QtTestApp.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace {

// Owns the data that the dialogs reach through the shared environments, so the environments are
// filled in SetUp and emptied in TearDown, while these members are still alive.
class MoreCommandDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // Entry 0 is a placeholder in these lists, so three entries mean two usable ones. In the
        // music combo row 0 means stopping the music, which makes row and entry number agree
        // there; the sound combo starts at entry 1.
        database.m_Bgms.resize(3);
        database.m_Bgms[1].m_strName = "field";
        database.m_Bgms[1].m_strFileName = "bgm\\field.ogg";
        database.m_Bgms[2].m_strFileName = "bgm\\broken.ogg";
        database.m_Sounds.resize(3);
        database.m_Sounds[2].m_strFileName = "sound\\coin.wav";
        database.m_BmpCharaExcs.resize(2);
        database.m_Effects.resize(3);
        commands.database = &database;
        commands.playSound = [this](const std::string& path) {
            sounds.push_back(path);
            return true;
        };
        common.assign(8, cGValInfo());
        common[5].m_strName = "coins";
        stageVars.assign(5, cGValInfo());
        stageVars[3].m_strName = "keys";
        items.resize(3);
        items[1].m_strName = "apple";
        items[2].m_strName = "pear";
        env.commonVariables = &common;
        env.stageVariables = &stageVars;
        env.commonItems = &items;
        env.stageItems = &stageItems;
        env.playMusic = [this](const std::string& path) {
            music.push_back(path);
            // Any path containing "broken" fails, so music entry 2 takes the failure branch and
            // entry 1 the normal one. `playing` then tells whether music would still be heard.
            playing = path.find("broken") == std::string::npos;
            return playing;
        };
        env.stopMusic = [this] {
            ++stops;
            playing = false;
        };
    }
    void TearDown() override
    {
        // Both environments outlive the fixture and hold pointers to its members and lambdas that
        // capture it; resetting them keeps the next test from reaching destroyed objects.
        env = CommandProjectEnv();
        commands = CommandEnv();
    }
    // Runs the dialog of `kind` on `command` (new or existing) with `act` while it is up.
    int32_t Run(cEdCommand& command, int32_t kind, int32_t isNew, std::function<void(cDlgCmdMore&)> act)
    {
        // The kind is written first because the dialog is created for a command that already
        // carries it. The result is 1 after an accepted "OK" and 0 after cancel or close.
        command.m_cKind = static_cast<int8_t>(kind);
        cListEditContext target;
        target.m_pElement = &command;
        target.m_bNew = isNew;
        const CommandDialogEntry& entry = CommandDialogOf(kind);
        cDlgCmd* dialog = entry.create(entry.dialogId, nullptr, target, &registry, nullptr);
        // Registered before DoModal, which blocks until the dialog closes. The cast requires that
        // the dialog of `kind` derives from cDlgCmdMore, so kinds with another base class can't be
        // run through this helper.
        WhenModal(entry.dialogId, [act](cDialog& d) { act(static_cast<cDlgCmdMore&>(d)); });
        const int32_t result = dialog->DoModal(0);
        // The dialog made by the table's create function belongs to the caller. It is deleted only
        // after the modal loop has ended.
        delete dialog;
        return result;
    }

    CommandProjectEnv& env = CommandProjectEnvironment();
    CommandEnv& commands = CommandEnvironment();
    cDatabase database;
    GValInfoList common, stageVars;
    CheckedVector<cEdItem> items, stageItems;
    std::vector<std::string> sounds, music;
    bool playing = false;
    int stops = 0;
    cWindowRegistry registry;
    ScriptedMessageBoxes boxes;
};

bool Checked(cDialog& d, uint16_t id)
{
    return qobject_cast<QCheckBox*>(GetDlgItem(d.m_hWnd, id))->isChecked();
}

void Tick(cDialog& d, uint16_t id, bool on)
{
    // setChecked changes the state without a click, so the command a click would send is sent by
    // hand; otherwise the dialog would not update its dependent controls.
    qobject_cast<QCheckBox*>(GetDlgItem(d.m_hWnd, id))->setChecked(on);
    SendCommand(d, id);
}

int Rows(cDialog& d, uint16_t id)
{
    return qobject_cast<QComboBox*>(GetDlgItem(d.m_hWnd, id))->count();
}

TEST_F(MoreCommandDialogs, MessagePauseDecidesParallelAndEraseDisablesAllButTheId)
{
    struct Case {
        int displayTime;
        bool pauseEnabled;
        bool paused;
        int8_t parallel;
    };
    // A display time of -1 leaves the row a new command starts with. The last column is the
    // reverse of the pause tick: row 1 unticks it and gives parallel 1, row 2 ticks it and gives
    // 0.
    const Case cases[] = {{-1, false, true, 0}, {1, false, false, 1}, {2, true, true, 0}};
    for (const Case& c : cases) {
        cEdCommand command;
        EXPECT_EQ(Run(command, CMD_MESSAGE, 1, [&c](cDlgCmdMore& d) {
                      EXPECT_FALSE(qobject_cast<QPushButton*>(GetDlgItem(d.m_hWnd, 1000))->isDefault());
                      if (c.displayTime >= 0)
                          SelectRow(d, 1233, c.displayTime);
                      EXPECT_EQ(d.IsEnabled(1231), c.pauseEnabled);
                      EXPECT_EQ(Checked(d, 1231), c.paused);
                      EXPECT_TRUE(Checked(d, 1234));
                      EXPECT_TRUE(Checked(d, 1238));
                      EXPECT_FALSE(d.IsEnabled(1206));
                      SendCommand(d, 1000);
                  }),
                  1);
        EXPECT_EQ(command.m_cParallel, c.parallel) << c.displayTime;
        EXPECT_EQ(command.m_params[7], 30);
    }
    cEdCommand command;
    Run(command, CMD_MESSAGE, 1, [](cDlgCmdMore& d) {
        Tick(d, 1237, true);
        // Erasing needs no text, timing or position, so all of these are locked. The id pair is
        // independent of that: 1458 follows the tick of 1457 even while erasing is on.
        for (uint16_t id : {1002, 1235, 1238, 1234, 1456, 1231, 1206, 1040, 1113, 1232, 1233})
            EXPECT_FALSE(d.IsEnabled(id)) << id;
        EXPECT_FALSE(d.IsEnabled(1458));
        Tick(d, 1457, true);
        EXPECT_TRUE(d.IsEnabled(1458));
        // Unticking returns each control to what its own rule says, not simply to enabled: 1231
        // stays locked, as in the first case above.
        Tick(d, 1237, false);
        EXPECT_TRUE(d.IsEnabled(1002));
        EXPECT_FALSE(d.IsEnabled(1231)) << "key wait keeps the pause fixed";
        SendCommand(d, 1001);
    });
}

TEST_F(MoreCommandDialogs, RenamesWriteCommonNamesAtOnceAndReportAFailedWrite)
{
    TempDir dir;
    // A directory of this name makes opening a file for writing fail, which gives the second case
    // its failed write.
    ASSERT_EQ(::mkdir("taken", 0755), 0);
    struct Case {
        int32_t kind;
        uint16_t combo, button;
        bool stage;
        const char* file;
        size_t boxes;
    };
    // The second case expects one message box, yet the new name must still stand in memory. The
    // third renames a stage variable, which must not write the common file, so "stage.dat" can't
    // be read afterwards.
    const Case cases[] = {{CMD_MESSAGE, 1046, 1378, false, "GValInfo.dat", 0},
                          {CMD_CODE, 1045, 1378, false, "taken", 1},
                          {CMD_CODE, 1049, 1051, true, "stage.dat", 0}};
    for (const Case& c : cases) {
        env.commonVariableFile = c.file;
        boxes.Clear();
        cEdCommand command;
        Run(command, c.kind, 1, [&c](cDlgCmdMore& d) {
            // The input dialog opens from inside the button's command, so its handler has to be
            // waiting before the button is pressed.
            WhenModal(IDD_INPUT_STRING, [](cDialog& input) {
                SetWindowTextSjis(GetDlgItem(input.m_hWnd, 1003), "gold");
                SendCommand(input, 1000);
            });
            // Rows begin with entry 1, so row 4 is common variable 5 ("coins") and row 2 is stage
            // variable 3 ("keys").
            SelectRow(d, c.combo, c.stage ? 2 : 4);
            SendCommand(d, c.button);
            auto* combo = qobject_cast<QComboBox*>(GetDlgItem(d.m_hWnd, c.combo));
            // The rename has to show the new name in the combo without moving the selection.
            EXPECT_EQ(combo->currentIndex(), c.stage ? 2 : 4);
            EXPECT_NE(GetWindowTextSjis(GetDlgItem(d.m_hWnd, c.combo)).find("gold"), std::string::npos);
            SendCommand(d, 1001);
        });
        EXPECT_EQ((c.stage ? stageVars[3] : common[5]).m_strName, "gold") << c.kind;
        EXPECT_EQ(boxes.Boxes().size(), c.boxes) << c.file;
        GValInfoList read;
        // Compares two truths: the file is readable exactly when a common variable was renamed and
        // the write succeeded.
        EXPECT_EQ(ReadGValInfo(read, c.file) == 1, !c.stage && c.boxes == 0) << c.file;
        if (!c.stage && c.boxes == 0)
            EXPECT_EQ(read.CheckedAt(5).m_strName, "gold");
        // Puts the old name back, so the next common case can't pass on the strength of the
        // earlier rename.
        common[5].m_strName = "coins";
    }
    cEdCommand command;
    Run(command, CMD_STATUS, 1, [](cDlgCmdMore& d) {
        // No handler for an input dialog is registered here, so the command must open none.
        SendCommand(d, 1405);  // left side a character variable: no rename
        SendCommand(d, 1001);
    });
    EXPECT_EQ(common[5].m_strName, "coins");
}

TEST_F(MoreCommandDialogs, CodeDialogRefusesWhatTheCheckRejects)
{
    cEdCommand command;
    EXPECT_EQ(Run(command, CMD_CODE, 1, [this](cDlgCmdMore& d) {
                  // This text is refused: one message, the dialog still open and the typed text
                  // kept for correction. The second text passes, so the same dialog then closes
                  // with 1.
                  SetWindowTextSjis(GetDlgItem(d.m_hWnd, 1377), "x = 1");
                  SendCommand(d, 1000);
                  EXPECT_EQ(boxes.Boxes().size(), 1u) << "the check's message";
                  EXPECT_TRUE(d.m_hWnd->isVisible()) << "the dialog stays open";
                  EXPECT_EQ(GetWindowTextSjis(GetDlgItem(d.m_hWnd, 1377)), "x = 1");
                  SetWindowTextSjis(GetDlgItem(d.m_hWnd, 1377), "hp = hp + 10");
                  SendCommand(d, 1000);
              }),
              1);
    EXPECT_EQ(command.m_strText, "hp = hp + 10");
    EXPECT_EQ(command.m_cParallel, 1);
    // A text the check refuses is put straight into the command. Closing the window must return 0
    // and leave it alone, neither checked into something else nor cleared.
    command.m_strText = "x = 1";
    EXPECT_EQ(Run(command, CMD_CODE, 0, [](cDlgCmdMore& d) { SendMessage(d.m_hWnd, WM_CLOSE, 0, 0); }), 0);
    EXPECT_EQ(command.m_strText, "x = 1");
}

TEST_F(MoreCommandDialogs, MusicPlaysOnRequestAndStopsOnEveryClose)
{
    cEdCommand command;
    using Act = std::function<void(cDlgCmdMore&)>;
    // The three ways out: "OK", cancel and the window's close button. Each has to stop the music
    // by itself.
    const Act closes[] = {[](cDlgCmdMore& d) { SendCommand(d, 1000); }, [](cDlgCmdMore& d) { SendCommand(d, 1001); },
                          [](cDlgCmdMore& d) { SendMessage(d.m_hWnd, WM_CLOSE, 0, 0); }};
    for (const Act& close : closes) {
        stops = 0;
        music.clear();
        // The same command is used three times, but each run is marked new, so the dialog starts
        // on row 1 again whatever the previous run stored.
        Run(command, CMD_BGM, 1, [this, &close](cDlgCmdMore& d) {
            EXPECT_EQ(qobject_cast<QComboBox*>(GetDlgItem(d.m_hWnd, 11222))->currentIndex(), 1);
            SendCommand(d, 1309);
            EXPECT_TRUE(playing);
            close(d);
        });
        EXPECT_EQ(music, std::vector<std::string>{"bgm\\field.ogg"});
        EXPECT_FALSE(playing);
        // Only a lower bound, since a close may stop the music more than once; what matters is
        // that nothing is playing afterwards.
        EXPECT_GE(stops, 1);
    }
    music.clear();
    Run(command, CMD_BGM, 0, [this](cDlgCmdMore& d) {
        SelectRow(d, 11222, 0);
        SendCommand(d, 1309);
        EXPECT_TRUE(music.empty()) << "stopping the music plays nothing";
        // Entry 2 is the broken file: a message appears and the dialog stays open, yet "OK" still
        // stores the choice as 2.
        SelectRow(d, 11222, 2);
        SendCommand(d, 1309);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        // Box texts are compared as Shift-JIS bytes. The last pair is 0x94 0x73, whose second byte
        // is written as the letter s.
        EXPECT_NE(boxes.Boxes()[0].text.find("\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94s" /* 読み込み失敗 */),
                  std::string::npos);
        EXPECT_TRUE(d.m_hWnd->isVisible());
        SendCommand(d, 1000);
    });
    EXPECT_EQ(command.m_params[0], 2);
}

TEST_F(MoreCommandDialogs, SoundPreviewAndStatusChoices)
{
    cEdCommand sound;
    Run(sound, CMD_SOUND, 1, [this](cDlgCmdMore& d) {
        EXPECT_EQ(qobject_cast<QComboBox*>(GetDlgItem(d.m_hWnd, 1131))->currentIndex(), 0);
        // Choosing the row plays the sound without a further button. Row 1 is sound entry 2, and 2
        // is also what the command stores below.
        SelectRow(d, 1131, 1);
        EXPECT_EQ(sounds, std::vector<std::string>{"sound\\coin.wav"});
        SendCommand(d, 1000);
    });
    EXPECT_EQ(sound.m_params[0], 2);

    cEdCommand status;
    Run(status, CMD_STATUS, 1, [](cDlgCmdMore& d) {
        EXPECT_TRUE(d.IsEnabled(1402));
        EXPECT_FALSE(d.IsEnabled(1405));
        EXPECT_FALSE(d.IsEnabled(1398));
        SelectRow(d, 1401, 1);  // HP
        EXPECT_FALSE(d.IsEnabled(1175));
        EXPECT_TRUE(d.IsEnabled(11180));
        EXPECT_TRUE(d.IsEnabled(1398));
        SelectRow(d, 1401, 6);  // Z
        EXPECT_FALSE(d.IsEnabled(1175));
        // The allowed range follows the chosen row, so it is read again after each choice that can
        // change it.
        EXPECT_EQ(d.Value32(1403)->m_Max, 8);
        // Choosing another left side refills 1401 with that side's own rows; the 5 rows replace
        // the ones for characters.
        SelectRow(d, 1400, 2);  // system
        EXPECT_EQ(Rows(d, 1401), 5);
        EXPECT_FALSE(d.IsEnabled(1399));
        // Two choices are needed before the stage variables appear: first that the right side is a
        // variable, then that it is one of the stage. The list of 5 has 4 rows, as entry 0 is not
        // offered.
        SelectRow(d, 11177, 3);  // right side a variable
        SelectRow(d, 11179, 1);  // of the stage
        EXPECT_TRUE(d.IsEnabled(1052));
        EXPECT_EQ(Rows(d, 1051), 4);
        SendCommand(d, 1000);
    });
    EXPECT_EQ(status.m_params[3], 2);
    EXPECT_EQ(status.m_params[6], 3);
    EXPECT_EQ(status.m_params[16], 1) << "the bar stays stored though disabled";

    cEdCommand state;
    Run(state, CMD_STATUS2, 1, [](cDlgCmdMore& d) {
        SelectRow(d, 1173, 5);  // giant
        EXPECT_EQ(Rows(d, 1397), 10);
        SendCommand(d, 1000);
    });
    EXPECT_EQ(state.m_params[1], 5);
    EXPECT_EQ(state.m_params[2], 1) << "\"しない\" is stored as 1";
}

TEST_F(MoreCommandDialogs, ItemGraphicEffectPictureAndColourControls)
{
    cEdCommand item;
    Run(item, CMD_GET_ITEM, 1, [](cDlgCmdMore& d) {
        EXPECT_EQ(Rows(d, 1408), 2);
        EXPECT_FALSE(d.IsShown(1450)) << "no character window is current";
        SendCommand(d, 1001);
    });
    // Up to here both hooks were unset, which gave two palettes and a hidden 1450. Setting them
    // between the two runs shows that the next dialog reacts to them.
    env.editingCommonEntry = [] { return true; };
    env.charaWindowCurrent = [] { return true; };
    Run(item, CMD_GET_ITEM, 1, [](cDlgCmdMore& d) {
        EXPECT_EQ(Rows(d, 1408), 1) << "a common entry offers the common palette only";
        EXPECT_EQ(Rows(d, 1409), 2);
        EXPECT_TRUE(d.IsShown(1450));
        // Row 1 is "pear", item 2, since rows start at item 1; hence the stored 2 below.
        SelectRow(d, 1409, 1);
        SendCommand(d, 1000);
    });
    EXPECT_EQ(item.m_params[1], 2);

    int32_t pickedKind = -1;
    // Stands in for the cell picker: it writes cell 7, returns 1 for a picked cell and notes the
    // kind it was asked to open on.
    env.pickCell = [&pickedKind](int16_t* cell, int32_t kind, cDialog*, cCtrl*) {
        pickedKind = kind;
        *cell = 7;
        return 1;
    };
    cEdCommand graphic;
    Run(graphic, CMD_CHANGE_GRAPHIC, 1, [](cDlgCmdMore& d) {
        SendCommand(d, 1446);
        EXPECT_EQ(d.Value32(1036)->GetValue(), 7) << "the picked cell";
        EXPECT_TRUE(d.IsEnabled(1038));
        EXPECT_TRUE(d.IsEnabled(1446));
        EXPECT_FALSE(static_cast<cDlgCmdChangeGraphic&>(d).m_Preview.isNull());
        // Row 4 has no cell to pick: the button is locked and the value, 7 a moment ago, is now
        // limited to 1. Row 0 unlocks the button but keeps 1038 off.
        SelectRow(d, 1254, 4);
        EXPECT_FALSE(d.IsEnabled(1446));
        EXPECT_EQ(d.Value32(1036)->m_Max, 1);
        SelectRow(d, 1254, 0);
        EXPECT_FALSE(d.IsEnabled(1038));
        EXPECT_TRUE(d.IsEnabled(1446));
        SendCommand(d, 1446);
        SendCommand(d, 1001);
    });
    // Each pick overwrites the noted kind, so this is the second pick, made after row 0 was
    // chosen.
    EXPECT_EQ(pickedKind, 0) << "the picker opens on the chosen kind";
    EXPECT_EQ(graphic.m_params[1], 1) << "cancel stores nothing";

    cEdCommand effect;
    Run(effect, CMD_EFFECT, 1, [](cDlgCmdMore& d) {
        EXPECT_FALSE(d.IsEnabled(1206));
        SelectRow(d, 1230, 0);
        // Row 0 leaves nothing to set, so all of these are locked; row 1 gives the tick 1231 back.
        for (uint16_t id : {1232, 1040, 1048, 1208, 1231})
            EXPECT_FALSE(d.IsEnabled(id)) << id;
        SelectRow(d, 1230, 1);
        EXPECT_TRUE(d.IsEnabled(1231));
        Tick(d, 1231, true);
        SendCommand(d, 1000);
    });
    // Ticking 1231 stores parallel 0, the same reversal as in the message dialog.
    EXPECT_EQ(effect.m_cParallel, 0);
    EXPECT_EQ(effect.m_params[6], 100);

    cEdCommand picture;
    Run(picture, CMD_PICTURE, 1, [](cDlgCmdMore& d) {
        EXPECT_TRUE(Checked(d, 1181));
        EXPECT_TRUE(Checked(d, 1231));
        // The tick is set and can't be changed for a new picture, so the command is stored with
        // parallel 0.
        EXPECT_FALSE(d.IsEnabled(1231));
        SendCommand(d, 1000);
    });
    EXPECT_EQ(picture.m_cParallel, 0);

    cEdCommand colour;
    Run(colour, CMD_SCREEN_COLOR, 1, [](cDlgCmdMore& d) {
        auto& dialog = static_cast<cDlgCmdScreenColor&>(d);
        EXPECT_EQ(dialog.m_nSwatch, 0u);
        // 200 is 0xC8, so a swatch of 0xC80000 shows that slider 1245 fills bits 16 to 23 while
        // the other two colours stay 0.
        CtrlWithId(dialog.m_Sliders, 1245)->SetPos(200);
        SendCommand(d, 1242, EN_UPDATE);
        EXPECT_EQ(dialog.m_nSwatch, 0xC80000u);
        Tick(d, 1248, true);
        EXPECT_TRUE(d.IsEnabled(1208));
        // This tick overrules 1248: it is cleared, and 1208, which depended on it, is locked
        // again. The locked slider keeps its value, as the stored 200 below shows.
        Tick(d, 1241, true);
        EXPECT_FALSE(d.IsEnabled(1245));
        EXPECT_FALSE(Checked(d, 1248));
        EXPECT_FALSE(d.IsEnabled(1208));
        SendCommand(d, 1000);
    });
    EXPECT_EQ(colour.m_params[0], 200);
    EXPECT_EQ(colour.m_params[4], 1);
}

TEST_F(MoreCommandDialogs, WarpAndTargetFollowTheirChoices)
{
    cEdCommand warp;
    // Marked as existing but without a movement record, so the dialog has to cope with the missing
    // record and create one for storing.
    warp.m_cKind = CMD_WARP;
    Run(warp, CMD_WARP, 0, [](cDlgCmdMore& d) {
        SelectRow(d, 1127, 2);
        SelectRow(d, 1129, 1);
        // This pair of choices rules out flipping: 1144 is unticked as well as locked, which is
        // why the record ends with 0 there.
        EXPECT_FALSE(d.IsEnabled(1144));
        EXPECT_FALSE(Checked(d, 1144));
        EXPECT_FALSE(d.IsEnabled(1122));
        SendCommand(d, 1000);
    });
    ASSERT_TRUE(warp.m_pMove) << "an existing warp without its record gets one";
    EXPECT_EQ(warp.m_pMove->m_cAimType, 2);
    EXPECT_EQ(warp.m_pMove->m_bFlipX, 0);

    cEdCommand target;
    Run(target, CMD_SET_TARGET, 1, [](cDlgCmdMore& d) {
        EXPECT_TRUE(Checked(d, 1392));
        EXPECT_TRUE(Checked(d, 1396));
        EXPECT_FALSE(d.IsEnabled(1391));
        SelectRow(d, 1390, 2);
        EXPECT_TRUE(d.IsEnabled(1391));
        EXPECT_TRUE(d.IsEnabled(1394));
        // 1391 is open for row 2 alone of the rows tried here, while 1394 stays open for both row
        // 2 and row 3.
        SelectRow(d, 1390, 3);
        EXPECT_FALSE(d.IsEnabled(1391));
        EXPECT_TRUE(d.IsEnabled(1394));
        SendCommand(d, 1000);
    });
    EXPECT_EQ(target.m_params[0], 3);
}

}  // namespace
