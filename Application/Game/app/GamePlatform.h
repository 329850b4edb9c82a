#pragma once
#include "framework/WinMessages.h"

#include <cstdint>
#include <functional>
#include <string>

class IDisplayDevice;
class BootSettings;

// The game's main window as the platform gives it: the display the drawing layer
// shows frames in, and the window's events turned into window messages. The SDL
// window implements it; tests use a window-less one.
class IGameWindowHost {
public:
    virtual ~IGameWindowHost() = default;
    // Makes the window (hidden until Show); false when it cannot be made.
    virtual bool Create(int32_t clientWidth, int32_t clientHeight) = 0;
    virtual void Show(bool maximised) = 0;
    virtual void Destroy() = 0;
    virtual void SetTitle(const std::string& sjisTitle) = 0;
    virtual IDisplayDevice& Display() = 0;
    // Bits per pixel of the desktop.
    virtual int32_t DesktopBits() = 0;
    // Turns the events waiting now into messages for `post` (WM_CLOSE, WM_KEYDOWN,
    // WM_ACTIVATEAPP with 1 or 0, WM_MOVE, WM_PAINT).
    virtual void PumpEvents(const std::function<void(uint32_t, WPARAM, LPARAM)>& post) = 0;
    // False for a window that has no keys, focus or moves of its own (a window-less
    // video driver): its events then need not be taken before every frame.
    virtual bool HasOwnEvents() const { return true; }
};

// The game's own dialogs (made by the dialog layer). Each answers 0 when cancelled.
class IGameDialogs {
public:
    virtual ~IGameDialogs() = default;
    // The start dialog: chooses the drawing mode and the do-not-ask flag and saves them;
    // -1 when it cannot be shown.
    virtual int RunStartDialog(BootSettings& settings, const std::string& sjisTitle) = 0;
    // The name-entry dialog (it knows the name it edits).
    virtual int RunNameEntry() = 0;
};

// Installs the dialogs (not owned; null: none).
void SetGameDialogs(IGameDialogs* dialogs);
IGameDialogs* GameDialogs();
