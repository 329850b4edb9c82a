/*
 * Reads, compares and changes numbers of characters, of the system and of variables for conditions
 * and commands. An attribute number is first turned into a StatusField, a pointer with a byte
 * width, so that one set of arithmetic serves storage of 1, 2 and 4 bytes. CheckStatusCondition
 * resolves its right operand, then its left field, and ends in CompareByOp; OperateStatus resolves
 * an operand, then the destination, and ends in ApplyInWidth. HP and SP of a character leave that
 * path and go through ChangeHp and ChangeSp. A field points into live data, so it is used at once
 * and not stored.
 */
#include "play/StatusOps.h"

#include "data/Command.h"
#include "data/Condition.h"
#include "globals/GameGlobals.h"
#include "play/CharaObj.h"
#include "play/FlowRun.h"
#include "play/GameRandom.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/TargetSearch.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps the low bits that fit T, so an overflow wraps around: 200 as int8_t becomes -56.
template <typename T>
T Wrap(int64_t value)
{
    return static_cast<T>(static_cast<uint64_t>(value));
}

// If the limits were crossed, the lower one would win, because it is applied last.
int64_t Clamp64(int64_t value, int64_t lower, int64_t upper)
{
    return std::max(lower, std::min(upper, value));
}

// The width follows from the declared type of the member, so only signed integers of 1, 2 or 4
// bytes fit the casts in StatusField.
template <typename T>
StatusField FieldOf(T& value)
{
    return StatusField{&value, static_cast<int32_t>(sizeof(T))};
}

// The percentage is worked out in 32 bits and only the result is cut to T: 120 percent of 120 is
// 144, which as int8_t is -112.
template <typename T>
T PercentInWidth(T value, T percent)
{
    return Wrap<T>(PercentOf(value, percent));
}

// The operand is cut to T first, the result wraps in T, and only then do the limits apply. An
// int8_t field of 100 plus 100 wraps to -56, so with limits of 0 to 99 it ends at 0 and not at 99.
template <typename T>
void ApplyInWidth(T& field, int32_t operandIn, int32_t operation, int32_t lower, int32_t upper)
{
    const T operand = Wrap<T>(operandIn);
    const int64_t f = field;
    const int64_t b = operand;
    int64_t result = f;
    switch (operation) {
    case 0:
        result = b;
        break;
    case 1:
        result = Wrap<T>(f + b);
        break;
    case 2:
        result = Wrap<T>(f - b);
        break;
    case 3: {
        const T product = Wrap<T>(f * b);
        // Overflow is recognised by the sign of the wrapped product alone. In int8_t, 100 times 2
        // wraps to -56; two positive factors with a negative product mean the upper limit. Factors
        // of unlike sign with a positive product mean the lower one.
        if ((f < 0) == (b < 0) && product < 0)
            result = upper;
        else if ((f < 0) != (b < 0) && product > 0)
            result = lower;
        else
            result = product;
        break;
    }
    // A zero divisor leaves the value as it was. Dividing in 64 bits also lets the smallest
    // int32_t be divided by -1 without an overflow trap; the quotient wraps afterwards.
    case 4:
        if (b != 0)
            result = Wrap<T>(f / b);
        break;
    case 5:
        if (b != 0)
            result = Wrap<T>(f % b);
        break;
    case 6:
        result = PercentInWidth<T>(field, operand);
        break;
    // An unknown operation keeps the value, yet it is still clamped below, so a field outside its
    // limits changes even then.
    default:
        break;
    }
    field = static_cast<T>(Clamp64(result, lower, upper));
}

// Null stands both for a subject that is no character and for a character without a target, so
// callers must test the result.
cCharaObj* SubjectChara(cCharaObj& chara, int32_t subject)
{
    if (subject == kSubjectSelf)
        return &chara;
    if (subject == kSubjectTarget)
        return chara.m_pTarget;
    return nullptr;
}

