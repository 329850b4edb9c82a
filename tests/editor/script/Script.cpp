/*
 * Turns the text of an editor script into a list of actions, or into one error message.
 * ParseScript splits the text into lines, skips blank and '#' lines and hands the rest to
 * ParseLine, which picks a branch by the first word and fills the fields of a ScriptLine that this
 * action uses. The small readers for numbers, windows, keys and free text check ranges while they
 * read, so the player gets numbers that are already in bounds. Parsing is all or nothing: the
 * first bad line empties the result and stops the work.
 */
#include "Script.h"

#include "framework/MessageBox.h"

#include <Qt>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // the bytes of UTF-8 text can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Accepts digits alone, with no sign or blanks. On a false answer `value` may already hold the
// number that was too small, so callers must not use it.
bool ParseInt(const std::string& text, int32_t& value, int32_t minimum = 0)
{
    // Nine digits at most: 999999999 still fits an int32_t, so std::stoi below cannot throw.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return false;
    value = std::stoi(text);
    return value >= minimum;
}

// "104" or "103.2".
bool ParseWindow(const std::string& text, ScriptWindow& window)
{
    // "103.2" gives id 103 and index 2. Without a dot, substr(0, npos) is the whole text and the
    // index stays 1; "103." leaves an empty second part, which ParseInt refuses.
    size_t dot = text.find('.');
    if (!ParseInt(text.substr(0, dot), window.id, 1))
        return false;
    window.index = 1;
    return dot == std::string::npos || ParseInt(text.substr(dot + 1), window.index, 1);
}

struct KeyName {
    const char* name;
    int key;
};
// Names are in lower case, as KeyOf lowers the text before it compares. Letters, digits and F keys
// are worked out from their codes there and have no entry here.
const KeyName kKeyNames[] = {
    {"space", Qt::Key_Space},   {"enter", Qt::Key_Return},       {"return", Qt::Key_Return},
    {"escape", Qt::Key_Escape}, {"esc", Qt::Key_Escape},         {"tab", Qt::Key_Tab},
    {"backspace", Qt::Key_Backspace}, {"delete", Qt::Key_Delete}, {"del", Qt::Key_Delete},
    {"insert", Qt::Key_Insert}, {"home", Qt::Key_Home},          {"end", Qt::Key_End},
    {"pageup", Qt::Key_PageUp}, {"pagedown", Qt::Key_PageDown},  {"left", Qt::Key_Left},
    {"right", Qt::Key_Right},   {"up", Qt::Key_Up},              {"down", Qt::Key_Down},
};

int KeyOf(const std::string& name)
{
    std::string lower = Lower(name);
    for (const KeyName& k : kKeyNames)
        if (lower == k.name)
            return k.key;
    if (lower.size() == 1 && std::isalpha(static_cast<unsigned char>(lower[0])))
        return Qt::Key_A + (lower[0] - 'a');
    if (lower.size() == 1 && std::isdigit(static_cast<unsigned char>(lower[0])))
        return Qt::Key_0 + (lower[0] - '0');
    int32_t f = 0;
    // The one-letter test above has already taken a plain "f". Here "f5" gives f = 5 and Key_F1 +
    // 4, while "f13" falls through to 0, the mark of an unknown key.
    if (lower.size() >= 2 && lower[0] == 'f' && ParseInt(lower.substr(1), f, 1) && f <= 12)
        return Qt::Key_F1 + (f - 1);
    return 0;
}

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// The rest of the line after `count` words, with "\n" as a line break and "\\" as a backslash.
std::string RestAfter(const std::string& line, size_t count)
{
    // Each round skips blanks and then one word, which leaves `at` on the separator behind it.
    // When the line ends with that word, `at` becomes npos and stays npos through later rounds.
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        at = line.find_first_not_of(" \t", at);
        at = line.find_first_of(" \t", at);
    }
    if (at == std::string::npos)
        return {};
    ++at;  // one separator; further blanks belong to the text
    std::string text;
    for (size_t i = at; i < line.size(); ++i) {
        // The second character is skipped along with the backslash, so a doubled backslash before
        // an n gives a backslash and an n, not a line break. A backslash before anything else, or
        // at the end of the line, is kept as it stands.
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == '\\')) {
            text += line[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            text += line[i];
        }
    }
    return text;
}

