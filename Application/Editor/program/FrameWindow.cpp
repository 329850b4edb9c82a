/*
 * Owns the editor's frame and, inside it, the main window, and turns application messages into
 * activation, rebuild and quit. Bind comes first, then CreateFrame, then CreateMainWindow. Rebuild
 * and destroy requests are posted and come back through MessageHook, while the end is signalled by
 * m_bQuit, which the message loop polls. EditorIdle does the work of one tick and shares the
 * activation and focus globals with the frame.
 */
#include "program/FrameWindow.h"

#include "program/MainWindow.h"
#include "view/EditorImages.h"
#include "worldmap/WorldMapWindow.h"

#include "framework/Log.h"
#include "framework/MessageBox.h"

#include <QGuiApplication>
#include <QScreen>

HWND hFrameWnd = nullptr;
int32_t bAppActive = 1;
int32_t bInitDone = 0;
// 0 means the main window and 1 the world map; the restore, minimise and focus branches all choose
// by it.
int32_t nFocusTarget = 0;
int32_t bFocusRequest = 0;

namespace {

// 終了しますか？\n
const char* const kQuitQuestion = "\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H\n";
// 終了確認
const char* const kQuitTitle = "\x8FI\x97\xB9\x8Am\x94" "F";

DesktopSize PrimaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QSize size = screen->size();
    return {size.width(), size.height()};
}

// The frame's own request to end the program after the current message.
constexpr uint32_t kFrameDestroy = WM_USER + 2;

} // namespace

// Reached through a pointer so that the size can come from elsewhere; null switches off the
// desktop check in EditorIdle.
DesktopSize (*pfnDesktopSize)() = PrimaryScreenSize;

cFrameWindow::~cFrameWindow()
{
    DeleteMainWindow();
}

void cFrameWindow::Bind(EditorProject& project, cWindowRegistry& registry)
{
    m_pProject = &project;
    m_pRegistry = &registry;
}

bool cFrameWindow::CreateFrame()
{
    SetFrameParams(1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0);
    if (!CreateAppWindow("Pellicor"))
        return false;
    m_hWnd->setObjectName("Pellicor_Editor");
    hFrameWnd = m_hWnd;
    Setup(0, nullptr, m_pRegistry);
    return true;
}

// Both pointers are cleared before the dialog is deleted, so code that runs during the deletion
// finds no main window instead of a half-destroyed one. A second call does nothing.
void cFrameWindow::DeleteMainWindow()
{
    if (!m_pMainWindow)
        return;
    cMainWindow* window = m_pMainWindow;
    m_pMainWindow = nullptr;
    if (lpMainWindow == window)
        lpMainWindow = nullptr;
    DeleteDialog(window);
}

// lpMainWindow is published only after Create, and before the palettes are made and the view is
// focused.
void cFrameWindow::CreateMainWindow()
{
    DeleteMainWindow();
    m_pMainWindow = new cMainWindow(*this, *m_pProject, m_pRegistry);
    m_pMainWindow->Create(0, 1);
    lpMainWindow = m_pMainWindow;
    m_pMainWindow->CreatePaletteWindows();
    m_pMainWindow->FocusView();
}

// Acts on mode 1 only, the value RequestRebuild posts. The old window goes before the state is
// reset and the new one is built on the reset state; oneSave lives until the end of the function
// and so spans both.
void cFrameWindow::RebuildMainWindow(WPARAM mode)
{
    if (mode != 1 || !m_pProject)
        return;
    EditConfigSavesHeld oneSave;
    DeleteMainWindow();
    m_pProject->state.ResetKeepingStage();
    CreateMainWindow();
    EditorWindows().StageChanged(m_pMainWindow->Context());
    m_pMainWindow->Repaint();
}

