/*
 * Holds the name tables for an item's command list, which are looked up by stored value. Most
 * command entries point into the general command table, so names and parameter counts are kept in
 * one place.
 */
#include "data/ItemCommands.h"

namespace {

const OptionItem kNoItemCommand = {"", 0};
const OptionItem kFlowChange = {"\x83t\x83\x8D\x81[\x82\xCC\x95\xCF\x8DX" /* フローの変更 */, 2};

} // namespace

// From kind 2 on, the general kind is the position plus 15: 2 leads to 17 and 21 to 36.
const OptionItem* const ItemCommandNames[kFlowCommandKindCount] = {
    &kNoItemCommand,       &kFlowChange,          &CommandKindNames[17], &CommandKindNames[18],
    &CommandKindNames[19], &CommandKindNames[20], &CommandKindNames[21], &CommandKindNames[22],
    &CommandKindNames[23], &CommandKindNames[24], &CommandKindNames[25], &CommandKindNames[26],
    &CommandKindNames[27], &CommandKindNames[28], &CommandKindNames[29], &CommandKindNames[30],
    &CommandKindNames[31], &CommandKindNames[32], &CommandKindNames[33], &CommandKindNames[34],
    &CommandKindNames[35], &CommandKindNames[36],
};

const char* const FlowChangeOpNames[4] = {
    "\x92\xC7\x89\xC1",  // 追加
    "\x95\xCF\x8DX",      // 変更
    "\x8D\xED\x8F\x9C",  // 削除
    "",
};

// Position 0 stands for all flows, 1 for A and 26 for Z.
const char* const FlowDeleteTargetNames[28] = {
    "\x91S\x82\xC4\x8D\xED\x8F\x9C",  // 全て削除
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "",
};
