/*
 * Checks the program's global objects as they stand once static construction is over: their build
 * order, their starting contents and the constant tables beside them. The tests read the real
 * globals, not copies, so a test that changes one has to put the old value back before it ends.
 * The last two tests are apart from this: they run the surface linking on local arrays and compare
 * it with a separately written rule.
 */
#include "data/GameSaveLinks.h"
#include "data/Inherit.h"
#include "data/SaveDataLinks.h"
#include "framework/ShiftJis.h"
#include "globals/GameGlobals.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The comparison covers names, count and positions, so a new global needs its name added here at
// the place where it is built.
TEST(GameGlobalsTest, BuiltInTheProgramsOrder)
{
    const std::vector<std::string> expected = {
        "MainWindow", "thGame", "thPause", "thRanking", "thLoader", "MenuCursor", "InputDevs", "KeyConfig",
        "Off_CharaExc", "Off_Sword", "Off_Effect", "Off_Menu", "Off_Pic", "Off_Msg", "Off_Sys", "Fonts",
        "Off_Digit", "FontParams", "DigitSheetParams", "SoundList", "SoundFiles",
        "BgmManager", "CommonPalette", "SystemData", "Database", "AnimeStepTable", "EffectStepTable",
        "CharaEffectParams", "ScrEffectParams", "CharaEffectParamsReversed", "ScrEffectParamsReversed",
        "ReplayData0", "ReplayData1", "Player", "BlockMap", "Charas", "Items",
        "CurStage", "StageSettings", "WorldMap",
        // the play progress's view of the project is installed before the progress records
        "SetSaveDataProject", "SaveData", "ReplaySave0", "ReplaySave1", "OptionData", "SlotList", "Rankings",
    };
    EXPECT_EQ(GlobalConstructionOrder(), expected);
}

TEST(GameGlobalsTest, RunTimeObjectsStartEmpty)
{
    EXPECT_EQ(InputDevs.size(), 1u);
    EXPECT_TRUE(Off_CharaExc.surfaces.empty() && Off_Menu.surfaces.empty() && Off_Msg.surfaces.empty());
    EXPECT_TRUE(SoundList.empty() && SoundFiles.empty());
    // Compares addresses, so Font16 must be another name for the second element and not a font of
    // its own. Index 1 is also the 16-high entry of FontParams checked further down.
    EXPECT_EQ(&Font16, &Fonts[1]);
    EXPECT_EQ(ReplayData0.m_nRandSeed, 0u);
    EXPECT_TRUE(ReplayData1.m_DirStates.empty());
    // A wrong size has to end the test here, because the loop indexes the tables by genre.
    ASSERT_EQ(Rankings.m_Tables.size(), 5u);
    for (int32_t genre = 0; genre < kRankingGenreCount; ++genre) {
        // The clear time table is the one with order 0; the other genres have 1.
        EXPECT_EQ(Rankings.m_Tables[genre].m_nOrder, genre == RANK_CLEAR_TIME ? 0 : 1) << genre;
        EXPECT_EQ(Rankings.m_Tables[genre].m_Entries.size(), 20u) << genre;
    }
}

TEST(GameGlobalsTest, ProgressRecordsStartReset)
{
    // The two replay records have to pass the same checks as the main one, so a reset that skips
    // one of them is caught.
    for (cSaveData* save : {&SaveData, &ReplaySave0, &ReplaySave1}) {
        ASSERT_EQ(save->m_StockStored.size(), 25u);
        for (int32_t flag : save->m_StockStored)
            EXPECT_EQ(flag, 0);
        ASSERT_EQ(save->m_StockChara.size(), 1u);
        // The stored character is a character definition: the stock type is installed.
        EXPECT_NE(dynamic_cast<cEdChara*>(save->m_StockChara[0].Chara()), nullptr);
        ASSERT_EQ(save->m_WorldCleared.size(), 1000u);
        // World 0 is the exception in the reset: it starts at 1 while entries 1 to 999 start at 0,
        // which is why the loop below begins at 1.
        EXPECT_EQ(save->m_WorldCleared[0], 1);
        for (size_t i = 1; i < save->m_WorldCleared.size(); ++i)
            ASSERT_EQ(save->m_WorldCleared[i], 0) << i;
        ASSERT_EQ(save->m_CommonVars.size(), 256u);
        for (int32_t value : save->m_CommonVars)
            EXPECT_EQ(value, 0);
        // -1 cannot be an index into SlotList, whose entries run from 0 to 98.
        EXPECT_EQ(save->m_nSlot, -1);
        EXPECT_EQ(save->m_strEntryName, "aaa");
    }
    ASSERT_EQ(SlotList.size(), 99u);
    for (const cSlotInfo& line : SlotList)
        EXPECT_EQ(line.m_bExists, 0);
}