// Parses one line; an empty answer when it is good.
std::string ParseLine(const std::string& source, ScriptLine& line)
{
    std::vector<std::string> w = Words(source);
    // w[0] is read unchecked, so the caller has to pass a line that holds at least one word.
    const std::string verb = Lower(w[0]);
    const size_t n = w.size();
    auto needs = [&](size_t count, const char* form) -> std::string {
        return n == count ? std::string() : std::string("expected `") + form + "`";
    };
    if (verb == "command") {
        line.action = ScriptAction::Command;
        if (std::string e = needs(2, "command ID"); !e.empty())
            return e;
        return ParseInt(w[1], line.value, 1) && line.value <= 0xFFFF ? "" : "bad command id";
    }
    if (verb == "key") {
        line.action = ScriptAction::Key;
        size_t first = 1;
        // A window number has two digits or more; a single digit is the digit key.
        if (n > 2 && w[1].size() > 1 && std::isdigit(static_cast<unsigned char>(w[1][0]))) {
            if (!ParseWindow(w[1], line.window))
                return "bad window `" + w[1] + "`";
            first = 2;
        }
        // Reached with n == 1 alone, since the window branch needs a third word. `key 104`
        // therefore skips that branch and fails as an unknown key.
        if (first >= n)
            return "expected `key [WINDOW] KEYS`";
        for (size_t i = first; i < n; ++i) {
            ScriptChord chord;
            if (!ParseChord(w[i], chord))
                return "unknown key `" + w[i] + "`";
            line.chords.push_back(chord);
        }
        return "";
    }
    static const std::pair<const char*, ScriptAction> kMouse[] = {
        {"press", ScriptAction::Press}, {"move", ScriptAction::Move},   {"release", ScriptAction::Release},
        {"click", ScriptAction::Click}, {"dblclick", ScriptAction::DoubleClick},
    };
    for (const auto& [name, action] : kMouse) {
        if (verb != name)
            continue;
        line.action = action;
        const char* form = "WINDOW CONTROL X Y left|right [shift] [ctrl]";
        if (n < 6 || n > 8)
            return std::string("expected `") + name + " " + form + "`";
        if (!ParseWindow(w[1], line.window))
            return "bad window `" + w[1] + "`";
        // Control 0 is allowed here and in `drop`: it stands for the window itself. `type` asks
        // for at least 1.
        if (!ParseInt(w[2], line.control) || line.control > 0xFFFF)
            return "bad control `" + w[2] + "`";
        // ParseInt takes no sign, so a leading minus is cut off and multiplied back in: "-12" is
        // read as 12 and stored as -12. A lone "-" leaves an empty text and fails.
        int32_t sign = 1;
        for (int i = 0; i < 2; ++i) {
            std::string v = w[3 + static_cast<size_t>(i)];
            sign = !v.empty() && v[0] == '-' ? -1 : 1;
            int32_t& out = i == 0 ? line.x : line.y;
            if (!ParseInt(sign < 0 ? v.substr(1) : v, out))
                return "bad position `" + v + "`";
            out *= sign;
        }
        const std::string button = Lower(w[5]);
        if (button != "left" && button != "right")
            return "expected left or right, not `" + w[5] + "`";
        line.right = button == "right";
        for (size_t i = 6; i < n; ++i) {
            const std::string m = Lower(w[i]);
            if (m == "shift")
                line.shift = true;
            else if (m == "ctrl")
                line.ctrl = true;
            else
                return "expected shift or ctrl, not `" + w[i] + "`";
        }
        return "";
    }
    if (verb == "type") {
        line.action = ScriptAction::Type;
        if (n < 3)
            return "expected `type WINDOW CONTROL TEXT`";
        if (!ParseWindow(w[1], line.window))
            return "bad window `" + w[1] + "`";
        if (!ParseInt(w[2], line.control, 1) || line.control > 0xFFFF)
            return "bad control `" + w[2] + "`";
        // Taken from the source line, not from the words, so that runs of blanks inside the text
        // survive.
        line.text = RestAfter(source, 3);
        return "";
    }
    if (verb == "drop") {
        line.action = ScriptAction::Drop;
        if (n < 4)
            return "expected `drop WINDOW CONTROL PATH`";
        if (!ParseWindow(w[1], line.window))
            return "bad window `" + w[1] + "`";
        if (!ParseInt(w[2], line.control) || line.control > 0xFFFF)
            return "bad control `" + w[2] + "`";
        line.text = RestAfter(source, 3);
        return "";
    }
    if (verb == "answer-box") {
        line.action = ScriptAction::AnswerBox;
        if (std::string e = needs(2, "answer-box YES|NO|CANCEL|OK"); !e.empty())
            return e;
        const std::string a = Lower(w[1]);
        line.value = a == "yes" ? IDYES : a == "no" ? IDNO : a == "cancel" ? IDCANCEL : a == "ok" ? IDOK : 0;
        return line.value ? "" : "expected YES, NO, CANCEL or OK";
    }
    if (verb == "answer-file") {
        line.action = ScriptAction::AnswerFile;
        if (n < 2)
            return "expected `answer-file PATH|cancel`";
        line.text = RestAfter(source, 1);
        // The word is a cancel when it stands alone; `cancel me.txt` is a path, and a file named
        // cancel can be given as ./cancel.
        line.cancel = n == 2 && Lower(w[1]) == "cancel";
        return "";
    }
    if (verb == "wait") {
        line.action = ScriptAction::Wait;
        if (std::string e = needs(2, "wait MS"); !e.empty())
            return e;
        return ParseInt(w[1], line.value) && line.value <= 60000 ? "" : "bad milliseconds";
    }
    if (verb == "wait-file") {
        line.action = ScriptAction::WaitFile;
        if (n < 2)
            return "expected `wait-file PATH`";
        line.text = RestAfter(source, 1);
        return "";
    }
    if (verb == "close") {
        line.action = ScriptAction::Close;
        if (n > 2)
            return "expected `close [WINDOW]`";
        return n == 1 || ParseWindow(w[1], line.window) ? "" : "bad window `" + w[1] + "`";
    }
    if (verb == "drag") {
        line.action = ScriptAction::Drag;
        if (std::string e = needs(4, "drag WINDOW X Y"); !e.empty())
            return e;
        if (!ParseWindow(w[1], line.window))
            return "bad window `" + w[1] + "`";
        return ParseInt(w[2], line.x) && ParseInt(w[3], line.y) ? "" : "bad position";
    }
    if (verb == "dump") {
        line.action = ScriptAction::Dump;
        if (std::string e = needs(2, "dump WINDOW|menu|frames|buttons"); !e.empty())
            return e;
        line.menu = Lower(w[1]) == "menu";
        line.frames = Lower(w[1]) == "frames";
        line.buttons = Lower(w[1]) == "buttons";
        return line.menu || line.frames || line.buttons || ParseWindow(w[1], line.window) ? ""
                                                                                          : "bad window `" + w[1] + "`";
    }
    return "unknown action `" + w[0] + "`";
}

}  // namespace

