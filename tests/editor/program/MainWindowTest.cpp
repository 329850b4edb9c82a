#include "program/FrameWindow.h"
#include "program/MainWindow.h"

#include "data/EditorGlobals.h"
#include "data/ValidationContext.h"
#include "palette/PaletteWindows.h"
#include "qt/QtTestApp.h"
#include "worldmap/WorldMapWindow.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QTest>
#include <QMenuBar>
#include <QToolBar>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

struct Windows {
    cWindowRegistry registry;
    cFrameWindow frame;
};

// A window of a later issue: counts the commands it is given.
class CountingWindow : public IEditorWindow {
public:
    explicit CountingWindow(std::vector<uint16_t>& seen) : seen_(seen) {}
    bool Handles(uint16_t command) const override { return command == kCmdDatabase; }
    void OnCommand(uint16_t command, EditorContext& context) override
    {
        if (context.project)
            seen_.push_back(command);
    }

private:
    std::vector<uint16_t>& seen_;
};

// The main window over a 30 x 20 stage with nothing loaded, offscreen.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        RegisterMainWindowResources();
        EditorWindows().Clear();
        globals.stage.SetSize(30, 20, 0, 0);
        globals.stage.m_nUndoCount = 3;
        globals.stageEditState.m_bStageOpen = 1;
        globals.stageEditState.InitUndo(globals.stage);
        globals.windows.frame.Bind(project, globals.windows.registry);
        ASSERT_TRUE(globals.windows.frame.CreateFrame());
        globals.windows.frame.CreateMainWindow();
        ASSERT_NE(lpMainWindow, nullptr);
    }
    void TearDown() override { EditorWindows().Clear(); }

    void Command(uint16_t id) { SendMessage(lpMainWindow->m_hWnd, WM_COMMAND, MakeWParam(id, 0), 0); }
    static int TopLevelWindows()
    {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += widget->isVisible() ? 1 : 0;
        return count;
    }

    TempDir dir;  // the main window writes "data\PrjOption.dat" when it goes
    ScriptedMessageBoxes boxes;
    EditorGlobals<Windows> globals;
    EditorProject project = EditorProject::Of(globals);
};

TEST_F(MainWindowTest, CommandsOfUnbuiltWindowsDoNothingAndRegisteredOnesAreCalled)
{
    const int windows = TopLevelWindows();
    for (uint16_t id : {kCmdNewStage, kCmdStageSettings, kCmdStageOptions, kCmdDatabase, kCmdWorldMap, kCmdSystem,
                        kCmdProjectOptions, kCmdTestPlay, kCmdTestPlayAll, kCmdBitmapTool})
        Command(id);
    EXPECT_EQ(TopLevelWindows(), windows);
    EXPECT_TRUE(boxes.Boxes().empty());

    std::vector<uint16_t> seen;
    EditorWindows().Register(std::make_unique<CountingWindow>(seen));
    Command(kCmdDatabase);
    Command(kCmdWorldMap);
    EXPECT_EQ(seen, std::vector<uint16_t>{kCmdDatabase});
}

TEST_F(MainWindowTest, MenuToolbarAndSurfaceCarryTheirIds)
{
    QWidget* window = lpMainWindow->m_hWnd;
    EXPECT_EQ(window->objectName(), "104");
    EXPECT_NE(window->findChild<QWidget*>("1006"), nullptr);
    auto* menu = window->findChild<QMenuBar*>();
    ASSERT_NE(menu, nullptr);
    for (uint16_t id : {kCmdOpenStage, kCmdUndo, kCmdClearAll, kCmdLayerItems, kCmdBitmapTool})
        EXPECT_NE(menu->findChild<QAction*>(QString::number(id)), nullptr) << id;
    // The keys are shown after the tab, as the menu's text has them, and are no shortcut.
    QAction* save = menu->findChild<QAction*>(QString::number(kCmdSaveAll));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->text().endsWith("\tCtrl+S"));
    EXPECT_TRUE(save->shortcut().isEmpty());
    auto* toolbar = window->findChild<QToolBar*>(QString::number(kToolbarId));
    ASSERT_NE(toolbar, nullptr);
    int buttons = 0;
    for (QAction* action : toolbar->actions())
        buttons += action->isSeparator() ? 0 : 1;
    EXPECT_EQ(buttons, 10);
}

// The view shows the stage as it is when the view paints, however many repaints were
// asked for since it last painted.
TEST_F(MainWindowTest, TheStageViewShowsTheStageAsItIsWhenItPaints)
{
    QWidget* surface = lpMainWindow->m_hWnd->findChild<QWidget*>(QString::number(kStageSurfaceId));
    ASSERT_NE(surface, nullptr);
    const auto blank = [surface] {
        const QImage image = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                    return false;
        return !image.isNull();
    };
    lpMainWindow->Repaint();
    EXPECT_FALSE(blank());  // the grid of an open stage
    globals.stageEditState.m_bStageOpen = 0;
    lpMainWindow->Repaint();
    lpMainWindow->Repaint();
    EXPECT_TRUE(blank());
    globals.stageEditState.m_bStageOpen = 1;
    lpMainWindow->Repaint();
    EXPECT_FALSE(blank());
}

