#pragma once
#include <string>
#include <vector>

// Shift-JIS text helpers of the dialog controls and the editing rules of the
// multi-line text field (line width, line count, wrapping), free of any toolkit.

// True when p[0] is a Shift-JIS lead byte and p[1] a trail byte.
bool IsDoubleByteChar(const char* p);

// Characters of a text: a lead byte with its trail byte counts once, a line feed
// does not count, every other byte counts once.
int CountChars(const std::string& text);

// Index of the first occurrence of `pattern` at or after `position`, or -1 (also for
// a negative position or one beyond the end). An empty pattern gives the position.
// The string is taken up to its first zero byte.
int FindFrom(const std::string& text, const std::string& pattern, int position);

// For each "(" of a text the position of its matching ")", npos when the text ends
// first; npos for every other byte. (No Shift-JIS trail byte is a parenthesis.)
std::vector<size_t> MatchParentheses(const std::string& text);

struct TextFieldLimits {
    int maxLength = 4096;   // characters
    int lineWidth = 1024;   // characters per line
    int lineCount = 32;     // lines
    bool doubleByte = false;  // a double-byte character counts as one character
};

// The bytes that the field reads back at most: maxLength - 1, or 2 * maxLength - 2
// with double-byte counting.
int TextFieldReadLimit(const TextFieldLimits& limits);

struct TextFieldState {
    std::string text;  // lines end in CR LF
    int selStart = 0;
    int selEnd = 0;
};

// The check that runs on every change of a text field: `current` is the text and
// selection after the user's change, `previous` the text as last accepted. Returns
// the text and selection to put back into the field.
TextFieldState CheckTextChange(const std::string& previous, const TextFieldState& current,
                               const TextFieldLimits& limits, bool backspaceHeld, bool attaching);
