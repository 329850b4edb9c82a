#include "play/ModalWait.h"

#include "app/Ranking.h"
#include "draw/DrawContext.h"
#include "framework/ProgramEnd.h"
#include "framework/Thread.h"
#include "framework/Timer.h"
#include "globals/GameGlobals.h"
#include "input/InputDev.h"
#include "play/PlayHost.h"
#include "play/PlayScene.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

IPlayHost* g_pPlayHost = nullptr;

namespace {

constexpr int32_t kMessageKeyLock = 10;
constexpr uint16_t kButton1 = 1;
constexpr uint16_t kGenreButton = 8;  // button 4, the key the ranking texts name
constexpr int32_t kButtonRing = 1;
constexpr int32_t kSoundDecide = 1;
constexpr int32_t kSoundNextTable = 6;
constexpr int32_t kSoundMessageEnd = 12;

// The modal loop that runs (the close waits its turn), and whether the program closes.
struct ModalLoops {
    std::mutex mutex;
    cThread* running = nullptr;
    PlayScene* scene = nullptr;
    bool closeWaits = false;  // a close ended the running loop and comes again after it
    bool closed = false;
} g_ModalLoops;

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// One turn of a loop: false when WM_QUIT ended it; `idle` tells whether a frame may run.
bool TakeMessage(bool& idle)
{
    ThreadMessage message;
    idle = true;
    if (cThread::PeekMessage(message)) {
        idle = false;
        return message.message != WM_QUIT;
    }
    return true;
}

// Pacing and surface restore of a loop frame.
void BeginFrame(IPlayHost& host)
{
    host.PaceFrame();
    if (!host.RestoreLostSurfaces()) {
        NoteFatalEnd();
        host.PostClose();
    }
}

}  // namespace

void cModalWait::Set(int32_t kind, int32_t keyWait, int32_t countDown, int32_t noLock)
{
    m_nKind = kind;
    m_bKeyWait = keyWait;
    m_nCountDown = countDown;
    m_nKeyLock = keyWait != 0 && kind == kWaitMessage && noLock == 0 ? kMessageKeyLock : 0;
}

unsigned PauseThreadLoop(void* argument)
{
    PlayScene& scene = *static_cast<PlayScene*>(argument);
    if (scene.m_bCloseRequest)
        return 0;
    IPlayHost& host = *g_pPlayHost;

    // The loop works on its own copy: the game thread's key states stay as they are.
    CheckedVector<cInputDev> devices = host.InputDevices();
    if (!devices.empty()) {
        cInputDev& device = devices.front();
        device.ClearHistory();
        device.ResetKeyHistories();
        device.ClearDirections();
        device.ClearButtons();
    }

    bool closeTimerOn = false;
    uint32_t closeStart = 0;
    bool quit = false;
    cModalWait& wait = scene.m_Wait;
    while (!quit) {
        bool idle = false;
        if (!TakeMessage(idle))
            break;
        if (!idle)
            continue;
        if (!host.IsAppActive()) {
            SleepMs(1);
            continue;
        }
        if (scene.m_bCloseRequest) {
            if (!closeTimerOn) {
                closeTimerOn = true;
                closeStart = timeGetTime();
            } else if (timeGetTime() - closeStart >= static_cast<uint32_t>(kCloseGraceMs)) {
                quit = true;  // as a WM_QUIT posted to itself: the loop ends at the next turn
            }
        }

        BeginFrame(host);
        host.UpdateInput(devices);
        if (devices.empty())
            break;
        cInputDev& device = devices.front();
        device.RecordHistory();
        device.PassPressOnce(0);
        if (host.CheckReplaySaveKeys())
            continue;

        if (wait.m_nKeyLock > 0) {
            --wait.m_nKeyLock;
        } else if (wait.m_bKeyWait) {
            const bool now = (device.m_wButtons & kButton1) != 0;
            const bool before = (device.HistoryState(kButtonRing, 1) & kButton1) != 0;
            if (now && !before) {
                host.RequestSound(wait.m_nKind == kWaitMessage ? kSoundMessageEnd : kSoundDecide);
                scene.m_bSuppressButtons = 1;
                break;
            }
        } else if (--wait.m_nCountDown < 0) {
            break;
        }
        host.DrawStage(scene, 1);
        host.Present();
    }
    return 1;
}

