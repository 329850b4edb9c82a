// The database window's tables and texts without a window.
#include "database/DatabaseModel.h"

#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/ShiftJis.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// The literals in this source are UTF-8, while the model's labels and names are Shift-JIS.
std::string S(const char* utf8)
{
    return Utf8ToSjis(utf8);
}

TEST(DatabaseKinds, RowsGiveLabelsRangesDefaultsAndNotes)
{
    struct Case {
        bool chara;
        int32_t kind;
        // Counted from 1, so the lookup below subtracts one.
        int parameter;
        const char* label;
        int minimum, maximum, defaultValue;
    };
    // A parameter that its kind does not use has an empty label and the range 0 to 0, as the third
    // of character kind 6. The last four rows ask for kinds outside the tables and get the same
    // blank answer.
    const Case cases[] = {
        {true, 6, 1, "実行時間(1/10s)", 1, 9999, 10},   {true, 6, 2, "点滅間隔(1/60s)", 1, 9999, 2},
        {true, 6, 3, "", 0, 0, 0},                       {true, 12, 4, "ズレX(dot)", -16, 16, 0},
        {true, 13, 4, "色", 16, 207, 16},                {false, 1, 2, "開始座標X(dot)", -640, 640, 0},
        {false, 1, 3, "開始座標Y(dot)", -480, 480, 0},   {false, 13, 3, "終了強度", 1, 240, 60},
        {true, 0, 1, "", 0, 0, 0},                       {true, 17, 1, "", 0, 0, 0},
        {false, 14, 1, "", 0, 0, 0},                     {false, -3, 2, "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EffectKindView view = c.chara ? CharaEffectKindView(c.kind) : ScrEffectKindView(c.kind);
        const ParamDescriptor& p = view.params[c.parameter - 1];
        // Adds the row to every failure message inside this pass of the loop.
        SCOPED_TRACE(testing::Message() << c.chara << " kind " << c.kind << " p" << c.parameter);
        EXPECT_EQ(std::string(p.label), S(c.label));
        EXPECT_EQ(p.minimum, c.minimum);
        EXPECT_EQ(p.maximum, c.maximum);
        EXPECT_EQ(p.defaultValue, c.defaultValue);
    }
    EXPECT_EQ(CharaEffectKindView(12).note, S("Direct3D有効時：遅過ぎ\nDirect3D無効時：遅い"));
    // An unknown kind keeps both headings of the note with nothing after them, and reports itself
    // as kind 0.
    EXPECT_EQ(CharaEffectKindView(99).note, S("Direct3D有効時：\nDirect3D無効時："));
    EXPECT_EQ(CharaEffectKindView(99).kind, 0);
    EXPECT_TRUE(CharaEffectKindView(13).colourSample);
    EXPECT_FALSE(CharaEffectKindView(12).colourSample);
    // The number 13 means different things in the two tables; the colour sample belongs to the
    // character one.
    EXPECT_FALSE(ScrEffectKindView(13).colourSample);
}

TEST(DatabaseRows, InnerListsShowTheirFields)
{
    cEdAnime anime;
    anime.m_strName = S("立ち");
    anime.m_Frames.resize(3);
    // The number behind the name is the count of frames.
    EXPECT_EQ(AnimeSetAnimeRow(anime), S("立ち ×3"));
    cEdAnimeFrame frame;
    frame.m_nFrame = 4;
    frame.m_nTime = 12;
    EXPECT_EQ(AnimeFrameRow(frame), "4-12");
    frame.m_bCommand = 1;
    EXPECT_EQ(AnimeFrameRow(frame), S("実行 4-12"));
    cEdEffectFrame effect;
    effect.m_nFrame = 7;
    effect.m_nTime = 0;
    EXPECT_EQ(EffectFrameRow(effect), "7-0");
    cEdSwordType sword;
    // A new sword type already holds one position, so its list is not empty at the start.
    ASSERT_EQ(sword.m_Positions.size(), 1u);
    EXPECT_EQ(SwordPosRow(sword.m_Positions[0]), S("前(0,0) 横0 縦0 時間1"));
    cEdSwordPos position;
    position.m_nDirection = 3;
    position.m_nOffsetX = -5;
    position.m_nOffsetY = 8;
    position.m_nSrcWidth = 40;
    position.m_nSrcHeight = 16;
    position.m_nTime = 2;
    EXPECT_EQ(SwordPosRow(position), S("下(-5,8) 横40 縦16 時間2"));
    // A direction outside the table loses its word, and the rest of the row stays the same.
    position.m_nDirection = 9;
    EXPECT_EQ(SwordPosRow(position), S("(-5,8) 横40 縦16 時間2"));
}

TEST(DatabaseRows, TheNameFollowsTheFileTitle)
{
    // Only the last extension is removed, so "a.b.ogg" gives "a.b". The long title has fourteen
    // characters of two bytes and is cut to twelve, 24 bytes.
    struct Case {
        const char* path;
        bool named;
        const char* name;
    };
    const Case cases[] = {
        {"bmp\\picture\\Title.bmp", true, "Title"},
        {"wave\\jump.wav", true, "jump"},
        {"bgm\\a.b.ogg", true, "a.b"},
        {"bmp\\picture\\noext", false, "kept"},
        {"bmp\\chara_sp\\あいうえおかきくけこさしすせ.bmp", true, "あいうえおかきくけこさし"},
        {"bmp\\sword\\表.bmp", true, "表"},  // its trail byte is a backslash
    };
    for (const Case& c : cases) {
        // A path without an extension returns false and must leave this text alone.
        std::string name = "kept";
        EXPECT_EQ(NameFromPath(S(c.path), name), c.named) << c.path;
        EXPECT_EQ(name, S(c.name)) << c.path;
    }
    // The fifth byte is the first half of the third character, so the cut goes back to four bytes.
    EXPECT_EQ(CutToBytes(S("あいう"), 5), S("あい"));
    EXPECT_EQ(CutToBytes("abc", 9), "abc");
}

TEST(DatabaseRows, AChosenPathThatCannotBeStoredIsNamed)
{
    TempDir dir;
    // The relative paths resolve inside the temporary folder, so the file check below sees just
    // what this test creates.
    std::filesystem::create_directories("bmp/picture");
    { std::ofstream("bmp/picture/a?b.bmp") << "x"; }
    // No such file exists, yet the path passes: without a question mark the disk does not matter.
    EXPECT_EQ(ChosenPathProblem("bmp\\picture\\Title.bmp"), "");
    EXPECT_EQ(ChosenPathProblem("bmp\\picture\\a?b.bmp"), "") << "a real question mark";
    // No file has this name, so the question mark is taken for a character that was lost in
    // conversion.
    EXPECT_NE(ChosenPathProblem("bmp\\picture\\caf?.bmp"), "");
    // Too long to be stored.
    EXPECT_NE(ChosenPathProblem(std::string(300, 'a')), "");
}

TEST(DatabaseSample, StepsLastSixTicksPerTenthAndLoop)
{
    cEdAnime anime;
    anime.m_Frames.resize(2);
    // Times are tenths of a second: 3 becomes 18 ticks and 1 becomes 6.
    anime.m_Frames[0].m_nFrame = 1;
    anime.m_Frames[0].m_nTime = 3;
    anime.m_Frames[1].m_nFrame = 2;
    anime.m_Frames[1].m_nTime = 1;
    // One animation gives a table with one row. Its two frames take two steps, and a third step
    // closes the loop.
    cAnimeCounter::Table table = SampleSteps(anime);
    ASSERT_EQ(table.size(), 1u);
    ASSERT_EQ(table[0].size(), 3u);
    EXPECT_EQ(table[0][0].frame, 1);
    EXPECT_EQ(table[0][0].wait, 18);
    // The negative number is no picture but the mark that sends the player back to the start.
    EXPECT_EQ(table[0][2].frame, -2);

    cAnimeCounter player;
    player.SetTable(table);
    std::vector<int32_t> shown;
    for (int tick = 0; tick < 25; ++tick)
        shown.push_back(player.Advance());
    // frame 1 is shown before the first tick and for 17 more; frame 2 for 6
    EXPECT_EQ(std::count(shown.begin(), shown.begin() + 17, 1), 17);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 2), 6);
    // Index 17 is the first tick of frame 2. Its six ticks end at index 22, so index 23 shows
    // frame 1 again.
    EXPECT_EQ(shown[17], 2);
    EXPECT_EQ(shown[23], 1) << "after the last frame the first again";
}

