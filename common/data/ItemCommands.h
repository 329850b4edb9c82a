#pragma once
#include "data/CommandKinds.h"

// The commands of an item's command list, by FlowCommandKind: each kind's name and the
// number of 32-bit parameters its command keeps. Kinds 2 to 21 are the entries of the
// command kinds 17 to 36 themselves; kind 1 changes the taker's flows.
extern const OptionItem* const ItemCommandNames[kFlowCommandKindCount];

// Operation of フローの変更 (add, change, delete) and what a delete removes: every flow,
// or the flows whose ID is one letter from A to Z.
extern const char* const FlowChangeOpNames[4];
extern const char* const FlowDeleteTargetNames[28];
