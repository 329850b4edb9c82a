// The editor opening a large stage as a user does: the menu's open command with the file
// dialog answered, from the command until the editor is idle again with the stage view
// painted; against a warm fread of the same file into a buffer kept from run to run, taken
// before each open (a stage whose time depends on huge pages also with them off). The
// editor's resident private memory after the open against the file's size, and the resident peak of opening
// the stage again while it is open against the peak of its first open.
#include "BenchStages.h"
#include "BenchSupport.h"

#include "QtDialogs.h"
#include "framework/MemoryHint.h"
#include "program/EditorShell.h"
#include "program/MainWindow.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <fstream>
#include <sys/prctl.h>

namespace {

struct Stage {
    const char* mode;
    const char* file;  // in the project's stage folder
    const char* what;
    const char* goal;
    bool (*write)(const char* path);
    bool hugePages;  // its time depends on whether the system gives huge pages
};
const Stage kStages[] = {
    {"layers", "layers.vekm_680", "a block, a character and an item in every cell", "<= 5x",
     bench::WriteThreeLayerStage, false},
    {"distinct", "distinct.vekm_680", "every cell a block unlike the others", "<= 10x", bench::WriteDistinctStage, true},
};
constexpr int kOpens = 4;  // the first is the warm-up

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) * 1024.0;
    return 0;
}

// The resident peak from now on starts at the resident memory now.
void ResetResidentPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One open of the stage by the menu command: its time and what it left.
struct Open {
    double ms = -1;
    double heapAfter = 0;  // the heap after it, less the heap before
    double keptAfter = 0;  // of that, the blocks kept for the next load
    double peak = 0;       // the resident peak during it, less the resident memory before
    double cpuMs = 0;      // the process's processor time, all threads, from the command to the stage shown
    double freadMs = 0;    // a warm fread of the file just before
};

// Drives the editor from its event loop: opens the stage kOpens times, each open while
// the one before is still open, and ends the editor.
class OpenDriver : public QObject {
public:
    explicit OpenDriver(std::string path) : path_(std::move(path)) {}

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The open rebuilds the main window: the new one's stage view. The palette windows
        // hold controls of the same number, and the old view paints during the load.
        if (event->type() != QEvent::Paint || !triggered_ || object->objectName() != QString::number(kStageSurfaceId))
            return false;
        const auto* widget = qobject_cast<QWidget*>(object);
        if (widget && widget->window()->objectName() == QString::number(kMainWindowDialog) &&
            std::none_of(oldSurfaces_.begin(), oldSurfaces_.end(),
                         [object](const QPointer<QObject>& old) { return old.data() == object; }))
            painted_ = true;
        return false;
    }

    // The boxes and file dialogs are answered from the start of the editor on.
    void InstallHooks()
    {
        GetDialogTestHooks().messageBox = [this](WindowRef, const std::string& text, const std::string&, uint32_t) {
            std::fprintf(stderr, "bench-editor-open: a box: %s\n", text.c_str());
            failed_ = true;
            return IDOK;
        };
        GetDialogTestHooks().fileDialog = [this](FileDialogKind, const FileDialogRequest&,
                                                 std::vector<std::string>& chosen) {
            chosen = {QDir::current().absoluteFilePath(QString::fromStdString(path_)).toStdString()};
            return true;
        };
    }

    void Start()
    {
        qApp->installEventFilter(this);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { Idle(); });
        QTimer::singleShot(0, this, [this] { Next(); });
    }

    bool Failed() const { return failed_; }
    const std::vector<Open>& Opens() const { return opens_; }

private:
    void Next()
    {
        if (opens_.size() == kOpens) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QString::number(kMainWindowDialog) && widget->isVisible())
                    widget->close();
            return;
        }
        QAction* open = nullptr;
        oldSurfaces_.clear();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            for (QAction* action : widget->findChildren<QAction*>(QString::number(kCmdOpenStage)))
                open = action;
            for (QWidget* surface : widget->findChildren<QWidget*>(QString::number(kStageSurfaceId)))
                oldSurfaces_.emplace_back(surface);
        }
        if (!open) {
            // The main window may not be built yet.
            if (++waits_ > 200) {
                std::fprintf(stderr, "bench-editor-open: no open command\n");
                for (QWidget* widget : QApplication::topLevelWidgets())
                    std::fprintf(stderr, "  window %s %s\n", widget->objectName().toUtf8().constData(),
                                 widget->isVisible() ? "shown" : "hidden");
                std::fflush(stderr);
                _exit(1);
            }
            QTimer::singleShot(50, this, [this] { Next(); });
            return;
        }
        const double freadStart = bench::NowMs();
        bench::ReadInto(path_.c_str(), freadBuffer_);
        freadMs_ = bench::NowMs() - freadStart;
        malloc_trim(0);
        if (opens_.empty())
            residentBefore_ = StatusBytes("VmRSS");
        heapBefore_ = bench::HeapBytes();
        keptBefore_ = static_cast<double>(KeptHugePageBytes());
        ResetResidentPeak();
        painted_ = false;
        start_ = bench::NowMs();
        cpuStart_ = CpuMs();
        triggered_ = true;
        open->trigger();
        returned_ = true;
    }

    // The editor has no more work queued: the open is over once the view was painted.
    void Idle()
    {
        if (!returned_ || !painted_)
            return;
        Open open;
        open.ms = bench::NowMs() - start_;
        open.cpuMs = CpuMs() - cpuStart_;
        open.freadMs = freadMs_;
        open.peak = StatusBytes("VmHWM") - residentBefore_;
        open.heapAfter = bench::HeapBytes() - heapBefore_;
        open.keptAfter = static_cast<double>(KeptHugePageBytes()) - keptBefore_;
        opens_.push_back(open);
        triggered_ = returned_ = painted_ = false;
        QTimer::singleShot(0, this, [this] { Next(); });
    }

    std::string path_;
    std::vector<Open> opens_;
    std::vector<char> freadBuffer_;
    double freadMs_ = 0;
    static double CpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }

    double start_ = 0, cpuStart_ = 0, heapBefore_ = 0, keptBefore_ = 0, residentBefore_ = 0;
    std::vector<QPointer<QObject>> oldSurfaces_;
    int waits_ = 0;
    bool painted_ = false, triggered_ = false, returned_ = false, failed_ = false;
};

