/*
 * Runs the challenge stage list, from the cursor restored on entry to the hand-over to play or the
 * title. Each frame StateList refreshes the row counts, moves the shared MenuCursor, and on a
 * direction key selects the stage and redraws the list before it looks at the buttons. The stage
 * goes into SaveData by its file name, which the ranking load then uses. Rows count from 0 while
 * stages and files count from 1, so row 4 is stage 5. Row and scroll position are kept in
 * TheSceneManager when a stage starts, for Init to put back.
 */
#include "app/ChallengeScene.h"

#include "app/GameWindow.h"
#include "app/Ranking.h"
#include "app/SingleStage.h"
#include "data/GameTables.h"
#include "data/StageLoader.h"
#include "data/SystemDataHelpers.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/Font.h"
#include "framework/FormatString.h"
#include "framework/MessageBox.h"
#include "globals/GameGlobals.h"

#include <cstdio>

namespace {

// Index of this mode in the tables kept per sub-mode, such as rankings and lives.
constexpr int32_t kSubModeChallenge = 1;
constexpr int32_t kBgmSlot = 2;
constexpr int32_t kTitleEntry = 2;  // "チャレンジ"
constexpr int32_t kTextWorld = 0;
constexpr int32_t kTextHighScore = 3;
constexpr int32_t kTextTotalScore = 4;
constexpr int32_t kMaxRows = 10;
constexpr int32_t kRowY = 160;
constexpr int32_t kRowH = 32;
constexpr int32_t kCursorX = 32;
constexpr int32_t kTextX = 64;
constexpr int32_t kTableX = 292;
constexpr int32_t kTableY = 108;
constexpr uint16_t kMenuMask = 15;
constexpr int32_t kSoundRefuse = 3;
constexpr int32_t kSoundRanking = 6;

// "ステージファイル %s が読み込めません！"
const char kStageUnreadable[] =
    "\x83X\x83" "e\x81[\x83W\x83t\x83@\x83" "C\x83\x8B %s \x82\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9"
    "\x82\xF1\x81I";

const std::string& Text(int32_t index) { return SystemData.m_Texts.CheckedAt(index); }

bool ChallengeRankingsOn()
{
    return SystemData.m_Rankings.CheckedAt(kSubModeChallenge).m_bOn != 0;
}

// The row counts from the head of the whole list, not from the first visible row, so it is used as
// a stage index without adding m_nTop.
int32_t CursorRow() { return MenuCursor.Current().v[1]; }

}  // namespace

std::string ChallengeStagePath(int32_t n)
{
    return FormatString("%s%02d-1.%s", PathTable[PATH_CHALLENGE_STAGE], n, ExtensionTable[EXT_STAGE]);
}

ChallengeSelectScene::ChallengeSelectScene() : MenuScreenScene(static_cast<StateFn>(&ChallengeSelectScene::StateList), kMenuMask) {}

void ChallengeSelectScene::UpdateCounts()
{
    // Depends on m_nTop, so it has to run again after scrolling. With 12 stages and m_nTop 5, 7
    // rows are visible; with 30 stages the 25 left are cut to 10.
    m_nStageCount = SystemData.m_bChallengeAllWorlds ? SystemData.m_nChallengeWorlds : SaveData.m_nChallengeOpen;
    const int32_t rest = m_nStageCount - m_nTop;
    m_nVisible = rest < kMaxRows ? rest : kMaxRows;
}

void ChallengeSelectScene::SelectStage(int32_t n)
{
    // The name is parsed first because the ranking file is picked by m_strStage.
    SaveData.ParseStageName(ChallengeStagePath(n).c_str());
    if (TheSceneManager.m_bRanking)
        LoadRankingFile(Rankings, TheSceneManager.m_nSubMode, SaveData.m_strStage);
}

void ChallengeSelectScene::Init()
{
    RequestScreenBgm(kBgmSlot);
    const bool loaded = PrepareSurfaces();
    MenuCursor.Reset();
    // The saved row is written after the reset, which would otherwise wipe it, and before
    // SelectStage, which reads it through CursorRow.
    MenuCursor.Current().v[1] = TheSceneManager.m_nChallengeRow;
    m_nTop = TheSceneManager.m_nChallengeTop;
    SelectStage(CursorRow() + 1);
    if (loaded)
        DrawList();
}

void ChallengeSelectScene::DrawList()
{
    DDSURFACEDATA* surface = BeginScreen(kTitleEntry);
    if (!surface)
        return;
    Font* large = LargeFont();
    Font* small = SmallFont();

    if (SystemData.m_bChallengeShowTotal && SaveData.m_nHighScoreTotal > 0) {
        const std::string& label = Text(kTextTotalScore);
        const std::string total = FormatString("%d", SaveData.m_nHighScoreTotal);
        // Centres the line on x 320: each character counts 16 pixels, so half the width is 8 times
        // the count. Ten characters start at 240.
        const int32_t chars = TextWidthChars(label) + static_cast<int32_t>(total.size());
        small->DrawF(surface, 320 - 8 * chars, 88, "%s%s", label.c_str(), total.c_str());
    }
    if (!SaveData.m_bRankView && SystemData.m_bChallengeShowHiScore)
        large->DrawF(surface, 32, 128, "         %s", Text(kTextHighScore).c_str());

    // Placed before the row loop because the direction keys may have changed m_nTop since the last
    // count.
    UpdateCounts();
    const std::string& world = Text(kTextWorld);
    const int32_t worldChars = TextWidthChars(world);
    for (int32_t i = 0; i < m_nVisible; ++i) {
        // Zero-based index for the record table; the printed number is one higher.
        const int32_t stage = m_nTop + i;
        const int32_t y = kRowY + kRowH * i;
        large->DrawF(surface, kTextX, y, "%s%d", world.c_str(), stage + 1);
        const cChallengeRecord& record = SaveData.m_ChallengeRecords.CheckedAt(stage);
        // The mark stands 64 pixels left of the score column: with worldChars 5 it is at x 288 and
        // the score at 352. Without the accessory surface the row is drawn with no mark.
        if (record.m_bCleared)
            if (DDSURFACEDATA* accessory = UserSurface(kMenuSurfaceAccessory))
                DDBlt(surface, 32 * (worldChars + 4), y, 32, 32, accessory, 96, 0, 1);
        if (SystemData.m_bChallengeShowHiScore)
            large->DrawF(surface, 32 * worldChars + 192, y, "%d", record.m_nHighScore);
    }
    // The genre drawn is the one kept in SaveData, so it stays the same as the cursor moves from
    // stage to stage.
    if (ChallengeRankingsOn() && SaveData.m_bRankView)
        Rankings.DrawTable(surface, kTableX, kTableY, SaveData.m_nRankGenre, -1, TheSceneManager.m_nSubMode);
}


