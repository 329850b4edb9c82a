#include "framework/ToolArguments.h"

#include "framework/Path.h"
#include "framework/ShiftJis.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

bool IsHelp(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

int Refuse(const char* program, const char* unknown, const char* usage)
{
    if (unknown)
        std::fprintf(stderr, "%s: unknown option %s\n", program ? program : "", unknown);
    std::fputs(usage, stderr);
    return 2;
}

}  // namespace

int CheckToolArguments(int argc, char** argv, int fewest, int most, const char* usage)
{
    const char* unknown = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (argv[i][0] == '-' && !unknown)
            unknown = argv[i];
    }
    if (!unknown && argc - 1 >= fewest && argc - 1 <= most)
        return -1;
    return Refuse(argc > 0 ? argv[0] : nullptr, unknown, usage);
}

int CheckStageArguments(int argc, char** argv, const char* usage, int* first)
{
    *first = 1;
    if (argc < 2)
        return -1;
    const char* argument = argv[1];
    if (IsHelp(argument)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (std::strcmp(argument, "--") == 0) {
        *first = 2;
        return -1;
    }
    struct stat st{};
    if (argument[0] == '-' && ::stat(argument, &st) != 0)
        return Refuse(argv[0], argument, usage);
    return -1;
}

std::string StoredStageArgument(const std::string& argument)
{
    std::string stored;
    if (StoredPathOfFile(argument, stored))
        return stored;
    // A name typed in UTF-8 ("data\vekm\はじまり.vekm", no version, or with either
    // separator) is looked up in its Shift-JIS form.
    const bool ascii = std::all_of(argument.begin(), argument.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii && Utf8ToSjis(argument, stored) && SjisToUtf8(stored) == argument)
        return stored;
    return argument;
}
