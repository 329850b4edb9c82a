#pragma once
#include "framework/CheckedVector.h"
#include "input/InputDev.h"

#include <atomic>
#include <cstdint>
#include <string>

class cScrollAxis;
class IWindowRequests;
class PlayScene;
struct ReplayObjects;

// The objects around the play scene that setting a stage up reaches.
struct StageSetupLinks {
    IWindowRequests* window = nullptr;          // music requests
    ReplayObjects* replay = nullptr;            // the replay buffers and the current progress
    std::string replayPath;                     // the replay file played back (game mode 4)
    CheckedVector<cInputDev>* inputDevices = nullptr;
    int32_t* frameRate = nullptr;               // the scene manager's frame rate
    int32_t* lastBgmRequest = nullptr;          // the scene manager's last BGM request
    int32_t gameMode = 0;                       // the scene manager's game mode
    int32_t editorTestPlay = 0;                 // a test play started by the editor
};

// Music: the window thread plays BGM database entry `bgm` with the parameter found in
// g_nStageBgmLoop (stops the music for 0) and records it in g_nStageBgm.
constexpr uint32_t WM_GAME_BGM = 1030;
constexpr int32_t kBgmRequestSlot = 4;  // wParam of the request
void RequestBgm(IWindowRequests& window, int32_t bgm, int32_t parameter);
// The stage's music at set-up: with `restartBgm` the stage's BGM is requested anew
// unless the stage lets the same music continue; without, only when other music plays.
void RequestStageBgm(IWindowRequests& window, int32_t restartBgm);

// The running stage built from the loaded one, the middle of PlayScene::SetStage: the
// serial numbers, hit level, scroll axes, block map, hero and camera, placed objects,
// despawn switches, message and effect lists, shot-hit schedule and counters. The
// scene manager's last BGM request is reset here too.
void BuildRunningStage(PlayScene& scene);

// Its phases and those around it, in their order.
// Empties every object list of the scene.
void ClearStageObjects(PlayScene& scene);
// The seed of the stage's random draws; with replays kept the buffers move on by one.
void SeedStageRandom(PlayScene& scene, uint32_t now);
// The shape of one camera axis over a stage of `cells` cells (axis 0 x, 1 y).
void ShapeScrollAxis(cScrollAxis& axis, int32_t index, int32_t cells);
// Both axes from the running stage: shape, auto-scroll and scroll limits.
void SetupScrollAxes(PlayScene& scene);
// One cell per padded cell, the placed blocks copied in.
void BuildBlockMap(PlayScene& scene);
// The hero from the placed hero (or the start-position override) and the camera on it.
void CreateStageHero(PlayScene& scene);
// Stage variables, the placed characters with their carried items, the placed items
// and the side lists.
void CreatePlacedObjects(PlayScene& scene);
void SetDespawnSwitches(PlayScene& scene);
// One flag per logic step; `precision` tests per frame, 0 for every step.
void BuildSubStepSchedule(CheckedVector<int32_t>& schedule, int32_t steps, int32_t precision);
// Time limit, counters and group flags of a new try.
void ResetStageCounters(PlayScene& scene);
