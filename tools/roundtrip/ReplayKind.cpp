// Replay files "*.vekr_NNN": the stage, the recorded input and the progress at the try's
// start. As with stage files, no database or common palette is read.
#include "data/GameSaveLinks.h"
#include "data/SaveData.h"
#include "data/Stage.h"
#include "play/Replay.h"
#include "roundtrip/Roundtrip.h"

namespace {

bool MatchesReplay(const std::string& fileName)
{
    return HasVersionedSuffix(fileName, ".vekr_");
}

bool RunReplay(const std::string& in, const std::string& out, std::string& error)
{
    SetStockCharaType(&EdCharaStockType());
    cReplayData replay;
    cStage stage(StageForm::Game), copy(StageForm::Game);
    cSaveData save;
    if (!LoadReplayFile(replay, in.c_str(), stage, copy, save) ||
        !WriteReplayFile(replay, out.c_str(), stage, copy, save)) {
        error = LastDataFileError();
        return false;
    }
    return true;
}

const RoundtripRegistrar replayFile({"replay file (*.vekr_NNN)", MatchesReplay, RunReplay});

} // namespace
