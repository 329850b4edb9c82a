#pragma once
#include "data/SystemDataRecords.h"
#include "framework/CheckedVector.h"

#include <cstdint>
#include <string>

// The machine-dependent settings read from "System.ini" at start-up. Their keys and
// defaults are the ten named settings of the project's system data.
struct SystemSettings {
    int32_t Direct3D = 0;         // 0 DirectDraw, 1 Direct3D, 2 or more: ask
    int32_t WindowMode = 0;       // 0 full screen
    int32_t Bpp = 0;              // 0 automatic, else 8, 16 or 32
    int32_t VSync = 0;            // 0 off, 1 on, 2 or more automatic
    int32_t D3D_FontCache = 0;
    int32_t DD_FontCache = 0;
    int32_t DD_VideoStretch = 0;
    int32_t ShowFps = 0;          // 0 off, 2 small, else framed
    std::string FreeStage;        // stage to play directly
    int32_t English = 0;          // English texts in dialogs and rankings
};

constexpr int kSystemSettingCount = 10;
constexpr int kFreeStageSetting = 8;
constexpr int kEnglishSetting = 9;

// Settings 0 to 7 from the number of named settings 0 to 7, FreeStage from the text of
// entry 8, English 0.
void SetSystemSettingDefaults(SystemSettings& settings, const CheckedVector<cSysIniKey>& keys);
// Reads "key=value" items; 1 when the file was read up to an "Exit" line or a zero byte
// (or 10000 items), 0 when it cannot be opened, is larger than 1 MiB or ends before
// either. Only the settings
// whose keys it meets change. On 0, `reason` (when given) gets why, in words for a box.
int ReadSystemIni(const char* path, SystemSettings& settings, const CheckedVector<cSysIniKey>& keys,
                  std::string* reason = nullptr);

// The one settings record: filled by the start-up from "System.ini" and resolved by it
// (colour depth, vertical sync); every reader takes the settings from here.
extern SystemSettings GameSettings;
