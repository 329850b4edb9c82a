/*
 * Tests the key configuration from its file to the game's input. The first tests fix the 108-byte
 * layout and show that a short file changes nothing; the start-up test shows the choice between
 * file and defaults. The rest poll devices through configured entries, with the headless backend
 * supplying keys and sticks. Entries 0 to 3 are left, right, up and down, and the buttons follow
 * from entry 4.
 */
#include "input/InputFixture.h"

#include "data/GameTables.h"
#include "framework/Path.h"
#include "framework/WinMessages.h"
#include "support/Roundtrip.h"
#include "support/TempDir.h"

#include <cstring>
#include <sys/stat.h>

namespace {

// A configuration unlike the defaults in every field.
cKeyConfig Configured()
{
    cKeyConfig config;
    // Odd entries are keyboard keys and even ones belong to joystick 0. Entry 1, for example, is
    // key 0x42 with 0xBEF0 in the unused half word, so a shifted or swapped field shows up.
    for (int32_t i = 0; i < kKeyConfigEntries; ++i)
        config.m_Entries[i] = cKeyConfigEntry{i % 2 ? kKeySourceKeyboard : 0, static_cast<uint16_t>(0x41 + i),
                                              static_cast<uint16_t>(0xBEEF + i)};
    config.m_nEntries = 12;
    config.m_nJoysticks = 1;
    config.m_bEnabled = 1;
    return config;
}

// The unused half word is compared too, so reading and writing must carry it along.
void ExpectSame(const cKeyConfig& a, const cKeyConfig& b)
{
    for (int32_t i = 0; i < kKeyConfigEntries; ++i) {
        EXPECT_EQ(a.m_Entries[i].nSource, b.m_Entries[i].nSource) << i;
        EXPECT_EQ(a.m_Entries[i].wCode, b.m_Entries[i].wCode) << i;
        EXPECT_EQ(a.m_Entries[i].wUnused, b.m_Entries[i].wUnused) << i;
    }
    EXPECT_EQ(a.m_nEntries, b.m_nEntries);
    EXPECT_EQ(a.m_nJoysticks, b.m_nJoysticks);
    EXPECT_EQ(a.m_bEnabled, b.m_bEnabled);
}

int32_t Int32At(const std::vector<unsigned char>& bytes, size_t offset)
{
    int32_t value;
    // Copying the bytes avoids an unaligned read. The value comes out in the machine's byte order,
    // so the tests expect a little-endian machine.
    std::memcpy(&value, &bytes[offset], 4);
    return value;
}

class KeyConfigTest : public InputTest {
protected:
    // Tests write by relative names and also read through dir.Path(), so this directory has to be
    // the working directory while a test runs.
    TempDir dir;
};

} // namespace

TEST_F(KeyConfigTest, FileIsTheRawLayoutAndReadsBack)
{
    cKeyConfig written = Configured();
    ASSERT_EQ(WriteKeyConfig("keys.dat", written), 1);
    std::vector<unsigned char> bytes = ReadBytes("keys.dat");
    // 12 entries of 8 bytes make 96, and three 32-bit counts and flags follow at 96, 100 and 104,
    // which gives 108.
    ASSERT_EQ(bytes.size(), kKeyConfigBytes);
    // Entry 1: source, code, the unread half word.
    EXPECT_EQ(Int32At(bytes, 8), kKeySourceKeyboard);
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 0x42);
    EXPECT_EQ(bytes[14] | bytes[15] << 8, 0xBEF0);
    EXPECT_EQ(Int32At(bytes, 96), 12);
    EXPECT_EQ(Int32At(bytes, 100), 1);
    EXPECT_EQ(Int32At(bytes, 104), 1);

    cKeyConfig read;
    ASSERT_EQ(ReadKeyConfig("keys.dat", read), 1);
    ExpectSame(read, written);

    // Bytes after the 108 are not read.
    bytes.push_back(0x55);
    WriteBytes("long.dat", bytes);
    cKeyConfig longer;
    ASSERT_EQ(ReadKeyConfig("long.dat", longer), 1);
    ExpectSame(longer, written);
}

