/*
 * Runs the game's frames on the drawing thread and owns the scenes. GameLoop handles messages and
 * calls Frame while the application is active; Frame waits for its time, restores lost surfaces,
 * reads input, makes m_nScene the one living scene, runs it and presents the picture. Two display
 * paths run through the code: with lpDTCon set, surfaces need no restoring and DDFlip presents;
 * without it, the software display lpDD is used. The colour functions at the end change the 8-bit
 * palette or, on the lpDTCon path, a set of animated colours.
 */
#include "app/SceneManager.h"

#include "app/GameApp.h"
#include "app/GameDrawingLayer.h"
#include "app/GameWindow.h"
#include "draw/DrawContext.h"
#include "draw/Fades.h"
#include "draw/Font.h"
#include "draw/FrameEnd.h"
#include "draw/PaletteFill.h"
#include "draw/SoftDevice.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/ProgramEnd.h"
#include "framework/MessageBox.h"
#include "framework/Timer.h"
#include "globals/GameGlobals.h"
#include "input/KeyConfig.h"
#include "play/PlayScene.h"
#include "sound/FrameTiming.h"
#include "sound/GameReport.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>

SceneManager TheSceneManager;
uint32_t g_nFrameCount = 0;
uint32_t g_nFps = 0;
uint32_t g_nFrameTime = 0;
FrameTimeRing g_FrameTimes;
int32_t g_bBltPresent = 0;
InvincibleColour InvincibleColours[kInvincibleColourCount];

namespace {

const char* const kSceneNames[kSceneCount] = {"title", "world map", "story menu", "challenge select", "play",
                                              "options"};

std::array<SceneFactory, kSceneCount>& Factories()
{
    // The scenes of this version; a scene without a maker is reported and skipped.
    static std::array<SceneFactory, kSceneCount> factories;
    // Being local to the function, the array is built at its first use, so a maker can be
    // registered however early that happens.
    return factories;
}

WindowRef MainWindowRef() { return g_hMainWnd.load(); }

cSoftImage* DDImage(const DDSURFACEDATA& sd) { return sd.lpDDPart ? sd.lpDDPart->lpSurface : nullptr; }

// Restores one lost surface; a video-memory surface is read from its file again.
bool RestoreSurface(DDSURFACEDATA& sd)
{
    cSoftImage* image = DDImage(sd);
    if (!image || image->IsLost() != DDERR_SURFACELOST)
        return true;
    image->Restore();
    if (sd.nMemoryType == 1)
        return true;
    // Restoring brings back the memory but not the picture, so the surface is marked lost and
    // loaded again.
    sd.bLost = 1;
    return DDReloadSurface(&sd, nDDBpp);
}

template <typename Set>
bool RestoreSet(Set& set)
{
    for (DDSURFACEDATA& sd : set.surfaces)
        if (!RestoreSurface(sd))
            return false;
    return true;
}

bool PlayFrameRateAbove60()
{
    return TheSceneManager.m_pPlay && CurStage.m_nFrameRate > 60;
}

}  // namespace

void SetSceneFactory(int32_t index, SceneFactory factory)
{
    if (index >= 0 && index < kSceneCount)
        Factories()[static_cast<size_t>(index)] = std::move(factory);
}

void Scene::RunFrame()
{
    // State -1 means not yet initialised. Init and state 0 run in the same frame, and a state
    // number that Init sets itself is overwritten by 0. If Init throws a text, it is logged and
    // the window is asked to close, but state 0 still runs.
    if (m_nState == -1) {
        try {
            Init();
        } catch (const char* text) {
            WriteECLogAndClose(MainWindowRef(), "%s", text);
        }
        m_nState = 0;
    }
    StateFn state = m_pfnState.CheckedAt(m_nState);
    // An empty entry in the state table is allowed and does nothing.
    if (state)
        (this->*state)();
}

