/*
 * Decides whether a stage file was written to its end by comparing its last four bytes with a
 * fixed marker, and puts a backup in place of one that was not. The editor's check runs the end
 * test first and tries recovery only on a damaged result, then turns the outcome into a pass flag
 * and message texts. Overloads taking a stored path resolve it once and hand both forms on.
 */
#include "data/StageFileCheck.h"

#include "framework/FormatString.h"
#include "framework/Path.h"
#include "framework/TempFile.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// 破損ファイル %s を復旧しました！\n※ただし、前回の更新内容が保存されていない可能性があります…
const char* const kRecoveredFormat =
    "\x94\x6a\x91\xb9\x83\x74\x83\x40\x83\x43\x83\x8b %s \x82\xf0\x95\x9c\x8b\x8c\x82\xb5\x82\xdc\x82\xb5\x82\xbd"
    "\x81\x49\n\x81\xa6\x82\xbd\x82\xbe\x82\xb5\x81\x41\x91\x4f\x89\xf1\x82\xcc\x8d\x58\x90\x56\x93\xe0\x97\x65"
    "\x82\xaa\x95\xdb\x91\xb6\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xc8\x82\xa2\x89\xc2\x94\x5c\x90\xab\x82\xaa\x82"
    "\xa0\x82\xe8\x82\xdc\x82\xb7\x81\x63";
// ファイルの復旧
const char* const kRecoveredTitle = "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x95\x9c\x8b\x8c";
// 破損ファイルの削除に失敗しました！
const char* const kReplaceFailedText =
    "\x94\x6a\x91\xb9\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x8d\xed\x8f\x9c\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82"
    "\xdc\x82\xb5\x82\xbd\x81\x49";
// ステージファイル %s が破損しています！
const char* const kDamagedFormat =
    "\x83\x58\x83\x65\x81\x5b\x83\x57\x83\x74\x83\x40\x83\x43\x83\x8b %s \x82\xaa\x94\x6a\x91\xb9\x82\xb5\x82\xc4"
    "\x82\xa2\x82\xdc\x82\xb7\x81\x49";

// The end check of a file given by its Linux path.
StageFileEnd CheckEndAt(const std::string& linuxPath)
{
    FILE* fp = OpenRegularStream(linuxPath);
    struct stat st{};
    if (!fp || ::fstat(::fileno(fp), &st) != 0) {
        if (fp)
            std::fclose(fp);
        return StageFileEnd::Unopened;
    }
    // Damaged stands until a test below proves otherwise, so a file too short for its version
    // number ends up here too.
    StageFileEnd result = StageFileEnd::Damaged;
    int32_t version = 0;
    int32_t marker = 0;
    if (std::fread(&version, 4, 1, fp) == 1) {
        // Version 173 already ends with the marker but still counts as Unchecked; 174 is the first
        // one tested. The size test keeps marker and version apart: in a 6-byte file the last four
        // bytes would start at offset 2, inside the version.
        if (version < kFirstCheckedStageVersion)
            result = StageFileEnd::Unchecked;
        else if (st.st_size >= 8 && std::fseek(fp, -4, SEEK_END) == 0 && std::fread(&marker, 4, 1, fp) == 1 &&
                 marker == kStageEndMarker)
            result = StageFileEnd::Intact;
    }
    std::fclose(fp);
    return result;
}

} // namespace

StageFileEnd CheckStageFileEnd(const std::string& storedPath)
{
    return CheckStageFileEnd(FormsOf(storedPath));
}

StageFileEnd CheckStageFileEnd(const PathForms& path)
{
    return CheckEndAt(path.onDisk);
}

std::string StageBackupPath(const std::string& storedPath)
{
    // Only the file name survives: "data\vekm\a.vekm_001" becomes "data\work\a.vekm_001".
    std::string name = storedPath;
    StripDirectory(name);
    return kStageBackupFolder + name;
}

StageRecovery RestoreStageFromBackup(const std::string& storedPath)
{
    return RestoreStageFromBackup(FormsOf(storedPath));
}

StageRecovery RestoreStageFromBackup(const PathForms& path)
{
    if (LeadsOutsideProject(path))
        return StageRecovery::ReplaceFailed;
    const std::string& target = path.onDisk;
    const std::string backup = ResolvePath(StageBackupPath(path.stored));
    // Tested before copying, so that an absent backup is told apart from a failed copy.
    if (CheckEndAt(backup) == StageFileEnd::Unopened)
        return StageRecovery::NoBackup;
    // The copy that will replace the stage is the one checked.
    cReplacingFile copy;
    if (!copy.Open(target) || !copy.CopyFrom(backup))
        return StageRecovery::ReplaceFailed;
    StageFileEnd end = CheckEndAt(copy.Temporary());
    // Unchecked is accepted as well, since a backup older than version 174 cannot be tested by its
    // marker.
    if (end != StageFileEnd::Intact && end != StageFileEnd::Unchecked)
        return StageRecovery::BackupDamaged;
    // Up to here the damaged stage is untouched. The backup is unlinked only after a successful
    // commit, so a failure leaves both files; the unlink result does not affect the outcome.
    if (!copy.Commit())
        return StageRecovery::ReplaceFailed;
    ::unlink(backup.c_str());
    return StageRecovery::Restored;
}

StageFileCheck CheckStageFileForEditor(const std::string& storedPath)
{
    return CheckStageFileForEditor(FormsOf(storedPath));
}

StageFileCheck CheckStageFileForEditor(const PathForms& path)
{
    const std::string& storedPath = path.stored;
    StageFileCheck check;
    // Unopened, Unchecked and Intact all leave with the default pass of 1 and empty texts.
    if (CheckStageFileEnd(path) != StageFileEnd::Damaged)
        return check;
    switch (RestoreStageFromBackup(path)) {
    case StageRecovery::Restored:
        // The pass flag stays 1, so the load goes on with the restored file.
        check.recovered = true;
        check.noticeText = FormatString(kRecoveredFormat, storedPath.c_str());
        check.noticeTitle = kRecoveredTitle;
        break;
    case StageRecovery::ReplaceFailed:
        check.pass = 0;
        check.errorText = kReplaceFailedText;
        break;
    case StageRecovery::NoBackup:
    case StageRecovery::BackupDamaged:
        check.pass = 0;
        check.errorText = StageDamagedText(storedPath);
        break;
    }
    return check;
}

std::string StageDamagedText(const std::string& storedPath)
{
    return FormatString(kDamagedFormat, storedPath.c_str());
}
