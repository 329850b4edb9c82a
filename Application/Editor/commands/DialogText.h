#pragma once
#include "framework/ShiftJis.h"

#include <algorithm>

// Room that a Shift-JIS text takes in the dialogs' font: a double-byte character 13 pixels
// wide, another one 7.

// The width of the widest line, with a margin.
inline int TextWidth(const char* sjis)
{
    int widest = 0, width = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(sjis); *c; ++c) {
        if (*c == '\n') {
            widest = std::max(widest, width);
            width = 0;
        } else if (IsSjisLeadByte(*c) && c[1]) {
            width += 13;
            ++c;
        } else {
            width += 7;
        }
    }
    return std::max(widest, width) + 6;
}

// The lines that the text fills when it wraps at `width` pixels.
inline int WrappedLines(const char* sjis, int width)
{
    int lines = 0, line = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(sjis);; ++c) {
        if (*c == '\n' || !*c) {
            lines += std::max(1, (line + 6 + width - 1) / width);
            line = 0;
            if (!*c)
                return lines;
        } else if (IsSjisLeadByte(*c) && c[1]) {
            line += 13;
            ++c;
        } else {
            line += 7;
        }
    }
}
