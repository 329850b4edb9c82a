#pragma once
#include "data/CommandKinds.h"
#include "data/Condition.h"
#include "data/KeyCond.h"
#include "data/ValidationContext.h"
#include "framework/DataRecord.h"

#include <string>

class cEdCommand;  // data/Command.h; a flow holds commands and a command holds flows

using FLOW_ID = int8_t;     // 0 none, 1 to 26 the letters A to Z (FlowIdNames)
using FLOW_GROUP = int8_t;  // 0 none, 1 to 26 the letters a to z (FlowGroupNames)

// One event script: a trigger, conditions, a key sequence and the commands it runs.
class cEdFlow : public DataRecord {
public:
    // Stored, at least: counts and three lists.
    static constexpr size_t kMinFileBytes = 20;
    std::string m_strMemo;
    FLOW_ID m_cId = 0;
    FLOW_GROUP m_cGroup = 0;
    uint8_t m_bTestPlayOnly = 0;
    CheckedVector<cEdCondition> m_conditions;
    int8_t m_cJudge = 0;             // ConditionJudgeNames
    uint8_t m_bLatch = 0;            // once true, the conditions stay true
    int8_t m_cTrigger = 0;           // TriggerKind
    int8_t m_cKeySlack = 0;          // frames of slack between the key conditions
    uint8_t m_bHoldRepeat = 0;
    CheckedVector<cEdKeyCond> m_keyConds;
    CheckedVector<cEdCommand> m_commands;

    using DataRecord::Load;
    using DataRecord::Save;

    cEdFlow();
    cEdFlow(const cEdFlow& other);
    cEdFlow(cEdFlow&& other) noexcept;
    cEdFlow& operator=(const cEdFlow& other);
    ~cEdFlow() override;

    void Reset();
    void RegisterFields(int32_t version) override;
    void Load(DataFile& file) override;
    void Save(DataFile& file) override;
    void Validate(const ValidationContext& context);
    void ValidateCommands(const ValidationContext& context);

    bool operator==(const cEdFlow& other) const;
    bool operator!=(const cEdFlow& other) const { return !(*this == other); }
};

// Removes every test-play-only flow, keeping the order of the others.
void RemoveTestPlayFlows(CheckedVector<cEdFlow>& flows);
