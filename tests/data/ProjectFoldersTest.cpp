#include "data/ProjectFolders.h"
#include "framework/Log.h"
#include "framework/Path.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <fstream>
#include <sstream>

namespace {

// A folder the start-up cannot make (here a file holds its name) is named in the report log
// with the reason, once: the folders inside it are not told again.
TEST(ProjectFoldersTest, AFolderThatCannotBeMadeIsToldInTheLog)
{
    TempDir dir;
    std::string name = "Report_Game.txt";
    ASSERT_EQ(MakeAbsolutePath(name), 1);
    ASSERT_EQ(CreateReportLog(name.c_str()), 1);
    std::ofstream("user_data") << "not a folder";
    MakeProjectFolders(0);
    std::ifstream in("Report_Game.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_NE(log.find("user_data: not made, File exists"), std::string::npos) << log;
    EXPECT_EQ(log.find("user_data\\story"), std::string::npos) << log;
    EXPECT_EQ(log.find("e_data"), std::string::npos) << log;
}

} // namespace
