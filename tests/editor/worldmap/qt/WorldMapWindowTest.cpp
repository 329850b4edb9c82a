/*
 * Opens a real world map window for each test, drives it with window messages, commands and
 * scripted dialog answers, and checks the map cells, the edit state and the drawn pixels. The
 * window, its palettes and the tests share the data in g: a click in the chip palette sets the
 * edit state, and the next stroke on the map stamps from it. Message boxes, file dialogs and the
 * modal settings dialog need their answer queued before the command that opens them. A window with
 * unsaved changes asks on closing, so a test that closes it either clears the modified flag or
 * scripts an answer.
 */
#include "app/ProjectLoad.h"
#include "data/EditorGlobals.h"
#include "MenuRegistry.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"
#include "qt/QtTestApp.h"
#include "support/TempDir.h"
#include "view/EditorImages.h"
#include "worldmap/WorldMapWindow.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Fills the type parameter of EditorGlobals; the tests reach the window through WorldMapWindow()
// instead.
struct NoWindows {};

// The mouse as the per-frame operation reads it.
QPoint g_cursor;
// The second flag is the right button: the pick test sets {false, true} while it holds that button
// down.
MouseButtons g_buttons;

// A row takes 2 to the power of m_nPitchShift cells, whatever the map's width. With a shift of 5,
// for example, cell (3, 2) would be at 3 + 64 = 67. The result is a reference, so tests also set
// cells through it; the coordinates are not checked.
int32_t& Cell(cWorldMap& map, int32_t x, int32_t y)
{
    return map.m_Cells[static_cast<size_t>(x + (y << map.m_nPitchShift))];
}

class WorldMapWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        // The map is saved below data and the config below e_data, so both folders must exist
        // before a window saves or closes. The failed-save test removes data on purpose.
        std::filesystem::create_directories("data");
        std::filesystem::create_directories("e_data");
        map().Reset();
        map().SetSize(30, 20);
        // With five chips across the palette, 23 chips make four full rows and a fifth with chips
        // 20 to 22. The scroll test depends on that short last row.
        map().m_Chips.resize(23);
        // Gives each index its own colour, so a pixel shows which index was drawn: 40 becomes red
        // 40, green 215, blue 7.
        for (uint32_t i = 0; i < 256; ++i)
            EditorColourTables().editor[i] = i << 16 | (255 - i) << 8 | 7;  // 0x00RRGGBB
        context.project = &project;
        context.registry = &registry;
        context.showWindows = [this] { ++shown; };
        // Comes after the map, the colour table and the context are set up, because the window
        // opens on them.
        OpenWorldMapWindow(context);
        ASSERT_TRUE(Window() && Window()->m_hWnd);
    }
    void TearDown() override
    {
        // The sources go first, so no later window reads the cursor or the buttons from the test's
        // globals.
        SetCursorPosSource(nullptr);
        SetMouseButtonSource(nullptr);
        if (Window() && Window()->m_hWnd) {
            // Clearing the flag keeps WM_CLOSE from asking about unsaved changes, for which no
            // answer is queued. A window the test has closed itself skips this step.
            Window()->Modified() = 0;
            SendMessage(Window()->m_hWnd, WM_CLOSE, 0, 0);
        }
        DeleteWindow();
    }

    cWorldMap& map() { return g.worldMap; }
    cWorldMapWindow* Window() { return WorldMapWindow(); }
    void DeleteWindow()
    {
        cWorldMapWindow* window = Window();
        DeleteDialog(window);
    }
    // A message with a point of the drawing area.
    void Mouse(uint32_t message, int32_t x, int32_t y, WPARAM keys = 0)
    {
        // The drawing area does not start at the window's origin, so its offset is added to the
        // point. keys is the Win32 button mask: 1 for the left button held, 2 for the right, 0 for
        // none.
        cWorldMapWindow& w = *Window();
        SendMessage(w.m_hWnd, message, keys, MakeLParam(w.m_nDrawLeft + x, w.m_nDrawTop + y));
    }
    void Command(uint16_t id) { SendMessage(Window()->m_hWnd, WM_COMMAND, MakeWParam(id, 0), 0); }
    // Takes the first action whose object name is the id. Without such an action the result is
    // false, the same as for a disabled one.
    bool ActionEnabled(uint16_t id)
    {
        for (QAction* action : Window()->m_hMenu->findChildren<QAction*>(QString::number(id)))
            return action->isEnabled();
        return false;
    }

    // The order of the members matters: project is made from g, so g has to be built before it and
    // destroyed after it.
    TempDir dir;
    EditorGlobals<NoWindows> g;
    EditorProject project = EditorProject::Of(g);
    cWindowRegistry registry;
    EditorContext context;
    ScriptedMessageBoxes boxes;
    int shown = 0;
};

