#pragma once
#include "input/InputBackend.h"

#include <map>
#include <mutex>
#include <set>

// Input without devices: the keys and joysticks are whatever the caller sets.
class HeadlessInput : public IInputBackend {
public:
    bool IsKeyDown(int32_t virtualKey) override;
    bool ReadJoystick(int32_t number, JoystickState& state) override;

    void SetKey(int32_t virtualKey, bool down);
    void ReleaseAllKeys();
    // Plugs joystick `number` in with this state (or changes its state).
    void SetJoystick(int32_t number, const JoystickState& state);
    void UnplugJoystick(int32_t number);
    // How often the joystick was asked for, answered or not.
    int JoystickReads(int32_t number) const;

private:
    mutable std::mutex mutex_;
    std::set<int32_t> keys_;
    std::map<int32_t, JoystickState> joysticks_;
    std::map<int32_t, int> reads_;
};