OpenDriver* g_driver = nullptr;

void StartDriver()
{
    g_driver->InstallHooks();
    QTimer::singleShot(0, [] { g_driver->Start(); });
}

// The rows of one stage: the editor runs in a process of its own on the project in the
// current folder; false when it did not run to its end.
bool StageRows(const Stage& stage, int argc, char** argv)
{
    const std::string path = std::string("data/vekm/") + stage.file;
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));

    OpenDriver driver(path);
    g_driver = &driver;
    qAddPreRoutine(StartDriver);
    const int code = RunEditorProgram(argc, argv);
    if (code != 0 || driver.Failed() || driver.Opens().size() != kOpens) {
        std::fprintf(stderr, "bench-editor-open: the editor did not run to its end (%d)\n", code);
        return false;
    }
    // The first open, from the stage the editor starts with, is the warm-up of the time.
    const Open& first = driver.Opens().front();
    std::vector<double> times, cpu, freads;
    double peak = 0;
    for (size_t i = 1; i < driver.Opens().size(); ++i) {
        times.push_back(driver.Opens()[i].ms);
        cpu.push_back(driver.Opens()[i].cpuMs);
        freads.push_back(driver.Opens()[i].freadMs);
        peak = std::max(peak, driver.Opens()[i].peak);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::sort(freads.begin(), freads.end());
    char work[200];
    std::snprintf(work, sizeof work, "the editor opens a 512x512 stage, %s (%.1f MB%s%s), menu to stage shown",
                  stage.what, fileBytes / 1e6, stage.hugePages ? ", " : "", stage.hugePages ? bench::HugePagesState() : "");
    bench::Row(work, times[times.size() / 2], "warm fread before each open, reused buffer", freads[freads.size() / 2],
               stage.goal);
    std::printf("  its processor time, all threads: %.1f ms (median of %zu)\n", cpu[cpu.size() / 2], cpu.size());
    bench::BytesRow("the editor's resident private memory after its first open", first.heapAfter, "the file", fileBytes, "<= 1x");
    std::printf("  of which blocks kept for the next load: %.3f MB\n", first.keptAfter / 1e6);
    bench::BytesRow("the resident peak of opening it again while it is open", peak, "the peak of its first open",
                    first.peak, "< 1.5x");
    return true;
}

}  // namespace

// `bench-editor-open layers` or `distinct` runs the rows of that stage alone.
int main(int argc, char** argv)
{
    bench::ScratchDir dir("bench-editor-open");
    const std::string project = dir.Path() + "/sample";
    if (!bench::WriteSampleGame(project, "bench-editor-open") || chdir(project.c_str()) != 0)
        return 1;
    SetDataVersion(kCurrentDataVersion, 0);
    std::filesystem::create_directories("data/vekm");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
    // Each editor starts from the sample's settings, not from the stage the one before left open.
    const std::string config = "e_data/EditConfig.dat";
    std::string settings;
    {
        std::ifstream in(config, std::ios::binary);
        settings.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool failed = false;
    for (const Stage& stage : kStages) {
        if (argc > 1 && std::string(argv[1]) != stage.mode)
            continue;
        if (!stage.write((std::string("data/vekm/") + stage.file).c_str()))
            return 1;
        // Each stage in an editor of its own, whose peak starts from its start; a stage
        // whose time depends on huge pages once more in an editor that has them off.
        for (const bool hugePagesOff : {false, true}) {
            if (hugePagesOff && !stage.hugePages)
                continue;
            std::ofstream(config, std::ios::binary | std::ios::trunc) << settings;
            std::fflush(stdout);
            const pid_t pid = fork();
            if (pid == 0) {
                // The blocks this process kept would be the editor's, shared with this one.
                ReleaseKeptHugePages();
                char* editorArgs[] = {argv[0], nullptr};
                const bool ran = (!hugePagesOff || prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0) &&
                                 StageRows(stage, 1, editorArgs);
                std::fflush(stdout);
                _exit(ran ? 0 : 1);
            }
            failed = pid < 0 || !bench::EndedWell(pid) || failed;
        }
    }
    return failed ? 1 : 0;
}
