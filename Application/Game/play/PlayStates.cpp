// The play scene's state machine: set-up on the first frame, fade-in, intro banners,
// the pause, retry and game-over menus, the end of the hero's death and the exit.
#include "data/SystemDataHelpers.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/Distortion.h"
#include "draw/Fades.h"
#include "draw/Font.h"
#include "draw/PaletteFill.h"
#include "draw/Surface.h"
#include "draw/TextLists.h"
#include "framework/ProgramEnd.h"
#include "framework/Log.h"
#include "globals/GameGlobals.h"
#include "input/InputDev.h"
#include "play/GameFonts.h"
#include "play/PlayHost.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/Replay.h"
#include "play/SpriteSrc.h"
#include "play/StageResources.h"
#include "sound/SoundEffects.h"

#include <array>

namespace {

// PlayScene::m_nState starts at -1, outside these values: that makes Frame run Init first, and
// Exit puts -1 back when the scene is left.
enum PlayState : int32_t {
    kStateFadeIn = 0,
    kStateIntro = 1,
    kStateMain = 2,
    kStatePause = 3,
    kStateStageEnd = 4,
    kStateRetryMenu = 5,
    kStateGameOver = 6,
    kStateExit = 7,
};

constexpr int32_t kScenePlay = 4;
constexpr int32_t kSceneTitle = 0;
constexpr int32_t kSceneWorldMap = 1;
constexpr int32_t kPlayKindStory = 0;
constexpr int32_t kPlayKindChallenge = 1;
constexpr int32_t kPlayKindSingle = 2;
constexpr int32_t kSoundDecide = 1;
constexpr int32_t kSoundCancel = 2;
constexpr uint16_t kButton1 = 1;
constexpr uint16_t kButton2 = 2;
constexpr int32_t kBannerFrames = 80;
constexpr int32_t kMenuX = 320;
constexpr int32_t kMenuY = 272;
constexpr int32_t kMenuRowHeight = 16;
// Row n of the menu shows text 19 + n, so the order of the texts must match the row tests in
// StatePause.
constexpr int32_t kPauseTexts = 19;   // quit, resume, retry
constexpr int32_t kRetryTexts = 22;   // retry, back to the map
constexpr int32_t kAccessorySurface = 49;
constexpr int32_t kWordSurface = 51;
constexpr int32_t kBackColour = 16;
constexpr int32_t kSpecialSlots = 8;
constexpr int32_t kMenuFont = 1;
constexpr int32_t kCursorSound = 0;

// The play set of user surfaces, and the set remade when the scene follows itself.
constexpr std::array<int32_t, 65> kPlaySurfaces = {
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
    46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 67, 68};
// Entry k takes background layer k, and the slots must stay in rising order because
// PutBackgroundFiles stops at the first one past the table.
constexpr std::array<int32_t, 8> kStageSurfaces = {55, 56, 57, 58, 59, 60, 61, 62};

// g_pPlayHost must be installed before any state runs, since it is dereferenced directly.
IPlayHost& Host() { return *g_pPlayHost; }

// The eight background surfaces take the running stage's background pictures; a layer
// the stage does not use gets no file. A picture larger than the screen goes to system
// memory.
void PutBackgroundFiles()
{
    if (!lpUserSDParam)
        return;
    for (size_t k = 0; k < kStageSurfaces.size(); ++k) {
        const int32_t slot = kStageSurfaces[k];
        // With nUserSD at 58, slots 55 to 57 are filled and the loop ends at 58.
        if (slot >= nUserSD)
            break;
        DDSURFACEPARAM& param = lpUserSDParam[slot];
        // The empty name replaces the picture an earlier stage may have left in the slot.
        param.szFileName = k < CurStage.m_Backgrounds.size() ? CurStage.m_Backgrounds[k].m_strPicture : std::string();
        int32_t larger = 0;
        if (!param.szFileName.empty())
            IsBitmapLarger(&larger, param.szFileName, 640, 480);
        param.nDDMemoryType = larger;
    }
}

bool IsStageCleared()
{
    // A world number outside the table counts as not cleared, which keeps retry off the pause
    // menu.
    const int32_t world = SaveData.m_nWorld;
    return world >= 0 && static_cast<size_t>(world) < SaveData.m_WorldCleared.size() &&
           SaveData.m_WorldCleared[static_cast<size_t>(world)] != 0;
}

bool IsChallengeCleared()
{
    // Challenge worlds count from 1.
    const int32_t world = SaveData.m_nWorld - 1;
    // World 1 reads record 0; world 0 becomes -1 and counts as not cleared.
    return world >= 0 && static_cast<size_t>(world) < SaveData.m_ChallengeRecords.size() &&
           SaveData.m_ChallengeRecords[static_cast<size_t>(world)].m_bCleared != 0;
}

// The pause menu offers retry in single-stage play, and in story or challenge play
// when the project allows it and the stage was cleared before.
int32_t PauseMenuRows()
{
    const int32_t kind = Host().PlayKind();
    const bool retry = kind == kPlayKindSingle ||
                       (kind == kPlayKindStory && SystemData.m_bStoryPauseRetry && IsStageCleared()) ||
                       (kind == kPlayKindChallenge && SystemData.m_bChallengePauseRetry && IsChallengeCleared());
    return retry ? 3 : 2;
}

cInputDev* MenuDevice()
{
    CheckedVector<cInputDev>& devices = Host().InputDevices();
    return devices.empty() ? nullptr : &devices.front();
}

// One frame of a menu of `rows` system texts from `firstText`: input, cursor move and
// its sound; returns the buttons pressed this frame.
uint16_t MenuInput(int32_t firstText, int32_t rows, int32_t& x)
{
    // Set before the device test, because the caller draws the menu at x even when there is no
    // input device.
    x = CenterTextX(SystemData, kMenuX, firstText, rows, 1);
    cInputDev* device = MenuDevice();
    if (device == nullptr)
        return 0;
    device->PassPressOnce(0);
    device->ApplyRepeat();
    cMenuCursor::Level& level = MenuCursor.Current();
    // The row is kept from before the move so that the cursor sound plays just when the row
    // changed, not on a press that left it in place.
    const int32_t row = level.v[1];
    MenuCursor.MoveGrid(device->m_wDirections, x, kMenuY, 0, kMenuRowHeight, 1, rows);
    if (level.v[1] != row)
        PlayCursorSound(device->m_wDirections, 2, kCursorSound);
    return device->m_wButtons;
}

// The texts in the font's framed box, each row after a cursor column, and the cursor.
void DrawMenu(int32_t firstText, int32_t rows, int32_t x)
{
    // Without the font the texts are left out, but the cursor is still drawn.
    if (Font* font = GameFonts[kMenuFont])
        DrawTextList(*font, SystemData, &BackBuffer, x, kMenuY, firstText, rows, 1);
    const cMenuCursor::Level& level = MenuCursor.Current();
    if (DDSURFACEDATA* accessory = UserSurface(kAccessorySurface))
        DDBlt(&BackBuffer, level.v[2], level.v[3], 16, 16, accessory, 64, 0, 1);
}

void DrawWord(int32_t x, int32_t y, int32_t w, int32_t sx, int32_t sy)
{
    if (DDSURFACEDATA* word = UserSurface(kWordSurface))
        DDBlt(&BackBuffer, x, y, w, 32, word, sx, sy, 1);
}

}  // namespace

