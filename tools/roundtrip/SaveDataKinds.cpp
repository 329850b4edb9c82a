// The game's user files: story slots, the challenge progress and the options. Stored
// characters are read as character definitions; without a project, the save data is
// kept inside the new-project world map and challenge world count.
#include "data/GameSaveLinks.h"
#include "data/OptionData.h"
#include "data/SaveData.h"
#include "roundtrip/Roundtrip.h"

#include <cctype>

namespace {

// "Story" + slot digits + ".dat"
bool IsStorySlot(const std::string& name)
{
    const std::string prefix = "Story", suffix = ".dat";
    if (name.size() <= prefix.size() + suffix.size() || !SameFileName(name.substr(0, prefix.size()), prefix) ||
        !EndsWithNoCase(name, suffix))
        return false;
    for (size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool IsChallengeFile(const std::string& name)
{
    return SameFileName(name, "Challenge.dat");
}

bool IsOptionFile(const std::string& name)
{
    return SameFileName(name, "Option.dat");
}

bool RunSaveData(const std::string& in, const std::string& out, std::string& error)
{
    SetStockCharaType(&EdCharaStockType());
    return RoundtripRecord<cSaveData>(in, out, error);
}

const RoundtripRegistrar storySlot({"story save slot", IsStorySlot, RunSaveData});
const RoundtripRegistrar challenge({"challenge progress", IsChallengeFile, RunSaveData});
const RoundtripRegistrar options({"options", IsOptionFile, RoundtripRecord<cOptionData>});

} // namespace
