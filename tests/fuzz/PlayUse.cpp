#include "PlayUse.h"

#include "data/GameSaveLinks.h"
#include "data/SaveData.h"
#include "framework/CheckedVector.h"

#include <cstdlib>
#include <memory>

BadIndexIsAFinding::BadIndexIsAFinding()
{
    SetFatalCloseHook([] { std::abort(); });
}

BadIndexIsAFinding::~BadIndexIsAFinding()
{
    SetFatalCloseHook([] {});
}

namespace {

// The common variables a stage's conditions and messages read, and the world numbers
// the map's pages give.
constexpr int32_t kVarNumbers = kCommonVarCount;
constexpr int32_t kWorldNumbers = kWorldCount;

// The ranking view beside the map or the list shows the table of the progress's genre.
void ShowRankingTable(cSaveData& save, int32_t mode)
{
    save.StepRankingGenre(mode, 0);
    CheckedVector<int32_t> tables(kRankingTableCount);
    tables.CheckedAt(save.m_nRankGenre);
    save.StepRankingGenre(mode, 1);
    save.StepRankingGenre(mode, -1);
    tables.CheckedAt(save.m_nRankGenre);
}

// One try of a stage from its start to its clear.
void PlayStage(cSaveData& save)
{
    std::unique_ptr<DataRecord> hero = EdCharaStockType().Create();
    int32_t timeLimit = 300, bgm = 1, hp = 10, sp = 10;
    save.SaveStartStatus();
    save.CarryOverToStage(0, *hero, timeLimit, bgm);
    save.CarryOverHpSp(0, hp, sp);
    for (int32_t n = 0; n < kVarNumbers; ++n)
        save.m_CommonVars.CheckedAt(n) += 1;
    save.RestoreStartStatus(0);
    save.RestoreStartStatus(1);
    save.CarryOverFromStage(0, *hero, hp, sp, 0, 0, 0, timeLimit, save.m_nLives, bgm);
    save.ClearCarriedFlags();
}

} // namespace

void PlayStoryFrom(cSaveData& save)
{
    BadIndexIsAFinding finding;
    save.SumHighScores();
    ShowRankingTable(save, 0);
    save.ParseStageName("data\\vekm\\Stage1.vekm_680");
    save.GetHighScore(save.m_strStage);
    PlayStage(save);
    for (int32_t world = 0; world < kWorldNumbers; ++world)
        save.m_WorldCleared.CheckedAt(world) = 1;
    save.RecordHighScore(save.m_strStage, save.m_nTotalScore);
    save.ResetPlayCounters();
    CheckedVector<cSlotInfo> slots(1);
    save.SaveSlot(0, slots);
}

void PlayChallengeFrom(cSaveData& save)
{
    BadIndexIsAFinding finding;
    ShowRankingTable(save, 1);
    const int32_t worlds = SaveDataProject().ChallengeWorlds();
    for (int32_t world = 1; world <= worlds; ++world) {
        save.m_ChallengeRecords.CheckedAt(world - 1).m_bCleared = 1;
        PlayStage(save);
    }
}
