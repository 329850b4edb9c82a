/*
 * Runs the main window's messages on one thread and lets the other threads ask that thread for
 * work. Posted messages wait in one queue and are handed out by PeekMessage; sent messages and
 * calls wait in another, which PeekMessage serves first while their senders block. Both kinds end
 * in WindowProc, apart from plain calls, which run their own function. The Request and Ask
 * functions at the end send a message and read the answer from shared atomic flags. Create must
 * run on the thread that will pump the messages, and Setup must follow before the free functions
 * can reach the window.
 */
#include "app/GameWindow.h"

#include "app/EditorNotice.h"
#include "app/GameApp.h"
#include "app/SceneManager.h"
#include "app/SingleStage.h"
#include "draw/DrawContext.h"
#include "draw/FrameEnd.h"
#include "framework/ProgramEnd.h"
#include "framework/FileDialog.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/Timer.h"
#include "globals/GameGlobals.h"
#include "play/ModalWait.h"
#include "play/PlayScene.h"
#include "play/Replay.h"
#include "sound/SoundEffects.h"

#include <chrono>

// Set by Setup and cleared by WM_DESTROY or Discard; the free functions do nothing useful while it
// is null.
std::atomic<cGameWindow*> g_hMainWnd{nullptr};
std::atomic<int32_t> g_bAppActive{0};
// The asking thread clears this before it sends; the window thread sets it last, after
// g_bRequestOk, so a reader that sees it set also sees the matching answer.
std::atomic<int32_t> g_bRequestDone{0};
std::atomic<int32_t> g_bRequestOk{0};
std::atomic<int32_t> g_bNameEntryDone{0};
std::atomic<int32_t> g_bNameEntryClosed{0};
std::atomic<int32_t> g_bStartedByEditor{0};
std::atomic<int32_t> g_bGameRunning{0};

