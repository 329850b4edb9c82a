#include "SampleBitmaps.h"
#include "SamplePalette.h"
#include "SampleProject.h"
#include "support/SampleGame.h"

#include "data/Command.h"
#include "data/CommandKinds.h"
#include "data/Database.h"
#include "data/EditConfig.h"
#include "data/Flow.h"
#include "data/KeyCond.h"
#include "data/GameTables.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"
#include "data/StageLoader.h"
#include "data/SystemData.h"
#include "data/ValidationContext.h"
#include "data/ValidationSetup.h"
#include "data/WorldMap.h"
#include "draw/BitmapFile.h"
#include "framework/DataRecord.h"
#include "framework/FormatString.h"
#include "framework/MessageBox.h"
#include "framework/Path.h"
#include "framework/Thread.h"
#include "framework/audio/MidiFile.h"
#include "framework/audio/WaveFile.h"
#include "support/Roundtrip.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One sample project, written once for the whole suite into its own folder.
class SampleProjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new TempDir();
        std::string error;
        written_ = CopySampleGame(folder_->Path(), error);
        error_ = error;
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(written_) << error_;
        savedContext_ = CurrentValidationContext();
        savedCommon_ = CommonPaletteLists();
        savedStage_ = StagePaletteLists();
        SetDataVersion(680, 0);
        // The data checks know the database's list sizes, as in the programs.
        cDatabase database;
        ASSERT_EQ(database.LoadDatabases(), 1) << database.LastError();
        FillValidationContext(CurrentValidationContext(), database);
    }
    void TearDown() override
    {
        CurrentValidationContext() = savedContext_;
        CommonPaletteLists() = savedCommon_;
        StagePaletteLists() = savedStage_;
        SetCurrentProjectOptions(nullptr);
    }

    // The project options and the common palette in force, as the game has them before
    // it loads a stage.
    void UseProjectPalette()
    {
        ASSERT_EQ(options_.Load(PathTable[PATH_PRJ_OPTION]), 1);
        SetCurrentProjectOptions(&options_);
        ASSERT_EQ(common_.Load(PathTable[PATH_COMMON_PALETTE]), 1);
        CommonPaletteLists() = common_.Lists();
    }

    static cBitmapFile Bitmap(const std::string& storedPath)
    {
        cBitmapFile bitmap;
        std::string error;
        EXPECT_TRUE(LoadBitmapFile(storedPath, bitmap, &error)) << storedPath << ": " << error;
        return bitmap;
    }

    // True when the rectangle holds a dot of any colour but the transparent one.
    static bool Drawn(const cBitmapFile& bitmap, int x, int y, int w, int h)
    {
        if (x < 0 || y < 0 || x + w > bitmap.nWidth || y + h > bitmap.nHeight)
            return false;
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                if (bitmap.Index(col, row) != 0)
                    return true;
        return false;
    }

    static TempDir* folder_;
    static bool written_;
    static std::string error_;
    cPrjOption options_;
    cPalette common_;
    ValidationContext savedContext_;
    PaletteLists savedCommon_, savedStage_;
};

TempDir* SampleProjectTest::folder_ = nullptr;
bool SampleProjectTest::written_ = false;
std::string SampleProjectTest::error_;

TEST_F(SampleProjectTest, TheProjectFilesLoadThroughTheRecordCode)
{
    cPrjOption options;
    ASSERT_EQ(options.Load(PathTable[PATH_PRJ_OPTION]), 1);
    SetCurrentProjectOptions(&options);
    cDatabase database;
    EXPECT_EQ(database.LoadDatabases(), 1) << database.LastError();
    cSystemData system;
    ASSERT_EQ(system.Load(PathTable[PATH_SYSTEM]), 1);
    EXPECT_EQ(system.m_strTitle, sample::kSampleTitle);
    EXPECT_EQ(system.m_nBitmapMode, 0);
    EXPECT_EQ(system.m_bColorAnimation, 1) << "the pictures' cycling colours stand still";
    EXPECT_EQ(system.m_UnlimitedLives.CheckedAt(0), 0) << "the story can be lost";
    EXPECT_EQ(system.m_InitialLives.CheckedAt(0), 3);

    cPalette palette;
    ASSERT_EQ(palette.Load(PathTable[PATH_COMMON_PALETTE]), 1);
    auto heroes = std::count_if(palette.m_Charas.begin(), palette.m_Charas.end(), [](const cEdChara& c) { return IsHero(c); });
    EXPECT_EQ(heroes, 1);
    EXPECT_GE(palette.m_Charas.size(), 4u);  // entry 0, the hero and two enemies
    EXPECT_GE(palette.m_Blocks.size(), 3u);
    EXPECT_GE(palette.m_Items.size(), 2u);

    cWorldMap map;
    ASSERT_EQ(map.Load(PathTable[PATH_WORLD_MAP]), 1);
    ASSERT_EQ(map.m_Events.size(), 3u);
    std::set<std::string> starts;
    for (const cWorldMapEvent& event : map.m_Events)
        for (const cWorldMapEventPage& page : event.m_Pages)
            if (page.m_nType == kWorldEventWorld)
                starts.insert(page.m_strStartStage);
    EXPECT_EQ(starts, (std::set<std::string>(std::begin(sample::kSampleStages), std::end(sample::kSampleStages))));
    EXPECT_TRUE(PathExists(map.m_strBackPicture));
}

