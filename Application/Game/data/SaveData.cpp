/*
 * Reads, checks and writes the play progress with its nested records and saved time, and handles
 * the story slot files and the challenge file. Plain integers and texts go through the registered
 * field table; the time, the lists and the character definitions follow it by explicit calls, so
 * Load and Save must keep the same order. LoadStory and LoadChallenge read into a copy that
 * replaces the live progress only if the whole read succeeds. Validate takes its limits from the
 * installed project and stored characters need the installed stock type, so both have to be in
 * place before files are read.
 */
#include "data/SaveData.h"

#include "data/GameTables.h"
#include "data/SaveDataLinks.h"
#include "framework/FileProblem.h"
#include "framework/FormatString.h"
#include "framework/Path.h"

#include <cstdio>
#include <ctime>

// ---------------------------------------------------------------- saved time

SystemTime GetLocalSystemTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    SystemTime t;
    t.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    t.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    t.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    t.wDay = static_cast<uint16_t>(local.tm_mday);
    t.wHour = static_cast<uint16_t>(local.tm_hour);
    t.wMinute = static_cast<uint16_t>(local.tm_min);
    // A leap second can arrive as 60; it is stored as 59.
    t.wSecond = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    t.wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
    return t;
}

namespace {

// Gives the fields in file order, with the day of the week before the day of the month; reading
// and writing both rely on it.
uint16_t* TimeFields(SystemTime& t, int i)
{
    uint16_t* fields[8] = {&t.wYear, &t.wMonth, &t.wDayOfWeek, &t.wDay,
                           &t.wHour, &t.wMinute, &t.wSecond, &t.wMilliseconds};
    return fields[i];
}

} // namespace

void ReadSystemTime(DataFile& file, SystemTime& time)
{
    // All 16 bytes are read before a field is touched, so a failed read leaves the time as it was.
    uint8_t bytes[16];
    if (!file.Read(bytes, sizeof bytes))
        return;
    // Low byte first: the bytes E8 07 give 0x07E8, the year 2024.
    for (int i = 0; i < 8; ++i)
        *TimeFields(time, i) = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
}

void WriteSystemTime(DataFile& file, const SystemTime& time)
{
    SystemTime copy = time;
    uint8_t bytes[16];
    for (int i = 0; i < 8; ++i) {
        uint16_t value = *TimeFields(copy, i);
        bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
    file.Write(bytes, sizeof bytes);
}

// ---------------------------------------------------------------- element records

cSaveChara::cSaveChara()
{
    Reset();
}

// The definition is held by a unique_ptr to its base, so the installed stock type has to clone it.
// With none installed the copy has no definition until Chara() can make a default one.
cSaveChara::cSaveChara(const cSaveChara& other)
    : DataRecord(other), m_nHp(other.m_nHp), m_nSp(other.m_nSp), m_nTime(other.m_nTime),
      m_nLives(other.m_nLives), m_nBgm(other.m_nBgm)
{
    if (other.m_pChara && StockCharaType())
        m_pChara = StockCharaType()->Clone(*other.m_pChara);
}

cSaveChara& cSaveChara::operator=(const cSaveChara& other)
{
    if (this == &other)
        return *this;
    // The clone is made before a member changes, so an exception there leaves this record whole.
    cSaveChara copy(other);
    DataRecord::operator=(other);
    m_nHp = other.m_nHp;
    m_nSp = other.m_nSp;
    m_nTime = other.m_nTime;
    m_nLives = other.m_nLives;
    m_nBgm = other.m_nBgm;
    m_pChara = std::move(copy.m_pChara);
    return *this;
}

void cSaveChara::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nHp);
    AddField(&m_nSp);
    AddField(&m_nTime);
    AddField(&m_nLives);
    AddField(&m_nBgm);
}

void cSaveChara::Reset()
{
    DataRecord::Reset();
    m_pChara.reset();
    Chara();
}

DataRecord* cSaveChara::Chara()
{
    if (!m_pChara && StockCharaType())
        m_pChara = StockCharaType()->Create();
    return m_pChara.get();
}

