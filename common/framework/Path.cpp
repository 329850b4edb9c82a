/*
 * Turns stored paths, which are Shift-JIS with either separator, into Linux paths, and keeps files
 * named by project data inside the project folder, which is the current directory. A project read
 * first checks the path as text, then resolves letter case on disk, then follows links with
 * realpath, and at last opens the file and checks the open descriptor. Failures leave a code in a
 * per-thread variable that LastFileError returns, and later lookups overwrite it. The remaining
 * functions edit path text, in a std::string or in a buffer of kMaxPath bytes.
 */
#include "framework/Path.h"

#include "framework/Log.h"
#include "framework/ShiftJis.h"
#include "framework/TempFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The second byte of a Shift-JIS character can be 0x5C, the code of a backslash, so a valid pair
// is stepped over whole. A lead byte without a valid trail byte counts as one byte, so next is
// always past i.
bool IsSeparatorAt(const std::string& s, size_t i, size_t& next)
{
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsSjisLeadByte(c) && i + 1 < s.size() && IsSjisTrailByte(static_cast<unsigned char>(s[i + 1]))) {
        next = i + 2;
        return false;
    }
    next = i + 1;
    return c == '\\' || c == '/';
}

// Position of the last separator, or npos.
size_t LastSeparator(const std::string& s)
{
    // The scan has to run from the start, because a byte seen from the end does not show whether
    // it is a trail byte.
    size_t last = std::string::npos;
    for (size_t i = 0, next = 0; i < s.size(); i = next)
        if (IsSeparatorAt(s, i, next))
            last = i;
    return last;
}

// Position of the last '.', or npos. A '.' (0x2E) is never a trail byte.
size_t LastDot(const std::string& s)
{
    return s.rfind('.');
}

// Position of the last '.' of the last component, or npos.
size_t LastDotOfName(const std::string& s)
{
    // In "data.v1\map" the dot is at 4 and the separator at 7, so the name has no extension and
    // the result is npos.
    size_t dot = LastDot(s);
    size_t sep = LastSeparator(s);
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return std::string::npos;
    return dot;
}

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

std::string CurrentDirectory()
{
    // An empty result stands for a failed getcwd, and the callers test for it.
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The current folder as a stored path: its Shift-JIS form, or its own bytes where a name in it
// does not convert there and back unchanged (a folder named in another encoding). ResolvePath
// takes either back to the folder itself.
std::string StoredDirectory(const std::string& linuxPath)
{
    std::string sjis;
    if (Utf8ToSjis(linuxPath, sjis) && SjisToUtf8(sjis) == linuxPath)
        return sjis;
    return linuxPath;
}

std::string CurrentDirectorySjis()
{
    return StoredDirectory(CurrentDirectory());
}

// The length of the stored current folder that `storedPath` starts with, and that folder's
// Linux path in `linuxFolder`; 0 when the path starts elsewhere.
size_t CurrentDirectoryPrefix(const std::string& storedPath, std::string& linuxFolder)
{
    linuxFolder = CurrentDirectory();
    const std::string stored = StoredDirectory(linuxFolder);
    // A size of 0 is a failed getcwd and a size of 1 is the root folder; neither is treated as a
    // prefix.
    if (stored.size() <= 1 || storedPath.compare(0, stored.size(), stored) != 0)
        return 0;
    if (storedPath.size() == stored.size())
        return stored.size();
    size_t next = 0;
    // A separator must follow the prefix, or "/home/ab" would pass as lying below "/home/a".
    return IsSeparatorAt(storedPath, stored.size(), next) ? stored.size() : 0;
}


thread_local int t_fileError = 0;

void FileFailure(int error)
{
    t_fileError = error;
}

// stat follows links, so a link to a missing file counts as not there. Each call also replaces the
// thread's file error, which is why callers set their own code after resolving.
bool Exists(const std::string& linuxPath)
{
    struct stat st{};
    const bool there = ::stat(linuxPath.c_str(), &st) == 0;
    FileFailure(there ? 0 : errno);
    return there;
}

// Runs a std::string function on a C buffer. The buffer must hold kMaxPath bytes, since strncpy
// fills the unused rest with zeros; a longer result is cut.
template <typename F>
int BufferForm(char* path, F&& f)
{
    std::string s(path);
    int r = f(s);
    std::strncpy(path, s.c_str(), kMaxPath - 1);
    path[kMaxPath - 1] = 0;
    return r;
}

} // namespace

