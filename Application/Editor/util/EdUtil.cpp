/*
 * Formats text and numbers for the editor's dialogs, and turns faults into a log line and a single
 * error box. The printf-style functions share FormatV, and the number functions end in
 * FormatSigned, which gets its digit count from CountDigits. The fault functions share
 * g_faultShown: the first box sets it, and later faults stay without a box until
 * ResetEditorFaultBox clears it.
 */
#include "util/EdUtil.h"

#include "framework/Log.h"
#include "framework/ProgramEnd.h"
#include "framework/MessageBox.h"

#include <cstdarg>
#include <cstdio>

namespace {

// vsnprintf cuts longer text to fit the buffer and still ends it with a zero byte; a formatting
// error gives an empty text.
std::string FormatV(const char* format, va_list args)
{
    char buffer[5120];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    return n < 0 ? std::string() : std::string(buffer);
}

bool g_faultShown = false;

}  // namespace

void FormatString(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The text is complete before `out` changes, so an argument may point into `out` itself.
    std::string text = FormatV(format, args);
    va_end(args);
    StrAssign(out, text.c_str());
}

std::string FormatNewString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    return text;
}

void FormatNewString(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    out += FormatV(format, args);
    va_end(args);
}

const char* StrAssign(std::string& out, const char* text)
{
    if (!text) {
        out.clear();
        return nullptr;
    }
    out = text;
    return out.c_str();
}

const char* StrPtr(const std::string& text)
{
    return text.empty() ? "" : text.c_str();
}

int32_t StrIsEmpty(const std::string& text)
{
    return text.empty() ? 1 : 0;
}

int32_t StrNotEmpty(const std::string& text)
{
    return text.empty() ? 0 : 1;
}

int32_t StrEqual(const std::string& a, const std::string& b)
{
    return a == b ? 1 : 0;
}

std::string StrMid(const std::string& text, int32_t start, int32_t count)
{
    static std::string result;
    result.clear();
    int64_t length = static_cast<int64_t>(text.size());
    int64_t from = start;
    int64_t n = count;
    if (from < 0) {
        // The part before the text uses up count: start -2 with count 5 leaves 3 bytes from
        // position 0, so "abcdef" gives "abc".
        n += from;
        from = 0;
    } else if (from > length) {
        // substr throws for a start beyond the end, so that case leaves here with an empty text.
        return result;
    }
    if (n != 0) {
        if (n < 0 || from + n > length)
            result = text.substr(static_cast<size_t>(from));
        else
            result = text.substr(static_cast<size_t>(from), static_cast<size_t>(n));
    }
    return result;
}

namespace {

void FormatSigned(std::string& out, int64_t value, int32_t digits, int32_t minWidth, int32_t keepZeros,
                  int32_t plusSign)
{
    // A minWidth below the digit count is ignored, so digits are not cut off.
    int32_t width = (minWidth != 0 && minWidth > digits) ? minWidth : digits;
    bool negative = value < 0;
    // The value arrives widened to 64 bits, so negating the lowest int32_t doesn't overflow.
    uint64_t v = negative ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    out.assign(static_cast<size_t>(width), '0');
    for (int32_t i = width - 1; i >= 0; --i) {
        out[static_cast<size_t>(i)] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    // The last digit is left out of the blanking, so 0 in width 3 becomes two blanks and "0".
    if (!keepZeros)
        for (size_t i = 0; i + 1 < out.size() && out[i] == '0'; ++i)
            out[i] = ' ';
    // The sign goes in front of the padding and adds to the width: -42 in width 5 with zeros kept
    // gives "-00042", six characters.
    if (negative)
        out.insert(out.begin(), '-');
    else if (plusSign)
        out.insert(out.begin(), '+');
}

}  // namespace

void FormatSignedNum(std::string& out, int32_t value, int32_t minWidth, int32_t keepZeros, int32_t plusSign)
{
    FormatSigned(out, value, CountDigits(value), minWidth, keepZeros, plusSign);
}

void FormatSignedNum(std::string& out, int16_t value, int32_t minWidth, int32_t keepZeros, int32_t plusSign)
{
    FormatSigned(out, value, CountDigits(value), minWidth, keepZeros, plusSign);
}

void FormatZeroPadded(std::string& out, int32_t value, int32_t width)
{
    FormatSignedNum(out, value, width, 1, 0);
}

void FormatZeroPadded(std::string& out, int16_t value, int32_t width)
{
    FormatSignedNum(out, value, width, 1, 0);
}

void FormatNum(std::string& out, int32_t value)
{
    FormatString(out, "%d", value);
}

int32_t CountDigits(int32_t value)
{
    int32_t digits = 1;
    // Division rounds toward zero, so negative values end at 0 too: -305 goes to -30, -3, 0 and
    // counts 3.
    while (digits < 10 && (value /= 10) != 0)
        ++digits;
    return digits;
}

int32_t CountDigits(uint32_t value)
{
    int32_t digits = 1;
    while (digits < 10 && (value /= 10) != 0)
        ++digits;
    return digits;
}

int32_t CountDigits(int16_t value)
{
    return CountDigits(static_cast<int32_t>(value));
}

int32_t AddWrap(int32_t* value, int32_t step, int32_t minimum, int32_t maximum)
{
    // The sum is made in 64 bits so it can't overflow before the range test. The overshoot is
    // dropped: 9 plus 5 in 0 to 10 gives 0.
    int64_t next = static_cast<int64_t>(*value) + step;
    if (next < minimum)
        next = maximum;
    else if (next > maximum)
        next = minimum;
    *value = static_cast<int32_t>(next);
    return *value;
}

void ZeroRect(RECT& rect)
{
    rect.left = rect.top = rect.right = rect.bottom = 0;
}

void ShowEditorFaultOnce(const std::string& line)
{
    if (g_faultShown)
        return;
    // Set before the box opens, so a fault arriving while it is up doesn't open another.
    g_faultShown = true;
    ErrMesBox(line.c_str());
}

void ReportEditorFault(const std::string& line)
{
    WriteLog("%s", line.c_str());
    ShowEditorFaultOnce(line);
}

void ResetEditorFaultBox()
{
    g_faultShown = false;
}

void InstallEditorFaultHook(std::function<void()> close)
{
    // A pending bad-index report marks a fault the editor survives, so it gets the box and `close`
    // isn't called. Without a report the cause is another one, and the end is noted before `close`
    // runs.
    SetFatalCloseHook([close = std::move(close)] {
        std::string report = TakeBadIndexReport();
        if (!report.empty())
            ShowEditorFaultOnce(report);
        else if (close) {
            NoteFatalEnd();
            close();
        }
    });
}
