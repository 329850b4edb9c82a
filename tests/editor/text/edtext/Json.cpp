/*
 * Turns one JSON text into a tree of JsonValue and such a tree back into compact text. ParseJson
 * runs a recursive-descent Parser whose methods share one read position and one error text; each
 * either moves the position past what it read or returns false, and a false goes straight up to
 * the caller. WriteJson walks the tree and uses JsonQuote for strings and member names. Integers
 * are kept exactly beside the floating-point value, so ids and record fields survive the trip
 * unchanged.
 */
#include "Json.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Serves a single parse: the position starts at 0 and is not reset.
class Parser {
public:
    explicit Parser(const std::string& text) : text_(text) {}

    // A value must fill the whole text apart from blanks: "{} x" fails with offset 3. After a
    // failure `value` may hold the part that was read.
    bool ParseDocument(JsonValue& value, std::string& error)
    {
        if (!ParseValue(value, 0)) {
            error = error_;
            return false;
        }
        SkipBlanks();
        if (pos_ != text_.size()) {
            error = "text after the value at " + std::to_string(pos_);
            return false;
        }
        return true;
    }

private:
    // Bounds the recursion and so the use of the stack. The outermost value has depth 0, and a
    // value at depth 65 is refused.
    static constexpr int kMaxDepth = 64;

    // Returns false so that callers can report and leave in one statement. The offset counts bytes
    // from 0.
    bool Fail(const std::string& what)
    {
        error_ = what + " at " + std::to_string(pos_);
        return false;
    }

    void SkipBlanks()
    {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
            ++pos_;
    }

    bool Literal(const char* word)
    {
        const std::string w = word;
        // Only the word's own length is compared; for "truex" the leftover x is refused by whoever
        // reads on.
        if (text_.compare(pos_, w.size(), w) != 0)
            return Fail("unknown word");
        pos_ += w.size();
        return true;
    }

