// "System.dat": the system data record. No database is read here, so the BGM numbers
// are not checked.
#include "data/SystemData.h"
#include "roundtrip/Roundtrip.h"

namespace {

bool MatchesSystemData(const std::string& fileName)
{
    return SameFileName(fileName, "System.dat");
}

const RoundtripRegistrar registrar({"system data (System.dat)", MatchesSystemData, RoundtripRecord<cSystemData>});

} // namespace
