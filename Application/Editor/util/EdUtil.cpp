#include "util/EdUtil.h"

int32_t CountDigits(int32_t value)
{
    int32_t digits = 1;
    for (int32_t rest = value / 10; rest != 0 && digits < 10; rest /= 10)
        ++digits;
    return digits;
}

void FormatSignedNum(std::string& out, int32_t value, int32_t minWidth, int32_t keepZeros, int32_t plusSign)
{
    int32_t width = CountDigits(value);
    if (minWidth != 0 && minWidth > width)
        width = minWidth;
    const bool negative = value < 0;
    // The magnitude in 64 bits, so that -2147483648 has one.
    uint64_t rest = negative ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
    out.assign(static_cast<size_t>(width), '0');
    for (int32_t i = width - 1; i >= 0; --i) {
        out[static_cast<size_t>(i)] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (!keepZeros) {
        for (size_t i = 0; i + 1 < out.size() && out[i] == '0'; ++i)
            out[i] = ' ';
    }
    if (negative)
        out.insert(out.begin(), '-');
    else if (plusSign)
        out.insert(out.begin(), '+');
}

void FormatZeroPadded(std::string& out, int32_t value, int32_t width)
{
    FormatSignedNum(out, value, width, 1, 0);
}