TEST_F(SampleProjectTest, TheWorldMapFillsTheViewFromEveryCellTheCursorReaches)
{
    cWorldMap map;
    ASSERT_EQ(map.Load(PathTable[PATH_WORLD_MAP]), 1);
    const GridShape shape = map.Shape();
    auto blocked = [&](int32_t x, int32_t y) {
        if (map.HasEventAt(x, y))
            return false;  // the sample's events are stages
        return map.m_Chips.CheckedAt(map.m_Cells.CheckedAt(CellIndex(x, y, shape.exponent))).m_bBlocked != 0;
    };
    // Walk from the start over every cell that is not blocked.
    std::set<std::pair<int32_t, int32_t>> reached;
    std::vector<std::pair<int32_t, int32_t>> open = {{map.m_nStartX, map.m_nStartY}};
    while (!open.empty()) {
        const auto [x, y] = open.back();
        open.pop_back();
        if (x < 0 || y < 0 || x >= shape.width || y >= shape.height || blocked(x, y) || !reached.insert({x, y}).second)
            continue;
        open.insert(open.end(), {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}});
    }
    ASSERT_GT(reached.size(), 20u);
    // The view of 20 x 15 cells has the cursor at its cell (9, 7).
    for (const auto& [x, y] : reached) {
        EXPECT_GE(x - 9, 0) << x << "," << y;
        EXPECT_GE(y - 7, 0) << x << "," << y;
        EXPECT_LE(x - 9 + 20, shape.width) << x << "," << y;
        EXPECT_LE(y - 7 + 15, shape.height) << x << "," << y;
    }
}

TEST_F(SampleProjectTest, EveryStageLoadsInTheGameFormWithItsHero)
{
    ASSERT_NO_FATAL_FAILURE(UseProjectPalette());
    ScriptedMessageBoxes boxes;
    cThread thread;
    const std::string defaultStage = std::string("data\\vekm\\Default.vekm");
    cSystemData system;
    ASSERT_EQ(system.Load(PathTable[PATH_SYSTEM]), 1);
    ASSERT_EQ(system.m_nChallengeWorlds, sample::kSampleStageCount);
    // The story's stages and the challenge's worlds (versioned names), then the stage a
    // new stage starts from: ground and the hero only.
    std::vector<std::pair<std::string, bool>> stages;
    for (int n = 0; n < sample::kSampleStageCount; ++n) {
        stages.emplace_back(sample::kSampleStages[n], false);
        stages.emplace_back(sample::ChallengeStage(n + 1), true);
    }
    stages.emplace_back(defaultStage, true);
    std::set<std::string> backgrounds;
    for (const auto& [path, versioned] : stages) {
        cStage game(StageForm::Game), settings(StageForm::Game);
        ASSERT_EQ(LoadStageFile(game, thread, path, versioned ? 1 : 0, &settings), 1) << path;
        EXPECT_TRUE(boxes.Boxes().empty()) << path;
        EXPECT_GE(game.FindHeroIndex(), 0) << path;
        EXPECT_GT(game.m_Blocks.size(), 20u) << path;
        if (path != defaultStage) {
            EXPECT_GE(game.m_Charas.size(), 6u) << path;
            EXPECT_GT(game.m_Items.size(), 5u) << path;
            EXPECT_EQ(settings.m_bTimeLimit, 1) << path;
        }
        ASSERT_FALSE(settings.m_Backgrounds.empty());
        for (const cStageBackground& back : settings.m_Backgrounds)
            EXPECT_TRUE(PathExists(back.m_strPicture)) << path << " " << back.m_strPicture;
        backgrounds.insert(settings.m_Backgrounds[0].m_strPicture);
    }
    EXPECT_EQ(backgrounds.size(), 3u) << "each stage has its own background";
}

