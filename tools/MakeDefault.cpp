// pellicor-make-default PROJECT: writes the project template, the folder "default\" of
// PROJECT, from what a new project holds: every file the path table names there, each
// written by the record code from its reset values.
#include "data/Database.h"
#include "data/GValInfo.h"
#include "data/GameTables.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "data/ValidationSetup.h"
#include "data/WorldMap.h"
#include "framework/DataRecord.h"
#include "framework/FormatString.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "framework/ToolArguments.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The common variables 1 to 255 and the unnamed entry 0.
constexpr size_t kCommonVariableNames = 256;
// Where the default stage's hero stands: the left end of the bottom rows.
constexpr int32_t kHeroColumn = 2;
constexpr int32_t kHeroRow = 12;

// The project's objects as a new project has them.
struct NewProject {
    cPrjOption options;
    cDatabase database;
    cSystemData system;
    cPalette commonPalette;
    cWorldMap worldMap;
    GValInfoList commonVarNames{kCommonVariableNames};
    cStage stage{StageForm::Editor};

    NewProject()
    {
        SetCurrentProjectOptions(&options);
        CommonPaletteLists() = commonPalette.Lists();
        // Only the hero: the project's default character played by the player.
        cEdChara hero = options.m_DefChara;
        hero.m_cControl = 0;
        stage.PutCharaAt(kHeroColumn, kHeroRow, hero);
        // The database as the editor writes it: the effect lists' entry 0 means no effect.
        database.FixDatabaseEntries();
        FillValidationContext(CurrentValidationContext(), database, commonPalette.Lists(), stage.Palette());
    }
    ~NewProject()
    {
        CommonPaletteLists() = PaletteLists();
        SetCurrentProjectOptions(nullptr);
    }
    NewProject(const NewProject&) = delete;
    NewProject& operator=(const NewProject&) = delete;

    // Writes the file of path table entry `id`; false with a reason when it cannot.
    bool Write(int id, std::string& error)
    {
        const std::string path = PathTable[id];
        int ok = 0;
        switch (id) {
        case PATH_DEFAULT_PRJ_OPTION:
            ok = options.Save(path.c_str());
            break;
        case PATH_DEFAULT_COMMON_PALETTE:
            ok = commonPalette.Save(path.c_str());
            break;
        case PATH_DEFAULT_GVAL_INFO:
            ok = SaveGValInfoFile(commonVarNames, path.c_str());
            break;
        case PATH_DEFAULT_DEFAULT_STAGE: {
            // "Default.vekm_***" names the versioned file of the data version.
            std::string name = path.substr(0, path.size() - 3) + FormatString("%03d", kCurrentDataVersion);
            ok = stage.Save(name.c_str());
            break;
        }
        case PATH_DEFAULT_WORLD_MAP:
            ok = worldMap.Save(path.c_str());
            break;
        case PATH_DEFAULT_SYSTEM:
            ok = system.Save(path.c_str());
            break;
        default:
            if (id > PATH_DB_ANIME_SET && id <= PATH_DB_BGM + 1 && (id - PATH_DB_ANIME_SET) % 2 == 1) {
                ok = database.SaveList(static_cast<DatabaseFile>((id - PATH_DB_ANIME_SET) / 2), path.c_str());
                if (!ok)
                    error = database.LastError();
                return ok != 0;
            }
            error = path + ": no record of a new project is written there";
            return false;
        }
        if (!ok)
            error = LastDataFileError().empty() ? path + ": cannot be written" : LastDataFileError();
        return ok != 0;
    }
};

bool IsTemplateFile(int id)
{
    const char* prefix = PathTable[PATH_DEFAULT];
    return id != PATH_DEFAULT && std::strncmp(PathTable[id], prefix, std::strlen(prefix)) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int answer = CheckToolArguments(argc, argv, 1, 1, "usage: pellicor-make-default PROJECT\n"); answer >= 0)
        return answer;
    // Written as the editor writes: the current version, strings as they are.
    SetDataVersion(kCurrentDataVersion, 0);
    std::error_code ec;
    if (::chdir(argv[1]) != 0) {
        std::fprintf(stderr, "%s: cannot enter the folder\n", argv[1]);
        return 1;
    }
    NewProject project;
    for (int id = 0; id < kPathCount; ++id) {
        if (!IsTemplateFile(id))
            continue;
        std::filesystem::create_directories(std::filesystem::path(ResolvePath(PathTable[id])).parent_path(), ec);
        std::string error;
        if (!project.Write(id, error)) {
            std::fprintf(stderr, "%s\n", SjisToUtf8(error).c_str());
            return 1;
        }
    }
    return 0;
}
