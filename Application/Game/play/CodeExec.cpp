#include "play/CodeExec.h"

#include "data/Command.h"
#include "framework/CheckedVector.h"
#include "framework/MessageBox.h"
#include "framework/TextField.h"
#include "framework/ShiftJis.h"
#include "globals/GameGlobals.h"
#include "play/CharaObj.h"
#include "play/FlowRun.h"
#include "play/PlayObjects.h"
#include "play/PlayScene.h"
#include "play/StatusOps.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

const char* const kFunctions[] = {"rand"};
const char* const kOperators[] = {"=", "+", "-", "*", "/", "%"};
const char* const kObjects[] = {"my", "tg", "pl", "sys"};
const char* const kStatusWords[] = {"v1",  "v2", "v3",   "v4",    "v5",    "v6",  "v7",  "v8",
                                    "hp",  "sp", "mhp",  "msp",   "cid",   "z",   "mark", "sight",
                                    "power", "imp", "def", "impd", "stop", "getsc"};
const char* const kSystemWords[] = {"time", "scrlx", "scrly", "score", "life"};

enum CodeOperator : int32_t { kOpAssign, kOpAdd, kOpSub, kOpMul, kOpDiv, kOpMod };
enum CodeObject : int32_t { kObjMy, kObjTarget, kObjHero, kObjSystem };
constexpr int32_t kCharaVarWords = 8;  // "v1" .. "v8" come first

// "\")\"が見つかりません！"
const char* const kMsgNoClose = "\")\"\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81I";
// "関数 %s で\")\"が見つかりません！"
const char* const kMsgCallNoClose =
    "\x8A\xD6\x90\x94 %s \x82\xC5\")\"\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81I";
// "関数 %s の引数が不正です！"
const char* const kMsgBadArgs = "\x8A\xD6\x90\x94 %s \x82\xCC\x88\xF8\x90\x94\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7\x81I";
// "オブジェクト \"%s.\" が認識できません！"
const char* const kMsgBadObject =
    "\x83I\x83u\x83W\x83" "F\x83N\x83g \"%s.\" \x82\xAA\x94" "F\x8E\xAF\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81I";
// "演算子の位置が不正です！(%s)"
const char* const kMsgMisplacedOperator =
    "\x89\x89\x8EZ\x8Eq\x82\xCC\x88\xCA\x92u\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7\x81I(%s)";
// "0除算が行われました！(%s)"
const char* const kMsgDivZero = "0\x8F\x9C\x8EZ\x82\xAA\x8Ds\x82\xED\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81I(%s)";

bool g_bCodeError = false;

template <size_t N>
int32_t FindWord(const char* const (&table)[N], const std::string& word)
{
    for (size_t i = 0; i < N; ++i)
        if (word == table[i])
            return static_cast<int32_t>(i);
    return -1;
}

int32_t OperatorLevel(int32_t op)
{
    switch (op) {
    case kOpMul:
    case kOpDiv:
    case kOpMod: return 0;
    case kOpAdd:
    case kOpSub: return 1;
    default: return 2;
    }
}

// Reads a number the way atoi does, kept inside 32 bits.
int32_t ReadNumber(const char* text)
{
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

int32_t Wrap32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint64_t>(value));
}

void Fail()
{
    g_bCodeError = true;
}

// One operand or operator of a statement.
struct CodeToken {
    enum Kind : int32_t { kNumber = 0, kVariable = 1, kStatus = 2, kSystem = 3, kOperator = 4 };

    int32_t kind = kNumber;
    int32_t value = 0;
    StatusField storage;  // none for numbers
    int32_t op = 0;
    int32_t lower = -kStatusMax;
    int32_t upper = kStatusMax;
    int32_t statusIndex = -1;
    int32_t systemIndex = -1;
    cCharaObj* object = nullptr;

    static CodeToken Number(int32_t value)
    {
        CodeToken token;
        token.value = value;
        return token;
    }
};

void MakeStatusToken(CodeToken& token, int32_t index, cCharaObj* object)
{
    if (object == nullptr)
        return;  // a status word under "sys" names no character: the number 0
    const int32_t attribute = index < kCharaVarWords ? kAttrVariable : index - kCharaVarWords + kAttrHp;
    const StatusField field = CharaStatusField(*object, attribute, index < kCharaVarWords ? index + 1 : 0);
    token.kind = CodeToken::kStatus;
    token.storage = field;
    token.value = field.Read();
    token.statusIndex = index;
    token.object = object;
    switch (attribute) {
    case kAttrHp:
        token.lower = 0;
        token.upper = object->m_Def.m_nHp;
        break;
    case kAttrSp:
        token.lower = 0;
        token.upper = object->m_Def.m_nSp;
        break;
    case kAttrMaxHp:
    case kAttrMaxSp:
        token.lower = 1;
        token.upper = kStatusMax;
        break;
    default: {
        const StatusLimits limits = CharaStatusLimits(attribute);
        token.lower = limits.lower;
        token.upper = limits.upper;
        break;
    }
    }
}