// A running jump over a pit starts from the last cells before it and comes down over the
// first cells past it, below the height of a jump: a block there stops the hero over the
// pit, which can then not be crossed.
TEST_F(SampleProjectTest, NoBlockHangsOverTheEdgesOfAPit)
{
    constexpr int kJumpRows = 4;  // a full jump rises about four cells
    for (const char* path : sample::kSampleStages) {
        cStage stage;
        ASSERT_EQ(stage.Load(path), 1) << path;
        auto block = [&](int column, int row) {
            return !stage.BlockCells()[static_cast<size_t>(CellIndex(column, row, stage.m_nPitchShift))].IsEmpty();
        };
        const int ground = stage.m_nHeight - 2;
        auto clear = [&](int from, int to) {
            for (int col = from; col < to; ++col)
                for (int row = ground - kJumpRows; row < ground; ++row)
                    EXPECT_FALSE(block(col, row)) << path << " cell " << col << "," << row;
        };
        int pits = 0;
        for (int column = 2; column + 2 < stage.m_nWidth; ++column) {
            if (block(column - 1, ground) && !block(column, ground))
                clear(column - 2, column);  // the take-off
            if (!block(column - 1, ground) && block(column, ground)) {
                ++pits;
                clear(column, column + 3);  // the landing
            }
        }
        EXPECT_GE(pits, 2) << path;
    }
}

// The three stages differ in their blocks, their enemies and their music, and each has
// a walker and a flyer among its enemies, the later ones a shooter too.
TEST_F(SampleProjectTest, TheStagesDifferInBlocksEnemiesAndMusic)
{
    ASSERT_NO_FATAL_FAILURE(UseProjectPalette());
    std::set<int32_t> tunes;
    std::set<std::set<int>> blockSets, enemySets;
    for (int n = 0; n < sample::kSampleStageCount; ++n) {
        cStage stage(StageForm::Editor);
        ASSERT_EQ(stage.Load(sample::kSampleStages[n]), 1);
        tunes.insert(stage.m_nBgm);
        std::set<int> blocks, enemies;
        bool walker = false, flyer = false, shooter = false;
        stage.BlockCells().ForEachRecord([&](const cEdBlock& block) {
            if (!block.IsEmpty())
                blocks.insert(block.m_wGraphic);
        });
        stage.CharaCells().ForEachRecord([&](const cEdChara& chara) {
            if (chara.IsEmpty() || IsHero(chara) || chara.m_cBlock)
                return;
            enemies.insert(chara.m_wGraphic);
            for (const cEdFlow& flow : chara.m_flows)
                for (const cEdCommand& command : flow.m_commands) {
                    walker |= command.CharaKind() == CMD_MOVE_GROUND_TURN;
                    flyer |= command.CharaKind() == CMD_MOVE_CIRCLE && chara.m_cFlight != 0;
                    shooter |= command.CharaKind() == CMD_SHOT;
                }
        });
        EXPECT_TRUE(walker && flyer) << n;
        EXPECT_EQ(shooter, n > 0) << n;
        blockSets.insert(blocks);
        enemySets.insert(enemies);
    }
    EXPECT_EQ(tunes.size(), 3u);
    EXPECT_EQ(blockSets.size(), 3u);
    EXPECT_EQ(enemySets.size(), 3u);
}

TEST_F(SampleProjectTest, TheHeroAnswersTheKeysAndEveryStageCanBeCleared)
{
    ASSERT_NO_FATAL_FAILURE(UseProjectPalette());
    ScriptedMessageBoxes boxes;
    cThread thread;
    for (const char* path : sample::kSampleStages) {
        cStage game(StageForm::Game), settings(StageForm::Game);
        ASSERT_EQ(LoadStageFile(game, thread, path, 0, &settings), 1) << path;
        // Keys 1, 2 and 11 of a key condition are left, right and Z.
        std::set<int> keys;
        const cEdChara& hero = game.m_Charas[static_cast<size_t>(game.FindHeroIndex())];
        for (const cEdFlow& flow : hero.m_flows) {
            EXPECT_FALSE(flow.m_commands.empty()) << path;
            for (const cEdKeyCond& cond : flow.m_keyConds)
                for (size_t key = 0; key < cond.m_keyStates.size(); ++key)
                    if (cond.m_keyStates[key] == 1)
                        keys.insert(static_cast<int>(key));
        }
        EXPECT_EQ(keys, (std::set<int>{1, 2, 11, 12})) << path;
        // Walking goes on while the arrow keys are held; the jump and the shot sound.
        std::map<int, int> sounds;
        for (const cEdFlow& flow : hero.m_flows) {
            const cEdCommand& first = flow.m_commands.CheckedAt(0);
            EXPECT_EQ(flow.m_bHoldRepeat, first.CharaKind() == CMD_MOVE_STRAIGHT ? 1 : 0) << flow.m_strMemo;
            sounds[first.CharaKind()] = first.m_wSound;
        }
        EXPECT_NE(sounds[CMD_JUMP], 0);
        EXPECT_NE(sounds[CMD_SHOT], 0);
        EXPECT_NE(sounds[CMD_JUMP], sounds[CMD_SHOT]);
        // Every other character moves by a flow.
        game.m_Charas.ForEachRecord([&](const cEdChara& chara) {
            if (!IsHero(chara) && chara.m_wGraphic != 0) {
                EXPECT_FALSE(chara.m_flows.empty()) << path << " " << chara.m_strName;
            }
        });
        bool clearable = false;
        game.m_Items.ForEachRecord([&](const cEdItem& item) {
            clearable = clearable || std::any_of(item.m_commands.begin(), item.m_commands.end(), [](const cEdCommand& c) {
                            return c.CharaKind() == CMD_STAGE_CLEAR;
                        });
        });
        EXPECT_TRUE(clearable) << path;
    }
}

