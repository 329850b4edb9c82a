/*
 * Lets the player walk the story map and enter its stages, with states for the fade-in, the map,
 * the stage question and the exit. Each move looks up the event page under the cursor, whose
 * conditions are checked against the save data; that page decides whether the cell blocks, asks to
 * be played or can be passed. The map is drawn into an image of its own and redrawn when the view
 * moves, while the cursor stays fixed on screen. Positions, facing and lives go through SaveData,
 * so they carry over to the stage and the story menu.
 */
#include "app/WorldMapScene.h"

#include "app/GameWindow.h"
#include "app/NumberFormat.h"
#include "app/Ranking.h"
#include "data/StageGrid.h"
#include "data/StageLoader.h"
#include "data/SystemDataHelpers.h"
#include "draw/Blit.h"
#include "draw/DrawBatch.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "draw/TextLists.h"
#include "framework/FormatString.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "globals/GameGlobals.h"
#include "sound/SoundEffects.h"

namespace {

// These index m_pfnState and must follow the constructor's push order, where the fade-in is 0.
constexpr int32_t kStateMap = 1;
constexpr int32_t kStateConfirm = 2;
constexpr int32_t kStateExit = 3;

// The panel ends at x 639 and leaves 64 pixels above and below it on the 480 line screen.
constexpr int32_t kPanelX = 367;
constexpr int32_t kPanelY = 64;
constexpr int32_t kPanelWidth = 272;
constexpr int32_t kPanelHeight = 352;
constexpr int32_t kConfirmY = 260;
constexpr int32_t kTextScore = 2;
constexpr int32_t kTextEnterStage = 10;

// "ステージファイル %s が読み込めません！"
constexpr const char* kStageUnreadable =
    "\x83X\x83" "e\x81[\x83W\x83t\x83@\x83" "C\x83\x8B %s \x82\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81I";
constexpr const char* kInfinity = "\x81\x87";  // ∞

// Source cells of the map cursor's first picture, by facing.
constexpr int32_t kCursorSource[4][2] = {{0, 64}, {64, 64}, {64, 96}, {0, 96}};

// An index outside the list reads as 0, so a world or variable the save data has no entry for
// counts as not cleared or zero instead of failing.
int32_t FlagAt(const CheckedVector<int32_t>& list, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : 0;
}

// An unknown comparison code is false, so a page that uses one with a variable condition doesn't
// become active.
bool Compare(int32_t value, int32_t against, int32_t comparison)
{
    switch (comparison) {
    case 0: return value == against;
    case 1: return value != against;
    case 2: return value >= against;
    case 3: return value <= against;
    case 4: return value > against;
    case 5: return value < against;
    default: return false;
    }
}

DDSURFACEDATA* RankingPanel() { return Off_Menu.surfaces.empty() ? nullptr : &Off_Menu.surfaces.front(); }

// A null page gives false, so code behind this check may dereference the page.
bool IsStagePage(const cWorldMapEventPage* page) { return page && page->m_nType == kWorldEventWorld; }

// Loads the stage of a page in its newest version; shows the refusal when it can't.
bool LoadPageStage(const cWorldMapEventPage& page)
{
    // The box count from before the load lets ErrMesBoxUnlessTold skip its message if the loader
    // has already shown one.
    const uint64_t boxes = BoxesShownOnThread();
    // The path is checked first, so a stage name that IsProjectPath refuses isn't handed to the
    // loader and ends in the same message.
    if (IsProjectPath(page.m_strStartStage) &&
        LoadStageFile(CurStage, thLoader, page.m_strStartStage, 1, &StageSettings))
        return true;
    ErrMesBoxUnlessTold(boxes, FormatString(kStageUnreadable, page.m_strStartStage.c_str()));
    return false;
}

}  // namespace

WorldMapScene::WorldMapScene()
{
    m_pfnState.push_back(&Scene::CallFadeIn);
    m_pfnState.push_back(static_cast<StateFn>(&WorldMapScene::StateMap));
    m_pfnState.push_back(static_cast<StateFn>(&WorldMapScene::StateConfirm));
    m_pfnState.push_back(&Scene::CallExit);
    m_nState = -1;
}

