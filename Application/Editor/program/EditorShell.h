#pragma once
#include "app/EditorStartup.h"

// The editor program over Qt: its message loop, the music and sound preview on the
// audio stack, the frame and main windows.

// Registers the windows of the later issues with EditorWindows() (EditorWindowList.cpp).
void RegisterEditorWindows();

// The whole program with a QApplication already made and the message boxes and file
// dialogs the caller installed (the Qt ones, or a test driver's); the exit code.
int EditorProgramMain();

// pellicor-editor: the QApplication, the Qt message boxes and file dialogs, then
// EditorProgramMain in the current folder (the project).
int RunEditorProgram(int argc, char** argv);
