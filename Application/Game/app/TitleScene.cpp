/*
 * Runs the title menu and the save slot list as a state machine: fade-in, menu, slot list, exit.
 * Init loads the pictures and draws the menu once into its own surface, which DrawScreen then
 * copies to the back buffer. Confirming a game entry stores the game mode, prepares the data that
 * mode needs and names the next scene before the exit state fades out. The menu and the slot list
 * share the menu cursor through a pushed level, and m_bSceneFlag tells the slot list whether its
 * setup has run.
 */
#include "app/TitleScene.h"

#include "app/GameWindow.h"
#include "app/StoryMenuScene.h"
#include "app/WorldMapScene.h"
#include "data/SystemDataHelpers.h"
#include "draw/Blit.h"
#include "draw/Distortion.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "draw/TextLists.h"
#include "globals/GameGlobals.h"
#include "sound/SoundEffects.h"

#include <algorithm>

int32_t TitleScene::s_nMenuX = 192;

namespace {

// These numbers index m_pfnState, so they must follow the order in which the constructor pushes
// the handlers; index 0 is the fade-in.
constexpr int32_t kStateMenu = 1;
constexpr int32_t kStateContinue = 2;
constexpr int32_t kStateExit = 3;
constexpr int32_t kVisibleSlots = 10;

// The value doubles as the index into m_TitleMenu, the row in the picture strip and the game mode
// stored on confirm, so the order can't change here alone.
enum TitleEntry : int32_t {
    kEntryNewStory = 0,
    kEntryContinue = 1,
    kEntryChallenge = 2,
    kEntryFree = 3,
    kEntryReplay = 4,
    kEntryOptions = 5,
    kEntryEnd = 6,
};

constexpr std::initializer_list<int32_t> kTitleSurfaces = {kMenuSurfaceTitle, kMenuSurfaceGameMode,
                                                          kMenuSurfaceAccessory, kMenuSurfaceWindow};

bool TitlePictures() { return SystemData.m_bTitleImage != 0; }

// The ranking flag is stored together with the sub mode, because the world map's SelectStage reads
// the flag and not the setting behind it.
void SetSubMode(int32_t subMode)
{
    TheSceneManager.m_nSubMode = subMode;
    TheSceneManager.m_bRanking = SystemData.m_Rankings.CheckedAt(subMode).m_bOn;
}

}  // namespace

TitleScene::TitleScene()
{
    m_pfnState.push_back(&Scene::CallFadeIn);
    m_pfnState.push_back(static_cast<StateFn>(&TitleScene::StateMenu));
    m_pfnState.push_back(static_cast<StateFn>(&TitleScene::StateContinue));
    m_pfnState.push_back(&Scene::CallExit);
    m_nState = -1;
}

TitleScene::~TitleScene()
{
    ReleaseMenuSurfaces(kTitleSurfaces);
    ClearMenuWorkSurfaces();
}

std::vector<std::string> TitleScene::PictureFiles()
{
    std::vector<std::string> files;
    for (int32_t number : kTitleSurfaces)
        files.push_back(SysSurfaceParams[number].fileName);
    return files;
}

DDSURFACEDATA* TitleScene::MenuImage() const
{
    return Off_Menu.surfaces.empty() ? nullptr : &Off_Menu.surfaces.front();
}

void TitleScene::Init()
{
    RequestScreenBgm(kBgmTitle);
    LoadMenuSurfaces(kTitleSurfaces);
    MenuCursor.Reset();

    // m_ShownEntries maps a menu row to its entry, so a hidden entry leaves no gap: with {0, 2,
    // 6}, row 1 is the challenge entry.
    m_nShownCount = ShownMenuEntries(SystemData.m_TitleMenu, m_ShownEntries, kMaxRows);

    int32_t row = 0;
    // StateMenu stores the confirmed entry as the game mode, so the cursor starts on the entry
    // last chosen, or on row 0 if that one isn't shown.
    for (int32_t i = 0; i < m_nShownCount; ++i)
        if (m_ShownEntries[i] == TheSceneManager.m_nGameMode) {
            row = i;
            break;
        }
    MenuCursor.Current().v[1] = row;

    // The pictures start 32 pixels into the menu surface, so this x centres them on the 640 pixel
    // screen: a width of 200 gives 188, and 188 + 32 + 100 = 320.
    if (TitlePictures())
        if (DDSURFACEDATA* pictures = MenuSurface(kMenuSurfaceGameMode))
            s_nMenuX = 288 - pictures->nWidth / 2;

    BuildMenuSurface();
    m_bSceneFlag = 0;
}

