/*
 * Builds the one-line text that stands for a command: a head with its time, the name of its kind
 * between two marks, and a tail with its main settings. FormatCommandSummary picks one of two
 * function tables and calls the entry at the command's kind; that function works out head and tail
 * and hands both to SetLine, which joins them. The functions keep no state of their own, so a line
 * depends on the command, the context and the name tables alone. Both function tables are indexed
 * by kind number, so their order is part of the logic. Japanese texts are written as Shift-JIS
 * bytes, with the readable form in a comment beside them.
 */
#include "text/CommandSummary.h"

#include "data/ItemCommands.h"
#include "framework/FormatString.h"
#include "text/OptionText.h"

#include <algorithm>

namespace {

using Ctx = CommandSummaryContext;

// Parameters are positional and each kind gives them its own meaning, so an index has to be read
// together with the function that uses it: parameter 0 is a facing in SummaryTurn but a time in
// SummaryGameWait.
int32_t P(const cEdCommand& command, int32_t index)
{
    return command.m_params.CheckedAt(index);
}

// The command's own table number selects the name list, while FormatCommandSummary selects the
// function by its itemList argument. The two have to agree, or the name and the tail belong to
// different kinds. An unknown table or kind gives an empty name, and the line keeps both marks.
const char* KindName(const cEdCommand& command)
{
    const int32_t kind = command.m_cKind;
    if (command.m_cTable == 0 && kind >= 0 && kind < kCommandKindCount)
        return CommandKindNames[kind].text;
    if (command.m_cTable == 1 && kind >= 0 && kind < kFlowCommandKindCount)
        return ItemCommandNames[kind]->text;
    return "";
}

bool Parallel(const cEdCommand& command)
{
    return command.m_cParallel == 1;
}

// A time head: the value as signed 16 bits, "P-" in front for a parallel command.
std::string TimeHead(const cEdCommand& command, int64_t time)
{
    // The unsigned steps keep the low 16 bits, which are then read as signed: 9999 stays 9999,
    // 65536 becomes 0 and 40000 becomes -25536.
    const int32_t value = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(time)));
    return FormatString(Parallel(command) ? "P-%d" : "%d", value);
}

// The question mark tells an estimate from a stored time. An estimate of 2 for a parallel command
// gives "P-2.0?"; unlike in TimeHead, the value is not reduced to 16 bits.
std::string EstimateHead(const cEdCommand& command, double estimate)
{
    return std::string(Parallel(command) ? "P-" : "") + FormatString("%0.1lf?", estimate);
}

// No blank follows the second mark, so a tail has to bring its own leading blank. With an empty
// tail the line ends at the mark.
void SetLine(std::string& text, const std::string& head, const cEdCommand& command, const std::string& tail)
{
    text = head + " \x81\x9F " /*  ◆  */ + KindName(command) + " \x81\x9F" /*  ◆ */ + tail;
}

std::string Quoted(int32_t number, const std::string& name)
{
    return "\x81\x75" /* 「 */ + NumberedName(number, name) + "\x81\x76" /* 」 */;
}

// An index outside the list gives an empty name instead of an access, so a command may refer to an
// entry that the palette does not hold.
template <typename T>
std::string DefinitionName(const CheckedVector<T>& list, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].m_strName : "";
}

// Palette source 0 is the common palette, 1 the stage's.
const cPalette* SourcePalette(const Ctx& context, int32_t source)
{
    if (source == 0)
        return &context.commonPalette;
    if (source == 1)
        return &context.stagePalette;
    // With any other source there is no palette. SummonedText and SummaryGetItem test for null and
    // then quote the number with an empty name.
    return nullptr;
}

// A scope other than 0 and 1 gives an empty name without a lookup; the caller still passes the
// number on to Quoted.
std::string VariableName(const Ctx& context, int32_t scope, int32_t number)
{
    if (scope == 0)
        return context.commonVariables.CheckedAt(number).m_strName;
    if (scope == 1)
        return context.stageVariables.CheckedAt(number).m_strName;
    return "";
}

// Movement texts.

