// The real pellicor-game on the sample game, driven by key scripts (the program's test
// drive): the frames it shows and the sound its mixer makes are checked.
#include "SampleBitmaps.h"
#include "SamplePalette.h"
#include "SampleProject.h"

#include "data/GameTables.h"
#include "data/Database.h"
#include "data/GameSaveLinks.h"
#include "data/OptionData.h"
#include "data/SaveData.h"
#include "data/Palette.h"
#include "data/Stage.h"
#include "data/WorldMap.h"
#include "data/StageGrid.h"
#include "data/SystemData.h"
#include "data/ValidationSetup.h"
#include "draw/BitmapFile.h"
#include "draw/DisplayDevice.h"
#include "framework/DataRecord.h"
#include "framework/FormatString.h"
#include "framework/ShiftJis.h"
#include "framework/TempFile.h"
#include "support/FileOpens.h"
#include "support/SampleGame.h"
#include "support/SpawnGame.h"
#include "support/TempDir.h"
#include "support/XDisplay.h"
#include "SampleEdits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kFrameSamples = 735;  // audio frames the drive renders per shown frame

// A captured frame (P6 picture): 0x00RRGGBB per pixel.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
    template <typename Pred>
    int Count(int x0, int y0, int x1, int y1, Pred pred) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += pred(At(x, y)) ? 1 : 0;
        return count;
    }
};

Frame ReadFrame(const std::string& path)
{
    Frame frame;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int depth = 0;
    in >> magic >> frame.width >> frame.height >> depth;
    in.get();
    if (magic != "P6" || frame.width <= 0 || frame.height <= 0)
        return Frame();
    std::vector<unsigned char> bytes(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    frame.pixels.resize(bytes.size() / 3);
    const unsigned char* rgb = bytes.data();
    for (uint32_t& pixel : frame.pixels) {
        pixel = static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
        rgb += 3;
    }
    return frame;
}

bool NearWhite(uint32_t p) { return ((p >> 16) & 0xFF) >= 0xE0 && ((p >> 8) & 0xFF) >= 0xE0 && (p & 0xFF) >= 0xE0; }

// The loudest sample of each shown frame's share of "audio.wav".
std::vector<int> FramePeaks(const std::string& path)
{
    const std::vector<unsigned char> bytes = ReadBytes(path);
    std::vector<int> peaks;
    constexpr size_t kHeader = 44, kFrameBytes = kFrameSamples * 2 * 2;
    for (size_t at = kHeader; at + kFrameBytes <= bytes.size(); at += kFrameBytes) {
        int peak = 0;
        for (size_t i = at; i < at + kFrameBytes; i += 2)
            peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8))));
        peaks.push_back(peak);
    }
    return peaks;
}

int LoudestIn(const std::vector<int>& peaks, size_t from, size_t to)
{
    int loudest = 0;
    for (size_t i = from; i < to && i < peaks.size(); ++i)
        loudest = std::max(loudest, peaks[i]);
    return loudest;
}

// The sample game in a fresh folder (a copy of the one the build wrote), played by the
// real program.
class PlayThrough : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(CopySampleGame(dir_.Path(), error)) << error;
        SetDataVersion(kCurrentDataVersion, 0);  // test edits are written as the editor writes
        // The DirectDraw mode in a window: the quicker drawing path for a test run.
        std::ofstream("System.ini") << "Direct3D=0\r\nWindowMode=1\r\nBpp=32\r\nVSync=0\r\nD3D_FontCache=0\r\n"
                                       "DD_FontCache=1\r\nDD_VideoStretch=0\r\nShowFps=0\r\nEnglish=0\r\nExit\r\n";
        // No sound font is loaded where no test listens to the music.
        SetMusic(false);
    }

    // The player's options: music on or off.
    static void SetMusic(bool on)
    {
        std::filesystem::create_directories("user_data");
        cOptionData options;
        options.m_bBgm = on ? 1 : 0;
        ASSERT_EQ(options.Save(PathTable[PATH_OPTION_FILE]), 1);
    }

    // Runs pellicor-game in the current folder with `script` (and `stage` on its command
    // line when given) until it ends, under `wrapper` when given; its exit code, or -1 when
    // it had to be stopped.
    int Run(const std::string& script, const std::string& stage = std::string(),
            const std::vector<std::string>& extraEnv = {}, const std::vector<std::string>& wrapper = {})
    {
        std::ofstream("keys.txt") << script;
        const std::string cwd = std::filesystem::current_path().string();
        std::vector<std::string> env = {"PELLICOR_TEST_SCRIPT=keys.txt", "PELLICOR_TEST_OUTPUT=" + cwd,
                                        "ASAN_OPTIONS=detect_leaks=1"};
        // An entry of `extraEnv` replaces one of the same name.
        for (const std::string& extra : extraEnv)
            std::erase_if(env, [&](const std::string& entry) {
                return entry.compare(0, entry.find('='), extra, 0, extra.find('=')) == 0;
            });
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        const pid_t pid = SpawnGame(cwd, stage, env, wrapper);
        return pid == 0 ? -1 : WaitForGame(pid);
    }

    static Frame Capture(const std::string& name)
    {
        Frame frame = ReadFrame(name + ".ppm");
        EXPECT_EQ(frame.width, 640) << name;
        EXPECT_EQ(frame.height, 480) << name;
        return frame;
    }

    TempDir dir_;
};

// The centre of the hero's shirt in a frame (its red, below the status bar); x < 0 when
// the hero is not in sight.
struct Spot {
    int x = -1, y = -1;
};
Spot FindHero(const Frame& frame)
{
    constexpr uint32_t kShirt = 0xD82828;
    long sumX = 0, sumY = 0, count = 0;
    for (int y = 20; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.At(x, y) == kShirt) {
                sumX += x;
                sumY += y;
                ++count;
            }
    return count < 20 ? Spot() : Spot{static_cast<int>(sumX / count), static_cast<int>(sumY / count)};
}

// The yellow of the menus' cursor arrow.
bool ArrowYellow(uint32_t p) { return (p >> 16) >= 0xE0 && ((p >> 8) & 0xFF) >= 0xB0 && (p & 0xFF) < 0x90; }

// The row of a menu (`rows` rows of `pitch` dots from y0) whose cursor arrow stands
// between x0 and x1; -1 when none.
int ArrowRow(const Frame& f, int x0, int x1, int y0, int pitch, int rows)
{
    for (int n = 0; n < rows; ++n)
        if (f.Count(x0, y0 + pitch * n, x1, y0 + pitch * (n + 1), ArrowYellow) > pitch / 2)
            return n;
    return -1;
}

// The title's seven menu rows of 32 dots from y 240, each with letters in it.
void ExpectTitleMenu(const Frame& title)
{
    for (int row = 0; row < 7; ++row)
        EXPECT_GT(title.Count(220, 240 + 32 * row, 440, 272 + 32 * row, NearWhite), 40) << "menu row " << row;
}

TEST_F(PlayThrough, TheSoundFontIsReadOnlyWithTheMusicOn)
{
    if (!std::filesystem::exists(PELLICOR_SOUNDFONT))
        GTEST_SKIP() << PELLICOR_SOUNDFONT << " is not installed";
    if (std::system("strace -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace cannot run here";
    // The opens of the font by the game's own process and its threads, whatever other
    // programs beside it do (LeakSanitizer does not run under a tracer).
    auto opens = [&] {
        const std::string log = (std::filesystem::current_path() / "opens.txt").string();
        std::filesystem::remove(log);
        EXPECT_EQ(Run("5 close\n", "", {"ASAN_OPTIONS=detect_leaks=0"},
                      {"strace", "-f", "-qq", "--seccomp-bpf", "-P", PELLICOR_SOUNDFONT, "-e", "trace=open,openat,openat2",
                       "-o", log}),
                  0);
        std::ifstream in(log);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            count += line.find(PELLICOR_SOUNDFONT) != std::string::npos;
        return count;
    };
    SetMusic(false);
    EXPECT_EQ(opens(), 0) << "the font was read with the music off";
    SetMusic(true);
    EXPECT_GT(opens(), 0) << "the font was not read with the music on";
}

TEST_F(PlayThrough, TheTitlePlaysItsMusicShowsItsMenuAndOpensTheOptions)
{
    SetMusic(true);
    // Down five times from "NEW GAME" to "OPTIONS", then the decision key.
    const int code = Run("40 capture title\n"
                         "42 down Down\n44 up Down\n47 down Down\n49 up Down\n52 down Down\n54 up Down\n"
                         "57 down Down\n59 up Down\n62 down Down\n64 up Down\n"
                         "66 capture cursor\n"
                         "68 down Z\n70 up Z\n"
                         "130 capture options\n"
                         "131 close\n");
    ASSERT_EQ(code, 0);
    const Frame title = Capture("title");
    const Frame cursor = Capture("cursor");
    const Frame options = Capture("options");
    ASSERT_FALSE(title.pixels.empty());

    ExpectTitleMenu(title);
    // The cursor arrow (yellow, left of the rows) has gone from the first row to the sixth.
    auto arrow = [](const Frame& f, int row) { return f.Count(186, 240 + 32 * row, 224, 272 + 32 * row, ArrowYellow); };
    EXPECT_GT(arrow(title, 0), 20);
    EXPECT_EQ(arrow(title, 5), 0);
    EXPECT_EQ(arrow(cursor, 0), 0);
    EXPECT_GT(arrow(cursor, 5), 20);
    int changed = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            changed += options.At(x, y) != title.At(x, y) ? 1 : 0;
    EXPECT_GT(changed, 640 * 480 / 4) << "the options screen replaced the title";

    // Music from the title's first frames on.
    const std::vector<int> peaks = FramePeaks("audio.wav");
    ASSERT_GE(peaks.size(), 130u);
    EXPECT_GT(LoudestIn(peaks, 10, 40), 1000) << "no title music";

    // The options screen lists its settings in the game font's white.
    EXPECT_GT(options.Count(0, 100, 640, 400, NearWhite), 100) << "no light text on the options screen";
}

// Leaving the options starts the music again by its switch: the title, back from there,
// plays its music when the switch stays on and is silent when it was switched off.
TEST_F(PlayThrough, BackFromTheOptionsTheTitleSoundsByTheMusicSwitch)
{
    // "OPTIONS" as above; its first row is the music's switch (the colours are hidden).
    const std::string toOptions = "42 down Down\n44 up Down\n47 down Down\n49 up Down\n52 down Down\n54 up Down\n"
                                  "57 down Down\n59 up Down\n62 down Down\n64 up Down\n68 down Z\n70 up Z\n";
    const struct {
        const char* keys;  // on the options screen from frame 130, ending with the cancel key
        bool music;
    } cases[] = {
        {"132 down X\n134 up X\n", true},
        {"132 down Z\n134 up Z\n138 down Down\n140 up Down\n144 down Z\n146 up Z\n150 down X\n152 up X\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.music ? "music on" : "music switched off");
        SetMusic(true);
        ASSERT_EQ(Run(toOptions + c.keys + "330 capture title\n331 close\n"), 0);
        ExpectTitleMenu(Capture("title"));
        const std::vector<int> peaks = FramePeaks("audio.wav");
        ASSERT_GE(peaks.size(), 330u);
        EXPECT_GT(LoudestIn(peaks, 100, 130), 1000) << "no music on the options screen";
        const int title = LoudestIn(peaks, 250, 330);
        if (c.music)
            EXPECT_GT(title, 1000) << "the title is silent after the options";
        else
            EXPECT_LT(title, 200) << "music with its switch off";
    }
}

// The second start draws the lines the first one drew before its first frame from the
// glyph cache it left, with nothing new to keep; later lines come from the font as
// before. The screens are the same dot for dot.
TEST_F(PlayThrough, TheTitleAndTheOptionsAreDrawnAlikeFromKeptGlyphs)
{
    SetMusic(false);
    const std::string script = "40 capture title\n41 down Up\n43 up Up\n44 down Up\n46 up Up\n"
                               "48 down Z\n50 up Z\n110 capture options\n111 close\n";
    const std::string kept = dir_.Path() + "/.cache/pellicor/glyphs";
    std::vector<uint32_t> first[2];
    std::filesystem::file_time_type written;
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "without kept glyphs" : "with kept glyphs");
        EXPECT_EQ(std::filesystem::exists(kept), start == 1);
        ASSERT_EQ(Run(script), 0);
        for (const char* name : {"title", "options"}) {
            const Frame frame = Capture(name);
            first[start].insert(first[start].end(), frame.pixels.begin(), frame.pixels.end());
        }
        ASSERT_TRUE(std::filesystem::exists(kept));
        if (start == 0)
            written = std::filesystem::last_write_time(kept);
    }
    EXPECT_EQ(written, std::filesystem::last_write_time(kept));
    ASSERT_EQ(first[0].size(), 2u * 640 * 480);
    EXPECT_FALSE(std::equal(first[0].begin(), first[0].begin() + 640 * 480, first[0].begin() + 640 * 480));
    EXPECT_TRUE(first[0] == first[1]);
}

// The system setting "文字間を均一にする" centres each character of the small font in its
// cell: the rows of the options screen, drawn with it, change and nothing else does; the
// half-width "7" of the sound effects' volume (8 dots wide in a cell of 16) stands
// 16 / 2 - 8 / 2 = 4 dots in, not 16 / 8 = 2.
TEST_F(PlayThrough, UniformSpacingCentresTheSmallFontsCharactersOnTheOptionsScreen)
{
    // Direct3D without glyph caches: each character is drawn where it is met.
    std::ofstream("System.ini") << "Direct3D=1\r\nWindowMode=1\r\nBpp=32\r\nVSync=0\r\nD3D_FontCache=0\r\n"
                                   "DD_FontCache=1\r\nDD_VideoStretch=0\r\nShowFps=0\r\nEnglish=0\r\nExit\r\n";
    // Down five times from "NEW GAME" to "OPTIONS", then the decision key.
    const std::string script = "42 down Down\n44 up Down\n47 down Down\n49 up Down\n52 down Down\n54 up Down\n"
                               "57 down Down\n59 up Down\n62 down Down\n64 up Down\n68 down Z\n70 up Z\n"
                               "130 capture options\n131 close\n";
    Frame options[2];
    for (int even = 0; even < 2; ++even) {
        SCOPED_TRACE(even ? "uniform spacing" : "plain spacing");
        cSystemData system;
        ASSERT_EQ(system.Load(PathTable[PATH_SYSTEM]), 1);
        system.m_bEvenSpacing = even;
        ASSERT_EQ(system.Save(PathTable[PATH_SYSTEM]), 1);
        ASSERT_EQ(Run(script), 0);
        options[even] = Capture("options");
        ASSERT_FALSE(options[even].pixels.empty());
    }
    constexpr int kRowY = 96, kRowH = 16, kRows = 5, kNameX = 64, kValueX = 208;
    int inRows = 0, elsewhere = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (options[0].At(x, y) != options[1].At(x, y))
                (y >= kRowY && y < kRowY + kRowH * kRows && x >= kNameX ? inRows : elsewhere) += 1;
    EXPECT_GT(inRows, 20) << "the setting changed nothing";
    EXPECT_EQ(elsewhere, 0);
    auto firstColumn = [](const Frame& f, int y0) {
        for (int x = kValueX; x < kValueX + 32; ++x)
            if (f.Count(x, y0, x + 1, y0 + kRowH, NearWhite) > 0)
                return x;
        return -1;
    };
    const int plain = firstColumn(options[0], kRowY + kRowH);
    ASSERT_GE(plain, kValueX);
    EXPECT_EQ(firstColumn(options[1], kRowY + kRowH), plain + 2);
}

TEST_F(PlayThrough, InThe256ColourModeTheTitleLogoShimmers)
{
    // DirectDraw in full screen at 8 bits: the palette's cycling colours turn every sixth frame.
    std::ofstream("System.ini") << "Direct3D=0\r\nWindowMode=0\r\nBpp=8\r\nVSync=0\r\nD3D_FontCache=0\r\n"
                                   "DD_FontCache=1\r\nDD_VideoStretch=0\r\nShowFps=0\r\nEnglish=0\r\nExit\r\n";
    ASSERT_EQ(Run("60 capture a\n66 capture b\n72 capture c\n73 close\n"), 0);
    const Frame frames[] = {Capture("a"), Capture("b"), Capture("c")};
    ASSERT_FALSE(frames[0].pixels.empty());
    // The logo above the menu changes from one turn to the next; the menu stays.
    auto changed = [](const Frame& from, const Frame& to, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 640; ++x)
                count += from.At(x, y) != to.At(x, y) ? 1 : 0;
        return count;
    };
    for (int n = 1; n < 3; ++n) {
        EXPECT_GT(changed(frames[n - 1], frames[n], 0, 170), 1000) << "turn " << n;
        EXPECT_EQ(changed(frames[n - 1], frames[n], 240, 470), 0) << "turn " << n;
    }
}