TEST_F(WorldMapWindowTest, OpensInChipModeWithItsPaletteAndNoUndo)
{
    cWorldMapWindow& w = *Window();
    ASSERT_TRUE(w.ChipPalette() && w.ChipPalette()->m_hWnd);
    EXPECT_TRUE(IsWindowVisible(w.ChipPalette()->m_hWnd));
    // A tool window with a caption and no buttons, so that its narrow frame keeps room for the title.
    const Qt::WindowFlags flags = w.ChipPalette()->m_hWnd->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
    EXPECT_EQ(g.worldMapEditState.m_nPaletteMode, 0);
    EXPECT_EQ(w.Modified(), 0);
    EXPECT_FALSE(ActionEnabled(kCmdWorldUndoButton));
    EXPECT_FALSE(ActionEnabled(kCmdWorldRedoButton));
    // The arrow keys scroll the view.
    w.m_hWnd->activateWindow();
    QApplication::setActiveWindow(w.m_hWnd);
    QTest::keyClick(w.m_hWnd, Qt::Key_Right);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();  // the key and the scroll are posted
    // The view started at column 0 and one key press moves it by one column.
    EXPECT_EQ(w.FirstColumn(), 1);
}

TEST_F(WorldMapWindowTest, WithoutAStoredPlaceItOpensAtTheMainWindow)
{
    Window()->Modified() = 0;
    SendMessage(Window()->m_hWnd, WM_CLOSE, 0, 0);
    DeleteWindow();
    QWidget main;
    main.move(120, 90);
    main.resize(300, 200);
    main.show();
    context.mainWindow = &main;
    // Cleared after the first window has closed, because closing stores its place and would set
    // the flag again.
    project.config.m_Placements[cEditConfig::kWorldMapWindow].m_bValid = 0;
    OpenWorldMapWindow(context);
    ASSERT_TRUE(Window() && Window()->m_hWnd);
    QApplication::processEvents();
    EXPECT_EQ(Window()->m_hWnd->pos(), main.pos());
    // The size of the drawing area does not follow the main window, which is 300 by 200 here; only
    // the position does.
    EXPECT_EQ(Window()->m_nDrawWidth, 640);
    EXPECT_EQ(Window()->m_nDrawHeight, 480);
    // Closed here and not left to TearDown, because main is a local widget that the context points
    // to and that ends with this test.
    SendMessage(Window()->m_hWnd, WM_CLOSE, 0, 0);
    DeleteWindow();
}

// Without a stored place each palette stands beside the map window, on the screen, on its
// right (on its left when the right has no room).
TEST_F(WorldMapWindowTest, ThePalettesOpenBesideTheMapWindowOnTheScreen)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool atRightEdge : {false, true}) {
        Window()->Modified() = 0;
        SendMessage(Window()->m_hWnd, WM_CLOSE, 0, 0);
        DeleteWindow();
        // At the right edge the window starts 340 dots before the end of the screen and is 300
        // wide, which leaves too little room for a palette on its right.
        project.config.m_Placements[cEditConfig::kWorldMapWindow].Set(atRightEdge ? work.right() - 340 : 20, 40, 300, 200);
        project.config.m_Placements[cEditConfig::kWorldMapChipPalette].m_bValid = 0;
        project.config.m_Placements[cEditConfig::kWorldMapEventPalette].m_bValid = 0;
        // The round before ended in event mode, so the mode is set back for the window to open
        // with the chip palette.
        g.worldMapEditState.m_nPaletteMode = 0;
        OpenWorldMapWindow(context);
        ASSERT_TRUE(Window() && Window()->m_hWnd);
        for (const uint16_t mode : {kCmdWorldChipModeMenu, kCmdWorldEventModeMenu}) {
            Command(mode);
            QApplication::processEvents();
            ASSERT_TRUE(Window()->Palette() && Window()->Palette()->m_hWnd);
            const QRect map = OuterRectOf(Window()->m_hWnd), palette = OuterRectOf(Window()->Palette()->m_hWnd);
            EXPECT_FALSE(palette.intersects(map)) << atRightEdge << mode;
            EXPECT_TRUE(work.contains(palette)) << atRightEdge << mode;
            // QRect::right() is the last column inside the rectangle: one that starts at 20 and is
            // 300 wide ends at 319. The neighbour touching it therefore starts at right() + 1.
            EXPECT_EQ(atRightEdge ? palette.right() + 1 : palette.left(), atRightEdge ? map.left() : map.right() + 1);
            EXPECT_EQ(palette.top(), map.top() + 10);
            project.config.m_Placements[cEditConfig::kWorldMapChipPalette].m_bValid = 0;  // stored on the way
        }
    }
}

