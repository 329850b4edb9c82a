/*
 * Checks how a record of play progress is written to its binary file and read back, and how the
 * slot list and the failure messages follow from that. Many tests build the bytes from a SaveFile
 * layout, write them to disk, load them into a cSaveData and compare its members. Tests of refused
 * files often mark the record first, so that a partial load would show. Problems already told are
 * remembered between calls, so a test that counts boxes has to forget them first.
 */
#include "GameDataFixtures.h"
#include "data/GameTables.h"
#include "data/SaveData.h"
#include "framework/FileProblem.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace {

// The members behind the plain fields 1 to 32 (field 4, the start page, has none).
int32_t cSaveData::*const kFieldMembers[33] = {
    nullptr,
    &cSaveData::m_bStockValid, &cSaveData::m_nMapX, &cSaveData::m_nMapY, nullptr,
    &cSaveData::m_nRound, &cSaveData::m_nWorld, &cSaveData::m_nPart, &cSaveData::m_nContinueLives,
    &cSaveData::m_nLives, &cSaveData::m_nStageScore, &cSaveData::m_nTotalScore, &cSaveData::m_nHighScoreTotal,
    &cSaveData::m_nTimeLeftTotal, &cSaveData::m_nClearTimeTotal, &cSaveData::m_nHpLeftTotal,
    &cSaveData::m_nSpLeftTotal, &cSaveData::m_bMultiPart, &cSaveData::m_nBgm, &cSaveData::m_nBgmLoop,
    &cSaveData::m_nMapDir, &cSaveData::m_bFromStage, &cSaveData::m_nReturnX, &cSaveData::m_nReturnY,
    &cSaveData::m_nChallengeOpen, &cSaveData::m_nSlot, &cSaveData::m_bAutoSave, &cSaveData::m_bRankView,
    &cSaveData::m_nRankGenre, &cSaveData::m_bNextStart, &cSaveData::m_nNextStartX, &cSaveData::m_nNextStartY,
    &cSaveData::m_nNextStartDir};

class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The members are constructed before SetUp runs, so the project is already linked here.
        // Both folders must exist in advance: a slot save into a removed folder fails instead of
        // creating it, as the failed-save tests rely on.
        std::filesystem::create_directories("user_data/story");
        std::filesystem::create_directories("user_data/challenge");
    }
    TempDir dir;
    LinkedProject links;
};

FakeChara& StoredChara(cSaveData& save, int hero = 0)
{
    // The cast is unchecked and holds only while the linked project makes its characters as
    // FakeChara. The reference points into the record, so writing through it changes the stored
    // character itself.
    return static_cast<FakeChara&>(*save.m_StockChara.CheckedAt(hero).Chara());
}

TEST_F(SaveDataTest, ResetGivesTheProgressOfANewPlay)
{
    cSaveData save;
    // Lives and start variables are both set away from their defaults, so the checks below can
    // tell what Reset clears (the lives) from what it leaves alone (the start variables).
    save.m_nLives = 3;
    save.m_StartVars = {1, 2};
    save.Reset();
    EXPECT_EQ(save.m_StockStored, CheckedVector<int32_t>(25, 0));
    ASSERT_EQ(save.m_StockChara.size(), 1u);
    EXPECT_EQ(StoredChara(save).m_nMaxHp, 10);  // a default definition
    ASSERT_EQ(save.m_WorldCleared.size(), 1000u);
    // A new play starts with world 0 flagged and the others clear. ResetPlayCounters differs here:
    // it clears world 0 as well.
    EXPECT_EQ(save.m_WorldCleared[0], 1);
    EXPECT_EQ(save.m_WorldCleared[1], 0);
    EXPECT_EQ(save.m_CommonVars, CheckedVector<int32_t>(256, 0));
    EXPECT_EQ(save.m_nSlot, -1);
    EXPECT_EQ(save.m_nChallengeOpen, 1);
    EXPECT_EQ(save.m_strEntryName, "aaa");
    EXPECT_EQ(save.m_nLives, 0);
    EXPECT_EQ(save.m_StartVars, (CheckedVector<int32_t>{1, 2}));  // not part of a reset
}