namespace {

constexpr uint32_t WM_QUERYNEWPALETTE = 0x030F;
constexpr uint32_t WM_PALETTECHANGED = 0x0311;
constexpr int32_t kScreenBgmCount = 4;
// Slots 0 to 3 hold the screen music, and the stage music takes the next one.
constexpr int32_t kStageBgmSlot = 4;

IGameDialogs* g_pDialogs = nullptr;

cReplayRequests& ReplayRequests()
{
    // Built on the first call and then shared by every caller, so settings such as m_bEnglish stay
    // in it from one request to the next.
    static cReplayRequests requests(MainWindow, ReplayObjects{{&ReplayData0, &ReplayData1},
                                                              {&ReplaySave0, &ReplaySave1},
                                                              &CurStage,
                                                              &StageSettings,
                                                              &SaveData});
    return requests;
}

// Waits after a sent request until the window thread set `flag`; gives up when the
// window is gone or closing.
void WaitForFlag(const std::atomic<int32_t>& flag)
{
    while (!flag.load()) {
        cGameWindow* window = g_hMainWnd.load();
        if (!window || !window->Exists())
            return;
        SleepMs(1);
        cThread::PausePoint();
    }
}

void OnOpenStage()
{
    std::string name;
    DDSetDialogBoxMode(1);
    const char* title = GameSettings.English ? "Load stage file"
                                                 // "ステージファイルの読み込み"
                                                 : "\x83X\x83" "e\x81[\x83W\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD";
    // Label and pattern are separated by a null character, and an empty string ends the list.
    static const char filter[] = "StageFile ( *.vekm_*;*.vekr_* )\0*.vekm_*;*.vekr_*\0\0";
    int chosen = OpenFileDialog(GetDisplayState().window, name, filter, "data\\vekm\\", title, "vekm_*;vekr_*", 0);
    DDSetDialogBoxMode(0);
    // The answer tells whether a file was chosen, not whether it loaded: a failed load ends the
    // game through the posted failure close.
    if (chosen) {
        if (!LoadSingleStage(name, 0))
            PostFailureCloseToMainWindow();
        g_bRequestOk = 1;
    } else {
        g_bRequestOk = 0;
    }
    g_bRequestDone = 1;
}

void OnNameEntry()
{
    DDSetDialogBoxMode(1);
    // The worker threads stand still while the name is edited, and they resume before the done
    // flag is set.
    SuspendAllThreads();
    if (g_pDialogs)
        g_pDialogs->RunNameEntry();
    else
        WriteLog("name entry: no display for dialogs");
    DDSetDialogBoxMode(0);
    ResumeAllThreads();
    // Stored before the done flag, because RequestNameEntry reads it as soon as that flag is seen.
    g_bNameEntryClosed = MainWindow.TakeDialogClose() ? 1 : 0;
    g_bNameEntryDone = 1;
}

void SetBgmFile(int32_t slot, int32_t entry)
{
    const std::string& file = Database.m_Bgms.CheckedAt(entry).m_strFileName;
    if (BgmManager.IsReady())
        BgmManager.SetFile(slot, file.c_str());
}

void OnBgm(WPARAM wParam, LPARAM lParam)
{
    // WPARAM is unsigned, so a negative number turned into one is far above 4 and matches neither
    // branch.
    if (wParam < static_cast<WPARAM>(kScreenBgmCount)) {
        const int32_t slot = static_cast<int32_t>(wParam);
        const int32_t entry = SystemData.m_BgmNumbers.CheckedAt(slot);
        const int32_t loop = SystemData.m_BgmLoop.CheckedAt(slot);
        SetBgmFile(slot, entry);
        BgmManager.Play(0, slot, loop, 1);
    } else if (wParam == static_cast<WPARAM>(kStageBgmSlot)) {
        g_nStageBgm = static_cast<int32_t>(lParam);
        SetBgmFile(kStageBgmSlot, g_nStageBgm);
        // Entry 0 means no stage music: it stops whatever plays. The loop setting was stored by
        // RequestBgm, since the message has room only for the slot and the entry.
        if (g_nStageBgm == 0)
            BgmManager.Stop();
        else
            BgmManager.Play(0, kStageBgmSlot, g_nStageBgmLoop, 1);
    }
}

}  // namespace

void SetGameDialogs(IGameDialogs* dialogs) { g_pDialogs = dialogs; }
IGameDialogs* GameDialogs() { return g_pDialogs; }

cGameWindow::cGameWindow() = default;
cGameWindow::~cGameWindow() = default;

bool cGameWindow::Create(IGameWindowHost* host, int32_t clientWidth, int32_t clientHeight)
{
    // SendMessage and Call compare against this thread to choose between running at once and
    // queueing.
    m_WindowThread = std::this_thread::get_id();
    m_pHost = host;
    {
        std::lock_guard lock(m_Mutex);
        m_Posted.clear();
        m_Sends.clear();
        m_bQuit = false;
    }
    m_bClosing = false;
    ReopenModalLoops();
    if (!host || !host->Create(clientWidth, clientHeight))
        return false;
    // Set only once the host has made its window; until then posts, sends and calls are refused.
    m_bExists = true;
    WindowProc(WM_CREATE, 0, 0);
    WindowProc(WM_MOVE, 0, 0);  // a new window tells where it stands
    return true;
}

void cGameWindow::Setup()
{
    g_hMainWnd = this;
}

bool cGameWindow::PostMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!m_bExists)
        return false;
    {
        std::lock_guard lock(m_Mutex);
        m_Posted.push_back({message, wParam, lParam});
    }
    m_Signal.notify_all();
    return true;
}

LRESULT cGameWindow::SendMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (!m_bExists)
        return 0;
    // The window thread must run the message itself: queued, it would wait for a queue that only
    // it can serve.
    if (OnWindowThread())
        return WindowProc(message, wParam, lParam);
    // Shared ownership, because the sender may give up and return while the queue still holds the
    // request.
    auto pending = std::make_shared<PendingSend>();
    pending->message = {message, wParam, lParam};
    return SendAndWait(pending) ? pending->result : 0;
}