WorldMapScene::~WorldMapScene()
{
    ReleaseMenuSurfaces({kMenuSurfaceWorldBack, kMenuSurfaceWorldChip, kMenuSurfaceWorldEvent, kMenuSurfaceAccessory,
                         kMenuSurfaceWindow, kMenuSurfaceMapImage});
    ClearMenuWorkSurfaces();
}

// Reads the setting of sub mode 0 directly, whereas m_bRanking holds the value stored when the sub
// mode was last set.
bool WorldMapScene::StoryRankings() { return SystemData.m_Rankings.CheckedAt(0).m_bOn != 0; }

// The pages are tried in order and the first match wins, so their order is their priority. The
// result points into the event's own page list.
cWorldMapEventPage* WorldMapScene::FindActivePage(cWorldMapEvent* event)
{
    if (!event)
        return nullptr;
    for (cWorldMapEventPage& page : event->m_Pages) {
        // A world number of 0 or less means no such condition, and so does variable number 0
        // below.
        if (page.m_nCondWorld > 0 && !FlagAt(SaveData.m_WorldCleared, page.m_nCondWorld))
            continue;
        if (page.m_nCondVar != 0 &&
            !Compare(FlagAt(SaveData.m_CommonVars, page.m_nCondVar), page.m_nCondValue, page.m_nCondCompare))
            continue;
        // The total comes from the save data, which is why Init calls SumHighScores before it
        // looks up the first page.
        if (SaveData.m_nHighScoreTotal < page.m_nCondScore)
            continue;
        return &page;
    }
    return nullptr;
}

bool WorldMapScene::IsStageCleared(const cWorldMapEventPage& page)
{
    return FlagAt(SaveData.m_WorldCleared, page.m_nWorld) != 0;
}

// A stage that isn't passable becomes so once its world is cleared; a null page gives false.
bool WorldMapScene::CanPassStage(const cWorldMapEventPage* page)
{
    return page && (page->m_bPassable || IsStageCleared(*page));
}

// m_pEvent and m_pPage describe the cell the cursor was on at the last call, so this has to run
// again after the cursor changes.
void WorldMapScene::FindEventAtCursor()
{
    const cMenuCursor::Level& cursor = MenuCursor.Current();
    m_pEvent = WorldMap.FindEventAt(cursor.v[0], cursor.v[1]);
    m_pPage = FindActivePage(m_pEvent);
}

// The cursor is drawn at pixel 288, 224, which is view column 9 and row 7. The view isn't limited
// to the map: cell 0, 0 gives -9, -7.
void WorldMapScene::UpdateView()
{
    const cMenuCursor::Level& cursor = MenuCursor.Current();
    m_nViewX = cursor.v[0] - 9;
    m_nViewY = cursor.v[1] - 7;
}

void WorldMapScene::Init()
{
    RequestScreenBgm(kBgmWorldMap);
    // The picture's name depends on the loaded map, so it must be in the table before
    // LoadMenuSurfaces reads the file.
    if (lpUserSDParam && nUserSD > kMenuSurfaceWorldBack)
        lpUserSDParam[kMenuSurfaceWorldBack].szFileName = WorldMap.m_strBackPicture;
    LoadMenuSurfaces({kMenuSurfaceWorldBack, kMenuSurfaceWorldChip, kMenuSurfaceWorldEvent, kMenuSurfaceAccessory,
                      kMenuSurfaceWindow, kMenuSurfaceMapImage});
    MenuCursor.Reset();
    SaveData.SumHighScores();

    // v[0] and v[1] hold the map cell, v[2] and v[3] the screen position, which stays the same.
    cMenuCursor::Level& cursor = MenuCursor.Current();
    cursor.v[0] = SaveData.m_nMapX;
    cursor.v[1] = SaveData.m_nMapY;
    cursor.v[2] = kCursorX;
    cursor.v[3] = kCursorY;
    UpdateView();
    m_nFacing = SaveData.m_nMapDir;
    FindEventAtCursor();
    m_SavedCursor = cursor;

    // The panel surface has to exist before SelectStage, which draws the stage's ranking into it.
    BuildRankingSurface();
    if (IsStagePage(m_pPage)) {
        SelectStage();
        m_StageCell = MenuCursor.Current();
    }
    // A stage was played: the progress goes to its slot again.
    if (SaveData.m_bAutoSave && TheSceneManager.m_nPrevScene == SCENE_PLAY && SaveData.m_nSlot >= 0 &&
        SaveData.m_nSlot < static_cast<int32_t>(SlotList.size()))
        SaveData.SaveSlot(SaveData.m_nSlot, SlotList);
    RedrawMap();
    // Records the view the map image was drawn for, so MoveCursor redraws it when the view differs
    // from this.
    m_nLastViewX = m_nViewX;
    m_nLastViewY = m_nViewY;
    m_bSceneFlag = 0;
}

