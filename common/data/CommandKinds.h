#pragma once
#include "framework/CheckedVector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Numberings stored in flows, commands, conditions and key conditions, with the
// display texts of every stored choice. The position in a table is the stored value.
// Text tables end with an empty text (the combo-box fill stops there) except
// CommandKindNames and ConditionKindNames, whose entry 0 is the empty "no kind".

enum CommandKind : int8_t {
    CMD_NONE = 0,
    CMD_WAIT = 1,
    CMD_MOVE_STRAIGHT = 2,
    CMD_MOVE_GROUND_TURN = 3,
    CMD_MOVE_CIRCLE = 4,
    CMD_MOVE_CHARGE = 5,
    CMD_MOVE_HOMING = 6,
    CMD_MOVE_AVOID_OFFSCREEN = 7,
    CMD_MOVE_DISABLE = 8,
    CMD_TURN = 9,
    CMD_JUMP = 10,
    CMD_SHOT = 11,
    CMD_SWORD = 12,
    CMD_SUMMON_BLOCK = 13,
    CMD_SUMMON_CHARA = 14,
    CMD_SUMMON_ITEM = 15,
    CMD_FLOW_CONTROL = 16,
    CMD_STAGE_CLEAR = 17,
    CMD_GAME_WAIT = 18,
    CMD_MESSAGE = 19,
    CMD_WARP = 20,
    CMD_SET_TARGET = 21,
    CMD_STATUS = 22,
    CMD_STATUS2 = 23,
    CMD_GET_ITEM = 24,
    CMD_CHANGE_GRAPHIC = 25,
    CMD_CHANGE_ANIMESET = 26,
    CMD_ANIME = 27,
    CMD_EFFECT = 28,
    CMD_CHARA_EFFECT = 29,
    CMD_SCR_EFFECT = 30,
    CMD_PICTURE = 31,
    CMD_SCREEN_COLOR = 32,
    CMD_CHANGE_BACK = 33,
    CMD_SOUND = 34,
    CMD_BGM = 35,
    CMD_CODE = 36,
};
constexpr int kCommandKindCount = 37;

// The statement of a CMD_CODE command passes through the game's work buffers of this many
// bytes: a statement of kCodeBufferSize bytes or more is not run.
constexpr size_t kCodeBufferSize = 5120;

// Kinds of an item's command list: 1 is its own, 2 to 21 are the command kinds 17 to 36.
enum FlowCommandKind : int8_t {
    FCMD_NONE = 0,
    FCMD_FLOW_CHANGE = 1,
};
constexpr int kFlowCommandKindCount = 22;
constexpr int kItemCommandKindOffset = 15;

enum TriggerKind : int8_t {
    TRG_ALWAYS = 0,
    TRG_DAMAGED = 1,
    TRG_IMPACTED = 2,
    TRG_DIED = 3,
    TRG_HIT_CHARA = 4,
    TRG_HIT_BLOCK_CHARA = 5,
    TRG_ON_BLOCK_CHARA = 6,
    TRG_HIT_SHOT = 7,
    TRG_HIT_ITEM = 8,
    TRG_HIT_BLOCK = 9,
    TRG_BLOCK_LEFT_RIGHT = 10,
    TRG_BLOCK_LEFT = 11,
    TRG_BLOCK_RIGHT = 12,
    TRG_BLOCK_UP_DOWN = 13,
    TRG_BLOCK_UP = 14,
    TRG_BLOCK_DOWN = 15,
    TRG_RIDDEN_BY_HERO = 16,
    TRG_RIDDEN_BY_CHARA = 17,
    TRG_BEFORE_STAGE = 18,
    TRG_NONE = 19,
};

enum ConditionKind : int8_t {
    COND_COMMON_VAR = 1,
    COND_STAGE_VAR = 2,
    COND_CHARA_VAR = 3,
    COND_STATUS = 4,
    COND_STATUS2 = 5,
    COND_STATUS3 = 6,
    COND_DISTANCE = 7,
};

// A text and a number; for CommandKindNames the number is the kind's parameter count.
struct OptionItem {
    const char* text;
    int32_t value;
};

// The value range of a status and the range the dialogs allow for its operands.
struct StatusDescriptor {
    const char* text;
    int32_t nMin;
    int32_t nMax;
    int32_t nOperandMin;
    int32_t nOperandMax;
    int32_t nReserved;
    int32_t bHasMax;   // a maximum status exists beside it (HP, SP)
    int32_t bPercent;  // the status operation may give its operand in percent
};

// A state with its value range, one option text per value and its default.
struct StateDescriptor {
    // `options` is read up to its first empty text.
    StateDescriptor(const char* text, int32_t min, int32_t max, int32_t defaultValue, const char* const* options);

    std::string text;
    int32_t nMin;
    int32_t nMax;
    CheckedVector<std::string> options;
    int32_t nDefault;
};

extern const OptionItem CommandKindNames[kCommandKindCount];
extern const char* const TriggerKindNames[21];
extern const char* const ConditionKindNames[8];

// Flow and key condition
extern const char* const FlowIdNames[28];
extern const char* const FlowGroupNames[28];
extern const char* const ConditionJudgeNames[3];
extern const char* const KeyJudgeNames[4];
extern const char* const KeyStateNames[4];

// Condition
extern const char* const CompareOpNames[7];
extern const char* const TruthNames[3];
extern const char* const WithinNames[3];
extern const char* const DistanceTargetNames[3];
extern const char* const DistanceAxisNames[8];
extern const char* const StateConditionNames[5];

// Shared by conditions and commands
extern const char* const SubjectNames[3];
extern const char* const SubjectSystemNames[4];
extern const char* const HeroSubjectNames[3];
extern const char* const HeroSubjectSystemNames[4];
extern const char* const OperandKindNames[3];
extern const char* const ValueKindNames[5];
extern const char* const VariableKindNames[3];
extern const char* const CharaVarNames[9];

// Commands
extern const char* const FlowOperationNames[7];
extern const char* const FlowTargetNames[4];
extern const char* const ArithOpNames[8];
extern const char* const CalcModeNames[4];
extern const char* const OnNames[2];
extern const char* const StageClearTypeNames[4];
extern const char* const ClearFacingNames[4];
extern const char* const MessagePositionNames[10];
extern const char* const MessageDurationNames[4];
extern const char* const TargetSelectNames[5];
extern const char* const TargetRangeNames[4];
extern const char* const ItemPaletteNames[3];
extern const char* const ItemPaletteNamesCommon[2];
extern const char* const EffectPositionNames[6];
extern const char* const PictureDurationNames[4];
extern const char* const PlaybackModeNames[4];
extern const char* const ShowHideNames[4];

// Statuses and states by subject: the owner or its target, or the system.
extern const StatusDescriptor CharaStatusTable[15];
extern const StatusDescriptor SystemStatusTable[5];
extern const std::array<StateDescriptor, 7> CharaStateTable;
extern const std::array<StateDescriptor, 2> ScrollStateTable;
std::array<StateDescriptor, 2> InitScrollDirectionParams();
