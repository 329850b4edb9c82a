// pellicor-edtext: the editor's text functions over JSON lines, for tests. Each line of
// standard input is one request object; each gets one answer line on standard output,
// in order, echoing the request's "id". Texts are UTF-8 here and Shift-JIS inside.

#include "Json.h"

#include "data/Database.h"
#include "framework/CheckedVector.h"
#include "framework/ShiftJis.h"
#include "text/CodeCheck.h"
#include "text/CommandSummary.h"
#include "text/ConditionRow.h"

#include <cstdio>
#include <deque>
#include <iostream>
#include <stdexcept>
#include <type_traits>

namespace {

// A request that cannot be answered; the program answers its reason and goes on.
struct BadRequest : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Guarded-access reports of the current request. The hook set in main raises it and Answer zeroes
// it before each operation, so a count does not carry over into the next answer.
int g_guards = 0;

// Returns a reference into the parsed request, so it holds only while that request lives. A member
// whose value is null counts as present, which lets ReadMove and ReadShot tell "none" from a
// forgotten field.
const JsonValue& Field(const JsonValue& object, const char* name)
{
    if (object.type != JsonValue::kObject)
        throw BadRequest(std::string("an object expected around \"") + name + "\"");
    const JsonValue* value = object.Find(name);
    if (!value)
        throw BadRequest(std::string("missing field \"") + name + "\"");
    return *value;
}

// Accepts true and false as 1 and 0, so flags may be written either way. Numbers with a fraction
// or an exponent, such as 1e2, and those beyond 64 bits are refused, because the parser does not
// mark them integral.
int64_t Integer(const JsonValue& value, const char* name)
{
    if (value.type == JsonValue::kBool)
        return value.boolean ? 1 : 0;
    if (value.type != JsonValue::kNumber || !value.integral)
        throw BadRequest(std::string("\"") + name + "\" is not an integer");
    return value.integer;
}

// The field's value at the width of the record field it goes into.
template <typename T>
void Put(T& field, const JsonValue& object, const char* name)
{
    // The step through the unsigned type keeps the low bits and then reads them with the field's
    // own sign; nothing is refused for its size. For example, 257 becomes 1 in an 8-bit field but
    // stays 257 in a 16-bit one, and -1 stays -1 in a signed field. T must be an integer type
    // other than bool, as make_unsigned_t demands.
    field = static_cast<T>(static_cast<std::make_unsigned_t<T>>(Integer(Field(object, name), name)));
}

// The reference points into the request, like the one from Field.
const std::vector<JsonValue>& List(const JsonValue& value, const char* name)
{
    if (value.type != JsonValue::kArray)
        throw BadRequest(std::string("\"") + name + "\" is not a list");
    return value.array;
}

std::string Text(const JsonValue& value, const char* name)
{
    if (value.type != JsonValue::kString)
        throw BadRequest(std::string("\"") + name + "\" is not a text");
    // A failed conversion ends the request, so a text that cannot be represented does not reach
    // the editor's functions.
    std::string sjis;
    if (!Utf8ToSjis(value.string, sjis))
        throw BadRequest(std::string("\"") + name + "\" has a character without a Shift-JIS form");
    return sjis;
}

// "text" when the bytes read back as Shift-JIS unchanged, else "hex" with the bytes.
std::string TextMember(const std::string& sjis)
{
    // Comparing the bytes after a trip to UTF-8 and back catches strings that are not well-formed
    // Shift-JIS, for instance one cut in the middle of a two-byte character. Such a result is
    // shown byte by byte, so that 82 a0 would read "82a0".
    const std::string utf8 = SjisToUtf8(sjis);
    std::string back;
    if (Utf8ToSjis(utf8, back) && back == sjis)
        return "\"text\":" + JsonQuote(utf8);
    std::string hex;
    char byte[3];
    for (const char c : sjis) {
        // Without the cast, a byte from 0x80 up could be sign-extended where char is signed and
        // print as ffffff82, of which the buffer keeps only "ff". Three chars hold two digits and
        // the terminator.
        std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned char>(c));
        hex += byte;
    }
    return "\"hex\":\"" + hex + "\"";
}

template <typename T>
void ReadNames(CheckedVector<T>& list, const JsonValue& names, const char* name)
{
    // Here the JSON list holds bare strings. Positions are kept, so an index in a request means
    // the same entry in the record list; fields other than the name stay at their defaults.
    const std::vector<JsonValue>& items = List(names, name);
    list.assign(items.size(), T());
    for (size_t i = 0; i < items.size(); ++i)
        list[i].m_strName = Text(items[i], name);
}

