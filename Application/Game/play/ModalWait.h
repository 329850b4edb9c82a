#pragma once
#include "framework/CheckedVector.h"
#include "framework/Thread.h"

#include <cstdint>

class PlayScene;

// Who asked for a modal wait.
enum ModalWaitKind : int32_t {
    kWaitGame = 0,
    kWaitMessage = 1,
    kWaitEffect = 2,
    kWaitPicture = 3,
    kWaitExtraLife = 4,
};

// The wait record of the modal display loop.
class cModalWait {
public:
    int32_t m_nKind = 0;
    int32_t m_nKeyLock = 0;   // frames during which no button is accepted
    int32_t m_bKeyWait = 0;   // the wait ends on a fresh press of button 1
    int32_t m_nCountDown = 0; // frames left without a key wait

    // A message with a key wait locks the keys for 10 frames unless `noLock` is set.
    void Set(int32_t kind, int32_t keyWait, int32_t countDown, int32_t noLock);
};

constexpr int32_t kCloseGraceMs = 2000;
constexpr int32_t kRankingViewX = 184;
constexpr int32_t kRankingViewY = 64;

// Thread functions over the play scene: 0 when the scene's close request was already
// set, else 1 when the loop ends.
unsigned PauseThreadLoop(void* scene);
unsigned RankingViewThreadLoop(void* scene);

// Starts `thread` with `loop` over the scene, posts WM_APP until the thread takes it and
// waits for the end (the game thread blocks meanwhile). Returns at once when the thread
// cannot start, or when the program closes (CloseOrDeferToModalLoop gave false).
void RunModalLoop(cThread& thread, unsigned (*loop)(void*), PlayScene& scene);

// Window thread, on a close: while a modal loop runs, sets its scene's close request,
// posts WM_QUIT to the loop, writes `note` with the loop's name and answers true (the
// scene posts the close again once the loop has ended). Otherwise answers false, and no
// modal loop starts from then on, so the close may end every thread.
bool CloseOrDeferToModalLoop(void (*note)(const char* threadName));
// A new main window: modal loops may start again.
void ReopenModalLoops();
// The wait record is filled already: runs PauseThreadLoop on thPause.
void RunModalWait(PlayScene& scene);