// The project object must look up the globals at each call. One reference is held throughout while
// the globals change behind it, so a value copied at installation would fail the second check of
// the game mode.
TEST(GameGlobalsTest, ProgressReadsTheProgramsProjectObjects)
{
    EXPECT_EQ(StockCharaType(), &EdCharaStockType());
    const cSaveDataProject& project = SaveDataProject();
    EXPECT_NE(dynamic_cast<const cGameSaveDataProject*>(&project), nullptr);

    EXPECT_EQ(project.GameMode(), 0);
    // The checks between a change and its restore are EXPECT, not ASSERT: a failed ASSERT would
    // leave the test at once and keep the changed value for the tests that follow.
    // ObjectsStartEmptyOrAtTheirDefaults, for one, expects a game mode of 0.
    g_nGameMode = 3;  // test play of a single stage
    EXPECT_EQ(project.GameMode(), 3);
    g_nGameMode = 0;

    // The start value is saved, not assumed, so this test does not depend on what the default is.
    const int32_t startX = WorldMap.m_nStartX;
    WorldMap.m_nStartX = 17;
    EXPECT_EQ(project.MapStartX(), 17);
    WorldMap.m_nStartX = startX;

    const int32_t worlds = SystemData.m_nChallengeWorlds;
    SystemData.m_nChallengeWorlds = 7;
    EXPECT_EQ(project.ChallengeWorlds(), 7);
    SystemData.m_nChallengeWorlds = worlds;

    // Inheritance of stage definitions finds the program's palettes.
    EXPECT_EQ(CommonPaletteLists().charas, &CommonPalette.m_Charas);
    // Both checks compare pointers: the lists must refer to the palettes inside the globals, so
    // that later changes to those are seen.
    EXPECT_EQ(StagePaletteLists().charas, &CurStage.m_PaletteCharas);
}

TEST(GameGlobalsTest, ObjectsStartEmptyOrAtTheirDefaults)
{
    for (cThread* thread : {&thGame, &thPause, &thRanking, &thLoader})
        EXPECT_FALSE(thread->HasThread());
    // The cursor stack is never empty at the start: it holds one level, with its values at zero.
    EXPECT_EQ(MenuCursor.Depth(), 1u);
    for (int32_t value : MenuCursor.Current().v)
        EXPECT_EQ(value, 0);
    EXPECT_FALSE(BgmManager.IsReady());

    // A local object made by the same default constructor is the reference, so the expected sizes
    // follow the class defaults and need no numbers here.
    cDatabase fresh;
    EXPECT_EQ(Database.IsEqual(fresh), 1);
    EXPECT_EQ(Database.m_Animes.size(), fresh.m_Animes.size());
    EXPECT_EQ(Database.m_CharaEffects.size(), fresh.m_CharaEffects.size());
    // The reversed lists must be empty whatever sizes the plain lists have by default.
    EXPECT_TRUE(Database.m_CharaEffectsReversed.empty());
    EXPECT_TRUE(Database.m_ScrEffectsReversed.empty());
    EXPECT_TRUE(AnimeStepTable.empty());
    EXPECT_TRUE(EffectStepTable.empty());
    for (EffectParamTable* table :
         {&CharaEffectParams, &ScrEffectParams, &CharaEffectParamsReversed, &ScrEffectParamsReversed})
        EXPECT_TRUE(table->empty());

    // Both stages have to be built in the game form.
    for (cStage* stage : {&CurStage, &StageSettings}) {
        EXPECT_EQ(stage->Form(), StageForm::Game);
        // The game form leaves the size and the variable names to the stage file.
        EXPECT_EQ(stage->m_nWidth, 0);
        EXPECT_TRUE(stage->m_VarNames.empty());
        EXPECT_EQ(stage->m_nFrameRate, 60);
        EXPECT_EQ(stage->m_RankingFlags.size(), 5u);
    }
    EXPECT_EQ(OptionData.m_nSeVolume, 7);
    EXPECT_EQ(OptionData.m_strRankName, "aaa");
    EXPECT_EQ(g_nGameMode, 0);
}

