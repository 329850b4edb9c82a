#include "framework/TempFile.h"

#include "framework/Path.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kPrefix = "~pellicor-";
constexpr size_t kRandomChars = 6;
constexpr size_t kMaxHostChars = 32;
// A temporary that no running program of this host made is removed only when it has not
// changed for this long: far past any save.
constexpr time_t kLeftoverAgeSeconds = 24 * 60 * 60;

std::vector<char> Pattern(const std::string& linuxFolder)
{
    std::string pattern = (linuxFolder.empty() ? std::string(".") : linuxFolder) + "/" + std::string(kPrefix) +
                          TemporaryHostName() + "-" + std::to_string(::getpid()) + "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    return buffer;
}

bool IsHostChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_';
}

// What a temporary's name says of the program that made it.
struct TemporaryName {
    bool ours = false;  // a temporary's name at all
    std::string host;   // empty in a name made before the host was part of it
    pid_t pid = 0;
};

TemporaryName ParseName(std::string_view name)
{
    TemporaryName parsed;
    if (name.substr(0, kPrefix.size()) != kPrefix)
        return parsed;
    name.remove_prefix(kPrefix.size());
    const size_t last = name.rfind('-');
    if (last == std::string_view::npos || name.size() - last - 1 != kRandomChars)
        return parsed;
    for (char c : name.substr(last + 1))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return parsed;
    std::string_view front = name.substr(0, last);
    const size_t dash = front.rfind('-');
    std::string_view digits = dash == std::string_view::npos ? front : front.substr(dash + 1);
    if (dash != std::string_view::npos) {
        const std::string_view host = front.substr(0, dash);
        if (host.empty() || host.size() > kMaxHostChars || !std::all_of(host.begin(), host.end(), IsHostChar))
            return parsed;
        parsed.host = host;
    }
    if (digits.empty())
        return parsed;
    for (char c : digits) {
        if (c < '0' || c > '9' || parsed.pid > 100000000)
            return parsed;
        parsed.pid = parsed.pid * 10 + (c - '0');
    }
    parsed.ours = parsed.pid > 0;
    return parsed;
}

bool Runs(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

bool IsLeftover(const std::string& folder, const char* entry)
{
    const TemporaryName name = ParseName(entry);
    if (!name.ours)
        return false;
    if (name.host == TemporaryHostName())
        return name.pid != ::getpid() && !Runs(name.pid);
    // Another host's program (or one that did not say its host) may still be saving.
    struct stat st{};
    return ::lstat((folder + "/" + entry).c_str(), &st) == 0 && ::time(nullptr) - st.st_mtime > kLeftoverAgeSeconds;
}

// The leftovers directly in `folder`. With `linkedFolders`, the folders of the files that
// its symbolic links end at are added there: a save through a link makes its temporary
// beside the file it replaces.
std::vector<std::string> LeftoversIn(const std::string& folder, std::set<std::string>* linkedFolders)
{
    std::vector<std::string> leftovers;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return leftovers;
    while (dirent* e = ::readdir(dir)) {
        if (IsLeftover(folder, e->d_name)) {
            leftovers.push_back(folder + "/" + e->d_name);
            continue;
        }
        if (!linkedFolders || (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN))
            continue;
        const LinkEnd end = FollowLinks(folder + "/" + e->d_name);
        if (!end.path.empty() && (!end.exists || S_ISREG(end.st.st_mode)) && FolderOf(end.path) != folder &&
            ResolvesInsideProject(FolderOf(end.path)))
            linkedFolders->insert(FolderOf(end.path));
    }
    ::closedir(dir);
    return leftovers;
}

// A list of extended attributes read whole: `get` is asked for the size, then fills a buffer
// of that size; a list that grew in between is asked for again.
template <typename Get>
bool ReadAttributeBytes(std::vector<char>& bytes, Get&& get)
{
    for (;;) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return false;
        bytes.resize(static_cast<size_t>(size));
        const ssize_t got = size == 0 ? 0 : get(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
}

// An attribute that the system sets on a new file by its own rules (a security label,
// a trusted one): where the user may not copy it, the new file keeps what it was given.
bool IsSystemKeptAttribute(const char* name)
{
    return std::strncmp(name, "security.", 9) == 0 || std::strncmp(name, "trusted.", 8) == 0;
}

// Gives `fd` the extended attributes of the file at `linuxPath` (its ACL among them, as
// "system.posix_acl_access"). A file system without them is no failure.
bool CopyExtendedAttributes(const std::string& linuxPath, int fd)
{
    std::vector<char> names;
    if (!ReadAttributeBytes(names, [&](char* to, size_t size) { return ::listxattr(linuxPath.c_str(), to, size); }))
        return errno == ENOTSUP;
    std::vector<char> value;
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        if (!ReadAttributeBytes(value, [&](char* to, size_t size) { return ::getxattr(linuxPath.c_str(), name, to, size); })) {
            if (errno == ENODATA)  // removed since the list was read
                continue;
            return errno == ENOTSUP;
        }
        if (::fsetxattr(fd, name, value.data(), value.size(), 0) != 0 && errno != ENOTSUP &&
            !((errno == EPERM || errno == EACCES) && IsSystemKeptAttribute(name)))
            return false;
    }
    return true;
}

int RemoveAll(const std::vector<std::string>& paths)
{
    int removed = 0;
    for (const std::string& path : paths) {
        std::error_code ec;
        if (std::filesystem::remove_all(path, ec) > 0 && !ec)
            ++removed;
    }
    return removed;
}

} // namespace

