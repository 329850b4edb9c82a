// The database window offscreen in a temporary project: apply, cancel, a failed save,
// the kind pages and the frame dialogs.
#include "audio/AudioFixtures.h"
#include "database/DatabasePages.h"
#include "database/DatabaseWindow.h"
#include "palette/DataMoveDialog.h"
#include "palette/PaletteRules.h"

#include "MenuRegistry.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "framework/audio/BgmManager.h"
#include "framework/audio/Mixer.h"
#include "qt/QtTestApp.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

using FileBytes = std::map<std::string, std::vector<unsigned char>>;

// Takes the raw bytes of every database file, so that two snapshots can be compared exactly, file
// by file.
FileBytes ReadDatabaseFiles()
{
    FileBytes files;
    for (const char* name : DatabaseFileNames)
        files[name] = ReadBytes(ResolvePath(name));
    return files;
}

class DatabaseWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        std::filesystem::create_directories("data/database");
        database.Reset();
        // Entry 0 has no row in the sound list, so row 0 shows entry 1. Tests use the list row
        // when they click and the entry number when they look at the data.
        database.m_Sounds.resize(3);
        database.m_Sounds[1].m_strName = "jump";
        database.m_Sounds[1].m_strFileName = "wave\\jump.wav";
        ASSERT_EQ(database.SaveDatabases(), 1);
        // Must follow the save, since the later comparisons are made against these bytes.
        before = ReadDatabaseFiles();
        DatabaseWindowServices services;
        services.rebuildCharaExc = [this] {
            ++rebuilds;
            return true;
        };
        services.closed = [this] { ++closes; };
        // Nothing is painted; the list of image pieces is kept so that a test can look at it.
        services.drawImages = [this](cBitmap&, const std::vector<ImageBlit>& blits) { drawn.push_back(blits); };
        lpSheetDatabase = new cSheetDatabase(1, nullptr, &registry, database, services);
        lpSheetDatabase->CreatePages();
        ASSERT_NE(lpSheetDatabase->m_hSheetWnd, nullptr);
    }
    void TearDown() override
    {
        // After a regular close the pointer is already null and the delete does nothing.
        delete lpSheetDatabase;
        lpSheetDatabase = nullptr;
    }

    // The window built again over the database as it stands, with these services.
    void Reopen(DatabaseWindowServices services)
    {
        // The old sheet goes first because both are held by the same global pointer. Edits to the
        // database made after SetUp reach the pages through this rebuild.
        delete lpSheetDatabase;
        lpSheetDatabase = new cSheetDatabase(1, nullptr, &registry, database, std::move(services));
        lpSheetDatabase->CreatePages();
        // From here on the count stands for the new window alone.
        closes = 0;
        Sheet().m_hSheetWnd->activateWindow();
        // Key input and focus depend on an active window, and activation arrives as an event, so
        // it has to be awaited.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Sheet().m_hSheetWnd));
    }
    cSheetDatabase& Sheet() { return *lpSheetDatabase; }
    void ShowPage(int index)
    {
        Sheet().SetCurPage(index);
        QApplication::processEvents();
    }
    // Finds a control by page and id; the ids are those of the page's dialog template.
    QWidget* Item(int page, int id) { return GetDlgItem(Sheet().Page(page)->m_hWnd, id); }
    void Type(int page, int id, const QString& text)
    {
        auto* edit = qobject_cast<QLineEdit*>(Item(page, id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setFocus();
        // With everything selected the first key replaces the old text.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void ClickRow(int page, int id, int row)
    {
        auto* list = qobject_cast<QListWidget*>(Item(page, id));
        ASSERT_NE(list, nullptr);
        // The view takes its mouse events on the viewport, and row rectangles are given in
        // viewport coordinates. The row must exist.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    void ClickButton(int page, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(Item(page, id));
        ASSERT_NE(button, nullptr) << id;
        // A disabled button ignores click(), so a wrongly disabled control shows up as a missing
        // effect.
        button->click();
    }
    void ClickSheet(uint16_t id)
    {
        // The sheet's own buttons are found by object name, which is the id written as a number.
        auto* button = Sheet().m_hSheetWnd->findChild<QAbstractButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // A right click over a row as the toolkit reports it: the page's popup menu, shown.
    QMenu* RightClickRow(int page, int id, int row)
    {
        auto* list = qobject_cast<QListWidget*>(Item(page, id));
        if (!list)
            return nullptr;
        // A popup closed before leaves the offscreen platform without an active window.
        Sheet().m_hSheetWnd->activateWindow();
        // Waits at most about a tenth of a second for the window to become active, then goes on
        // either way.
        for (int i = 0; i < 100 && QApplication::activeWindow() != Sheet().m_hSheetWnd; ++i)
            QTest::qWait(1);
        const QPoint at = list->visualItemRect(list->item(row)).center();
        // The event is sent directly, because a simulated right click does not produce a context
        // menu event by itself.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        // Menus from earlier clicks may still be children of the page; the visible one is the one
        // just opened.
        for (QMenu* menu : Sheet().Page(page)->m_hWnd->findChildren<QMenu*>())
            if (menu->isVisible())
                return menu;
        return nullptr;
    }
    // The names of the list's rows (without their numbers and the end row).
    std::vector<std::string> RowNames(int page, int id)
    {
        std::vector<std::string> names;
        auto* list = qobject_cast<QListWidget*>(Item(page, id));
        // The last row marks the end of the list and holds no record, so it is skipped. A missing
        // list gives no names.
        for (int row = 0; list && row + 1 < list->count(); ++row) {
            const std::string text = list->item(row)->text().toStdString();
            // Cuts behind the first space: "001 jump" gives "jump". Without a space, find returns
            // npos, npos + 1 wraps to 0 and the whole text stays.
            names.push_back(text.substr(std::min(text.find(' ') + 1, text.size())));
        }
        return names;
    }
    // Posted messages are what the registry looks at; the sheet is gone afterwards.
    void LetRegistryClose()
    {
        QApplication::processEvents();
        MSG message;
        // A sheet that has asked to close is deleted in this call, so Sheet() must not be used
        // afterwards until a new one is built. A sheet that has not asked stays.
        registry.PreTranslate(message);
    }

    // Declared first and so destroyed last: the folder outlives the members that work on its
    // files. The sheet, which uses the registry and the database, is deleted before them in
    // TearDown.
    TempDir dir;
    ScriptedMessageBoxes boxes;
    cWindowRegistry registry;
    cDatabase database;
    FileBytes before;
    int rebuilds = 0;
    int closes = 0;
    // One entry for each call of the drawing service.
    std::vector<std::vector<ImageBlit>> drawn;
};

TEST_F(DatabaseWindow, ApplyWritesTheTenFilesWhichLoadBackWithTheEdits)
{
    ShowPage(kDbSound);
    // Row 0 is m_Sounds[1], the entry named "jump".
    ClickRow(kDbSound, 1057, 0);
    Type(kDbSound, IDC_DB_NAME, "hop");
    EXPECT_EQ(database.m_Sounds[1].m_strName, "jump") << "nothing reaches the database before the apply";
    EXPECT_TRUE(Sheet().ApplyEnabled());
    // a page never shown is written too
    for (const char* name : DatabaseFileNames)
        std::filesystem::remove(ResolvePath(name));
    // The files were removed just before, so whatever is found below was written by this apply.
    ClickSheet(IDC_SHEET_APPLY);
    EXPECT_TRUE(boxes.Boxes().empty());
    // One apply rebuilds the character bitmaps once.
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(Sheet().ApplyEnabled());

    // Loads into a second database, so the check covers the files and not what is still in memory.
    cDatabase loaded;
    ASSERT_EQ(loaded.LoadDatabases(), 1);
    EXPECT_EQ(loaded.m_Sounds.size(), 3u);
    EXPECT_EQ(loaded.m_Sounds[1].m_strName, "hop");
    EXPECT_EQ(loaded.m_Sounds[1].m_strFileName, "wave\\jump.wav");
    FileBytes after = ReadDatabaseFiles();
    for (const char* name : DatabaseFileNames) {
        // Only the sound file may differ; the others must come out byte for byte the same.
        if (std::string(name).find("Sound") == std::string::npos) {
            EXPECT_EQ(after[name], before[name]) << name;
        }
    }
    // The edits are already stored, and OK still has to close the window and report it once.
    ClickSheet(IDC_SHEET_OK);
    LetRegistryClose();
    EXPECT_EQ(lpSheetDatabase, nullptr);
    EXPECT_EQ(closes, 1);
}

TEST_F(DatabaseWindow, RowsSelectedOnEveryPageThenAppliedWriteTheFilesAsTheyWere)
{
    // A selection is a command of the page: Apply turns on, and applying stores nothing new.
    for (int page = 0; page < kDbFileCount; ++page) {
        ShowPage(page);
        auto* list = qobject_cast<QListWidget*>(Item(page, DatabasePages[page].listId));
        ASSERT_NE(list, nullptr) << page;
        // The last record stands at count - 2, before the end row. Going there and back to row 0
        // makes the page load and leave records, which must not change them.
        for (int row : {list->count() - 2, 0})
            ClickRow(page, DatabasePages[page].listId, row);
        EXPECT_EQ(list->currentRow(), 0) << page;
    }
    // Clicking rows alone is enough to enable Apply.
    EXPECT_TRUE(Sheet().ApplyEnabled());
    ClickSheet(IDC_SHEET_APPLY);
    EXPECT_TRUE(boxes.Boxes().empty());
    const FileBytes after = ReadDatabaseFiles();
    for (const char* name : DatabaseFileNames)
        EXPECT_EQ(after.at(name), before.at(name)) << name;
}

TEST_F(DatabaseWindow, CancelLeavesTheDatabaseAndTheFilesAlone)
{
    ShowPage(kDbSound);
    ClickRow(kDbSound, 1057, 0);
    Type(kDbSound, IDC_DB_NAME, "hop");
    ShowPage(kDbEffect);
    // The new entry lives in the page's copy of the list; the database keeps its two effects.
    ClickButton(kDbEffect, IDC_DB_NEW);
    ClickSheet(IDC_SHEET_CANCEL);
    LetRegistryClose();
    EXPECT_EQ(lpSheetDatabase, nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(database.m_Sounds[1].m_strName, "jump");
    EXPECT_EQ(database.m_Effects.size(), 2u);
    // Compares every file with its snapshot, bytes included.
    EXPECT_EQ(ReadDatabaseFiles(), before);
}

TEST_F(DatabaseWindow, AFailedSaveNamesTheFileAndOkKeepsTheWindowOpen)
{
    std::filesystem::remove(ResolvePath("data\\database\\Sound.dat"));
    // A folder with something in it now has the name of the file. It can be neither opened for
    // writing nor removed as an empty folder, so this one save fails.
    std::filesystem::create_directories("data/database/Sound.dat/blocked");
    ClickSheet(IDC_SHEET_OK);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("Sound.dat"), std::string::npos) << boxes.Boxes()[0].text;
    // Had OK asked for the close in spite of the failure, the sheet would be deleted here.
    LetRegistryClose();
    ASSERT_NE(lpSheetDatabase, nullptr) << "the window stays open";
    EXPECT_EQ(closes, 0);
}

TEST_F(DatabaseWindow, ChangingTheKindRelabelsAndResetsTheParameters)
{
    ShowPage(kDbCharaEffect);
    auto* page = dynamic_cast<cPageCharaEffect*>(Sheet().Page(kDbCharaEffect));
    ASSERT_NE(page, nullptr);
    // Row 0 shows entry 1, which is m_Work[1] below.
    ClickRow(kDbCharaEffect, 1157, 0);
    auto* combo = qobject_cast<QComboBox*>(Item(kDbCharaEffect, 1040));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentIndex(), 0) << "破裂";
    // Kinds count from 1 and the combo box from 0, so index 5 is kind 6. Setting the index in code
    // does not emit activated, so the signal is sent by hand in the next line.
    combo->setCurrentIndex(5);  // 点滅, as the user picks it
    emit combo->activated(5);
    const cEdCharaEffect& edited = page->m_Work[1];
    EXPECT_EQ(edited.m_nKind, 6);
    // The new kind brings its default values: 10 for the time and 2 for the interval.
    EXPECT_EQ(edited.m_nParams[0], 10);
    EXPECT_EQ(edited.m_nParams[1], 2);
    EXPECT_EQ(GetWindowTextSjis(Item(kDbCharaEffect, 1166)), Utf8ToSjis("点滅間隔(1/60s)"));
    // Kind 6 has two parameters, so the third field is disabled and the second stays usable.
    EXPECT_FALSE(Item(kDbCharaEffect, 1162)->isEnabled());
    EXPECT_TRUE(Item(kDbCharaEffect, 1161)->isEnabled());

    // another entry of another kind is relabelled, nothing stored changes
    page->m_Work[1].m_nKind = 99;  // not in the table
    // The kind was changed behind the page's back. This is the message a list sends when its
    // selection changes, and it makes the page show the entry again.
    SendMessage(page->m_hWnd, WM_COMMAND, MakeWParam(1157, LBN_SELCHANGE),
                reinterpret_cast<LPARAM>(Item(kDbCharaEffect, 1157)));
    // An unknown kind is shown as 0 with its fields disabled, but the stored 99 and its parameters
    // survive being displayed.
    EXPECT_EQ(page->m_nShownKind, 0);
    EXPECT_EQ(page->m_Work[1].m_nKind, 99);
    EXPECT_EQ(page->m_Work[1].m_nParams[0], 10);
    EXPECT_FALSE(Item(kDbCharaEffect, 1160)->isEnabled());
}

TEST_F(DatabaseWindow, EffectFramesAreInsertedThroughTheirDialog)
{
    ShowPage(kDbEffect);
    auto* page = dynamic_cast<cPageEffect*>(Sheet().Page(kDbEffect));
    ASSERT_NE(page, nullptr);
    ClickRow(kDbEffect, 1158, 0);
    // OK keeps the frame, with a display time of 0 allowed
    QTimer::singleShot(0, [] {
        // Runs inside the dialog's own event loop. It is queued before the click because the click
        // returns only after the dialog has closed.
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* time = qobject_cast<QLineEdit*>(GetDlgItem(dialog, 1204));
        time->selectAll();
        QTest::keyClicks(time, "0");
        qobject_cast<QAbstractButton*>(GetDlgItem(dialog, 1000))->click();
    });
    ClickButton(kDbEffect, 1227);
    // The dialog opened on a new frame, and OK left it in the page's copy of the effect.
    ASSERT_EQ(page->m_Work[1].m_Frames.size(), 1u);
    EXPECT_EQ(page->m_Work[1].m_Frames[0].m_nTime, 0);
    // cancel takes an inserted frame back
    QTimer::singleShot(0, [] {
        // The second round presses 1001, cancel, on the next new frame, and the count below stays
        // at one.
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        qobject_cast<QAbstractButton*>(GetDlgItem(dialog, 1001))->click();
    });
    ClickButton(kDbEffect, 1227);
    EXPECT_EQ(page->m_Work[1].m_Frames.size(), 1u);
    auto* frames = qobject_cast<QListWidget*>(Item(kDbEffect, 1206));
    ASSERT_NE(frames, nullptr);
    // A row reads frame number, dash, time; the time is the 0 typed above.
    EXPECT_EQ(frames->item(0)->text(), "0-0");
}

TEST_F(DatabaseWindow, TheCountDialogOpensCentredOverItsButton)
{
    ShowPage(kDbSound);
    Sheet().m_hSheetWnd->move(0, 0);  // away from the screen's edges, which would push the dialog in
    QWidget* button = Item(kDbSound, 11071);
    ASSERT_NE(button, nullptr);
    // Measured before the click, in screen coordinates like the dialog's geometry.
    const QPoint expected = button->mapToGlobal(button->rect().center());
    QPoint centre;
    QTimer::singleShot(0, [&centre] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // geometry() leaves out the window frame, and halving whole pixels rounds, so the
        // comparison below allows 4 pixels.
        centre = dialog->geometry().center();
        qobject_cast<QAbstractButton*>(GetDlgItem(dialog, 1001))->click();
    });
    ClickButton(kDbSound, 11071);
    EXPECT_NEAR(centre.x(), expected.x(), 4);
    EXPECT_NEAR(centre.y(), expected.y(), 4);
}

TEST_F(DatabaseWindow, TheAnimationSampleStepsSixTicksPerTenth)
{
    // frames 0 and 2 of character sheet 0, row 1, a tenth of a second each
    cEdAnime& stored = database.m_Animes[1];
    stored.m_Frames.resize(2);
    stored.m_Frames[0].m_nFrame = 0;
    stored.m_Frames[1].m_nFrame = 2;
    // Sample number 1 selects the second row of the sheet. Cells are 32 pixels high, hence the y
    // of 32 checked below.
    stored.m_wSampleNo = 1;
    // The window from SetUp was built before the frames were set, so it is made again. Drawing is
    // redirected before the pages are created.
    delete lpSheetDatabase;
    lpSheetDatabase = new cSheetDatabase(1, nullptr, &registry, database, DatabaseWindowServices{});
    lpSheetDatabase->Services().drawImages = [this](cBitmap&, const std::vector<ImageBlit>& blits) {
        drawn.push_back(blits);
    };
    lpSheetDatabase->CreatePages();
    ShowPage(kDbAnime);
    ClickRow(kDbAnime, 1160, 0);
    std::vector<int32_t> columns;
    for (int tick = 0; tick < 13; ++tick) {
        // Emptied on each tick, so that the last entry belongs to this tick and not to an earlier
        // one.
        drawn.clear();
        Sheet().DrawPreview(1);
        ASSERT_FALSE(drawn.empty());
        ASSERT_EQ(drawn.back().size(), 1u);
        EXPECT_EQ(drawn.back()[0].source.y, 32) << "row 1";
        // The x position divided by the cell width gives the column, which is the frame number.
        columns.push_back(drawn.back()[0].source.x / 32);
    }
    // Each frame lasts six ticks. The first is already on show before the first tick, so five are
    // left for it; then come six of frame 2 and the start again.
    EXPECT_EQ(columns, (std::vector<int32_t>{0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 0, 0}));
}

TEST_F(DatabaseWindow, BrowseStoresARelativePathAndTheNameFollowsIt)
{
    ScriptedFileDialogs files;
    std::filesystem::create_directories("wave");
    { std::ofstream("wave/jump2.wav") << "RIFF"; }
    ShowPage(kDbSound);
    ClickRow(kDbSound, 1057, 1);
    // Turns on the naming by file, which is why the choice below also changes the name.
    ClickButton(kDbSound, IDC_DB_NAME_FROM_FILE);
    // The answer has to be waiting before the button is clicked, because the file dialog runs
    // inside the click.
    files.Answer(dir.Path() + "/wave/jump2.wav");
    ClickButton(kDbSound, IDC_DB_BROWSE);
    auto* page = dynamic_cast<cPageSound*>(Sheet().Page(kDbSound));
    ASSERT_NE(page, nullptr);
    // The absolute path chosen is stored relative to the project folder, with backslashes.
    EXPECT_EQ(page->m_Work[2].m_strFileName, ".\\wave\\jump2.wav");
    EXPECT_EQ(page->m_Work[2].m_strName, "jump2");
    EXPECT_EQ(page->m_Work[2].m_bNameFromFile, 1);
    // While the name follows the file it cannot be edited by hand.
    EXPECT_FALSE(Item(kDbSound, IDC_DB_NAME)->isEnabled());
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].initialFolder, "wave");

    // a name that Shift-JIS could not hold came back as '?': refused, nothing stored
    files.Answer(dir.Path() + "/wave/caf?.wav");
    // No file with a question mark exists, so the path is refused with a box and the earlier
    // choice stays.
    ClickButton(kDbSound, IDC_DB_BROWSE);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(page->m_Work[2].m_strFileName, ".\\wave\\jump2.wav");
}

