/*
 * Measures Shift-JIS text and decides what a multi-line edit field may hold after a change.
 * CheckTextChange first turns down a Backspace that would join onto a full line, then wraps lines
 * that are too wide, then falls back to the previous text if there are too many lines, and last
 * corrects the selection. Positions are byte offsets throughout, while widths count characters or
 * bytes as the limits say. Nothing is kept between calls.
 */
#include "framework/TextField.h"

#include "framework/ShiftJis.h"

#include <cstring>
#include <vector>

bool IsDoubleByteChar(const char* p)
{
    // The order matters: p[1] is read only once p[0] has passed as a lead byte. The casts keep
    // bytes from 0x80 up from turning negative where char is signed.
    return IsSjisLeadByte(static_cast<unsigned char>(p[0])) && p[1] != 0 &&
           IsSjisTrailByte(static_cast<unsigned char>(p[1]));
}

int CountChars(const std::string& text)
{
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lead byte that ends the text has no partner and counts as one character by itself.
        if (i + 1 < text.size() && IsDoubleByteChar(text.c_str() + i)) {
            ++count;
            ++i;
        } else if (text[i] != '\n') {
            ++count;
        }
    }
    return count;
}

int FindFrom(const std::string& text, const std::string& pattern, int position)
{
    std::string cut(text.c_str(), std::strlen(text.c_str()));
    // A position equal to the size passes, so an empty pattern is found at the very end.
    if (position < 0 || static_cast<size_t>(position) > cut.size())
        return -1;
    size_t found = cut.find(pattern, static_cast<size_t>(position));
    return found == std::string::npos ? -1 : static_cast<int>(found);
}

int TextFieldReadLimit(const TextFieldLimits& limits)
{
    // For a maxLength of 10 this gives 18 bytes with double-byte counting and 9 without; a
    // maxLength of 0 gives 0, not a negative limit.
    int maximum = limits.doubleByte ? 2 * limits.maxLength - 1 : limits.maxLength;
    return maximum > 0 ? maximum - 1 : 0;
}

