#include "SampleProject.h"

#include "SampleBitmaps.h"
#include "SdlFontRasterizer.h"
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
#include "data/EffectKinds.h"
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

const char* const kSampleStages[kSampleStageCount] = {"data\\vekm\\Stage1.vekm_680", "data\\vekm\\Stage2.vekm_680",
                                                     "data\\vekm\\Stage3.vekm_680"};

std::string ChallengeStage(int world)
{
    return FormatString("%s%02d-1.%s", PathTable[PATH_CHALLENGE_STAGE], world, ExtensionTable[EXT_STAGE]);
}

namespace {

constexpr size_t kCommonVariableNames = 256;
constexpr int kSchemeCount = 24;
constexpr int32_t kStoryLives = 3;

// The stage maps, one text row a cell row: '.' nothing, 'G' the stage's ground, 'E' what
// lies under it, 'B' its platforms, '?' the box that gives a heart when hit from below,
// 'o' a coin, 'h' a heart, 'T' the goal's flag over 'g' its pole, '@' the hero, 'w' the stage's
// walker, 'f' its flyer, 't' its shooter.
using StageMap = std::array<const char*, 15>;
constexpr StageMap kMeadowMap = {
    "................................................................",
    "................................................................",
    "................................................................",
    "..............................................f.................",
    "................................................................",
    "...........................................o.o.o................",
    "..........ooo...................................................",
    "...........................f..........BBBBBBB...................",
    ".........B?BB...................................................",
    "....................................o.o.............o.o.o.......",
    "......................o.o.........BBBBB.............BBBBB......T",
    "...............................................................g",
    "..@.....o.o.o....w..............w.............w................g",
    "GGGGGGGGGGGGGGGGGGGG..GGGGGGGGGGGGGGGGGGGG..GGGGGGGGGGGGGGGGGGGG",
    "EEEEEEEEEEEEEEEEEEEE..EEEEEEEEEEEEEEEEEEEE..EEEEEEEEEEEEEEEEEEEE",
};
constexpr StageMap kCaveMap = {
    "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
    "B..................................................................B",
    "B..................................................................B",
    "B...............f...........................f......................B",
    "B..................................................................B",
    "B...................................o.o.o..........................B",
    "B.........o.o.o..................BBBBBBBBBB........................B",
    "B.......................................................o.o.o......B",
    "B.........BB?BB.........................t..........BBBBBBBBB.......B",
    "B...............o.o................................................B",
    "B..............BBBBB..............................................TB",
    "B...........................................................t.....gB",
    "B.@..........w..............w.......GGGG.........w..........GGG...gB",
    "GGGGGGGGGGGGGGGGGGGGGGG...GGGGGGGGGGGGGGGGGG...GGGGGGGGGGGGGGGGGGGGG",
    "EEEEEEEEEEEEEEEEEEEEEEE...EEEEEEEEEEEEEEEEEE...EEEEEEEEEEEEEEEEEEEEE",
};
constexpr StageMap kSnowMap = {
    "........................................................................",
    "........................................................................",
    "........................................................................",
    "....................f.........................f.........................",
    "........................................................................",
    ".........................o.o.o...................?..............o.o.o...",
    "........................BBBBBBB.................................BBBBB...",
    "........................................................................",
    "....................................................t...................",
    ".............B?B..............o.o.o...............BBBBB.................",
    "..............................BBBBBBB.................................T.",
    "..................................................................w...g.",
    "..@......o.o.o..w...................t....h..w..............t......G...g.",
    "GGGGGGGGGGGGGGGGGGGGGG..GGGGGGGGGGGGGGGGGGGGG..GGGGGGGGGGGGGGGGGGGGGGGGG",
    "EEEEEEEEEEEEEEEEEEEEEE..EEEEEEEEEEEEEEEEEEEEE..EEEEEEEEEEEEEEEEEEEEEEEEE",
};
// The stage a new stage of the editor starts from: ground and the hero.
constexpr StageMap kBlankMap = {
    "....................", "....................", "....................", "....................",
    "....................", "....................", "....................", "....................",
    "....................", "....................", "....................", "....................",
    "..@.................", "GGGGGGGGGGGGGGGGGGGG", "EEEEEEEEEEEEEEEEEEEE",
};

bool WriteFileBytes(const std::string& storedPath, const std::vector<uint8_t>& bytes, std::string& error)
{
    const std::filesystem::path path = ResolvePath(storedPath);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!ReplaceFileWith(path.string(), bytes.data(), bytes.size())) {
        error = storedPath + ": cannot be written";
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
enum SampleBgm : int32_t { kBgmTitle = 1, kBgmMap, kBgmMeadow, kBgmCave, kBgmSnow };
// Entries of the other database lists the sample adds to.
constexpr int16_t kAnimeJump = 2;      // the hero's jump pose
constexpr int16_t kAnimeSetMoving = 1; // walk and flap frames
constexpr int16_t kAnimeSetIdle = 2;   // standing characters bob in place
constexpr int16_t kBlinkEntry = 1;
constexpr int16_t kBurstEntry = 2;  // the hero's death
constexpr int16_t kShakeEntry = 1;  // of the screen effects
constexpr int16_t kSparkEntry = 1;
constexpr int16_t kHeartEntry = 2;  // of the common palette's items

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

// An item command: a character command kind from the item's own table.
cEdCommand ItemCommand(int kind, std::initializer_list<int32_t> params)
{
    return Command(1, kind - kItemCommandKindOffset, params);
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

cEdCommand Wait(int16_t tenths)
{
    cEdCommand command = Command(0, CMD_WAIT, {});
    command.m_wTime = tenths;
    return command;
}

// A command with a shot record (a shot or a summon); `setup` fills the record.
template <typename Setup>
cEdCommand WithShotRecord(int kind, Setup&& setup)
{
    cEdCommand command = Command(0, kind, {});
    CreateShot(command.m_pShot);
    command.m_pShot->m_cCount = 1;
    setup(*command.m_pShot);
    return command;
}

// A shot flying forward `distance` half blocks that takes 1 HP; the hero's stars defeat
// an enemy of 1 HP, the enemies' shots are on their own side.
cEdCommand Shot(int16_t graphic, int16_t speed, int16_t distance, bool enemy)
{
    return WithSound(WithShotRecord(CMD_SHOT,
                                    [&](cEdShot& shot) {
                                        shot.m_cDirection = 0;  // forward
                                        shot.m_wGraphic = graphic;
                                        shot.m_wSpeed = speed;
                                        shot.m_bDistanceOn = 1;
                                        shot.m_wDistance = distance;
                                        shot.m_nPower = 1;
                                        shot.m_wEffect = kSparkEntry;
                                        shot.m_bSameSide = enemy ? 1 : 0;
                                    }),
                     kSoundShot);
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

cEdFlow OnTrigger(cEdFlow flow, int8_t trigger)
{
    flow.m_cTrigger = trigger;
    return flow;
}

// The hero walks while an arrow key is held, jumps with Z (higher the longer it is
// held, in its jump pose), shoots with X and blinks while a hit keeps it from harm; its
// death shakes the screen (seen also when it falls out of sight into a pit).
CheckedVector<cEdFlow> HeroFlows()
{
    auto walk = [](int direction) {
        return Movement(CMD_MOVE_STRAIGHT, 1, [direction](cEdMove& move) {
            move.m_cDirection = static_cast<int8_t>(direction);
            move.m_wSpeed = 30;
        });
    };
    constexpr int kLeft = 2, kRight = 3;  // DirectionNames
    // Jump type 1: the height follows the key, from 2 to 8 half blocks.
    cEdCommand jump = WithSound(Command(0, CMD_JUMP, {1, 0, 8, 0, 2}), kSoundJump);
    jump.m_wAnime = kAnimeJump;
    CheckedVector<cEdFlow> flows;
    flows.push_back(WhileHeld(Flow("\x8D\xB6\x82\xD6\x95\xE0\x82\xAD" /* 左へ歩く */, {KeyHeld(kKeyLeft, false)}, {walk(kLeft)})));
    flows.push_back(WhileHeld(Flow("\x89\x45\x82\xD6\x95\xE0\x82\xAD" /* 右へ歩く */, {KeyHeld(kKeyRight, false)}, {walk(kRight)})));
    flows.push_back(Flow("\x83\x57\x83\x83\x83\x93\x83\x76" /* ジャンプ */, {KeyHeld(kKeyZ, true)}, {jump}));
    flows.push_back(Flow("\x83\x56\x83\x87\x83\x62\x83\x67" /* ショット */, {KeyHeld(kKeyX, true)}, {Shot(1, 80, 16, false)}));
    flows.push_back(OnTrigger(Flow("\x83\x5F\x83\x81\x81\x5B\x83\x57\x82\xC5\x93\x5F\x96\xC5" /* ダメージで点滅 */, {},
                                   {Command(0, CMD_CHARA_EFFECT, {kBlinkEntry, 0, 0})}),
                              TRG_DAMAGED));
    flows.push_back(OnTrigger(Flow("\x82\xE2\x82\xE7\x82\xEA\x82\xBD" /* やられた */, {},
                                   {Command(0, CMD_SCR_EFFECT, {kShakeEntry, 0, 0})}),
                              TRG_DIED));
    return flows;
}

// Walks along the ground and turns at walls and edges.
CheckedVector<cEdFlow> PatrolFlows()
{
    CheckedVector<cEdFlow> flows;
    flows.push_back(Flow("\x8F\x84\x89\xF1" /* 巡回 */, {}, {Movement(CMD_MOVE_GROUND_TURN, 10, [](cEdMove& move) { move.m_wSpeed = 10; })}));
    return flows;
}

// Flies round a circle of two blocks' radius.
CheckedVector<cEdFlow> CircleFlows()
{
    CheckedVector<cEdFlow> flows;
    flows.push_back(Flow("\x90\xF9\x89\xF1" /* 旋回 */, {}, {Movement(CMD_MOVE_CIRCLE, 0, [](cEdMove& move) {
        move.m_cDirection = 2;    // left turn facing left, right turn facing right
        move.m_cTimingType = 1;   // by speed
        move.m_wSpeed = 3;        // degrees a step
        move.m_wDistance = 360;   // end angle
        move.m_wRadius = 4;       // half blocks
    })}));
    return flows;
}

// Stands and fires a shot of picture `graphic` ahead every two seconds.
CheckedVector<cEdFlow> ShooterFlows(int16_t graphic)
{
    CheckedVector<cEdFlow> flows;
    flows.push_back(Flow("\x96\x43\x8C\x82" /* 砲撃 */, {}, {Wait(20), Shot(graphic, 30, 20, true)}));
    return flows;
}

// A distance condition on the hero: shape 0 (across) or 4 (ahead, up or down), within
// `halfBlocks`.
cEdCondition HeroWithin(int8_t shape, int32_t halfBlocks)
{
    cEdCondition cond;
    cond.m_cKind = 7;  // 距離条件
    cond.m_cSubject = 0;
    cond.m_cDistanceAxis = shape;
    cond.m_nValue = halfBlocks;
    cond.m_cComparison = 0;  // 以内
    return cond;
}

// The box faces right, so "ahead" on the vertical axis is below it: once the hero is
// under it and within half a block of its bottom (its head bumps the box), a heart
// rises above the box, which turns empty; character variable 1 remembers it.
CheckedVector<cEdFlow> BoxFlows(int16_t heartEntry, int16_t emptyBlock)
{
    cEdCondition unused;
    unused.m_cKind = 3;  // キャラ変数条件: variable 1 is 0
    unused.m_wLeftNumber = 1;
    unused.m_nValue = 0;
    unused.m_cComparison = 0;
    cEdCommand heart = WithSound(WithShotRecord(CMD_SUMMON_ITEM,
                                                [&](cEdShot& summon) {
                                                    summon.m_cFormationTarget = 2;  // from the box itself,
                                                    summon.m_wOffsetX = 32;  // mirrored: the box faces right
                                                    summon.m_wOffsetY = -32;
                                                    summon.m_cGiant = 1;
                                                    summon.m_cSummonPalette = 0;    // common palette
                                                    summon.m_wSummonDef = heartEntry;
                                                }),
                                 kSoundItem);
    constexpr int kBlockPicture = 0;
    cEdFlow flow = Flow("\x89\xBA\x82\xA9\x82\xE7\x92\x40\x82\xA9\x82\xEA\x82\xBD" /* 下から叩かれた */, {},
                        {heart, Command(0, CMD_CHANGE_GRAPHIC, {kBlockPicture, emptyBlock, 0}),
                         Command(0, CMD_STATUS, {0, 0, 1, 0, 0, 0, 0, 1})});
    flow.m_conditions.assign({HeroWithin(0, 0), HeroWithin(4, 1), unused});
    CheckedVector<cEdFlow> flows;
    flows.push_back(flow);
    return flows;
}

bool Check(int ok, const std::string& path, std::string& error)
{
    if (!ok)
        error = LastDataFileError().empty() ? path + ": cannot be written" : LastDataFileError();
    return ok != 0;
}

// What differs from stage to stage.
struct StageTheme {
    const StageMap* map;
    const char* name;
    cEdBlock ground, earth, platform;
    cEdChara walker, flyer, shooter;
    const char* back;   // the picture behind everything
    const char* front;  // a picture falling in front of the characters, or none
    int32_t bgm;
};

// The project records of the sample.
struct SampleProject {
    cPrjOption options;
    cDatabase database;
    cSystemData system;
    cPalette commonPalette;
    cWorldMap worldMap;
    GValInfoList commonVarNames{kCommonVariableNames};
    cStage newStage{StageForm::Editor};  // the stage palette while no stage is written

    cEdBlock pole;
    cEdChara hero, box;
    cEdItem coin, heart, flag, flagPole;
    cEdItem finalFlag, finalFlagPole;  // the story's last goal
    std::array<StageTheme, kSampleStageCount> themes;

    SampleProject()
    {
        SetCurrentProjectOptions(&options);
        system.m_strTitle = kSampleTitle;
        // The story has three lives; the game is over when they run out.
        system.m_UnlimitedLives.CheckedAt(0) = 0;
        system.m_InitialLives.CheckedAt(0) = kStoryLives;
        // The challenge plays the stages as its worlds.
        system.m_nChallengeWorlds = kSampleStageCount;
        // The title menu in the system's own words, drawn with the game font.
        system.m_bTitleImage = 0;
        // The cycling colours (water, fire, gold, the title's logo) turn in the 256-colour mode.
        system.m_bColorAnimation = 1;
        // Coins add to the total score, defeated enemies to the stage's; the hero has no SP.
        system.m_StatusItems.CheckedAt(3).m_bShow = 0;
        // The colour schemes change only the 256-colour mode; the sample plays in full colour.
        system.m_OptionMenu.CheckedAt(0).m_bEnabled = 0;
        MakeDatabase();
        MakeDefinitions();
        MakeSoundLists();
        // Every definition the stages use, once.
        commonPalette.m_Blocks = {cEdBlock(), pole};
        commonPalette.m_Charas = {cEdChara(), hero, box};
        auto add = [](auto& list, const auto& definition) {
            if (!definition.IsEmpty() && std::find(list.begin(), list.end(), definition) == list.end())
                list.push_back(definition);
        };
        for (const StageTheme& theme : themes) {
            for (const cEdBlock* block : {&theme.ground, &theme.earth, &theme.platform})
                add(commonPalette.m_Blocks, *block);
            for (const cEdChara* enemy : {&theme.walker, &theme.flyer, &theme.shooter})
                add(commonPalette.m_Charas, *enemy);
        }
        commonPalette.m_Items = {cEdItem(), coin, heart, flag, flagPole, finalFlag, finalFlagPole};  // the heart at kHeartEntry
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

    // The animations, the blink, the spark, the goal's pictures and the sword's.
    void MakeDatabase()
    {
        auto frames = [](std::initializer_list<int32_t> cells, int32_t tenths) {
            CheckedVector<cEdAnimeFrame> list;
            for (int32_t cell : cells) {
                cEdAnimeFrame frame;
                frame.m_nFrame = cell;
                frame.m_nTime = tenths;
                list.push_back(frame);
            }
            return list;
        };
        // Sheet frames: 0-3 walking (or flapping), 12 the jump pose (SampleBitmaps).
        cEdAnime jump;
        jump.m_strName = "\x83\x57\x83\x83\x83\x93\x83\x76";  // ジャンプ
        jump.m_Frames = frames({12}, 8);
        jump.m_Frames[0].m_bCommand = 1;  // the pose starts with the jump command
        database.m_Animes.resize(kAnimeJump);
        database.m_Animes.push_back(jump);
        cEdAnimeSet moving;
        moving.m_strName = "\x95\xE0\x82\xAD";  // 歩く
        moving.m_Animes[kAnimeSetStand].m_Frames = frames({0}, 1);
        for (AnimeSetEntry entry : {kAnimeSetWalk, kAnimeSetFly, kAnimeSetFlyMove})
            moving.m_Animes[entry].m_Frames = frames({0, 1, 2, 3}, 1);
        cEdAnimeSet idle = moving;
        idle.m_strName = "\x97\xA7\x82\xBF";  // 立ち
        for (cEdAnime& anime : idle.m_Animes)
            anime.m_Frames = frames({0, 1, 2, 1}, 3);
        database.m_AnimeSets.resize(kAnimeSetMoving);
        database.m_AnimeSets.push_back(moving);
        database.m_AnimeSets.push_back(idle);
        // A blink of a second and a half, as long as the hero is kept from harm.
        cEdCharaEffect& blink = database.m_CharaEffects.CheckedAt(kBlinkEntry);
        blink.m_strName = "\x93\x5F\x96\xC5";  // 点滅
        blink.m_nKind = kCharaEffectBlink;
        blink.m_nParams[0] = 15;  // tenths
        blink.m_nParams[1] = 3;   // frames shown, frames hidden
        // The hero's death: it bursts apart in a second while the screen shakes.
        database.m_CharaEffects.resize(kBurstEntry + 1);
        cEdCharaEffect& burst = database.m_CharaEffects.CheckedAt(kBurstEntry);
        burst.m_strName = "\x82\xE2\x82\xE7\x82\xEA";  // やられ
        burst.m_nKind = kCharaEffectBurst;
        burst.m_nParams[0] = 10;  // tenths
        burst.m_nParams[1] = 0;   // dots apart at the start
        burst.m_nParams[2] = 48;  // and at the end
        cEdScrEffect& shake = database.m_ScrEffects.CheckedAt(kShakeEntry);
        shake.m_strName = "\x82\xE4\x82\xEA";  // ゆれ
        shake.m_nKind = kScrEffectShakeV;
        shake.m_nParams[0] = 6;   // tenths
        shake.m_nParams[1] = 6;   // dots
        shake.m_nParams[2] = 4;   // times
        cEdEffect& spark = database.m_Effects.CheckedAt(kSparkEntry);
        spark.m_strName = "\x89\xCE\x89\xD4";  // 火花
        spark.m_strFileName = kSparkPicture;
        spark.m_Frames = [] {
            CheckedVector<cEdEffectFrame> list;
            for (int32_t cell = 0; cell < 4; ++cell) {
                cEdEffectFrame frame;
                frame.m_nFrame = cell;
                frame.m_nTime = 1;
                list.push_back(frame);
            }
            return list;
        }();
        database.m_BmpCharaExcs.resize(kGoalFlagBitmap);
        for (const char* file : {kGoalFlagPicture, kGoalPolePicture}) {
            cEdBmpCharaExc bitmap;
            bitmap.m_strName = "\x83\x53\x81\x5B\x83\x8B";  // ゴール
            bitmap.m_strFileName = file;
            database.m_BmpCharaExcs.push_back(bitmap);
        }
        cEdSwordType& sword = database.m_SwordTypes.CheckedAt(0);
        sword.m_strName = "\x8C\x95";  // 剣
        sword.m_strBmpLeft = kSwordLeftPicture;
        sword.m_strBmpRight = kSwordRightPicture;
        sword.m_Positions.CheckedAt(0).m_nOffsetX = -24;
        sword.m_Positions.CheckedAt(0).m_nSrcWidth = 32;
        sword.m_Positions.CheckedAt(0).m_nSrcHeight = 32;
    }

    void MakeDefinitions()
    {
        auto block = [&](int image, const char* name) {
            cEdBlock b = options.m_DefBlock;
            b.m_wGraphic = static_cast<int16_t>(image);
            b.m_strName = name;
            return b;
        };
        pole = block(kPoleBlock, "\x83\x53\x81\x5B\x83\x8B\x82\xCC\x83\x7C\x81\x5B\x83\x8B");  // ゴールのポール
        pole.m_cBlockType = 0;  // walked through

        hero = options.m_DefChara;
        hero.m_wGraphic = kHeroImage;
        hero.m_wAnimeSet = kAnimeSetMoving;
        hero.m_cControl = 0;
        hero.m_cFaction = 0;
        hero.m_nHp = 5;
        hero.m_wDeathEffect = kBurstEntry;
        hero.m_cFixedFacing = 0;  // turns to the way it walks
        hero.m_cFacingRight = 1;
        hero.m_strName = "\x8E\xE5\x90\x6C\x8C\xF6";  // 主人公
        hero.m_flows = HeroFlows();

        auto enemy = [&](int image, const char* name, int32_t score) {
            cEdChara c = options.m_DefChara;
            c.m_wGraphic = static_cast<int16_t>(image);
            c.m_wAnimeSet = kAnimeSetMoving;
            c.m_nHp = 1;
            c.m_nBodyPower = 1;
            c.m_cBodyImpact = 3;  // pushes the hero back a block and a half
            c.m_wBodyEffect = kSparkEntry;
            c.m_nScore = score;
            c.m_strName = name;
            return c;
        };
        auto walker = [&](int image, const char* name) {
            cEdChara c = enemy(image, name, 100);
            c.m_flows = PatrolFlows();
            return c;
        };
        auto flyer = [&](int image, const char* name) {
            cEdChara c = enemy(image, name, 200);
            c.m_cFlight = 1;
            c.m_flows = CircleFlows();
            return c;
        };
        auto shooter = [&](int image, const char* name, int16_t shot) {
            cEdChara c = enemy(image, name, 300);
            c.m_wAnimeSet = kAnimeSetIdle;
            c.m_cFlight = 1;  // stays where it is placed
            c.m_nHp = 2;
            c.m_flows = ShooterFlows(shot);
            return c;
        };

        coin = options.m_DefItem;
        coin.m_wGraphic = kCoinItem;
        coin.m_strName = "\x83\x52\x83\x43\x83\x93";  // コイン
        coin.m_wSound = kSoundItem;
        // Each coin adds 10 to the total score.
        constexpr int kSubjectSelf = 0, kSubjectSystem = 2, kSystemScore = 3, kHp = 1, kAdd = 1;
        coin.m_commands.push_back(ItemCommand(CMD_STATUS, {0, 0, 0, kSubjectSystem, kSystemScore, kAdd, 0, 10}));
        heart = options.m_DefItem;
        heart.m_wGraphic = kHeartItem;
        heart.m_strName = "\x83\x6E\x81\x5B\x83\x67";  // ハート
        heart.m_wSound = kSoundItem;
        // One HP back, shown on the hero's gauge.
        heart.m_commands.push_back(ItemCommand(CMD_STATUS, {0, 0, 0, kSubjectSelf, kHp, kAdd, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
        // The goal: a waving flag on a pole; touching either clears the world of the map.
        auto goal = [&](int bitmap, const char* name) {
            cEdItem item = options.m_DefItem;
            item.m_cGraphicKind = 4;  // special bitmap
            item.m_wGraphic = static_cast<int16_t>(bitmap);
            item.m_strName = name;
            constexpr int kWorldClear = 2;  // StageClearTypeNames
            item.m_commands.push_back(ItemCommand(CMD_STAGE_CLEAR, {kWorldClear}));
            return item;
        };
        flag = goal(kGoalFlagBitmap, "\x83\x53\x81\x5B\x83\x8B\x82\xCC\x8A\xF8");  // ゴールの旗
        flagPole = goal(kGoalFlagBitmap + 1, "\x83\x53\x81\x5B\x83\x8B\x82\xCC\x83\x7C\x81\x5B\x83\x8B");  // ゴールのポール
        // The story's last goal first tells the player that the game is cleared, in the
        // middle of the screen while the play waits for the key.
        auto finalGoal = [&](cEdItem item, const char* name) {
            item.m_strName = name;
            cEdCommand told = ItemCommand(CMD_MESSAGE, {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1});
            // A blank of one letter on both sides keeps the words off the box's frame.
            told.m_strText = "\x81\x40\x83\x51\x81\x5B\x83\x80\x83\x4E\x83\x8A\x83\x41\x81\x49\x81\x40\x82\xA8\x82\xDF"
                             "\x82\xC5\x82\xC6\x82\xA4\x81\x49\x81\x40\n"  // 　ゲームクリア！　おめでとう！　
                             "\x81\x40\x82\xB3\x82\xA2\x82\xB2\x82\xDC\x82\xC5\x20\x82\xA0\x82\xBB\x82\xF1\x82\xC5"
                             "\x82\xAD\x82\xEA\x82\xC4\x20\x82\xA0\x82\xE8\x82\xAA\x82\xC6\x82\xA4\x81\x49\x81\x40\n"  // 　さいごまで あそんでくれて ありがとう！　
                             "\x81\x40\x82\x79\x83\x4C\x81\x5B\x82\xC5\x20\x82\xC2\x82\xAC\x82\xD6\x81\x40";  // 　Ｚキーで つぎへ　
            item.m_commands.insert(item.m_commands.begin(), told);
            return item;
        };
        finalFlag = finalGoal(flag, "\x8D\xC5\x8C\xE3\x82\xCC\x83\x53\x81\x5B\x83\x8B\x82\xCC\x8A\xF8");  // 最後のゴールの旗
        finalFlagPole = finalGoal(flagPole, "\x8D\xC5\x8C\xE3\x82\xCC\x83\x53\x81\x5B\x83\x8B\x82\xCC\x83\x7C\x81\x5B\x83\x8B");  // 最後のゴールのポール

        // The box: a block character that hangs in the air and lets shots pass.
        box = options.m_DefChara;
        box.m_strName = "\x81\x48\x83\x75\x83\x8D\x83\x62\x83\x4E";  // ？ブロック
        box.m_cGraphicKind = 0;  // a picture of the block sheet
        box.m_wGraphic = kBonusBlock;
        box.m_cBlock = 1;
        box.m_cFlight = 1;
        box.m_cInvincible = 2;
        box.m_nHp = 1;
        box.m_cFacingRight = 1;
        box.m_flows = BoxFlows(kHeartEntry, kEmptyBlock);

        themes[0] = {&kMeadowMap, "\x82\xCD\x82\xB6\x82\xDC\x82\xE8\x82\xCC\x91\x90\x8C\xB4",  // はじまりの草原
                     block(kGroundBlock, "\x91\x90\x92\x6E" /* 草地 */), block(kEarthBlock, "\x93\x79" /* 土 */),
                     block(kBrickBlock, "\x83\x8C\x83\x93\x83\x4B" /* レンガ */),
                     walker(kSlimeImage, "\x83\x58\x83\x89\x83\x43\x83\x80" /* スライム */),
                     flyer(kBirdImage, "\x82\xB1\x82\xC6\x82\xE8" /* ことり */), cEdChara(), kSkyBackground, nullptr,
                     kBgmMeadow};
        themes[1] = {&kCaveMap, "\x92\x6E\x89\xBA\x82\xC7\x82\xA4\x82\xAD\x82\xC2",  // 地下どうくつ
                     block(kCaveStoneBlock, "\x90\xCE" /* 石 */), block(kCaveStoneBlock, "\x90\xCE" /* 石 */),
                     block(kCaveBrickBlock, "\x90\xCE\x83\x8C\x83\x93\x83\x4B" /* 石レンガ */),
                     walker(kRobotImage, "\x83\x8D\x83\x7B\x83\x62\x83\x67" /* ロボット */),
                     flyer(kGhostImage, "\x82\xA8\x82\xCE\x82\xAF" /* おばけ */),
                     shooter(kCannonImage, "\x82\xBD\x82\xA2\x82\xD9\x82\xA4" /* たいほう */, 3), kCaveBackground,
                     nullptr, kBgmCave};
        themes[2] = {&kSnowMap, "\x90\xE1\x82\xCC\x96\xE9",  // 雪の夜
                     block(kSnowBlock, "\x90\xE1" /* 雪 */), block(kEarthBlock, "\x93\x79" /* 土 */),
                     block(kIceBlock, "\x95\x58" /* 氷 */),
                     walker(kPenguinImage, "\x83\x79\x83\x93\x83\x4D\x83\x93" /* ペンギン */),
                     flyer(kOwlImage, "\x82\xD3\x82\xAD\x82\xEB\x82\xA4" /* ふくろう */),
                     shooter(kSnowmanImage, "\x82\xE4\x82\xAB\x82\xBE\x82\xE9\x82\xDC" /* ゆきだるま */, 5),
                     kNightBackground, kSnowfallPicture, kBgmSnow};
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
        for (const char* file : {kTitleMusic, kMapMusic, kStageMusic, kCaveMusic, kSnowMusic})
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

    // An island of grass with water around it: a road along row 7 from the start (4, 7)
    // through the first stage (5, 7) to the second (15, 7), then down to the third (15, 11), in island cells.
    void MakeWorldMap()
    {
        enum Chip { kGrass, kRoad, kWater, kForest, kMountain, kSand, kBridge, kFlowers, kSnow, kRock };
        static const std::array<std::pair<const char*, int>, 10> kChips = {{
            {"\x91\x90\x8C\xB4", 0} /* 草原 */, {"\x93\xB9", 0} /* 道 */, {"\x90\x85", 1} /* 水 */,
            {"\x90\x58", 0} /* 森 */, {"\x8E\x52", 1} /* 山 */, {"\x8D\xBB", 0} /* 砂 */, {"\x8B\xB4", 0} /* 橋 */,
            {"\x89\xD4\x94\xA8", 0} /* 花畑 */, {"\x90\xE1", 0} /* 雪 */, {"\x8A\xE2", 1} /* 岩 */,
        }};
        worldMap.m_strName = kSampleTitle;
        worldMap.m_Chips.resize(kChips.size());
        for (size_t i = 0; i < kChips.size(); ++i) {
            worldMap.m_Chips[i].m_strName = kChips[i].first;
            worldMap.m_Chips[i].m_bBlocked = kChips[i].second;
            worldMap.m_Chips[i].m_nPicture = static_cast<int32_t>(i);
        }
        // The island of 21 x 15 cells round its centre (10, 7), with water as far as the
        // view reaches from its shore.
        worldMap.SetSize(kMapIslandX * 2 + 21, kMapIslandY * 2 + 15);
        const GridShape shape = worldMap.Shape();
        auto put = [&](int32_t col, int32_t row, int32_t chip) {
            worldMap.m_Cells[static_cast<size_t>(CellIndex(kMapIslandX + col, kMapIslandY + row, shape.exponent))] =
                chip;
        };
        for (int32_t row = -kMapIslandY; row < shape.height - kMapIslandY; ++row)
            for (int32_t col = -kMapIslandX; col < shape.width - kMapIslandX; ++col) {
                const int32_t dx = col - 10, dy = row - 7;
                const int32_t d = dx * dx * 3 / 4 + dy * dy * 2;
                int32_t chip = d > 90 || col < 0 || col > 20 ? kWater : (d > 75 ? kSand : kGrass);
                if (chip == kGrass && (col + row) % 7 == 0)
                    chip = kFlowers;
                if (chip == kGrass && row <= 4 && col >= 12)
                    chip = kSnow;
                if ((row == 7 && col >= 4 && col <= 15) || (col == 15 && row >= 7 && row <= 11))
                    chip = kRoad;
                put(col, row, chip);
            }
        put(8, 3, kMountain);
        put(6, 10, kForest);
        // The story opens on the map beside the first stage.
        worldMap.m_nStartX = kMapIslandX + 4;
        worldMap.m_nStartY = kMapIslandY + 7;
        worldMap.m_nBackColor = Ramp(kBlue, 6);
        worldMap.m_bBackPicture = 1;
        worldMap.m_strBackPicture = kWorldBackground;
        for (int stage = 0; stage < kSampleStageCount; ++stage) {
            cWorldMapEvent event;
            event.m_strName = themes[static_cast<size_t>(stage)].name;
            cWorldMapEventPage& page = event.m_Pages[0];
            page.m_nType = kWorldEventWorld;
            page.m_nGraphic = stage == kSampleStageCount - 1 ? 1 : (stage == 1 ? 3 : 0);  // dot, gate, castle
            page.m_nWorld = stage + 1;
            page.m_bReplayable = 1;
            page.m_nCondWorld = stage;  // a stage opens when the one before is cleared
            // Every clear, the last one too, comes back to the map, where it is saved.
            page.m_nClearAction = 0;
            page.m_strWorldName = event.m_strName;
            page.m_strStartStage = kSampleStages[stage];
            worldMap.PutEvent(event, kMapIslandX + (stage == 0 ? 5 : 15), kMapIslandY + (stage == 2 ? 11 : 7));
        }
    }

    // `finale`: the goal is the story's last.
    bool WriteStage(const StageTheme& theme, const StageMap& map, int32_t timeLimit, bool finale,
                    const std::string& path, std::string& error)
    {
        cStage stage(StageForm::Editor);
        const int32_t width = static_cast<int32_t>(std::char_traits<char>::length(map[0]));
        stage.SetSize(width, static_cast<int32_t>(map.size()), 0, 0);
        stage.m_strName = theme.name;
        stage.m_Backgrounds[0].m_bColorFill = 0;
        stage.m_Backgrounds[0].m_strPicture = theme.back;
        stage.m_Backgrounds[0].m_dScrollX = 0.25;
        stage.m_Backgrounds[0].m_dScrollY = 0.0;
        if (theme.front) {
            cStageBackground snow = stage.m_Backgrounds[0];
            snow.m_strPicture = theme.front;
            snow.m_bFront = 1;
            snow.m_bAutoScrollY = 1;
            snow.m_dScrollX = 0.0;
            snow.m_dScrollY = 1.0;  // a dot a frame downwards
            stage.m_Backgrounds.push_back(snow);
        }
        stage.m_nBgm = theme.bgm;
        stage.m_bBgmLoop = 1;
        stage.m_bBgmKeep = 1;
        stage.m_bShowReady = 0;  // play starts when the fade-in ends
        stage.m_bTimeLimit = 1;
        stage.m_nTimeLimit = timeLimit;
        stage.m_nWarningTime = 30;
        stage.m_nHeroNoDamageAny = 90;  // a hit keeps the hero from harm (and knock-back) for 1.5 s
        stage.m_RankingFlags.CheckedAt(kRankSpLeft) = 0;  // the hero has no SP
        for (int32_t row = 0; row < static_cast<int32_t>(map.size()); ++row) {
            for (int32_t col = 0; col < width; ++col) {
                const size_t index = static_cast<size_t>(CellIndex(col, row, stage.m_nPitchShift));
                switch (map[static_cast<size_t>(row)][col]) {
                case 'G': stage.BlockCells().Set(index, theme.ground); break;
                case 'E': stage.BlockCells().Set(index, theme.earth); break;
                case 'B': stage.BlockCells().Set(index, theme.platform); break;
                case 'o': stage.ItemCells().Set(index, coin); break;
                case 'h': stage.ItemCells().Set(index, heart); break;
                case 'T': stage.ItemCells().Set(index, finale ? finalFlag : flag); break;
                case 'g':
                    stage.BlockCells().Set(index, pole);
                    stage.ItemCells().Set(index, finale ? finalFlagPole : flagPole);
                    break;
                case '?': stage.PutCharaAt(col, row, box); break;
                case '@': stage.PutCharaAt(col, row, hero); break;
                case 'w': stage.PutCharaAt(col, row, theme.walker); break;
                case 'f': stage.PutCharaAt(col, row, theme.flyer); break;
                case 't': stage.PutCharaAt(col, row, theme.shooter); break;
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
        // Written as the editor writes them: the effect lists' entry 0 means no effect.
        database.FixDatabaseEntries();
        for (int list = 0; list < kDbFileCount; ++list) {
            if (!database.SaveList(static_cast<DatabaseFile>(list), DatabaseFileNames[list])) {
                error = database.LastError();
                return false;
            }
        }
        // The stage a new stage starts from, the story's stages and the challenge's
        // worlds: the same stages against a shorter clock.
        constexpr int32_t kStoryTime = 300, kChallengeTime = 200;
        const std::string defaultStage = std::string(PathTable[PATH_DEFAULT_STAGE]).substr(
                                              0, std::char_traits<char>::length(PathTable[PATH_DEFAULT_STAGE]) - 3) +
                                          FormatString("%03d", kCurrentDataVersion);
        if (!WriteStage(themes[0], kBlankMap, kStoryTime, false, defaultStage, error))
            return false;
        for (int n = 0; n < kSampleStageCount; ++n) {
            const StageTheme& theme = themes[static_cast<size_t>(n)];
            if (!WriteStage(theme, *theme.map, kStoryTime, n == kSampleStageCount - 1, kSampleStages[n], error) ||
                !WriteStage(theme, *theme.map, kChallengeTime, false,
                            ChallengeStage(n + 1) + FormatString("_%03d", kCurrentDataVersion), error))
                return false;
        }
        return true;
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
    SdlFontRasterizer font;
    if (!font.Ready() || !font.OpenFace("", 16, 0)) {
        error = "no Japanese font for the sample's words (IPA Gothic, fonts-ipafont-gothic)";
        return false;
    }
    const std::vector<uint32_t> palette = SamplePalette();
    for (const SampleBitmap& bitmap : DrawSampleBitmaps(font))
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