TEST(DatabaseSample, TimesThatAreAllZeroHoldTheFirstFrame)
{
    cEdAnime anime;
    anime.m_Frames.resize(3);
    // The frames are 5, 6 and 7 with no time at all. The player must neither run through them nor
    // spin in search of one that lasts; it stays on 5.
    for (int i = 0; i < 3; ++i) {
        anime.m_Frames[i].m_nFrame = 5 + i;
        anime.m_Frames[i].m_nTime = 0;
    }
    cAnimeCounter player;
    player.SetTable(SampleSteps(anime));
    for (int tick = 0; tick < 10; ++tick)
        EXPECT_EQ(player.Advance(), 5);
}

TEST(DatabaseSample, RangesFollowTheKind)
{
    struct Case {
        int32_t kind;
        size_t excCount;
        SampleRanges expected;
    };
    // The four values are start enabled, highest start, highest number and picker enabled. For
    // kind 4 the highest number is the last index of the special bitmaps but at least 1: five
    // entries give 4, while one and none both give 1.
    const Case cases[] = {
        {1, 5, {true, 19, 119, true}},  {0, 5, {false, 19, 119, true}}, {3, 5, {false, 19, 119, true}},
        {4, 5, {true, 239, 4, false}},  {4, 1, {true, 239, 1, false}},  {4, 0, {true, 239, 1, false}},
    };
    for (const Case& c : cases) {
        SampleRanges r = SampleRangesFor(c.kind, c.excCount);
        EXPECT_EQ(r.startEnabled, c.expected.startEnabled) << c.kind << " " << c.excCount;
        EXPECT_EQ(r.startMax, c.expected.startMax) << c.kind << " " << c.excCount;
        EXPECT_EQ(r.numberMax, c.expected.numberMax) << c.kind << " " << c.excCount;
        EXPECT_EQ(r.pickerEnabled, c.expected.pickerEnabled) << c.kind << " " << c.excCount;
    }
    cDatabase database;
    database.Reset();
    // One entry means index 0 is the last valid one, and the call below asks for 1.
    database.m_BmpCharaExcs.resize(1);
    EXPECT_TRUE(SampleBlits(4, 1, 0, database).empty()) << "no special bitmap 1: nothing drawn";
    // Colour numbers are limited to 0 to 255.
    EXPECT_EQ(ColourSampleIndex(200), 200);
    EXPECT_EQ(ColourSampleIndex(9999), 255);
    EXPECT_EQ(ColourSampleIndex(-9999), 0);
}

