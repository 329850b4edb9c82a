#include "framework/ChangedFiles.h"

#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"
#include "framework/Thread.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct DiskState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const DiskState& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

struct Noted {
    DiskState state;
    uint64_t hash = 0;
};

DiskState StateOf(const struct stat& st)
{
    return DiskState{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// Bytes are hashed in pieces of this size, from memory and from a file alike.
constexpr size_t kHashPiece = size_t{1} << 20;

uint64_t AddPiece(uint64_t hash, const uint8_t* bytes, size_t size)
{
    const uint64_t piece = std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes), size));
    return (hash ^ piece) * 0x100000001B3ull + size;
}

uint64_t HashOf(const uint8_t* bytes, size_t size)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t at = 0; at < size; at += kHashPiece)
        hash = AddPiece(hash, bytes + at, std::min(kHashPiece, size - at));
    return hash;
}

// The hash of the whole file open at `fd`; none when it cannot be read.
std::optional<uint64_t> HashOfFile(int fd)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    std::vector<uint8_t> piece(kHashPiece);
    for (off_t at = 0;;) {
        size_t got = 0;
        while (got < piece.size()) {
            const ssize_t n = ::pread(fd, piece.data() + got, piece.size() - got, at + static_cast<off_t>(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (got > 0)
            hash = AddPiece(hash, piece.data(), got);
        if (got < piece.size())
            return hash;
        at += static_cast<off_t>(got);
    }
}

std::optional<uint64_t> HashOfFile(const std::string& linuxPath)
{
    const int fd = ::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    const std::optional<uint64_t> hash = HashOfFile(fd);
    ::close(fd);
    return hash;
}

// Files are read on the stage loader's thread too.
std::mutex g_lock;
std::map<std::string, Noted> g_noted;
ChangedFileQuestion g_question;

thread_local int t_unasked = 0;

bool Checking()
{
    std::lock_guard<std::mutex> hold(g_lock);
    return static_cast<bool>(g_question);
}

// One name per file however the path was written, links followed.
std::string Key(const std::string& linuxPath)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::weakly_canonical(linuxPath, error);
    return error ? linuxPath : path.string();
}

void Note(const std::string& linuxPath, const struct stat& st, uint64_t hash)
{
    const std::string key = Key(linuxPath);
    std::lock_guard<std::mutex> hold(g_lock);
    g_noted[key] = Noted{StateOf(st), hash};
}

} // namespace

ChangedFilesUnasked::ChangedFilesUnasked()
{
    ++t_unasked;
}

ChangedFilesUnasked::~ChangedFilesUnasked()
{
    --t_unasked;
}

void SetChangedFileQuestion(ChangedFileQuestion question)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_question = std::move(question);
    g_noted.clear();
}

bool AskAboutChangedFile(const std::string& storedName)
{
    const std::string text = FormatString(
        "%s %s", storedName.c_str(),
        Utf8ToSjis("は、読み込んだ後（または前回の保存の後）にほかで変更されています。\n"
                   "上書きしますか？\n\n"
                   "はい：このエディターの内容で上書きします\n"
                   "いいえ：ディスク上のファイルを残します（この保存は行いません）")
            .c_str());
    return MessageBoxes().Show(MessageBoxes().ActiveWindow(), text, Utf8ToSjis("上書きの確認"),
                               MB_YESNO | MB_ICONWARNING) == IDYES;
}

PendingFileNote NoteFileRead(const std::string& linuxPath, int fd, const uint8_t* bytes, size_t size)
{
    // Smaller files are hashed in less time than a thread takes to start.
    constexpr size_t kHashApartBytes = size_t{4} << 20;
    PendingFileNote pending;
    struct stat st{};
    if (!Checking() || ::fstat(fd, &st) != 0)
        return pending;
    auto note = [linuxPath, st, bytes, size] { Note(linuxPath, st, HashOf(bytes, size)); };
    if (size < kHashApartBytes)
        note();
    else
        StartThreadOrRunHere(pending.m_Thread, note);
    return pending;
}

void NoteFileWritten(const std::string& linuxPath)
{
    if (!Checking())
        return;
    struct stat st{};
    const std::optional<uint64_t> hash = HashOfFile(linuxPath);
    if (hash && ::stat(linuxPath.c_str(), &st) == 0)
        Note(linuxPath, st, *hash);
}

bool MayReplaceFile(const std::string& linuxPath, const std::string& storedName, int newFd, bool* unedited)
{
    if (unedited)
        *unedited = false;
    if (!Checking() || t_unasked > 0)
        return true;
    const std::string key = Key(linuxPath);
    Noted noted;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        const auto found = g_noted.find(key);
        if (found == g_noted.end())
            return true;
        noted = found->second;
    }
    struct stat st{};
    if (::stat(linuxPath.c_str(), &st) != 0 || StateOf(st) == noted.state)
        return true;
    // Saved again by someone, but with the bytes this program knows or is about to write:
    // nothing of theirs is lost.
    const std::optional<uint64_t> onDisk = HashOfFile(linuxPath);
    const std::optional<uint64_t> toWrite = HashOfFile(newFd);
    if (onDisk && (*onDisk == noted.hash || onDisk == toWrite))
        return true;
    if (toWrite == noted.hash) {
        WriteLog("%s: changed on disk and not here; the file on disk was kept", storedName.c_str());
        if (unedited)
            *unedited = true;
        return false;
    }
    ChangedFileQuestion question;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        question = g_question;
    }
    if (!question)
        return true;
    // The box runs the event loop: no lock is held meanwhile.
    // A file kept is a failed save, which its caller logs.
    const bool replace = question(storedName);
    if (replace)
        WriteLog("%s: changed on disk since it was read or saved; replaced", storedName.c_str());
    return replace;
}
