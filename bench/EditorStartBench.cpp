// The editor on the sample game (through its script driver, which logs each window as it
// is shown) from its start until its main window is shown, against a Qt program that
// shows one main window, the two run in turns.
#include "BenchSupport.h"

#include <fstream>
#include <sstream>

namespace {

// True when the file holds `text`.
bool FileHolds(const std::string& file, const std::string& text)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str().find(text) != std::string::npos;
}

}  // namespace

int main()
{
    const std::string bin = bench::ProgramFolder();
    bench::ScratchDir dir("bench-editor-start");
    const std::string sample = dir.Path() + "/sample";
    if (!bench::WriteSampleGame(sample, "bench-editor-start"))
        return 1;
    // No line: the driver closes the main window at once.
    const std::string script = dir.Path() + "/script.txt", log = dir.Path() + "/script.log";
    std::ofstream(script) << "# start and close\n";
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "SDL_VIDEODRIVER=dummy",
                                          "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=" + dir.Path()};
    const std::optional<bench::PairedTimes> start = bench::TimeInPairs(
        9,
        [&] {
            std::filesystem::remove(log);
            return bench::MsUntil({bin + "/pellicor-editor-script", script, log}, sample, env,
                                  [&] { return FileHolds(log, "window\topen\t104"); });
        },
        [&] {
            const std::string shown = dir.Path() + "/shown";
            std::filesystem::remove(shown);
            return bench::MsUntil({bin + "/editor-start-anchor", shown}, "", env,
                                  [&] { return std::filesystem::exists(shown); });
        });
    if (!start) {
        std::fprintf(stderr, "bench-editor-start: a program did not run to its end\n");
        return 1;
    }
    bench::PairedRow("start the editor on the sample to its main window shown", *start, "a minimal Qt main window",
                     "<= 3x");
    return 0;
}