TEST_F(DatabaseWindow, ThePatternDialogFromTheSetPageCopiesTheSampleAndCancelKeepsTheFrames)
{
    auto* page = dynamic_cast<cPageAnimeSet*>(Sheet().Page(kDbAnimeSet));
    ASSERT_NE(page, nullptr);
    cEdAnimeSet& set = page->m_Work[0];
    // Set on the first animation, so that the copy can be recognised on the third one below.
    set.m_Animes[0].m_wSampleNo = 9;
    set.m_Animes[0].m_bySampleKind = 2;
    // The page shows and edits m_Edit, a copy of the chosen set. The change above went past the
    // controls, so the copy must be renewed by hand.
    page->m_Edit = set;
    ClickRow(kDbAnimeSet, 1160, 2);  // 飛行
    bool commandEnabled = true;
    QTimer::singleShot(0, [&commandEnabled] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // Read while the dialog is open, since its controls are gone after the click returns.
        commandEnabled = GetDlgItem(dialog, 1201)->isEnabled();
        // Adds a frame that the cancel in the next line has to throw away.
        qobject_cast<QAbstractButton*>(GetDlgItem(dialog, 1066))->click();  // another frame
        qobject_cast<QAbstractButton*>(GetDlgItem(dialog, 1001))->click();
    });
    ClickButton(kDbAnimeSet, 1067);
    EXPECT_FALSE(commandEnabled);
    // The sample number and kind come from the first animation and stay in place even though the
    // dialog was cancelled.
    EXPECT_EQ(page->m_Edit.m_Animes[2].m_wSampleNo, 9);
    EXPECT_EQ(page->m_Edit.m_Animes[2].m_bySampleKind, 2);
    EXPECT_EQ(page->m_Edit.m_Animes[2].m_Frames.size(), 1u) << "cancel keeps the frames";
}

