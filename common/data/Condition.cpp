/*
 * Stores and loads one condition record and brings records of older data versions up to today's
 * numbering. RegisterFields lays out the fields of a given version; Load reads the record, hands
 * older ones to Migrate and then validates, while Save validates before it writes.
 */
#include "data/Condition.h"

cEdCondition::cEdCondition()
{
    ShareFieldTables(kCurrentDataVersion);
    Init();
}

void cEdCondition::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_cKind);
    AddField(&m_nValue);
    if (version >= 110) {
        AddField(&m_nRandomMin);
        AddField(&m_nRandomMax);
        AddField(&m_cSubject);
        AddField(&m_cLeftIndex);
        AddField(&m_cLeftOperandKind);
        AddField(&m_cLeftVariableKind);
        AddField(&m_wLeftNumber);
        AddField(&m_cRightOperandKind);
        AddField(&m_cRightSubject);
        AddField(&m_cRightIndex);
        AddField(&m_cRightVariableKind);
        AddField(&m_wRightNumber);
    } else {
        // Records before 110 hold two values here. Both go into the same wDummy, which keeps the
        // comparison that follows at its right place.
        AddField(&wDummy);
        AddField(&wDummy);
    }
    AddField(&m_cComparison);
    if (version > 42)
        AddField(&m_bPercent);
    AddField(&m_cDistanceAxis);
}

void cEdCondition::Load(DataFile& file)
{
    DataRecord::Load(file);
    if (file.Failed())
        return;
    if (nFileVersion < kCurrentDataVersion)
        Migrate(nFileVersion);
    Validate(CurrentValidationContext());
}

void cEdCondition::Save(DataFile& file)
{
    Validate(CurrentValidationContext());
    DataRecord::Save(file);
}

void cEdCondition::Migrate(int32_t v)
{
    // Has to run first, as the steps below test today's kinds: a stored 5 becomes 7,
    // COND_DISTANCE.
    if (v < 160 && m_cKind >= 5)
        m_cKind = static_cast<int8_t>(m_cKind + 2);
    if (v <= 160 && m_cKind == COND_STATUS3 && m_cLeftIndex == 2)
        m_cComparison ^= 1;
    // Statuses were inserted into the table at 10 (version 168) and at 5 (version 203).
    for (auto [below, from] : {std::pair{168, 10}, std::pair{203, 5}}) {
        // A file below 168 takes both passes in order: left index 10 becomes 11, then 12, while 9
        // passes the first unchanged and becomes 10. Subject 2 is left out.
        if (v >= below || m_cKind != COND_STATUS)
            continue;
        if (m_cLeftOperandKind == 0 && m_cSubject != 2 && m_cLeftIndex >= from)
            ++m_cLeftIndex;
        if (m_cRightOperandKind == 2 && m_cRightSubject != 2 && m_cRightIndex >= from)
            ++m_cRightIndex;
    }
    if (v < 210 && m_cKind == COND_STATUS2 && m_cSubject != 2 && m_cLeftIndex >= 6)
        ++m_cLeftIndex;
    if (v < 657 && m_cKind == COND_DISTANCE)
        m_cSubject = 0;
}

bool cEdCondition::operator==(const cEdCondition& other) const
{
    return const_cast<cEdCondition*>(this)->IsEqual(const_cast<cEdCondition&>(other)) != 0;
}
