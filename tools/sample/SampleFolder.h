#pragma once
#include <string>
#include <vector>

namespace sample {

// The list of the sample's files as last written into a folder: the header line, then a
// line each: the XXH3 hash (64 bits, 16 hex digits) of the bytes written and the path from
// the folder.
constexpr const char* kWrittenList = ".pellicor-sample";
constexpr const char* kWrittenListHeader = "xxh3";

// What writing the sample into a folder did.
struct FolderWrite {
    // The folder holds a project edited there: nothing was written.
    bool kept = false;
    // The sample's files (paths from the folder) that differ there from what was written,
    // and those the user deleted there after a write.
    std::vector<std::string> edited;
    std::vector<std::string> deleted;
    // Where a sample written by an earlier version without the list was moved to.
    std::string movedTo;
};

// Writes the sample project into `folder` (made when missing) when each of its files is
// missing there (new to the sample) or still holds what the sample wrote (now, or at a
// write the written list records). A folder where one was changed or deleted holds the
// user's own project: nothing is written. A folder below the build folder without the list
// (the build's sample as an earlier version wrote it) where a file differs is moved aside
// whole to a free name FOLDER-earlier(-N) and the sample written anew. The player's and the
// editor's settings are user files, written only when missing. False with `error` set when
// the sample cannot be written.
bool WriteSampleFolder(const std::string& folder, FolderWrite& result, std::string& error);

// Links "pellicor-game" in `folder` to the game program beside this program, so that the
// editor's test play finds it: relative where the folder lies in the build folder, else the
// full path. A file or a working link of that name stays. False when there is no game
// program to link or the link cannot be made; `note` says why.
bool LinkGameProgram(const std::string& folder, std::string& note);

} // namespace sample
