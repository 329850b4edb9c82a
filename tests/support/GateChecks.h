#pragma once
// Checks of the gate of the programs' own writes, for the tests that plant links in a project.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

// A folder outside the project that a test plants links to, removed at the end of its scope.
struct RemovedAtEnd {
    std::string path;
    ~RemovedAtEnd() { std::error_code ec; std::filesystem::remove_all(path, ec); }
};

// The files and folders below `folder`, each with its bytes ("folder" or "link" for those):
// what a run may not change outside the project.
inline std::map<std::string, std::string> SnapshotOf(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string& what = entries[entry.path().string()];
        if (entry.is_symlink())
            what = "link";
        else if (entry.is_directory())
            what = "folder";
        else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            what = bytes.str();
        }
    }
    return entries;
}

// The lines of `text` that tell a refusal of the gate, each with how often it is there.
inline std::map<std::string, int> GateRefusals(const std::string& text)
{
    std::map<std::string, int> told;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find("leads outside the project folder") != std::string::npos ||
            line.find("symbolic link to no ") != std::string::npos)
            ++told[line];
    return told;
}

// A link planted in a place the programs write on their own: to nothing yet (in a folder
// outside that exists), to a file outside, or to a folder outside.
enum class Plant { ToNothing, ToFile, ToFolder };

// Each place with the links planted there: to nothing, and to a file for a file's place or
// to a folder for a folder's.
template <typename Place, std::size_t N>
std::vector<std::tuple<int, Plant>> PlantsFor(const Place (&places)[N])
{
    std::vector<std::tuple<int, Plant>> rows;
    for (std::size_t i = 0; i < N; ++i) {
        rows.emplace_back(static_cast<int>(i), Plant::ToNothing);
        rows.emplace_back(static_cast<int>(i), places[i].folder ? Plant::ToFolder : Plant::ToFile);
    }
    return rows;
}
