#include "FontFinder.h"
#include "StampedFiles.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// A cache file whose answer for IPA Gothic is a file of the fixture's, so that a find
// shows whether the kept answer was taken or the font configuration asked.
class FontFileCache : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.Path() + "/fonts");
        WriteText(fake, "not a font");
        WriteText(conf, "<fontconfig/>");
        for (const std::string& path : {fake, conf, dir.Path() + "/fonts"})
            MakeOld(path);
        fontcache::Matches kept;
        kept["IPAGothic"] = {true, fake, 0};
        kept["No Such Family"] = {false, std::string(), 0};
        ASSERT_TRUE(fontcache::Save(cache, kept, {conf, dir.Path() + "/fonts", dir.Path() + "/later.conf"}));
        FontFinder fresh("");
        ASSERT_TRUE(fresh.Find("IPAGothic", real.file, real.index));
        real.found = true;
        ASSERT_NE(fake, real.file);
    }

    // What a finder over the cache file answers for IPA Gothic.
    fontcache::Match Found()
    {
        FontFinder finder(cache);
        fontcache::Match match;
        match.found = finder.Find("IPAGothic", match.file, match.index);
        return match;
    }

    TempDir dir;
    const std::string cache = dir.Path() + "/cache/pellicor/font-files";
    const std::string fake = dir.Path() + "/fake.ttf";
    const std::string conf = dir.Path() + "/fonts.conf";
    fontcache::Match real;
};

TEST_F(FontFileCache, KeptAnswersHoldWhileNothingThatDecidedThemChanged)
{
    fontcache::Matches loaded;
    ASSERT_TRUE(fontcache::Load(cache, loaded));
    ASSERT_EQ(2u, loaded.size());
    EXPECT_EQ((fontcache::Match{true, fake, 0}), loaded["IPAGothic"]);
    EXPECT_FALSE(loaded["No Such Family"].found);
    EXPECT_EQ((fontcache::Match{true, fake, 0}), Found());
    std::string file;
    int index = 0;
    FontFinder finder(cache);
    EXPECT_FALSE(finder.Find("No Such Family", file, index));
}

// Any change to a file or folder that decided an answer, or to the environment the
// look-up ran in, makes the finder ask the font configuration, which gives what a
// fresh look-up gives; the cache file then holds that answer.
TEST_F(FontFileCache, AChangeToWhatDecidedTheAnswersAsksTheConfigurationAgain)
{
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"configuration file touched", [&] { ::utimensat(AT_FDCWD, conf.c_str(), nullptr, 0); }},
        {"configuration file rewritten", [&] { WriteText(conf, "<fontconfig></fontconfig>"); MakeOld(conf); }},
        {"font added to a font folder", [&] { WriteText(dir.Path() + "/fonts/new.ttf", "x"); }},
        {"configuration file that was missing appears", [&] { WriteText(dir.Path() + "/later.conf", "x"); }},
        {"font file grown", [&] { WriteText(fake, "not a font, longer"); MakeOld(fake); }},
        {"font file removed", [&] { std::filesystem::remove(fake); }},
        {"language changed", [&] { ::setenv("FC_LANG", "ja", 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.change();
        EXPECT_EQ(real, Found());
        fontcache::Matches loaded;
        EXPECT_TRUE(fontcache::Load(cache, loaded));
        EXPECT_EQ(real, loaded["IPAGothic"]);
        ::unsetenv("FC_LANG");
        std::filesystem::remove_all(dir.Path() + "/fonts");
        std::filesystem::remove(dir.Path() + "/later.conf");
    }
}

// A cache file cut short, edited or of another kind is the same as none.
TEST_F(FontFileCache, ADamagedCacheFileIsIgnored)
{
    const std::string whole = ReadText(cache);
    const std::string face = "face\tIPAGothic\t1\t0\t";
    const size_t at = whole.find(face);
    ASSERT_NE(std::string::npos, at);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"header only", "pellicor-font-files 1\n"},
        {"other header", "pellicor-font-files 2" + whole.substr(whole.find('\n'))},
        {"without its end", whole.substr(0, whole.size() - 4)},
        {"last line cut", whole.substr(0, whole.size() - 1)},
        {"cut inside a line", whole.substr(0, at + face.size() / 2)},
        {"face index not a number", whole.substr(0, at) + "face\tIPAGothic\t1\tx\t" + whole.substr(at + face.size())},
        {"face found flag unknown", whole.substr(0, at) + "face\tIPAGothic\t7\t0\t" + whole.substr(at + face.size())},
        {"unknown line", whole.substr(0, at) + "font\tx\n" + whole.substr(at)},
        {"stamp time edited", [&] {
             std::string text = whole;
             const size_t stamp = text.find("stamp\t") + 6;
             text.insert(stamp, "1");
             return text;
         }()},
        {"binary", std::string("\0\xff\t\n\x01", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(cache, c.text);
        fontcache::Matches loaded;
        EXPECT_FALSE(fontcache::Load(cache, loaded));
        EXPECT_TRUE(loaded.empty());
        EXPECT_EQ(real, Found());
    }
}

// A cache that cannot be written leaves the answers as the configuration gives them.
TEST_F(FontFileCache, ACacheThatCannotBeWrittenIsGoneWithout)
{
    WriteText(dir.Path() + "/file", "x");
    const std::string unwritable = dir.Path() + "/file/font-files";
    EXPECT_FALSE(fontcache::Save(unwritable, {{"IPAGothic", real}}, {}));
    EXPECT_FALSE(fontcache::Save(cache, {{"Tab\tName", real}}, {}));
    FontFinder finder(unwritable);
    fontcache::Match match;
    match.found = finder.Find("IPAGothic", match.file, match.index);
    EXPECT_EQ(real, match);
    EXPECT_FALSE(std::filesystem::exists(unwritable));
}

}  // namespace
