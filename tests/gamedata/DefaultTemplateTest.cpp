// The committed project template "default/": written by pellicor-make-default, read
// back unchanged by the record code, and copied whole into a new project's "data".
#include "data/Database.h"
#include "data/DefaultData.h"
#include "data/GameTables.h"
#include "data/Palette.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "data/WorldMap.h"
#include "framework/DataRecord.h"
#include "support/Roundtrip.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const fs::path kTemplate = PELLICOR_DEFAULT_DIR;

// Every file below `root`, by its path relative to it, with its bytes.
std::map<std::string, std::vector<unsigned char>> FilesBelow(const fs::path& root)
{
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).generic_string()] = ReadBytes(entry.path().string());
    return files;
}

std::vector<std::string> Names(const std::map<std::string, std::vector<unsigned char>>& files)
{
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    return names;
}

TEST(DefaultTemplateTest, HoldsEveryFileThePathTableNames)
{
    std::vector<std::string> expected;
    const std::string prefix = PathTable[PATH_DEFAULT];
    for (int id = 0; id < kPathCount; ++id) {
        std::string path = PathTable[id];
        if (id == PATH_DEFAULT || path.compare(0, prefix.size(), prefix) != 0)
            continue;
        path.erase(0, prefix.size());
        std::replace(path.begin(), path.end(), '\\', '/');
        if (path.size() > 3 && path.compare(path.size() - 3, 3, "***") == 0)
            path.replace(path.size() - 3, 3, "680");
        expected.push_back(path);
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(expected.size(), 16u);
    EXPECT_EQ(Names(FilesBelow(kTemplate)), expected);
}

TEST(DefaultTemplateTest, GeneratorWritesTheCommittedFiles)
{
    TempDir dir;
    const std::string command = std::string("'") + PELLICOR_BIN_DIR + "/pellicor-make-default' '" + dir.Path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto made = FilesBelow(fs::path(dir.Path()) / "default");
    const auto committed = FilesBelow(kTemplate);
    ASSERT_EQ(Names(made), Names(committed));
    for (const auto& [name, bytes] : committed)
        EXPECT_TRUE(made.at(name) == bytes) << name << " differs: run pellicor-make-default on the repository";
}

// Reads every file of `folder` with the tool and writes it to the current folder; each
// file's bytes must come back, with the context line `context`.
void ExpectEveryFileRoundTripsUnchanged(const fs::path& folder, const std::string& context)
{
    std::vector<RoundtripRun> runs;
    for (const auto& [name, bytes] : FilesBelow(folder))
        runs.emplace_back((folder / name).string(), "out" + std::to_string(runs.size()));
    RunRoundtrips(runs);
    for (const RoundtripRun& run : runs) {
        ASSERT_EQ(run.code, 0) << run.in << ": " << run.error;
        EXPECT_TRUE(ReadBytes(run.out) == ReadBytes(run.in)) << run.in;
        EXPECT_EQ(run.output.rfind(context, 0), 0u) << run.in << ": " << run.output;
    }
}

TEST(DefaultTemplateTest, EveryFileRoundTripsUnchanged)
{
    TempDir dir;
    ExpectEveryFileRoundTripsUnchanged(kTemplate, "context: a reset database and common palette");
}

// A new project: the template copied into an empty project folder.
class NewProjectTest : public ::testing::Test {
protected:
    void SetUp() override { fs::copy(kTemplate, "default", fs::copy_options::recursive); }
    static bool Yes(const std::string&, const std::string&) { return true; }
    TempDir dir;
};

TEST_F(NewProjectTest, DataIsMadeWholeFromTheTemplateOrNotAtAll)
{
    // A file that cannot be copied (a named pipe) fails the copy: no data folder.
    ASSERT_EQ(::mkfifo("default/database/pipe", 0600), 0);
    EXPECT_EQ(CreateDefaultData(Yes), 0);
    EXPECT_FALSE(fs::exists("data"));
    for (const auto& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().filename(), "default");

    fs::remove("default/database/pipe");
    ASSERT_EQ(CreateDefaultData(Yes), 1);
    const auto data = FilesBelow("data");
    EXPECT_EQ(Names(data), Names(FilesBelow(kTemplate)));
    EXPECT_TRUE(data == FilesBelow("default"));
}

// In a project's data folder the tool reads each file against that project.
TEST_F(NewProjectTest, EveryFileOfTheNewProjectRoundTripsUnchangedAgainstIt)
{
    ASSERT_EQ(CreateDefaultData(Yes), 1);
    ExpectEveryFileRoundTripsUnchanged("data", "context: the project " + dir.Path() + "\n");
}

TEST_F(NewProjectTest, TheGameReadsTheNewProject)
{
    ASSERT_EQ(CreateDefaultData(Yes), 1);
    SetDataVersion(kCurrentDataVersion, 1);
    cDatabase database;
    EXPECT_EQ(database.LoadDatabases(), 1) << database.LastError();
    cSystemData system;
    EXPECT_EQ(system.Load(PathTable[PATH_SYSTEM]), 1);
    cPalette palette;
    EXPECT_EQ(palette.Load(PathTable[PATH_COMMON_PALETTE]), 1);
    EXPECT_EQ(palette.m_Charas.size(), 2u);
    cWorldMap map;
    EXPECT_EQ(map.Load(PathTable[PATH_WORLD_MAP]), 1);

    std::string stagePath;
    ASSERT_EQ(FindVersionedFile(stagePath, PathTable[PATH_DEFAULT_STAGE], ExtensionTable[EXT_STAGE]), 1);
    cStage stage(StageForm::Game);
    ASSERT_EQ(stage.Load(stagePath.c_str()), 1);
    EXPECT_EQ(stage.m_nWidth, 20);
    EXPECT_EQ(stage.m_nHeight, 15);
    // The hero, alone, at column 2 of row 12.
    ASSERT_EQ(stage.m_Charas.size(), 1u);
    EXPECT_EQ(stage.FindHeroIndex(), 0);
    EXPECT_EQ(stage.m_Charas[0].m_wCol, 2);
    EXPECT_EQ(stage.m_Charas[0].m_wRow, 12);
    SetDataVersion(kCurrentDataVersion, 0);
}

} // namespace
