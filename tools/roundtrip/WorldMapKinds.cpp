// "WorldMap.dat" and "GValInfo.dat": the world map and the common-variable names.
#include "data/GValInfo.h"
#include "data/WorldMap.h"
#include "roundtrip/Roundtrip.h"

namespace {

// Registers two kinds of file at static initialisation, each pairing a file-name test with a
// function that takes an input path, an output path and an error string.
bool MatchesWorldMap(const std::string& fileName)
{
    return SameFileName(fileName, "WorldMap.dat");
}

bool MatchesGValInfo(const std::string& fileName)
{
    return SameFileName(fileName, "GValInfo.dat");
}

bool RoundtripGValInfo(const std::string& in, const std::string& out, std::string& error)
{
    GValInfoList names;
    // Saving is skipped when the read fails, so an incomplete list never reaches the output path.
    if (!ReadGValInfo(names, in.c_str()) || !SaveGValInfoFile(names, out.c_str())) {
        error = LastDataFileError();
        return false;
    }
    return true;
}

const RoundtripRegistrar worldMap({"world map (WorldMap.dat)", MatchesWorldMap, RoundtripRecord<cWorldMap>});
const RoundtripRegistrar gvalInfo({"common-variable names (GValInfo.dat)", MatchesGValInfo, RoundtripGValInfo});

} // namespace
