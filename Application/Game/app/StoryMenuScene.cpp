/*
 * Runs the story menu as a state machine: fade-in, the menu, one state per choice, and a fade-out
 * that leaves the scene. m_nState selects the state and m_bSceneFlag the step within it; 0 there
 * makes a choice state set itself up first. StateMenu pushes a cursor level before entering a
 * choice and BackToMenu pops it, so the menu row is kept. SlotList is shared: StateSave fills it,
 * while StateAutoSave uses it as it finds it.
 */
#include "app/StoryMenuScene.h"

#include "app/GameWindow.h"
#include "app/NumberFormat.h"
#include "data/SystemDataHelpers.h"
#include "draw/Blit.h"
#include "draw/Distortion.h"
#include "draw/DrawContext.h"
#include "draw/PaletteFill.h"
#include "draw/TextLists.h"
#include "globals/GameGlobals.h"
#include "sound/SoundEffects.h"

#include <algorithm>

namespace {

constexpr int32_t kStateMenu = 1;
constexpr int32_t kStateBackToMap = 4;
constexpr int32_t kStateExit = 6;
constexpr int32_t kVisibleSlots = 10;

// Indices of texts in SystemData; 12, 14 and 17 begin lists of two rows, while 4 and 16 are used
// singly.
constexpr int32_t kTextTotalScore = 4;
constexpr int32_t kTextSave = 12;
constexpr int32_t kTextAutoSave = 14;
constexpr int32_t kTextNoSlot = 16;
constexpr int32_t kTextToTitle = 17;

constexpr int32_t kSaveConfirmY = 400;
constexpr int32_t kAutoSaveY = 224;
constexpr int32_t kNoSlotY = 232;
constexpr int32_t kToTitleY = 224;

void FillBack() { DDFillSurface(&BackBuffer, kMenuBackColour); }

}  // namespace

// The push order is the state number: kStateMenu, kStateBackToMap and kStateExit must stay at 1, 4
// and 6, and the four choices must fill 2 to 5 in the order of the menu entries.
StoryMenuScene::StoryMenuScene()
{
    m_pfnState.push_back(&Scene::CallFadeIn);
    m_pfnState.push_back(static_cast<StateFn>(&StoryMenuScene::StateMenu));
    m_pfnState.push_back(static_cast<StateFn>(&StoryMenuScene::StateSave));
    m_pfnState.push_back(static_cast<StateFn>(&StoryMenuScene::StateAutoSave));
    m_pfnState.push_back(static_cast<StateFn>(&StoryMenuScene::StateBackToMap));
    m_pfnState.push_back(static_cast<StateFn>(&StoryMenuScene::StateToTitle));
    m_pfnState.push_back(&Scene::CallExit);
    m_bSceneFlag = 0;
    m_nState = -1;
}

StoryMenuScene::~StoryMenuScene()
{
    // Must name the same surfaces that Init loads.
    ReleaseMenuSurfaces({kMenuSurfaceWindow, kMenuSurfaceSymbol, kMenuSurfaceAccessory});
}

void StoryMenuScene::Init()
{
    RequestScreenBgm(kBgmWorldMap);
    LoadMenuSurfaces({kMenuSurfaceWindow, kMenuSurfaceSymbol, kMenuSurfaceAccessory});
    m_nShownCount = ShownMenuEntries(SystemData.m_MapMenu, m_ShownEntries, kMaxRows);
    // Leaving through a choice skips BackToMenu and its Pop, so the cursor levels start afresh
    // here.
    MenuCursor.Reset();
}

// Shared by FadeIn and StateMenu. Without the window surface the frame is left out but the texts
// are still drawn.
void StoryMenuScene::DrawMenu()
{
    FillBack();
    const int32_t longest = LongestMenuText(SystemData.m_MapMenu, m_ShownEntries, m_nShownCount);
    if (DDSURFACEDATA* window = MenuSurface(kMenuSurfaceWindow))
        DDFramedBlt(&BackBuffer, kMenuX, kMenuY, 16 * (longest + 1), 16 * m_nShownCount, window, 1,
                    kMenuFrameColour);
    for (int32_t i = 0; i < m_nShownCount; ++i)
        Font16.Draw(&BackBuffer, kMenuX + 16, kMenuY + 16 * i, SystemData.m_MapMenu.CheckedAt(m_ShownEntries[i]).m_strText);
    const int32_t total = SaveData.m_nHighScoreTotal;
    if (SystemData.m_bStoryShowTotal && total > 0) {
        const std::string& label = SystemData.m_Texts.CheckedAt(kTextTotalScore);
        // A label 6 characters wide and a total of 1250 give 16 * (6 + 4) = 160 pixels, so x is
        // 320 - 80 = 240.
        const int32_t width = 16 * (TextWidthChars(label) + CountDigits(total));
        const int32_t x = 320 - width / 2;
        Font16.DrawFrameBox(&BackBuffer, x, 260, width, 16);
        Font16.DrawF(&BackBuffer, x, 260, "%s%d", label.c_str(), total);
    }
    // The colour animation moves one step per DrawMenu call, so the choice states of this scene do
    // not advance it.
    CyclePaletteColours();
}

