#pragma once
// Files for the cache tests: text in and out, and a stamp reset to one old time, so that
// any change a case makes gives the file a new one.
#include "support/TempDir.h"

#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

inline void MakeOld(const std::string& path)
{
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), old, 0);
}

inline std::string ReadText(const std::string& path)
{
    const std::vector<unsigned char> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

inline void WriteText(const std::string& path, const std::string& text)
{
    WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}
