// The game on the sample game, under the dummy video driver, against the least SDL
// programs: from its start to its first presented frame (its test drive writes that
// frame), against a program that shows one frame and ends, the two run in turns; and the
// processor time it takes while it stands on its title screen, against a loop presenting
// 60 frames a second. The music is off in both (the sound font and its synthesis are no
// part of either figure); then the idle title with the sample's music, as shipped, and
// the game's peak memory to its title with the music off and on.
#include "BenchSupport.h"

#include "data/GameTables.h"
#include "data/OptionData.h"

#include <csignal>
#include <fstream>
#include <thread>

namespace {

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
    if (!bench::WriteSampleGame(sample, "bench-startup"))
        return 1;
    std::filesystem::create_directories(sample + "/user_data");
    std::filesystem::current_path(sample);
    auto setMusic = [](int32_t on) {
        cOptionData options;
        options.m_bBgm = on;
        if (options.Save(PathTable[PATH_OPTION_FILE]) == 1)
            return true;
        std::fprintf(stderr, "bench-startup: the options could not be written\n");
        return false;
    };
    if (!setMusic(0))
        return 1;
    const std::string script = dir.Path() + "/close.txt";
    std::ofstream(script) << "1 capture first\n2 close\n";
    const std::vector<std::string> quiet = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "QT_QPA_PLATFORM=offscreen"};
    std::vector<std::string> driven = quiet;
    driven.push_back("PELLICOR_TEST_SCRIPT=" + script);
    driven.push_back("PELLICOR_TEST_OUTPUT=" + dir.Path());

    const std::optional<bench::PairedTimes> start = bench::TimeInPairs(
        9,
        [&] {
            const std::string first = dir.Path() + "/first.ppm";
            std::filesystem::remove(first);
            return bench::MsUntil({bin + "/pellicor-game"}, sample, driven,
                                  [&] { return std::filesystem::exists(first); });
        },
        [&] { return bench::RunProgramMs({bin + "/startup-anchor"}, "", quiet); });
    const double idle = IdleCpuPercent({bin + "/pellicor-game"}, sample, quiet, 2, 4);
    const double loop = IdleCpuPercent({bin + "/startup-anchor", "--loop"}, "", quiet, 1, 4);
    if (!start || idle < 0 || loop < 0) {
        std::fprintf(stderr, "bench-startup: a program did not run to its end\n");
        return 1;
    }
    bench::PairedRow("start the game on the sample to its first presented frame", *start, "a minimal SDL program",
                     "<= 2x");
    auto idleRow = [&](const char* music, double percent) {
        std::printf("| the game idle on its title screen (%s) | %.1f%% of a core | an SDL loop presenting 60 frames a "
                    "second %.1f%% | %.2fx | <= 1.5x |\n",
                    music, percent, loop, loop > 0 ? percent / loop : 0.0);
        std::fflush(stdout);  // before the next program is forked with the buffer
    };
    idleRow("music off", idle);

    // The peak to the title's second frame, where the test drive closes the game.
    const double anchorPeak = bench::PeakResidentBytes({bin + "/startup-anchor"}, "", quiet);
    const double peakQuiet = bench::PeakResidentBytes({bin + "/pellicor-game"}, sample, driven);
    if (!setMusic(1))
        return 1;
    const double idleMusic = IdleCpuPercent({bin + "/pellicor-game"}, sample, quiet, 2, 4);
    const double peakMusic = bench::PeakResidentBytes({bin + "/pellicor-game"}, sample, driven);
    if (idleMusic < 0 || anchorPeak < 0 || peakQuiet < 0 || peakMusic < 0) {
        std::fprintf(stderr, "bench-startup: a program did not run to its end\n");
        return 1;
    }
    idleRow("the sample's music", idleMusic);
    bench::BytesRow("the game's peak memory to its title (music off)", peakQuiet, "a minimal SDL program", anchorPeak,
                    "-");
    bench::BytesRow("the game's peak memory to its title (the sample's music)", peakMusic, "a minimal SDL program",
                    anchorPeak, "about 49 MB");
    return 0;
}
