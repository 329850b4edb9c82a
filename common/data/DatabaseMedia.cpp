#include "data/DatabaseMedia.h"

void cEdFileEntry::RegisterFields(int32_t version)
{
    ClearFields();
    if (version > 150)
        AddField(&m_bNameFromFile);
    AddString(&m_strName);
    AddString(&m_strFileName);
}

void cEdFileEntry::Load(DataFile& file)
{
    DataRecord::Load(file);
    // A flag stored before 153 is discarded.
    if (nFileVersion < 153)
        m_bNameFromFile = 0;
}

cEdPicture::cEdPicture()
{
    ShareFieldTables(nDataVersion);
}

cEdSound::cEdSound()
{
    ShareFieldTables(nDataVersion);
}

cEdBgm::cEdBgm()
{
    ShareFieldTables(nDataVersion);
}