TEST_F(PlayThrough, AStageWalksWhileTheKeyIsHeldJumpsShootsAndPauses)
{
    SetMusic(false);  // so that every sound in the mix is an effect
    const int code = Run("30 capture start\n"
                         "31 down Right\n40 capture walk1\n50 capture walk2\n60 capture walk3\n61 up Right\n"
                         "64 down Z\n69 up Z\n72 capture jump\n"
                         "76 down X\n78 up X\n82 capture shot\n"
                         "86 down Space\n88 up Space\n100 capture pause\n"
                         "102 down Up\n104 up Up\n106 down Z\n108 up Z\n"
                         "200 close\n",
                         sample::kSampleStages[0]);
    // The pause menu's first row ends the test play.
    EXPECT_EQ(code, 0);
    const Frame start = Capture("start");
    ASSERT_FALSE(start.pixels.empty());

    // The stage's background picture, unscrolled at the start, fills the sky.
    cBitmapFile sky;
    ASSERT_TRUE(LoadBitmapFile("bmp/back/Sky.bmp", sky));
    int same = 0;
    for (int y = 24; y < 120; ++y)
        for (int x = 560; x < 640; ++x)
            same += start.At(x, y) == (sky.Pixel(x, y) & 0xFFFFFF) ? 1 : 0;
    EXPECT_GT(same, 80 * 96 * 9 / 10) << "the sky picture does not show";

    // The hero walks on while the key stays down, and rises when it jumps.
    const Spot spots[] = {FindHero(start), FindHero(Capture("walk1")), FindHero(Capture("walk2")),
                          FindHero(Capture("walk3"))};
    for (size_t i = 1; i < std::size(spots); ++i)
        EXPECT_GT(spots[i].x, spots[i - 1].x + 8) << "step " << i;
    const Spot jump = FindHero(Capture("jump"));
    EXPECT_LT(jump.y, spots[3].y - 16);

    // The shot flies ahead of the hero: the star's two yellows right of it.
    const Frame shot = Capture("shot");
    const Spot hero = FindHero(shot);
    ASSERT_GE(hero.x, 0);
    const int star = shot.Count(hero.x + 8, std::max(20, hero.y - 48), std::min(640, hero.x + 320),
                                std::min(480, hero.y + 48), [](uint32_t p) { return p == 0xF3D959 || p == 0xF4DE6E; });
    EXPECT_GT(star, 20) << "no shot ahead of the hero";

    // Silence until the jump; the jump and the shot each sound.
    const std::vector<int> peaks = FramePeaks("audio.wav");
    ASSERT_GE(peaks.size(), 100u);
    EXPECT_LT(LoudestIn(peaks, 20, 64), 200) << "sound before the jump";
    EXPECT_GT(LoudestIn(peaks, 64, 74), 2000) << "no jump sound";
    EXPECT_GT(LoudestIn(peaks, 76, 84), 2000) << "no shot sound";

    // The status bar's numbers (score, lives) and the pause menu's rows.
    const Frame pause = Capture("pause");
    EXPECT_GT(start.Count(0, 2, 640, 18, NearWhite), 30) << "no light digits in the status bar";
    EXPECT_GT(pause.Count(200, 264, 440, 320, NearWhite), 30) << "no light text in the pause menu";
}

// `script` with every frame number moved `by` frames later.
std::string Later(const std::string& script, int by)
{
    std::istringstream in(script);
    std::string out, line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        out += std::to_string(std::stoi(line.substr(0, space)) + by) + line.substr(space) + "\n";
    }
    return out;
}

// "NEW GAME" opens the world map beside the first stage; a step right onto it opens the
// question whether to play it on "やっぱりやめる", and up and the decision key enter it.
const std::string kEnterFirstStage = "40 down Z\n42 up Z\n64 down Right\n66 up Right\n"
                                     "70 down Up\n72 up Up\n74 down Z\n76 up Z\n";
// The frames the first stage then starts later than if the map had entered it at once
// (its fade-in ends at frame 61).
constexpr int kLater = 15;

// The sample's slime: its body green and its shine, nowhere else in a stage.
int SlimePixels(const Frame& frame)
{
    return frame.Count(0, 20, frame.width, frame.height, [](uint32_t p) { return p == 0x28A038 || p == 0x93CF9B; });
}

TEST_F(PlayThrough, NewGameEntersTheFirstStageWhoseSlimeTheShotDefeatsAndThePauseMenuLeadsBackToTheTitle)
{
    SetMusic(false);
    // "NEW GAME" leads through the world map into the first stage; the hero walks a
    // little, shoots the slime coming near, pauses and takes the menu's first row.
    const int code = Run(kEnterFirstStage +
                         Later("90 down Right\n140 capture near\n140 up Right\n142 down X\n144 up X\n"
                               "190 capture defeated\n"
                               "200 down Space\n202 up Space\n210 down Up\n212 up Up\n216 down Z\n218 up Z\n"
                               "275 capture title\n276 close\n",
                               kLater));
    ASSERT_EQ(code, 0);
    const Frame near = Capture("near");
    const Frame defeated = Capture("defeated");
    const Frame title = Capture("title");
    ASSERT_FALSE(near.pixels.empty());

    EXPECT_GE(FindHero(near).x, 0) << "no hero in the stage";
    EXPECT_GT(SlimePixels(near), 100) << "no slime before the shot";
    EXPECT_EQ(SlimePixels(defeated), 0) << "the slime lives on";
    EXPECT_GT(defeated.Count(0, 2, 640, 18, NearWhite), near.Count(0, 2, 640, 18, NearWhite))
        << "the score did not grow";

    // The shot, then the enemy's death, each sound.
    const std::vector<int> peaks = FramePeaks("audio.wav");
    ASSERT_GE(peaks.size(), 190u + kLater);
    EXPECT_GT(LoudestIn(peaks, 142 + kLater, 150 + kLater), 2000) << "no shot sound";
    EXPECT_GT(LoudestIn(peaks, 160 + kLater, 190 + kLater), 2000) << "no sound of the enemy's death";

    // The title's menu again.
    ExpectTitleMenu(title);
}

// The story opens on the world map; a save made there from the story menu, continued
// from the title, opens on the map again rather than in a stage.
TEST_F(PlayThrough, TheStoryOpensOnTheMapAndASaveMadeThereContinuesThere)
{
    SetMusic(false);
    // "NEW GAME"; X for the story menu, its "SAVE", the first slot and "SAVE" in the
    // question (on "CANCEL" at first); back to the menu, its last row "TO THE TITLE" and
    // yes. On the title "CONTINUE" and the first slot.
    const int code = Run("40 down Z\n42 up Z\n63 capture map\n64 down X\n66 up X\n"
                         "112 down Z\n114 up Z\n132 down Z\n134 up Z\n142 down Up\n144 up Up\n146 down Z\n148 up Z\n"
                         "158 down X\n160 up X\n168 down Up\n170 up Up\n184 down Z\n186 up Z\n"
                         "192 down Up\n194 up Up\n196 down Z\n198 up Z\n"
                         "260 capture title\n262 down Down\n264 up Down\n268 down Z\n270 up Z\n"
                         "282 down Z\n284 up Z\n350 capture continued\n351 close\n");
    ASSERT_EQ(code, 0);
    auto grass = [](const Frame& f) { return f.Count(0, 0, 640, 480, [](uint32_t p) { return p == 0x28A038; }); };
    const Frame map = Capture("map"), title = Capture("title"), continued = Capture("continued");
    ASSERT_FALSE(map.pixels.empty());
    EXPECT_GT(grass(map), 640 * 480 / 3) << "the story did not open on the map";
    ExpectTitleMenu(title);
    EXPECT_GT(grass(continued), 640 * 480 / 3) << "the saved story did not continue on the map";
}