bool cGameWindow::Call(const std::function<void()>& work)
{
    if (!m_bExists)
        return false;
    if (OnWindowThread()) {
        work();
        return true;
    }
    auto pending = std::make_shared<PendingSend>();
    pending->work = work;
    return SendAndWait(pending);
}

bool cGameWindow::SendAndWait(const std::shared_ptr<PendingSend>& pending)
{
    std::unique_lock lock(m_Mutex);
    if (m_bClosing)
        return false;
    m_Sends.push_back(pending);
    m_Signal.notify_all();
    // The wait ends at least every millisecond, so a window that closes or disappears is noticed
    // even without a signal. A request already done is reported as served even if the window is
    // closing by then.
    while (!pending->done) {
        if (m_bClosing || !m_bExists) {
            pending->abandoned = true;
            return false;
        }
        m_Signal.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

void cGameWindow::Activate()
{
    Call([this] {
        if (m_pHost)
            m_pHost->Display().Activate();
    });
}

void cGameWindow::ServeSends()
{
    for (;;) {
        std::shared_ptr<PendingSend> pending;
        {
            std::lock_guard lock(m_Mutex);
            if (m_Sends.empty())
                return;
            pending = m_Sends.front();
            m_Sends.pop_front();
            // Its sender has stopped waiting, so the work is dropped without being run.
            if (pending->abandoned)
                continue;
        }
        LRESULT result = 0;
        // Runs without the mutex held, since a handler may post messages, which takes the same
        // mutex.
        if (pending->work)
            pending->work();
        else
            result = WindowProc(pending->message.message, pending->message.wParam, pending->message.lParam);
        {
            std::lock_guard lock(m_Mutex);
            pending->result = result;
            pending->done = true;
        }
        m_Signal.notify_all();
    }
}

// Hands out one message, or returns false when nothing waits. Quit comes after all posted messages
// and is given once: with a WM_PAINT posted and a quit pending, the first call returns WM_PAINT
// and the second WM_QUIT.
bool cGameWindow::PeekMessage(WindowMessage& message)
{
    ServeSends();
    if (m_pHost && m_bExists)
        m_pHost->PumpEvents([this](uint32_t m, WPARAM w, LPARAM l) { PostMessage(m, w, l); });
    std::lock_guard lock(m_Mutex);
    if (!m_Posted.empty()) {
        message = m_Posted.front();
        m_Posted.pop_front();
        return true;
    }
    if (m_bQuit) {
        message = {WM_QUIT, static_cast<WPARAM>(m_nQuitCode), 0};
        m_bQuit = false;
        return true;
    }
    return false;
}

// Looks through the posted messages without removing them, so a close asked for during a dialog is
// still there for the main loop. Escape counts too, because WindowProc turns it into WM_CLOSE. The
// wish is also remembered in m_bDialogClose, which later calls do not reset.
bool cGameWindow::CloseWantedDuringDialog()
{
    if (m_pHost && m_bExists)
        m_pHost->PumpEvents([this](uint32_t m, WPARAM w, LPARAM l) { PostMessage(m, w, l); });
    bool wanted = EndSignal() != 0;
    {
        std::lock_guard lock(m_Mutex);
        for (const WindowMessage& posted : m_Posted)
            wanted = wanted || posted.message == WM_CLOSE || (posted.message == WM_KEYDOWN && posted.wParam == VK_ESCAPE);
    }
    m_bDialogClose = m_bDialogClose || wanted;
    return wanted;
}

void cGameWindow::WaitMessage(uint32_t ms)
{
    std::unique_lock lock(m_Mutex);
    // Checked under the lock, so a message queued just before the wait is not slept through.
    if (!m_Posted.empty() || !m_Sends.empty() || m_bQuit)
        return;
    m_Signal.wait_for(lock, std::chrono::milliseconds(ms));
}

void cGameWindow::PostQuitMessage(int32_t exitCode)
{
    {
        std::lock_guard lock(m_Mutex);
        // Kept as a flag rather than a queued message: Discard empties the posted queue right
        // after WM_DESTROY, and the quit must survive that.
        m_bQuit = true;
        m_nQuitCode = exitCode;
    }
    m_Signal.notify_all();
}

void cGameWindow::DestroyWindow()
{
    if (!m_bExists)
        return;
    WindowProc(WM_DESTROY, 0, 0);
    Discard();
}

// Drops the window without WM_DESTROY, so on its own it posts no quit and sends no editor notice.
// A second call does nothing.
void cGameWindow::Discard()
{
    if (!m_bExists)
        return;
    // A different window registered in the meantime keeps its place.
    if (g_hMainWnd.load() == this)
        g_hMainWnd = nullptr;
    m_bExists = false;
    {
        std::lock_guard lock(m_Mutex);
        m_Posted.clear();
    }
    m_Signal.notify_all();
    if (m_pHost)
        m_pHost->Destroy();
}

void cGameWindow::OnClose()
{
    // A modal loop of the play ends first; its scene then closes again.
    if (CloseOrDeferToModalLoop([](const char* thread) { WriteECLogF("WM_CLOSE %s.m_hThread", thread); }))
        return;
    WriteECLog("WM_CLOSE \x90\xAC\x8C\xF7\x81I");  // "WM_CLOSE 成功！"
    // Senders still waiting are let go, so that every worker reaches its queue.
    {
        std::lock_guard lock(m_Mutex);
        // Stays set until the next Create, so later sends from other threads fail at once instead
        // of waiting on a thread that is busy closing.
        m_bClosing = true;
    }
    m_Signal.notify_all();
    BgmManager.Stop();
    // The threads are ended while the window still exists; DestroyWindow comes last because it
    // clears g_hMainWnd and posts the quit.
    thLoader.Exit();
    thPause.Exit();
    thRanking.Exit();
    WriteECLog("thPause.Exit()");
    thGame.Exit();
    WriteECLog("thGame.Exit()");
    DestroyWindow();
}

// Handles a message in full on the window thread and returns 0 for each of them, unknown ones
// included; real answers travel through the g_b flags.
LRESULT cGameWindow::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_MOVE:
        if (m_pHost)
            m_pHost->Display().GetClientRect(m_ClientRect);
        return 0;
    case WM_PAINT:
        // The frame shown last: the back buffer may be half drawn by another thread.
        if (!lpDTCon && g_bGameRunning)
            PresentLastFrameAgain();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_DESTROY:
        WriteECLog("WM_DESTROY");
        if (g_bStartedByEditor)
            NotifyEditorEnd(1);
        g_hMainWnd = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATEAPP:
        g_bAppActive = wParam != 0 ? 1 : 0;
        return 0;
    case WM_KEYDOWN:
        // Posted rather than closed here, so the close takes its turn behind the messages already
        // waiting.
        if (wParam == VK_ESCAPE)
            PostMessage(WM_CLOSE);
        return 0;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
        // wParam names the window that changed the palette; answering its own change would set the
        // palette again for nothing.
        if (message == WM_PALETTECHANGED && wParam == reinterpret_cast<WPARAM>(this))
            return 0;
        if (!lpDTCon && PrimarySD.lpDDPart && PrimarySD.lpDDPart->lpSurface && lpDDPalette)
            DDSetPalette(PrimarySD.lpDDPart->lpSurface, lpDDPalette);
        return 0;
    case WMU_NAME_ENTRY:
        OnNameEntry();
        return 0;
    case WMU_OPEN_STAGE:
        OnOpenStage();
        return 0;
    case WMU_OPEN_REPLAY:
        ReplayRequests().m_bEnglish = GameSettings.English;
        ReplayRequests().OnOpenReplay();
        g_bRequestOk = ReplayRequests().m_bResult;
        g_bRequestDone = 1;
        return 0;
    case WMU_SAVE_REPLAY:
        ReplayRequests().m_bEnglish = GameSettings.English;
        ReplayRequests().OnSaveReplay(static_cast<int32_t>(wParam));
        g_bRequestOk = ReplayRequests().m_bResult;
        g_bRequestDone = 1;
        return 0;
    case WMU_PLAY_SOUND:
        // One index covers both kinds of sound: RequestSound passes its number as it is,
        // RequestDbSound adds kDatabaseSoundBase.
        DS_Play(SoundList.CheckedAt(static_cast<int32_t>(wParam)), 0);
        return 0;
    case WMU_BGM:
        OnBgm(wParam, lParam);
        return 0;
    case WMU_RESET_DEVICE:
        DDRestoreSurface();
        return 0;
    default:
        return 0;
    }
}