template <typename T>
void ReadNamedRecords(CheckedVector<T>& list, const JsonValue& db, const char* name)
{
    // Unlike ReadNames, this looks the list up in db by name and expects objects with a "name"
    // member. Other members are left to the callers that need them.
    const std::vector<JsonValue>& items = List(Field(db, name), name);
    list.assign(items.size(), T());
    for (size_t i = 0; i < items.size(); ++i)
        list[i].m_strName = Text(Field(items[i], "name"), "name");
}

template <typename T>
void ReadFramedRecords(CheckedVector<T>& list, const JsonValue& db, const char* name)
{
    // Must run first: it gives the list its size and proves that the field is an array, which is
    // why the array is used directly below.
    ReadNamedRecords(list, db, name);
    const std::vector<JsonValue>& items = Field(db, name).array;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::vector<JsonValue>& frames = List(Field(items[i], "frames"), "frames");
        // Each number in "frames" becomes the time of one frame, so [3,4] gives two frames with
        // times 3 and 4. An empty list gives a record without frames.
        list[i].m_Frames.resize(frames.size());
        for (size_t f = 0; f < frames.size(); ++f)
            list[i].m_Frames[f].m_nTime = static_cast<int32_t>(static_cast<uint32_t>(Integer(frames[f], "frames")));
    }
}

template <typename T>
void ReadKindEffects(CheckedVector<T>& list, const JsonValue& db, const char* name)
{
    // As in ReadFramedRecords, this sizes the list and checks the array before the second pass.
    ReadNamedRecords(list, db, name);
    const std::vector<JsonValue>& items = Field(db, name).array;
    for (size_t i = 0; i < items.size(); ++i) {
        Put(list[i].m_nKind, items[i], "kind");
        const std::vector<JsonValue>& params = List(Field(items[i], "params"), "params");
        // The exact count is checked before the copy, since the loop below writes as many
        // parameters as the request holds.
        if (params.size() != kEffectParamCount)
            throw BadRequest("\"params\" needs five values");
        for (size_t p = 0; p < params.size(); ++p)
            list[i].m_nParams[p] = static_cast<int32_t>(static_cast<uint32_t>(Integer(params[p], "params")));
    }
}

void ReadPalette(cPalette& palette, const JsonValue& value)
{
    // All three lists must be present, though each may be empty.
    ReadNames(palette.m_Blocks, Field(value, "blocks"), "blocks");
    ReadNames(palette.m_Charas, Field(value, "charas"), "charas");
    ReadNames(palette.m_Items, Field(value, "items"), "items");
}

void ReadVariables(GValInfoList& common, GValInfoList& stage, const JsonValue& vars)
{
    ReadNames(common, Field(vars, "common"), "common");
    ReadNames(stage, Field(vars, "stage"), "stage");
}

void ReadMove(cEdCommand& command, const JsonValue& value)
{
    // Null leaves the command without movement data from the request; otherwise every field below
    // is required.
    if (value.type == JsonValue::kNull)
        return;
    // CreateMove has to come before the dereference on the next line, because the fields are
    // written through the pointer it sets up.
    CreateMove(command.m_pMove);
    cEdMove& move = *command.m_pMove;
    Put(move.m_cAimType, value, "aim_type");
    Put(move.m_cDirection, value, "direction");
    Put(move.m_wAngle, value, "angle");
    Put(move.m_bTargetXOn, value, "target_x_on");
    Put(move.m_bTargetYOn, value, "target_y_on");
    Put(move.m_wTargetX, value, "target_x");
    Put(move.m_wTargetY, value, "target_y");
    Put(move.m_cTargetCoordType, value, "target_coord_type");
    Put(move.m_cTimingType, value, "timing_type");
    Put(move.m_wSpeed, value, "speed");
    Put(move.m_wDistance, value, "distance");
    Put(move.m_cDistanceUnit, value, "distance_unit");
}

void ReadShot(cEdCommand& command, const JsonValue& value)
{
    // Same contract as in ReadMove: null means no shot data, and an object must carry every field.
    if (value.type == JsonValue::kNull)
        return;
    CreateShot(command.m_pShot);
    cEdShot& shot = *command.m_pShot;
    // Some JSON names differ from the record's: "clone_count" fills m_cShotClones, "move_type"
    // fills m_cTrajectory and "summon_number" fills m_wSummonDef.
    Put(shot.m_cCount, value, "count");
    Put(shot.m_cFormation, value, "formation");
    Put(shot.m_cDirection, value, "direction");
    Put(shot.m_wAngle, value, "angle_offset");
    Put(shot.m_cShotClones, value, "clone_count");
    Put(shot.m_cTrajectory, value, "move_type");
    Put(shot.m_wSpeed, value, "speed");
    Put(shot.m_nPower, value, "power");
    Put(shot.m_cBlockSummonType, value, "summon_type");
    Put(shot.m_cSummonPalette, value, "summon_palette");
    Put(shot.m_wSummonDef, value, "summon_number");
}

