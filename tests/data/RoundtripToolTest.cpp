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