enum { kSetTimeSpeed = 0, kSetTimeDistance = 1, kSetSpeedDistance = 2 };
// The circle reads the same timing field as the other movements but with its own meaning: 1 is "by
// speed" here and "time and distance" in the list above.
enum { kCircleByTime = 0, kCircleBySpeed = 1 };
constexpr int kUnitDot = 1;

// A movement set by speed and distance has its run time estimated from these two. With another
// timing type, or without movement data, the command's stored time is the head.
std::string MoveHead(const cEdCommand& command)
{
    const cEdMove* move = command.m_pMove.get();
    if (!move || move->m_cTimingType != kSetSpeedDistance)
        return TimeHead(command, command.m_wTime);
    double estimate = 0;
    // Speed 0 would divide by zero, so the estimate stays 0 and the head reads "0.0?".
    if (move->m_wSpeed != 0) {
        // A distance that is not in dots counts 16 dots per unit. Distance 3 at speed 40 is 48
        // dots, and 48 / 4.0 / 6.0 gives "2.0?".
        const double distance = move->m_cDistanceUnit == kUnitDot ? move->m_wDistance : move->m_wDistance * 16.0;
        estimate = distance / (move->m_wSpeed / 10.0) / 6.0;
    }
    return EstimateHead(command, estimate);
}

// Aim type 0 shows a direction, type 1 a target position, and another type adds nothing. With
// bothTargets the two coordinates appear whatever their switches say, as SummaryMoveAvoid needs.
std::string DirectionText(const cEdMove& move, bool bothTargets)
{
    if (move.m_cAimType == 0) {
        std::string text = std::string(" ") + OptionText(DirectionNames, move.m_cDirection);
        // The angle follows the direction name without a blank, and angle 0 is left out.
        if (move.m_wAngle != 0)
            text += FormatString("%d", move.m_wAngle);
        return text;
    }
    if (move.m_cAimType != 1)
        return "";
    const bool xOn = bothTargets || move.m_bTargetXOn;
    const bool yOn = bothTargets || move.m_bTargetYOn;
    // An axis that is switched off shows a dash, so a target with x 120 alone reads "(120,-)".
    const std::string x = xOn ? FormatString("%d", move.m_wTargetX) : "-";
    const std::string y = yOn ? FormatString("%d", move.m_wTargetY) : "-";
    return " \x96\xDA\x95\x57(" /*  目標( */ + x + "," + y + ")";
}

// Shows the two values that the timing type sets and leaves out the third, which the command does
// not use as a setting. Time 30 with a distance of 48 dots ends in "48dot"; in the other unit the
// number stands alone.
std::string TimeSpeedDistanceText(const cEdCommand& command, const cEdMove& move)
{
    const char* dot = move.m_cDistanceUnit == kUnitDot ? "dot" : "";
    switch (move.m_cTimingType) {
    case kSetTimeSpeed: return FormatString(" \x8E\x9E%d \x91\xAC%d" /*  時%d 速%d */, command.m_wTime, move.m_wSpeed);
    case kSetTimeDistance: return FormatString(" \x8E\x9E%d \x8B\x97%d" /*  時%d 距%d */, command.m_wTime, move.m_wDistance) + dot;
    case kSetSpeedDistance: return FormatString(" \x91\xAC%d \x8B\x97%d" /*  速%d 距%d */, move.m_wSpeed, move.m_wDistance) + dot;
    default: return "";
    }
}

// Kinds with the run time as head and no tail: wait, disabled movement.
void SummaryRunTime(std::string& text, const cEdCommand& command, const Ctx&)
{
    SetLine(text, TimeHead(command, command.m_wTime), command, "");
}

// Kinds with the head 0 and no tail.
void SummaryZero(std::string& text, const cEdCommand& command, const Ctx&)
{
    SetLine(text, TimeHead(command, 0), command, "");
}

// Without movement data the tail is empty and MoveHead falls back to the stored time, so the line
// still has its head and name.
void SummaryMoveStraight(std::string& text, const cEdCommand& command, const Ctx&)
{
    const cEdMove* move = command.m_pMove.get();
    SetLine(text, MoveHead(command), command,
            move ? DirectionText(*move, false) + TimeSpeedDistanceText(command, *move) : "");
}

