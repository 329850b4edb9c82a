#include "framework/ToolArguments.h"

#include <cstdio>
#include <cstring>

int CheckToolArguments(int argc, char** argv, int fewest, int most, const char* usage)
{
    const char* unknown = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (argv[i][0] == '-' && !unknown)
            unknown = argv[i];
    }
    if (!unknown && argc - 1 >= fewest && argc - 1 <= most)
        return -1;
    if (unknown)
        std::fprintf(stderr, "%s: unknown option %s\n", argc > 0 ? argv[0] : "", unknown);
    std::fputs(usage, stderr);
    return 2;
}