// A project in a folder whose name is no UTF-8 (other bytes, or Shift-JIS bytes on disk)
// plays as any other: its map, a save made there, and its report log in the folder itself.
TEST_F(PlayThrough, AProjectInAFolderNamedInAnyEncodingPlaysAndSaves)
{
    for (const std::string name : {"bad\xFF\xFE\x80name", "\x83\x5C"}) {
        SCOPED_TRACE(testing::PrintToString(name));
        const std::string folder = dir_.Path() + "/" + name;
        std::string error;
        ASSERT_TRUE(CopySampleGame(folder, error)) << error;
        std::filesystem::copy("System.ini", folder + "/System.ini");
        ASSERT_EQ(::chdir(folder.c_str()), 0);
        SetMusic(false);
        // "NEW GAME"; on the map X, "SAVE", the first slot and "SAVE"; then the game ends.
        const int code = Run("40 down Z\n42 up Z\n63 capture map\n64 down X\n66 up X\n"
                             "112 down Z\n114 up Z\n132 down Z\n134 up Z\n142 down Up\n144 up Up\n146 down Z\n"
                             "148 up Z\n170 close\n");
        EXPECT_EQ(code, 0);
        const Frame map = Capture("map");
        EXPECT_GT(map.Count(0, 0, 640, 480, [](uint32_t p) { return p == 0x28A038; }), 640 * 480 / 3);
        EXPECT_TRUE(std::filesystem::exists("user_data/story/Story01.dat"));
        std::ifstream in("Report_Game.txt", std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(log.find("App : ver 680"), std::string::npos);
        ASSERT_EQ(::chdir(dir_.Path().c_str()), 0);
    }
}

// The item in a cell of a stage: its picture kind and number (0 when empty).
std::pair<int, int> ItemAt(const char* path, int column, int row)
{
    cStage stage;
    EXPECT_EQ(stage.Load(path), 1) << path;
    const cEdItem& item = stage.ItemCells()[static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift))];
    return {item.m_cGraphicKind, item.m_wGraphic};
}

TEST_F(PlayThrough, TheGoalsClearTheThreeStagesThroughTheWorldMapWithoutALoadFailure)
{
    // Each stage's goal pole (its lower half) moved two cells right of the hero.
    const struct {
        int column, row;
    } goals[] = {{63, 12}, {66, 12}, {70, 12}};
    for (int n = 0; n < sample::kSampleStageCount; ++n) {
        ASSERT_EQ(ItemAt(sample::kSampleStages[n], goals[n].column, goals[n].row),
                  std::make_pair(4, sample::kGoalFlagBitmap + 1)) << n;
        MoveCell(sample::kSampleStages[n], goals[n].column, goals[n].row, 4, 12);
    }
    SetMusic(false);
    // The first stage and its clear; on the map the road right to the second stage, its
    // confirm box's first row, the stage and its clear; the road down to the third.
    const int code = Run(kEnterFirstStage + Later("90 down Right\n120 up Right\n"
                         "180 capture clear\n182 down Z\n184 up Z\n"
                         "280 capture map\n282 down Right\n380 up Right\n"
                         "382 down Up\n384 up Up\n386 down Z\n388 up Z\n"
                         "480 down Right\n510 up Right\n590 capture clear2\n592 down Z\n594 up Z\n"
                         "690 down Down\n760 up Down\n"
                         "762 down Up\n764 up Up\n766 down Z\n768 up Z\n"
                         "860 down Right\n890 up Right\n950 down Z\n952 up Z\n"
                         "1030 capture clear3\n1032 down Z\n1034 up Z\n"
                         "1120 capture map3\n1121 close\n", kLater));
    ASSERT_EQ(code, 0);
    const Frame clear = Capture("clear");
    const Frame map = Capture("map");
    const Frame clear2 = Capture("clear2");
    const Frame clear3 = Capture("clear3");
    const Frame map3 = Capture("map3");
    ASSERT_FALSE(clear.pixels.empty());

    // The clear's panel in the stage, then the map's grass over a third of the screen.
    auto grass = [](const Frame& f) { return f.Count(0, 0, 640, 480, [](uint32_t p) { return p == 0x28A038; }); };
    EXPECT_GT(clear.Count(340, 230, 590, 310, NearWhite), 100) << "no text in the clear's panel";
    EXPECT_LT(grass(clear), 640 * 480 / 10) << "no stage at the clear";
    EXPECT_GT(grass(map), 640 * 480 / 3) << "the world map did not come back";

    // The clear's tune before the key.
    const std::vector<int> peaks = FramePeaks("audio.wav");
    ASSERT_GE(peaks.size(), 180u + kLater);
    EXPECT_GT(LoudestIn(peaks, 95 + kLater, 160 + kLater), 2000) << "no clear sound";

    // The last stage's clear (after its message) comes back to the map too.
    EXPECT_GT(clear2.Count(340, 230, 590, 310, NearWhite), 100) << "no text in the second clear's panel";
    EXPECT_GT(clear3.Count(340, 230, 590, 310, NearWhite), 100) << "no text in the third clear's panel";
    EXPECT_GT(grass(map3), 640 * 480 / 3) << "the last clear did not come back to the map";

    // Every picture the stages and the database name was there.
    const std::vector<unsigned char> report = ReadBytes("Report_Game.txt");
    const std::string text(report.begin(), report.end());
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find("\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x8E\xB8\x94\x73"), std::string::npos)  // 読み込み失敗
        << text;
}

// The strokes of light letters in the middle of the screen: light dots with a dark dot on
// their left and on their right (the snow and the light shapes of a stage are wider).
int LetterStrokes(const Frame& f)
{
    int strokes = 0;
    for (int y = 200; y < 280; ++y)
        for (int x = 120; x < 520; ++x)
            strokes += NearWhite(f.At(x, y)) && !NearWhite(f.At(x - 1, y)) && !NearWhite(f.At(x + 1, y)) ? 1 : 0;
    return strokes;
}

// Each stage's goal cannot be passed: the hero, put on the highest ledge before the goal,
// runs and jumps at it and clears the stage (or, at the story's last goal, is told so).
// A run at a stage's goal: the stage, and when the jump key goes down after the run began.
struct GoalRun {
    int stage, jumpAfter;
};

void PrintTo(const GoalRun& run, std::ostream* out) { *out << "stage " << run.stage + 1 << " jump after " << run.jumpAfter; }

class GoalCannotBePassed : public PlayThrough, public ::testing::WithParamInterface<GoalRun> {};

// No jump passes over a goal to land behind it: the hero, put on the highest ledge before
// the goal, runs right and jumps at some moment of the run (from the ledge or from its
// edge), and the stage is cleared; the story's last goal first tells so in its message.
TEST_P(GoalCannotBePassed, TheHeroRunningAndJumpingAtTheGoalClearsTheStage)
{
    const GoalRun run = GetParam();
    const struct {
        int column, row;
    } ledges[] = {{57, 9}, {60, 7}, {69, 5}};
    MoveCell(sample::kSampleStages[run.stage], 2, 12, ledges[run.stage].column, ledges[run.stage].row);
    const int jump = 40 + run.jumpAfter;
    ASSERT_EQ(Run(FormatString("40 down Right\n%d down Z\n%d up Z\n220 capture end\n221 close\n", jump, jump + 18),
                  sample::kSampleStages[run.stage]),
              0);
    const Frame end = Capture("end");
    ASSERT_FALSE(end.pixels.empty());
    const bool last = run.stage == sample::kSampleStageCount - 1;
    if (last)
        EXPECT_GT(LetterStrokes(end), 150) << "no message at the last goal";
    else
        EXPECT_GT(end.Count(340, 230, 590, 310, NearWhite), 100) << "no clear panel: the goal was passed";
}

INSTANTIATE_TEST_SUITE_P(Stages, GoalCannotBePassed,
                         ::testing::Values(GoalRun{0, 0}, GoalRun{0, 12}, GoalRun{0, 20}, GoalRun{0, 24},
                                           GoalRun{1, 0}, GoalRun{1, 20}, GoalRun{1, 32},
                                           GoalRun{2, 0}, GoalRun{2, 16}, GoalRun{2, 32}),
                         [](const ::testing::TestParamInfo<GoalRun>& info) {
                             return FormatString("Stage%dJumpAfter%d", info.param.stage + 1, info.param.jumpAfter);
                         });

// The story's last goal tells that the game is cleared and leads back to the map, whose
// auto-save keeps the clear: the story continued afterwards opens on the map.
TEST_F(PlayThrough, TheLastClearIsToldSavedOnTheMapAndContinuedAfter)
{
    StoryBeforeTheThirdStage();
    if (HasFatalFailure())
        return;
    SetMusic(false);
    // "CONTINUE" and the first slot: the map enters the third stage at once; the hero
    // walks into the goal, the message waits for the key, then the clear's panel.
    // Back on the map, X for the story menu, its last row "TO THE TITLE" and yes; on the
    // title "CONTINUE" again and the first slot.
    ASSERT_EQ(Run("42 down Down\n44 up Down\n48 down Z\n50 up Z\n56 down Z\n58 up Z\n"
                  "168 capture before\n170 down Right\n200 up Right\n220 capture told\n230 down Z\n232 up Z\n"
                  "300 capture clear\n302 down Z\n304 up Z\n380 capture map\n382 down X\n384 up X\n"
                  "440 down Up\n442 up Up\n446 down Z\n448 up Z\n452 down Up\n454 up Up\n456 down Z\n458 up Z\n"
                  "520 down Z\n522 up Z\n530 down Z\n532 up Z\n650 capture continued\n651 close\n"),
              0);
    const Frame before = Capture("before"), told = Capture("told"), clear = Capture("clear"), map = Capture("map"), continued = Capture("continued");
    ASSERT_FALSE(told.pixels.empty());
    auto grass = [](const Frame& f) { return f.Count(0, 0, 640, 480, [](uint32_t p) { return p == 0x28A038; }); };
    EXPECT_LT(LetterStrokes(before), 60);
    EXPECT_GT(LetterStrokes(told), 150) << "no message at the last goal";
    EXPECT_GT(clear.Count(340, 230, 590, 310, NearWhite), 100) << "no clear panel after the message";
    EXPECT_GT(grass(map), 640 * 480 / 3) << "the last clear did not come back to the map";
    // Before its clear was kept, the map entered the third stage again at once.
    EXPECT_GT(grass(continued), 640 * 480 / 3) << "the story did not continue on the map";

    const LinkedStoryProject project;
    cSaveData saved;
    ASSERT_EQ(saved.LoadStory(0), 1);
    EXPECT_EQ(saved.m_WorldCleared.CheckedAt(3), 1) << "the auto-save missed the last clear";
}

// A palette colour of the sample as a captured frame shows it.
uint32_t SampleColour(uint8_t index) { return sample::SamplePalette()[index] & 0xFFFFFF; }

// The hero's character range shown in the stage's colour "赤" (choice 0) is drawn in the
// shades of the sample's red group.
TEST_F(PlayThrough, TheHerosRangeShowsInTheColourItsNameSays)
{
    const char* path = sample::kSampleStages[0];
    // The frame only, so that the hero shows inside it.
    EditStage(path, [](cStage& stage) {
        stage.m_nHeroCharaShow = 2;
        stage.m_nHeroCharaColor = 0;
    });
    SetMusic(false);
    std::string script;
    for (int frame = 40; frame < 72; frame += 8)
        script += FormatString("%d capture range%d\n", frame, frame);
    ASSERT_EQ(Run(script + "72 close\n", path), 0);
    std::set<uint32_t> red;
    for (int shade = 0; shade < 4; ++shade)
        red.insert(SampleColour(static_cast<uint8_t>(208 + shade)));
    for (const uint32_t colour : red)
        EXPECT_GT((colour >> 16) & 0xFF, 2 * std::max((colour >> 8) & 0xFF, colour & 0xFF)) << std::hex << colour;
    int shown = 0;
    for (int frame = 40; frame < 72; frame += 8) {
        const Frame f = Capture(FormatString("range%d", frame));
        const Spot hero = FindHero(f);
        ASSERT_GE(hero.x, 0);
        shown += f.Count(std::max(0, hero.x - 32), std::max(20, hero.y - 48), std::min(640, hero.x + 32),
                         std::min(480, hero.y + 48), [&](uint32_t p) { return red.count(p) > 0; }) > 20 ? 1 : 0;
    }
    EXPECT_EQ(shown, 4) << "the range is not drawn in red in every frame";
}

