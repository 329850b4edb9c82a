#include "data/DefaultData.h"

#include "data/GameTables.h"
#include "framework/Path.h"
#include "framework/TempFile.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// データが存在しません！デフォルトデータを作成しますか？\n
const char* const kDefaultDataQuestion =
    "\x83\x66\x81\x5b\x83\x5e\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb9\x82\xf1\x81\x49"
    "\x83\x66\x83\x74\x83\x48\x83\x8b\x83\x67\x83\x66\x81\x5b\x83\x5e\x82\xf0\x8d\xec\x90\xac"
    "\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48\n";
// デフォルトデータ作成の確認
const char* const kDefaultDataQuestionTitle =
    "\x83\x66\x83\x74\x83\x48\x83\x8b\x83\x67\x83\x66\x81\x5b\x83\x5e\x8d\xec\x90\xac\x82\xcc\x8a\x6d\x94\x46";

namespace {

bool IsFolder(const std::string& storedPath)
{
    std::error_code ec;
    return fs::is_directory(ResolvePath(storedPath), ec);
}

// Copies the folder tree; any error (a file that cannot be read or written, a link
// or special file that cannot be reproduced) makes the whole copy fail.
bool CopyTree(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    return !ec;
}

} // namespace

std::string RemovedCurrentFolder()
{
    struct stat st{};
    if (::stat(".", &st) == 0 && st.st_nlink > 0)
        return std::string();
    // The system still names the folder, marked " (deleted)".
    std::error_code ec;
    std::string name = fs::read_symlink("/proc/self/cwd", ec).string();
    const std::string mark = " (deleted)";
    if (name.size() > mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0)
        name.resize(name.size() - mark.size());
    return name.empty() ? std::string(".") : name;
}

int CreateDefaultData(const YesNoQuestion& ask)
{
    const std::string data = PathTable[PATH_DATA];
    const std::string defaults = PathTable[PATH_DEFAULT];
    if (IsFolder(data))
        return 1;
    if (!IsFolder(defaults))
        return 0;
    if (!ask || !ask(kDefaultDataQuestion, kDefaultDataQuestionTitle))
        return 0;

    // The data folder is made beside the other project folders, under a temporary name.
    fs::path source = ResolvePath(defaults);
    fs::path target = ResolvePath(data);
    const std::string made = CreateTemporaryFolder(FolderOf(target.string()));
    if (made.empty())
        return 0;
    fs::path temporary = made;
    std::error_code ec;
    if (CopyTree(source, temporary)) {
        // mkdtemp makes a private folder; the data folder gets the usual permissions.
        mode_t mask = ::umask(0);
        ::umask(mask);
        fs::permissions(temporary, static_cast<fs::perms>(0777 & ~mask), ec);
        if (!ec) {
            fs::rename(temporary, target, ec);
            if (!ec)
                return 1;
        }
    }
    fs::remove_all(temporary, ec);
    return 0;
}
