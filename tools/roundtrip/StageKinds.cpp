// Stage files "*.vekm_NNN". No database or common palette is read: definitions
// validate against the sizes of an empty database, and inheritance from the common
// palette is left as it is.
#include "data/Stage.h"
#include "roundtrip/Roundtrip.h"

#include <cctype>

namespace {

bool MatchesStage(const std::string& fileName)
{
    const std::string suffix = ".vekm_";
    if (fileName.size() < suffix.size() + 3)
        return false;
    const size_t digits = fileName.size() - 3;
    for (size_t i = digits; i < fileName.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(fileName[i])))
            return false;
    return EndsWithNoCase(fileName.substr(0, digits), suffix);
}

const RoundtripRegistrar stage({"stage file (*.vekm_NNN)", MatchesStage, RoundtripRecord<cStage>});

} // namespace
