/*
 * Carries the edited stage, its palette and the common palette between memory and disk, with the
 * dialogs and prompts around each step. The two commands that replace the stage go through
 * ConfirmSave first, then change the stage, restart the undo history and clear the modified flag.
 * SaveStage chooses between writing over the current file and asking for a name, and both ways end
 * in WriteStage. The stage path and the modified flags live in the shared edit state and decide
 * what is asked and where a save goes; a failed save leaves them as they were.
 */
#include "stage/StageFiles.h"

#include "data/StageLoader.h"
#include "framework/FileDialog.h"
#include "framework/FileProblem.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/Path.h"
#include "framework/TempFile.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// ステージを読み込んでいます...
const char* const kLoadingText = "\x83X\x83" "e\x81[\x83W\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xF1\x82\xC5\x82\xA2\x82\xDC\x82\xB7...";
// ステージの読み込み
const char* const kLoadingTitle = "\x83X\x83" "e\x81[\x83W\x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD";
// ステージを保存しています...
const char* const kSavingText = "\x83X\x83" "e\x81[\x83W\x82\xF0\x95\xDB\x91\xB6\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7...";
// ステージの保存
const char* const kSavingTitle = "\x83X\x83" "e\x81[\x83W\x82\xCC\x95\xDB\x91\xB6";
// 読み込むファイルの選択
const char* const kOpenTitle = "\x93\xC7\x82\xDD\x8D\x9E\x82\xDE\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x91I\x91\xF0";
// 保存先のファイルの選択
const char* const kSaveTitle = "\x95\xDB\x91\xB6\x90\xE6\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x91I\x91\xF0";
// Pellicor本体が存在するドライブとステージファイルが存在するドライブとが異なります！\nPellicorにおける全てのデータファイルは同一ドライブに保存することを推奨します。
const char* const kOtherDrive = "Pellicor\x96{\x91\xCC\x82\xAA\x91\xB6\x8D\xDD\x82\xB7\x82\xE9\x83h\x83\x89\x83" "C\x83u\x82\xC6\x83X\x83" "e\x81[\x83W\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x91\xB6\x8D\xDD\x82\xB7\x82\xE9\x83h\x83\x89\x83" "C\x83u\x82\xC6\x82\xAA\x88\xD9\x82\xC8\x82\xE8\x82\xDC\x82\xB7\x81I\nPellicor\x82\xC9\x82\xA8\x82\xAF\x82\xE9\x91S\x82\xC4\x82\xCC\x83" "f\x81[\x83^\x83t\x83@\x83" "C\x83\x8B\x82\xCD\x93\xAF\x88\xEA\x83h\x83\x89\x83" "C\x83u\x82\xC9\x95\xDB\x91\xB6\x82\xB7\x82\xE9\x82\xB1\x82\xC6\x82\xF0\x90\x84\x8F\xA7\x82\xB5\x82\xDC\x82\xB7\x81" "B";
// まだプレイヤーが配置されていないので遊ぶことはできません！
const char* const kNoHeroWarning = "\x82\xDC\x82\xBE\x83v\x83\x8C\x83" "C\x83\x84\x81[\x82\xAA\x94z\x92u\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x97V\x82\xD4\x82\xB1\x82\xC6\x82\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81I";
// 警告
const char* const kWarningTitle = "\x8Cx\x8D\x90";
// バックアップファイルの削除に失敗しました！
const char* const kBackupNotDeleted = "\x83o\x83" "b\x83N\x83" "A\x83" "b\x83v\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x8D\xED\x8F\x9C\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I";
// 現在編集中のステージのファイル名が変更された可能性があります。\nステージファイルを開き直さないとデータの上書き保存やテストプレイに失敗する可能性があります。
const char* const kPathChanged = "\x8C\xBB\x8D\xDD\x95\xD2\x8FW\x92\x86\x82\xCC\x83X\x83" "e\x81[\x83W\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xAA\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xBD\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\n\x83X\x83" "e\x81[\x83W\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x8AJ\x82\xAB\x92\xBC\x82\xB3\x82\xC8\x82\xA2\x82\xC6\x83" "f\x81[\x83^\x82\xCC\x8F\xE3\x8F\x91\x82\xAB\x95\xDB\x91\xB6\x82\xE2\x83" "e\x83X\x83g\x83v\x83\x8C\x83" "C\x82\xC9\x8E\xB8\x94s\x82\xB7\x82\xE9\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B";
// ステージが変更された可能性があります。\n保存しますか？
const char* const kStageChanged = "\x83X\x83" "e\x81[\x83W\x82\xAA\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xBD\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\n\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// コモンパレットが変更された可能性があります。\n保存しますか？
const char* const kCommonChanged = "\x83R\x83\x82\x83\x93\x83p\x83\x8C\x83" "b\x83g\x82\xAA\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xBD\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81" "B\n\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 保存確認
const char* const kConfirmTitle = "\x95\xDB\x91\xB6\x8Am\x94" "F";
// ステージファイル %s の保存に失敗しました！
const char* const kStageNotSaved = "\x83X\x83" "e\x81[\x83W\x83t\x83@\x83" "C\x83\x8B %s \x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I";
// ステージパレットファイル %s の読み込みに失敗しました！
const char* const kPaletteNotLoaded = "\x83X\x83" "e\x81[\x83W\x83p\x83\x8C\x83" "b\x83g\x83t\x83@\x83" "C\x83\x8B %s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I";
// ステージパレットファイル %s の保存に失敗しました！
const char* const kPaletteNotSaved = "\x83X\x83" "e\x81[\x83W\x83p\x83\x8C\x83" "b\x83g\x83t\x83@\x83" "C\x83\x8B %s \x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I";
// コモンパレット %s の保存に失敗しました！
const char* const kCommonNotSaved = "\x83R\x83\x82\x83\x93\x83p\x83\x8C\x83" "b\x83g %s \x82\xCC\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I";