// The smallest size each picture's layout needs; 0 for no bound, exact when marked.
struct PictureLayout {
    const char* path;
    int32_t width, height;
    bool exact;
};

const PictureLayout kLayouts[] = {
    {"bmp\\Debug.bmp", 128, 256, true},          // 16 x 16 letters of 8 x 16
    {"bmp\\Block.bmp", 32, 480, false},          // columns of 15 cells of 32
    {"bmp\\Character1.bmp", 640, 480, true},     // 15 characters, 20 frames each
    {"bmp\\Character8.bmp", 640, 480, true},
    {"bmp\\Shot.bmp", 128, 480, true},           // 30 rows of 8 cells of 16
    {"bmp\\Item.bmp", 64, 480, false},           // columns of 64: two frames of 32
    {"bmp\\Item_Mini.bmp", 16, 240, false},      // 15 rows of 16
    {"bmp\\Mark.bmp", 32, 480, false},
    {"bmp\\Window.bmp", 640, 480, true},
    {"bmp\\StatusWindow.bmp", 640, 20, false},
    {"bmp\\Title.bmp", 640, 480, true},
    {"bmp\\GameMode.bmp", 32, 7 * 32, false},    // one strip of 32 a game mode
    {"bmp\\Accessory.bmp", 128, 208, true},      // gauges of 50 at x 0 and 64, rows 128 + 16 k; 208 keeps that layout
    {"bmp\\Symbol.bmp", 16 * 26, 16, false},     // the letters a to z
    {"bmp\\Word.bmp", 320, 192, false},          // banners and digits of 32 at y 128 and 160
    {"bmp\\WorldMapChip.bmp", 160, 64, false},   // five chips a row, ten chips
    {"bmp\\WorldEvent.bmp", 64, 64, false},      // not cleared and cleared, a row a graphic
    {"bmp\\WorldBack.bmp", 640, 480, false},
    // What only the editor reads: the second colour table (only its colours count) and
    // toolbar strips of 16 x 15.
    {"bmp\\plt\\Palette2.bmp", 1, 1, false},
    {"e_bmp\\ToolBar_Palette.bmp", 3 * 16, 15, true},
    {"e_bmp\\ToolBar_TestPlay.bmp", 2 * 16, 15, true},
    {"e_bmp\\ToolBar_Pen.bmp", 5 * 16, 15, true},
    {"e_bmp\\ToolBar_PltEdit.bmp", 2 * 16, 15, true},
    {"e_bmp\\ToolBar_WorldPalette.bmp", 2 * 16, 15, true},
};

TEST_F(SampleProjectTest, EverySystemPictureLoadsWithTheSizeItsLayoutNeeds)
{
    std::set<std::string> checked;
    for (const SurfaceParams& params : SysSurfaceParams) {
        const std::string path = params.fileName;
        // "E" surfaces are made empty; names without a folder are the stage background
        // slots, which each stage replaces by its own pictures.
        if (path == "E" || path.find('\\') == std::string::npos || !checked.insert(path).second)
            continue;
        const cBitmapFile bitmap = Bitmap(path);
        EXPECT_EQ(bitmap.nBitCount, 8) << path;
    }
    EXPECT_GE(checked.size(), 23u);
    for (const PictureLayout& layout : kLayouts) {
        SCOPED_TRACE(layout.path);
        const cBitmapFile bitmap = Bitmap(layout.path);
        if (layout.exact) {
            EXPECT_EQ(bitmap.nWidth, layout.width);
            EXPECT_EQ(bitmap.nHeight, layout.height);
        } else {
            EXPECT_GE(bitmap.nWidth, layout.width);
            EXPECT_GE(bitmap.nHeight, layout.height);
        }
    }
    // The menus' cursors: the title's, the others', and the mark of the row chosen a level
    // below (the story menu's save slot, the option being changed).
    const cBitmapFile accessory = Bitmap("bmp\\Accessory.bmp");
    for (const auto& [x, size] : {std::pair{0, 32}, {64, 16}, {80, 16}})
        EXPECT_TRUE(Drawn(accessory, x, 0, size, size)) << "menu mark at " << x << ", 0";
    // The world map's cursor, two frames for each facing.
    for (const auto& [x, y] : {std::pair{0, 64}, {64, 64}, {64, 96}, {0, 96}})
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_TRUE(Drawn(accessory, x + 32 * frame, y, 32, 32)) << "map cursor at " << x + 32 * frame << ", " << y;
    // Sheets of 32-dot cells are whole cells wide.
    for (const char* path : {"bmp\\Block.bmp", "bmp\\Item.bmp", "bmp\\Mark.bmp"})
        EXPECT_EQ(Bitmap(path).nWidth % (std::string(path) == "bmp\\Item.bmp" ? 64 : 32), 0) << path;
}

