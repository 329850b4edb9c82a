#pragma once
#include <string>

// The command line of a tool that takes `fewest` to `most` plain arguments and no options.
// "--help" or "-h" shows `usage` on standard output (the answer 0); another argument that
// starts with '-', or another number of arguments, shows it on standard error (2). -1 when
// the tool goes on, having shown nothing.
int CheckToolArguments(int argc, char** argv, int fewest, int most, const char* usage);

// The game's command line: one stage path, which a shell may have split at its spaces.
// "--help" or "-h" first answers as above; a first argument that starts with '-' is an
// unknown option (2) unless a file of that name exists; "--" first is dropped, and what
// follows is the path. -1 when the program goes on with `argv` from `*first` on.
int CheckStageArguments(int argc, char** argv, const char* usage, int* first);

// The game's stage path as a user types it, in the stored form: that of the file it names
// (StoredPathOfFile); else, where it is UTF-8 that has a Shift-JIS form, that form (a stored
// path typed in a shell, or a name still to be looked up); else as given.
std::string StoredStageArgument(const std::string& argument);
