#pragma once
#include "data/SystemData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Control ids of the system settings pages 1, 3 and 4, and the pages' enabling rules
// over the system data (no widgets).

constexpr uint16_t IDD_SYSTEM1 = 248;
constexpr uint16_t IDD_SYSTEM3 = 249;
constexpr uint16_t IDD_SYSTEM4 = 250;

// Page 1.
constexpr uint16_t kSys1Title = 1317;
constexpr uint16_t kSys1Font = 1454;
constexpr uint16_t kSys1FontPreview = 1076;
constexpr uint16_t kSys1StageClear1Up = 1357;
constexpr uint16_t kSys1ScorePer1Up = 1327;
constexpr uint16_t kSys1ScorePer1UpSpin = 1328;
constexpr uint16_t kSys1Invincible = 1361;
constexpr uint16_t kSys1InvincibleSpeed = 1329;
constexpr uint16_t kSys1InvincibleSpeedSpin = 1330;

// Page 3: the stock targets (kept / reset after a death), the bitmap format, the sound
// effects (text / browse / play) and the music (combo / play / loop).
struct SysCheckPair {
    uint16_t kept, reset;
};
extern const SysCheckPair kSys3Stock[cSystemData::kCarryOverCount];
constexpr uint16_t kSys3BitmapMode = 1409;
constexpr uint16_t kSys3TransColour[3] = {1410, 1412, 1414};  // red, green, blue
constexpr uint16_t kSys3TransColourSpin[3] = {1411, 1413, 1415};
struct SysSoundRow {
    uint16_t text, browse, play;
};
extern const SysSoundRow kSys3Sounds[cSystemData::kSoundFileCount];
struct SysBgmRow {
    uint16_t combo, play, loop;
};
extern const SysBgmRow kSys3Bgms[cSystemData::kBgmNumberCount];

// Page 4: the status items, the three menus and the ranking kinds.
struct SysStatusRow {
    uint16_t show, symbol, text;
    uint16_t digits, digitsSpin;  // 0: the item has no digits
    int32_t maxDigits;
    uint16_t number, threshold, thresholdSpin, unit;  // HP and SP only
};
extern const SysStatusRow kSys4Status[cSystemData::kStatusItemCount];
struct SysMenuRow {
    uint16_t check, text;
};
extern const SysMenuRow kSys4TitleMenu[cSystemData::kTitleMenuCount];
extern const SysMenuRow kSys4MapMenu[cSystemData::kMapMenuCount];
extern const SysMenuRow kSys4OptionMenu[cSystemData::kOptionMenuCount];
constexpr uint16_t kSys4TitleImage = 1366;
constexpr uint16_t kSys4RankingKinds[cSystemData::kRankingKindCount] = {1024, 1025, 1026, 1027};
constexpr size_t kSysOptionRanking = 3;  // the option entry "ランキング登録"

// One control and whether it is enabled.
struct SysCtrlEnable {
    uint16_t id;
    bool enabled;
    bool operator==(const SysCtrlEnable&) const = default;
};

// The enabled state of every control of page 1, 3 or 4 that a rule governs.
std::vector<SysCtrlEnable> SystemPageEnables(uint16_t templateId, const cSystemData& data);

// The music "再生" plays only a BGM number above 0 and below the number of entries.
bool SystemBgmPlayable(int32_t number, size_t bgmCount);