// The open dialogs take their folder without a closing backslash and the save dialogs with one.
// The old-version and backup folders need it too, because a file name is joined straight onto
// them.
const char* const kStageFolder = "data\\vekm";
const char* const kStageSaveFolder = "data\\vekm\\";
const char* const kOldVersionFolder = "data\\vekm\\old_ver\\";
const char* const kBackupFolder = "data\\work\\";
const char* const kPaletteFolder = "data\\vekp";
const char* const kPaletteSaveFolder = "data\\vekp\\";
// Filters as description and pattern pairs, ended by an empty string.
const char kStageOpenFilter[] = "StageFile ( *.vekm_* )\0*.vekm_*\0\0";
// Both filters hold zeros inside the text, so they are passed as plain arrays; a std::string built
// from one would end at the first zero.
const char kPaletteFilter[] = "StagePaletteFile ( *.vekp )\0*.vekp\0\0";

// Works on a copy, since StripDirectory edits its argument: "data\vekm\a.vekm_680" gives
// "a.vekm_680", ready to be joined to another folder.
std::string FileNameOf(const std::string& path)
{
    std::string name = path;
    StripDirectory(name);
    return name;
}

// Moves a file as MoveFileEx with copying allowed does: never over an existing file. The
// place is the program's own choice: a refusal of the gate is told.
void MoveFileTo(const std::string& from, const std::string& to)
{
    // A move that fails with refused still empty brings no box, and callers learn of neither kind
    // of failure because nothing is returned.
    std::string refused;
    if (!MoveOwnFile(ResolvePath(from), ResolvePath(to), &refused) && !refused.empty())
        TellSaveFailed(to, to + ": " + refused, "");
}

// The box for a file that could not be read or written, with its reason; 0.
int FileFailed(const char* format, const std::string& path)
{
    // Call this right after the operation that failed: the log line and the box take their reason
    // from the last data file error, not from an argument. The fixed 0 lets callers fail and
    // report in one return statement.
    WriteLog("%s", LastDataFileError().c_str());
    SaveFailureBoxTo(MessageBoxes().ActiveWindow(), WithDataFileReason(FormatString(format, path.c_str())));
    return 0;
}

} // namespace

std::string CurrentStageExtension()
{
    // There is no leading dot: SaveAs puts "*." in front for its filter, and SaveStage compares
    // the text with what GetExtension gives.
    return FormatString("%s_%s", kStageExtension, "680");
}

std::string MainWindowTitle(const std::string& stagePath)
{
    return stagePath.empty() ? std::string("Pellicor") : FormatString("%s  %s", "Pellicor", stagePath.c_str());
}