// Runs one frame: set-up if needed, then one state. The switch is reached in the same frame as
// Init, so the first fade step follows set-up at once. A state that changes m_nState takes effect
// on the next call.
void PlayScene::Frame()
{
    if (m_nState == -1) {
        try {
            Init();
        } catch (const char* text) {
            WriteECLog(text);
            NoteFatalEnd();
            Host().PostClose();
        }
        // Set after a failed set-up too, so Init is not repeated while the posted close is on its
        // way.
        m_nState = kStateFadeIn;
    }
    // A close that came during a wait is posted again from the state the play went on to
    // (the stage's end after a goal's message, say); the main state does it itself.
    if (m_bCloseRequest && m_nState != kStateMain && m_nState != kStateExit) {
        Host().PostClose();
        return;
    }
    switch (m_nState) {
    case kStateFadeIn: FadeIn(); break;
    case kStateIntro: StateIntro(); break;
    case kStateMain: StateMain(); break;
    case kStatePause: StatePause(); break;
    case kStateStageEnd: StateStageEnd(); break;
    case kStateRetryMenu: StateRetryMenu(); break;
    case kStateGameOver: StateGameOver(); break;
    case kStateExit: Exit(); break;
    default: break;
    }
}

// Prepares the scene either from outside or after itself. When the previous scene was also play,
// the pictures shared by stages and the running record stay, and just the eight backgrounds are
// loaded again. CurStage must already name its backgrounds, because they are put into the surface
// table before SetStage runs.
void PlayScene::Init()
{
    IPlayHost& host = Host();
    m_RankPos.resize(kRankingGenreCount, 0);
    m_RankValues.resize(kRankingGenreCount, 0);
    SelectSpriteSurfaces(host.VideoStretch());

    // A picture that several surfaces take one after another is read once.
    cPictureReuse reuse;
    // Slots without a database entry, and those whose entry has m_bNameFromFile set, keep this
    // empty file name and a larger flag of 0.
    m_SpecialSlots.assign(kSpecialSlots, cSpecialBitmapSlot());
    for (int32_t i = 0; i < kSpecialSlots; ++i) {
        cSpecialBitmapSlot& slot = m_SpecialSlots[static_cast<size_t>(i)];
        if (static_cast<size_t>(i) >= Database.m_BmpCharaExcs.size())
            continue;
        const cEdBmpCharaExc& entry = Database.m_BmpCharaExcs[static_cast<size_t>(i)];
        if (entry.m_bNameFromFile != 0)
            continue;
        slot.m_strFile = entry.m_strFileName;
        IsBitmapLarger(&slot.m_bLarger, slot.m_strFile, 640, 480);
    }

    const bool following = host.PrevScene() == kScenePlay;
    // Must come before LoadSurfaceTable, which loads the surfaces from the names entered here.
    PutBackgroundFiles();
    const bool loaded = following ? LoadSurfaceTable(Off_Sys, kStageSurfaces.data(), kStageSurfaces.size())
                                  : LoadSurfaceTable(Off_Sys, kPlaySurfaces.data(), kPlaySurfaces.size());
    if (!loaded) {
        NoteFatalEnd();
        host.PostClose();
        return;
    }
    if (!following) {
        BuildShotSheets();
        LoadCharaSpecialImages();
        LoadSwordImages();
        LoadEffectImages();
        ResetPlayRecord();
        // The first try costs a life as well, so this follows the reset that fills m_nLives: with
        // 3 continue lives the play starts with 2 left. The result is not used, so a play with 0
        // continue lives still starts.
        UseLife(SaveData);
    }
    SetStage(following ? 1 : 0, 1);
    MenuCursor.Reset();
    m_nPhase = 0;
}

