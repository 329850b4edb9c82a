#pragma once
#include <cstddef>

// The folders of a project, in the order they are made at start-up: the editor's own
// first, then those of both programs.
constexpr size_t kEditorOnlyFolders = 2;
extern const char* const kProjectFolders[24];

// Makes the folders of the list that are missing, from the first (0 for the editor,
// kEditorOnlyFolders for the game), through the gate of the programs' own writes: a folder is
// never made through a link that leads out of the project; a refusal is written to the log.
void MakeProjectFolders(size_t first);

// Removes, in the project folder and each folder of the list, the temporary files that
// saves of programs no longer running left behind (a save cut short by a kill or a crash).
void RemoveProjectLeftovers();