// The key lines of the title stand where none of its menus covers them: the save slots'
// list (x 152, y 160, 10 rows of 16) and the menu (x 192, y 240, 7 rows of 32), each with
// its frame.
TEST_F(SampleProjectTest, TheTitlesKeyLinesStandClearOfItsMenus)
{
    const cBitmapFile title = Bitmap("bmp\\Title.bmp");
    auto letters = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += title.Index(x, y) == sample::kTextColour ? 1 : 0;
        return count;
    };
    EXPECT_GT(letters(0, 0, 640, 156), 1000) << "no key lines above the menus";
    EXPECT_EQ(letters(148, 156, 476, 324), 0) << "letters under the save slots' list";
    EXPECT_EQ(letters(188, 236, 640, 470), 0) << "letters under the menu";
}

TEST_F(SampleProjectTest, TheBannersAndTheLogoAreDrawnInsideTheirPlaces)
{
    const cBitmapFile words = Bitmap("bmp\\Word.bmp");
    // The banners the play scene copies (stage, start, replay, clear, game over): each
    // drawn, nothing beside them on their rows.
    struct Place {
        int x, y, w, h;
    };
    const Place banners[] = {{0, 0, 128, 32}, {160, 0, 80, 32}, {0, 32, 128, 32}, {0, 64, 128, 32}, {0, 96, 144, 32}};
    for (const Place& b : banners) {
        EXPECT_TRUE(Drawn(words, b.x, b.y, b.w, b.h)) << b.x << "," << b.y;
        EXPECT_FALSE(Drawn(words, b.x + b.w, b.y, b.x == 0 && b.y == 0 ? 32 : words.nWidth - b.x - b.w, b.h))
            << "beside " << b.x << "," << b.y;
    }
    // The logo, above the picture's characters, in the golds that cycle.
    const cBitmapFile title = Bitmap("bmp\\Title.bmp");
    int golds = 0;
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 640; ++x)
            golds += title.Index(x, y) >= sample::kCycleGold && title.Index(x, y) < sample::kCycleGold + 4;
    EXPECT_GT(golds, 2000);
}

// Every box copies the top left of "bmp\\Window.bmp" at its own size: a hard edge in the
// picture would split the taller boxes in two shades.
TEST_F(SampleProjectTest, TheBoxesPictureDarkensWithoutAHardEdge)
{
    const cBitmapFile window = Bitmap("bmp\\Window.bmp");
    ASSERT_EQ(window.nHeight, 480);
    std::vector<double> strips;  // brightness of each strip of 4 rows
    for (int y = 0; y < window.nHeight; y += 4) {
        double sum = 0;
        for (int row = y; row < y + 4; ++row)
            for (int x = 0; x < window.nWidth; ++x) {
                const auto& colour = window.vColors[window.Index(x, row)];
                sum += colour.peRed + colour.peGreen + colour.peBlue;
            }
        strips.push_back(sum / (4.0 * window.nWidth));
    }
    const double range = strips.front() - strips.back();
    EXPECT_GT(range, 30) << "a gradient from light to dark";
    for (size_t i = 1; i < strips.size(); ++i)
        EXPECT_LT(std::abs(strips[i] - strips[i - 1]), range / 10) << "rows " << 4 * i;
}