void PlayScene::FadeIn()
{
    // The stage is drawn frozen under every fade step; the arguments are playing 0, frozen 1, time
    // sound 0 and caption 1, as in the other waiting states.
    Draw(0, 1, 0, 1);
    if (DDFadeIn(DDPaletteEntries, 0, 255, 0, 0, 0, static_cast<double>(Host().FadeStep()), GamePalette, 0))
        m_nState = kStateIntro;
}

void PlayScene::Exit()
{
    IPlayHost& host = Host();
    Draw(0, 1, 0, 1);
    // Everything below waits for the end of the fade, so the hand-over happens once.
    if (!DDFadeOut(DDPaletteEntries, 0, 255, 0, 0, 0, static_cast<double>(host.FadeStep()), GamePalette, 0))
        return;
    DDFillRect(&BackBuffer, 0, 0, 640, 480, kBackColour);
    // The reload is tried just for a stage file that is not multi-part. A failure posts a close,
    // yet the hand-over below still takes place.
    if (host.GameMode() == 3 && SaveData.m_bMultiPart == 0 && !host.ReloadSingleStage()) {
        NoteFatalEnd();
        host.PostClose();
    }
    host.LeavePlayScene();
    // Makes the next entry into play begin with Init again.
    m_nState = -1;
}

// Shows the banners one after another, each holding the state by returning early, and then starts
// play. With stage number and ready both on and both counters at 0, that is 80 + 80 = 160 frames.
void PlayScene::StateIntro()
{
    IPlayHost& host = Host();
    Draw(0, 1, 0, 1);
    // Both conditions are needed to skip the banners: a test play not started by the editor still
    // shows them.
    if (!(host.StartedByEditor() && host.IsTestPlay())) {
        if (host.GameMode() == kGameModeReplay) {
            if (m_nBannerCount < kBannerFrames) {
                ++m_nBannerCount;
                DrawWord(256, 224, 128, 0, 32);
                return;
            }
        } else {
            if (CurStage.m_bShowStageNo && m_nBannerCount < kBannerFrames) {
                ++m_nBannerCount;
                DrawWord(256, 224, 128, 0, 0);
                // The word is 128 wide from x 256, so the part number begins right behind it at
                // 384.
                if (DDSURFACEDATA* word = UserSurface(kWordSurface))
                    DDDrawNumber(&BackBuffer, 384, 224, 32, 32, word, 0, 128, 1, SaveData.m_nPart, 0, 0);
                return;
            }
            if (CurStage.m_bShowReady && m_nBannerCount2 < kBannerFrames) {
                ++m_nBannerCount2;
                DrawWord(280, 224, 80, 160, 0);
                return;
            }
        }
    }
    // Reached once, when no banner is left. The hero list must not be empty here, and StateMain
    // first runs on the next frame.
    cHeroObj& hero = Player.CheckedAt(0);
    hero.m_Anime.SetAnime(hero.IsFlying() ? 2 : 0, 1);
    m_nBannerCount = 0;
    m_nState = kStateMain;
}

