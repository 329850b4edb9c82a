#pragma once
#include "framework/CheckedVector.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The text of a stored choice in a fixed option list; a value outside the list has an
// empty text.
template <size_t N>
const char* OptionText(const char* const (&table)[N], int64_t index)
{
    return index >= 0 && index < static_cast<int64_t>(N) ? table[index] : "";
}

inline const char* OptionText(const CheckedVector<std::string>& table, int64_t index)
{
    return index >= 0 && index < static_cast<int64_t>(table.size()) ? table[static_cast<size_t>(index)].c_str() : "";
}

// The name of a status in a status table; empty outside the table.
template <typename T, size_t N>
const char* StatusText(const T (&table)[N], int64_t index)
{
    return index >= 0 && index < static_cast<int64_t>(N) ? table[index].text : "";
}

// Subject 2 of a status or state is the system; the others are characters.
constexpr int kSubjectSystem = 2;
// The state "巨大化", whose stored values start at 1.
constexpr int kStateGiant = 5;

// A variable or definition written as its number in three digits, a blank and its name.
std::string NumberedName(int32_t number, const std::string& name);
