/*
 * Builds a tree of named containers from what SDL reports, system information first and then the
 * displays, holding SDL's video subsystem only for the length of the call.
 */
#include "sdl/diag/SdlDxDiag.h"

#include <SDL.h>

#include <string>

bool SdlDxDiag::GetRootContainer(DxDiagContainer& root)
{
    // SDL counts these starts, so the quit below undoes only this one and an open window keeps its
    // video. On failure root is left untouched.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    root = DxDiagContainer{};
    SDL_version version;
    SDL_GetVersion(&version);
    const char* driver = SDL_GetCurrentVideoDriver();
    DxDiagContainer system;
    system.strings["szDirectXVersionLongEnglish"] = "SDL " + std::to_string(version.major) + "." +
                                                    std::to_string(version.minor) + "." +
                                                    std::to_string(version.patch) + " (" +
                                                    (driver ? driver : "") + ")";
    root.children.push_back({"DxDiag_SystemInfo", std::move(system)});

    DxDiagContainer devices;
    // A negative count, SDL's error answer, skips the loop: the device list stays empty and the
    // call still succeeds.
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        DxDiagContainer device;
        const char* name = SDL_GetDisplayName(i);
        device.strings["szChipType"] = name ? name : "";
        device.strings["szDDIVersionEnglish"] = "9";
        device.flags["bDDAccelerationEnabled"] = false;
        device.flags["b3DAccelerationEnabled"] = false;
        device.flags["bAGPEnabled"] = false;
        devices.children.push_back({std::to_string(i), std::move(device)});
    }
    root.children.push_back({"DxDiag_DisplayDevices", std::move(devices)});
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}