void WorldMapScene::BuildRankingSurface()
{
    ClearMenuWorkSurfaces();
    if (!AddSurface(Off_Menu, kPanelWidth, kPanelHeight, 0, 1, 0, nullptr)) {
        PostFailureCloseToMainWindow();
        return;
    }
    DrawRankingPanel();
}

void WorldMapScene::DrawRankingPanel()
{
    if (DDSURFACEDATA* panel = RankingPanel())
        Rankings.DrawTable(panel, 0, 0, SaveData.m_nRankGenre, -1, TheSceneManager.m_nSubMode);
}

void WorldMapScene::SelectStage()
{
    // Needs a stage page in m_pPage. The name is parsed first because the score and ranking
    // lookups use SaveData.m_strStage.
    SaveData.ParseStageName(m_pPage->m_strStartStage.c_str());
    m_nBestScore = SaveData.GetHighScore(SaveData.m_strStage);
    if (!TheSceneManager.m_bRanking)
        return;
    LoadRankingFile(Rankings, TheSceneManager.m_nSubMode, SaveData.m_strStage);
    // A step of 0 here, against 1 for the genre button, so that choosing a stage doesn't move on
    // to the next genre.
    SaveData.StepRankingGenre(TheSceneManager.m_nSubMode, 0);
    DrawRankingPanel();
}

void WorldMapScene::MoveCursor()
{
    const uint16_t keys = Keys();
    cMenuCursor::Level& cursor = MenuCursor.Current();
    // The cell being left is kept twice: m_SavedCursor undoes a blocked move or a declined
    // question, and the return cell is used by FadeIn after a stage that wasn't cleared.
    if (keys & (kDirLeft | kDirRight | kDirUp | kDirDown)) {
        SaveData.m_nReturnX = cursor.v[0];
        SaveData.m_nReturnY = cursor.v[1];
        m_SavedCursor = cursor;
    }
    // One direction is taken per call, left before right before up before down, so there are no
    // diagonal steps. The facing turns even at the map's edge.
    if (keys & kDirLeft) {
        m_nFacing = 2;
        if (cursor.v[0] > 0)
            --cursor.v[0];
    } else if (keys & kDirRight) {
        m_nFacing = 3;
        if (cursor.v[0] < WorldMap.m_nWidth - 1)
            ++cursor.v[0];
    } else if (keys & kDirUp) {
        m_nFacing = 1;
        if (cursor.v[1] > 0)
            --cursor.v[1];
    } else if (keys & kDirDown) {
        m_nFacing = 0;
        if (cursor.v[1] < WorldMap.m_nHeight - 1)
            ++cursor.v[1];
    }
    FindEventAtCursor();
    bool blocked = m_pPage && m_pPage->m_nType == kWorldEventWall;
    // An active page overrides the ground: a wall page blocks, another type lets the cursor onto a
    // blocked chip. The chip decides where no page is active.
    if (!m_pPage && WorldMap.Shape().Contains(cursor.v[0], cursor.v[1])) {
        const int32_t chip =
            WorldMap.m_Cells.CheckedAt(CellIndex(cursor.v[0], cursor.v[1], WorldMap.m_nPitchShift));
        blocked = WorldMap.m_Chips.CheckedAt(chip).m_bBlocked != 0;
    }
    if (blocked) {
        // m_pPage still belongs to the blocked cell after this, which is why StateMap looks the
        // event up again.
        cursor = m_SavedCursor;
    } else {
        UpdateView();
        SaveData.m_nMapDir = m_nFacing;
        if (m_nViewX != m_nLastViewX || m_nViewY != m_nLastViewY)
            RedrawMap();
        m_nLastViewX = m_nViewX;
        m_nLastViewY = m_nViewY;
    }
    cursor.v[2] = kCursorX;
    cursor.v[3] = kCursorY;
}

