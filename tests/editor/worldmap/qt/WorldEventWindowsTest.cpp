// The event dialog and the event palette offscreen.
#include "dialogs/InputDialogs.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "qt/QtTestApp.h"
#include "qt/DialogDrive.h"
#include "support/TempDir.h"
#include "worldmap/EventPalette.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Found by numeric id and handed on as a QWidget, so the helpers below can cast it to the control
// class they expect. A control of another class gives a null cast, which they check before use.
HWND Item(cDialog& dialog, uint16_t id)
{
    return GetDlgItem(dialog.m_hWnd, id);
}

// ASSERT_NE in a void helper returns from the helper, not from the test, so after a missing button
// the caller goes on with the failure recorded.
void Click(cDialog& dialog, uint16_t id)
{
    auto* button = qobject_cast<QAbstractButton*>(Item(dialog, id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Qt emits activated when the user chooses a row but not on setCurrentIndex. It is therefore sent
// by hand after the index is set, so that a handler reading the combo box sees the new row.
void Pick(cDialog& dialog, uint16_t id, int row)
{
    auto* combo = qobject_cast<QComboBox*>(Item(dialog, id));
    ASSERT_NE(combo, nullptr) << id;
    combo->setCurrentIndex(row);
    emit combo->activated(row);
}

// Selecting everything first makes the typed keys replace the old text instead of adding to it.
// The keys arrive one at a time, so a handler that follows the text sees "1" before "12".
void Type(cDialog& dialog, uint16_t id, const char* text)
{
    auto* edit = qobject_cast<QLineEdit*>(Item(dialog, id));
    ASSERT_NE(edit, nullptr) << id;
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

// visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the list
// widget itself. The row counts from 0 and must exist; only the upper bound is checked.
void ClickRow(cDialog& dialog, uint16_t id, int row)
{
    auto* list = qobject_cast<QListWidget*>(Item(dialog, id));
    ASSERT_NE(list, nullptr);
    ASSERT_LT(row, list->count());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// The list commands act on the list that has the focus.
void FocusList(cDialog& dialog, uint16_t id)
{
    // A widget gets the keyboard focus only while its window is the active one, so the window is
    // activated before setFocus.
    QApplication::setActiveWindow(dialog.m_hWnd);
    Item(dialog, id)->setFocus();
}

// A missing list or a row past the end gives an empty string, so a wrong row fails the comparison
// in the test instead of reading a null item. The text comes back as Shift-JIS, which is why the
// expected Japanese strings go through Utf8ToSjis.
std::string RowText(cDialog& dialog, uint16_t id, int row)
{
    auto* list = qobject_cast<QListWidget*>(Item(dialog, id));
    return list && row < list->count() ? QStringToSjisLossy(list->item(row)->text()) : std::string();
}

std::string Text(cDialog& dialog, uint16_t id)
{
    return GetWindowTextSjis(Item(dialog, id));
}

// Makes one page per number, in the order given: {3, 7} gives page 0 the world 3 and page 1 the
// world 7. The pages are cleared first so that the list alone decides how many there are.
cWorldMapEvent EventWithWorlds(std::initializer_list<int32_t> worlds)
{
    cWorldMapEvent event;
    event.m_strName = "gate";
    event.m_Pages.clear();
    for (int32_t world : worlds) {
        cWorldMapEventPage page;
        page.m_nWorld = world;
        event.m_Pages.push_back(page);
    }
    return event;
}

// Holds what the dialog and the palette work on: three variables, a small event image, three
// templates and the two environments pointing at them. The counters record beeps, accepted dialogs
// and reported changes, so the tests can check callbacks as well as data.
class WorldEventWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // The hook captures the fixture, so TearDown has to replace it; otherwise a later beep
        // would write into a destroyed object.
        SetBeepHook([this] { ++beeps; });
        // Entry 0 keeps its default name. The tests treat it as no variable chosen, so real
        // choices start at 1.
        names.assign(3, cGValInfo());
        names[1].m_strName = "coins";
        names[2].m_strName = "keys";
        // Two cells across, two rows: white, except red at (32, 0) and green at (0, 32).
        image.Create(64, 64, 32, 0);
        image.Fill(0xFFFFFF);
        Paint(32, 0, 0xFF0000);
        Paint(0, 32, 0x00FF00);
        env.commonVariables = &names;
        env.eventImage = &image;
        // Records the name in target at the moment of the callback, which shows whether it ran
        // before or after the dialog wrote its changes.
        env.onAccept = [this] {
            ++accepted;
            nameAtAccept = target.m_strName;
        };
        map.m_Templates.assign(3, cWorldMapEvent());
        map.m_Templates[0].m_strName = "a";
        map.m_Templates[1].m_strName = "b";
        map.m_Templates[2].m_strName = "c";
        palette.state = &state;
        palette.map = &map;
        palette.config = &config;
        palette.changed = [this] { modified = 1; };
        // Assigned last, when env already has its pointers and its callback.
        palette.dialog = env;
    }
    void TearDown() override { SetBeepHook({}); }
    // Fills a 32 by 32 block, stepping from row to row by the pitch in bytes and writing 32-bit
    // pixels with the top byte set. Nothing is clipped: in the 64 by 64 image the origins can be
    // at most 32, as Paint(32, 0) covers x 32 to 63.
    void Paint(int x0, int y0, uint32_t colour)
    {
        for (int y = y0; y < y0 + 32; ++y)
            for (int x = x0; x < x0 + 32; ++x)
                reinterpret_cast<uint32_t*>(image.Bits() + y * image.Pitch())[x] = 0xFF000000 | colour;
    }
    // The action is queued first because the dialog call returns only once the dialog has closed.
    // The action must therefore end with a click on 1000 (OK, result 1) or 1001 (cancel, result
    // 0).
    int32_t RunOn(cWorldMapEvent& event, std::function<void(cDialog&)> act)
    {
        WhenModal(IDD_WORLD_EVENT, std::move(act));
        return RunWorldEventDialog(nullptr, event, env, nullptr);
    }

    GValInfoList names;
    cBitmap image;
    WorldEventDialogEnv env;
    cWorldMapEvent target;
    std::string nameAtAccept;
    int accepted = 0;
    int beeps = 0;
    cWorldMapEditState state;
    cWorldMap map;
    cEditConfig config;
    int32_t modified = 0;
    EventPaletteEnv palette;
    ScriptedMessageBoxes boxes;
};

TEST_F(WorldEventWindows, EveryBoundControlExists)
{
    target = EventWithWorlds({1});
    cDlgWorldEvent dialog(nullptr, target, env, nullptr);
    // Create opens the dialog without a modal loop, so the test can look at the controls directly
    // and closes the dialog itself with Destroy.
    dialog.Create(0, 1);
    ASSERT_TRUE(dialog.m_hWnd);
    EXPECT_EQ(GetWindowTextSjis(dialog.m_hWnd), Utf8ToSjis("イベント"));
    for (uint16_t id : {1000, 1001, 1002, 1032, 1033, 1036, 1037, 1066, 1067, 1070, 1242, 1243, 1244, 1245, 1246,
                        1247, 1248, 1249, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257})
        EXPECT_TRUE(Item(dialog, id)) << "event dialog " << id;
    // The test image is 64 dots high, which makes 64 / 32 = 2 rows.
    EXPECT_EQ(qobject_cast<QComboBox*>(Item(dialog, 1032))->count(), 2) << "one graphic per 32-dot row";
    EXPECT_EQ(qobject_cast<QComboBox*>(Item(dialog, 1249))->itemText(2).toStdString(), "002 keys");
    dialog.Destroy();

    TempDir dir;
    cDlgEventPlt plt(nullptr, palette, nullptr);
    plt.Create(0, 1);
    ASSERT_TRUE(plt.m_hWnd);
    EXPECT_EQ(GetWindowTextSjis(plt.m_hWnd), Utf8ToSjis("イベントパレット"));
    for (uint16_t id : {1006, 1035, 1036, 1037, 1066, 1067, 1226, 1241, 11071})
        EXPECT_TRUE(Item(plt, id)) << "event palette " << id;
    EXPECT_FALSE(Item(plt, 1006)->isVisible());
    plt.Destroy();
}

TEST_F(WorldEventWindows, RoadAndWallLoseTheWorldFieldsAndTheConditionNeedsAVariable)
{
    target = EventWithWorlds({5});
    // The page has a condition value but no condition variable, so the value field must be greyed
    // and still show 42.
    target.m_Pages[0].m_nCondValue = 42;
    cDlgWorldEvent dialog(nullptr, target, env, nullptr);
    dialog.Create(0, 1);
    const uint16_t worldOnly[] = {1245, 1246, 1255, 1247, 1036, 1037, 1244};
    auto expectWorldFields = [&](bool on) {
        for (uint16_t id : worldOnly)
            EXPECT_EQ(dialog.IsEnabled(id), on) << id;
    };
    expectWorldFields(true);
    EXPECT_FALSE(dialog.IsEnabled(1251));
    EXPECT_FALSE(dialog.IsEnabled(1253));
    EXPECT_EQ(Text(dialog, 1251), "42") << "kept while greyed";

    // Type 1 already sets the world number from 5 to 0, so the pass for type 2 checks that it
    // stays 0 and that the fields stay greyed.
    for (int type : {1, 2}) {
        Pick(dialog, 1033, type);
        expectWorldFields(false);
        EXPECT_EQ(Text(dialog, 1245), "0");
        EXPECT_EQ(dialog.m_WorkPages[0].m_nWorld, 0);
        EXPECT_EQ(RowText(dialog, 1254, 0), Utf8ToSjis("1 ワールド番号 0"));
    }
    // Going back to type 0 enables the fields again but does not bring back the 5.
    Pick(dialog, 1033, 0);
    expectWorldFields(true);
    EXPECT_EQ(Text(dialog, 1245), "0") << "the number stays 0";

    Pick(dialog, 1249, 2);
    EXPECT_TRUE(dialog.IsEnabled(1251));
    EXPECT_TRUE(dialog.IsEnabled(1253));
    EXPECT_EQ(dialog.m_WorkPages[0].m_nCondVar, 2);
    // The edits above went to m_WorkPages, the dialog's own pages; target still has its first
    // value.
    EXPECT_EQ(target.m_Pages[0].m_nWorld, 5) << "nothing reaches the event before OK";
    dialog.Destroy();
}

TEST_F(WorldEventWindows, EachPageShowsItsOwnValuesAndTheLastOneStays)
{
    target = EventWithWorlds({3, 7});
    cDlgWorldEvent dialog(nullptr, target, env, nullptr);
    dialog.Create(0, 1);
    EXPECT_EQ(Text(dialog, 1245), "3");
    // Rows and pages share their index, while the row text counts from 1: page 1 is listed as "2
    // ...".
    ClickRow(dialog, 1254, 1);
    EXPECT_EQ(Text(dialog, 1245), "7");
    Type(dialog, 1245, "9");
    EXPECT_EQ(dialog.m_WorkPages[1].m_nWorld, 9);
    EXPECT_EQ(dialog.m_WorkPages[0].m_nWorld, 3);
    EXPECT_EQ(RowText(dialog, 1254, 1), Utf8ToSjis("2 ワールド番号 9"));
    ClickRow(dialog, 1254, 0);
    EXPECT_EQ(Text(dialog, 1245), "3");

    // Page 0 is selected here, so the page with the 9 moves up to index 0 and its value must
    // appear in the field.
    Click(dialog, 1067);
    EXPECT_EQ(dialog.m_WorkPages.size(), 1u);
    EXPECT_EQ(Text(dialog, 1245), "9") << "the page left is shown";
    // The second delete is refused with a beep, since an event has to keep a page.
    Click(dialog, 1067);
    EXPECT_EQ(dialog.m_WorkPages.size(), 1u) << "never below one page";
    EXPECT_EQ(beeps, 1);
    dialog.Destroy();
}

TEST_F(WorldEventWindows, CancelKeepsTheEventAndOkWritesItAfterTheUndoStep)
{
    target = EventWithWorlds({4});
    // The new page from 1066 is selected at once, so the 12 goes into it. Cancel must drop the
    // page, the number and the name together.
    const int32_t cancelled = RunOn(target, [](cDialog& d) {
        Click(d, 1066);
        Type(d, 1002, "renamed");
        Type(d, 1245, "12");
        Click(d, 1001);
    });
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(target.m_strName, "gate");
    ASSERT_EQ(target.m_Pages.size(), 1u);
    EXPECT_EQ(target.m_Pages[0].m_nWorld, 4);
    EXPECT_EQ(accepted, 0);

    // The same steps with OK: the new page with 12 lands at index 0 and the old page with 4 moves
    // to index 1.
    const int32_t kept = RunOn(target, [](cDialog& d) {
        Click(d, 1066);
        Type(d, 1002, "renamed");
        Type(d, 1245, "12");
        Pick(d, 1244, 2);
        Click(d, 1000);
    });
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(nameAtAccept, "gate") << "the undo step sees the event before the change";
    EXPECT_EQ(target.m_strName, "renamed");
    ASSERT_EQ(target.m_Pages.size(), 2u);
    EXPECT_EQ(target.m_Pages[0].m_nWorld, 12) << "the new page came before the old one";
    EXPECT_EQ(target.m_Pages[0].m_nClearAction, 2);
    EXPECT_EQ(target.m_Pages[1].m_nWorld, 4);

    EXPECT_EQ(RunOn(target, [](cDialog& d) { Click(d, 1000); }), 1);
    EXPECT_EQ(accepted, 2) << "OK takes an undo step even without a change";
}

TEST_F(WorldEventWindows, PreviewShowsTheCellOfGraphicAndWorldNumber)
{
    struct Case {
        int32_t graphic, world;
        uint32_t colour;
    };
    // The graphic picks the row and the world number the cell in it: world 0 takes the right cell,
    // world 3 the left one. Graphic 0 with world 0 shows the red block at (32, 0), graphic 1 with
    // world 3 the green one at (0, 32).
    for (const Case& c : {Case{0, 0, 0xFF0000}, Case{0, 3, 0xFFFFFF}, Case{1, 3, 0x00FF00}}) {
        target = EventWithWorlds({c.world});
        target.m_Pages[0].m_nGraphic = c.graphic;
        cDlgWorldEvent dialog(nullptr, target, env, nullptr);
        dialog.Create(0, 1);
        // Pixel (16, 16) lies well inside the cell, and the mask drops the top byte that Paint
        // sets.
        EXPECT_EQ(dialog.m_cgPreview.m_Ctrl.m_bmpBack.Pixel(16, 16) & 0xFFFFFF, c.colour) << c.graphic << " " << c.world;
        dialog.Destroy();
    }
}

TEST_F(WorldEventWindows, RenamingAVariableSavesTheNamesAndNeedsAVariable)
{
    TempDir dir;
    env.commonVariableFile = "GValInfo.dat";
    target = EventWithWorlds({1});
    RunOn(target, [](cDialog& d) {
        // No variable is chosen yet, so this click gives the one beep expected below and opens no
        // input dialog.
        Click(d, 1250);
        Pick(d, 1249, 1);
        // Queued inside the running event dialog and before the click, because the click does not
        // return until the input dialog has closed.
        WhenModal(IDD_INPUT_STRING, [](cDialog& input) {
            SetWindowTextSjis(GetDlgItem(input.m_hWnd, 1003), "gold");
            Click(input, 1000);
        });
        Click(d, 1250);
        EXPECT_EQ(qobject_cast<QComboBox*>(Item(d, 1249))->currentText().toStdString(), "001 gold");
        // The event dialog is cancelled, yet the new name stays in the list and in the file:
        // renaming takes effect at once and does not wait for OK.
        Click(d, 1001);
    });
    EXPECT_EQ(beeps, 1) << "no variable chosen";
    EXPECT_EQ(names[1].m_strName, "gold");
    GValInfoList read;
    ASSERT_EQ(ReadGValInfo(read, "GValInfo.dat"), 1);
    EXPECT_EQ(read.CheckedAt(1).m_strName, "gold");
}

TEST_F(WorldEventWindows, TheStageIsChosenInsideTheProjectOnly)
{
    TempDir dir;
    ScriptedFileDialogs files;
    // The answers are used in order, one for each click on 1248. The first lies below the project
    // folder and is stored relative to it with backslashes; the second lies elsewhere and must
    // leave the first in place.
    files.Answer(dir.Path() + "/data/vekm/Stage2.vekm_680");
    files.Answer("/elsewhere/Stage3.vekm_680");
    target = EventWithWorlds({1});
    cDlgWorldEvent dialog(nullptr, target, env, nullptr);
    dialog.Create(0, 1);
    Click(dialog, 1248);
    EXPECT_EQ(Text(dialog, 1247), "data\\vekm\\Stage2.vekm_680");
    EXPECT_EQ(dialog.m_WorkPages[0].m_strStartStage, "data\\vekm\\Stage2.vekm_680");
    Click(dialog, 1248);
    EXPECT_EQ(dialog.m_WorkPages[0].m_strStartStage, "data\\vekm\\Stage2.vekm_680") << "outside the project";
    ASSERT_EQ(files.Requests().size(), 2u);
    const FileDialogRequest& request = files.Requests()[0];
    EXPECT_EQ(request.title, Utf8ToSjis("ステージファイルの選択"));
    EXPECT_EQ(request.initialFolder, "data\\vekm");
    ASSERT_EQ(request.filter.size(), 1u);
    EXPECT_EQ(request.filter[0].first, "StageFile ( *.vekm_* )");
    dialog.Destroy();
}

TEST_F(WorldEventWindows, PaletteSelectsTheRememberedRowAndStoresOptionsAtOnce)
{
    TempDir dir;
    // The folder has to exist before the palette goes, since the config file read back below is
    // written then.
    std::filesystem::create_directory("e_data");
    // Row 2 is the third template, so opening the palette must take "c" as the current event
    // without a click.
    state.m_nTemplateRow = 2;
    {
        cDlgEventPlt plt(nullptr, palette, nullptr);
        plt.Create(0, 1);
        EXPECT_EQ(state.m_nSelIndex, 2);
        EXPECT_EQ(state.m_CurrentEvent.m_strName, "c");
        EXPECT_EQ(state.m_nPatternWidth, 1);
        EXPECT_EQ(modified, 1) << "opening the palette counts as a change";
        EXPECT_EQ(RowText(plt, 1241, 2), "3 c");

        Click(plt, 1035);
        Click(plt, 1037);
        EXPECT_EQ(config.m_nWorldMapOption2, 0);
        EXPECT_EQ(config.m_nWorldMapOption1, 1);
        ClickRow(plt, 1241, 0);
        EXPECT_EQ(state.m_nSelIndex, 0);
        EXPECT_EQ(state.m_nTemplateRow, 0);
        EXPECT_EQ(state.m_CurrentEvent.m_strName, "a");
        SendMessage(plt.m_hWnd, WM_CLOSE, 0, 0);
        EXPECT_TRUE(plt.m_hWnd) << "the user cannot close it";
    }  // deleted as the world map window deletes it: the placement is stored
    // A fresh object is loaded, so the values checked come from the file and not from the config
    // in memory.
    cEditConfig saved;
    ASSERT_EQ(saved.Load(kEditConfigFile), 1);
    EXPECT_EQ(saved.m_nWorldMapOption2, 0);
    EXPECT_EQ(saved.m_Placements[cEditConfig::kWorldMapEventPalette].m_bValid, 1);
}

TEST_F(WorldEventWindows, InsertedTemplateGoesAgainOnCancelAndStaysOnOk)
{
    TempDir dir;
    cDlgEventPlt plt(nullptr, palette, nullptr);
    plt.Create(0, 1);
    // The new template goes in at the selected row, so "b" at index 1 must be back there after the
    // cancel.
    ClickRow(plt, 1241, 1);
    WhenModal(IDD_WORLD_EVENT, [](cDialog& d) {
        EXPECT_EQ(Text(d, 1002), Utf8ToSjis("デフォルト"));
        Click(d, 1001);
    });
    Click(plt, 1066);
    ASSERT_EQ(map.m_Templates.size(), 3u);
    EXPECT_EQ(map.m_Templates[1].m_strName, "b");

    WhenModal(IDD_WORLD_EVENT, [](cDialog& d) {
        Type(d, 1002, "fort");
        Click(d, 1000);
    });
    // The menu command must do the same as button 1066, this time ending with OK: "fort" takes
    // index 1 and "b" moves to 2.
    SendMessage(plt.m_hWnd, WM_COMMAND, MakeWParam(40033, 0), 0);  // Ctrl+I
    ASSERT_EQ(map.m_Templates.size(), 4u);
    EXPECT_EQ(map.m_Templates[1].m_strName, "fort");
    EXPECT_EQ(RowText(plt, 1241, 1), "2 fort");
    EXPECT_EQ(state.m_CurrentEvent.m_strName, "fort");

    WhenModal(IDD_WORLD_EVENT, [](cDialog& d) {
        Type(d, 1002, "keep");
        Click(d, 1000);
    });
    // Edits the selected template in place, so index 1 changes from "fort" to "keep".
    Click(plt, 1226);
    EXPECT_EQ(map.m_Templates[1].m_strName, "keep");
    EXPECT_EQ(RowText(plt, 1241, 1), "2 keep");
    plt.Destroy();
}

TEST_F(WorldEventWindows, CopiesMeetOnBothSidesAndTheCountIsKept)
{
    TempDir dir;
    cDlgEventPlt plt(nullptr, palette, nullptr);
    plt.Create(0, 1);
    ClickRow(plt, 1241, 1);
    FocusList(plt, 1241);
    SendMessage(plt.m_hWnd, WM_COMMAND, MakeWParam(40001, 0), 0);  // Ctrl+C
    EXPECT_EQ(state.m_bClipboardHeld, 1);
    EXPECT_EQ(state.m_Clipboard.m_strName, "b");

    cWorldMapEvent fromMap;
    fromMap.m_strName = "mapped";
    // The event from the map replaces the copied "b", so the paste that follows must insert
    // "mapped" at the selected row.
    plt.TakeMapClipboard(fromMap);
    SendMessage(plt.m_hWnd, WM_COMMAND, MakeWParam(40040, 0), 0);  // the popup's paste
    ASSERT_EQ(map.m_Templates.size(), 4u);
    EXPECT_EQ(map.m_Templates[1].m_strName, "mapped");

    // The number typed is the new template count: 1 cuts the four templates down to one.
    WhenModal(IDD_INPUT_VALUE, [](cDialog& input) {
        SetWindowTextSjis(GetDlgItem(input.m_hWnd, 1003), "1");
        Click(input, 1000);
    });
    Click(plt, 11071);
    ASSERT_EQ(map.m_Templates.size(), 1u);
    Click(plt, 1067);
    EXPECT_EQ(map.m_Templates.size(), 1u) << "never below one template";
    EXPECT_EQ(state.m_nSelIndex, plt.Templates().GetCurIndex()) << "the pen follows the list";
    plt.Destroy();
}

}  // namespace
