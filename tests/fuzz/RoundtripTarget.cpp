// A project or user file read through pellicor-roundtrip's kind for its name and written
// again. PELLICOR_FUZZ_FILES names the list of file names of this target.
#include "FuzzSupport.h"
#include "RoundtripRun.h"

#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t count = std::size(PELLICOR_FUZZ_FILES);
    std::string name = PELLICOR_FUZZ_FILES[0];
    if (count > 1) {
        if (size == 0)
            return 0;
        name = PELLICOR_FUZZ_FILES[data[0] % count];
        ++data;
        --size;
    }
    // As the editor and the tool read: strings keep their carriage returns.
    SetDataVersion(kCurrentDataVersion, 0);
    WriteFuzzInput(name, data, size);
    RoundtripByName(name);
    return 0;
}