void PostCloseToMainWindow()
{
    if (cGameWindow* window = g_hMainWnd.load())
        window->PostMessage(WM_CLOSE);
}

void PostFailureCloseToMainWindow()
{
    // Noted before the close is posted, so the end already counts as fatal when the window thread
    // handles it.
    NoteFatalEnd();
    PostCloseToMainWindow();
}

LRESULT SendToMainWindow(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // clears the global in between.
    cGameWindow* window = g_hMainWnd.load();
    return window ? window->SendMessage(message, wParam, lParam) : 0;
}

IWindowRequests& MainWindowRequests() { return MainWindow; }

cReplayRequests& GameReplayRequests()
{
    return ReplayRequests();
}

void RequestSound(int32_t n)
{
    SendToMainWindow(WMU_PLAY_SOUND, static_cast<WPARAM>(n), 0);
}

void RequestDbSound(int32_t sound)
{
    if (sound == 0)
        return;
    // Only the low 16 bits count, so the number added to the base lies between 0 and 65535: 3
    // gives base + 3.
    SendToMainWindow(WMU_PLAY_SOUND, static_cast<WPARAM>(static_cast<uint16_t>(sound)) + kDatabaseSoundBase, 0);
}

void RequestBgm(int32_t entry, int32_t loop)
{
    // Stored before sending, because OnBgm reads it while it handles the message.
    g_nStageBgmLoop = loop;
    SendToMainWindow(WMU_BGM, static_cast<WPARAM>(kStageBgmSlot), entry);
}

