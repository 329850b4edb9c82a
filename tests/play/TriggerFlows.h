#pragma once
#include "data/CommandKinds.h"
#include "data/Flow.h"
#include "play/CharaObj.h"

#include <initializer_list>

// Flows of one wait command per trigger, so that a start shows as a running flow.
inline void AddWaitFlows(cEdChara& def, std::initializer_list<int8_t> triggers)
{
    for (int8_t trigger : triggers) {
        cEdFlow flow;
        flow.m_cTrigger = trigger;
        cEdCommand wait;
        wait.m_cKind = CMD_WAIT;
        wait.m_wTime = 10;
        flow.m_commands.push_back(wait);
        def.m_flows.push_back(flow);
    }
}

inline bool FlowRunning(const cCharaObj& chara, int8_t trigger)
{
    for (const cFlowRun& run : chara.m_Flows)
        if (run.Trigger() == trigger && run.m_bRunning)
            return true;
    return false;
}
