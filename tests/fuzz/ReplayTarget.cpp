// A replay file read and written again through pellicor-roundtrip's kind, then played
// as the replay mode plays it: every recorded frame, and the progress at its start.
#include "FuzzSupport.h"
#include "PlayUse.h"
#include "RoundtripRun.h"
#include "data/GameSaveLinks.h"
#include "data/SaveData.h"
#include "data/Stage.h"
#include "framework/FileProblem.h"
#include "input/InputDev.h"
#include "play/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name = kReplayFiles[0];
    SetDataVersion(kCurrentDataVersion, 0);
    WriteFuzzInput(name, data, size);
    RoundtripByName(name);

    SetDataVersion(kCurrentDataVersion, 1);
    SetStockCharaType(&EdCharaStockType());
    ForgetToldFileProblems();
    cReplayData replay;
    cStage stage(StageForm::Game), copy(StageForm::Game);
    cSaveData save;
    if (LoadReplayFile(replay, name.c_str(), stage, copy, save)) {
        BadIndexIsAFinding finding;
        cInputDev device;
        // A run may last for billions of frames: the first ones show the way through.
        for (int frame = 0; frame < (1 << 16) && replay.Play(device) == 0; ++frame) {
        }
        PlayStoryFrom(save);
    }
    SetStockCharaType(nullptr);
    return 0;
}
