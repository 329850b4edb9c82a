#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

// Paths are Shift-JIS byte strings with '\' separators, relative to the project folder
// (the current directory). A '\' byte that is the trail byte of a double-byte
// character is not a separator.

constexpr int kMaxPath = 260;

int MakeRelativePath(char* path);
int MakeRelativePath(std::string& path);
// MakeRelativePath without the leading ".\" it gives a path below the current folder:
// the form the project's files store stage paths in ("data\vekm\Stage1.vekm_680").
int MakeProjectPath(std::string& path);
int MakeAbsolutePath(char* path);
int MakeAbsolutePath(std::string& path);
void StripDirectory(char* path);
void StripDirectory(std::string& path);
void StripFileName(char* path);
void StripFileName(std::string& path);
int ChangeExtension(char* out, const char* path, const char* extension);
int ChangeExtension(std::string& out, const std::string& path, const char* extension);
int RemoveExtension(char* path);
int RemoveExtension(std::string& path);
int GetExtension(char* out, const char* path);
int GetExtension(std::string& out, const std::string& path);
int HasExtension(const char* path, const char* extension);
int ListFiles(std::vector<std::string>& list, const char* folder, const char* extension);

// Splits a stored path into its components, Shift-JIS aware ('\' and '/' separate).
std::vector<std::string> SplitPath(const std::string& path);

// Turns a stored path into the Linux path (UTF-8) that opens it. Components that do
// not exist as written are matched case-insensitively against the folder's entries.
std::string ResolvePath(const std::string& storedPath);

// A path in its two forms, resolved once where it comes in and passed on whole: as the
// project stores it (Shift-JIS, for texts and the rules of project paths) and as the file
// system names it (UTF-8, for every open, walk and check).
struct PathForms {
    std::string stored;
    std::string onDisk;
};
PathForms FormsOf(const std::string& storedPath);

// The stored form of `linuxPath` (UTF-8, as a shell gives it) when it names an existing
// regular file: Shift-JIS with '\' separators, from the current folder where it lies in it.
// False when no file has that name, or a name in it has no Shift-JIS form.
bool StoredPathOfFile(const std::string& linuxPath, std::string& stored);

// File names compared as the system does: ASCII letters in either case, other bytes exactly.
bool EqualsNoCase(const std::string& a, const std::string& b);
bool EndsWithNoCase(const std::string& name, const std::string& suffix);

// The names (UTF-8) in the folder at the stored path, "." and ".." left out; empty when
// it cannot be read.
std::vector<std::string> FolderEntries(const std::string& storedFolder);

// True when a file or folder exists at the stored path.
bool PathExists(const std::string& storedPath);

// True for a path that project data may name: relative, with no drive name, no ".."
// that climbs out of the project folder and at most kMaxPath - 1 bytes.
bool IsProjectPath(const std::string& storedPath);

// True when the Linux path names a regular file (symbolic links followed).
bool IsRegularFile(const std::string& linuxPath);

// The folder of the running program file (Linux path; "." when it cannot be read).
std::string ProgramFolder();

// Why the last PathExists, open or read of this thread (the helpers below) failed: a system
// error number (EFBIG for a file above its bound, ENAMETOOLONG for a project path that is
// too long) or one of these; 0 after a success.
constexpr int kFileOutsideProject = -2;      // the path, links followed, leaves the project folder
constexpr int kFileNotRegular = -3;          // a folder, a pipe or a device
constexpr int kFileLinkOutsideProject = -4;  // a save refused: a link that leads out of the project
int LastFileError();

// Opens a file to read when it is a regular file (symbolic links followed): a pipe or a
// device is refused without waiting for a writer. The descriptor, or -1.
int OpenRegularFile(const std::string& linuxPath);
// The same as a stream to read ("rb"); null when refused.
std::FILE* OpenRegularStream(const std::string& linuxPath);
// How a log opens: emptied, or kept with its lines (both made when missing), or only where
// it is there already.
enum class LogOpening { Emptied, Kept, Existing };
// Opens a log (a file the programs write in place) to append to: a line written in one call
// stays whole beside the lines of other programs writing there. Refused, without waiting for
// a reader, where it is no regular file, a symbolic link or a file with another hard link:
// a log is project content that may come from someone else. The descriptor, or -1 with the
// reason in `reason`.
int OpenLogFile(const std::string& linuxPath, LogOpening how, std::string* reason = nullptr);

// Reads a whole regular file of at most `maxBytes` bytes (the bound of its kind); false
// otherwise, a larger file before anything is read.
bool ReadWholeFile(const std::string& linuxPath, std::vector<uint8_t>& bytes, uint64_t maxBytes);

// Every file opened because project data or the project's layout names it goes through
// these: the stored path must be a project path (a refusal goes to the report log) and
// name a regular file.

// True when a save to the project path `storedPath` would write outside the project folder:
// a symbolic link in the project (or a chain of them) ends outside it. Files that project
// data names (stages) are not saved through such a link; the project's own fixed files
// (database, common palette, system data) may be links, to share them between projects.
bool LeadsOutsideProject(const std::string& storedPath);
bool LeadsOutsideProject(const PathForms& path);

// True when the Linux path, symbolic links followed, lies in the project folder (the current
// folder); also for a path that does not resolve, which fails where it is opened.
bool ResolvesInsideProject(const std::string& linuxPath);

// Where a Linux path leads: the chain of symbolic links at its end followed (the folders on
// the way are followed by the system). Every question of where a link leads walks this.
struct LinkEnd {
    std::string path;     // where the chain ends; "" when it does not end (a loop, an unreadable link)
    bool exists = false;  // something is there (then `st` is its lstat)
    bool linked = false;  // the path itself is a symbolic link
    struct stat st {};
};
LinkEnd FollowLinks(const std::string& linuxPath);

// The gate of everything the programs write, create, copy, move or make a folder for on their
// own, a path the user did not choose: such a place may come with a project from someone else.
// Why the file (or folder) at `linuxPath`, whose links end at `end`, may not be made or written
// there: a file or folder is never created through a symbolic link, dangling or not, and nothing
// is written, moved or made whose final place lies outside the project folder (EXDEV in
// `errorNumber`). "" when it may. Let through as before: a path that names a place outside the
// project (the programs' own all lie in it), the fixed files of "data/" and "data/database/" that
// exist (they may be links anywhere, to share them), and all while a ChosenByUser lives.
enum class OwnPlace { File, Folder };
std::string RefusedOwnWrite(const std::string& linuxPath, const LinkEnd& end, OwnPlace what = OwnPlace::File,
                            int* errorNumber = nullptr);
// While one lives, the writes of this thread go where the user chose (a file dialog's answer,
// a name typed), links followed as before: the gate lets them through.
class ChosenByUser {
public:
    ChosenByUser();
    ~ChosenByUser();
    ChosenByUser(const ChosenByUser&) = delete;
    ChosenByUser& operator=(const ChosenByUser&) = delete;
};

// The Linux path of such a file, for readers that open it themselves; "" when refused.
std::string ResolveProjectFile(const std::string& storedPath);
// The file opened to read ("rb"); null when refused or not opened.
std::FILE* OpenProjectFile(const std::string& storedPath);
// The file opened to read, of at most `maxBytes` bytes, for a reader that takes its parts
// where they go: the descriptor and the size, or -1 (LastFileError() says why).
int OpenProjectFileSized(const std::string& storedPath, uint64_t maxBytes, uint64_t& size);
// The whole file, of at most `maxBytes` bytes.
bool ReadProjectFile(const std::string& storedPath, std::vector<uint8_t>& bytes, uint64_t maxBytes);