// Any index without a case of its own yields the options slot, so callers must check the range
// first.
Scene*& SceneManager::Slot(int32_t index)
{
    switch (index) {
    case SCENE_TITLE: return m_pTitle;
    case SCENE_WORLD_MAP: return m_pWorldMap;
    case SCENE_STORY_MENU: return m_pStoryMenu;
    case SCENE_CHALLENGE: return m_pChallenge;
    case SCENE_PLAY: return m_pPlay;
    default: return m_pOptions;
    }
}

Scene* SceneManager::SceneAt(int32_t index) const
{
    if (index < 0 || index >= kSceneCount)
        return nullptr;
    return const_cast<SceneManager*>(this)->Slot(index);
}

void SceneManager::DeleteScene(int32_t index)
{
    // The slot is held by reference, so setting it to null here clears the manager's own pointer.
    Scene*& scene = Slot(index);
    delete scene;
    scene = nullptr;
    if (index == SCENE_PLAY)
        g_pPlayScene = nullptr;
}

// Called every frame, and cheap when the scene already exists. The other scenes are deleted before
// the new one is made, so an old destructor cannot undo globals that the new constructor has set.
// An index out of range deletes all scenes and makes none.
void SceneManager::SwitchScene(int32_t index)
{
    static const int32_t kDeleteOrder[kSceneCount] = {SCENE_TITLE, SCENE_STORY_MENU, SCENE_WORLD_MAP,
                                                      SCENE_CHALLENGE, SCENE_PLAY, SCENE_OPTIONS};
    for (int32_t i : kDeleteOrder)
        if (i != index && Slot(i))
            DeleteScene(i);
    if (index < 0 || index >= kSceneCount)
        return;
    Scene*& scene = Slot(index);
    if (scene)
        return;
    const SceneFactory& factory = Factories()[static_cast<size_t>(index)];
    if (!factory) {
        // Logged once per scene; the frame goes on without a scene.
        const uint32_t bit = 1u << index;
        if (!(m_nMissingLogged & bit)) {
            m_nMissingLogged |= bit;
            WriteLog("scene %d (%s): not available in this version", index, kSceneNames[index]);
        }
        return;
    }
    // Only running out of memory is handled here; a text thrown by a scene's constructor goes on
    // to Frame, which logs it and closes.
    try {
        scene = factory();
    } catch (const std::bad_alloc&) {
        scene = nullptr;
        ReportOutOfMemory();
    }
}

void SceneManager::DeleteScenes()
{
    for (int32_t i : {SCENE_TITLE, SCENE_WORLD_MAP, SCENE_STORY_MENU, SCENE_CHALLENGE, SCENE_OPTIONS, SCENE_PLAY})
        if (Slot(i))
            DeleteScene(i);
}

void SceneManager::Reset()
{
    DeleteScenes();
    m_nScene = m_nNextScene = m_nPrevScene = m_nGameMode = m_nSubMode = 0;
    m_nChallengeRow = m_nChallengeTop = m_bRanking = m_nFrameRate = m_nFadeStep = m_nLastBgm = 0;
    m_nMissingLogged = 0;
}

void SceneManager::PaceFrame()
{
    // Only the software display is paced here; on the other path DDFlip is given the frame rate.
    if (lpDTCon || !lpDD)
        return;
    while (!CheckFrameTime(static_cast<uint32_t>(m_nFrameRate)))
        WaitForFrameDue();
}

// Returns 0 when something cannot be restored, which makes Frame fail and GameLoop end the
// program. The primary surface comes first, then the picture sets, then the fonts.
int SceneManager::RestoreLostSurfaces()
{
    if (lpDTCon)
        return 1;
    cSoftImage* primary = DDImage(PrimarySD);
    if (primary && primary->IsLost() == DDERR_SURFACELOST && !DDRestore())
        return 0;
    if (!RestoreSet(Off_CharaExc) || !RestoreSet(Off_Effect) || !RestoreSet(Off_Sword) || !RestoreSet(Off_Pic) ||
        !RestoreSet(Off_Menu) || !RestoreSet(Off_Msg))
        return 0;
    for (int32_t i = 0; i < kFontCount; ++i) {
        cSoftImage* sheet = DDImage(Off_Digit[i]);
        if (!sheet || sheet->IsLost() != DDERR_SURFACELOST)
            continue;
        sheet->Restore();
        // The digit sheets are drawn from their fonts and not read from files, so they are drawn
        // again here instead of going through RestoreSurface.
        if (Off_Digit[i].nMemoryType != 1)
            Font::DrawDigitSheet(&Off_Digit[i], Fonts[i]);
    }
    if (!Off_Msg.surfaces.empty())
        WriteECLogF("if ( !RestoreSurface(Off_Msg) ) Off_Msg[0].bLost = %d", Off_Msg.surfaces.front().bLost);
    return 1;
}

