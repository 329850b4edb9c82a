// pellicor-make-sample FOLDER: writes the bundled sample game into FOLDER (made when
// missing): its project data and every picture the game program loads, drawn by code.
#include "SampleProject.h"

#include "framework/ShiftJis.h"
#include "framework/ToolArguments.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (const int answer = CheckToolArguments(argc, argv, 1, 1, "usage: pellicor-make-sample FOLDER\n"); answer >= 0)
        return answer;
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    if (::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "%s: cannot enter the folder\n", argv[1]);
        return 1;
    }
    std::string error;
    if (!sample::WriteSampleProject(error)) {
        std::fprintf(stderr, "%s\n", SjisToUtf8(error).c_str());
        return 1;
    }
    return 0;
}
