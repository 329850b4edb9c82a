/*
 * Converts between typed text and numbers for a numeric edit, keeping no state. ReadEditText in
 * the header passes raw text through FilterNumberText, then reads integers with ReadWideInteger
 * and limits them by KindMax and KindMin, while reals are rounded by a trip through FormatReal.
 */
#include "controls/EditValLogic.h"

#include "framework/ShiftJis.h"
#include "framework/TextField.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int64_t KindMax(int32_t kind)
{
    switch (kind) {
    case kValueChar: return 127;
    case kValueUChar: return 255;
    case kValueShort: return 32767;
    case kValueUShort: return 65535;
    case kValueInt: return 2147483647;
    case kValueUInt: return 4294967295LL;
    default: return 0;
    }
}

int64_t KindMin(int32_t kind)
{
    // The unsigned kinds need no case, since the default 0 is their true minimum.
    switch (kind) {
    case kValueChar: return -128;
    case kValueShort: return -32768;
    case kValueInt: return -2147483648LL;
    default: return 0;
    }
}

// Prints ten places and subtracts the trailing zeros: 0.25 gives "0.2500000000", 12 characters
// less 8 zeros less 2 for "0." leaves 2.
int32_t CountDecimals(double step)
{
    char text[1024];
    int length = std::snprintf(text, sizeof text, "%.10lf", step);
    if (length < 0 || length >= static_cast<int>(sizeof text))
        return 0;
    int zeros = 0;
    while (zeros < 10 && zeros < length && text[length - 1 - zeros] == '0')
        ++zeros;
    // The places after the point; the integer part is measured on the text itself.
    const char* point = std::strchr(text, '.');
    int integerPart = point ? static_cast<int>(point - text) : length;
    int decimals = length - zeros - (integerPart + 1);
    return decimals > 0 ? decimals : 0;
}

std::string FilterNumberText(const std::string& text)
{
    std::string out;
    size_t end = std::min<size_t>(text.size(), 1023);
    for (size_t i = 0; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (i + 1 < end && IsDoubleByteChar(text.c_str() + i)) {
            ++i;
            continue;
        }
        // The minus is tested against the kept text, not the input position, so "ab-5" gives "-5"
        // and "5-3" gives "53".
        if ((c == '-' && out.empty()) || c == '.' || (c >= '0' && c <= '9'))
            out += static_cast<char>(c);
    }
    return out;
}

int64_t ReadWideInteger(const std::string& text)
{
    constexpr int64_t kLimit = int64_t(1) << 40;  // far beyond every kind's limits
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (n < kLimit)
            n = n * 10 + (text[i] - '0');
    return negative ? -n : n;
}

std::string FormatReal(double value, int32_t decimals)
{
    return FormatNewString("%.*f", decimals, value);
}

bool AcceptsEditChar(uint32_t code, bool real)
{
    if (code == '-' || (code >= '0' && code <= '9') || code == 8 || (code >= 1 && code <= 39))
        return true;
    return code == '.' && real;
}

std::string FullWidthToAscii(const std::string& sjis)
{
    std::string out;
    for (size_t i = 0; i < sjis.size(); ++i) {
        // Single-byte characters are dropped here, even plain ASCII digits.
        if (!IsDoubleByteChar(sjis.c_str() + i))
            continue;
        unsigned code = (static_cast<unsigned char>(sjis[i]) << 8) | static_cast<unsigned char>(sjis[i + 1]);
        ++i;
        // Full-width 1 to 9 are consecutive codes: 0x8253 is 3 past 0x8250 and becomes "4".
        if (code >= 0x8250 && code <= 0x8258)
            out += static_cast<char>('1' + (code - 0x8250));
        else if (code == 0x824F)
            out += '0';
        else if (code == 0x817C)
            out += '-';
        else if (code == 0x8144)
            out += '.';
    }
    return out;
}
