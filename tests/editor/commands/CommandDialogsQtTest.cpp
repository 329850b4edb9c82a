/*
 * Checks the command chooser, the dialogs it opens, the key condition dialog and the rule that
 * only "OK" writes a command. The chooser opens the dialog of a kind from within its own modal
 * loop, so handlers are nested: the outer one registers the inner one, then presses the kind's
 * button. Several tests walk the whole dialog table and skip kinds without a create function, so a
 * newly added dialog is covered without a change here. The last test does the same for both
 * command tables and compares saved bytes before and after a cancelled edit. Control 1000 is "OK"
 * and 1001 cancel.
 */
#include "commands/CommandDialogs.h"
#include "commands/CommandDialogsMore.h"
#include "commands/ItemCommandDialogs.h"
#include "commands/KeyCondDialog.h"
#include "data/Block.h"
#include "data/Chara.h"
#include "data/Database.h"
#include "data/Inherit.h"
#include "framework/MessageBox.h"
#include "qt/QtTestApp.h"
#include "qt/DialogDrive.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Provides a small database and a sound hook that records each path. `soundWorks` is read at each
// call, so a test can make playback fail halfway through.
class CommandDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        database.m_Animes.resize(3);
        database.m_Animes[1].m_strName = "walk";
        database.m_Sounds.resize(2);
        database.m_Sounds[1].m_strFileName = "sound\\jump.wav";
        env.database = &database;
        env.playSound = [this](const std::string& path) {
            played.push_back(path);
            return soundWorks;
        };
    }
    // The shared environment points at this fixture's database and holds a lambda capturing the
    // fixture, so it is emptied before both are gone.
    void TearDown() override { env = CommandEnv(); }
    // Runs the chooser on `command` and returns its result, which is that of the command dialog
    // opened from it: 1 for "OK", 0 for cancel. With `isNew` 0 and a kind that has a dialog, no
    // button press is needed.
    int32_t RunChooser(cEdCommand& command, int32_t isNew)
    {
        cListEditContext target;
        target.m_pElement = &command;
        target.m_bNew = isNew;
        cDlgCmdSelect chooser(nullptr, target, &registry, nullptr, 0);
        return chooser.DoModal(0);
    }

    CommandEnv& env = CommandEnvironment();
    cDatabase database;
    std::vector<std::string> played;
    bool soundWorks = true;
    cWindowRegistry registry;
    ScriptedMessageBoxes boxes;
};

TEST_F(CommandDialogs, ChooserOffersTheBuiltKindsInThreeColumns)
{
    cEdCommand command;
    WhenModal(IDD_CMD_SELECT, [](cDialog& chooser) {
        // Row 0 is not a command and has no entry to check, so the walk starts at 1.
        for (int32_t row = 1; row < kCmdSelectRows; ++row) {
            HWND button = GetDlgItem(chooser.m_hWnd, CommandButtonOfRow(row));
            ASSERT_TRUE(button) << row;
            // A kind without a create function still has its button, but hidden; the button must
            // exist in either case.
            const bool built = CommandDialogOf(row).create != nullptr;
            EXPECT_EQ(!button->isHidden(), built) << row;
            if (built) {
                EXPECT_EQ(GetWindowTextSjis(button), CommandKindNames[row].text);
            }
        }
        // Button ids are not continuous: row 32 has 1298 but row 33 has 1300. Rows must therefore
        // go through CommandButtonOfRow and can't be computed by adding an offset.
        EXPECT_EQ(CommandButtonOfRow(32), 1298);
        EXPECT_EQ(CommandButtonOfRow(33), 1300);
        // Counting back from 1298 for row 32, 1282 is row 16 and 1296 is row 30; an equal x
        // position puts both ends in the same column.
        EXPECT_EQ(GetDlgItem(chooser.m_hWnd, 1282)->x(), GetDlgItem(chooser.m_hWnd, 1296)->x()) << "16 to 30 one column";
        chooser.Close(0);
    });
    EXPECT_EQ(RunChooser(command, 1), 0);
}

