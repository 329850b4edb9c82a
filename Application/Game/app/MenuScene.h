#pragma once
#include "app/SceneManager.h"

#include <cstdint>
#include <initializer_list>

struct DDSURFACEDATA;
class cInputDev;
class cSysMenuItem;

// What the menu scenes (title, world map, story menu, challenge select, options) share.

// Surfaces of the user surface table the menu scenes draw with.
constexpr int32_t kMenuSurfaceWindow = 45;
constexpr int32_t kMenuSurfaceTitle = 47;
constexpr int32_t kMenuSurfaceGameMode = 48;
constexpr int32_t kMenuSurfaceAccessory = 49;
constexpr int32_t kMenuSurfaceSymbol = 50;
constexpr int32_t kMenuSurfaceWorldChip = 52;
constexpr int32_t kMenuSurfaceWorldEvent = 53;
constexpr int32_t kMenuSurfaceWorldBack = 54;
// The 640 x 480 surface the world map draws its view into.
constexpr int32_t kMenuSurfaceMapImage = 66;

// Button bits of the menus.
constexpr uint16_t kMenuConfirm = 1;
constexpr uint16_t kMenuCancel = 2;
constexpr uint16_t kMenuRankView = 4;
constexpr uint16_t kMenuRankGenre = 8;

// Palette colours of the menus.
constexpr uint32_t kMenuBackColour = 16;
constexpr uint32_t kMenuFrameColour = 240;

// Screen music slots of the menus (and entries of the system data's screen BGM list).
constexpr int32_t kBgmTitle = 0;
constexpr int32_t kBgmWorldMap = 1;

// A menu scene: its Frame is the common menu frame with the scene's button mask.
class MenuScene : public Scene {
public:
    // The menu frame: key repeat and one pass per press of the masked buttons on input
    // device 0, Init once, then the current state.
    void MenuSceneFrame(uint16_t mask);

protected:
    // Input device 0 as this frame's menu sees it.
    static cInputDev& Input();
    static uint16_t Keys();
    static uint16_t Buttons();
};

// The user surface `number` (null outside the table).
DDSURFACEDATA* MenuSurface(int32_t number);
// (Re)makes the listed user surfaces; posts WM_CLOSE when one fails. True when all were made.
bool LoadMenuSurfaces(std::initializer_list<int32_t> numbers);
// Releases the listed user surfaces.
void ReleaseMenuSurfaces(std::initializer_list<int32_t> numbers);

// The rows of a menu list of the system data: the indexes of its enabled items in list
// order, at most `maximum`; none enabled gives one row of item 0. Returns the count.
int32_t ShownMenuEntries(const CheckedVector<cSysMenuItem>& items, int32_t* entries, int32_t maximum);
// Characters of the longest text among the shown rows.
int32_t LongestMenuText(const CheckedVector<cSysMenuItem>& items, const int32_t* entries, int32_t count);

// Releases the menu work surfaces and empties their list.
void ClearMenuWorkSurfaces();

// Asks for screen music `slot` when its BGM entry differs from the last one asked for.
void RequestScreenBgm(int32_t slot);

// One step of the menu fades (the scene manager's fade step); true when the fade ended.
bool MenuFadeIn();
bool MenuFadeOut();

// The end of a menu scene's fade-out: the back buffer in the menu background colour,
// the menu cursor reset when asked, and the switch to the next scene, coming from `scene`.
void FinishMenuExit(int32_t scene, bool resetCursor);

// The 16 x 16 menu cursor picture at the cursor's draw position.
void DrawSmallCursor(DDSURFACEDATA* target, int32_t sourceX);
