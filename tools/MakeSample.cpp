// pellicor-make-sample FOLDER: writes the bundled sample game into FOLDER (made when
// missing): its project data and every picture the game program loads, drawn by code. A
// project edited in FOLDER stays as it is. The game program is linked into FOLDER for the
// editor's test play.
#include "SampleFolder.h"

#include "framework/ShiftJis.h"
#include "framework/ToolArguments.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (const int answer = CheckToolArguments(argc, argv, 1, 1,
                                              "usage: pellicor-make-sample FOLDER\n"
                                              "Writes the sample game project into FOLDER, a complete game to change\n"
                                              "in the editor; a project edited there is kept as it is.\n");
        answer >= 0)
        return answer;
    const std::string folder = argv[1];
    sample::FolderWrite written;
    std::string error;
    if (!sample::WriteSampleFolder(folder, written, error)) {
        std::fprintf(stderr, "pellicor-make-sample: %s\n", SjisToUtf8(error).c_str());
        return 1;
    }
    if (written.kept) {
        const size_t more = written.edited.size() - 1;
        const std::string which = written.edited.front() +
                                  (more == 0 ? " differs" : " and " + std::to_string(more) + " more differ");
        std::printf("%s: your edited project is kept as it is (%s from the sample as written);"
                    " write the sample into another folder to have it again\n",
                    folder.c_str(), which.c_str());
    }
    std::string note;
    if (!sample::LinkGameProgram(folder, note))
        std::fprintf(stderr, "pellicor-make-sample: no game program linked: %s\n", note.c_str());
    return 0;
}
