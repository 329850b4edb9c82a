#pragma once
#include "app/EditorStartup.h"

#include "WindowRegistry.h"

class cMainWindow;

// The invisible top-level window of the editor: it owns the main window, rebuilds it
// on request, asks before the program ends and ends it when it is destroyed.
class cFrameWindow : public cAppWindow {
public:
    ~cFrameWindow() override;
    LRESULT WindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) override;
    LRESULT MessageHook(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

    // The project and registry the main windows are made with.
    void Bind(EditorProject& project, cWindowRegistry& registry);
    // Creates the window (off screen, never shown); false when it cannot be made.
    bool CreateFrame();
    void CreateMainWindow();
    void RebuildMainWindow(WPARAM mode);
    void RestoreEditor();
    // Asks for the main window's rebuild and for the end of the program, both after the
    // current message (posted to the frame window).
    void RequestRebuild();
    void RequestDestroy();
    // Deletes the main window and the frame window: the program ends.
    void DestroyFrame();
    cMainWindow* MainWindow() const { return m_pMainWindow; }
    bool Quit() const { return m_bQuit; }

private:
    void DeleteMainWindow();

    cMainWindow* m_pMainWindow = nullptr;
    EditorProject* m_pProject = nullptr;
    cWindowRegistry* m_pRegistry = nullptr;
    bool m_bQuit = false;
};

// The shell's globals.
extern HWND hFrameWnd;
extern int32_t bAppActive;
extern int32_t bInitDone;
extern int32_t nFocusTarget;
extern int32_t bFocusRequest;

// The desktop's client size: Qt's primary screen; tests put their own.
struct DesktopSize {
    int32_t width = 0;
    int32_t height = 0;
};
extern DesktopSize (*pfnDesktopSize)();

// One idle tick: the frame of the main window's drags and the registered windows'
// previews; a 640 x 480 desktop (the game in full screen) clears bAppActive instead.
// Always 1.
int32_t EditorIdle();
