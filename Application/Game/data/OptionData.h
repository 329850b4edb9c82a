#pragma once
#include "framework/DataRecord.h"

#include <cstdint>
#include <string>

// Sound-effect volume of each volume step, in hundredths of a decibel.
constexpr int kSeVolumeStepCount = 11;
extern const int32_t SeVolumeSteps[kSeVolumeStepCount];

// The player's options, kept in "user_data\Option.dat".
class cOptionData : public DataRecord {
public:
    using DataRecord::Load;
    using DataRecord::Save;

    static constexpr int32_t kColorCount = 24;
    static constexpr int32_t kRankEntryCount = 4;

    cOptionData();
    void RegisterFields(int32_t version) override;
    // Values read from a file or about to be written are clamped into their ranges.
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Validate();

    // The volume of the current step.
    int32_t SeVolume() const;

    int32_t m_nColor = 0;       // colour scheme of the 256-colour mode, 0 to 23
    int32_t m_bBgm = 1;         // music on
    int32_t m_nSeVolume = 7;    // volume step, 0 to 10
    int32_t m_nRankEntry = 0;   // kind of ranking registration, 0 to 3
    std::string m_strRankName;  // fixed name of ranking entries
};
