#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Number of decimal digits of |v|, 1 to 10.
int CountDigits(int32_t v);
// v in exactly `width` digits (at least its own count): leading zeros, or blanks without
// zero fill; a minus sign, or a plus sign when asked for, stands before the blanks.
void FormatNumber(std::string& out, int32_t v, int32_t width, bool zeroFill, bool plusSign);
// A time in hundredths of a second as "mm:ss.hh".
void FormatTime(std::string& out, int32_t t);
// Number of elements equal to v.
int CountValue(const std::vector<int32_t>& list, int32_t v);