// Ground turn, charge and homing movement.
void SummaryMoveTimed(std::string& text, const cEdCommand& command, const Ctx&)
{
    const cEdMove* move = command.m_pMove.get();
    SetLine(text, MoveHead(command), command, move ? TimeSpeedDistanceText(command, *move) : "");
}

void SummaryMoveAvoid(std::string& text, const cEdCommand& command, const Ctx&)
{
    const cEdMove* move = command.m_pMove.get();
    SetLine(text, MoveHead(command), command,
            move ? DirectionText(*move, true) + TimeSpeedDistanceText(command, *move) : "");
}

// The circle keeps its start angle in the angle and its end angle in the distance.
void SummaryMoveCircle(std::string& text, const cEdCommand& command, const Ctx&)
{
    const cEdMove* move = command.m_pMove.get();
    // Head and tail both read the movement data below, so a command without it is finished here
    // with its stored time.
    if (!move) {
        SetLine(text, TimeHead(command, command.m_wTime), command, "");
        return;
    }
    std::string head;
    if (move->m_cTimingType == kCircleBySpeed) {
        double estimate = 0;
        // The sweep is the end angle minus the start angle, turned into a double before the
        // division so that fractions survive. From 0 to 360 at speed 60 it is 360 / 60 * 10 / 6,
        // shown as "10.0?". The test above keeps speed 0 out of the division.
        if (move->m_wSpeed != 0)
            estimate = static_cast<double>(move->m_wDistance - move->m_wAngle) / move->m_wSpeed * 10.0 / 6.0;
        head = EstimateHead(command, estimate);
    } else {
        head = TimeHead(command, command.m_wTime);
    }
    std::string tail;
    if (move->m_cTimingType == kCircleByTime)
        tail = FormatString(" \x8E\x9E%d" /*  時%d */, command.m_wTime);
    else if (move->m_cTimingType == kCircleBySpeed)
        tail = FormatString(" \x91\xAC%d" /*  速%d */, move->m_wSpeed);
    // The angles are added for every timing type, even one that matched neither case above and so
    // shows no time or speed.
    tail += FormatString(" \x8A\x70%d\x81\x60%d" /*  角%d～%d */, move->m_wAngle, move->m_wDistance);
    SetLine(text, head, command, tail);
}

void SummaryTurn(std::string& text, const cEdCommand& command, const Ctx&)
{
    SetLine(text, TimeHead(command, command.m_wTime), command, std::string(" ") + OptionText(FacingNames, P(command, 0)));
}

// Types 0 and 1 show one height, parameter 2; type 2 shows a range from parameter 4 up to the same
// parameter 2. No run time is worked out for a jump, so the head is a bare question mark, with
// "P-" in front when parallel.
void SummaryJump(std::string& text, const cEdCommand& command, const Ctx&)
{
    std::string tail;
    const int32_t type = P(command, 0);
    if (type == 0 || type == 1)
        tail = FormatString(" \x8D\x82\x82\xB3%d" /*  高さ%d */, P(command, 2));
    else if (type == 2)
        tail = FormatString(" \x8D\x82\x82\xB3%d\x81\x60%d" /*  高さ%d～%d */, P(command, 4), P(command, 2));
    SetLine(text, std::string(Parallel(command) ? "P-" : "") + "?", command, tail);
}

void SummaryShot(std::string& text, const cEdCommand& command, const Ctx&)
{
    std::string tail;
    if (const cEdShot* shot = command.m_pShot.get()) {
        // The number in parentheses is the clone count: count 3 with 1 clone reads "3(1)" behind
        // the formation name.
        tail = FormatString(" %s \x90\x94%d(%d)" /*  %s 数%d(%d) */, OptionText(ShotFormationNames, shot->m_cFormation), shot->m_cCount,
                            shot->m_cShotClones);
        tail += std::string(" ") + OptionText(DirectionNames, shot->m_cDirection);
        if (shot->m_wAngle != 0)
            tail += FormatString("%d", shot->m_wAngle);
        tail += FormatString(" \x91\xAC%d \x88\xD0%d %s" /*  速%d 威%d %s */, shot->m_wSpeed, shot->m_nPower,
                             OptionText(ShotTrajectoryNames, shot->m_cTrajectory));
    }
    SetLine(text, TimeHead(command, command.m_wTime), command, tail);
}

