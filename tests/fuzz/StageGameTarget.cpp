// A stage file as the game reads it: the end-marker check, then the game's form of the
// stage (placed objects as plain lists).
#include "FuzzSupport.h"
#include "data/GameSaveLinks.h"
#include "data/Stage.h"
#include "data/StageFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetDataVersion(kCurrentDataVersion, 1);
    SetStockCharaType(&EdCharaStockType());
    WriteFuzzInput("Stage.vekm_680", data, size);
    if (CheckStageFileEnd("Stage.vekm_680") == StageFileEnd::Damaged)
        return 0;
    cStage stage(StageForm::Game);
    if (stage.Load("Stage.vekm_680"))
        stage.HasHero();
    return 0;
}
