#pragma once
#include "data/CommandKinds.h"
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"

// One test of a flow's or a definition's condition list. Which members a kind reads
// is fixed by its kind; the others are kept and stored as they are.
class cEdCondition : public DataRecord {
public:
    int8_t m_cKind = 0;              // ConditionKind
    int8_t m_cLeftOperandKind = 0;   // OperandKindNames
    int8_t m_cLeftVariableKind = 0;  // VariableKindNames
    int8_t m_cSubject = 0;           // 0 owner (or hero), 1 target, 2 system
    int8_t m_cLeftIndex = 0;         // status, state or StateConditionNames position
    int16_t m_wLeftNumber = 0;       // variable number, character variable or state value
    int8_t m_cRightOperandKind = 0;  // ValueKindNames
    int32_t m_nValue = 0;            // constant, or distance in hbl
    int32_t m_nRandomMin = 0;
    int32_t m_nRandomMax = 0;
    int8_t m_cRightSubject = 0;
    int8_t m_cRightIndex = 0;
    int8_t m_cRightVariableKind = 0;
    int16_t m_wRightNumber = 0;
    int8_t m_cComparison = 0;        // CompareOpNames, TruthNames or WithinNames
    uint8_t m_bPercent = 0;
    int8_t m_cDistanceAxis = 0;      // DistanceAxisNames

    using DataRecord::Load;
    using DataRecord::Save;

    cEdCondition();
    cEdCondition(const cEdCondition& other) = default;
    cEdCondition(cEdCondition&& other) noexcept = default;
    cEdCondition& operator=(const cEdCondition& other) = default;
    cEdCondition& operator=(cEdCondition&& other) = default;

    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Validate(const ValidationContext& context) {}

    bool operator==(const cEdCondition& other) const;
    bool operator!=(const cEdCondition& other) const { return !(*this == other); }

private:
    void Migrate(int32_t version);
};
