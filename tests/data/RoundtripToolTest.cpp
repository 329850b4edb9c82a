#include "support/Roundtrip.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

TEST(RoundtripToolTest, RefusesAnUnknownKindAndWritesNothing)
{
    TempDir dir;
    WriteBytes("Unknown.xyz", {0xA8, 2, 0, 0});
    std::string error;
    EXPECT_EQ(RunRoundtrip("Unknown.xyz", "out.xyz", &error), 1);
    EXPECT_NE(error.find("Unknown.xyz"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("out.xyz"));
}

// Cut to 259 bytes, this path would name another stage file; the tool refuses it.
TEST(RoundtripToolTest, RefusesAPathLongerThanTheLimit)
{
    TempDir dir;
    const std::string folder = "d/" + std::string(200, 'a') + "/";
    const std::string longPath = folder + std::string(63, 'b') + ".vekm_680";
    const std::string cut = longPath.substr(0, 259);
    ASSERT_EQ(longPath.size(), 275u);
    std::filesystem::create_directories(folder);
    const std::vector<unsigned char> stage = {0xA8, 2, 0, 0};
    WriteBytes(longPath, stage);
    WriteBytes(cut, stage);
    std::string error;
    EXPECT_EQ(RunRoundtrip(longPath, "out.vekm_680", &error), 1);
    EXPECT_NE(error.find("longer than 259 bytes"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists("out.vekm_680"));
}

// A file in a project's data folder is read against the project: a project that cannot
// be read is named, and nothing is written.
TEST(RoundtripToolTest, RefusesAFileOfAProjectThatCannotBeRead)
{
    TempDir dir;
    std::filesystem::create_directories("data/vekm");
    WriteBytes("data/CommonPalette.vekc", {0xA8, 2, 0, 0});
    WriteBytes("data/vekm/s.vekm_680", {0xA8, 2, 0, 0});
    std::string error;
    EXPECT_EQ(RunRoundtrip("data/vekm/s.vekm_680", "out.vekm_680", &error), 1);
    EXPECT_NE(error.find("the project cannot be read"), std::string::npos) << error;
    EXPECT_NE(error.find("AnimeSet.dat"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists("out.vekm_680"));
}
