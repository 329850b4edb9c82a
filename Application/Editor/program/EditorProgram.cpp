// pellicor-editor: the editor, on the project in the current folder.
#include "program/EditorShell.h"

int main(int argc, char** argv)
{
    return RunEditorProgram(argc, argv);
}
