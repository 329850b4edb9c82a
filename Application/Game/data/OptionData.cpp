/*
 * Keeps the player's options within fixed ranges by clamping them after each load and before each
 * save, and maps the sound-effect step to a volume.
 */
#include "data/OptionData.h"

#include <algorithm>

const int32_t SeVolumeSteps[kSeVolumeStepCount] = {-10000, -3000, -2000, -1300, -800, -500, -300, -150, -80, -30, 0};

cOptionData::cOptionData()
{
    ShareFieldTables(nDataVersion);
    DataRecord::Reset();
    m_bBgm = 1;
    m_nSeVolume = 7;
    m_strRankName = "aaa";
}

void cOptionData::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_nColor);
    AddField(&m_bBgm);
    AddField(&m_nSeVolume);
    AddField(&m_nRankEntry);
    AddString(&m_strRankName);
}

void cOptionData::Load(DataFile& file)
{
    DataRecord::Load(file);
    Validate();
}

void cOptionData::Save(DataFile& file)
{
    Validate();
    DataRecord::Save(file);
}

// Limits the four integers, so colour 30 becomes 23; m_strRankName passes through as it is.
void cOptionData::Validate()
{
    m_nColor = std::clamp(m_nColor, 0, kColorCount - 1);
    m_bBgm = std::clamp(m_bBgm, 0, 1);
    m_nSeVolume = std::clamp(m_nSeVolume, 0, kSeVolumeStepCount - 1);
    m_nRankEntry = std::clamp(m_nRankEntry, 0, kRankEntryCount - 1);
}

int32_t cOptionData::SeVolume() const
{
    // Clamped here as well because the public step can be changed after the last Validate.
    return SeVolumeSteps[std::clamp(m_nSeVolume, 0, kSeVolumeStepCount - 1)];
}
