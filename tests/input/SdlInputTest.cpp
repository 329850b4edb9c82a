/*
 * Tests the SDL backend: the translation of key codes and axis values, a joystick read through
 * SDL, and key taps shorter than a frame. A virtual joystick and pushed events replace real
 * hardware, and a cInputDev polls the backend as the game would. The backend is a local object, so
 * it is uninstalled before it goes out of scope.
 */
#include "sdl/input/SdlInput.h"

#include "framework/WinMessages.h"
#include "input/InputDev.h"
#include "input/KeyConfig.h"

#include <SDL.h>
#include <gtest/gtest.h>

TEST(SdlInput, VirtualKeysMapToScancodes)
{
    const struct {
        int32_t key;
        SDL_Scancode scancode;
    } cases[] = {{VK_LEFT, SDL_SCANCODE_LEFT}, {VK_KEY_Z, SDL_SCANCODE_Z}, {VK_KEY_A, SDL_SCANCODE_A},
                 {VK_KEY_F2, SDL_SCANCODE_F2}, {VK_SPACE, SDL_SCANCODE_SPACE}, {0x30, SDL_SCANCODE_0},
                 {0x31, SDL_SCANCODE_1}, {VK_ESCAPE, SDL_SCANCODE_ESCAPE}, {0xFF, SDL_SCANCODE_UNKNOWN}};
    // Code 0xFF has no key and must map to the unknown scancode.
    for (const auto& c : cases)
        EXPECT_EQ(SdlInput::ScancodeOf(c.key), c.scancode) << c.key;
    // SDL's signed range is moved up by 32768, to the 0 to 65535 range that the direction
    // thresholds use.
    EXPECT_EQ(SdlInput::AxisPosition(-32768), 0u);
    EXPECT_EQ(SdlInput::AxisPosition(0), 32768u);
    EXPECT_EQ(SdlInput::AxisPosition(32767), 65535u);
}

TEST(SdlInput, JoystickAxesAndButtonsReachTheDevice)
{
    SdlInput sdl;
    JoystickState state;
    EXPECT_FALSE(sdl.ReadJoystick(0, state));  // not started
    sdl.StartJoysticks();
    // Valid indices end one below the count, so this one must be refused.
    EXPECT_FALSE(sdl.ReadJoystick(SDL_NumJoysticks(), state));

    // A virtual joystick stands for a real one.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // SDL sets virtual values through an open joystick, so the test keeps a handle of its own.
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    SDL_JoystickSetVirtualAxis(stick, 0, -32768);
    SDL_JoystickSetVirtualAxis(stick, 1, 32767);
    SDL_JoystickSetVirtualButton(stick, 2, SDL_PRESSED);

    SetInputBackend(&sdl);
    cKeyConfig fixed;
    SetDefaultKeyConfig(fixed);
    cInputDev device;
    device.SetDefaultJoyButtons();
    // The index is passed on because a real joystick on the machine may already be number 0.
    device.PollFixedKeys(fixed, index, kSourceJoystick | kSourceKeyboard, 60);
    EXPECT_EQ(device.m_bJoyPresent, 1);
    EXPECT_EQ(device.m_wDirections, kDirLeft | kDirDown);
    EXPECT_EQ(device.m_nDirNumber, 7);
    EXPECT_EQ(device.m_wButtons, 4);
    SetInputBackend(nullptr);

    ASSERT_TRUE(sdl.ReadJoystick(index, state));
    EXPECT_EQ(state.x, 0u);
    EXPECT_EQ(state.y, 65535u);
    EXPECT_EQ(state.buttons, 4u);

    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    // Once detached, the same index must fail and not return the last state.
    EXPECT_FALSE(sdl.ReadJoystick(index, state));
}

TEST(SdlInput, AKeyTappedBetweenTwoPollsReadsAsDownOnce)
{
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    {
        // The inner block destroys the backend before SDL_Quit shuts the library down.
        SdlInput sdl;
        SetInputBackend(&sdl);
        cKeyConfig fixed;
        SetDefaultKeyConfig(fixed);
        cInputDev device;
        // Down and up again before the frame reads the keys (a short tap at a low frame rate).
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.keysym.scancode = SDL_SCANCODE_DOWN;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            // SDL_PushEvent returns 1 when the event is queued and 0 when a filter drops it.
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
        // The key is already up again in the queue, so looking at its final state alone would miss
        // the tap. The press is reported for this poll and forgotten by the next.
        device.PollFixedKeys(fixed, 0, kSourceKeyboard, 60);
        EXPECT_EQ(device.m_wDirections, kDirDown) << "the tap is seen";
        device.PollFixedKeys(fixed, 0, kSourceKeyboard, 60);
        EXPECT_EQ(device.m_wDirections, 0) << "and only once";
        SetInputBackend(nullptr);
    }
    SDL_Quit();
}