TEST_F(SaveDataTest, SlotFileHas32FieldsAndItsStringsAtOffset136)
{
    cSaveData save;
    save.m_nLives = 7;
    save.m_nNextStartDir = 2;
    save.m_strStage = "c02.";
    // Plain Save writes this time as it stands. Only SaveSlot puts the current time in, which is
    // why fixed bytes can be expected below.
    save.m_SavedAt = {2023, 12, 0, 31, 23, 59, 58, 999};
    save.m_StockStored[3] = 1;
    ASSERT_EQ(save.Save("user_data\\story\\Story01.dat"), 1);
    Bytes b{ReadBytes("user_data/story/Story01.dat")};
    EXPECT_EQ(b.ReadI32(0), 680);
    EXPECT_EQ(b.ReadI32(4), 32);
    // Field n lies at 8 + 4 * (n - 1), after the version and the field count. Field 9 is thus at
    // 40, and the 32 fields end at 8 + 128 = 136, where the number of strings follows.
    EXPECT_EQ(b.ReadI32(8 + 4 * 8), 7);     // field 9, the lives
    EXPECT_EQ(b.ReadI32(8 + 4 * 31), 2);    // field 32, the facing at the next start
    EXPECT_EQ(b.ReadI32(136), 2);
    EXPECT_EQ(b.ReadI32(140), 5);            // "c02." and its zero
    // Each string is a length that counts the closing zero, then its bytes: 4 + 5 for "c02." and 4
    // + 4 for "aaa" put the time at 157. A longer stage name moves everything behind it.
    size_t time = 140 + 4 + 5 + 4 + 4;       // after "aaa"
    // The time is eight little-endian 16-bit words, beginning with year and month: 2023 is 0x07E7,
    // stored as E7 07. The milliseconds are the last word, at byte 14.
    EXPECT_EQ(std::vector<unsigned char>(b.data.begin() + time, b.data.begin() + time + 4),
              (std::vector<unsigned char>{0xE7, 0x07, 12, 0}));
    EXPECT_EQ(b.data[time + 14], 0xE7);      // milliseconds 999
    EXPECT_EQ(b.data[time + 15], 0x03);
    EXPECT_EQ(b.ReadI32(time + 16), 25);     // the stock flags are always written
    // The flags begin 20 bytes after the start of the time, behind its 16 bytes and the 4-byte
    // count. Flag 3 is 12 bytes further on.
    EXPECT_EQ(b.ReadI32(time + 20 + 12), 1);

    // The file written from the layout reads back into the same bytes.
    SaveFile file;
    WriteBytes("user_data/story/Story02.dat", file.Build().data);
    cSaveData loaded;
    ASSERT_EQ(loaded.Load("user_data\\story\\Story02.dat"), 1);
    ASSERT_EQ(loaded.Save("user_data\\story\\Story03.dat"), 1);
    EXPECT_EQ(ReadBytes("user_data/story/Story03.dat"), file.Build().data);
    EXPECT_EQ(loaded.m_SavedAt.wMilliseconds, 500);
    EXPECT_EQ(loaded.m_HighScores.CheckedAt(0).m_strKey, "c01.");
    EXPECT_EQ(StoredChara(loaded).m_Flows, (CheckedVector<int32_t>{11, 12}));
}

