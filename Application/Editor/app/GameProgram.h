#pragma once
#include "data/PrjOption.h"

#include <string>

// True when `path` names a regular file whose ELF section kGameMarkerSection holds exactly
// "GAME". The file is only read; anything else (a directory, a script, a short or
// damaged file) is false.
bool HasGameMarker(const std::string& path);

// The game program for a test play: with the automatic search, the first executable file
// of the current folder (in the folder's order) that carries the mark; otherwise the
// configured path, which must carry it too. False with an empty name when none.
bool FindGameProgram(const cPrjOption& options, std::string& program);

// The second line of the box when FindGameProgram finds none (UTF-8): where the editor
// looked and what to do.
std::string GameProgramMissingHint(const cPrjOption& options);
