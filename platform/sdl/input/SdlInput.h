#pragma once
#include "input/InputBackend.h"

union SDL_Event;

#include <array>
#include <atomic>
#include <map>
#include <mutex>

// The keyboard state and the joysticks through SDL2. A key pressed and released again
// between two reads still reads as down once, so a short tap is not lost between frames.
// Joystick axes (-32768..32767) are
// moved to the range 0..65535 the game expects; joystick numbers are SDL device
// indexes, opened on first read and again after an unplug. No joystick answers before
// StartJoysticks; while it runs, each reads as a joystick at rest (not as unplugged,
// which would keep the game from asking again for two seconds).
class SdlInput : public IInputBackend {
public:
    SdlInput();
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    bool IsKeyDown(int32_t virtualKey) override;
    bool ReadJoystick(int32_t number, JoystickState& state) override;
    void StartJoysticks() override;

    // The SDL scancode of a virtual-key code; 0 when the key has none.
    static int ScancodeOf(int32_t virtualKey);
    static uint32_t AxisPosition(int16_t axis) { return static_cast<uint32_t>(static_cast<int32_t>(axis) + 32768); }

private:
    static int WatchEvent(void* self, SDL_Event* event);
    bool TakePress(int scancode);

    std::array<std::atomic<bool>, 512> pressed_{};  // by scancode, since the last read
    std::mutex mutex_;
    enum JoystickStart { kNotStarted, kStarting, kReady, kFailed };
    std::atomic<int> joysticks_{kNotStarted};
    std::map<int32_t, void*> open_;  // SDL_Joystick by number
};