TEST_F(SaveDataTest, OlderFilesAreReadByTheirFieldsAndMigrated)
{
    // Each file version against the values the record ends with; -1 marks a field that
    // keeps what the record held before the load (set to -1 first).
    struct Case {
        // The compared fields hold 100 plus their number in the built file, so 119 means field 19
        // was read. A 0, or the 1 of bgmLoop, is the default that the load puts in when the
        // version is too old for the field.
        int32_t version;
        int32_t bgmLoop, autoSave, hpLeft, fromStage, returnX, mapDir, nextStart, nextStartDir;
    };
    // Neighbouring versions pin the exact change: 165 and 166 for the music loop, 190 and 191 for
    // the return cell, 677 to 679 for the next start. Fields introduced at 678 and 679 get no
    // default, so an older file leaves them at -1.
    const Case cases[] = {
        {0, 1, 0, 0, 0, 0, 0, -1, -1},
        {165, 1, 0, 0, 0, 0, 0, -1, -1},
        {166, 119, 0, 0, 0, 0, 0, -1, -1},
        {182, 119, 126, 115, 0, 0, 0, -1, -1},
        {190, 119, 126, 115, 121, 0, 0, -1, -1},
        {191, 119, 126, 115, 121, 122, 0, -1, -1},
        {194, 119, 126, 115, 121, 122, 120, -1, -1},
        {500, 119, 126, 115, 121, 122, 120, -1, -1},
        {677, 119, 126, 115, 121, 122, 120, -1, -1},
        {678, 119, 126, 115, 121, 122, 120, 129, -1},
        {679, 119, 126, 115, 121, 122, 120, 129, 132},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SaveFile file;
        file.version = c.version;
        WriteBytes("old.dat", file.Build().data);
        cSaveData save;
        // Without the -1 a member that the load skips could not be told from one that it sets to
        // 0. Field 4 has a null entry and must be passed over, since a null member pointer cannot
        // be applied.
        for (int n = 1; n <= 32; ++n)
            if (kFieldMembers[n])
                save.*kFieldMembers[n] = -1;
        ASSERT_EQ(save.Load("old.dat"), 1);
        EXPECT_EQ(save.m_nBgmLoop, c.bgmLoop);
        EXPECT_EQ(save.m_bAutoSave, c.autoSave);
        EXPECT_EQ(save.m_nHpLeftTotal, c.hpLeft);
        // The remaining SP arrives in the same version as the remaining HP, and the return row
        // with the return column, so each pair shares one column of the table.
        EXPECT_EQ(save.m_nSpLeftTotal, c.hpLeft ? 116 : 0);
        EXPECT_EQ(save.m_bFromStage, c.fromStage);
        EXPECT_EQ(save.m_nReturnX, c.returnX);
        EXPECT_EQ(save.m_nReturnY, c.returnX ? 123 : 0);
        EXPECT_EQ(save.m_nMapDir, c.mapDir);
        EXPECT_EQ(save.m_bNextStart, c.nextStart);
        EXPECT_EQ(save.m_nNextStartDir, c.nextStartDir);
        EXPECT_EQ(save.m_nTotalScore, 111);  // a field of every version
        EXPECT_EQ(save.m_strEntryName, "abc");
        // Files up to 500 hold no stock flags: every item counts as stored.
        EXPECT_EQ(save.m_StockStored, CheckedVector<int32_t>(25, c.version <= 500 ? 1 : 0));
    }
}

TEST_F(SaveDataTest, LongerListsKeepTheirCount)
{
    SaveFile file;
    // Version 501 is the first whose stock flags are read from the file; up to 500 they are all
    // taken as 1. The three lists here are longer than the 25, 1 and 256 that play needs, and are
    // neither cut nor refused.
    file.version = 501;
    file.stockFlags = std::vector<int32_t>(30, 1);
    file.storedCharas = 2;
    file.vars = std::vector<int32_t>(300, 7);
    WriteBytes("v501.dat", file.Build().data);
    cSaveData save;
    ASSERT_EQ(save.Load("v501.dat"), 1);
    EXPECT_EQ(save.m_StockStored, CheckedVector<int32_t>(30, 1));
    EXPECT_EQ(save.m_StockChara.size(), 2u);
    EXPECT_EQ(save.m_CommonVars, CheckedVector<int32_t>(300, 7));
}

