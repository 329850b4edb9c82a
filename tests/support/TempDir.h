/*
 * Gives a test a scratch project folder and whole-file byte access. Construction enters the folder
 * and destruction returns to the previous one; the current directory belongs to the whole process,
 * so nested objects must end in reverse order.
 */
#pragma once
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// A fresh folder that becomes the current directory (the project folder) for one
// test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/pellicor-test-XXXXXX";
        char* made = ::mkdtemp(pattern);
        path_ = made ? made : "/tmp";
        char buffer[4096];
        if (::getcwd(buffer, sizeof buffer))
            previous_ = buffer;
        // An empty Path() tells the test that the folder was not entered.
        if (::chdir(path_.c_str()) != 0)
            path_.clear();
    }
    ~TempDir()
    {
        // Leave the folder before removing it, so the process does not stay in a deleted
        // directory.
        if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) {
        }
        std::error_code ec;
        // "/tmp" is the fallback when mkdtemp fails and must not be deleted.
        if (!path_.empty() && path_ != "/tmp")
            std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

inline std::vector<unsigned char> ReadBytes(const std::string& linuxPath)
{
    std::ifstream in(linuxPath, std::ios::binary | std::ios::ate);
    // The file opens at its end, so the position is its size; a missing file gives an empty
    // result.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size <= 0)
        return {};
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

inline void WriteBytes(const std::string& linuxPath, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(linuxPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
