#include "data/ProjectFolders.h"

#include "framework/Path.h"
#include "framework/TempFile.h"

const char* const kProjectFolders[24] = {
    "e_data",           "e_bmp",           "user_data",       "user_data\\story", "user_data\\challenge",
    "user_data\\free",  "user_data\\vekr", "data",            "data\\database",   "data\\vekm",
    "data\\vekm\\old_ver", "data\\work",   "data\\vekp",      "bmp",              "bmp\\back",
    "bmp\\chara_sp",    "bmp\\effect",     "bmp\\picture",    "bmp\\sword",       "bmp\\convert",
    "bmp\\plt",         "bmp\\hbt",        "wave",            "bgm",
};

void RemoveProjectLeftovers()
{
    RemoveLeftoverTemporaries(".");
    for (const char* folder : kProjectFolders)
        RemoveLeftoverTemporaries(ResolvePath(folder));
}
