/*
 * Builds the Shift-JIS text of one list row for a condition, a key condition or a flow.
 * FormatConditionRow picks a layout by the condition's kind and joins pieces from the helpers
 * above it: Variable and CharaVariable name variables, StatusLeft and StatusRight write the two
 * sides of a comparison, and StateTail writes a state with its value. The helpers keep nothing
 * between calls and work from the condition and the context alone. A stored number outside its
 * option table becomes an empty text, so such a condition still gives a row, with a gap in it.
 */
#include "text/ConditionRow.h"

#include "framework/FormatString.h"
#include "text/OptionText.h"

namespace {

using Ctx = ConditionRowContext;

// Two choices select one of four name tables: whose view the row is written from (the edited
// character or the hero), and which name set the condition's kind uses.
const char* Subject(const Ctx& context, int32_t subject, bool withSystem)
{
    if (withSystem)
        return OptionText(context.subjectIsSelf ? SubjectSystemNames : HeroSubjectSystemNames, subject);
    return OptionText(context.subjectIsSelf ? SubjectNames : HeroSubjectNames, subject);
}

// A character variable is stored as 1 to 8.
const char* CharaVariable(int32_t number)
{
    // A stored 1 reads entry 0. A stored 0 becomes -1, which OptionText answers with an empty
    // text.
    return OptionText(CharaVarNames, static_cast<int64_t>(number) - 1);
}

// With a scope other than 0 or 1 the name stays empty and just the number shows. Number 7 named
// "Gate" gives "007 Gate".
std::string Variable(const Ctx& context, int32_t scope, int32_t number)
{
    std::string name;
    if (scope == 0)
        name = context.commonVariables.CheckedAt(number).m_strName;
    else if (scope == 1)
        name = context.stageVariables.CheckedAt(number).m_strName;
    return NumberedName(number, name);
}

// Operand kind 1 is a common or stage variable, kind 0 a status whose table depends on the
// subject; other combinations give an empty text.
std::string StatusLeft(const cEdCondition& c, const Ctx& context)
{
    if (c.m_cLeftOperandKind == 1)
        return " \x81\x75" /*  「 */ + Variable(context, c.m_cLeftVariableKind, c.m_wLeftNumber) + "\x81\x76\x82\xAA" /* 」が */;
    if (c.m_cLeftOperandKind != 0)
        return "";
    if (c.m_cSubject == 0 || c.m_cSubject == 1) {
        const char* who = Subject(context, c.m_cSubject, true);
        // Index 0 of a character's status stands for one of its variables, so the name then comes
        // from m_wLeftNumber and not from the status table.
        if (c.m_cLeftIndex != 0)
            return FormatString(" %s \x82\xCC %s \x82\xAA" /*  %s の %s が */, who, StatusText(CharaStatusTable, c.m_cLeftIndex));
        return FormatString(" %s \x82\xCC \x81\x75%s\x81\x76 \x82\xAA" /*  %s の 「%s」 が */, who, CharaVariable(c.m_wLeftNumber));
    }
    if (c.m_cSubject == kSubjectSystem)
        return FormatString(" %s \x82\xAA" /*  %s が */, StatusText(SystemStatusTable, c.m_cLeftIndex));
    return "";
}

enum { kRightValue = 0, kRightRange = 1, kRightStatus = 2, kRightVariable = 3 };

// The compared side: a fixed value, a random range, a status or a variable. The status case
// follows the same subject and index 0 rules as StatusLeft, but on the m_cRight fields.
std::string StatusRight(const cEdCondition& c, const Ctx& context)
{
    switch (c.m_cRightOperandKind) {
    case kRightValue: return FormatString(" %d", c.m_nValue);
    case kRightRange: return FormatString(" %d\x81\x60%d" /*  %d～%d */, c.m_nRandomMin, c.m_nRandomMax);
    case kRightStatus:
        if (c.m_cRightSubject == 0 || c.m_cRightSubject == 1) {
            const char* who = Subject(context, c.m_cRightSubject, true);
            if (c.m_cRightIndex != 0)
                return FormatString(" %s \x82\xCC %s" /*  %s の %s */, who, StatusText(CharaStatusTable, c.m_cRightIndex));
            return FormatString(" %s \x82\xCC \x81\x75%s\x81\x76" /*  %s の 「%s」 */, who, CharaVariable(c.m_wRightNumber));
        }
        if (c.m_cRightSubject == kSubjectSystem)
            return FormatString(" %s", StatusText(SystemStatusTable, c.m_cRightIndex));
        return "";
    case kRightVariable: return " \x81\x75" /*  「 */ + Variable(context, c.m_cRightVariableKind, c.m_wRightNumber) + "\x81\x76" /* 」 */;
    default: return "";
    }
}

// Null outside the table; StateTail then writes empty texts in place of the name and the value.
const StateDescriptor* StateRow(const StateDescriptor* table, size_t count, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < count ? &table[index] : nullptr;
}

std::string StateTail(const cEdCondition& c, const Ctx& context)
{
    const int32_t state = c.m_cLeftIndex;
    const int32_t value = c.m_wLeftNumber;
    if (c.m_cSubject == 0 || c.m_cSubject == 1) {
        const StateDescriptor* row = StateRow(CharaStateTable.data(), CharaStateTable.size(), state);
        // The giant state stores its values from 1, so a stored 1 must read option 0; the other
        // states use the stored value as the option index.
        return FormatString(" %s \x82\xCC %s \x82\xAA %s" /* %s の %s が %s */, Subject(context, c.m_cSubject, true),
                            row ? row->text.c_str() : "",
                            row ? OptionText(row->options, state == kStateGiant ? value - 1 : value) : "");
    }
    if (c.m_cSubject == kSubjectSystem) {
        const StateDescriptor* row = StateRow(ScrollStateTable.data(), ScrollStateTable.size(), state);
        return FormatString(" %s \x82\xAA %s" /* %s が %s */, row ? row->text.c_str() : "", row ? OptionText(row->options, value) : "");
    }
    return "";
}

} // namespace