TEST_F(KeyConfigTest, RoundtripToolKeepsTheBytes)
{
    ASSERT_EQ(::mkdir("user_data", 0755), 0);
    // Written with a backslash and read below with a slash: both names must lead to the same file.
    ASSERT_EQ(WriteKeyConfig("user_data\\KeyConfig.dat", Configured()), 1);
    std::string error;
    const std::string in = dir.Path() + "/user_data/KeyConfig.dat";
    ASSERT_EQ(RunRoundtrip(in, dir.Path() + "/out.dat", &error), 0) << error;
    EXPECT_EQ(ReadBytes("out.dat"), ReadBytes(in));

    std::vector<unsigned char> cut = ReadBytes(in);
    // One byte less than a full record is enough for the tool to fail, and its message must name
    // the file.
    cut.pop_back();
    WriteBytes("user_data/KeyConfig.dat", cut);
    EXPECT_NE(RunRoundtrip(in, dir.Path() + "/out2.dat", &error), 0);
    EXPECT_NE(error.find("KeyConfig.dat"), std::string::npos) << error;
}

// Tries every length from 0 to 107, so a cut inside any field is covered.
TEST_F(KeyConfigTest, EveryShortFileIsRefusedAndLeavesTheRecord)
{
    ASSERT_EQ(WriteKeyConfig("keys.dat", Configured()), 1);
    const std::vector<unsigned char> bytes = ReadBytes("keys.dat");
    for (size_t length = 0; length < bytes.size(); ++length) {
        WriteBytes("cut.dat", std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
        cKeyConfig config;
        // The record starts with the defaults while the file holds other values, so even a partly
        // copied entry would differ from fixed.
        SetDefaultKeyConfig(config);
        EXPECT_EQ(ReadKeyConfig("cut.dat", config), 0) << length;
        ExpectSame(config, fixed);
    }
}

TEST_F(KeyConfigTest, StartUpTakesTheFileOrTheDefaults)
{
    CheckedVector<cInputDev> devices(1);
    // Starts with values other than the defaults, so the check below proves that they were
    // replaced and not merely left alone.
    cKeyConfig config = Configured();
    InitInputDevices(devices, config);
    ExpectSame(config, fixed);  // no file
    EXPECT_EQ(config.m_Entries[0].wCode, VK_LEFT);
    EXPECT_EQ(config.m_Entries[4].wCode, VK_KEY_Z);
    EXPECT_EQ(config.m_bEnabled, 0);
    EXPECT_EQ(devices[0].m_nRepeatDelay, 18);
    EXPECT_EQ(devices[0].m_nRepeatInterval, 6);
    // Each game button starts with the joystick button of the same number.
    for (int32_t i = 0; i < kButtonCount; ++i)
        EXPECT_EQ(devices[0].m_JoyButtons[i], 1 << i);

    ASSERT_EQ(::mkdir("user_data", 0755), 0);
    ASSERT_EQ(WriteKeyConfig(PathTable[PATH_KEY_CONFIG], Configured()), 1);
    InitInputDevices(devices, config);
    // The record held the defaults after the first call, so these values can only come from the
    // file.
    ExpectSame(config, Configured());
}

// Each entry reads either a key or a joystick input, and the code field holds a button mask or an
// axis code. Unlike the fixed keys, opposite directions are settled in the bits themselves: left
// beats right and up beats down, so the bits and the number agree.
TEST_F(KeyConfigTest, ConfigurationMapsKeysAndJoystickInputs)
{
    cKeyConfig config;
    SetDefaultKeyConfig(config);
    config.m_bEnabled = 1;
    config.m_Entries[1] = cKeyConfigEntry{0, kAxisRight, 0};  // right: joystick 0's x axis
    config.m_Entries[3] = cKeyConfigEntry{0, 0x04, 0};        // down: joystick 0's button 3
    config.m_Entries[5] = cKeyConfigEntry{0, 0x01, 0};        // button 2: joystick 0's button 1

    // In the case with state 0x05, bit 2 is entry 3 and gives down, bit 0 is entry 5 and gives
    // button 2, and Z adds button 1: directions 8, buttons 3.
    struct Case {
        const char* what;
        std::vector<int32_t> keys;
        bool stick;
        JoystickState state;
        uint16_t directions;
        int32_t number;
        uint16_t buttons;
    } cases[] = {
        {"left and right give left", {VK_LEFT}, true, Stick(65535, 32768), kDirLeft, 4, 0},
        {"up and down give up", {VK_UP}, true, Stick(32768, 32768, 0x04), kDirUp, 2, 0},
        {"axis code", {}, true, Stick(55535, 32768), kDirRight, 6, 0},
        {"axis code not reached", {}, true, Stick(55534, 32768), 0, 5, 0},
        {"joystick buttons", {VK_KEY_Z}, true, Stick(32768, 32768, 0x05), kDirDown, 8, 1 | 2},
        {"no joystick", {VK_KEY_Z, VK_KEY_F}, false, Stick(65535, 65535, 0xFF), 0, 5, 1 | 128},
    };
    for (const Case& c : cases) {
        cInputDev device;
        Press(c.keys);
        // The backend keeps its stick from one case to the next, so each case must set it or
        // unplug it.
        if (c.stick)
            input.SetJoystick(0, c.state);
        else
            input.UnplugJoystick(0);
        EXPECT_EQ(PollInput(device, config, 1, 60), 1) << c.what;
        EXPECT_EQ(device.m_wDirections, c.directions) << c.what;
        EXPECT_EQ(device.m_nDirNumber, c.number) << c.what;
        EXPECT_EQ(device.m_wButtons, c.buttons) << c.what;
    }
}

TEST_F(KeyConfigTest, EntriesInUseAndJoystickCountBoundTheReading)
{
    cKeyConfig config;
    SetDefaultKeyConfig(config);
    config.m_bEnabled = 1;
    // Four directions and two buttons make 6 entries. C is held as well, but its entry 6 is now
    // out of use, so the result is 1 + 2 = 3 and not 7.
    config.m_nEntries = 6;  // buttons 1 and 2 only
    // Goes one number past the limit, so that a read too many would find a joystick and be
    // counted.
    for (int32_t number = 0; number <= kMaxConfigJoysticks; ++number)
        input.SetJoystick(number, Stick(32768, 32768));
    cInputDev device;
    Press({VK_KEY_Z, VK_KEY_X, VK_KEY_C});
    PollInput(device, config, 1, 60);
    EXPECT_EQ(device.m_wButtons, 3);

    // Counts no configuration can hold are kept within the record and the platform.
    config.m_nEntries = 100000;
    config.m_nJoysticks = 100000;
    // Button 3 now asks for a joystick far beyond the limit. Its button is down in the backend,
    // but the entry must count as not pressed.
    config.m_Entries[6] = cKeyConfigEntry{5000, 1, 0};
    input.SetJoystick(5000, Stick(0, 0, 1));
    PollInput(device, config, 3, 60);
    EXPECT_EQ(device.m_wButtons, 3);
    // Joystick 0 was read in both polls and the last permitted one only in the second, after the
    // count was raised.
    EXPECT_EQ(input.JoystickReads(0), 2);
    EXPECT_EQ(input.JoystickReads(kMaxConfigJoysticks - 1), 1);
    EXPECT_EQ(input.JoystickReads(kMaxConfigJoysticks), 0);
}

TEST_F(KeyConfigTest, SwitchedOffConfigurationLeavesTheFixedKeys)
{
    cKeyConfig config = Configured();
    config.m_bEnabled = 0;
    Press({VK_LEFT, VK_KEY_X});
    CheckedVector<cInputDev> devices(1);
    // A return of 0 with an untouched device means the configuration did not apply;
    // UpdateInputDevices then reads the fixed keys, where X is button 2.
    EXPECT_EQ(PollInput(devices[0], config, 1, 60), 0);
    EXPECT_EQ(devices[0].m_wDirections, 0);
    UpdateInputDevices(devices, config);
    EXPECT_EQ(devices[0].m_wDirections, kDirLeft);
    EXPECT_EQ(devices[0].m_wButtons, 2);

    config.m_bEnabled = 1;  // now B (0x42) is right
    // The left arrow is held too, but no configured entry names it, so it no longer gives a
    // direction.
    Press({0x42, VK_LEFT});
    UpdateInputDevices(devices, config);
    EXPECT_EQ(devices[0].m_wDirections, kDirRight);
}