// Play reaches the stock by item and hero, the world flags by world number, the common
// variables by number and the rankings by the table shown, with no check of its own: a
// slot or challenge file with less is damaged. It is told once (box and log line naming
// the file), not listed, and leaves the progress as it was.
TEST_F(SaveDataTest, AProgressWithLessThanPlayUsesIsToldOnceAndRefused)
{
    struct Case {
        const char* what;
        // The lambdas capture nothing, which lets them convert to plain function pointers. The
        // ranking cases ask a fresh SaveFile for the other fields, because calling f.fieldValue
        // from its own replacement would never end.
        void (*damage)(SaveFile&);
        const char* reason;
    };
    const Case cases[] = {
        {"stock flags", [](SaveFile& f) { f.stockFlags = {1, 0, 1}; }, "holds 3 stock flags of 25"},
        {"no stored character", [](SaveFile& f) { f.storedCharas = 0; }, "holds 0 stored characters of 1"},
        {"world flags", [](SaveFile& f) { f.worlds = {1, 0}; }, "holds 2 world flags of 1000"},
        {"no common variables", [](SaveFile& f) { f.vars.clear(); }, "holds 0 common variables of 256"},
        {"common variables", [](SaveFile& f) { f.vars.resize(255); }, "holds 255 common variables of 256"},
        {"ranking table 5",
         [](SaveFile& f) { f.fieldValue = [](int n) { return n == 28 ? 5 : SaveFile().fieldValue(n); }; },
         "shows ranking table 5 of 5"},
        {"ranking table -1",
         [](SaveFile& f) { f.fieldValue = [](int n) { return n == 28 ? -1 : SaveFile().fieldValue(n); }; },
         "shows ranking table -1 of 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFile file;
        c.damage(file);
        WriteBytes("user_data/story/Story02.dat", file.Build().data);
        WriteBytes("user_data/challenge/Challenge.dat", file.Build().data);
        // All cases damage the same two paths. Without forgetting, a problem told in the first
        // case would stay silent in the later ones and the box count would be wrong.
        ForgetToldFileProblems();
        ScriptedMessageBoxes boxes;
        // Two lines cover Story01, which does not exist and causes no box, and the damaged Story02
        // at index 1.
        CheckedVector<cSlotInfo> slots(2);
        LoadAllSlots(slots);
        EXPECT_EQ(slots[1].m_bExists, 0);
        cSaveData save;
        save.m_nLives = 4;
        EXPECT_EQ(save.LoadStory(1), 0);
        EXPECT_EQ(save.LoadChallenge(), 0);
        // The slot file is now read for the third time, twice by the list and once by LoadStory,
        // and must still have given a single box.
        LoadAllSlots(slots);
        EXPECT_EQ(save.m_nLives, 4);
        // This matters most in the cases with 0 and 255 variables: the refused list must not have
        // replaced the 256 that the record began with.
        EXPECT_EQ(save.m_CommonVars.size(), 256u);
        // One box for the slots and one for the challenge file, each naming its file.
        ASSERT_EQ(boxes.Boxes().size(), 2u);
        EXPECT_NE(boxes.Boxes()[0].text.find("user_data\\story\\Story02.dat: the progress"), std::string::npos)
            << boxes.Boxes()[0].text;
        EXPECT_NE(boxes.Boxes()[1].text.find("user_data\\challenge\\Challenge.dat: the progress"),
                  std::string::npos)
            << boxes.Boxes()[1].text;
        for (const auto& box : boxes.Boxes())
            EXPECT_NE(box.text.find(c.reason), std::string::npos) << box.text;
    }
}

TEST_F(SaveDataTest, ValidateKeepsTheProgressInsideTheProjectOnLoadAndSave)
{
    // Cells count from 0, so the last ones inside are column 19 and row 29. Column and row are
    // corrected separately, to 9 and 7: cell (25, 12) becomes (9, 12), and (19, 30) becomes (19,
    // 7).
    links.project.mapWidth = 20;
    links.project.mapHeight = 30;
    struct Case {
        int32_t mapX, mapY, open, records;
        int32_t wantX, wantY, wantOpen;
    };
    // The open worlds are held between 1 and the 40 challenge worlds, so 50 becomes 40 and 0
    // becomes 1. The record list ends at 40 entries whether it began with 45, 40, 3 or none.
    const Case cases[] = {
        {25, 12, 50, 45, 9, 12, 40},  // column outside a 20-wide map, row inside
        {19, 30, 40, 40, 19, 7, 40},
        {-1, -3, 7, 3, 9, 7, 7},      // a negative cell is outside too
        {0, 0, 0, 0, 0, 0, 1},        // at least one open challenge world
    };
    for (const Case& c : cases) {
        cSaveData save;
        save.m_nMapX = c.mapX;
        save.m_nMapY = c.mapY;
        save.m_nChallengeOpen = c.open;
        save.m_ChallengeRecords.resize(static_cast<size_t>(c.records));
        if (c.records > 0)
            save.m_ChallengeRecords.back().m_nHighScore = 99;
        // Save corrects the record in memory and not just the bytes it writes, so the checks look
        // at the same object without loading the file.
        ASSERT_EQ(save.Save("v.dat"), 1);
        EXPECT_EQ(save.m_nMapX, c.wantX);
        EXPECT_EQ(save.m_nMapY, c.wantY);
        EXPECT_EQ(save.m_nChallengeOpen, c.wantOpen);
        EXPECT_EQ(save.m_ChallengeRecords.size(), 40u);
    }
    // On load a longer challenge list is cut to the world count.
    SaveFile file;
    file.challengeRecords = 45;
    WriteBytes("long.dat", file.Build().data);
    cSaveData save;
    ASSERT_EQ(save.Load("long.dat"), 1);
    EXPECT_EQ(save.m_ChallengeRecords.size(), 40u);
    // The built records score 10 times their index. The cut keeps the first 40, so the last one
    // left is 39 with 390; keeping the end of the list instead would give 440.
    EXPECT_EQ(save.m_ChallengeRecords.back().m_nHighScore, 390);

    // A challenge file of fewer worlds is padded with empty records when it is loaded.
    file.challengeRecords = 3;
    WriteBytes("user_data/challenge/Challenge.dat", file.Build().data);
    cSaveData challenge;
    ASSERT_EQ(challenge.LoadChallenge(), 1);
    ASSERT_EQ(challenge.m_ChallengeRecords.size(), 40u);
    EXPECT_EQ(challenge.m_ChallengeRecords[2].m_nHighScore, 20);
    EXPECT_EQ(challenge.m_ChallengeRecords[39].m_nHighScore, 0);
    EXPECT_EQ(challenge.m_ChallengeRecords[39].m_bCleared, 0);
}

TEST_F(SaveDataTest, EveryTruncationFailsTheLoadAndLeavesTheProgressAsItWas)
{
    SaveFile file;
    std::vector<unsigned char> bytes = file.Build().data;
    cSaveData save;
    save.m_nLives = 4;
    save.m_strStage = "before.";
    // Every length up to the challenge records and around each later list count; inside
    // the lists of like elements (challenge records, world flags, variables), every 61st.
    const size_t vars = bytes.size() - (4 + 4 * file.vars.size());
    const size_t worlds = vars - (4 + 4 * file.worlds.size());
    const size_t records = worlds - (4 + 16 * static_cast<size_t>(file.challengeRecords));
    std::set<size_t> sizes;
    // The step of 61 is 15 * 4 + 1, so successive cuts fall on different bytes of a 4-byte value.
    // Size 0 is included: an empty file must fail too.
    for (size_t size = 0; size < bytes.size(); size += size < records + 32 ? 1 : 61)
        sizes.insert(size);
    // Around each mark the sizes run from 8 bytes before to 7 after, cutting through the count
    // itself and its neighbours. The complete size is left out because that file loads.
    for (size_t mark : {worlds, vars, bytes.size()})
        for (size_t size = mark - 8; size < mark + 8 && size < bytes.size(); ++size)
            sizes.insert(size);
    for (size_t size : sizes) {
        WriteBytes("user_data/story/Story01.dat", std::vector<unsigned char>(bytes.begin(), bytes.begin() + size));
        // One record goes through all the sizes, so a change made by any failed load would show.
        // ASSERT stops at the first bad size and names it.
        ASSERT_EQ(save.LoadStory(0), 0) << size;
        ASSERT_EQ(save.m_nLives, 4) << size;
        ASSERT_EQ(save.m_strStage, "before.") << size;
        ASSERT_EQ(save.m_HighScores.size(), 0u) << size;
    }
    // The whole file must load into the same record, which shows that the failures came from the
    // cut and not from the path or the layout.
    WriteBytes("user_data/story/Story01.dat", bytes);
    EXPECT_EQ(save.LoadStory(0), 1);
    EXPECT_EQ(save.m_strStage, "c01.");
}

TEST_F(SaveDataTest, ImpossibleListCountsAreRefused)
{
    SaveFile file;
    Bytes b = file.Build();
    size_t stock = 140 + 4 + 5 + 4 + 4 + 16;  // "c01." and "abc", then the saved time
    // Confirms that the computed offset, 173, really is the count of stock flags before it is
    // overwritten. The count of stored characters follows its 25 flags, at 173 + 4 + 100 = 277.
    ASSERT_EQ(b.ReadI32(stock), 25);
    // A negative count, the largest 32-bit one, and 2^28, which is an ordinary positive number but
    // would need 1 GiB for the flags alone.
    for (int32_t count : {-1, 0x7FFFFFFF, 0x10000000}) {
        for (size_t at : {stock, stock + 4 + 100}) {  // the stock flags, the stored characters
            Bytes bad = b;
            // Writes the count in little-endian order. It is made unsigned first so that shifting
            // -1 gives plain FF bytes.
            for (int i = 0; i < 4; ++i)
                bad.data[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(count) >> (8 * i));
            WriteBytes("bad.dat", bad.data);
            cSaveData save;
            EXPECT_EQ(save.Load("bad.dat"), 0);
            EXPECT_NE(LastDataFileError().find("bad.dat"), std::string::npos);
        }
    }
}

TEST_F(SaveDataTest, StoryLivesAreNormalisedByTheModesSettings)
{
    struct Case {
        int32_t unlimited, lives, continueLives;
        int32_t wantLives, wantContinue;
    };
    // With unlimited lives both counts become 999999. When the setting is off, a stored 999999
    // falls back to the initial lives, while an ordinary count such as 3 stays.
    const Case cases[] = {
        {1, 3, 2, 999999, 999999},
        {0, 999999, 999999, 6, 999999},  // the initial lives, continue lives kept
        {0, 3, 2, 3, 2},
    };
    for (const Case& c : cases) {
        links.project.unlimited[0] = c.unlimited;
        links.project.unlimited[1] = c.unlimited;
        // The two modes get different initial lives, 6 for story and 8 for challenge, so that a
        // load using the other mode's setting is noticed.
        links.project.initialLives[0] = 6;
        links.project.initialLives[1] = 8;
        cSaveData stored;
        stored.m_nLives = c.lives;
        stored.m_nContinueLives = c.continueLives;
        ASSERT_EQ(stored.Save("user_data\\story\\Story05.dat"), 1);
        ASSERT_EQ(stored.Save(PathTable[PATH_CHALLENGE_FILE]), 1);

        cSaveData story;
        ASSERT_EQ(story.LoadStory(4), 1);
        EXPECT_EQ(story.m_nLives, c.wantLives);
        EXPECT_EQ(story.m_nContinueLives, c.wantContinue);
        cSaveData challenge;
        ASSERT_EQ(challenge.LoadChallenge(), 1);
        // A wanted 6 marks the row that falls back to the initial lives; the challenge load takes
        // its own 8 there. The other rows expect the same in both modes.
        EXPECT_EQ(challenge.m_nLives, c.wantLives == 6 ? 8 : c.wantLives);
    }
}

TEST_F(SaveDataTest, MissingFilesLoadNothingAndSayso)
{
    cSaveData save;
    // Any value other than the default works here; it shows that a load without a file returns 0
    // before touching the record.
    save.m_nTotalScore = 77;
    EXPECT_EQ(save.LoadStory(0), 0);
    EXPECT_EQ(save.LoadChallenge(), 0);
    EXPECT_EQ(save.m_nTotalScore, 77);
}

TEST_F(SaveDataTest, SlotPathsNumberFromOne)
{
    // The index counts from 0 and the file number from 1, padded to at least two digits. Index 99
    // therefore gives three digits and is not cut.
    const std::pair<int, const char*> cases[] = {
        {0, "user_data\\story\\Story01.dat"},
        {8, "user_data\\story\\Story09.dat"},
        {98, "user_data\\story\\Story99.dat"},
        {99, "user_data\\story\\Story100.dat"},
    };
    for (const auto& [slot, path] : cases) {
        char out[kMaxPath];
        GetSlotPath(out, slot);
        EXPECT_STREQ(out, path);
    }
}

TEST_F(SaveDataTest, SavingASlotMarksItsLineOnlyWhenTheFileWasWritten)
{
    CheckedVector<cSlotInfo> slots(kSlotCount);
    cSaveData save;
    save.m_nTotalScore = 5;
    ASSERT_EQ(save.SaveSlot(2, slots), 1);
    EXPECT_EQ(slots[2].m_bExists, 1);
    EXPECT_GE(slots[2].m_SavedAt.wYear, 2024);
    EXPECT_EQ(slots[2].m_SavedAt.wYear, save.m_SavedAt.wYear);
    // Equal milliseconds show that the line received the very time stamped into the record, not a
    // second reading of the clock.
    EXPECT_EQ(slots[2].m_SavedAt.wMilliseconds, save.m_SavedAt.wMilliseconds);
    EXPECT_TRUE(std::filesystem::exists("user_data/story/Story03.dat"));

    // With its folder gone the file cannot be created, which makes the save fail without any
    // damage to the record.
    std::filesystem::remove_all("user_data/story");
    EXPECT_EQ(save.SaveSlot(3, slots), 0);
    EXPECT_EQ(slots[3].m_bExists, 0);
}

TEST_F(SaveDataTest, ALoadedSlotIsTheSlotSavedToNext)
{
    CheckedVector<cSlotInfo> slots(kSlotCount);
    cSaveData save;
    save.m_nSlot = 0;
    ASSERT_EQ(save.SaveSlot(0, slots), 1);
    // The player's copy of the first slot's file as the fifth.
    std::filesystem::copy_file("user_data/story/Story01.dat", "user_data/story/Story05.dat");
    // The copied file still holds slot 0 in its own field. LoadStory has to replace that with the
    // index it was given, or the next save would go to the first slot.
    for (int32_t slot : {4, 0}) {
        cSaveData loaded;
        ASSERT_EQ(loaded.LoadStory(slot), 1);
        EXPECT_EQ(loaded.m_nSlot, slot);
    }
}

TEST_F(SaveDataTest, AFailedSaveIsToldOnceUnlessThePlayerAskedForIt)
{
    // Three failed saves give one box when the program saves by itself, and three when the player
    // asked, since each request deserves an answer.
    const std::pair<bool, size_t> cases[] = {{false, 1}, {true, 3}};
    std::filesystem::remove_all("user_data/story");
    for (const auto& [asked, boxCount] : cases) {
        ForgetToldFileProblems();
        ScriptedMessageBoxes boxes;
        CheckedVector<cSlotInfo> slots(kSlotCount);
        cSaveData save;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(save.SaveSlot(1, slots, asked), 0);
        EXPECT_EQ(boxes.Boxes().size(), boxCount) << asked;
    }
}

TEST_F(SaveDataTest, LoadAllSlotsReadsEachFileFromAFreshRecord)
{
    SaveFile good;
    good.savedAt[0] = 2021;
    WriteBytes("user_data/story/Story01.dat", good.Build().data);
    // A damaged file after a good one: nothing of the good one may show through.
    std::vector<unsigned char> damaged = good.Build().data;
    // 200 bytes reach past the saved time, which ends at 173, and stop among the stock flags. The
    // time is thus complete when the load fails, and must still not mark the slot as existing.
    damaged.resize(200);
    WriteBytes("user_data/story/Story02.dat", damaged);
    good.savedAt[0] = 2022;
    WriteBytes("user_data/story/Story04.dat", good.Build().data);

    CheckedVector<cSlotInfo> slots(kSlotCount);
    slots[2].m_bExists = 1;  // a line whose file is gone
    ForgetToldFileProblems();
    ScriptedMessageBoxes boxes;
    LoadAllSlots(slots);
    LoadAllSlots(slots);
    // The damaged file is told once; the missing ones are no fault.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // rfind with position 0 tests only the start of the text, since what follows the second path
    // is not fixed here. The box text is Shift-JIS and is converted to match the UTF-8 literal.
    EXPECT_EQ(SjisToUtf8(boxes.Boxes()[0].text).rfind("user_data\\story\\Story02.dat の読み込みに失敗しました！\n"
                                                      "user_data\\story\\Story02.dat: ",
                                                      0),
              0u)
        << SjisToUtf8(boxes.Boxes()[0].text);
    EXPECT_EQ(slots[0].m_bExists, 1);
    EXPECT_EQ(slots[0].m_SavedAt.wYear, 2021);
    EXPECT_EQ(slots[1].m_bExists, 0);
    EXPECT_EQ(slots[2].m_bExists, 0);
    EXPECT_EQ(slots[3].m_bExists, 1);
    EXPECT_EQ(slots[3].m_SavedAt.wYear, 2022);
    EXPECT_EQ(slots[98].m_bExists, 0);
}

TEST_F(SaveDataTest, CopiesOwnTheirStoredCharacters)
{
    cSaveData save;
    StoredChara(save).m_Flows = {1};
    cSaveData copy(save);
    StoredChara(copy).m_Flows.push_back(2);
    // Assignment is tested apart from the copy constructor. The copy is cleared only afterwards,
    // so a shared character would lose its {1, 2} in the assigned record too.
    cSaveData assigned;
    assigned = copy;
    StoredChara(copy).m_Flows.clear();
    EXPECT_EQ(StoredChara(save).m_Flows, (CheckedVector<int32_t>{1}));
    EXPECT_EQ(StoredChara(assigned).m_Flows, (CheckedVector<int32_t>{1, 2}));
}

// A plain TEST has no LinkedProject, so nothing supplies a character definition and the data
// version is set by hand. Load and Save both have to fail, and Save must leave no file behind.
TEST(SaveDataWithoutCharaType, AStoredCharacterIsRefusedWithAClearError)
{
    TempDir dir;
    SetDataVersion(680, 0);
    SaveFile file;
    WriteBytes("Story01.dat", file.Build().data);
    cSaveData save;
    EXPECT_EQ(save.Load("Story01.dat"), 0);
    EXPECT_NE(LastDataFileError().find("character definition"), std::string::npos);
    EXPECT_EQ(save.Save("out.dat"), 0);
    EXPECT_FALSE(std::filesystem::exists("out.dat"));
}

} // namespace
