// The real pellicor-game on a project received with links planted in the places of the
// files it writes on its own: the files those links lead to, outside the project, keep
// their bytes, and the player is told.
#include "data/GameTables.h"
#include "data/OptionData.h"
#include "framework/DataRecord.h"
#include "support/GateChecks.h"
#include "support/SampleGame.h"
#include "support/SpawnGame.h"
#include "support/TempDir.h"
#include "SampleEdits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <tuple>

namespace {

namespace fs = std::filesystem;

std::string TextOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "NEW GAME"; on the map X, "SAVE", the first slot and "SAVE".
constexpr const char* kStorySave = "40 down Z\n42 up Z\n64 down X\n66 up X\n112 down Z\n114 up Z\n132 down Z\n134 up Z\n"
                                   "142 down Up\n144 up Up\n146 down Z\n148 up Z\n170 close\n";
// "OPTIONS" (down five times), the music switched off, and back: the options are saved.
constexpr const char* kOptionsChange = "42 down Down\n44 up Down\n47 down Down\n49 up Down\n52 down Down\n54 up Down\n"
                                       "57 down Down\n59 up Down\n62 down Down\n64 up Down\n68 down Z\n70 up Z\n"
                                       "132 down Z\n134 up Z\n138 down Down\n140 up Down\n144 down Z\n146 up Z\n"
                                       "150 down X\n152 up X\n200 close\n";

// "CHALLENGE", its first world cleared at once and F3 on the result: the ranking entry
// (under the fixed name) and its panel; the key leaves the panel, the next leaves the
// result for the challenge's list, which the clear was saved for.
const std::string kChallengeRanking = kToChallenge + "112 down Z\n114 up Z\n200 down Right\n230 up Right\n"
                                                     "300 down F3\n302 up F3\n340 down Z\n342 up Z\n"
                                                     "370 down Z\n372 up Z\n450 close\n";
// "CONTINUE" and the first slot (the third stage); the hero walks into the goal, the
// message waits for the key, then the clear's panel and its key: back on the map, which
// saves the story on its own.
const std::string kStoryAutoSave = "42 down Down\n44 up Down\n48 down Z\n50 up Z\n56 down Z\n58 up Z\n"
                                   "170 down Right\n200 up Right\n230 down Z\n232 up Z\n302 down Z\n304 up Z\n"
                                   "400 close\n";

// The fixed name for ranking entries, so that no name entry asks for one.
void FixedRankingName()
{
    cOptionData options;
    options.m_bBgm = 0;
    options.m_nRankEntry = 1;
    ASSERT_EQ(options.Save(PathTable[PATH_OPTION_FILE]), 1);
}

struct Planted {
    const char* name;   // the file (or folder) in the project
    bool symbolic;      // a symbolic link to the victim, else a hard link
    bool folder = false;  // the victim is a folder, holding a slot file
    bool moved = false;   // the victim is the project's own file, moved out (else a text of the user's)
};

struct Scenario {
    const char* what;
    std::string keys;
    std::vector<Planted> links;
    std::vector<const char*> refusedSaves;  // the files whose saves are refused and told
    std::function<void()> setup = [] {};    // the project's edits
};

const char* const kRanking = "user_data/challenge/c01.rkg";
const char* const kChallenge = "user_data/challenge/Challenge.dat";
const char* const kStory = "user_data/story/Story01.dat";

const Scenario kScenarios[] = {
    {"options change", kOptionsChange, {{"Report_Game.txt", true}, {"user_data/Option.dat", true}}, {"user_data\\Option.dat"}},
    {"story save", kStorySave, {{"Report_Game.txt", false}, {"user_data/story/Story01.dat", true}},
     {"user_data\\story\\Story01.dat"}},
    {"story save over a hard link", kStorySave, {{"user_data/story/Story01.dat", false}}, {}},
    {"story save into a folder linked out", kStorySave, {{"user_data/story", true, true}}, {"user_data\\story\\Story01.dat"}},
    {"ranking entry and challenge clear", kChallengeRanking, {{kRanking, true}, {kChallenge, true}},
     {"user_data\\challenge\\c01.rkg", "user_data\\challenge\\Challenge.dat"},
     [] { ChallengeGoalBesideTheHero(); FixedRankingName(); }},
    {"ranking entry and challenge clear over hard links", kChallengeRanking, {{kRanking, false}, {kChallenge, false}}, {},
     [] { ChallengeGoalBesideTheHero(); FixedRankingName(); }},
    {"auto-save", kStoryAutoSave, {{kStory, true, false, true}}, {"user_data\\story\\Story01.dat"}, StoryBeforeTheThirdStage},
    {"auto-save over a hard link", kStoryAutoSave, {{kStory, false, false, true}}, {}, StoryBeforeTheThirdStage},
};

// A copy of the sample game to play, and a folder outside it.
class ProjectCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(CopySampleGame(dir_.Path(), error)) << error;
        std::ofstream("System.ini") << "Direct3D=0\r\nWindowMode=1\r\nBpp=32\r\nVSync=0\r\nD3D_FontCache=0\r\n"
                                       "DD_FontCache=1\r\nDD_VideoStretch=0\r\nShowFps=0\r\nEnglish=0\r\nExit\r\n";
        fs::create_directories("user_data/story");
        SetDataVersion(kCurrentDataVersion, 0);
        cOptionData options;
        options.m_bBgm = 0;
        ASSERT_EQ(options.Save(PathTable[PATH_OPTION_FILE]), 1);
        fs::create_directories(outside_);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(outside_, ec);
    }

    int Run(const std::string& script)
    {
        std::ofstream("keys.txt") << script;
        const std::string cwd = dir_.Path();
        const pid_t pid = SpawnGame(cwd, "", {"PELLICOR_TEST_SCRIPT=keys.txt", "PELLICOR_TEST_OUTPUT=" + cwd,
                                              "PELLICOR_MESSAGE_BOX_LOG=" + cwd + "/boxes.txt", "XDG_STATE_HOME=" + cwd + "/state"});
        return pid == 0 ? -1 : WaitForGame(pid);
    }

    TempDir dir_;
    const std::string outside_ = dir_.Path() + ".outside";
};

