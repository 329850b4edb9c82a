/*
 * Defines the small records in the lists of the system data, and how lists of strings are read and
 * written. Each constructor sets up the field table for the current data version, while
 * RegisterFields builds the table for a given version, leaving out fields that version did not
 * have. A member that is a list stays out of the table and is handled right after the base class
 * part, in the same place by Load and Save.
 */
#include "data/SystemDataRecords.h"

// ---------------------------------------------------------------- cSysMenuItem

cSysMenuItem::cSysMenuItem()
{
    ShareFieldTables(kCurrentDataVersion);
}

cSysMenuItem::cSysMenuItem(int32_t enabled, const std::string& text) : m_bEnabled(enabled), m_strText(text)
{
    ShareFieldTables(kCurrentDataVersion);
}

void cSysMenuItem::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_bEnabled);
    AddString(&m_strText);
}

// ---------------------------------------------------------------- cSysStatusItem

cSysStatusItem::cSysStatusItem()
{
    ShareFieldTables(kCurrentDataVersion);
}

void cSysStatusItem::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_bShow);
    AddField(&m_bSymbol);
    AddField(&m_nDigits);
    // Version 203 registers four fields, versions 204 to 586 add the number flag, and from 587 on
    // there are seven.
    if (version >= 204)
        AddField(&m_bShowNumber);
    if (version >= 587) {
        AddField(&m_nLowThreshold);
        AddField(&m_nLowUnit);
    }
    AddString(&m_strLabel);
}

void cSysStatusItem::Load(DataFile& file)
{
    DataRecord::Load(file);
    // Older files hold no such flag. It is set after the base class has loaded, so that the number
    // beside the gauge is shown for them.
    if (nFileVersion < 204)
        m_bShowNumber = 1;
}

// ---------------------------------------------------------------- cSysRankingSet

cSysRankingSet::cSysRankingSet() : m_Columns(kColumnCount, 0)
{
    ShareFieldTables(kCurrentDataVersion);
}

void cSysRankingSet::RegisterFields(int32_t version)
{
    ClearFields();
    // m_Columns is not registered; Load and Save below handle it.
    AddField(&m_bOn);
}

void cSysRankingSet::Load(DataFile& file)
{
    DataRecord::Load(file);
    LoadByteList(m_Columns, file);
}

void cSysRankingSet::Save(DataFile& file)
{
    DataRecord::Save(file);
    SaveByteList(m_Columns, file);
}

// ---------------------------------------------------------------- cSysIniKey

cSysIniKey::cSysIniKey()
{
    ShareFieldTables(kCurrentDataVersion);
}

void cSysIniKey::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nKind);
    AddField(&m_nValue);
    AddString(&m_strKey);
    AddString(&m_strText);
}

// Leaves m_strText as it was, just as SetText leaves m_nValue; m_nKind tells which of the two
// applies.
void cSysIniKey::SetNumber(const std::string& key, int32_t value)
{
    m_strKey = key;
    m_nKind = 0;
    m_nValue = value;
}

void cSysIniKey::SetText(const std::string& key, const std::string& text)
{
    m_strKey = key;
    m_nKind = 1;
    m_strText = text;
}

// ---------------------------------------------------------------- string lists

void LoadStringList(CheckedVector<std::string>& list, DataFile& file)
{
    // Each string takes at least its 32-bit length.
    int32_t count = file.ReadCount(4);
    // Checked before the assign, so a failed count leaves the list unchanged.
    if (file.Failed())
        return;
    list.assign(static_cast<size_t>(count), std::string());
    // If a string fails, the list keeps its full length with the later entries empty. The state of
    // the file, not the list, tells whether loading succeeded.
    for (std::string& text : list)
        if (!file.ReadString(text))
            return;
}

void SaveStringList(CheckedVector<std::string>& list, DataFile& file)
{
    file.WriteInt32(static_cast<int32_t>(list.size()));
    for (std::string& text : list)
        file.WriteString(text);
}
