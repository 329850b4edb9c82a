#pragma once

// The command line of a tool that takes `fewest` to `most` plain arguments and no options.
// "--help" shows `usage` on standard output (the answer 0); another argument that starts
// with '-', or another number of arguments, shows it on standard error (2). -1 when the
// tool goes on, having shown nothing.
int CheckToolArguments(int argc, char** argv, int fewest, int most, const char* usage);
