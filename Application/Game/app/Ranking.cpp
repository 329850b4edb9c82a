/*
 * Keeps the best results of a stage and reads and writes them as files. A set holds one table per
 * genre, and a table holds its places with the best first. The plain fields are registered with
 * the base record, while the nested lists are read and written after it by the Load and Save
 * overrides. The functions at the end build the file's path from sub-mode and stage key and fall
 * back to an empty set when nothing can be read.
 */
#include "app/Ranking.h"

#include "data/GameTables.h"
#include "framework/FileProblem.h"
#include "framework/FormatString.h"
#include "framework/Path.h"

RankingEntry::RankingEntry()
{
    ShareFieldTables(nDataVersion);
}

RankingEntry::RankingEntry(const RankingEntry& other)
    : DataRecord(other), m_bUsed(other.m_bUsed), m_nValue(other.m_nValue), m_strName(other.m_strName)
{
    ShareFieldTables(nDataVersion);
}

RankingEntry& RankingEntry::operator=(const RankingEntry& other)
{
    m_bUsed = other.m_bUsed;
    m_nValue = other.m_nValue;
    m_strName = other.m_strName;
    return *this;
}

void RankingEntry::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_bUsed);
    AddField(&m_nValue);
    AddString(&m_strName);
}

RankingTable::RankingTable()
{
    ShareFieldTables(nDataVersion);
    Reset();
}

RankingTable::RankingTable(const RankingTable& other)
    : DataRecord(other), m_Entries(other.m_Entries), m_nOrder(other.m_nOrder)
{
    ShareFieldTables(nDataVersion);
}

RankingTable& RankingTable::operator=(const RankingTable& other)
{
    m_Entries = other.m_Entries;
    m_nOrder = other.m_nOrder;
    return *this;
}

void RankingTable::RegisterFields(int32_t version)
{
    // m_Entries is not registered: Load and Save handle the list themselves, after the base's
    // fields and in the same order.
    ClearFields();
    AddField(&m_nOrder);
}

void RankingTable::Load(DataFile& file)
{
    DataRecord::Load(file);
    ReadRecordVector(m_Entries, file, RecordListForm::Empty);
}

void RankingTable::Save(DataFile& file)
{
    DataRecord::Save(file);
    WriteRecordVector(m_Entries, file);
}

void RankingTable::Reset()
{
    DataRecord::Reset();
    m_Entries.assign(kPlaceCount, RankingEntry());
}

// An unused place is taken at once. The comparison is strict, so a newcomer goes behind its
// equals: with order 1 and values 900, 700, 700, 500, a new 700 gets index 3.
int32_t RankingTable::FindPosition(int32_t value) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        const RankingEntry& entry = m_Entries[i];
        if (!entry.m_bUsed)
            return static_cast<int32_t>(i);
        if (m_nOrder == 1 ? entry.m_nValue < value : value < entry.m_nValue)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void RankingTable::Insert(const std::string& name, int32_t value)
{
    if (m_Entries.empty())
        return;
    int32_t position = FindPosition(value);
    RankingEntry entry;
    entry.m_bUsed = 1;
    entry.m_strName = name;
    entry.m_nValue = value;
    // The list grows by one and then loses its last entry. At position 3 of 20, the old places 3
    // to 18 move down one and the old 19 drops out. With -1 the new entry is itself last and is
    // dropped, which leaves the table as it was.
    if (position >= 0)
        m_Entries.insert(m_Entries.begin() + position, entry);
    else
        m_Entries.push_back(entry);
    m_Entries.pop_back();
}

RankingSet::RankingSet()
{
    Reset();
}

RankingSet::RankingSet(const RankingSet& other) : DataRecord(other), m_Tables(other.m_Tables) {}

RankingSet& RankingSet::operator=(const RankingSet& other)
{
    m_Tables = other.m_Tables;
    return *this;
}

void RankingSet::Load(DataFile& file)
{
    DataRecord::Load(file);
    ReadRecordVector(m_Tables, file, RecordListForm::Empty);
    if (file.Failed())
        return;
    if (nFileVersion > 180) {
        // Play shows and fills one table per genre.
        if (m_Tables.size() < static_cast<size_t>(kRankingGenreCount))
            file.Fail(FormatString("the ranking holds %d tables of %d", static_cast<int>(m_Tables.size()),
                                   kRankingGenreCount));
        return;
    }
    // Files up to version 180 may hold another number of tables, so the list is brought to five,
    // and the two tables for what is left of HP and SP are set to rank higher values first.
    m_Tables.resize(kRankingGenreCount, RankingTable());
    m_Tables[RANK_HP_LEFT].m_nOrder = 1;
    m_Tables[RANK_SP_LEFT].m_nOrder = 1;
}

void RankingSet::Save(DataFile& file)
{
    DataRecord::Save(file);
    WriteRecordVector(m_Tables, file);
}

void RankingSet::Reset()
{
    // Clear time, index 2, is the one genre where the lower value wins.
    static const int32_t kOrders[kRankingGenreCount] = {1, 1, 0, 1, 1};
    DataRecord::Reset();
    m_Tables.assign(kRankingGenreCount, RankingTable());
    for (int32_t genre = 0; genre < kRankingGenreCount; ++genre)
        m_Tables[static_cast<size_t>(genre)].m_nOrder = kOrders[genre];
}

bool MakeRankingPath(std::string& out, int32_t subMode, const std::string& stageKey)
{
    if (subMode < 0 || subMode > 2)
        return false;
    std::string name = stageKey;
    StripDirectory(name);
    // The sub-mode picks one of three consecutive path entries. The extension has no dot of its
    // own: the key "a\b." gives "b." and then "b.rkg".
    out = FormatString("%s%s%s", PathTable[PATH_STORY_RANKINGS + subMode], name.c_str(),
                       ExtensionTable[EXT_RANKING]);
    return true;
}

int LoadRankingFile(RankingSet& set, int32_t subMode, const std::string& stageKey)
{
    std::string path;
    if (MakeRankingPath(path, subMode, stageKey)) {
        // Read into a copy: a damaged file must not leave half a table behind.
        RankingSet loaded;
        if (loaded.Load(path.c_str())) {
            set = loaded;
            return 1;
        }
        // A damaged file is told once and read as an empty ranking.
        if (PathExists(path))
            TellReadRefused("ranking " + path, path, LastDataFileError());
    }
    set.Reset();
    return 0;
}

int SaveRankingFile(RankingSet& set, int32_t subMode, const std::string& stageKey)
{
    std::string path;
    if (!MakeRankingPath(path, subMode, stageKey))
        return 0;
    if (set.Save(path.c_str()))
        return 1;
    TellSaveFailed(path, LastDataFileError(), LastDataFileReason());
    return 0;
}
