#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct stat;

// Saves over files that changed on disk. The data files a program reads and writes are
// noted as they were then (device, inode, size, modification and change times and a hash
// of their bytes); a save over one that is no longer so, whose bytes are neither those
// noted nor those about to be written (another program, or another editor on the same
// folder, saved something else meanwhile), asks first whether to replace it. The bytes on
// disk are hashed only where their size leaves the question open. Nothing is noted or asked
// until a question is installed: the game program saves as before.

// Answers true to replace `storedName` (the file's name as the program gives it), false to
// keep the file on disk. Empty: no check.
using ChangedFileQuestion = std::function<bool(const std::string& storedName)>;
void SetChangedFileQuestion(ChangedFileQuestion question);

// The editor's question: a yes/no box naming the file; yes replaces it.
bool AskAboutChangedFile(const std::string& storedName);

// Files saved as one set (they refer to one another) are asked about once: true when the
// file at `linuxPath` was read or saved here and another program has since saved other
// bytes there; false while nothing is checked.
bool FileChangedOnDisk(const std::string& linuxPath);
// The editor's question for such a set, named `setName`, of `setSize` files, of which
// `changed` changed on disk: one yes/no box; yes replaces the whole set. True while nothing
// is checked or while saves are unasked.
bool AskAboutChangedFileSet(const std::string& setName, size_t setSize, const std::vector<std::string>& changed);

// The hash the check keeps of a file's bytes, taken as they are read or written, in order.
// Bytes already taken that are changed later in the file (a count patched in place) are
// said with Changed() and hashed again from the file by Finish().
class FileHash {
public:
    FileHash();
    ~FileHash();
    FileHash(const FileHash&) = delete;
    FileHash& operator=(const FileHash&) = delete;
    void Add(const uint8_t* bytes, size_t size);
    void Changed(uint64_t at, size_t size);
    // The hash of the bytes added, those changed read again from `fd`; none when they cannot be.
    std::optional<uint64_t> Finish(int fd);

private:
    struct State;
    std::unique_ptr<State> m_State;
};

// While one lives on a thread, its saves replace changed files unasked: a program's own
// settings file, which the last program to close writes whole.
class ChangedFilesUnasked {
public:
    ChangedFilesUnasked();
    ~ChangedFilesUnasked();
    ChangedFilesUnasked(const ChangedFilesUnasked&) = delete;
    ChangedFilesUnasked& operator=(const ChangedFilesUnasked&) = delete;
};

// True while a question is installed: only then are files hashed and noted.
bool CheckingChangedFiles();

// The data-file layer's calls. A file read whole through the open descriptor `fd`, its bytes hashed:
void NoteFileRead(const std::string& linuxPath, int fd, uint64_t hash);
// Before the file at `linuxPath` is replaced by the complete temporary of `newSize` bytes
// that hash to `newHash`: false when the question said to keep the file on disk. Also false,
// unasked and with `unedited` set, when the temporary holds just what this program read or
// last wrote: the changed file on disk is kept, since this save has nothing of its own to lose.
bool MayReplaceFile(const std::string& linuxPath, const std::string& storedName, uint64_t newSize, uint64_t newHash,
                    bool* unedited = nullptr);
// After the replace, with the state of the file written (cReplacingFile::Committed()).
void NoteFileWritten(const std::string& linuxPath, const struct stat& written, uint64_t hash);
