#pragma once
#include "framework/CheckedVector.h"

#include <cstdint>
#include <string>

class cInputDev;
class PlayScene;
class RankingSet;

// What the play's modal loops and stage end need of the application around the play
// scene: the steps of a scene-manager frame, the window thread's requests, the stage
// drawing and the scene manager's play values.
class IPlayHost {
public:
    virtual ~IPlayHost() = default;

    // Frame steps.
    virtual bool IsAppActive() = 0;
    virtual void PaceFrame() = 0;
    virtual bool RestoreLostSurfaces() = 0;  // false when a lost surface was not restored
    virtual void UpdateInput(CheckedVector<cInputDev>& devices) = 0;
    virtual void Present() = 0;
    virtual CheckedVector<cInputDev>& InputDevices() = 0;
    // F1/F2 replay saving; true when a replay was saved this frame.
    virtual bool CheckReplaySaveKeys() = 0;
    // PlayScene::Draw with playing 0, frozen 1, time sound 0 and the caption flag.
    virtual void DrawStage(PlayScene& scene, int32_t caption) = 0;
    // SPACE: the pause menu (PlayScene::CheckPauseKey); true when it opened.
    virtual bool CheckPauseKey(PlayScene& scene) = 0;
    // The high bit of the F3 key state.
    virtual bool F3Pressed() = 0;

    // Window thread requests.
    virtual void PostClose() = 0;  // WM_CLOSE to the main window
    virtual void RequestSound(int32_t n) = 0;
    // The name-entry dialog (at most 3 characters), started from `name`; returns when
    // the dialog is done: false when the game closes from it (no name was entered).
    virtual bool RequestNameEntry(std::string& name) = 0;

    // Scene manager values.
    virtual int32_t GameMode() = 0;     // 0/1 story, 2 challenge, 3 stage file, 4 replay
    virtual int32_t PlayKind() = 0;     // 0 story, 1 challenge, 2 single stage
    virtual int32_t RankingFlag() = 0;  // rankings kept for this play
    virtual void SetMenuRow(int32_t row) = 0;
    virtual void SetNextScene(int32_t scene) = 0;
    virtual bool IsTestPlay() = 0;      // a stage given on the command line
    virtual bool StartedByEditor() = 0;
    virtual int32_t PlayingBgm() = 0;   // the BGM number now playing
    // Empties both replay buffers; `reset` also resets their records (Replay.h).
    virtual void ClearReplayBuffers(bool reset) = 0;
    // The loaded ranking set of the stage.
    virtual RankingSet& Rankings() = 0;

    // The play scene's own frames: the scene manager's values it reads and the hand-over
    // to the next scene.
    virtual int32_t PrevScene() { return 0; }
    virtual int32_t FadeStep() { return 10; }
    // Leaving the scene: the frame rate becomes 60, the current scene the requested next
    // one and the previous scene 4.
    virtual void LeavePlayScene() {}
    // Reloads the remembered stage file for single-stage play; false when it failed.
    virtual bool ReloadSingleStage() { return true; }
    // The video-stretch setting of "System.ini" (sprite surfaces of DirectDraw).
    virtual int32_t VideoStretch() { return 0; }
};

// Installed by the application before play; none before.
extern IPlayHost* g_pPlayHost;
