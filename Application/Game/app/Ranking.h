#pragma once
#include "framework/CheckedVector.h"
#include "framework/DataRecord.h"

#include <cstdint>

struct DDSURFACEDATA;
#include <string>

// One place of a ranking table.
class RankingEntry : public DataRecord {
public:
    using DataRecord::Load;
    using DataRecord::Save;

    RankingEntry();
    RankingEntry(const RankingEntry& other);
    RankingEntry(RankingEntry&& other) noexcept = default;
    RankingEntry& operator=(const RankingEntry& other);
    void RegisterFields(int32_t version) override;

    int32_t m_bUsed = 0;  // 1: the place holds a result
    int32_t m_nValue = 0;
    std::string m_strName;
};

// The places of one genre, best first.
class RankingTable : public DataRecord {
public:
    using DataRecord::Load;
    using DataRecord::Save;

    static constexpr int32_t kPlaceCount = 20;

    RankingTable();
    RankingTable(const RankingTable& other);
    RankingTable(RankingTable&& other) noexcept = default;
    RankingTable& operator=(const RankingTable& other);
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Reset();

    // The place a new value would take (after every equal value), or -1.
    int32_t FindPosition(int32_t value) const;
    // Enters a result; the table keeps its length.
    void Insert(const std::string& name, int32_t value);
    // The table of genre `genre` in the small font at (x, y), row `highlight` marked
    // (-1 none); the genre switch hint shows when `subMode` records two genres or more.
    void Draw(DDSURFACEDATA* surface, int32_t x, int32_t y, int32_t genre, int32_t highlight, int32_t subMode);

    CheckedVector<RankingEntry> m_Entries;
    int32_t m_nOrder = 0;  // 1: a higher value ranks first; 0: a lower one
};

// Genres, by table index.
enum RankingGenre : int32_t {
    RANK_SCORE = 0,
    RANK_TIME_LEFT = 1,
    RANK_CLEAR_TIME = 2,
    RANK_HP_LEFT = 3,
    RANK_SP_LEFT = 4,
};
constexpr int32_t kRankingGenreCount = 5;

// The rankings of one stage and sub-mode: one table per genre.
class RankingSet : public DataRecord {
public:
    using DataRecord::Load;
    using DataRecord::Save;

    RankingSet();
    RankingSet(const RankingSet& other);
    RankingSet(RankingSet&& other) noexcept = default;
    RankingSet& operator=(const RankingSet& other);
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Reset();
    // Table `genre` of the set, as RankingTable::Draw.
    void DrawTable(DDSURFACEDATA* surface, int32_t x, int32_t y, int32_t genre, int32_t highlight, int32_t subMode);

    CheckedVector<RankingTable> m_Tables;
};

// "user_data\story\", "...\challenge\" or "...\free\" by sub-mode, the stage key without
// its directory (it ends with its dot) and "rkg". False for any other sub-mode.
bool MakeRankingPath(std::string& out, int32_t subMode, const std::string& stageKey);
// 1 when the file loaded; otherwise the set is reset and 0.
int LoadRankingFile(RankingSet& set, int32_t subMode, const std::string& stageKey);
// 1 when the path could be made and the file written.
int SaveRankingFile(RankingSet& set, int32_t subMode, const std::string& stageKey);

// The stage result panel at (x, y) in the small font: one row per genre the stage (and,
// outside a test play, the sub-mode) records, the run totals of the current progress,
// and a new-record mark for every place reached in `positions`.
void DrawStageResult(DDSURFACEDATA* surface, int32_t x, int32_t y, const CheckedVector<int32_t>& positions,
                     int32_t subMode, bool testPlay);
