#include "SampleFolder.h"

#include "SampleProject.h"

#include "framework/Path.h"
#include "framework/TempFile.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

namespace sample {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMaxSampleFile = uint64_t{64} << 20;
constexpr uint64_t kMaxWrittenList = uint64_t{1} << 20;

// Written only where missing: they hold the player's and the editor's own settings.
bool IsUserSetting(const std::string& path)
{
    return path == "System.ini" || path == "e_data/EditConfig.dat";
}

uint64_t HashOf(const std::vector<uint8_t>& bytes)
{
    return XXH3_64bits(bytes.data(), bytes.size());
}

// The written list, or false where the folder has none in this form (a folder written
// before the list, or by a build that kept it in another form).
bool ReadWrittenList(const fs::path& folder, std::map<std::string, uint64_t>& list)
{
    list.clear();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile((folder / kWrittenList).string(), bytes, kMaxWrittenList))
        return false;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::string first;
    if (!std::getline(lines, first) || first != kWrittenListHeader)
        return false;
    for (std::string line; std::getline(lines, line);) {
        const size_t space = line.find(' ');
        if (space != 16 || space + 1 >= line.size())
            continue;
        char* end = nullptr;
        const uint64_t hash = std::strtoull(line.c_str(), &end, 16);
        if (end == line.c_str() + space)
            list[line.substr(space + 1)] = hash;
    }
    return true;
}

// The build folder: the one above this program's folder.
fs::path BuildFolder()
{
    std::error_code ec;
    return fs::weakly_canonical(fs::path(ProgramFolder()) / "pellicor-game", ec).parent_path().parent_path();
}