// Empty parts are dropped, so "a//b/" gives "a" and "b". A leading separator is lost as well, so
// callers that care ask IsAbsolute first.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string current;
    for (size_t i = 0, next = 0; i < path.size(); i = next) {
        if (IsSeparatorAt(path, i, next)) {
            if (!current.empty())
                parts.push_back(current);
            current.clear();
        } else {
            current.append(path, i, next - i);
        }
    }
    if (!current.empty())
        parts.push_back(current);
    return parts;
}

std::string ResolvePath(const std::string& storedPath)
{
    // A path below the current folder keeps that folder's own bytes, whatever their encoding.
    std::string folder;
    if (IsAbsolute(storedPath)) {
        // The part below the folder is resolved as a relative path, which keeps the recursion to
        // one level. With the folder "/home/p", the path "/home/p/data/A.bmp" becomes
        // "./data/A.bmp", and its resolved form without the dot is put behind the folder.
        if (const size_t prefix = CurrentDirectoryPrefix(storedPath, folder)) {
            const std::string rest = ResolvePath("." + storedPath.substr(prefix));
            return rest == "." ? folder : folder + rest.substr(1);
        }
    }
    const std::string root = IsAbsolute(storedPath) ? "/" : "";
    // The split comes before the conversion, because the separator test reads Shift-JIS bytes.
    std::vector<std::string> names = SplitPath(storedPath);
    for (std::string& part : names)
        part = SjisToUtf8(part);

    // A path that exists as given resolves every part as written: one lookup instead of one a part.
    std::string whole = root;
    for (size_t i = 0; i < names.size(); ++i)
        whole += (i == 0 ? "" : "/") + names[i];
    if (!names.empty() && Exists(whole))
        return whole;

    std::string result = root;
    // Once a part has no match on disk, the rest is appended as written. A file that is still to
    // be created therefore gets the name it was given.
    bool searching = true;
    for (const std::string& name : names) {
        std::string candidate = result.empty() || result == "/" ? result + name : result + "/" + name;
        if (searching && name != "." && name != ".." && !Exists(candidate)) {
            // Find the entry whose name matches but for letter case.
            std::string folder = result.empty() ? "." : result;
            std::string found;
            if (DIR* dir = opendir(folder.c_str())) {
                std::vector<std::string> matches;
                while (dirent* e = readdir(dir))
                    if (EqualsNoCase(e->d_name, name))
                        matches.push_back(e->d_name);
                closedir(dir);
                if (!matches.empty()) {
                    // Several names may differ just in case; sorting makes the choice independent
                    // of directory order, so "MAP.dat" is taken before "Map.dat".
                    std::sort(matches.begin(), matches.end());
                    found = matches.front();
                }
            }
            if (!found.empty())
                candidate = result.empty() || result == "/" ? result + found : result + "/" + found;
            else
                searching = false;
        }
        result = candidate;
    }
    return result.empty() ? std::string(".") : result;
}

bool StoredPathOfFile(const std::string& linuxPath, std::string& stored)
{
    std::string sjis;
    // A name that does not survive the trip to Shift-JIS and back could not be found again from
    // its stored form, so it is refused. The output string is left untouched on failure.
    if (!IsRegularFile(linuxPath) || !Utf8ToSjis(linuxPath, sjis) || SjisToUtf8(sjis) != linuxPath)
        return false;
    // Replacing by byte cannot split a character, since 0x2F is not a Shift-JIS trail byte.
    std::replace(sjis.begin(), sjis.end(), '/', '\\');
    if (!MakeProjectPath(sjis))
        return false;
    stored = sjis;
    return true;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Letter case is ignored for ASCII alone; other bytes have to be equal.
        if (x < 0x80 && y < 0x80) {
            if (std::tolower(x) != std::tolower(y))
                return false;
        } else if (x != y) {
            return false;
        }
    }
    return true;
}

