/*
 * Finds the game program for a test play and explains in a message when there is none.
 * FindGameProgram takes its candidates from the current folder or from the configured path, and a
 * candidate must pass both IsExecutableFile and HasGameMarker. HasGameMarker opens the file for
 * reading and lets MarkerIn walk the ELF section table, checking each offset and size against the
 * file's length before use. GameProgramMissingHint applies the same two checks to the program it
 * suggests linking to.
 */
#include "app/GameProgram.h"

#include "framework/GameMarker.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Owns the descriptor and closes it once; a copy would close the same number twice, so copying is
// off. A negative descriptor means the open failed.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path) : fd_(OpenRegularFile(path)) {}
    ~ReadOnlyFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Open() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // All `size` bytes at `offset`, or false.
    bool Read(uint64_t offset, void* out, uint64_t size) const
    {
        auto* bytes = static_cast<uint8_t*>(out);
        while (size) {
            // pread may give fewer bytes than asked, hence the loop: 40 of 64 bytes leads to a
            // second read of 24 at offset + 40. A result of 0 is the end of the file and counts as
            // failure.
            const ssize_t got = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
            if (got <= 0)
                return false;
            bytes += got;
            offset += static_cast<uint64_t>(got);
            size -= static_cast<uint64_t>(got);
        }
        return true;
    }

private:
    int fd_;
};

// Starts at the last byte, the highest one: bytes 34 12 give 0x12 first, then 0x1234. Holds up to
// 8 bytes.
uint64_t Little(const uint8_t* p, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

// These limits are checked before the tables are allocated, so a damaged header cannot ask for
// huge buffers.
constexpr uint32_t kMaxSections = 4096;
constexpr uint64_t kMaxNameTable = 1 << 20;

struct Section {
    uint64_t name, offset, size;
};

bool MarkerIn(const ReadOnlyFile& file, uint64_t fileSize)
{
    uint8_t header[64] = {};
    // An ELF header is 52 bytes in the 32-bit form and 64 in the 64-bit form. A file of 52 to 63
    // bytes is read as the short form, and is turned away below if it claims to be 64-bit.
    if (fileSize < 52 || !file.Read(0, header, fileSize < 64 ? 52 : 64))
        return false;
    if (std::memcmp(header, "\x7F" "ELF", 4) != 0 || header[5] != 1)
        return false;  // little-endian only
    const bool wide = header[4] == 2;
    if (!wide && header[4] != 1)
        return false;
    if (wide && fileSize < 64)
        return false;
    const uint64_t tableOffset = wide ? Little(header + 40, 8) : Little(header + 32, 4);
    const uint64_t entrySize = Little(header + (wide ? 58 : 46), 2);
    const uint64_t count = Little(header + (wide ? 60 : 48), 2);
    const uint64_t namesIndex = Little(header + (wide ? 62 : 50), 2);
    const uint64_t needEntry = wide ? 64 : 40;
    // Entries larger than needed are accepted, since entrySize is also the step through the table.
    // namesIndex picks an entry of that table, so it must be below count.
    if (count == 0 || count > kMaxSections || entrySize < needEntry || namesIndex >= count)
        return false;
    // Written as a subtraction because tableOffset plus the table's size could wrap around. The
    // product itself cannot: count is at most 4096 and entrySize has two bytes.
    if (tableOffset > fileSize || count * entrySize > fileSize - tableOffset)
        return false;
    std::vector<uint8_t> table(static_cast<size_t>(count * entrySize));
    if (!file.Read(tableOffset, table.data(), table.size()))
        return false;
    std::vector<Section> sections(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = table.data() + i * entrySize;
        Section& s = sections[static_cast<size_t>(i)];
        s.name = Little(e, 4);
        s.offset = wide ? Little(e + 24, 8) : Little(e + 16, 4);
        s.size = wide ? Little(e + 32, 8) : Little(e + 20, 4);
        if (s.offset > fileSize || s.size > fileSize - s.offset)
            s.size = 0, s.offset = 0;  // outside the file: never read
    }
    const Section& names = sections[static_cast<size_t>(namesIndex)];
    if (names.size == 0 || names.size > kMaxNameTable)
        return false;
    std::vector<char> nameTable(static_cast<size_t>(names.size));
    if (!file.Read(names.offset, nameTable.data(), nameTable.size()))
        return false;
    const std::string wanted = kGameMarkerSection;
    for (const Section& s : sections) {
        // The offset is tested first so the subtraction cannot wrap. The + 1 takes in the closing
        // zero, so a longer name that merely begins with the wanted one does not match.
        if (s.name >= nameTable.size() || nameTable.size() - s.name < wanted.size() + 1)
            continue;
        if (std::memcmp(nameTable.data() + s.name, wanted.c_str(), wanted.size() + 1) != 0)
            continue;
        char contents[4];
        // The first section with the wanted name decides; a later one of the same name is not
        // tried.
        return s.size == 4 && file.Read(s.offset, contents, 4) && std::memcmp(contents, "GAME", 4) == 0;
    }
    return false;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info {};
    // stat follows links, so a link to a program counts as the program.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

bool HasGameMarker(const std::string& path)
{
    ReadOnlyFile file(path);
    struct stat info {};
    // The size is asked of the open descriptor, so it belongs to the very file that is read.
    if (!file.Open() || ::fstat(file.Fd(), &info) != 0)
        return false;
    return MarkerIn(file, static_cast<uint64_t>(info.st_size));
}

bool FindGameProgram(const cPrjOption& options, std::string& program)
{
    program.clear();
    if (options.m_bAutoSearch) {
        namespace fs = std::filesystem;
        std::error_code error;
        // The error_code forms keep a folder that cannot be read from throwing; an error ends the
        // search with nothing found.
        for (fs::directory_iterator it(".", error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            if (IsExecutableFile(name) && HasGameMarker(name)) {
                program = name;
                return true;
            }
        }
        return false;
    }
    if (options.m_strGamePath.empty())
        return false;
    const std::string path = ResolvePath(options.m_strGamePath);
    if (!IsExecutableFile(path) || !HasGameMarker(path))
        return false;
    // Hands back the path as the options store it, not the resolved one that was checked.
    program = options.m_strGamePath;
    return true;
}

std::string GameProgramMissingHint(const cPrjOption& options)
{
    if (!options.m_bAutoSearch)
        return "プロジェクトオプションのゲームプログラム「" + SjisToUtf8(options.m_strGamePath) +
               "」がないか、ゲームプログラムではありません。プロジェクトオプションで選び直してください。";
    // Names the game beside this program when it is there and carries the mark, otherwise just the
    // bare name for the user to complete.
    std::string game = ProgramFolder() + "/pellicor-game";
    if (!IsExecutableFile(game) || !HasGameMarker(game))
        game = "pellicor-game";
    std::error_code error;
    // A link already there (leading nowhere, or to no game) is replaced; a file is not.
    const char* link = std::filesystem::is_symlink("pellicor-game", error) ? "ln -sf " : "ln -s ";
    return "プロジェクトフォルダ「" + std::filesystem::current_path(error).string() + "」に " + game +
           " へのリンクを置くか（" + link + game + " pellicor-game）、プロジェクトオプションでゲームプログラムを選んでください。";
}