// The sword keeps its sword type in the trajectory.
void SummarySword(std::string& text, const cEdCommand& command, const Ctx& context)
{
    std::string tail;
    if (const cEdShot* shot = command.m_pShot.get()) {
        tail = FormatString(" %s \x88\xD0%d" /*  %s 威%d */, context.database.m_SwordTypes.CheckedAt(shot->m_cTrajectory).m_strName.c_str(),
                            shot->m_nPower);
    }
    SetLine(text, TimeHead(command, command.m_wTime), command, tail);
}

// The member pointer chooses which list of the palette is searched, so blocks, characters and
// items share this function. The palette itself comes from the shot's summon source.
template <typename T>
std::string SummonedText(const cEdShot& shot, const CheckedVector<T> cPalette::*list, const Ctx& context)
{
    const cPalette* palette = SourcePalette(context, shot.m_cSummonPalette);
    return " " + Quoted(shot.m_wSummonDef, palette ? DefinitionName(palette->*list, shot.m_wSummonDef) : "");
}

enum { kSummonBlock = 0, kEraseBlock = 1, kSummonOrEraseBlock = 2 };

void SummarySummonBlock(std::string& text, const cEdCommand& command, const Ctx& context)
{
    std::string tail;
    if (const cEdShot* shot = command.m_pShot.get()) {
        // Erasing shows a fixed text and ignores the stored definition. Summoning and "summon or
        // erase" both show the block and so read alike; another type leaves the tail empty.
        if (shot->m_cBlockSummonType == kEraseBlock)
            tail = " \x83\x75\x83\x8D\x83\x62\x83\x4E\x82\xF0\x8F\xC1\x82\xB7" /*  ブロックを消す */;
        else if (shot->m_cBlockSummonType == kSummonBlock || shot->m_cBlockSummonType == kSummonOrEraseBlock)
            tail = SummonedText(*shot, &cPalette::m_Blocks, context);
    }
    SetLine(text, TimeHead(command, command.m_wTime), command, tail);
}

void SummarySummonChara(std::string& text, const cEdCommand& command, const Ctx& context)
{
    const cEdShot* shot = command.m_pShot.get();
    SetLine(text, TimeHead(command, command.m_wTime), command,
            shot ? SummonedText(*shot, &cPalette::m_Charas, context) : "");
}

void SummarySummonItem(std::string& text, const cEdCommand& command, const Ctx& context)
{
    const cEdShot* shot = command.m_pShot.get();
    SetLine(text, TimeHead(command, command.m_wTime), command,
            shot ? SummonedText(*shot, &cPalette::m_Items, context) : "");
}

constexpr int kFlowTargetById = 2;

void SummaryFlowControl(std::string& text, const cEdCommand& command, const Ctx&)
{
    const int32_t target = P(command, 1);
    std::string tail =
        FormatString(" %s %s", OptionText(FlowOperationNames, P(command, 0)), OptionText(FlowTargetNames, target));
    // The id in parameter 2 counts for this target alone, so it is shown in parentheses here and
    // left out for the others.
    if (target == kFlowTargetById)
        tail += FormatString("(%s)", OptionText(FlowIdNames, P(command, 2)));
    SetLine(text, TimeHead(command, 0), command, tail);
}

// The time comes from parameter 0, not from the command's run time that SummaryRunTime shows.
void SummaryGameWait(std::string& text, const cEdCommand& command, const Ctx&)
{
    SetLine(text, TimeHead(command, P(command, 0)), command, "");
}

// Message and picture heads by their duration: until a key, until the stage ends, a time.
std::string DurationHead(const cEdCommand& command, int32_t duration, int32_t time)
{
    // The first two cases ignore the command's parallel flag: waiting for a key shows a plain "?",
    // and lasting until the stage ends always shows "P-". The timed case goes through TimeHead and
    // follows the flag. An unknown duration leaves the head empty.
    switch (duration) {
    case 0: return "?";
    case 1: return "P-\x81\x87" /* P-∞ */;
    case 2: return TimeHead(command, time);
    default: return "";
    }
}

