// The ranking of a stage as play uses it: read where the game keeps it when the stage
// is chosen, each genre's table shown, a result placed and entered in every table, and
// the file saved again.
#include "FuzzSupport.h"
#include "PlayUse.h"
#include "app/Ranking.h"
#include "framework/FileProblem.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetDataVersion(kCurrentDataVersion, 1);
    ForgetToldFileProblems();
    WriteFuzzInput("Stage1.rkg", data, size);  // the first write makes the folder current
    std::filesystem::create_directories("user_data/story");
    WriteFuzzInput("user_data/story/Stage1.rkg", data, size);
    const std::string stage = "data\\vekm\\Stage1.";
    RankingSet rankings;
    LoadRankingFile(rankings, 0, stage);
    BadIndexIsAFinding finding;
    for (int32_t genre = 0; genre < kRankingGenreCount; ++genre) {
        rankings.DrawTable(nullptr, 0, 0, genre, -1, 0);
        RankingTable& table = rankings.m_Tables.CheckedAt(genre);
        const int32_t position = table.FindPosition(100 * genre);
        table.Insert("abc", 100 * genre);
        rankings.DrawTable(nullptr, 0, 0, genre, position, 0);
    }
    SaveRankingFile(rankings, 0, stage);
    return 0;
}
