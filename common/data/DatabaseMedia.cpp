/*
 * Loads the database entries that pair a name with a file name, for pictures, sounds and music.
 * The layout and Load live in the shared base class; the derived classes only set up field tables
 * for their own type.
 */
#include "data/DatabaseMedia.h"
#include "data/StoredDatabaseRecords.h"

#include "framework/StoredRecordReader.h"

void cEdFileEntry::RegisterFields(int32_t version)
{
    ClearFields();
    if (version > 150)
        AddField(&m_bNameFromFile);
    AddString(&m_strName);
    AddString(&m_strFileName);
}

// Versions from 153 on, where the flag is kept; older entries take the checked reading.
bool LoadStoredEntry(cEdFileEntry& entry, DataFile& file)
{
    StoredRecordReader in(file);
    // Versions 151 and 152 do store the flag, but it must be dropped, so they go through Load's
    // generic path, which clears it.
    if (nFileVersion < 153 || !in.Fields(1, 4))
        return false;
    in.Field(entry.m_bNameFromFile);
    if (!in.Strings(2))
        return false;
    in.String(entry.m_strName);
    in.String(entry.m_strFileName);
    return in.Finish(entry);
}

void cEdFileEntry::Load(DataFile& file)
{
    if (LoadStoredEntry(*this, file))
        return;
    DataRecord::Load(file);
    // A flag stored before 153 is discarded.
    if (nFileVersion < 153)
        m_bNameFromFile = 0;
}

cEdPicture::cEdPicture()
{
    ShareFieldTablesOf<cEdPicture>(nDataVersion);
}

cEdSound::cEdSound()
{
    ShareFieldTablesOf<cEdSound>(nDataVersion);
}

cEdBgm::cEdBgm()
{
    ShareFieldTablesOf<cEdBgm>(nDataVersion);
}
