/*
 * Answers key and joystick queries made with Windows virtual-key codes and device numbers from
 * SDL's state. An event watch marks each fresh key press in an array of atomics, and IsKeyDown
 * joins that mark with the live keyboard state, using the mark up. Joysticks pass through a start
 * state that StartJoysticks advances; once it is ready, ReadJoystick opens devices on demand and
 * keeps them in a map under the mutex. The destructor undoes all of this, the watch first.
 */
#include "sdl/input/SdlInput.h"

#include <SDL.h>

namespace {

struct KeyPair {
    int32_t virtualKey;
    SDL_Scancode scancode;
};

// Codes outside the runs that ScancodeOf works out. 0x30 is listed here because SDL places the 0
// key after 9, not before 1.
constexpr KeyPair kKeys[] = {
    {0x08, SDL_SCANCODE_BACKSPACE}, {0x09, SDL_SCANCODE_TAB},      {0x0D, SDL_SCANCODE_RETURN},
    {0x10, SDL_SCANCODE_LSHIFT},    {0x11, SDL_SCANCODE_LCTRL},    {0x12, SDL_SCANCODE_LALT},
    {0x13, SDL_SCANCODE_PAUSE},     {0x1B, SDL_SCANCODE_ESCAPE},   {0x20, SDL_SCANCODE_SPACE},
    {0x21, SDL_SCANCODE_PAGEUP},    {0x22, SDL_SCANCODE_PAGEDOWN}, {0x23, SDL_SCANCODE_END},
    {0x24, SDL_SCANCODE_HOME},      {0x25, SDL_SCANCODE_LEFT},     {0x26, SDL_SCANCODE_UP},
    {0x27, SDL_SCANCODE_RIGHT},     {0x28, SDL_SCANCODE_DOWN},     {0x2D, SDL_SCANCODE_INSERT},
    {0x2E, SDL_SCANCODE_DELETE},    {0x30, SDL_SCANCODE_0},        {0x6A, SDL_SCANCODE_KP_MULTIPLY},
    {0x6B, SDL_SCANCODE_KP_PLUS},   {0x6D, SDL_SCANCODE_KP_MINUS}, {0x6E, SDL_SCANCODE_KP_PERIOD},
    {0x6F, SDL_SCANCODE_KP_DIVIDE}, {0xA0, SDL_SCANCODE_LSHIFT},   {0xA1, SDL_SCANCODE_RSHIFT},
    {0xA2, SDL_SCANCODE_LCTRL},     {0xA3, SDL_SCANCODE_RCTRL},    {0xA4, SDL_SCANCODE_LALT},
    {0xA5, SDL_SCANCODE_RALT},      {0xBA, SDL_SCANCODE_SEMICOLON}, {0xBB, SDL_SCANCODE_EQUALS},
    {0xBC, SDL_SCANCODE_COMMA},     {0xBD, SDL_SCANCODE_MINUS},    {0xBE, SDL_SCANCODE_PERIOD},
    {0xBF, SDL_SCANCODE_SLASH},     {0xC0, SDL_SCANCODE_GRAVE},    {0xDB, SDL_SCANCODE_LEFTBRACKET},
    {0xDC, SDL_SCANCODE_BACKSLASH}, {0xDD, SDL_SCANCODE_RIGHTBRACKET}, {0xDE, SDL_SCANCODE_APOSTROPHE},
};

// Either key of a pair counts for the generic shift, control and alt codes.
SDL_Scancode SecondScancode(int32_t virtualKey)
{
    switch (virtualKey) {
    case 0x10:
        return SDL_SCANCODE_RSHIFT;
    case 0x11:
        return SDL_SCANCODE_RCTRL;
    case 0x12:
        return SDL_SCANCODE_RALT;
    default:
        return SDL_SCANCODE_UNKNOWN;
    }
}

} // namespace

SdlInput::SdlInput()
{
    // Scancodes index pressed_, which has 512 entries.
    static_assert(SDL_NUM_SCANCODES <= 512);
    // SDL keeps this pointer until the destructor removes the watch with the same pair of
    // arguments.
    SDL_AddEventWatch(&SdlInput::WatchEvent, this);
}

void SdlInput::StartJoysticks()
{
    int expected = kNotStarted;
    // Only the first call gets past the exchange; later calls do nothing, even after a failure.
    if (joysticks_.compare_exchange_strong(expected, kStarting))
        joysticks_.store(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0 ? kReady : kFailed);
}

