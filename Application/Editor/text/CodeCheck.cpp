#include "text/CodeCheck.h"

#include "data/CommandKinds.h"
#include "framework/FormatString.h"
#include "framework/MessageBox.h"
#include "framework/TextField.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

namespace {

const std::array<const char*, 1> kFunctionNames = {"rand"};
const std::array<const char*, 6> kOperatorNames = {"=", "+", "-", "*", "/", "%"};
// Level 0 binds first.
const std::array<int, 6> kOperatorLevels = {2, 1, 1, 0, 0, 0};
const std::array<const char*, 4> kObjectNames = {"my", "tg", "pl", "sys"};
const std::array<const char*, 22> kCharaStatusNames = {"v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8",
                                                       "hp", "sp", "mhp", "msp", "cid", "z", "mark", "sight",
                                                       "power", "imp", "def", "impd", "stop", "getsc"};
const std::array<const char*, 5> kSystemStatusNames = {"time", "scrlx", "scrly", "score", "life"};

enum OperatorIndex { kOpAssign = 0, kOpAdd, kOpSub, kOpMul, kOpDiv, kOpMod };

enum CodeTokenKind { kTokenConstant = 0, kTokenVariable, kTokenCharaStatus, kTokenSystemStatus, kTokenOperator };

struct CodeToken {
    CodeTokenKind kind = kTokenConstant;
    int32_t value = 0;
    int32_t op = 0;
    int32_t lower = -999999;
    int32_t upper = 999999;
    int32_t status = 0;
    int32_t object = -1;
};

template <size_t N>
int IndexOf(const std::array<const char*, N>& names, const std::string& word)
{
    for (size_t i = 0; i < N; ++i) {
        if (word == names[i])
            return static_cast<int>(i);
    }
    return -1;
}

int32_t Wrap32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// An optional sign, then one decimal digit or more; the value wraps at 32 bits.
bool ParseConstant(const std::string& word, int32_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (word[0] == '-' || word[0] == '+') {
        negative = word[0] == '-';
        i = 1;
    }
    if (i == word.size())
        return false;
    uint32_t magnitude = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9')
            return false;
        magnitude = magnitude * 10u + static_cast<uint32_t>(word[i] - '0');
    }
    value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return true;
}

bool IsOperand(const CodeToken& token)
{
    return token.kind != kTokenOperator;
}

// The runtime generator of the editor: seed 1, numbers 0..32767.
uint32_t g_editorRandState = 1;

int32_t EditorRand()
{
    g_editorRandState = g_editorRandState * 214013u + 2531011u;
    return static_cast<int32_t>((g_editorRandState >> 16) & 0x7FFF);
}

} // namespace

const CodeCheckHooks& EditorCodeCheckHooks()
{
    static const CodeCheckHooks hooks{EditorRand, [](const std::string& message) { ErrMesBox(message.c_str()); }};
    return hooks;
}

int CheckCodeExpression(const std::string& text, int32_t context, const CodeCheckHooks& hooks)
{
    cCodeCheck check(hooks);
    // The game does not run a statement longer than its work buffers: no use reading on.
    if (std::strlen(text.c_str()) >= kCodeBufferSize) {
        check.TooLong();
        return 0;
    }
    check.EvalCodeExpression(text, context);
    check.ShowUnshownCount();
    return check.Failed() ? 0 : 1;
}

void cCodeCheck::TooLong()
{
    Error(FormatString("\x83R\x81[\x83h\x82\xAA %d \x83o\x83\x43\x83g\x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81I" /* コードが %d バイトを超えています！ */,
                       static_cast<int>(kCodeBufferSize - 1)));
}

void cCodeCheck::Error(const std::string& message)
{
    failed_ = true;
    // A runaway (a bad call nested in hundreds of calls) is not a box per error.
    if (++errors_ <= kMaxCodeCheckBoxes && hooks_.errorBox)
        hooks_.errorBox(message);
}

void cCodeCheck::ShowUnshownCount()
{
    if (errors_ > kMaxCodeCheckBoxes && hooks_.errorBox)
        hooks_.errorBox(FormatString("\x82\xD9\x82\xA9\x82\xC9 %d \x8C\x8F\x82\xCC\x83\x47\x83\x89\x81\x5B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81\x49" /* ほかに %d 件のエラーが見つかりました！ */,
                                     errors_ - kMaxCodeCheckBoxes));
}