TEST_F(WorldMapWindowTest, ThePenStampsTheChipPickedInThePaletteAndUndoTakesItBack)
{
    cWorldMapWindow& w = *Window();
    cDlgChipPlt& palette = *w.ChipPalette();
    // A click on the status bar below the chips picks nothing.
    SendMessage(palette.m_hWnd, WM_LBUTTONDOWN, 1, MakeLParam(palette.m_nDrawLeft + 5, palette.m_nDrawTop + 70));
    // Two chip rows of 32 dots end at 64, so the click at 70 was below them.
    EXPECT_EQ(g.worldMapEditState.m_nSelIndex, 0);
    // Column 2 in row 1, with five chips to a row, is 1 * 5 + 2 = 7.
    SendMessage(palette.m_hWnd, WM_LBUTTONDOWN, 1,
                MakeLParam(palette.m_nDrawLeft + 2 * 32 + 5, palette.m_nDrawTop + 32 + 5));  // chip 7
    EXPECT_EQ(g.worldMapEditState.m_nSelIndex, 7);
    EXPECT_EQ(palette.StatusText().substr(0, 4), "7 : ");

    // Press, move and release form one stroke over the cells (3, 2) and (4, 2), which the undo
    // below must take back in a single step.
    Mouse(WM_LBUTTONDOWN, 3 * 32 + 4, 2 * 32 + 4, 1);
    Mouse(WM_MOUSEMOVE, 4 * 32 + 4, 2 * 32 + 4, 1);
    Mouse(WM_LBUTTONUP, 4 * 32 + 4, 2 * 32 + 4);
    Mouse(WM_MOUSEMOVE, 6 * 32 + 4, 2 * 32 + 4);  // no button: nothing stamped
    EXPECT_EQ(Cell(map(), 3, 2), 7);
    EXPECT_EQ(Cell(map(), 4, 2), 7);
    EXPECT_EQ(Cell(map(), 6, 2), 0);
    EXPECT_EQ(w.Modified(), 1);
    EXPECT_EQ(w.Cursor().column, 6);
    EXPECT_TRUE(ActionEnabled(kCmdWorldUndoButton));

    Command(kCmdWorldUndo);
    EXPECT_EQ(Cell(map(), 3, 2), 0);
    EXPECT_EQ(Cell(map(), 4, 2), 0);
    EXPECT_FALSE(ActionEnabled(kCmdWorldUndoButton));
    EXPECT_TRUE(ActionEnabled(kCmdWorldRedoButton));
    Command(kCmdWorldRedoButton);
    EXPECT_EQ(Cell(map(), 4, 2), 7);
}

TEST_F(WorldMapWindowTest, TheChipPaletteScrollsToEveryChip)
{
    cDlgChipPlt& palette = *Window()->ChipPalette();
    // 23 chips: five rows, two shown.
    palette.m_VScroll.SetPos(3);
    // The bar's position is set first; the message then makes the palette take it over as its top
    // row.
    SendMessage(palette.m_hWnd, WM_VSCROLL, SB_THUMBTRACK, 0);
    EXPECT_EQ(palette.m_nTopRow, 3);
    // The top row is 3 and the click is one row below it: (3 + 1) * 5 + 2 = 22, the last chip.
    palette.PickAt(2 * 32 + 1, 32 + 1);
    EXPECT_EQ(g.worldMapEditState.m_nSelIndex, 22);
    palette.PickAt(4 * 32 + 1, 32 + 1);  // beyond the last chip: nothing stamps
    EXPECT_EQ(palette.StatusText(), "");
    // After a pick beyond the last chip, at place 24, a stroke on the map must leave the cell as
    // it was.
    Mouse(WM_LBUTTONDOWN, 4, 4, 1);
    EXPECT_EQ(Cell(map(), 0, 0), 0);
}