TEST_F(SampleProjectTest, EveryPictureSharesThePaletteWhoseFirstDotIsTheTransparentColour)
{
    const cBitmapFile palette = Bitmap("bmp\\plt\\Palette.bmp");
    ASSERT_EQ(palette.nBitCount, 8);
    ASSERT_EQ(palette.vColors.size(), 256u);
    EXPECT_EQ(palette.Index(0, 0), 0);
    std::set<uint32_t> distinct;
    for (int32_t y = 0; y < palette.nHeight; ++y)
        for (int32_t x = 0; x < palette.nWidth; ++x)
            distinct.insert(palette.Index(x, y));
    EXPECT_EQ(distinct.size(), 256u);  // the picture shows every colour
    // Where the game reads the colours from the pixels: colour i at (i % 16, 8 + i / 16).
    for (int32_t i = 0; i < 256; ++i)
        EXPECT_EQ(palette.Index(i % 16, 8 + i / 16), i) << "colour " << i;

    for (const fs::directory_entry& entry : fs::recursive_directory_iterator("bmp")) {
        if (entry.path().extension() != ".bmp")
            continue;
        cBitmapFile bitmap;
        ASSERT_TRUE(LoadBitmapFile(entry.path().string(), bitmap)) << entry.path();
        ASSERT_EQ(bitmap.vColors.size(), 256u) << entry.path();
        for (size_t i = 0; i < 256; ++i) {
            EXPECT_EQ(bitmap.vColors[i].peRed, palette.vColors[i].peRed) << entry.path() << " " << i;
            EXPECT_EQ(bitmap.vColors[i].peGreen, palette.vColors[i].peGreen) << entry.path() << " " << i;
            EXPECT_EQ(bitmap.vColors[i].peBlue, palette.vColors[i].peBlue) << entry.path() << " " << i;
        }
    }
}

TEST_F(SampleProjectTest, EveryDefinitionOfTheCommonPaletteHasAPictureInItsSheet)
{
    cPalette palette;
    ASSERT_EQ(palette.Load(PathTable[PATH_COMMON_PALETTE]), 1);
    const cBitmapFile blocks = Bitmap("bmp\\Block.bmp"), items = Bitmap("bmp\\Item.bmp"),
                      small = Bitmap("bmp\\Item_Mini.bmp");
    std::map<int, cBitmapFile> charas;
    for (size_t i = 1; i < palette.m_Blocks.size(); ++i) {
        const int n = palette.m_Blocks[i].m_wGraphic;
        EXPECT_TRUE(Drawn(blocks, 32 * (n / 15), 32 * (n % 15), 32, 32)) << "block " << n;
    }
    for (size_t i = 1; i < palette.m_Charas.size(); ++i) {
        const int n = palette.m_Charas[i].m_wGraphic;
        if (palette.m_Charas[i].m_cGraphicKind == 0) {  // a block character in a block's picture
            EXPECT_TRUE(Drawn(blocks, 32 * (n / 15), 32 * (n % 15), 32, 32)) << "block character " << n;
            continue;
        }
        if (!charas.count(n / 15))
            charas[n / 15] = Bitmap(FormatString("bmp\\Character%d.bmp", n / 15 + 1));
        for (int frame = 0; frame < 20; ++frame)
            EXPECT_TRUE(Drawn(charas[n / 15], 32 * frame, 32 * (n % 15), 32, 32)) << "chara " << n << " frame " << frame;
    }
    cDatabase database;
    ASSERT_EQ(database.LoadDatabases(), 1) << database.LastError();
    for (size_t i = 1; i < palette.m_Items.size(); ++i) {
        const int n = palette.m_Items[i].m_wGraphic;
        if (palette.m_Items[i].m_cGraphicKind == 4) {  // a special bitmap: two frames of 32
            const cBitmapFile bitmap = Bitmap(database.m_BmpCharaExcs.CheckedAt(static_cast<size_t>(n)).m_strFileName);
            for (int frame = 0; frame < 2; ++frame)
                EXPECT_TRUE(Drawn(bitmap, 32 * frame, 0, 32, 32)) << "special bitmap " << n;
            continue;
        }
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_TRUE(Drawn(items, 64 * (n / 15) + 32 * frame, 32 * (n % 15), 32, 32)) << "item " << n;
        EXPECT_TRUE(Drawn(small, 32 * (n / 15), 16 * (n % 15), 16, 16)) << "small item " << n;
    }
}

// What the game loads for every stage: the special bitmaps from entry 1, every sword
// type's two pictures and the effects from entry 1 (a missing one is a load failure).
TEST_F(SampleProjectTest, EveryPictureTheDatabaseNamesIsThere)
{
    cDatabase database;
    ASSERT_EQ(database.LoadDatabases(), 1) << database.LastError();
    std::vector<std::string> files;
    for (size_t n = 1; n < database.m_BmpCharaExcs.size(); ++n)
        files.push_back(database.m_BmpCharaExcs[n].m_strFileName);
    for (const cEdSwordType& sword : database.m_SwordTypes) {
        files.push_back(sword.m_strBmpLeft);
        files.push_back(sword.m_strBmpRight);
    }
    for (size_t n = 1; n < database.m_Effects.size(); ++n)
        files.push_back(database.m_Effects[n].m_strFileName);
    EXPECT_GE(files.size(), 5u);
    for (const std::string& file : files)
        EXPECT_EQ(Bitmap(file).nBitCount, 8) << file;
}

