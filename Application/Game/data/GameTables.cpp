/*
 * Holds the fixed tables that the rest of the program reads by position: file paths, extensions,
 * system surfaces and colour names. The order of the rows is the contract, since the enums and
 * constants in the header count them; moving a row means changing those numbers too. The surface
 * table is the only one that can be written at run time, the others are constant.
 */
#include "data/GameTables.h"

const char* const PathTable[kPathCount] = {
    "data\\",
    "default\\",
    "data\\vekm\\old_ver\\",
    "data\\work\\",
    "e_data\\EditConfig.dat",
    "data\\PrjOption.dat",
    "default\\PrjOption.dat",
    "data\\CommonPalette.vekc",
    "default\\CommonPalette.vekc",
    "data\\GValInfo.dat",
    "default\\GValInfo.dat",
    "data\\vekm\\Default.vekm_***",
    "default\\vekm\\Default.vekm_***",
    "data\\WorldMap.dat",
    "default\\WorldMap.dat",
    "data\\database\\AnimeSet.dat",
    "default\\database\\AnimeSet.dat",
    "data\\database\\Anime.dat",
    "default\\database\\Anime.dat",
    "data\\database\\Bmp_CharaExc.dat",
    "default\\database\\Bmp_CharaExc.dat",
    "data\\database\\SwordType.dat",
    "default\\database\\SwordType.dat",
    "data\\database\\Effect.dat",
    "default\\database\\Effect.dat",
    "data\\database\\CharaEffect.dat",
    "default\\database\\CharaEffect.dat",
    "data\\database\\ScrEffect.dat",
    "default\\database\\ScrEffect.dat",
    "data\\database\\Picture.dat",
    "default\\database\\Picture.dat",
    "data\\database\\Sound.dat",
    "default\\database\\Sound.dat",
    "data\\database\\Bgm.dat",
    "default\\database\\Bgm.dat",
    "data\\System.dat",
    "default\\System.dat",
    "data\\vekm\\c",
    "user_data\\story\\",
    "user_data\\challenge\\",
    "user_data\\free\\",
    "user_data\\story\\Story",
    "user_data\\challenge\\Challenge.dat",
    "user_data\\Option.dat",
    "user_data\\",
    "user_data\\KeyConfig.dat",
    "user_data\\Boot.dat",
};

// Stored without the leading dot, so code that joins one to a file name has to supply it.
const char* const ExtensionTable[kExtensionCount] = {"vekc", "vekm", "vekp", "rkg"};

// Columns: file, colour key, memory, texture kind, plain, palette conversion, optional,
// mirror cell width, mirror cell height, width, height.
#define CHARA_PAIR(n)                                                        \
    {"bmp\\Character" #n ".bmp", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0},              \
    {"bmp\\Character" #n ".bmp", 1, 0, 0, 1, 0, 1, 32, 0, 0, 0}
// The system memory counterpart of CHARA_PAIR, again giving two rows for one file, the second
// mirrored in cells 32 wide. Here both rows are plain, while CHARA_PAIR marks only its mirrored
// row.
#define CHARA_PAIR_SYS(n)                                                    \
    {"bmp\\Character" #n ".bmp", 1, 1, 0, 1, 0, 1, 0, 0, 0, 0},              \
    {"bmp\\Character" #n ".bmp", 1, 1, 0, 1, 0, 1, 32, 0, 0, 0}
// "背景その" + n + ".bmp": the stage background layers, replaced per stage.
#define BACKGROUND(n) {"\x94\x77\x8c\x69\x82\xbb\x82\xcc" #n ".bmp", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0}

// Positions count after the macros expand. The surfaces of character n start at 2n + 2 in video
// memory and at 2n + 20 in system memory: character 3 has 8 and 9, then 26 and 27. The backgrounds
// must land on 55 to 62, so a row added before them moves kFirstBackgroundSurface. Character 1 and
// the shots are written out because their optional column is 0: those files must exist, while
// characters 2 to 8 may be missing. The names are std::string, so initialisers of globals
// elsewhere must not count on this table being filled yet.
SurfaceParams SysSurfaceParams[kSysSurfaceCount] = {
    {"bmp\\plt\\Palette.bmp", 0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Debug.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Block.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Block.bmp", 1, 1, 0, 1, 0, 0, 0, 0, 0, 0},
    {"bmp\\Character1.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Character1.bmp", 1, 0, 0, 1, 0, 0, 32, 0, 0, 0},
    CHARA_PAIR(2), CHARA_PAIR(3), CHARA_PAIR(4), CHARA_PAIR(5), CHARA_PAIR(6), CHARA_PAIR(7), CHARA_PAIR(8),
    {"bmp\\Shot.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Shot.bmp", 1, 0, 0, 1, 0, 0, 16, 0, 0, 0},
    {"bmp\\Character1.bmp", 1, 1, 0, 1, 0, 0, 0, 0, 0, 0},
    {"bmp\\Character1.bmp", 1, 1, 0, 1, 0, 0, 32, 0, 0, 0},
    CHARA_PAIR_SYS(2), CHARA_PAIR_SYS(3), CHARA_PAIR_SYS(4), CHARA_PAIR_SYS(5), CHARA_PAIR_SYS(6),
    CHARA_PAIR_SYS(7), CHARA_PAIR_SYS(8),
    {"bmp\\Shot.bmp", 1, 1, 0, 1, 0, 0, 0, 0, 0, 0},
    {"bmp\\Shot.bmp", 1, 1, 0, 1, 0, 0, 16, 0, 0, 0},
    {"bmp\\Item.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Item.bmp", 1, 1, 0, 1, 0, 0, 0, 0, 0, 0},
    {"bmp\\Item_Mini.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Mark.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Mark.bmp", 1, 1, 0, 1, 0, 0, 0, 0, 0, 0},
    {"bmp\\Window.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\StatusWindow.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Title.bmp", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\GameMode.bmp", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0},
    {"bmp\\Accessory.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Symbol.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\Word.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\WorldMapChip.bmp", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\WorldEvent.bmp", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {"bmp\\WorldBack.bmp", 0, 1, 0, 0, 0, 1, 0, 0, 0, 0},
    BACKGROUND(1), BACKGROUND(2), BACKGROUND(3), BACKGROUND(4),
    BACKGROUND(5), BACKGROUND(6), BACKGROUND(7), BACKGROUND(8),
    {"E", 1, 1, 0, 0, 0, 0, 0, 0, 256, 960},
    {"E", 1, 1, 0, 0, 0, 0, 0, 0, 256, 960},
    {"E", 1, 1, 0, 0, 0, 0, 0, 0, 640, 480},
    {"E", 0, 1, 0, 0, 0, 0, 0, 0, 640, 480},
    {"E", 1, 0, 0, 0, 0, 0, 0, 0, 640, 480},
    {"E", 1, 1, 0, 1, 0, 0, 0, 0, 640, 480},
    {"E", 1, 0, 2, 0, 0, 0, 0, 0, 1024, 1024},
    {"E", 1, 1, 1, 0, 0, 0, 0, 0, 1024, 1024},
};

// なし 白 黒 赤 緑 青 黄 赤紫 青紫 4色
const char* const ColorNames[kColorNameCount] = {
    "\x82\xc8\x82\xb5", "\x94\x92", "\x8d\x95", "\x90\xd4", "\x97\xce", "\x90\xc2",
    "\x89\xa9", "\x90\xd4\x8e\x87", "\x90\xc2\x8e\x87", "4\x90\x46", "",
};