// The hero's picture in a frame: the 32 x 32 square around its shirt, and which way it
// faces: its hair's back lock lies behind its face.
struct HeroLook {
    std::vector<uint32_t> dots;
    bool facingRight = false;
};
HeroLook LookAtHero(const Frame& frame)
{
    HeroLook look;
    const Spot hero = FindHero(frame);
    if (hero.x < 0)
        return look;
    const uint32_t hair = SampleColour(sample::Ramp(sample::kBrown, 4)), skin = SampleColour(sample::Ramp(sample::kSkin, 8));
    long hairX = 0, hairs = 0, skinX = 0, skins = 0;
    for (int y = hero.y - 24; y < hero.y + 8; ++y)
        for (int x = hero.x - 16; x < hero.x + 16; ++x) {
            const uint32_t p = x >= 0 && x < frame.width && y >= 20 && y < frame.height ? frame.At(x, y) : 0;
            look.dots.push_back(p);
            hairX += p == hair ? x : 0;
            hairs += p == hair ? 1 : 0;
            skinX += p == skin ? x : 0;
            skins += p == skin ? 1 : 0;
        }
    look.facingRight = hairs > 0 && skins > 0 && hairX * skins < skinX * hairs;
    return look;
}

TEST_F(PlayThrough, TheHeroWalksRightInItsWalkFramesFacingRightAndJumpsInItsPose)
{
    SetMusic(false);
    std::string script = "31 down Right\n";
    for (int frame = 40; frame < 64; frame += 3)
        script += FormatString("%d capture walk%d\n", frame, frame);
    script += "64 up Right\n70 down Left\n80 capture left\n81 up Left\n"
              "90 down Z\n96 capture jump\n100 up Z\n130 close\n";
    ASSERT_EQ(Run(script, sample::kSampleStages[0]), 0);
    std::set<std::vector<uint32_t>> frames;
    for (int frame = 40; frame < 64; frame += 3) {
        const HeroLook look = LookAtHero(Capture(FormatString("walk%d", frame)));
        ASSERT_FALSE(look.dots.empty()) << frame;
        EXPECT_TRUE(look.facingRight) << "walking right, frame " << frame;
        frames.insert(look.dots);
    }
    EXPECT_GE(frames.size(), 2u) << "one picture only while walking";
    const HeroLook left = LookAtHero(Capture("left"));
    ASSERT_FALSE(left.dots.empty());
    EXPECT_FALSE(left.facingRight) << "walking left";
    const HeroLook jump = LookAtHero(Capture("jump"));
    ASSERT_FALSE(jump.dots.empty());
    EXPECT_EQ(frames.count(jump.dots), 0u) << "the jump shows a walking picture";
}

// Under Direct3D the sheet's right-facing copy borrows the left-facing one's texture and
// mirrors it cell by cell when drawn.
TEST_F(PlayThrough, InTheDirect3DModeTooTheHeroFacesTheWayItWalks)
{
    std::ofstream("System.ini") << "Direct3D=1\r\nWindowMode=1\r\nBpp=32\r\nVSync=0\r\nD3D_FontCache=0\r\n"
                                   "DD_FontCache=1\r\nDD_VideoStretch=0\r\nShowFps=0\r\nEnglish=0\r\nExit\r\n";
    SetMusic(false);
    ASSERT_EQ(Run("31 down Right\n44 capture right\n45 up Right\n46 down Left\n60 capture left\n61 close\n",
                  sample::kSampleStages[0]),
              0);
    const HeroLook right = LookAtHero(Capture("right")), left = LookAtHero(Capture("left"));
    ASSERT_FALSE(right.dots.empty());
    ASSERT_FALSE(left.dots.empty());
    EXPECT_TRUE(right.facingRight);
    EXPECT_FALSE(left.facingRight);
}

// The filled part of the status bar's HP gauge, in dots of its width, with the heart
// icon beside it.
int HpGauge(const Frame& frame)
{
    const uint32_t full = SampleColour(sample::Ramp(sample::kGreen, 9)), low = SampleColour(sample::Ramp(sample::kRed, 8));
    int widest = 0;
    for (int y = 5; y < 18; ++y) {
        int row = 0;
        for (int x = 300; x < 520; ++x)
            row += frame.At(x, y) == full || frame.At(x, y) == low ? 1 : 0;
        widest = std::max(widest, row);
    }
    return widest;
}

TEST_F(PlayThrough, AnEnemysTouchCostsOneHpThenTheHeroBlinksAndIsSpared)
{
    // The first slime two cells right of the hero, walking at it.
    MoveCell(sample::kSampleStages[0], 17, 12, 5, 12);
    SetMusic(false);
    std::string script;
    for (int frame = 30; frame < 150; frame += 4)
        script += FormatString("%d capture f%d\n", frame, frame);
    script += "151 close\n";
    ASSERT_EQ(Run(script, sample::kSampleStages[0]), 0);
    const int full = HpGauge(Capture("f30"));
    EXPECT_GE(full, 45) << "HP 5 of 5";
    int hitAt = -1, hidden = 0, shown = 0;
    for (int frame = 34; frame < 150; frame += 4) {
        const Frame f = Capture(FormatString("f%d", frame));
        const int gauge = HpGauge(f);
        if (hitAt < 0 && gauge < full)
            hitAt = frame;
        if (hitAt >= 0) {
            // One HP of five is a fifth of the 50-dot gauge.
            EXPECT_NEAR(gauge, full - 50 / 5, 2) << "one HP lost, no more, at frame " << frame;
            if (frame < hitAt + 80)
                (FindHero(f).x < 0 ? hidden : shown) += 1;
        }
    }
    ASSERT_GE(hitAt, 0) << "the slime never hurt the hero";
    EXPECT_GT(hidden, 2) << "the hero does not blink";
    EXPECT_GT(shown, 2);
}

TEST_F(PlayThrough, TheBoxHitFromBelowGivesAHeartAndTurnsEmpty)
{
    // The hero starts under the box of the first stage (column 10, row 8).
    MoveCell(sample::kSampleStages[0], 2, 12, 10, 12);
    SetMusic(false);
    ASSERT_EQ(Run("30 capture before\n32 down Z\n52 up Z\n100 capture after\n101 close\n", sample::kSampleStages[0]), 0);
    const Frame before = Capture("before"), after = Capture("after");
    ASSERT_FALSE(before.pixels.empty());
    // The box's row is drawn from y 256 on; the heart rises into the row above it.
    const uint32_t heart = SampleColour(sample::Ramp(sample::kRed, 8));
    auto hearts = [&](const Frame& f) { return f.Count(0, 224, 640, 256, [&](uint32_t p) { return p == heart; }); };
    EXPECT_EQ(hearts(before), 0);
    EXPECT_GT(hearts(after), 50) << "no heart above the box";
    const uint32_t gold = SampleColour(sample::kCycleGold + 2);
    auto box = [&](const Frame& f) { return f.Count(0, 256, 640, 288, [&](uint32_t p) { return p == gold; }); };
    EXPECT_GT(box(before), 100);
    EXPECT_EQ(box(after), 0) << "the box did not turn empty";
}

// How many dots of the word picture's "GAME OVER" banner the frame shows at its place.
struct Banner {
    int letters = 0, shown = 0;
};
Banner GameOverBanner(const Frame& frame)
{
    cBitmapFile word;
    EXPECT_TRUE(LoadBitmapFile("bmp/Word.bmp", word));
    Banner banner;
    if (word.nWidth < 144 || word.nHeight < 128)
        return banner;
    const uint32_t clear = word.Pixel(0, 0) & 0xFFFFFF;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 144; ++x) {
            const uint32_t p = word.Pixel(x, 96 + y) & 0xFFFFFF;
            if (p == clear)
                continue;
            ++banner.letters;
            banner.shown += frame.At(248 + x, 224 + y) == p ? 1 : 0;
        }
    return banner;
}

TEST_F(PlayThrough, TheLastLifeLostInThePitEndsTheGameAndTheKeyReturnsToTheTitle)
{
    // One life for the story: the first fall is the last.
    {
        cSystemData system;
        ASSERT_EQ(system.Load(PathTable[PATH_SYSTEM]), 1);
        ASSERT_EQ(system.m_UnlimitedLives.CheckedAt(0), 0);
        system.m_InitialLives.CheckedAt(0) = 1;
        ASSERT_EQ(system.Save(PathTable[PATH_SYSTEM]), 1);
    }
    // The hero starts twelve cells on, a little before the first pit; the slime that
    // walks there (and would push the hero back) goes to the stage's start.
    MoveCell(sample::kSampleStages[0], 17, 12, 0, 12);
    MoveCell(sample::kSampleStages[0], 2, 12, 14, 12);
    SetMusic(false);
    // "NEW GAME" into the first stage; the hero walks right into the first pit. After the
    // banner the pause menu, its "CONTINUE" with the decision key (which the game over does
    // not take as well), then the key. Every third frame of the fall is kept.
    std::string falling;
    for (int frame = 130; frame < 240; frame += 3)
        falling += FormatString("%d capture fall%d\n", frame, frame);
    const int code = Run(kEnterFirstStage + Later("90 down Right\n120 capture walking\n" + falling +
                                                      "240 capture over\n241 up Right\n"
                                                      "244 down Space\n246 up Space\n256 down Z\n258 up Z\n"
                                                      "300 capture resumed\n304 down Z\n306 up Z\n"
                                                      "390 capture title\n391 close\n",
                                                  kLater));
    ASSERT_EQ(code, 0);
    const Frame walking = Capture("walking");
    const Frame over = Capture("over");
    const Frame resumed = Capture("resumed");
    const Frame title = Capture("title");
    ASSERT_FALSE(over.pixels.empty());

    EXPECT_GE(FindHero(walking).x, 0) << "no hero in the stage";
    EXPECT_EQ(GameOverBanner(walking).shown, 0);
    const Banner banner = GameOverBanner(over);
    EXPECT_GT(banner.letters, 100);
    EXPECT_GT(banner.shown, banner.letters * 9 / 10) << "no game over banner";
    EXPECT_LT(FindHero(over).x, 0) << "the hero is still in sight";
    EXPECT_GT(GameOverBanner(resumed).shown, banner.letters * 9 / 10) << "the press of the pause menu left the game over";
    // The death shakes the screen: the picture moves up, and its bottom row shows one
    // colour (the ground there always has the pit's green in it).
    int shaken = 0;
    for (int frame = 130; frame < 240; frame += 3) {
        const Frame f = Capture(FormatString("fall%d", frame));
        shaken += f.Count(0, 479, 640, 480, [&](uint32_t p) { return p == f.At(0, 479); }) == 640 ? 1 : 0;
    }
    EXPECT_GT(shaken, 0) << "the screen did not shake at the hero's death";

    // The hero's fall sounds.
    const std::vector<int> peaks = FramePeaks("audio.wav");
    ASSERT_GE(peaks.size(), 240u + kLater);
    EXPECT_GT(LoudestIn(peaks, 140 + kLater, 240 + kLater), 2000) << "no sound of the hero's death";

    ExpectTitleMenu(title);
}

// The hero twelve cells on, a little before the first pit (the slime there goes to the
// stage's start), with `lives` lives; the map comes back at a death with lives left.
void HeroBeforeThePit(int lives)
{
    cSystemData system;
    ASSERT_EQ(system.Load(PathTable[PATH_SYSTEM]), 1);
    system.m_InitialLives.CheckedAt(0) = lives;
    system.m_bMapOnDeath = 1;
    ASSERT_EQ(system.Save(PathTable[PATH_SYSTEM]), 1);
    MoveCell(sample::kSampleStages[0], 17, 12, 0, 12);
    MoveCell(sample::kSampleStages[0], 2, 12, 14, 12);
}

// The decision key held down from before the hero's fatal fall until long after: the game
// over banner, or with lives left the retry menu, stays up until the key is pressed anew.
class HeldThroughTheDeath : public PlayThrough, public ::testing::WithParamInterface<int> {};

