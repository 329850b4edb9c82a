// "CommonPalette.vekc" and stage palette files "*.vekp", checked against the context the
// tool set up (the project's database and common palette, or reset ones).
#include "data/Palette.h"
#include "roundtrip/Roundtrip.h"

namespace {

bool MatchesCommonPalette(const std::string& fileName)
{
    return SameFileName(fileName, "CommonPalette.vekc");
}

bool RoundtripCommonPalette(const std::string& in, const std::string& out, std::string& error)
{
    // Read as the program reads it: into the palette that kind-1 sources name.
    static cPalette palette;
    CommonPaletteLists() = palette.Lists();
    if (!palette.Load(in.c_str()) || !palette.Save(out.c_str())) {
        error = LastDataFileError();
        return false;
    }
    return true;
}

bool MatchesStagePalette(const std::string& fileName)
{
    return EndsWithNoCase(fileName, ".vekp");
}

bool RoundtripStagePalette(const std::string& in, const std::string& out, std::string& error)
{
    static CheckedVector<cEdBlock> blocks;
    static CheckedVector<cEdChara> charas;
    static CheckedVector<cEdItem> items;
    const PaletteLists lists{&blocks, &charas, &items};
    StagePaletteLists() = lists;
    if (!LoadStagePaletteFile(in.c_str(), lists, 0) || !SaveStagePaletteFile(out.c_str(), lists)) {
        error = LastDataFileError();
        return false;
    }
    return true;
}

const RoundtripRegistrar common({"common palette (CommonPalette.vekc)", MatchesCommonPalette, RoundtripCommonPalette});
const RoundtripRegistrar stage({"stage palette file (*.vekp)", MatchesStagePalette, RoundtripStagePalette});

} // namespace
