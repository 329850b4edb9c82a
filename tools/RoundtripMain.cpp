// pellicor-roundtrip IN OUT: reads a project file through the programs' record code
// and writes it again at the current data version.
#include "framework/DataRecord.h"
#include "framework/ShiftJis.h"
#include "roundtrip/Roundtrip.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pellicor-roundtrip IN OUT\n");
        return 2;
    }
    // The editor's settings: strings keep their carriage returns, files are written at 680.
    SetDataVersion(kCurrentDataVersion, 0);
    // Names arrive in UTF-8 from the shell; the record code takes Shift-JIS paths.
    std::string in = Utf8ToSjis(argv[1]);
    std::string out = Utf8ToSjis(argv[2]);
    std::string name = argv[1];
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    for (const RoundtripKind& kind : RoundtripKinds()) {
        if (!kind.matches(name))
            continue;
        std::string error;
        if (!kind.run(in, out, error)) {
            std::fprintf(stderr, "%s\n", SjisToUtf8(error).c_str());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "%s: not a kind of project file that this tool knows\n", argv[1]);
    return 1;
}
