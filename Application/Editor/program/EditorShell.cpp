// The audio headers first: their members must not meet the toolkit's keyword macros.
#include "framework/audio/BgmManager.h"
#include "framework/audio/MciSoundSet.h"
#include "sdl/SdlAudioOutput.h"

#include "program/EditorShell.h"
#include "app/EditorStartup.h"
#include "commands/CommandDialogs.h"
#include "commands/CommandDialogsMore.h"
#include "database/DatabaseWindow.h"
#include "worldmap/SystemSheet.h"
#include "stagewin/StageSheet.h"
#include "framework/Path.h"

#include "program/FrameWindow.h"
#include "program/MainWindow.h"
#include "util/EdUtil.h"
#include "view/EditorImages.h"

#include "DisplayTrial.h"
#include "QtDialogs.h"
#include "Translations.h"
#include "WindowRegistry.h"
#include "WindowShow.h"
#include "data/EditorGlobals.h"
#include "framework/DisplayCrashGuard.h"
#include "framework/Log.h"
#include "framework/ProgramEnd.h"
#include "framework/Thread.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <thread>

namespace {

struct EditorWindowObjects {
    cWindowRegistry registry;
    cFrameWindow frame;
};

char g_OggNames[1][kBgmOggNameSize] = {"bgm\\Free.ogg"};
char g_MidiNames[1][kBgmMidiNameSize] = {"bgm\\Free.mid"};

class cQtEditorShell : public IEditorShell {
public:
    cQtEditorShell(EditorProject& project, EditorWindowObjects& windows) : project_(project), windows_(windows) {}

    bool RegisterWindowClass() override
    {
        cDialog::SetDialogScrollIds(1008, 1009);
        RegisterMainWindowResources();
        return true;
    }

    void InitMusic() override
    {
        bgm_.Init(1, g_OggNames, g_MidiNames, 1);
        SetDatabaseWindowAudio(&bgm_, &preview_);
        SetSystemSheetAudio(&bgm_, &preview_);
        SetStageSheetMusic(&bgm_);
        CommandEnvironment().playSound = [this](const std::string& path) {
            char name[kMaxPath + 8] = {};
            path.copy(name, kMaxPath - 1);
            return MciPlayFile(MciNotify(), preview_, 0, name, 0) != 0;
        };
        CommandProjectEnvironment().playMusic = [this](const std::string& path) {
            return bgm_.SetFile(0, path.c_str()) && bgm_.Play(0, 0, 1, 1);
        };
        CommandProjectEnvironment().stopMusic = [this] { bgm_.Stop(); };
    }

    bool InitSoundPreview() override
    {
        MciInit(preview_);
        const char* const files[] = {kEditorWaveFile, nullptr};
        return MciOpen(preview_, "waveaudio", files);
    }

    void SetFrameMetrics(int32_t toolBarHeight, int32_t statusBarHeight) override
    {
        cWindow::ToolbarRowHeight = toolBarHeight > 0 ? toolBarHeight : 28;
        cWindow::StatusBarHeight = statusBarHeight > 0 ? statusBarHeight : 20;
    }

    IEditorImages& Images() override
    {
        EditorBitmaps().m_pDatabase = &project_.database;
        return EditorBitmaps();
    }

    bool CreateWindows() override
    {
        windows_.frame.Bind(project_, windows_.registry);
        if (!windows_.frame.CreateFrame())
            return false;
        windows_.registry.InstallMessageHook();
        // The application's activation, as the frame window's WM_ACTIVATEAPP.
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, hFrameWnd, [](Qt::ApplicationState state) {
            if (hFrameWnd && (state == Qt::ApplicationActive || state == Qt::ApplicationInactive))
                SendMessage(hFrameWnd, WM_ACTIVATEAPP, state == Qt::ApplicationActive ? 1 : 0, 1);
        });
        windows_.frame.CreateMainWindow();
        bInitDone = 1;
        return lpMainWindow != nullptr;
    }

    int RunMessageLoop() override
    {
        QTimer audioDelay;
        audioDelay.setSingleShot(true);
        QObject::connect(&audioDelay, &QTimer::timeout, [this] { OpenAudioBeside(); });
        audioDelay.start(kAudioOpenDelayMs);
        QTimer pace;
        pace.setInterval(1000 / 60);
        while (!windows_.frame.Quit()) {
            const bool paced = bAppActive && lpMainWindow &&
                               (lpMainWindow->WantsFrames() || EditorWindows().WantsFrames(lpMainWindow->Context()));
            if (paced && !pace.isActive())
                pace.start();
            else if (!paced && pace.isActive())
                pace.stop();
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (windows_.frame.Quit())
                break;
            if (bAppActive)
                EditorIdle();
        }
        return 0;
    }