void WorldMapScene::HandleRankingButtons()
{
    if (Buttons() & kMenuRankView) {
        if (StoryRankings()) {
            RequestSound(6);
            SaveData.m_bRankView = !SaveData.m_bRankView;
            // The view button toggles the panel. With story rankings off, the branch below just
            // clears a view flag that is still set.
            DrawRankingPanel();
        } else if (SaveData.m_bRankView) {
            SaveData.m_bRankView = 0;
            DrawRankingPanel();
        }
    } else if ((Buttons() & kMenuRankGenre) && StoryRankings()) {
        // With fewer than two enabled genres there is nothing to step to, so neither the sound nor
        // the step happens.
        if (SystemData.CountEnabled(TheSceneManager.m_nSubMode) >= 2) {
            RequestSound(6);
            SaveData.StepRankingGenre(TheSceneManager.m_nSubMode, 1);
        }
        DrawRankingPanel();
    }
}

void WorldMapScene::OpenConfirm()
{
    const cMenuCursor::Level& cursor = MenuCursor.Current();
    // LeaveConfirm compares the cursor with this cell to tell whether it is still on the stage
    // after a refusal.
    SaveData.m_nMapX = cursor.v[0];
    SaveData.m_nMapY = cursor.v[1];
    MenuCursor.Push(0);
    m_bSceneFlag = 0;
    m_nState = kStateConfirm;
}

void WorldMapScene::StateMap()
{
    MoveCursor();
    PlayCursorSound(Keys(), 3, 0);
    FindEventAtCursor();
    const cMenuCursor::Level& cursor = MenuCursor.Current();
    // True while the cursor rests on a cell whose question was declined; without it the question
    // would open again on the next frame. Moving away forgets the cell.
    const bool declinedHere = cursor.v[0] == m_nDeclinedX && cursor.v[1] == m_nDeclinedY;
    if (!declinedHere)
        m_nDeclinedX = m_nDeclinedY = -1;
    if (IsStagePage(m_pPage)) {
        // Scores and rankings are loaded when the cursor reaches another stage cell than the last
        // one, not on every frame.
        if (cursor.v[0] != m_StageCell.v[0] || cursor.v[1] != m_StageCell.v[1]) {
            SelectStage();
            m_StageCell = cursor;
        }
        // A stage that can't be passed asks by itself as soon as the cursor is on it, unless it
        // was just declined there.
        if (!CanPassStage(m_pPage) && !declinedHere) {
            OpenConfirm();
            return;
        }
        if (Buttons() & kMenuConfirm) {
            // Passable stages wait for the confirm button, and a cleared one opens again only if
            // its page is replayable.
            if (!IsStageCleared(*m_pPage) || m_pPage->m_bReplayable) {
                OpenConfirm();
                return;
            }
        } else {
            HandleRankingButtons();
        }
    }
    if (Buttons() & kMenuCancel) {
        RequestSound(4);
        SaveData.m_nMapX = cursor.v[0];
        SaveData.m_nMapY = cursor.v[1];
        m_bSceneFlag = 0;
        TheSceneManager.m_nNextScene = SCENE_STORY_MENU;
        m_nState = kStateExit;
        return;
    }
    DrawScreen(true);
}

