// pellicor-roundtrip IN OUT: reads a project file through the programs' record code
// and writes it again at the current data version.
#include "data/Database.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/ValidationSetup.h"
#include "framework/DataRecord.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "framework/ToolArguments.h"
#include "roundtrip/Roundtrip.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage: pellicor-roundtrip IN OUT\n"
    "A file below a project's data/ folder is read as the programs read it there: against\n"
    "that project's database, common palette and project options. Any other file is read\n"
    "against a reset database and common palette. The first line of the output says which.\n";

// The project folder whose data/ holds `file`: the folder above the nearest ancestor
// named data that holds the common palette; empty when there is none.
fs::path ProjectOf(const fs::path& file)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(file, error);
    if (error)
        return {};
    for (fs::path folder = absolute.parent_path(); folder.has_relative_path(); folder = folder.parent_path())
        if (EqualsNoCase(folder.filename().string(), "data") && fs::exists(folder / "CommonPalette.vekc", error))
            return folder.parent_path();
    return {};
}

// The project's records that reading checks against, loaded from the current folder.
struct ProjectContext {
    cPrjOption options;
    cDatabase database;
    cPalette commonPalette;

    // In the editor's order: the database first, whose list sizes the palette is checked against.
    bool Load(std::string& error)
    {
        if (!database.LoadDatabases()) {
            error = database.LastError();
            return false;
        }
        FillValidationContext(CurrentValidationContext(), database);
        CommonPaletteLists() = commonPalette.Lists();
        if (!commonPalette.Load(kCommonPaletteFile) || !options.Load(kPrjOptionFile)) {
            error = LastDataFileError();
            return false;
        }
        SetCurrentProjectOptions(&options);
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (const int answer = CheckToolArguments(argc, argv, 2, 2, kUsage); answer >= 0)
        return answer;
    // The editor's settings: strings keep their carriage returns, files are written at 680.
    SetDataVersion(kCurrentDataVersion, 0);
    fs::path inPath = argv[1], outPath = argv[2];
    const fs::path project = ProjectOf(inPath);
    ProjectContext context;
    if (!project.empty()) {
        // The project's files are named from its folder, as the programs name them.
        std::error_code error;
        inPath = fs::absolute(inPath, error);
        outPath = fs::absolute(outPath, error);
        std::string reason;
        if (::chdir(project.c_str()) != 0 || !context.Load(reason)) {
            std::fprintf(stderr, "%s: the project cannot be read: %s\n", project.c_str(), SjisToUtf8(reason).c_str());
            return 1;
        }
        std::printf("context: the project %s\n", project.c_str());
    } else {
        std::printf("context: a reset database and common palette (%s lies in no project's data folder)\n", argv[1]);
    }
    // Names arrive in UTF-8 from the shell; the record code takes Shift-JIS paths.
    const std::string in = Utf8ToSjis(inPath.string());
    const std::string out = Utf8ToSjis(outPath.string());
    const std::string name = inPath.filename().string();
    // OUT is the user's choice: it is written where its links lead, as a file dialog's answer is.
    const ChosenByUser chosen;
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
