#pragma once
#include "app/GamePlatform.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"

#include <cstdlib>
#include <string_view>
#include <thread>

// A display the dialogs can be shown on and answered (not an off-screen toolkit platform).
inline bool DialogDisplayAvailable()
{
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"))
        if (std::string_view(platform) == "offscreen" || std::string_view(platform) == "minimal")
            return false;
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// The game's dialogs, file dialogs and message boxes on the toolkit, as a library the
// program loads when it first shows one, so that starting the game does not load the
// toolkit. The library leaves the game's own objects to the program that loads it.
class IGameDialogModule {
public:
    virtual ~IGameDialogModule() = default;
    virtual IGameDialogs& Dialogs() = 0;
    virtual IFileDialogs& FileDialogs() = 0;
    // Answers 0 when it cannot show the box (no display, the window closing).
    virtual IMessageBoxes& Boxes() = 0;
};

// The library beside the program, and the function it exports: it makes the module,
// whose boxes are shown on `windowThread` whichever thread asks.
constexpr const char* kDialogModuleFile = "libpellicor-dialogs.so";
constexpr const char* kDialogModuleEntry = "CreateGameDialogModule";
using CreateGameDialogModuleFn = IGameDialogModule* (*)(std::thread::id windowThread);
