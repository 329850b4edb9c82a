// "System.dat": the system data record.
#include "data/SystemData.h"
#include "roundtrip/Roundtrip.h"

namespace {

bool MatchesSystemData(const std::string& fileName)
{
    return SameFileName(fileName, "System.dat");
}

bool RoundtripSystemData(const std::string& in, const std::string& out, std::string& error)
{
    // No database is read here, so the BGM numbers are not checked.
    cSystemData system;
    if (!system.Load(in.c_str())) {
        error = LastDataFileError();
        return false;
    }
    if (!system.Save(out.c_str())) {
        error = LastDataFileError();
        return false;
    }
    return true;
}

const RoundtripRegistrar registrar({"system data (System.dat)", MatchesSystemData, RoundtripSystemData});

} // namespace
