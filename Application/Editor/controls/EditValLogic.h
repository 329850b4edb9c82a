#pragma once
#include "util/EdUtil.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>

// The rules of the numeric edit that need no window: value kinds and their limits,
// reading a typed text, the text shown for a value, the characters it takes and the
// input method's full-width digits.

enum EditValueKind : int32_t {
    kValueChar = 0,
    kValueUChar = 1,
    kValueShort = 2,
    kValueUShort = 3,
    kValueInt = 4,
    kValueUInt = 5,
    kValueFloat = 6,
    kValueDouble = 7,
};

template <typename T>
constexpr int32_t ValueKindOf()
{
    if constexpr (std::is_same_v<T, int32_t>)
        return kValueInt;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return kValueUInt;
    else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char>)
        return kValueChar;
    else if constexpr (std::is_same_v<T, unsigned char>)
        return kValueUChar;
    else if constexpr (std::is_same_v<T, int16_t>)
        return kValueShort;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return kValueUShort;
    else if constexpr (std::is_same_v<T, double>)
        return kValueDouble;
    else if constexpr (std::is_same_v<T, float>)
        return kValueFloat;
    else
        return -1;
}

// The limits of an integer kind as wide values; 0 and 0 for any other kind.
int64_t KindMax(int32_t kind);
int64_t KindMin(int32_t kind);

// The limits of a kind converted to T (narrow types keep the low bits); -1 for the
// real kinds and unknown codes.
template <typename T>
T TypeMax(int32_t kind)
{
    if (kind < kValueChar || kind > kValueUInt)
        return static_cast<T>(-1);
    return static_cast<T>(KindMax(kind));
}

template <typename T>
T TypeMin(int32_t kind)
{
    if (kind < kValueChar || kind > kValueUInt)
        return static_cast<T>(-1);
    return static_cast<T>(KindMin(kind));
}

// Decimal places of a step (0 to 10): 1 gives 0, 0.25 gives 2, 10.5 gives 1.
int32_t CountDecimals(double step);

// Keeps digits, a "-" in front and every "."; drops double-byte characters and every
// other byte. At most 1023 bytes of the text are read.
std::string FilterNumberText(const std::string& text);

// The leading decimal integer of a text (optional "-", then digits), saturated far
// beyond the 32-bit range instead of overflowing.
int64_t ReadWideInteger(const std::string& text);

// `value` printed with `decimals` places.
std::string FormatReal(double value, int32_t decimals);

// What a typed text reads as.
template <typename T>
struct EditReading {
    T value{};
    bool noNumber = false;  // the text holds no number
    std::string kept;       // text shown in place of the formatted value
};

template <typename T>
EditReading<T> ReadEditText(const std::string& raw, T minimum, int32_t decimals)
{
    constexpr int32_t kind = ValueKindOf<T>();
    EditReading<T> reading;
    T fallback = minimum > 0 ? minimum : T(0);
    if (raw.empty()) {
        reading.noNumber = true;
        reading.value = fallback;
        return reading;
    }
    std::string text = FilterNumberText(raw);
    if constexpr (std::is_floating_point_v<T>) {
        double v = std::atof(text.c_str());
        v = std::atof(FormatReal(v, decimals).c_str());
        reading.value = static_cast<T>(v);
        reading.kept = text;
    } else {
        int64_t n = ReadWideInteger(text);
        if (text == "-")
            reading.kept = "-";
        else if (!text.empty() && text[0] == '-' && ReadWideInteger(text.substr(1)) == n)
            reading.kept = FormatNewString("-%lld", static_cast<long long>(n));
        if (n > KindMax(kind)) {
            n = KindMax(kind);
            reading.kept.clear();
        } else if (n < KindMin(kind)) {
            n = KindMin(kind);
            reading.kept.clear();
        }
        reading.value = static_cast<T>(n);
    }
    if (text.empty()) {
        reading.noNumber = true;
        reading.value = fallback;
    }
    return reading;
}

template <typename T>
T ClampValue(T value, T minimum, T maximum)
{
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

// The value of a field the user is typing in. Typing more digits moves a number away
// from 0, so only a limit it has passed on that side is final: a number of 0 or more above
// the maximum, a negative one below the minimum. Any other value stays as typed; leaving
// the field or confirming the dialog brings it into the range.
template <typename T>
T ClampTyped(T value, T minimum, T maximum)
{
    if (value >= T(0) && value > maximum)
        return maximum;
    if (value < T(0) && value < minimum)
        return minimum;
    return value;
}

// The text the field shows for `value`, or nothing to write. The value is clamped to
// the range (while `typing`, as ClampTyped); a field that holds no number is left alone;
// a real value is formatted only when forced or clamped, otherwise the kept text stays.
template <typename T>
std::optional<std::string> EditTextFor(T value, T minimum, T maximum, bool noNumber, bool force, int32_t decimals,
                                       const std::string& kept, bool typing = false)
{
    T shown = typing ? ClampTyped(value, minimum, maximum) : ClampValue(value, minimum, maximum);
    bool clamped = shown != value;
    if (noNumber)
        return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (force || clamped)
            return FormatReal(static_cast<double>(shown), decimals);
        if (!kept.empty())
            return kept;
        return std::nullopt;
    } else {
        if (!kept.empty())
            return kept;
        return FormatNewString("%lld", static_cast<long long>(shown));
    }
}

// `value` moved by `delta` steps without wrapping, then brought into the range.
template <typename T>
T StepValue(T value, int32_t delta, T step, T minimum, T maximum)
{
    if constexpr (std::is_floating_point_v<T>) {
        return ClampValue(static_cast<T>(value + static_cast<T>(delta) * step), minimum, maximum);
    } else {
        int64_t next = static_cast<int64_t>(value) + static_cast<int64_t>(delta) * static_cast<int64_t>(step);
        return static_cast<T>(ClampValue<int64_t>(next, minimum, maximum));
    }
}

// Characters the numeric edit takes as typed: "-", digits, "." for real values, and
// codes 1 to 39 (control characters, the blank and "!" to "'").
bool AcceptsEditChar(uint32_t code, bool real);

// The input method's result (Shift-JIS) reduced to what the field takes: full-width
// digits, minus and point become "0".."9", "-" and "."; everything else is dropped.
std::string FullWidthToAscii(const std::string& sjis);
