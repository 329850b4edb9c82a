#pragma once
#include "app/MenuScene.h"

#include <cstdint>

// The story menu scene (scene 2), opened from the world map: save to a slot, auto-save
// on or off, back to the map, or return to the title.
class StoryMenuScene : public MenuScene {
public:
    static constexpr int32_t kMaxRows = 4;
    static constexpr int32_t kMenuX = 264;
    static constexpr int32_t kMenuY = 192;
    static constexpr int32_t kSlotListX = 152;
    static constexpr int32_t kSlotListY = 160;

    StoryMenuScene();
    ~StoryMenuScene() override;
    void Frame() override { MenuSceneFrame(kMenuConfirm | kMenuCancel); }
    void Init() override;
    void FadeIn() override;
    void Exit() override;

    void StateMenu();
    void StateSave();
    void StateAutoSave();
    void StateBackToMap();
    void StateToTitle();
    void DrawMenu();

    int32_t m_nShownCount = 1;
    int32_t m_ShownEntries[kMaxRows] = {};
    int32_t m_nFirstSlot = 0;
    int32_t m_nVisibleSlots = 0;

private:
    void BackToMenu();
    void DrawSlots();
};
