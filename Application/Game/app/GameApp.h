#pragma once
#include "app/BootSettings.h"
#include "app/GamePlatform.h"
#include "app/SystemIni.h"

#include <cstdint>
#include <functional>
#include <string>

class cSystemData;

// The game program's life: start-up, the window thread's loop and shutdown.

constexpr int32_t SW_SHOWMAXIMIZED = 3;
constexpr int32_t SW_SHOW = 5;
constexpr int32_t SW_SHOWNORMAL = 1;

extern BootSettings g_BootSettings;      // "user_data\Boot.dat"

// The process entry: returns the exit code of WM_QUIT after a run, 0 when the player
// ended the start (a second copy answered no, the start dialog stopped), 1 when the
// start failed or a fatal error closed the game; its end line is in the report log.
// `commandLine` is one stage path, taken unchanged.
int GameMain(const std::string& commandLine, int32_t showCommand, IGameWindowHost& host);
bool InitGame(const std::string& commandLine, int32_t showCommand);
void UnInitGame();

// The screen mode from the settings (step of the start-up). Fills the window flag,
// resolves Bpp and VSync in `settings` and answers whether the window shows maximised;
// on rejection returns false with the message to show.
struct ScreenModeResult {
    int32_t windowFlag = 0;
    bool maximised = false;
    const char* rejection = nullptr;
};
bool ResolveScreenMode(SystemSettings& settings, const cSystemData& system, int32_t desktopBits,
                       bool osVersion6OrLater, ScreenModeResult& result);

// Sound-effect volume (hundredths of a decibel) of an option step 0 to 10; a step
// outside takes the nearest end.
int32_t SoundVolumeOfStep(int32_t step);

// Start-up trace: the lines written to the error-check log ("G", "H", ...) and the
// names of the start-up steps, in order, for whoever listens (tests).
using StartupListener = std::function<void(const std::string&)>;
void SetStartupListener(StartupListener listener);

// Links the mirrored system surfaces to their sources.
void InitGlobalPointers();

// Starts the music players with the five screen music files, as the start-up does.
void InitTitleMusic();
