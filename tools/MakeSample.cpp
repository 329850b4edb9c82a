// pellicor-make-sample FOLDER: writes the bundled sample game into FOLDER (made when
// missing): its project data and every picture the game program loads, drawn by code. A
// project edited in FOLDER stays as it is. The game program is linked into FOLDER for the
// editor's test play.
#include "SampleFolder.h"

#include "framework/ShiftJis.h"
#include "framework/ToolArguments.h"

#include <cstdio>
#include <string>
#include <vector>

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
        // "A differs from the sample as written", "A and 2 more are deleted", or both.
        auto told = [](const std::vector<std::string>& paths, const char* one, const char* many) {
            const size_t more = paths.size() - 1;
            return paths.front() + (more == 0 ? one : " and " + std::to_string(more) + " more" + many);
        };
        std::string which;
        if (!written.edited.empty())
            which = told(written.edited, " differs", " differ") + " from the sample as written";
        if (!written.deleted.empty())
            which += (which.empty() ? "" : "; ") + told(written.deleted, " is deleted", " are deleted");
        std::printf("%s: your edited project is kept as it is (%s);"
                    " write the sample into another folder to have it again\n",
                    folder.c_str(), which.c_str());
    }
    if (!written.movedTo.empty())
        std::printf("%s: the sample an earlier version wrote there is kept whole in %s;"
                    " the sample is written anew\n",
                    folder.c_str(), written.movedTo.c_str());
    std::string note;
    if (!sample::LinkGameProgram(folder, note))
        std::fprintf(stderr, "pellicor-make-sample: no game program linked: %s\n", note.c_str());
    return 0;
}