void SummaryMessage(std::string& text, const cEdCommand& command, const Ctx&)
{
    // A nonzero parameter 15 turns the command into an erasure; the head is then fixed and
    // duration, time and text are not read.
    if (P(command, 15) != 0)
        SetLine(text, "P-0", command, " \x83\x81\x83\x62\x83\x5A\x81\x5B\x83\x57\x82\xCC\x8F\xC1\x8B\x8E" /*  メッセージの消去 */);
    else
        SetLine(text, DurationHead(command, P(command, 6), P(command, 7)), command, " " + command.m_strText);
}

// The warp reads the movement's aim field with its own numbering: 1 still needs a direction and a
// distance here, while in DirectionText it stands for target coordinates.
enum { kWarpByDirection = 0, kWarpFromTarget = 1, kWarpToCoordinates = 2 };

void SummaryWarp(std::string& text, const cEdCommand& command, const Ctx&)
{
    std::string tail;
    if (const cEdMove* move = command.m_pMove.get()) {
        tail = std::string(" ") + OptionText(WarpAimTypeNames, move->m_cAimType);
        if (move->m_cAimType == kWarpByDirection || move->m_cAimType == kWarpFromTarget)
            tail += FormatString(" %s \x8B\x97%d" /*  %s 距%d */, OptionText(DirectionNames, move->m_cDirection), move->m_wDistance);
        else if (move->m_cAimType == kWarpToCoordinates)
            tail += FormatString(" %s (%d,%d)", OptionText(WarpTargetCoordTypeNames, move->m_cTargetCoordType),
                                 move->m_wTargetX, move->m_wTargetY);
    }
    SetLine(text, TimeHead(command, 0), command, tail);
}

void SummarySetTarget(std::string& text, const cEdCommand& command, const Ctx&)
{
    SetLine(text, TimeHead(command, 0), command, std::string(" ") + OptionText(TargetSelectNames, P(command, 0)));
}

// A status of "自分", "ターゲット" or the system; with "を" behind it for the operand.
std::string SubjectStatus(int32_t subject, int32_t status, int32_t charaVariable, bool operand)
{
    if (subject == 0 || subject == 1) {
        const char* who = SubjectSystemNames[subject];
        // Status 0 stands for one of the character's own variables. They are numbered from 1 and
        // the names from 0, so variable 3 takes the name at index 2.
        if (status == 0)
            return FormatString(" %s \x82\xCC \x81\x75%s\x81\x76" /*  %s の 「%s」 */, who, OptionText(CharaVarNames, charaVariable - 1)) + (operand ? "\x82\xF0" /* を */ : "");
        return FormatString(" %s \x82\xCC %s" /*  %s の %s */, who, StatusText(CharaStatusTable, status)) + (operand ? " \x82\xF0" /*  を */ : "");
    }
    if (subject == kSubjectSystem)
        return FormatString(" %s", StatusText(SystemStatusTable, status)) + (operand ? " \x82\xF0" /*  を */ : "");
    return "";
}

enum { kValueConstant = 0, kValueRandom = 1, kValueStatus = 2, kValueVariable = 3 };

// Joins three pieces in reading order: what is changed, the operation, and the value. Parameters 0
// to 4 describe the first, 5 the operation and 6 to 13 the value; parameter 14 adds the percent
// sign.
void SummaryStatus(std::string& text, const cEdCommand& command, const Ctx& context)
{
    std::string tail;
    const int32_t operandKind = P(command, 0);
    // Kind 1 changes a common or stage variable, kind 0 a status. Another kind adds no operand,
    // and the line then starts with the operation.
    if (operandKind == 1) {
        const int32_t number = P(command, 2);
        tail = " " + Quoted(number, VariableName(context, P(command, 1), number)) + "\x82\xF0" /* を */;
    } else if (operandKind == 0) {
        tail = SubjectStatus(P(command, 3), P(command, 4), P(command, 2), true);
    }
    tail += std::string(" ") + OptionText(ArithOpNames, P(command, 5));
    switch (P(command, 6)) {
    case kValueConstant: tail += FormatString(" %d", P(command, 7)); break;
    case kValueRandom: tail += FormatString(" %d\x81\x60%d" /*  %d～%d */, P(command, 8), P(command, 9)); break;
    case kValueStatus: tail += SubjectStatus(P(command, 12), P(command, 13), P(command, 11), false); break;
    case kValueVariable: {
        // Parameter 11 has two uses: the number of a common or stage variable here, and the
        // character's own variable in the status case above.
        const int32_t number = P(command, 11);
        tail += " " + Quoted(number, VariableName(context, P(command, 10), number));
        break;
    }
    default: break;
    }
    // The sign is put straight behind whatever value was shown, so a constant 50 reads "50%".
    if (P(command, 14) != 0)
        tail += "%";
    SetLine(text, TimeHead(command, 0), command, tail);
}