void TitleScene::BuildMenuSurface()
{
    ClearMenuWorkSurfaces();
    int32_t width = 0;
    if (TitlePictures()) {
        DDSURFACEDATA* pictures = MenuSurface(kMenuSurfaceGameMode);
        width = (pictures ? pictures->nWidth : 0) + 32;
    } else {
        // 32 pixels per unit of text length, 32 on the left for the cursor and 2 for the border: a
        // longest text of 5 gives 194.
        width = 32 * LongestMenuText(SystemData.m_TitleMenu, m_ShownEntries, m_nShownCount) + 34;
    }
    const int32_t height = 32 * m_nShownCount + 2;
    if (!AddSurface(Off_Menu, width, height, 1, 1, 0, nullptr)) {
        PostFailureCloseToMainWindow();
        return;
    }
    DrawMenuEntries();
}

void TitleScene::DrawMenuEntries()
{
    DDSURFACEDATA* menu = MenuImage();
    if (!menu)
        return;
    if (TitlePictures()) {
        DDFillSurface(menu, 0);
        DDSURFACEDATA* pictures = MenuSurface(kMenuSurfaceGameMode);
        if (!pictures)
            return;
        // The target row is the menu row, the source row the entry: with {0, 2}, the second row is
        // copied from y 64 to y 32.
        for (int32_t i = 0; i < m_nShownCount; ++i)
            DDBlt(menu, 32, i * 32, pictures->nWidth, 32, pictures, 0, m_ShownEntries[i] * 32, kBltOpaque);
        return;
    }
    if (DDSURFACEDATA* window = MenuSurface(kMenuSurfaceWindow))
        DDFramedBlt(menu, 1, 1, menu->nWidth - 2, menu->nHeight - 2, window, 1, kMenuFrameColour);
    for (int32_t i = 0; i < m_nShownCount; ++i)
        Font32.Draw(menu, 32, i * 32, SystemData.m_TitleMenu.CheckedAt(m_ShownEntries[i]).m_strText);
}

void TitleScene::DrawScreen()
{
    if (DDSURFACEDATA* title = MenuSurface(kMenuSurfaceTitle))
        DDBlt(&BackBuffer, 0, 0, 640, 480, title, 0, 0, kBltOpaque);
    if (DDSURFACEDATA* menu = MenuImage()) {
        // The pixels of a lost surface have to be drawn again before the copy below.
        if (menu->bLost) {
            DrawMenuEntries();
            menu->bLost = 0;
        }
        DDBlt(&BackBuffer, s_nMenuX, kMenuY, menu->nWidth, menu->nHeight, menu, 0, 0, kBltTransparent);
    }
    CyclePaletteColours();
}

// Whatever changes the menu's picture must go into the key, or an outdated frame would stay on
// screen. On false, StateMenu draws the frame and then calls m_Reuse.Drawn().
bool TitleScene::MenuFrameShown(int32_t x, int32_t y)
{
    m_FrameKey.clear();
    m_FrameKey.insert(m_FrameKey.end(), {static_cast<uint64_t>(s_nMenuX), static_cast<uint64_t>(x),
                                         static_cast<uint64_t>(y)});
    cFrameReuse::AddDrawStates(m_FrameKey);
    for (int32_t number : kTitleSurfaces)
        cFrameReuse::AddSurface(m_FrameKey, MenuSurface(number));
    cFrameReuse::AddSurface(m_FrameKey, MenuImage());
    return m_Reuse.Begin(m_FrameKey);
}

void TitleScene::FadeIn()
{
    if (nDDBpp == 8)
        DrawMenuEntries();
    DrawScreen();
    if (MenuFadeIn())
        m_nState = kStateMenu;
}

void TitleScene::StateMenu()
{
    MenuCursor.MoveGrid(Keys(), s_nMenuX, kMenuY, 0, 32, 1, m_nShownCount);
    PlayCursorSound(Keys(), 2, 0);
    if (!(Buttons() & kMenuConfirm)) {
        const cMenuCursor::Level& level = MenuCursor.Current();
        if (MenuFrameShown(level.v[2], level.v[3])) {
            // DrawScreen normally advances the palette, so a reused frame has to do it here to
            // keep the colours moving.
            CyclePaletteColours();
            return;
        }
        DrawScreen();
        if (DDSURFACEDATA* accessory = MenuSurface(kMenuSurfaceAccessory))
            DDBlt(&BackBuffer, level.v[2], level.v[3], 32, 32, accessory, 0, 0, kBltTransparent);
        m_Reuse.Drawn();
        return;
    }
    RequestSound(1);
    const int32_t row = std::clamp(MenuCursor.Current().v[1], 0, m_nShownCount - 1);
    const int32_t entry = m_ShownEntries[row];
    TheSceneManager.m_nGameMode = entry;
    switch (entry) {
    case kEntryNewStory:
        SetSubMode(0);
        StartNewStory();
        TheSceneManager.m_nNextScene = SCENE_WORLD_MAP;
        m_nState = kStateExit;
        break;
    case kEntryContinue:
        SetSubMode(0);
        // The slot list gets a cursor level of its own; the menu's row stays below it until
        // StateContinue pops back.
        MenuCursor.Push(0);
        m_bSceneFlag = 0;
        m_nState = kStateContinue;
        break;
    case kEntryChallenge:
        SetSubMode(1);
        // Without a readable challenge save, play starts from a reset one with an empty record per
        // challenge world; a negative world count gives none.
        if (!SaveData.LoadChallenge()) {
            SaveData.Reset();
            SaveData.m_ChallengeRecords.assign(static_cast<size_t>(std::max(SystemData.m_nChallengeWorlds, 0)),
                                               cChallengeRecord());
        }
        TheSceneManager.m_nNextScene = SCENE_CHALLENGE;
        m_nState = kStateExit;
        break;
    case kEntryFree:
        SetSubMode(2);
        // If no stage is opened, m_nState is unchanged and the menu goes on, though the game mode
        // and sub mode are already set.
        if (!RequestOpenStage())
            break;
        TheSceneManager.m_nNextScene = SCENE_PLAY;
        m_nState = kStateExit;
        break;
    case kEntryReplay:
        SetSubMode(3);
        if (!AskOpenReplay())
            break;
        TheSceneManager.m_nNextScene = SCENE_PLAY;
        m_nState = kStateExit;
        break;
    case kEntryOptions:
        TheSceneManager.m_nNextScene = SCENE_OPTIONS;
        m_nState = kStateExit;
        break;
    case kEntryEnd:
        PostCloseToMainWindow();
        break;
    default:
        break;
    }
}

