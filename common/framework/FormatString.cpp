/*
 * Formats into a fixed stack buffer and copies the result out; a formatting error gives an empty
 * string.
 */
#include "framework/FormatString.h"

#include <cstdarg>
#include <cstdio>

std::string FormatString(const char* format, ...)
{
    char buffer[5120];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0)
        return std::string();
    return std::string(buffer);
}