TEST_F(SampleProjectTest, TheBlendTablesOfEverySchemeMixEachColourWithItselfToItself)
{
    for (int scheme = 0; scheme < 24; ++scheme) {
        const std::string path = FormatString("bmp/hbt/hbt%02d.dat", scheme);
        const std::vector<unsigned char> table = ReadBytes(path);
        ASSERT_EQ(table.size(), 65536u) << path;
        for (int a = 0; a < 256; ++a) {
            EXPECT_EQ(table[static_cast<size_t>(a) * 257], a) << path;
            for (int b = 0; b < 256; ++b) {
                if (a != b) {
                    ASSERT_NE(table[static_cast<size_t>(a) * 256 + static_cast<size_t>(b)], 0) << path << " " << a << " " << b;
                }
            }
        }
    }
}

// The sample plays in full colour, where the colour schemes change nothing, and its hero
// has no SP: the options leave out the scheme and the stage results the SP left.
TEST_F(SampleProjectTest, NoOptionOrResultOffersWhatTheSampleDoesNotUse)
{
    cSystemData system;
    ASSERT_EQ(system.Load(PathTable[PATH_SYSTEM]), 1);
    EXPECT_EQ(system.m_OptionMenu.CheckedAt(0).m_bEnabled, 0) << "the colour scheme is offered";
    EXPECT_EQ(system.m_StatusItems.CheckedAt(3).m_bShow, 0);
    for (const char* path : sample::kSampleStages) {
        cStage stage;
        ASSERT_EQ(stage.Load(path), 1) << path;
        EXPECT_EQ(stage.m_RankingFlags.CheckedAt(kRankSpLeft), 0) << path;
        EXPECT_EQ(stage.m_RankingFlags.CheckedAt(kRankHpLeft), 1) << path;
    }
}

TEST_F(SampleProjectTest, TheEditorStartsOnTheFirstStage)
{
    cEditConfig config;
    ASSERT_EQ(config.Load(kEditConfigFile), 1);
    EXPECT_EQ(config.m_strLastStage, sample::kSampleStages[0]);
}

// The copied sample was written by pellicor-make-sample at build time: writing it here again
// gives the same bytes (the copy leaves out "System.ini", which the game tests write themselves).
TEST_F(SampleProjectTest, WritingTheSampleAgainGivesTheSameBytes)
{
    std::map<std::string, std::vector<unsigned char>> first;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator("."))
        if (entry.is_regular_file())
            first[entry.path().lexically_relative(".").string()] = ReadBytes(entry.path().string());
    TempDir again;
    std::string error;
    ASSERT_TRUE(sample::WriteSampleProject(error)) << error;
    std::map<std::string, std::vector<unsigned char>> second;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator("."))
        if (entry.is_regular_file())
            second[entry.path().lexically_relative(".").string()] = ReadBytes(entry.path().string());
    ASSERT_EQ(second.erase("System.ini"), 1u);
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [path, bytes] : first) {
        ASSERT_TRUE(second.count(path)) << path;
        EXPECT_TRUE(second[path] == bytes) << path;
    }
}

// pellicor-roundtrip reads every project file of the sample against the sample's own
// database and common palette, as the programs do, and writes the bytes it read.
TEST_F(SampleProjectTest, EveryProjectFileRoundTripsUnchangedAgainstItsProject)
{
    const fs::path project = fs::current_path();
    TempDir out;
    std::vector<RoundtripRun> runs;
    for (const char* folder : {"data", "e_data"})
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(project / folder))
            if (entry.is_regular_file())
                runs.emplace_back(entry.path().string(), "out" + std::to_string(runs.size()));
    ASSERT_GT(runs.size(), 15u);
    RunRoundtrips(runs);
    for (const RoundtripRun& run : runs) {
        ASSERT_EQ(run.code, 0) << run.in << ": " << run.error;
        EXPECT_TRUE(ReadBytes(run.out) == ReadBytes(run.in)) << run.in;
        const bool inData = fs::path(run.in).lexically_relative(project).begin()->string() == "data";
        EXPECT_EQ(run.output.rfind(inData ? "context: the project " + project.string() + "\n" : "context: a reset", 0), 0u)
            << run.in << ": " << run.output;
    }
}