// Keeps references to all six arguments and owns none of them, so each must outlive this object.
cStageFiles::cStageFiles(cStage& stage, cStageEditState& state, cPalette& commonPalette, cPrjOption& options,
                         cThread& loader, IStageFilesHost& host)
    : m_Stage(stage), m_State(state), m_CommonPalette(commonPalette), m_Options(options), m_Loader(loader),
      m_Host(host)
{
}

void cStageFiles::ClearUndo()
{
    // The counts must be emptied before the controls are refreshed, because the controls follow
    // the counts.
    m_State.ClearUndo();
    m_Host.UpdateUndoControls();
}

// Runs after a cancelled file dialog, in which the user may have renamed or deleted the open file.
// It only warns and keeps the stored path; a stage without a path brings no warning.
void cStageFiles::CheckStagePath()
{
    if (m_State.m_strStagePath.empty() || PathExists(m_State.m_strStagePath))
        return;
    MesBoxTo(m_Host.Owner(), kPathChanged, kWarningTitle, MB_OK);
}

int cStageFiles::OpenStage()
{
    std::string path;
    if (!OpenFileDialog(m_Host.Owner(), path, kStageOpenFilter, kStageFolder, kOpenTitle, nullptr, 0)) {
        CheckStagePath();
        return 0;
    }
    // Reached only once a file is chosen, so a cancelled dialog keeps the history. Steps of the
    // old stage must not be left to be applied to the new one.
    ClearUndo();
    // A path that cannot be made a project path brings a notice and nothing more; loading goes on.
    if (!MakeProjectPath(path))
        ErrMesBox(kOtherDrive);
    // The notice is shown as the worker starts reading, so that it is painted while the
    // file is read. The loader names the file in its own box; the stage in memory stays
    // as it was.
    bool noticeShown = false;
    auto showNotice = [&] {
        // exchange sets the flag and hands back its old value, so the notice opens on the first
        // call and later calls find it already set.
        if (!std::exchange(noticeShown, true))
            m_Host.ShowProgress(kLoadingText, kLoadingTitle);
        return false;
    };
    if (!LoadStageFile(m_Stage, m_Loader, path, 0, nullptr, showNotice)) {
        // This can run without the notice having been shown, when loading fails before the
        // callback is called, so the host has to accept a close without a show. The history was
        // emptied above and is set up again for the stage that stayed.
        m_Host.CloseProgress();
        m_State.InitUndo(m_Stage);
        m_Host.UpdateUndoControls();
        return 0;
    }
    // Set only after a successful load, so a failure keeps the old path. Restarting the history
    // and clearing the modified flag are left to OpenStageCommand.
    m_State.m_bStageOpen = 1;
    m_State.m_strStagePath = path;
    m_Host.CloseProgress();
    return 1;
}

int cStageFiles::WriteStage(const std::string& path)
{
    // Checked before anything is written, and for both ways of saving, since SaveInPlace and
    // SaveAs each come through here. The refusal has its own reason text because no data file
    // operation has failed yet.
    if (LeadsOutsideProject(path)) {
        WriteLog("%s: not saved, the file is a link that leads outside the project folder", path.c_str());
        const std::string reason = FileErrorReason(kFileLinkOutsideProject);
        ErrMesBox(WithReason(FormatString(kStageNotSaved, path.c_str()), reason).c_str());
        return 0;
    }
    // A named local lasts until the function returns and so covers the Save below; an unnamed
    // temporary would be gone before Save ran.
    const ChosenByUser chosen;  // or named by the project: links are followed inside it
    return m_Stage.Save(path.c_str()) ? 1 : FileFailed(kStageNotSaved, path);
}

int cStageFiles::SaveStage(int32_t overwrite)
{
    // Only a warning: a stage without a hero is still saved.
    if (!m_Stage.HasHero())
        MesBoxTo(m_Host.Owner(), kNoHeroWarning, kWarningTitle, MB_OK);
    // Done on the stage in memory before writing, so the file and the editor hold the same heroes.
    m_Stage.RemoveExtraHeroes();
    std::string extension;
    GetExtension(extension, m_State.m_strStagePath);
    // Saving in place needs a path, the overwrite request and the current extension, compared
    // without regard to case. With "vekm_680" current, "a.vekm_670" goes to SaveAs, which then
    // proposes "a.vekm_680".
    if (!m_State.m_strStagePath.empty() && overwrite && EqualsNoCase(extension, CurrentStageExtension()))
        return SaveInPlace();
    return SaveAs(overwrite);
}

