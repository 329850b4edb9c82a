#pragma once
#include "framework/CheckedVector.h"
#include "util/EdUtil.h"

#include <cstdint>
#include <string>
#include <vector>

// The rows of a combo box over a database table, from entry `first` on: the first
// row is `firstText` when one is given, every other row the entry's number (offset + index,
// at least `width` digits, zero-padded), a blank and the entry's name. Row r stands for
// entry first + r.
template <typename T>
void MakeDbNameList(std::vector<std::string>& out, const CheckedVector<T>& table, const char* firstText,
                    int32_t first, int32_t width, int32_t offset)
{
    const int64_t count = static_cast<int64_t>(table.size());
    out.assign(static_cast<size_t>(count > first ? count - first : 0), std::string());
    std::string number;
    for (int64_t i = first < 0 ? 0 : first; i < count; ++i) {
        std::string& row = out[static_cast<size_t>(i - first)];
        if (i == first && firstText) {
            row = firstText;
            continue;
        }
        FormatZeroPadded(number, static_cast<int32_t>(offset + i), width);
        row = number + " " + table[static_cast<size_t>(i)].m_strName;
    }
}
