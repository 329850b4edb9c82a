#pragma once
#include <string>

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

// Temporary files and folders of a save, made beside what they replace. Their names,
// "~pellicor-HOST-PID-XXXXXX", have no extension, so no file filter or project reader takes
// them; the host and the PID tell whether the program that made one still runs.

// Creates a temporary file in `linuxFolder` with the usual permissions; returns its
// descriptor (-1 on failure) and its path in `path`.
int CreateTemporaryFile(const std::string& linuxFolder, std::string& path);

// Creates a temporary folder in `linuxFolder`; "" on failure.
std::string CreateTemporaryFolder(const std::string& linuxFolder);

// The folder part of a Linux path ("." for a bare name).
std::string FolderOf(const std::string& linuxPath);

// Removes the temporary files and folders in `linuxFolder` that are provably leftovers:
// this host's whose program no longer runs, and any (another host's, or one named without
// a host) untouched for longer than any save takes. The folders that the symbolic links in
// `linuxFolder` lead to (where a save through a link makes its temporary) are cleared
// alike. Nothing outside the project folder (the current folder), links followed, is
// touched. Returns how many were removed.
int RemoveLeftoverTemporaries(const std::string& linuxFolder);

// Writes all `bytes` to `fd`, at `offset` (pwrite) or, when it is negative, at the file's
// position; a write cut short by a signal goes on. False on an error or a full disk.
bool WriteAllAt(int fd, const uint8_t* data, size_t bytes, int64_t offset);

// The host's name as temporaries carry it: SafeHostName of the system's host name.
std::string TemporaryHostName();
// `raw` in letters, digits, '.' and '_' (any other byte becomes '_'), at most 32 of them;
// "host" for an empty name.
std::string SafeHostName(std::string raw);

// A file saved whole: written under a temporary name in the folder of the file it replaces
// and renamed over it once complete, so that a crash or a full disk leaves the old file or
// the new one. A symbolic link stays a link: the file it ends at is replaced. The new file
// keeps the old one's mode and extended attributes (its ACL with them), and its owner and
// group where the system allows. A file that nobody may write (no write permission bit) or
// that the user may not write is not replaced. A file that the programs write on their own
// passes the gate (RefusedOwnWrite): never made through a link, nor saved outside the project.
class cReplacingFile {
public:
    cReplacingFile() = default;
    cReplacingFile(const cReplacingFile&) = delete;
    cReplacingFile& operator=(const cReplacingFile&) = delete;
    // An uncommitted temporary is removed.
    ~cReplacingFile();

    // Starts the save of `linuxPath`; false with Error() set when it cannot be made.
    bool Open(const std::string& linuxPath);
    // The temporary's descriptor, -1 when not open.
    int Descriptor() const { return fd_; }
    // Writes all of `bytes` at the end; false (Error() set) on a failure.
    bool Write(const void* bytes, size_t size);
    // Writes the whole of the regular file `linuxPath` at the end; a file that did not exist
    // before takes that file's permissions.
    bool CopyFrom(const std::string& linuxPath);
    // Syncs the temporary, renames it over the file and syncs the folder.
    bool Commit();
    // After a commit: the saved file's state, taken through its own descriptor once renamed
    // (whatever the path has named since); null when it could not be taken.
    const struct stat* Committed() const { return committed_ ? &committedState_ : nullptr; }
    // Closes and removes the temporary.
    void Abandon();

    // Why Open, Write or Commit failed: "the file is read-only", "write error", ...
    const std::string& Error() const { return error_; }
    // The system's error number of that failure (EROFS for a file without write permission,
    // EXDEV for a file of the programs' own that the gate refuses); 0 when none applies.
    int ErrorNumber() const { return errorNumber_; }
    // The file that is replaced, links followed.
    const std::string& Target() const { return target_; }
    // The Linux path written to until the commit.
    const std::string& Temporary() const { return temporary_; }

private:
    bool Fail(const std::string& reason, int errorNumber);

    int fd_ = -1;
    std::string target_;
    std::string temporary_;
    std::string error_;
    int errorNumber_ = 0;
    bool existed_ = false;
    bool committed_ = false;
    struct stat committedState_{};
};

// Makes the folder at `linuxPath` where it is missing, through the gate (RefusedOwnWrite): false
// when not made, with the gate's reason in `refused` when it refused ("" otherwise, and errno
// then says why the folder could not be made).
bool MakeOwnFolder(const std::string& linuxPath, std::string* refused = nullptr);
// Moves the file `from` to `to` (Linux paths) through the gate, never over a file that is
// there, copying where a rename cannot: false when not moved, with the gate's reason in
// `refused` when it refused ("" otherwise).
bool MoveOwnFile(const std::string& from, const std::string& to, std::string* refused = nullptr);

// Saves `bytes` as the whole of `linuxPath` through cReplacingFile; on a failure false with
// the reason in `error` when given.
bool ReplaceFileWith(const std::string& linuxPath, const void* bytes, size_t size, std::string* error = nullptr);
