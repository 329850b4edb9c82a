/*
 * Maps an SDL window through Xlib itself and polls the server until the window is mapped or the
 * time runs out, repeating the request at growing intervals meanwhile.
 */
#include "sdl/display/X11WindowShow.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <thread>

namespace {

// Xlib's functions from the library SDL has loaded: the programs do not link it.
struct Xlib {
    decltype(&XMapRaised) mapRaised = nullptr;
    decltype(&XFlush) flush = nullptr;
    decltype(&XGetWindowAttributes) attributes = nullptr;

    bool Load()
    {
        // RTLD_NOLOAD only finds a copy already in the process; without one the caller gets
        // NotX11.
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!x11)
            return false;
        mapRaised = reinterpret_cast<decltype(mapRaised)>(dlsym(x11, "XMapRaised"));
        flush = reinterpret_cast<decltype(flush)>(dlsym(x11, "XFlush"));
        attributes = reinterpret_cast<decltype(attributes)>(dlsym(x11, "XGetWindowAttributes"));
        dlclose(x11);  // SDL keeps it loaded
        return mapRaised && flush && attributes;
    }
};

}  // namespace

X11ShowResult ShowX11Window(SDL_Window* window, int boundMs)
{
    SDL_SysWMinfo info;
    // SDL reads this version before it fills in the rest, so it must be set first.
    SDL_VERSION(&info.version);
    Xlib x;
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !x.Load())
        return X11ShowResult::NotX11;
    Display* display = info.info.x11.display;
    const Window xWindow = info.info.x11.window;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto nextAsk = start;
    auto interval = std::chrono::milliseconds(100);
    for (;;) {
        const auto now = Clock::now();
        // The gap doubles up to a second: requests go out at about 0, 100, 300, 700 and 1500 ms,
        // then once a second.
        if (now >= nextAsk) {
            x.mapRaised(display, xWindow);
            x.flush(display);
            nextAsk = now + interval;
            interval = std::min(interval * 2, std::chrono::milliseconds(1000));
        }
        // A round trip; the events it brings stay queued for SDL.
        XWindowAttributes attributes{};
        if (x.attributes(display, xWindow, &attributes) && attributes.map_state != IsUnmapped)
            return X11ShowResult::Shown;
        // Tested after the window's state, so even a bound of 0 gets one request and one look.
        if (now - start >= std::chrono::milliseconds(boundMs))
            return X11ShowResult::NeverShown;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