int cStageFiles::SaveInPlace()
{
    // An unmodified stage counts as saved and the disk is not touched.
    if (!m_State.bStageModified)
        return 1;
    const std::string& path = m_State.m_strStagePath;
    m_Host.ShowProgress(kSavingText, kSavingTitle);
    // The backup is a copy: the file stays in place until the new one replaces it whole.
    // The copy itself is saved as any file is, so that a backup is whole or absent.
    const std::string backup = FormatString("%s%s", kBackupFolder, FileNameOf(path).c_str());
    cReplacingFile copy;
    const bool opened = copy.Open(ResolvePath(backup));
    // Only a link leading outside the project is told to the user. Other backup failures pass
    // quietly, and in no case does a missing backup stop the save.
    if (!opened && copy.ErrorNumber() == EXDEV)
        TellSaveFailed(backup, backup + ": " + copy.Error(), FileErrorReason(kFileLinkOutsideProject));
    // The calls run left to right and stop at the first failure, so backedUp is true only when the
    // copy was opened, filled and committed.
    const bool backedUp = opened && copy.CopyFrom(ResolvePath(path)) && copy.Commit();
    std::error_code error;
    const int written = WriteStage(path);
    // remove runs whenever a backup was made, after a failed write too, because the stage file was
    // never moved away. The message appears only after a good write, and the error_code form
    // returns false on a file error instead of throwing.
    if (backedUp && !std::filesystem::remove(ResolvePath(backup), error) && written)
        DebugMesBoxF("%s", kBackupNotDeleted);
    m_Host.CloseProgress();
    if (!written)
        return 0;
    // Not reached when the write failed, so the stage stays marked and ConfirmSave will ask about
    // it again.
    m_State.bStageModified = 0;
    return 1;
}

int cStageFiles::SaveAs(int32_t overwrite)
{
    // A copy, not a reference: the stored path is replaced below, while RetireOldVersion still
    // needs the old one.
    const std::string oldPath = m_State.m_strStagePath;
    const std::string extension = CurrentStageExtension();
    std::string path;
    // With overwrite the dialog starts from the old path under the current extension; without it
    // path stays empty and no name is proposed.
    if (overwrite && !oldPath.empty())
        ChangeExtension(path, oldPath, extension.c_str());
    const std::string pattern = "*." + extension;
    std::string filter = "StageFile ( " + pattern + " )";
    // The zeros are pushed one by one, because appending the literal "\0" would add nothing. The
    // text becomes description, zero, pattern, zero, zero, the same form as the fixed filters
    // above.
    filter.push_back('\0');
    filter += pattern;
    filter.push_back('\0');
    filter.push_back('\0');
    if (!SaveFileDialog(m_Host.Owner(), path, kStageSaveFolder, kSaveTitle, filter.c_str(), extension.c_str(),
                        !path.empty())) {
        CheckStagePath();
        return 0;
    }
    m_Host.ShowProgress(kSavingText, kSavingTitle);
    if (!WriteStage(path)) {
        m_Host.CloseProgress();
        return 0;
    }
    // The file is already written under the chosen path; this only settles the form in which the
    // path is remembered.
    if (!MakeProjectPath(path))
        ErrMesBox(kOtherDrive);
    m_State.m_strStagePath = path;
    // The old file is touched only after the new one is written and the new path stored, since
    // RetireOldVersion compares against the stored path.
    if (!oldPath.empty() && overwrite)
        RetireOldVersion(oldPath);
    m_State.bStageModified = 0;
    m_Host.CloseProgress();
    return 1;
}

