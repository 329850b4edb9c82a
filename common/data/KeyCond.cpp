/*
 * Stores one step of a key sequence. The plain settings are registered fields, but the key states
 * are a separate byte list, so Reset, Load, Save and comparison each handle that list on their
 * own.
 */
#include "data/KeyCond.h"

cEdKeyCond::cEdKeyCond()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

void cEdKeyCond::Reset()
{
    DataRecord::Reset();
    m_keyStates.assign(kKeyCount, 0);
}

void cEdKeyCond::RegisterFields(int32_t version)
{
    ClearFields();
    AddField(&m_cForwardSwap);
    AddField(&m_wHeldMin);
    AddField(&m_wHeldMax);
    AddField(&m_bUnlimited);
    AddField(&m_cJudge);
}

void cEdKeyCond::Load(DataFile& file)
{
    DataRecord::Load(file);
    LoadByteList(m_keyStates, file);
    if (file.Failed())
        return;
    Validate(CurrentValidationContext());
}

void cEdKeyCond::Save(DataFile& file)
{
    Validate(CurrentValidationContext());
    DataRecord::Save(file);
    SaveByteList(m_keyStates, file);
}

bool cEdKeyCond::operator==(const cEdKeyCond& other) const
{
    // IsEqual is not callable on a const record, hence the casts.
    auto& self = const_cast<cEdKeyCond&>(*this);
    return self.IsEqual(const_cast<cEdKeyCond&>(other)) && m_keyStates == other.m_keyStates;
}
