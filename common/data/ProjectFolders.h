#pragma once
#include <cstddef>

// The folders of a project, in the order they are made at start-up: the editor's own
// first, then those of both programs.
constexpr size_t kEditorOnlyFolders = 2;
extern const char* const kProjectFolders[24];

// Removes, in the project folder and each folder of the list, the temporary files that
// saves of programs no longer running left behind (a save cut short by a kill or a crash).
void RemoveProjectLeftovers();