TEST_F(WorldMapWindowTest, ARightDragPicksARectangleThatThePenStamps)
{
    // Four different values, so that a pattern stored with rows and columns swapped would show.
    Cell(map(), 1, 1) = 3;
    Cell(map(), 2, 1) = 4;
    Cell(map(), 1, 2) = 5;
    Cell(map(), 2, 2) = 6;
    Mouse(WM_RBUTTONDOWN, 32 + 2, 32 + 2, 2);
    EXPECT_EQ(g.worldMapEditState.m_bPickActive, 1);
    Mouse(WM_RBUTTONUP, 2 * 32 + 2, 2 * 32 + 2);
    EXPECT_EQ(g.worldMapEditState.m_bPickActive, 0);
    EXPECT_EQ(g.worldMapEditState.m_nPatternWidth, 2);
    EXPECT_EQ(g.worldMapEditState.m_nPatternHeight, 2);
    cWorldMapWindow& w = *Window();
    w.m_HScroll.SetPos(10);
    SendMessage(w.m_hWnd, WM_HSCROLL, SB_THUMBTRACK, 0);
    ASSERT_EQ(w.FirstColumn(), 10);
    // With the view scrolled to column 10, view column 18 is map column 28. The stamp is two cells
    // wide and fills 28 and 29, the last two columns of the 30.
    Mouse(WM_LBUTTONDOWN, 18 * 32 + 2, 10 * 32 + 2, 1);  // the right edge cuts the stamp
    EXPECT_EQ(Cell(map(), 28, 10), 3);
    EXPECT_EQ(Cell(map(), 29, 10), 4);
    EXPECT_EQ(Cell(map(), 29, 11), 6);
}

TEST_F(WorldMapWindowTest, APickDraggedPastTheViewScrollsItAndEndsOnTheRelease)
{
    cWorldMapWindow& w = *Window();
    const cWorldMapEditState& state = g.worldMapEditState;
    SetCursorPosSource([] { return g_cursor; });
    SetMouseButtonSource([] { return g_buttons; });
    // The cursor source gives screen coordinates, while the tests think in points of the drawing
    // area.
    auto at = [&w](int32_t x, int32_t y) { return w.m_hWnd->mapToGlobal(QPoint(w.m_nDrawLeft + x, w.m_nDrawTop + y)); };
    g_buttons = {false, true};
    g_cursor = at(18 * 32 + 2, 2);
    Mouse(WM_RBUTTONDOWN, 18 * 32 + 2, 2, 2);
    w.OnFrame();  // the press, seen inside the view
    ASSERT_EQ(state.m_bPickActive, 1);
    g_cursor = at(w.m_nDrawWidth + 40, 2 * 32 + 5);
    // Each frame with the cursor past the right edge scrolls by one column, so three frames bring
    // the first column to 3.
    for (int i = 0; i < 3; ++i)
        w.OnFrame();
    EXPECT_EQ(w.FirstColumn(), 3);
    EXPECT_EQ(state.m_bPickActive, 1);
    g_buttons = {};
    // No button-up message is sent: the frame operation itself must notice that the button is no
    // longer held and end the pick.
    w.OnFrame();
    EXPECT_EQ(state.m_bPickActive, 0);
    // The pick began in column 18 before any scrolling. It ends in view column 19, the last of 640
    // / 32 = 20, which is now map column 22, so it is 5 columns wide.
    EXPECT_EQ(state.m_nPatternWidth, 3 + 19 - 18 + 1);  // to the last shown column
    EXPECT_EQ(state.m_nPatternHeight, 3);
}

TEST_F(WorldMapWindowTest, TheViewShowsColourGridFrameAndEvents)
{
    cWorldMapWindow& w = *Window();
    map().m_nBackColor = 40;
    cWorldMapEvent event;
    event.m_Pages[0].m_nWorld = 3;
    map().PutEvent(event, 2, 0);
    // Moves without a button, which puts the pen's frame on cell (5, 3) and changes nothing in the
    // map.
    Mouse(WM_MOUSEMOVE, 5 * 32 + 8, 3 * 32 + 8);
    const QImage& view = w.BackBuffer();
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(view.pixel(10, 10), qRgb(40, 215, 7));              // the background colour
    EXPECT_EQ(view.pixel(32, 10), qRgb(255, 255, 255));           // the grid
    EXPECT_EQ(view.pixel(5 * 32 + 1, 3 * 32 + 10), qRgb(128, 0, 255));  // the pen's frame
    EXPECT_EQ(view.pixel(2 * 32 + 15, 1 + 8), qRgb(255, 255, 0));  // the event's frame
}

