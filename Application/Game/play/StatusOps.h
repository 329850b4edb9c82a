#pragma once
#include <cstdint>

class cCharaObj;
class cCommandRun;
class cEdCommand;
class cEdCondition;

// Status values named by subject and attribute, the status conditions and the status
// operation (ステータスの操作).

// Subjects of a status value.
enum StatusSubject : int32_t {
    kSubjectSelf = 0,
    kSubjectTarget = 1,
    kSubjectSystem = 2,
};

// Character attributes, numbered as stored.
enum CharaAttribute : int32_t {
    kAttrVariable = 0,
    kAttrHp = 1,
    kAttrSp = 2,
    kAttrMaxHp = 3,
    kAttrMaxSp = 4,
    kAttrCharaId = 5,
    kAttrZ = 6,
    kAttrMark = 7,
    kAttrSight = 8,
    kAttrPower = 9,
    kAttrImpact = 10,
    kAttrDefence = 11,
    kAttrImpactResist = 12,
    kAttrStopEase = 13,
    kAttrScore = 14,
    kCharaAttributeCount = 15,
};

// System attributes.
enum SystemAttribute : int32_t {
    kSysTime = 0,
    kSysScrollX = 1,
    kSysScrollY = 2,
    kSysScore = 3,
    kSysLives = 4,
    kSystemAttributeCount = 5,
};

constexpr int32_t kStatusMax = 999999;

// A stored status value: its place and width (1, 2 or 4 bytes, signed). Reads sign-extend,
// writes cut to the width.
struct StatusField {
    void* place = nullptr;
    int32_t width = 4;

    bool Exists() const { return place != nullptr; }
    int32_t Read() const;
    void Write(int32_t value) const;
};

struct StatusLimits {
    int32_t lower = -kStatusMax;
    int32_t upper = kStatusMax;
};

// The field of character attribute `attribute` (the character variable `varNo` for
// attribute 0); none outside the table.
StatusField CharaStatusField(cCharaObj& chara, int32_t attribute, int32_t varNo);
// The limits the status operation clamps a character attribute into.
StatusLimits CharaStatusLimits(int32_t attribute);
// The field of a system attribute; none outside the table or without a play scene.
StatusField SystemStatusField(int32_t attribute);
StatusLimits SystemStatusLimits(int32_t attribute);
// A common (kind 0) or stage (kind 1) variable through the guarded access; none for
// another kind.
StatusField VariableField(int32_t kind, int32_t index);

// The hero that everything refers to: element 0 of the hero list.
bool IsTheHero(const cCharaObj& chara);
bool LivesUnlimited();

// a compared with b: 0 ==, 1 !=, 2 >=, 3 <=, 4 >, 5 <; another kind is false.
bool CompareByOp(int32_t a, int32_t b, int32_t kind);
// value * percent * 0.01 rounded half away from zero; the product wraps in 32 bits.
int32_t PercentOf(int32_t value, int32_t percent);
int16_t PercentOf16(int16_t value, int16_t percent);
int8_t PercentOf8(int8_t value, int8_t percent);

// An operation on a field in its own width: 0 set, 1 add, 2 subtract, 3 multiply,
// 4 divide, 5 remainder, 6 percent; the result is clamped into lower .. upper.
void ApplyStatusOp(int32_t& field, int32_t operand, int32_t operation, int32_t lower, int32_t upper);
void ApplyStatusOp(int16_t& field, int32_t operand, int32_t operation, int32_t lower, int32_t upper);
void ApplyStatusOp(int8_t& field, int32_t operand, int32_t operation, int32_t lower, int32_t upper);
void ApplyStatusOp(const StatusField& field, int32_t operand, int32_t operation, int32_t lower, int32_t upper);

// lo + r mod (hi - lo + 1) with the next number r of the game's generator; the bounds
// are taken as given (a range of zero or negative size gives lo).
int32_t RandomInRange(int32_t lo, int32_t hi);

// Condition kinds 4 to 7 for the running character.
bool CheckStatusCondition(cEdCondition& condition, cCharaObj& chara);
bool CheckStatusCondition2(cCharaObj& chara, cEdCondition& condition);
bool CheckStatusCondition3(cCharaObj& chara, cEdCondition& condition);
bool CheckDistanceCondition(cCharaObj& chara, cEdCondition& condition);

// ステータスの操作 for the running character.
void OperateStatus(cCharaObj& chara, cEdCommand& command);
void CmdStatus(cCharaObj& chara, cCommandRun& run);

// What the play scene must redo after a status change: the axis (0 x, 1 y) takes the
// running stage's scroll mode and auto-scroll speed again; the hero's sight mask is
// rebuilt from its sight range.
void ReapplyAutoScroll(int32_t axis);
void RebuildHeroSight();
