#pragma once
#include "app/GamePlatform.h"
#include "app/GameRequests.h"
#include "app/WindowRequests.h"
#include "framework/WinMessages.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// The game's main window: the window thread's message queue, its window procedure
// and the private requests the game thread sends it.

constexpr uint32_t WMU_NAME_ENTRY = WM_USER + 1;
constexpr uint32_t WMU_OPEN_STAGE = WM_USER + 2;
constexpr uint32_t WMU_OPEN_REPLAY = WM_USER + 3;
constexpr uint32_t WMU_SAVE_REPLAY = WM_USER + 4;
constexpr uint32_t WMU_PLAY_SOUND = WM_USER + 5;
constexpr uint32_t WMU_BGM = WM_USER + 6;
constexpr uint32_t WMU_RESET_DEVICE = WM_USER + 100;
static_assert(WMU_OPEN_REPLAY == WM_GAME_OPEN_REPLAY && WMU_SAVE_REPLAY == WM_GAME_SAVE_REPLAY &&
              WMU_PLAY_SOUND == WM_GAME_PLAY_SOUND);

struct WindowMessage {
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class cGameWindow : public IWindowRequests {
public:
    cGameWindow();
    ~cGameWindow() override;
    cGameWindow(const cGameWindow&) = delete;
    cGameWindow& operator=(const cGameWindow&) = delete;

    // Makes the platform window; the calling thread becomes the window thread.
    bool Create(IGameWindowHost* host, int32_t clientWidth, int32_t clientHeight);
    // Takes the window procedure's place (the window base's set-up).
    void Setup();
    bool Exists() const { return m_bExists.load(); }
    IGameWindowHost* Host() const { return m_pHost; }

    // Any thread: queues a message for the window thread (false once the window is gone).
    bool PostMessage(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Any thread: runs the message on the window thread and waits for its result. 0 at
    // once when the window is gone; a sender that is waiting when the window starts
    // closing is let go with 0.
    LRESULT SendMessage(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Any thread: runs `work` on the window thread as a sent message does; false when it
    // could not run (no window, or the window is closing).
    bool Call(const std::function<void()>& work);
    // Any thread: the window is raised and given the keyboard again, after a dialog or a
    // box of the program had it.
    void Activate();
    LRESULT SendRequest(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        return SendMessage(message, wParam, lParam);
    }
    // Window thread: serves waiting sends, turns platform events into messages and takes
    // the next posted message; WM_QUIT once PostQuitMessage ran. False when none waits.
    bool PeekMessage(WindowMessage& message);
    // Window thread: waits at most `ms` for a message posted or sent from another thread
    // (the window's own events are taken by the next PeekMessage).
    void WaitMessage(uint32_t ms);
    // See IGameWindowHost::HasOwnEvents.
    bool HasOwnEvents() const { return !m_pHost || m_pHost->HasOwnEvents(); }
    void PostQuitMessage(int32_t exitCode);
    LRESULT Dispatch(const WindowMessage& message) { return WindowProc(message.message, message.wParam, message.lParam); }
    // Window thread, while a dialog of its own waits for the user: takes the window's
    // events (queued for later) and answers whether the game is to close meanwhile (its
    // close box, Escape on it, an end signal); the dialog then closes unanswered.
    bool CloseWantedDuringDialog();
    // Whether CloseWantedDuringDialog answered true since the last call.
    bool TakeDialogClose() { return std::exchange(m_bDialogClose, false); }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam);
    // DestroyWindow: WM_DESTROY, then the platform window goes.
    void DestroyWindow();
    // The platform window goes without WM_DESTROY (the end of a failed start-up).
    void Discard();

    // The window's client area in screen coordinates, kept by WM_MOVE.
    int32_t m_ClientRect[4] = {0, 0, 0, 0};

private:
    struct PendingSend {
        WindowMessage message;
        std::function<void()> work;  // instead of the message
        LRESULT result = 0;
        bool done = false;
        bool abandoned = false;
    };
    bool OnWindowThread() const { return std::this_thread::get_id() == m_WindowThread; }
    void ServeSends();
    // Queues `pending` for the window thread and waits for it; false when abandoned.
    bool SendAndWait(const std::shared_ptr<PendingSend>& pending);
    void OnClose();

    IGameWindowHost* m_pHost = nullptr;
    std::thread::id m_WindowThread;
    std::atomic<bool> m_bExists{false};
    std::atomic<bool> m_bClosing{false};
    std::mutex m_Mutex;
    std::condition_variable m_Signal;
    std::deque<WindowMessage> m_Posted;
    std::deque<std::shared_ptr<PendingSend>> m_Sends;
    bool m_bQuit = false;
    int32_t m_nQuitCode = 0;
    bool m_bDialogClose = false;
};

// The one main window; null after WM_DESTROY.
extern cGameWindow MainWindow;
extern std::atomic<cGameWindow*> g_hMainWnd;

extern std::atomic<int32_t> g_bAppActive;       // the game is the active application
extern std::atomic<int32_t> g_bRequestDone;     // open-stage, open-replay, save-replay finished
extern std::atomic<int32_t> g_bRequestOk;       // 1: a file was chosen
extern std::atomic<int32_t> g_bNameEntryDone;
extern std::atomic<int32_t> g_bNameEntryClosed;  // the last name entry ended with the game's close
extern std::atomic<int32_t> g_bStartedByEditor;
extern std::atomic<int32_t> g_bGameRunning;

// Posts WM_CLOSE to the main window (no effect once it is gone).
void PostCloseToMainWindow();
// The close after a failure the game cannot go on from: its exit is not 0.
void PostFailureCloseToMainWindow();
// Sends a request to the main window; 0 without one.
LRESULT SendToMainWindow(uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
// The main window as the replay requests and other game-thread requests see it.
IWindowRequests& MainWindowRequests();
// The replay requests of the game (saving with F1/F2, opening, the replay played back).
class cReplayRequests;
cReplayRequests& GameReplayRequests();

// Game thread requests.
void RequestSound(int32_t n);
void RequestBgm(int32_t entry, int32_t loop);
// Asks for a stage file and loads it; true when one was chosen.
bool RequestOpenStage();
// Asks for a replay file and loads it; true when one was loaded.
bool AskOpenReplay();
// Runs the name-entry dialog; returns when it has closed: false when the game closes
// from it (the name was not entered).
bool RequestNameEntry();

void SuspendAllThreads();
void ResumeAllThreads();
void NotifyEditorStart();
void NotifyEditorEnd(int32_t value);
