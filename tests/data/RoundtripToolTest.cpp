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