TEST_F(SampleProjectTest, EverySoundAndPieceOfMusicTheListsNameIsThereAndPlays)
{
    cDatabase database;
    ASSERT_EQ(database.LoadDatabases(), 1) << database.LastError();
    cSystemData system;
    ASSERT_EQ(system.Load(PathTable[PATH_SYSTEM]), 1);
    std::set<std::string> waves(system.m_SoundFiles.begin(), system.m_SoundFiles.end());
    waves.erase("");
    EXPECT_GE(waves.size(), 6u);  // menu sounds, damage, deaths, clear
    for (size_t i = 1; i < database.m_Sounds.size(); ++i)
        waves.insert(database.m_Sounds[i].m_strFileName);
    for (const std::string& file : waves) {
        WaveFormat format;
        PcmSound sound;
        std::string error;
        ASSERT_TRUE(ReadWave(file, format, sound, error)) << file << ": " << error;
        EXPECT_EQ(format.formatTag, 1) << file;
        // Audible, and short enough for a sound effect.
        const float loudest = *std::max_element(sound.samples.begin(), sound.samples.end());
        EXPECT_GT(loudest, 0.1f) << file;
        EXPECT_LT(sound.Frames(), sound.rate * 2) << file;
    }
    // The title, world map and every stage have tunes of their own.
    const std::set<int32_t> screens(system.m_BgmNumbers.begin(), system.m_BgmNumbers.end());
    EXPECT_EQ(screens.size(), 2u);  // title and options, story and challenge
    std::set<int32_t> tunes = screens;
    for (const char* path : sample::kSampleStages) {
        cStage stage(StageForm::Editor);
        ASSERT_EQ(stage.Load(path), 1);
        tunes.insert(stage.m_nBgm);
    }
    EXPECT_EQ(tunes.size(), 2u + sample::kSampleStageCount);
    for (int32_t n : tunes) {
        const std::string file = database.m_Bgms.CheckedAt(n).m_strFileName;
        cMidiFile midi(file);
        EXPECT_TRUE(midi.HasImage()) << file;
        EXPECT_GT(midi.Image().size(), 300u) << file;  // a tune of eight bars, not a few notes
    }
}

// A stage's hit-range colour choice c ("赤", "緑", "青", "黄", "赤紫", "青紫", "黒", "虹")
// draws in the four entries from 208 + 4 c: each group has the colour its name says.
TEST(SamplePaletteTest, EachHitRangeColourGroupHasTheColourOfItsName)
{
    struct Rgb {
        int r, g, b;
    };
    using Test = bool (*)(const Rgb&);
    const std::pair<const char*, Test> names[] = {
        {"赤", [](const Rgb& c) { return c.r > 2 * std::max(c.g, c.b); }},
        {"緑", [](const Rgb& c) { return c.g > c.r * 3 / 2 && c.g > c.b * 3 / 2; }},
        {"青", [](const Rgb& c) { return c.b > c.r * 3 / 2 && c.b > c.g * 3 / 2; }},
        {"黄", [](const Rgb& c) { return c.r > 2 * c.b && c.g > 2 * c.b && std::abs(c.r - c.g) < c.r / 4; }},
        {"赤紫", [](const Rgb& c) { return c.r > 2 * c.g && c.b > 2 * c.g && c.r >= c.b; }},
        {"青紫", [](const Rgb& c) { return c.b > c.r * 3 / 2 && c.r > c.g; }},
        {"黒", [](const Rgb& c) { return std::max({c.r, c.g, c.b}) < 64; }},
    };
    const std::vector<uint32_t> palette = sample::SamplePalette();
    auto rgb = [&](size_t index) {
        const uint32_t p = palette[index];
        return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    };
    for (size_t choice = 0; choice < std::size(names); ++choice)
        for (size_t shade = 0; shade < 4; ++shade)
            EXPECT_TRUE(names[choice].second(rgb(208 + 4 * choice + shade))) << names[choice].first << " shade " << shade;
    // The rainbow: red, yellow, green and blue in turn.
    const size_t rainbow = 208 + 4 * std::size(names);
    EXPECT_TRUE(names[0].second(rgb(rainbow)));
    EXPECT_TRUE(names[3].second(rgb(rainbow + 1)));
    EXPECT_TRUE(names[1].second(rgb(rainbow + 2)));
    EXPECT_TRUE(names[2].second(rgb(rainbow + 3)));
    EXPECT_EQ(rainbow + 4, 208u + 4 * sample::kCycleGroups);
}

TEST(SampleCanvasTest, AnOddSizedPictureReadsBackDotForDot)
{
    cSampleCanvas canvas(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            canvas.Set(x, y, static_cast<uint8_t>(1 + x + 5 * y));
    const std::vector<uint8_t> bytes = canvas.EncodeBmp(sample::SamplePalette());
    cBitmapFile bitmap;
    std::string error;
    ASSERT_TRUE(ReadBitmapBytes(bytes.data(), bytes.size(), bitmap, &error, "odd.bmp")) << error;
    ASSERT_EQ(bitmap.nWidth, 5);
    ASSERT_EQ(bitmap.nHeight, 3);
    const std::vector<uint32_t> palette = sample::SamplePalette();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(bitmap.Index(x, y), 1 + x + 5 * y);
            EXPECT_EQ(bitmap.Pixel(x, y), palette[static_cast<size_t>(1 + x + 5 * y)]);
        }
}

} // namespace
