// Sixty seconds of a MIDI piece rendered offline through the game's player, stream and
// synthesiser (FluidSynth with the sound font the game uses), against the FluidSynth
// command line rendering the same file with the same sound font into a wave file; then
// both as whole processes from their start to their end, each loading the sound font
// and writing the wave file.
#include "BenchSupport.h"

#include "framework/audio/MidiPlayer.h"
#include "framework/audio/MidiSynth.h"
#include "framework/audio/Mixer.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace {

constexpr int kSeconds = 60;
constexpr int kTicks = 480;  // a quarter note at 120 beats a minute: half a second
constexpr int kBlock = 512;

void PutBe(std::string& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutDelta(std::string& out, uint32_t delta)
{
    char bytes[5];
    int n = 0;
    bytes[n++] = static_cast<char>(delta & 0x7F);
    while ((delta >>= 7) != 0)
        bytes[n++] = static_cast<char>(0x80 | (delta & 0x7F));
    while (n > 0)
        out.push_back(bytes[--n]);
}

// A type 1 file of four channels playing two-note chords in quarter notes for a
// minute, each channel its own instrument, the drums on channel 10.
std::string Piece()
{
    std::string file = "MThd";
    PutBe(file, 6, 4);
    PutBe(file, 1, 2);
    PutBe(file, 4, 2);
    PutBe(file, kTicks, 2);
    const int quarters = kSeconds * 2;
    for (int channel = 0; channel < 4; ++channel) {
        const int ch = channel == 3 ? 9 : channel;
        std::string track;
        PutDelta(track, 0);
        track += {static_cast<char>(0xC0 | ch), static_cast<char>(channel * 17)};
        for (int i = 0; i < quarters; ++i) {
            const int root = 40 + channel * 5 + (i * 7) % 12;
            for (int note = 0; note < 2; ++note) {
                PutDelta(track, 0);
                track += {static_cast<char>(0x90 | ch), static_cast<char>(root + note * 4), 96};
            }
            for (int note = 0; note < 2; ++note) {
                PutDelta(track, note == 0 ? kTicks : 0);
                track += {static_cast<char>(0x80 | ch), static_cast<char>(root + note * 4), 0};
            }
        }
        track += {0, static_cast<char>(0xFF), 0x2F, 0};
        file += "MTrk";
        PutBe(file, static_cast<uint32_t>(track.size()), 4);
        file += track;
    }
    return file;
}

// Seconds of sound in a wave file of 16-bit stereo at 44100 Hz.
double WaveSeconds(const std::string& path)
{
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    return ec || bytes <= 44 ? 0 : static_cast<double>(bytes - 44) / (44100.0 * 4);
}

void PutLe(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Renders `frames` of the file `midi` through the game's player and synthesiser, each
// block given to `take`; false, with `error`, when the synthesiser cannot start.
template <class Take>
bool Render(const std::string& midi, int64_t frames, std::string& error, Take&& take)
{
    MidiOutput::Instance().UseSynth(nullptr);
    if (!MidiOutput::Instance().Acquire(error))
        return false;
    cMidiPlayer player(midi);
    player.Restart(0);
    std::vector<float> block(2 * kBlock);
    for (int64_t done = 0; done < frames; done += kBlock) {
        TheMixer().Render(block.data(), kBlock);
        player.WaitCallbacks();
        take(block);
    }
    return true;
}

// The whole process of `bench-midi --render MIDI WAVE SECONDS`: the piece rendered into a
// wave file of 16-bit stereo at 44100 Hz, as the command line writes it.
int RenderToWave(const std::string& midi, const std::string& wave, double seconds)
{
    std::ofstream out(wave, std::ios::binary);
    const auto frames = static_cast<int64_t>(seconds * kMixRate);
    const auto dataBytes = static_cast<uint32_t>(frames * 4);
    out << "RIFF";
    PutLe(out, 36 + dataBytes, 4);
    out << "WAVEfmt ";
    for (const auto& [value, bytes] : {std::pair{16u, 4}, {1u, 2}, {2u, 2}, {44100u, 4}, {44100u * 4, 4}, {4u, 2}, {16u, 2}})
        PutLe(out, value, bytes);
    out << "data";
    PutLe(out, dataBytes, 4);
    std::vector<int16_t> pcm(2 * kBlock);
    int64_t left = frames;
    std::string error;
    const bool rendered = Render(midi, frames, error, [&](const std::vector<float>& block) {
        for (size_t i = 0; i < block.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f);
        const int64_t now = std::min<int64_t>(left, kBlock);
        out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(now * 4));
        left -= now;
    });
    return rendered && out.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--render")
        return RenderToWave(argv[2], argv[3], std::atof(argv[4]));
    bench::ScratchDir dir("bench-midi");
    const std::string midi = dir.Path() + "/piece.mid";
    std::ofstream(midi, std::ios::binary) << Piece();

    std::string error;
    double ours = bench::MedianMs(1, [&] { Render(midi, int64_t{kSeconds} * kMixRate, error, [](const auto&) {}); });
    if (!error.empty()) {
        std::fprintf(stderr, "bench-midi: %s\n", error.c_str());
        return 1;
    }

    const std::string cli = "/usr/bin/fluidsynth";
    if (access(cli.c_str(), X_OK) != 0) {
        std::printf("| render %d s of a MIDI piece offline | %.3f ms | FluidSynth command line not installed | - | <= 1x |\n",
                    kSeconds, ours);
        return 0;
    }
    const std::string wave = dir.Path() + "/piece.wav";
    bool failed = false;
    double anchor = bench::MedianMs(1, [&] {
        failed = bench::RunProgramMs({cli, "-n", "-i", "-q", "-g", "0.5", "-r", "44100", "-F", wave,
                                      PELLICOR_SOUNDFONT, midi},
                                     "") < 0 ||
                 failed;
    });
    const double seconds = WaveSeconds(wave);
    if (failed || seconds <= 0) {
        std::fprintf(stderr, "bench-midi: the FluidSynth command line failed\n");
        return 1;
    }
    // The command line renders the piece to its end: its time scaled to the same length.
    anchor *= kSeconds / seconds;
    bench::Row("render 60 s of a MIDI piece offline (4 channels of chords)", ours, "FluidSynth command line",
               anchor, "<= 1x");

    // Whole processes, alternated, each rendering the piece as long as the command line does.
    const std::string self = bench::ProgramFolder() + "/bench-midi";
    const std::string ourWave = dir.Path() + "/ours.wav";
    std::vector<double> ourRuns, cliRuns;
    for (int run = 0; run < 5 && !failed; ++run) {
        const double cliMs = bench::RunProgramMs(
            {cli, "-n", "-i", "-q", "-g", "0.5", "-r", "44100", "-F", wave, PELLICOR_SOUNDFONT, midi}, "");
        const double ourMs = bench::RunProgramMs({self, "--render", midi, ourWave, std::to_string(seconds)}, "");
        failed = cliMs < 0 || ourMs < 0;
        cliRuns.push_back(cliMs);
        ourRuns.push_back(ourMs);
    }
    if (failed) {
        std::fprintf(stderr, "bench-midi: a rendering process failed\n");
        return 1;
    }
    std::sort(ourRuns.begin(), ourRuns.end());
    std::sort(cliRuns.begin(), cliRuns.end());
    char work[128];
    std::snprintf(work, sizeof work, "render that piece to a wave file (%.1f s), whole process", seconds);
    bench::Row(work, ourRuns[ourRuns.size() / 2], "FluidSynth command line, whole process", cliRuns[cliRuns.size() / 2],
               "<= 1x");
    return 0;
}
