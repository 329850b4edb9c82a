/*
 * Loads, saves, copies and compares one event flow. Its plain fields are registered with
 * DataRecord, while the lists of conditions, key conditions and commands are handled here one by
 * one, read and written in the same order. Loading raises the values of older data to the current
 * numbering and then validates; saving validates first, so what is written has passed the same
 * checks.
 */
#include "data/Flow.h"

#include "data/Command.h"

#include <algorithm>

cEdFlow::cEdFlow()
{
    ShareFieldTables(kCurrentDataVersion);
    Reset();
}

cEdFlow::cEdFlow(const cEdFlow& other)
    : DataRecord(other),
      m_strMemo(other.m_strMemo),
      m_cId(other.m_cId),
      m_cGroup(other.m_cGroup),
      m_bTestPlayOnly(other.m_bTestPlayOnly),
      m_conditions(other.m_conditions),
      m_cJudge(other.m_cJudge),
      m_bLatch(other.m_bLatch),
      m_cTrigger(other.m_cTrigger),
      m_cKeySlack(other.m_cKeySlack),
      m_bHoldRepeat(other.m_bHoldRepeat),
      m_keyConds(other.m_keyConds),
      m_commands(other.m_commands)
{
}

// Defaulted here and not in the header, because m_commands needs the complete cEdCommand, which
// the header only declares.
cEdFlow::cEdFlow(cEdFlow&& other) noexcept = default;

cEdFlow& cEdFlow::operator=(const cEdFlow& other)
{
    if (this == &other)
        return *this;
    // Copy first: `other` may live inside one of this flow's own commands.
    cEdFlow copy(other);
    // From here on only `copy` is read, since replacing m_commands below can destroy `other`.
    DataRecord::operator=(copy);
    m_strMemo = std::move(copy.m_strMemo);
    m_cId = copy.m_cId;
    m_cGroup = copy.m_cGroup;
    m_bTestPlayOnly = copy.m_bTestPlayOnly;
    m_cJudge = copy.m_cJudge;
    m_bLatch = copy.m_bLatch;
    m_cTrigger = copy.m_cTrigger;
    m_cKeySlack = copy.m_cKeySlack;
    m_bHoldRepeat = copy.m_bHoldRepeat;
    m_conditions = std::move(copy.m_conditions);
    m_keyConds = std::move(copy.m_keyConds);
    m_commands = std::move(copy.m_commands);
    return *this;
}

cEdFlow::~cEdFlow() = default;

void cEdFlow::Reset()
{
    DataRecord::Reset();
    m_cKeySlack = 3;
}

void cEdFlow::RegisterFields(int32_t version)
{
    ClearFields();
    // Versions up to 675 have no memo among their fields.
    if (version > 675)
        AddString(&m_strMemo);
    AddField(&m_cId);
    AddField(&m_cGroup);
    AddField(&m_bTestPlayOnly);
    AddField(&m_cJudge);
    AddField(&m_bLatch);
    AddField(&m_cTrigger);
    AddField(&m_cKeySlack);
    AddField(&m_bHoldRepeat);
}

void cEdFlow::Load(DataFile& file)
{
    DataRecord::Load(file);
    ReadRecordVector(m_conditions, file, RecordListForm::Empty);
    ReadRecordVector(m_keyConds, file, RecordListForm::Empty);
    ReadRecordVector(m_commands, file, RecordListForm::Empty);
    if (file.Failed())
        return;
    int32_t v = nFileVersion;
    if (v < kCurrentDataVersion) {
        // The order matters, as each step expects the numbering left by the one before. Trigger 11
        // of version 131 becomes 12 here and 14 in the last step; with the last step first, an old
        // 9 would turn into 11 and then 12.
        if (v <= 131 && m_cTrigger >= 11)
            ++m_cTrigger;
        if (v < 163 && m_cTrigger != 0)
            m_cGroup = 0;
        if (v < 164 && m_cTrigger >= 5)
            m_cTrigger = static_cast<int8_t>(m_cTrigger + 2);
    }
    const ValidationContext& context = CurrentValidationContext();
    if (context.bGameProgram)
        m_strMemo.clear();
    Validate(context);
}

void cEdFlow::Save(DataFile& file)
{
    Validate(CurrentValidationContext());
    DataRecord::Save(file);
    WriteRecordVector(m_conditions, file);
    WriteRecordVector(m_keyConds, file);
    WriteRecordVector(m_commands, file);
}

void cEdFlow::Validate(const ValidationContext& context)
{
    for (cEdCondition& condition : m_conditions)
        condition.Validate(context);
    for (cEdKeyCond& keyCond : m_keyConds)
        keyCond.Validate(context);
    for (cEdCommand& command : m_commands)
        command.Validate(context);
}

void cEdFlow::ValidateCommands(const ValidationContext& context)
{
    for (cEdCommand& command : m_commands)
        command.ValidatePaletteRefs(context);
}

bool cEdFlow::operator==(const cEdFlow& other) const
{
    // Covers the registered fields only, so the three lists are compared below.
    if (!const_cast<cEdFlow*>(this)->IsEqual(const_cast<cEdFlow&>(other)))
        return false;
    return m_conditions == other.m_conditions && m_keyConds == other.m_keyConds &&
           m_commands == other.m_commands;
}

void RemoveTestPlayFlows(CheckedVector<cEdFlow>& flows)
{
    // Tests the flows of this list only; flows held inside their commands are not looked at.
    flows.erase(std::remove_if(flows.begin(), flows.end(),
                               [](const cEdFlow& flow) { return flow.m_bTestPlayOnly != 0; }),
                flows.end());
}
