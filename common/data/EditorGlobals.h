#pragma once
#include "data/Database.h"
#include "data/EditConfig.h"
#include "data/EditState.h"
#include "data/GValInfo.h"
#include "data/Inherit.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "framework/Thread.h"

// The editor's project objects, alive from before its main function until after it:
// members are built in this order and released in the reverse one. `Windows` holds
// the program's window registry and frame window object, which come between the
// world map edit state and the stage loader.
template <typename Windows>
struct EditorGlobals {
    cStageEditState stageEditState;
    cEditConfig editConfig;        // "e_data\EditConfig.dat"
    cPrjOption prjOption;          // "data\PrjOption.dat"
    GValInfoList commonVarNames;   // "data\GValInfo.dat"
    cWorldMapEditState worldMapEditState;
    Windows windows;
    cThread stageLoader;
    DataRecord emptyRecord;
    cStage stage{StageForm::Editor};
    cWorldMap worldMap;
    cPalette commonPalette;        // "data\CommonPalette.vekc"
    cSystemData systemData;        // "data\System.dat"
    cDatabase database;

    // Inheritance sources, palette completion and the stage's validation refer to
    // these objects while they live.
    EditorGlobals()
    {
        CommonPaletteLists() = commonPalette.Lists();
        StagePaletteLists() = stage.Palette();
        SetCurrentProjectOptions(&prjOption);
    }
    ~EditorGlobals()
    {
        stageLoader.Exit();
        SetCurrentProjectOptions(nullptr);
        StagePaletteLists() = PaletteLists();
        CommonPaletteLists() = PaletteLists();
    }
    EditorGlobals(const EditorGlobals&) = delete;
    EditorGlobals& operator=(const EditorGlobals&) = delete;
};