// Whoever enters the pause must set phase 0 and have the resume state and phase stored, since
// resuming and cancelling go back through them.
void PlayScene::StatePause()
{
    IPlayHost& host = Host();
    // A frame that saved a replay ends here, without menu input or drawing.
    if (host.CheckReplaySaveKeys())
        return;
    const int32_t rows = PauseMenuRows();
    if (m_nPhase == 0) {
        // Row 1 is resume, so a press without moving the cursor goes back to play. Phase 1 then
        // keeps later frames from resetting the row.
        MenuCursor.Current().v[1] = 1;
        m_nPhase = 1;
    }
    int32_t x = 0;
    const uint16_t buttons = MenuInput(kPauseTexts, rows, x);
    if (buttons & kButton1) {
        const int32_t row = MenuCursor.Current().v[1];
        if (row == 0) {
            host.RequestSound(kSoundDecide);
            m_nState = kStateExit;
            // A test play closes the program instead of choosing a next scene.
            if (host.IsTestPlay()) {
                host.PostClose();
            } else {
                host.SetNextScene(kSceneTitle);
                host.SetMenuRow(host.GameMode());
                m_nPhase = 0;
            }
            return;
        }
        if (row == 1) {
            host.RequestSound(kSoundDecide);
            // The button that chose the row is still down; this keeps the same press from acting
            // again in the resumed state.
            m_bSuppressButtons = 1;
            m_nState = m_nResumeState;
            m_nPhase = m_nResumePhase;
            return;
        }
        if (row == 2 && rows == 3) {
            host.RequestSound(kSoundDecide);
            m_bSuppressButtons = 1;
            // The start status is put back before the stage is set up again. This retry does not
            // go through UseLife, unlike one after a death, and the second SetStage argument of 0
            // does not ask for the music to restart.
            SaveData.RestoreStartStatus(1);
            SetStage(1, 0);
            m_nPhase = 0;
            m_nState = kStateIntro;
            return;
        }
    }
    if (buttons & kButton2) {
        host.RequestSound(kSoundCancel);
        m_bSuppressButtons = 1;
        m_nState = m_nResumeState;
        m_nPhase = rows == 3 ? m_nResumePhase : 0;
        return;
    }
    Draw(0, 1, 0, 1);
    DrawMenu(kPauseTexts, rows, x);
}

// EndHeroDeath has already taken the life when this menu opens, so neither choice takes another
// one here. The cursor starts on retry.
void PlayScene::StateRetryMenu()
{
    IPlayHost& host = Host();
    if (host.CheckReplaySaveKeys())
        return;
    if (m_nPhase == 0) {
        MenuCursor.Current().v[1] = 0;
        m_nPhase = 1;
    }
    // A button held through the death does not choose.
    if (cInputDev* device = MenuDevice())
        DropHeldButtons(*device);
    int32_t x = 0;
    const uint16_t buttons = MenuInput(kRetryTexts, 2, x);
    if (buttons & kButton1) {
        host.RequestSound(kSoundDecide);
        if (MenuCursor.Current().v[1] == 0) {
            SetStage(1, 0);
            m_nState = kStateIntro;
        } else {
            SaveData.m_bFromStage = 1;
            host.SetNextScene(kSceneWorldMap);
            host.SetMenuRow(host.GameMode());
            m_nPhase = 0;
            m_nState = kStateExit;
        }
        return;
    }
    Draw(0, 1, 0, 1);
    DrawMenu(kRetryTexts, 2, x);
}