void cSaveChara::Load(DataFile& file)
{
    // The definition starts where the five integers end, so it is not read after they failed.
    DataRecord::Load(file);
    if (file.Failed())
        return;
    if (DataRecord* chara = Chara())
        chara->Load(file);
    else
        file.Fail("a stored character cannot be read: no character definition record is installed");
}

void cSaveChara::Save(DataFile& file)
{
    DataRecord::Save(file);
    if (DataRecord* chara = Chara())
        chara->Save(file);
    else
        file.Fail("a stored character cannot be written: no character definition record is installed");
}

void cStageHighScore::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nScore);
    AddString(&m_strKey);
}

void cChallengeRecord::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_bCleared);
    AddField(&m_nHighScore);
}

void cSlotInfo::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_bExists);
}

void cSlotInfo::SetFrom(const cSaveData& save)
{
    m_bExists = 1;
    m_SavedAt = save.m_SavedAt;
}

// ---------------------------------------------------------------- cSaveData

namespace {

// Smallest size of a list element in the file: a record block of its fields and strings.
constexpr size_t kSaveCharaMinBytes = 4 + 5 * 4 + 4;
constexpr size_t kHighScoreMinBytes = 4 + 4 + 4 + 4;
constexpr size_t kChallengeRecordMinBytes = 4 + 2 * 4 + 4;

// Rebuilds the list from the file, one new element at a time, so a damaged count
// never allocates more than the file can fill.
template <typename T>
void LoadRecordList(CheckedVector<T>& list, DataFile& file, size_t minElementBytes)
{
    int32_t count = file.ReadCount(minElementBytes);
    if (file.Failed())
        return;
    list.clear();
    // Stops at the first failed element, which may stay in the list half read; the caller has to
    // test file.Failed() before using the list.
    for (int32_t i = 0; i < count && !file.Failed(); ++i) {
        list.emplace_back();
        list.back().Load(file);
    }
}

} // namespace

cSaveData::cSaveData()
{
    ShareFieldTables(nDataVersion);
    Reset();
}

// Some fields exist only from a certain version on: version 182 has the HP and SP totals but not
// m_nMapDir, which needs 194.
void cSaveData::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_bStockValid);
    AddField(&m_nMapX);
    AddField(&m_nMapY);
    AddField(&m_nStartPageValue);
    AddField(&m_nRound);
    AddField(&m_nWorld);
    AddField(&m_nPart);
    AddField(&m_nContinueLives);
    AddField(&m_nLives);
    AddField(&m_nStageScore);
    AddField(&m_nTotalScore);
    AddField(&m_nHighScoreTotal);
    AddField(&m_nTimeLeftTotal);
    AddField(&m_nClearTimeTotal);
    if (version >= 182) {
        AddField(&m_nHpLeftTotal);
        AddField(&m_nSpLeftTotal);
    }
    AddField(&m_bMultiPart);
    AddField(&m_nBgm);
    if (version >= 166)
        AddField(&m_nBgmLoop);
    if (version >= 194)
        AddField(&m_nMapDir);
    if (version >= 190)
        AddField(&m_bFromStage);
    if (version >= 191) {
        AddField(&m_nReturnX);
        AddField(&m_nReturnY);
    }
    AddField(&m_nChallengeOpen);
    AddField(&m_nSlot);
    if (version >= 169)
        AddField(&m_bAutoSave);
    AddField(&m_bRankView);
    AddField(&m_nRankGenre);
    if (version >= 678) {
        AddField(&m_bNextStart);
        AddField(&m_nNextStartX);
        AddField(&m_nNextStartY);
    }
    if (version >= 679)
        AddField(&m_nNextStartDir);
    AddString(&m_strStage);
    AddString(&m_strEntryName);
}

void cSaveData::Reset()
{
    DataRecord::Reset();
    m_pStartPage = nullptr;
    m_StockStored.assign(kStockItemCount, 0);
    m_StockChara.clear();
    m_StockChara.emplace_back();
    m_WorldCleared.assign(kWorldCount, 0);
    m_WorldCleared[0] = 1;
    m_CommonVars.assign(kCommonVarCount, 0);
    m_HighScores.clear();
    m_ChallengeRecords.clear();
    m_nChallengeOpen = 1;
    m_nSlot = -1;
    m_strEntryName = "aaa";
}

