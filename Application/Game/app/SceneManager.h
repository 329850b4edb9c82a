#pragma once
#include "framework/CheckedVector.h"

#include <cstdint>
#include <functional>

class cInputDev;

// A scene: a small state machine whose states are member functions. Entry 0 of the
// state table fades in, the last one exits.
class Scene {
public:
    using StateFn = void (Scene::*)();

    virtual ~Scene() = default;
    virtual void Frame() {}
    virtual void Init() {}
    virtual void FadeIn() {}
    virtual void Exit() {}

    void CallFadeIn() { FadeIn(); }
    void CallExit() { Exit(); }

    int32_t m_nState = -1;   // index into m_pfnState; -1 until Init has run
    int32_t m_bSceneFlag = 0;
    CheckedVector<StateFn> m_pfnState;

protected:
    // The frame every scene runs: Init once (a thrown text closes the game), then the
    // state of m_nState.
    void RunFrame();
};

enum SceneIndex : int32_t {
    SCENE_TITLE = 0,
    SCENE_WORLD_MAP = 1,
    SCENE_STORY_MENU = 2,
    SCENE_CHALLENGE = 3,
    SCENE_PLAY = 4,
    SCENE_OPTIONS = 5,
};
constexpr int32_t kSceneCount = 6;

// Makes the scene of one index. The play scene's maker also sets g_pPlayScene.
using SceneFactory = std::function<Scene*()>;
// Replaces the maker of a scene (null: the scene is not available).
void SetSceneFactory(int32_t index, SceneFactory factory);

class SceneManager {
public:
    SceneManager() = default;
    ~SceneManager() { DeleteScenes(); }
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // One frame; 0 when the game must end.
    int Frame();
    void SwitchScene(int32_t index);
    void DeleteScenes();
    // Deletes the scenes and sets every member to 0 again.
    void Reset();
    void PaceFrame();
    int RestoreLostSurfaces();
    void UpdateInput(CheckedVector<cInputDev>& devices);
    void Present();
    // The frame-rate overlay, when it is on.
    void DrawFps();

    // The scene of an index, null when none exists.
    Scene* SceneAt(int32_t index) const;

    Scene* m_pTitle = nullptr;
    Scene* m_pWorldMap = nullptr;
    Scene* m_pStoryMenu = nullptr;
    Scene* m_pChallenge = nullptr;
    Scene* m_pOptions = nullptr;
    Scene* m_pPlay = nullptr;  // the play scene; g_pPlayScene holds its play state
    int32_t m_nScene = 0;
    int32_t m_nNextScene = 0;
    int32_t m_nPrevScene = 0;
    int32_t m_nGameMode = 0;
    int32_t m_nSubMode = 0;
    int32_t m_nChallengeRow = 0;
    int32_t m_nChallengeTop = 0;
    int32_t m_bRanking = 0;
    int32_t m_nFrameRate = 0;
    int32_t m_nFadeStep = 0;
    int32_t m_nLastBgm = 0;

private:
    Scene*& Slot(int32_t index);
    void DeleteScene(int32_t index);
    uint32_t m_nMissingLogged = 0;  // scenes whose absence was logged, one bit each
};

extern SceneManager TheSceneManager;

// Frame statistics.
struct FrameTimeRing {
    uint32_t times[16] = {};
    int32_t index = 0;
    uint32_t mean = 0;
};
extern uint32_t g_nFrameCount;
extern uint32_t g_nFps;
extern uint32_t g_nFrameTime;
extern FrameTimeRing g_FrameTimes;
extern int32_t g_bBltPresent;  // DirectDraw full screen: present by copy instead of flip

// Thread function of thGame: one scene-manager frame per turn.
unsigned GameLoop(void* parameter);

// DirectDraw, window thread: shows the primary surface (the last frame shown) again.
void PresentLastFrameAgain();

// The colour schemes of the 8-bit palette mode; true (and nothing done) in other modes.
bool ApplyColourScheme(int32_t scheme);
// One step of the colour animation of invincible characters.
void CyclePaletteColours();
// Moves `value` by `step` in `direction` (0 rising, 1 falling) between the bounds;
// true when a falling run turned at the low bound.
bool BounceValue(int32_t& value, int32_t& direction, int32_t step, int32_t low, int32_t high);

// Colour and texture colour operation of invincible characters, by colour number - 1.
struct InvincibleColour {
    uint32_t colour = 0xFF000000u;  // 0xAARRGGBB
    uint32_t operation = 0;
};
constexpr int32_t kInvincibleColourCount = 9;
extern InvincibleColour InvincibleColours[kInvincibleColourCount];
// Starts the colour animation again (levels 0 rising, phase 0, count 0).
void ResetColourAnimation();
