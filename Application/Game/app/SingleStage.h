#pragma once
#include <cstdint>
#include <string>

// The play of one stage file outside the story and challenge modes.
extern int32_t g_bTestPlay;        // the editor's test play (unlimited lives)
extern int32_t g_bChallengeStage;  // the stage being played is a challenge stage

// Loads the stage file (its newest version when `newest`) for the play scene; 1 when
// loaded.
int LoadSingleStage(const std::string& path, int32_t newest);
// Loads the file of the last single stage again, as named (the exit of its play).
int ReloadSingleStage();
