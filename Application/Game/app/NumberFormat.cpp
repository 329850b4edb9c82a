/*
 * Turns numbers and times into decimal text and counts matching list values. Magnitudes are taken
 * in 64 bits, because the absolute value of the lowest int32_t does not fit in 32.
 */
#include "app/NumberFormat.h"

#include "framework/FormatString.h"

#include <algorithm>
#include <cstdlib>

namespace {

int64_t Magnitude(int32_t v)
{
    return std::llabs(static_cast<int64_t>(v));
}

// At least two digits, "-" before a negative value.
std::string TwoDigits(int32_t v)
{
    return FormatString("%s%02lld", v < 0 ? "-" : "", static_cast<long long>(Magnitude(v)));
}

}  // namespace

int CountDigits(int32_t v)
{
    int64_t m = Magnitude(v);
    int digits = 1;
    while (m >= 10) {
        m /= 10;
        ++digits;
    }
    return digits;
}

void FormatNumber(std::string& out, int32_t v, int32_t width, bool zeroFill, bool plusSign)
{
    int32_t digits = CountDigits(v);
    // A width of 0 or one too small grows to the digit count, so no digit is cut off.
    if (width <= 0 || width < digits)
        width = digits;
    out.clear();
    int64_t m = Magnitude(v);
    // Digits come off the low end and go in front; once m is 0 the rest are zeros, so 42 in width
    // 4 becomes "0042".
    for (int32_t i = 0; i < width; ++i) {
        out.insert(out.begin(), static_cast<char>('0' + m % 10));
        m /= 10;
    }
    // The last character is left alone so that 0 still shows a digit. The sign is added
    // afterwards: -42 in width 4 gives "-  42".
    if (!zeroFill)
        for (size_t i = 0; i + 1 < out.size() && out[i] == '0'; ++i)
            out[i] = ' ';
    if (v < 0)
        out.insert(0, "-");
    else if (plusSign)
        out.insert(0, "+");
}

void FormatTime(std::string& out, int32_t t)
{
    // Example: 12345 gives 123 seconds and 45 hundredths, shown as "02:03.45".
    int32_t seconds = t / 100;
    std::string hundredths;
    FormatNumber(hundredths, t % 100, 2, true, false);
    out = FormatString("%s:%s.%s", TwoDigits(seconds / 60).c_str(), TwoDigits(seconds % 60).c_str(),
                       hundredths.c_str());
}

int CountValue(const std::vector<int32_t>& list, int32_t v)
{
    return static_cast<int>(std::count(list.begin(), list.end(), v));
}