bool WriteAllAt(int fd, const uint8_t* data, size_t bytes, int64_t offset)
{
    while (bytes > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, bytes) : ::pwrite(fd, data, bytes, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        bytes -= static_cast<size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return true;
}

std::string SafeHostName(std::string raw)
{
    if (raw.size() > kMaxHostChars)
        raw.resize(kMaxHostChars);
    for (char& c : raw)
        if (!IsHostChar(c))
            c = '_';
    return raw.empty() ? std::string("host") : raw;
}

std::string TemporaryHostName()
{
    static const std::string host = [] {
        char buffer[256] = {};
        return SafeHostName(::gethostname(buffer, sizeof buffer - 1) == 0 ? buffer : "");
    }();
    return host;
}

int CreateTemporaryFile(const std::string& linuxFolder, std::string& path)
{
    std::vector<char> pattern = Pattern(linuxFolder);
    int fd = ::mkstemp(pattern.data());
    path = fd >= 0 ? pattern.data() : "";
    if (fd >= 0) {
        // mkstemp makes the file private; a saved file gets the usual permissions.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    return fd;
}

std::string CreateTemporaryFolder(const std::string& linuxFolder)
{
    std::vector<char> pattern = Pattern(linuxFolder);
    return ::mkdtemp(pattern.data()) ? std::string(pattern.data()) : std::string();
}

std::string FolderOf(const std::string& linuxPath)
{
    const size_t slash = linuxPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : linuxPath.substr(0, slash);
}

int RemoveLeftoverTemporaries(const std::string& linuxFolder)
{
    const std::string start = linuxFolder.empty() ? std::string(".") : linuxFolder;
    // A folder of the project may be a link: what lies outside the project is left alone.
    if (!ResolvesInsideProject(start))
        return 0;
    std::set<std::string> linkedFolders;
    int removed = RemoveAll(LeftoversIn(start, &linkedFolders));
    for (const std::string& folder : linkedFolders)
        removed += RemoveAll(LeftoversIn(folder, nullptr));
    return removed;
}

cReplacingFile::~cReplacingFile()
{
    Abandon();
}

bool cReplacingFile::Fail(const std::string& reason, int errorNumber)
{
    if (error_.empty()) {
        error_ = reason;
        errorNumber_ = errorNumber;
    }
    Abandon();
    return false;
}

bool cReplacingFile::Open(const std::string& linuxPath)
{
    Abandon();
    error_.clear();
    errorNumber_ = 0;
    const LinkEnd end = FollowLinks(linuxPath);
    const std::string& target = end.path;
    const bool exists = end.exists;
    const struct stat& st = end.st;
    if (target.empty())
        return Fail("too many symbolic links", ELOOP);
    if (exists && !S_ISREG(st.st_mode))
        return Fail("not a regular file", 0);
    int refusal = 0;
    const std::string refused = RefusedOwnWrite(linuxPath, end, OwnPlace::File, &refusal);
    if (!refused.empty())
        return Fail(refused, refusal);
    // A file nobody may write is refused even where the system would let the user replace it.
    if (exists && (st.st_mode & 0222) == 0)
        return Fail("the file is read-only", EROFS);
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return Fail("the file is read-only", errno);
    fd_ = CreateTemporaryFile(FolderOf(target), temporary_);
    if (fd_ < 0)
        return Fail("cannot create the file", errno);
    if (exists) {
        // The owner first: a change of owner clears the set-ID bits the mode then restores.
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Another user's file becomes the saver's where the system allows no other owner.
        }
        if (::fchmod(fd_, st.st_mode & 07777) != 0)
            return Fail("cannot keep the file's permissions", errno);
        if (!CopyExtendedAttributes(target, fd_))
            return Fail("cannot keep the file's extended attributes", errno);
    }
    target_ = target;
    existed_ = exists;
    return true;
}

bool cReplacingFile::Write(const void* bytes, size_t size)
{
    if (fd_ < 0 || !WriteAllAt(fd_, static_cast<const uint8_t*>(bytes), size, -1))
        return Fail("write error", fd_ < 0 ? EBADF : errno);
    return true;
}

bool cReplacingFile::CopyFrom(const std::string& linuxPath)
{
    const int in = ::open(linuxPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st{};
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = in < 0 ? errno : EINVAL;
        if (in >= 0)
            ::close(in);
        return Fail("cannot read the file to copy", error);
    }
    std::vector<uint8_t> block(size_t{1} << 16);
    bool copied = existed_ || ::fchmod(fd_, st.st_mode & 0777) == 0;
    while (copied) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        copied = Write(block.data(), static_cast<size_t>(n));
    }
    ::close(in);
    return copied || Fail("cannot read the file to copy", errno);
}