int SdlInput::WatchEvent(void* self, SDL_Event* event)
{
    // Auto-repeats are left out, otherwise a held key would be marked again after each read and
    // seem pressed once more after its release.
    if (event->type == SDL_KEYDOWN && !event->key.repeat) {
        const int scancode = event->key.keysym.scancode;
        if (scancode > 0 && scancode < SDL_NUM_SCANCODES)
            static_cast<SdlInput*>(self)->pressed_[static_cast<size_t>(scancode)] = true;
    }
    // SDL ignores the result of an event watch, so the event reaches the queue regardless.
    return 1;
}

bool SdlInput::TakePress(int scancode)
{
    // Reading and clearing in one atomic step keeps a press that arrives on another thread from
    // being wiped unseen.
    return scancode > 0 && scancode < SDL_NUM_SCANCODES && pressed_[static_cast<size_t>(scancode)].exchange(false);
}

SdlInput::~SdlInput()
{
    SDL_DelEventWatch(&SdlInput::WatchEvent, this);
    std::lock_guard<std::mutex> lock(mutex_);
    // The sticks have to be closed before their subsystem is shut down.
    for (auto& entry : open_)
        if (entry.second)
            SDL_JoystickClose(static_cast<SDL_Joystick*>(entry.second));
    open_.clear();
    if (joysticks_.load() == kReady)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

int SdlInput::ScancodeOf(int32_t virtualKey)
{
    if (virtualKey >= 0x41 && virtualKey <= 0x5A)
        return SDL_SCANCODE_A + (virtualKey - 0x41);
    if (virtualKey >= 0x31 && virtualKey <= 0x39)
        return SDL_SCANCODE_1 + (virtualKey - 0x31);
    // SDL puts keypad 0 after keypad 9, so it is handled apart: 0x65 is 4 past 0x61 and gives
    // keypad 5.
    if (virtualKey >= 0x60 && virtualKey <= 0x69)
        return virtualKey == 0x60 ? SDL_SCANCODE_KP_0 : SDL_SCANCODE_KP_1 + (virtualKey - 0x61);
    if (virtualKey >= 0x70 && virtualKey <= 0x7B)
        return SDL_SCANCODE_F1 + (virtualKey - 0x70);
    for (const KeyPair& pair : kKeys)
        if (pair.virtualKey == virtualKey)
            return pair.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

bool SdlInput::IsKeyDown(int32_t virtualKey)
{
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    auto down = [&](int scancode) {
        const bool held = scancode > 0 && scancode < count && state[scancode] != 0;
        // TakePress stands first so that it runs even for a held key; a mark left behind would
        // read as another press after the release.
        return TakePress(scancode) || held;
    };
    // Both keys are read before the results are joined, so both marks are used up. Left shift's
    // mark is shared by 0x10 and 0xA0: whichever is read first takes it.
    const bool first = down(ScancodeOf(virtualKey));
    return down(SecondScancode(virtualKey)) || first;
}

bool SdlInput::ReadJoystick(int32_t number, JoystickState& state)
{
    if (number < 0)
        return false;
    const int started = joysticks_.load();
    if (started == kStarting) {
        state = JoystickState();
        return true;
    }
    if (started != kReady)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    SDL_JoystickUpdate();
    // A number not seen before gets a null entry here, which is why the destructor tests for null.
    SDL_Joystick* stick = static_cast<SDL_Joystick*>(open_[number]);
    // An unplugged stick is closed and its entry emptied, then the same call tries to open
    // whatever now has that number.
    if (stick && !SDL_JoystickGetAttached(stick)) {
        SDL_JoystickClose(stick);
        stick = nullptr;
        open_[number] = nullptr;
    }
    if (!stick) {
        if (number >= SDL_NumJoysticks())
            return false;
        stick = SDL_JoystickOpen(number);
        if (!stick)
            return false;
        open_[number] = stick;
    }
    // A missing axis counts as 0, which AxisPosition turns into the centre, 32768.
    state.x = AxisPosition(SDL_JoystickNumAxes(stick) > 0 ? SDL_JoystickGetAxis(stick, 0) : 0);
    state.y = AxisPosition(SDL_JoystickNumAxes(stick) > 1 ? SDL_JoystickGetAxis(stick, 1) : 0);
    state.buttons = 0;
    const int buttons = SDL_JoystickNumButtons(stick);
    // Button i sets bit i, so buttons 0 and 3 held give 9; buttons past the 32nd do not fit and
    // are ignored.
    for (int i = 0; i < buttons && i < 32; ++i)
        if (SDL_JoystickGetButton(stick, i))
            state.buttons |= 1u << i;
    return true;
}
