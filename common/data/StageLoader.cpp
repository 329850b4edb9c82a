/*
 * Checks a stage file for damage, reads it on a worker thread and hands the result to the caller's
 * stage. LoadStageFile settles the path, runs the check, then starts the worker on a job of its
 * own and keeps calling the pump until the worker ends. The caller's stage receives the contents
 * only after a complete read and, in the game, the hero test.
 */
#include "data/StageLoader.h"

#include "data/StageFileCheck.h"
#include "framework/CheckedVector.h"
#include "framework/DataRecord.h"
#include "framework/FormatString.h"
#include "framework/Log.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"

namespace {

// ステージファイル %s の読み込みに失敗しました！
const char* const kLoadFailedFormat =
    "\x83X\x83" "e\x81[\x83W\x83t\x83@\x83" "C\x83\x8B %s \x82\xCC\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x82\xC9\x8E\xB8"
    "\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81I";
// ステージファイル %s を読み込むスレッドを開始できませんでした！
const char* const kThreadFailedFormat =
    "\x83X\x83" "e\x81[\x83W\x83t\x83@\x83" "C\x83\x8B %s \x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDE\x83X\x83\x8C\x83" "b\x83h\x82\xF0\x8AJ\x8En\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81I";
// 主人公が配置されていないのでプレイできません！
const char* const kNoHeroText =
    "\x8E\xE5\x90l\x8C\xF6\x82\xAA\x94z\x92u\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xC8\x82\xA2\x82\xCC\x82\xC5\x83v"
    "\x83\x8C\x83" "C\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81I";

// Shared by the two threads in turn: the caller fills in the path and form before the start, the
// worker fills the stage and the result, and the caller reads those once the worker has ended.
struct LoadJob {
    explicit LoadJob(StageForm form) : stage(form) {}
    std::string path;
    cStage stage;
    int32_t succeeded = 0;
    std::string error;
    std::string reason;  // for the box
};

} // namespace

unsigned LoadStageFileThread(void* argument)
{
    auto* job = static_cast<LoadJob*>(argument);
    job->succeeded = job->stage.Load(job->path.c_str());
    if (!job->succeeded) {
        // Both texts are fetched on the thread that did the reading and travel back in the job.
        job->error = LastDataFileError();
        job->reason = LastDataFileReason();
    }
    return static_cast<unsigned>(job->succeeded);
}

int CheckStageFile(const std::string& path, StageForm form)
{
    return CheckStageFile(FormsOf(path), form);
}

int CheckStageFile(const PathForms& path, StageForm form)
{
    if (form == StageForm::Game) {
        // Only the result Damaged stops the game; every other result lets the load go on.
        if (CheckStageFileEnd(path) != StageFileEnd::Damaged)
            return 1;
        ErrMesBox(StageDamagedText(path.stored).c_str());
        RequestFatalClose();
        return 0;
    }
    StageFileCheck check = CheckStageFileForEditor(path);
    if (!check.errorText.empty())
        ErrMesBox(check.errorText.c_str());
    if (!check.noticeText.empty())
        MesBox(check.noticeText.c_str(), check.noticeTitle.c_str(), MB_OK);
    return check.pass;
}

int LoadStageFile(cStage& stage, cThread& thread, const std::string& path, int32_t findNewest, cStage* settings,
                  const StageLoadPump& pump)
{
    const StageForm form = stage.Form();
    std::string stored = path;
    stage.m_bFindNewest = findNewest;
    // Without a match the load ends here with 0, before any box of this function and with
    // m_bLoaded unchanged.
    if (findNewest && !FindVersionedFile(stored, path, kStageExtension))
        return 0;
    if (form == StageForm::Game)
        MakeRelativePath(stored);
    stage.m_strLoadPath = stored;

    if (!CheckStageFile(FormsOf(stored), form))
        return 0;

    // Stays 0 on every failure below; only a completed takeover sets it to 1.
    stage.m_bLoaded = 0;
    // The job lives in this stack frame while the worker holds a pointer to it, so both ways out
    // after a successful start call thread.Exit() first.
    LoadJob job(form);
    job.path = stored;
    // In-memory settings that a file of any version leaves as they were.
    job.stage.m_nWheelDirection = stage.m_nWheelDirection;
    if (!thread.Start(LoadStageFileThread, &job)) {
        // The file was never read: the box says what failed.
        WriteLog("%s: the loader thread could not start", stored.c_str());
        ErrMesBoxF(kThreadFailedFormat, stored.c_str());
        return 0;
    }
    // A quit that is already waiting abandons the load even when the worker is quick.
    for (;;) {
        if (pump && pump()) {
            WriteECLog("msg.message == WM_QUIT");
            thread.Exit();
            return 0;
        }
        // The short wait paces the loop; while the worker is still running, the pump gets its next
        // turn after it.
        if (thread.AwaitEndFor(1))
            break;
    }
    thread.Exit();

    if (!job.succeeded) {
        WriteLog("%s", job.error.c_str());
        ErrMesBox(WithReason(FormatString(kLoadFailedFormat, stored.c_str()), job.reason).c_str());
        return 0;
    }
    if (form == StageForm::Game && !job.stage.HasHero()) {
        ErrMesBox(kNoHeroText);
        RequestFatalClose();
        return 0;
    }
    stage.TakeLoaded(std::move(job.stage));
    stage.m_bLoaded = 1;
    // Copied from `stage`, because job.stage has been moved from by now.
    if (settings)
        settings->AssignSettings(stage, 1);
    return 1;
}
