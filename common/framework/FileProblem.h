#pragma once
#include <string>

// A file of the player's that could not be read or saved, told once: the report log gets
// "FILE: REASON" once per file and reason, and an error box says it once per `cause` for the
// run (so a list of broken files asks for one click, not one per file).
void TellFileProblem(const std::string& cause, const std::string& line, const std::string& boxText);

// A failed save of `file`; `line` says why for the log ("FILE: the file is read-only"),
// `reason` in the user's words for the box ("読み取り専用です"; the line where empty).
void TellSaveFailed(const std::string& file, const std::string& line, const std::string& reason);
// The same for a save the player asked for: its box shows on every failure.
void TellAskedSaveFailed(const std::string& file, const std::string& line, const std::string& reason);
// `file` exists but was not read: `line` says why ("FILE: not read, ...").
void TellReadRefused(const std::string& cause, const std::string& file, const std::string& line);

// Forgets what was told (a new run of the tests).
void ForgetToldFileProblems();
