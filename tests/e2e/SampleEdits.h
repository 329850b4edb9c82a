#pragma once
// Edits of the sample project (in the current folder) that lead a test's play where it
// wants to be.
#include "SampleProject.h"

#include "data/Database.h"
#include "data/GameSaveLinks.h"
#include "data/GameTables.h"
#include "data/Palette.h"
#include "data/SaveData.h"
#include "data/Stage.h"
#include "data/StageGrid.h"
#include "data/SystemData.h"
#include "data/ValidationSetup.h"
#include "data/WorldMap.h"
#include "framework/FormatString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Changes a stage with `edit` and saves it, checked on saving against the project's
// database and palettes, as the editor checks it (a summon names an item of the common
// palette).
template <typename Edit>
void EditStage(const char* path, Edit edit)
{
    cDatabase database;
    ASSERT_EQ(database.LoadDatabases(), 1) << database.LastError();
    cPalette common;
    ASSERT_EQ(common.Load(PathTable[PATH_COMMON_PALETTE]), 1);
    cStage stage;
    ASSERT_EQ(stage.Load(path), 1) << path;
    const ValidationContext saved = CurrentValidationContext();
    FillValidationContext(CurrentValidationContext(), database, common.Lists(), stage.Palette());
    edit(stage);
    EXPECT_EQ(stage.Save(path), 1) << path;
    CurrentValidationContext() = saved;
}

// Moves what is in cell (fromColumn, fromRow) of a stage to (toColumn, toRow): blocks,
// characters and items.
inline void MoveCell(const char* path, int fromColumn, int fromRow, int toColumn, int toRow)
{
    EditStage(path, [&](cStage& stage) {
        const auto cell = [&](int column, int row) { return static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift)); };
        const size_t from = cell(fromColumn, fromRow), to = cell(toColumn, toRow);
        const auto move = [&](auto& cells) {
            cells.Set(to, cells[from]);
            cells.Clear(from);
        };
        move(stage.BlockCells());
        move(stage.CharaCells());
        move(stage.ItemCells());
    });
}

// The goal pole of the challenge's first world two cells right of the hero.
inline void ChallengeGoalBesideTheHero()
{
    const std::string stage = sample::ChallengeStage(1) + FormatString("_%03d", kCurrentDataVersion);
    MoveCell(stage.c_str(), 63, 12, 4, 12);
}

// The challenge's list from the title: down twice to "CHALLENGE", the decision key.
const std::string kToChallenge = "40 down Down\n42 up Down\n45 down Down\n47 up Down\n50 down Z\n52 up Z\n";
// The title's "フリー" (a stage file chosen in a dialog): down three times, the decision key.
const std::string kToFreeStage =
    "40 down Down\n42 up Down\n45 down Down\n47 up Down\n50 down Down\n52 up Down\n55 down Z\n57 up Z\n";

// The project's story records linked for the save data while it lives.
class LinkedStoryProject {
public:
    LinkedStoryProject()
    {
        EXPECT_EQ(system_.Load(PathTable[PATH_SYSTEM]), 1);
        EXPECT_EQ(world_.Load(PathTable[PATH_WORLD_MAP]), 1);
        SetSaveDataProject(&project_);
        SetStockCharaType(&EdCharaStockType());
    }
    ~LinkedStoryProject()
    {
        SetSaveDataProject(nullptr);
        SetStockCharaType(nullptr);
    }
    LinkedStoryProject(const LinkedStoryProject&) = delete;
    LinkedStoryProject& operator=(const LinkedStoryProject&) = delete;

private:
    cSystemData system_;
    cWorldMap world_;
    const int32_t story_ = 0;
    const cGameSaveDataProject project_{system_, world_, story_};
};

// The third stage's goal pole two cells right of the hero, and a story in the first slot
// with auto-save on: the first two stages cleared, the map's cursor on the third.
// "CONTINUE" and the first slot then enter the third stage at once.
inline void StoryBeforeTheThirdStage()
{
    MoveCell(sample::kSampleStages[2], 70, 12, 4, 12);
    std::filesystem::create_directories("user_data/story");
    const LinkedStoryProject project;
    cSaveData save;
    save.Reset();
    save.m_WorldCleared[1] = save.m_WorldCleared[2] = 1;
    save.m_nMapX = sample::kMapIslandX + 15;
    save.m_nMapY = sample::kMapIslandY + 11;
    save.m_nContinueLives = save.m_nLives = 3;
    save.m_nSlot = 0;
    save.m_bAutoSave = 1;
    CheckedVector<cSlotInfo> slots(kSlotCount);
    ASSERT_EQ(save.SaveSlot(0, slots), 1) << LastDataFileError();
}

