#pragma once
#include <functional>
#include <string>

// Asks the user a yes/no question (text, title); true for yes. The program shows it in
// a message box; tests answer it directly.
using YesNoQuestion = std::function<bool(const std::string& text, const std::string& title)>;

// Makes sure that the project's "data\" folder exists: when it is missing and "default\"
// is a folder, asks the user and copies "default\" to "data\". The copy is made in a
// temporary folder that becomes "data\" only when every file was copied, so a failure
// leaves no data folder at all. Returns 1 when the data folder exists afterwards.
int CreateDefaultData(const YesNoQuestion& ask);

// The current folder's name when it was removed (the program runs in a folder that is no
// longer there), else "".
std::string RemovedCurrentFolder();

// The question's texts (Shift-JIS).
extern const char* const kDefaultDataQuestion;
extern const char* const kDefaultDataQuestionTitle;
