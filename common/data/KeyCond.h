#pragma once
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"

// One step of the key sequence that starts a flow.
class cEdKeyCond : public DataRecord {
public:
    static constexpr int kKeyCount = 19;  // 0-9 direction group, 10-18 action group

    CheckedVector<uint8_t> m_keyStates;  // KeyStateNames position per key
    int8_t m_cForwardSwap = 0;           // -> counts as forward, <- as backward
    int16_t m_wHeldMin = 0;              // frames a pressed key must have been held
    int16_t m_wHeldMax = 0;
    uint8_t m_bUnlimited = 0;            // any held time; the two times are ignored
    int8_t m_cJudge = 0;                 // KeyJudgeNames

    using DataRecord::Load;
    using DataRecord::Save;

    cEdKeyCond();
    cEdKeyCond(const cEdKeyCond& other) = default;
    cEdKeyCond(cEdKeyCond&& other) noexcept = default;
    cEdKeyCond& operator=(const cEdKeyCond& other) = default;
    cEdKeyCond& operator=(cEdKeyCond&& other) = default;

    void Reset();
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Validate(const ValidationContext& context) {}

    bool operator==(const cEdKeyCond& other) const;
    bool operator!=(const cEdKeyCond& other) const { return !(*this == other); }
};
