/*
 * Defines the stored layout, defaults and loading of bitmap animations with their frames, and of
 * the character and screen effects that share one layout of a kind and its parameters. Each Load
 * tries a one-pass reader for recent versions and otherwise uses the generic DataRecord reading.
 * Data that older files lack or that must not be kept is put right after that reading, because the
 * fixes depend on the file version and, for kind effects, on the kind just loaded.
 */
#include "data/DatabaseEffect.h"
#include "data/StoredDatabaseRecords.h"

#include "framework/StoredRecordReader.h"

#include <cstring>

namespace {

void FillFrame(cEdEffectFrame& frame, const uint8_t* from)
{
    // A stored frame is eight bytes: the frame number at 0 and the time at 4, in the order that
    // RegisterFields lists them.
    std::memcpy(&frame.m_nFrame, from, 4);
    std::memcpy(&frame.m_nTime, from + 4, 4);
}

// A frame is its two numbers and no string in every version.
bool LoadStoredFrames(CheckedVector<cEdEffectFrame>& frames, DataFile& file)
{
    return LoadFieldOnlyRecords(frames, file, 2, FillFrame);
}

} // namespace

// Versions from 153 on, where the flag is kept; older records take the checked reading.
// `withFrames`: then the frames, each two numbers and no string.
bool LoadStoredEffect(cEdEffect& effect, DataFile& file, bool withFrames)
{
    StoredRecordReader in(file);
    if (nFileVersion < 153 || !in.Fields(4, 16))
        return false;
    in.Field(effect.m_bNameFromFile);
    in.Field(effect.m_nWidth);
    in.Field(effect.m_nHeight);
    in.Field(effect.m_bEnlarge);
    if (!in.Strings(2))
        return false;
    in.String(effect.m_strName);
    in.String(effect.m_strFileName);
    if (withFrames && !in.FieldOnlyList(effect.m_Frames, 2, FillFrame))
        return false;
    return in.Finish(effect);
}

// The kind and the field of its five parameters, versions after 510; older records take the
// checked reading and the defaults of the parameters they lack.
bool LoadStoredKindEffect(cEdKindEffect& effect, DataFile& file)
{
    StoredRecordReader in(file);
    // The kind and the parameter array count as two fields, yet they take 24 bytes: 4 for the kind
    // and 4 for each of the five parameters.
    if (nFileVersion <= 510 || !in.Fields(2, 4 * (1 + kEffectParamCount)))
        return false;
    in.Field(effect.m_nKind);
    for (int32_t& param : effect.m_nParams)
        in.Field(param);
    if (!in.Strings(1))
        return false;
    in.String(effect.m_strName);
    return in.Finish(effect);
}

// ---------------------------------------------------------------- cEdEffectFrame

cEdEffectFrame::cEdEffectFrame()
{
    ShareFieldTablesOf<cEdEffectFrame>(nDataVersion);
}

void cEdEffectFrame::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nFrame);
    AddField(&m_nTime);
}

void cEdEffectFrame::Reset()
{
    DataRecord::Reset();
    m_nTime = 1;
}

// ---------------------------------------------------------------- cEdEffect

cEdEffect::cEdEffect()
{
    ShareFieldTablesOf<cEdEffect>(nDataVersion);
}

void cEdEffect::RegisterFields(int32_t version)
{
    ClearFields();
    if (version >= 151)
        AddField(&m_bNameFromFile);
    AddField(&m_nWidth);
    AddField(&m_nHeight);
    AddField(&m_bEnlarge);
    AddString(&m_strName);
    AddString(&m_strFileName);
}

void cEdEffect::Reset()
{
    DataRecord::Reset();
    m_nWidth = 32;
    m_nHeight = 32;
    m_bEnlarge = 0;
}

void cEdEffect::Load(DataFile& file)
{
    if (LoadStoredEffect(*this, file, true))
        return;
    if (!LoadStoredEffect(*this, file, false))
        DataRecord::Load(file);
    // The frame layout does not depend on the version, so the frames of a file of version 140 may
    // still be taken in one pass although the effect before them needed the generic reading. The
    // effect's own block must be consumed first, as the frames follow it.
    if (!LoadStoredFrames(m_Frames, file))
        ReadRecordVector(m_Frames, file, RecordListForm::Keep);
    // A flag stored before 153 is discarded.
    if (nFileVersion < 153)
        m_bNameFromFile = 0;
}

void cEdEffect::Save(DataFile& file)
{
    DataRecord::Save(file);
    WriteRecordVector(m_Frames, file);
}

// ---------------------------------------------------------------- cEdKindEffect

void cEdKindEffect::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nKind);
    AddField(m_nParams, kEffectParamCount);
    AddString(&m_strName);
}

void cEdKindEffect::Reset()
{
    DataRecord::Reset();
    m_nKind = 1;
}

// `parameter` counts from 1, so 5 writes m_nParams[4]. The index is not checked here: callers must
// pass 1 to 5.
void cEdKindEffect::SetParamDefault(const ParamDescriptor& descriptor, int parameter)
{
    m_nParams[parameter - 1] = descriptor.defaultValue;
}

// Files up to 510 had no roughness parameters: those get their descriptors' defaults.

cEdCharaEffect::cEdCharaEffect()
{
    ShareFieldTablesOf<cEdCharaEffect>(nDataVersion);
}

void cEdCharaEffect::Load(DataFile& file)
{
    if (LoadStoredKindEffect(*this, file))
        return;
    DataRecord::Load(file);
    // Newer files keep the values they stored, and a failed read gets no defaults, since its kind
    // cannot be relied on.
    if (file.Failed() || nFileVersion > 510)
        return;
    // The missing parameter sits at a different place for each kind: the fifth for the two waves,
    // the fourth for the circle. Other kinds keep what was loaded.
    if (m_nKind == kCharaEffectWaveH || m_nKind == kCharaEffectWaveV)
        SetParamDefault(CharaEffectParamDesc(m_nKind, 5), 5);
    else if (m_nKind == kCharaEffectCircle)
        SetParamDefault(CharaEffectParamDesc(m_nKind, 4), 4);
}

cEdScrEffect::cEdScrEffect()
{
    ShareFieldTablesOf<cEdScrEffect>(nDataVersion);
}

void cEdScrEffect::Load(DataFile& file)
{
    if (LoadStoredKindEffect(*this, file))
        return;
    DataRecord::Load(file);
    if (file.Failed() || nFileVersion > 510)
        return;
    // Same positions as for character effects, but the defaults come from the screen effect
    // descriptors, which are a separate lookup.
    if (m_nKind == kScrEffectWaveH || m_nKind == kScrEffectWaveV)
        SetParamDefault(ScrEffectParamDesc(m_nKind, 5), 5);
    else if (m_nKind == kScrEffectCircle)
        SetParamDefault(ScrEffectParamDesc(m_nKind, 4), 4);
}