TEST_F(CommandDialogs, EveryBuiltDialogBindsOnlyItsOwnControls)
{
    for (int32_t kind = 1; kind < kCommandKindCount; ++kind) {
        const CommandDialogEntry& entry = CommandDialogOf(kind);
        if (!entry.create)
            continue;
        // Both runs start from a command with no values. The new one gets the defaults, and the
        // existing one has to be brought to the full length on opening.
        for (int32_t isNew : {1, 0}) {
            cEdCommand command;
            command.m_cKind = static_cast<int8_t>(kind);
            cListEditContext target;
            target.m_pElement = &command;
            target.m_bNew = isNew;
            cDlgCmd* dialog = entry.create(entry.dialogId, nullptr, target, &registry, nullptr);
            WhenModal(entry.dialogId, [kind](cDialog& d) {
                auto& cmd = static_cast<cDlgCmd&>(d);
                // Nine lists of bound controls are summed, so 0 means that no value was bound to
                // an id missing from the dialog's template. A failure names the kind but not the
                // list.
                EXPECT_EQ(Unattached(cmd.m_Values16) + Unattached(cmd.m_Values32) + Unattached(cmd.m_Reals) +
                              Unattached(cmd.m_Combos8) + Unattached(cmd.m_Combos16) + Unattached(cmd.m_Combos32) +
                              Unattached(cmd.m_Checks) + Unattached(cmd.m_ChecksSigned) + Unattached(cmd.m_Texts),
                          0)
                    << "kind " << kind;
                EXPECT_EQ(GetWindowTextSjis(d.m_hWnd), CommandKindNames[kind].text);
                SendCommand(d, 1000);
            });
            EXPECT_EQ(dialog->DoModal(0), 1) << kind;
            delete dialog;
            // The kind table's value is the number of parameters. It must hold after "OK" even for
            // the existing command that began empty.
            EXPECT_EQ(command.m_params.size(), static_cast<size_t>(CommandKindNames[kind].value));
            // Relies on the movement kinds being numbered without a gap between these two
            // constants; each of them keeps its data in a separate record.
            if (kind >= CMD_MOVE_STRAIGHT && kind <= CMD_MOVE_DISABLE) {
                EXPECT_TRUE(command.m_pMove) << "an existing movement without its record gets one";
            }
        }
    }
    // No dialog may refuse the values it starts with, so "OK" on an untouched dialog brings up no
    // message.
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Every text of a command dialog fits its static: wrapped at the static's width, its lines
// fit the static's height.
TEST_F(CommandDialogs, EveryTextFitsItsStatic)
{
    for (int32_t kind = 1; kind < kCommandKindCount; ++kind) {
        const CommandDialogEntry& entry = CommandDialogOf(kind);
        if (!entry.create)
            continue;
        cEdCommand command;
        command.m_cKind = static_cast<int8_t>(kind);
        cListEditContext target;
        target.m_pElement = &command;
        target.m_bNew = 1;
        cDlgCmd* dialog = entry.create(entry.dialogId, nullptr, target, &registry, nullptr);
        WhenModal(entry.dialogId, [kind](cDialog& d) {
            for (const QLabel* label : d.m_hWnd->findChildren<QLabel*>()) {
                // Empty, hidden and picture labels have no visible text to measure. isVisibleTo
                // asks about the label within the dialog, whether or not the dialog itself is on
                // the screen.
                if (label->text().isEmpty() || !label->isVisibleTo(d.m_hWnd) || !label->pixmap().isNull())
                    continue;
                // The height of 10000 is practically unlimited, so only the label's width forces
                // line breaks. The width check then catches a single word too long to wrap, the
                // height check too many lines.
                const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000),
                                                                       Qt::TextWordWrap, label->text());
                EXPECT_TRUE(label->wordWrap()) << "kind " << kind;
                EXPECT_LE(needed.width(), label->width()) << "kind " << kind << ": " << label->text().toStdString();
                EXPECT_LE(needed.height(), label->height()) << "kind " << kind << ": " << label->text().toStdString();
            }
            SendCommand(d, 1001);
        });
        EXPECT_EQ(dialog->DoModal(0), 0) << kind;
        delete dialog;
    }
}