std::string Syntax(const JsonValue& request)
{
    const std::string text = Text(Field(request, "text"), "text");
    // The random numbers come from the request, in order, which makes the result of an expression
    // with rand() repeatable.
    std::deque<int32_t> draws;
    for (const JsonValue& r : List(Field(request, "rand"), "rand"))
        draws.push_back(static_cast<int32_t>(Integer(r, "rand")));
    bool exhausted = false;
    std::vector<std::string> messages;
    // Both hooks capture locals by reference, so they must not be used after this function
    // returns.
    const CodeCheckHooks hooks{[&] {
                                   if (draws.empty()) {
                                       // Returning 0 lets the check run to its end; the flag then
                                       // turns the whole answer into an error, so a result based
                                       // on this made-up number is not reported.
                                       exhausted = true;
                                       return 0;
                                   }
                                   const int32_t r = draws.front();
                                   draws.pop_front();
                                   return r;
                               },
                               [&](const std::string& message) { messages.push_back(message); }};
    const int ok = CheckCodeExpression(text, 0, hooks);
    if (exhausted)
        throw BadRequest("the check drew more numbers than \"rand\" gives");
    std::string answer = ",\"ok\":" + std::to_string(ok) + ",\"msgs\":[";
    for (size_t i = 0; i < messages.size(); ++i)
        answer += (i ? "," : "") + JsonQuote(SjisToUtf8(messages[i]));
    return answer + "]";
}

std::string Summary(const JsonValue& request)
{
    // A value of another type fails the check below as well, since the parser fills `string` for
    // strings only.
    const std::string list = Field(request, "list").string;
    if (list != "chara" && list != "item")
        throw BadRequest("\"list\" is \"chara\" or \"item\"");
    const JsonValue& source = Field(request, "command");
    cEdCommand command;
    Put(command.m_cTable, source, "table");
    Put(command.m_cKind, source, "kind");
    const std::vector<JsonValue>& params = List(Field(source, "parameters"), "parameters");
    // Any number of parameters is accepted, and each is wrapped to 32 bits in the same way as in
    // Put.
    command.m_params.resize(params.size());
    for (size_t i = 0; i < params.size(); ++i)
        command.m_params[i] = static_cast<int32_t>(static_cast<uint32_t>(Integer(params[i], "parameters")));
    command.m_strText = Text(Field(source, "text"), "text");
    Put(command.m_wTime, source, "run_time");
    Put(command.m_cParallel, source, "parallel");
    ReadMove(command, Field(source, "movement"));
    ReadShot(command, Field(source, "shot"));

    const JsonValue& ctx = Field(request, "ctx");
    const JsonValue& db = Field(ctx, "db");
    cDatabase database;
    // Every table must be in the request, even when the command does not use it; an empty list is
    // enough.
    ReadNamedRecords(database.m_AnimeSets, db, "AnimeSet");
    ReadNamedRecords(database.m_SwordTypes, db, "SwordType");
    ReadNamedRecords(database.m_Pictures, db, "Picture");
    ReadNamedRecords(database.m_Sounds, db, "Sound");
    ReadNamedRecords(database.m_Bgms, db, "Bgm");
    ReadFramedRecords(database.m_Animes, db, "Anime");
    ReadFramedRecords(database.m_Effects, db, "Effect");
    ReadKindEffects(database.m_CharaEffects, db, "CharaEffect");
    ReadKindEffects(database.m_ScrEffects, db, "ScrEffect");
    cPalette common;
    cPalette stage;
    ReadPalette(common, Field(Field(ctx, "palette"), "common"));
    ReadPalette(stage, Field(Field(ctx, "palette"), "stage"));
    GValInfoList commonVars;
    GValInfoList stageVars;
    ReadVariables(commonVars, stageVars, Field(ctx, "vars"));

    // The order matters: both palettes have one type and so do both variable lists, so swapping
    // common and stage would still compile but take names from the wrong one.
    const CommandSummaryContext context{database, common, stage, commonVars, stageVars};
    std::string text;
    FormatCommandSummary(text, command, list == "item" ? 1 : 0, context);
    return "," + TextMember(text);
}

