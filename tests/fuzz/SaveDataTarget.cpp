// The player's files: a story slot, the challenge progress and the options, each read
// and written again through pellicor-roundtrip's kind, then read where the game keeps it
// and used as play uses it. The first input byte chooses the file.
#include "FuzzSupport.h"
#include "PlayUse.h"
#include "RoundtripRun.h"
#include "data/GameSaveLinks.h"
#include "data/GameTables.h"
#include "data/OptionData.h"
#include "data/SaveData.h"
#include "data/SystemData.h"
#include "framework/FileProblem.h"

#include <filesystem>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string name = kSaveDataFiles[data[0] % std::size(kSaveDataFiles)];
    ++data;
    --size;
    SetDataVersion(kCurrentDataVersion, 0);
    WriteFuzzInput(name, data, size);
    RoundtripByName(name);

    // As the game reads it: from its place in user_data, told once when damaged.
    SetStockCharaType(&EdCharaStockType());
    ForgetToldFileProblems();
    std::filesystem::create_directories("user_data/story");
    std::filesystem::create_directories("user_data/challenge");
    if (name == "Story01.dat") {
        WriteFuzzInput("user_data/story/Story01.dat", data, size);
        CheckedVector<cSlotInfo> slots(1);
        LoadAllSlots(slots);
        cSaveData save;
        if (save.LoadStory(0) != slots[0].m_bExists)
            std::abort();  // the list offers what continues, and only that
        if (slots[0].m_bExists)
            PlayStoryFrom(save);
    } else if (name == "Challenge.dat") {
        WriteFuzzInput("user_data/challenge/Challenge.dat", data, size);
        cSaveData save;
        if (save.LoadChallenge())
            PlayChallengeFrom(save);
    } else {
        WriteFuzzInput("user_data/Option.dat", data, size);
        static const cSystemData system;
        cOptionData options;
        if (options.Load(PathTable[PATH_OPTION_FILE])) {
            BadIndexIsAFinding finding;
            options.SeVolume();
            system.m_RankingKinds.CheckedAt(options.m_nRankEntry);
        }
    }
    SetStockCharaType(nullptr);
    return 0;
}