void SceneManager::UpdateInput(CheckedVector<cInputDev>& devices)
{
    // Only the first device is polled, so the list must not be empty.
    cInputDev& device = devices.CheckedAt(0);
    if (KeyConfig.m_bEnabled)
        PollInput(device, KeyConfig, 1, 60);
    else
        device.PollFixedKeys(KeyConfig, 0, kSourceJoystick | kSourceKeyboard, 60);
}

namespace {

// The primary surface and the display are one thread's at a time: the thread that draws
// presents its frames, and the window thread shows the last one again when the window
// is uncovered.
std::mutex g_PresentMutex;

// The caller must hold g_PresentMutex. It is not locked here because Present already has it, and a
// std::mutex must not be locked twice by one thread.
void CopyBackBufferAndPresent()
{
    cSoftImage* primary = DDImage(PrimarySD);
    cSoftImage* back = DDImage(BackBuffer);
    if (!primary || !back || !lpDD)
        return;
    RECT rect;
    rect.right = nDDWidth;
    rect.bottom = nDDHeight;
    if (DDSurfaceBlt(primary, &rect, back, &rect, DDBLT_WAIT, 0) == DD_OK)
        lpDD->PresentPrimary(primary);
}

}  // namespace

void PresentLastFrameAgain()
{
    std::lock_guard lock(g_PresentMutex);
    // The primary holds the last finished frame; the back buffer may be half drawn by the other
    // thread at this moment.
    if (cSoftImage* primary = DDImage(PrimarySD); primary && lpDD)
        lpDD->PresentPrimary(primary);
}

void SceneManager::Present()
{
    if (lpDTCon) {
        // Presenting with vertical sync waits for the blank, which the software display
        // has not: it is timed at the display's refresh rate.
        if (bDDVSync)
            WaitForVerticalBlank();
        // A failed flip is answered by asking the main window to reset the device, not by
        // resetting it on this thread.
        if (!DDFlip(static_cast<uint32_t>(m_nFrameRate), 0, nullptr))
            SendToMainWindow(WMU_RESET_DEVICE);
        return;
    }
    std::lock_guard lock(g_PresentMutex);
    cSoftImage* primary = DDImage(PrimarySD);
    if (!primary || !lpDD)
        return;
    // The software display has no vertical blank to wait for: the pacing times frames.
    if (nDDWindowMode == 0 && !g_bBltPresent && !PlayFrameRateAbove60()) {
        if (primary->Flip() == DD_OK)
            lpDD->PresentPrimary(primary);
    } else {
        CopyBackBufferAndPresent();
    }
}

void SceneManager::DrawFps()
{
    const int32_t showFps = GameSettings.ShowFps;
    if (showFps == 0)
        return;
    g_FrameTimes.times[g_FrameTimes.index] = g_nFrameTime;
    // The mean is renewed once every 16 frames and shown unchanged in between. Shifting right by 4
    // divides by 16: sixteen times of 5 sum to 80 and give 5.
    if (++g_FrameTimes.index == 16) {
        g_FrameTimes.index = 0;
        uint32_t sum = 0;
        for (uint32_t t : g_FrameTimes.times)
            sum += t;
        g_FrameTimes.mean = sum >> 4;
    }
    const std::string text =
        FormatString("FPS%2d(%2d)", static_cast<int>(g_nFps), static_cast<int>(g_FrameTimes.mean));
    if (showFps == 2) {
        Fonts[0].Draw(&BackBuffer, 549, 469, text);
        return;
    }
    // The box is sized to its text; a text wider than the corner (three digits after a
    // long frame) moves left so that it stays whole on the screen.
    int32_t width = 0, height = 0;
    Fonts[1].MeasureForWork(text, width, height);
    // On a screen 640 wide, a box of 140 stays at 495, while one of 160 moves to 480.
    Fonts[1].DrawWrapped(&BackBuffer, std::min(495, nDDWidth - width), 463, 0, 0, text, 0);
}

