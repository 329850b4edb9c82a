#pragma once
#include <cstdint>

// What the platform gives the game's input code: the state of the keyboard by Windows
// virtual-key code and the position and buttons of a joystick. The SDL backend reads
// the real devices, the headless one plays scripted states.

// One joystick read: positions 0 (left, up) to 65535 (right, down), centre 32767 or
// 32768; bit i of `buttons` is joystick button i + 1.
struct JoystickState {
    uint32_t x = 32767;
    uint32_t y = 32767;
    uint32_t buttons = 0;
};

class IInputBackend {
public:
    virtual ~IInputBackend() = default;
    // True while the key of this virtual-key code is down.
    virtual bool IsKeyDown(int32_t virtualKey) = 0;
    // Reads joystick `number` (0-based); false when it is missing or unplugged.
    virtual bool ReadJoystick(int32_t number, JoystickState& state) = 0;
    // Opens the joysticks, which takes a while: the game calls it on its main thread once
    // the game thread runs, so that the first frame does not wait for it.
    virtual void StartJoysticks() {}
};

// Installs the backend the game reads (null: no key is down and no joystick answers).
// The caller keeps ownership.
void SetInputBackend(IInputBackend* backend);
IInputBackend& InputBackend();

// The asynchronous key state as the game tests it: 0x8000 while the key is down.
int16_t GetAsyncKeyState(int32_t virtualKey);

// Virtual-key codes the game's input code names.
constexpr int32_t VK_KEY_A = 0x41;
constexpr int32_t VK_KEY_C = 0x43;
constexpr int32_t VK_KEY_D = 0x44;
constexpr int32_t VK_KEY_F = 0x46;
constexpr int32_t VK_KEY_S = 0x53;
constexpr int32_t VK_KEY_V = 0x56;
constexpr int32_t VK_KEY_X = 0x58;
constexpr int32_t VK_KEY_Z = 0x5A;
constexpr int32_t VK_KEY_F1 = 0x70;
constexpr int32_t VK_KEY_F2 = 0x71;
