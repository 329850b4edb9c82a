#pragma once
#include <string>

namespace sample {

// The game title of the sample.
constexpr const char* kSampleTitle = "Pellicor Sample";
// The sample's stage files (stored paths) in the order of play.
constexpr int kSampleStageCount = 3;
extern const char* const kSampleStages[kSampleStageCount];
// The stage file of a challenge world (from 1) as the game asks for it.
std::string ChallengeStage(int world);

// Writes the whole sample project into the current folder: the project data "data\"
// made by the record code, the pictures of "bmp\" and the blend tables of "bmp\hbt\"
// drawn by code. Other folders ("user_data\" among them) are left alone. False with
// `error` set when a file cannot be written.
bool WriteSampleProject(std::string& error);

} // namespace sample
