#pragma once
#include "data/Command.h"
#include "data/Condition.h"
#include "data/Flow.h"
#include "data/GValInfo.h"
#include "data/KeyCond.h"

#include <string>

// The rows of the condition, key-condition and flow lists of the definition windows.

// What a condition row names besides the condition, given by the list that shows it.
struct ConditionRowContext {
    // 1: the subjects are the edited character itself (character window, an item's
    // flow-change flows); 0: the hero (block window, an item's appearance conditions).
    int32_t subjectIsSelf;
    const GValInfoList& commonVariables;
    const GValInfoList& stageVariables;
};

// The row of a condition; empty for a kind outside 1 to 7. The row index is not used.
void FormatConditionRow(std::string& text, int32_t row, const cEdCondition& condition,
                        const ConditionRowContext& context);

// The row of a key condition: the held time, then each pressed key with the mark of
// the judgement type.
void FormatKeyCondRow(std::string& text, int32_t row, const cEdKeyCond& keyCond);

// The row of a flow: its number of commands, group and ID (the list numbers the rows).
void FormatFlowRow(std::string& text, int32_t row, const cEdFlow& flow);