unsigned RankingViewThreadLoop(void* argument)
{
    PlayScene& scene = *static_cast<PlayScene*>(argument);
    IPlayHost& host = *g_pPlayHost;
    const int32_t kind = host.PlayKind();
    SaveData.StepRankingGenre(kind, 0);
    for (;;) {
        bool idle = false;
        if (!TakeMessage(idle))
            return 1;
        if (!idle)
            continue;
        if (!host.IsAppActive()) {
            SleepMs(1);
            continue;
        }
        BeginFrame(host);
        CheckedVector<cInputDev>& devices = host.InputDevices();
        host.UpdateInput(devices);
        if (devices.empty())
            break;
        cInputDev& device = devices.front();
        device.PassPressOnce(0);
        device.ApplyRepeat();
        if (device.m_wButtons & kButton1)
            break;
        if ((device.m_wButtons & kGenreButton) && SystemData.CountEnabled(kind) >= 2) {
            host.RequestSound(kSoundNextTable);
            SaveData.StepRankingGenre(kind, 1);
        }
        host.DrawStage(scene, 1);
        const int32_t table = SaveData.m_nRankGenre;
        const int32_t highlight =
            table >= 0 && static_cast<size_t>(table) < scene.m_RankPos.size() ? scene.m_RankPos[static_cast<size_t>(table)]
                                                                              : -1;
        host.Rankings().DrawTable(&BackBuffer, kRankingViewX, kRankingViewY, table, highlight, kind);
        host.Present();
    }
    host.RequestSound(kSoundDecide);
    return 1;
}

void RunModalLoop(cThread& thread, unsigned (*loop)(void*), PlayScene& scene)
{
    {
        std::lock_guard lock(g_ModalLoops.mutex);
        // A thread that cannot start would never take the message: nothing to wait for.
        if (g_ModalLoops.closed || !thread.Start(loop, &scene))
            return;
        g_ModalLoops.running = &thread;
        g_ModalLoops.scene = &scene;
    }
    while (!thread.PostMessage(WM_APP))
        std::this_thread::yield();
    // The thread is joined under the lock: a close meanwhile posts to it or finds it gone.
    thread.AwaitEnd();
    bool closeWaits = false;
    {
        std::lock_guard lock(g_ModalLoops.mutex);
        thread.Wait();
        g_ModalLoops.running = nullptr;
        g_ModalLoops.scene = nullptr;
        closeWaits = std::exchange(g_ModalLoops.closeWaits, false);
    }
    // Whatever scene the play goes on to, the close comes back.
    if (closeWaits && g_pPlayHost)
        g_pPlayHost->PostClose();
}

bool CloseOrDeferToModalLoop(void (*note)(const char* threadName))
{
    std::lock_guard lock(g_ModalLoops.mutex);
    if (!g_ModalLoops.running) {
        g_ModalLoops.closed = true;
        return false;
    }
    if (note)
        note(g_ModalLoops.running == &thRanking ? "thRanking" : "thPause");
    g_ModalLoops.scene->m_bCloseRequest = 1;
    g_ModalLoops.closeWaits = true;
    g_ModalLoops.running->PostMessage(WM_QUIT);
    return true;
}

void ReopenModalLoops()
{
    std::lock_guard lock(g_ModalLoops.mutex);
    g_ModalLoops.closed = false;
    g_ModalLoops.closeWaits = false;
}

void RunModalWait(PlayScene& scene)
{
    RunModalLoop(thPause, PauseThreadLoop, scene);
}
