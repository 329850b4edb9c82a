#pragma once
#include "app/MenuScene.h"
#include "framework/MenuCursor.h"

#include <cstdint>

class cWorldMapEvent;
class cWorldMapEventPage;

// The world map scene (scene 1): the story's map, walked cell by cell; a stage under
// the cursor is confirmed and played, cancel opens the story menu.
class WorldMapScene : public MenuScene {
public:
    static constexpr int32_t kViewColumns = 20;
    static constexpr int32_t kViewRows = 15;
    static constexpr int32_t kCursorX = 288;
    static constexpr int32_t kCursorY = 224;

    WorldMapScene();
    ~WorldMapScene() override;
    void Frame() override { MenuSceneFrame(kMenuConfirm | kMenuCancel | kMenuRankView | kMenuRankGenre); }
    void Init() override;
    void FadeIn() override;
    void Exit() override;

    void StateMap();
    void StateConfirm();

    // The first page of the event whose conditions hold, or null.
    static cWorldMapEventPage* FindActivePage(cWorldMapEvent* event);
    static bool IsStageCleared(const cWorldMapEventPage& page);
    static bool CanPassStage(const cWorldMapEventPage* page);

    void SelectStage();
    void MoveCursor();
    void EnterStage();
    void RedrawMap();
    void DrawScreen(bool stageInfo);
    void DrawCursor();
    void BuildRankingSurface();
    void DrawRankingPanel();

    int32_t m_nViewX = 0;
    int32_t m_nViewY = 0;
    int32_t m_nLastViewX = -1;
    int32_t m_nLastViewY = -1;
    cWorldMapEvent* m_pEvent = nullptr;
    cWorldMapEventPage* m_pPage = nullptr;
    int32_t m_nFacing = 0;  // 0 down, 1 up, 2 left, 3 right
    cMenuCursor::Level m_SavedCursor;
    cMenuCursor::Level m_StageCell;
    int32_t m_nBestScore = 0;
    int32_t m_nCursorCount = 0;
    int32_t m_bStageReady = 0;
    // The stage cell whose question was declined with the cursor still on it (the map
    // began there): the question waits for button 1 until the cursor moves. -1: none.
    int32_t m_nDeclinedX = -1;
    int32_t m_nDeclinedY = -1;

private:
    void FindEventAtCursor();
    void UpdateView();
    void HandleRankingButtons();
    void OpenConfirm();
    void LeaveConfirm();
    static bool StoryRankings();
};