bool EndsWithNoCase(const std::string& name, const std::string& suffix)
{
    // The size test comes first, so the subtraction cannot wrap below zero.
    return name.size() >= suffix.size() && EqualsNoCase(name.substr(name.size() - suffix.size()), suffix);
}

// Names come back as the raw bytes on disk, not in Shift-JIS and in no set order. A folder that
// cannot be opened gives an empty list.
std::vector<std::string> FolderEntries(const std::string& storedFolder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(ResolvePath(storedFolder.empty() ? "." : storedFolder).c_str())) {
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(dir);
    }
    return names;
}

bool PathExists(const std::string& storedPath)
{
    return Exists(ResolvePath(storedPath));
}

// Judges the text alone and does not touch the disk, so links are left to ResolvesInsideProject.
bool IsProjectPath(const std::string& storedPath)
{
    if (storedPath.empty() || storedPath.size() >= kMaxPath || IsAbsolute(storedPath))
        return false;
    const std::vector<std::string> parts = SplitPath(storedPath);
    // "C:" or "C:name" names a drive.
    if (!parts.empty() && parts[0].size() >= 2 && parts[0][1] == ':' && std::isalpha(static_cast<unsigned char>(parts[0][0])))
        return false;
    // The depth may return to 0 but not go below it: "a/../b" runs 1, 0, 1 and passes, while
    // "a/../../b" reaches -1 and fails.
    int depth = 0;
    for (const std::string& part : parts) {
        if (part == "..") {
            if (--depth < 0)
                return false;
        } else if (part != ".") {
            ++depth;
        }
    }
    return true;
}