// A status value read as an operand (the right-hand side of a status condition, the
// operand of the status operation). False when it names nothing: no target, or the
// sight range of a character that is not the hero.
bool ReadStatusOperand(cCharaObj& chara, int32_t subject, int32_t attribute, int32_t varNo, int32_t& value)
{
    // Cleared first, because several paths below return true without reading a field and then mean
    // 0.
    value = 0;
    if (subject == kSubjectSystem) {
        // While the time is switched off the operand is 0, whatever time is still stored.
        // Unlimited lives are treated the same way, which keeps their marker value out of the
        // arithmetic.
        if (attribute == kSysTime && g_pPlayScene != nullptr && g_pPlayScene->m_bTimeOff)
            return true;
        if (attribute == kSysLives && LivesUnlimited())
            return true;
        const StatusField field = SystemStatusField(attribute);
        if (field.Exists())
            value = field.Read();
        return true;
    }
    // An unknown subject is an operand of 0, while a missing target returns false and makes the
    // caller give up.
    if (subject != kSubjectSelf && subject != kSubjectTarget)
        return true;
    cCharaObj* who = SubjectChara(chara, subject);
    if (who == nullptr)
        return false;
    if (attribute == kAttrSight && !IsTheHero(*who))
        return false;
    const StatusField field = CharaStatusField(*who, attribute, varNo);
    if (!field.Exists())
        return true;
    // Reading the stop ease also recomputes the brake from it, so this read changes the character.
    if (attribute == kAttrStopEase)
        who->m_dBrake = PercentToFrameRate(who->m_Def.m_wStopEase);
    value = field.Read();
    return true;
}

// The right side is cut to the width of the left field before the comparison: against a field of 1
// byte, 200 is compared as -56.
bool CompareInWidth(int32_t x, int32_t r, int32_t width, int32_t op)
{
    if (width == 1)
        return CompareByOp(static_cast<int8_t>(x), Wrap<int8_t>(r), op);
    if (width == 2)
        return CompareByOp(static_cast<int16_t>(x), Wrap<int16_t>(r), op);
    return CompareByOp(x, r, op);
}

// Applies a new HP or SP through the change of the character, as the operation wants.
void ChangeVital(cCharaObj& who, int32_t attribute, int32_t operand, int32_t operation, int32_t mode,
                 int32_t showGauge)
{
    const bool hp = attribute == kAttrHp;
    const int32_t current = hp ? who.m_nHp : who.m_nSp;
    const int32_t maximum = hp ? who.m_Def.m_nHp : who.m_Def.m_nSp;
    // The new value is worked out on a copy and only the difference is handed on, so the character
    // itself makes the change. The upper bound used here is kStatusMax, not the maximum of the
    // character.
    int32_t work = current;
    // Mode 0 takes the operand as it is, 1 as a percentage of the maximum, 2 as a percentage of
    // the current value. With 80 of 200 HP, operand 25 and the add operation, the results are 105,
    // 130 and 100. Another mode gives a difference of 0, which is still passed on.
    switch (mode) {
    case 0:
        ApplyStatusOp(work, operand, operation, 0, kStatusMax);
        break;
    case 1:
        ApplyStatusOp(work, PercentOf(maximum, operand), operation, 0, kStatusMax);
        break;
    case 2:
        ApplyStatusOp(work, PercentOf(current, operand), operation, 0, kStatusMax);
        break;
    default:
        break;
    }
    const int32_t difference = Wrap<int32_t>(static_cast<int64_t>(work) - current);
    if (hp)
        who.ChangeHp(difference, 1, showGauge);
    else
        who.ChangeSp(difference, showGauge);
}

