#pragma once
#include "app/FrameReuse.h"
#include "app/MenuScene.h"

#include <cstdint>
#include <string>
#include <vector>

// The title scene (scene 0): the title picture and the title menu, the choice of a save
// slot to continue from, and the start of every game mode.
class TitleScene : public MenuScene {
public:
    static constexpr int32_t kMaxRows = 9;

    TitleScene();
    ~TitleScene() override;
    void Frame() override { MenuSceneFrame(kMenuConfirm | kMenuCancel); }
    void Init() override;
    void FadeIn() override;
    void Exit() override;

    void StateMenu();
    void StateContinue();
    void BuildMenuSurface();
    void DrawMenuEntries();
    void DrawScreen();
    // The files of the title's pictures.
    static std::vector<std::string> PictureFiles();

    int32_t m_nShownCount = 1;
    int32_t m_ShownEntries[kMaxRows] = {};
    int32_t m_nFirstSlot = 0;  // first visible row of the slot list

    // Menu position; x changes when the menu is shown as pictures and keeps its value.
    static int32_t s_nMenuX;
    static constexpr int32_t kMenuY = 240;
    static constexpr int32_t kSlotListX = 152;
    static constexpr int32_t kSlotListY = 160;

private:
    DDSURFACEDATA* MenuImage() const;
    // The menu's frame (the title, the menu and the cursor at `x`, `y`) over the last one.
    bool MenuFrameShown(int32_t x, int32_t y);

    cFrameReuse m_Reuse;
    std::vector<uint64_t> m_FrameKey;
};

// Resets the current play progress for a story from the beginning.
void StartNewStory();

// Registers the title, world map and story menu scenes with the scene manager.
void InstallScenesA();
