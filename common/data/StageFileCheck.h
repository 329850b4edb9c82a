#pragma once
#include "framework/Path.h"

#include <cstdint>
#include <string>

// The end marker of stage files and the recovery of a damaged stage file from the
// backup that the editor's save leaves in "data\work\".

constexpr int32_t kStageEndMarker = 123456789;
constexpr int32_t kFirstMarkedStageVersion = 173;   // files from this version end with the marker
constexpr int32_t kFirstCheckedStageVersion = 174;  // the check starts here
constexpr const char* kStageBackupFolder = "data\\work\\";

enum class StageFileEnd {
    Unopened,   // no regular file there: the load that follows reports it
    Unchecked,  // older than the check
    Intact,     // ends with the marker
    Damaged,    // too short for a version and a marker, or another last value
};

// Each takes the stage's path in both its forms, or the stored path, resolved once on entry.
StageFileEnd CheckStageFileEnd(const std::string& storedPath);
StageFileEnd CheckStageFileEnd(const PathForms& path);

// "data\work\" followed by the file name part of the path.
std::string StageBackupPath(const std::string& storedPath);

enum class StageRecovery {
    Restored,       // the backup now stands at the stage's path
    NoBackup,       // no backup file: the damaged stage is kept
    BackupDamaged,  // the backup fails the check too: the damaged stage is kept
    ReplaceFailed,  // the backup could not be put in place: the damaged stage is kept
};

// Puts the backup of a damaged stage in its place. The damaged file is only ever
// replaced in one step by a checked copy of the backup, never deleted before; the
// backup is removed once it stands at the stage's path.
StageRecovery RestoreStageFromBackup(const std::string& storedPath);
StageRecovery RestoreStageFromBackup(const PathForms& path);

// What the editor's check found, with the texts it shows.
struct StageFileCheck {
    int pass = 1;             // the load may go on
    bool recovered = false;
    std::string errorText;    // for the error box, empty for none
    std::string noticeText;   // for the recovery notice, empty for none
    std::string noticeTitle;
};

// The editor's damage check: an intact, old or missing file passes; a damaged one is
// restored from its backup and passes, or, with no usable backup, is kept and refused.
StageFileCheck CheckStageFileForEditor(const std::string& storedPath);
StageFileCheck CheckStageFileForEditor(const PathForms& path);

// The game's check: a damaged file is refused with this text; no recovery.
std::string StageDamagedText(const std::string& storedPath);
