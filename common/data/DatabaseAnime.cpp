#include "data/DatabaseAnime.h"

#include <cstring>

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
    ShareFieldTables(nDataVersion);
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
    ShareFieldTables(nDataVersion);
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

// A frame is stored as its field count 3, the three numbers and the string count 0 in
// every version. A list of such frames is copied straight from the file; false leaves
// the file untouched for the checked reading, which reports what is wrong.
bool LoadWholeFrames(InlineVector<cEdAnimeFrame, 1>& frames, DataFile& file)
{
    constexpr size_t kFrameBytes = 4 + 3 * 4 + 4;
    size_t left = 0;
    const uint8_t* at = file.Unread(left);
    int32_t count = 0;
    if (!at || left < 4)
        return false;
    std::memcpy(&count, at, 4);
    if (count < 0 || static_cast<size_t>(count) > (left - 4) / kFrameBytes)
        return false;
    const uint8_t* from = at + 4;
    for (int32_t i = 0; i < count; ++i) {
        int32_t fields = 0, strings = 0;
        std::memcpy(&fields, from + kFrameBytes * static_cast<size_t>(i), 4);
        std::memcpy(&strings, from + kFrameBytes * static_cast<size_t>(i) + 16, 4);
        if (fields != 3 || strings != 0)
            return false;
    }
    file.Consume(4);
    if (!file.EnterNested())
        return true;
    frames.resize(static_cast<size_t>(count));
    for (cEdAnimeFrame& frame : frames) {
        std::memcpy(&frame.m_nFrame, from + 4, 4);
        std::memcpy(&frame.m_nTime, from + 8, 4);
        std::memcpy(&frame.m_bCommand, from + 12, 4);
        from += kFrameBytes;
    }
    file.Consume(kFrameBytes * static_cast<size_t>(count));
    file.LeaveNested();
    return true;
}

} // namespace

void cEdAnime::Load(DataFile& file)
{
    DataRecord::Load(file);
    if (!LoadWholeFrames(m_Frames, file))
        ReadRecordVector(m_Frames, file, RecordListForm::Keep);
}

void cEdAnime::Save(DataFile& file)
{
    DataRecord::Save(file);
    WriteRecordVector(m_Frames, file);
}

// ---------------------------------------------------------------- cEdAnimeSet

cEdAnimeSet::cEdAnimeSet()
{
    ShareFieldTables(nDataVersion);
    SetDefaultAnimes();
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
    SetDefaultAnimes();
}

void cEdAnimeSet::SetDefaultAnimes()
{
    m_Animes.resize(kAnimeSetCount);
    for (int32_t i = 0; i < kAnimeSetCount; ++i)
        m_Animes[static_cast<size_t>(i)].m_strName = AnimeSetEntryNames[i];
}

void cEdAnimeSet::Load(DataFile& file)
{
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