void StoryMenuScene::FadeIn()
{
    // MoveGrid, which is given the menu position, first runs in StateMenu, so the cursor is placed
    // by hand for the fade.
    cMenuCursor::Level& cursor = MenuCursor.Current();
    cursor.v[2] = kMenuX;
    cursor.v[3] = kMenuY;
    DrawMenu();
    DrawSmallCursor(&BackBuffer, 64);
    if (MenuFadeIn())
        m_nState = kStateMenu;
}

void StoryMenuScene::StateMenu()
{
    MenuCursor.MoveGrid(Keys(), kMenuX, kMenuY, 0, 16, 1, m_nShownCount);
    PlayCursorSound(Keys(), 2, 0);
    if (Buttons() & kMenuConfirm) {
        RequestSound(1);
        // The cursor row counts shown entries only, so it is mapped back to the entry number. With
        // entries 0, 1 and 3 shown, row 2 is entry 3, which gives state 5, StateToTitle.
        const int32_t row = std::clamp(MenuCursor.Current().v[1], 0, m_nShownCount - 1);
        m_nState = m_ShownEntries[row] + 2;
        MenuCursor.Push(0);
        return;
    }
    if (Buttons() & kMenuCancel) {
        RequestSound(2);
        m_nState = kStateBackToMap;
        return;
    }
    DrawMenu();
    DrawSmallCursor(&BackBuffer, 64);
}

// Undoes the Push of StateMenu, and clears the flag so that the next choice state runs its set-up.
void StoryMenuScene::BackToMenu()
{
    MenuCursor.Pop(1);
    m_bSceneFlag = 0;
    m_nState = kStateMenu;
}

void StoryMenuScene::DrawSlots()
{
    FillBack();
    DrawSlotList(Font16, &BackBuffer, kSlotListX, kSlotListY, SlotList, m_nFirstSlot, m_nVisibleSlots);
}

// Flag 0 loads the slots and falls through to flag 1, the slot list, in the same frame. Confirming
// there leads to flag 2, the question whether to save, which returns to flag 1 whatever the
// answer.
void StoryMenuScene::StateSave()
{
    if (m_bSceneFlag == 0) {
        MenuCursor.Current() = cMenuCursor::Level{};
        MenuCursor.Current().v[1] = SaveData.m_nSlot;
        m_bSceneFlag = 1;
        LoadAllSlots(SlotList);
        // With 4 slots loaded the list shows 4 rows; with 30 it shows 10.
        m_nVisibleSlots = std::min(static_cast<int32_t>(SlotList.size()), kVisibleSlots);
        m_nFirstSlot = SaveData.m_nSlot;
    }
    const int32_t count = static_cast<int32_t>(SlotList.size());
    if (m_bSceneFlag == 1) {
        MenuCursor.MoveList(Keys(), 1, m_nFirstSlot, kSlotListY, 16, kSlotListX, m_nVisibleSlots, count, 1);
        PlayCursorSound(Keys(), 3, 0);
        if (Buttons() & kMenuConfirm) {
            RequestSound(1);
            // The new level belongs to the question; the chosen slot stays readable in the level
            // below through Previous(). The question starts on row 1, so a second press of confirm
            // alone saves nothing.
            MenuCursor.Push(0);
            MenuCursor.Current().v[1] = 1;
            m_bSceneFlag = 2;
            return;
        }
        if (Buttons() & kMenuCancel) {
            RequestSound(2);
            BackToMenu();
            return;
        }
        DrawSlots();
        DrawSmallCursor(&BackBuffer, 64);
        return;
    }

    const int32_t x = CenterTextX(SystemData, 320, kTextSave, 2, 1);
    MenuCursor.MoveGrid(Keys(), x, kSaveConfirmY, 0, 16, 1, 2);
    PlayCursorSound(Keys(), 2, 0);
    const bool confirm = Buttons() & kMenuConfirm;
    if (confirm || (Buttons() & kMenuCancel)) {
        // Only confirm on row 0 saves. Confirm on row 1 and cancel both just return to the list,
        // with different sounds.
        if (confirm && MenuCursor.Current().v[1] == 0) {
            RequestSound(5);
            // The slot becomes the current one before the save is written, so later auto-save
            // changes go to it too.
            const int32_t slot = MenuCursor.Previous() ? MenuCursor.Previous()->v[1] : 0;
            SaveData.m_nSlot = slot;
            SaveData.SaveSlot(slot, SlotList, true);
        } else {
            RequestSound(confirm ? 1 : 2);
        }
        MenuCursor.Pop(1);
        m_bSceneFlag = 1;
        return;
    }
    DrawSlots();
    DrawTextList(Font16, SystemData, &BackBuffer, x, kSaveConfirmY, kTextSave, 2, 1);
    // Marks the chosen slot in the list behind the question, at the position kept in its cursor
    // level.
    if (const cMenuCursor::Level* chosen = MenuCursor.Previous())
        if (DDSURFACEDATA* accessory = MenuSurface(kMenuSurfaceAccessory))
            DDBlt(&BackBuffer, chosen->v[2], chosen->v[3], 16, 16, accessory, 80, 0, kBltTransparent);
    DrawSmallCursor(&BackBuffer, 64);
}

