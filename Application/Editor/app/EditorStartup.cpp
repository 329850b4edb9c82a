/*
 * Takes the editor from its report log to its exit code, and decides when the edit configuration
 * is written. EditorMain wraps RunEditor, which takes the single-instance lock, opens the log,
 * lets InitEditor load the project and build the windows, then hands control to the shell's
 * message loop and finally to UnInitEditor. UnInitEditor runs only after a full start.
 * SaveEditConfig and EditConfigSavesHeld share two file-level variables: a save asked for during a
 * hold is remembered and written when the last hold ends.
 */
#include "app/EditorStartup.h"

#include "data/ProjectFolders.h"
#include "framework/ChangedFiles.h"
#include "framework/DataRecord.h"
#include "framework/FileProblem.h"
#include "framework/Log.h"
#include "framework/Path.h"
#include "framework/ProgramEnd.h"
#include "framework/SingleInstance.h"
#include "framework/Timer.h"

#include <utility>

namespace {

// エディター
const char* const kMutexName = "\x83G\x83" "f\x83" "B\x83^\x81[";
// 既に起動しています
const char* const kAlreadyRunning = "\x8A\xF9\x82\xC9\x8BN\x93\xAE\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// 二重起動
const char* const kAlreadyRunningTitle = "\x93\xF1\x8F" "d\x8BN\x93\xAE";
// EditConfig.Load 失敗
const char* const kEditConfigLoadFailed = "EditConfig.Load \x8E\xB8\x94s";
// プロジェクトのロードに失敗しました！フォルダやファイルの位置や名称が変更された可能性があります！
const char* const kProjectLoadFailed = "\x83v\x83\x8D\x83W\x83" "F\x83N\x83g\x82\xCC\x83\x8D\x81[\x83h\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I\x83t\x83H\x83\x8B\x83_\x82\xE2\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x88\xCA\x92u\x82\xE2\x96\xBC\x8F\xCC\x82\xAA\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xBD\x89\xC2\x94\\\x90\xAB\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7\x81I";

// Number of EditConfigSavesHeld objects alive. Plain variables without a lock, so holds and saves
// have to stay on one thread.
int g_savesHeld = 0;
cEditConfig* g_heldSave = nullptr;  // the configuration a held save asked for last

} // namespace

bool LoadEditConfig(cEditConfig& config)
{
    if (config.Load(kEditConfigFile))
        return true;
    WriteLog("%s", kEditConfigLoadFailed);
    return false;
}

EditConfigSavesHeld::EditConfigSavesHeld()
{
    ++g_savesHeld;
}

EditConfigSavesHeld::~EditConfigSavesHeld()
{
    // Holds nest: with two alive, the inner end takes 2 to 1 and writes nothing, the outer takes 1
    // to 0 and writes once. The count is already 0 when SaveEditConfig runs, so it writes instead
    // of holding again.
    if (--g_savesHeld == 0 && g_heldSave)
        SaveEditConfig(*std::exchange(g_heldSave, nullptr));
}

EditConfigSaveResult SaveEditConfig(cEditConfig& config)
{
    if (g_savesHeld) {
        // Only the address is kept, so changes made later in the hold are written too. The
        // configuration must outlive the last hold.
        g_heldSave = &config;
        return kEditConfigSaveHeld;
    }
    // The editor's own settings: the last editor to write them wins, with no question.
    const ChangedFilesUnasked unasked;
    if (config.Save(kEditConfigFile))
        return kEditConfigSaved;
    TellSaveFailed(kEditConfigFile, LastDataFileError(), LastDataFileReason());
    return kEditConfigNotSaved;
}

bool InitEditor(EditorProject& project, IEditorShell& shell)
{
    SetDataVersion(kCurrentDataVersion, 0);
    // Another editor on the same folder may save a file between this one's read and save.
    SetChangedFileQuestion(AskAboutChangedFile);
    // Comes before CreateProjectFolders, so a folder that turns out to be no project gets no
    // folders made in it.
    if (!CreateDefaultData(nullptr))
        return false;
    CreateProjectFolders();
    RemoveProjectLeftovers();
    shell.InitMusic();
    if (!shell.InitSoundPreview())
        return false;
    // A failed load does not end the start. The bar heights below come from this configuration, so
    // it is read before them and before the windows are made.
    LoadEditConfig(project.config);
    shell.SetFrameMetrics(project.config.m_nToolBarHeight, project.config.m_nStatusBarHeight);
    if (!LoadProject(project, shell.Images())) {
        ErrMesBox(kProjectLoadFailed);
        // UnInitEditor does not run after a failed start, so the cleared path is written here. The
        // next start then has no last stage to reopen.
        project.config.m_strLastStage.clear();
        SaveEditConfig(project.config);
        return false;
    }
    ReopenLastStage(project, project.config.m_strLastStage);
    if (!shell.CreateWindows()) {
        ReportOutOfMemory();
        return false;
    }
    return true;
}

void UnInitEditor(EditorProject& project, IEditorShell& shell, bool initDone)
{
    // After a partial start the open stage's path may not be set yet, and writing it would wipe
    // the remembered stage.
    if (initDone) {
        project.config.m_strLastStage = project.state.m_strStagePath;
        SaveEditConfig(project.config);
    }
    if (!SaveGValInfoFile(project.commonVarNames, kGValInfoFileName))
        WriteLog("%s", LastDataFileError().c_str());
    SetChangedFileQuestion({});
    shell.ReleaseSound();
}

namespace {

int RunEditor(EditorProject& project, IEditorShell& shell)
{
    StartStopwatch();
    SetECLog(0, kEditorECLog);
    // A second copy leaves the running copy's log whole: its lines follow that copy's.
    cSingleInstance instance(kMutexName);
    // Acquired before the log opens, because the result decides how the log is opened.
    const cSingleInstance::Result lock = instance.Acquire();
    StartProgramReportLog(kEditorReportLog, "pellicor-editor", lock != cSingleInstance::Result::Taken);
    WriteLog("App : ver %s", "680");
    StartSystemReport();
    // Its destructor finishes the system report on each return below, early ones included.
    struct SystemReportEnd {
        ~SystemReportEnd() { FinishSystemReport(); }
    } systemReportEnd;

    if (lock == cSingleInstance::Result::Taken) {
        MesBoxTo(nullptr, kAlreadyRunning, kAlreadyRunningTitle, MB_OK);
        NoteFailure("another copy of the editor runs for this user (one at a time, whatever its project)");
        return kEditorExitStartupFailed;
    }
    // An unusable lock is only noted; the start goes on without the guard.
    if (lock == cSingleInstance::Result::Unusable)
        WriteLog("%s", UnguardedStartNote(instance).c_str());
    if (!shell.RegisterWindowClass() || !InitEditor(project, shell))
        return kEditorExitStartupFailed;
    const int exitCode = shell.RunMessageLoop();
    UnInitEditor(project, shell, true);
    instance.Release();
    return exitCode;
}

}  // namespace

int EditorMain(EditorProject& project, IEditorShell& shell)
{
    ResetProgramEnd();
    int exitCode = RunEditor(project, shell);
    // Only the normal code is replaced; a different quit code from the message loop passes through
    // as it is.
    if (exitCode == kEditorExitNormal && FatalEndNoted())
        exitCode = kEditorExitStartupFailed;
    WriteEndLine(exitCode);
    return exitCode;
}