class PlantedLinks : public ProjectCopy, public ::testing::WithParamInterface<int> {};

TEST_P(PlantedLinks, LeaveTheFilesTheyLeadToAsTheyWere)
{
    const Scenario& s = kScenarios[GetParam()];
    SCOPED_TRACE(s.what);
    s.setup();
    ASSERT_FALSE(HasFatalFailure());
    const std::string userText = "the user's own file\nwith two lines\n";
    std::vector<std::string> victims, victimTexts;
    for (const Planted& link : s.links) {
        const std::string name = fs::path(link.name).filename().string();
        const std::string victim = outside_ + "/" + name;
        if (link.moved) {
            fs::rename(link.name, victim);
            victims.push_back(victim);
        } else {
            fs::remove_all(link.name);
            if (link.folder) {
                fs::create_directories(victim);
                victims.push_back(victim + "/Story01.dat");
            } else {
                victims.push_back(victim);
            }
            std::ofstream(victims.back(), std::ios::binary) << userText;
        }
        victimTexts.push_back(TextOf(victims.back()));
        if (fs::path(link.name).has_parent_path())
            fs::create_directories(fs::path(link.name).parent_path());
        if (link.symbolic)
            fs::create_symlink(victim, link.name);
        else
            fs::create_hard_link(victim, link.name);
    }
    ASSERT_EQ(Run(s.keys), 0);
    for (size_t i = 0; i < victims.size(); ++i)
        EXPECT_EQ(TextOf(victims[i]), victimTexts[i]) << victims[i];
    std::set<std::string> outsideFiles;  // nothing made beside them
    for (const auto& entry : fs::recursive_directory_iterator(outside_))
        if (!entry.is_directory())
            outsideFiles.insert(entry.path().string());
    EXPECT_EQ(outsideFiles, std::set<std::string>(victims.begin(), victims.end()));

    // The report log, where it was planted, is written in the state folder and ends as a log does.
    const bool logPlanted = fs::path(s.links.front().name) == "Report_Game.txt";
    const std::string log = TextOf(logPlanted ? "state/pellicor/Report_Game.txt" : "Report_Game.txt");
    EXPECT_NE(log.find("App : ver 680"), std::string::npos) << log;
    const std::string end = "\nEnd : closed by the user (exit 0)\n";
    EXPECT_EQ(log.rfind(end), log.size() - end.size()) << log;
    const std::string boxes = TextOf("boxes.txt");
    for (const char* refused : s.refusedSaves) {
        // Told once, in a box and in the log.
        const std::string line = std::string(refused) + ": the file is a link that leads outside the project folder";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        EXPECT_NE(boxes.find(line), std::string::npos) << boxes;
        EXPECT_EQ(boxes.find(line), boxes.rfind(line)) << boxes;
    }
    if (s.refusedSaves.empty()) {
        // Each saved name got a file of its own.
        for (size_t i = 0; i < victims.size(); ++i) {
            EXPECT_EQ(fs::hard_link_count(s.links[i].name), 1u) << s.links[i].name;
            EXPECT_NE(TextOf(s.links[i].name), victimTexts[i]) << s.links[i].name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PlantedLinks, ::testing::Range(0, static_cast<int>(std::size(kScenarios))));

// What the game writes, creates or makes on its own, as a trace (strace -f -e trace=file) of
// its start and close and its save calls (a story save, the options, a challenge clear with its
// ranking) list them: each place, with the play that writes there. Its lock lies in the user's
// runtime folder (a test of its own). The report log opens without
// following links at all (the table above); the replay is saved where the player chooses.
struct OwnPlace {
    const char* path;
    bool folder;
    std::string keys;
    bool written = true;  // written in, or over, when the link leads to a file or folder that is there
    std::function<void()> setup = [] {};
};

void RankableChallenge()
{
    ChallengeGoalBesideTheHero();
    FixedRankingName();
}

const OwnPlace kOwnPlaces[] = {
    {"user_data/Option.dat", false, kOptionsChange},
    {"user_data/story/Story01.dat", false, kStorySave},
    {"user_data/challenge/Challenge.dat", false, kChallengeRanking, true, RankableChallenge},
    {"user_data/challenge/c01.rkg", false, kChallengeRanking, true, RankableChallenge},
    {"user_data", true, kOptionsChange},
    {"user_data/story", true, kStorySave},
    {"user_data/challenge", true, kChallengeRanking, true, RankableChallenge},
    {"user_data/free", true, "20 close\n", false},
    {"user_data/vekr", true, "20 close\n", false},
    {"data/work", true, "20 close\n", false},
    {"data/vekm/old_ver", true, "20 close\n", false},
};

class OwnPlaces : public ProjectCopy, public ::testing::WithParamInterface<std::tuple<int, Plant>> {};

TEST_P(OwnPlaces, LeaveEverythingOutsideTheProjectAsItWas)
{
    const auto [row, plant] = GetParam();
    const OwnPlace& place = kOwnPlaces[row];
    SCOPED_TRACE(place.path);
    place.setup();
    ASSERT_FALSE(HasFatalFailure());
    const std::string userText = "the user's own file\n";
    std::ofstream(outside_ + "/mine.txt", std::ios::binary) << userText;
    fs::create_directories(outside_ + "/folder");
    std::ofstream(outside_ + "/folder/mine.txt", std::ios::binary) << userText;
    const std::string name = fs::path(place.path).filename().string();
    if (plant == Plant::ToFile)
        std::ofstream(outside_ + "/" + name, std::ios::binary) << userText;
    if (plant == Plant::ToFolder)
        fs::create_directories(outside_ + "/" + name);
    const std::string to = outside_ + (plant == Plant::ToNothing ? "/folder/" : "/") + name;
    fs::remove_all(place.path);
    fs::create_directories(fs::path(place.path).parent_path().empty() ? "." : fs::path(place.path).parent_path());
    fs::create_symlink(to, place.path);
    const auto before = SnapshotOf(outside_);
    ASSERT_EQ(Run(place.keys), 0);
    EXPECT_EQ(SnapshotOf(outside_), before);
    EXPECT_TRUE(fs::is_symlink(place.path));
    const std::string log = TextOf("Report_Game.txt");
    const std::string end = "\nEnd : closed by the user (exit 0)\n";
    EXPECT_EQ(log.rfind(end), log.size() - end.size()) << log;
    // Each refusal told once, with its reason, in the log and where it is a save's in one box.
    for (const auto& [line, times] : GateRefusals(log))
        EXPECT_EQ(times, 1) << line;
    for (const auto& [line, times] : GateRefusals(TextOf("boxes.txt")))
        EXPECT_EQ(times, 1) << line;
    if (plant == Plant::ToNothing || place.written) {
        EXPECT_FALSE(GateRefusals(log).empty()) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OwnPlaces,
                         ::testing::ValuesIn(PlantsFor(kOwnPlaces)));

}  // namespace
