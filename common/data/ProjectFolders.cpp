/*
 * Creates a project's folders and clears leftover temporary files from them, both by walking one
 * ordered table of relative paths.
 */
#include "data/ProjectFolders.h"

#include "framework/Log.h"
#include "framework/Path.h"
#include "framework/TempFile.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>

// A parent stands ahead of its subfolders, since the folders are made one by one in this order:
// data\vekm comes before data\vekm\old_ver.
const char* const kProjectFolders[24] = {
    "e_data",           "e_bmp",           "user_data",       "user_data\\story", "user_data\\challenge",
    "user_data\\free",  "user_data\\vekr", "data",            "data\\database",   "data\\vekm",
    "data\\vekm\\old_ver", "data\\work",   "data\\vekp",      "bmp",              "bmp\\back",
    "bmp\\chara_sp",    "bmp\\effect",     "bmp\\picture",    "bmp\\sword",       "bmp\\convert",
    "bmp\\plt",         "bmp\\hbt",        "wave",            "bgm",
};

void MakeProjectFolders(size_t first)
{
    for (size_t i = first; i < std::size(kProjectFolders); ++i) {
        std::string refused;
        if (MakeOwnFolder(ResolvePath(kProjectFolders[i]), &refused))
            continue;
        // Taken at once, before a later call can change errno.
        const int error = errno;
        if (!refused.empty())
            WriteLog("%s: not made, %s", kProjectFolders[i], refused.c_str());
        else if (error != ENOENT && error != ENOTDIR)  // its parent, not made, was told
            WriteLog("%s: not made, %s", kProjectFolders[i], std::strerror(error));
    }
}

void RemoveProjectLeftovers()
{
    // The project folder has no entry in the table, so it gets a call of its own.
    RemoveLeftoverTemporaries(".");
    for (const char* folder : kProjectFolders)
        RemoveLeftoverTemporaries(ResolvePath(folder));
}