TEST_P(HeldThroughTheDeath, TheNextScreenWaitsForANewPress)
{
    const int lives = GetParam();
    const bool gameOver = lives == 1;
    // As in the game over test: the hero walks right into the first pit; Z goes down as
    // it falls and stays down.
    HeroBeforeThePit(lives);
    if (HasFatalFailure())
        return;
    SetMusic(false);
    const int code = Run(kEnterFirstStage + Later("90 down Right\n200 down Z\n241 up Right\n"
                                                      "300 capture held\n330 up Z\n340 capture released\n"
                                                      "350 down Z\n352 up Z\n440 capture after\n441 close\n",
                                                  kLater));
    ASSERT_EQ(code, 0);
    const Frame held = Capture("held"), released = Capture("released"), after = Capture("after");
    ASSERT_FALSE(held.pixels.empty());
    // The retry menu's two rows of 16 dots from y 272, its cursor on the first.
    auto retryMenu = [](const Frame& f) { return ArrowRow(f, 200, 300, 272, 16, 2) == 0 && f.Count(200, 264, 440, 312, NearWhite) > 30; };
    for (const Frame* f : {&held, &released}) {
        if (gameOver) {
            const Banner banner = GameOverBanner(*f);
            EXPECT_GT(banner.shown, banner.letters * 9 / 10) << "no game over banner while the key is held";
        } else {
            EXPECT_TRUE(retryMenu(*f)) << "no retry menu while the key is held";
        }
    }
    // The new press: the title, or the stage again with its hero.
    if (gameOver) {
        ExpectTitleMenu(after);
    } else {
        EXPECT_FALSE(retryMenu(after));
        EXPECT_GE(FindHero(after).x, 0) << "the stage did not start again";
    }
}

INSTANTIATE_TEST_SUITE_P(LastLifeOrNot, HeldThroughTheDeath, ::testing::Values(1, 3));

TEST_F(PlayThrough, TheChallengeListsTheSampleWorldsAndPlaysTheFirst)
{
    SetMusic(false);
    // Down twice from "NEW GAME" to "CHALLENGE", then world 1.
    const int code = Run("40 down Down\n42 up Down\n45 down Down\n47 up Down\n50 down Z\n52 up Z\n"
                         "110 capture list\n112 down Z\n114 up Z\n"
                         "200 capture stage\n201 close\n");
    ASSERT_EQ(code, 0);
    const Frame list = Capture("list");
    const Frame stage = Capture("stage");
    ASSERT_FALSE(list.pixels.empty());

    // Three worlds in the list, nothing under them.
    auto row = [&list](int n) { return list.Count(60, 160 + 32 * n, 360, 192 + 32 * n, NearWhite); };
    for (int n = 0; n < sample::kSampleStageCount; ++n)
        EXPECT_GT(row(n), 40) << n;
    EXPECT_EQ(row(sample::kSampleStageCount), 0);
    EXPECT_GE(FindHero(stage).x, 0) << "world 1 did not start";
}

// A progress as the game writes it, with `damage` done to it first.
void WriteProgress(const char* path, void (*damage)(cSaveData&))
{
    std::filesystem::create_directories("user_data/story");
    std::filesystem::create_directories("user_data/challenge");
    SetStockCharaType(&EdCharaStockType());
    cSaveData save;
    save.m_nContinueLives = save.m_nLives = 3;
    damage(save);
    EXPECT_EQ(save.Save(path), 1) << LastDataFileError();
    SetStockCharaType(nullptr);
}

// How often `text` stands in `in`.
int Occurrences(const std::string& in, const std::string& text)
{
    int count = 0;
    for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1))
        ++count;
    return count;
}

int Grass(const Frame& f)
{
    return f.Count(0, 0, 640, 480, [](uint32_t p) { return p == 0x28A038; });
}

// A damaged user file, the keys that lead to its reading and what shows that play went on.
struct DamagedUserFile {
    const char* file;  // as the game names it
    void (*damage)();
    std::string keys;  // ending with a capture "last" and the close
    void (*check)(const Frame& last);
};

void PrintTo(const DamagedUserFile& damaged, std::ostream* out)
{
    *out << damaged.file;
}

// A ranking of version 680 with no tables.
const std::vector<unsigned char> kDamagedOptions = {'d', 'a', 'm'};
const std::vector<unsigned char> kDamagedRanking = {0xA8, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const DamagedUserFile kDamagedUserFiles[] = {
    // The ranking of the first stage, version 680 with no tables: the map reads it when
    // the hero stands there, the stage again when it starts.
    {"user_data\\story\\Stage1.rkg",
     [] {
         std::filesystem::create_directories("user_data/story");
         WriteBytes("user_data/story/Stage1.rkg", kDamagedRanking);
     },
     kEnterFirstStage + Later("90 down Right\n120 up Right\n130 capture last\n131 close\n", kLater),
     [](const Frame& last) { EXPECT_GE(FindHero(last).x, 0) << "the stage did not play"; }},
    // A story slot without common variables: "CONTINUE" does not offer it (the key on it
    // is refused); back on the title "NEW GAME" opens the map.
    {"user_data\\story\\Story01.dat",
     [] { WriteProgress("user_data\\story\\Story01.dat", [](cSaveData& s) { s.m_CommonVars.clear(); }); },
     "42 down Down\n44 up Down\n48 down Z\n50 up Z\n56 down Z\n58 up Z\n66 down X\n68 up X\n"
     "76 down Up\n78 up Up\n82 down Z\n84 up Z\n120 capture last\n121 close\n",
     [](const Frame& last) { EXPECT_GT(Grass(last), 640 * 480 / 3) << "no map after the slot"; }},
    // A challenge progress with two world flags: the challenge starts afresh and its
    // first world plays.
    {"user_data\\challenge\\Challenge.dat",
     [] { WriteProgress("user_data\\challenge\\Challenge.dat", [](cSaveData& s) { s.m_WorldCleared.resize(2); }); },
     "40 down Down\n42 up Down\n45 down Down\n47 up Down\n50 down Z\n52 up Z\n"
     "110 down Z\n112 up Z\n200 capture last\n201 close\n",
     [](const Frame& last) { EXPECT_GE(FindHero(last).x, 0) << "world 1 did not start"; }},
    // Options cut short: the defaults, and the title.
    {"user_data\\Option.dat",
     [] {
         std::vector<unsigned char> bytes = ReadBytes("user_data/Option.dat");
         bytes.resize(bytes.size() - 2);
         WriteBytes("user_data/Option.dat", bytes);
     },
     "40 capture last\n41 close\n", [](const Frame& last) { ExpectTitleMenu(last); }},
};

// A damaged user file is told once, by a box and a line of the report log that name it,
// and is read as empty or not offered; play goes on.
class DamagedUserFiles : public PlayThrough, public ::testing::WithParamInterface<DamagedUserFile> {};

TEST_P(DamagedUserFiles, AreToldOnceAndPlayGoesOn)
{
    const DamagedUserFile& c = GetParam();
    SetMusic(false);
    c.damage();
    ASSERT_EQ(Run(c.keys, std::string(), {"PELLICOR_MESSAGE_BOX_LOG=" + dir_.Path() + "/boxes.txt"}), 0);
    const Frame last = Capture("last");
    ASSERT_FALSE(last.pixels.empty());
    c.check(last);

    const std::vector<unsigned char> boxBytes = ReadBytes("boxes.txt");
    const std::string boxes(boxBytes.begin(), boxBytes.end());
    EXPECT_EQ(Occurrences(boxes, "\n"), 1) << boxes;
    EXPECT_EQ(Occurrences(boxes, SjisToUtf8(c.file) + " の読み込みに失敗しました！"), 1) << boxes;
    const std::vector<unsigned char> report = ReadBytes("Report_Game.txt");
    const std::string log(report.begin(), report.end());
    EXPECT_EQ(Occurrences(log, std::string(c.file) + ": "), 1) << log;
    EXPECT_NE(log.find("End : closed by the user (exit 0)"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedUserFiles, ::testing::ValuesIn(kDamagedUserFiles),
                         [](const ::testing::TestParamInfo<DamagedUserFile>& info) {
                             std::string name = info.param.file;
                             name = name.substr(name.rfind('\\') + 1);
                             return name.substr(0, name.find('.'));
                         });

// After a damaged ranking was told, the stage's clear is entered with F3: the ranking is
// written whole, and the next start reads it without a word.
TEST_F(PlayThrough, ARankingEnteredAfterADamagedOneIsWrittenWholeAndReadBack)
{
    cOptionData options;  // no music; a fixed name, so that no name entry asks for one
    options.m_bBgm = 0;
    options.m_nRankEntry = 1;
    ASSERT_EQ(options.Save(PathTable[PATH_OPTION_FILE]), 1);
    MoveCell(sample::kSampleStages[0], 63, 12, 4, 12);  // the goal two cells right of the hero
    kDamagedUserFiles[0].damage();
    const std::vector<std::string> boxLog = {"PELLICOR_MESSAGE_BOX_LOG=" + dir_.Path() + "/boxes.txt"};
    ASSERT_EQ(Run(kEnterFirstStage + Later("90 down Right\n120 up Right\n195 down F3\n197 up F3\n205 close\n", kLater),
                  std::string(), boxLog),
              0);
    const std::vector<unsigned char> boxes = ReadBytes("boxes.txt");
    EXPECT_EQ(Occurrences(std::string(boxes.begin(), boxes.end()), "\n"), 1) << "told once";
    const std::vector<unsigned char> ranking = ReadBytes("user_data/story/Stage1.rkg");
    ASSERT_GT(ranking.size(), 16u) << "no ranking entered";

    // The map reads the ranking when the hero stands on the stage.
    std::filesystem::remove("boxes.txt");
    ASSERT_EQ(Run("40 down Z\n42 up Z\n64 down Right\n66 up Right\n85 close\n", std::string(), boxLog), 0);
    EXPECT_FALSE(std::filesystem::exists("boxes.txt")) << "a box";
    const std::vector<unsigned char> report = ReadBytes("Report_Game.txt");
    const std::string log(report.begin(), report.end());
    EXPECT_EQ(log.find("Stage1.rkg"), std::string::npos) << log;
    EXPECT_EQ(ReadBytes("user_data/story/Stage1.rkg"), ranking);
}

TEST_F(PlayThrough, AStageGivenOnTheCommandLinePlaysItsMusic)
{
    SetMusic(true);
    ASSERT_EQ(Run("50 close\n", sample::kSampleStages[0]), 0);
    const std::vector<int> peaks = FramePeaks("audio.wav");
    ASSERT_GE(peaks.size(), 50u);
    EXPECT_GT(LoudestIn(peaks, 20, 50), 1000) << "no stage music";
}

TEST_F(PlayThrough, AHeldKeyMovesTheTitleCursorOnceUntilItsRepeatBegins)
{
    SetMusic(false);
    // Down held 7 frames, then (from the second row) 20 frames: the repeat starts on the
    // 18th frame of holding, so the second hold moves two rows.
    const int code = Run("40 down Down\n47 up Down\n50 capture once\n"
                         "60 down Down\n80 up Down\n84 capture twice\n85 close\n");
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ArrowRow(Capture("once"), 186, 224, 240, 32, 7), 1);
    EXPECT_EQ(ArrowRow(Capture("twice"), 186, 224, 240, 32, 7), 3);
}

TEST_F(PlayThrough, ThePauseMenuTakesUpAtOnceEvenWithTheSpaceKeyStillDown)
{
    SetMusic(false);
    const int code = Run("40 down Space\n41 down Up\n43 up Up\n44 capture first\n46 up Space\n"
                         "50 down Down\n52 up Down\n54 capture second\n55 close\n",
                         sample::kSampleStages[0]);
    ASSERT_EQ(code, 0);
    // The cursor's arrow left of the rows of 16 dots from y 272 (row 1 when it opens).
    EXPECT_EQ(ArrowRow(Capture("first"), 200, 300, 272, 16, 3), 0);
    EXPECT_EQ(ArrowRow(Capture("second"), 200, 300, 272, 16, 3), 1);
}

// A first player's way through each stage: right held from frame 30 (3 dots a frame),
// a full jump at every pit and step, a shot every 14 frames in between; the stage's clear
// panel shows. The hero's drawn x starts at 64.
struct Obstacles {
    std::vector<int> columns;  // where each pit or step begins
};
const Obstacles kStageObstacles[] = {{{20, 42}}, {{23, 36, 44, 61}}, {{22, 45, 67}}};

class PlayEachStage : public PlayThrough, public ::testing::WithParamInterface<int> {};

TEST_P(PlayEachStage, ToItsGoalWalkingJumpingAndShooting)
{
    SetMusic(false);
    constexpr int kStart = 30, kJump = 35, kEnd = 830;
    std::vector<std::pair<int, std::string>> keys = {{kStart, "down Right"}};
    std::vector<int> jumps;
    for (int column : kStageObstacles[GetParam()].columns) {
        const int at = kStart + (32 * column - 70 - 64) / 3;
        jumps.push_back(at);
        keys.push_back({at, "down Z"});
        keys.push_back({at + kJump, "up Z"});
    }
    for (int at = kStart + 3; at < kEnd - 100; at += 14)
        if (std::none_of(jumps.begin(), jumps.end(), [&](int j) { return at + 2 >= j - 3 && at <= j + kJump + 2; })) {
            keys.push_back({at, "down X"});
            keys.push_back({at + 2, "up X"});
        }
    // The story's last goal says first that the game is cleared, until the key.
    const int clearAt = GetParam() == sample::kSampleStageCount - 1 ? kEnd + 10 : kEnd;
    if (clearAt != kEnd) {
        keys.push_back({kEnd - 60, "down Z"});
        keys.push_back({kEnd - 58, "up Z"});
    }
    keys.push_back({clearAt, "capture clear"});
    keys.push_back({clearAt + 1, "close"});
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string script;
    for (const auto& [frame, key] : keys)
        script += std::to_string(frame) + " " + key + "\n";
    ASSERT_EQ(Run(script, sample::kSampleStages[GetParam()]), 0);
    const Frame clear = Capture("clear");
    ASSERT_FALSE(clear.pixels.empty());
    EXPECT_GT(clear.Count(340, 230, 590, 310, NearWhite), 100) << "no clear panel";
}

INSTANTIATE_TEST_SUITE_P(SampleStages, PlayEachStage, ::testing::Range(0, sample::kSampleStageCount));

// The pause menu's rows stand in the font's box (the top left of "bmp\Window.bmp" at the
// box's size) in front of each stage, whatever lies behind them there.
class PauseMenuOnEachStage : public PlayThrough, public ::testing::WithParamInterface<int> {};

TEST_P(PauseMenuOnEachStage, StandsInItsBox)
{
    cBitmapFile window;
    ASSERT_TRUE(LoadBitmapFile("bmp/Window.bmp", window));
    SetMusic(false);
    ASSERT_EQ(Run("40 down Space\n42 up Space\n50 capture pause\n51 close\n", sample::kSampleStages[GetParam()]), 0);
    const Frame pause = Capture("pause");
    ASSERT_FALSE(pause.pixels.empty());
    // Two rows of 16 dots, 7 characters wide with the cursor's, centred on x 320.
    constexpr int kX = 320 - 7 * 16 / 2, kY = 272, kW = 7 * 16, kH = 2 * 16;
    int box = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            box += pause.At(kX + x, kY + y) == (window.Pixel(x, y) & 0xFFFFFF) ? 1 : 0;
    EXPECT_GT(box, kW * kH / 2) << "no box behind the menu";
    EXPECT_GT(pause.Count(kX, kY, kX + kW, kY + kH, NearWhite), 30) << "no text in the menu";
}

INSTANTIATE_TEST_SUITE_P(SampleStages, PauseMenuOnEachStage, ::testing::Range(0, sample::kSampleStageCount));

// Waits at most `seconds` for the game to end, and kills it past that; true when it
// ended by itself.
bool EndsWithin(pid_t pid, int seconds, int& status)
{
    if (PollUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds, 10))
        return true;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

// The game on the display with a missing stage on its command line: its error box waits.
pid_t SpawnWithABox(const std::string& folder, const XDisplay& x)
{
    return SpawnGame(folder, "data\\vekm\\Missing.vekm",
                     {"DISPLAY=" + x.Name(), "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0"});
}

// A message box of the game on a real X display (Xvfb, when installed) goes through the
// dialog library, which draws Japanese text with the toolkit's fonts. While it waits for
// its answer, SIGTERM still ends the game, and the end's cause is the report log's last line.
TEST_F(PlayThrough, AMessageBoxOnAnXDisplayIsTheToolkitsAndSigtermEndsItsWait)
{
    if (!Installed("Xvfb"))
        GTEST_SKIP() << "no Xvfb";
    const XDisplay x;
    ASSERT_FALSE(x.Name().empty()) << "Xvfb did not start";
    const std::string display = x.Name();

    // A stage that is missing: its error box holds the file's name in Japanese.
    const pid_t game = SpawnWithABox(dir_.Path(), x);
    ASSERT_NE(game, 0);
    bool loaded = false, shown = false;
    const bool canSearch = Installed("xdotool");
    // A shown window of the toolkit's (the game's own window is SDL's dummy one).
    const std::string search = "DISPLAY=" + display + " xdotool search --onlyvisible --class pellicor-game >/dev/null 2>&1";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(loaded && (shown || !canSearch)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::ifstream report("Report_Game.txt");
        const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
        loaded = text.find("dialogs: ") != std::string::npos && text.find("libpellicor-dialogs.so") != std::string::npos;
        shown = loaded && canSearch && std::system(search.c_str()) == 0;
    }
    // The box waits for its answer: the game has not ended.
    const bool waiting = waitpid(game, nullptr, WNOHANG) == 0;
    ASSERT_EQ(kill(game, SIGTERM), 0);
    // Generous: it ends in half a second; only a wait for ever fails.
    int status = 0;
    EXPECT_TRUE(EndsWithin(game, 10, status)) << "still running 10 s after SIGTERM";
    EXPECT_TRUE(loaded) << "the dialog library was not loaded for the box";
    EXPECT_TRUE(waiting) << "the game ended instead of waiting for the box";
    if (canSearch) {
        EXPECT_TRUE(shown) << "no window of the toolkit on the display";
    }
    if (waiting) {
        // The box closes as its cancel and the failed start ends in order, or the signal
        // ends the wait where that takes longer than its grace.
        std::ifstream in("Report_Game.txt");
        const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string end = WIFSIGNALED(status) ? "\nEnd : signal 15 (SIGTERM)\n"
                                                    : "\nEnd : signal 15 (SIGTERM), closed in order (exit " +
                                                          std::to_string(WEXITSTATUS(status)) + ")\n";
        EXPECT_TRUE(WIFEXITED(status) || WTERMSIG(status) == SIGTERM) << status;
        EXPECT_EQ(report.rfind(end), report.size() - end.size()) << report;
    }
}

// The built editor in the current folder on a real X display (`extraEnv` added), its
// standard error kept in kEditorStandardError there; its process id, or 0.
constexpr const char* kEditorStandardError = "editor-stderr.txt";

pid_t SpawnEditor(const std::string& home, const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> env = {"QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    return SpawnProgram("pellicor-editor", home, "", std::move(env), {}, kEditorStandardError);
}

// The editor open on a display that goes away (the X server ends, as at a lost session):
// the toolkit ends the program, which leaves the cause as its report log's last line and
// exit 1, without a crash in tearing down the windows that were still open.
TEST_F(PlayThrough, TheEditorEndsWithItsCauseWhenItsDisplayGoes)
{
    for (const char* program : {"Xvfb", "xdotool"})
        if (!Installed(program))
            GTEST_SKIP() << "no " << program;
    const struct {
        const char* program;
        const char* report;
        const char* cause;
    } p = {"pellicor-editor", "Report_Editor.txt",
           "the window system ended the program (the display's connection broke)"};
    pid_t pid = 0;
    {
        const XDisplay x;
        ASSERT_FALSE(x.Name().empty()) << "Xvfb did not start";
        pid = SpawnEditor(dir_.Path(), {"DISPLAY=" + x.Name()});
        ASSERT_NE(pid, 0) << p.program;
        // Its window shown, and the program running a while.
        EXPECT_TRUE(PollUntil([&] { return !x.Run("xdotool search --onlyvisible --name .").empty(); }, 60, 200))
            << p.program << ": no window";
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, 20, status)) << p.program << " still runs 20 s after its display went";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << p.program << " " << status;
    std::ifstream in(p.report);
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string end = std::string("\nEnd : failure: ") + p.cause + " (exit 1)\n";
    EXPECT_EQ(report.rfind(end), report.size() - end.size()) << report;
}

// The game on a display that goes away (the X server ends, as at a lost session) at the
// title, in a stage and with its stage file dialog up: it ends with the cause as its report
// log's last line and exit 1, without a crash or a hang of its threads, and its user files
// are as they were.
struct DisplayLoss {
    const char* name;
    int stage;           // the sample stage on the command line, or -1
    std::string script;  // the keys that lead there
    bool dialog;         // a dialog of the toolkit is up when the display goes
};

void PrintTo(const DisplayLoss& loss, std::ostream* out) { *out << loss.name; }

const DisplayLoss kDisplayLosses[] = {
    {"Title", -1, "30 capture shown\n", false},
    {"Stage", 0, "50 down Right\n80 up Right\n90 capture shown\n", false},
    {"StageFileDialog", -1, kToFreeStage, true},
};

// Every file under `folder` and its bytes.
std::map<std::string, std::vector<unsigned char>> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().string()] = ReadBytes(entry.path().string());
    return files;
}

