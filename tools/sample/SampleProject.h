#pragma once
#include <string>

namespace sample {

// The game title of the sample.
constexpr const char* kSampleTitle =
    "\x83\x79\x83\x8a\x83\x52\x83\x8b\x81\x40\x83\x54\x83\x93\x83\x76\x83\x8b\x83\x51\x81\x5b\x83\x80";  // ペリコル　サンプルゲーム
// The sample's stage files (stored paths) in the order of play.
constexpr int kSampleStageCount = 3;
extern const char* const kSampleStages[kSampleStageCount];
// The world map's island starts at this cell: the cursor walks only on the island and
// the water around it reaches as far as the view (20 x 15 cells, the cursor at its
// cell (9, 7)) from every cell of the island.
constexpr int kMapIslandX = 10;
constexpr int kMapIslandY = 7;
// The stage file of a challenge world (from 1) as the game asks for it.
std::string ChallengeStage(int world);

// Writes the whole sample project into the current folder: the project data "data\"
// made by the record code, the pictures of "bmp\" and the blend tables of "bmp\hbt\"
// drawn by code. Other folders ("user_data\" among them) are left alone. False with
// `error` set when a file cannot be written.
bool WriteSampleProject(std::string& error);

} // namespace sample
