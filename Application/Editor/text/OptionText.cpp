/*
 * Joins a zero-padded number and a name, such as "007 Gate".
 */
#include "text/OptionText.h"

#include "util/EdUtil.h"

std::string NumberedName(int32_t number, const std::string& name)
{
    std::string digits;
    FormatZeroPadded(digits, number, 3);
    return digits + " " + name;
}
