/*
 * Keeps lists of variable names, each a record with a single string field, and resets, loads and
 * saves them as whole lists.
 */
#include "data/GValInfo.h"

cGValInfo::cGValInfo()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cGValInfo::RegisterFields(int32_t version)
{
    ClearFields();
    AddString(&m_strName);
}

void ResetStageVariableNames(GValInfoList& names)
{
    names.assign(static_cast<size_t>(kStageVariableCount), cGValInfo());
}

int ReadGValInfo(GValInfoList& names, const char* fileName)
{
    // Reading into a separate list keeps `names` untouched until the whole load has succeeded.
    GValInfoList loaded;
    if (!LoadListFile(loaded, fileName, RecordListForm::Empty))
        return 0;
    names.swap(loaded);
    return 1;
}

int SaveGValInfoFile(GValInfoList& names, const char* fileName)
{
    return SaveListFile(names, fileName);
}