void cStageFiles::RetireOldVersion(const std::string& oldPath)
{
    // Whole paths without extensions are compared, so the folder counts as well. Saving
    // "a.vekm_670" as "a.vekm_680" retires the old file; saving it as "b.vekm_680", or into
    // another folder, leaves it alone.
    std::string oldStem = oldPath, newStem = m_State.m_strStagePath;
    RemoveExtension(oldStem);
    RemoveExtension(newStem);
    // Only the same stage saved in the current version; never the file just written.
    if (!EqualsNoCase(oldStem, newStem) || EqualsNoCase(oldPath, m_State.m_strStagePath))
        return;
    // A policy other than move and delete keeps the old file where it is. A failed deletion is
    // ignored, as the new version is already saved.
    if (m_Options.m_nOldVersionPolicy == cPrjOption::kOldVersionMove) {
        MoveFileTo(oldPath, FormatString("%s%s", kOldVersionFolder, FileNameOf(oldPath).c_str()));
    } else if (m_Options.m_nOldVersionPolicy == cPrjOption::kOldVersionDelete) {
        std::error_code error;
        std::filesystem::remove(ResolvePath(oldPath), error);
    }
}

int cStageFiles::LoadStagePalette()
{
    std::string chosen;
    // Cancelling returns 0 without a box and changes nothing; an unreadable file also returns 0,
    // but through FileFailed, which shows one.
    if (!OpenFileDialog(m_Host.Owner(), chosen, kPaletteFilter, kPaletteFolder, kOpenTitle, "vekp", 0))
        return 0;
    if (!m_Stage.LoadPaletteFile(chosen.c_str(), 0))
        return FileFailed(kPaletteNotLoaded, chosen);
    m_State.bStageModified = 0;
    return 1;
}

int cStageFiles::SaveStagePalette()
{
    std::string chosen;
    if (!SaveFileDialog(m_Host.Owner(), chosen, kPaletteSaveFolder, kSaveTitle, kPaletteFilter, "vekp", 0))
        return 0;
    // Has to exist before SavePaletteFile is called and lasts until the return, as in WriteStage.
    const ChosenByUser byUser;
    return m_Stage.SavePaletteFile(chosen.c_str()) ? 1 : FileFailed(kPaletteNotSaved, chosen);
}

int cStageFiles::SaveCommonPalette()
{
    // The path is fixed, so no dialog opens. After a failure the flag stays set, and the next
    // ConfirmSave asks again.
    if (!m_CommonPalette.Save(kCommonPaletteFile))
        return FileFailed(kCommonNotSaved, kCommonPaletteFile);
    m_State.bCommonPaletteModified = 0;
    return 1;
}

int cStageFiles::ConfirmSave()
{
    // The stage and the common palette are asked about separately, the stage first. Answering no
    // moves on without clearing the flag, so a cancel at the second question still leaves the
    // unsaved stage marked as modified.
    if (m_State.m_bStageOpen && m_State.bStageModified) {
        const int answer = MesBoxTo(m_Host.Owner(), kStageChanged, kConfirmTitle, MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return 0;
        if (answer == IDYES) {
            const int saved = SaveStage(1);
            if (saved)
                m_State.bStageModified = 0;
            // Refreshed whether or not the save worked, and before the return below, because
            // SaveAs may have stored a new path.
            m_Host.UpdateTitle();
            if (!saved)
                return 0;
        }
    }
    if (m_State.bCommonPaletteModified) {
        // Cancelling here returns 0 even when the stage was just saved; that save is not undone.
        const int answer = MesBoxTo(m_Host.Owner(), kCommonChanged, kConfirmTitle, MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return 0;
        if (answer == IDYES && !SaveCommonPalette())
            return 0;
    }
    return 1;
}

int cStageFiles::OpenStageCommand()
{
    // The order matters: OpenStage runs only when ConfirmSave lets the current work go.
    if (!ConfirmSave() || !OpenStage())
        return 0;
    // The history is set up from the stage just loaded, so this has to follow OpenStage.
    m_State.InitUndo(m_Stage);
    m_Host.UpdateUndoControls();
    m_State.bStageModified = 0;
    return 1;
}

int cStageFiles::CloseStageCommand()
{
    if (!ConfirmSave())
        return 0;
    m_State.m_bStageOpen = 0;
    m_State.m_strStagePath.clear();
    // Reset must come before InitUndo, which takes the emptied stage as its starting point. The
    // path is cleared as well, so a later save cannot go to the closed file.
    m_Stage.Reset();
    m_State.InitUndo(m_Stage);
    m_Host.UpdateUndoControls();
    m_State.bStageModified = 0;
    return 1;
}
