// The game on the sample game, under the dummy video driver, against the least SDL
// programs: from its start to its first presented frame (its test drive writes that
// frame), against a program that shows one frame and ends; and the processor time it
// takes while it stands on its title screen, against a loop presenting 60 frames a
// second. The music is off in both (the sound font and its synthesis are no part of
// either figure).
#include "BenchSupport.h"

#include "data/GameTables.h"
#include "data/OptionData.h"

#include <csignal>
#include <fstream>
#include <thread>

namespace {

// Milliseconds from the start of the program until `file` exists; negative when the
// program ends or fails first.
double MsUntilFile(const std::vector<std::string>& argv, const std::string& folder,
                   const std::vector<std::string>& env, const std::string& file)
{
    std::filesystem::remove(file);
    const double start = bench::NowMs();
    const pid_t pid = bench::StartProgram(argv, folder, env);
    if (pid < 0)
        return -1;
    double seen = -1;
    while (seen < 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::filesystem::exists(file))
            seen = bench::NowMs() - start;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return bench::EndedWell(pid) ? seen : -1;
}

// Per cent of one core the program uses over `seconds`, once it has run `settle` seconds.
double IdleCpuPercent(const std::vector<std::string>& argv, const std::string& folder,
                      const std::vector<std::string>& env, int settle, int seconds)
{
    const pid_t pid = bench::StartProgram(argv, folder, env);
    if (pid < 0)
        return -1;
    std::this_thread::sleep_for(std::chrono::seconds(settle));
    const double before = bench::ProcessCpuMs(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double after = bench::ProcessCpuMs(pid);
    kill(pid, SIGTERM);
    bench::EndedWell(pid);
    return before < 0 || after < 0 ? -1 : (after - before) / (10.0 * seconds);
}

}  // namespace

int main()
{
    const std::string bin = bench::ProgramFolder();
    bench::ScratchDir dir("bench-startup");
    const std::string sample = dir.Path() + "/sample";
    if (bench::RunProgramMs({bin + "/pellicor-make-sample", sample}, "") < 0) {
        std::fprintf(stderr, "bench-startup: the sample game could not be written\n");
        return 1;
    }
    std::filesystem::create_directories(sample + "/user_data");
    std::filesystem::current_path(sample);
    cOptionData options;
    options.m_bBgm = 0;
    if (options.Save(PathTable[PATH_OPTION_FILE]) != 1) {
        std::fprintf(stderr, "bench-startup: the options could not be written\n");
        return 1;
    }
    const std::string script = dir.Path() + "/close.txt";
    std::ofstream(script) << "1 capture first\n2 close\n";
    const std::vector<std::string> quiet = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "QT_QPA_PLATFORM=offscreen"};
    std::vector<std::string> driven = quiet;
    driven.push_back("PELLICOR_TEST_SCRIPT=" + script);
    driven.push_back("PELLICOR_TEST_OUTPUT=" + dir.Path());

    bool failed = false;
    const double game = bench::MedianMs(5, [&] {
        failed = MsUntilFile({bin + "/pellicor-game"}, sample, driven, dir.Path() + "/first.ppm") < 0 || failed;
    });
    const double anchor =
        bench::MedianMs(5, [&] { failed = bench::RunProgramMs({bin + "/startup-anchor"}, "", quiet) < 0 || failed; });
    const double idle = IdleCpuPercent({bin + "/pellicor-game"}, sample, quiet, 2, 4);
    const double loop = IdleCpuPercent({bin + "/startup-anchor", "--loop"}, "", quiet, 1, 4);
    if (failed || idle < 0 || loop < 0) {
        std::fprintf(stderr, "bench-startup: a program did not run to its end\n");
        return 1;
    }
    bench::Row("start the game on the sample to its first presented frame", game, "a minimal SDL program", anchor,
               "<= 2x");
    std::printf("| the game idle on its title screen (music off) | %.1f%% of a core | an SDL loop presenting 60 frames a "
                "second %.1f%% | %.2fx | <= 1.5x |\n",
                idle, loop, loop > 0 ? idle / loop : 0.0);
    return 0;
}