int SceneManager::Frame()
{
    // The wait comes before the stopwatch starts, so g_nFrameTime measures work and not idling.
    PaceFrame();
    ++g_nFrameCount;
    StartStopwatch();
    if (!lpDTCon && !RestoreLostSurfaces())
        return 0;
    UpdateInput(InputDevs);
    try {
        // If the constructor throws, the slot stays null and SceneAt below skips the scene for
        // this frame.
        SwitchScene(m_nScene);
    } catch (const char* text) {
        WriteECLogAndClose(MainWindowRef(), "%s", text);
    }
    if (Scene* scene = SceneAt(m_nScene))
        scene->Frame();
    g_nFps = GetFps(1);
    // Taken before DrawFps and Present, so the time shown leaves out both.
    g_nFrameTime = GetStopwatch(1);
    if (m_pPlay && g_pPlayScene)
        g_pPlayScene->m_nFps = static_cast<int32_t>(g_nFps);
    DrawFps();
    Present();
    return 1;
}

unsigned GameLoop(void*)
{
    bool shown = false;
    for (;;) {
        ThreadMessage message;
        if (cThread::PeekMessage(message)) {
            if (message.message == WM_QUIT) {
                WriteECLog("GameLoop WM_QUIT!");
                return 1;
            }
            // Waiting messages are all taken before the next frame is drawn.
            continue;
        }
        if (!g_bAppActive) {
            // While the application is inactive, the short sleep keeps this loop from using a
            // whole processor core.
            SleepMs(1);
            continue;
        }
        if (!TheSceneManager.Frame()) {
            NoteFailure("the screen's surfaces could not be restored");
            NoteFatalEnd();
            PostCloseToMainWindow();
            return 1;
        }
        // Preparing the glyphs is put off until one frame has been shown, and is asked for once.
        if (!shown) {
            shown = true;
            if (IGlyphRasterizer* fonts = GetGlyphRasterizer())
                fonts->PrepareLater();
        }
    }
}

// Does nothing and reports success unless the software display runs with an 8-bit palette. The
// palette is read from its file on every call, so schemes start from the file's colours and do not
// add up.
bool ApplyColourScheme(int32_t scheme)
{
    if (lpDTCon || !lpDD || nDDBpp != 8)
        return true;
    const std::string file = FormatString("bmp\\hbt\\hbt%02d.dat", scheme);
    if (!LoadBlendTable(DDBlendTable, file)) {
        ErrMesBoxF("%s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x81I", file.c_str());  // の読み込みに失敗！
        return false;
    }
    if (!DDLoadPaletteFromFile(GamePalette, SysSurfaceParams[0].fileName, nDDWindowMode)) {
        WriteECLog("DDLoadPaletteFromFile\x8E\xB8\x94s");  // 失敗
        return false;
    }
    if (scheme < 12) {
        // Entries 16 to 207 are twelve blocks of 16, and the scheme number is the count of blocks
        // to rotate by: scheme 3 rotates by 48.
        RotatePalette(GamePalette, 16, 207, scheme * 16, 1, GamePalette);
    } else {
        // From scheme 12 on, one block is repeated over all twelve: scheme 12 takes entries 16 to
        // 31, scheme 13 takes 32 to 47. It is copied aside first because the loop overwrites its
        // source.
        const int32_t from = (scheme - 11) * 16;
        PALETTEENTRY block[16];
        for (int32_t i = 0; i < 16; ++i)
            block[i] = GamePalette[(from + i) & 255];
        for (int32_t start = 16; start <= 192; start += 16)
            for (int32_t i = 0; i < 16; ++i)
                GamePalette[start + i] = block[i];
    }
    for (int32_t i = 0; i < 256; ++i)
        DDPaletteEntries[i] = GamePalette[i];
    if (lpDDPalette)
        lpDDPalette->SetEntries(0, 0, 255, DDPaletteEntries);
    return true;
}

