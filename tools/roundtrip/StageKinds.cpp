// Stage files "*.vekm_NNN", checked against the context the tool set up (the project's
// database and common palette, or reset ones).
#include "data/Stage.h"
#include "roundtrip/Roundtrip.h"

namespace {

bool MatchesStage(const std::string& fileName)
{
    return HasVersionedSuffix(fileName, ".vekm_");
}

const RoundtripRegistrar stage({"stage file (*.vekm_NNN)", MatchesStage, RoundtripRecord<cStage>});

} // namespace
