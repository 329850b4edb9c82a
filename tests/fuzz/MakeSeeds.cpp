// pellicor-fuzz-seeds OUT [TESTDATA]: the seed corpus of every fuzzing target, one folder
// each in OUT, made from the project template, the sample game, files written here by
// the record code, the inputs in tests/fuzz/corpus that once found a fault and, when it is
// there, the test data's BMP and MIDI sets.
#include "FuzzSupport.h"

#include "../audio/OggFixture.h"
#include "../support/TempDir.h"
#include "SampleProject.h"
#include "app/Ranking.h"
#include "data/EditConfig.h"
#include "data/GameSaveLinks.h"
#include "data/OptionData.h"
#include "data/SaveData.h"
#include "data/Stage.h"
#include "data/SystemData.h"
#include "framework/DataRecord.h"
#include "framework/ToolArguments.h"
#include "input/InputDev.h"
#include "input/KeyConfig.h"
#include "play/Replay.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Kept absolute: MakeSeeds changes the current folder, and a relative path would then lead
// somewhere else.
fs::path g_out;
int g_seeds = 0;

// Writes one seed; `selector` (0..) goes first for the targets that take several names.
void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes, int selector = -1)
{
    fs::create_directories(g_out / target);
    std::vector<uint8_t> seed;
    if (selector >= 0)
        seed.push_back(static_cast<uint8_t>(selector));
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    std::ofstream out(g_out / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
    ++g_seeds;
}

// A path that is not a regular file is skipped without a message, so a project file that only the
// template or only the sample has is no failure. The prefix keeps files of the same name from
// different sources apart; Put would overwrite one with the other.
void PutFile(const std::string& target, const std::string& prefix, const fs::path& path, int selector = -1)
{
    if (fs::is_regular_file(path))
        Put(target, prefix + path.filename().string(), ReadBytes(path.string()), selector);
}

// The files of a folder (and its subfolders) whose extension is `extension`.
std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing folder gives an empty list, which is what makes the optional sets optional.
    if (!fs::is_directory(folder, ec))
        return files;
    // `ec` covers only the opening of the folder; an error while stepping through it throws and is
    // caught in main.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == extension)
            files.push_back(e.path());
    return files;
}

// The same file of the template (default/) and of the sample (data/).
void PutProjectFile(const std::string& target, const std::string& relative, int selector = -1)
{
    // Both paths are relative, so the work folder must already be the current one.
    PutFile(target, "template-", fs::path("default") / relative, selector);
    PutFile(target, "sample-", fs::path("data") / relative, selector);
}

// The position of a name in its target's list, used as the selector byte: "Effect.dat" in
// kDatabaseFiles gives 4. An unknown name gives -1, which Put takes as "no selector".
int IndexOf(std::span<const char* const> names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i])
            return static_cast<int>(i);
    return -1;
}

std::vector<uint8_t> Wav(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& samples)
{
    std::vector<uint8_t> b;
    // Numbers go out lowest byte first, as RIFF wants them, whatever the byte order of the
    // machine.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag("RIFF");
    // Counts everything after this field: 4 for "WAVE", 24 for the fmt chunk with its header and 8
    // for the data header make 36, so four sample bytes give 40.
    u32(static_cast<uint32_t>(36 + samples.size()));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    // Bytes per second, then bytes per frame: 16-bit stereo at 44100 gives 176400 and 4.
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    tag("data");
    u32(static_cast<uint32_t>(samples.size()));
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

// A type-1 file of two tracks: tempo, then a note with a program change and a controller.
std::vector<uint8_t> Midi()
{
    return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96,
            'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0,
            'M', 'T', 'r', 'k', 0, 0, 0, 20, 0, 0xC0, 5, 0, 0xB0, 7, 100, 0, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C,
            0, 0, 0xFF, 0x2F, 0};
}

// Returns false so that a caller can report and give up in one statement.
bool Fail(const std::string& what)
{
    std::fprintf(stderr, "pellicor-fuzz-seeds: %s\n", what.c_str());
    return false;
}