void ChallengeSelectScene::StateList()
{
    cInputDev& device = InputDevs.CheckedAt(0);
    const uint16_t directions = device.m_wDirections;
    const uint16_t buttons = device.m_wButtons;
    UpdateCounts();
    // Takes m_nTop along with the fresh counts, as the visible window and the cursor have to move
    // together.
    MenuCursor.MoveList(directions, 1, m_nTop, kRowY, kRowH, kCursorX, m_nVisible, m_nStageCount, 1);
    PlayCursorSound(directions, 3, kSoundCursor);
    // A held direction at the end of the list also comes here, so the stage is selected and drawn
    // again even if the row is unchanged.
    if (directions) {
        SelectStage(CursorRow() + 1);
        DrawList();
    }

    if (buttons & kMenuConfirm) {
        const int32_t row = CursorRow();
        const std::string path = ChallengeStagePath(row + 1);
        // Counted before the load, so that the error below can tell whether the loader has already
        // shown a box of its own.
        const uint64_t boxes = BoxesShownOnThread();
        if (!LoadStageFile(CurStage, thLoader, path, 1, &StageSettings)) {
            RequestSound(kSoundRefuse);
            ErrMesBoxUnlessTold(boxes, FormatString(kStageUnreadable, path.c_str()));
            // The scene state is left alone, so the player stays on the list and can choose
            // another stage.
            return;
        }
        RequestSound(kSoundDecide);
        // The lookup may replace the plain path with the file actually found, and progress is then
        // recorded under that name. It starts as the plain path.
        std::string opened = path;
        FindVersionedFile(opened, path, ExtensionTable[EXT_STAGE]);
        SaveData.ParseStageName(opened.c_str());
        SaveData.m_nPart = 1;
        SaveData.m_nWorld = row + 1;
        if (SystemData.m_UnlimitedLives.CheckedAt(kSubModeChallenge)) {
            SaveData.m_nContinueLives = kUnlimitedLives;
            SaveData.m_nLives = kUnlimitedLives;
        } else {
            SaveData.m_nContinueLives = SystemData.m_InitialLives.CheckedAt(kSubModeChallenge);
            // The life about to be played is already taken off: 3 initial lives leave 2 in
            // m_nLives, while a continue gives back the full 3.
            SaveData.m_nLives = SaveData.m_nContinueLives - 1;
        }
        g_bChallengeStage = 1;
        // Both values are saved together, since the row alone would not tell which part of the
        // list was on screen.
        TheSceneManager.m_nChallengeRow = row;
        TheSceneManager.m_nChallengeTop = m_nTop;
        TheSceneManager.m_nNextScene = SCENE_PLAY;
        TheSceneManager.m_nPrevScene = SCENE_CHALLENGE;
        m_nState = 2;
        return;
    }
    if (buttons & kMenuCancel) {
        RequestSound(kSoundCancel);
        TheSceneManager.m_nNextScene = SCENE_TITLE;
        TheSceneManager.m_nPrevScene = SCENE_CHALLENGE;
        m_nState = 2;
        return;
    }
    // The view button wins when both ranking buttons are pressed in one frame. With rankings off
    // it only clears the flag.
    if (buttons & kMenuRankView) {
        if (ChallengeRankingsOn()) {
            RequestSound(kSoundRanking);
            SaveData.m_bRankView = !SaveData.m_bRankView;
            DrawList();
        } else {
            SaveData.m_bRankView = 0;
        }
    } else if ((buttons & kMenuRankGenre) && ChallengeRankingsOn()) {
        // With fewer than two genres enabled there is nothing to step to, so neither sound nor
        // step happens.
        if (SystemData.CountEnabled(TheSceneManager.m_nSubMode) >= 2) {
            RequestSound(kSoundRanking);
            SaveData.StepRankingGenre(TheSceneManager.m_nSubMode, 1);
        }
        DrawList();
    }
    DrawScreen();
    // Drawn after DrawScreen so that the cursor picture lies on top of the list.
    const cMenuCursor::Level& level = MenuCursor.Current();
    DrawAccessory(level.v[2], level.v[3], 32, 0, 0);
}

void ChallengeSelectScene::Exit()
{
    // Called again each frame until the fade reports its end; only then is the scene change
    // completed.
    if (MenuFadeOut())
        FinishMenuExit(SCENE_CHALLENGE, true);
}