TEST_F(CommandDialogs, InsertedCommandTakesTheChosenKind)
{
    cEdCommand command;
    WhenModal(IDD_CMD_SELECT, [](cDialog& chooser) {
        // The wait dialog opens as a result of the button press below, so its handler must be
        // registered first.
        WhenModal(207, [](cDialog& wait) { SendCommand(wait, 1000); });
        SendCommand(chooser, 1267);
    });
    EXPECT_EQ(RunChooser(command, 1), 1);
    EXPECT_EQ(command.m_cTable, 0);
    EXPECT_EQ(command.m_cKind, CMD_WAIT);
    // Waiting needs no parameters: its duration is in `m_wTime`, which starts at 1.
    EXPECT_TRUE(command.m_params.empty());
    EXPECT_EQ(command.m_wTime, 1);

    cEdCommand jump;
    WhenModal(IDD_CMD_SELECT, [](cDialog& chooser) {
        WhenModal(243, [](cDialog& dialog) {
            EXPECT_FALSE(GetDlgItem(dialog.m_hWnd, 1309)->isEnabled());
            EXPECT_TRUE(GetDlgItem(dialog.m_hWnd, 1305)->isEnabled());
            // Row 2 opens 1309, which was locked at the start; 1305 was open from the beginning.
            SelectRow(dialog, 1178, 2);
            EXPECT_TRUE(GetDlgItem(dialog.m_hWnd, 1309)->isEnabled());
            EXPECT_TRUE(GetDlgItem(dialog.m_hWnd, 1307)->isEnabled());
            SendCommand(dialog, 1000);
        });
        SendCommand(chooser, 1276);
    });
    EXPECT_EQ(RunChooser(jump, 1), 1);
    EXPECT_EQ(jump.m_cKind, CMD_JUMP);
    // Only the leading 2 comes from the row chosen above; 100, 7, 0 and 4 are what the dialog
    // offers for a new jump.
    EXPECT_EQ(std::vector<int32_t>(jump.m_params.begin(), jump.m_params.end()), (std::vector<int32_t>{2, 100, 7, 0, 4}));
    EXPECT_EQ(jump.m_cParallel, 1);
}

TEST_F(CommandDialogs, CancelledKindKeepsKindTypeAndLengthButNoValues)
{
    cEdCommand command;
    WhenModal(IDD_CMD_SELECT, [](cDialog& chooser) {
        WhenModal(243, [](cDialog& dialog) {
            // Changed on purpose before closing: had the dialog been read back, the first
            // parameter would be 1 instead of 0.
            SelectRow(dialog, 1178, 1);
            SendMessage(dialog.m_hWnd, WM_CLOSE, 0, 0);
        });
        SendCommand(chooser, 1276);
    });
    EXPECT_EQ(RunChooser(command, 1), 0);
    // Kind and length are set when the dialog is opened, not when it is accepted, so they remain
    // after a cancel.
    EXPECT_EQ(command.m_cKind, CMD_JUMP);
    EXPECT_EQ(command.m_params.size(), 5u);
    EXPECT_EQ(command.m_params[0], 0) << "nothing read back";
}

TEST_F(CommandDialogs, ExistingCommandOpensItsDialogUnseen)
{
    cEdCommand command;
    command.m_cKind = CMD_JUMP;
    // Seven values where a jump has five. The last two must go on opening, even though the dialog
    // is cancelled.
    command.m_params.assign({1, 50, 3, 0, 2, 77, 88});
    command.m_wSound = 1;
    WhenModal(243, [](cDialog& dialog) {
        // The chooser still exists as the parent and runs its modal loop, but is kept off the
        // screen, so the user sees the command's dialog alone.
        auto* chooser = static_cast<cDialog*>(dialog.m_pParentDialog);
        ASSERT_TRUE(chooser);
        EXPECT_TRUE(chooser->m_hWnd->testAttribute(Qt::WA_DontShowOnScreen)) << "never mapped on the screen";
        // Control 1305 shows the third parameter, 3. The 9 set next is given up by the cancel, so
        // the list below still holds 3.
        EXPECT_EQ(static_cast<cDlgCmd&>(dialog).Value32(1305)->GetValue(), 3);
        static_cast<cDlgCmd&>(dialog).Value32(1305)->SetValue(9);
        SendCommand(dialog, 1001);
    });
    EXPECT_EQ(RunChooser(command, 0), 0);
    EXPECT_EQ(command.m_cKind, CMD_JUMP);
    EXPECT_EQ(std::vector<int32_t>(command.m_params.begin(), command.m_params.end()),
              (std::vector<int32_t>{1, 50, 3, 0, 2}))
        << "extra values lost on opening, the cancelled change not kept";
}

