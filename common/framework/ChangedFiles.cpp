/*
 * Remembers the disk state and content hash of files as they were read or written, and compares
 * them with the disk before a save replaces one. NoteFileRead and NoteFileWritten fill the table;
 * MayReplaceFile and FileChangedOnDisk consult it, first by the cheap stat values and then, where
 * those differ, by size and hash. The installed question doubles as the on switch. It and the
 * table are shared between threads under g_lock, which is released before a file is hashed or the
 * question is asked.
 */
#include "framework/ChangedFiles.h"

#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/ShiftJis.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__)
#include <xxh_x86dispatch.h>  // the widest vector unit the processor has
#else
#include <xxhash.h>
#endif

namespace {

// The change time is compared too, because a program can set the modification time back to its old
// value.
struct DiskState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const DiskState& other) const
    {
        auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return device == other.device && inode == other.inode && size == other.size &&
               same(modified, other.modified) && same(changed, other.changed);
    }
};

struct Noted {
    DiskState state;
    uint64_t hash = 0;
};

DiskState StateOf(const struct stat& st)
{
    return DiskState{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Bytes are hashed in pieces of this size from the start of the file, however they come.
constexpr size_t kHashPiece = size_t{1} << 20;
constexpr uint64_t kHashStart = 0xCBF29CE484222325ull;

// Folds one piece into the running hash. Each step works on the result of the one before, so
// pieces must come in file order. An empty file has no piece and keeps kHashStart.
uint64_t AddPiece(uint64_t hash, uint64_t piece, size_t size)
{
    return (hash ^ piece) * 0x100000001B3ull + size;
}

// Reads up to `size` bytes at `at`; the count read, or none on an error.
std::optional<size_t> ReadAt(int fd, uint8_t* to, size_t size, off_t at)
{
    // pread may deliver less than asked, so it is repeated; a count below `size` therefore means
    // the end of the file.
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, to + got, size - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

// The hash of the whole file at `linuxPath`; none when it cannot be read.
std::optional<uint64_t> HashOfFile(const std::string& linuxPath)
{
    // O_NONBLOCK keeps the open from waiting for a writer if the path has become a pipe.
    const int fd = ::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    FileHash hash;
    std::vector<uint8_t> piece(kHashPiece);
    bool failed = false;
    // A file of exactly 2 MiB takes a third read, which gets 0 bytes, adds nothing to the hash and
    // ends the loop.
    for (off_t at = 0;; at += static_cast<off_t>(kHashPiece)) {
        const std::optional<size_t> got = ReadAt(fd, piece.data(), piece.size(), at);
        failed = !got;
        if (got)
            hash.Add(piece.data(), *got);
        if (!got || *got < piece.size())
            break;
    }
    const std::optional<uint64_t> result = failed ? std::nullopt : hash.Finish(fd);
    ::close(fd);
    return result;
}

// Files are read on the stage loader's thread too.
std::mutex g_lock;
// Keyed by Key(); guarded by g_lock, as is g_question.
std::map<std::string, Noted> g_noted;
ChangedFileQuestion g_question;

// A count rather than a flag, so that nested ChangedFilesUnasked objects work. Other threads still
// ask.
thread_local int t_unasked = 0;

bool Checking()
{
    // The mutex is not recursive: a caller that already holds g_lock must not call this.
    std::lock_guard<std::mutex> hold(g_lock);
    return static_cast<bool>(g_question);
}

// One name per file however the path was written, links followed.
std::string Key(const std::string& linuxPath)
{
    std::error_code error;
    // The weak form also accepts a path whose last parts do not exist yet, such as a file about to
    // be saved for the first time.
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
    // Notes made under the previous question are dropped, so a file is checked again only after
    // its next read or write.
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
    // Any answer but Yes, a failed box included, keeps the file on disk.
    return MessageBoxes().Show(MessageBoxes().ActiveWindow(), text, Utf8ToSjis("上書きの確認"),
                               MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool AskAboutChangedFileSet(const std::string& setName, size_t setSize, const std::vector<std::string>& changed)
{
    if (!Checking() || t_unasked > 0)
        return true;
    std::string names;
    for (const std::string& name : changed)
        names += (names.empty() ? "" : Utf8ToSjis("、")) + name;
    const std::string count = std::to_string(setSize);
    const std::string text =
        setName + Utf8ToSjis("のファイル（") + names +
        Utf8ToSjis("）は、読み込んだ後（または前回の保存の後）にほかで変更されています。\n") + setName +
        Utf8ToSjis("の " + count + " 個のファイルは互いを番号で参照するため、まとめて保存します。上書きしますか？\n\n"
                   "はい：このエディターの内容で " + count + " 個のファイルをすべて上書きします\n"
                   "いいえ：ディスク上のファイルをすべて残します（この保存は行いません）");
    const bool replace =
        MessageBoxes().Show(MessageBoxes().ActiveWindow(), text, Utf8ToSjis("上書きの確認"), MB_YESNO | MB_ICONWARNING) == IDYES;
    WriteLog("%s: %s changed on disk since read or saved; %s", setName.c_str(), names.c_str(),
             replace ? "the whole set replaced" : "the set on disk kept");
    return replace;
}

// Until Finish(), `pieces` holds added / kHashPiece hashes, and the streaming state holds the
// added % kHashPiece bytes of the piece still open.
struct FileHash::State {
    XXH3_state_t* piece = XXH3_createState();
    uint64_t added = 0;
    std::vector<uint64_t> pieces;  // each whole piece's hash, in order
    std::vector<size_t> changed;   // pieces to hash again from the file
};

FileHash::FileHash() : m_State(std::make_unique<State>())
{
    if (!m_State->piece)
        throw std::bad_alloc();
    XXH3_64bits_reset(m_State->piece);
}

FileHash::~FileHash()
{
    XXH3_freeState(m_State->piece);
}

void FileHash::Add(const uint8_t* bytes, size_t size)
{
    State& s = *m_State;
    while (size > 0) {
        const size_t inPiece = static_cast<size_t>(s.added % kHashPiece);
        const size_t take = std::min(size, kHashPiece - inPiece);
        // A whole piece can be taken only when none is open, so it is hashed straight from the
        // caller's memory. Otherwise bytes collect in the streaming state, which gives the same
        // hash. Adding 1.5 MiB and then 1 MiB hashes one piece directly, streams 0.5 MiB,
        // completes the second piece with the next 0.5 MiB and leaves 0.5 MiB open.
        if (take == kHashPiece) {
            s.pieces.push_back(XXH3_64bits(bytes, take));
        } else {
            XXH3_64bits_update(s.piece, bytes, take);
            if (inPiece + take == kHashPiece) {
                s.pieces.push_back(XXH3_64bits_digest(s.piece));
                XXH3_64bits_reset(s.piece);
            }
        }
        s.added += take;
        bytes += take;
        size -= take;
    }
}

void FileHash::Changed(uint64_t at, size_t size)
{
    State& s = *m_State;
    // Marks the pieces the range touches, up to the bytes added so far: 10 bytes at 1048570 end at
    // 1048580 and so mark pieces 0 and 1. A piece marked twice is just hashed twice.
    for (uint64_t piece = at / kHashPiece; size > 0 && piece * kHashPiece < std::min(at + size, s.added); ++piece)
        s.changed.push_back(static_cast<size_t>(piece));
}

// Call it once, after the last Add(): it closes the open piece by appending to `pieces`. If
// anything was marked by Changed(), `fd` must be readable and already hold the final bytes.
std::optional<uint64_t> FileHash::Finish(int fd)
{
    State& s = *m_State;
    if (s.added % kHashPiece != 0)
        s.pieces.push_back(XXH3_64bits_digest(s.piece));
    std::vector<uint8_t> again;
    for (const size_t piece : s.changed) {
        // The last piece may be short: with 2.5 MiB added, piece 2 has 0.5 MiB.
        const size_t size = static_cast<size_t>(std::min<uint64_t>(kHashPiece, s.added - piece * kHashPiece));
        again.resize(size);
        // An empty optional also differs from `size`, so a read error and a file that ends early
        // both fail here.
        if (ReadAt(fd, again.data(), size, static_cast<off_t>(piece * kHashPiece)) != size)
            return std::nullopt;
        s.pieces[piece] = XXH3_64bits(again.data(), size);
    }
    uint64_t hash = kHashStart;
    for (size_t i = 0; i < s.pieces.size(); ++i)
        hash = AddPiece(hash, s.pieces[i], static_cast<size_t>(std::min<uint64_t>(kHashPiece, s.added - i * kHashPiece)));
    return hash;
}

bool CheckingChangedFiles()
{
    return Checking();
}

void NoteFileRead(const std::string& linuxPath, int fd, uint64_t hash)
{
    struct stat st{};
    // Asking the descriptor gives the state of the file that was read, even if another has since
    // taken its path.
    if (Checking() && ::fstat(fd, &st) == 0)
        Note(linuxPath, st, hash);
}

void NoteFileWritten(const std::string& linuxPath, const struct stat& written, uint64_t hash)
{
    if (Checking())
        Note(linuxPath, written, hash);
}

bool FileChangedOnDisk(const std::string& linuxPath)
{
    if (!Checking())
        return false;
    Noted noted;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        const auto found = g_noted.find(Key(linuxPath));
        if (found == g_noted.end())
            return false;
        noted = found->second;
    }
    struct stat st{};
    // A file that is gone, or whose state is as noted, is answered without reading its bytes.
    if (::stat(linuxPath.c_str(), &st) != 0 || StateOf(st) == noted.state)
        return false;
    if (st.st_size != noted.state.size)
        return true;
    const std::optional<uint64_t> onDisk = HashOfFile(linuxPath);
    // A file that cannot be read counts as changed.
    return !onDisk || *onDisk != noted.hash;
}

bool MayReplaceFile(const std::string& linuxPath, const std::string& storedName, uint64_t newSize, uint64_t newHash,
                    bool* unedited)
{
    if (unedited)
        *unedited = false;
    // The checks run from cheap to costly, and the question comes last. A file never noted, one
    // gone from disk or one in its noted state may be replaced at once.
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
    // nothing of theirs is lost. Bytes of another size are neither.
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    // With 100 bytes noted and 120 to write, a file of 120 bytes on disk is hashed and compared
    // with newHash alone, while one of 130 is not read at all.
    if (size == static_cast<uint64_t>(noted.state.size) || size == newSize) {
        const std::optional<uint64_t> onDisk = HashOfFile(linuxPath);
        if (onDisk && ((size == static_cast<uint64_t>(noted.state.size) && *onDisk == noted.hash) ||
                       (size == newSize && *onDisk == newHash)))
            return true;
    }
    // This must follow the comparison above: by now the disk is not known to hold the noted bytes,
    // so replacing it could undo another program's save.
    if (newSize == static_cast<uint64_t>(noted.state.size) && newHash == noted.hash) {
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
    // The question may have been removed by another thread since the check at the top.
    if (!question)
        return true;
    // The box runs the event loop: no lock is held meanwhile.
    // A file kept is a failed save, which its caller logs.
    const bool replace = question(storedName);
    if (replace)
        WriteLog("%s: changed on disk since it was read or saved; replaced", storedName.c_str());
    return replace;
}
