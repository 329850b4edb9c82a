/*
 * Checks how CreateDefaultData makes a project's "data" folder from "default", asking first. The
 * test hands it Answer's scripted question, calls it, then compares the returned 0 or 1, the
 * question kept in `asked` and the folders left behind. The paths are relative, so the temporary
 * folder of the fixture has to be the current one.
 */
#include "data/DefaultData.h"
#include "framework/ShiftJis.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class DefaultDataTest : public ::testing::Test {
protected:
    // Files at the top and in two subfolders, so a copy that does not descend is noticed.
    void MakeDefaultFolder()
    {
        fs::create_directories("default/database");
        fs::create_directories("default/vekm");
        WriteBytes("default/System.dat", {0xA8, 2, 0, 0, 1});
        WriteBytes("default/database/Anime.dat", {0xA8, 2, 0, 0, 0, 0, 0, 0});
        WriteBytes("default/vekm/Default.vekm_680", {1, 2, 3});
    }
    // Answers the question and remembers it.
    YesNoQuestion Answer(bool yes)
    {
        // The returned question holds `this`, so it must not outlive the fixture. `asked` stays
        // empty as long as nothing is asked.
        return [this, yes](const std::string& text, const std::string& title) {
            asked = SjisToUtf8(text) + "|" + SjisToUtf8(title);
            return yes;
        };
    }
    // Folders in the project folder other than "default".
    std::vector<std::string> OtherFolders()
    {
        // Directory order is unspecified, so the tests compare this list with no name or a single
        // one.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("."))
            if (entry.path().filename() != "default")
                names.push_back(entry.path().filename().string());
        return names;
    }
    TempDir dir;
    std::string asked;
};

TEST_F(DefaultDataTest, AnExistingDataFolderIsKeptWithoutAsking)
{
    // The answer is "no" in both rounds, so the 1 must come from the existing folder, first
    // without a template and then with one.
    fs::create_directory("data");
    EXPECT_EQ(CreateDefaultData(Answer(false)), 1);
    MakeDefaultFolder();
    EXPECT_EQ(CreateDefaultData(Answer(false)), 1);
    EXPECT_EQ(asked, "");
}

TEST_F(DefaultDataTest, WithoutADefaultFolderNothingIsAsked)
{
    // Answering "yes" shows that the missing template, not the answer, gives 0.
    EXPECT_EQ(CreateDefaultData(Answer(true)), 0);
    EXPECT_EQ(asked, "");
    EXPECT_TRUE(OtherFolders().empty());
}

TEST_F(DefaultDataTest, AnsweringNoCreatesNothing)
{
    MakeDefaultFolder();
    EXPECT_EQ(CreateDefaultData(Answer(false)), 0);
    EXPECT_EQ(asked, "データが存在しません！デフォルトデータを作成しますか？\n|デフォルトデータ作成の確認");
    EXPECT_TRUE(OtherFolders().empty());
}

TEST_F(DefaultDataTest, AnsweringYesCopiesTheWholeTemplate)
{
    MakeDefaultFolder();
    ASSERT_EQ(CreateDefaultData(Answer(true)), 1);
    EXPECT_EQ(OtherFolders(), std::vector<std::string>{"data"});
    for (const char* file : {"System.dat", "database/Anime.dat", "vekm/Default.vekm_680"})
        EXPECT_EQ(ReadBytes(std::string("data/") + file), ReadBytes(std::string("default/") + file)) << file;
    // The template itself stays.
    EXPECT_TRUE(fs::exists("default/vekm/Default.vekm_680"));
}

TEST_F(DefaultDataTest, AFailedCopyLeavesNoDataFolder)
{
    MakeDefaultFolder();
    // A named pipe cannot be copied as a file: the copy fails part way.
    ASSERT_EQ(::mkfifo("default/vekm/pipe", 0600), 0);
    EXPECT_EQ(CreateDefaultData(Answer(true)), 0);
    // Lists other names as well as "data", so a partial copy left under a temporary name would
    // also fail here.
    EXPECT_TRUE(OtherFolders().empty());
}

} // namespace