// The message sent here comes back as WM_ACTIVATEAPP with wParam 1 and lParam 0: bAppActive
// becomes 1, but the zero lParam keeps that handler from calling this method again. The focus
// itself is left to the next EditorIdle.
void cFrameWindow::RestoreEditor()
{
    // The frame's own restore: its position change makes the editor active.
    if (m_hWnd)
        SendMessage(m_hWnd, WM_WINDOWPOSCHANGING, 0, 0);
    bFocusRequest = 1;
    if (nFocusTarget == 0 && m_pMainWindow && m_pMainWindow->Initialised() && m_pMainWindow->m_bMinimized) {
        if (m_pMainWindow->m_hWnd && m_pMainWindow->m_hWnd->isMinimized())
            m_pMainWindow->m_hWnd->showNormal();
        m_pMainWindow->ShowWindows();
        m_pMainWindow->m_bMinimized = 0;
    } else if (nFocusTarget == 1 && WorldMapWindow() && WorldMapWindow()->Minimised()) {
        WorldMapWindow()->Restore();
    }
}

// Posted and not sent, so the main window is not deleted inside a call that it may have made
// itself.
void cFrameWindow::RequestRebuild()
{
    PostMessage(m_hWnd, WM_USER, 1, 0);
}

void cFrameWindow::RequestDestroy()
{
    PostMessage(m_hWnd, kFrameDestroy, 0, 0);
}

void cFrameWindow::DestroyFrame()
{
    // The widget itself goes with the object, after the loop: this may run inside its
    // own message.
    DeleteMainWindow();
    if (m_pProject)
        m_pProject->stageLoader.Exit();
    m_bQuit = true;
}

LRESULT cFrameWindow::WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return MessageHook(window, message, wParam, lParam);
}

// The base class sees each message first, but its result is returned only for messages not listed
// here.
LRESULT cFrameWindow::MessageHook(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT handled = cAppWindow::WindowProc(window, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        if (m_pProject)
            m_pProject->stageLoader.Exit();
        hFrameWnd = nullptr;
        m_hWnd = nullptr;
        m_bQuit = true;
        return 0;
    case WM_CLOSE:
        if (MesBoxTo(m_hWnd, kQuitQuestion, kQuitTitle, MB_YESNO) == IDYES)
            RequestDestroy();
        return 1;  // the widget itself is never closed by the toolkit
    // A non-zero lParam marks a real change of the application's activation; with 0 only the flag
    // is set.
    case WM_ACTIVATEAPP:
        bAppActive = static_cast<int32_t>(wParam);
        if (m_pMainWindow && m_pMainWindow->m_hWnd && lParam) {
            if (wParam)
                RestoreEditor();
            else if (nFocusTarget == 0 && m_pMainWindow->Initialised() && m_pMainWindow->m_bMinimized)
                m_pMainWindow->Minimize();
            else if (nFocusTarget == 1 && WorldMapWindow() && WorldMapWindow()->Minimised())
                WorldMapWindow()->ShowPalette(false);
        }
        return 0;
    case WM_WINDOWPOSCHANGING:
        SendMessage(m_hWnd, WM_ACTIVATEAPP, 1, 0);
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == SC_RESTORE && m_pMainWindow && m_pMainWindow->m_hWnd)
            RestoreEditor();
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            PostMessage(m_hWnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_USER:
        RebuildMainWindow(wParam);
        return 0;
    case kFrameDestroy:
        DestroyFrame();
        return 0;
    default:
        return handled;
    }
}

// Always returns 1, even when it does nothing for want of a main window.
int32_t EditorIdle()
{
    cMainWindow* main = lpMainWindow;
    if (!main)
        return 1;
    // On a 640 by 480 desktop the editor goes idle: the message loop calls this function only
    // while bAppActive is set, so ticks stop until an activation message sets it again.
    if (bAppActive && pfnDesktopSize) {
        const DesktopSize desktop = pfnDesktopSize();
        if (desktop.width == 640 && desktop.height == 480) {
            bAppActive = 0;
            return 1;
        }
    }
    if (bFocusRequest) {
        bFocusRequest = 0;
        if (nFocusTarget == 0)
            main->FocusView();
        else if (nFocusTarget == 1 && WorldMapWindow())
            WorldMapWindow()->Focus();
    }
    main->OnFrame();
    // Read again instead of using main, because OnFrame may have led to the window's deletion.
    if (lpMainWindow)
        EditorWindows().Idle(lpMainWindow->Context());
    return 1;
}