TEST(GameGlobalsTest, FontAndDigitSheetParameters)
{
    // Holds just the values that differ from font to font; the rest are written once in the want
    // array below.
    struct Case {
        int32_t height, cell, caches;
    };
    // The cell is not derived from the height: 9 gives 10, 16 gives 16 and 30 gives 32. The
    // largest font has no glyph caches.
    const Case cases[kFontCount] = {{9, 10, kFontCacheSetting}, {16, 16, kFontCacheSetting}, {30, 32, 0}};
    for (int i = 0; i < kFontCount; ++i) {
        const FONTPARAM& f = FontParams[i];
        // The face name is stored in Shift-JIS, so it is converted before it is compared with the
        // UTF-8 literal.
        EXPECT_EQ(SjisToUtf8(f.faceName), "ＭＳ ゴシック") << i;
        // got and want are matched by position, so their orders must stay the same. For font 0,
        // want starts 0, 9, 10, 10: width, height, then the one cell size used for both cell width
        // and cell height.
        const int32_t got[10] = {f.gdiWidth, f.height, f.cellWidth, f.cellHeight, f.textColor,
                                 f.boxSurface, f.frameThickness, f.frameColor, f.symbolSurface, f.glyphCaches};
        const int32_t want[10] = {0, cases[i].height, cases[i].cell, cases[i].cell, 241, 45, 1, 240, 50, cases[i].caches};
        for (int v = 0; v < 10; ++v)
            EXPECT_EQ(got[v], want[v]) << "font " << i << " value " << v + 1;

        // There is one digit sheet for each font, under the same index.
        const SurfaceParams& d = DigitSheetParams[i];
        EXPECT_EQ(d.fileName, "");
        EXPECT_EQ(d.colorKey, 1);
        // Apart from the colour key of 1, the numeric parameters must be zero.
        const int32_t rest[9] = {d.memory, d.textureKind, d.plain, d.palConvert, d.optional,
                                 d.mirrorWidth, d.mirrorHeight, d.width, d.height};
        for (int32_t value : rest)
            EXPECT_EQ(value, 0) << "digit sheet " << i;
    }
    EXPECT_EQ(SysSurfaceParams[kSysSurfaceWindow].fileName, "bmp\\Window.bmp");
    EXPECT_EQ(SysSurfaceParams[kSysSurfaceSymbol].fileName, "bmp\\Symbol.bmp");
}

TEST(GameGlobalsTest, SquareRootConstants)
{
    // The comparison is exact, with no tolerance, so the constants need every digit of a double.
    EXPECT_EQ(kSqrt2, std::sqrt(2.0));
    // The square root of 0.5 is used because 1 / sqrt(2.0) rounds twice and can differ in the last
    // bit.
    EXPECT_EQ(kSqrt2Inverse, std::sqrt(0.5));
}

// LinkSourceSurfaces takes the link as a pointer to member, so this small struct can stand in for
// a real surface. The null default shows which elements were left alone.
struct FakeSurface {
    FakeSurface* lpMirrorSD = nullptr;
};

// The source of each derived system surface: odd surfaces 3 to 21 come from the one
// before; the pairs 22/23 to 38/39 from 4, 6, ..., 20; then 41, 44 and 68.
int ExpectedSource(int surface)
{
    if (surface >= 3 && surface <= 21 && surface % 2 == 1)
        return surface - 1;
    // Integer division puts two neighbours on one source: 22 and 23 give 4 + 2 * 0 = 4, while 38
    // and 39 give 4 + 2 * 8 = 20.
    if (surface >= 22 && surface <= 39)
        return 4 + 2 * ((surface - 22) / 2);
    switch (surface) {
    case 41:
        return 40;
    case 44:
        return 43;
    case 68:
        return 67;
    default:
        // -1 marks a surface without a source; the test then expects its link to stay null.
        return -1;
    }
}

TEST(GameGlobalsTest, DerivedSurfacesFindTheirSources)
{
    FakeSurface surfaces[kSysSurfaceCount];
    LinkSourceSurfaces(surfaces, kSysSurfaceCount, &FakeSurface::lpMirrorSD);
    // Walks every index, so a link too many fails just as a missing one does.
    for (int i = 0; i < kSysSurfaceCount; ++i) {
        const int source = ExpectedSource(i);
        EXPECT_EQ(surfaces[i].lpMirrorSD, source < 0 ? nullptr : &surfaces[source]) << i;
    }
    // A shorter array gets only the links that fall inside it.
    FakeSurface few[42];
    // With 42 elements the last index is 41, whose source 40 is inside. The links of 44 and 68
    // would be written past the end and have to be skipped.
    LinkSourceSurfaces(few, 42, &FakeSurface::lpMirrorSD);
    EXPECT_EQ(few[41].lpMirrorSD, &few[40]);
    EXPECT_EQ(few[3].lpMirrorSD, &few[2]);
}

} // namespace
