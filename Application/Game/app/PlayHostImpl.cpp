/*
 * Connects the play scene to the rest of the application. The host's methods mostly forward to the
 * scene manager, the main window, the input code and the game's globals, so the play asks for
 * these through one interface. The adapter owns play, host and links; its constructor wires the
 * links and publishes the play and host through global pointers, and its destructor takes them
 * back. Each frame it refreshes the values that can change and then runs the play.
 */
#include "app/PlayHostImpl.h"

#include "app/GameApp.h"
#include "app/GameWindow.h"
#include "app/Ranking.h"
#include "app/SingleStage.h"
#include "globals/GameGlobals.h"
#include "input/InputBackend.h"
#include "play/KeyCondNow.h"
#include "play/Replay.h"

namespace {

constexpr int32_t kVkF3 = 0x72;
constexpr int32_t kPlayFrameRateAfter = 60;

}  // namespace

bool cAppPlayHost::IsAppActive() { return g_bAppActive.load() != 0; }
void cAppPlayHost::PaceFrame() { m_Manager.PaceFrame(); }
bool cAppPlayHost::RestoreLostSurfaces() { return m_Manager.RestoreLostSurfaces() != 0; }
void cAppPlayHost::UpdateInput(CheckedVector<cInputDev>& devices) { m_Manager.UpdateInput(devices); }
void cAppPlayHost::Present() { m_Manager.Present(); }
CheckedVector<cInputDev>& cAppPlayHost::InputDevices() { return InputDevs; }

bool cAppPlayHost::CheckReplaySaveKeys()
{
    return GameReplayRequests().CheckReplaySaveKeys(m_Manager.m_nGameMode, SystemData.m_bReplaySaveKeys) == 1;
}

void cAppPlayHost::DrawStage(PlayScene& scene, int32_t caption) { scene.Draw(0, 1, 0, caption); }
bool cAppPlayHost::CheckPauseKey(PlayScene& scene) { return scene.CheckPauseKey() != 0; }
// The high bit tells that the key is down now; the low bit, a press since an earlier call, is
// masked out.
bool cAppPlayHost::F3Pressed() { return (GetAsyncKeyState(kVkF3) & 0x8000) != 0; }
void cAppPlayHost::PostClose() { PostCloseToMainWindow(); }
// The leading :: is needed: without it the method would call itself without end.
void cAppPlayHost::RequestSound(int32_t n) { ::RequestSound(n); }

bool cAppPlayHost::RequestNameEntry(std::string& name)
{
    // The dialog edits the running play scene's ranking name.
    PlayScene* scene = g_pPlayScene;
    // The name goes into the scene before the dialog and comes back after it. When the caller
    // passes the scene's own string, both copies are skipped.
    if (scene != nullptr && &name != &scene->m_strRankName)
        scene->m_strRankName = name;
    const bool entered = ::RequestNameEntry();
    if (scene != nullptr && &name != &scene->m_strRankName)
        name = scene->m_strRankName;
    return entered;
}

int32_t cAppPlayHost::GameMode() { return m_Manager.m_nGameMode; }
int32_t cAppPlayHost::PlayKind() { return m_Manager.m_nSubMode; }
int32_t cAppPlayHost::RankingFlag() { return m_Manager.m_bRanking; }
void cAppPlayHost::SetMenuRow(int32_t row) { MenuCursor.Current().v[1] = row; }
void cAppPlayHost::SetNextScene(int32_t scene) { m_Manager.m_nNextScene = scene; }
bool cAppPlayHost::IsTestPlay() { return g_bTestPlay != 0; }
bool cAppPlayHost::StartedByEditor() { return g_bStartedByEditor != 0; }
int32_t cAppPlayHost::PlayingBgm() { return g_nStageBgm.load(); }

void cAppPlayHost::ClearReplayBuffers(bool reset)
{
    for (cReplayData* buffer : {&ReplayData0, &ReplayData1}) {
        if (reset)
            buffer->Reset();
        buffer->Clear();
    }
}

RankingSet& cAppPlayHost::Rankings() { return ::Rankings; }
int32_t cAppPlayHost::PrevScene() { return m_Manager.m_nPrevScene; }
int32_t cAppPlayHost::FadeStep() { return m_Manager.m_nFadeStep; }

// SetNextScene must have run before this. The play is not deleted here, while its own code may be
// running: SwitchScene deletes it in the manager's next frame, when it sees the new m_nScene.
void cAppPlayHost::LeavePlayScene()
{
    m_Manager.m_nFrameRate = kPlayFrameRateAfter;
    m_Manager.m_nScene = m_Manager.m_nNextScene;
    m_Manager.m_nPrevScene = SCENE_PLAY;
}

bool cAppPlayHost::ReloadSingleStage() { return ::ReloadSingleStage() != 0; }
int32_t cAppPlayHost::VideoStretch() { return GameSettings.DD_VideoStretch; }

// The links keep addresses of this object's members and of the manager's fields, so the adapter
// must stay where it was built and the manager must outlive it.
cPlaySceneAdapter::cPlaySceneAdapter(SceneManager& manager) : m_Host(manager), m_Manager(manager)
{
    m_Replay.buffers[0] = &ReplayData0;
    m_Replay.buffers[1] = &ReplayData1;
    m_Replay.startSaves[0] = &ReplaySave0;
    m_Replay.startSaves[1] = &ReplaySave1;
    m_Replay.runningStage = &CurStage;
    m_Replay.loadedStage = &StageSettings;
    m_Replay.progress = &SaveData;
    m_Links.window = &MainWindowRequests();
    m_Links.replay = &m_Replay;
    m_Links.inputDevices = &InputDevs;
    m_Links.frameRate = &manager.m_nFrameRate;
    m_Links.lastBgmRequest = &manager.m_nLastBgm;
    m_Play.m_pSetupLinks = &m_Links;
    SetInputDevices(&InputDevs);
    g_pPlayScene = &m_Play;
    g_pPlayHost = &m_Host;
    UpdateLinks();
}

cPlaySceneAdapter::~cPlaySceneAdapter()
{
    // The pointers are cleared only if they still name this adapter's objects, so a later owner's
    // are left alone.
    if (g_pPlayScene == &m_Play)
        g_pPlayScene = nullptr;
    if (g_pPlayHost == &m_Host)
        g_pPlayHost = nullptr;
}

void cPlaySceneAdapter::UpdateLinks()
{
    g_bLaunchedByEditor = g_bStartedByEditor;
    m_Links.gameMode = m_Manager.m_nGameMode;
    // The progress's mode: the settings in force, or the single stage's test play.
    g_nGameMode = g_bTestPlay ? 3 : m_Manager.m_nSubMode;
    m_Links.editorTestPlay = g_bStartedByEditor && g_bTestPlay ? 1 : 0;
    m_Links.replayPath = GameReplayRequests().m_strReplayPath;
}

void cPlaySceneAdapter::Frame()
{
    UpdateLinks();
    m_Play.Frame();
}

void RegisterPlayScene(SceneManager& manager)
{
    // The manager is captured by reference and the new scene is the manager's to delete.
    SetSceneFactory(SCENE_PLAY, [&manager]() -> Scene* { return new cPlaySceneAdapter(manager); });
}
