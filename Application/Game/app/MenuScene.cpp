/*
 * Helpers shared by the menu scenes: they prepare input device 0 before a frame runs, load and
 * release user surfaces, pick the visible menu rows, and handle screen music, fades and the switch
 * to the next scene. Repeat and press filtering run before RunFrame, so the state code reads input
 * that has already been through them. Music requests and failure closes go through the main
 * window, while the scene manager holds the last music entry, the fade step and the scene numbers.
 */
#include "app/MenuScene.h"

#include "app/GameWindow.h"
#include "data/SystemDataHelpers.h"
#include "draw/Blit.h"
#include "draw/DrawContext.h"
#include "draw/Fades.h"
#include "draw/Font.h"
#include "draw/PaletteFill.h"
#include "globals/GameGlobals.h"

#include <algorithm>
#include <vector>

void MenuScene::MenuSceneFrame(uint16_t mask)
{
    cInputDev& device = Input();
    device.ApplyRepeat();
    device.PassPressOnce(mask);
    RunFrame();
}

cInputDev& MenuScene::Input() { return InputDevs.CheckedAt(0); }
uint16_t MenuScene::Keys() { return Input().m_wDirections; }
uint16_t MenuScene::Buttons() { return Input().m_wButtons; }

DDSURFACEDATA* MenuSurface(int32_t number) { return UserSurface(number); }

bool LoadMenuSurfaces(std::initializer_list<int32_t> numbers)
{
    const std::vector<int32_t> list(numbers);
    // A missing user surface table counts as a failed load, so on false the close has already been
    // posted and the caller only has to stop using the surfaces.
    if (lpUserSD && LoadSurfaceTable(lpUserSD, list.data(), static_cast<int32_t>(list.size())))
        return true;
    PostFailureCloseToMainWindow();
    return false;
}

void ReleaseMenuSurfaces(std::initializer_list<int32_t> numbers)
{
    for (int32_t number : numbers)
        if (DDSURFACEDATA* surface = MenuSurface(number))
            DDReleaseSurface(surface);
}

int32_t ShownMenuEntries(const CheckedVector<cSysMenuItem>& items, int32_t* entries, int32_t maximum)
{
    int32_t count = 0;
    const int32_t size = static_cast<int32_t>(items.size());
    // Rows map to item indexes: with items 0 and 2 enabled and 1 disabled, entries becomes 0, 2
    // and the count 2.
    for (int32_t i = 0; i < size && count < maximum; ++i)
        if (items[static_cast<size_t>(i)].m_bEnabled)
            entries[count++] = i;
    // The fallback row is written whatever `maximum` is, so `entries` needs room for at least one
    // element.
    if (count == 0)
        entries[count++] = 0;
    return count;
}

int32_t LongestMenuText(const CheckedVector<cSysMenuItem>& items, const int32_t* entries, int32_t count)
{
    int32_t longest = 0;
    for (int32_t i = 0; i < count; ++i)
        longest = std::max(longest, TextWidthChars(items.CheckedAt(entries[i]).m_strText));
    return longest;
}

void ClearMenuWorkSurfaces()
{
    DDReleaseSurfaces(Off_Menu);
    Off_Menu.surfaces.clear();
    Off_Menu.params.clear();
}

void RequestScreenBgm(int32_t slot)
{
    const int32_t entry = SystemData.m_BgmNumbers.CheckedAt(slot);
    // Entries are compared, not slots, so two slots that share an entry cause no second request;
    // the message itself carries the slot.
    if (entry == TheSceneManager.m_nLastBgm)
        return;
    TheSceneManager.m_nLastBgm = entry;
    SendToMainWindow(WMU_BGM, static_cast<WPARAM>(slot), 0);
}

bool MenuFadeIn()
{
    return DDFadeIn(DDPaletteEntries, 0, 255, 0, 0, 0, TheSceneManager.m_nFadeStep, GamePalette, 0);
}

bool MenuFadeOut()
{
    return DDFadeOut(DDPaletteEntries, 0, 255, 0, 0, 0, TheSceneManager.m_nFadeStep, GamePalette, 0);
}

void FinishMenuExit(int32_t scene, bool resetCursor)
{
    DDFillSurface(&BackBuffer, kMenuBackColour);
    if (resetCursor)
        MenuCursor.Reset();
    TheSceneManager.m_nPrevScene = scene;
    // The scene must have set m_nNextScene before its fade-out ends, because it is taken over
    // here.
    TheSceneManager.m_nScene = TheSceneManager.m_nNextScene;
}

void DrawSmallCursor(DDSURFACEDATA* target, int32_t sourceX)
{
    const cMenuCursor::Level& level = MenuCursor.Current();
    if (DDSURFACEDATA* accessory = MenuSurface(kMenuSurfaceAccessory))
        DDBlt(target, level.v[2], level.v[3], 16, 16, accessory, sourceX, 0, kBltTransparent);
}