// Moves a value up and down between two limits and returns true only when it turns at the low end.
// The turning call leaves the value alone, and a step never lands on a limit. With step 50 from 0
// to 255 it climbs to 250, turns, falls to 50, turns with true and climbs again.
bool BounceValue(int32_t& value, int32_t& direction, int32_t step, int32_t low, int32_t high)
{
    if (direction == 0) {
        if (value + step >= high)
            direction = 1;
        else
            value += step;
        return false;
    }
    if (value - step <= low) {
        direction = 0;
        return true;
    }
    value -= step;
    return false;
}

namespace {

struct ColourAnimation {
    int32_t calls = 0;
    int32_t levels[9] = {};
    int32_t directions[9] = {};
    int32_t phase = 0;
};
ColourAnimation g_ColourAnimation;

uint32_t Rgb(int32_t r, int32_t g, int32_t b)
{
    // Each part is cut to 8 bits and the top byte is always 255: Rgb(255, 0, 0) gives 0xFFFF0000.
    return 0xFF000000u | (static_cast<uint32_t>(r & 255) << 16) | (static_cast<uint32_t>(g & 255) << 8) |
           static_cast<uint32_t>(b & 255);
}

}  // namespace

void ResetColourAnimation() { g_ColourAnimation = ColourAnimation(); }

void CyclePaletteColours()
{
    ColourAnimation& a = g_ColourAnimation;
    if (!lpDTCon) {
        if (!lpDD || !SystemData.m_bColorAnimation || nDDBpp != 8)
            return;
        // The palette moves on every sixth call only. Each of the eight groups of four, from 208
        // to 239, then rotates by one within itself.
        if (++a.calls < 6)
            return;
        a.calls = 0;
        for (int32_t group = 208; group < 240; group += 4)
            RotatePalette(DDPaletteEntries, group, group + 3, 1, 0, DDPaletteEntries);
        if (lpDDPalette)
            lpDDPalette->SetEntries(0, 208, 32, DDPaletteEntries + 208);
        return;
    }
    const int32_t speed = SystemData.m_nInvincibleSpeed;
    int32_t level[9];
    for (int32_t i = 0; i < 9; ++i) {
        // The level is taken before it is stepped, so the first call after a reset uses 0. When
        // the ninth level turns at the bottom, the phase goes on through 0, 1, 2, 3 and back to 0,
        // so the last colour changes its hue near its darkest point.
        level[i] = a.levels[i];
        const bool turned = BounceValue(a.levels[i], a.directions[i], speed, 0, 255);
        if (i == 8 && turned)
            a.phase = (a.phase + 1) & 3;
    }
    const int32_t A = level[0], B = level[1], C = level[2], D = level[3], E = level[4], F = level[5], G = level[6],
                  H = level[7], I = level[8];
    const uint32_t phaseColours[4] = {Rgb(I, 0, 0), Rgb(0, I, 0), Rgb(0, 0, I), Rgb(I, I, 0)};
    const uint32_t colours[9] = {Rgb(A, A, A), Rgb(B, B, B), Rgb(C, 0, 0), Rgb(0, D, 0), Rgb(0, 0, E),
                                 Rgb(F, F, 0), Rgb(G, 0, G / 4), Rgb(H / 4, 0, H), phaseColours[a.phase]};
    for (int32_t i = 0; i < 9; ++i) {
        InvincibleColours[i].colour = colours[i];
        // Only the second colour is subtracted; the others are added.
        InvincibleColours[i].operation = i == 1 ? D3DTOP_SUBTRACT : D3DTOP_ADD;
    }
}