// OK in the pattern dialog stores the frames it shows back into the animation, however
// many it then holds.
TEST_F(DatabaseWindow, ThePatternDialogStoresItsFramesOnOk)
{
    auto* page = dynamic_cast<cPageAnimeSet*>(Sheet().Page(kDbAnimeSet));
    ASSERT_NE(page, nullptr);
    for (int added : {0, 1, 3}) {
        // Starts every round from the stored set, so the frames of one round do not add to the
        // next.
        page->m_Edit = page->m_Work[0];
        page->m_Edit.m_Animes[2].m_Frames.assign(1, cEdAnimeFrame());
        // Marks the original frame. The frames added by the dialog have other numbers, so exactly
        // one 6 must be left.
        page->m_Edit.m_Animes[2].m_Frames[0].m_nFrame = 6;
        ClickRow(kDbAnimeSet, 1160, 2);  // 飛行
        QTimer::singleShot(0, [added] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            for (int i = 0; i < added; ++i)
                qobject_cast<QAbstractButton*>(GetDlgItem(dialog, 1066))->click();  // another frame
            qobject_cast<QAbstractButton*>(GetDlgItem(dialog, 1000))->click();
        });
        ClickButton(kDbAnimeSet, 1067);
        const auto& frames = page->m_Edit.m_Animes[2].m_Frames;
        // The starting frame plus the added ones: 1, 2 and 4 in the three rounds.
        ASSERT_EQ(frames.size(), static_cast<size_t>(1 + added)) << added;
        EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [](const cEdAnimeFrame& f) { return f.m_nFrame == 6; }), 1)
            << added;
    }
}