int32_t cCodeCheck::EvalCodeExpression(const std::string& text, int32_t context)
{
    return EvalPart(text, MatchParentheses(text), 0, text.size(), context, 0);
}

// The part [begin, end) of the text is one level: its groups and calls are evaluated one
// level deeper and written back as decimal numbers, in one pass. Parts of deeper levels
// are balanced, so the whole text's matching parentheses hold in them.
int32_t cCodeCheck::EvalPart(const std::string& text, const std::vector<size_t>& closes, size_t begin, size_t end,
                             int32_t context, int depth)
{
    if (depth > kMaxCodeNesting) {
        // Said once however many parts lie too deep.
        if (tooDeep_)
            return 0;
        tooDeep_ = true;
        Error(FormatString("\x8A\x87\x8C\xCA\x82\xCC\x93\xFC\x82\xEA\x8E\x71\x82\xAA %d \x92\x69\x82\xF0\x92\xB4\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81\x49" /* 括弧の入れ子が %d 段を超えています！ */, kMaxCodeNesting));
        return 0;
    }
    std::string rewritten;
    size_t start = 0;  // of the current token in `rewritten`
    for (size_t pos = begin; pos < end;) {
        const char c = text[pos];
        if (c != '(' || (rewritten.size() != start && rewritten.compare(start, std::string::npos, "rand") != 0)) {
            // A "(" after any other name stays in the token, which fails as a constant.
            rewritten += c;
            if (c == ' ')
                start = rewritten.size();
            ++pos;
            continue;
        }
        if (rewritten.size() == start) {
            // A group: the text up to its matching parenthesis.
            if (closes[pos] == std::string::npos) {
                Error("\")\"\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x49" /* \")\"が見つかりません！ */);
                return 0;
            }
            rewritten += std::to_string(EvalPart(text, closes, pos + 1, closes[pos], context, depth + 1));
            pos = closes[pos] + 1;
            continue;
        }
        // A call of rand: its arguments, separated by commas outside inner parentheses,
        // up to its closing parenthesis; an empty argument is dropped.
        std::vector<int32_t> args;
        size_t arg = pos + 1;
        size_t at = arg;
        bool closed = false;
        while (at < end) {
            const char a = text[at];
            if (a == '(') {
                at = closes[at] == std::string::npos ? end : closes[at] + 1;
                continue;
            }
            if (a == ',' || a == ')') {
                if (at > arg)
                    args.push_back(EvalPart(text, closes, arg, at, context, depth + 1));
                if (a == ')') {
                    closed = true;
                    break;
                }
                arg = at + 1;
            }
            ++at;
        }
        if (!closed) {
            Error(FormatString("\x8A\xD6\x90\x94 %s \x82\xC5\")\"\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x49" /* 関数 %s で\")\"が見つかりません！ */, "rand"));
            return 0;
        }
        rewritten.resize(start);
        pos = at + 1;
        if (args.size() != 2) {
            // The call is worth 0 and the level goes on, so that its other errors are told too.
            Error(FormatString("\x8A\xD6\x90\x94 %s \x82\xCC\x88\xF8\x90\x94\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7\x81\x49" /* 関数 %s の引数が不正です！ */, "rand"));
            rewritten += '0';
            continue;
        }
        const int64_t lo = std::min(args[0], args[1]);
        const int64_t hi = std::max(args[0], args[1]);
        const int64_t range = hi - lo + 1;
        const int64_t drawn = static_cast<int64_t>(hooks_.nextRandom ? hooks_.nextRandom() : 0);
        rewritten += std::to_string(Wrap32(drawn % range + lo));
    }
    return EvalFlatExpression(rewritten);
}

