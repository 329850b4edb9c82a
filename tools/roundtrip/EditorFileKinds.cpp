// The editor's own files: "PrjOption.dat" and "EditConfig.dat".
#include "data/EditConfig.h"
#include "data/PrjOption.h"
#include "roundtrip/Roundtrip.h"

namespace {

// The tool knows no screen: placements are only kept off negative positions.
const RoundtripRegistrar editConfig({"editor settings (EditConfig.dat)",
                                     [](const std::string& name) { return SameFileName(name, "EditConfig.dat"); },
                                     RoundtripRecord<cEditConfig>});
const RoundtripRegistrar prjOption({"project options (PrjOption.dat)",
                                    [](const std::string& name) { return SameFileName(name, "PrjOption.dat"); },
                                    RoundtripRecord<cPrjOption>});

} // namespace