// Stops at the first failure and returns false; seeds written until then stay in place. After the
// chdir, files are made in the work folder under relative names by the project's own saving code,
// then read back by PutFile as seeds.
bool MakeSeeds(const fs::path& testdata)
{
    // The sample project and the template, side by side in a work folder.
    const fs::path work = g_out / "project";
    // Leftovers of an interrupted run must go first: the copy below does not overwrite and would
    // fail on files that exist.
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(PELLICOR_SOURCE_DIR "/default", work / "default", fs::copy_options::recursive);
    if (::chdir(work.c_str()) != 0)
        return Fail("cannot enter " + work.string());
    std::string error;
    if (!sample::WriteSampleProject(error))
        return Fail(error);
    SetStockCharaType(&EdCharaStockType());

    // The order of a directory walk is unspecified, so stages[0], used below for the palette and
    // the replay, may be any of the sample's stages.
    const std::vector<fs::path> stages = FilesIn("data/vekm", ".vekm_680");
    for (const std::string target : {"stage", "stage_game"}) {
        PutFile(target, "template-", "default/vekm/Default.vekm_680");
        for (const fs::path& stage : stages)
            PutFile(target, "sample-", stage);
    }
    PutProjectFile("common_palette", "CommonPalette.vekc");
    PutProjectFile("world_map", "WorldMap.dat");
    PutProjectFile("gval_info", "GValInfo.dat");
    PutProjectFile("system_data", "System.dat");
    for (const char* name : kDatabaseFiles)
        PutProjectFile("database", fs::path("database") / name, IndexOf(kDatabaseFiles, name));
    PutProjectFile("editor_files", "PrjOption.dat", IndexOf(kEditorFiles, "PrjOption.dat"));
    cEditConfig editConfig;
    if (!editConfig.Save("EditConfig.dat"))
        return Fail(LastDataFileError());
    PutFile("editor_files", "new-", "EditConfig.dat", IndexOf(kEditorFiles, "EditConfig.dat"));

    // A stage palette, a replay and the player's files, written by the record code from the sample.
    cStage editorStage;
    // The empty test comes first and guards stages[0] here and in the load of `running` further
    // down.
    if (stages.empty() || !editorStage.Load(stages[0].c_str()) || !editorStage.SavePaletteFile("Stage.vekp"))
        return Fail("the sample stage: " + LastDataFileError());
    PutFile("stage_palette", "sample-", "Stage.vekp");
    cStage running(StageForm::Game), loaded(StageForm::Game);
    if (!running.Load(stages[0].c_str()))
        return Fail(LastDataFileError());
    // `loaded` reads no file of its own; it takes its settings from `running`, which must be
    // loaded by now.
    loaded.AssignSettings(running, 1);
    cReplayData replay;
    replay.m_nRandSeed = 12345;
    cInputDev device;
    // The 90 frames mix all four cases: direction and button (0 to 4, 30 to 34), direction alone
    // (the rest up to 39), button alone (60 to 64) and neither (the other frames from 40).
    for (int frame = 0; frame < 90; ++frame) {
        device.m_wDirections = static_cast<uint16_t>(frame < 40 ? 2 : 0);
        device.m_wButtons = static_cast<uint16_t>(frame % 30 < 5 ? 1 : 0);
        replay.Record(device);
    }
    cSaveData save;
    if (!WriteReplayFile(replay, "Stage.vekr_680", running, loaded, save))
        return Fail(LastDataFileError());
    PutFile("replay", "sample-", "Stage.vekr_680");
    if (!save.Save("Story01.dat") || !save.Save("Challenge.dat"))
        return Fail(LastDataFileError());
    PutFile("save_data", "new-", "Story01.dat", IndexOf(kSaveDataFiles, "Story01.dat"));
    PutFile("save_data", "new-", "Challenge.dat", IndexOf(kSaveDataFiles, "Challenge.dat"));
    cOptionData options;
    if (!options.Save("Option.dat"))
        return Fail(LastDataFileError());
    PutFile("save_data", "new-", "Option.dat", IndexOf(kSaveDataFiles, "Option.dat"));
    // Rankings: a new one, and one with results in every table.
    fs::create_directories("user_data/story");
    RankingSet rankings;
    // Saved before the loop below fills the same object, so this seed has the empty tables. The
    // path given to PutFile has to match where SaveRankingFile writes, since a missing file would
    // be skipped silently.
    if (!SaveRankingFile(rankings, 0, "New."))
        return Fail(LastDataFileError());
    PutFile("ranking", "new-", "user_data/story/New.rkg");
    // Three rising results per genre, 10 apart: genre 0 gets 0, 10 and 20.
    for (int32_t genre = 0; genre < kRankingGenreCount; ++genre)
        for (int32_t n = 0; n < 3; ++n)
            rankings.m_Tables[static_cast<size_t>(genre)].Insert("ab", 1000 * genre + 10 * n);
    if (!SaveRankingFile(rankings, 0, "Played."))
        return Fail(LastDataFileError());
    PutFile("ranking", "played-", "user_data/story/Played.rkg");
    cKeyConfig keys;
    SetDefaultKeyConfig(keys);
    if (!WriteKeyConfig("KeyConfig.dat", keys))
        return Fail("KeyConfig.dat cannot be written");
    PutFile("key_config", "default-", "KeyConfig.dat");

    // System.ini: the sample's, and every key of a new project's system data once.
    PutFile("system_ini", "sample-", "System.ini");
    std::string ini = "/ every key\r\n";
    const cSystemData system;
    // The keys come from the system data itself, so one added there reaches this seed without a
    // change here.
    for (const cSysIniKey& key : system.m_IniKeys)
        ini += key.m_strKey + " = 1\r\n";
    ini += "Exit\r\n";
    Put("system_ini", "all-keys.ini", std::vector<uint8_t>(ini.begin(), ini.end()));

    // The subfolder's name goes into the prefix, because bitmaps in different subfolders may share
    // a file name: bmp/a/x.bmp becomes sample-a-x.bmp.
    for (const fs::path& bmp : FilesIn("bmp", ".bmp"))
        PutFile("bmp", "sample-" + bmp.parent_path().filename().string() + "-", bmp);
    Put("midi", "notes.mid", Midi());
    Put("wave", "mono8.wav", Wav(1, 8000, 8, {0x80, 0xC0, 0x40, 0x80}));
    // Eight bytes at 4 per frame are two stereo frames.
    Put("wave", "stereo16.wav", Wav(2, 44100, 16, {0, 0x40, 0, 0xC0, 0xFF, 0x7F, 0, 0x80}));
    for (int rate : {44100, 22050}) {
        // The rate in the name keeps the two tones apart, as they get no prefix.
        const std::string name = "tone" + std::to_string(rate) + ".ogg";
        if (!EncodeOggTone(name, 2000, rate))
            return Fail("cannot encode " + name);
        PutFile("ogg", "", name);
    }
    // Inputs that once found a fault, one folder per target.
    std::error_code ec;
    // The folder directly above a file names its target: corpus/bmp/x goes to "bmp" as found-x.
    // The bytes are copied as they are, so an input for a target with several names must already
    // start with its selector byte.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(PELLICOR_SOURCE_DIR "/tests/fuzz/corpus", ec))
        if (e.is_regular_file())
            PutFile(e.path().parent_path().filename().string(), "found-", e.path());
    if (!testdata.empty()) {
        for (const char* set : {"g", "b"})
            for (const fs::path& bmp : FilesIn(testdata / "bmpsuite" / set, ".bmp"))
                PutFile("bmp", std::string("suite-") + set + "-", bmp);
        for (const fs::path& midi : FilesIn(testdata / "midi", ".mid"))
            PutFile("midi", "testdata-", midi);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // An answer of 0 or more is the exit code to end with; a negative one means the arguments are
    // good and the run goes on.
    if (const int answer = CheckToolArguments(argc, argv, 1, 2, "usage: pellicor-fuzz-seeds OUT [TESTDATA]\n");
        answer >= 0)
        return answer;
    // Both paths are resolved here, against the folder the user started in, before MakeSeeds
    // leaves it.
    g_out = fs::absolute(argv[1]);
    const fs::path testdata = fs::absolute(argc > 2 ? argv[2] : PELLICOR_TESTDATA);
    const fs::path start = fs::current_path();
    bool made = false;
    try {
        made = MakeSeeds(testdata);
    } catch (const fs::filesystem_error& e) {
        made = Fail(e.what());
    }
    // Leaves the work folder before it is deleted, after a failure as well as after a success.
    fs::current_path(start);
    std::error_code ec;
    // With `ec` a failed removal does not throw, so it cannot turn finished seeds into an error.
    fs::remove_all(g_out / "project", ec);
    if (!made)
        return 1;
    std::printf("%d seeds in %s\n", g_seeds, g_out.c_str());
    return 0;
}
