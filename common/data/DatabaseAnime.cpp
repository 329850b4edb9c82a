#include "data/DatabaseAnime.h"
#include "data/StoredDatabaseRecords.h"

#include "framework/StoredRecordReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

const char* const AnimeSetEntryNames[kAnimeSetCount] = {
    "\x97\xA7\x82\xBF",                  // 立ち
    "\x97\xA7\x82\xBF\x88\xDA\x93\xAE",  // 立ち移動
    "\x94\xF2\x8Ds",                     // 飛行
    "\x94\xF2\x8Ds\x88\xDA\x93\xAE",     // 飛行移動
};

// ---------------------------------------------------------------- cEdAnimeFrame

// The members start at the values Reset gives them.
cEdAnimeFrame::cEdAnimeFrame()
{
    ShareFieldTablesOf<cEdAnimeFrame>(nDataVersion);
}

void cEdAnimeFrame::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nFrame);
    AddField(&m_nTime);
    AddField(&m_bCommand);
}

void cEdAnimeFrame::Reset()
{
    DataRecord::Reset();
    m_nTime = 1;
}

// ---------------------------------------------------------------- cEdAnime

cEdAnime::cEdAnime()
{
    ShareFieldTablesOf<cEdAnime>(nDataVersion);
    m_Frames.emplace_back();
}

void cEdAnime::RegisterFields(int32_t version)
{
    ClearFields();
    if (version >= 55) {
        AddField(&m_wSampleNo);
        AddField(&m_bySampleKind);
        AddField(&m_wSampleStart);
    }
    AddString(&m_strName);
}

void cEdAnime::Reset()
{
    DataRecord::Reset();
    m_Frames.clear();
    m_Frames.emplace_back();
    m_bySampleKind = 1;
}

namespace {

void FillFrame(cEdAnimeFrame& frame, const uint8_t* from)
{
    std::memcpy(&frame.m_nFrame, from, 4);
    std::memcpy(&frame.m_nTime, from + 4, 4);
    std::memcpy(&frame.m_bCommand, from + 8, 4);
}

// A frame is its three numbers and no string in every version.
bool LoadStoredFrames(InlineVector<cEdAnimeFrame, 1>& frames, DataFile& file)
{
    return LoadFieldOnlyRecords(frames, file, 3, FillFrame);
}

// An animation and its frames; `defaultName`, when given, is the name it holds before a
// stored record that may not give one is read.
void LoadAnime(cEdAnime& anime, DataFile& file, const char* defaultName)
{
    if (LoadStoredAnime(anime, file, true))
        return;
    if (!LoadStoredAnime(anime, file, false)) {
        if (defaultName)
            anime.m_strName = defaultName;
        anime.DataRecord::Load(file);
    }
    if (!LoadStoredFrames(anime.m_Frames, file))
        ReadRecordVector(anime.m_Frames, file, RecordListForm::Keep);
}

} // namespace

// The layout of today's records (versions from 55 on): the field count 3, the three
// fields (5 bytes), the string count 1 and the name; `withFrames`: then the frames, each
// its three numbers and no string. Any other layout takes the checked reading.
bool LoadStoredAnime(cEdAnime& anime, DataFile& file, bool withFrames)
{
    StoredRecordReader in(file);
    if (nFileVersion < 55 || !in.Fields(3, 5))
        return false;
    in.Field(anime.m_wSampleNo);
    in.Field(anime.m_bySampleKind);
    in.Field(anime.m_wSampleStart);
    if (!in.Strings(1))
        return false;
    in.String(anime.m_strName);
    if (withFrames && !in.FieldOnlyList(anime.m_Frames, 3, FillFrame))
        return false;
    return in.Finish(anime);
}

// Versions from 128 on: the flight shift and the four animations of today's sets.
bool LoadStoredSet(cEdAnimeSet& set, DataFile& file)
{
    StoredRecordReader in(file);
    if (nFileVersion < 128 || !in.Fields(3, 12))
        return false;
    in.Field(set.m_nInvincibleShift);
    in.Field(set.m_nBlockShift);
    in.Field(set.m_nFlyShift);
    if (!in.Strings(1))
        return false;
    in.String(set.m_strName);
    return in.Finish(set);
}

void cEdAnime::Load(DataFile& file)
{
    LoadAnime(*this, file, nullptr);
}

void cEdAnime::Save(DataFile& file)
{
    DataRecord::Save(file);
    WriteRecordVector(m_Frames, file);
}

// ---------------------------------------------------------------- cEdAnimeSet

cEdAnimeSet::cEdAnimeSet()
{
    ShareFieldTablesOf<cEdAnimeSet>(nDataVersion);
    SetDefaultAnimes();
}

cEdAnimeSet::cEdAnimeSet(ForLoading)
    : m_bDefaultsPending(true)
{
    ShareFieldTablesOf<cEdAnimeSet>(nDataVersion);
}

void cEdAnimeSet::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nInvincibleShift);
    AddField(&m_nBlockShift);
    if (version >= 119)
        AddField(&m_nFlyShift);
    AddString(&m_strName);
}

void cEdAnimeSet::Reset()
{
    DataRecord::Reset();
    m_nInvincibleShift = 4;
    m_nBlockShift = 8;
    m_nFlyShift = 0;
    m_bDefaultsPending = false;
    SetDefaultAnimes();
}

void cEdAnimeSet::SetDefaultAnimes()
{
    m_Animes.resize(kAnimeSetCount);
    for (int32_t i = 0; i < kAnimeSetCount; ++i)
        m_Animes[static_cast<size_t>(i)].m_strName = AnimeSetEntryNames[i];
}

void cEdAnimeSet::LoadNewAnimes(DataFile& file)
{
    const int32_t count = file.ReadCount(MinRecordBytes<cEdAnime>());
    if (file.Failed() || !file.EnterNested()) {
        SetDefaultAnimes();
        return;
    }
    const size_t n = static_cast<size_t>(count);
    m_Animes.reserve(std::min<size_t>(n, 4096));
    for (size_t i = 0; i < n && !file.Failed(); ++i)
        LoadAnime(m_Animes.emplace_back(), file, i < kAnimeSetCount ? AnimeSetEntryNames[i] : nullptr);
    // A load that failed half-way leaves the defaults it did not reach.
    for (size_t i = m_Animes.size(); i < std::min<size_t>(n, kAnimeSetCount); ++i)
        m_Animes.emplace_back().m_strName = AnimeSetEntryNames[i];
    file.LeaveNested();
}

void cEdAnimeSet::Load(DataFile& file)
{
    const bool pending = std::exchange(m_bDefaultsPending, false);
    const bool stored = LoadStoredSet(*this, file);
    // Today's sets need none of the steps for older ones below.
    if (pending && stored) {
        LoadNewAnimes(file);
        return;
    }
    if (pending)
        SetDefaultAnimes();
    if (!stored)
        DataRecord::Load(file);
    ReadRecordVector(m_Animes, file, RecordListForm::Keep);
    if (file.Failed())
        return;
    // Sets before 128 held other animations than the four of today's sets.
    if (nFileVersion < 128) {
        m_Animes.resize(kAnimeSetCount);
        m_Animes[kAnimeSetFly].m_strName = AnimeSetEntryNames[kAnimeSetFly];
        m_Animes[kAnimeSetFlyMove].m_strName = AnimeSetEntryNames[kAnimeSetFlyMove];
    }
    if (nFileVersion < 119)
        m_nFlyShift = 0;
}

void cEdAnimeSet::Save(DataFile& file)
{
    DataRecord::Save(file);
    WriteRecordVector(m_Animes, file);
}
