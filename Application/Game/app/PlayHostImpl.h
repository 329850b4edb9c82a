#pragma once
#include "app/SceneManager.h"
#include "play/PlayHost.h"
#include "play/PlayScene.h"
#include "play/Replay.h"
#include "play/StageSetup.h"

// The application as the play scene sees it: the scene manager's frame steps and
// values, the main window's requests and the game's global objects.
class cAppPlayHost : public IPlayHost {
public:
    explicit cAppPlayHost(SceneManager& manager) : m_Manager(manager) {}

    bool IsAppActive() override;
    void PaceFrame() override;
    bool RestoreLostSurfaces() override;
    void UpdateInput(CheckedVector<cInputDev>& devices) override;
    void Present() override;
    CheckedVector<cInputDev>& InputDevices() override;
    bool CheckReplaySaveKeys() override;
    void DrawStage(PlayScene& scene, int32_t caption) override;
    bool CheckPauseKey(PlayScene& scene) override;
    bool F3Pressed() override;
    void PostClose() override;
    void RequestSound(int32_t n) override;
    bool RequestNameEntry(std::string& name) override;
    int32_t GameMode() override;
    int32_t PlayKind() override;
    int32_t RankingFlag() override;
    void SetMenuRow(int32_t row) override;
    void SetNextScene(int32_t scene) override;
    bool IsTestPlay() override;
    bool StartedByEditor() override;
    int32_t PlayingBgm() override;
    void ClearReplayBuffers(bool reset) override;
    RankingSet& Rankings() override;
    int32_t PrevScene() override;
    int32_t FadeStep() override;
    void LeavePlayScene() override;
    bool ReloadSingleStage() override;
    int32_t VideoStretch() override;

private:
    SceneManager& m_Manager;
};

// Scene 4 as the scene manager holds it: the play scene with its host and the links of
// its stage set-up. While it exists it is the running play scene and host.
class cPlaySceneAdapter : public Scene {
public:
    explicit cPlaySceneAdapter(SceneManager& manager);
    ~cPlaySceneAdapter() override;
    cPlaySceneAdapter(const cPlaySceneAdapter&) = delete;
    cPlaySceneAdapter& operator=(const cPlaySceneAdapter&) = delete;

    void Frame() override;

    PlayScene m_Play;
    cAppPlayHost m_Host;
    StageSetupLinks m_Links;

private:
    void UpdateLinks();

    SceneManager& m_Manager;
    ReplayObjects m_Replay;
};

// Makes the play scene the maker of SCENE_PLAY.
void RegisterPlayScene(SceneManager& manager);
