#pragma once
#include <string>

// Every end of a program leaves one line "End : CAUSE" in its report log (standard error
// when there is no log): the user's close, a signal and its number, or a failure and its
// message.

// Handles SIGTERM, SIGINT and SIGHUP, and the crash signals (not in sanitizer builds,
// whose own reports come first). SIGPIPE ends nothing: a write to a connection the other
// end has closed (a display's server gone) fails, and the failure is told. With
// `graceMs` 0 a signal writes its line and ends the program at once by its own action.
// Otherwise the program is asked to close in order (EndSignal() answers the signal) and
// has `graceMs` for it: then, or at a second signal, the line is written and the signal
// ends it wherever it waits (a box, a long load). A program whose end line is written by
// then ends with that line's exit code.
void InstallEndSignals(int graceMs);
// Put once into a program's sources: from before its static objects are made (a long
// while in some builds) until its main installs them again, a signal ends it at once with
// its end line, on standard error while there is no log.
#define PELLICOR_END_SIGNALS_FROM_THE_START \
    [[gnu::constructor(101)]] static void InstallEndSignalsFromTheStart() { InstallEndSignals(0); }
// Back to the signals' own actions (tests).
void RemoveEndSignals();
// The signal that asked the program to end; 0 when none did.
int EndSignal();
// For tests: as if `signal` had arrived (0: none), without the deadline.
void SetEndSignalForTest(int signal);

// The text of the last failure told to the user (an error box, a bad index); the one
// current when a fatal close is asked for stays as the cause of the end.
void NoteFailure(const std::string& message);
// A failure closes the program: its exit is then not 0.
void NoteFatalEnd();
bool FatalEndNoted();

// A library that ends the program with exit() (Xlib, the toolkit's platform plug-in, when
// the window system's connection breaks) would have the exit handlers and the static
// destructors tear down what is still in use. A program calls this in the first line of
// its main and again as its cause changes: from then on, until AllowExits(), an exit()
// called by anyone but main's return writes the end line with `cause` and ends the
// program there with exit code 1, running no exit handler and no destructor.
void CatchForeignExits(const char* cause);
// The cause before a more precise one is known.
inline constexpr const char* kForeignExitCause = "a library the program uses ended it with exit()";
void AllowExits();
// As CatchForeignExits(cause), and Xlib's broken connection, where Xlib is loaded, ends
// the program at once with `cause` on whichever thread meets it. Called again once a
// toolkit has put its own handler in place.
void CatchDisplayLoss(const char* cause);
// Any thread: writes the end line of a failure with `cause` and ends the program with
// exit code 1 at once, running no exit handlers (for a library that cannot go on, such as
// one whose display connection broke). A second thread that comes meanwhile waits for it.
// A program whose end line is already written ends with that line's exit code.
[[noreturn]] void EndNowAsFailure(const char* cause);
// Until called again with nullptr, an end at once runs `hook` before its end line (a
// program that has no log yet opens it).
void BeforeEndingAtOnce(void (*hook)());

// The end line for an exit with `exitCode`, once per program (later calls do nothing).
void WriteEndLine(int exitCode);
// The cause the end line gives (tests).
std::string EndCause(int exitCode);
// Forgets the failures and the written line: a program's main starts with it (tests run
// it more than once). A signal that came stays.
void ResetProgramEnd();