void SummaryStatus2(std::string& text, const cEdCommand& command, const Ctx&)
{
    std::string tail;
    const int32_t subject = P(command, 0);
    const int32_t state = P(command, 1);
    const int32_t value = P(command, 2);
    if (subject == 0 || subject == 1) {
        // The state is tested against the table before it is used as an index. A state outside it
        // leaves the row null, and both texts are then empty while the words around them stay.
        const StateDescriptor* row = state >= 0 && state < static_cast<int32_t>(CharaStateTable.size())
                                         ? &CharaStateTable[static_cast<size_t>(state)]
                                         : nullptr;
        // The values of this one state count from 1 and its options from 0, so value 1 shows
        // option 0; for the other states the value is the index itself.
        const int32_t option = state == kStateGiant ? value - 1 : value;
        tail = FormatString(" %s \x82\xCC %s \x82\xF0" /*  %s の %s を */, SubjectSystemNames[subject], row ? row->text.c_str() : "") +
               FormatString(" %s \x82\xC9\x82\xB7\x82\xE9" /*  %s にする */, row ? OptionText(row->options, option) : "");
    } else if (subject == kSubjectSystem) {
        // The system subject has its own state table, so the same state number means something
        // else than for a character, and its values are used without a shift.
        const StateDescriptor* row = state >= 0 && state < static_cast<int32_t>(ScrollStateTable.size())
                                         ? &ScrollStateTable[static_cast<size_t>(state)]
                                         : nullptr;
        tail = FormatString(" %s \x82\xF0 %s \x82\xC9\x82\xB7\x82\xE9" /*  %s を %s にする */, row ? row->text.c_str() : "", row ? OptionText(row->options, value) : "");
    }
    SetLine(text, TimeHead(command, 0), command, tail);
}

void SummaryGetItem(std::string& text, const cEdCommand& command, const Ctx& context)
{
    const int32_t number = P(command, 1);
    const cPalette* palette = SourcePalette(context, P(command, 0));
    SetLine(text, TimeHead(command, command.m_wTime), command,
            " " + Quoted(number, palette ? DefinitionName(palette->m_Items, number) : ""));
}

void SummaryChangeAnimeSet(std::string& text, const cEdCommand& command, const Ctx& context)
{
    SetLine(text, TimeHead(command, 0), command,
            " " + context.database.m_AnimeSets.CheckedAt(P(command, 0)).m_strName);
}

void SummaryAnime(std::string& text, const cEdCommand& command, const Ctx& context)
{
    const cEdAnime& anime = context.database.m_Animes.CheckedAt(P(command, 0));
    int64_t time = 0;
    // The sum is cut to 9999 after each frame: frames of 6000 and 6000 give 9999. This also keeps
    // it within the 16 bits that TimeHead shows.
    for (const cEdAnimeFrame& frame : anime.m_Frames)
        time = std::min<int64_t>(time + frame.m_nTime, 9999);
    SetLine(text, TimeHead(command, time), command, " " + anime.m_strName);
}

void SummaryEffect(std::string& text, const cEdCommand& command, const Ctx& context)
{
    const int32_t entry = P(command, 0);
    // Entry 0 means "erase" and is handled before the lookup, so it is not shown as a database
    // effect.
    if (entry == 0) {
        SetLine(text, "P-0", command, " \x83\x47\x83\x74\x83\x46\x83\x4E\x83\x67\x82\xCC\x8F\xC1\x8B\x8E" /*  エフェクトの消去 */);
        return;
    }
    const cEdEffect& effect = context.database.m_Effects.CheckedAt(entry);
    int64_t time = 0;
    for (const cEdEffectFrame& frame : effect.m_Frames)
        time += frame.m_nTime;
    SetLine(text, TimeHead(command, time), command, " " + effect.m_strName);
}