void WorldMapScene::LeaveConfirm()
{
    MenuCursor.Pop(1);
    // Declining a stage that can't be passed puts the cursor back on the cell it came from.
    if (!CanPassStage(m_pPage))
        MenuCursor.Current() = m_SavedCursor;
    const cMenuCursor::Level& cursor = MenuCursor.Current();
    // Coming from 4, 5 to a stage at 5, 5, the cursor is back at 4, 5 and nothing is recorded. If
    // the map began at 5, 5, the saved cell is the same one, so it is marked as declined.
    if (cursor.v[0] == SaveData.m_nMapX && cursor.v[1] == SaveData.m_nMapY) {
        m_nDeclinedX = cursor.v[0];
        m_nDeclinedY = cursor.v[1];
    }
    m_bSceneFlag = 0;
    m_nState = kStateMap;
}

void WorldMapScene::StateConfirm()
{
    if (!m_bSceneFlag) {
        RequestSound(1);
        // The stage is loaded when the question opens. After a failure the question still appears,
        // but its first answer then leaves like the second.
        m_bStageReady = m_pPage && LoadPageStage(*m_pPage) ? 1 : 0;
        // The cursor starts on the second answer, so a confirm button pressed straight away
        // doesn't enter the stage.
        MenuCursor.Current().v[1] = 1;
        m_bSceneFlag = 1;
    }
    const int32_t x = CenterTextX(SystemData, 304, kTextEnterStage, 2, 1);
    MenuCursor.MoveGrid(Keys(), x, kConfirmY, 0, 16, 1, 2);
    PlayCursorSound(Keys(), 2, 0);
    if (Buttons() & kMenuConfirm) {
        RequestSound(1);
        if (MenuCursor.Current().v[1] == 0 && m_bStageReady) {
            SaveData.m_nMapDir = m_nFacing;
            EnterStage();
            m_bSceneFlag = 0;
            m_nState = kStateExit;
            TheSceneManager.m_nNextScene = SCENE_PLAY;
        } else {
            LeaveConfirm();
        }
        return;
    }
    if (Buttons() & kMenuCancel) {
        RequestSound(2);
        LeaveConfirm();
        return;
    }
    HandleRankingButtons();
    DrawScreen(true);
    DrawTextList(Font16, SystemData, &BackBuffer, x, kConfirmY, kTextEnterStage, 2, 1);
    DrawSmallCursor(&BackBuffer, 64);
}

// Needs m_pPage set and its stage loaded in CurStage, as after LoadPageStage.
void WorldMapScene::EnterStage()
{
    // Uses the path that was really loaded, since a newer version than the one the page names may
    // have been chosen.
    SaveData.ParseStageName(CurStage.m_strLoadPath.c_str());
    SaveData.m_nWorld = m_pPage->m_nWorld;
    SaveData.m_nPart = 1;
    // With shared lives the continue count is taken from the story's lives plus the one in play: 2
    // left give 3. Otherwise each stage starts from the initial setting.
    if (SystemData.m_bStoryShareLives)
        SaveData.m_nContinueLives =
            SystemData.m_UnlimitedLives.CheckedAt(0) ? kUnlimitedLives : SaveData.m_nLives + 1;
    else
        SaveData.m_nContinueLives = SystemData.m_InitialLives.CheckedAt(0);
    SaveData.m_pStartPage = m_pPage;
}

