#pragma once
#include <functional>

class QWidget;

// On X, a window the toolkit shows is asked again to be mapped while it is not: a window
// manager starting in the same instant may miss the request, and the window would then
// never be seen. The asks come at growing intervals, up to one a second; a window not
// shown within `boundMs` is passed to `neverShown` (from the event loop), once. No-op on
// other platforms.
void WatchWindowShows(int boundMs, std::function<void(QWidget*)> neverShown);

// The bound the programs give their windows.
constexpr int kWindowShowMs = 10000;
