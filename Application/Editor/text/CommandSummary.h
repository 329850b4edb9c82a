#pragma once
#include "data/Command.h"
#include "data/Database.h"
#include "data/GValInfo.h"
#include "data/Palette.h"

#include <string>

// The one-line summaries of the commands in a flow's command list and in an item's
// command list.

// What a summary names besides the command itself, given by the list that shows it.
struct CommandSummaryContext {
    const cDatabase& database;
    const cPalette& commonPalette;
    const cPalette& stagePalette;
    const GValInfoList& commonVariables;
    const GValInfoList& stageVariables;
};

using CommandSummaryFunc = void (*)(std::string& text, const cEdCommand& command, const CommandSummaryContext& context);

// By CommandKind (entry 0 none) and by FlowCommandKind (entry 0 none, 1 the flow change,
// 2 to 21 the summaries of the command kinds 17 to 36).
extern const CommandSummaryFunc CharaCommandSummaries[kCommandKindCount];
extern const CommandSummaryFunc ItemCommandSummaries[kFlowCommandKindCount];

// The row of a command in a character's flow (itemList 0) or in an item's command list
// (itemList 1): the summary of the command's type, or an empty row for a type outside
// the list's table.
void FormatCommandSummary(std::string& text, const cEdCommand& command, int32_t itemList,
                          const CommandSummaryContext& context);
