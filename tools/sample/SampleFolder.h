#pragma once
#include <string>
#include <vector>

namespace sample {

// The list of the sample's files as last written into a folder: a line each, the hash of
// the bytes written and the path from the folder.
constexpr const char* kWrittenList = ".pellicor-sample";

// What writing the sample into a folder did.
struct FolderWrite {
    // The folder holds a project edited there: nothing was written.
    bool kept = false;
    // The sample's files (paths from the folder) that differ there from what was written.
    std::vector<std::string> edited;
};

// Writes the sample project into `folder` (made when missing) when each of its files is
// missing there or still holds what the sample wrote (now, or at a write the written list
// records). A folder where one differs holds the user's own project: nothing is written.
// The player's and the editor's settings are user files, written only when missing. False
// with `error` set when the sample cannot be written.
bool WriteSampleFolder(const std::string& folder, FolderWrite& result, std::string& error);

// Links "pellicor-game" in `folder` to the game program beside this program, so that the
// editor's test play finds it: relative where the folder lies in the build folder, else the
// full path. A file or a working link of that name stays. False when there is no game
// program to link or the link cannot be made; `note` says why.
bool LinkGameProgram(const std::string& folder, std::string& note);

} // namespace sample
