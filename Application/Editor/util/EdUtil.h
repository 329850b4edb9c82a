#pragma once
#include "framework/CheckedVector.h"
#include "framework/FormatString.h"
#include "framework/WinMessages.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// String and number helpers of the editor's dialogs and controls (Shift-JIS bytes),
// and the editor's handling of faults that must not end it.

// printf-style text through a 5120-byte buffer (at most 5119 bytes), assigned to `out`.
void FormatString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same, as a new string.
std::string FormatNewString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, appended to `out`.
void FormatNewString(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Assigns `text` ("" for null); answers the string's characters, or null for a null text.
const char* StrAssign(std::string& out, const char* text);
// The string's characters; a shared "" when it is empty.
const char* StrPtr(const std::string& text);
int32_t StrIsEmpty(const std::string& text);
int32_t StrNotEmpty(const std::string& text);
// 1 when both texts are the same bytes (letter case counts).
int32_t StrEqual(const std::string& a, const std::string& b);
// `count` bytes of `text` from `start` (a negative count: to the end; a negative start
// shortens the count). The result also stays in one shared string until the next call.
std::string StrMid(const std::string& text, int32_t start, int32_t count);

// Decimal digits of `value` padded to `minWidth` (0: no padding); padding zeros become
// blanks unless `keepZeros`; "-" before a negative value, "+" before others with `plusSign`.
void FormatSignedNum(std::string& out, int32_t value, int32_t minWidth, int32_t keepZeros, int32_t plusSign);
void FormatSignedNum(std::string& out, int16_t value, int32_t minWidth, int32_t keepZeros, int32_t plusSign);
// Zero-padded to `width`, no plus sign.
void FormatZeroPadded(std::string& out, int32_t value, int32_t width);
void FormatZeroPadded(std::string& out, int16_t value, int32_t width);
// Plain decimal.
void FormatNum(std::string& out, int32_t value);

// Decimal digits of a value, 1 to 10 (the sign does not count).
int32_t CountDigits(int32_t value);
int32_t CountDigits(uint32_t value);
int32_t CountDigits(int16_t value);

// The item texts of a combo box choosing an entry of a named list: "%s %s" of the entry
// number zero-padded to three digits and its name, for entries 1 .. count - 1 (entry 0 is
// the list's empty default, so position p stands for entry p + 1).
template <typename List>
void MakeNumberedNameList(std::vector<std::string>& out, const List& list)
{
    size_t count = list.size();
    out.assign(count > 0 ? count - 1 : 0, std::string());
    std::string number;
    for (size_t i = 1; i < count; ++i) {
        FormatZeroPadded(number, static_cast<int32_t>(i), 3);
        out[i - 1] = number + " " + list[i].m_strName;
    }
}

// The same list under the name the editor's dialogs know it by.
template <typename List>
void MakeEntryNames(std::vector<std::string>& out, const List& list)
{
    MakeNumberedNameList(out, list);
}

// The same for a list that may be missing: no list gives no names.
template <typename List>
void MakeEntryNames(std::vector<std::string>& out, List* list)
{
    out.clear();
    if (list)
        MakeNumberedNameList(out, *list);
}

// Adds `step` to `*value`; below `minimum` it becomes `maximum`, above `maximum` it
// becomes `minimum`. Answers the new value.
int32_t AddWrap(int32_t* value, int32_t step, int32_t minimum, int32_t maximum);

void ZeroRect(RECT& rect);

// Deletes the object and clears the pointer; answers the argument.
template <typename T>
T** SafeDelete(T** holder)
{
    if (*holder) {
        delete *holder;
        *holder = nullptr;
    }
    return holder;
}

// One step of a preview animation: frame -2 ends the list (start again from step 0).
struct cAnimeStep {
    int32_t m_nFrame = 0;
    int32_t m_nWait = 0;  // frames
    int32_t m_bHold = 0;  // the counter keeps this step while another animation is asked for
};

// A fault that must not end the editor (a bad list position, a control id that a dialog
// lacks), so that no unsaved edit is lost: its line goes to the report log and, the first
// time in a run only, into an error box.
void ReportEditorFault(const std::string& line);
// The box of ReportEditorFault without the log line (the guard has written it).
void ShowEditorFaultOnce(const std::string& line);
// The next fault shows its box again (a new run).
void ResetEditorFaultBox();
// Makes the guarded list accesses report as above and go on; a close request with
// another cause (lack of memory, say) calls `close`.
void InstallEditorFaultHook(std::function<void()> close);