// The set page's sample controls edit the first animation of the shown set however many
// animations the sets hold (a file may hold none, or more than four).
TEST_F(DatabaseWindow, TheSetSampleFollowsTheShownSetWhateverItsAnimationCount)
{
    for (size_t count : {size_t(0), size_t(4), size_t(40)}) {
        database.m_AnimeSets.assign(2, cEdAnimeSet());
        for (cEdAnimeSet& set : database.m_AnimeSets)
            set.m_Animes.resize(count);
        // No services are given, so the window has to work without callbacks as well.
        Reopen({});
        ShowPage(kDbAnimeSet);
        ClickRow(kDbAnimeSet, 1159, 1);
        Type(kDbAnimeSet, 1036, "7");
        // Changing to the other set must first put away the 7 typed for set 1.
        ClickRow(kDbAnimeSet, 1159, 0);
        Type(kDbAnimeSet, 1038, "3");
        ClickSheet(IDC_SHEET_APPLY);
        // Showing and applying a set must not add animations to it or drop any, not even for a set
        // that has none.
        for (const cEdAnimeSet& set : database.m_AnimeSets)
            EXPECT_EQ(set.m_Animes.size(), count);
        if (count > 0) {
            EXPECT_EQ(database.m_AnimeSets[1].m_Animes[0].m_wSampleNo, 7) << count;
            // The 3 typed later belongs to set 0; a start of 0 here shows that it did not land in
            // both.
            EXPECT_EQ(database.m_AnimeSets[1].m_Animes[0].m_wSampleStart, 0) << count;
            EXPECT_EQ(database.m_AnimeSets[0].m_Animes[0].m_wSampleStart, 3) << count;
        }
        // Closes the window, so the next round's Reopen starts from a null pointer.
        ClickSheet(IDC_SHEET_CANCEL);
        LetRegistryClose();
        EXPECT_EQ(lpSheetDatabase, nullptr);
    }
}

