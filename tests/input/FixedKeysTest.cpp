/*
 * Tests PollFixedKeys, which turns the arrow keys, eight letter keys and a joystick into direction
 * bits, a direction number and button bits. Keys and sticks are set in the fixture's headless
 * backend, and a poll then rebuilds the device's state from them. What a device carries from poll
 * to poll is its joystick presence and the wait before a missing joystick is tried again.
 */
#include "input/InputFixture.h"

#include "framework/WinMessages.h"

#include <vector>

namespace {

// The expected state for a set of held keys; number is the 1 to 9 direction, with 5 as neutral.
struct KeyCase {
    const char* what;
    std::vector<int32_t> keys;
    uint16_t directions;
    int32_t number;
    uint16_t buttons;
};

} // namespace

// Left and right together keep both bits but give number 5, since they cancel out here. DirNumber
// would give 4 for the same bits.
TEST_F(InputTest, FixedKeysGiveDirectionsNumberAndButtons)
{
    const KeyCase cases[] = {
        {"nothing", {}, 0, 5, 0},
        {"left", {VK_LEFT}, 1, 4, 0},
        {"right", {VK_RIGHT}, 2, 6, 0},
        {"up", {VK_UP}, 4, 2, 0},
        {"down", {VK_DOWN}, 8, 8, 0},
        {"up-left", {VK_UP, VK_LEFT}, 5, 1, 0},
        {"down-right", {VK_DOWN, VK_RIGHT}, 10, 9, 0},
        {"left and right each count", {VK_LEFT, VK_RIGHT}, 3, 5, 0},
        {"Z is button 1", {VK_KEY_Z}, 0, 5, 1},
        {"F is button 8", {VK_KEY_F}, 0, 5, 128},
        {"X C V A S D", {VK_KEY_X, VK_KEY_C, VK_KEY_V, VK_KEY_A, VK_KEY_S, VK_KEY_D}, 0, 5, 126},
    };
    for (const KeyCase& c : cases) {
        // A new device for each case keeps the retry wait of one from reaching the next.
        cInputDev device;
        device.SetDefaultJoyButtons();
        Press(c.keys);
        // No joystick is attached, yet both sources are asked for: the keyboard must still work
        // alone, and the call still returns 1.
        EXPECT_EQ(device.PollFixedKeys(fixed, 0, kSourceJoystick | kSourceKeyboard, 60), 1) << c.what;
        EXPECT_EQ(device.m_wDirections, c.directions) << c.what;
        EXPECT_EQ(device.m_nDirNumber, c.number) << c.what;
        EXPECT_EQ(device.m_wButtons, c.buttons) << c.what;
    }
}

// The second poll must start from nothing, not add to the bits of the first.
TEST_F(InputTest, ReleasedKeysLeaveNothingBehind)
{
    cInputDev device;
    Press({VK_LEFT, VK_KEY_Z});
    device.PollFixedKeys(fixed, 0, 3, 60);
    Press({});
    device.PollFixedKeys(fixed, 0, 3, 60);
    EXPECT_EQ(device.m_wDirections, 0);
    EXPECT_EQ(device.m_nDirNumber, 5);
    EXPECT_EQ(device.m_wButtons, 0);
}