bool ParseChord(const std::string& text, ScriptChord& chord)
{
    // Modifiers are cut off the front one at a time: "Ctrl+Shift+Z" becomes "Shift+Z", then "Z". A
    // plus at the very end is no separator, so "Ctrl+" goes to KeyOf as a whole and is refused.
    chord = ScriptChord();
    std::string rest = text;
    for (;;) {
        size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 >= rest.size())
            break;
        const std::string modifier = Lower(rest.substr(0, plus));
        if (modifier == "ctrl" || modifier == "control")
            chord.ctrl = true;
        else if (modifier == "shift")
            chord.shift = true;
        else if (modifier == "alt")
            chord.alt = true;
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    chord.key = KeyOf(rest);
    return chord.key != 0;
}

ScriptParseResult ParseScript(const std::string& text)
{
    ScriptParseResult result;
    std::istringstream in(text);
    std::string source;
    int32_t number = 0;
    while (std::getline(in, source)) {
        // Counted before blank and comment lines are skipped, so the number in errors and in the
        // log matches the file.
        ++number;
        // The script may have CRLF line ends, and std::getline leaves the carriage return in
        // place.
        if (!source.empty() && source.back() == '\r')
            source.pop_back();
        size_t first = source.find_first_not_of(" \t");
        if (first == std::string::npos || source[first] == '#')
            continue;
        ScriptLine line;
        line.number = number;
        line.source = source.substr(first);
        if (std::string error = ParseLine(line.source, line); !error.empty()) {
            result.error = "line " + std::to_string(number) + ": " + line.source + ": " + error;
            // Lines parsed before the bad one are dropped, so no half of a script gets played.
            result.lines.clear();
            return result;
        }
        result.lines.push_back(std::move(line));
    }
    return result;
}
