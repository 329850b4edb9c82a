#pragma once
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"
#include "framework/Thread.h"
#include "stage/Progress.h"

#include <string>

// Palette choices of the new-stage dialog (combo position = value).
enum NewStagePalette : int32_t {
    kNewPaletteTemplate = 0,  // the template stage's own stage palette
    kNewPaletteEmpty = 1,     // one default definition per list
    kNewPaletteCommon = 2,    // a copy of the common palette inheriting by the project's defaults
    kNewPaletteFile = 3,      // read from a stage palette file
};

struct NewStageRequest {
    std::string templatePath;  // stored form; empty: a default stage
    int32_t paletteChoice = kNewPaletteEmpty;
    std::string paletteFile;  // for kNewPaletteFile
};

// Builds the new stage into `out` (a stage apart from the one edited) under the notice
// "ステージを作成しています..." of `progress`, closed before a failure is reported in a box;
// the stage being edited is never touched. True when `out` is complete.
bool BuildNewStage(const NewStageRequest& request, const cPalette& common, const cPrjOption& options,
                   cThread& loader, cStage& out, IProgressHost* progress = nullptr);

// The palette choice applied to a stage already made; false when the stage palette file
// cannot be read.
bool ApplyNewStagePalette(cStage& stage, const NewStageRequest& request, const cPalette& common,
                          const cPrjOption& options);