void TitleScene::StateContinue()
{
    // Runs on the first frame after entering from the menu, so the slots are read once per visit
    // and not every frame.
    if (!m_bSceneFlag) {
        MenuCursor.Current() = cMenuCursor::Level{};
        m_nFirstSlot = 0;
        m_bSceneFlag = 1;
        LoadAllSlots(SlotList);
    }
    const int32_t count = static_cast<int32_t>(SlotList.size());
    // With 25 slots 10 rows are visible, with 3 slots 3. The cursor row below still counts from
    // the start of the whole list.
    const int32_t visible = std::min(count, kVisibleSlots);
    MenuCursor.MoveList(Keys(), 1, m_nFirstSlot, kSlotListY, 16, kSlotListX, visible, count, 1);
    PlayCursorSound(Keys(), 3, 0);
    const int32_t row = MenuCursor.Current().v[1];
    if (Buttons() & kMenuConfirm) {
        // A slot that cannot be read (again) is no slot to continue from.
        if (!SlotList.CheckedAt(row).m_bExists || !SaveData.LoadStory(row)) {
            // Marked as absent, the slot is refused at the next confirm before LoadStory is tried.
            SlotList.CheckedAt(row).m_bExists = 0;
            RequestSound(3);
            return;
        }
        RequestSound(1);
        TheSceneManager.m_nNextScene = SCENE_WORLD_MAP;
        m_nState = kStateExit;
        return;
    }
    if (Buttons() & kMenuCancel) {
        RequestSound(2);
        MenuCursor.Pop(1);
        m_nState = kStateMenu;
        // Clearing the flag makes the next visit read the slots again.
        m_bSceneFlag = 0;
        return;
    }
    if (DDSURFACEDATA* title = MenuSurface(kMenuSurfaceTitle))
        DDBlt(&BackBuffer, 0, 0, 640, 480, title, 0, 0, kBltOpaque);
    CyclePaletteColours();
    DrawSlotList(Font16, &BackBuffer, kSlotListX, kSlotListY, SlotList, m_nFirstSlot, visible);
    DrawSmallCursor(&BackBuffer, 64);
}

void TitleScene::Exit()
{
    if (!MenuFadeOut())
        return;
    FinishMenuExit(SCENE_TITLE, true);
}

void StartNewStory()
{
    // Reset comes first, since it would otherwise undo the start values set below.
    SaveData.Reset();
    SaveData.m_nMapX = WorldMap.m_nStartX;
    SaveData.m_nMapY = WorldMap.m_nStartY;
    SaveData.m_nRound = 0;
    if (SystemData.m_UnlimitedLives.CheckedAt(0)) {
        SaveData.m_nContinueLives = kUnlimitedLives;
        SaveData.m_nLives = kUnlimitedLives;
    } else {
        SaveData.m_nContinueLives = SystemData.m_InitialLives.CheckedAt(0);
        // The life in play isn't counted in m_nLives: 3 initial lives leave 2. EnterStage on the
        // world map adds the 1 back.
        SaveData.m_nLives = SaveData.m_nContinueLives - 1;
    }
}

void InstallScenesA()
{
    SetSceneFactory(SCENE_TITLE, [] { return new TitleScene; });
    SetSceneFactory(SCENE_WORLD_MAP, [] { return new WorldMapScene; });
    SetSceneFactory(SCENE_STORY_MENU, [] { return new StoryMenuScene; });
}