void MakeSystemToken(CodeToken& token, int32_t index)
{
    const StatusField field = SystemStatusField(index);
    if (!field.Exists())
        return;
    const StatusLimits limits = SystemStatusLimits(index);
    token.kind = CodeToken::kSystem;
    token.storage = field;
    token.value = field.Read();
    token.systemIndex = index;
    token.lower = limits.lower;
    token.upper = limits.upper;
    if (index == kSysLives && LivesUnlimited()) {
        token.value = 0;
        token.lower = kUnlimitedLives;
        token.upper = kUnlimitedLives;
    }
}

// Makes the token of a completed word; false when the statement must end (a "tg"
// without a target).
bool CompleteWord(const std::string& word, int32_t objectKind, cCharaObj& chara, std::vector<CodeToken>& tokens)
{
    CodeToken token;
    const int32_t op = FindWord(kOperators, word);
    if (op >= 0) {
        token.kind = CodeToken::kOperator;
        token.op = op;
        tokens.push_back(token);
        return true;
    }

    cCharaObj* object = nullptr;
    switch (objectKind) {
    case kObjMy:
        object = &chara;
        break;
    case kObjTarget:
        object = chara.m_pTarget;
        if (object == nullptr)
            return false;
        break;
    case kObjHero:
        object = &Player.CheckedAt(0);
        break;
    default:
        break;
    }

    if (word[0] == 'C' || word[0] == 'S') {
        const StatusField field = VariableField(word[0] == 'C' ? 0 : 1, ReadNumber(word.c_str() + 1));
        if (field.Exists()) {
            token.kind = CodeToken::kVariable;
            token.storage = field;
            token.value = field.Read();
        }
    } else if (const int32_t status = FindWord(kStatusWords, word); status >= 0) {
        MakeStatusToken(token, status, object);
    } else if (const int32_t system = FindWord(kSystemWords, word); system >= 0) {
        MakeSystemToken(token, system);
    } else {
        token.value = ReadNumber(word.c_str());
    }
    tokens.push_back(token);
    return true;
}

// Writes an assignment and applies what the written value changes besides.
int32_t Assign(const CodeToken& left, int32_t right, cCharaObj& chara)
{
    const int32_t value = std::max(left.lower, std::min(left.upper, right));
    if (!left.storage.Exists())
        return value;
    left.storage.Write(value);
    if (left.kind == CodeToken::kStatus) {
        cCharaObj& who = *left.object;
        const int32_t attribute =
            left.statusIndex < kCharaVarWords ? kAttrVariable : left.statusIndex - kCharaVarWords + kAttrHp;
        switch (attribute) {
        case kAttrHp:
            if (&who != &chara && who.m_nHp <= 0 && g_pPlayScene != nullptr)
                g_pPlayScene->m_bCheckDeaths = 1;
            break;
        case kAttrMaxHp:
            who.m_nHp = std::max(1, std::min(who.m_nHp, who.m_Def.m_nHp));
            break;
        case kAttrMaxSp:
            who.m_nSp = std::max(1, std::min(who.m_nSp, who.m_Def.m_nSp));
            break;
        case kAttrSight:
            if (IsTheHero(who)) {
                who.m_nSightR = HblToDot(who.m_Def.m_cSightRange);
                RebuildHeroSight();
            }
            break;
        default:
            break;
        }
    } else if (left.kind == CodeToken::kSystem &&
               (left.systemIndex == kSysScrollX || left.systemIndex == kSysScrollY)) {
        ReapplyAutoScroll(left.systemIndex - kSysScrollX);
    }
    return value;
}

// The "(" of a call in the token that starts at `start` of `rewritten` and goes on at
// `pos` of `text` (up to `end`): the first "(" at which the characters collected since
// the token's start (without "(") are a function name, before any ")". Its position in
// `text`, or npos; `name` is the name.
size_t FindFunctionCall(const std::string& rewritten, size_t start, const std::string& text, size_t pos, size_t end,
                        std::string& name)
{
    name.clear();
    // Names only grow: once no function name starts with it, none follows.
    auto mayCall = [&name] {
        for (const char* function : kFunctions)
            if (std::string_view(function).substr(0, name.size()) == name)
                return true;
        return false;
    };
    for (size_t i = start; i < rewritten.size(); ++i) {
        if (rewritten[i] == ')')
            return std::string::npos;
        name += rewritten[i];  // the token's rewritten part holds no "("
    }
    for (size_t i = pos; i < end && text[i] != ')' && mayCall(); ++i) {
        if (text[i] != '(')
            name += text[i];
        else if (FindWord(kFunctions, name) >= 0)
            return i;
    }
    return std::string::npos;
}