// Here chara runs the command and who is changed; they can be the same character. Parameter 2 is
// the variable number, 4 the attribute, 5 the operation, 14 the percent option, 15 the HP and SP
// mode, 16 the gauge option and 17 the option that spares the invincible. Attributes other than HP
// and SP are written in place, after which the values derived from them are renewed.
void OperateCharaStatus(cCharaObj& chara, cCharaObj& who, CheckedVector<int32_t>& params, int32_t operand)
{
    const int32_t attribute = params.CheckedAt(4);
    const int32_t operation = params.CheckedAt(5);
    if (params.CheckedAt(17) && who.m_Def.m_cInvincible != 0)
        return;
    if (attribute == kAttrHp || attribute == kAttrSp) {
        ChangeVital(who, attribute, operand, operation, params.CheckedAt(15), params.CheckedAt(16));
    } else {
        // The sight range counts for the hero alone; for another character the command ends
        // without a change.
        if (attribute == kAttrSight && !IsTheHero(who))
            return;
        const StatusField field = CharaStatusField(who, attribute, params.CheckedAt(2));
        if (!field.Exists())
            return;
        // The percentage is taken of the current value, in the width of the field, and the result
        // then serves as the operand. A 4-byte field of 50 with operand 20 and the add operation
        // becomes 50 + 10 = 60.
        if (params.CheckedAt(14)) {
            if (field.width == 1)
                operand = PercentInWidth<int8_t>(static_cast<int8_t>(field.Read()), Wrap<int8_t>(operand));
            else if (field.width == 2)
                operand = PercentInWidth<int16_t>(static_cast<int16_t>(field.Read()), Wrap<int16_t>(operand));
            else
                operand = PercentOf(field.Read(), operand);
        }
        const StatusLimits limits = CharaStatusLimits(attribute);
        ApplyStatusOp(field, operand, operation, limits.lower, limits.upper);
        // Values that depend on the changed field follow here. Without this step HP or SP could
        // stay above a lowered maximum, and the sight radius, the mask and the brake would keep
        // their old figures.
        switch (attribute) {
        case kAttrMaxHp:
            who.m_nHp = std::min(who.m_nHp, who.m_Def.m_nHp);
            break;
        case kAttrMaxSp:
            who.m_nSp = std::min(who.m_nSp, who.m_Def.m_nSp);
            break;
        case kAttrSight:
            who.m_nSightR = HblToDot(who.m_Def.m_cSightRange);
            RebuildHeroSight();
            break;
        case kAttrStopEase:
            who.m_dBrake = PercentToFrameRate(who.m_Def.m_wStopEase);
            break;
        default:
            break;
        }
    }
    // Asks the scene for a death check when the command has left another character without HP. A
    // character that brings itself to 0 does not raise the flag here.
    if ((attribute == kAttrHp || attribute == kAttrMaxHp) && &who != &chara && who.m_nHp <= 0 &&
        g_pPlayScene != nullptr)
        g_pPlayScene->m_bCheckDeaths = 1;
}

void OperateSystemStatus(CheckedVector<int32_t>& params, int32_t operand)
{
    const int32_t attribute = params.CheckedAt(4);
    const StatusField field = SystemStatusField(attribute);
    if (!field.Exists())
        return;
    // Unlimited lives are a marker stored in the same field, so a calculated count must not be
    // written over it.
    if (attribute == kSysLives && LivesUnlimited())
        return;
    if (params.CheckedAt(14))
        operand = PercentOf(field.Read(), operand);
    const StatusLimits limits = SystemStatusLimits(attribute);
    ApplyStatusOp(field, operand, params.CheckedAt(5), limits.lower, limits.upper);
    // The two scroll attributes are consecutive numbers, so the difference is the axis, 0 for x
    // and 1 for y. The scroll axis gets its speed through SetAutoSpeed, which is why the changed
    // stage value has to be handed over again.
    if (attribute == kSysScrollX || attribute == kSysScrollY)
        ReapplyAutoScroll(attribute - kSysScrollX);
}

}  // namespace

// The field must exist, since place is followed without a test. A width other than 1 or 2 is read
// as 4 bytes.
int32_t StatusField::Read() const
{
    switch (width) {
    case 1: return *static_cast<const int8_t*>(place);
    case 2: return *static_cast<const int16_t*>(place);
    default: return *static_cast<const int32_t*>(place);
    }
}

// Stores without any limits: 300 written to a field of 1 byte becomes 44. Clamping belongs to
// ApplyStatusOp.
void StatusField::Write(int32_t value) const
{
    switch (width) {
    case 1: *static_cast<int8_t*>(place) = Wrap<int8_t>(value); break;
    case 2: *static_cast<int16_t*>(place) = Wrap<int16_t>(value); break;
    default: *static_cast<int32_t*>(place) = value; break;
    }
}