TEST_F(CommandDialogs, StoredTypeWithoutDialogIsChosenAfresh)
{
    // `m_cKind` is signed, so both a large and a negative value can be stored. Neither may be used
    // to open a dialog directly; the chooser appears instead.
    for (int8_t kind : {int8_t(99), int8_t(-3)}) {
        cEdCommand command;
        command.m_cKind = kind;
        WhenModal(IDD_CMD_SELECT, [](cDialog& chooser) {
            EXPECT_FALSE(chooser.m_hWnd->testAttribute(Qt::WA_DontShowOnScreen)) << "shown as for a new command";
            WhenModal(263, [](cDialog& dialog) { SendCommand(dialog, 1000); });
            SendCommand(chooser, 1275);
        });
        EXPECT_EQ(RunChooser(command, 0), 1);
        EXPECT_EQ(command.m_cKind, CMD_TURN);
        // The parameter is that of a fresh turn command, so nothing of the unusable kind is
        // carried over.
        EXPECT_EQ(command.m_params[0], 5) << "the new command's defaults";
    }
}

TEST_F(CommandDialogs, StraightMovementRefusesASmallRatio)
{
    cEdCommand command;
    WhenModal(IDD_CMD_SELECT, [this](cDialog& chooser) {
        WhenModal(208, [this](cDialog& d) {
            auto& dialog = static_cast<cDlgCmd&>(d);
            EXPECT_FALSE(dialog.IsShown(1440));
            EXPECT_FALSE(dialog.IsEnabled(1263));
            SelectRow(d, 1126, 2);
            // Setting the value from code doesn't tell the dialog, so the edit's update notice is
            // sent by hand; only then does the ratio shown in 1440 change to 0.00.
            dialog.Value16(1118)->SetValue(0);
            SendCommand(d, 1118, EN_UPDATE);
            EXPECT_TRUE(dialog.IsShown(1440));
            EXPECT_FALSE(dialog.IsEnabled(1113));
            EXPECT_NE(GetWindowTextSjis(GetDlgItem(d.m_hWnd, 1440)).find("0.00"), std::string::npos)
                << GetWindowTextSjis(GetDlgItem(d.m_hWnd, 1440));
            SendCommand(d, 1000);
            // "OK" is refused with a message naming the lower limit 0.10, and the dialog remains
            // open so the value can be corrected.
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_NE(boxes.Boxes()[0].text.find("0.10"), std::string::npos);
            EXPECT_TRUE(d.m_hWnd->isVisible()) << "the dialog stays open";
            // As with the warp command, this choice of aim unticks and locks the flip box, which
            // is stored as 0.
            SelectRow(d, 1127, 1);
            SelectRow(d, 1129, 2);
            EXPECT_EQ(dialog.Check(1144)->GetCheck(), 0);
            EXPECT_FALSE(dialog.IsEnabled(1144));
            // A speed of 160 brings the ratio above the limit, so the second "OK" is accepted and
            // the record gets this value.
            dialog.Value16(1118)->SetValue(160);
            dialog.Value16(1122)->SetValue(2);
            SendCommand(d, 1000);
        });
        SendCommand(chooser, 1268);
    });
    EXPECT_EQ(RunChooser(command, 1), 1);
    ASSERT_TRUE(command.m_pMove);
    EXPECT_EQ(command.m_pMove->m_cTimingType, 2);
    EXPECT_EQ(command.m_pMove->m_wSpeed, 160);
    EXPECT_EQ(command.m_pMove->m_cAimType, 1);
    EXPECT_EQ(command.m_pMove->m_bFlipX, 0);
    EXPECT_EQ(command.m_pMove->m_wMaxSpeed, 200);
}

TEST_F(CommandDialogs, CircleStartsBySpeedWithTheRunTimeOff)
{
    cEdCommand command;
    WhenModal(IDD_CMD_SELECT, [](cDialog& chooser) {
        WhenModal(260, [](cDialog& d) {
            auto& dialog = static_cast<cDlgCmd&>(d);
            // A new circle starts with 1118 open and 1113 locked. Choosing row 0 opens 1113, and
            // the same row number is stored as the timing type.
            EXPECT_FALSE(dialog.IsEnabled(1113));
            EXPECT_TRUE(dialog.IsEnabled(1118));
            EXPECT_EQ(dialog.Value16(1124)->GetValue(), 360);
            SelectRow(d, 1126, 0);
            EXPECT_TRUE(dialog.IsEnabled(1113));
            SendCommand(d, 1000);
        });
        SendCommand(chooser, 1270);
    });
    EXPECT_EQ(RunChooser(command, 1), 1);
    EXPECT_EQ(command.m_pMove->m_cTimingType, 0);
    EXPECT_EQ(command.m_pMove->m_wRadius, 6);
}