TEST_F(DatabaseWindow, ThePickerOpensOnTheSampleKindsSheetAndStoresThePickedCell)
{
    struct Case {
        int page;
        int listId;
        int kind;
        int sheet;  // -1: the picker stays shut
    };
    // The kind chooses the picture sheet: 2 opens sheet 2 and 0 opens sheet 0. Kind 4 disables the
    // picker button, and nothing is opened.
    for (Case c : {Case{kDbAnime, 1160, 2, 2}, Case{kDbAnimeSet, 1159, 0, 0}, Case{kDbAnime, 1160, 4, -1}}) {
        ShowPage(c.page);
        ClickRow(c.page, c.listId, 0);
        auto* kind = qobject_cast<QComboBox*>(Item(c.page, 1254));
        ASSERT_NE(kind, nullptr);
        kind->setCurrentIndex(c.kind);  // as the user picks it
        // Picking by hand emits activated, while setCurrentIndex alone does not.
        emit kind->activated(c.kind);
        EXPECT_EQ(Item(c.page, 1446)->isEnabled(), c.sheet >= 0);
        if (c.sheet < 0)
            continue;
        int shownSheet = -1;
        QTimer::singleShot(0, [&shownSheet] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            // The dialog object is kept as a property of its window. It comes back as an untyped
            // pointer, so the type named here must be the real one.
            auto* object = static_cast<cDlgGraphicCell*>(GetProp(dialog, "DLG_CLASS"));
            shownSheet = object->m_nSheet;
            // The cell is found from this stored mouse position; the arguments of the button call
            // are just 0.
            object->m_Mouse.x = 40;
            object->m_Mouse.y = 70;
            object->OnLButtonDown(0, 0);
        });
        ClickButton(c.page, 1446);
        const int16_t picked = static_cast<int16_t>(PickerCellAt(40, 70));
        // The cell must differ from small default values, otherwise the checks below could pass
        // without a pick.
        ASSERT_GT(picked, 1);
        EXPECT_EQ(shownSheet, c.sheet);
        EXPECT_EQ(qobject_cast<QLineEdit*>(Item(c.page, 1036))->text(), QString::number(picked));
        // The same row 0 means entry 1 on the animation page and entry 0 on the set page.
        if (c.page == kDbAnime)
            EXPECT_EQ(dynamic_cast<cPageAnime*>(Sheet().Page(kDbAnime))->m_Work[1].m_wSampleNo, picked);
        else
            EXPECT_EQ(dynamic_cast<cPageAnimeSet*>(Sheet().Page(kDbAnimeSet))->m_Work[0].m_Animes[0].m_wSampleNo, picked);
    }
}

