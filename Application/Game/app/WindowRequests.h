#pragma once
#include "framework/WinMessages.h"

#include <atomic>
#include <cstdint>

// Requests of the game thread to the window thread: private messages sent to the main
// window, which return when the window thread has handled them.

constexpr uint32_t WM_GAME_OPEN_REPLAY = 1027;  // open a replay file
constexpr uint32_t WM_GAME_SAVE_REPLAY = 1028;  // wParam: 0 the current try, 1 the previous one
constexpr uint32_t WM_GAME_PLAY_SOUND = 1029;   // wParam: the system sound number

// Stage music (message 1030, wParam 4, lParam the BGM entry): the requester stores the
// loop value in g_nStageBgmLoop first; the window thread keeps the entry in g_nStageBgm.
extern std::atomic<int32_t> g_nStageBgm;      // BGM entry of the stage music last requested
extern std::atomic<int32_t> g_nStageBgmLoop;  // loop value of the next stage music request

class IWindowRequests {
public:
    virtual ~IWindowRequests() = default;
    virtual LRESULT SendRequest(uint32_t message, WPARAM wParam, LPARAM lParam) = 0;
};

// Plays system sound `n` on the window thread.
inline void RequestSound(IWindowRequests& window, int32_t n)
{
    window.SendRequest(WM_GAME_PLAY_SOUND, static_cast<WPARAM>(n), 0);
}