bool IsRegularFile(const std::string& linuxPath)
{
    struct stat st{};
    return ::stat(linuxPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int LastFileError()
{
    return t_fileError;
}

int OpenRegularFile(const std::string& linuxPath)
{
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(linuxPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        FileFailure(errno);
        return -1;
    }
    struct stat st{};
    // The check reads the open descriptor, so it concerns the very file that will be read even if
    // the name changes meanwhile. Setting the flags to 0 then restores blocking reads.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        // Saved at once, because the calls that follow may change errno.
        const int error = errno;
        // st starts zeroed, so a mode of 0 means that fstat failed and errno holds the reason.
        FileFailure(S_ISREG(st.st_mode) || st.st_mode == 0 ? error : kFileNotRegular);
        ::close(fd);
        return -1;
    }
    FileFailure(0);
    return fd;
}

std::FILE* OpenRegularStream(const std::string& linuxPath)
{
    const int fd = OpenRegularFile(linuxPath);
    std::FILE* file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    // After a successful fdopen the stream owns the descriptor; after a failed one it must be
    // closed here.
    if (!file && fd >= 0)
        ::close(fd);
    return file;
}

int OpenLogFile(const std::string& linuxPath, LogOpening how, std::string* reason)
{
    // O_NOFOLLOW makes a link as the last component fail. There is no O_TRUNC: the file is emptied
    // by ftruncate further down, after the checks, so a file that is refused keeps its content.
    const int flags = O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                      (how == LogOpening::Existing ? 0 : O_CREAT);
    const int fd = ::open(linuxPath.c_str(), flags, 0666);
    const int openError = errno;
    struct stat st{};
    std::string why;
    if (fd < 0) {
        // The open has already failed; these lookups just find a clearer reason than the saved
        // errno gives.
        if (::lstat(linuxPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            why = "it is a symbolic link";
        else if (openError != ENOENT && ::lstat(linuxPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            why = "not a regular file";
        else
            why = std::strerror(openError);
    } else if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (st.st_nlink > 1) {
        // With a second hard link, log lines would also appear in a file known by another name.
        why = "it has another hard link";
    } else if ((how == LogOpening::Emptied && ::ftruncate(fd, 0) != 0) || ::fcntl(fd, F_SETFL, O_APPEND) != 0) {
        why = std::strerror(errno);
    } else {
        // By now the file is emptied if that was asked, and O_NONBLOCK is off while O_APPEND stays
        // on. The caller owns the descriptor.
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    if (reason)
        *reason = why;
    return -1;
}

bool ReadWholeFile(const std::string& linuxPath, std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    bytes.clear();
    const int fd = OpenRegularFile(linuxPath);
    if (fd < 0)
        return false;
    struct stat st{};
    // A file already over the limit is turned away before memory is reserved for it.
    bool ok = ::fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_size) <= maxBytes;
    int error = ok ? 0 : EFBIG;
    if (ok)
        bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t block[65536];
    while (ok) {
        const ssize_t got = ::read(fd, block, sizeof block);
        // A read interrupted by a signal is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            error = ok ? 0 : errno;
            break;
        }
        // A file that grows while it is read is held to the same limit.
        ok = bytes.size() + static_cast<size_t>(got) <= maxBytes;
        error = ok ? 0 : EFBIG;
        // The block that breaks the limit is still added, but the loop then ends and the bytes are
        // cleared, so the excess in memory is one block at most.
        bytes.insert(bytes.end(), block, block + got);
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    FileFailure(error);
    return ok;
}

// Both paths are compared with their links resolved. When realpath fails, as it does for a file
// that is not there yet, the answer is true, so callers about to create a file pass its folder
// instead.
bool ResolvesInsideProject(const std::string& linuxPath)
{
    std::unique_ptr<char, decltype(&std::free)> root(::realpath(".", nullptr), &std::free);
    std::unique_ptr<char, decltype(&std::free)> file(::realpath(linuxPath.c_str(), nullptr), &std::free);
    if (!root || !file)
        return true;
    const size_t length = std::strlen(root.get());
    // The byte after the prefix must be a slash or the end, so a neighbouring folder whose name
    // merely begins the same does not match.
    return std::strcmp(root.get(), "/") == 0 ||
           (std::strncmp(file.get(), root.get(), length) == 0 && (file.get()[length] == '/' || file.get()[length] == 0));
}

namespace {

// The names of a Linux path below the project folder (the current folder), "." and ".."
// taken as they read; false for a path that names a place outside it.
bool NamesInProject(const std::string& linuxPath, std::vector<std::string>& names)
{
    std::string path = linuxPath;
    if (IsAbsolute(path)) {
        const std::string root = CurrentDirectory();
        if (root.empty() || path.compare(0, root.size(), root) != 0 || (path.size() > root.size() && path[root.size()] != '/'))
            return false;
        path.erase(0, root.size());
    }
    names.clear();
    // An absolute path has lost its root by now, so both kinds are read alike: "data/../x" leaves
    // just "x", and a ".." with nothing left to drop is outside.
    for (size_t at = 0; at <= path.size();) {
        const size_t slash = std::min(path.find('/', at), path.size());
        const std::string name = path.substr(at, slash - at);
        at = slash + 1;
        if (name.empty() || name == ".")
            continue;
        if (name != "..")
            names.push_back(name);
        else if (names.empty())
            return false;
        else
            names.pop_back();
    }
    return true;
}

// One of the project's fixed files: directly in "data/" or "data/database/".
bool IsFixedFile(const std::vector<std::string>& names)
{
    return (names.size() == 2 && EqualsNoCase(names[0], "data")) ||
           (names.size() == 3 && EqualsNoCase(names[0], "data") && EqualsNoCase(names[1], "database"));
}

// A count instead of a flag, so that nested ChosenByUser objects work: the permission lasts until
// the outermost one is gone.
thread_local int t_chosenByUser = 0;

} // namespace

// Follows a chain of links by hand, because the place a broken link points to is needed too and
// realpath gives none for it. The path then names the end of the chain, with exists false when
// nothing is there.
LinkEnd FollowLinks(const std::string& linuxPath)
{
    constexpr int kMaxLinks = 40;  // as the system gives up
    LinkEnd end;
    std::string path = linuxPath.empty() ? std::string(".") : linuxPath;
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        end.exists = ::lstat(path.c_str(), &end.st) == 0;
        if (!end.exists || !S_ISLNK(end.st.st_mode)) {
            end.path = path;
            return end;
        }
        end.linked = true;
        // One byte more than the reported length, so a completely filled buffer shows that the
        // link grew meanwhile. A reported size of 0 gets room for 4095 bytes.
        std::string link(static_cast<size_t>(end.st.st_size > 0 ? end.st.st_size : 4095) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size())
            break;
        link.resize(static_cast<size_t>(n));
        // A relative link counts from the folder that holds it, not from the current directory.
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    // Too many hops or an unreadable link: the empty path tells callers that no end was found.
    end.path.clear();
    end.exists = false;
    return end;
}

// An empty string means that the write is not refused. Writes the user chose, paths that name a
// place outside the project, and existing fixed files are let through before the link checks.
std::string RefusedOwnWrite(const std::string& linuxPath, const LinkEnd& end, OwnPlace what, int* errorNumber)
{
    if (errorNumber)
        *errorNumber = 0;
    std::vector<std::string> names;
    if (t_chosenByUser > 0 || !NamesInProject(linuxPath, names) || end.path.empty() || (end.exists && IsFixedFile(names)))
        return std::string();
    // Where it would be: the file the links end at, or the folder it would be made in.
    const std::string place = end.exists ? end.path : FolderOf(end.path);
    const bool file = what == OwnPlace::File;
    std::string why;
    if (!ResolvesInsideProject(place))
        why = file ? "the file is a link that leads outside the project folder"
                   : "the folder is a link that leads outside the project folder";
    else if (end.linked && !end.exists)
        why = file ? "the file is a symbolic link to no file" : "the folder is a symbolic link to no folder";
    if (errorNumber && !why.empty())
        *errorNumber = EXDEV;
    return why;
}

ChosenByUser::ChosenByUser()
{
    ++t_chosenByUser;
}

ChosenByUser::~ChosenByUser()
{
    --t_chosenByUser;
}

namespace {

// True the first time `storedPath` is refused: a file asked for again and again (found,
// then opened, then read) is logged once.
bool FirstRefusal(const std::string& storedPath)
{
    // The set is shared by all threads, hence the lock, and by both kinds of refusal, so a path is
    // logged once whatever the reason.
    static std::mutex mutex;
    static std::set<std::string> refused;
    std::lock_guard<std::mutex> lock(mutex);
    return refused.insert(storedPath).second;
}

// The Linux path of a stored path that project data may name; "" (logged the first time) otherwise.
std::string ProjectLinuxPath(const std::string& storedPath)
{
    if (IsProjectPath(storedPath)) {
        std::string path = ResolvePath(storedPath);
        if (ResolvesInsideProject(path))
            return path;
    }
    const bool tooLong = storedPath.size() >= kMaxPath;
    // Set after the lookups above, since Exists inside ResolvePath writes the same variable.
    FileFailure(tooLong ? ENAMETOOLONG : storedPath.empty() ? ENOENT : kFileOutsideProject);
    if (!storedPath.empty() && FirstRefusal(storedPath)) {
        if (tooLong)
            WriteLog("%s: not opened, the path is longer than %d bytes", storedPath.c_str(), kMaxPath - 1);
        else
            WriteLog("%s: not opened, the path does not stay inside the project folder", storedPath.c_str());
    }
    return std::string();
}

// `path` when it is a regular file (or not there); a pipe, device or socket that project
// data names is left out, and the log says so the first time.
std::string UnlessSpecialFile(const std::string& storedPath, const std::string& path)
{
    struct stat st{};
    // A missing file passes, so the later open reports why it fails; a folder passes too and is
    // turned down by the regular-file checks of the callers.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return path;
    FileFailure(kFileNotRegular);
    if (FirstRefusal(storedPath))
        WriteLog("%s: left out, the file is %s, not a regular file", storedPath.c_str(),
                 S_ISFIFO(st.st_mode) ? "a pipe" : S_ISSOCK(st.st_mode) ? "a socket" : "a device");
    return std::string();
}

} // namespace

PathForms FormsOf(const std::string& storedPath)
{
    return PathForms{storedPath, ResolvePath(storedPath)};
}

bool LeadsOutsideProject(const std::string& storedPath)
{
    return IsProjectPath(storedPath) && LeadsOutsideProject(FormsOf(storedPath));
}

bool LeadsOutsideProject(const PathForms& path)
{
    if (!IsProjectPath(path.stored))
        return false;
    // FollowLinks is used because realpath fails for a missing file, which ResolvesInsideProject
    // would count as inside. A chain without an end counts as leading outside.
    const LinkEnd end = FollowLinks(path.onDisk);
    // Not there yet: where it would be made decides.
    return end.path.empty() || !ResolvesInsideProject(end.exists ? end.path : FolderOf(end.path));
}

std::string ResolveProjectFile(const std::string& storedPath)
{
    std::string path = UnlessSpecialFile(storedPath, ProjectLinuxPath(storedPath));
    return !path.empty() && IsRegularFile(path) ? path : std::string();
}

std::FILE* OpenProjectFile(const std::string& storedPath)
{
    // Special files are not looked for here; OpenRegularStream refuses them itself, without a log
    // line.
    const std::string path = ProjectLinuxPath(storedPath);
    return path.empty() ? nullptr : OpenRegularStream(path);
}

int OpenProjectFileSized(const std::string& storedPath, uint64_t maxBytes, uint64_t& size)
{
    const std::string path = UnlessSpecialFile(storedPath, ProjectLinuxPath(storedPath));
    const int fd = path.empty() ? -1 : OpenRegularFile(path);
    if (fd < 0)
        return -1;
    struct stat st{};
    // The size is taken from the open descriptor and handed out on success alone; the caller then
    // has to close the descriptor.
    if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        FileFailure(EFBIG);
        return -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

bool ReadProjectFile(const std::string& storedPath, std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    const std::string path = UnlessSpecialFile(storedPath, ProjectLinuxPath(storedPath));
    if (path.empty()) {
        // The vector is emptied here as well, so a failed read does not leave older bytes behind.
        bytes.clear();
        return false;
    }
    return ReadWholeFile(path, bytes, maxBytes);
}

int MakeRelativePath(std::string& path)
{
    if (!IsAbsolute(path))
        return 1;
    std::string cwd = CurrentDirectorySjis();
    if (cwd.empty())
        return 0;
    std::vector<std::string> from = SplitPath(cwd);
    std::vector<std::string> to = SplitPath(path);
    size_t common = 0;
    // At least the last part of the target stays out of the common run, so the result ends in a
    // name. Parts are compared with letter case.
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common])
        ++common;
    // From "/home/p", the path "/home/p/data/a.txt" gives ".\data\a.txt" and "/home/q/a.txt" gives
    // "..\q\a.txt".
    std::string rel = common == from.size() ? "." : "";
    for (size_t i = common; i < from.size(); ++i)
        rel += rel.empty() ? ".." : "\\..";
    for (size_t i = common; i < to.size(); ++i)
        rel += "\\" + to[i];
    path = rel;
    return 1;
}

int MakeProjectPath(std::string& path)
{
    const int made = MakeRelativePath(path);
    // Takes ".\data\a.txt" to "data\a.txt"; a bare ".\" is left alone, so the path does not become
    // empty.
    while (path.size() > 2 && path.compare(0, 2, ".\\") == 0)
        path.erase(0, 2);
    return made;
}

int MakeRelativePath(char* path)
{
    return BufferForm(path, [](std::string& s) { return MakeRelativePath(s); });
}

int MakeAbsolutePath(std::string& path)
{
    if (IsAbsolute(path))
        return 1;
    std::string cwd = CurrentDirectorySjis();
    if (cwd.empty())
        return 0;
    std::string out = cwd;
    for (const std::string& part : SplitPath(path)) {
        // A "." is dropped, but a ".." is copied as it stands and not worked out.
        if (part == ".")
            continue;
        out += "/" + part;
    }
    path = out;
    return 1;
}

int MakeAbsolutePath(char* path)
{
    return BufferForm(path, [](std::string& s) { return MakeAbsolutePath(s); });
}

void StripDirectory(std::string& path)
{
    size_t sep = LastSeparator(path);
    if (sep != std::string::npos)
        path.erase(0, sep + 1);
}

void StripDirectory(char* path)
{
    BufferForm(path, [](std::string& s) { StripDirectory(s); return 1; });
}

void StripFileName(std::string& path)
{
    size_t sep = LastSeparator(path);
    // The separator is kept, so "data\a.txt" becomes "data\" and a name can be appended directly.
    if (sep == std::string::npos)
        path.clear();
    else
        path.erase(sep + 1);
}

void StripFileName(char* path)
{
    BufferForm(path, [](std::string& s) { StripFileName(s); return 1; });
}

// Only the last component's extension is changed: a '.' in a folder name is not an extension.
int ChangeExtension(std::string& out, const std::string& path, const char* extension)
{
    // The output is a plain copy of the path when 0 is returned for a missing extension.
    out = path;
    size_t dot = LastDotOfName(path);
    if (dot == std::string::npos)
        return 0;
    // The extension is given without its dot: "a.bmp" with "png" gives "a.png", and null gives
    // "a".
    if (extension)
        out = path.substr(0, dot + 1) + extension;
    else
        out = path.substr(0, dot);
    return 1;
}

int ChangeExtension(char* out, const char* path, const char* extension)
{
    // Working in a local string allows out and path to be the same buffer.
    std::string s;
    int r = ChangeExtension(s, path ? path : "", extension);
    std::strncpy(out, s.c_str(), kMaxPath - 1);
    out[kMaxPath - 1] = 0;
    return r;
}

int RemoveExtension(std::string& path)
{
    size_t dot = LastDotOfName(path);
    if (dot == std::string::npos)
        return 0;
    path.erase(dot);
    return 1;
}

int RemoveExtension(char* path)
{
    return BufferForm(path, [](std::string& s) { return RemoveExtension(s); });
}

int GetExtension(std::string& out, const std::string& path)
{
    size_t dot = LastDotOfName(path);
    // Without an extension the output is left as it was; "a." does have one, the empty string.
    if (dot == std::string::npos)
        return 0;
    out = path.substr(dot + 1);
    return 1;
}

int GetExtension(char* out, const char* path)
{
    std::string s;
    if (!GetExtension(s, path ? path : ""))
        return 0;
    std::strncpy(out, s.c_str(), kMaxPath - 1);
    out[kMaxPath - 1] = 0;
    return 1;
}

int HasExtension(const char* path, const char* extension)
{
    std::string ext;
    if (!path || !extension || !GetExtension(ext, path))
        return 0;
    // Letter case counts here, unlike in ListFiles.
    return ext == extension ? 1 : 0;
}

int ListFiles(std::vector<std::string>& list, const char* folder, const char* extension)
{
    std::string base = folder ? folder : "";
    std::string suffix = ".";
    // Directory entries are raw disk names, so the extension is converted to UTF-8 before
    // comparing.
    if (extension)
        suffix += SjisToUtf8(extension);
    std::vector<std::string> names;
    for (std::string& name : FolderEntries(base))
        if (name.size() > suffix.size() && EndsWithNoCase(name, suffix))
            names.push_back(std::move(name));
    // The directory order of Linux is arbitrary; sorted names keep the listing stable.
    std::sort(names.begin(), names.end());
    // Results are added behind what the list already holds, and a result of 0 means that nothing
    // was added.
    for (const std::string& name : names)
        list.push_back(base + "\\" + Utf8ToSjis(name));
    return names.empty() ? 0 : 1;
}

std::string ProgramFolder()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminator, so the length it returns sets the end of the string.
    const std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}