void cSaveData::Load(DataFile& file)
{
    const int32_t version = nFileVersion;
    DataRecord::Load(file);
    ReadSystemTime(file, m_SavedAt);
    if (version > 500)
        LoadIntList(m_StockStored, file);
    LoadRecordList(m_StockChara, file, kSaveCharaMinBytes);
    LoadRecordList(m_HighScores, file, kHighScoreMinBytes);
    LoadRecordList(m_ChallengeRecords, file, kChallengeRecordMinBytes);
    LoadIntList(m_WorldCleared, file);
    LoadIntList(m_CommonVars, file);

    // Supplies values for what older files lack, so these limits must agree with RegisterFields. A
    // version 170 file keeps its own m_nBgmLoop and m_bAutoSave, while the HP and SP totals,
    // m_bFromStage, the return cell and m_nMapDir become 0 and all 25 stock flags become 1.
    if (version < kCurrentDataVersion) {
        if (version < 166)
            m_nBgmLoop = 1;
        if (version < 169)
            m_bAutoSave = 0;
        if (version < 182)
            m_nHpLeftTotal = m_nSpLeftTotal = 0;
        if (version < 190)
            m_bFromStage = 0;
        if (version <= 190)
            m_nReturnX = m_nReturnY = 0;
        if (version < 194)
            m_nMapDir = 0;
        if (version <= 500)
            m_StockStored.assign(kStockItemCount, 1);
    }
    // Comes after the fallbacks because files up to version 500 get their stock flags there.
    if (!file.Failed())
        CheckPlayable(file);
    // Runs after a failed read as well, so the map cell and the challenge data are within limits
    // either way.
    Validate();
}

void cSaveData::CheckPlayable(DataFile& file) const
{
    // What play indexes without a check of its own: the stock by item and hero, the world
    // flags by world number, the common variables by number and the rankings by genre.
    const struct {
        const char* what;
        size_t size, needed;
    } lists[] = {
        {"stock flags", m_StockStored.size(), kStockItemCount},
        {"stored characters", m_StockChara.size(), 1},
        {"world flags", m_WorldCleared.size(), kWorldCount},
        {"common variables", m_CommonVars.size(), kCommonVarCount},
    };
    for (const auto& list : lists)
        if (list.size < list.needed) {
            file.Fail(FormatString("the progress holds %d %s of %d", static_cast<int>(list.size), list.what,
                                   static_cast<int>(list.needed)));
            return;
        }
    if (m_nRankGenre < 0 || m_nRankGenre >= kRankingTableCount)
        file.Fail(FormatString("the progress shows ranking table %d of %d", m_nRankGenre, kRankingTableCount));
}

void cSaveData::Save(DataFile& file)
{
    // Saving can change this record: a map cell outside the map or a challenge list of another
    // length is corrected in memory, not just in the file.
    Validate();
    DataRecord::Save(file);
    WriteSystemTime(file, m_SavedAt);
    SaveIntList(m_StockStored, file);
    WriteRecordVector(m_StockChara, file);
    WriteRecordVector(m_HighScores, file);
    WriteRecordVector(m_ChallengeRecords, file);
    SaveIntList(m_WorldCleared, file);
    SaveIntList(m_CommonVars, file);
}

void cSaveData::Validate()
{
    // Each coordinate is tested on its own, so only the bad one is replaced: with the new-project
    // map of 20 by 15 and start 9, 7, the cell 25, 3 becomes 9, 3.
    const cSaveDataProject& project = SaveDataProject();
    // A cell outside the map (a negative one too) goes back to the initial position.
    if (m_nMapX < 0 || m_nMapX >= project.MapWidth())
        m_nMapX = project.MapStartX();
    if (m_nMapY < 0 || m_nMapY >= project.MapHeight())
        m_nMapY = project.MapStartY();
    int32_t worlds = project.ChallengeWorlds();
    // A project with more challenge worlds gets fresh records at the end; one with fewer drops the
    // surplus, results included.
    m_ChallengeRecords.resize(static_cast<size_t>(worlds > 0 ? worlds : 0));
    // At least one challenge world stays open.
    if (m_nChallengeOpen < 1)
        m_nChallengeOpen = 1;
    // Applied after the lower limit, so a project with 0 worlds ends at 0, and one with 40 turns
    // 55 into 40.
    if (m_nChallengeOpen > worlds)
        m_nChallengeOpen = worlds;
}

