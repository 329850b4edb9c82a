#include "data/DatabaseChara.h"

const char* const SwordDirectionNames[kSwordDirectionCount + 1] = {
    "\x91O",      // 前
    "\x8C\xE3",   // 後
    "\x8F\xE3",   // 上
    "\x89\xBA",   // 下
    "",
};

// ---------------------------------------------------------------- cEdBmpCharaExc

cEdBmpCharaExc::cEdBmpCharaExc()
{
    ShareFieldTables(nDataVersion);
}

void cEdBmpCharaExc::RegisterFields(int32_t version)
{
    ClearFields();
    if (version >= 152)
        AddField(&m_bNameFromFile);
    if (version >= 172) {
        AddField(&m_bGiant);
        AddField(&m_nGiantSize);
    }
    AddString(&m_strName);
    AddString(&m_strFileName);
}

void cEdBmpCharaExc::Reset()
{
    DataRecord::Reset();
    m_bGiant = 0;
    m_nGiantSize = 2;
}

void cEdBmpCharaExc::Load(DataFile& file)
{
    DataRecord::Load(file);
    // A flag stored before 153 is discarded.
    if (nFileVersion < 153)
        m_bNameFromFile = 0;
}

// ---------------------------------------------------------------- cEdSwordPos

cEdSwordPos::cEdSwordPos()
{
    ShareFieldTables(nDataVersion);
}

void cEdSwordPos::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nOffsetX);
    AddField(&m_nOffsetY);
    if (version >= 138) {
        AddField(&m_bMirrorX);
        AddField(&m_bMirrorY);
    }
    AddField(&m_nDirection);
    AddField(&m_nSrcX);
    AddField(&m_nSrcY);
    AddField(&m_nSrcWidth);
    AddField(&m_nSrcHeight);
    AddField(&m_nTime);
}

void cEdSwordPos::Reset()
{
    DataRecord::Reset();
    m_bMirrorX = 1;
}

// ---------------------------------------------------------------- cEdSwordType

cEdSwordType::cEdSwordType()
{
    ShareFieldTables(nDataVersion);
    SetDefaultPositions();
}

void cEdSwordType::RegisterFields(int32_t version)
{
    ClearFields();
    if (version >= 151)
        AddField(&m_bNameFromFile);
    AddString(&m_strName);
    AddString(&m_strBmpLeft);
    AddString(&m_strBmpRight);
}

void cEdSwordType::Reset()
{
    DataRecord::Reset();
    m_Positions.clear();
    SetDefaultPositions();
}

void cEdSwordType::SetDefaultPositions()
{
    m_Positions.emplace_back();
    m_Positions.back().m_nTime = 1;
}

void cEdSwordType::Load(DataFile& file)
{
    DataRecord::Load(file);
    ReadRecordVector(m_Positions, file, RecordListForm::Keep);
    // A flag stored before 153 is discarded.
    if (nFileVersion < 153)
        m_bNameFromFile = 0;
}

void cEdSwordType::Save(DataFile& file)
{
    DataRecord::Save(file);
    WriteRecordVector(m_Positions, file);
}
