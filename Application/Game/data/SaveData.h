#pragma once
#include "framework/CheckedVector.h"
#include "framework/DataRecord.h"
#include "framework/Path.h"

#include <cstdint>
#include <memory>
#include <string>

class cWorldMapEventPage;

// A local date and time in the 16-byte layout of the save files: eight unsigned 16-bit
// values, little-endian.
struct SystemTime {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;  // 0 Sunday
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};
SystemTime GetLocalSystemTime();
void ReadSystemTime(DataFile& file, SystemTime& time);
void WriteSystemTime(DataFile& file, const SystemTime& time);

constexpr int32_t kUnlimitedLives = 999999;
constexpr int32_t kStockItemCount = 25;
constexpr int32_t kWorldCount = 1000;
constexpr int32_t kCommonVarCount = 256;
constexpr int32_t kRankingTableCount = 5;

// One stored character of the stock: a character definition and the hero's HP, SP,
// time left, lives and BGM. Only the five integers are registered; the definition
// follows them in the file.
class cSaveChara : public DataRecord {
public:
    using DataRecord::Load;
    using DataRecord::Save;

    cSaveChara();
    cSaveChara(const cSaveChara& other);
    cSaveChara(cSaveChara&& other) noexcept = default;
    cSaveChara& operator=(const cSaveChara& other);
    cSaveChara& operator=(cSaveChara&& other) = default;

    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Reset();

    // The definition, made with its defaults on first use; null while no character
    // definition type is installed.
    DataRecord* Chara();

    int32_t m_nHp = 0;
    int32_t m_nSp = 0;
    int32_t m_nTime = 0;
    int32_t m_nLives = 0;
    int32_t m_nBgm = 0;

private:
    std::unique_ptr<DataRecord> m_pChara;
};

// High score of one stage key.
class cStageHighScore : public DataRecord {
public:
    cStageHighScore() { Reset(); }
    void RegisterFields(int32_t version) override;

    std::string m_strKey;
    int32_t m_nScore = 0;
};

// Progress of one challenge world.
class cChallengeRecord : public DataRecord {
public:
    cChallengeRecord() { Reset(); }
    void RegisterFields(int32_t version) override;

    int32_t m_bCleared = 0;
    int32_t m_nHighScore = 0;
};

class cSaveData;

// One line of the story slot list.
class cSlotInfo : public DataRecord {
public:
    cSlotInfo() { Reset(); }
    void RegisterFields(int32_t version) override;
    void SetFrom(const cSaveData& save);

    int32_t m_bExists = 0;
    SystemTime m_SavedAt;
};

constexpr int32_t kSlotCount = 99;

// The play progress: the content of a story slot file, of the challenge file and of
// the stage-start copies in replay files.
class cSaveData : public DataRecord {
public:
    using DataRecord::Load;
    using DataRecord::Save;

    cSaveData();

    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Reset();
    void Validate();

    // Story slots (0-based) and the challenge file. The loads read the whole file into
    // a copy first: a missing or damaged file leaves this record as it was and gives 0;
    // a damaged one is told (once), as is one whose lists are shorter than play uses.
    // A failed save is told once per file, or each time when the player `asked` for it.
    int SaveSlot(int32_t slot, CheckedVector<cSlotInfo>& slots, bool asked = false);
    int LoadStory(int32_t slot);
    int LoadChallenge();

    // The stock between stages. `hero` selects the stored character; the definitions
    // are the data model's character records.
    void CarryOverFromStage(int32_t hero, const DataRecord& heroChara, int32_t hp, int32_t sp,
                            int32_t effectNumber, int32_t effectRunType, int32_t effectLoop,
                            int32_t timeLeft, int32_t lives, int32_t bgm);
    void CarryOverToStage(int32_t hero, DataRecord& heroChara, int32_t& stageTimeLimit, int32_t& stageBgm);
    void CarryOverHpSp(int32_t hero, int32_t& hp, int32_t& sp);
    void ClearCarriedFlags();

    // The stage-start snapshot.
    void SaveStartStatus();
    void RestoreStartStatus(int32_t retry);
    void ResetPlayCounters();
    // The run's five totals (total score, time left, clear time, HP and SP left) become 0.
    void ClearStageTotals();

    // Stage keys, high scores and the ranking table shown.
    void ParseStageName(const char* fileName);
    void RecordHighScore(const std::string& key, int32_t score);
    int32_t GetHighScore(const std::string& key) const;
    void SumHighScores();
    void StepRankingGenre(int32_t mode, int32_t step);

    int32_t m_bStockValid = 0;
    CheckedVector<int32_t> m_StockStored;
    CheckedVector<cSaveChara> m_StockChara;
    int32_t m_nMapX = 0;
    int32_t m_nMapY = 0;
    cWorldMapEventPage* m_pStartPage = nullptr;
    CheckedVector<int32_t> m_WorldCleared;
    int32_t m_nRound = 0;
    CheckedVector<int32_t> m_CommonVars;
    std::string m_strStage;
    int32_t m_nWorld = 0;
    int32_t m_nPart = 0;
    int32_t m_nContinueLives = 0;
    int32_t m_nLives = 0;
    int32_t m_nStageScore = 0;
    int32_t m_nTotalScore = 0;
    int32_t m_nHighScoreTotal = 0;
    int32_t m_nTimeLeftTotal = 0;
    int32_t m_nClearTimeTotal = 0;
    int32_t m_nHpLeftTotal = 0;
    int32_t m_nSpLeftTotal = 0;
    int32_t m_bMultiPart = 0;
    int32_t m_nBgm = 0;
    int32_t m_nBgmLoop = 0;
    int32_t m_nMapDir = 0;
    int32_t m_bFromStage = 0;
    int32_t m_nReturnX = 0;
    int32_t m_nReturnY = 0;
    CheckedVector<cStageHighScore> m_HighScores;
    int32_t m_nChallengeOpen = 0;
    CheckedVector<cChallengeRecord> m_ChallengeRecords;
    CheckedVector<int32_t> m_StartVars;
    int32_t m_nStartLives = 0;
    int32_t m_nStartTotalScore = 0;
    int32_t m_nSlot = 0;
    int32_t m_bAutoSave = 0;
    SystemTime m_SavedAt;
    std::string m_strEntryName;
    int32_t m_bRankView = 0;
    int32_t m_nRankGenre = 0;
    int32_t m_bNextStart = 0;
    int32_t m_nNextStartX = 0;
    int32_t m_nNextStartY = 0;
    int32_t m_nNextStartDir = 0;

private:
    bool LoadWhole(const char* fileName);
    // Fails the read of a progress whose lists are shorter than play uses them.
    void CheckPlayable(DataFile& file) const;
    void NormaliseLives(int32_t mode);
    bool InStock(int32_t item) const;

    // The file's value in the place of the start page: meaningless outside the run
    // that wrote it, kept only so that a file is written back as it was read.
    int32_t m_nStartPageValue = 0;
};

// Writes into `out` (kMaxPath bytes) "user_data\story\Story", the slot number + 1 in at
// least two digits, and ".dat".
void GetSlotPath(char* out, int32_t slot);
// Fills every line of the list from the slot files.
void LoadAllSlots(CheckedVector<cSlotInfo>& slots);
