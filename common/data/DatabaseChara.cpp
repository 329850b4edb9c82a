/*
 * Defines how two database records are laid out, reset and loaded: a character's own sheet, and a
 * sword with its timed positions. RegisterFields lists the members stored at a given version, and
 * its order is the order in the file. Load first tries a one-pass reader, which accepts only
 * recent versions and takes the numbers before the strings; when that returns false, the generic
 * DataRecord reading runs instead. The one-pass readers repeat the registered layout by hand, so a
 * change to one must be made in the other.
 */
#include "data/DatabaseChara.h"
#include "data/StoredDatabaseRecords.h"

#include "framework/StoredRecordReader.h"

#include <cstring>

// Indexed by SwordDirection, so the order must match the enum: kSwordUp is 2 and picks the third
// name.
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
    ShareFieldTablesOf<cEdBmpCharaExc>(nDataVersion);
}

void cEdBmpCharaExc::RegisterFields(int32_t version)
{
    ClearFields();
    if (version >= 152)
        AddField(&m_bNameFromFile);
    // The giant pair exists only from 172 on: a record of version 160 holds one number, one of
    // version 172 holds three.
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

namespace {

void FillPosition(cEdSwordPos& pos, const uint8_t* from)
{
    // Must follow the order in cEdSwordPos::RegisterFields for versions from 138 on. All targets
    // are plain 32-bit numbers, so a swapped pair would load without an error into the wrong
    // members.
    int32_t* const to[] = {&pos.m_nOffsetX, &pos.m_nOffsetY, &pos.m_bMirrorX,  &pos.m_bMirrorY,
                           &pos.m_nDirection, &pos.m_nSrcX, &pos.m_nSrcY, &pos.m_nSrcWidth,
                           &pos.m_nSrcHeight, &pos.m_nTime};
    for (int32_t* field : to) {
        std::memcpy(field, from, 4);
        from += 4;
    }
}

// A position of versions from 138 on: ten numbers and no string.
bool LoadStoredPositions(InlineVector<cEdSwordPos, 1>& positions, DataFile& file)
{
    // Earlier positions lack the two mirror flags and hold eight numbers, not the ten that
    // FillPosition copies.
    if (nFileVersion < 138)
        return false;
    return LoadFieldOnlyRecords(positions, file, 10, FillPosition);
}

} // namespace

// The layout of versions from 172 on; older records take the checked reading.
bool LoadStoredBmp(cEdBmpCharaExc& bmp, DataFile& file)
{
    StoredRecordReader in(file);
    if (nFileVersion < 172 || !in.Fields(3, 12))
        return false;
    in.Field(bmp.m_bNameFromFile);
    in.Field(bmp.m_bGiant);
    in.Field(bmp.m_nGiantSize);
    if (!in.Strings(2))
        return false;
    in.String(bmp.m_strName);
    in.String(bmp.m_strFileName);
    return in.Finish(bmp);
}

// Versions from 153 on, where the flag is kept; `withPositions`: then the positions, each
// ten numbers and no string.
bool LoadStoredSword(cEdSwordType& sword, DataFile& file, bool withPositions)
{
    StoredRecordReader in(file);
    if (nFileVersion < 153 || !in.Fields(1, 4))
        return false;
    in.Field(sword.m_bNameFromFile);
    if (!in.Strings(3))
        return false;
    in.String(sword.m_strName);
    in.String(sword.m_strBmpLeft);
    in.String(sword.m_strBmpRight);
    if (withPositions && !in.FieldOnlyList(sword.m_Positions, 10, FillPosition))
        return false;
    return in.Finish(sword);
}

void cEdBmpCharaExc::Load(DataFile& file)
{
    if (LoadStoredBmp(*this, file))
        return;
    DataRecord::Load(file);
    // A flag stored before 153 is discarded.
    if (nFileVersion < 153)
        m_bNameFromFile = 0;
}

// ---------------------------------------------------------------- cEdSwordPos

cEdSwordPos::cEdSwordPos()
{
    ShareFieldTablesOf<cEdSwordPos>(nDataVersion);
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
    ShareFieldTablesOf<cEdSwordType>(nDataVersion);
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
    // SetDefaultPositions appends, so the list has to be emptied first for a reset sword to end up
    // with exactly one position.
    SetDefaultPositions();
}

void cEdSwordType::SetDefaultPositions()
{
    m_Positions.emplace_back();
    m_Positions.back().m_nTime = 1;
}

void cEdSwordType::Load(DataFile& file)
{
    if (LoadStoredSword(*this, file, true))
        return;
    // The sword's block and its position list fall back separately, in file order. At version 140
    // the block takes the generic reading, since 140 is below 153, while the positions can still
    // be taken in one pass, since 140 is at least 138.
    if (!LoadStoredSword(*this, file, false))
        DataRecord::Load(file);
    if (!LoadStoredPositions(m_Positions, file))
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