void WorldMapScene::FadeIn()
{
    if (nDDBpp == 8)
        DrawRankingPanel();
    // The stage's name, score and ranking stay hidden while the map fades in after a stage, as the
    // cursor may still be moved back below.
    DrawScreen(!SaveData.m_bFromStage);
    if (!MenuFadeIn())
        return;
    if (IsStagePage(m_pPage)) {
        if (SaveData.m_bFromStage) {
            SaveData.m_bFromStage = 0;
            // After a stage that wasn't cleared the cursor returns to the cell it came from; after
            // a cleared one it stays.
            if (!IsStageCleared(*m_pPage)) {
                cMenuCursor::Level& cursor = MenuCursor.Current();
                cursor.v[0] = SaveData.m_nReturnX;
                cursor.v[1] = SaveData.m_nReturnY;
                UpdateView();
                FindEventAtCursor();
                RedrawMap();
                m_nLastViewX = m_nViewX;
                m_nLastViewY = m_nViewY;
            }
        } else if (TheSceneManager.m_nPrevScene != SCENE_STORY_MENU && !CanPassStage(m_pPage)) {
            // Reached when the map opens on a stage that can't be passed, other than from a stage
            // or the story menu: it is played at once, without the question.
            if (!LoadPageStage(*m_pPage)) {
                PostFailureCloseToMainWindow();
                return;
            }
            EnterStage();
            // There is no earlier cell in this case, so the stage's own cell becomes the place to
            // return to.
            SaveData.m_nReturnX = MenuCursor.Current().v[0];
            SaveData.m_nReturnY = MenuCursor.Current().v[1];
            m_bSceneFlag = 0;
            m_nState = kStateExit;
            TheSceneManager.m_nNextScene = SCENE_PLAY;
            return;
        }
    }
    m_nState = kStateMap;
}

void WorldMapScene::Exit()
{
    DrawScreen(true);
    if (MenuFadeOut())
        FinishMenuExit(SCENE_WORLD_MAP, true);
}

void WorldMapScene::RedrawMap()
{
    DDSURFACEDATA* image = MenuSurface(kMenuSurfaceMapImage);
    if (!image)
        return;
    // The colour shows wherever the view reaches beyond the map and no picture covers it.
    DDFillSurface(image, static_cast<uint32_t>(WorldMap.m_nBackColor));
    if (WorldMap.m_bBackPicture)
        if (DDSURFACEDATA* back = MenuSurface(kMenuSurfaceWorldBack)) {
            // A negative view moves the target, a positive one the source: view -9 draws from x
            // 288 on with source 0, view 3 draws at 0 from source x 96.
            const int32_t dx = m_nViewX < 0 ? -32 * m_nViewX : 0;
            const int32_t sx = m_nViewX >= 0 ? 32 * m_nViewX : 0;
            const int32_t dy = m_nViewY < 0 ? -32 * m_nViewY : 0;
            const int32_t sy = m_nViewY >= 0 ? 32 * m_nViewY : 0;
            DDBlt(image, dx, dy, 640, 480, back, sx, sy, kBltOpaque);
        }

    const GridShape shape = WorldMap.Shape();
    if (DDSURFACEDATA* chips = MenuSurface(kMenuSurfaceWorldChip)) {
        DDBeginBatch(0);
        for (int32_t row = 0; row < kViewRows; ++row)
            for (int32_t column = 0; column < kViewColumns; ++column) {
                const int32_t mapColumn = m_nViewX + column;
                const int32_t mapRow = m_nViewY + row;
                if (!shape.Contains(mapColumn, mapRow))
                    continue;
                const int32_t chip = WorldMap.m_Cells.CheckedAt(CellIndex(mapColumn, mapRow, shape.exponent));
                // The chip sheet has 5 pictures per row: picture 12 is at column 2, row 2, so at
                // pixel 64, 64.
                const int32_t c = WorldMap.m_Chips.CheckedAt(chip).m_nPicture;
                DDBlt(image, column * 32, row * 32, 32, 32, chips, (c % 5) * 32, (c / 5) * 32, kBltTransparent);
            }
        DDFlushBatch();
    }
    if (DDSURFACEDATA* events = MenuSurface(kMenuSurfaceWorldEvent)) {
        DDBeginBatch(0);
        // Events come after the chips so that they lie on top. An event without an active page
        // isn't drawn.
        for (cWorldMapEvent& event : WorldMap.m_Events) {
            const cWorldMapEventPage* page = FindActivePage(&event);
            if (!page)
                continue;
            // The graphic number picks the row in the event sheet, and a cleared stage uses the
            // second column.
            DDBlt(image, (event.m_nX - m_nViewX) * 32, (event.m_nY - m_nViewY) * 32, 32, 32, events,
                  IsStageCleared(*page) ? 32 : 0, page->m_nGraphic * 32, kBltTransparent);
        }
        DDFlushBatch();
    }
}