// HP, SP and the variables are taken from the character itself, the remaining attributes from its
// m_Def. The number varNo matters only for kAttrVariable and passes through CheckedAt. A pointer
// to a variable holds only as long as m_vVar is not resized.
StatusField CharaStatusField(cCharaObj& chara, int32_t attribute, int32_t varNo)
{
    cEdChara& def = chara.m_Def;
    switch (attribute) {
    case kAttrVariable: return FieldOf(chara.m_vVar.CheckedAt(varNo));
    case kAttrHp: return FieldOf(chara.m_nHp);
    case kAttrSp: return FieldOf(chara.m_nSp);
    case kAttrMaxHp: return FieldOf(def.m_nHp);
    case kAttrMaxSp: return FieldOf(def.m_nSp);
    case kAttrCharaId: return FieldOf(def.m_cCharaId);
    case kAttrZ: return FieldOf(def.m_cZ);
    case kAttrMark: return FieldOf(def.m_wMark);
    case kAttrSight: return FieldOf(def.m_cSightRange);
    case kAttrPower: return FieldOf(def.m_nBodyPower);
    case kAttrImpact: return FieldOf(def.m_cBodyImpact);
    case kAttrDefence: return FieldOf(def.m_nDefence);
    case kAttrImpactResist: return FieldOf(def.m_cImpactResist);
    case kAttrStopEase: return FieldOf(def.m_wStopEase);
    case kAttrScore: return FieldOf(def.m_nScore);
    default: return StatusField{};
    }
}

// Variables, power and score have no case of their own and take the wide default range, so they
// may become negative.
StatusLimits CharaStatusLimits(int32_t attribute)
{
    switch (attribute) {
    case kAttrHp:
    case kAttrSp:
    case kAttrMaxHp:
    case kAttrMaxSp:
    case kAttrDefence: return {0, kStatusMax};
    case kAttrCharaId: return {0, 99};
    case kAttrZ: return {0, 7};
    case kAttrMark: return {0, 119};
    case kAttrSight: return {0, 40};
    case kAttrImpact: return {-20, 20};
    case kAttrImpactResist: return {0, 20};
    case kAttrStopEase: return {0, 200};
    default: return {-kStatusMax, kStatusMax};
    }
}

// Only the time needs a play scene; the other attributes lie in the globals CurStage and SaveData
// and exist without one.
StatusField SystemStatusField(int32_t attribute)
{
    switch (attribute) {
    case kSysTime:
        if (g_pPlayScene == nullptr)
            return StatusField{};
        return FieldOf(g_pPlayScene->m_nTimeLeft);
    case kSysScrollX: return FieldOf(CurStage.m_nAutoScrollX);
    case kSysScrollY: return FieldOf(CurStage.m_nAutoScrollY);
    case kSysScore: return FieldOf(SaveData.m_nTotalScore);
    case kSysLives: return FieldOf(SaveData.m_nLives);
    default: return StatusField{};
    }
}

// The empty range for an unknown attribute is not used by OperateSystemStatus, which returns
// earlier because such an attribute has no field.
StatusLimits SystemStatusLimits(int32_t attribute)
{
    switch (attribute) {
    case kSysTime: return {0, 999};
    case kSysScrollX:
    case kSysScrollY: return {-480, 480};
    case kSysScore: return {0, kStatusMax};
    case kSysLives: return {0, 99};
    default: return {0, 0};
    }
}

// Stage variables belong to the play scene, so kind 1 yields no field while there is none; common
// variables lie in the save data and are there regardless.
StatusField VariableField(int32_t kind, int32_t index)
{
    if (kind == 0)
        return FieldOf(SaveData.m_CommonVars.CheckedAt(index));
    if (kind == 1 && g_pPlayScene != nullptr)
        return FieldOf(g_pPlayScene->m_StageVars.CheckedAt(index));
    return StatusField{};
}

// Compares addresses and not identity numbers, so a copy of the hero does not count as the hero.
// The list is tested first because front() on an empty list is undefined.
bool IsTheHero(const cCharaObj& chara)
{
    return !Player.empty() && &chara == &Player.front();
}

bool LivesUnlimited()
{
    return SaveData.m_nLives == kUnlimitedLives;
}

bool CompareByOp(int32_t a, int32_t b, int32_t kind)
{
    switch (kind) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a >= b;
    case 3: return a <= b;
    case 4: return a > b;
    case 5: return a < b;
    default: return false;
    }
}

// The product is formed in 64 bits and cut to 32 before it is scaled. For 50 at 15 percent it is
// 750, then 7.5, rounded to 8. With a value of 999999 the product fits up to 2147 percent; at 2148
// it wraps to a negative number.
int32_t PercentOf(int32_t value, int32_t percent)
{
    const int32_t product = Wrap<int32_t>(static_cast<int64_t>(value) * percent);
    return static_cast<int32_t>(std::round(product * 0.01));
}

int16_t PercentOf16(int16_t value, int16_t percent)
{
    return PercentInWidth<int16_t>(value, percent);
}

