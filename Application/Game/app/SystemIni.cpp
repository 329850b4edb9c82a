/*
 * Parses the settings bytes into a SystemSettings record. ReadSystemIni splits out keys and
 * values, and Apply looks up each key's position in the caller's table; that position decides
 * which field is written. SetSystemSettingDefaults uses the same positions and must run before the
 * reading, or it would overwrite what was read.
 */
#include "app/SystemIni.h"

#include "framework/DataRecord.h"
#include "framework/Path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

SystemSettings GameSettings;

namespace {

constexpr int kMaxItems = 10000;
// A settings file is a few hundred bytes; a larger one is not read.
constexpr uint64_t kMaxSystemIniBytes = 1 << 20;
constexpr size_t kMaxTokenBytes = 2047;
constexpr size_t kMinFreeStage = 2;
constexpr size_t kMaxFreeStage = 259;
// 「Exit」の行の前でファイルが終わっています
const char kNoExitLine[] = "\x81uExit\x81v\x82\xCC\x8Ds\x82\xCC\x91O\x82\xC5\x83t\x83@\x83" "C\x83\x8B"
                           "\x82\xAA\x8FI\x82\xED\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7";

// The array order ties a key's position to its field. Position 8 gives null because FreeStage is
// text.
int32_t* NumberSetting(SystemSettings& settings, int position)
{
    int32_t* numbers[] = {&settings.Direct3D,      &settings.WindowMode,   &settings.Bpp,
                          &settings.VSync,         &settings.D3D_FontCache, &settings.DD_FontCache,
                          &settings.DD_VideoStretch, &settings.ShowFps};
    if (position >= 0 && position < 8)
        return numbers[position];
    return position == kEnglishSetting ? &settings.English : nullptr;
}

// Bytes past the limit are dropped while parsing goes on.
void Append(std::string& token, int c)
{
    if (token.size() < kMaxTokenBytes)
        token.push_back(static_cast<char>(c));
}

void Apply(SystemSettings& settings, const CheckedVector<cSysIniKey>& keys, const std::string& key,
           const std::string& value)
{
    // The first matching key wins, and an unknown key changes nothing. When the file repeats a
    // key, its last value stays.
    for (size_t i = 0; i < keys.size() && i < static_cast<size_t>(kSystemSettingCount); ++i) {
        if (keys[i].m_strKey != key)
            continue;
        int position = static_cast<int>(i);
        if (position == kFreeStageSetting) {
            // A value outside 2 to 259 bytes, such as an empty one, leaves FreeStage as it was.
            if (value.size() >= kMinFreeStage && value.size() <= kMaxFreeStage)
                settings.FreeStage = value;
        } else if (int32_t* number = NumberSetting(settings, position)) {
            *number = std::atoi(value.c_str());
        }
        return;
    }
}

}  // namespace

void SetSystemSettingDefaults(SystemSettings& settings, const CheckedVector<cSysIniKey>& keys)
{
    // Positions beyond the end of a short table get 0.
    for (int i = 0; i < 8; ++i)
        *NumberSetting(settings, i) = i < static_cast<int>(keys.size()) ? keys[static_cast<size_t>(i)].m_nValue : 0;
    settings.FreeStage = keys.size() > static_cast<size_t>(kFreeStageSetting)
                             ? keys[kFreeStageSetting].m_strText
                             : std::string();
    settings.English = 0;
}

int ReadSystemIni(const char* path, SystemSettings& settings, const CheckedVector<cSysIniKey>& keys,
                  std::string* reason)
{
    std::vector<uint8_t> bytes;
    if (!ReadProjectFile(path, bytes, kMaxSystemIniBytes)) {
        if (reason)
            *reason = FileErrorReason(LastFileError());
        return 0;
    }
    size_t at = 0;
    // The bytes are unsigned, so 0xFF reads as 255 and cannot be taken for EOF.
    auto next = [&] { return at < bytes.size() ? int{bytes[at++]} : EOF; };
    int result = 1;
    for (int item = 0; item < kMaxItems; ++item) {
        std::string key;
        int c;
        while ((c = next()) != EOF && c != '=' && c != '\n' && c != '\0')
            if (c != ' ' && c != '\t' && c != '\r')
                Append(key, c);
        if (c == EOF || c == '\0') {
            result = c == '\0' ? 1 : 0;
            break;
        }
        // A line without '=' is skipped unless it reads "Exit" once its blanks are removed.
        if (c == '\n') {
            if (key == "Exit")
                break;
            continue;
        }
        // A carriage return before the line feed is no part of the value.
        std::string value;
        // The value must follow '=' directly, since a blank ends it. In "16 // note" the value is
        // "16", and the rest is read as the next key and skipped at the line end.
        while ((c = next()) != EOF && c != ' ' && c != '\t' && c != '/' && c != '\n' && c != '\0')
            if (c != '\r')
                Append(value, c);
        // Applied before the end check, so a last value at the end of the file counts even though
        // the result is 0.
        Apply(settings, keys, key, value);
        if (c == EOF || c == '\0') {
            result = c == '\0' ? 1 : 0;
            break;
        }
    }
    if (!result && reason)
        *reason = kNoExitLine;
    return result;
}