// The lists inside a record (a sword type's positions, a set's animations and their frames)
// are edited on the page; Cancel leaves every record as it was, OK stores just the edits.
TEST_F(DatabaseWindow, EditsOfTheListsInsideARecordReachTheDatabaseOnlyOnOk)
{
    // The same edits run twice, first ended by Cancel and then by OK.
    for (bool ok : {false, true}) {
        database.Reset();
        database.m_SwordTypes.resize(2);
        database.m_SwordTypes[0].m_Positions.resize(2);
        for (int32_t i = 0; i < 2; ++i) {
            // Times 11 and 12 with offsets 5 and 6 make the positions recognisable after they have
            // been moved.
            database.m_SwordTypes[0].m_Positions[i].m_nTime = 11 + i;
            database.m_SwordTypes[0].m_Positions[i].m_nOffsetX = 5 + i;
        }
        database.m_SwordTypes[1].m_Positions[0].m_nTime = 7;
        ASSERT_EQ(database.SaveDatabases(), 1);
        before = ReadDatabaseFiles();
        // The window has to be rebuilt, because its pages were filled from the earlier database.
        Reopen({});
        // Modal editors answered as they open: the time of a position, or OK in the pattern dialog.
        const auto answer = [](const char* time) {
            // Called before the click that opens the dialog. A text is typed as the time of a
            // sword position; null stands for the pattern dialog, where a frame is added. Both end
            // with OK.
            QTimer::singleShot(0, [time] {
                QWidget* dialog = QApplication::activeModalWidget();
                ASSERT_NE(dialog, nullptr);
                if (time) {
                    auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(dialog, 1113));
                    ASSERT_NE(edit, nullptr);
                    edit->selectAll();
                    QTest::keyClicks(edit, time);
                } else {
                    qobject_cast<QAbstractButton*>(GetDlgItem(dialog, 1066))->click();  // another frame
                }
                qobject_cast<QAbstractButton*>(GetDlgItem(dialog, 1000))->click();
            });
        };
        // Opens the popup over a row and clicks the entry with this command id, so the menu and
        // its command are tested together.
        const auto command = [this](int row, uint16_t id) {
            QMenu* menu = RightClickRow(kDbSwordType, 1215, row);
            ASSERT_NE(menu, nullptr);
            QAction* action = FindMenuAction(menu, id);
            ASSERT_NE(action, nullptr) << id;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        };
        ShowPage(kDbSwordType);
        ClickRow(kDbSwordType, 1207, 0);
        ClickRow(kDbSwordType, 1215, 0);
        answer("21");
        ClickButton(kDbSwordType, 1212);  // edit: 21 12
        ClickRow(kDbSwordType, 1215, 1);
        answer("30");
        ClickButton(kDbSwordType, 1214);  // insert: 21 30 12
        command(0, 40038);                // cut: 30 12
        command(1, 40040);                // paste: 30 21 12
        ClickRow(kDbSwordType, 1215, 2);
        ClickButton(kDbSwordType, 1213);  // delete: 30 21
        // Leaving the record and coming back must show the edited list, although nothing has been
        // applied yet.
        ClickRow(kDbSwordType, 1207, 1);  // another type and back keeps the edits
        ClickRow(kDbSwordType, 1207, 0);
        EXPECT_EQ(qobject_cast<QListWidget*>(Item(kDbSwordType, 1215))->count(), 3) << "two rows and the end row";

        ShowPage(kDbAnimeSet);
        ClickRow(kDbAnimeSet, 1159, 0);
        ClickRow(kDbAnimeSet, 1160, 2);
        answer(nullptr);
        ClickButton(kDbAnimeSet, 1067);  // a second frame of the third animation
        Type(kDbAnimeSet, 1036, "7");    // the sample of the first animation

        // The one step that differs between the two rounds.
        ClickSheet(ok ? IDC_SHEET_OK : IDC_SHEET_CANCEL);
        LetRegistryClose();
        ASSERT_EQ(lpSheetDatabase, nullptr) << ok;
        const cEdSwordType& sword = database.m_SwordTypes[0];
        const cEdAnimeSet& set = database.m_AnimeSets[0];
        ASSERT_EQ(set.m_Animes.size(), size_t{kAnimeSetCount});
        if (!ok) {
            // After Cancel the files and, below, the lists inside the records must be as they
            // were. A list shared between page and database would show up here.
            EXPECT_EQ(ReadDatabaseFiles(), before);
            ASSERT_EQ(sword.m_Positions.size(), 2u);
            EXPECT_EQ(sword.m_Positions[0].m_nTime, 11);
            EXPECT_EQ(sword.m_Positions[1].m_nTime, 12);
            EXPECT_EQ(set.m_Animes[2].m_Frames.size(), 1u);
            EXPECT_EQ(set.m_Animes[0].m_wSampleNo, 0);
        } else {
            ASSERT_EQ(sword.m_Positions.size(), 2u);
            // Follows the steps above: 30 was inserted, 21 was cut and pasted behind it, and 12
            // was deleted.
            EXPECT_EQ(sword.m_Positions[0].m_nTime, 30);
            EXPECT_EQ(sword.m_Positions[0].m_nOffsetX, 0) << "a new position";
            EXPECT_EQ(sword.m_Positions[1].m_nTime, 21);
            EXPECT_EQ(sword.m_Positions[1].m_nOffsetX, 5) << "the edited first position";
            EXPECT_EQ(set.m_Animes[2].m_Frames.size(), 2u);
            EXPECT_EQ(set.m_Animes[0].m_wSampleNo, 7);
            // The neighbouring animation keeps its single frame.
            EXPECT_EQ(set.m_Animes[1].m_Frames.size(), 1u);
            // Reads the files again to show that the inner lists were saved too.
            cDatabase loaded;
            ASSERT_EQ(loaded.LoadDatabases(), 1);
            ASSERT_EQ(loaded.m_SwordTypes[0].m_Positions.size(), 2u);
            EXPECT_EQ(loaded.m_SwordTypes[0].m_Positions[0].m_nTime, 30);
            EXPECT_EQ(loaded.m_AnimeSets[0].m_Animes[2].m_Frames.size(), 2u);
        }
        // The second sword type was selected but not edited, and must be unchanged in both rounds.
        ASSERT_EQ(database.m_SwordTypes[1].m_Positions.size(), 1u) << ok;
        EXPECT_EQ(database.m_SwordTypes[1].m_Positions[0].m_nTime, 7) << ok;
    }
}