TEST_F(WorldMapWindowTest, TheViewKeepsItsColoursWhileTheWindowIsDisabled)
{
    cWorldMapWindow& w = *Window();
    map().m_nBackColor = 40;
    Mouse(WM_MOUSEMOVE, 8, 8);
    QWidget* surface = GetDlgItem(w.m_hWnd, 1006);
    ASSERT_NE(surface, nullptr);
    const QPoint inside(10, 10);
    EXPECT_EQ(surface->grab().toImage().pixel(inside), qRgb(40, 215, 7));
    // Qt tends to draw disabled widgets greyed, which would make the map change its colours behind
    // each dialog.
    w.m_hWnd->setEnabled(false);  // as while a modal dialog runs
    EXPECT_EQ(surface->grab().toImage().pixel(inside), qRgb(40, 215, 7));
    w.m_hWnd->setEnabled(true);
}

TEST_F(WorldMapWindowTest, AFailedSaveIsReportedAndKeepsTheChangeToClose)
{
    cWorldMapWindow& w = *Window();
    Mouse(WM_LBUTTONDOWN, 4, 4, 1);
    // Without the folder the save has nowhere to write the map, so it fails.
    std::filesystem::remove_all("data");
    Command(kCmdWorldSaveButton);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(w.Modified(), 1);
    // Yes with a save that fails keeps the window open.
    boxes.Clear();
    boxes.Answer(IDYES);
    SendMessage(w.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(w.m_hWnd);
    // The first box is the question on closing, the second the report of the failed save.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST_F(WorldMapWindowTest, ClosingSavesOnYesAndReloadsTheFileOnNo)
{
    cWorldMapWindow& w = *Window();
    // Sets the pen's chip directly in the edit state, without a click in the palette.
    g.worldMapEditState.m_ChipPattern[0] = 8;
    Mouse(WM_LBUTTONDOWN, 4, 4, 1);
    Command(kCmdWorldSave);
    EXPECT_EQ(w.Modified(), 0);
    // Stamped after the save, so this cell exists only in memory, and No must drop it while the
    // saved cell (0, 0) stays.
    Mouse(WM_LBUTTONDOWN, 32 + 4, 4, 1);
    EXPECT_EQ(Cell(map(), 1, 0), 8);
    boxes.Answer(IDNO);
    SendMessage(w.m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(w.m_hWnd);
    ASSERT_EQ(boxes.Boxes().size(), 1u);  // the prompt only
    EXPECT_EQ(Cell(map(), 0, 0), 8);  // saved
    EXPECT_EQ(Cell(map(), 1, 0), 0);  // dropped with the reload
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(g.editConfig.m_Placements[cEditConfig::kWorldMapWindow].m_bValid);
    EXPECT_TRUE(g.worldMapEditState.m_UndoCells.empty());
}

TEST_F(WorldMapWindowTest, SettingsThatShrinkTheGridDropEventsAndHistory)
{
    cWorldMapWindow& w = *Window();
    cWorldMapEvent event;
    // Column 25 fits the width of 30 but not the new width of 20, so the event has to go with the
    // cut columns.
    map().PutEvent(event, 25, 18);
    Mouse(WM_LBUTTONDOWN, 4, 4, 1);
    ASSERT_TRUE(w.Edit().CanUndo());
    // Queued before the command, because the settings dialog is modal and the command returns only
    // after it has closed. The timer fires once the dialog's own event loop runs.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        auto* width = dialog->findChild<QLineEdit*>("11210");
        ASSERT_TRUE(width);
        width->setText("20");
        SendMessage(dialog, WM_COMMAND, MakeWParam(1000, BN_CLICKED), 0);
    });
    Command(kCmdWorldSettings);
    EXPECT_EQ(map().m_nWidth, 20);
    EXPECT_EQ(map().m_nHeight, 20);
    EXPECT_FALSE(map().HasEventAt(25, 18));
    // The stroke was in cell (0, 0), which the smaller grid still has; the history is dropped all
    // the same.
    EXPECT_FALSE(w.Edit().CanUndo());
    EXPECT_TRUE(IsWindowVisible(w.m_hWnd));
    EXPECT_TRUE(IsWindowVisible(w.ChipPalette()->m_hWnd));
}

TEST_F(WorldMapWindowTest, SettingsCancelChangesNothing)
{
    // Read before the dialog opens, so the check does not depend on what start column a new map
    // has.
    const int32_t startX = map().m_nStartX;
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit*>("1213")->setText("3");
        dialog->findChild<QLineEdit*>("11211")->setText("100");
        SendMessage(dialog, WM_COMMAND, MakeWParam(1001, BN_CLICKED), 0);
    });
    Command(kCmdWorldSettings);
    EXPECT_EQ(map().m_nStartX, startX);
    EXPECT_EQ(map().m_nHeight, 20);
    EXPECT_EQ(Window()->Modified(), 0);
}

