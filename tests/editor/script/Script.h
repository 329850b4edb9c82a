#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The script language of pellicor-editor-script (README.md beside this file): one action
// a line, parsed whole before the editor starts.

enum class ScriptAction {
    Command,     // command ID
    Key,         // key [WINDOW] CHORD...
    Press,       // press|move|release|click|dblclick WINDOW CONTROL X Y left|right [shift] [ctrl]
    Move,
    Release,
    Click,
    DoubleClick,
    Type,        // type WINDOW CONTROL TEXT
    AnswerBox,   // answer-box YES|NO|CANCEL|OK
    AnswerFile,  // answer-file PATH|cancel
    Wait,        // wait MS
    WaitFile,    // wait-file PATH
    Close,       // close [WINDOW]
    Dump,        // dump WINDOW|menu|frames|buttons
    Drop,        // drop WINDOW CONTROL PATH
    Drag,        // drag WINDOW X Y
};

// A window by its dialog number; `index` counts the shown windows of that number from 1.
struct ScriptWindow {
    int32_t id = 0;  // 0: none given
    int32_t index = 1;
};

// One key with the modifiers held around it; `key` is a Qt key code.
struct ScriptChord {
    int key = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

struct ScriptLine {
    int32_t number = 0;  // line in the file, from 1
    std::string source;  // the line as written
    ScriptAction action = ScriptAction::Wait;
    ScriptWindow window;
    int32_t control = 0;  // 0: the window itself
    int32_t x = 0, y = 0;
    bool right = false;  // the right button, else the left
    bool shift = false;
    bool ctrl = false;
    std::vector<ScriptChord> chords;
    std::string text;       // typed text (UTF-8), answer or dropped path (UTF-8)
    int32_t value = 0;      // command id, wait milliseconds, box answer (IDYES ...)
    bool cancel = false;    // answer-file cancel
    bool menu = false;      // dump menu
    bool frames = false;    // dump frames
    bool buttons = false;   // dump buttons
};

struct ScriptParseResult {
    std::vector<ScriptLine> lines;
    std::string error;  // "line N: TEXT: reason" for the first bad line; empty when all parsed
};

// Blank lines and lines starting with '#' are skipped.
ScriptParseResult ParseScript(const std::string& text);
// One chord such as "Ctrl+Z", "Shift+Right", "Space", "F5"; false for an unknown key.
bool ParseChord(const std::string& text, ScriptChord& chord);
