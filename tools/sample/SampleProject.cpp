#include "SampleProject.h"

#include "SampleBitmaps.h"
#include "SamplePalette.h"
#include "SampleSounds.h"

#include "data/Command.h"
#include "data/CommandKinds.h"
#include "data/Database.h"
#include "data/Flow.h"
#include "data/KeyCond.h"
#include "data/Move.h"
#include "data/Shot.h"
#include "data/GValInfo.h"
#include "data/GameTables.h"
#include "data/EditConfig.h"
#include "data/Palette.h"
#include "data/PrjOption.h"
#include "data/Stage.h"
#include "data/StageGrid.h"
#include "data/SystemData.h"
#include "data/ValidationSetup.h"
#include "data/WorldMap.h"
#include "framework/DataRecord.h"
#include "framework/FormatString.h"
#include "framework/Path.h"
#include "framework/TempFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace sample {

const char* const kSampleStages[2] = {"data\\vekm\\Stage1.vekm_680", "data\\vekm\\Stage2.vekm_680"};

std::string ChallengeStage(int world)
{
    return FormatString("%s%02d-1.%s", PathTable[PATH_CHALLENGE_STAGE], world, ExtensionTable[EXT_STAGE]);
}

namespace {

constexpr size_t kCommonVariableNames = 256;
constexpr int kSchemeCount = 24;
constexpr int32_t kStoryLives = 3;

// The stage maps, one text row a cell row: '.' nothing, 'G' grass, 'E' earth, 'B' bricks,
// '?' the shining block, 'o' a coin, 'h' a heart, '@' the hero, 's' a slime, 'b' a bird.
constexpr std::array<const char*, 15> kStage1 = {
    "............................................................",
    "............................................................",
    "............................................................",
    "............................................................",
    "..........................b.................................",
    "............................................................",
    "..........ooo.....................o.o.o.....................",
    "............................................................",
    ".........B?BB...................BBBBBBB.....................",
    "..........................................o.o...............",
    "........................o.o...............BBB..........h....",
    "...................................................BBBBBBB..",
    "..@.....o.o.o....s..............s...............s...........",
    "GGGGGGGGGGGGGGGGGGGG..GGGGGGGGGGGGGGGGGGG..GGGGGGGGGGGGGGGGGG",
    "EEEEEEEEEEEEEEEEEEEE..EEEEEEEEEEEEEEEEEEE..EEEEEEEEEEEEEEEEEE",
};
constexpr std::array<const char*, 15> kStage2 = {
    "............................................................",
    "............................................................",
    "...........................................o.o.o............",
    "..................b......................BBBBBBBBB...........",
    "............................................................",
    "...............................o.o..........................",
    "..............................BB?BB...................b.....",
    "......................o.o...................................",
    ".....................BBBBB..........................o.o.o...",
    "...........o.o......................................BBBBB...",
    "..........BBBBB.........................................h...",
    ".................................................BBBBBBBBBBB",
    "..@......................s..........s.......................",
    "GGGGGGGGGGGGGG...GGGGGGGGGGGGGGGGGGGGGGGGG...GGGGGGGGGGGGGGGG",
    "EEEEEEEEEEEEEE...EEEEEEEEEEEEEEEEEEEEEEEEE...EEEEEEEEEEEEEEEE",
};

bool WriteFileBytes(const std::string& storedPath, const std::vector<uint8_t>& bytes, std::string& error)
{
    const std::filesystem::path path = ResolvePath(storedPath);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string temporary;
    const int fd = CreateTemporaryFile(FolderOf(path.string()), temporary);
    if (fd < 0) {
        error = storedPath + ": cannot be written";
        return false;
    }
    ::close(fd);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            error = storedPath + ": cannot be written";
            out.close();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = storedPath + ": cannot be written";
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// Positions in the key states of a key condition.
constexpr int kKeyLeft = 1;
constexpr int kKeyRight = 2;
constexpr int kKeyZ = 11;
constexpr int kKeyX = 12;

// Entries of the sound database (a command's or an item's sound number) and of the
// BGM database.
enum SampleSound : int16_t { kSoundJump = 1, kSoundShot, kSoundItem };
enum SampleBgm : int32_t { kBgmTitle = 1, kBgmMap, kBgmStage };

// A key held down: from its first frame only (`firstFrame`), else for any time.
cEdKeyCond KeyHeld(int key, bool firstFrame)
{
    cEdKeyCond cond;
    cond.m_keyStates[static_cast<size_t>(key)] = 1;
    if (firstFrame) {
        cond.m_wHeldMin = 1;
        cond.m_wHeldMax = 1;
    } else {
        cond.m_bUnlimited = 1;
    }
    return cond;
}

cEdCommand Command(int table, int kind, std::initializer_list<int32_t> params)
{
    cEdCommand command;
    command.m_cTable = static_cast<int8_t>(table);
    command.m_cKind = static_cast<int8_t>(kind);
    command.m_params.assign(static_cast<size_t>(std::max(cEdCommand::ParamCount(table, kind), 0)), 0);
    std::copy_n(params.begin(), std::min(params.size(), command.m_params.size()), command.m_params.begin());
    return command;
}

// A movement command running for `tenths` of a second; `setup` fills its movement record.
template <typename Setup>
cEdCommand Movement(int kind, int16_t tenths, Setup&& setup)
{
    cEdCommand command = Command(0, kind, {});
    CreateMove(command.m_pMove);
    setup(*command.m_pMove);
    command.m_wTime = tenths;
    return command;
}

cEdCommand WithSound(cEdCommand command, int16_t sound)
{
    command.m_wSound = sound;
    return command;
}

// A star flying forward 8 blocks that defeats an enemy of 1 HP.
cEdCommand Shot()
{
    cEdCommand command = WithSound(Command(0, CMD_SHOT, {}), kSoundShot);
    CreateShot(command.m_pShot);
    cEdShot& shot = *command.m_pShot;
    shot.m_cCount = 1;
    shot.m_cDirection = 0;  // forward
    shot.m_wGraphic = 1;
    shot.m_wSpeed = 80;
    shot.m_bDistanceOn = 1;
    shot.m_wDistance = 16;
    shot.m_nPower = 1;
    return command;
}

cEdFlow Flow(const char* memo, std::initializer_list<cEdKeyCond> keys, std::initializer_list<cEdCommand> commands)
{
    cEdFlow flow;
    flow.m_strMemo = memo;
    flow.m_cTrigger = TRG_ALWAYS;
    flow.m_keyConds.assign(keys.begin(), keys.end());
    flow.m_commands.assign(commands.begin(), commands.end());
    return flow;
}

// A flow that runs again in every step while its keys stay down.
cEdFlow WhileHeld(cEdFlow flow)
{
    flow.m_bHoldRepeat = 1;
    return flow;
}

// The hero walks while an arrow key is held, jumps with Z (higher the longer it is
// held) and shoots with X.
CheckedVector<cEdFlow> HeroFlows()
{
    auto walk = [](int direction) {
        return Movement(CMD_MOVE_STRAIGHT, 1, [direction](cEdMove& move) {
            move.m_cDirection = static_cast<int8_t>(direction);
            move.m_wSpeed = 30;
        });
    };
    constexpr int kLeft = 2, kRight = 3;  // DirectionNames
    CheckedVector<cEdFlow> flows;
    flows.push_back(WhileHeld(Flow("Walk left", {KeyHeld(kKeyLeft, false)}, {walk(kLeft)})));
    flows.push_back(WhileHeld(Flow("Walk right", {KeyHeld(kKeyRight, false)}, {walk(kRight)})));
    // Jump type 1: the height follows the key, from 2 to 8 half blocks.
    flows.push_back(Flow("Jump", {KeyHeld(kKeyZ, true)}, {WithSound(Command(0, CMD_JUMP, {1, 0, 8, 0, 2}), kSoundJump)}));
    flows.push_back(Flow("Shoot", {KeyHeld(kKeyX, true)}, {Shot()}));
    return flows;
}

// Walks along the ground and turns at walls and edges.
CheckedVector<cEdFlow> PatrolFlows()
{
    CheckedVector<cEdFlow> flows;
    flows.push_back(Flow("Patrol", {}, {Movement(CMD_MOVE_GROUND_TURN, 10, [](cEdMove& move) { move.m_wSpeed = 10; })}));
    return flows;
}

// Flies round a circle of two blocks' radius.
CheckedVector<cEdFlow> CircleFlows()
{
    CheckedVector<cEdFlow> flows;
    flows.push_back(Flow("Circle", {}, {Movement(CMD_MOVE_CIRCLE, 0, [](cEdMove& move) {
        move.m_cDirection = 2;    // left turn facing left, right turn facing right
        move.m_cTimingType = 1;   // by speed
        move.m_wSpeed = 3;        // degrees a step
        move.m_wDistance = 360;   // end angle
        move.m_wRadius = 4;       // half blocks
    })}));
    return flows;
}

bool Check(int ok, const std::string& path, std::string& error)
{
    if (!ok)
        error = LastDataFileError().empty() ? path + ": cannot be written" : LastDataFileError();
    return ok != 0;
}

// The project records of the sample.
struct SampleProject {
    cPrjOption options;
    cDatabase database;
    cSystemData system;
    cPalette commonPalette;
    cWorldMap worldMap;
    GValInfoList commonVarNames{kCommonVariableNames};
    cStage newStage{StageForm::Editor};  // the stage palette while no stage is written

    cEdBlock ground, earth, bricks, bonus;
    cEdChara hero, slime, bird;
    cEdItem coin, heart;

    SampleProject()
    {
        SetCurrentProjectOptions(&options);
        system.m_strTitle = kSampleTitle;
        // The story has three lives; the game is over when they run out.
        system.m_UnlimitedLives.CheckedAt(0) = 0;
        system.m_InitialLives.CheckedAt(0) = kStoryLives;
        // The challenge plays the two stages as its two worlds.
        system.m_nChallengeWorlds = 2;
        MakeDefinitions();
        MakeSoundLists();
        commonPalette.m_Blocks = {cEdBlock(), ground, earth, bricks, bonus};
        commonPalette.m_Charas = {cEdChara(), hero, slime, bird};
        commonPalette.m_Items = {cEdItem(), coin, heart};
        CommonPaletteLists() = commonPalette.Lists();
        MakeWorldMap();
    }
    ~SampleProject()
    {
        CommonPaletteLists() = PaletteLists();
        SetCurrentProjectOptions(nullptr);
    }
    SampleProject(const SampleProject&) = delete;
    SampleProject& operator=(const SampleProject&) = delete;

    void MakeDefinitions()
    {
        auto block = [&](int image, const char* name) {
            cEdBlock b = options.m_DefBlock;
            b.m_wGraphic = static_cast<int16_t>(image);
            b.m_strName = name;
            return b;
        };
        ground = block(kGroundBlock, "Grass");
        earth = block(kEarthBlock, "Earth");
        bricks = block(kBrickBlock, "Bricks");
        bonus = block(kBonusBlock, "Shining block");

        hero = options.m_DefChara;
        hero.m_wGraphic = kHeroImage;
        hero.m_cControl = 0;
        hero.m_cFaction = 0;
        hero.m_nHp = 3;
        hero.m_cFixedFacing = 0;  // turns to the way it walks
        hero.m_cFacingRight = 1;
        hero.m_strName = "Hero";
        hero.m_flows = HeroFlows();
        slime = options.m_DefChara;
        slime.m_wGraphic = kSlimeImage;
        slime.m_nHp = 1;
        slime.m_nBodyPower = 1;
        slime.m_nScore = 100;
        slime.m_strName = "Slime";
        slime.m_flows = PatrolFlows();
        bird = slime;
        bird.m_wGraphic = kBirdImage;
        bird.m_cFlight = 1;
        bird.m_nScore = 200;
        bird.m_strName = "Bird";
        bird.m_flows = CircleFlows();

        coin = options.m_DefItem;
        coin.m_wGraphic = kCoinItem;
        coin.m_strName = "Coin";
        coin.m_wSound = kSoundItem;
        // Each coin adds 10 to the score.
        constexpr int kSubjectSystem = 2, kSystemScore = 3, kAdd = 1;
        coin.m_commands.push_back(Command(1, CMD_STATUS - kItemCommandKindOffset, {0, 0, 0, kSubjectSystem, kSystemScore, kAdd, 0, 10}));
        heart = options.m_DefItem;
        heart.m_wGraphic = kHeartItem;
        heart.m_strName = "Heart";
        // Taking the heart clears the stage: the world of the map is cleared.
        constexpr int kWorldClear = 2;  // StageClearTypeNames
        heart.m_commands.push_back(Command(1, CMD_STAGE_CLEAR - kItemCommandKindOffset, {kWorldClear}));
    }

    // The sound and music lists and the system's sounds and screen music.
    void MakeSoundLists()
    {
        // Named after their files, as the editor names them.
        auto entry = [](auto record, const std::string& file) {
            record.m_bNameFromFile = 1;
            const size_t start = file.rfind('\\') + 1;
            record.m_strName = file.substr(start, file.rfind('.') - start);
            record.m_strFileName = file;
            return record;
        };
        database.m_Sounds.resize(1);
        for (const char* file : {kJumpWave, kShotWave, kItemWave})
            database.m_Sounds.push_back(entry(cEdSound(), file));
        database.m_Bgms.resize(1);
        for (const char* file : {kTitleMusic, kMapMusic, kStageMusic})
            database.m_Bgms.push_back(entry(cEdBgm(), file));
        // Cursor, decide, cancel, error, menu call, save, page, damage, hero death,
        // enemy death, block jump, message, message advance, warning, clear.
        const char* const systemSounds[] = {kCursorWave, kDecideWave, kCancelWave, kCancelWave, kDecideWave,
                                            kDecideWave, kCursorWave, kHitWave,    kMissWave,   kDefeatWave,
                                            kJumpWave,   kDecideWave, kCursorWave, kCursorWave, kClearWave};
        for (size_t i = 0; i < std::size(systemSounds); ++i)
            system.m_SoundFiles[i] = systemSounds[i];
        // Title, world map (story), challenge, options.
        system.m_BgmNumbers.assign({kBgmTitle, kBgmMap, kBgmMap, kBgmTitle});
        system.m_BgmLoop.assign(4, 1);
    }

    // An island of grass with a road between the two stages and water around it.
    void MakeWorldMap()
    {
        enum Chip { kGrass, kRoad, kWater, kForest, kMountain, kSand, kBridge, kFlowers, kSnow, kRock };
        static const std::array<std::pair<const char*, int>, 10> kChips = {{
            {"Grass", 0}, {"Road", 0}, {"Water", 1}, {"Forest", 0}, {"Mountain", 1},
            {"Sand", 0}, {"Bridge", 0}, {"Flowers", 0}, {"Snow", 0}, {"Rock", 1},
        }};
        worldMap.m_strName = kSampleTitle;
        worldMap.m_Chips.resize(kChips.size());
        for (size_t i = 0; i < kChips.size(); ++i) {
            worldMap.m_Chips[i].m_strName = kChips[i].first;
            worldMap.m_Chips[i].m_bBlocked = kChips[i].second;
            worldMap.m_Chips[i].m_nPicture = static_cast<int32_t>(i);
        }
        worldMap.SetSize(20, 15);
        const GridShape shape = worldMap.Shape();
        for (int32_t row = 0; row < shape.height; ++row)
            for (int32_t col = 0; col < shape.width; ++col) {
                const int32_t dx = col - 10, dy = row - 7;
                const int32_t d = dx * dx * 3 / 4 + dy * dy * 2;
                int32_t chip = d > 90 ? kWater : (d > 75 ? kSand : kGrass);
                if (chip == kGrass && (col + row) % 7 == 0)
                    chip = kFlowers;
                if (chip == kGrass && row <= 4 && col >= 12)
                    chip = kForest;
                if (row == 7 && col >= 5 && col <= 15)
                    chip = kRoad;
                worldMap.m_Cells[static_cast<size_t>(CellIndex(col, row, shape.exponent))] = chip;
            }
        worldMap.m_Cells[static_cast<size_t>(CellIndex(8, 3, shape.exponent))] = kMountain;
        worldMap.m_nStartX = 5;
        worldMap.m_nStartY = 7;
        worldMap.m_nBackColor = Ramp(kBlue, 6);
        worldMap.m_bBackPicture = 1;
        worldMap.m_strBackPicture = kWorldBackground;
        for (int stage = 0; stage < 2; ++stage) {
            cWorldMapEvent event;
            event.m_strName = FormatString("Stage %d", stage + 1);
            cWorldMapEventPage& page = event.m_Pages[0];
            page.m_nType = kWorldEventWorld;
            page.m_nGraphic = stage == 0 ? 0 : 1;
            page.m_nWorld = stage + 1;
            page.m_bReplayable = 1;
            page.m_nCondWorld = stage;  // the second stage opens when the first is cleared
            page.m_nClearAction = stage == 1 ? 2 : 0;
            page.m_strWorldName = event.m_strName;
            page.m_strStartStage = kSampleStages[stage];
            worldMap.PutEvent(event, stage == 0 ? 5 : 15, 7);
        }
    }

    bool WriteStage(const std::array<const char*, 15>& map, const std::string& path, std::string& error)
    {
        cStage stage(StageForm::Editor);
        const int32_t width = static_cast<int32_t>(std::char_traits<char>::length(map[0]));
        stage.SetSize(width, static_cast<int32_t>(map.size()), 0, 0);
        stage.m_Backgrounds[0].m_bColorFill = 0;
        stage.m_Backgrounds[0].m_strPicture = kSkyBackground;
        stage.m_Backgrounds[0].m_dScrollX = 0.25;
        stage.m_Backgrounds[0].m_dScrollY = 0.0;
        stage.m_nBgm = kBgmStage;
        stage.m_bBgmLoop = 1;
        stage.m_bBgmKeep = 1;
        stage.m_bShowReady = 0;  // play starts when the fade-in ends
        for (int32_t row = 0; row < static_cast<int32_t>(map.size()); ++row) {
            for (int32_t col = 0; col < width; ++col) {
                const size_t index = static_cast<size_t>(CellIndex(col, row, stage.m_nPitchShift));
                switch (map[static_cast<size_t>(row)][col]) {
                case 'G': stage.BlockCells().Set(index, ground); break;
                case 'E': stage.BlockCells().Set(index, earth); break;
                case 'B': stage.BlockCells().Set(index, bricks); break;
                case '?': stage.BlockCells().Set(index, bonus); break;
                case 'o': stage.ItemCells().Set(index, coin); break;
                case 'h': stage.ItemCells().Set(index, heart); break;
                case '@': stage.PutCharaAt(col, row, hero); break;
                case 's': stage.PutCharaAt(col, row, slime); break;
                case 'b': stage.PutCharaAt(col, row, bird); break;
                default: break;
                }
            }
        }
        FillValidationContext(CurrentValidationContext(), database, commonPalette.Lists(), stage.Palette());
        return Check(stage.Save(path.c_str()), path, error);
    }

    bool WriteData(std::string& error)
    {
        std::error_code ec;
        for (const char* folder : {"data\\database\\", "data\\vekm\\", "data\\vekm\\old_ver\\", "data\\work\\"})
            std::filesystem::create_directories(ResolvePath(folder), ec);
        FillValidationContext(CurrentValidationContext(), database, commonPalette.Lists(), newStage.Palette());
        if (!Check(options.Save(PathTable[PATH_PRJ_OPTION]), PathTable[PATH_PRJ_OPTION], error) ||
            !Check(commonPalette.Save(PathTable[PATH_COMMON_PALETTE]), PathTable[PATH_COMMON_PALETTE], error) ||
            !Check(SaveGValInfoFile(commonVarNames, PathTable[PATH_GVAL_INFO]), PathTable[PATH_GVAL_INFO], error) ||
            !Check(worldMap.Save(PathTable[PATH_WORLD_MAP]), PathTable[PATH_WORLD_MAP], error) ||
            !Check(system.Save(PathTable[PATH_SYSTEM]), PathTable[PATH_SYSTEM], error))
            return false;
        for (int list = 0; list < kDbFileCount; ++list) {
            if (!database.SaveList(static_cast<DatabaseFile>(list), DatabaseFileNames[list])) {
                error = database.LastError();
                return false;
            }
        }
        // The default stage is the first stage.
        const std::string defaultStage = std::string(PathTable[PATH_DEFAULT_STAGE]).substr(
                                              0, std::char_traits<char>::length(PathTable[PATH_DEFAULT_STAGE]) - 3) +
                                          FormatString("%03d", kCurrentDataVersion);
        return WriteStage(kStage1, defaultStage, error) && WriteStage(kStage1, kSampleStages[0], error) &&
               WriteStage(kStage2, kSampleStages[1], error) &&
               WriteStage(kStage1, ChallengeStage(1) + FormatString("_%03d", kCurrentDataVersion), error) &&
               WriteStage(kStage2, ChallengeStage(2) + FormatString("_%03d", kCurrentDataVersion), error);
    }
};

bool WriteSounds(std::string& error)
{
    for (const std::vector<SampleFile>& files : {MakeSampleSounds(), MakeSampleMusic()})
        for (const SampleFile& file : files)
            if (!WriteFileBytes(file.path, file.bytes, error))
                return false;
    return true;
}

bool WritePictures(std::string& error)
{
    const std::vector<uint32_t> palette = SamplePalette();
    for (const SampleBitmap& bitmap : DrawSampleBitmaps())
        if (!WriteFileBytes(bitmap.path, bitmap.canvas.EncodeBmp(palette), error))
            return false;
    for (int scheme = 0; scheme < kSchemeCount; ++scheme)
        if (!WriteFileBytes(FormatString("bmp\\hbt\\hbt%02d.dat", scheme), SchemeBlendTable(scheme), error))
            return false;
    return true;
}

// The machine settings of the sample: in a window, drawn by the Direct3D device, no
// frame counter. A System.ini already there is the player's and stays.
bool WriteSystemIni(std::string& error)
{
    if (PathExists("System.ini"))
        return true;
    const std::string text = "Direct3D=1\r\nWindowMode=1\r\nBpp=32\r\nVSync=2\r\nD3D_FontCache=0\r\n"
                             "DD_FontCache=1\r\nDD_VideoStretch=0\r\nShowFps=0\r\nEnglish=0\r\nExit\r\n";
    return WriteFileBytes("System.ini", std::vector<uint8_t>(text.begin(), text.end()), error);
}

// The editor's settings: it opens the first stage at its first start. A file already
// there is the user's and stays.
bool WriteEditConfig(std::string& error)
{
    if (PathExists(kEditConfigFile))
        return true;
    std::error_code ec;
    std::filesystem::create_directories(ResolvePath("e_data"), ec);
    cEditConfig config;
    config.m_strLastStage = kSampleStages[0];
    return Check(config.Save(kEditConfigFile), kEditConfigFile, error);
}

} // namespace

bool WriteSampleProject(std::string& error)
{
    // Written as the editor writes: the current version, strings as they are.
    SetDataVersion(kCurrentDataVersion, 0);
    SampleProject project;
    return project.WriteData(error) && WritePictures(error) && WriteSounds(error) && WriteSystemIni(error) &&
           WriteEditConfig(error);
}

} // namespace sample