TEST_F(DatabaseWindow, ThePopupMenuOfARowCopiesPastesClearsAndCuts)
{
    const std::vector<std::string> names = {"a", "b"};
    // Names entries from the given position on. Sounds and music start at 1, since their entry 0
    // has no row; sets and sword types start at 0. All four lists then show the rows a and b.
    const auto name = [&names](auto& list, size_t first) {
        list.resize(first + names.size());
        for (size_t i = 0; i < names.size(); ++i)
            list[first + i].m_strName = names[i];
    };
    name(database.m_AnimeSets, 0);
    name(database.m_SwordTypes, 0);
    name(database.m_Sounds, 1);
    name(database.m_Bgms, 1);
    // Copied before the window opens, for the comparison at the end.
    const cDatabase stored = database;
    Reopen({});
    const struct {
        int page;
        int list;
    } cases[] = {{kDbAnimeSet, 1159}, {kDbSwordType, 1207}, {kDbSound, 1057}, {kDbBgm, 1198}};
    // The steps build on each other: the rows left by one are the start of the next. The paste
    // inserts the b that was copied in the first step, and the clear blanks a row that the cut
    // then does not touch.
    const struct {
        int row;
        uint16_t command;
        std::vector<std::string> after;
    } steps[] = {
        {1, 40039, {"a", "b"}},           // コピー
        {0, 40040, {"b", "a", "b"}},      // 貼り付け: inserted at the row
        {1, 40041, {"b", "", "b"}},       // データのクリア: reset, not removed
        {0, 40038, {"", "b"}},            // 切り取り
    };
    // Shift-JIS bytes, broken up where a following letter would be read as part of a hex escape.
    // The double backslash is the second byte of a character.
    const QStringList items = {SjisToQString("\x90\xD8\x82\xE8\x8E\xE6\x82\xE8"),      // 切り取り
                               SjisToQString("\x83R\x83s\x81["),                            // コピー
                               SjisToQString("\x93\\\x82\xE8\x95t\x82\xAF"),             // 貼り付け
                               SjisToQString("\x83""f\x81[\x83^\x82\xCC\x83N\x83\x8A\x83""A")};  // データのクリア
    for (const auto& c : cases) {
        ShowPage(c.page);
        for (const auto& step : steps) {
            QMenu* menu = RightClickRow(c.page, c.list, step.row);
            ASSERT_NE(menu, nullptr) << c.page;
            QStringList texts;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text();
            EXPECT_EQ(texts, items);
            // The right click also selects the row, and the commands act on that selection.
            EXPECT_EQ(qobject_cast<QListWidget*>(Item(c.page, c.list))->currentRow(), step.row);
            QAction* action = FindMenuAction(menu, step.command);
            ASSERT_NE(action, nullptr) << step.command;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            EXPECT_EQ(RowNames(c.page, c.list), step.after) << c.page << " " << step.command;
        }
        // The edits are pending in the pages; none of them has reached the database, as the lines
        // below check.
        EXPECT_TRUE(Sheet().ApplyEnabled());
    }
    EXPECT_EQ(database.m_Sounds[1].m_strName, stored.m_Sounds[1].m_strName) << "nothing stored before the apply";
    EXPECT_EQ(database.m_SwordTypes.size(), stored.m_SwordTypes.size());
}

