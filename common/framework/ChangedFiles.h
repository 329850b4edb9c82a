#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

// Saves over files that changed on disk. The data files a program reads and writes are
// noted as they were then (device, inode, size, modification time and a hash of their
// bytes); a save over one that is no longer so, whose bytes are neither those noted nor
// those about to be written (another program, or another editor on the same folder, saved
// something else meanwhile), asks first whether to replace it. Nothing is noted or asked
// until a question is installed: the game program saves as before.

// Answers true to replace `storedName` (the file's name as the program gives it), false to
// keep the file on disk. Empty: no check.
using ChangedFileQuestion = std::function<bool(const std::string& storedName)>;
void SetChangedFileQuestion(ChangedFileQuestion question);

// The editor's question: a yes/no box naming the file; yes replaces it.
bool AskAboutChangedFile(const std::string& storedName);

// A note still being taken: a large file's bytes are hashed on a thread of their own while
// the program reads them. Wait() (or the destructor) waits for it; the bytes stay until then.
class PendingFileNote {
public:
    PendingFileNote() = default;
    PendingFileNote(PendingFileNote&&) = default;
    PendingFileNote& operator=(PendingFileNote&& other)
    {
        Wait();
        m_Thread = std::move(other.m_Thread);
        return *this;
    }
    ~PendingFileNote() { Wait(); }
    void Wait()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    friend PendingFileNote NoteFileRead(const std::string&, int, const uint8_t*, size_t);
    std::thread m_Thread;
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

// The data-file layer's calls. A file read whole (`bytes`) through the open descriptor `fd`:
PendingFileNote NoteFileRead(const std::string& linuxPath, int fd, const uint8_t* bytes, size_t size);
// Before the file at `linuxPath` is replaced by the complete temporary open at `newFd`:
// false when the question said to keep the file on disk. Also false, unasked and with
// `unedited` set, when the temporary holds just what this program read or last wrote:
// the changed file on disk is kept, since this save has nothing of its own to lose.
bool MayReplaceFile(const std::string& linuxPath, const std::string& storedName, int newFd, bool* unedited = nullptr);
// After the replace.
void NoteFileWritten(const std::string& linuxPath);