std::string ConditionRow(const JsonValue& request)
{
    const JsonValue& source = Field(request, "condition");
    cEdCondition condition;
    Put(condition.m_cKind, source, "kind");
    Put(condition.m_cLeftOperandKind, source, "left_operand_kind");
    Put(condition.m_cLeftVariableKind, source, "left_variable_kind");
    Put(condition.m_cSubject, source, "subject");
    Put(condition.m_cLeftIndex, source, "left_index");
    Put(condition.m_wLeftNumber, source, "left_number");
    Put(condition.m_cRightOperandKind, source, "right_operand_kind");
    Put(condition.m_nValue, source, "value");
    Put(condition.m_nRandomMin, source, "random_min");
    Put(condition.m_nRandomMax, source, "random_max");
    Put(condition.m_cRightSubject, source, "right_subject");
    Put(condition.m_cRightIndex, source, "right_index");
    Put(condition.m_cRightVariableKind, source, "right_variable_kind");
    Put(condition.m_wRightNumber, source, "right_number");
    Put(condition.m_cComparison, source, "comparison");
    Put(condition.m_bPercent, source, "percent");
    Put(condition.m_cDistanceAxis, source, "distance_axis");

    const JsonValue& ctx = Field(request, "ctx");
    const std::string editing = Field(ctx, "editing").string;
    // The three words are accepted, but only "chara" sets the flag passed to the context; "block"
    // and "item" both give 0.
    if (editing != "chara" && editing != "block" && editing != "item")
        throw BadRequest("\"editing\" is \"chara\", \"block\" or \"item\"");
    GValInfoList commonVars;
    GValInfoList stageVars;
    ReadVariables(commonVars, stageVars, Field(ctx, "vars"));
    const ConditionRowContext context{editing == "chara" ? 1 : 0, commonVars, stageVars};
    std::string text;
    FormatConditionRow(text, 0, condition, context);
    return "," + TextMember(text);
}

std::string KeyRow(const JsonValue& request)
{
    const JsonValue& source = Field(request, "keycond");
    cEdKeyCond keyCond;
    const std::vector<JsonValue>& states = List(Field(source, "key_states"), "key_states");
    // The list keeps the length given in the request, and each state is cut to one byte. Guarded
    // accesses made while the row is formatted show up in the answer's "guards".
    keyCond.m_keyStates.resize(states.size());
    for (size_t i = 0; i < states.size(); ++i)
        keyCond.m_keyStates[i] = static_cast<uint8_t>(Integer(states[i], "key_states"));
    Put(keyCond.m_cForwardSwap, source, "forward_swap");
    Put(keyCond.m_wHeldMin, source, "held_min");
    Put(keyCond.m_wHeldMax, source, "held_max");
    Put(keyCond.m_bUnlimited, source, "unlimited");
    Put(keyCond.m_cJudge, source, "judge_type");
    std::string text;
    FormatKeyCondRow(text, 0, keyCond);
    return "," + TextMember(text);
}

std::string Answer(const std::string& line)
{
    JsonValue request;
    std::string error;
    // Nothing was parsed reliably, so there is no id to echo.
    if (!ParseJson(line, request, error))
        return "{\"id\":null,\"error\":" + JsonQuote("malformed JSON: " + error) + "}";
    // Find gives null for a value that is not an object, so this works before the type check: the
    // line [1] is answered with a null id and a reason. The head is built outside the try block
    // because the error answer needs it too.
    const JsonValue* id = request.Find("id");
    const std::string head = "{\"id\":" + (id ? WriteJson(*id) : std::string("null"));
    try {
        if (request.type != JsonValue::kObject)
            throw BadRequest("a request is an object");
        const std::string op = Field(request, "op").string;
        g_guards = 0;
        // Answers to "syntax" carry no "guards" member.
        if (op == "syntax")
            return head + Syntax(request) + "}";
        // The body is finished in a statement of its own before g_guards is read below. In one
        // expression the count could be taken before the formatting that raises it.
        std::string body;
        if (op == "summary")
            body = Summary(request);
        else if (op == "condrow")
            body = ConditionRow(request);
        else if (op == "keyrow")
            body = KeyRow(request);
        else
            throw BadRequest("unknown op \"" + op + "\"");
        return head + body + ",\"guards\":" + std::to_string(g_guards) + "}";
    } catch (const BadRequest& bad) {
        return head + ",\"error\":" + JsonQuote(bad.what()) + "}";
    }
}

} // namespace

// Works until the end of the input and then returns 0, even when requests were refused. A blank
// line counts as a request and gets a "malformed JSON" answer.
int main()
{
    // A guarded access reports and goes on with its default element; here it is counted.
    SetFatalCloseHook([] { ++g_guards; });
    std::string line;
    while (std::getline(std::cin, line)) {
        // JsonQuote escapes line breaks, so an answer cannot spread over several lines.
        const std::string answer = Answer(line);
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fputc('\n', stdout);
        // Flushing after each line lets a caller on a pipe read one answer before it sends the
        // next request.
        std::fflush(stdout);
    }
    return 0;
}