    void ReleaseSound() override
    {
        SetDatabaseWindowAudio(nullptr, nullptr);
        SetSystemSheetAudio(nullptr, nullptr);
        CommandEnvironment().playSound = nullptr;
        CommandProjectEnvironment().playMusic = nullptr;
        CommandProjectEnvironment().stopMusic = nullptr;
        MciRelease(preview_);
        bgm_.Release();
        cHook::UnhookAll();
        if (audioStart_.joinable())
            audioStart_.join();
        audio_.Close();
    }

private:
    // The device (and SDL with its libraries) opens on a thread of its own a second after
    // the windows are shown: loading the libraries holds the loader's lock, which the
    // start's threads take too, and the end of the session waits for it. What plays before
    // it is open is heard once it is.
    static constexpr int kAudioOpenDelayMs = 1000;
    void OpenAudioBeside()
    {
        if (audioStart_.joinable())
            return;
        auto open = [this] {
            std::string error;
            if (!audio_.Open(error))
                WriteLog("sound device: %s", error.c_str());
        };
        if (!TryStartThread(audioStart_, [open] {
                open();
                SdlAudioOutput::EndThread();
            }))
            open();
    }

    EditorProject& project_;
    EditorWindowObjects& windows_;
    SdlAudioOutput audio_;
    cBgmManager bgm_;
    MciSoundSet preview_;
    std::jthread audioStart_;  // last: joined before the members it opens are gone
};

// What Qt reads once and keeps, loaded beside the project: the picture readers first
// (their libraries take the loader's lock, which the picture read-ahead's threads need
// briefly), the font list, then the fonts the menu bar's kana and kanji fall back to.
void LoadQtCaches()
{
    QImageReader::supportedImageFormats();
    QFontDatabase::families();
    QFontMetrics(QApplication::font("QMenuBar")).horizontalAdvance(QString::fromUtf8("ファイル(&F)編集その他"));
}

} // namespace

int EditorProgramMain()
{
    RegisterEditorWindows();
    EditorGlobals<EditorWindowObjects> globals;
    EditorProject project = EditorProject::Of(globals);
    InstallEditorFaultHook([] {
        if (hFrameWnd)
            PostMessage(hFrameWnd, WM_CLOSE, 0, 0);
    });
    cQtEditorShell shell(project, globals.windows);
    const int code = EditorMain(project, shell);
    EditorWindows().Clear();
    return code;
}

namespace {

// A start that cannot go on before the project is touched: the reason on standard error
// and as the log's end line.
void OpenUnstartedLog()
{
    // Before the one-copy lock: the log may be a running copy's, so it is kept.
    StartProgramReportLog(kEditorReportLog, "pellicor-editor", false);
}

int EndUnstarted(const char* reason)
{
    OpenUnstartedLog();
    std::fprintf(stderr, "pellicor-editor: %s\n", reason);
    WriteLog("%s", reason);
    NoteFailure(reason);
    WriteEndLine(kEditorExitStartupFailed);
    return kEditorExitStartupFailed;
}

} // namespace

int RunEditorProgram(int argc, char** argv)
{
    // The toolkit waits for ever for a thread the system refuses it (a process limit):
    // the editor starts only where its own threads and the toolkit's can all be had.
    constexpr int kStartThreads = 13;
    if (!ThreadsCanStart(kStartThreads))
        return EndUnstarted("the system refuses new threads (a limit of processes): the editor cannot start");
    // The toolkit aborts where it finds no display.
    std::optional<cDisplayTrial> display(std::in_place);
    if (!display->Problem().empty())
        return EndUnstarted((display->Problem() + ": the editor cannot start").c_str());
    // A display that goes while the toolkit connects (a fatal error of the toolkit, Xlib's
    // exit() or a crash in the toolkit's reading of the screens) is told with its cause in
    // the log, which the end opens; from then on the log is the start's to open.
    EndAtToolkitFailure();
    BeforeEndingAtOnce(OpenUnstartedLog);
    CatchForeignExits(kEditorDisplayLostCause);
    std::optional<DisplayCrashGuard> crashGuard(std::in_place, kEditorDisplayLostCause);
    QApplication app(argc, argv);
    crashGuard.reset();
    BeforeEndingAtOnce(nullptr);
    display.reset();
    // The toolkit and Xlib call exit() when the display's connection breaks.
    CatchDisplayLoss(kEditorDisplayLostCause);
    QApplication::setApplicationName("Pellicor");
    UseIconCachingStyle();
    // A window that a window manager starting in the same instant missed is asked for again.
    WatchWindowShows(kWindowShowMs, [](QWidget*) {
        const char* const note = "the window manager did not show a window of the editor within 10 s";
        WriteLog("window: %s", note);
        std::fprintf(stderr, "pellicor-editor: %s\n", note);
    });
    std::thread caches;
    StartThreadOrRunHere(caches, LoadQtCaches);
    InstallQtTranslations();
    // SIGTERM (a logout sends it) ends the editor at once, its end line written.
    SdlAudioOutput::LeaveSignalsAlone();
    InstallEndSignals(0);
    QtMessageBoxes qtBoxes;
    std::unique_ptr<IMessageBoxes> hook = MessageBoxHookFromEnvironment();
    SetMessageBoxes(hook ? hook.get() : &qtBoxes);
    QtFileDialogs fileDialogs;
    SetFileDialogs(&fileDialogs);
    const int code = EditorProgramMain();
    if (caches.joinable())
        caches.join();
    SetFileDialogs(nullptr);
    SetMessageBoxes(nullptr);
    return code;
}