int32_t ParseLevel(const std::string& text, const std::vector<size_t>& closes, size_t begin, size_t end,
                   cCharaObj& chara);

// Evaluates the arguments after the call's "(" at `open`; false when the text ends
// before the call's ")". `close` is the position of that ")".
bool ReadArguments(const std::string& text, const std::vector<size_t>& closes, size_t open, size_t end,
                   cCharaObj& chara, std::vector<int32_t>& args, size_t& close)
{
    size_t arg = open + 1;
    for (size_t i = arg; i < end;) {
        const char c = text[i];
        if (c == '(') {
            // An inner "(" without its ")" runs to the end of the text.
            i = closes[i] == std::string::npos ? end : closes[i] + 1;
            continue;
        }
        if (c == ',' || c == ')') {
            if (i > arg)
                args.push_back(ParseLevel(text, closes, arg, i, chara));
            if (c == ')') {
                close = i;
                return true;
            }
            arg = i + 1;
        }
        ++i;
    }
    return false;
}

// Replaces the token at `start` by the value in decimal; false when the text, with the
// `rest` bytes still to come, no longer fits the work buffer.
bool ReplaceByValue(std::string& rewritten, size_t start, int32_t value, size_t rest)
{
    rewritten.resize(start);
    rewritten += std::to_string(value);
    if (rewritten.size() + rest < kCodeBufferSize)
        return true;
    Fail();
    return false;
}

// Resolves the groups and calls of text[begin, end) in one pass, rewriting them into
// `rewritten` as they are evaluated. What lies after the current position is the text
// as it came, so the matching parentheses of the whole statement hold there; a group or
// an argument is balanced, so they hold inside it too.
int32_t ParseLevel(const std::string& text, const std::vector<size_t>& closes, size_t begin, size_t end,
                   cCharaObj& chara)
{
    std::string rewritten;
    size_t start = 0;  // of the current token in `rewritten`
    // The call of the current token, looked up at its first "(": a later "(" of the same
    // token finds the same.
    bool callKnown = false;
    size_t open = std::string::npos;
    std::string name;
    for (size_t pos = begin; pos < end;) {
        const char c = text[pos];
        if (c != '(') {
            rewritten += c;
            if (c == ' ') {
                start = rewritten.size();
                callKnown = false;
            }
            ++pos;
            continue;
        }
        const size_t close = closes[pos];
        if (close == std::string::npos) {
            ErrMesBoxF("%s", kMsgNoClose);
            Fail();
            return 0;
        }
        if (rewritten.size() == start) {
            const int32_t value = ParseLevel(text, closes, pos + 1, close, chara);
            if (!ReplaceByValue(rewritten, start, value, end - close - 1))
                return 0;
            pos = close + 1;
            callKnown = false;
            continue;
        }
        if (!callKnown) {
            open = FindFunctionCall(rewritten, start, text, pos, end, name);
            callKnown = true;
        }
        if (open == std::string::npos) {
            rewritten += c;
            ++pos;
            continue;
        }
        std::vector<int32_t> args;
        size_t callClose = 0;
        if (!ReadArguments(text, closes, open, end, chara, args, callClose)) {
            ErrMesBoxF(kMsgCallNoClose, name.c_str());
            Fail();
            return 0;
        }
        if (args.size() != 2) {
            ErrMesBoxF(kMsgBadArgs, name.c_str());
            Fail();
            return 0;
        }
        const int32_t value = RandomInRange(std::min(args[0], args[1]), std::max(args[0], args[1]));
        if (!ReplaceByValue(rewritten, start, value, end - callClose - 1))
            return 0;
        pos = callClose + 1;
        callKnown = false;
    }
    return EvalCodeExpression(rewritten, chara);
}

}  // namespace

bool CodeErrorFlag()
{
    return g_bCodeError;
}