bool cReplacingFile::Commit()
{
    committed_ = false;
    if (fd_ < 0)
        return Fail("write error", EBADF);
    const bool synced = ::fsync(fd_) == 0;
    const int syncError = errno;
    // A second descriptor outlives the rename: the state after it is this file's own (the
    // rename changes its change time), whatever the path names by then.
    const int kept = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!synced || !closed) {
        const int error = synced ? errno : syncError;
        if (kept >= 0)
            ::close(kept);
        return Fail("write error", error);
    }
    const bool renamed = ::rename(temporary_.c_str(), target_.c_str()) == 0;
    const int renameError = errno;
    committed_ = renamed && kept >= 0 && ::fstat(kept, &committedState_) == 0;
    if (kept >= 0)
        ::close(kept);
    if (!renamed)
        return Fail("cannot replace the file", renameError);
    temporary_.clear();
    // The rename itself reaches the disk: a power loss after the save does not bring the old file back.
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void cReplacingFile::Abandon()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool MakeOwnFolder(const std::string& linuxPath, std::string* refused)
{
    const LinkEnd end = FollowLinks(linuxPath);
    // A folder, or a link to one, is there: what is written in it passes the gate itself.
    const bool there = end.exists && S_ISDIR(end.st.st_mode);
    const std::string why = there ? std::string() : RefusedOwnWrite(linuxPath, end, OwnPlace::Folder);
    if (refused)
        *refused = why;
    return why.empty() && (there || ::mkdir(linuxPath.c_str(), 0777) == 0);
}

bool MoveOwnFile(const std::string& from, const std::string& to, std::string* refused)
{
    const LinkEnd end = FollowLinks(to);
    const std::string why = end.exists ? std::string() : RefusedOwnWrite(to, end);
    if (refused)
        *refused = why;
    if (end.exists || !why.empty())
        return false;
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    // Another file system: copied, then the original removed.
    cReplacingFile copy;
    return copy.Open(to) && copy.CopyFrom(from) && copy.Commit() && ::unlink(from.c_str()) == 0;
}

bool ReplaceFileWith(const std::string& linuxPath, const void* bytes, size_t size, std::string* error)
{
    cReplacingFile file;
    const bool saved = file.Open(linuxPath) && file.Write(bytes, size) && file.Commit();
    if (!saved && error)
        *error = file.Error();
    return saved;
}