TEST(DatabaseLists, ShortListsArePaddedWithDefaults)
{
    cDatabase database;
    database.Reset();
    database.m_AnimeSets.clear();
    database.m_SwordTypes.clear();
    // Sounds and character effects are filled up to two entries, animation sets and sword types to
    // one. One sound is left here to show that a list is filled up and not just created.
    database.m_Sounds.resize(1);
    database.m_CharaEffects.clear();
    PadDatabaseLists(database);
    EXPECT_EQ(database.m_AnimeSets.size(), 1u);
    EXPECT_EQ(database.m_SwordTypes.size(), 1u);
    EXPECT_EQ(database.m_Sounds.size(), 2u);
    EXPECT_EQ(database.m_CharaEffects.size(), 2u);
    EXPECT_EQ(database.m_CharaEffects[1].m_nKind, 1);
}

TEST(DatabaseLists, AFailedRebuildIsToldAndTheFilesAreStillWritten)
{
    TempDir dir;
    // The save writes into this folder, which is made beforehand.
    std::filesystem::create_directories("data/database");
    ScriptedMessageBoxes boxes;
    cDatabase database;
    database.Reset();
    // The failed rebuild is reported through a box alone. The empty result still says that the
    // files were saved, and the loop below finds all of them.
    EXPECT_EQ(SaveDatabaseFiles(database, [] { return false; }), "");
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, kDbCharaExcRebuildFailed);
    for (const char* name : DatabaseFileNames)
        EXPECT_TRUE(PathExists(name)) << name;
}

}  // namespace