void WorldMapScene::DrawCursor()
{
    ++m_nCursorCount;
    // Counts 1 to 40 show the first picture and 41 to 80 the one 32 pixels to its right, then the
    // count starts again.
    const int32_t shift = m_nCursorCount <= 40 ? 0 : 32;
    if (m_nCursorCount >= 80)
        m_nCursorCount = 0;
    const int32_t facing = m_nFacing >= 0 && m_nFacing < 4 ? m_nFacing : 0;
    if (DDSURFACEDATA* accessory = MenuSurface(kMenuSurfaceAccessory))
        DDBlt(&BackBuffer, kCursorX, kCursorY, 32, 32, accessory, kCursorSource[facing][0] + shift,
              kCursorSource[facing][1], kBltTransparent);
}

void WorldMapScene::DrawScreen(bool stageInfo)
{
    if (DDSURFACEDATA* image = MenuSurface(kMenuSurfaceMapImage)) {
        // RedrawMap restores the contents before the copy; the flag is cleared first.
        if (image->bLost) {
            image->bLost = 0;
            RedrawMap();
        }
        DDBlt(&BackBuffer, 0, 0, 640, 480, image, 0, 0, kBltOpaque);
    }
    DrawCursor();

    if (SystemData.m_bMapShowLives) {
        const int32_t lives = SaveData.m_nLives;
        const int32_t n = lives == kUnlimitedLives ? 1 : CountDigits(lives);
        // Moves left by 16 per digit so that the right edge stays at 621: 12 lives give x 573 and
        // a width of 48, for the icon and two digits.
        const int32_t x = 605 - 16 * n;
        Font16.DrawFrameBox(&BackBuffer, x, 17, 16 * (n + 1), 20);
        if (DDSURFACEDATA* accessory = MenuSurface(kMenuSurfaceAccessory))
            DDBlt(&BackBuffer, x, 19, 16, 16, accessory, 0, 48, kBltTransparent);
        if (lives == kUnlimitedLives)
            Font16.Draw(&BackBuffer, x + 16, 19, kInfinity);
        else
            Font16.DrawF(&BackBuffer, x + 16, 19, "%d", lives);
    }

    if (!stageInfo || !IsStagePage(m_pPage))
        return;
    if (StoryRankings() && SaveData.m_bRankView)
        if (DDSURFACEDATA* panel = RankingPanel()) {
            if (panel->bLost) {
                panel->bLost = 0;
                DrawRankingPanel();
            }
            DDBlt(&BackBuffer, kPanelX, kPanelY, kPanelWidth, kPanelHeight, panel, 0, 0, kBltOpaque);
        }
    const bool showBest = SystemData.m_bStoryShowHiScore && m_nBestScore > 0;
    // The name moves up by 20 when a best score needs the line at 204 below it; both stay above
    // the cursor at 224.
    const int32_t y = showBest ? 184 : 204;
    const std::string& name = m_pPage->m_strWorldName;
    if (!name.empty()) {
        const int32_t length = TextWidthChars(name);
        // 16 pixels per character, centred on 304, the middle of the cursor's cell: a length of 6
        // starts at 256 and is 96 wide.
        Font16.DrawWrapped(&BackBuffer, 304 - 8 * length, y, 16 * length, 16, name, 0);
    }
    if (showBest) {
        const std::string& label = SystemData.m_Texts.CheckedAt(kTextScore);
        // The digits count towards the length, so label and number are centred as one text.
        const int32_t length = TextWidthChars(label) + CountDigits(m_nBestScore);
        Font16.DrawWrappedF(&BackBuffer, 304 - 8 * length, y + 20, 16 * length, 16, "%s%d", label.c_str(),
                            m_nBestScore);
    }
}