void CutAtNul(std::string& text)
{
    text.resize(std::strlen(text.c_str()));
    if (text.size() < kCodeBufferSize)
        return;
    size_t keep = 0;
    while (keep < text.size()) {
        const size_t step =
            IsSjisLeadByte(static_cast<unsigned char>(text[keep])) && keep + 1 < text.size() ? 2 : 1;
        if (keep + step > kCodeBufferSize - 1)
            break;
        keep += step;
    }
    text.resize(keep);
}

int EvalCode(const std::string& text, cCharaObj& chara)
{
    g_bCodeError = false;
    const int32_t hp = chara.m_nHp;
    const int32_t sp = chara.m_nSp;
    ParseCodeStatement(text, chara);
    if (g_bCodeError)
        return 0;
    if (chara.m_nHp != hp)
        chara.ShowHpChange(chara.m_nHp - hp);
    if (chara.m_nSp != sp)
        chara.ShowSpChange(chara.m_nSp - sp);
    return 1;
}

int32_t ParseCodeStatement(const std::string& source, cCharaObj& chara)
{
    if (std::strlen(source.c_str()) >= kCodeBufferSize) {
        Fail();  // longer than the work buffers: refused
        return 0;
    }
    std::string text = source;
    CutAtNul(text);
    return ParseLevel(text, MatchParentheses(text), 0, text.size(), chara);
}

int32_t EvalCodeExpression(const std::string& source, cCharaObj& chara)
{
    std::string text = source;
    CutAtNul(text);

    std::vector<CodeToken> tokens;
    std::string word;
    bool pending = false;
    int32_t objectKind = kObjMy;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '\0';
        if (c == ' ' || c == '\0') {
            if (!pending)
                continue;
            if (!CompleteWord(word, objectKind, chara, tokens)) {
                Fail();
                return 0;
            }
            word.clear();
            pending = false;
            objectKind = kObjMy;
        } else if (c == '.') {
            const int32_t object = FindWord(kObjects, word);
            if (object < 0) {
                ErrMesBoxF(kMsgBadObject, word.c_str());
                Fail();
                return 0;
            }
            objectKind = object;
            word.clear();
            pending = false;
        } else {
            word += c;
            pending = true;
        }
    }

    // An operator standing where an operand must be (as in "v1 = - 3") would take the
    // other operator as a value; the statement is refused before anything is written.
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i - 1].kind == CodeToken::kOperator && tokens[i].kind == CodeToken::kOperator) {
            ErrMesBoxF(kMsgMisplacedOperator, text.c_str());
            Fail();
            return 0;
        }
    }

    // Each level in one pass from the left: an operator of the level takes the operand
    // before it (already reduced) and the one after it.
    bool reduced = false;
    int32_t result = 0;
    for (int32_t level = 0; level < 3; ++level) {
        std::vector<CodeToken> rest;
        rest.reserve(tokens.size());
        for (size_t at = 0; at < tokens.size(); ++at) {
            if (tokens[at].kind != CodeToken::kOperator || OperatorLevel(tokens[at].op) != level) {
                rest.push_back(tokens[at]);
                continue;
            }
            if (rest.empty() || at + 1 >= tokens.size()) {
                // An operator without an operand on one side.
                const auto size = static_cast<int32_t>(rest.size() + tokens.size() - at);
                ReportBadIndex('V', rest.empty() ? -1 : size, size, static_cast<int32_t>(sizeof(CodeToken)));
                Fail();
                return 0;
            }
            const CodeToken& left = rest.back();
            const int32_t a = left.value;
            const int32_t b = tokens[at + 1].value;
            switch (tokens[at].op) {
            case kOpAdd:
                result = Wrap32(static_cast<int64_t>(a) + b);
                break;
            case kOpSub:
                result = Wrap32(static_cast<int64_t>(a) - b);
                break;
            case kOpMul:
                result = Wrap32(static_cast<int64_t>(a) * b);
                break;
            case kOpDiv:
            case kOpMod:
                if (b == 0) {
                    ErrMesBoxF(kMsgDivZero, text.c_str());
                    Fail();
                    return 0;
                }
                result = Wrap32(tokens[at].op == kOpDiv ? static_cast<int64_t>(a) / b : static_cast<int64_t>(a) % b);
                break;
            default:
                result = Assign(left, b, chara);
                break;
            }
            rest.back() = CodeToken::Number(result);
            ++at;
            reduced = true;
        }
        tokens.swap(rest);
    }
    if (reduced)
        return result;
    return tokens.empty() ? 0 : tokens.back().value;
}

void DoCode(cCharaObj& chara, cEdCommand& command)
{
    EvalCode(command.m_strText, chara);
}

void CmdCode(cCharaObj& chara, cCommandRun& run)
{
    DoCode(chara, *run.m_lpCommand);
}
