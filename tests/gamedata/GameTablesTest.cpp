/*
 * Reads the game's constant tables by index and compares the entries with fixed text and numbers.
 * The rest of the program finds a path, extension, surface or colour by its position, so an entry
 * put in or taken out shifts the later ones and shows here. Names with Japanese text are converted
 * from Shift-JIS before the comparison.
 */
#include "data/GameTables.h"
#include "framework/FormatString.h"
#include "framework/ShiftJis.h"

#include <gtest/gtest.h>

namespace {

// The second loop goes in steps of two over pairs of file and template. It skips the 4 letters of
// "data" and puts "default" in front, so "data\database\Bgm.dat" has to be followed by
// "default\database\Bgm.dat".
TEST(GameTablesTest, PathTableEntriesByPosition)
{
    const std::pair<int, const char*> cases[] = {
        {PATH_DATA, "data\\"},
        {PATH_DEFAULT, "default\\"},
        {PATH_DEFAULT_STAGE, "data\\vekm\\Default.vekm_***"},
        {PATH_DB_ANIME_SET, "data\\database\\AnimeSet.dat"},
        {PATH_DB_ANIME_SET + 1, "default\\database\\AnimeSet.dat"},
        {PATH_DB_BGM, "data\\database\\Bgm.dat"},
        {PATH_SYSTEM, "data\\System.dat"},
        {PATH_STORY_RANKINGS + 2, "user_data\\free\\"},
        {PATH_STORY_SLOT, "user_data\\story\\Story"},
        {PATH_CHALLENGE_FILE, "user_data\\challenge\\Challenge.dat"},
        {PATH_OPTION_FILE, "user_data\\Option.dat"},
        {PATH_BOOT, "user_data\\Boot.dat"},
    };
    for (const auto& [id, path] : cases)
        EXPECT_STREQ(PathTable[id], path) << id;
    // Every database file has its template right after it.
    for (int id = PATH_DB_ANIME_SET; id <= PATH_DB_BGM; id += 2)
        EXPECT_EQ(std::string("default") + (PathTable[id] + 4), PathTable[id + 1]);
}

TEST(GameTablesTest, ChallengeStageOfWorld3)
{
    // The world number is padded to two digits, so 3 gives "c03" and the first stage of the world
    // ends in "-1".
    EXPECT_EQ(FormatString("%s%02d-1.%s", PathTable[PATH_CHALLENGE_STAGE], 3, ExtensionTable[EXT_STAGE]),
              "data\\vekm\\c03-1.vekm");
    EXPECT_STREQ(ExtensionTable[EXT_RANKING], "rkg");
}

TEST(GameTablesTest, SurfaceParametersByPosition)
{
    struct Case {
        int position;
        const char* file;
        int32_t values[10];
    };
    // A file name does not identify a surface: Character8.bmp stands at 19 and 37, and the two
    // differ only in the memory value. Of these rows, only the ones named "E" give a width and
    // height.
    const Case cases[] = {
        {0, "bmp\\plt\\Palette.bmp", {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {5, "bmp\\Character1.bmp", {1, 0, 0, 1, 0, 0, 32, 0, 0, 0}},
        {6, "bmp\\Character2.bmp", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {19, "bmp\\Character8.bmp", {1, 0, 0, 1, 0, 1, 32, 0, 0, 0}},
        {21, "bmp\\Shot.bmp", {1, 0, 0, 1, 0, 0, 16, 0, 0, 0}},
        {24, "bmp\\Character2.bmp", {1, 1, 0, 1, 0, 1, 0, 0, 0, 0}},
        {37, "bmp\\Character8.bmp", {1, 1, 0, 1, 0, 1, 32, 0, 0, 0}},
        {39, "bmp\\Shot.bmp", {1, 1, 0, 1, 0, 0, 16, 0, 0, 0}},
        {45, "bmp\\Window.bmp", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {50, "bmp\\Symbol.bmp", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {54, "bmp\\WorldBack.bmp", {0, 1, 0, 0, 0, 1, 0, 0, 0, 0}},
        {64, "E", {1, 1, 0, 0, 0, 0, 0, 0, 256, 960}},
        {68, "E", {1, 1, 0, 1, 0, 0, 0, 0, 640, 480}},
        {69, "E", {1, 0, 2, 0, 0, 0, 0, 0, 1024, 1024}},
        {70, "E", {1, 1, 1, 0, 0, 0, 0, 0, 1024, 1024}},
    };
    for (const Case& c : cases) {
        const SurfaceParams& p = SysSurfaceParams[c.position];
        EXPECT_EQ(p.fileName, c.file) << c.position;
        // The order has to match the columns of the cases above. A failure message counts from 1,
        // so "value 1" is colorKey and "value 10" is height.
        const int32_t got[10] = {p.colorKey, p.memory, p.textureKind, p.plain,
                                 p.palConvert, p.optional, p.mirrorWidth, p.mirrorHeight, p.width, p.height};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(got[i], c.values[i]) << c.position << " value " << i + 1;
    }
    // The table counts from 0 and the file names from 1, so the first background surface is
    // 背景その1.bmp.
    for (int i = 0; i < kBackgroundSurfaceCount; ++i)
        EXPECT_EQ(SjisToUtf8(SysSurfaceParams[kFirstBackgroundSurface + i].fileName),
                  "背景その" + std::to_string(i + 1) + ".bmp");
}

TEST(GameTablesTest, ColorNamesEndWithAnEmptyName)
{
    EXPECT_EQ(SjisToUtf8(ColorNames[0]), "なし");
    EXPECT_EQ(SjisToUtf8(ColorNames[7]), "赤紫");
    EXPECT_EQ(SjisToUtf8(ColorNames[9]), "4色");
    EXPECT_STREQ(ColorNames[10], "");
}

} // namespace