TEST_F(WorldMapWindowTest, SettingsTakeAPictureFromTheProjectAndShowTheColour)
{
    ScriptedFileDialogs files;
    files.Answer(dir.Path() + "/bmp/Sky.bmp");
    QRgb sample = 0;
    QTimer::singleShot(0, [&sample] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog);
        auto* colour = dialog->findChild<QLineEdit*>("1257");
        // Moves the text cursor to the end without selecting, so the typed 2 is added to the
        // number and does not replace it.
        colour->end(false);
        QTest::keyClicks(colour, "2");  // 16 becomes 162: the sample follows what is typed
        SendMessage(dialog, WM_COMMAND, MakeWParam(1256, BN_CLICKED), 0);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("1255")->text().toStdString(), "bmp\\Sky.bmp");
        // Read while the dialog is still open, since its label is gone after OK. The lambda may
        // write to sample by reference because the test waits in the command until then.
        sample = dialog->findChild<QLabel*>("1259")->pixmap().toImage().pixel(5, 5);
        SendMessage(dialog, WM_COMMAND, MakeWParam(1000, BN_CLICKED), 0);
    });
    Command(kCmdWorldSettings);
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].initialFolder, "bmp\\");
    // From the colour table in SetUp: index 162 has red 162, green 255 - 162 = 93 and blue 7.
    EXPECT_EQ(sample, qRgb(162, 93, 7));
    EXPECT_EQ(map().m_strBackPicture, "bmp\\Sky.bmp");
    EXPECT_EQ(map().m_nBackColor, 162);
    EXPECT_EQ(Window()->Modified(), 1);
}

TEST_F(WorldMapWindowTest, EventModeHasThePopupAndNoPick)
{
    cWorldMapWindow& w = *Window();
    Command(kCmdWorldEventMode);
    EXPECT_EQ(g.worldMapEditState.m_nPaletteMode, 1);
    EXPECT_FALSE(w.ChipPalette());
    cWorldMapEvent event;
    map().PutEvent(event, 1, 1);
    // The popup and the edit commands work on the cell under the cursor, so the mouse moves there
    // before each of them.
    Mouse(WM_MOUSEMOVE, 32 + 3, 32 + 3);
    w.PreparePopup();
    ASSERT_TRUE(w.Popup());
    EXPECT_TRUE(FindMenuAction(w.Popup(), kCmdWorldCopy)->isEnabled());
    EXPECT_FALSE(FindMenuAction(w.Popup(), kCmdWorldPaste)->isEnabled());
    // Cut fills the clipboard as well as removing the event, which is why paste is enabled when
    // the popup is prepared again.
    Command(kCmdWorldCut);
    EXPECT_FALSE(map().HasEventAt(1, 1));
    Mouse(WM_MOUSEMOVE, 3 * 32 + 3, 32 + 3);
    w.PreparePopup();
    EXPECT_TRUE(FindMenuAction(w.Popup(), kCmdWorldPaste)->isEnabled());
    Command(kCmdWorldPaste);
    EXPECT_TRUE(map().HasEventAt(3, 1));
    // One step takes back the paste alone.
    Command(kCmdWorldUndo);
    EXPECT_FALSE(map().HasEventAt(3, 1));
    Command(kCmdWorldChipModeMenu);
    EXPECT_TRUE(w.ChipPalette());
}

}  // namespace
