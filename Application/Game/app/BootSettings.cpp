/*
 * Stores the start dialog's two answers as record fields, mode first.
 */
#include "app/BootSettings.h"

BootSettings::BootSettings()
{
    ShareFieldTables(nDataVersion);
}

void BootSettings::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nDrawMode);
    AddField(&m_bDontAsk);
}