void FormatConditionRow(std::string& text, int32_t, const cEdCondition& c, const ConditionRowContext& context)
{
    text.clear();
    // The kind indexes ConditionKindNames directly below, without OptionText's range check, so it
    // has to be tested first.
    if (c.m_cKind < COND_COMMON_VAR || c.m_cKind > COND_DISTANCE)
        return;
    text = ConditionKindNames[c.m_cKind];
    // The status 3 and distance rows don't use this text: they read the same m_cComparison through
    // TruthNames and WithinNames.
    const char* comparison = OptionText(CompareOpNames, c.m_cComparison);
    switch (c.m_cKind) {
    case COND_COMMON_VAR:
    case COND_STAGE_VAR:
        text += " \x81\x46 \x81\x75" /*  ： 「 */ + Variable(context, c.m_cKind == COND_COMMON_VAR ? 0 : 1, c.m_wLeftNumber) +
                FormatString("\x81\x76 \x82\xAA %d %s" /* 」 が %d %s */, c.m_nValue, comparison);
        break;
    case COND_CHARA_VAR:
        text += FormatString(" \x81\x46 \x83\x4C\x83\x83\x83\x89\x95\xCF\x90\x94 \x81\x75%s\x81\x76\x82\xAA %d %s" /*  ： キャラ変数 「%s」が %d %s */, CharaVariable(c.m_wLeftNumber), c.m_nValue, comparison);
        break;
    case COND_STATUS:
        // The percent sign follows the right operand directly and the comparison comes last, so a
        // value of 50 reads " 50% " before the comparison text.
        text += " \x81\x46" /*  ： */ + StatusLeft(c, context) + StatusRight(c, context) + (c.m_bPercent ? "%" : "") + " " + comparison;
        break;
    case COND_STATUS2:
        text += " \x81\x46" /*  ： */ + StateTail(c, context) + " " + comparison;
        break;
    case COND_STATUS3:
        text += FormatString(" \x81\x46 %s \x82\xAA %s %s" /*  ： %s が %s %s */, Subject(context, c.m_cSubject, false),
                             OptionText(StateConditionNames, c.m_cLeftIndex), OptionText(TruthNames, c.m_cComparison));
        break;
    // The range check above leaves just the distance kind for this branch. Here m_cSubject is an
    // index of distance targets, not of subjects.
    default:
        text += FormatString(" \x81\x46 %s \x82\xAA %s %d %s" /*  ： %s が %s %d %s */, OptionText(DistanceTargetNames, c.m_cSubject),
                             OptionText(DistanceAxisNames, c.m_cDistanceAxis), c.m_nValue,
                             OptionText(WithinNames, c.m_cComparison));
        break;
    }
}

namespace {

const char* const kKeyLabels[cEdKeyCond::kKeyCount] = {"\x95\xFBn" /* 方n */, "\x81\xA9" /* ← */, "\x81\xA8" /* → */, "\x81\xAA" /* ↑ */, "\x81\xAB" /* ↓ */, "\x81\xA9\x81\xAA" /* ←↑ */, "\x81\xA9\x81\xAB" /* ←↓ */, "\x81\xA8\x81\xAA" /* →↑ */, "\x81\xA8\x81\xAB" /* →↓ */, "\x95\xFB\x8C\xFC" /* 方向 */,
                                                      "\x83\x41n" /* アn */, "Z",  "X", "C", "V", "A",  "S",  "D",  "F"};
// The mark between the keys by judgement type: all, one or more, exactly one.
const char* const kJudgeMarks[] = {"+", "\xA5" /* ･ */, "/"};
constexpr uint8_t kKeyPressed = 1;

} // namespace

void FormatKeyCondRow(std::string& text, int32_t, const cEdKeyCond& keyCond)
{
    text = keyCond.m_bUnlimited ? std::string("1\x81\x60\x81\x87 \x81\x46 " /* 1～∞ ：  */)
                                : FormatString("%d\x81\x60%d \x81\x46 " /* %d～%d ：  */, keyCond.m_wHeldMin, keyCond.m_wHeldMax);
    const char* mark = OptionText(kJudgeMarks, keyCond.m_cJudge);
    // With no key pressed there is no mark to cut, and cutting anyway would eat the end of the
    // held time.
    bool listed = false;
    for (int32_t key = 0; key < cEdKeyCond::kKeyCount; ++key) {
        if (keyCond.m_keyStates.CheckedAt(key) != kKeyPressed)
            continue;
        // Each key brings a mark behind it, so the last one has a mark too many. The marks are one
        // byte each in Shift-JIS, so cutting two bytes removes mark and blank: "Z + X + " becomes
        // "Z + X ".
        text += std::string(kKeyLabels[key]) + " " + mark + " ";
        listed = true;
    }
    // The mark and blank behind the last key go.
    if (listed)
        text.erase(text.size() - 2);
}

void FormatFlowRow(std::string& text, int32_t, const cEdFlow& flow)
{
    text = FormatString("\x81\x7E%d %s %s" /* ×%d %s %s */, static_cast<int32_t>(flow.m_commands.size()),
                        OptionText(FlowGroupNames, flow.m_cGroup), OptionText(FlowIdNames, flow.m_cId));
}