int8_t PercentOf8(int8_t value, int8_t percent)
{
    return PercentInWidth<int8_t>(value, percent);
}

void ApplyStatusOp(int32_t& field, int32_t operand, int32_t operation, int32_t lower, int32_t upper)
{
    ApplyInWidth(field, operand, operation, lower, upper);
}

void ApplyStatusOp(int16_t& field, int32_t operand, int32_t operation, int32_t lower, int32_t upper)
{
    ApplyInWidth(field, operand, operation, lower, upper);
}

void ApplyStatusOp(int8_t& field, int32_t operand, int32_t operation, int32_t lower, int32_t upper)
{
    ApplyInWidth(field, operand, operation, lower, upper);
}

// The width of the field chooses the type in which the operation wraps. The field must exist, so
// callers test Exists() beforehand.
void ApplyStatusOp(const StatusField& field, int32_t operand, int32_t operation, int32_t lower, int32_t upper)
{
    switch (field.width) {
    case 1: ApplyInWidth(*static_cast<int8_t*>(field.place), operand, operation, lower, upper); break;
    case 2: ApplyInWidth(*static_cast<int16_t*>(field.place), operand, operation, lower, upper); break;
    default: ApplyInWidth(*static_cast<int32_t*>(field.place), operand, operation, lower, upper); break;
    }
}

int32_t RandomInRange(int32_t lo, int32_t hi)
{
    // Counted in 64 bits, since the span of the full int32_t range would not fit into 32. With
    // bounds of 5 and 10 the span is 6, and a drawn 20 gives 5 + 2 = 7.
    const int64_t span = static_cast<int64_t>(hi) - lo + 1;
    // Drawn before the span is tested, so that an empty range also uses up one number of the
    // generator.
    const int32_t r = GameRand();
    if (span <= 0)
        return lo;
    return Wrap<int32_t>(lo + r % span);
}

// The right operand is resolved before the left side is looked at, so a random operand uses up a
// number even when the left side then names nothing. A left side without a value makes the
// condition false for each operator, not-equal included.
bool CheckStatusCondition(cEdCondition& condition, cCharaObj& chara)
{
    int32_t r = 0;
    switch (condition.m_cRightOperandKind) {
    case 0:
        r = condition.m_nValue;
        break;
    case 1:
        r = RandomInRange(condition.m_nRandomMin, condition.m_nRandomMax);
        break;
    case 2:
        if (!ReadStatusOperand(chara, condition.m_cRightSubject, condition.m_cRightIndex, condition.m_wRightNumber, r))
            return false;
        break;
    case 3: {
        // A missing variable on the right counts as 0, while a missing one on the left fails the
        // condition.
        const StatusField field = VariableField(condition.m_cRightVariableKind, condition.m_wRightNumber);
        r = field.Exists() ? field.Read() : 0;
        break;
    }
    default:
        break;
    }

    const int32_t op = condition.m_cComparison;
    const int32_t attribute = condition.m_cLeftIndex;
    if (condition.m_cLeftOperandKind == 1) {
        const StatusField field = VariableField(condition.m_cLeftVariableKind, condition.m_wLeftNumber);
        if (!field.Exists())
            return false;
        // A variable has no maximum to take a percentage of, so the percent option turns the right
        // side into 0. The system attributes below follow the same rule.
        return CompareByOp(field.Read(), condition.m_bPercent ? 0 : r, op);
    }
    if (condition.m_cLeftOperandKind != 0)
        return false;
    if (condition.m_cSubject == kSubjectSystem) {
        const StatusField field = SystemStatusField(attribute);
        // With unlimited lives no comparison of the lives holds, not even not-equal.
        if (!field.Exists() || (attribute == kSysLives && LivesUnlimited()))
            return false;
        return CompareByOp(field.Read(), condition.m_bPercent ? 0 : r, op);
    }
    if (condition.m_cSubject != kSubjectSelf && condition.m_cSubject != kSubjectTarget)
        return false;
    cCharaObj* who = SubjectChara(chara, condition.m_cSubject);
    if (who == nullptr)
        return false;
    const StatusField field = CharaStatusField(*who, attribute, condition.m_wLeftNumber);
    if (!field.Exists())
        return false;
    // The right side becomes a share of the maximum: with a maximum HP of 250 and an operand of
    // 30, the current HP is compared with 75. Attributes other than HP and SP are compared with 0.
    if (condition.m_bPercent) {
        if (attribute == kAttrHp)
            r = static_cast<int32_t>(Clamp64(PercentOf(who->m_Def.m_nHp, r), 0, kStatusMax));
        else if (attribute == kAttrSp)
            r = static_cast<int32_t>(Clamp64(PercentOf(who->m_Def.m_nSp, r), 0, kStatusMax));
        else
            r = 0;
    }
    return CompareInWidth(field.Read(), r, field.width, op);
}

