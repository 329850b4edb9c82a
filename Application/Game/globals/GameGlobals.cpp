// The game program's global objects. Definitions within one file are built in their
// order and released in the reverse order, so the order here is the program's.
#include "globals/GameGlobals.h"

#include "data/GameSaveLinks.h"
#include "data/Inherit.h"
#include "data/SaveDataLinks.h"
#include "play/PlayObjects.h"

namespace {

std::vector<std::string>& BuiltNames()
{
    // A local static is built on first use, so the list is ready for whichever mark comes first.
    // Built that late, after MainWindow, it is also released before MainWindow.
    static std::vector<std::string> names;
    return names;
}

// Its constructor does the recording: as a global defined right after an object, it runs once that
// object is built and appends the name given.
struct BuiltMark {
    explicit BuiltMark(const char* name) { BuiltNames().emplace_back(name); }
};

} // namespace

// Records that the object defined just before it has been built.
#define BUILT(name) const BuiltMark built_##name(#name)

// Gives the live list, so a call made while the globals are still being built sees only the names
// recorded up to then.
const std::vector<std::string>& GlobalConstructionOrder()
{
    return BuiltNames();
}

cGameWindow MainWindow;
BUILT(MainWindow);
cThread thGame;
BUILT(thGame);
cThread thPause;
BUILT(thPause);
cThread thRanking;
BUILT(thRanking);
cThread thLoader;
BUILT(thLoader);
cMenuCursor MenuCursor;
BUILT(MenuCursor);
CheckedVector<cInputDev> InputDevs(1);
BUILT(InputDevs);
cKeyConfig KeyConfig;
BUILT(KeyConfig);
DDSurfaceArray Off_CharaExc;
BUILT(Off_CharaExc);
DDSurfaceArray Off_Sword;
BUILT(Off_Sword);
DDSurfaceArray Off_Effect;
BUILT(Off_Effect);
DDSurfaceArray Off_Menu;
BUILT(Off_Menu);
DDSurfaceList Off_Pic;
BUILT(Off_Pic);
DDSurfaceList Off_Msg;
BUILT(Off_Msg);
DDSURFACEDATA Off_Sys[kSysSurfaceCount];
BUILT(Off_Sys);
Font Fonts[kFontCount];
// The names are aliases of the array elements, so index and name must stay in step with the rows
// of FontParams: 0, 1 and 2 have cells 10, 16 and 32 dots high.
Font& Font10 = Fonts[0];
Font& Font16 = Fonts[1];
Font& Font32 = Fonts[2];
BUILT(Fonts);
DDSURFACEDATA Off_Digit[kFontCount];
BUILT(Off_Digit);

// "ＭＳ ゴシック"
#define GOTHIC "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e"
// One row per entry of Fonts, in the same order. The first asks for a height of 9 in a 10 by 10
// cell; the last ends in 0, so Font32 gets no glyph caches whatever the setting.
FONTPARAM FontParams[kFontCount] = {
    {GOTHIC, 0, 9, 10, 10, 241, kSysSurfaceWindow, 1, 240, kSysSurfaceSymbol, kFontCacheSetting},
    {GOTHIC, 0, 16, 16, 16, 241, kSysSurfaceWindow, 1, 240, kSysSurfaceSymbol, kFontCacheSetting},
    {GOTHIC, 0, 30, 32, 32, 241, kSysSurfaceWindow, 1, 240, kSysSurfaceSymbol, 0},
};
#undef GOTHIC
BUILT(FontParams);

SurfaceParams DigitSheetParams[kFontCount] = {{"", 1}, {"", 1}, {"", 1}};
BUILT(DigitSheetParams);

SoundTable SoundList;
BUILT(SoundList);
SoundParamTable SoundFiles;
BUILT(SoundFiles);
cBgmManager BgmManager;
BUILT(BgmManager);
cPalette CommonPalette;
BUILT(CommonPalette);
cSystemData SystemData;
BUILT(SystemData);
cDatabase Database;
BUILT(Database);
StepTable AnimeStepTable;
BUILT(AnimeStepTable);
StepTable EffectStepTable;
BUILT(EffectStepTable);
EffectParamTable CharaEffectParams;
BUILT(CharaEffectParams);
EffectParamTable ScrEffectParams;
BUILT(ScrEffectParams);
EffectParamTable CharaEffectParamsReversed;
BUILT(CharaEffectParamsReversed);
EffectParamTable ScrEffectParamsReversed;
BUILT(ScrEffectParamsReversed);
cReplayData ReplayData0;
BUILT(ReplayData0);
cReplayData ReplayData1;
BUILT(ReplayData1);
HeroList Player;
BUILT(Player);
BlockMapCells BlockMap;
BUILT(BlockMap);
CharaList Charas;
BUILT(Charas);
ItemList Items;
BUILT(Items);
cStage CurStage(StageForm::Game);
BUILT(CurStage);
cStage StageSettings(StageForm::Game);
BUILT(StageSettings);
cWorldMap WorldMap;
BUILT(WorldMap);

// Initialised with a constant, so it already holds 0 before the constructors here run; it
// therefore needs no mark in the build order.
int32_t g_nGameMode = 0;

namespace {

// The play progress and the inheritance of stage definitions read the program's
// project objects from here on; the links go before the objects they name.
const cGameSaveDataProject saveDataProject(SystemData, WorldMap, g_nGameMode);

// Installs the links when built and takes them down in reverse order when released. Its place in
// the file sets their span: they are up before SaveData is built and stay up until SaveData and
// the objects after it are gone.
struct ProjectLinks {
    ProjectLinks()
    {
        SetSaveDataProject(&saveDataProject);
        SetStockCharaType(&EdCharaStockType());
        // Reads CommonPalette and CurStage, so both have to be defined further up.
        CommonPaletteLists() = CommonPalette.Lists();
        StagePaletteLists() = CurStage.Palette();
    }
    ~ProjectLinks()
    {
        // CurStage and CommonPalette still exist at this point, and the default lists replace
        // theirs before they are released.
        StagePaletteLists() = PaletteLists();
        CommonPaletteLists() = PaletteLists();
        SetStockCharaType(nullptr);
        SetSaveDataProject(nullptr);
    }
    ProjectLinks(const ProjectLinks&) = delete;
    ProjectLinks& operator=(const ProjectLinks&) = delete;
};
const ProjectLinks projectLinks;

} // namespace
// BUILT only pastes and quotes its argument, so the name of a function serves as well: the list
// gets "SetSaveDataProject" between "WorldMap" and "SaveData".
BUILT(SetSaveDataProject);

cSaveData SaveData;
BUILT(SaveData);
cSaveData ReplaySave0;
BUILT(ReplaySave0);
cSaveData ReplaySave1;
BUILT(ReplaySave1);
cOptionData OptionData;
BUILT(OptionData);
CheckedVector<cSlotInfo> SlotList(kSlotCount);
BUILT(SlotList);
RankingSet Rankings;
BUILT(Rankings);

#undef BUILT

// Columns: derived surface, its source.
const SurfaceLink SysSurfaceLinks[kSysSurfaceLinkCount] = {
    {3, 2}, {5, 4}, {7, 6}, {9, 8}, {11, 10}, {13, 12}, {15, 14}, {17, 16}, {19, 18}, {21, 20},
    {22, 4}, {23, 4}, {24, 6}, {25, 6}, {26, 8}, {27, 8}, {28, 10}, {29, 10}, {30, 12}, {31, 12},
    {32, 14}, {33, 14}, {34, 16}, {35, 16}, {36, 18}, {37, 18}, {38, 20}, {39, 20},
    {41, 40}, {44, 43}, {68, 67},
};
