#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The font files that face names opened on an earlier start, kept in a small file so
// that a start need not load the font configuration to find them again. The file holds
// the state of every file and folder that decided those answers (times, size, inode)
// and the environment the look-ups ran in; it holds only while all of them are unchanged.
namespace fontcache {

struct Match {
    bool found = false;
    std::string file;
    int index = 0;

    bool operator==(const Match& other) const
    {
        return found == other.found && file == other.file && index == other.index;
    }
};
using Matches = std::map<std::string, Match>;  // by family name

// The state of `path` as one line (times, size, inode; every number -1 when it is missing).
std::string StampLine(const std::string& path);

// The cache file under $XDG_CACHE_HOME (else ~/.cache); empty when neither is known.
std::string DefaultFile();

// The matches kept in `cacheFile` when it is whole and every stamp and the environment
// still hold; false (and `matches` empty) otherwise.
bool Load(const std::string& cacheFile, Matches& matches);

// Writes `matches` with the present state of `decidingPaths` (missing ones included)
// and of the files found, replacing the file whole; false when it could not be written.
bool Save(const std::string& cacheFile, const Matches& matches, const std::vector<std::string>& decidingPaths);

// Writes `bytes` beside `path` and renames it over it (making its folder when missing).
bool ReplaceFile(const std::string& path, const std::string& bytes);

}  // namespace fontcache