    bool ParseValue(JsonValue& value, int depth)
    {
        if (depth > kMaxDepth)
            return Fail("nesting too deep");
        SkipBlanks();
        if (pos_ >= text_.size())
            return Fail("value expected");
        const char c = text_[pos_];
        // Clears what the caller's value held before. For null nothing more is set, so the result
        // is a fresh JsonValue.
        value = JsonValue();
        if (c == '{')
            return ParseObject(value, depth);
        if (c == '[')
            return ParseArray(value, depth);
        if (c == '"') {
            value.type = JsonValue::kString;
            return ParseString(value.string);
        }
        if (c == 't' || c == 'f') {
            value.type = JsonValue::kBool;
            value.boolean = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        if (c == 'n')
            return Literal("null");
        // Any other character ends up here, and ParseNumber refuses it with "value expected".
        return ParseNumber(value);
    }

    bool ParseObject(JsonValue& value, int depth)
    {
        value.type = JsonValue::kObject;
        // The position is on the opening brace, which ParseValue has already seen.
        ++pos_;
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return true;
        }
        for (;;) {
            SkipBlanks();
            // Also refuses a trailing comma, because a name must follow each one.
            if (pos_ >= text_.size() || text_[pos_] != '"')
                return Fail("member name expected");
            std::string key;
            if (!ParseString(key))
                return false;
            SkipBlanks();
            if (pos_ >= text_.size() || text_[pos_] != ':')
                return Fail("':' expected");
            ++pos_;
            JsonValue member;
            if (!ParseValue(member, depth + 1))
                return false;
            // Members keep their order, and repeated names are all stored; Find then returns the
            // first.
            value.members.emplace_back(std::move(key), std::move(member));
            SkipBlanks();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                return true;
            }
            return Fail("',' or '}' expected");
        }
    }

    bool ParseArray(JsonValue& value, int depth)
    {
        value.type = JsonValue::kArray;
        ++pos_;
        SkipBlanks();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return true;
        }
        for (;;) {
            JsonValue element;
            // After a comma a value is required: in "[1,]" the bracket reaches ParseNumber and
            // fails there.
            if (!ParseValue(element, depth + 1))
                return false;
            value.array.push_back(std::move(element));
            SkipBlanks();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                return true;
            }
            return Fail("',' or ']' expected");
        }
    }

    // The size of the code decides between one and four bytes: 0xE9 gives C3 A9, from E9 >> 6 = 3
    // and E9 & 3F = 29. Surrogates must be resolved beforehand; the largest pair gives 0x10FFFF,
    // which fits four bytes.
    static void AppendUtf8(std::string& out, uint32_t code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Hex4(uint32_t& code)
    {
        // Starts just after the "u"; checking all four digits at once lets the loop read without
        // further tests.
        if (pos_ + 4 > text_.size())
            return Fail("short \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[pos_++];
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= static_cast<uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= static_cast<uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= static_cast<uint32_t>(h - 'A' + 10);
            else
                return Fail("bad \\u escape");
        }
        return true;
    }

    // Starts on the opening quote and appends to `out`, so callers pass an empty string. Bytes
    // from 0x80 up are copied as they are, without a check that they form valid UTF-8.
    bool ParseString(std::string& out)
    {
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size())
                return Fail("unterminated string");
            // Unsigned, because as signed chars the bytes of UTF-8 sequences would be negative and
            // fail as control characters below.
            const unsigned char c = static_cast<unsigned char>(text_[pos_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return Fail("control character in a string");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (pos_ >= text_.size())
                return Fail("unterminated string");
            const char e = text_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t code = 0;
                if (!Hex4(code))
                    return false;
                // A high surrogate must be followed at once by an escaped low one. For d83d and
                // de00 the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600.
                if (code >= 0xD800 && code < 0xDC00) {
                    uint32_t low = 0;
                    if (text_.compare(pos_, 2, "\\u") != 0)
                        return Fail("lone surrogate");
                    pos_ += 2;
                    if (!Hex4(low) || low < 0xDC00 || low >= 0xE000)
                        return Fail("bad surrogate pair");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    return Fail("lone surrogate");
                }
                AppendUtf8(out, code);
                break;
            }
            default: return Fail("bad escape");
            }
        }
    }

    bool ParseNumber(JsonValue& value)
    {
        const size_t start = pos_;
        if (pos_ < text_.size() && text_[pos_] == '-')
            ++pos_;
        const size_t digits = pos_;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        // Covers a lone minus sign as well as characters that start no value.
        if (pos_ == digits)
            return Fail("value expected");
        // A single 0 may stand before a fraction, but "01" is refused.
        if (text_[digits] == '0' && pos_ - digits > 1)
            return Fail("leading zero");
        bool integral = true;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            integral = false;
            ++pos_;
            const size_t fraction = pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            if (pos_ == fraction)
                return Fail("digits expected");
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            // An exponent or a fraction makes the number non-integral even when its value is
            // whole.
            integral = false;
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
                ++pos_;
            const size_t exponent = pos_;
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                ++pos_;
            if (pos_ == exponent)
                return Fail("digits expected");
        }
        const std::string word = text_.substr(start, pos_ - start);
        value.type = JsonValue::kNumber;
        value.number = std::strtod(word.c_str(), nullptr);
        if (integral) {
            // strtoll reports overflow only through errno and does not clear it on success, hence
            // the reset. Beyond 64 bits `integral` stays false and only `number` is meaningful.
            errno = 0;
            const long long parsed = std::strtoll(word.c_str(), nullptr, 10);
            value.integral = errno == 0;
            value.integer = parsed;
        }
        return true;
    }

    // A reference, so the text must outlive the parser; ParseJson uses a temporary one within a
    // single statement.
    const std::string& text_;
    size_t pos_ = 0;
    std::string error_;
};

} // namespace

// The pointer leads into this value's own members and is good only while they stay unchanged. Null
// means either no such member or not an object.
const JsonValue* JsonValue::Find(const std::string& key) const
{
    if (type != kObject)
        return nullptr;
    for (const auto& [name, value] : members) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

bool ParseJson(const std::string& text, JsonValue& value, std::string& error)
{
    return Parser(text).ParseDocument(value, error);
}

// Quotes, backslashes and control characters are escaped, and all other bytes pass unchanged, so
// UTF-8 stays readable.
std::string JsonQuote(const std::string& utf8)
{
    std::string out = "\"";
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                // Six characters and the terminator fit in the eight bytes.
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

std::string WriteJson(const JsonValue& value)
{
    switch (value.type) {
    case JsonValue::kNull: return "null";
    case JsonValue::kBool: return value.boolean ? "true" : "false";
    case JsonValue::kNumber: {
        if (value.integral)
            return std::to_string(value.integer);
        // A number such as 1e999 parses to infinity, which JSON cannot express.
        if (!std::isfinite(value.number))
            return "null";
        char text[32];
        // Seventeen significant digits are enough to read the same double back, and 3.5 still
        // prints as 3.5.
        std::snprintf(text, sizeof text, "%.17g", value.number);
        return text;
    }
    case JsonValue::kString: return JsonQuote(value.string);
    case JsonValue::kArray: {
        std::string out = "[";
        for (size_t i = 0; i < value.array.size(); ++i)
            out += (i ? "," : "") + WriteJson(value.array[i]);
        return out + "]";
    }
    case JsonValue::kObject: {
        std::string out = "{";
        for (size_t i = 0; i < value.members.size(); ++i)
            out += (i ? "," : "") + JsonQuote(value.members[i].first) + ":" + WriteJson(value.members[i].second);
        return out + "}";
    }
    }
    return "null";
}
