// Stage files "*.vekm_NNN". No database or common palette is read: definitions
// validate against the list counts of a reset database (each list with its reserved
// entry 0 and one entry more, one animation set), and inheritance from the common
// palette is left as it is.
#include "data/Stage.h"
#include "roundtrip/Roundtrip.h"

namespace {

bool MatchesStage(const std::string& fileName)
{
    return HasVersionedSuffix(fileName, ".vekm_");
}

const RoundtripRegistrar stage({"stage file (*.vekm_NNN)", MatchesStage, RoundtripRecord<cStage>});

} // namespace
