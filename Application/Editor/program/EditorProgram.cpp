// pellicor-editor: the editor, on the project in the current folder.
#include "framework/ProgramEnd.h"
#include "framework/ToolArguments.h"
#include "program/EditorShell.h"

PELLICOR_END_SIGNALS_FROM_THE_START

int main(int argc, char** argv)
{
    // Comes first in main, so it is in place before the arguments are read.
    CatchForeignExits(kForeignExitCause);
    // An answer of zero or more is the exit code and ends the program here, so 0 returns 0 at
    // once; only a negative answer lets the editor start.
    if (const int answer = CheckToolArguments(argc, argv, 0, 0,
                                              "usage: pellicor-editor\n"
                                              "Edits the game project in the current folder; pellicor-make-sample FOLDER\n"
                                              "(beside this program, build/bin/ in a build) writes a game\n"
                                              "project to start from.\n");
        answer >= 0)
        return answer;
    return RunEditorProgram(argc, argv);
}