void PlayScene::StateGameOver()
{
    IPlayHost& host = Host();
    if (CheckPauseKey()) {
        // StatePause places its cursor at phase 0, so the phase must be cleared on the way in.
        m_nPhase = 0;
        m_nState = kStatePause;
        return;
    }
    if (host.CheckReplaySaveKeys())
        return;
    cInputDev* device = MenuDevice();
    if (device != nullptr)
        DropHeldButtons(*device);
    // Buttons are read straight from the device, after held ones were dropped, because this screen
    // has no rows to move through.
    if (device != nullptr && (device->m_wButtons & kButton1)) {
        host.RequestSound(kSoundDecide);
        m_nState = kStateExit;
        host.SetNextScene(kSceneTitle);
        return;
    }
    Draw(0, 1, 0, 1);
    // The state waits for the button even when the stage hides the words.
    if (CurStage.m_bShowGameOver)
        DrawWord(248, 224, 144, 0, 96);
}

// Must run each frame before the buttons are used. With suppression on, a button still held reads
// 1 and is cleared; on release the value is 0 and suppression ends; the next press passes. A
// second button pressed while the first is held is dropped too.
void PlayScene::DropHeldButtons(cInputDev& device)
{
    if (device.m_wButtons == 0)
        m_bSuppressButtons = 0;
    else if (m_bSuppressButtons)
        device.ClearButtons();
}

// Chooses what follows a death. A replay restarts without touching the lives; otherwise a life is
// taken first, and its result decides between the game over and a new try, which starts at once or
// through the retry menu.
void PlayScene::EndHeroDeath()
{
    IPlayHost& host = Host();
    if (host.GameMode() == kGameModeReplay) {
        SaveData.RestoreStartStatus(1);
        // The replay restarts its music as well, where the other new tries pass 0.
        SetStage(1, 1);
        m_nState = kStateIntro;
        return;
    }
    // The game over and the retry menu wait for a new press.
    if (!UseLife(SaveData)) {
        m_bSuppressButtons = 1;
        m_nState = kStateGameOver;
        return;
    }
    if (CurStage.m_bTakeStock)
        SaveData.ClearCarriedFlags();
    // 0 is passed here, after a life was taken; the replay and the pause menu's retry, which take
    // none, pass 1.
    SaveData.RestoreStartStatus(0);
    if (host.PlayKind() == kPlayKindStory && SystemData.m_bMapOnDeath) {
        m_bSuppressButtons = 1;
        m_nPhase = 0;
        m_nState = kStateRetryMenu;
        return;
    }
    SetStage(1, 0);
    m_nState = kStateIntro;
}

// Returns 1 when the try may start. With 1 life left the count drops to 0 and the try is granted;
// the death after that finds 0 and gets 0 back, so the last try is played with 0 lives shown in
// the save.
int PlayScene::UseLife(cSaveData& save)
{
    // Tested before the zero check, so the unlimited value is neither counted down nor taken for
    // an empty stock.
    if (Host().IsTestPlay() || save.m_nLives == kUnlimitedLives)
        return 1;
    if (save.m_nLives <= 0)
        return 0;
    --save.m_nLives;
    return 1;
}

// Init calls this when play is entered from another scene, so the totals carry on from stage to
// stage while play follows itself.
void PlayScene::ResetPlayRecord()
{
    IPlayHost& host = Host();
    SaveData.m_nLives = SaveData.m_nContinueLives;
    SaveData.m_nStageScore = 0;
    SaveData.m_nTotalScore = 0;
    SaveData.m_nTimeLeftTotal = 0;
    SaveData.m_nClearTimeTotal = 0;
    SaveData.m_nHpLeftTotal = 0;
    SaveData.m_nSpLeftTotal = 0;
    SaveData.m_bNextStart = 0;
    m_ScrollX.m_dPos = 0.0;
    m_ScrollY.m_dPos = 0.0;
    m_nPhase = 0;
    m_nBannerCount = 0;
    m_nBannerCount2 = 0;
    m_bSuppressButtons = 0;
    m_nTimeLeft = 0;
    m_bRanked = 0;
    ClearMessages();
    // In replay mode the buffers hold the recording about to be played, so they must be kept.
    if (host.GameMode() != kGameModeReplay)
        host.ClearReplayBuffers(true);
    if (host.IsTestPlay())
        SaveData.m_nPart = 1;
    if (host.RankingFlag())
        LoadRankingFile(host.Rankings(), host.PlayKind(), SaveData.m_strStage);
}