class DisplayGoes : public PlayThrough, public ::testing::WithParamInterface<DisplayLoss> {};

TEST_P(DisplayGoes, TheGameEndsWithItsCause)
{
    for (const char* program : {"Xvfb", "xdotool"})
        if (!Installed(program))
            GTEST_SKIP() << "no " << program;
    const DisplayLoss& loss = GetParam();
    const auto userFiles = FilesUnder("user_data");
    std::ofstream("keys.txt") << loss.script;
    const std::string cwd = dir_.Path();
    pid_t pid = 0;
    {
        const XDisplay x;
        ASSERT_FALSE(x.Name().empty()) << "Xvfb did not start";
        pid = SpawnGame(cwd, loss.stage >= 0 ? sample::kSampleStages[loss.stage] : "",
                        {"PELLICOR_TEST_SCRIPT=keys.txt", "PELLICOR_TEST_OUTPUT=" + cwd, "DISPLAY=" + x.Name(),
                         "SDL_VIDEODRIVER=x11", "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=1"});
        ASSERT_NE(pid, 0);
        EXPECT_TRUE(PollUntil([&] {
            if (waitpid(pid, nullptr, WNOHANG) != 0)
                return true;
            if (!loss.dialog)
                return std::filesystem::exists("shown.ppm");
            std::istringstream windows(x.Run("xdotool search --onlyvisible --class pellicor-game"));
            return std::distance(std::istream_iterator<std::string>(windows), std::istream_iterator<std::string>()) >= 2;
        }, 60, 50)) << "the state was not reached";
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, 20, status)) << "still running 20 s after its display went";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::ifstream in("Report_Game.txt");
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string end = std::string("\nEnd : failure: ") + kDisplayLostCause + " (exit 1)\n";
    EXPECT_EQ(report.rfind(end), report.size() - end.size()) << report;
    EXPECT_TRUE(FilesUnder("user_data") == userFiles) << "a user file changed";
}

INSTANTIATE_TEST_SUITE_P(States, DisplayGoes, ::testing::ValuesIn(kDisplayLosses),
                         [](const ::testing::TestParamInfo<DisplayLoss>& info) { return info.param.name; });

// Either program whose display goes in its first seconds, under a box of its start, or is
// never there: every end is exit 1 with its end line as the report log's last line, never
// a crash, an abort or a silent run, and no project file is touched.
enum class StartBox { kNone, kDamagedOptions, kNoSystemIni, kNoStageFile, kNoSystemData };

struct StartLoss {
    const char* name;
    bool editor;
    StartBox box;
    bool manager;  // openbox on the display
    int serverMs;  // how long the server lives once the program runs (or its box is up); -1: no server
};

void PrintTo(const StartLoss& loss, std::ostream* out) { *out << loss.name; }