TEST_F(CommandDialogs, SoundPreviewPlaysTheChosenEntry)
{
    cEdCommand command;
    command.m_cKind = CMD_TURN;
    // No handler for the chooser is needed: the command is an existing one with a known kind, so
    // its dialog opens at once.
    WhenModal(263, [this](cDialog& d) {
        SelectRow(d, 1131, 0);
        EXPECT_TRUE(played.empty()) << "なし plays nothing";
        SelectRow(d, 1131, 1);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0], "sound\\jump.wav");
        EXPECT_TRUE(boxes.Boxes().empty());
        // From here the hook reports failure. Choosing the row that is already selected still has
        // to try the sound again, otherwise no message would appear.
        soundWorks = false;
        SelectRow(d, 1131, 1);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73\x81\x49");  // 読み込み失敗！
        SendCommand(d, 1000);
    });
    EXPECT_EQ(RunChooser(command, 0), 1);
    // A file that can't be played doesn't undo the choice: entry 1 is stored all the same.
    EXPECT_EQ(command.m_wSound, 1) << "the selection stays";
}

TEST_F(CommandDialogs, KeyConditionTimesAndCancel)
{
    cEdKeyCond keyCond;
    keyCond.m_wHeldMin = 1;
    keyCond.m_wHeldMax = 100;
    cListEditContext target;
    target.m_pElement = &keyCond;
    target.m_bNew = 1;
    WhenModal(IDD_KEY_COND, [](cDialog& d) {
        auto& dialog = static_cast<cDlgKeyCond&>(d);
        // Walks the key combos of the dialog to make sure that each one found its control.
        for (size_t i = 0; i < dialog.m_Keys.size(); ++i)
            EXPECT_TRUE(dialog.m_Keys[i].m_Ctrl.m_hWnd) << i;
        // The minimum of 500 is above the maximum of 100. On the update notice the dialog raises
        // the maximum to 500, so that the range never runs backwards.
        dialog.m_Times[0].m_Ctrl.SetValue(500);
        SendCommand(d, 1038, EN_UPDATE);
        EXPECT_EQ(dialog.m_Times[1].m_Ctrl.GetValue(), 500);
        // Without an upper or lower bound in use, both time fields are locked. SetCheck sends
        // nothing, so the command for 1111 follows it.
        dialog.m_cgUnlimited.m_Ctrl.SetCheck(1);
        SendCommand(d, 1111);
        EXPECT_FALSE(GetDlgItem(d.m_hWnd, 1038)->isEnabled());
        EXPECT_FALSE(GetDlgItem(d.m_hWnd, 1109)->isEnabled());
        SelectRow(d, 1092, 1);
        SendCommand(d, 1001);
    });
    cDlgKeyCond cancelled(nullptr, target, &registry, nullptr, 0);
    EXPECT_EQ(cancelled.DoModal(0), 0);
    // The maximum had been raised to 500 and a key chosen, yet the cancelled dialog leaves 100 and
    // 0 in the condition.
    EXPECT_EQ(keyCond.m_wHeldMax, 100);
    EXPECT_EQ(keyCond.m_keyStates[2], 0);

    WhenModal(IDD_KEY_COND, [](cDialog& d) {
        SelectRow(d, 1092, 1);
        SelectRow(d, 1112, 2);
        auto& dialog = static_cast<cDlgKeyCond&>(d);
        dialog.m_cgUnlimited.m_Ctrl.SetCheck(1);
        SendCommand(d, 1111);
        SendCommand(d, 1000);
    });
    cDlgKeyCond kept(nullptr, target, &registry, nullptr, 0);
    EXPECT_EQ(kept.DoModal(0), 1);
    // Row 1 of combo 1092 lands in element 2 of the key states, the element that stayed 0 after
    // the cancel above.
    EXPECT_EQ(keyCond.m_keyStates[2], 1);
    EXPECT_EQ(keyCond.m_cJudge, 2);
    EXPECT_EQ(keyCond.m_bUnlimited, 1);
    EXPECT_EQ(keyCond.m_wHeldMax, 100) << "kept while 1～∞ is ticked";
}

// The command tables: 0 the characters' commands, 1 the items' flow commands.
class CommandTable : public CommandDialogs, public ::testing::WithParamInterface<int32_t> {};

