#pragma once
#include "data/Command.h"

#include <cstdint>

class cCharaObj;

// The handlers of an item's command list by FlowCommandKind (22 entries): 0 does
// nothing, 1 changes the taker's flows, 2 to 21 run the implementations of the command
// kinds 17 to 36. A non-zero result (only stage clear gives one) stops the list.
using FlowCommandHandler = int (*)(cCharaObj& chara, cEdCommand& command);
extern FlowCommandHandler FlowCommandHandlers[kFlowCommandKindCount];

// One item command on `chara` through the table.
int RunItemCommand(cCharaObj& chara, cEdCommand& command);

// フローの変更: adds, replaces or deletes flows of `chara`. While the first hero's own
// flows run (and `applying` is 0) the change is kept for the end of its update.
int DoChangeFlows(cCharaObj& chara, cEdCommand& command, int32_t applying);
int FlowCmdChangeFlows(cCharaObj& chara, cEdCommand& command);