bool cSaveData::LoadWhole(const char* fileName)
{
    // Starts as a copy of this record, so members the file does not hold, such as m_pStartPage and
    // the stage-start snapshot, come through the assignment unchanged.
    cSaveData loaded(*this);
    if (!loaded.Load(fileName))
        return false;
    *this = loaded;
    return true;
}

void cSaveData::NormaliseLives(int32_t mode)
{
    const cSaveDataProject& project = SaveDataProject();
    // 999999 marks unlimited lives. If the mode has limited lives, a progress saved with that mark
    // gets the initial number, 5 for story mode in a new project; other counts stay.
    if (project.UnlimitedLives(mode)) {
        m_nContinueLives = kUnlimitedLives;
        m_nLives = kUnlimitedLives;
    } else if (m_nLives == kUnlimitedLives) {
        m_nLives = project.InitialLives(mode);
    }
}

int cSaveData::SaveSlot(int32_t slot, CheckedVector<cSlotInfo>& slots, bool asked)
{
    // Stamped before writing, so the file and its line in the slot list show the same time.
    m_SavedAt = GetLocalSystemTime();
    char path[kMaxPath];
    GetSlotPath(path, slot);
    if (!Save(path)) {
        if (asked)
            TellAskedSaveFailed(path, LastDataFileError(), LastDataFileReason());
        else
            TellSaveFailed(path, LastDataFileError(), LastDataFileReason());
        return 0;
    }
    // Reached only after a successful write; after a failed one the list goes on showing the
    // earlier state.
    slots.CheckedAt(slot).SetFrom(*this);
    return 1;
}

int cSaveData::LoadStory(int32_t slot)
{
    char path[kMaxPath];
    GetSlotPath(path, slot);
    if (!LoadWhole(path)) {
        // A file that does not exist is an empty slot and gives no message.
        if (PathExists(path))
            TellReadRefused("save slot", path, LastDataFileError());
        return 0;
    }
    NormaliseLives(0);
    // Auto-save and the save list go back to the slot played from, even for a copied file.
    m_nSlot = slot;
    return 1;
}

int cSaveData::LoadChallenge()
{
    if (!LoadWhole(PathTable[PATH_CHALLENGE_FILE])) {
        if (PathExists(PathTable[PATH_CHALLENGE_FILE]))
            TellReadRefused("challenge", PathTable[PATH_CHALLENGE_FILE], LastDataFileError());
        return 0;
    }
    NormaliseLives(1);
    return 1;
}

void GetSlotPath(char* out, int32_t slot)
{
    // Slot 0 gives a path ending in 01.dat, and slot 98 one ending in 99.dat.
    std::snprintf(out, kMaxPath, "%s%02d.dat", PathTable[PATH_STORY_SLOT], slot + 1);
}

void LoadAllSlots(CheckedVector<cSlotInfo>& slots)
{
    for (size_t i = 0; i < slots.size(); ++i) {
        cSlotInfo& line = slots[i];
        // Cleared first, so that a missing or refused file leaves the line marked as empty.
        line.m_bExists = 0;
        char path[kMaxPath];
        GetSlotPath(path, static_cast<int32_t>(i));
        DataFile* file = OpenDataFileForRead(path);
        if (!file) {
            if (PathExists(path))
                TellReadRefused("save slot", path, LastDataFileError());
            continue;
        }
        // Each file starts from a fresh record; a damaged file is no usable slot.
        cSaveData record;
        record.Load(*file);
        // Load returns nothing here, so the result of closing tells whether the whole read went
        // well.
        if (CloseDataFile(file))
            line.SetFrom(record);
        else
            TellReadRefused("save slot", path, LastDataFileError());
    }
}