const StartLoss kStartLosses[] = {
    {"Game100", false, StartBox::kNone, false, 100},
    {"Game300", false, StartBox::kNone, false, 300},
    {"Game600", false, StartBox::kNone, false, 600},
    {"Game1000", false, StartBox::kNone, false, 1000},
    {"Game3000", false, StartBox::kNone, false, 3000},
    {"GameManaged100", false, StartBox::kNone, true, 100},
    {"GameManaged300", false, StartBox::kNone, true, 300},
    {"GameManaged600", false, StartBox::kNone, true, 600},
    {"GameManaged1000", false, StartBox::kNone, true, 1000},
    {"GameManaged3000", false, StartBox::kNone, true, 3000},
    {"Editor100", true, StartBox::kNone, false, 100},
    {"Editor300", true, StartBox::kNone, false, 300},
    {"Editor600", true, StartBox::kNone, false, 600},
    {"Editor1000", true, StartBox::kNone, false, 1000},
    {"Editor3000", true, StartBox::kNone, false, 3000},
    {"EditorManaged100", true, StartBox::kNone, true, 100},
    {"EditorManaged300", true, StartBox::kNone, true, 300},
    {"EditorManaged600", true, StartBox::kNone, true, 600},
    {"EditorManaged1000", true, StartBox::kNone, true, 1000},
    {"EditorManaged3000", true, StartBox::kNone, true, 3000},
    {"GameDamagedOptionsBox", false, StartBox::kDamagedOptions, false, 300},
    {"GameDamagedOptionsBoxManaged", false, StartBox::kDamagedOptions, true, 300},
    {"GameNoSystemIniBox", false, StartBox::kNoSystemIni, false, 300},
    {"GameNoSystemIniBoxManaged", false, StartBox::kNoSystemIni, true, 300},
    {"GameNoStageFileBox", false, StartBox::kNoStageFile, false, 300},
    {"GameNoStageFileBoxManaged", false, StartBox::kNoStageFile, true, 300},
    {"EditorNoSystemDataBox", true, StartBox::kNoSystemData, false, 300},
    {"EditorNoSystemDataBoxManaged", true, StartBox::kNoSystemData, true, 300},
    {"GameNoServer", false, StartBox::kNone, false, -1},
    {"EditorNoServer", true, StartBox::kNone, false, -1},
};

// The project's files but the logs, and their bytes.
std::map<std::string, std::vector<unsigned char>> ProjectFiles()
{
    auto files = FilesUnder(".");
    std::erase_if(files, [](const auto& file) {
        const std::string name = std::filesystem::path(file.first).filename().string();
        return name.rfind("Report_", 0) == 0 || name.rfind("EC_", 0) == 0;
    });
    return files;
}

class DisplayGoesAtTheStart : public PlayThrough, public ::testing::WithParamInterface<StartLoss> {};

