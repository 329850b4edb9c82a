#pragma once
#include "framework/CheckedVector.h"

#include <cstdint>
#include <string>
#include <vector>

// Number and name-list formatting shared by the editor's controls and dialogs.

// Decimal digits of the value without its sign, 1 to 10.
int32_t CountDigits(int32_t value);

// Decimal text of value, at least minWidth digits (0: as many as it has). Digits in front
// of the value are zeros when keepZeros is set, else blanks (the last digit stays); then
// "-" for a negative value, or "+" for any other when plusSign is set.
void FormatSignedNum(std::string& out, int32_t value, int32_t minWidth, int32_t keepZeros, int32_t plusSign);

// FormatSignedNum with zeros kept and no plus sign.
void FormatZeroPadded(std::string& out, int32_t value, int32_t width);

// One line "%s %s" per element from 1 on: the element's number in three digits and its
// name. Element 0, the empty default of the list, gets no line.
template <typename T>
void MakeNumberedNameList(std::vector<std::string>& out, const CheckedVector<T>& list)
{
    const size_t count = list.size();
    out.assign(count > 0 ? count - 1 : 0, std::string());
    std::string number;
    for (size_t i = 1; i < count; ++i) {
        FormatZeroPadded(number, static_cast<int32_t>(i), 3);
        out[i - 1] = number + " " + list[i].m_strName;
    }
}