// Flag 1 asks on or off. Flag 2 is used while no slot has been chosen (m_nSlot is -1): it shows a
// notice, and either button returns to the menu with the setting unchanged.
void StoryMenuScene::StateAutoSave()
{
    if (m_bSceneFlag == 0) {
        MenuCursor.Current() = cMenuCursor::Level{};
        // Row 0 is on and row 1 is off, so the cursor starts on the present setting.
        MenuCursor.Current().v[1] = SaveData.m_bAutoSave ? 0 : 1;
        m_bSceneFlag = SaveData.m_nSlot == -1 ? 2 : 1;
    }
    const bool confirm = Buttons() & kMenuConfirm;
    const bool cancel = Buttons() & kMenuCancel;
    if (m_bSceneFlag == 2) {
        if (confirm || cancel) {
            RequestSound(confirm ? 1 : 2);
            BackToMenu();
            return;
        }
        FillBack();
        DrawTextList(Font16, SystemData, &BackBuffer, CenterTextX(SystemData, 320, kTextNoSlot, 1, 0), kNoSlotY,
                     kTextNoSlot, 1, 0);
        return;
    }
    const int32_t x = CenterTextX(SystemData, 320, kTextAutoSave, 2, 1);
    MenuCursor.MoveGrid(Keys(), x, kAutoSaveY, 0, 16, 1, 2);
    PlayCursorSound(Keys(), 2, 0);
    if (confirm) {
        RequestSound(1);
        if (MenuCursor.Current().v[1] == 0) {
            SaveData.m_bAutoSave = 1;
            // Turning auto-save on also saves at once, after the setting has changed, but only if
            // the slot lies inside the loaded list. Turning it off writes nothing here.
            if (SaveData.m_nSlot >= 0 && SaveData.m_nSlot < static_cast<int32_t>(SlotList.size()))
                SaveData.SaveSlot(SaveData.m_nSlot, SlotList, true);
        } else {
            SaveData.m_bAutoSave = 0;
        }
        BackToMenu();
        return;
    }
    if (cancel) {
        RequestSound(2);
        BackToMenu();
        return;
    }
    FillBack();
    DrawTextList(Font16, SystemData, &BackBuffer, x, kAutoSaveY, kTextAutoSave, 2, 1);
    DrawSmallCursor(&BackBuffer, 64);
}

// Draws nothing; it only names the next scene and passes to the fade-out. Cancel in StateMenu
// arrives here too, without a pushed cursor level.
void StoryMenuScene::StateBackToMap()
{
    m_bSceneFlag = 0;
    TheSceneManager.m_nNextScene = SCENE_WORLD_MAP;
    m_nState = kStateExit;
}

void StoryMenuScene::StateToTitle()
{
    if (m_bSceneFlag == 0) {
        MenuCursor.Current() = cMenuCursor::Level{};
        // Starts on row 1, which returns to the menu; only row 0 leads to the title.
        MenuCursor.Current().v[1] = 1;
        m_bSceneFlag = 1;
    }
    const int32_t x = CenterTextX(SystemData, 320, kTextToTitle, 2, 1);
    MenuCursor.MoveGrid(Keys(), x, kToTitleY, 0, 16, 1, 2);
    PlayCursorSound(Keys(), 2, 0);
    if (Buttons() & kMenuConfirm) {
        RequestSound(1);
        if (MenuCursor.Current().v[1] == 0) {
            TheSceneManager.m_nNextScene = SCENE_TITLE;
            m_nState = kStateExit;
        } else {
            BackToMenu();
        }
        return;
    }
    if (Buttons() & kMenuCancel) {
        RequestSound(2);
        BackToMenu();
        return;
    }
    FillBack();
    DrawTextList(Font16, SystemData, &BackBuffer, x, kToTitleY, kTextToTitle, 2, 1);
    DrawSmallCursor(&BackBuffer, 64);
}

// Stays in this state until the fade-out is finished. Then -1 makes the frame run Init again
// should this object be used once more.
void StoryMenuScene::Exit()
{
    if (!MenuFadeOut())
        return;
    FinishMenuExit(SCENE_STORY_MENU, false);
    m_nState = -1;
}
