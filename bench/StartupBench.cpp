// The game started on the sample game until its first presented frame (its test drive
// closes it there), under the dummy video driver, against the least SDL program that
// shows one frame; both timed from start to exit.
#include "BenchSupport.h"

#include <fstream>

int main()
{
    const std::string bin = bench::ProgramFolder();
    bench::ScratchDir dir("bench-startup");
    const std::string sample = dir.Path() + "/sample";
    if (bench::RunProgramMs({bin + "/pellicor-make-sample", sample}, "") < 0) {
        std::fprintf(stderr, "bench-startup: the sample game could not be written\n");
        return 1;
    }
    const std::string script = dir.Path() + "/close.txt";
    std::ofstream(script) << "1 close\n";
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                          "PELLICOR_TEST_SCRIPT=" + script, "PELLICOR_TEST_OUTPUT=" + dir.Path()};
    bool failed = false;
    auto run = [&failed, &env](const std::vector<std::string>& argv, const std::string& folder) {
        return bench::MedianMs(5, [&] { failed = bench::RunProgramMs(argv, folder, env) < 0 || failed; });
    };
    const double game = run({bin + "/pellicor-game"}, sample);
    const double anchor = run({bin + "/startup-anchor"}, "");
    if (failed) {
        std::fprintf(stderr, "bench-startup: a program did not run to its end\n");
        return 1;
    }
    bench::Row("start the game on the sample to its first presented frame", game, "a minimal SDL program", anchor,
               "<= 3x");
    return 0;
}
