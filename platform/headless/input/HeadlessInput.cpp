/*
 * Answers input queries from sets of keys and joysticks that the setters fill, so a program can be
 * driven without devices. Every method takes the one mutex, so setters and queries may come from
 * different threads.
 */
#include "headless/input/HeadlessInput.h"

bool HeadlessInput::IsKeyDown(int32_t virtualKey)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.count(virtualKey) != 0;
}

bool HeadlessInput::ReadJoystick(int32_t number, JoystickState& state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++reads_[number];
    auto found = joysticks_.find(number);
    // An unplugged joystick leaves `state` as the caller passed it; the read was counted above all
    // the same.
    if (found == joysticks_.end())
        return false;
    state = found->second;
    return true;
}

void HeadlessInput::SetKey(int32_t virtualKey, bool down)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (down)
        keys_.insert(virtualKey);
    else
        keys_.erase(virtualKey);
}

void HeadlessInput::ReleaseAllKeys()
{
    std::lock_guard<std::mutex> lock(mutex_);
    keys_.clear();
}

void HeadlessInput::SetJoystick(int32_t number, const JoystickState& state)
{
    std::lock_guard<std::mutex> lock(mutex_);
    joysticks_[number] = state;
}

void HeadlessInput::UnplugJoystick(int32_t number)
{
    std::lock_guard<std::mutex> lock(mutex_);
    joysticks_.erase(number);
}

int HeadlessInput::JoystickReads(int32_t number) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = reads_.find(number);
    return found == reads_.end() ? 0 : found->second;
}