// Compares a scroll mode or a setting of a character with m_wLeftNumber, which serves as the right
// side here. For the system subject the index chooses the axis. A subject that is neither system
// nor target means the running character.
bool CheckStatusCondition2(cCharaObj& chara, cEdCondition& condition)
{
    const int32_t attribute = condition.m_cLeftIndex;
    int32_t value = 0;
    if (condition.m_cSubject == kSubjectSystem) {
        if (attribute == 0)
            value = CurStage.m_nScrollKindX;
        else if (attribute == 1)
            value = CurStage.m_nScrollKindY;
        else
            return false;
    } else {
        cCharaObj* who = condition.m_cSubject == kSubjectTarget ? chara.m_pTarget : &chara;
        if (who == nullptr)
            return false;
        const cEdChara& def = who->m_Def;
        switch (attribute) {
        case 1: value = static_cast<int8_t>(def.m_bTransparent); break;
        case 2: value = def.m_cFixedFacing; break;
        case 3: value = def.m_cFlight; break;
        case 4: value = def.m_cInvincible; break;
        case 5: value = def.m_cGiant; break;
        case 6: value = static_cast<int8_t>(def.m_bSyncAutoScroll); break;
        default: return false;
        }
    }
    return CompareByOp(value, condition.m_wLeftNumber, condition.m_cComparison);
}

// First works out a yes or no state, then comparison 0 returns it and 1 returns its opposite. As
// above, a subject other than the target means the running character.
bool CheckStatusCondition3(cCharaObj& chara, cEdCondition& condition)
{
    cCharaObj* who = condition.m_cSubject == kSubjectTarget ? chara.m_pTarget : &chara;
    if (who == nullptr)
        return false;
    bool state = false;
    switch (condition.m_cLeftIndex) {
    case 0:
        state = who->m_nDir == 0;
        break;
    case 1:
        state = who->m_nDir == 1;
        break;
    case 2:
        // Tests for standing on something. A flying character never does, even while riding;
        // riding otherwise counts regardless of the jump and fall flags.
        if (who->IsFlying())
            state = false;
        else
            state = who->m_bRiding || (!who->m_bJumping && !who->m_bFalling);
        break;
    case 3:
        // The hero is asked directly, while for other characters the stored flag is used.
        state = IsTheHero(*who) ? who->IsOnScreen() : who->m_bOnScreen != 0;
        break;
    default:
        // An unknown state does not hold; the negating operator still turns it.
        break;
    }
    switch (condition.m_cComparison) {
    case 0: return state;
    case 1: return !state;
    default: return false;
    }
}