TEST_F(MainWindowTest, UndoAndRedoCommandsFollowTheCountsAndRestoreCells)
{
    cStage& stage = globals.stage;
    const int32_t cell = CellIndex(4, 2, stage.m_nPitchShift);
    auto* undo = lpMainWindow->m_hWnd->findChild<QMenuBar*>()->findChild<QAction*>(QString::number(kCmdUndo));
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    lpMainWindow->SaveUndo(kMaskBlocks);
    stage.BlockCells().Edit(cell).m_wGraphic = 5;
    EXPECT_TRUE(undo->isEnabled());
    Command(kCmdUndoKey);
    EXPECT_EQ(stage.BlockCells()[cell].m_wGraphic, 0);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(globals.stageEditState.bStageModified, 1);
    Command(kCmdRedo);
    EXPECT_EQ(stage.BlockCells()[cell].m_wGraphic, 5);
}

TEST_F(MainWindowTest, ClosingWithUnsavedChangesAsksAndCancelKeepsTheEditor)
{
    globals.stageEditState.bStageModified = 1;
    boxes.Answer(IDCANCEL);
    SendMessage(lpMainWindow->m_hWnd, WM_CLOSE, 0, 0);
    DeliverPostedMessages();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_FALSE(globals.windows.frame.Quit());
    boxes.Answer(IDNO);
    SendMessage(lpMainWindow->m_hWnd, WM_CLOSE, 0, 0);
    DeliverPostedMessages();
    EXPECT_TRUE(globals.windows.frame.Quit());
    EXPECT_EQ(lpMainWindow, nullptr);
}

} // namespace

// The idle tick stands still on a 640 x 480 desktop (the game in full screen) only.
TEST_F(MainWindowTest, IdleClearsTheActiveFlagOnlyOnAFullScreenGameDesktop)
{
    static DesktopSize desktop;
    DesktopSize (*const saved)() = pfnDesktopSize;
    pfnDesktopSize = [] { return desktop; };
    struct Case {
        DesktopSize size;
        int32_t active;  // after the tick
    };
    for (const Case& c : {Case{{640, 480}, 0}, Case{{800, 600}, 1}, Case{{640, 400}, 1}, Case{{480, 640}, 1}}) {
        desktop = c.size;
        bAppActive = 1;
        bFocusRequest = 1;
        EXPECT_EQ(EditorIdle(), 1);
        EXPECT_EQ(bAppActive, c.active) << c.size.width << " x " << c.size.height;
        EXPECT_EQ(bFocusRequest, c.active ? 0 : 1) << "the rest of the tick runs only while active";
    }
    pfnDesktopSize = saved;
    bAppActive = 1;
}

// Minimising the main window through the toolkit, deactivation, activation and restore.
TEST_F(MainWindowTest, MinimiseHidesTheEditorUntilActivationOrRestoreBringsItBack)
{
    cMainWindow* main = lpMainWindow;
    main->m_hWnd->show();
    main->m_hWnd->showMinimized();  // the user's minimise reaches the window as SC_MINIMIZE
    EXPECT_EQ(main->m_bMinimized, 1);

    SendMessage(hFrameWnd, WM_ACTIVATEAPP, 0, 1);
    EXPECT_EQ(bAppActive, 0);
    EXPECT_EQ(main->m_bMinimized, 1);
    EXPECT_TRUE(main->m_hWnd->isMinimized());

    SendMessage(hFrameWnd, WM_WINDOWPOSCHANGING, 0, 0);  // only sets the flag
    EXPECT_EQ(bAppActive, 1);
    EXPECT_EQ(main->m_bMinimized, 1);

    bFocusRequest = 0;
    SendMessage(hFrameWnd, WM_ACTIVATEAPP, 1, 1);
    EXPECT_EQ(main->m_bMinimized, 0);
    EXPECT_FALSE(main->m_hWnd->isMinimized());
    EXPECT_EQ(bFocusRequest, 1);

    // The taskbar's restore of the minimised window restores the whole editor.
    EXPECT_EQ(SendMessage(main->m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0), 1);
    EXPECT_TRUE(main->m_hWnd->isMinimized());
    bAppActive = 0;
    main->m_hWnd->showNormal();
    EXPECT_EQ(main->m_bMinimized, 0);
    EXPECT_EQ(bAppActive, 1);
}

// A data window opened from the stage disables the main window; the stage click that opened
// it does not take the focus back from it, so its keys (Escape) reach it.
TEST_F(MainWindowTest, TheWindowThatDisabledTheMainWindowKeepsTheFocus)
{
    cMainWindow* main = lpMainWindow;
    main->m_hWnd->show();
    QWidget data;
    data.show();
    data.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&data));
    globals.windows.registry.EnableAll(0);
    ASSERT_FALSE(main->m_hWnd->isEnabled());
    main->FocusView();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &data);

    globals.windows.registry.EnableAll(1);
    main->FocusView();
    EXPECT_TRUE(QTest::qWaitForWindowActive(main->m_hWnd));
}