constexpr int kPlayBackAndForth = 2;

// Character and screen effects: the entry's run time (its parameter 1), twice over
// when it plays there and back.
template <typename T>
void SummaryKindEffect(std::string& text, const cEdCommand& command, const CheckedVector<T>& list)
{
    const int32_t entry = P(command, 0);
    const int32_t mode = P(command, 1);
    const T& effect = list.CheckedAt(entry);
    // The time is read before entry 0 is set apart below, so even a line that ends in "なし" takes
    // its head from the first parameter of entry 0.
    int64_t time = effect.m_nParams[0];
    if (mode == kPlayBackAndForth)
        time *= 2;
    std::string tail = " \x82\xC8\x82\xB5" /*  なし */;
    if (entry != 0) {
        tail = " " + effect.m_strName;
        // Playback mode 0 is not named, so an ordinary run shows the name alone; the loop text
        // below is added independently of the mode.
        if (mode != 0)
            tail += std::string(" ") + OptionText(PlaybackModeNames, mode);
        if (P(command, 2) != 0)
            tail += " \x83\x8B\x81\x5B\x83\x76\x8E\xC0\x8D\x73" /*  ループ実行 */;
    }
    SetLine(text, TimeHead(command, time), command, tail);
}

void SummaryCharaEffect(std::string& text, const cEdCommand& command, const Ctx& context)
{
    SummaryKindEffect(text, command, context.database.m_CharaEffects);
}

void SummaryScrEffect(std::string& text, const cEdCommand& command, const Ctx& context)
{
    SummaryKindEffect(text, command, context.database.m_ScrEffects);
}

void SummaryPicture(std::string& text, const cEdCommand& command, const Ctx& context)
{
    const int32_t entry = P(command, 0);
    // Works as in SummaryMessage, with entry 0 as the sign to erase: the head is then fixed, and
    // duration and time in parameters 8 and 9 are read in the other case alone.
    if (entry == 0)
        SetLine(text, "P-0", command, " \x83\x73\x83\x4E\x83\x60\x83\x83\x81\x5B\x82\xCC\x8F\xC1\x8B\x8E" /*  ピクチャーの消去 */);
    else
        SetLine(text, DurationHead(command, P(command, 8), P(command, 9)), command,
                " " + context.database.m_Pictures.CheckedAt(entry).m_strName);
}

void SummaryScreenColor(std::string& text, const cEdCommand& command, const Ctx&)
{
    const bool flash = P(command, 6) != 0;
    // A flash repeats, so its time is multiplied by the count: 10 times 3 gives 30. One factor is
    // widened first, which makes the product 64 bits wide and keeps it from overflowing.
    const int64_t time = flash ? static_cast<int64_t>(P(command, 5)) * P(command, 7) : P(command, 5);
    std::string tail;
    // Restoring the screen needs no colour, so the colour and the flash count stay out of the
    // tail; the head still shows the time worked out above.
    if (P(command, 4) != 0) {
        tail = " \x8C\xB3\x82\xC9\x96\xDF\x82\xB7" /*  元に戻す */;
    } else {
        tail = FormatString(" R%d G%d B%d %d%%", P(command, 0), P(command, 1), P(command, 2), P(command, 3));
        if (flash)
            tail += FormatString(" \x8F\x75\x8A\xD4\x95\x5C\x8E\xA6 \x81\x7E %d" /*  瞬間表示 × %d */, P(command, 7));
    }
    SetLine(text, TimeHead(command, time), command, tail);
}

void SummaryChangeBack(std::string& text, const cEdCommand& command, const Ctx&)
{
    SetLine(text, TimeHead(command, 0), command,
            FormatString(" %d\x94\xD4 \x82\xF0 %s" /*  %d番 を %s */, P(command, 0), OptionText(ShowHideNames, P(command, 1))));
}

void SummarySound(std::string& text, const cEdCommand& command, const Ctx& context)
{
    SetLine(text, TimeHead(command, 0), command, " " + context.database.m_Sounds.CheckedAt(P(command, 0)).m_strName);
}