TEST_F(InputTest, JoystickOverridesArrowsAndLetters)
{
    cInputDev device;
    device.SetDefaultJoyButtons();
    Press({VK_RIGHT, VK_DOWN, VK_KEY_Z});

    // A joystick direction replaces the arrows; its button replaces the letters.
    input.SetJoystick(0, Stick(0, 65535, 1u << 2));
    device.PollFixedKeys(fixed, 0, 3, 60);
    EXPECT_EQ(device.m_wDirections, kDirLeft | kDirDown);
    EXPECT_EQ(device.m_nDirNumber, 7);
    EXPECT_EQ(device.m_wButtons, 4);
    EXPECT_EQ(device.m_bJoyPresent, 1);

    // Centred with no button: the keyboard is read.
    input.SetJoystick(0, Stick(32767, 32768));
    device.PollFixedKeys(fixed, 0, 3, 60);
    EXPECT_EQ(device.m_wDirections, kDirRight | kDirDown);
    EXPECT_EQ(device.m_nDirNumber, 9);
    EXPECT_EQ(device.m_wButtons, 1);

    // The thresholds: at or below 10000, above 55534.
    const struct {
        uint32_t x, y;
        int32_t number;
    } edges[] = {{10000, 32768, 4}, {10001, 32768, 9}, {55534, 32768, 9}, {55535, 32768, 6}, {32768, 10000, 2}};
    Press({VK_RIGHT, VK_DOWN});
    for (const auto& e : edges) {
        input.SetJoystick(0, Stick(e.x, e.y));
        device.PollFixedKeys(fixed, 0, 3, 60);
        EXPECT_EQ(device.m_nDirNumber, e.number) << e.x << "," << e.y;
    }

    // Without the joystick source it is read but not used.
    input.SetJoystick(0, Stick(0, 0, 0xFF));
    device.PollFixedKeys(fixed, 0, kSourceKeyboard, 60);
    EXPECT_EQ(device.m_nDirNumber, 9);
    EXPECT_EQ(device.m_bJoyPresent, 1);
}

TEST_F(InputTest, JoystickButtonMapDecidesTheGameButtons)
{
    cInputDev device;
    device.SetDefaultJoyButtons();
    device.m_JoyButtons[0] = 0x30;  // joystick buttons 5 and 6 also give button 1
    // Bit 5 is joystick button 6 and bit 1 is button 2. By default they give game buttons 32 and
    // 2; the changed first entry, 0x30, also matches bit 5 and adds 1.
    input.SetJoystick(0, Stick(32768, 32768, 0x20 | 0x02));
    device.PollFixedKeys(fixed, 0, 3, 60);
    EXPECT_EQ(device.m_wButtons, 1 | 2 | 32);
    device.m_JoyButtons[1] = 0;  // button 2 has no joystick button
    device.PollFixedKeys(fixed, 0, 3, 60);
    EXPECT_EQ(device.m_wButtons, 1 | 32);
}

// A failed read sets a wait of 2 * 60 = 120 polls, during which the joystick is not touched.
TEST_F(InputTest, MissingJoystickIsRetriedAfterTwiceTheRetryFrames)
{
    cInputDev device;
    Press({VK_LEFT});
    device.PollFixedKeys(fixed, 0, 3, 60);
    EXPECT_EQ(input.JoystickReads(0), 1);
    EXPECT_EQ(device.m_bJoyPresent, 0);
    EXPECT_EQ(device.m_nJoyRetry, 120);
    EXPECT_EQ(device.m_nDirNumber, 4);  // the keyboard alone

    input.SetJoystick(0, Stick(65535, 32768));
    // The stick is plugged in now, but these 120 polls only run the wait down; the 121st reads it.
    for (int frame = 0; frame < 120; ++frame)
        device.PollFixedKeys(fixed, 0, 3, 60);
    EXPECT_EQ(input.JoystickReads(0), 1);
    EXPECT_EQ(device.m_nDirNumber, 4);
    device.PollFixedKeys(fixed, 0, 3, 60);
    EXPECT_EQ(input.JoystickReads(0), 2);
    EXPECT_EQ(device.m_nDirNumber, 6);

    // While present it is read every frame; an unplug starts the wait again.
    input.UnplugJoystick(0);
    device.PollFixedKeys(fixed, 0, 3, 60);
    // The first poll after the unplug reads and fails, the second is already waiting, so the count
    // rises by one only.
    device.PollFixedKeys(fixed, 0, 3, 60);
    EXPECT_EQ(input.JoystickReads(0), 3);
}

// The two ways of reading exclude each other: with the configuration on, this call returns 0
// before it touches the device or the joystick.
TEST_F(InputTest, FixedKeysAreNotReadWhileTheConfigurationIsOn)
{
    cKeyConfig config = fixed;
    config.m_bEnabled = 1;
    cInputDev device;
    Press({VK_LEFT});
    EXPECT_EQ(device.PollFixedKeys(config, 0, 3, 60), 0);
    EXPECT_EQ(device.m_wDirections, 0);
    EXPECT_EQ(input.JoystickReads(0), 0);
}
