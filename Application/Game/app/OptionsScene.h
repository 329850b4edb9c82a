#pragma once
#include "app/MenuScreen.h"

#include <cstdint>
#include <string>

// Scene 5: the player's options. Values change with up and down and take effect at once
// where they can; leaving restarts the music by its switch and saves the options.
class OptionScene : public MenuScreenScene {
public:
    // Items, by index in the system data's option list.
    enum Item : int32_t {
        ITEM_COLOUR = 0,
        ITEM_MUSIC = 1,
        ITEM_SOUND = 2,
        ITEM_RANK_ENTRY = 3,
        ITEM_RANK_NAME = 4,
        ITEM_BACK = 5,
    };
    static constexpr int32_t kItemCount = 6;
    // Sub-states in m_bSceneFlag.
    enum : int32_t { SUB_ENTRY = 0, SUB_LIST = 1, SUB_EDIT = 2 };

    OptionScene();

    void Init() override;
    void Exit() override;

    void StateMenu();
    void DrawItems();
    void DrawContents() override { DrawItems(); }
    // The value text of an item row.
    static std::string ShownValue(int32_t item);
    // The option value an item edits and its largest value; null for items 4 and 5.
    static int32_t* ValueOf(int32_t item);
    static int32_t MaxOf(int32_t item);
    // Makes the edited item's value take effect.
    void ApplyItem();

    int32_t m_nShownCount = 1;
    int32_t m_ShownItems[kItemCount] = {};
    int32_t m_nItem = 0;
    int32_t m_nSavedValue = 0;
    int32_t* m_pValue = nullptr;
    int32_t m_nMin = 0;
    int32_t m_nMax = 0;

private:
    void StateList(uint16_t directions, uint16_t buttons);
    void StateEdit(uint16_t directions, uint16_t buttons);
    void DrawCursor();
};

// Sets every loaded sound to the volume of option step `step`.
void SetAllSoundVolumes(int32_t step);