void SummaryBgm(std::string& text, const cEdCommand& command, const Ctx& context)
{
    SetLine(text, TimeHead(command, 0), command, " " + context.database.m_Bgms.CheckedAt(P(command, 0)).m_strName);
}

// Shows the statement as it is stored, in the same text field that a message uses; nothing is
// evaluated here.
void SummaryCode(std::string& text, const cEdCommand& command, const Ctx&)
{
    SetLine(text, TimeHead(command, 0), command, " " + command.m_strText);
}

} // namespace

// The position is the kind number, so a new kind has to be put at its own index. Slot 0 has no
// function and gives an empty line. Since the size is fixed, entries missing at the end would be
// null as well and their kinds would show nothing, without a compile error.
const CommandSummaryFunc CharaCommandSummaries[kCommandKindCount] = {
    nullptr,
    SummaryRunTime,         // ウエイト
    SummaryMoveStraight,    // 直線移動
    SummaryMoveTimed,       // 地上折り返し移動
    SummaryMoveCircle,      // 円移動
    SummaryMoveTimed,       // 突撃移動
    SummaryMoveTimed,       // 誘導移動
    SummaryMoveAvoid,       // 画面外回避移動
    SummaryRunTime,         // 移動の無効化
    SummaryTurn,            // 向き変更
    SummaryJump,            // ジャンプ
    SummaryShot,            // ショット
    SummarySword,           // ソード
    SummarySummonBlock,     // ブロック召喚
    SummarySummonChara,     // キャラ召喚
    SummarySummonItem,      // アイテム召喚
    SummaryFlowControl,     // フローの操作
    SummaryZero,            // ステージクリア
    SummaryGameWait,        // ゲームウエイト
    SummaryMessage,         // メッセージ
    SummaryWarp,            // ワープ
    SummarySetTarget,       // ターゲットの設定
    SummaryStatus,          // ステータスの操作
    SummaryStatus2,         // ステータスの操作2
    SummaryGetItem,         // アイテムの取得
    SummaryZero,            // グラフィックの変更
    SummaryChangeAnimeSet,  // 基本アニメセットの変更
    SummaryAnime,           // アニメの実行
    SummaryEffect,          // エフェクトの実行
    SummaryCharaEffect,     // キャラエフェクトの実行
    SummaryScrEffect,       // 画面エフェクトの実行
    SummaryPicture,         // ピクチャーの表示
    SummaryScreenColor,     // 画面の色を変更
    SummaryChangeBack,      // 背景の変更
    SummarySound,           // 効果音の再生
    SummaryBgm,             // BGMの再生
    SummaryCode,            // コードの実行
};

// Item commands have their own numbering over the same functions: the warp is kind 5 here and kind
// 20 in the table above. A function used in both tables therefore must not rely on the kind
// number.
const CommandSummaryFunc ItemCommandSummaries[kFlowCommandKindCount] = {
    nullptr,
    SummaryZero,  // flow change
    SummaryZero,           SummaryGameWait,    SummaryMessage,     SummaryWarp,          SummarySetTarget,
    SummaryStatus,         SummaryStatus2,     SummaryGetItem,     SummaryZero,          SummaryChangeAnimeSet,
    SummaryAnime,          SummaryEffect,      SummaryCharaEffect, SummaryScrEffect,     SummaryPicture,
    SummaryScreenColor,    SummaryChangeBack,  SummarySound,       SummaryBgm,           SummaryCode,
};

// A nonzero itemList selects the item table and the matching count; the two have to be chosen
// together, because the count guards the access to the table.
void FormatCommandSummary(std::string& text, const cEdCommand& command, int32_t itemList, const CommandSummaryContext& context)
{
    const int32_t kind = command.m_cKind;
    const int32_t count = itemList ? kFlowCommandKindCount : kCommandKindCount;
    const CommandSummaryFunc* table = itemList ? ItemCommandSummaries : CharaCommandSummaries;
    // Clearing first makes a kind that is out of range or has no function give an empty line
    // instead of the caller's previous text.
    text.clear();
    if (kind >= 0 && kind < count && table[kind])
        table[kind](text, command, context);
}
