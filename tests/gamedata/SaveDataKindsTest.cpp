/*
 * Sends save and option files through the round-trip tool and compares the result with the input
 * byte by byte. One helper lets the save data write its own file, the other builds an option file
 * by hand. The tool tells the kind of a file from its name, so the names used here matter as much
 * as the contents. The stock character type is installed only while a save is written and is
 * cleared before the tool runs.
 */
#include "GameDataFixtures.h"
#include "data/Chara.h"
#include "data/Command.h"
#include "data/GameSaveLinks.h"
#include "support/Roundtrip.h"
#include "support/SaveTargets.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A progress as the game writes it, its stored character the default definition.
std::vector<unsigned char> SaveOfTheGame()
{
    TempDir dir;
    SetDataVersion(680, 0);
    SetStockCharaType(&EdCharaStockType());
    cSaveData save;
    save.m_strEntryName = "a\r\nb";
    // An ASSERT returns without a value and cannot be used in a function that returns one, so this
    // is an EXPECT.
    EXPECT_EQ(save.Save("save.dat"), 1);
    SetStockCharaType(nullptr);
    // The result is read before the local TempDir is destroyed, so the file is still there.
    return ReadBytes("save.dat");
}

std::vector<unsigned char> OptionFile(const std::string& name)
{
    Bytes b;
    b.I32(680).I32(4).I32(3).I32(0).I32(10).I32(2).I32(1).Str(name);
    return b.data;
}

TEST(SaveDataKindsTest, UserFilesRoundTripUnchanged)
{
    TempDir dir;
    // The name is matched in any letter case, as "story99.DAT" shows. Loading the options in the
    // game drops the carriage return of "name\r\n", but the tool has to write it back.
    const std::pair<const char*, std::vector<unsigned char>> cases[] = {
        {"Story07.dat", SaveOfTheGame()},
        {"story99.DAT", SaveOfTheGame()},
        {"Challenge.dat", SaveOfTheGame()},
        {"Option.dat", OptionFile("name\r\n")},
    };
    for (const auto& [name, bytes] : cases) {
        WriteBytes(name, bytes);
        std::string error;
        ASSERT_EQ(RunRoundtrip(name, "out.dat", &error), 0) << name << ": " << error;
        EXPECT_EQ(ReadBytes("out.dat"), bytes) << name;
        // Without this, a run that writes nothing could pass on the output of the case before.
        std::filesystem::remove("out.dat");
    }
}

// The tool writes as the programs do: the file keeps its mode, owner and links, and a
// read-only one is refused by name and kept.
TEST(SaveDataKindsTest, TheToolsSaveKeepsTheFilesModeOwnerAndLinks)
{
    TempDir dir;
    const std::vector<unsigned char> old = {1, 2, 3}, option = OptionFile("name");
    WriteBytes("Option.dat", option);
    std::vector<RoundtripRun> runs;
    const std::vector<SaveTarget> targets = MakeSaveTargets(old);
    // One run for each target in the same order, so both lists can be read with one index below.
    for (const SaveTarget& target : targets)
        runs.emplace_back("Option.dat", target.name);
    RunRoundtrips(runs);
    for (size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(runs[i].code, targets[i].saved ? 0 : 1) << targets[i].name << ": " << runs[i].error;
        if (!targets[i].saved) {
            EXPECT_NE(runs[i].error.find(targets[i].name + ": the file is read-only"), std::string::npos)
                << runs[i].error;
        }
        // Takes the old and the new contents, since a refused target has to keep the first and a
        // saved one has to hold the second.
        EXPECT_EQ(CheckSaveTarget(targets[i], old, option), "") << targets[i].name;
    }
}

TEST(SaveDataKindsTest, ASlotHoldingAStoredCharacterRoundTripsUnchanged)
{
    TempDir dir;
    SetDataVersion(680, 0);
    SetStockCharaType(&EdCharaStockType());
    {
        // The block ends the life of the save, and of the character in it, before the stock type
        // is cleared.
        cSaveData save;
        auto& hero = dynamic_cast<cEdChara&>(*save.m_StockChara[0].Chara());
        hero.m_strName = "\x8E\xE5\x90\x6C\x8C\xF6";  // 主人公
        hero.m_wGraphic = 4;
        hero.m_nHp = 50;
        hero.m_wEffect = 1;
        hero.m_flows.resize(1);
        hero.m_flows[0].m_strMemo = "memo\r\n";
        hero.m_flows[0].m_commands.resize(1);
        hero.m_flows[0].m_commands[0].m_cKind = CMD_WAIT;
        save.m_bStockValid = 1;
        save.m_StockStored.assign(25, 1);
        save.m_StockChara[0].m_nHp = 33;
        ASSERT_EQ(save.Save("Story12.dat"), 1);
    }
    SetStockCharaType(nullptr);
    const std::vector<unsigned char> bytes = ReadBytes("Story12.dat");
    // Makes sure that there is something to compare, since two empty results would be equal as
    // well.
    ASSERT_GT(bytes.size(), 6000u);
    std::string error;
    ASSERT_EQ(RunRoundtrip("Story12.dat", "out.dat", &error), 0) << error;
    EXPECT_EQ(ReadBytes("out.dat"), bytes);
}

TEST(SaveDataKindsTest, ADamagedFileIsRefusedByName)
{
    TempDir dir;
    std::vector<unsigned char> bytes = OptionFile("x");
    // The name is the last field, so the cut falls inside it and all the numbers before it are
    // still whole.
    bytes.resize(bytes.size() - 3);
    WriteBytes("Option.dat", bytes);
    std::string error;
    EXPECT_EQ(RunRoundtrip("Option.dat", "out.dat", &error), 1);
    EXPECT_NE(error.find("Option.dat"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("out.dat"));
    // "Story" without a slot number is no save file.
    WriteBytes("Story.dat", SaveOfTheGame());
    // The contents are a good save, so the refusal comes from the name alone.
    EXPECT_EQ(RunRoundtrip("Story.dat", "out.dat", &error), 1);
    EXPECT_NE(error.find("not a kind"), std::string::npos);
}

} // namespace
