/*
 * Writes database files, runs them through the round-trip helpers and compares what comes out with
 * what went in. The first two tests save a full set with cDatabase, queue one input and output
 * path per file, run the whole queue in one call and only then look at each run's code and error.
 * A good file must end with code 0 and identical bytes, a damaged one with code 1 and no output.
 * The last test feeds in one hand-written file of an older version.
 */
#include "data/Database.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "support/Roundtrip.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Bytes = std::vector<unsigned char>;

// A project folder whose ten database files hold more than their defaults.
void WriteProjectDatabase()
{
    SetDataVersion(680, 0);
    std::filesystem::create_directories("data/database");
    cDatabase db;
    db.m_AnimeSets.resize(3);
    db.m_AnimeSets[2].m_strName = Utf8ToSjis("基本");
    db.m_AnimeSets[2].m_Animes[3].m_Frames.resize(4);
    db.m_Animes[1].m_Frames[0].m_bCommand = 1;
    db.m_SwordTypes[0].m_Positions.resize(3);
    db.m_Effects[1].m_Frames.resize(2);
    db.m_CharaEffects[1].m_nParams[4] = 7;
    db.m_ScrEffects[1].m_nKind = kScrEffectLens;
    db.m_Pictures[1].m_strFileName = Utf8ToSjis("bmp\\picture\\絵.bmp");
    db.m_Sounds.resize(4);
    db.m_Bgms[1].m_bNameFromFile = 1;
    ASSERT_EQ(db.SaveDatabases(), 1);
}

// Keeps what follows the last backslash of a stored name. A name without one comes back whole,
// since npos + 1 wraps round to 0.
std::string Base(const char* stored)
{
    std::string name = stored;
    return name.substr(name.find_last_of('\\') + 1);
}

TEST(DatabaseRoundtripTest, EachDatabaseFileSurvivesTheTool)
{
    TempDir dir;
    WriteProjectDatabase();
    std::filesystem::create_directories("out");
    std::vector<RoundtripRun> runs;
    for (const char* stored : DatabaseFileNames)
        runs.emplace_back("data/database/" + Base(stored), "out/" + Base(stored));
    RunRoundtrips(runs);
    for (const RoundtripRun& run : runs) {
        ASSERT_EQ(run.code, 0) << run.in << ": " << run.error;
        EXPECT_EQ(ReadBytes(run.out), ReadBytes(run.in)) << run.in;
    }
}

TEST(DatabaseRoundtripTest, ADamagedFileIsRefusedAndNothingIsWritten)
{
    TempDir dir;
    WriteProjectDatabase();
    std::vector<RoundtripRun> runs;
    for (const char* stored : DatabaseFileNames) {
        Bytes bytes = ReadBytes("data/database/" + Base(stored));
        std::string name = Base(stored);
        // One file loses its last three bytes. The other is a header alone: version 680 (A8 02), a
        // count of 0x7FFFFFFF and four zero bytes, far too few for that many records.
        struct {
            const char* what;
            Bytes file;
        } damaged[] = {
            {"cut", Bytes(bytes.begin(), bytes.end() - 3)},
            {"huge", {0xA8, 0x02, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}},
        };
        for (const auto& d : damaged) {
            const std::string folder = std::string("bad-") + d.what;
            std::filesystem::create_directories(folder);
            WriteBytes(folder + "/" + name, d.file);
            runs.emplace_back(folder + "/" + name, "out-" + std::string(d.what) + "-" + name);
        }
    }
    RunRoundtrips(runs);
    for (const RoundtripRun& run : runs) {
        const std::string name = std::filesystem::path(run.in).filename().string();
        EXPECT_EQ(run.code, 1) << run.in;
        EXPECT_NE(run.error.find(name), std::string::npos) << run.error;
        // The first newline has to be the last character, so the message is a single finished
        // line.
        EXPECT_EQ(run.error.find('\n'), run.error.size() - 1) << "one line: " << run.error;
        EXPECT_FALSE(std::filesystem::exists(run.out)) << run.in;
    }
}

TEST(DatabaseRoundtripTest, AnOlderFileIsWrittenAtTheCurrentVersion)
{
    TempDir dir;
    // A sound list of version 150: one entry with no fields, a name and a file name.
    Bytes old = {0x96, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 4, 0, 0, 0, 'a', '.', 'w', 0};
    WriteBytes("sound.DAT", old);
    ASSERT_EQ(RunRoundtrip("sound.DAT", "new.dat"), 0);
    // 680 is 0x2A8, hence A8 02 in front. The entry gains its one field, stored as 0, and keeps
    // both strings byte for byte.
    Bytes expected = {0xA8, 0x02, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                      2, 0, 0, 0, 2, 0, 0, 0, 'a', 0, 4, 0, 0, 0, 'a', '.', 'w', 0};
    EXPECT_EQ(ReadBytes("new.dat"), expected);
}

} // namespace
