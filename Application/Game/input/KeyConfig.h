#pragma once
#include "input/InputDev.h"

#include <cstdint>
#include <string>

// The key configuration "user_data\KeyConfig.dat": 108 raw little-endian bytes that map
// each of the 12 inputs (left, right, up, down, buttons 1 to 8) to a key or a joystick
// input. The game only reads it.

constexpr int32_t kKeyConfigEntries = 12;
constexpr size_t kKeyConfigBytes = 108;
constexpr int32_t kKeySourceKeyboard = 8;  // an entry's source; 0..n-1 are joysticks
// Joysticks one configuration can name (the platform's joystick numbers).
constexpr int32_t kMaxConfigJoysticks = 16;

// A joystick entry's axis codes.
constexpr uint16_t kAxisLeft = 256;    // x at or below 10000
constexpr uint16_t kAxisRight = 512;   // x at or above 55535
constexpr uint16_t kAxisUp = 1024;     // y at or below 10000
constexpr uint16_t kAxisDown = 2048;   // y at or above 55535

struct cKeyConfigEntry {
    int32_t nSource = 0;   // kKeySourceKeyboard, or a joystick number
    uint16_t wCode = 0;    // virtual-key code, axis code or joystick button mask
    uint16_t wUnused = 0;  // kept as read
};

class cKeyConfig {
public:
    cKeyConfigEntry m_Entries[kKeyConfigEntries];
    int32_t m_nEntries = 0;    // entries in use
    int32_t m_nJoysticks = 0;  // joysticks read
    int32_t m_bEnabled = 0;    // 0: the fixed keys are read instead
};

void SetDefaultKeyConfig(cKeyConfig& config);
// 1 when the file was read whole. A missing or short file gives 0 with the reason in the
// report log and leaves `config` as it was.
int ReadKeyConfig(const char* path, cKeyConfig& config);
// Writes the 108 bytes (the round-trip tool and tests; the game never writes this file).
int WriteKeyConfig(const char* path, const cKeyConfig& config);

void ParseKeyConfig(const unsigned char* bytes, cKeyConfig& config);
void FormatKeyConfig(const cKeyConfig& config, unsigned char* bytes);

// True when `code` is an axis code that the joystick's position holds.
bool IsAxisCode(uint16_t code, const JoystickState& joystick);

// Reads `device` through the configuration; 0 (nothing read) when it is switched off.
// Only one configuration exists, so `count` reads it at most once.
int PollInput(cInputDev& device, const cKeyConfig& config, int32_t count, int32_t retry);

// The devices at start-up: key repeat 18 and 6 and the default joystick map for device
// 0, then "user_data\KeyConfig.dat" or, when it cannot be read, the defaults.
void InitInputDevices(CheckedVector<cInputDev>& devices, cKeyConfig& config);