int32_t cCodeCheck::EvalFlatExpression(const std::string& text)
{
    std::vector<CodeToken> tokens;
    std::string word;
    int32_t object = -1;
    for (size_t pos = 0; pos <= text.size(); ++pos) {
        const bool atEnd = pos == text.size();
        const char c = atEnd ? '\0' : text[pos];
        if (c == '.') {
            object = IndexOf(kObjectNames, word);
            if (object < 0) {
                Error(FormatString("\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4E\x83\x67 \"%s.\" \x82\xAA\x94\x46\x8E\xAF\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x49" /* オブジェクト \"%s.\" が認識できません！ */, word.c_str()));
                return 0;
            }
            word.clear();
            continue;
        }
        if (!atEnd && c != ' ') {
            word += c;
            continue;
        }
        if (word.empty())
            continue;
        CodeToken token;
        token.object = object;
        int index = -1;
        if ((index = IndexOf(kOperatorNames, word)) >= 0) {
            token.kind = kTokenOperator;
            token.op = index;
        } else if (word[0] == 'C' || word[0] == 'S') {
            token.kind = kTokenVariable;
            token.value = kCodeCheckStateValue;
        } else if ((index = IndexOf(kCharaStatusNames, word)) >= 0 || (index = IndexOf(kSystemStatusNames, word)) >= 0) {
            token.kind = word == kCharaStatusNames[static_cast<size_t>(index)] ? kTokenCharaStatus : kTokenSystemStatus;
            token.status = index;
            token.value = kCodeCheckStateValue;
            token.lower = 0;
            token.upper = INT32_MAX;
        } else if (!ParseConstant(word, token.value)) {
            Error(FormatString("\x92\xE8\x90\x94 \"%s\" \x82\xAA\x94\x46\x8E\xAF\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x49" /* 定数 \"%s\" が認識できません！ */, word.c_str()));
            return 0;
        }
        tokens.push_back(token);
        word.clear();
        object = -1;
    }

    // Each level in one pass from the left: an operator of the level takes the operand
    // before it (already reduced) and the one after it.
    bool operated = false;
    int32_t result = 0;
    for (int level = 0; level <= 2; ++level) {
        std::vector<CodeToken> reduced;
        reduced.reserve(tokens.size());
        for (size_t at = 0; at < tokens.size(); ++at) {
            const CodeToken& op = tokens[at];
            if (op.kind != kTokenOperator || kOperatorLevels[static_cast<size_t>(op.op)] != level) {
                reduced.push_back(op);
                continue;
            }
            const std::string opName = kOperatorNames[static_cast<size_t>(op.op)];
            if (reduced.empty() || at + 1 == tokens.size() || !IsOperand(reduced.back()) || !IsOperand(tokens[at + 1]) ||
                (op.op == kOpAssign && reduced.back().kind == kTokenConstant)) {
                Error(FormatString("\x89\x89\x8E\x5A\x8E\x71 \"%s\" \x82\xCC\x8E\x67\x82\xA2\x95\xFB\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7\x81\x49" /* 演算子 \"%s\" の使い方が不正です！ */, opName.c_str()));
                return 0;
            }
            const CodeToken& left = reduced.back();
            const int32_t l = left.value;
            const int32_t r = tokens[++at].value;
            switch (op.op) {
            case kOpAdd: result = Wrap32(static_cast<int64_t>(l) + r); break;
            case kOpSub: result = Wrap32(static_cast<int64_t>(l) - r); break;
            case kOpMul: result = Wrap32(static_cast<int64_t>(l) * r); break;
            case kOpDiv:
            case kOpMod:
                if (r == 0) {
                    Error(FormatString("0\x8F\x9C\x8E\x5A\x82\xAA\x8D\x73\x82\xED\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81\x49(%s)" /* 0除算が行われました！(%s) */, text.c_str()));
                    return 0;
                }
                // -2147483648 / -1 wraps to itself with remainder 0.
                if (r == -1)
                    result = op.op == kOpDiv ? Wrap32(-static_cast<int64_t>(l)) : 0;
                else
                    result = op.op == kOpDiv ? l / r : l % r;
                break;
            default: result = std::min(std::max(r, left.lower), left.upper); break;
            }
            operated = true;
            CodeToken constant;
            constant.value = result;
            reduced.back() = constant;
        }
        tokens.swap(reduced);
    }
    if (operated)
        return result;
    return tokens.empty() ? 0 : tokens.back().value;
}
