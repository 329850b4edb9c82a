#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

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

// The data-file layer's calls. A file read whole (`bytes`) through the open descriptor `fd`:
void NoteFileRead(const std::string& linuxPath, int fd, const uint8_t* bytes, size_t size);
// Before the file at `linuxPath` is replaced by the complete temporary open at `newFd`:
// false when the question said to keep the file on disk.
bool MayReplaceFile(const std::string& linuxPath, const std::string& storedName, int newFd);
// After the replace.
void NoteFileWritten(const std::string& linuxPath);