bool CheckDistanceCondition(cCharaObj& chara, cEdCondition& condition)
{
    cCharaObj* other = nullptr;
    // Subject 0 is the hero here, not the running character as in the other conditions.
    if (condition.m_cSubject == 0)
        other = &Player.CheckedAt(0);
    else if (condition.m_cSubject == 1)
        other = chara.m_pTarget;
    if (other == nullptr)
        return false;
    const int32_t op = condition.m_cComparison;
    if (op != 0 && op != 1)
        return false;
    // The stored distance counts in steps of 16, so 3 means 48. Clamping to a quarter of the
    // int32_t range leaves room for the sums in IsWithinReach.
    const int64_t reach = static_cast<int64_t>(condition.m_nValue) * 16;
    const int32_t r = static_cast<int32_t>(Clamp64(reach, INT32_MIN / 4, INT32_MAX / 4));
    const int32_t shape = condition.m_cDistanceAxis;
    bool within = false;
    // Shapes 0 to 2 measure along x and 3 to 5 along y, each group in the order of kind below.
    // Shape 4, for example, is the y axis with kind 1.
    if (shape >= 0 && shape <= 5) {
        // The qualified name calls the version of cFieldObj itself, past any override. The
        // rectangle of the other object is used as it stands.
        chara.cFieldObj::UpdateScreenRect();
        const bool xAxis = shape <= 2;
        const int32_t position = xAxis ? chara.m_nScrLeft : chara.m_nScrTop;
        const int32_t size = xAxis ? chara.m_nDrawW : chara.m_nDrawH;
        const int32_t low = xAxis ? other->m_nScrLeft : other->m_nScrTop;
        const int32_t high = xAxis ? other->m_nScrRight : other->m_nScrBottom;
        const int32_t margin = xAxis ? other->m_nHotX : other->m_nHotY;
        const int32_t kind = shape % 3;  // 0 both sides, 1 in front, 2 behind
        const bool right = chara.m_nDir == 1;
        int32_t behind = r;
        int32_t ahead = r;
        // In the call below, behind means the side of lower coordinates and ahead the higher side,
        // independent of the facing. A reach of 48 in front gives 0 and 48 when facing right, 48
        // and 0 when facing left. The y shapes use the same m_nDir.
        if (kind == 1) {
            behind = right ? 0 : r;
            ahead = right ? r : 0;
        } else if (kind == 2) {
            behind = right ? r : 0;
            ahead = right ? 0 : r;
        }
        within = IsWithinReach(position, size, low, high, margin, behind, ahead, kind == 0 ? 1 : 0) != 0;
    } else if (shape == 6) {
        // Shape 6 is a circle measured between the centres of the hit boxes, from the m_dX and
        // m_dY positions and not from the screen rectangles.
        const double dx = (other->m_dX + other->m_nHitW / 2) - (chara.m_dX + chara.m_nHitW / 2);
        const double dy = (other->m_dY + other->m_nHitH / 2) - (chara.m_dY + chara.m_nHitH / 2);
        within = static_cast<double>(r) >= std::sqrt(dx * dx + dy * dy);
    }
    // An unknown shape leaves within at false, so the negated comparison holds for it.
    return op == 0 ? within : !within;
}

// Parameter 6 chooses the source of the operand: a fixed number, a random one, a status value or a
// variable. Parameter 0 then chooses the destination, 0 for a status value and 1 for a variable.
// The source is read first, so a random number is drawn even if the destination turns out not to
// exist.
void OperateStatus(cCharaObj& chara, cEdCommand& command)
{
    CheckedVector<int32_t>& params = command.m_params;
    int32_t operand = 0;
    switch (params.CheckedAt(6)) {
    case 0:
        operand = params.CheckedAt(7);
        break;
    case 1: {
        const int32_t a = params.CheckedAt(8);
        const int32_t b = params.CheckedAt(9);
        // The bounds may be stored in either order; RandomInRange takes them as given and would
        // return just the first one for a reversed pair that is further apart than 1.
        operand = RandomInRange(std::min(a, b), std::max(a, b));
        break;
    }
    case 2:
        // An operand that names nothing cancels the whole command instead of counting as 0.
        if (!ReadStatusOperand(chara, params.CheckedAt(12), params.CheckedAt(13), params.CheckedAt(11), operand))
            return;
        break;
    case 3: {
        const StatusField field = VariableField(params.CheckedAt(10), params.CheckedAt(11));
        operand = field.Exists() ? field.Read() : 0;
        break;
    }
    default:
        break;
    }

    switch (params.CheckedAt(0)) {
    case 0: {
        const int32_t subject = params.CheckedAt(3);
        if (subject == kSubjectSystem) {
            OperateSystemStatus(params, operand);
            return;
        }
        if (subject != kSubjectSelf && subject != kSubjectTarget)
            return;
        cCharaObj* who = SubjectChara(chara, subject);
        if (who != nullptr)
            OperateCharaStatus(chara, *who, params, operand);
        return;
    }
    case 1: {
        const StatusField field = VariableField(params.CheckedAt(1), params.CheckedAt(2));
        if (!field.Exists())
            return;
        if (params.CheckedAt(14))
            operand = PercentOf(field.Read(), operand);
        ApplyStatusOp(field, operand, params.CheckedAt(5), -kStatusMax, kStatusMax);
        return;
    }
    default:
        return;
    }
}

void CmdStatus(cCharaObj& chara, cCommandRun& run)
{
    OperateStatus(chara, *run.m_lpCommand);
}