TEST_F(MainWindowTest, TheWorldMapWindowTakesTheEditorOverUntilItCloses)
{
    std::filesystem::create_directories("data");
    std::filesystem::create_directories("e_data");  // made by the project load
    ASSERT_TRUE(globals.worldMap.Save(kWorldMapFileName));
    RegisterWorldMapWindows(EditorWindows());
    Command(kCmdWorldMap);
    ASSERT_TRUE(WorldMapWindow() && WorldMapWindow()->m_hWnd);
    EXPECT_EQ(nFocusTarget, 1);
    EXPECT_FALSE(IsWindowVisible(lpMainWindow->m_hWnd));
    SendMessage(WorldMapWindow()->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(WorldMapWindow()->m_hWnd);
    EXPECT_EQ(nFocusTarget, 0);
    EXPECT_TRUE(IsWindowVisible(lpMainWindow->m_hWnd));
    EXPECT_TRUE(lpMainWindow->m_hWnd->isEnabled());
    EXPECT_TRUE(boxes.Boxes().empty()) << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].text);
    EditorWindows().CloseAll(lpMainWindow->Context());
}

// While the world map window is open, the editor's deactivation, restore and focus step
// work on it and its palette instead of the hidden main window.
TEST_F(MainWindowTest, TheWorldMapWindowIsTheOneRestoredAndFocused)
{
    std::filesystem::create_directories("data");
    ASSERT_TRUE(globals.worldMap.Save(kWorldMapFileName));
    RegisterWorldMapWindows(EditorWindows());
    Command(kCmdWorldMap);
    cWorldMapWindow* map = WorldMapWindow();
    ASSERT_TRUE(map && map->m_hWnd && map->ChipPalette() && map->ChipPalette()->m_hWnd);
    QWidget* palette = map->ChipPalette()->m_hWnd;
    ASSERT_TRUE(palette->isVisible());

    map->m_hWnd->showMinimized();  // a window manager's minimise, though the window refuses it
    SendMessage(hFrameWnd, WM_ACTIVATEAPP, 0, 1);
    EXPECT_FALSE(palette->isVisible()) << "the palette goes with its minimised window";
    EXPECT_FALSE(IsWindowVisible(lpMainWindow->m_hWnd));

    bFocusRequest = 0;
    SendMessage(hFrameWnd, WM_ACTIVATEAPP, 1, 1);
    EXPECT_FALSE(map->m_hWnd->isMinimized());
    EXPECT_TRUE(palette->isVisible());
    EXPECT_FALSE(IsWindowVisible(lpMainWindow->m_hWnd)) << "the main window stays hidden";
    EXPECT_EQ(bFocusRequest, 1);

    QWidget elsewhere;  // another program's window had the focus
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EditorIdle();
    EXPECT_EQ(bFocusRequest, 0);
    EXPECT_TRUE(QTest::qWaitForWindowActive(map->m_hWnd)) << "the focus step goes to the world map window";

    SendMessage(map->m_hWnd, WM_CLOSE, 0, 0);
    EditorWindows().CloseAll(lpMainWindow->Context());
}

// The windows opened from the main window are owned by it, and the palette windows
// without stored placements are placed from its rectangle (not the screen corner).
TEST_F(MainWindowTest, OpenedWindowsKnowTheMainWindow)
{
    auto palettes = std::make_unique<cPaletteWindows>();
    cPaletteWindows* family = palettes.get();
    EditorWindows().Register(std::move(palettes));
    globals.windows.frame.CreateMainWindow();
    ASSERT_TRUE(lpMainWindow && lpMainWindow->m_hWnd);
    QWidget* main = lpMainWindow->m_hWnd;
    EXPECT_EQ(lpMainWindow->Context().mainWindow, main);
    ASSERT_TRUE(family->Created());
    EXPECT_EQ(family->MainWindowRect(), QRect(main->x(), main->y(), main->width(), main->height()));
    EXPECT_GT(main->y(), 0) << "a main window away from the screen's corner";
    QWidget* common = family->PaletteWindow(kCommonPalette, 0)->m_hWnd;
    ASSERT_TRUE(common);
    EXPECT_EQ(common->y(), main->y() + 8);
}

// When the database window closes, the palettes and the stage are checked against the
// database's new list sizes: a sound added there can be given to a definition.
TEST_F(MainWindowTest, TheDatabaseWindowsListSizesHoldWhenItCloses)
{
    const ValidationContext saved = CurrentValidationContext();
    globals.database.m_Sounds.resize(5);
    cEdItem item;
    item.m_wSound = 4;
    globals.commonPalette.m_Items.push_back(item);
    lpMainWindow->OnDatabaseClosed();
    EXPECT_EQ(CurrentValidationContext().nSounds, 5);
    EXPECT_EQ(globals.commonPalette.m_Items.back().m_wSound, 4);
    CurrentValidationContext() = saved;
}