// Every dialog of a command table writes the command only on "OK": an existing command
// whose every control was changed and then cancelled keeps its bytes.
TEST_P(CommandTable, CancelAfterChangingEveryControlKeepsTheCommandsBytes)
{
    // Selects the table under test; the lookup function and the number of kinds both depend on it.
    const int32_t table = GetParam();
    TempDir dir;
    // Lists with several entries give the combos another row to change to; with a single one a
    // change would have nothing to select.
    database.m_AnimeSets.resize(3);
    database.m_BmpCharaExcs.resize(3);
    database.m_SwordTypes.resize(3);
    database.m_Effects.resize(3);
    database.m_CharaEffects.resize(3);
    database.m_ScrEffects.resize(3);
    database.m_Pictures.resize(3);
    database.m_Bgms.resize(3);
    GValInfoList common(4, cGValInfo()), stageVars(4, cGValInfo());
    CheckedVector<cEdBlock> blocks(3);
    CheckedVector<cEdChara> charas(3);
    CheckedVector<cEdItem> items(3);
    CommandProjectEnv& project = CommandProjectEnvironment();
    project.commonVariables = &common;
    project.stageVariables = &stageVars;
    project.commonItems = &items;
    project.stageItems = &items;
    project.playMusic = [](const std::string&) { return true; };
    project.stopMusic = [] {};
    // The palette lists are shared by the whole test program and are about to point at local
    // vectors, so the old ones are kept and put back at the end.
    const PaletteLists savedCommon = CommonPaletteLists(), savedStage = StagePaletteLists();
    CommonPaletteLists() = StagePaletteLists() = PaletteLists{&blocks, &charas, &items};

    // Compares commands by what Save writes, which covers the fields of every kind without naming
    // them. Each call overwrites the same file.
    const auto bytes = [](cEdCommand& command) {
        EXPECT_EQ(command.Save("command.dat"), 1);
        return ReadBytes("command.dat");
    };
    // Runs the command's dialog: when `change`, every control changed twice over (a change
    // can enable others or offer other rows); then `button`, and a refused "OK" is cancelled.
    const auto run = [this](cEdCommand& command, int32_t isNew, bool change, uint16_t button) {
        // The two tables number their kinds separately, so the same kind value stands for a
        // different dialog in each.
        const CommandDialogEntry entry =
            command.m_cTable == 0 ? CommandDialogOf(command.m_cKind) : ItemCommandDialogOf(command.m_cKind);
        cListEditContext target;
        target.m_pElement = &command;
        target.m_bNew = isNew;
        cDlgCmd* dialog = entry.create(entry.dialogId, nullptr, target, &registry, nullptr);
        WhenModal(entry.dialogId, [change, button](cDialog& d) {
            for (int round = 0; change && round < 2; ++round)
                ChangeEveryControl(d, round == 1);
            SendCommand(d, button);
            // Still visible means that "OK" was refused, for instance because a changed value
            // failed a check. Without the cancel the modal loop would never end.
            if (d.m_hWnd->isVisible())
                SendCommand(d, 1001);
        });
        dialog->DoModal(0);
        delete dialog;
    };
    // Each table has its own upper limit; kinds without a dialog are skipped below.
    for (int32_t kind = 1; kind < (table == 0 ? kCommandKindCount : kFlowCommandKindCount); ++kind) {
        if (!(table == 0 ? CommandDialogOf(kind) : ItemCommandDialogOf(kind)).create)
            continue;
        // The new command's defaults, then the values of a user's changes.
        for (bool changed : {false, true}) {
            cEdCommand command;
            command.m_cTable = static_cast<int8_t>(table);
            command.m_cKind = static_cast<int8_t>(kind);
            // The first run creates the command and is closed with "OK". It also brings the
            // parameters to their proper length, so the later opening has nothing left to trim or
            // fill.
            run(command, 1, changed, 1000);
            const std::vector<unsigned char> stored = bytes(command);
            // Opened again as an existing command, with every control changed and then cancelled.
            // Any byte written before "OK" would show up as a difference from `stored`.
            run(command, 0, true, 1001);
            EXPECT_EQ(bytes(command), stored) << "table " << table << " kind " << kind << " changed " << changed;
        }
    }
    // The inherited TearDown resets only the command environment. This one points at the local
    // lists above, so it has to be emptied before they go out of scope.
    project = CommandProjectEnv();
    CommonPaletteLists() = savedCommon;
    StagePaletteLists() = savedStage;
}

// The values are the table numbers, so the test runs once for each table.
INSTANTIATE_TEST_SUITE_P(BothTables, CommandTable, ::testing::Values(0, 1));

}  // namespace