bool RequestOpenStage()
{
    // Cleared before sending; otherwise the flag left by an earlier request would end the wait at
    // once.
    g_bRequestDone = 0;
    SendToMainWindow(WMU_OPEN_STAGE);
    WaitForFlag(g_bRequestDone);
    return g_bRequestOk != 0;
}

bool AskOpenReplay()
{
    g_bRequestDone = 0;
    SendToMainWindow(WMU_OPEN_REPLAY);
    WaitForFlag(g_bRequestDone);
    return g_bRequestOk != 0;
}

bool RequestNameEntry()
{
    g_bNameEntryDone = 0;
    g_bNameEntryClosed = 0;
    SendToMainWindow(WMU_NAME_ENTRY);
    WaitForFlag(g_bNameEntryDone);
    // True when the dialog ended without a wish to close the game; a cancelled entry is not told
    // apart here.
    return g_bNameEntryClosed == 0;
}

void SuspendAllThreads()
{
    // Threads that were not started are skipped; ResumeAllThreads goes through the same four, so
    // each call here needs its matching resume.
    for (cThread* thread : {&thGame, &thPause, &thRanking, &thLoader})
        if (thread->HasThread())
            thread->Suspend();
}

void ResumeAllThreads()
{
    for (cThread* thread : {&thGame, &thPause, &thRanking, &thLoader})
        if (thread->HasThread())
            thread->Resume();
}

void NotifyEditorStart() { SendEditorNotice(1, 1); }
void NotifyEditorEnd(int32_t value) { SendEditorNotice(0, value); }
