/*
 * Reads and writes the key configuration and polls a device through it. InitInputDevices fills the
 * configuration from the file or with the defaults; PollInput then maps the keys and joystick
 * inputs it names to the same device fields that PollFixedKeys fills. Values are taken from the
 * file as they are, so PollInput bounds them before using them as counts or indices. The defaults
 * are switched off, which leaves the fixed keys in use.
 */
#include "input/KeyConfig.h"

#include "data/GameTables.h"
#include "framework/Log.h"
#include "framework/Path.h"
#include "framework/TempFile.h"
#include "input/InputBackend.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr uint16_t kDefaultCodes[kKeyConfigEntries] = {37, 39, 38, 40, 90, 88, 67, 86, 65, 83, 68, 70};

// Takes the highest byte first, so 2C 01 gives 0x012C = 300 whatever the machine's byte order.
uint32_t GetLE(const unsigned char* p, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

void PutLE(unsigned char* p, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

} // namespace

void SetDefaultKeyConfig(cKeyConfig& config)
{
    for (int32_t i = 0; i < kKeyConfigEntries; ++i)
        config.m_Entries[i] = cKeyConfigEntry{kKeySourceKeyboard, kDefaultCodes[i], 0};
    config.m_nEntries = kKeyConfigEntries;
    config.m_nJoysticks = 1;
    config.m_bEnabled = 0;
}

// `bytes` must hold all 108: 12 entries of 8 bytes fill 0 to 95, and the three numbers follow at
// 96, 100 and 104. FormatKeyConfig has to use the same offsets, or a file would not read back as
// written.
void ParseKeyConfig(const unsigned char* bytes, cKeyConfig& config)
{
    for (int32_t i = 0; i < kKeyConfigEntries; ++i) {
        const unsigned char* entry = bytes + 8 * i;
        config.m_Entries[i].nSource = static_cast<int32_t>(GetLE(entry, 4));
        config.m_Entries[i].wCode = static_cast<uint16_t>(GetLE(entry + 4, 2));
        config.m_Entries[i].wUnused = static_cast<uint16_t>(GetLE(entry + 6, 2));
    }
    config.m_nEntries = static_cast<int32_t>(GetLE(bytes + 96, 4));
    config.m_nJoysticks = static_cast<int32_t>(GetLE(bytes + 100, 4));
    config.m_bEnabled = static_cast<int32_t>(GetLE(bytes + 104, 4));
}

void FormatKeyConfig(const cKeyConfig& config, unsigned char* bytes)
{
    for (int32_t i = 0; i < kKeyConfigEntries; ++i) {
        unsigned char* entry = bytes + 8 * i;
        PutLE(entry, static_cast<uint32_t>(config.m_Entries[i].nSource), 4);
        PutLE(entry + 4, config.m_Entries[i].wCode, 2);
        PutLE(entry + 6, config.m_Entries[i].wUnused, 2);
    }
    PutLE(bytes + 96, static_cast<uint32_t>(config.m_nEntries), 4);
    PutLE(bytes + 100, static_cast<uint32_t>(config.m_nJoysticks), 4);
    PutLE(bytes + 104, static_cast<uint32_t>(config.m_bEnabled), 4);
}

int ReadKeyConfig(const char* path, cKeyConfig& config)
{
    // The game names the file by the project's layout, the round-trip tool by its command line.
    FILE* fp = OpenRegularStream(ResolvePath(path ? path : ""));
    if (!fp)
        return 0;
    unsigned char bytes[kKeyConfigBytes];
    const size_t got = std::fread(bytes, 1, sizeof bytes, fp);
    std::fclose(fp);
    // Parsing waits until the whole record is there, which is what leaves `config` untouched on a
    // short file. A longer file passes, with its first 108 bytes used.
    if (got != sizeof bytes) {
        WriteLog("%s: the key configuration holds %d bytes of %d", path, static_cast<int>(got),
                 static_cast<int>(kKeyConfigBytes));
        return 0;
    }
    ParseKeyConfig(bytes, config);
    return 1;
}

int WriteKeyConfig(const char* path, const cKeyConfig& config)
{
    unsigned char bytes[kKeyConfigBytes];
    FormatKeyConfig(config, bytes);
    return ReplaceFileWith(ResolvePath(path ? path : ""), bytes, sizeof bytes) ? 1 : 0;
}

// Compares the code as a whole, so two axis codes joined, such as 256 + 1024, hold for no
// position.
bool IsAxisCode(uint16_t code, const JoystickState& joystick)
{
    switch (code) {
    case kAxisLeft:
        return joystick.x <= kJoyLow;
    case kAxisRight:
        return joystick.x > kJoyHigh;
    case kAxisUp:
        return joystick.y <= kJoyLow;
    case kAxisDown:
        return joystick.y > kJoyHigh;
    default:
        return false;
    }
}

int PollInput(cInputDev& device, const cKeyConfig& config, int32_t count, int32_t retry)
{
    if (!config.m_bEnabled)
        return 0;
    // The file's counts are bounded by what the record and the platform hold.
    const int32_t joysticks = config.m_nJoysticks < 0 ? 0
                              : config.m_nJoysticks > kMaxConfigJoysticks ? kMaxConfigJoysticks
                                                                          : config.m_nJoysticks;
    const int32_t entries = config.m_nEntries < 0 ? 0
                            : config.m_nEntries > kKeyConfigEntries ? kKeyConfigEntries
                                                                    : config.m_nEntries;
    JoystickState sticks[kMaxConfigJoysticks];
    bool read[kMaxConfigJoysticks] = {};
    // The joysticks are read once before the lookups, so the entries all judge the same reading.
    for (int32_t d = 0; d < joysticks; ++d)
        read[d] = device.ReadJoystick(d, retry, sticks[d]);

    IInputBackend& keys = InputBackend();
    auto pressed = [&](int32_t index) {
        const cKeyConfigEntry& entry = config.m_Entries[index];
        // Tested first because 8 also lies in the range of joystick numbers.
        if (entry.nSource == kKeySourceKeyboard)
            return keys.IsKeyDown(entry.wCode);
        if (entry.nSource < 0 || entry.nSource >= joysticks || !read[entry.nSource])
            return false;
        const JoystickState& stick = sticks[entry.nSource];
        if (stick.buttons & entry.wCode)
            return true;
        // For a button entry a code such as 256 is just the mask of joystick button 9; the four
        // directions also try it as an axis.
        return index < 4 && IsAxisCode(entry.wCode, stick);
    };
    for (int32_t c = 0; c < count && c < 1; ++c) {
        device.ClearDirections();
        device.ClearButtons();
        // Left shuts out right, and up below shuts out down, so opposite bits are not set together
        // as they can be by the arrow keys in PollFixedKeys.
        const bool left = pressed(0);
        if (left) {
            device.m_wDirections |= kDirLeft;
            device.m_nDirNumber -= 1;
        } else if (pressed(1)) {
            device.m_wDirections |= kDirRight;
            device.m_nDirNumber += 1;
        }
        const bool up = pressed(2);
        if (up) {
            device.m_wDirections |= kDirUp;
            device.m_nDirNumber -= 3;
        } else if (pressed(3)) {
            device.m_wDirections |= kDirDown;
            device.m_nDirNumber += 3;
        }
        // The bound of 12 entries keeps the shift within button bits 0 to 7.
        for (int32_t e = 4; e < entries; ++e)
            if (pressed(e))
                device.m_wButtons |= static_cast<uint16_t>(1u << (e - 4));
    }
    return 1;
}

void InitInputDevices(CheckedVector<cInputDev>& devices, cKeyConfig& config)
{
    if (!devices.empty()) {
        cInputDev& device = devices.front();
        device.SetRepeat(18, 6);
        device.SetDefaultJoyButtons();
    }
    if (!ReadKeyConfig(PathTable[PATH_KEY_CONFIG], config))
        SetDefaultKeyConfig(config);
}
