#pragma once
#include <cstdint>

// The cause the game's end gives when the window system ends it: its display's connection broke.
inline constexpr const char* kDisplayLostCause =
    "the window system ended the program while the game ran (the display's connection broke)";

// The game's window as the drawing layer sees it: a 640 x 480 picture in a window or
// over the whole screen, to which finished frames are handed as 32-bit pixels. The
// platform folders implement it (SDL2 window; a headless one for tests).
class IDisplayDevice {
public:
    virtual ~IDisplayDevice() = default;

    // Opens the picture in a window (fullScreen false) or over the whole screen.
    virtual bool Open(int32_t width, int32_t height, bool fullScreen) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsFullScreen() const = 0;

    // Shows one frame of width x height pixels 0x00RRGGBB (the top byte is ignored),
    // `pitch` pixels apart. False when the display is lost (nothing was shown).
    virtual bool Present(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) = 0;
    // Shows the same frame again: the pixels of the last Present that showed, unchanged
    // since. A display that keeps the last frame need not take them again.
    virtual bool PresentUnchanged(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
    {
        return Present(pixels, width, height, pitch);
    }
    // True while the display cannot be drawn on (a full-screen picture that lost the
    // screen); false again once it can be taken back.
    virtual bool IsLost() const = 0;

    // The window's client area in screen coordinates (left, top, right, bottom).
    virtual void GetClientRect(int32_t rect[4]) const = 0;
    virtual int32_t DesktopBits() const = 0;
    // Whether the display takes this mode; refresh 0 is the display's default rate.
    virtual bool TestMode(int32_t width, int32_t height, int32_t bits, int32_t refreshRate) const = 0;
    // Asks the desktop for a refresh rate (test only: nothing changes); true when taken.
    virtual bool ChangeRefreshRate(int32_t refreshRate, bool testOnly) = 0;
    // The display's refresh rate in hertz; 0 when it is not known.
    virtual int32_t RefreshRate() const { return 0; }
    // The level of Direct3D the display offers (9 for the software device), 0 for none.
    virtual int32_t DirectXVersion() const = 0;

    virtual void Minimise() = 0;    // shown minimised, not activated
    virtual void ShowNormal() = 0;
    // Raised and given the keyboard again (after a dialog of the program had it).
    virtual void Activate() {}
    virtual int32_t ShowCursor(bool show) = 0;  // the new display count
    virtual void SetWindowStyle(bool popupTopmost) = 0;
    // The window that owns message boxes shown over the game (a widget of the dialog
    // layer), or null when boxes have no owner.
    virtual void* DialogOwner() const { return nullptr; }
};
