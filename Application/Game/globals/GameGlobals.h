#pragma once
#include "app/GameWindow.h"
#include "app/Ranking.h"
#include "data/Database.h"
#include "data/EffectPrep.h"
#include "data/GameDatabase.h"
#include "data/GameTables.h"
#include "data/OptionData.h"
#include "data/Palette.h"
#include "data/SaveData.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "draw/Font.h"
#include "draw/Surface.h"
#include "input/InputDev.h"
#include "input/KeyConfig.h"
#include "play/Replay.h"
#include "sound/SoundEffects.h"
#include "framework/CheckedVector.h"
#include "framework/MenuCursor.h"
#include "framework/Thread.h"
#include "framework/audio/BgmManager.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The game program's objects with static lifetime. They are all defined in
// GameGlobals.cpp, in the order listed here, and so are built in this order before
// main and released in the reverse order after it.

extern cGameWindow MainWindow;  // the main window (app/GameWindow.h)
extern cThread thGame;     // the game thread
extern cThread thPause;    // the modal waits of the play
extern cThread thRanking;  // the ranking view
extern cThread thLoader;   // the stage loader
extern cMenuCursor MenuCursor;
extern CheckedVector<cInputDev> InputDevs;  // one device
extern cKeyConfig KeyConfig;

// Surface sets made at run time.
extern DDSurfaceArray Off_CharaExc;  // character special bitmaps
extern DDSurfaceArray Off_Sword;     // sword images
extern DDSurfaceArray Off_Effect;    // effect images
extern DDSurfaceArray Off_Menu;      // the menu screens
extern DDSurfaceList Off_Pic;        // pictures of the picture command
extern DDSurfaceList Off_Msg;        // message windows

// How a font is made: face name (Shift-JIS), then the values the font creation takes.
struct FONTPARAM {
    std::string faceName;
    int32_t gdiWidth = 0;        // 0: the face's default width
    int32_t height = 0;
    int32_t cellWidth = 0;       // character spacing of the glyph caches
    int32_t cellHeight = 0;
    int32_t textColor = 0;       // palette index
    int32_t boxSurface = 0;      // system surface of the framed box picture
    int32_t frameThickness = 0;
    int32_t frameColor = 0;      // palette index
    int32_t symbolSurface = 0;   // system surface of the symbol pictures
    int32_t glyphCaches = 0;     // 0 none; kFontCacheSetting: the drawing mode's setting
};

constexpr int32_t kFontCacheSetting = 2;
constexpr int kFontCount = 3;  // Font10, Font16, Font32
constexpr int32_t kSysSurfaceWindow = 45;
constexpr int32_t kSysSurfaceSymbol = 50;

// The system surfaces, made from SysSurfaceParams (GameTables.h).
extern DDSURFACEDATA Off_Sys[kSysSurfaceCount];
// Font10, Font16 and Font32.
extern Font Fonts[kFontCount];
extern Font& Font10;
extern Font& Font16;
extern Font& Font32;
// One digit sheet per font.
extern DDSURFACEDATA Off_Digit[kFontCount];

// System surfaces (SysSurfaceParams, GameTables.h) come before these.
extern FONTPARAM FontParams[kFontCount];
// One digit sheet per font: ten cells of its font showing "0123456789".
extern SurfaceParams DigitSheetParams[kFontCount];

// Sound effects: the system sounds, then the database's sounds from entry 1.
extern SoundTable SoundList;
extern SoundParamTable SoundFiles;
extern cBgmManager BgmManager;
extern cPalette CommonPalette;
extern cSystemData SystemData;
extern cDatabase Database;
extern StepTable AnimeStepTable;
extern StepTable EffectStepTable;
extern EffectParamTable CharaEffectParams;
extern EffectParamTable ScrEffectParams;
extern EffectParamTable CharaEffectParamsReversed;
extern EffectParamTable ScrEffectParamsReversed;
extern cReplayData ReplayData0;  // the replay buffers: the current try, the previous one
extern cReplayData ReplayData1;
extern cStage CurStage;       // the stage being played (game form)
extern cStage StageSettings;  // the settings part of every loaded stage, for replays
extern cWorldMap WorldMap;

// The game mode: 0 story, 1 challenge, 2 free, 3 test play of a single stage. The
// play progress reads it through the project view installed before SaveData.
extern int32_t g_nGameMode;

extern cSaveData SaveData;     // the current progress
extern cSaveData ReplaySave0;  // the progress at the start of each replay buffer's stage
extern cSaveData ReplaySave1;
extern cOptionData OptionData;
extern CheckedVector<cSlotInfo> SlotList;
extern RankingSet Rankings;

// Names of the objects above in the order they were built.
const std::vector<std::string>& GlobalConstructionOrder();

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kSqrt2Inverse = 0.7071067811865476;

// Derived system surfaces (a mirrored or second copy of a bitmap) and the surface each
// was made from, by position in the system surface table.
struct SurfaceLink {
    int32_t derived;
    int32_t source;
};
constexpr int kSysSurfaceLinkCount = 31;
extern const SurfaceLink SysSurfaceLinks[kSysSurfaceLinkCount];

// Points the source member of every derived surface of `surfaces` (the system surface
// table, `count` entries) at its source surface.
template <typename Surface>
void LinkSourceSurfaces(Surface* surfaces, size_t count, Surface* Surface::*source)
{
    for (const SurfaceLink& link : SysSurfaceLinks)
        if (static_cast<size_t>(link.derived) < count && static_cast<size_t>(link.source) < count)
            surfaces[link.derived].*source = &surfaces[link.source];
}
