#pragma once

struct SDL_Window;

enum class X11ShowResult { Shown, NotX11, NeverShown };

// Maps a hidden SDL window on X and waits at most `boundMs` until it is mapped, asking
// again at growing intervals meanwhile: a window manager that is still starting may never
// answer the first request, and SDL's own show would then wait for it for good. NotX11
// where the window is not on X (SDL's show is then the one to use).
X11ShowResult ShowX11Window(SDL_Window* window, int boundMs);