namespace {

int Measure(const std::string& text, size_t from, size_t to, bool doubleByte)
{
    std::string part = text.substr(from, to - from);
    return doubleByte ? CountChars(part) : static_cast<int>(part.size());
}

int CountLines(const std::string& text)
{
    int lines = 1;
    for (char c : text)
        if (c == '\n')
            ++lines;
    return lines;
}

// Start offsets of the characters in text[from, to).
std::vector<size_t> CharStarts(const std::string& text, size_t from, size_t to)
{
    // `from` must be the start of a character, or a trail byte could be taken for a lead byte and
    // shift the pairs after it.
    std::vector<size_t> starts;
    for (size_t i = from; i < to; ++i) {
        starts.push_back(i);
        if (i + 1 < to && IsDoubleByteChar(text.c_str() + i))
            ++i;
    }
    return starts;
}

void MoveFrom(int& position, size_t at, int delta)
{
    // A position exactly at `at` moves too, so a caret where a break is inserted ends up behind
    // it, on the new line.
    if (position >= static_cast<int>(at))
        position += delta;
}

void KeepOffLineFeed(const std::string& text, int& position)
{
    if (position < 0)
        position = 0;
    // An offset on the line feed lies between CR and LF; it moves behind the pair.
    if (position < static_cast<int>(text.size()) && text[static_cast<size_t>(position)] == '\n')
        ++position;
    if (position > static_cast<int>(text.size()))
        position = static_cast<int>(text.size());
}

// Backspace at the start of a line: the join is refused when the upper line is full.
bool RefuseJoin(const std::string& previous, const TextFieldState& current, const TextFieldLimits& limits)
{
    // A join shows as a text two bytes shorter with fewer lines and no selection; any other change
    // is let through.
    if (current.selStart != current.selEnd || previous.size() != current.text.size() + 2 ||
        CountLines(current.text) >= CountLines(previous))
        return false;
    size_t caret = static_cast<size_t>(current.selStart);
    if (caret > previous.size())
        return false;
    size_t lineStart = 0;
    // The caret now stands where the removed CR LF began, so the search starts one byte earlier to
    // find the break before the upper line. With "abc\r\ndef" turned into "abcdef", the caret is
    // 3, the upper line measures 3, and a width of 3 refuses the join.
    size_t crlf = previous.rfind("\r\n", caret == 0 ? 0 : caret - 1);
    if (caret >= 2 && crlf != std::string::npos && crlf + 2 <= caret)
        lineStart = crlf + 2;
    return Measure(previous, lineStart, caret, limits.doubleByte) >= limits.lineWidth;
}

void WrapLines(TextFieldState& state, const TextFieldLimits& limits)
{
    std::string& text = state.text;
    size_t pos = 0;
    for (int line = 0; line < limits.lineCount; ++line) {
        size_t end = text.find('\r', pos);
        if (end == std::string::npos)
            end = text.size();
        if (Measure(text, pos, end, limits.doubleByte) > limits.lineWidth) {
            // Whole characters are taken off the end until the line fits, so a double-byte
            // character is never split.
            std::vector<size_t> starts = CharStarts(text, pos, end);
            size_t keep = end;
            int maxRemovals = limits.doubleByte ? 2 * limits.lineWidth : limits.lineWidth;
            for (int removed = 0; removed < maxRemovals && !starts.empty() &&
                                  Measure(text, pos, keep, limits.doubleByte) > limits.lineWidth;
                 ++removed) {
                keep = starts.back();
                starts.pop_back();
            }
            text.insert(keep, "\r\n");
            MoveFrom(state.selStart, keep, 2);
            MoveFrom(state.selEnd, keep, 2);
            // The overflow joins the front of the next line instead of taking a line of its own:
            // at width 4, "abcdef\r\ngh" becomes "abcd\r\nefgh". Without a later break, the text
            // gains a line.
            size_t joined = text.find("\r\n", keep + 2);
            if (joined != std::string::npos) {
                text.erase(joined, 2);
                // The line count is unchanged: positions behind the removed break move back.
                MoveFrom(state.selStart, joined + 2, -2);
                MoveFrom(state.selEnd, joined + 2, -2);
            }
            // The next round measures the overflow together with what it was joined to, so an
            // excess travels down line by line.
            pos = keep + 2;
            continue;
        }
        if (end >= text.size())
            break;
        pos = end + 1;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
}

}  // namespace

TextFieldState CheckTextChange(const std::string& previous, const TextFieldState& current,
                               const TextFieldLimits& limits, bool backspaceHeld, bool attaching)
{
    TextFieldState saved = current;
    TextFieldState state = current;
    if (limits.lineCount <= 0 && limits.lineWidth <= 0)
        return state;
    if (limits.lineWidth > 0 && backspaceHeld && RefuseJoin(previous, current, limits)) {
        // The selection stays as the user's change left it, which puts the caret at the end of the
        // upper line.
        state.text = previous;
        return state;
    }
    if (limits.lineWidth > 0 && limits.lineCount > 0)
        WrapLines(state, limits);
    if (limits.lineCount > 0 && CountLines(state.text) > limits.lineCount) {
        if (attaching) {
            state.text = previous;
            // When attaching, the previous text is itself cut from the end until all of it
            // measures no more than one line's width.
            std::vector<size_t> starts = CharStarts(state.text, 0, state.text.size());
            while (!starts.empty() && Measure(state.text, 0, state.text.size(), limits.doubleByte) > limits.lineWidth) {
                state.text.erase(starts.back());
                starts.pop_back();
            }
            return state;
        }
        // The offsets from before WrapLines go back with the previous text, because the wrapped
        // ones count breaks that this text does not have.
        state.text = previous;
        state.selStart = saved.selStart;
        state.selEnd = saved.selEnd;
    }
    KeepOffLineFeed(state.text, state.selStart);
    KeepOffLineFeed(state.text, state.selEnd);
    return state;
}

std::vector<size_t> MatchParentheses(const std::string& text)
{
    std::vector<size_t> closes(text.size(), std::string::npos);
    // A stack of the "(" still open: in "(a(b))" the ")" at 4 closes the one at 2, and the ")" at
    // 5 the one at 0. A ")" with none open is skipped.
    std::vector<size_t> open;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            open.push_back(i);
        } else if (text[i] == ')' && !open.empty()) {
            closes[open.back()] = i;
            open.pop_back();
        }
    }
    return closes;
}