TEST_F(DatabaseWindow, PlayPreviewsTheSoundAndTheMusicWhichStopsWithTheWindow)
{
    auto synth = std::make_unique<RecordingSynth>();
    // The scope takes over the synthesiser. This plain pointer stays usable as long as the scope
    // lives, which is to the end of the test.
    RecordingSynth* notes = synth.get();
    SynthScope scope(std::move(synth));
    std::filesystem::create_directories("wave");
    std::filesystem::create_directories("bgm");
    Bytes samples;
    // A tenth of a second of square wave at 44100 samples a second, 20 samples high and 20 low.
    // 8000 of 32768 is about 0.24, well above the level of 0.1 expected below.
    for (int i = 0; i < 4410; ++i)
        AppendLe(samples, static_cast<uint32_t>(i % 40 < 20 ? 8000 : -8000), 2);
    WriteFile("wave/hop.wav", MakeWav(1, 1, 44100, 16, samples));
    // One note that ends after 0x60 = 96 ticks, with 96 ticks to the quarter note. At the standard
    // MIDI tempo of 120 beats a minute that is half a second.
    WriteFile("bgm/tune.mid", MakeSmf(0, 96, {{0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00}}));
    database.m_Sounds[1].m_strFileName = "wave\\hop.wav";
    // This file is not created, nor is the second tune below; they serve for the failures.
    database.m_Sounds[2].m_strFileName = "wave\\none.wav";
    database.m_Bgms.resize(3);
    database.m_Bgms[1].m_strFileName = "bgm\\tune.mid";
    database.m_Bgms[2].m_strFileName = "bgm\\none.mid";
    char oggNames[1][kBgmOggNameSize] = {};
    char midiNames[1][kBgmMidiNameSize] = {};
    // The window gets a pointer to this object, so it has to be closed before the test returns.
    cBgmManager music;
    ASSERT_EQ(music.Init(1, oggNames, midiNames, 1), 1);
    DatabaseWindowServices services;
    services.music = &music;
    services.closed = [this] { ++closes; };
    Reopen(services);
    // Each block of sound waits for the music's refills, which the player's own thread
    // makes in the time a device takes to play the block.
    const auto render = [&music](int frames) {
        // Two channels, so two floats for each frame.
        std::vector<float> out(2 * static_cast<size_t>(frames));
        for (int done = 0; done < frames; done += 512) {
            // The last block is cut to what is left, which keeps the write inside the buffer.
            TheMixer().Render(out.data() + 2 * done, std::min(512, frames - done));
            if (cMidiPlayer* player = music.MidiSet().Player(0))
                player->WaitCallbacks();
        }
        return Rms(out, 0, static_cast<size_t>(frames));
    };
    render(4410);  // nothing left over from before

    // A sound: the mixer plays it; a file that is not there is told; no file does nothing.
    ShowPage(kDbSound);
    ClickRow(kDbSound, 1057, 0);
    ClickButton(kDbSound, IDC_DB_PLAY);
    // Half the length of the sound, so the level is measured while it is still playing.
    EXPECT_GT(render(2205), 0.1);
    EXPECT_TRUE(boxes.Boxes().empty());
    ClickRow(kDbSound, 1057, 1);
    // Selecting the row had turned Apply on. Applying turns it off, so the later check shows that
    // the play command itself turned it on again.
    ClickSheet(IDC_SHEET_APPLY);
    ClickButton(kDbSound, IDC_DB_PLAY);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, kDbPlayFailed);
    EXPECT_TRUE(Sheet().ApplyEnabled()) << "the sound page goes on after the box";
    ClickRow(kDbSound, 1057, 2);  // an entry without a file
    ClickButton(kDbSound, IDC_DB_PLAY);
    EXPECT_EQ(boxes.Boxes().size(), 1u);

    // Music that cannot be played is told and ends the command there.
    ShowPage(kDbBgm);
    ClickRow(kDbBgm, 1198, 1);
    // The same preparation as for the sound, but here Apply must stay off, because the failed
    // command stops before it marks the page.
    ClickSheet(IDC_SHEET_APPLY);
    ClickButton(kDbBgm, IDC_DB_PLAY);
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].text, kDbPlayFailed);
    EXPECT_FALSE(Sheet().ApplyEnabled());
    // The music: the synthesiser hears its note, over and over, until the window closes.
    ClickRow(kDbBgm, 1198, 0);
    ClickButton(kDbBgm, IDC_DB_PLAY);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(music.CurrentBgm(), 0);
    // A second and a half for a tune of half a second: two or more note starts prove that it
    // repeats.
    render(44100 * 3 / 2);  // the half-second tune, three times
    EXPECT_GE(notes->NoteOns().size(), 2u);
    ClickSheet(IDC_SHEET_CANCEL);
    LetRegistryClose();
    EXPECT_EQ(lpSheetDatabase, nullptr);
    EXPECT_EQ(closes, 1);
    // Counted after the close; another second of sound must not add a note.
    const size_t heard = notes->NoteOns().size();
    render(44100);
    EXPECT_EQ(notes->NoteOns().size(), heard) << "the music stopped with the window";
}

TEST_F(DatabaseWindow, KeysOfTheFocusedListAppendAndResetButNeverRemove)
{
    // Entry 2 is the second row, the one selected below.
    database.m_Sounds[2].m_strName = "b";
    Reopen({});
    // Lets the registry see the key messages, so that the list's keys can become commands.
    registry.InstallMessageHook();
    ShowPage(kDbSound);
    ClickRow(kDbSound, 1057, 1);
    QWidget* list = Item(kDbSound, 1057);
    // The keys are meant for the focused list, so the click above must have given it the focus.
    ASSERT_TRUE(list->hasFocus());
    // Delete blanks the record but leaves its row: two rows before and two after.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(RowNames(kDbSound, 1057), (std::vector<std::string>{"jump", ""}));
    QTest::keyClick(list, Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(RowNames(kDbSound, 1057), (std::vector<std::string>{"jump", "", ""}));
    EXPECT_EQ(database.m_Sounds[2].m_strName, "b") << "nothing stored before the apply";
}

}  // namespace
