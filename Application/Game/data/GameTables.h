#pragma once
#include <cstdint>
#include <string>

// Every project and user file of the game program is named by position in these tables.

constexpr int kPathCount = 47;
extern const char* const PathTable[kPathCount];

// Positions in PathTable. Each database file has its "default\" twin right after it.
enum PathId : int {
    PATH_DATA = 0,
    PATH_DEFAULT = 1,
    PATH_OLD_STAGES = 2,
    PATH_WORK = 3,
    PATH_EDIT_CONFIG = 4,
    PATH_PRJ_OPTION = 5,
    PATH_DEFAULT_PRJ_OPTION = 6,
    PATH_COMMON_PALETTE = 7,
    PATH_DEFAULT_COMMON_PALETTE = 8,
    PATH_GVAL_INFO = 9,
    PATH_DEFAULT_GVAL_INFO = 10,
    PATH_DEFAULT_STAGE = 11,
    PATH_DEFAULT_DEFAULT_STAGE = 12,
    PATH_WORLD_MAP = 13,
    PATH_DEFAULT_WORLD_MAP = 14,
    PATH_DB_ANIME_SET = 15,
    PATH_DB_ANIME = 17,
    PATH_DB_CHARA_EXC = 19,
    PATH_DB_SWORD_TYPE = 21,
    PATH_DB_EFFECT = 23,
    PATH_DB_CHARA_EFFECT = 25,
    PATH_DB_SCR_EFFECT = 27,
    PATH_DB_PICTURE = 29,
    PATH_DB_SOUND = 31,
    PATH_DB_BGM = 33,
    PATH_SYSTEM = 35,
    PATH_DEFAULT_SYSTEM = 36,
    PATH_CHALLENGE_STAGE = 37,
    PATH_STORY_RANKINGS = 38,  // 38 + game mode for modes 0 to 2
    PATH_CHALLENGE_RANKINGS = 39,
    PATH_FREE_RANKINGS = 40,
    PATH_STORY_SLOT = 41,
    PATH_CHALLENGE_FILE = 42,
    PATH_OPTION_FILE = 43,
    PATH_USER_DATA = 44,
    PATH_KEY_CONFIG = 45,
    PATH_BOOT = 46,
};

constexpr int kExtensionCount = 4;
extern const char* const ExtensionTable[kExtensionCount];
enum ExtensionId : int { EXT_COMMON_PALETTE = 0, EXT_STAGE = 1, EXT_STAGE_PALETTE = 2, EXT_RANKING = 3 };

// How one system surface is made: its bitmap file ("E" for an empty surface of
// width x height) and the creation values of the drawing layer.
struct SurfaceParams {
    std::string fileName;
    int32_t colorKey = 0;     // 1: the transparent colour is keyed out
    int32_t memory = 0;       // 0 video memory, 1 system memory
    int32_t textureKind = 0;  // 0 render-target video texture, 1 system memory, 2 other video texture
    int32_t plain = 0;        // 1: keeps its bitmap's size, no texture of its own
    int32_t palConvert = 0;   // nonzero: palette conversion after loading outside 8-bit depth
    int32_t optional = 0;     // 1: a missing or unreadable file is no error
    int32_t mirrorWidth = 0;  // nonzero: mirrored cell by cell in cells of this size
    int32_t mirrorHeight = 0;
    int32_t width = 0;        // size of an empty surface
    int32_t height = 0;
};

constexpr int kSysSurfaceCount = 71;
// Mutable: the play scene puts a stage's background files into positions 55 to 62.
extern SurfaceParams SysSurfaceParams[kSysSurfaceCount];
constexpr int kFirstBackgroundSurface = 55;
constexpr int kBackgroundSurfaceCount = 8;

// Display names of the invincibility colours, ended by an empty name.
constexpr int kColorNameCount = 11;
extern const char* const ColorNames[kColorNameCount];
