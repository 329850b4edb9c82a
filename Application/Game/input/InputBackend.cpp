/*
 * Keeps the one input backend the game reads and stands in a backend without keys or joysticks
 * while none is installed.
 */
#include "input/InputBackend.h"

#include <atomic>

namespace {

class NoInput : public IInputBackend {
public:
    bool IsKeyDown(int32_t) override { return false; }
    bool ReadJoystick(int32_t, JoystickState&) override { return false; }
};

NoInput g_noInput;
std::atomic<IInputBackend*> g_backend{nullptr};

} // namespace

void SetInputBackend(IInputBackend* backend)
{
    g_backend.store(backend);
}

IInputBackend& InputBackend()
{
    IInputBackend* backend = g_backend.load();
    return backend ? *backend : g_noInput;
}

int16_t GetAsyncKeyState(int32_t virtualKey)
{
    // The cast gives -32768, so a test for a negative value works too.
    return InputBackend().IsKeyDown(virtualKey) ? static_cast<int16_t>(0x8000) : 0;
}