// True when `folder` lies below the build folder.
bool InBuildFolder(const fs::path& folder)
{
    std::error_code ec;
    const fs::path place = fs::weakly_canonical(fs::absolute(folder), ec);
    const fs::path inside = place.lexically_relative(BuildFolder());
    return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

// A free name beside `folder` for keeping it aside: FOLDER-earlier, FOLDER-earlier-2, ...
std::string AsideName(const std::string& folder)
{
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    base += "-earlier";
    std::error_code ec;
    std::string name = base;
    for (int n = 2; fs::symlink_status(name, ec).type() != fs::file_type::not_found; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Runs `write` with the current folder at `folder`, and goes back.
template <typename F>
bool InFolder(const std::string& folder, std::string& error, F&& write)
{
    const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (back < 0 || ::chdir(folder.c_str()) != 0) {
        error = folder + ": cannot be entered: " + std::strerror(errno);
        if (back >= 0)
            ::close(back);
        return false;
    }
    const bool written = write();
    const bool returned = ::fchdir(back) == 0;
    ::close(back);
    if (!returned && written)
        error = std::string("cannot go back to the folder: ") + std::strerror(errno);
    return written && returned;
}

enum class Found { Written, Missing, Edited, Deleted };

// What became of a sample file in the folder: still as the sample wrote it (now or at a
// write the list records), missing (new to the sample), changed by the user (or something
// else in its place), or deleted by the user after a write the list records.
Found Compare(const fs::path& target, const std::string& path, const std::vector<uint8_t>& fresh,
              const std::map<std::string, uint64_t>& written)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    const auto it = written.find(path);
    if (status.type() == fs::file_type::not_found)
        return it == written.end() ? Found::Missing : Found::Deleted;
    std::vector<uint8_t> bytes;
    if (status.type() != fs::file_type::regular || !ReadWholeFile(target.string(), bytes, kMaxSampleFile))
        return Found::Edited;
    if (bytes == fresh || (it != written.end() && it->second == HashOf(bytes)))
        return Found::Written;
    return Found::Edited;
}

bool WriteList(const fs::path& folder, const std::map<std::string, uint64_t>& list, std::string& error)
{
    std::string text = std::string(kWrittenListHeader) + "\n";
    for (const auto& [path, hash] : list) {
        char line[32];
        std::snprintf(line, sizeof line, "%016" PRIx64 " ", hash);
        text += line + path + "\n";
    }
    const std::string target = (folder / kWrittenList).string();
    if (!ReplaceFileWith(target, text.data(), text.size(), &error)) {
        error = target + ": " + error;
        return false;
    }
    return true;
}

} // namespace

bool WriteSampleFolder(const std::string& folder, FolderWrite& result, std::string& error)
{
    result = {};
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string staging = CreateTemporaryFolder(folder);
    if (staging.empty()) {
        error = folder + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    struct Cleanup {
        std::string path;
        ~Cleanup()
        {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } cleanup{staging};
    if (!InFolder(staging, error, [&] { return WriteSampleProject(error); }))
        return false;

    std::map<std::string, std::vector<uint8_t>> files;
    for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        const std::string path = it->path().lexically_relative(staging).generic_string();
        if (!ReadWholeFile(it->path().string(), files[path], kMaxSampleFile)) {
            error = path + ": cannot be read back";
            return false;
        }
    }
    if (ec) {
        error = staging + ": " + ec.message();
        return false;
    }
    const fs::path root = folder;
    std::map<std::string, uint64_t> written;
    const bool listed = ReadWrittenList(root, written);
    for (const auto& [path, bytes] : files) {
        if (IsUserSetting(path))
            continue;
        const Found found = Compare(root / path, path, bytes, written);
        if (found == Found::Edited)
            result.edited.push_back(path);
        else if (found == Found::Deleted)
            result.deleted.push_back(path);
    }
    if (!result.edited.empty() || !result.deleted.empty()) {
        if (listed || !InBuildFolder(root)) {
            result.kept = true;
            return true;
        }
        // The build's own sample as an earlier version wrote it, edited or not: kept whole
        // under another name, and the sample written anew.
        result.edited.clear();
        const std::string aside = AsideName(folder);
        const fs::path name = fs::path(staging).filename();
        if (::rename(folder.c_str(), aside.c_str()) != 0) {
            error = folder + ": cannot be moved to " + aside + ": " + std::strerror(errno);
            return false;
        }
        result.movedTo = aside;
        cleanup.path = staging = (fs::path(aside) / name).string();
        if (::mkdir(folder.c_str(), 0777) != 0 || ::rename(staging.c_str(), (root / name).c_str()) != 0) {
            error = folder + ": cannot be written: " + std::strerror(errno);
            return false;
        }
        cleanup.path = staging = (root / name).string();
    }

    std::map<std::string, uint64_t> list;
    for (const auto& [path, bytes] : files) {
        const fs::path target = root / path;
        const bool there = fs::symlink_status(target, ec).type() != fs::file_type::not_found;
        if (!IsUserSetting(path))
            list[path] = HashOf(bytes);
        std::vector<uint8_t> old;
        if (there && (IsUserSetting(path) || (ReadWholeFile(target.string(), old, kMaxSampleFile) && old == bytes)))
            continue;
        fs::create_directories(target.parent_path(), ec);
        if (::rename((fs::path(staging) / path).c_str(), target.c_str()) != 0) {
            error = path + ": cannot be written: " + std::strerror(errno);
            return false;
        }
    }
    return WriteList(root, list, error);
}

bool LinkGameProgram(const std::string& folder, std::string& note)
{
    const fs::path link = fs::path(folder) / "pellicor-game";
    std::error_code ec;
    if (fs::exists(link, ec))
        return true;  // a program of the user's, or a working link
    const fs::path game = fs::path(ProgramFolder()) / "pellicor-game";
    if (!IsRegularFile(game.string())) {
        note = game.string() + " is not there: the editor's test play needs it";
        return false;
    }
    // A link that leads nowhere (a build folder moved) is made again.
    if (fs::is_symlink(fs::symlink_status(link, ec)))
        fs::remove(link, ec);
    const fs::path target = fs::weakly_canonical(game, ec);
    const fs::path place = fs::weakly_canonical(fs::absolute(folder), ec);
    fs::create_symlink(InBuildFolder(folder) ? target.lexically_relative(place) : target, link, ec);
    if (ec) {
        note = link.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace sample