TEST_P(DisplayGoesAtTheStart, EveryEndIsToldWithExit1)
{
    const StartLoss& loss = GetParam();
    for (const char* program : {"Xvfb", "xdotool", loss.manager ? "openbox" : "Xvfb"})
        if (!Installed(program))
            GTEST_SKIP() << "no " << program;
    if (loss.box == StartBox::kDamagedOptions)
        std::ofstream("user_data/Option.dat", std::ios::binary | std::ios::trunc) << "damaged";
    if (loss.box == StartBox::kNoSystemIni)
        std::filesystem::remove("System.ini");
    if (loss.box == StartBox::kNoSystemData)
        std::filesystem::remove("data/System.dat");
    const auto files = ProjectFiles();
    const std::string cwd = dir_.Path();
    // No server: a display that none of the tests' servers takes.
    std::optional<XDisplay> x;
    if (loss.serverMs >= 0) {
        x.emplace(loss.manager ? "openbox" : nullptr);
        ASSERT_FALSE(x->Name().empty()) << "Xvfb did not start";
    }
    const std::vector<std::string> env = {"DISPLAY=" + (x ? x->Name() : std::string(":64999")),
                                          "QT_QPA_PLATFORM=xcb", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0"};
    const pid_t pid = loss.editor ? SpawnEditor(cwd, env)
                                  : SpawnGame(cwd, loss.box == StartBox::kNoStageFile ? "data/stage/Stage1.vekm_680" : "",
                                              env);
    ASSERT_NE(pid, 0);
    if (x && loss.box != StartBox::kNone) {
        // The box shown: a window of the toolkit's beside the game's, or the first.
        const size_t windows = loss.box == StartBox::kNoSystemIni || loss.editor ? 1 : 2;
        const std::string search = std::string("xdotool search --onlyvisible ") +
                                   (loss.editor ? "--classname pellicor-editor" : "--class pellicor-game");
        EXPECT_TRUE(PollUntil([&] {
            std::istringstream shown(x->Run(search));
            siginfo_t ended{};  // left to be reaped below
            return (waitid(P_PID, pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid) ||
                   static_cast<size_t>(std::distance(std::istream_iterator<std::string>(shown),
                                                     std::istream_iterator<std::string>())) >= windows;
        }, 60, 50)) << "no box";
    }
    if (x) {
        std::this_thread::sleep_for(std::chrono::milliseconds(loss.serverMs));
        x->EndServer();
        x.reset();
    }
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, 20, status)) << "still running 20 s after its display went";
    std::ifstream in(loss.editor ? "Report_Editor.txt" : "Report_Game.txt");
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // What the editor said on standard error, shown beside its log where a check fails.
    std::string told;
    if (loss.editor) {
        std::ifstream err(kEditorStandardError);
        told = "(standard error:)\n" + std::string(std::istreambuf_iterator<char>(err), {});
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << report << told;
    const size_t last = report.rfind('\n', report.size() >= 2 ? report.size() - 2 : 0);
    const std::string end = report.substr(last == std::string::npos ? 0 : last + 1);
    EXPECT_TRUE(end.rfind("End : failure: ", 0) == 0 && end.find("(exit 1)\n") != std::string::npos) << report << told;
    if (loss.serverMs < 0) {
        EXPECT_NE(report.find("cannot be reached"), std::string::npos) << report;
    }
    const auto after = ProjectFiles();
    for (const auto& [name, bytes] : files) {
        const auto now = after.find(name);
        EXPECT_TRUE(now != after.end() && now->second == bytes) << name << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, DisplayGoesAtTheStart, ::testing::ValuesIn(kStartLosses),
                         [](const ::testing::TestParamInfo<StartLoss>& info) { return info.param.name; });

// A message box asks the window manager, through the standard hints every desktop reads,
// for a title bar that closes and moves it only: a utility window without minimise or
// maximise functions, which the window manager then does not offer.
TEST_F(PlayThrough, AMessageBoxAsksTheWindowManagerForClosingAndMovingOnly)
{
    for (const char* program : {"Xvfb", "openbox", "xdotool", "xprop"})
        if (!Installed(program))
            GTEST_SKIP() << "no " << program;
    const XDisplay x("openbox");
    ASSERT_FALSE(x.Name().empty()) << "Xvfb did not start";
    const pid_t game = SpawnWithABox(dir_.Path(), x);
    ASSERT_NE(game, 0);
    // The window manager lists what it lets the user do once it has taken the box.
    std::string actions, hints;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (actions.find("_NET_WM_ACTION_CLOSE") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::istringstream windows(x.Run("xdotool search --onlyvisible --class pellicor-game"));
        for (std::string id; windows >> id && actions.find("_NET_WM_ACTION_CLOSE") == std::string::npos;) {
            actions = x.Run("xprop -id " + id + " _NET_WM_ALLOWED_ACTIONS");
            hints = x.Run("xprop -id " + id + " _MOTIF_WM_HINTS _NET_WM_WINDOW_TYPE");
        }
    }
    kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
    ASSERT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << "no box taken by the window manager";
    EXPECT_NE(actions.find("_NET_WM_ACTION_MOVE"), std::string::npos) << actions;
    EXPECT_NE(hints.find("= _NET_WM_WINDOW_TYPE_UTILITY"), std::string::npos) << hints;
    // Flags, then functions: move 0x4, minimise 0x8, maximise 0x10, close 0x20.
    unsigned flags = 0, functions = 0;
    const size_t motif = hints.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = ");
    ASSERT_NE(motif, std::string::npos) << hints;
    ASSERT_EQ(std::sscanf(hints.c_str() + motif, "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = %x, %x", &flags, &functions), 2);
    EXPECT_TRUE(flags & 0x1) << "the functions are given";
    EXPECT_EQ(functions & 0x3C, 0x24u) << hints;
}

// The game started in the same instant as the window manager (a session's start): a map
// request made while the manager starts may never be answered. Each start shows the
// game's window, or ends telling that it was not shown. The manager starts once the game
// has begun its report log, shortly before it makes its window; the starts run side by
// side, each in its own copy of the project on its own display.
TEST_F(PlayThrough, TheWindowIsShownBesideAWindowManagerStartedInTheSameInstant)
{
    for (const char* program : {"Xvfb", "openbox", "xdotool"})
        if (!Installed(program))
            GTEST_SKIP() << "no " << program;
    constexpr int kStarts = 4;
    const std::string cwd = dir_.Path();
    std::vector<std::unique_ptr<XDisplay>> displays;
    std::vector<std::string> folders;
    std::vector<pid_t> games;
    for (int start = 0; start < kStarts; ++start) {
        folders.push_back(cwd + "/start" + std::to_string(start));
        std::filesystem::create_directory(folders.back());
        for (const auto& entry : std::filesystem::directory_iterator(cwd))
            if (entry.path().filename().string().rfind("start", 0) != 0)
                std::filesystem::copy(entry.path(), folders.back() / entry.path().filename(),
                                      std::filesystem::copy_options::recursive);
        displays.push_back(std::make_unique<XDisplay>());
        ASSERT_FALSE(displays.back()->Name().empty()) << "Xvfb did not start";
    }
    for (int start = 0; start < kStarts; ++start) {
        ASSERT_EQ(chdir(folders[start].c_str()), 0);
        games.push_back(SpawnGame(folders[start], "", {"DISPLAY=" + displays[start]->Name(), "SDL_VIDEODRIVER=x11",
                                                       "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0"}));
        ASSERT_EQ(chdir(cwd.c_str()), 0);
        ASSERT_NE(games.back(), 0);
    }
    std::vector<bool> managed(kStarts), shown(kStarts), ended(kStarts);
    PollUntil([&] {
        bool all = true;
        for (int start = 0; start < kStarts; ++start) {
            if (!managed[start] && std::filesystem::exists(folders[start] + "/Report_Game.txt")) {
                managed[start] = true;
                displays[start]->StartManager("openbox", false);
            }
            all = all && managed[start];
        }
        if (!all)
            return false;
        for (int start = 0; start < kStarts; ++start) {
            ended[start] = ended[start] || waitpid(games[start], nullptr, WNOHANG) == games[start];
            shown[start] = shown[start] ||
                           (!ended[start] &&
                            !displays[start]->Run("xdotool search --onlyvisible --class pellicor-game").empty());
            all = all && (shown[start] || ended[start]);
        }
        return all;
    }, 60, 5);
    for (int start = 0; start < kStarts; ++start) {
        if (!ended[start]) {
            kill(games[start], SIGKILL);
            waitpid(games[start], nullptr, 0);
        }
        std::ifstream in(folders[start] + "/Report_Game.txt");
        const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool told = report.find("window: the window manager did not show") != std::string::npos;
        EXPECT_TRUE(shown[start] || (ended[start] && told)) << "start " << start << ": neither shown nor told\n"
                                                            << report;
    }
}

// A window manager that missed a window's first map request (as one starting in the same
// instant can) still shows the window: the programs ask again while it is not mapped. The
// game's box before its window and the editor's windows, each on a display of its own.
TEST_F(PlayThrough, WindowsAreShownByAWindowManagerThatMissedTheirFirstMap)
{
    if (!Installed("Xvfb") || !Installed("xdotool"))
        GTEST_SKIP() << "no Xvfb or xdotool";
    const std::string manager = PELLICOR_BIN_DIR "/pellicor-test-slow-wm";
    const XDisplay gameX(manager.c_str()), editorX(manager.c_str());
    ASSERT_FALSE(gameX.Name().empty() || editorX.Name().empty()) << "Xvfb did not start";
    const pid_t game = SpawnWithABox(dir_.Path(), gameX);
    const pid_t editor = SpawnEditor(dir_.Path(), {"DISPLAY=" + editorX.Name()});
    ASSERT_NE(game, 0);
    ASSERT_NE(editor, 0);
    bool boxShown = false, editorShown = false;
    PollUntil([&] {
        boxShown = boxShown || !gameX.Run("xdotool search --onlyvisible --class pellicor-game").empty();
        editorShown = editorShown || !editorX.Run("xdotool search --onlyvisible --name .").empty();
        return boxShown && editorShown;
    }, 60, 200);
    for (const pid_t pid : {game, editor}) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(boxShown) << "the game's box was never shown";
    EXPECT_TRUE(editorShown) << "the editor's window was never shown";
}

// A window that no window manager shows is given up on at the end of its bound: a box of
// the toolkit, watched as the programs watch theirs with a bound of half a second, is
// closed unanswered beside a manager that maps nothing.
TEST_F(PlayThrough, AWindowNoManagerShowsIsGivenUpOnAtItsBound)
{
    if (!Installed("Xvfb"))
        GTEST_SKIP() << "no Xvfb";
    const XDisplay x(PELLICOR_BIN_DIR "/pellicor-test-deaf-wm");
    ASSERT_FALSE(x.Name().empty()) << "Xvfb did not start";
    const auto start = std::chrono::steady_clock::now();
    const std::string said = x.Run("QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR=" + dir_.Path() +
                                   " " PELLICOR_BIN_DIR "/pellicor-test-show-probe 500; echo exit $?");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(said, "never shown\nexit 3\n");
    EXPECT_LT(seconds, 20) << "the box was waited on";
}

// Every state that waits for the player closes in order by Escape and the window's close
// box: exit 0, and the end's cause as the report log's last line. SIGTERM closes it in
// order within the grace the program has, or the signal ends it there, its line last.
namespace modalclose {

// The goal pole of the first or the last stage two cells right of the hero.
void GoalBesideTheHero(int stage)
{
    const int column = stage == 0 ? 63 : 70;
    MoveCell(sample::kSampleStages[stage], column, 12, 4, 12);
}

struct State {
    const char* name;
    std::function<void()> setup;  // the project's edits
    int stage;                    // the sample stage on the command line, or -1
    std::string script;           // the keys that lead there
    int shown;                    // a frame that shows the state, or -1 for a dialog on the display
};


// F3 on the first challenge world's result.
const std::string kF3OnTheResult = kToChallenge + "112 down Z\n114 up Z\n200 down Right\n230 up Right\n300 down F3\n302 up F3\n";

const State kStates[] = {
    {"Pause", [] {}, 0, "40 down Space\n42 up Space\n", 60},
    {"RetryMenu", [] { HeroBeforeThePit(3); }, -1,
     kEnterFirstStage + Later("90 down Right\n200 up Right\n", kLater), 270 + kLater},
    {"GameOver", [] { HeroBeforeThePit(1); }, -1, kEnterFirstStage + Later("90 down Right\n200 up Right\n", kLater),
     270 + kLater},
    {"StageResult", [] { GoalBesideTheHero(0); }, 0, "50 down Right\n80 up Right\n", 150},
    {"RankingAfterF3", [] { ChallengeGoalBesideTheHero(); }, -1, kF3OnTheResult, 330},
    {"NameEntry", [] { GoalBesideTheHero(0); }, 0, "50 down Right\n80 up Right\n150 down F3\n152 up F3\n", -1},
    {"StageFile", [] {}, -1, kToFreeStage, -1},
    // A damaged ranking of the first stage is told by a box on the map beside it.
    {"DamagedRankingBox",
     [] {
         std::filesystem::create_directories("user_data/story");
         WriteBytes("user_data/story/Stage1.rkg", kDamagedRanking);
     },
     -1, "40 down Z\n42 up Z\n64 down Right\n66 up Right\n", -1},
    // Damaged options are told by a box of the start, over the game's window.
    {"DamagedOptionsBox", [] { WriteBytes("user_data/Option.dat", kDamagedOptions); }, -1, "", -1},
    {"ChallengeRanking", [] {}, -1, kToChallenge + "110 down C\n112 up C\n", 130},
    {"MapQuestion", [] {}, -1, "40 down Z\n42 up Z\n64 down Right\n66 up Right\n", 90},
    {"Message", [] { GoalBesideTheHero(2); }, 2, "50 down Right\n80 up Right\n", 140},
    {"Options", [] {}, -1,
     "42 down Down\n44 up Down\n47 down Down\n49 up Down\n52 down Down\n54 up Down\n"
     "57 down Down\n59 up Down\n62 down Down\n64 up Down\n68 down Z\n70 up Z\n",
     130},
};

// What Escape does to a dialog of the states (its cancel, and play goes on; else it stays
// up), and what the dialog's close leaves as it was.
struct DialogClose {
    const char* state;
    bool escapeCloses;
    std::function<void()> check;
};

const DialogClose kDialogCloses[] = {
    // Closed without a name: no ranking entry.
    {"NameEntry", false, [] { EXPECT_FALSE(std::filesystem::exists("user_data/free/Stage1.rkg")); }},
    // Closed as cancelled: no stage opened.
    {"StageFile", true,
     [] {
         std::ifstream in("Report_Game.txt");
         const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
         EXPECT_EQ(report.find("vekm_"), std::string::npos) << report;
     }},
    {"DamagedRankingBox", true, [] { EXPECT_EQ(ReadBytes("user_data/story/Stage1.rkg"), kDamagedRanking); }},
    {"DamagedOptionsBox", true, [] {}},
};

enum Way { kEscape, kCloseBox, kSigterm };
const char* const kWayNames[] = {"Escape", "CloseBox", "Sigterm"};

// Exit 0, and the report log's last line tells the end `way` asked for; SIGTERM's end may
// also be the signal's own, after its line.
void ExpectClosedInOrder(int status, Way way)
{
    const bool bySignal = way == kSigterm && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    EXPECT_TRUE(bySignal || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "status " << status;
    std::ifstream in("Report_Game.txt");
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string end = bySignal           ? "End : signal 15 (SIGTERM)\n"
                            : way == kSigterm ? "End : signal 15 (SIGTERM), closed in order (exit 0)\n"
                                              : "End : closed by the user (exit 0)\n";
    EXPECT_EQ(report.size() >= end.size() ? report.substr(report.size() - end.size()) : report, end);
}

// The visible windows of the game on the display, in the order the server lists them.
std::vector<std::string> GameWindows(const XDisplay& x)
{
    std::istringstream list(x.Run("xdotool search --onlyvisible --class pellicor-game"));
    std::vector<std::string> windows;
    for (std::string id; list >> id;)
        windows.push_back(id);
    return windows;
}

// A dialog or box of the toolkit beside the game's window, on a display with a window
// manager. Escape answers it as its cancel and play goes on, or (the name entry, which has
// no cancel) leaves it up; the window manager's close of the game's window, and SIGTERM,
// close it unanswered and the game from it.
void CloseFromADialog(const State& state, Way way, const std::string& cwd)
{
    const DialogClose* close = std::find_if(std::begin(kDialogCloses), std::end(kDialogCloses),
                                            [&](const DialogClose& d) { return d.state == std::string(state.name); });
    ASSERT_NE(close, std::end(kDialogCloses)) << state.name;
    for (const char* program : {"Xvfb", "openbox", "xdotool"})
        if (!Installed(program))
            GTEST_SKIP() << "no " << program;
    const XDisplay x("openbox");
    ASSERT_FALSE(x.Name().empty()) << "Xvfb did not start";
    std::ofstream("keys.txt") << state.script;
    const pid_t pid = SpawnGame(cwd, state.stage >= 0 ? sample::kSampleStages[state.stage] : "", {"PELLICOR_TEST_SCRIPT=keys.txt", "PELLICOR_TEST_OUTPUT=" + cwd, "DISPLAY=" + x.Name(),
                                          "SDL_VIDEODRIVER=x11", "QT_QPA_PLATFORM=xcb", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_NE(pid, 0);
    // The game's window first, then the dialog beside it.
    std::string game, dialog;
    PollUntil([&] {
        const std::vector<std::string> windows = GameWindows(x);
        if (game.empty() && windows.size() == 1)
            game = windows.front();
        for (const std::string& id : windows)
            if (!game.empty() && id != game)
                dialog = id;
        return !dialog.empty() || waitpid(pid, nullptr, WNOHANG) != 0;
    }, 60, 50);
    EXPECT_FALSE(dialog.empty()) << "no dialog on the display";
    const auto closeTheGameWindow = [&] { x.Run("xdotool windowactivate --sync " + game + " key --clearmodifiers alt+F4"); };
    if (way == kEscape && !dialog.empty()) {
        x.Run("xdotool windowactivate --sync " + dialog + " key Escape");
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "Escape ended the game";
        const std::vector<std::string> windows = GameWindows(x);
        EXPECT_EQ(std::find(windows.begin(), windows.end(), dialog) == windows.end(), close->escapeCloses)
            << (close->escapeCloses ? "Escape left the dialog up" : "Escape closed the dialog");
        closeTheGameWindow();
    } else if (way == kCloseBox) {
        closeTheGameWindow();
    } else {
        kill(pid, SIGTERM);
    }
    int status = 0;
    EXPECT_TRUE(EndsWithin(pid, 30, status)) << "still running";
    ExpectClosedInOrder(status, way == kSigterm ? kSigterm : kCloseBox);
    close->check();
}

class ModalClose : public PlayThrough, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(ModalClose, EndsInOrder)
{
    const State& state = kStates[std::get<0>(GetParam())];
    const Way way = static_cast<Way>(std::get<1>(GetParam()));
    state.setup();
    if (state.shown < 0) {
        CloseFromADialog(state, way, dir_.Path());
        return;
    }
    std::string script = state.script + FormatString("%d capture shown\n", state.shown);
    if (way == kEscape)
        script += FormatString("%d down Escape\n%d up Escape\n", state.shown + 1, state.shown + 3);
    else if (way == kCloseBox)
        script += FormatString("%d close\n", state.shown + 1);
    std::ofstream("keys.txt") << script;
    const std::string cwd = dir_.Path();
    const pid_t pid = SpawnGame(cwd, state.stage >= 0 ? sample::kSampleStages[state.stage] : "",
                                {"PELLICOR_TEST_SCRIPT=keys.txt", "PELLICOR_TEST_OUTPUT=" + cwd, "ASAN_OPTIONS=detect_leaks=1"});
    ASSERT_NE(pid, 0);
    int status = 0;
    bool ended = false;
    PollUntil([&] {
        ended = ended || waitpid(pid, &status, WNOHANG) == pid;
        return ended || std::filesystem::exists("shown.ppm");
    }, 60, 10);
    if (way == kSigterm && !ended) {
        EXPECT_EQ(kill(pid, SIGTERM), 0);
    }
    if (!ended) {
        EXPECT_TRUE(EndsWithin(pid, 30, status)) << "still running";
    }
    EXPECT_TRUE(std::filesystem::exists("shown.ppm")) << "the game ended before the state was shown";
    ExpectClosedInOrder(status, way);
}

INSTANTIATE_TEST_SUITE_P(States, ModalClose, ::testing::Combine(::testing::Range(0, int(std::size(kStates))), ::testing::Range(0, 3)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::string(kStates[std::get<0>(info.param)].name) + "_" +
                                    kWayNames[std::get<1>(info.param)];
                         });

}  // namespace modalclose

}  // namespace

TEST_F(PlayThrough, SigtermClosesTheGameAsItsWindowCloseDoes)
{
    std::ofstream("keys.txt") << "30 capture running\n";
    const std::string cwd = dir_.Path();
    const pid_t pid = SpawnGame(cwd, "", {"PELLICOR_TEST_SCRIPT=keys.txt", "PELLICOR_TEST_OUTPUT=" + cwd});
    ASSERT_NE(pid, 0);
    int status = 0;
    const auto started = std::chrono::steady_clock::now();
    while (!std::filesystem::exists("running.ppm") && waitpid(pid, &status, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // Generous: it ends in half a second; only a wait for ever fails.
    EXPECT_TRUE(EndsWithin(pid, 10, status)) << "still running 10 s after SIGTERM";
    // A close in order where it comes in time (else the signal ends the game), and its
    // cause in the report log either way.
    EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 0) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM))
        << status;
    std::ifstream in("Report_Game.txt");
    const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(report.find("\nEnd : signal 15 (SIGTERM)"), std::string::npos) << report;
}

TEST_F(PlayThrough, LeftoversOfDeadSavesGoAtStartUpAndThoseOfRunningProgramsStay)
{
    // A child that has ended gives a process id that no longer runs.
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string deadName = "~pellicor-" + TemporaryHostName() + "-" + std::to_string(dead) + "-AbC123";
    const std::string liveName = "~pellicor-" + TemporaryHostName() + "-" + std::to_string(getpid()) + "-AbC123";
    const char* const folders[] = {".", "e_data", "data", "data/vekm", "user_data", "bmp/plt"};
    for (const char* folder : folders) {
        std::filesystem::create_directories(folder);
        std::ofstream(std::string(folder) + "/" + deadName) << "half a save";
        std::ofstream(std::string(folder) + "/" + liveName) << "a save in progress";
    }
    EXPECT_EQ(Run("1 close\n"), 0);
    for (const char* folder : folders) {
        EXPECT_FALSE(std::filesystem::exists(std::string(folder) + "/" + deadName)) << folder;
        EXPECT_TRUE(std::filesystem::exists(std::string(folder) + "/" + liveName)) << folder;
    }
}
